// The preview pane's geometry without widgets: the fitted layout, zooming in and out with its
// fall-back to the layout, every rule of the frame clamp, the scroll bars (shown, hidden, the
// corner between them kept free), their positions and page sizes, and the keyboard.
#include "main/display/PreviewFrames.h"

#include <gtest/gtest.h>

#include <ostream>

namespace qx::main {

// googletest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of TwipRect and outside the anonymous one below. With it a failed comparison prints left, top,
// width and height instead of raw bytes.
void PrintTo(const TwipRect& r, std::ostream* os) {
  *os << '{' << r.left << ", " << r.top << ", " << r.width << ", " << r.height << '}';
}

namespace {

// The strip height is taken off the pane's inner height before a picture is fitted. The tests
// therefore write heights as 4000 + kStrip, which leaves a round 4000 for the picture.
constexpr double kStrip = 255, kBar = 240;

// A pane of the inner size, laid out for a picture of the aspect ratio.
PreviewFrames fitted(double width, double height, double aspect) {
  // The inner size, the strip and bar sizes and the aspect ratio are inputs of layout() and must
  // be set before it runs. The frames, margins and zoom read by the tests are its results.
  PreviewFrames f;
  f.innerWidth = width;
  f.innerHeight = height;
  f.stripHeight = kStrip;
  f.hScrollHeight = kBar;
  f.vScrollWidth = kBar;
  f.aspectRatio = aspect;
  f.layout();
  return f;
}

TEST(PreviewFrames, FitsWideAndTallPicturesWithTheirOffsets) {
  const struct {
    const char* what;
    double width, height, aspect;
    TwipRect frame1;
    qint32 marginX, marginY;
  } cases[] = {
      {"twice as wide, square viewport: full width, centred vertically", 4000, 4000 + kStrip, 2.0, {0, 1000, 4000, 2000}, 0, 1000},
      {"twice as tall: full height, centred horizontally", 4000, 4000 + kStrip, 0.5, {1000, 0, 2000, 4000}, 1000, 0},
      {"wide, fractions cut off", 1001, 1000 + kStrip, 3.0, {0, 333, 1001, 333}, 0, 333},
      {"tall, odd remainder halved by truncation", 1001, 1000 + kStrip, 0.5, {250, 0, 500, 1000}, 250, 0},
      {"no positive size: a square", 3000, 2000 + kStrip, 1.0, {500, 0, 2000, 2000}, 500, 0},
  };
  // The larger fitting size wins and the remainder is halved, both truncated. Width 1001 at ratio
  // 3 gives height 333 (from 333.67) and margin 333 (from 667 / 2). Height 1000 at ratio 0.5 gives
  // width 500 and margin 250 (from 501 / 2).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PreviewFrames f = fitted(c.width, c.height, c.aspect);
    EXPECT_EQ(f.frame1, c.frame1);
    EXPECT_EQ(f.marginX, c.marginX);
    EXPECT_EQ(f.marginY, c.marginY);
    // frame2 is the viewport below the strip, in pane coordinates. frame1 is measured from the
    // viewport's corner, so a centred picture has top 1000 and not 1255, and the image is measured
    // in turn from the corner of frame1.
    EXPECT_EQ(f.frame2, (TwipRect{0, kStrip, c.width, c.height - kStrip}));
    EXPECT_EQ(f.image, (TwipRect{0, 0, c.frame1.width, c.frame1.height}));
    EXPECT_EQ(f.btnZoomIn, (TwipRect{0, 0, 255, 255}));
    EXPECT_EQ(f.btnZoomOut, (TwipRect{255, 0, 255, 255}));
    EXPECT_EQ(f.rtf, (TwipRect{0, 0, c.width, c.height}));
    EXPECT_EQ(f.zoom, 1.0);
    EXPECT_FALSE(f.hScroll.visible || f.vScroll.visible);
  }
}

TEST(PreviewFrames, MinimisedSmallAndPictureLessPanesKeepTheirPictureArea) {
  PreviewFrames f = fitted(4000, 4000 + kStrip, 2.0);
  f.zoomIn();
  ASSERT_TRUE(f.hScroll.visible);
  // The zoomed frame, {-200, 900, 4400, 2200}, differs from any freshly fitted one, so finding it
  // again later proves that layout() did not touch it.
  const TwipRect zoomed = f.frame1;

  PreviewFrames minimised = f;
  // Zoom 2 next to a hidden bar pins the order inside layout(): it hides the bars, then leaves for
  // a minimised pane before it resets the zoom.
  minimised.minimised = true;
  minimised.innerWidth = 2000;
  minimised.layout();
  EXPECT_FALSE(minimised.hScroll.visible) << "the bars are hidden first";
  EXPECT_EQ(minimised.zoom, 2.0) << "a minimised pane is not laid out";
  EXPECT_EQ(minimised.frame1, zoomed);

  // One side below the limit is enough, so each pair has just one small side. Unlike the minimised
  // case the zoom does go back to 1 here, while frame1 and the text box keep their old rectangles.
  for (const auto& [w, h] : {std::pair{49.0, 3000.0}, std::pair{3000.0, 49.0}}) {
    PreviewFrames small = f;
    small.innerWidth = w;
    small.innerHeight = h;
    small.layout();
    EXPECT_EQ(small.zoom, 1.0);
    EXPECT_EQ(small.frame1, zoomed) << w << " x " << h << " keeps the previous layout";
    EXPECT_EQ(small.rtf, f.rtf);
  }

  PreviewFrames empty = f;
  // Without an aspect ratio there is nothing to fit, yet the text box must still take the new
  // width. This case therefore has to get past the early exits for minimised and small panes.
  empty.aspectRatio = 0;
  empty.innerWidth = 2000;
  empty.layout();
  EXPECT_EQ(empty.frame1, zoomed) << "no picture: the picture area is left alone";
  EXPECT_EQ(empty.rtf, (TwipRect{0, 0, 2000, 4000 + kStrip})) << "the text box follows the pane";
}

TEST(PreviewFrames, ZoomsInBySteps400And800AndOutBackToTheFittedFrame) {
  PreviewFrames f = fitted(4000, 4000 + kStrip, 2.0);
  const TwipRect start = f.frame1;

  // The first step adds 400 to the width: 4000 becomes 4400 and the height 4400 / 2 = 2200. Half
  // of each growth goes to either side, so left is 0 - 200 and top is 1000 - 100 = 900.
  f.keyUp(PreviewFrames::KeyZoomIn);
  EXPECT_EQ(f.zoom, 2.0);
  EXPECT_EQ(f.frame1, (TwipRect{-200, 900, 4400, 2200})) << "200 on each side, height by the aspect ratio";
  EXPECT_EQ(f.image, (TwipRect{0, 0, 4400, 2200}));
  EXPECT_TRUE(f.hScroll.visible);
  EXPECT_FALSE(f.vScroll.visible);
  // The position is the hidden part on the left as a percentage of the whole overflow: 200 of 4400
  // - 4000 = 400 gives 50. The page size is the viewport over the overflow, 4000 / 400 * 100 =
  // 1000.
  EXPECT_EQ(f.hScroll.value, 50);
  EXPECT_EQ(f.hScroll.largeChange, 1000);

  // The step doubles with the zoom: 4400 + 800 = 5200 wide and 2600 high, with left at -200 - 400
  // and top at 900 - 200.
  f.keyUp(PreviewFrames::KeyZoomIn);
  EXPECT_EQ(f.zoom, 4.0);
  EXPECT_EQ(f.frame1, (TwipRect{-600, 700, 5200, 2600})) << "a further 800";

  // Zooming out must take off the same step that the last zoom in added, here 800, or the frame
  // would drift away from its earlier place.
  f.keyUp(PreviewFrames::KeyZoomOut);
  EXPECT_EQ(f.zoom, 2.0);
  EXPECT_EQ(f.frame1, (TwipRect{-200, 900, 4400, 2200}));

  f.keyUp(PreviewFrames::KeyZoomOut);
  EXPECT_EQ(f.zoom, 1.0);
  EXPECT_EQ(f.frame1, start) << "back at the margins";
  EXPECT_EQ(f.image, (TwipRect{0, 0, start.width, start.height}));
  EXPECT_FALSE(f.hScroll.visible);
  EXPECT_EQ(f.frame2, (TwipRect{0, kStrip, 4000, 4000})) << "the bar's room given back";

  const PreviewFrames before = f;
  f.keyUp(PreviewFrames::KeyZoomOut);
  EXPECT_EQ(f.zoom, 1.0) << "zoom out at factor 1 does nothing";
  EXPECT_EQ(f.frame1, before.frame1);
  EXPECT_EQ(f.frame2, before.frame2);

  f.keyUp(65);  // other keys are ignored
  EXPECT_EQ(f.frame1, before.frame1);
}

TEST(PreviewFrames, AFailingZoomStepFallsBackToTheLayout) {
  const struct {
    const char* what;
    void (*prepare)(PreviewFrames&);
  } cases[] = {
      {"the step no longer fits a 32-bit number", [](PreviewFrames& f) { f.zoom = 16777216.0; }},
      {"the frame cannot take the size", [](PreviewFrames& f) { f.frame1.width = PreviewFrames::kMaxFrameTwips; }},
      {"no picture to scale", [](PreviewFrames& f) { f.aspectRatio = 0; }},
  };
  // Each preparation breaks one condition of the next step. With the zoom at 16777216, for
  // instance, the width would have to grow by several thousand million, beyond the 2147483647 a
  // signed 32-bit number can hold.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PreviewFrames f = fitted(4000, 4000 + kStrip, 2.0);
    const TwipRect start = f.frame1;
    // Two good steps come first, so that zoom 4 and a visible horizontal bar have to be undone.
    // From the fitted state a fall-back could not be told from a step that did nothing.
    f.zoomIn();
    f.zoomIn();
    c.prepare(f);
    f.zoomIn();
    EXPECT_EQ(f.zoom, 1.0);
    EXPECT_FALSE(f.hScroll.visible || f.vScroll.visible);
    // With ratio 0 the layout leaves the picture area alone, so frame1 keeps its zoomed rectangle
    // and only the zoom and the bars can be checked.
    if (f.aspectRatio > 0) {
      EXPECT_EQ(f.frame1, start);
    }
  }

