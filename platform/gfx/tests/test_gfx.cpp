// The gfx layer: handles of drawing objects and device contexts, surfaces, recorded
// metafiles with their replay and SVG forms, and text.
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/com/HandleTable.h"
#include "platform/gfx/Metafile.h"
#include "platform/gfx/ShownText.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/TextOutput.h"

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace gfx = qx::gfx;

namespace {

// Fonts need a GUI application; the test listing runs it too, outside ctest's environment.
const bool kOffscreen = [] {
  // Runs while the program's globals are initialised, before any application object reads the
  // variable. A platform already chosen in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return true;
}();

// Opaque colours as 0xAARRGGBB, the form in which QImage::pixel answers, so pixels can be compared
// for equality.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// The caller owns the context and deletes it. The white ground makes every pixel that a test
// paints in red or blue stand out.
gfx::Handle whiteDC(int w = 100, int h = 100) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(kWhite);
  return gfx::createImageDC(image);
}

// The image is dereferenced unchecked, so dc must be a live image context.
QRgb px(gfx::Handle dc, int x, int y) { return gfx::dcImage(dc)->pixel(x, y); }

// The surface ends with the call, so on a recording context each fill that paints makes one record
// of the given type. A failed ASSERT leaves only this helper; the calling test goes on.
void fill(gfx::Handle dc, const QRect& r, QColor c, gfx::RecordType type = gfx::RecordType::Rectangle) {
  gfx::Surface s(dc, type);
  ASSERT_TRUE(s.isValid());
  s.painter()->fillRect(r, c);
}

TEST(GfxObjects, DescriptionsComeBackFromTheirHandles) {
  const gfx::Handle pen = gfx::createPen(gfx::PenDash, 3, gfx::rgb(1, 2, 3));
  const gfx::Handle ext = gfx::createExtPen(gfx::PenGeometric | gfx::PenDot, 5,
                                            gfx::LogBrush{gfx::BrushSolid, gfx::rgb(4, 5, 6), 0});
  const gfx::Handle hatch = gfx::createHatchBrush(gfx::HatchCross, gfx::rgb(7, 8, 9));
  gfx::LogFont lf;
  lf.height = -20;
  lf.faceName = "DejaVu Sans";
  const gfx::Handle font = gfx::createFont(lf);

  ASSERT_TRUE(gfx::logPen(pen));
  EXPECT_EQ(gfx::logPen(pen)->style, gfx::PenDash);
  EXPECT_EQ(gfx::logPen(pen)->width, 3);
  EXPECT_EQ(gfx::logPen(pen)->colour, gfx::rgb(1, 2, 3));
  EXPECT_FALSE(gfx::extLogPen(pen));
  // An extended pen reads only as one.
  EXPECT_FALSE(gfx::logPen(ext));
  ASSERT_TRUE(gfx::extLogPen(ext));
  // The style also carries PenGeometric; the mask keeps the low three bits, where the dash style
  // is.
  EXPECT_EQ(gfx::extLogPen(ext)->style & 7, quint32(gfx::PenDot));
  EXPECT_EQ(gfx::extLogPen(ext)->width, 5u);
  EXPECT_EQ(gfx::extLogPen(ext)->colour, gfx::rgb(4, 5, 6));
  ASSERT_TRUE(gfx::logBrush(hatch));
  EXPECT_EQ(gfx::logBrush(hatch)->style, gfx::BrushHatched);
  EXPECT_EQ(gfx::logBrush(hatch)->hatch, gfx::HatchCross);
  EXPECT_FALSE(gfx::logBrush(pen));
  ASSERT_TRUE(gfx::logFont(font));
  EXPECT_EQ(gfx::logFont(font)->faceName, "DejaVu Sans");
  EXPECT_EQ(gfx::objectType(font), gfx::ObjectType::Font);
  // Stock objects answer the same description calls as created ones.
  EXPECT_EQ(gfx::logPen(gfx::stockObject(gfx::StockObject::NullPen))->style, gfx::PenNull);
  EXPECT_EQ(gfx::logBrush(gfx::stockObject(gfx::StockObject::NullBrush))->style, gfx::BrushNull);
}

