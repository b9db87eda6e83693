// What the help's format table and the About box promise must open: every
// extension they name reads its sample (left half red, right half blue).
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppResources.h"
#include "app/ProposForm.h"
#include "batch/SourcePicture.h"
#include "support/TestSupport.h"

namespace colvarin {
namespace {

namespace fs = std::filesystem;

// tests/fixtures/formats/sample.<Extension>, when there is one.
std::string SampleFor(const std::string& Extension) {
  // An empty result means there is no sample; the table and About box tests check for it before
  // trying to open anything.
  const std::string path = test::FixturePath("formats/sample." + Extension);
  return fs::exists(path) ? path : std::string();
}

// Opens Sample under the name x.<Extension> and checks both halves (JPEG is lossy).
void ExpectOpensAs(const std::string& Sample, const std::string& Extension) {
  SCOPED_TRACE("extension " + Extension);
  test::TempDir dir;
  // An empty Extension yields a name without a dot, which is how the last test asks for a file
  // with no extension at all.
  const std::string copy = dir.File(Extension.empty() ? "noextension" : "x." + Extension);
  fs::copy_file(Sample, copy);
  std::unique_ptr<TBitmap> bitmap;
  try {
    bitmap = LoadSourceBitmap(copy);
  } catch (const std::exception& error) {
    // FAIL returns from this function only, so the caller carries on with its next extension, and
    // the pixel checks never see a null bitmap.
    FAIL() << "does not open: " << error.what();
  }
  // At the minimum width of 16 the probes fall on x = 2 and x = 13, on either side of the middle
  // at 8 and clear of the outer edges.
  ASSERT_GE(bitmap->Width(), 16);
  ASSERT_GE(bitmap->Height(), 8);
  const int y = bitmap->Height() / 2;
  const TColor left = bitmap->Pixel(2, y);
  const TColor right = bitmap->Pixel(bitmap->Width() - 3, y);
  EXPECT_GT(GetRValue(left), 200);
  EXPECT_LT(GetBValue(left), 60);
  EXPECT_GT(GetBValue(right), 200);
  EXPECT_LT(GetRValue(right), 60);
}

struct TFormatRow {
  std::string Name;
  std::vector<std::string> Extensions;
};

// Collects the table from the help page in the Qt resources, which are initialised first. A page
// that cannot be opened gives an empty list, and the caller's assertion turns that into a failure.
std::vector<TFormatRow> HelpFormatRows() {
  InitAppResources();
  QFile page(QStringLiteral(":/help/formats.html"));
  if (!page.open(QIODevice::ReadOnly)) return {};
  const QString html = QString::fromUtf8(page.readAll());
  std::vector<TFormatRow> rows;
  // Matches only rows of exactly two td cells holding plain text; a cell with nested markup would
  // make its row drop out of the test.
  const QRegularExpression row(QStringLiteral("<tr><td>([^<]+)</td><td>([^<]+)</td></tr>"));
  for (auto it = row.globalMatch(html); it.hasNext();) {
    const auto match = it.next();
    // The second column is the format's name and the first its extensions: "jpg, jpeg" becomes the
    // two entries jpg and jpeg.
    TFormatRow entry{match.captured(2).toStdString(), {}};
    for (const QString& extension : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
      entry.Extensions.push_back(extension.trimmed().toStdString());
    rows.push_back(entry);
  }
  return rows;
}

TEST(ClaimedFormatsTest, EveryExtensionOfTheHelpTableOpens) {
  const std::vector<TFormatRow> rows = HelpFormatRows();
  ASSERT_FALSE(rows.empty()) << "the help page has its table";
  for (const TFormatRow& row : rows) {
    SCOPED_TRACE("help row " + row.Name);
    std::string sample;
    // The first extension with a sample supplies the file for the whole row, so aliases need no
    // sample of their own and are tested as renamed copies.
    for (const std::string& extension : row.Extensions)
      if (sample.empty()) sample = SampleFor(extension);
    ASSERT_FALSE(sample.empty()) << "a format the help names needs its sample in tests/fixtures/formats";
    for (const std::string& extension : row.Extensions) ExpectOpensAs(sample, extension);
  }
}

TEST(ClaimedFormatsTest, EveryFormatOfTheAboutBoxOpens) {
  const QString text = AboutText();
  for (const TAboutFormat& format : kAboutFormats) {
    SCOPED_TRACE(format.Name);
    EXPECT_TRUE(text.contains(QString::fromLatin1(format.Name)));
    const std::string sample = SampleFor(format.Extension);
    ASSERT_FALSE(sample.empty()) << "a format the About box names needs its sample in tests/fixtures/formats";
    ExpectOpensAs(sample, format.Extension);
  }
}

// The help promises it: a name without extension goes to the system picture loader.
TEST(ClaimedFormatsTest, AFileWithoutExtensionOpensThroughTheSystemLoader) {
  // The name gives no hint of the format here. A missing sample also fails the test, because
  // copying from an empty path throws.
  for (const char* extension : {"bmp", "jpg", "gif", "ico"}) ExpectOpensAs(SampleFor(extension), "");
}

}  // namespace
}  // namespace colvarin
