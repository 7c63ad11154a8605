// Text drawing and fonts of QXUtilities: the created font, drawing with and without it, text
// fitted to a width in pixels with "...", and the product's fonts for the current language.
#include "utils/windows/FontLibrary.h"
#include "utils/general/QXUtilities.h"
#include "utils/testsupport/UiTestSupport.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/TextOutput.h"

#include "platform/com/Dispatch.h"
#include "testsupport/TestEnvironment.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;
namespace gfx = qx::gfx;

namespace {

using TextDrawingTest = UiTest;

gfx::Handle whiteDC(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(0xFFFFFFFF);
  return gfx::createImageDC(image);
}

int widthOf(gfx::Handle dc, const QString& text) { return gfx::textExtent(dc, text)->width(); }

int countPixels(gfx::Handle dc, QRgb colour) {
  const QImage image = *gfx::dcImage(dc);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

TEST_F(TextDrawingTest, TheCreatedFontAndItsRemoval) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  const gfx::Handle dc = whiteDC(100, 50);
  const gfx::Handle original = gfx::currentObject(dc, gfx::ObjectType::Font);
  u->QXSetFont(qint32(dc), QStringLiteral("DejaVu Sans"), 24);
  const gfx::Handle made = gfx::currentObject(dc, gfx::ObjectType::Font);
  ASSERT_NE(made, original);
  const gfx::LogFont f = *gfx::logFont(made);
  EXPECT_EQ(f.height, 24);
  EXPECT_EQ(f.width, 0);
  EXPECT_EQ(f.weight, 400);
  EXPECT_FALSE(f.italic || f.underline || f.strikeOut);
  EXPECT_EQ(f.charSet, 1);
  EXPECT_EQ(f.outPrecision, 7);
  EXPECT_EQ(f.clipPrecision, 16);
  EXPECT_EQ(f.faceName, QStringLiteral("DejaVu Sans"));
  EXPECT_NEAR(gfx::textExtent(dc, QStringLiteral("W"))->height(), 24, 1);  // a positive height is the cell
  u->QXRemoveFont(qint32(dc));
  EXPECT_EQ(gfx::currentObject(dc, gfx::ObjectType::Font), original);
  EXPECT_EQ(gfx::objectType(made), gfx::ObjectType::None);  // deleted
  gfx::deleteDC(dc);
}

TEST_F(TextDrawingTest, DrawTextWithAndWithoutAFont) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  const QRgb red = 0xFFFF0000, blue = 0xFF0000FF;
  const gfx::Handle dc = whiteDC(300, 60);
  const gfx::Handle current = gfx::currentObject(dc, gfx::ObjectType::Font);

  // With a font and opaque: the cell is filled, the font is gone again afterwards.
  u->QXDrawText(QStringLiteral("WWW"), 5, 5, qint32(dc), qint32(gfx::rgb(255, 0, 0)), QStringLiteral("DejaVu Sans"),
                30, qint32(gfx::rgb(0, 0, 255)), true);
  EXPECT_GT(countPixels(dc, red), 50);
  EXPECT_GT(countPixels(dc, blue), 50);
  EXPECT_EQ(gfx::currentObject(dc, gfx::ObjectType::Font), current);
  // The context keeps the colours and the background mode set here.
  EXPECT_EQ(gfx::textColour(dc), gfx::rgb(255, 0, 0));
  EXPECT_EQ(gfx::backgroundMode(dc), gfx::BackgroundOpaque);
  EXPECT_EQ(gfx::backgroundColour(dc), gfx::rgb(0, 0, 255));

  // Without a font name, or with size 0: the current font draws and stays; transparent.
  for (const auto& [name, size] : {std::pair<QString, qint16>{QString(), 30}, {QStringLiteral("DejaVu Sans"), 0}}) {
    const gfx::Handle plain = whiteDC(300, 60);
    const gfx::Handle before = gfx::currentObject(plain, gfx::ObjectType::Font);
    u->QXDrawText(QStringLiteral("WWW"), 5, 5, qint32(plain), qint32(gfx::rgb(0, 0, 255)), name, size);
    EXPECT_EQ(gfx::currentObject(plain, gfx::ObjectType::Font), before);
    EXPECT_EQ(gfx::backgroundMode(plain), gfx::BackgroundTransparent);
    const int drawn = countPixels(plain, blue);
    EXPECT_GT(drawn, 5);
    // Far fewer pixels than the 30-unit font would colour.
    EXPECT_LT(drawn, countPixels(dc, red));
    gfx::deleteDC(plain);
  }
  gfx::deleteDC(dc);
}