TEST(GfxObjects, StaleAndForeignHandlesFindNothing) {
  const gfx::Handle dc = whiteDC();
  const gfx::Handle pen = gfx::createPen(gfx::PenSolid, 1, 0);
  ASSERT_TRUE(gfx::deleteObject(pen));
  // Made directly after the deletion, when a table that recycled its handles would be likeliest to
  // give the old one out again.
  const gfx::Handle later = gfx::createPen(gfx::PenSolid, 1, 0);
  EXPECT_NE(later, pen);  // handles are not reused
  for (gfx::Handle h : {dc, pen, later}) EXPECT_TRUE(qx::com::HandleRanges::Drawing.contains(h)) << h;
  EXPECT_FALSE(gfx::logPen(pen));
  EXPECT_FALSE(gfx::deleteObject(pen));
  // Failure is 0, never the handle of the object that stays selected.
  EXPECT_EQ(gfx::selectObject(dc, pen), 0u);
  EXPECT_EQ(gfx::objectType(pen), gfx::ObjectType::None);
  // A handle of one kind is refused where another is expected.
  EXPECT_FALSE(gfx::deleteObject(dc));
  EXPECT_FALSE(gfx::deleteDC(later));
  EXPECT_FALSE(gfx::dcImage(later));
  EXPECT_FALSE(gfx::deleteMetafile(dc));
  EXPECT_FALSE(gfx::metafileInfo(dc));
  EXPECT_EQ(gfx::closeMetafileDC(dc), 0u);  // not a recording
  // A context is a valid handle but not an object that can be selected.
  EXPECT_EQ(gfx::selectObject(dc, dc), 0u);
  // Handles that were never given out: each call must answer with its own failure value and not
  // crash.
  for (gfx::Handle bad : {0u, 1u, 0xFFFFFFFFu}) {
    EXPECT_EQ(gfx::currentObject(bad, gfx::ObjectType::Pen), 0u);
    EXPECT_EQ(gfx::setTextColour(bad, 0), gfx::InvalidColour);
    EXPECT_FALSE(gfx::Surface(bad).isValid());
    EXPECT_FALSE(gfx::textOut(bad, 0, 0, "x"));
    EXPECT_FALSE(gfx::textExtent(bad, "x"));
  }
  ASSERT_TRUE(gfx::deleteDC(dc));
  // The second deletion finds nothing, and a surface on the deleted context is merely invalid.
  EXPECT_FALSE(gfx::deleteDC(dc));
  EXPECT_FALSE(gfx::Surface(dc).isValid());
}

TEST(GfxObjects, SelectedObjectsStayUntilDeselected) {
  const gfx::Handle dc = whiteDC();
  EXPECT_EQ(gfx::currentObject(dc, gfx::ObjectType::Pen), gfx::stockObject(gfx::StockObject::BlackPen));
  EXPECT_EQ(gfx::currentObject(dc, gfx::ObjectType::Brush), gfx::stockObject(gfx::StockObject::WhiteBrush));
  const gfx::Handle brush = gfx::createSolidBrush(gfx::rgb(255, 0, 0));
  // Selecting returns the object it replaces, which lets a caller put that one back later.
  EXPECT_EQ(gfx::selectObject(dc, brush), gfx::stockObject(gfx::StockObject::WhiteBrush));
  EXPECT_FALSE(gfx::deleteObject(brush));  // still selected
  EXPECT_TRUE(gfx::logBrush(brush));
  // Replacing the brush ends its selection, so the deletion refused above now succeeds.
  EXPECT_EQ(gfx::selectObject(dc, gfx::stockObject(gfx::StockObject::NullBrush)), brush);
  EXPECT_TRUE(gfx::deleteObject(brush));
  // Deleting a context releases what it had selected.
  const gfx::Handle pen = gfx::createPen(gfx::PenSolid, 1, 0);
  gfx::selectObject(dc, pen);
  gfx::deleteDC(dc);
  EXPECT_TRUE(gfx::deleteObject(pen));
  // Stock objects survive deletion.
  EXPECT_TRUE(gfx::deleteObject(gfx::stockObject(gfx::StockObject::BlackPen)));
  EXPECT_TRUE(gfx::logPen(gfx::stockObject(gfx::StockObject::BlackPen)));
}

