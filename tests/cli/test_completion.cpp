// The bash completion and the man page of colvarin-convert follow its --help:
// every option it prints, and every reduction, dither and compression name it
// accepts, are offered; nothing is offered that it refuses.
// libstdc++'s std::regex trips GCC 12's maybe-uninitialized warning in the sanitizer build.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace colvarin {
namespace {

std::string Packaging(const std::string& Name) { return std::string(COLVARIN_FIXTURES) + "/../../packaging/" + Name; }

std::string Output(const std::string& Command) {
  test::TempDir dir;
  const std::string out = dir.File("out.txt");
  EXPECT_EQ(test::Run(Command + " >" + out + " 2>/dev/null"), 0) << Command;
  std::ifstream in(out);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Words(const std::string& Text) {
  std::istringstream in(Text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// What the completion offers after the words typed so far (the last one being completed).
std::set<std::string> Completions(const std::string& Typed) {
  const std::string script = "source '" + Packaging("colvarin-convert.bash-completion") +
                             "'; COMP_WORDS=(colvarin-convert " + Typed +
                             "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _colvarin_convert; printf '%s\\n' \"${COMPREPLY[@]}\"";
  return Words(Output("bash -c \"" + std::regex_replace(script, std::regex("([\"$`])"), "\\$1") + "\""));
}

std::string Help() { return Output(std::string(COLVARIN_CONVERT) + " --help"); }

bool Accepted(const std::string& Option, const std::string& Value) {
  return test::Run(std::string(COLVARIN_CONVERT) + " " + Option + " " + Value + " --version >/dev/null 2>&1") == 0;
}

TEST(Completion, OffersEveryOptionOfTheHelp) {
  const std::string help = Help();
  std::set<std::string> options;
  // Long options, and one-letter ones alone (not -255 or find's -print0).
  const std::regex option(R"((^|[\s,])(--[a-z][a-z-]*|-[a-z0-9](?![a-z0-9-])))");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
    options.insert((*it)[2]);
  ASSERT_THAT(options, testing::Contains("--output"));
  const std::set<std::string> offered = Completions("-");
  std::ifstream page(Packaging("colvarin-convert.1"));
  const std::string man = std::regex_replace(std::string(std::istreambuf_iterator<char>(page), {}), std::regex(R"(\\-)"), "-");
  for (const std::string& name : options) {
    EXPECT_TRUE(offered.count(name)) << name << " is missing from the completion";
    EXPECT_NE(man.find(name), std::string::npos) << name << " is missing from the man page";
  }
  for (const std::string& name : offered) EXPECT_TRUE(options.count(name)) << name << " is not an option";
}

// The help lines of one option: its own and the indented ones that go on with it.
std::string HelpOf(const std::string& Help, const std::string& Option) {
  std::istringstream in(Help);
  std::string line, text;
  bool inside = false;
  while (std::getline(in, line)) {
    const bool starts = line.find(Option + " ") != std::string::npos;
    const bool goesOn = inside && line.find_first_not_of(' ') > 10 && line.find_first_not_of(' ') != std::string::npos;
    inside = starts || goesOn;
    if (inside) text += line.substr(starts ? line.find(Option) + Option.size() : 0) + "\n";
  }
  return text;
}

// The names of each list in the help text that the converter accepts, against what the completion offers.
TEST(Completion, OffersTheNamesTheConverterAccepts) {
  const std::string help = Help();
  for (const std::string option : {"--reduction", "--dither", "--compression"}) {
    SCOPED_TRACE(option);
    std::set<std::string> accepted;
    for (const std::string& word : Words(std::regex_replace(HelpOf(help, option), std::regex("[^a-z0-9]+"), " ")))
      if (word.size() > 1 && Accepted(option, word)) accepted.insert(word);
    EXPECT_GE(accepted.size(), 2u);
    const std::set<std::string> offered = Completions(option + " ''");
    for (const std::string& name : accepted) EXPECT_TRUE(offered.count(name)) << name << " is not offered";
    for (const std::string& name : offered) EXPECT_TRUE(Accepted(option, name)) << name << " is refused";
  }
}

TEST(Completion, CompletesThePrefixTyped) {
  EXPECT_EQ(Completions("--dither st"), (std::set<std::string>{"stucki", "stevensonarce"}));
  EXPECT_EQ(Completions("--sat"), (std::set<std::string>{"--saturation"}));
}

}  // namespace
}  // namespace colvarin
