/*
 * Computes where the preview picture, its viewport and the scroll bars lie, as plain numbers in
 * the object's fields. layout() fits the picture; zoomStep() then resizes frame1 about its centre
 * and runs clampFrame, updateScrollBars and syncScrollBars in that order, as each builds on what
 * the one before has set. A step that fails returns false, and its caller falls back to layout().
 * Scrolling runs the other way: keyDown changes a bar's value, and scrollMoved turns that into a
 * position of frame1.
 */
#include "main/display/PreviewFrames.h"

#include <cmath>
#include <limits>

namespace qx::main {
namespace {

// Whole numbers as the form's conversions make them: halves go to the even neighbour.
double roundEven(double v) { return std::nearbyint(v); }

bool fitsLong(double v) {
  return std::isfinite(v) && v >= double(std::numeric_limits<qint32>::min()) &&
         v <= double(std::numeric_limits<qint32>::max());
}

bool fitsInteger(double v) { return std::isfinite(v) && v >= -32768.0 && v <= 32767.0; }

// Tests magnitudes only, because zoomStep also passes left and top, which may be negative.
bool frameTakes(double width, double height) {
  return std::isfinite(width) && std::isfinite(height) && std::fabs(width) <= PreviewFrames::kMaxFrameTwips &&
         std::fabs(height) <= PreviewFrames::kMaxFrameTwips;
}

}  // namespace

void PreviewFrames::layout() {
  hScroll.visible = false;
  vScroll.visible = false;
  if (minimised) return;
  // A minimised pane has returned by now and keeps its factor; a pane that is too small gets
  // factor 1 but keeps its rectangles.
  zoom = 1.0;
  if (innerWidth < kMinimumInner || innerHeight < kMinimumInner) return;
  if (aspectRatio > 0) {
    const double available = roundEven(innerHeight - stripHeight);
    // A strip that leaves no room for the picture: its statements fail and are skipped.
    if (available >= 1) {
      qint64 fittedWidth = 0, fittedHeight = 0, offsetX = 0, offsetY = 0;
      // The ratio is width over height. With a pane 6000 wide and 4000 available, ratio 2 exceeds
      // 1.5: the picture becomes 6000 by 3000 with offsetY 500. Ratio 1 gives 4000 by 4000 with
      // offsetX 1000.
      if (aspectRatio > innerWidth / available) {
        fittedWidth = qint64(roundEven(innerWidth));
        fittedHeight = qint64(std::trunc(innerWidth / aspectRatio));
        offsetY = (qint64(available) - fittedHeight) / 2;
      } else {
        fittedHeight = qint64(available);
        fittedWidth = qint64(std::trunc(aspectRatio * available));
        offsetX = qint64(roundEven(innerWidth - double(fittedWidth))) / 2;
      }
      marginX = qint32(offsetX);
      marginY = qint32(offsetY);
      frame2 = {innerLeft, innerTop + stripHeight, innerWidth, available};
      frame1 = {innerLeft + double(offsetX), innerTop + double(offsetY), double(fittedWidth), double(fittedHeight)};
      image = {0, 0, frame1.width, frame1.height};
      btnZoomIn = {0, 0, buttonSize, buttonSize};
      btnZoomOut = {btnZoomIn.width, 0, buttonSize, buttonSize};
    }
  }
  rtf = {innerLeft, innerTop, innerWidth, innerHeight};
}

void PreviewFrames::keyUp(qint32 keyCode) {
  if (keyCode == KeyZoomIn) zoomIn();
  else if (keyCode == KeyZoomOut) zoomOut();
}

void PreviewFrames::zoomIn() {
  // A failed step may already have changed zoom and frame1, so the layout has to follow.
  if (!zoomStep(true)) layout();
}

void PreviewFrames::zoomOut() {
  if (zoom <= 1.0) return;
  if (!zoomStep(false)) layout();
}

bool PreviewFrames::zoomStep(bool in) {
  double step = 0;
  if (in) {
    // Zooming in doubles the factor before taking the step, zooming out halves it afterwards, so
    // both directions use the same step between two factors. The width grows by twice the step and
    // is not doubled: 6000 becomes 6400 at factor 2 (step 200) and 7200 at factor 4 (step 400).
    zoom *= 2;
    step = roundEven(zoom * 100);
  } else {
    step = roundEven(zoom * 100);
    zoom /= 2;
  }
  if (!fitsLong(step)) return false;
  const double width = in ? frame1.width + 2 * step : frame1.width - 2 * step;
  const double height = width / aspectRatio;
  // Without a picture the ratio is 0, the height is not finite, and the step ends here.
  if (!frameTakes(width, height)) return false;
  const double dx = in ? -step : step;
  const double dy = (in ? -step : step) / aspectRatio;
  if (!in) image = {0, 0, width, height};  // the image first, so that the frame never shows past it
  frame1 = {frame1.left + dx, frame1.top + dy, width, height};
  if (!frameTakes(frame1.left, frame1.top)) return false;
  clampFrame();
  updateScrollBars();
  image = {0, 0, frame1.width, frame1.height};
  // Comes after updateScrollBars, since it skips hidden bars and reads the frame2 size that
  // showing a bar reduces.
  syncScrollBars();
  return true;
}

void PreviewFrames::clampFrame() {
  const double mx = marginX, my = marginY;
  if (frame1.left > mx) frame1.left = mx;
  if (frame1.top > my) frame1.top = my;
  // Keeps the right edge from leaving a gap: with margin 0, a viewport of 6000 and a frame of
  // 6400, a left of -600 becomes -400.
  if (frame2.width - 2 * mx > frame1.left + frame1.width) frame1.left = frame2.width - 2 * mx - frame1.width;
  // Kept as the pane has always done it: the test takes one top margin, the assignment two.
  // For a picture fitted at the top (margin 0) both agree; otherwise the frame may rest up to
  // one margin above the lower edge it is pinned to.
  if (frame2.height - my > frame1.top + frame1.height) frame1.top = frame2.height - 2 * my - frame1.height;
  // The exact comparison works because doubling and halving from 1.0 gives exact powers of two.
  if (zoom == 1.0) {
    frame1.left = mx;
    frame1.top = my;
  }
}

void PreviewFrames::updateScrollBars() {
  // frame2 changes only when a bar appears or disappears, so repeated calls do not shrink it
  // again.
  const bool bothBefore = hScroll.visible && vScroll.visible;
  const double hH = roundEven(hScrollHeight);
  const double vW = roundEven(vScrollWidth);

  const bool needH = frame1.left < 0 || frame1.left + frame1.width > innerWidth;
  if (needH && !hScroll.visible) {
    hScroll.rect = {0, innerHeight - hScrollHeight, innerWidth, hScrollHeight};
    hScroll.visible = true;
    frame2.height -= hH;
  } else if (!needH && hScroll.visible) {
    hScroll.visible = false;
    frame2.height += hH;
  }

  const bool needV = frame1.top < 0 || frame1.top + frame1.height > innerHeight;
  if (needV && !vScroll.visible) {
    vScroll.rect = {innerWidth - vScrollWidth, stripHeight, vScrollWidth, innerHeight - stripHeight};
    vScroll.visible = true;
    frame2.width -= vW;
  } else if (!needV && vScroll.visible) {
    vScroll.visible = false;
    frame2.width += vW;
  }

  // Both bars newly visible together: the corner between them stays free.
  if (hScroll.visible && vScroll.visible && !bothBefore) {
    // Also reached when one bar was already showing and the other joins it.
    vScroll.rect.height = innerHeight - stripHeight - hScroll.rect.height;
    hScroll.rect.width = innerWidth - vScroll.rect.width;
  }
}

void PreviewFrames::syncScrollBars() {
  // Positions: a part that fails writes its bar's former position back.
  const auto position = [this](PreviewScrollBar& bar, double offset, double content, double viewport) {
    const qint32 remembered = bar.value;
    // While this is set scrollMoved returns at once, so frame1 is not moved to a position rounded
    // to whole percent.
    syncingScroll = true;
    bool ok = true;
    qint32 value = 0;
    if (roundEven(offset) < 0) {
      const double span = content - viewport;
      // The share of the hidden length in percent: offset -200, content 6400 and viewport 6000
      // give 200 / 400 * 100 = 50. A span of 0 gives NaN, which fitsInteger refuses, so the old
      // value stays.
      const double q = span == 0 ? std::numeric_limits<double>::quiet_NaN() : std::fabs(offset) / span * 100;
      ok = fitsInteger(roundEven(q));
      if (ok) value = qint32(roundEven(q));
    }
    if (ok && (value < bar.min || value > bar.max)) ok = false;
    bar.value = ok ? value : remembered;
    syncingScroll = false;
  };
  if (hScroll.visible) position(hScroll, frame1.left, frame1.width, frame2.width);
  if (vScroll.visible) position(vScroll, frame1.top, frame1.height, frame2.height);

  // Page sizes: never below the small change; a value that cannot be had leaves the old one.
  const auto pageSize = [](PreviewScrollBar& bar, double content, double viewport) {
    const double span = content - viewport;
    if (span == 0) return;
    // Content 18000 in a viewport of 6000 gives a page of 50; content 6400 gives 1500, which
    // keyDown cuts off at the end of the range.
    double page = roundEven(viewport / span * 100);
    if (!fitsLong(page)) return;
    if (page < bar.smallChange) page = bar.smallChange;
    if (page < 1 || page > 32767) return;
    bar.largeChange = qint32(page);
  };
  if (hScroll.visible) pageSize(hScroll, frame1.width, frame2.width);
  if (vScroll.visible) pageSize(vScroll, frame1.height, frame2.height);
}

void PreviewFrames::setScrollValue(PreviewScrollBar& bar, qint32 value) {
  // A value out of range is ignored, not clamped; keyDown limits its values beforehand.
  if (value < bar.min || value > bar.max) return;
  bar.value = value;
  scrollMoved(bar);
}

void PreviewFrames::scrollMoved(const PreviewScrollBar& bar) {
  if (syncingScroll) return;
  // The bar is recognised by its address, so it must be this object's own member; one that is not
  // hScroll counts as vertical. Reverses the percentage of syncScrollBars: 50 with a width of 6400
  // in 6000 gives left -200.
  if (&bar == &hScroll) frame1.left = 0 - bar.value / 100.0 * (frame1.width - frame2.width);
  else frame1.top = 0 - bar.value / 100.0 * (frame1.height - frame2.height);
}

bool PreviewFrames::keyDown(qint32 keyCode, bool modifier) {
  const auto back = [this](PreviewScrollBar& bar, qint32 by) {
    if (bar.visible && bar.value >= 1) setScrollValue(bar, bar.value < by ? 0 : bar.value - by);
  };
  const auto forward = [this](PreviewScrollBar& bar, qint32 by) {
    if (bar.visible && bar.value < 100) setScrollValue(bar, bar.value + by > 100 ? 100 : bar.value + by);
  };
  switch (keyCode) {
    case KeyLeft: back(hScroll, 1); return true;
    case KeyRight: forward(hScroll, 1); return true;
    case KeyUp: back(vScroll, 1); return true;
    case KeyDown: forward(vScroll, 1); return true;
    case KeyTab:
      if (modifier) back(hScroll, hScroll.largeChange);
      else forward(hScroll, hScroll.largeChange);
      return true;
    case KeyPageUp: back(vScroll, vScroll.largeChange); return true;
    case KeyPageDown: forward(vScroll, vScroll.largeChange); return true;
    default: return false;
  }
}

}  // namespace qx::main