TEST(GfxSurface, PaintsTheContextsImageAndNestsOnOnePainter) {
  const gfx::Handle dc = whiteDC();
  // Taken before anything is painted, to show at the end that later drawing does not reach it.
  const QImage before = *gfx::dcImage(dc);
  {
    gfx::Surface outer(dc);
    ASSERT_TRUE(outer.isValid());
    // From here on the outer surface's 0..9 is 50..59 on the image, so its first square covers
    // (55, 55).
    outer.painter()->translate(50, 50);
    outer.painter()->fillRect(QRect(0, 0, 10, 10), Qt::red);
    {
      gfx::Surface inner(dc);  // e.g. a drawing call made from a metafile callback
      ASSERT_TRUE(inner.isValid());
      EXPECT_EQ(inner.painter(), outer.painter());
      // The inner surface does not inherit the translation, so its blue square lands at 0..9 and
      // covers (5, 5), not the red one.
      EXPECT_TRUE(inner.painter()->transform().isIdentity());
      inner.painter()->fillRect(QRect(0, 0, 10, 10), Qt::blue);
    }
    // Ending the inner surface restored the painter: 20 + 50 gives 70..74, which covers (72, 72).
    // With the transform still reset the square would be at 20..24.
    outer.painter()->fillRect(QRect(20, 20, 5, 5), Qt::red);  // the outer transform is back
  }
  EXPECT_EQ(px(dc, 55, 55), kRed);
  EXPECT_EQ(px(dc, 5, 5), kBlue);
  EXPECT_EQ(px(dc, 72, 72), kRed);
  EXPECT_EQ(before.pixel(55, 55), kWhite);  // images handed out are copies
  gfx::deleteDC(dc);
}

TEST(GfxMetafile, RecordsOneRecordPerDrawingCallAndReplaysIntoABox) {
  const gfx::Handle rec = gfx::createMetafileDC();
  fill(rec, QRect(10, 10, 20, 20), Qt::blue, gfx::RecordType::Rectangle);
  { gfx::Surface nothing(rec, gfx::RecordType::Line); }  // paints nothing: no record
  fill(rec, QRect(30, 10, 20, 20), Qt::red, gfx::RecordType::Ellipse);
  {
    // Refusing to close leaves the recording usable, which the successful close below relies on.
    // This surface paints nothing either, so the count of records stays at two.
    gfx::Surface open(rec);
    EXPECT_EQ(gfx::closeMetafileDC(rec), 0u);  // not while drawing
  }
  const gfx::Handle mf = gfx::closeMetafileDC(rec);
  ASSERT_NE(mf, 0u);
  // Closing uses up the recording context: its handle names nothing from then on, and the metafile
  // has a handle of its own.
  EXPECT_EQ(gfx::objectType(rec), gfx::ObjectType::None);

  const auto records = gfx::metafileRecords(mf);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2);
  // Records keep the order of the drawing calls, and each has the type its surface was opened
  // with.
  EXPECT_EQ(records->at(0).type, qint32(gfx::RecordType::Rectangle));
  EXPECT_EQ(records->at(1).type, qint32(gfx::RecordType::Ellipse));
  // Without a frame the bounds are the area drawn.
  EXPECT_EQ(gfx::metafileInfo(mf)->bounds, QRect(10, 10, 40, 20));

  // Into a box twice the size at (0, 50): the blue half at 0..39, the red at 40..79.
  const gfx::Handle dc = whiteDC();
  {
    gfx::Surface s(dc);
    // The bounds of 40 by 20 fill a box of 80 by 40, a factor of 2. The blue square at x 10..29
    // first loses the bounds' left edge of 10 and then doubles to 0..39.
    ASSERT_TRUE(gfx::playMetafile(*s.painter(), mf, QRectF(0, 50, 80, 40)));
  }
  EXPECT_EQ(px(dc, 20, 70), kBlue);
  EXPECT_EQ(px(dc, 60, 70), kRed);
  // Just outside the box: it ends at x 79 on the right and begins at y 50 at the top.
  EXPECT_EQ(px(dc, 85, 70), kWhite);
  EXPECT_EQ(px(dc, 20, 45), kWhite);

  // A copy lives on its own.
  const gfx::Handle copy = gfx::copyMetafile(mf);
  // Deleted before the copy is read, so records shared by handle alone would be gone.
  ASSERT_TRUE(gfx::deleteMetafile(mf));
  EXPECT_FALSE(gfx::metafileInfo(mf));
  EXPECT_EQ(gfx::metafileRecords(copy)->size(), 2);
  gfx::deleteMetafile(copy);
  gfx::deleteDC(dc);
}

