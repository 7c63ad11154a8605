// The QXGDIPlus_* exports, loaded from libQXDUtils.so with dlopen. Each case draws on an
// image device context and checks pixels at known points.
#include "native/drawing/GdiPlusExports.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Metafile.h"

#include <gtest/gtest.h>

#include "native/testsupport/ExportApi.h"

#include <cmath>
#include <string>
#include <vector>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace gfx = qx::gfx;

namespace {

// The exports as an outside caller binds them: by name from the loaded library.
#define QX_GDIPLUS_FUNCTIONS(X, P) \
  X(P, Init) X(P, Shutdown) X(P, MoveTo) X(P, LineTo) X(P, DrawEllipse) X(P, DrawRectangle) X(P, DrawRoundRectangle) \
  X(P, FillRectangle) X(P, DrawPolygon) X(P, DrawPolyline) X(P, DrawArc) X(P, DrawChord) X(P, DrawPie) X(P, AddPolyPolygon) \
  X(P, DrawPolyPolygon) X(P, PlayMetaFile) X(P, EnumerateMetafile) X(P, PlayMetaFileRecord) \
  X(P, GetMetaFileBoundsDPIType) X(P, CloneMetaFile) X(P, DeleteMetaFile) X(P, ConvertMetaFile) X(P, LightenColour)
QX_EXPORT_API(QX_GDIPLUS_FUNCTIONS, QXGDIPlus_, QXDUTILS_PATH)

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGrey = 0xFF808080;
constexpr int16_t kAliased = 3;  // smoothing "none": exact pixels

bool near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string hex(QRgb c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", c);
  return buffer;
}

// An image device context with objects selected and a quick pixel reader.
class GdiPlusExports : public ::testing::Test {
 protected:
  const Api& f = api();
  gfx::Handle dc = 0;

  void SetUp() override {
    ASSERT_TRUE(f.error.empty()) << f.error;
    EXPECT_EQ(f.Init(), 0);
    dc = makeDC(kWhite);
  }
  void TearDown() override {
    f.Shutdown();
    gfx::deleteDC(dc);
  }

  static gfx::Handle makeDC(QRgb background, int size = 100) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(background);
    return gfx::createImageDC(image);
  }
  QRgb px(int x, int y, gfx::Handle on = 0) const { return gfx::dcImage(on ? on : dc)->pixel(x, y); }
  // Selects a new pen and brush (their handles stay alive for the test's process).
  void use(gfx::Handle pen, gfx::Handle brush, gfx::Handle on = 0) {
    gfx::selectObject(on ? on : dc, pen);
    gfx::selectObject(on ? on : dc, brush);
  }
  static gfx::Handle nullPen() { return gfx::stockObject(gfx::StockObject::NullPen); }
  static gfx::Handle nullBrush() { return gfx::stockObject(gfx::StockObject::NullBrush); }
  // The colours along row y from x0 to x1 as runs: "#" for black, "." for white.
  std::string row(int y, int x0, int x1) const {
    std::string s;
    for (int x = x0; x <= x1; ++x) s += px(x, y) == kBlack ? '#' : px(x, y) == kWhite ? '.' : '?';
    return s;
  }
};

TEST_F(GdiPlusExports, RectangleIsFilledAndOutlinedInsideTheRightAndBottomEdges) {
  use(gfx::createPen(gfx::PenSolid, 1, gfx::rgb(0, 0, 0)), gfx::createSolidBrush(gfx::rgb(255, 0, 0)));
  // The same box given with its corners in either order.
  for (auto [l, t, r, b] : std::vector<std::array<int, 4>>{{10, 10, 20, 30}, {20, 30, 10, 10}, {20, 10, 10, 30}}) {
    SCOPED_TRACE(testing::Message() << l << "," << t << "," << r << "," << b);
    ASSERT_EQ(f.DrawRectangle(dc, kAliased, 0, l, t, r, b), 1);
    EXPECT_EQ(px(10, 10), kBlack);
    EXPECT_EQ(px(19, 29), kBlack);  // outline of width 9 and height 19
    EXPECT_EQ(px(19, 20), kBlack);
    EXPECT_EQ(px(15, 20), kRed);
    EXPECT_EQ(px(20, 20), kWhite);
    EXPECT_EQ(px(15, 30), kWhite);
    gfx::deleteDC(dc);
    dc = makeDC(kWhite);
    use(gfx::createPen(gfx::PenSolid, 1, gfx::rgb(0, 0, 0)), gfx::createSolidBrush(gfx::rgb(255, 0, 0)));
  }
}