  // Zooming in without end ends in the fitted picture, never in a broken frame.
  PreviewFrames f = fitted(4000, 4000 + kStrip, 2.0);
  // The step doubles each time and 400 * 2^23 is already above the 32-bit limit, so 40 rounds are
  // more than enough. The bound only keeps a missing fall-back from looping for ever.
  bool fellBack = false;
  for (int i = 0; i < 40 && !fellBack; ++i) {
    f.zoomIn();
    fellBack = f.zoom == 1.0;
  }
  EXPECT_TRUE(fellBack);
  EXPECT_EQ(f.frame1, (TwipRect{0, 1000, 4000, 2000}));
}

TEST(PreviewFrames, ClampFrameRules) {
  const struct {
    const char* what;
    double zoom;
    TwipRect before;
    TwipRect after;
  } cases[] = {
      {"1: left beyond the left margin", 2, {150, -500, 2000, 2000}, {100, -500, 2000, 2000}},
      {"2: top beyond the top margin", 2, {-500, 80, 2000, 2000}, {-500, 50, 2000, 2000}},
      {"3: right edge inside: pinned two margins from the right", 2, {-1500, -500, 2000, 2000}, {-1200, -500, 2000, 2000}},
      {"4: bottom edge inside: pinned two margins from the bottom", 2, {-500, -1500, 2000, 2000}, {-500, -1300, 2000, 2000}},
      // The test takes one margin: a bottom edge at 720 (between 700 and 750) still moves.
      {"4: one margin in the test", 2, {-500, -1280, 2000, 2000}, {-500, -1300, 2000, 2000}},
      {"4: bottom edge beyond the one-margin line stays", 2, {-500, -1240, 2000, 2000}, {-500, -1240, 2000, 2000}},
      {"nothing to clamp", 2, {-300, -400, 2000, 2000}, {-300, -400, 2000, 2000}},
      {"5: at factor 1 the frame rests at the margins", 1, {-300, -400, 2000, 2000}, {100, 50, 2000, 2000}},
  };
  // With margins 100 and 50 in a 1000 by 800 viewport, a right edge at -1500 + 2000 = 500 moves to
  // 1000 - 200 = 800, hence left -1200. A bottom edge at 500 moves to 800 - 100 = 700, hence top
  // -1300.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PreviewFrames f;
    f.marginX = 100;
    f.marginY = 50;
    f.frame2 = {0, 0, 1000, 800};
    f.zoom = c.zoom;
    f.frame1 = c.before;
    f.clampFrame();
    EXPECT_EQ(f.frame1, c.after);
  }
}

