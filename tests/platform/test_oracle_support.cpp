// The switch that turns a missing test oracle from a skip into a failure.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestSupport.h"

namespace colvarin::test {
namespace {

// Puts the variable back after each test, so the setting of the surrounding run still holds for
// later tests. The flag tells an unset variable from one set to an empty string.
class OracleSupport : public testing::Test {
protected:
  void SetUp() override {
    if (const char* value = std::getenv("COLVARIN_REQUIRE_ORACLES")) Saved_ = value, HadValue_ = true;
  }
  void TearDown() override {
    if (HadValue_)
      setenv("COLVARIN_REQUIRE_ORACLES", Saved_.c_str(), 1);
    else
      unsetenv("COLVARIN_REQUIRE_ORACLES");
  }

private:
  std::string Saved_;
  bool HadValue_ = false;
};

TEST_F(OracleSupport, NamesOnlyTheMissingOracles) {
  EXPECT_EQ(MissingOracles({"sh"}), "");
  EXPECT_EQ(MissingOracles({"sh", "colvarin-no-such-tool", "colvarin-nor-this"}),
            "colvarin-no-such-tool colvarin-nor-this");
}

TEST_F(OracleSupport, TheVariableDecides) {
  // An empty value counts as not required, the same as an unset variable.
  for (const auto& [value, required] : {std::pair{"1", true}, {"yes", true}, {"0", false}, {"", false}}) {
    setenv("COLVARIN_REQUIRE_ORACLES", value, 1);
    EXPECT_EQ(OraclesRequired(), required) << "'" << value << "'";
  }
  unsetenv("COLVARIN_REQUIRE_ORACLES");
  EXPECT_FALSE(OraclesRequired());
}

// A free function because EXPECT_FATAL_FAILURE runs its statement where neither the test's locals
// nor its fixture can be reached.
void NeedsAMissingTool() { COLVARIN_NEED_ORACLES("colvarin-no-such-tool"); }

TEST_F(OracleSupport, AMissingOracleFailsWhenRequired) {
  setenv("COLVARIN_REQUIRE_ORACLES", "1", 1);
  EXPECT_FATAL_FAILURE(NeedsAMissingTool(), "colvarin-no-such-tool");
}

}  // namespace
}  // namespace colvarin::test