TEST_F(GdiPlusExports, OnlyTheAntiAliasingSmoothingModesBlendEdges) {
  // high quality (2), anti-alias (4) and anti-alias 8x8 (5) blend; the rest, and values
  // that are no mode at all, draw hard edges.
  for (int16_t mode : {-1, 0, 1, 2, 3, 4, 5, 99}) {
    SCOPED_TRACE(mode);
    gfx::Handle e = makeDC(kWhite);
    use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 0)), e);
    ASSERT_EQ(f.DrawEllipse(e, mode, 0, 5, 5, 96, 96), 1);
    int blended = 0;
    const QImage image = *gfx::dcImage(e);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) blended += image.pixel(x, y) != kWhite && image.pixel(x, y) != kBlack;
    EXPECT_EQ(blended > 0, mode == 2 || mode == 4 || mode == 5) << blended;
    gfx::deleteDC(e);
  }
}

TEST_F(GdiPlusExports, PenStylesDrawTheirDashPatternsInMultiplesOfTheWidth) {
  struct Case {
    int style;
    int width;
    const char* runs;  // row 50 from x = 0
  };
  const Case cases[] = {
      {gfx::PenSolid, 1, "##############################"},
      {gfx::PenDash, 1, "####################.........####################"},
      {gfx::PenDot, 1, "##.....##.....##.....##"},
      {gfx::PenDashDotDot, 1, "##############.....##.....##.....##############"},
      {gfx::PenDash, 2, "########################################..................####"},
      {gfx::PenInsideFrame, 1, "##############################"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " width " << c.width);
    gfx::Handle line = makeDC(kWhite);
    use(gfx::createPen(c.style, c.width, gfx::rgb(0, 0, 0)), nullBrush(), line);
    f.MoveTo(0, 50);
    ASSERT_EQ(f.LineTo(line, kAliased, 99, 50), 1);
    const int n = int(std::strlen(c.runs));
    std::string seen;
    for (int x = 0; x < n; ++x) seen += px(x, 50, line) == kBlack ? '#' : px(x, 50, line) == kWhite ? '.' : '?';
    EXPECT_EQ(seen, c.runs);
    gfx::deleteDC(line);
  }
}

TEST_F(GdiPlusExports, DashDotPenDrawsDashesAndDots) {
  // Its pattern has zero entries; the plain dash-dot style is drawn instead.
  use(gfx::createPen(gfx::PenDashDot, 1, gfx::rgb(0, 0, 0)), nullBrush());
  f.MoveTo(0, 50);
  ASSERT_EQ(f.LineTo(dc, kAliased, 99, 50), 1);
  const std::string seen = row(50, 0, 98);
  std::vector<size_t> dashLengths;
  for (size_t i = 0; i < seen.size();) {
    const size_t end = seen.find_first_not_of(seen[i], i);
    if (seen[i] == '#') dashLengths.push_back((end == std::string::npos ? seen.size() : end) - i);
    i = end == std::string::npos ? seen.size() : end;
  }
  ASSERT_GE(dashLengths.size(), 4u) << seen;
  EXPECT_GT(dashLengths[0], dashLengths[1]) << seen;  // a dash, then a dot
  EXPECT_EQ(dashLengths[0], dashLengths[2]) << seen;
}

TEST_F(GdiPlusExports, LineToMovesTheCurrentPointAlsoWithoutAPen) {
  use(nullPen(), nullBrush());
  f.MoveTo(0, 10);
  EXPECT_EQ(f.LineTo(dc, kAliased, 50, 10), 1);  // nothing drawn is success
  EXPECT_EQ(row(10, 0, 60), std::string(61, '.'));
  use(gfx::createPen(gfx::PenSolid, 0, gfx::rgb(0, 0, 0)), nullBrush());  // width 0 draws 1 wide
  EXPECT_EQ(f.LineTo(dc, kAliased, 50, 40), 1);
  EXPECT_EQ(px(50, 25), kBlack);
  EXPECT_EQ(px(49, 25), kWhite);
  EXPECT_EQ(px(51, 25), kWhite);
  EXPECT_EQ(px(25, 10), kWhite);
}