TEST(GfxMetafile, RecordDataThatIsNoRecordPlaysNothing) {
  // The frame is given here, so the bounds do not depend on what is painted.
  const gfx::Handle rec = gfx::createMetafileDC(QRect(0, 0, 10, 10));
  fill(rec, QRect(0, 0, 10, 10), Qt::red);
  const gfx::Handle mf = gfx::closeMetafileDC(rec);
  QByteArray data = gfx::metafileRecords(mf)->first().data;
  const gfx::Handle dc = whiteDC();
  gfx::Surface s(dc);
  // The untouched data must play first; otherwise the refusals below would prove nothing.
  EXPECT_TRUE(gfx::playRecord(*s.painter(), data.constData(), data.size()));
  EXPECT_FALSE(gfx::playRecord(*s.painter(), data.constData(), data.size() / 2));  // cut short
  QByteArray changed = data;
  // XOR with 0x55 flips four bits, so the byte changes whatever it was. The length stays right, so
  // a check of the size alone would let this through.
  changed[changed.size() - 3] = char(changed[changed.size() - 3] ^ 0x55);
  EXPECT_FALSE(gfx::playRecord(*s.painter(), changed.constData(), changed.size()));
  const QByteArray garbage(64, 'x');
  EXPECT_FALSE(gfx::playRecord(*s.painter(), garbage.constData(), garbage.size()));
  // A null pointer is refused even when the size claims ten bytes.
  EXPECT_FALSE(gfx::playRecord(*s.painter(), nullptr, 10));
}

TEST(GfxMetafile, ConvertsToAndFromSvg) {
  // The two squares fill the frame exactly, so the size that comes back from SVG can be compared
  // with it.
  const gfx::Handle rec = gfx::createMetafileDC(QRect(0, 0, 40, 20));
  fill(rec, QRect(0, 0, 20, 20), Qt::blue);
  fill(rec, QRect(20, 0, 20, 20), Qt::red);
  const gfx::Handle mf = gfx::closeMetafileDC(rec);
  const QByteArray svg = gfx::metafileToSvg(mf);
  ASSERT_TRUE(svg.contains("<svg")) << svg.constData();

  const gfx::Handle back = gfx::metafileFromSvg(svg);
  ASSERT_NE(back, 0u);
  EXPECT_EQ(gfx::metafileInfo(back)->bounds, QRect(0, 0, 40, 20));
  const gfx::Handle dc = whiteDC();
  {
    // The inner block ends the surface before the pixels are read. At twice the size blue covers x
    // 0..39 and red 40..79, so x 90 stays white.
    gfx::Surface s(dc);
    gfx::playMetafile(*s.painter(), back, QRectF(0, 0, 80, 40));
  }
  EXPECT_EQ(px(dc, 20, 20), kBlue);
  EXPECT_EQ(px(dc, 60, 20), kRed);
  EXPECT_EQ(px(dc, 90, 20), kWhite);

  EXPECT_EQ(gfx::metafileFromSvg("no drawing here"), 0u);
  EXPECT_EQ(gfx::metafileFromSvg(QByteArray()), 0u);
  // An image context is a live handle of the wrong kind; it gives empty data, not an error.
  EXPECT_TRUE(gfx::metafileToSvg(dc).isEmpty());
  // The view box starts away from the origin, so the test would notice bounds that kept its size
  // but dropped its corner.
  const gfx::Handle drawn = gfx::metafileFromSvg(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='10 20 30 40'><rect x='10' y='20' width='30' height='40' "
      "fill='#00ff00'/></svg>");
  ASSERT_NE(drawn, 0u);
  EXPECT_EQ(gfx::metafileInfo(drawn)->bounds, QRect(10, 20, 30, 40));
  gfx::deleteDC(dc);
}