TEST(PreviewFrames, ScrollBarsComeAndGoWithTheCornerKeptFree) {
  PreviewFrames f = fitted(4000, 4000 + kStrip, 1.0);
  const double inner = 4000 + kStrip;
  f.frame2 = {0, kStrip, 4000, 4000};

  f.frame1 = {-100, -100, 5000, 5000};
  f.updateScrollBars();
  ASSERT_TRUE(f.hScroll.visible && f.vScroll.visible);
  // Both bars give up the square where they would meet. The horizontal one starts at 4255 - 240 =
  // 4015 and is 3760 wide; the vertical one starts at left 3760 and is 4255 - 255 - 240 = 3760
  // high.
  EXPECT_EQ(f.hScroll.rect, (TwipRect{0, inner - kBar, 4000 - kBar, kBar}));
  EXPECT_EQ(f.vScroll.rect, (TwipRect{4000 - kBar, kStrip, kBar, inner - kStrip - kBar}));
  EXPECT_EQ(f.frame2, (TwipRect{0, kStrip, 4000 - kBar, 4000 - kBar}));

  // One bar comes and goes while the other stays: never shorter than full minus the thickness.
  const TwipRect overflows[] = {
      {0, -100, 3000, 5000}, {-100, -100, 5000, 5000}, {0, -100, 3000, 5000}, {-100, -100, 5000, 5000}};
  // The frames alternate between overflowing in height only and in both directions, so the
  // horizontal bar goes and returns twice. The vertical bar keeps its height of 3760 throughout.
  for (const TwipRect& r : overflows) {
    f.frame1 = r;
    f.updateScrollBars();
    EXPECT_TRUE(f.vScroll.visible);
    EXPECT_EQ(f.vScroll.rect.height, inner - kStrip - kBar);
    if (f.hScroll.visible) {
      EXPECT_LE(f.hScroll.rect.left + f.hScroll.rect.width, f.vScroll.rect.left) << "corner free";
    }
  }
  // A bar's thickness may be taken off the viewport only once per appearance. Were it subtracted
  // on every update, the height would shrink below 3760 over these rounds.
  EXPECT_EQ(f.frame2.height, 4000 - kBar);

  f.frame1 = {0, 0, 3000, 3000};
  f.updateScrollBars();
  EXPECT_FALSE(f.hScroll.visible || f.vScroll.visible);
  EXPECT_EQ(f.frame2, (TwipRect{0, kStrip, 4000, 4000})) << "each bar gives its room back";
}