TEST_F(GdiPlusExports, GradientRunsFromTheBrushColourToItsLightenedColour) {
  use(nullPen(), gfx::createSolidBrush(gfx::rgb(255, 0, 0)));
  ASSERT_EQ(f.DrawRectangle(dc, kAliased, 150, 0, 0, 101, 101), 1);
  const uint32_t light = f.LightenColour(gfx::rgb(255, 0, 0));
  EXPECT_EQ(light, gfx::rgb(255, 127, 127));
  const QRgb lightRgb = gfx::toArgb(light);
  EXPECT_TRUE(near(px(0, 0), kRed, 3)) << hex(px(0, 0));
  EXPECT_TRUE(near(px(99, 99), lightRgb, 3)) << hex(px(99, 99));
  // At 80 degrees the colour changes mostly downwards, a little to the right.
  EXPECT_TRUE(near(px(50, 50), qRgb(255, 64, 64), 4)) << hex(px(50, 50));
  EXPECT_LT(qGreen(px(0, 50)), qGreen(px(99, 50)));
  EXPECT_LT(qGreen(px(99, 10)), qGreen(px(0, 90)));

  // Gradient 0: solid, but the factor 1.5 stays for LightenColour.
  ASSERT_EQ(f.DrawEllipse(dc, kAliased, 0, 0, 0, 101, 101), 1);
  EXPECT_EQ(px(50, 90), kRed);
  EXPECT_EQ(f.LightenColour(gfx::rgb(255, 0, 0)), light);
}

TEST_F(GdiPlusExports, LightenColourFollowsTheGradientFactor) {
  // Factor 3.0, the library's first (set here, as a case before may have left another): black
  // is lifted to lightness 0.2, then tripled.
  use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 255)));
  f.DrawRectangle(dc, kAliased, 300, 0, 0, 10, 10);
  EXPECT_EQ(f.LightenColour(gfx::rgb(0, 0, 0)), gfx::rgb(153, 153, 153));
  EXPECT_EQ(f.LightenColour(gfx::rgb(255, 255, 255)), gfx::rgb(255, 255, 255));
  use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 255)));
  f.DrawRectangle(dc, kAliased, 100, 0, 0, 10, 10);  // factor 1.0: colours unchanged
  EXPECT_EQ(f.LightenColour(gfx::rgb(12, 34, 56)), gfx::rgb(12, 34, 56));
  EXPECT_EQ(px(5, 5), kBlue);  // no lighter colour, so a solid fill
  f.DrawRectangle(dc, kAliased, 50, 0, 0, 10, 10);
  // Light pink at half lightness; the upper half's saturation is d / (2 - d).
  EXPECT_EQ(f.LightenColour(gfx::rgb(255, 128, 128)), gfx::rgb(127, 64, 64));
}

TEST_F(GdiPlusExports, PieRunsCounterClockwiseFromStartToEnd) {
  struct Case {
    int xs, ys, xe, ye;
    bool upperRight, upperLeft, lowerLeft, lowerRight;
  };
  const Case cases[] = {
      {100, 50, 50, 0, true, false, false, false},   // east to north: one quarter
      {50, 0, 100, 50, false, true, true, true},     // north to east: three quarters
      {0, 50, 100, 50, false, false, true, true},    // west to east: the lower half
      {70, 50, 90, 50, true, true, true, true},      // same ray: the whole ellipse
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xs << "," << c.ys << " -> " << c.xe << "," << c.ye);
    gfx::Handle pie = makeDC(kWhite);
    use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 0)), pie);
    ASSERT_EQ(f.DrawPie(pie, kAliased, 0, 0, 0, 100, 100, c.xs, c.ys, c.xe, c.ye), 1);
    EXPECT_EQ(px(70, 30, pie) == kBlack, c.upperRight);
    EXPECT_EQ(px(30, 30, pie) == kBlack, c.upperLeft);
    EXPECT_EQ(px(30, 70, pie) == kBlack, c.lowerLeft);
    EXPECT_EQ(px(70, 70, pie) == kBlack, c.lowerRight);
    gfx::deleteDC(pie);
  }
}

