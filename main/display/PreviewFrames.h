#pragma once
// The geometry of the preview pane (frmDgmPreview) without widgets: the fitted layout of the
// picture, zooming (the content frame Frame1 grows and shrinks inside the viewport Frame2),
// scrolling with the two scroll bars of range 0 to 100, and the keys. All lengths are twips;
// the form copies the rectangles onto its controls after every change.
#include <QtGlobal>

namespace qx::main {

struct TwipRect {
  double left = 0, top = 0, width = 0, height = 0;
  bool operator==(const TwipRect&) const = default;
};

struct PreviewScrollBar {
  bool visible = false;
  TwipRect rect;
  qint32 value = 0;
  qint32 min = 0, max = 100;
  qint32 smallChange = 1;
  qint32 largeChange = 1;
};

class PreviewFrames {
 public:
  enum Key : qint32 {
    KeyTab = 9,
    KeyPageUp = 33,
    KeyPageDown = 34,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyZoomIn = 122,   // F11
    KeyZoomOut = 123,  // F12
  };

  // The largest length a frame takes; a zoom step beyond it fails (and the layout runs).
  static constexpr double kMaxFrameTwips = 16777215.0 * 15.0;
  // Panes narrower or lower than this keep their layout.
  static constexpr double kMinimumInner = 50;

  // The pane: its inner area (scale left, top, width, height) and whether it is minimised.
  double innerLeft = 0, innerTop = 0, innerWidth = 0, innerHeight = 0;
  bool minimised = false;
  // Heights and widths of the fixed controls.
  double stripHeight = 0;    // CommandBarsFrame1
  double buttonSize = 255;   // btnZoomIn, btnZoomOut
  double hScrollHeight = 255, vScrollWidth = 255;

  // The controls.
  TwipRect frame1, frame2, image, rtf, btnZoomIn, btnZoomOut;
  PreviewScrollBar hScroll, vScroll;

  // The form's fields.
  double aspectRatio = 0;  // 0: no picture (the layout leaves the picture area alone)
  double zoom = 1.0;
  qint32 marginX = 0, marginY = 0;
  bool syncingScroll = false;

  // Fits the picture into the pane at factor 1 with the scroll bars hidden.
  void layout();
  // Key-up: F11 zooms in, F12 zooms out; other keys are ignored.
  void keyUp(qint32 keyCode);
  void zoomIn();
  void zoomOut();
  // Key-down: scrolls with the arrows, Tab (back with any modifier), Page Up and Down.
  // Returns true when the key is one of those (it is consumed, also when nothing moves).
  bool keyDown(qint32 keyCode, bool modifier);
  // A scroll bar's change of position (or its thumb moved): moves Frame1 unless the positions
  // are being synchronised.
  void setScrollValue(PreviewScrollBar& bar, qint32 value);

  void clampFrame();
  void updateScrollBars();
  void syncScrollBars();

 private:
  // One whole zoom step; false when a step fails (nothing to undo: the layout follows).
  bool zoomStep(bool in);
  void scrollMoved(const PreviewScrollBar& bar);
};

}  // namespace qx::main