TEST(PreviewFrames, PositionsAndPageSizes) {
  const struct {
    const char* what;
    double left, width;
    qint32 smallChange, before;
    qint32 value, largeChange;
  } cases[] = {
      {"half way", -500, 5000, 1, 7, 50, 400},
      {"at the start", 0, 5000, 1, 7, 0, 400},
      {"a frame at the right edge", -1000, 5000, 1, 7, 100, 400},
      {"page size below the small change is raised", -498000, 1000000, 5, 7, 50, 5},
      {"same size: the position is kept and the page size too", -10, 4000, 1, 7, 7, 3},
      {"beyond the range: the position is kept", -2000, 5000, 1, 7, 7, 400},
  };
  // The position is -left / (frame width - viewport width) in percent: 500 / 1000 gives 50. For
  // the widest frame the page size is 4000 / 996000, about 0.4 percent, so the small change of 5
  // replaces it. Equal widths leave no overflow to divide by, and 200 percent is no valid
  // position.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PreviewFrames f;
    f.frame2 = {0, 0, 4000, 3000};
    f.frame1 = {c.left, 0, c.width, 3000};
    f.hScroll.visible = true;
    f.hScroll.smallChange = c.smallChange;
    f.hScroll.value = c.before;
    // The start values 3 and 7 differ from the computed results, so a kept value can be told from
    // a written one.
    f.hScroll.largeChange = 3;
    f.syncScrollBars();
    EXPECT_EQ(f.hScroll.value, c.value);
    EXPECT_EQ(f.hScroll.largeChange, c.largeChange);
    EXPECT_FALSE(f.syncingScroll);
    EXPECT_EQ(f.frame1.left, c.left) << "writing the positions does not move the frame";
  }
}