TEST_F(GdiPlusExports, ArcEndsOnTheRayThroughTheGivenPointOfAWideEllipse) {
  // Box 200 x 100; from the east to the ray through the top right corner (26.6 degrees up).
  gfx::Handle wide = makeDC(kWhite, 200);
  use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 0)), wide);
  ASSERT_EQ(f.DrawPie(wide, kAliased, 0, 0, 0, 200, 100, 200, 50, 200, 0), 1);
  auto onRay = [&](double degrees) {
    const double r = degrees * M_PI / 180;
    return px(int(100 + 60 * std::cos(r)), int(50 - 60 * std::sin(r)), wide);
  };
  EXPECT_EQ(onRay(5), kBlack);
  EXPECT_EQ(onRay(20), kBlack);
  EXPECT_EQ(onRay(33), kWhite);
  EXPECT_EQ(onRay(-5), kWhite);
  gfx::deleteDC(wide);
}

TEST_F(GdiPlusExports, ArcUsesTheFullBoxAndNeverFills) {
  use(gfx::createPen(gfx::PenSolid, 1, gfx::rgb(0, 0, 0)), gfx::createSolidBrush(gfx::rgb(255, 0, 0)));
  // East to north of the box 10,10 - 20,30 (width 10): the arc reaches column 20.
  ASSERT_EQ(f.DrawArc(dc, kAliased, 0, 10, 10, 20, 30, 20, 20, 15, 10), 1);
  bool column20 = false;
  for (int y = 14; y <= 21; ++y) column20 |= px(20, y) == kBlack;
  EXPECT_TRUE(column20);
  EXPECT_EQ(px(17, 17), kWhite);

  // Equal points: the whole ellipse in the box of DrawEllipse, outlined only.
  ASSERT_EQ(f.DrawArc(dc, kAliased, 0, 40, 10, 80, 50, 45, 45, 45, 45), 1);
  EXPECT_EQ(px(60, 30), kWhite);
  EXPECT_EQ(px(40, 30), kBlack);
  EXPECT_EQ(px(79, 30), kBlack);
  EXPECT_EQ(px(80, 30), kWhite);
  // A chord with equal points is the filled ellipse.
  ASSERT_EQ(f.DrawChord(dc, kAliased, 0, 40, 55, 80, 95, 45, 60, 45, 60), 1);
  EXPECT_EQ(px(60, 75), kRed);
  EXPECT_EQ(px(40, 75), kBlack);
}

TEST_F(GdiPlusExports, ChordIsTheArcClosedByAStraightLine) {
  use(gfx::createPen(gfx::PenSolid, 1, gfx::rgb(0, 0, 0)), gfx::createSolidBrush(gfx::rgb(255, 0, 0)));
  // West to east, counter-clockwise on the screen: the lower half, closed along the middle.
  ASSERT_EQ(f.DrawChord(dc, kAliased, 0, 0, 0, 100, 100, 0, 50, 100, 50), 1);
  EXPECT_EQ(px(50, 80), kRed);
  EXPECT_EQ(px(50, 20), kWhite);
  EXPECT_EQ(px(30, 50), kBlack);
  EXPECT_EQ(px(70, 50), kBlack);
}

TEST_F(GdiPlusExports, RoundRectangleCutsItsCorners) {
  use(gfx::createPen(gfx::PenSolid, 1, gfx::rgb(0, 0, 0)), gfx::createSolidBrush(gfx::rgb(255, 0, 0)));
  ASSERT_EQ(f.DrawRoundRectangle(dc, kAliased, 0, 10, 10, 91, 61, 30, 20), 1);
  EXPECT_EQ(px(10, 10), kWhite);  // outside the rounded corners
  EXPECT_EQ(px(90, 60), kWhite);
  EXPECT_EQ(px(50, 10), kBlack);  // the straight edges
  EXPECT_EQ(px(10, 35), kBlack);
  EXPECT_EQ(px(90, 35), kBlack);
  EXPECT_EQ(px(50, 60), kBlack);
  EXPECT_EQ(px(50, 35), kRed);
  EXPECT_EQ(px(15, 15), kRed);  // inside the corner arc of radius 15 x 10
  // Corners of size 0: a plain rectangle.
  ASSERT_EQ(f.DrawRoundRectangle(dc, kAliased, 0, 10, 70, 91, 91, 0, 0), 1);
  EXPECT_EQ(px(10, 70), kBlack);
  EXPECT_EQ(px(90, 90), kBlack);
  EXPECT_EQ(px(50, 80), kRed);
}