TEST_F(TextDrawingTest, TextFittedToAWidthInPixels) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  const gfx::Handle dc = whiteDC(10, 10);
  gfx::LogFont lf;
  lf.height = -16;
  lf.faceName = QStringLiteral("DejaVu Sans");
  gfx::selectObject(dc, gfx::createFont(lf));
  const QString text = QStringLiteral("ABCDEFGHIJ");
  const int six = widthOf(dc, QStringLiteral("ABCDEF..."));
  const int all = widthOf(dc, text);
  ASSERT_LT(six, all);
  const struct {
    int maxWidth;
    bool ellipsis;
    QString expected;
  } cases[] = {
      {all, true, text},                                        // fits: unchanged, no suffix
      {six, true, QStringLiteral("ABCDEF...")},                 // six characters and the suffix
      {six - 1, true, QStringLiteral("ABCDE...")},
      {widthOf(dc, QStringLiteral("ABCDEFG")), false, QStringLiteral("ABCDEFG")},  // no suffix
      {1, true, QStringLiteral("A...")},                        // nothing fits: the last candidate
      {1, false, QStringLiteral("A")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(u->QXGetTextForSize(qint32(dc), text, c.maxWidth, c.ellipsis), c.expected) << c.maxWidth;
  EXPECT_EQ(u->QXGetTextForSize(qint32(dc), QStringLiteral("W"), 1, true), QStringLiteral("W"));
  // A context that cannot measure: the text as it is.
  EXPECT_EQ(u->QXGetTextForSize(0, text, 1, true), text);
  // Late-bound, as clients of the type library call it.
  EXPECT_EQ(qx::com::call(u, "QXGetTextForSize", {qint32(dc), text, six, true}).toString(), QStringLiteral("ABCDEF..."));
  gfx::deleteDC(dc);
}

TEST_F(TextDrawingTest, ProductFontsForTheCurrentLanguage) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
  QString name;
  qint32 size = 0;
  qint16 charset = 0;
  EXPECT_TRUE(u->GetQXFont(name, size, charset));
  EXPECT_EQ(name, QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(size, 11);
  EXPECT_EQ(charset, 204);
  EXPECT_TRUE(u->GetQXMenuFont(name, size, charset));
  EXPECT_EQ(size, 12);

  // The library gives no font: false.
  FakeFonts::set(-1, 1, "", 0);
  EXPECT_FALSE(u->GetQXFont(name, size, charset));
  EXPECT_EQ(name, QString());

  // No font library: false, empty name, the size as passed, the character set all the same.
  setFontLibraryPathForTests(qx::test::testRoot() + QStringLiteral("/none/libfonts.so"));
  name = QStringLiteral("old");
  size = 13;
  charset = -1;
  EXPECT_FALSE(u->GetQXFont(name, size, charset));
  EXPECT_EQ(name, QString());
  EXPECT_EQ(size, 13);
  EXPECT_EQ(charset, 204);
  QLocale::setDefault(QLocale::c());

  // The sizes a standard font object accepts: whole pixels at the screen's resolution.
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  for (int points : {8, 10, 12}) {
    const double expected = std::round(points * dpi / 72.0) * 72.0 / dpi;
    EXPECT_NEAR(u->GetQXVBFontSize(QStringLiteral("Arial"), points), expected, 1e-4) << points;
  }
  if (dpi == 96) {
    EXPECT_DOUBLE_EQ(u->GetQXVBFontSize(QStringLiteral("Arial"), 8), 8.25);
  }
}

TEST_F(TextDrawingTest, FormLanguageSetUpThroughTheUtilities) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  QDialog form;
  auto* label = new QLabel(&form);
  qx::com::call(u, "QXFormLanguageSetUp", {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(&form)))});
  EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Serif"));
  setFontLibraryPathForTests(qx::test::testRoot() + QStringLiteral("/none/libfonts.so"));
  EXPECT_EQ(errorOf([&] { u->QXFormLanguageSetUp(qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(label)))); }),
            53);
}

}  // namespace
