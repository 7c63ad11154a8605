// The windows and their tests need text: the families setup installs are there, each with a
// regular, a bold and an italic style.
#include "testsupport/TestFonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(InstalledFonts, SetupFamiliesOfferRegularBoldAndItalic) {
  for (const char* family : {qx::test::kSansFamily, qx::test::kSerifFamily, qx::test::kMonoFamily}) {
    const QString f = QString::fromLatin1(family);
    ASSERT_TRUE(QFontDatabase::families().contains(f)) << family << " is missing: run scripts/setup";
    bool regular = false, bold = false, italic = false;
    for (const QString& style : QFontDatabase::styles(f)) {
      // Sans families slant as "Oblique", serif ones as "Italic": both serve an italic font.
      const bool slanted = QFontDatabase::font(f, style, 12).style() != QFont::StyleNormal;
      const int weight = QFontDatabase::weight(f, style);
      regular |= !slanted && weight == QFont::Normal;
      bold |= !slanted && weight == QFont::Bold;
      italic |= slanted && weight == QFont::Normal;
    }
    EXPECT_TRUE(regular) << family;
    EXPECT_TRUE(bold) << family;
    EXPECT_TRUE(italic) << family;
  }
}

}  // namespace