TEST_F(GdiPlusExports, PolygonsFillAlternatelyAndPolyPolygonsWaitForTheirDrawCall) {
  use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 255)));
  const QXGdiPoint outer[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
  const QXGdiPoint inner[] = {{30, 30}, {70, 30}, {70, 70}, {30, 70}};
  EXPECT_EQ(f.DrawPolyPolygon(dc, kAliased, 0), 1);  // nothing pending
  EXPECT_EQ(f.AddPolyPolygon(outer, 1), 0);
  EXPECT_EQ(f.AddPolyPolygon(nullptr, 4), 0);
  EXPECT_EQ(f.AddPolyPolygon(outer, 4), 1);
  EXPECT_EQ(f.AddPolyPolygon(inner, 4), 1);
  EXPECT_EQ(px(20, 20), kWhite);
  ASSERT_EQ(f.DrawPolyPolygon(dc, kAliased, 0), 1);
  EXPECT_EQ(px(20, 20), kBlue);
  EXPECT_EQ(px(50, 50), kWhite);  // the inner square is a hole
  // The path is gone after drawing.
  gfx::Handle other = makeDC(kWhite);
  use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 255)), other);
  EXPECT_EQ(f.DrawPolyPolygon(other, kAliased, 0), 1);
  EXPECT_EQ(px(20, 20, other), kWhite);
  gfx::deleteDC(other);

  // A self-crossing polygon (a star): the centre is outside with alternate filling.
  const QXGdiPoint star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
  gfx::Handle s = makeDC(kWhite);
  use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 255)), s);
  ASSERT_EQ(f.DrawPolygon(s, kAliased, 0, star, 5), 1);
  EXPECT_EQ(px(50, 50, s), kWhite);
  EXPECT_EQ(px(50, 20, s), kBlue);
  EXPECT_EQ(f.DrawPolygon(s, kAliased, 0, star, 1), 0);
  EXPECT_EQ(f.DrawPolyline(s, kAliased, 0, star, 1), 0);
  gfx::deleteDC(s);
}

TEST_F(GdiPlusExports, PolylineIsOpenAndUnfilled) {
  use(gfx::createPen(gfx::PenSolid, 1, gfx::rgb(0, 0, 0)), gfx::createSolidBrush(gfx::rgb(255, 0, 0)));
  const QXGdiPoint points[] = {{10, 10}, {90, 10}, {90, 90}};
  ASSERT_EQ(f.DrawPolyline(dc, kAliased, 0, points, 3), 1);
  EXPECT_EQ(px(50, 10), kBlack);
  EXPECT_EQ(px(90, 50), kBlack);
  EXPECT_EQ(px(70, 30), kWhite);  // no fill
  EXPECT_EQ(px(50, 50), kWhite);  // no closing line
}

TEST_F(GdiPlusExports, HatchBrushPaintsItsLinesOnWhite) {
  gfx::Handle grey = makeDC(kGrey);
  use(nullPen(), gfx::createHatchBrush(gfx::HatchHorizontal, gfx::rgb(0, 0, 255)), grey);
  ASSERT_EQ(f.DrawRectangle(grey, kAliased, 0, 10, 10, 51, 51), 1);
  int blue = 0, white = 0, other = 0;
  for (int y = 12; y < 48; ++y) {
    const QRgb c = px(30, y, grey);
    (c == kBlue ? blue : c == kWhite ? white : other)++;
    EXPECT_EQ(px(20, y, grey), c);  // horizontal lines
  }
  EXPECT_GT(blue, 2);
  EXPECT_GT(white, blue);
  EXPECT_EQ(other, 0);
  gfx::deleteDC(grey);
}

