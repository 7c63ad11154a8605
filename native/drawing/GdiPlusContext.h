#pragma once
// GdiPlusContext: the one process-wide drawing context behind the QXGDIPlus_* exports.
// Before each drawing call it reads the pen and brush selected into the device context
// and builds the matching Qt pen and brush (a solid brush may become a two-colour
// gradient); it keeps the current point, the pending poly-polygon path and the gradient
// factor between calls.
#include "native/drawing/GdiPlusExports.h"

#include "platform/gfx/ColourRef.h"
#include "platform/gfx/GfxObjectTable.h"
#include "platform/gfx/Metafile.h"

#include <QBrush>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRect>

#include <optional>

class QPainter;

namespace qx::native {

class GdiPlusContext {
 public:
  using Handle = qx::gfx::Handle;
  using ColourRef = qx::gfx::ColourRef;

  GdiPlusContext() = default;
  virtual ~GdiPlusContext();
  GdiPlusContext(const GdiPlusContext&) = delete;
  GdiPlusContext& operator=(const GdiPlusContext&) = delete;

  // The instance the exports use, made when the library loads.
  static GdiPlusContext& instance();

  int init();
  void shutdown();

  int moveTo(int x, int y);
  int lineTo(Handle hdc, int smoothing, int x, int y);
  int drawEllipse(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right, int bottom);
  int drawRectangle(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right, int bottom);
  int drawRoundRectangle(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right, int bottom,
                         int cornerWidth, int cornerHeight);
  int fillRectangle(Handle hdc, int smoothing, unsigned gradient, const QXGdiRect* rect, Handle brush);
  int drawPolygon(Handle hdc, int smoothing, unsigned gradient, const QXGdiPoint* points, int count);
  int drawPolyline(Handle hdc, int smoothing, const QXGdiPoint* points, int count);
  int drawArc(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right, int bottom, int xStart,
              int yStart, int xEnd, int yEnd);
  int drawChord(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right, int bottom, int xStart,
                int yStart, int xEnd, int yEnd);
  int drawPie(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right, int bottom, int xStart,
              int yStart, int xEnd, int yEnd);
  int addPolyPolygon(const QXGdiPoint* points, int count);
  int drawPolyPolygon(Handle hdc, int smoothing);

  int playMetafile(Handle hdc, int smoothing, Handle metafile, int x, int y, int cx, int cy);
  void enumerateMetafile(Handle hdc, Handle metafile, int smoothing, int x, int y, int cx, int cy,
                         MetafileRecordCallback callback, void* callerData);
  void playMetafileRecord(int type, unsigned flags, unsigned size, const uint8_t* data, EnumerationContext* context);
  int getMetafileBoundsDpiType(Handle metafile, QXGdiRect* bounds, double* dpiX, double* dpiY, int32_t* placeable);
  Handle cloneMetafile(Handle metafile);
  int deleteMetafile(Handle metafile);
  int convertMetafile(int first, int second);

  ColourRef lightenColour(ColourRef colour) const;

 private:
  struct Brush {
    QBrush brush;
    bool whiteBackground = false;  // hatch brushes paint on opaque white
  };
  // An enumeration in progress; the caller sees the address of `context`.
  struct Enumeration {
    EnumerationContext context;
    QPainter* painter;
  };

  void mirrorDeviceContext(Handle hdc, const std::optional<QRectF>& gradientBox);
  std::optional<QRectF> takeGradient(unsigned percentage, const QRectF& box);
  // Fills the path with the brush and then outlines it with the pen, each when there is one.
  int paint(Handle hdc, int smoothing, qx::gfx::RecordType type, const QPainterPath& path, bool fill);
  int drawRadial(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right, int bottom, int xStart,
                 int yStart, int xEnd, int yEnd, qx::gfx::RecordType type);

  int currentX_ = 0;
  int currentY_ = 0;
  std::optional<QPen> pen_;
  std::optional<Brush> brush_;
  std::optional<QPainterPath> pendingPath_;
  float gradientFactor_ = 3.0f;
  QList<Enumeration*> enumerations_;
};

}  // namespace qx::native