TEST(GfxText, MeasuresAndDrawsWithTheSelectedFontAndColours) {
  const gfx::Handle dc = whiteDC(200, 60);
  gfx::LogFont lf;
  lf.height = -20;
  lf.faceName = "DejaVu Sans";
  gfx::selectObject(dc, gfx::createFont(lf));
  const auto one = gfx::textExtent(dc, "W");
  const auto three = gfx::textExtent(dc, "WWW");
  ASSERT_TRUE(one && three);
  EXPECT_GT(one->width(), 5);
  // Widths are whole pixels, so three letters may differ a little from three times one letter.
  EXPECT_NEAR(three->width(), 3 * one->width(), 2);
  EXPECT_GE(one->height(), 20);
  EXPECT_LE(one->height(), 30);
  // A cell height of 30 gives a taller cell than an em height of 20.
  lf.height = 30;
  const gfx::Handle tall = gfx::createFont(lf);
  // The former font is kept to be selected again, as the drawing below uses the widths measured
  // with it.
  const gfx::Handle old = gfx::selectObject(dc, tall);
  EXPECT_NEAR(gfx::textExtent(dc, "W")->height(), 30, 1);
  gfx::selectObject(dc, old);

  // Opaque: the cell is filled with the background colour, the glyphs in the text colour.
  gfx::setTextColour(dc, gfx::rgb(255, 0, 0));
  // The setters return the value they replace, which shows the defaults here: a white background
  // and the opaque mode.
  EXPECT_EQ(gfx::setBackgroundColour(dc, gfx::rgb(0, 0, 255)), gfx::rgb(255, 255, 255));
  EXPECT_EQ(gfx::setBackgroundMode(dc, gfx::BackgroundOpaque), gfx::BackgroundOpaque);
  ASSERT_TRUE(gfx::textOut(dc, 10, 5, "WWW"));
  const QImage image = *gfx::dcImage(dc);
  // Only pure colours are counted. Smoothed glyph edges mix red with blue and match neither, so
  // the test asks for more than 20 of each and not for exact numbers.
  int red = 0, blue = 0;
  for (int y = 5; y < 5 + three->height(); ++y)
    for (int x = 10; x < 10 + three->width(); ++x) {
      red += image.pixel(x, y) == kRed;
      blue += image.pixel(x, y) == kBlue;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 20);
  // One pixel left of the cell and one just past its right edge: the fill must not spill over.
  EXPECT_EQ(image.pixel(9, 10), kWhite);
  EXPECT_EQ(image.pixel(10 + three->width() + 1, 10), kWhite);

  // Transparent: nothing but glyphs.
  EXPECT_EQ(gfx::setBackgroundMode(dc, gfx::BackgroundTransparent), gfx::BackgroundOpaque);
  // Drawn further right, on ground that is still white, so the blue cell of the first call is not
  // counted.
  ASSERT_TRUE(gfx::textOut(dc, 110, 5, "WWW"));
  blue = 0;
  for (int y = 5; y < 5 + three->height(); ++y)
    for (int x = 110; x < 110 + three->width(); ++x) blue += gfx::dcImage(dc)->pixel(x, y) == kBlue;
  // The background colour is still blue, so a cell filled by mistake would show up here.
  EXPECT_EQ(blue, 0);
  gfx::deleteDC(dc);
}