TEST_F(GdiPlusExports, FillRectangleUsesTheGivenBrushWithoutOutlineAndRestoresTheContext) {
  const gfx::Handle pen = gfx::createPen(gfx::PenSolid, 3, gfx::rgb(0, 0, 0));
  const gfx::Handle brush = gfx::createSolidBrush(gfx::rgb(255, 0, 0));
  use(pen, brush);
  const gfx::Handle blue = gfx::createSolidBrush(gfx::rgb(0, 0, 255));
  const QXGdiRect rect{10, 10, 50, 50};
  ASSERT_EQ(f.FillRectangle(dc, kAliased, 0, &rect, blue), 1);
  EXPECT_EQ(px(10, 10), kBlue);
  EXPECT_EQ(px(48, 48), kBlue);
  EXPECT_EQ(px(49, 49), kWhite);
  EXPECT_EQ(gfx::currentObject(dc, gfx::ObjectType::Pen), pen);
  EXPECT_EQ(gfx::currentObject(dc, gfx::ObjectType::Brush), brush);

  // A brush handle that is no brush fills nothing, not even with the context's own brush.
  const gfx::Handle gone = gfx::createSolidBrush(gfx::rgb(0, 255, 0));
  gfx::deleteObject(gone);
  const QXGdiRect other{60, 60, 90, 90};
  for (uint32_t bad : {gone, pen, 0u, 0xDEADBEEFu}) EXPECT_EQ(f.FillRectangle(dc, kAliased, 0, &other, bad), 0);
  EXPECT_EQ(f.FillRectangle(dc, kAliased, 0, nullptr, blue), 0);
  EXPECT_EQ(px(75, 75), kWhite);
}

TEST_F(GdiPlusExports, ExtendedPensDrawUnlessTheirStyleIsNull) {
  struct Case {
    quint32 style;
    bool draws;
  };
  const Case cases[] = {
      {gfx::PenGeometric | gfx::PenSolid | gfx::PenEndFlat, true},
      {gfx::PenGeometric | gfx::PenNull, false},
      {gfx::PenGeometric | gfx::PenUserStyle, true},  // drawn solid
      {gfx::PenGeometric | gfx::PenDash, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    gfx::Handle e = makeDC(kWhite);
    use(gfx::createExtPen(c.style, 4, gfx::LogBrush{gfx::BrushSolid, gfx::rgb(0, 0, 0), 0}), nullBrush(), e);
    f.MoveTo(0, 50);
    ASSERT_EQ(f.LineTo(e, kAliased, 99, 50), 1);
    EXPECT_EQ(px(2, 49, e) == kBlack && px(2, 51, e) == kBlack, c.draws);  // 4 pixels wide
    gfx::deleteDC(e);
  }
}

TEST_F(GdiPlusExports, StaleOrForeignHandlesFailWithoutDrawing) {
  const gfx::Handle stale = makeDC(kWhite);
  gfx::deleteDC(stale);
  const gfx::Handle pen = gfx::createPen(gfx::PenSolid, 1, 0);
  const QXGdiPoint points[] = {{10, 10}, {90, 10}, {90, 90}};
  const QXGdiRect rect{10, 10, 50, 50};
  for (uint32_t bad : {stale, 0u, pen, 0xDEADBEEFu}) {
    SCOPED_TRACE(bad);
    f.MoveTo(0, 0);
    EXPECT_EQ(f.LineTo(bad, kAliased, 10, 10), 0);
    EXPECT_EQ(f.DrawEllipse(bad, kAliased, 0, 0, 0, 10, 10), 0);
    EXPECT_EQ(f.DrawRectangle(bad, kAliased, 50, 0, 0, 10, 10), 0);
    EXPECT_EQ(f.DrawRoundRectangle(bad, kAliased, 0, 0, 0, 10, 10, 2, 2), 0);
    EXPECT_EQ(f.FillRectangle(bad, kAliased, 0, &rect, gfx::stockObject(gfx::StockObject::BlackBrush)), 0);
    EXPECT_EQ(f.DrawPolygon(bad, kAliased, 0, points, 3), 0);
    EXPECT_EQ(f.DrawPolyline(bad, kAliased, 0, points, 3), 0);
    EXPECT_EQ(f.DrawArc(bad, kAliased, 0, 0, 0, 10, 10, 0, 0, 10, 10), 0);
    EXPECT_EQ(f.DrawChord(bad, kAliased, 0, 0, 0, 10, 10, 0, 0, 10, 10), 0);
    EXPECT_EQ(f.DrawPie(bad, kAliased, 0, 0, 0, 10, 10, 0, 0, 10, 10), 0);
    EXPECT_EQ(f.AddPolyPolygon(points, 3), 1);
    EXPECT_EQ(f.DrawPolyPolygon(bad, kAliased, 0), 0);
    EXPECT_EQ(f.PlayMetaFile(bad, kAliased, 0, 0, 0, 10, 10), 0);
    f.EnumerateMetafile(bad, 0, kAliased, 0, 0, 0, 10, 10, nullptr, nullptr);
    // As metafiles.
    QXGdiRect bounds{};
    double dpi = 0;
    EXPECT_EQ(f.GetMetaFileBoundsDPIType(bad, &bounds, &dpi, nullptr, nullptr), 0);
    EXPECT_EQ(f.CloneMetaFile(bad), 0u);
    EXPECT_EQ(f.DeleteMetaFile(bad), 0);
  }
  // The failed poly-polygon calls dropped their paths.
  EXPECT_EQ(f.DrawPolyPolygon(dc, kAliased, 0), 1);
  EXPECT_EQ(px(50, 12), kWhite);
  // Not a metafile: its place is framed in red, and the call succeeds.
  ASSERT_EQ(f.PlayMetaFile(dc, kAliased, stale, 60, 60, 40, 40), 1);
  EXPECT_EQ(px(20, 20), kRed);
  EXPECT_EQ(px(60, 40), kRed);
  EXPECT_EQ(px(40, 40), kWhite);
}

// A metafile recorded through the exports on a recording context: a blue square in
// 20..79 and a black ellipse in 0..19 of a 100 x 100 frame.
class RecordedMetafile : public GdiPlusExports {
 protected:
  gfx::Handle metafile = 0;
  void SetUp() override {
    GdiPlusExports::SetUp();
    const gfx::Handle rec = gfx::createMetafileDC(QRect(0, 0, 100, 100));
    use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 255)), rec);
    ASSERT_EQ(f.DrawRectangle(rec, kAliased, 0, 20, 20, 81, 81), 1);
    use(nullPen(), gfx::createSolidBrush(gfx::rgb(0, 0, 0)), rec);
    ASSERT_EQ(f.DrawEllipse(rec, kAliased, 0, 0, 0, 21, 21), 1);
    metafile = gfx::closeMetafileDC(rec);
    ASSERT_NE(metafile, 0u);
  }
  void TearDown() override {
    f.DeleteMetaFile(metafile);
    GdiPlusExports::TearDown();
  }
};