TEST(PreviewFrames, KeyboardScrolling) {
  enum Bar { H, V };
  const struct {
    qint32 key;
    bool modifier;
    Bar bar;
    qint32 from, to;
  } cases[] = {
      {PreviewFrames::KeyLeft, false, H, 0, 0},        {PreviewFrames::KeyLeft, false, H, 5, 4},
      {PreviewFrames::KeyRight, false, H, 100, 100},   {PreviewFrames::KeyRight, false, H, 99, 100},
      {PreviewFrames::KeyUp, false, V, 1, 0},          {PreviewFrames::KeyDown, false, V, 40, 41},
      {PreviewFrames::KeyTab, false, H, 80, 100},      {PreviewFrames::KeyTab, false, H, 50, 80},
      {PreviewFrames::KeyTab, true, H, 20, 0},         {PreviewFrames::KeyTab, true, H, 50, 20},
      {PreviewFrames::KeyTab, true, H, 0, 0},          {PreviewFrames::KeyPageDown, false, V, 80, 100},
      {PreviewFrames::KeyPageDown, false, V, 10, 40},  {PreviewFrames::KeyPageUp, false, V, 20, 0},
      {PreviewFrames::KeyPageUp, false, V, 60, 30},    {PreviewFrames::KeyPageDown, false, V, 100, 100},
  };
  // Arrows move by 1; Tab and the page keys move by the page size of 30, and the result is held
  // within 0 to 100. Tab from 80 would reach 110 and stops at 100; with the modifier, 20 would
  // reach -10 and stops at 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.modifier ? " with modifier" : "") << " from " << c.from);
    for (const bool visible : {true, false}) {
      PreviewFrames f;
      f.frame2 = {0, 0, 4000, 3000};
      // The frame overflows by 1000 in both directions, so position 41 must place it at -410.
      f.frame1 = {0, 0, 5000, 4000};
      for (PreviewScrollBar* b : {&f.hScroll, &f.vScroll}) {
        b->visible = visible;
        b->largeChange = 30;
      }
      PreviewScrollBar& bar = c.bar == H ? f.hScroll : f.vScroll;
      // The position is written without moving the frame, which still stands at 0. A key that
      // changes nothing must leave it there, even at position 100, where a recomputed frame would
      // be at -1000.
      bar.value = c.from;
      EXPECT_TRUE(f.keyDown(c.key, c.modifier)) << "the key is consumed";
      const qint32 expected = visible ? c.to : c.from;
      EXPECT_EQ(bar.value, expected) << (visible ? "visible" : "hidden");
      if (visible && c.to != c.from) {
        if (c.bar == H) {
          EXPECT_DOUBLE_EQ(f.frame1.left, -expected / 100.0 * 1000);
        }
        else EXPECT_DOUBLE_EQ(f.frame1.top, -expected / 100.0 * 1000);
      } else {
        EXPECT_EQ(f.frame1, (TwipRect{0, 0, 5000, 4000})) << "nothing moves";
      }
    }
  }
  PreviewFrames f;
  EXPECT_FALSE(f.keyDown(65, false)) << "other keys pass";
}

TEST(PreviewFrames, ResizeAfterZoomReturnsToTheFittedState) {
  // The fitted frame is 2000 by 4000. Two steps make it 3200 by 6400, so the vertical bar appears
  // and there is a scrolled, zoomed state for the resize to discard.
  PreviewFrames f = fitted(4000, 4000 + kStrip, 0.5);
  f.zoomIn();
  f.zoomIn();
  f.keyDown(PreviewFrames::KeyDown, false);
  ASSERT_GT(f.zoom, 1.0);
  ASSERT_TRUE(f.vScroll.visible);
  f.innerWidth = 6000;
  f.innerHeight = 3000 + kStrip;
  f.layout();
  EXPECT_EQ(f.zoom, 1.0);
  EXPECT_FALSE(f.hScroll.visible || f.vScroll.visible);
  // The new viewport is 6000 by 3000, so the width is 3000 * 0.5 = 1500 and the left margin (6000
  // - 1500) / 2 = 2250. Nothing of the scroll position survives.
  EXPECT_EQ(f.frame1, (TwipRect{2250, 0, 1500, 3000}));
  EXPECT_EQ(f.frame2, (TwipRect{0, kStrip, 6000, 3000}));
}

}  // namespace
}  // namespace qx::main