// A window's context measures text at the window's resolution and draws nothing.
TEST(GfxText, WindowContextsMeasureAtTheWindowsResolution) {
  // Without a device there is no resolution to measure at, so no context is made.
  EXPECT_EQ(gfx::createWindowDC(nullptr), 0u);
  QImage screen(10, 10, QImage::Format_ARGB32);
  // QImage keeps its resolution in dots per metre and an inch is 0.0254 m: 120 / 0.0254 is 4724.4,
  // rounded to 4724.
  screen.setDotsPerMeterX(qRound(120 / 0.0254));
  screen.setDotsPerMeterY(qRound(120 / 0.0254));
  const gfx::Handle normal = gfx::createWindowDC(&screen);
  ASSERT_NE(normal, 0u);
  gfx::LogFont lf;
  lf.faceName = "DejaVu Sans";
  lf.height = -12;  // pixels: the same at any resolution
  const gfx::Handle pixels = gfx::createFont(lf);
  gfx::selectObject(normal, pixels);
  const auto a = gfx::textExtent(normal, "Legend");
  ASSERT_TRUE(a);
  EXPECT_GT(a->width(), 20);
  EXPECT_GT(a->height(), 10);
  // The same measure as an image context of that resolution.
  const gfx::Handle image = gfx::createImageDC(screen);
  gfx::selectObject(image, pixels);
  // Compares the optional sizes as a whole, width and height together.
  EXPECT_EQ(gfx::textExtent(image, "Legend"), a);
  // A window's context gives no painter, so drawing fails although measuring works.
  EXPECT_FALSE(gfx::textOut(normal, 0, 0, "Legend"));
  EXPECT_FALSE(gfx::dcImage(normal));
  for (gfx::Handle dc : {normal, image}) EXPECT_TRUE(gfx::deleteDC(dc));
  // The font was selected into both contexts; it can be deleted only because both are gone.
  EXPECT_TRUE(gfx::deleteObject(pixels));
}

// Model text as shown: short text as it is, long text cut with "…" (a character outside the
// basic plane kept whole), tool tips of text that looks like markup escaped, others as they are.
TEST(GfxShownText, CutsLongTextAndKeepsMarkupAsText) {
  // 1500 characters: the cut keeps 999 and the ellipsis makes it 1000.
  const QString longText = QString(gfx::kShownTextLength + 500, QLatin1Char('a'));
  // 998 letters and three surrogate pairs make 1004 code units. Keeping 999 would split the first
  // pair, so the cut steps back to 998 and the result is 999 long with its ellipsis.
  QString split = QString(gfx::kShownTextLength - 2, QLatin1Char('a'));
  split += QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600");
  const struct {
    QString text, shown, tip;
  } cases[] = {
      {"Order received", "Order received", "Order received"},
      {longText, longText.left(gfx::kShownTextLength - 1) + QChar(0x2026), longText.left(gfx::kShownTextLength - 1) + QChar(0x2026)},
      {split, split.left(gfx::kShownTextLength - 2) + QChar(0x2026), split.left(gfx::kShownTextLength - 2) + QChar(0x2026)},
      {"<b>Check</b> order", "<b>Check</b> order", "<p>&lt;b&gt;Check&lt;/b&gt; order</p>"},
  };
  // The same text goes through both functions: only the tool tip escapes markup, while the cut is
  // the same for both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(40).toStdString());
    EXPECT_EQ(gfx::shownText(c.text), c.shown);
    EXPECT_EQ(gfx::toolTipText(c.text), c.tip);
  }
  const QFontMetrics metrics(QGuiApplication::font());
  const QString elided = gfx::elidedText(longText, metrics, 200);
  EXPECT_TRUE(elided.endsWith(QChar(0x2026)));
  // The limit is on the measured width and includes the ellipsis.
  EXPECT_LE(metrics.horizontalAdvance(elided), 200);
}

}  // namespace