TEST_F(RecordedMetafile, PlaysScaledIntoTheBoxEndingAtTheGivenCorner) {
  // Corners (50, 50) and (50 - 50, 50 - 50): half size at the origin.
  ASSERT_EQ(f.PlayMetaFile(dc, kAliased, metafile, 50, 50, 50, 50), 1);
  EXPECT_EQ(px(25, 25), kBlue);
  EXPECT_EQ(px(12, 12), kBlue);
  EXPECT_EQ(px(5, 5), kBlack);
  EXPECT_EQ(px(45, 45), kWhite);
  EXPECT_EQ(px(75, 75), kWhite);
  // Negative extents place it below and to the right of the corner.
  ASSERT_EQ(f.PlayMetaFile(dc, kAliased, metafile, 50, 50, -50, -50), 1);
  EXPECT_EQ(px(75, 75), kBlue);
}

TEST_F(RecordedMetafile, ReportsBoundsResolutionAndType) {
  QXGdiRect bounds{};
  double dpiX = 0, dpiY = 0;
  int32_t placeable = -1;
  EXPECT_EQ(f.GetMetaFileBoundsDPIType(metafile, nullptr, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(f.GetMetaFileBoundsDPIType(metafile, &bounds, &dpiX, &dpiY, &placeable), 1);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, 100);
  EXPECT_EQ(bounds.bottom, 100);
  EXPECT_EQ(dpiX, 96.0);
  EXPECT_EQ(dpiY, 96.0);
  EXPECT_EQ(placeable, 0);
  placeable = -1;
  EXPECT_EQ(f.GetMetaFileBoundsDPIType(metafile, nullptr, nullptr, nullptr, &placeable), 1);
  EXPECT_EQ(placeable, 0);

  const gfx::Handle rec = gfx::createMetafileDC(QRect(5, 6, 10, 20), 300, 150, gfx::MetafileKind::Placeable);
  const gfx::Handle wmf = gfx::closeMetafileDC(rec);
  ASSERT_EQ(f.GetMetaFileBoundsDPIType(wmf, &bounds, &dpiX, &dpiY, &placeable), 1);
  EXPECT_EQ(bounds.right, 15);
  EXPECT_EQ(bounds.bottom, 26);
  EXPECT_EQ(dpiX, 300.0);
  EXPECT_EQ(dpiY, 150.0);
  EXPECT_EQ(placeable, 1);
  EXPECT_EQ(f.DeleteMetaFile(wmf), 1);
  EXPECT_EQ(f.DeleteMetaFile(wmf), 0);
}

TEST_F(RecordedMetafile, CloneOutlivesTheOriginal) {
  const uint32_t clone = f.CloneMetaFile(metafile);
  ASSERT_NE(clone, 0u);
  ASSERT_NE(clone, metafile);
  EXPECT_EQ(f.DeleteMetaFile(metafile), 1);
  ASSERT_EQ(f.PlayMetaFile(dc, kAliased, clone, 100, 100, 100, 100), 1);
  EXPECT_EQ(px(50, 50), kBlue);
  EXPECT_EQ(f.DeleteMetaFile(clone), 1);
}

struct Seen {
  std::vector<int32_t> types;
  bool skipEllipse = false;
  bool playItself = false;
};

int32_t recordCallback(int32_t type, uint32_t flags, uint32_t size, const uint8_t* data, void* callerData,
                       EnumerationContext* context) {
  auto* seen = static_cast<Seen*>(callerData);
  seen->types.push_back(type);
  if (seen->skipEllipse && type == int32_t(gfx::RecordType::Ellipse)) return 1;
  if (seen->playItself) {
    api().PlayMetaFileRecord(type, flags, size, data, context);
    return 1;
  }
  return 0;
}

TEST_F(RecordedMetafile, EnumerationHandsEachRecordToTheCallback) {
  Seen seen;
  seen.skipEllipse = true;
  f.EnumerateMetafile(dc, metafile, kAliased, 0, 100, 100, 100, 100, recordCallback, &seen);
  EXPECT_EQ(seen.types, (std::vector<int32_t>{int32_t(gfx::RecordType::Rectangle), int32_t(gfx::RecordType::Ellipse)}));
  EXPECT_EQ(px(50, 50), kBlue);
  EXPECT_EQ(px(8, 8), kWhite);  // the callback dealt with the ellipse by skipping it

  // A callback that plays the records itself.
  gfx::Handle second = makeDC(kWhite);
  Seen player;
  player.playItself = true;
  f.EnumerateMetafile(second, metafile, kAliased, 0, 100, 100, 100, 100, recordCallback, &player);
  EXPECT_EQ(px(50, 50, second), kBlue);
  EXPECT_EQ(px(8, 8, second), kBlack);

  // Without a callback every record is played.
  gfx::Handle third = makeDC(kWhite);
  f.EnumerateMetafile(third, metafile, kAliased, 0, 50, 50, 50, 50, nullptr, nullptr);
  EXPECT_EQ(px(25, 25, third), kBlue);
  EXPECT_EQ(px(5, 5, third), kBlack);
  gfx::deleteDC(second);
  gfx::deleteDC(third);
}

TEST_F(RecordedMetafile, RecordsPlayOnlyInsideTheirEnumeration) {
  const auto records = gfx::metafileRecords(metafile);
  ASSERT_TRUE(records && !records->isEmpty());
  const QByteArray& data = records->first().data;
  EnumerationContext forged{metafile, nullptr, nullptr};
  f.PlayMetaFileRecord(0, 0, uint32_t(data.size()), reinterpret_cast<const uint8_t*>(data.constData()), &forged);
  f.PlayMetaFileRecord(0, 0, uint32_t(data.size()), reinterpret_cast<const uint8_t*>(data.constData()), nullptr);
  EXPECT_EQ(px(50, 50), kWhite);
}

TEST_F(GdiPlusExports, ConversionLibraryIsAbsent) {
  EXPECT_EQ(f.ConvertMetaFile(1, 2), 0);
  EXPECT_EQ(f.ConvertMetaFile(1, 0), 0);
}

TEST_F(GdiPlusExports, ShutdownCanBeRepeatedAndDrawingGoesOn) {
  f.Shutdown();
  f.Shutdown();
  EXPECT_EQ(f.Init(), 0);
  use(nullPen(), gfx::createSolidBrush(gfx::rgb(255, 0, 0)));
  EXPECT_EQ(f.DrawEllipse(dc, kAliased, 0, 0, 0, 100, 100), 1);
  EXPECT_EQ(px(50, 50), kRed);
}

}  // namespace
