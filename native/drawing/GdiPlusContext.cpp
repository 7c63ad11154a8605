#include "native/drawing/GdiPlusContext.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/Surface.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace qx::native {

using gfx::RecordType;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Degrees per radian as the radial angles use it (not exactly 180 / pi).
constexpr double kRadialDegrees = 57.29578226691561;

// Smoothing modes of the callers that ask for anti-aliased edges (high quality,
// anti-alias, anti-alias 8x8); every other value, valid or not, draws aliased.
void applySmoothing(QPainter& painter, int smoothing) {
  painter.setRenderHint(QPainter::Antialiasing, smoothing == 2 || smoothing == 4 || smoothing == 5);
}

// Outlines: the callers' coordinates name pixel centres (a one-pixel line at y = 50 is
// row 50, the outline of a box ending at 19 covers column 19), Qt's name pixel corners.
// Outlines are shifted by not quite half a pixel, so that a line on whole coordinates
// covers its pixels fully and never lies on the sampling point of a neighbour. Fills
// stay where they are: a box from 10 to 19 fills the columns 10 to 18.
void strokeOnPixelCentres(QPainter& painter, const QPainterPath& path, const QPen& pen) {
  constexpr double shift = 0.5 - 1.0 / 16;
  painter.save();
  painter.translate(shift, shift);
  painter.strokePath(path, pen);
  painter.restore();
}

// The box of left, top, right and bottom with the smaller coordinates first; `shrink`
// is taken off width and height (1 for the shapes that exclude the right and bottom),
// down to an empty box at most.
QRectF normalisedBox(int left, int top, int right, int bottom, int shrink) {
  const qint64 x0 = std::min(left, right), x1 = std::max(left, right);
  const qint64 y0 = std::min(top, bottom), y1 = std::max(top, bottom);
  return QRectF(double(x0), double(y0), double(std::max<qint64>(0, x1 - x0 - shrink)),
                double(std::max<qint64>(0, y1 - y0 - shrink)));
}

Qt::BrushStyle hatchPattern(int hatch) {
  switch (hatch) {
    case gfx::HatchHorizontal: return Qt::HorPattern;
    case gfx::HatchVertical: return Qt::VerPattern;
    case gfx::HatchForwardDiagonal: return Qt::FDiagPattern;
    case gfx::HatchBackwardDiagonal: return Qt::BDiagPattern;
    case gfx::HatchCross: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
  }
}

// A linear gradient over the box at 80 degrees (clockwise from the x axis, y down), not
// scaled with the box: its start and end lines, perpendicular to that direction, pass
// through the box's corners. Repeats outside the box.
QBrush linearGradient(const QRectF& box, const QColor& from, const QColor& to) {
  const double angle = 80.0 * kPi / 180.0;
  const QPointF direction(std::cos(angle), std::sin(angle));
  const double half = (std::abs(box.width() * direction.x()) + std::abs(box.height() * direction.y())) / 2.0;
  if (half <= 0) return QBrush(from);
  QLinearGradient gradient(box.center() - half * direction, box.center() + half * direction);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  gradient.setSpread(QGradient::RepeatSpread);
  return QBrush(gradient);
}

// Pen styles become dash patterns in multiples of the pen width. A pattern with an entry
// that is not positive is refused, and the plain style is kept.
void applyDash(QPen& pen, int style) {
  Qt::PenStyle plain = Qt::SolidLine;
  QList<qreal> pattern;
  switch (style) {
    case gfx::PenDash: plain = Qt::DashLine; pattern = {20, 9}; break;
    case gfx::PenDot: plain = Qt::DotLine; pattern = {2, 5}; break;
    case gfx::PenDashDot: plain = Qt::DashDotLine; pattern = {2, 10, 0, 0}; break;
    case gfx::PenDashDotDot: plain = Qt::DashDotDotLine; pattern = {14, 5, 2, 5, 2, 5}; break;
    default: return;  // solid, inside frame and the rest
  }
  pen.setStyle(plain);
  if (std::all_of(pattern.begin(), pattern.end(), [](qreal v) { return v > 0; })) pen.setDashPattern(pattern);
}

struct Hsl {
  double h = 0, s = 0, l = 0;
};

Hsl colourToHsl(gfx::ColourRef colour) {
  const double r = gfx::redOf(colour) / 255.0, g = gfx::greenOf(colour) / 255.0, b = gfx::blueOf(colour) / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  Hsl hsl;
  hsl.l = (max + min) / 2.0;
  if (max == min) return hsl;
  const double d = max - min;
  // The upper half divides by 2 - d (not 2 - max - min): the product's gradients are
  // computed this way and their colours are kept.
  hsl.s = hsl.l < 0.5 ? d / (max + min) : d / (2.0 - d);
  if (r == max)
    hsl.h = (g - b) / d;
  else if (g == max)
    hsl.h = 2.0 + (b - r) / d;
  else
    hsl.h = 4.0 + (r - g) / d;
  hsl.h *= 60.0;
  if (hsl.h < 0) hsl.h += 360.0;
  return hsl;
}

double hslChannel(double m1, double m2, double t) {
  if (t < 0) t += 1;
  else if (t > 1) t -= 1;
  if (6 * t < 1) return m1 + (m2 - m1) * 6 * t;
  if (2 * t < 1) return m2;
  if (3 * t < 2) return m1 + (m2 - m1) * (2.0 / 3.0 - t) * 6;
  return m1;
}

int toByte(double v) { return v > 1.0 ? 255 : int(v * 255.0); }

gfx::ColourRef hslToColour(const Hsl& hsl) {
  if (hsl.s == 0) return gfx::rgb(toByte(hsl.l), toByte(hsl.l), toByte(hsl.l));
  const double m2 = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
  const double m1 = 2 * hsl.l - m2;
  const double h = hsl.h / 360.0;
  return gfx::rgb(toByte(hslChannel(m1, m2, h + 1.0 / 3.0)), toByte(hslChannel(m1, m2, h)),
                  toByte(hslChannel(m1, m2, h - 1.0 / 3.0)));
}

// Qt measures arc angles counter-clockwise and as parameters of the ellipse; the radial
// angles here are clockwise (y down) and geometric, so that an arc ends on the ray
// through the caller's point. Keeps whole turns, so a sweep of a full turn stays one.
double toQtAngle(double clockwiseDegrees, const QRectF& box) {
  const double theta = -clockwiseDegrees;
  const double a = box.width() / 2.0, b = box.height() / 2.0;
  if (a <= 0 || b <= 0) return theta;
  const double r = theta * kPi / 180.0;
  const double t = std::atan2(a * std::sin(r), b * std::cos(r)) * 180.0 / kPi;
  return t + 360.0 * std::round((theta - t) / 360.0);
}

void appendArc(QPainterPath& path, const QRectF& box, double clockwiseStart, double clockwiseSweep) {
  const double start = toQtAngle(clockwiseStart, box);
  const double sweep = toQtAngle(clockwiseStart + clockwiseSweep, box) - start;
  if (path.elementCount() == 0) path.arcMoveTo(box, start);
  path.arcTo(box, start, sweep);
}

void appendLine(QPainterPath& path, const QPointF& from, const QPointF& to) {
  if (path.elementCount() == 0)
    path.moveTo(from);
  else
    path.lineTo(from);
  path.lineTo(to);
}

QPolygonF toPolygon(const QXGdiPoint* points, int count) {
  QPolygonF polygon;
  polygon.reserve(count);
  for (int i = 0; i < count; ++i) polygon.append(QPointF(points[i].x, points[i].y));
  return polygon;
}

}  // namespace

GdiPlusContext::~GdiPlusContext() { shutdown(); }

GdiPlusContext& GdiPlusContext::instance() {
  static GdiPlusContext context;
  return context;
}

// The metafile-conversion library is not part of this system and is not loaded, so
// there is nothing to bind; drawing needs no start-up. Returns the success status.
int GdiPlusContext::init() { return 0; }

// Safe to repeat, also without init().
void GdiPlusContext::shutdown() {
  pen_.reset();
  brush_.reset();
  pendingPath_.reset();
}

void GdiPlusContext::mirrorDeviceContext(Handle hdc, const std::optional<QRectF>& gradientBox) {
  brush_.reset();
  const auto brush = gfx::logBrush(gfx::currentObject(hdc, gfx::ObjectType::Brush));
  if (brush && brush->style != gfx::BrushNull) {
    const ColourRef colour = brush->colour & 0xFFFFFF;
    if (brush->style == gfx::BrushHatched) {
      brush_ = Brush{QBrush(gfx::toQColor(colour), hatchPattern(brush->hatch)), true};
    } else {
      const ColourRef light = lightenColour(colour);
      if (gradientFactor_ > 0 && gradientBox && light != colour)
        brush_ = Brush{linearGradient(*gradientBox, gfx::toQColor(colour), gfx::toQColor(light)), false};
      else
        brush_ = Brush{QBrush(gfx::toQColor(colour)), false};
    }
  }

  pen_.reset();
  const Handle penHandle = gfx::currentObject(hdc, gfx::ObjectType::Pen);
  int style = gfx::PenSolid;
  qint64 width = 1;
  ColourRef colour = 0;
  if (const auto pen = gfx::logPen(penHandle)) {
    if (pen->style == gfx::PenNull) return;
    style = pen->style;
    width = pen->width;
    colour = pen->colour;
  } else if (const auto pen = gfx::extLogPen(penHandle)) {
    // Only the null style means no pen; a user-styled pen (7) draws, solid.
    style = int(pen->style & 7);
    if (style == gfx::PenNull) return;
    width = pen->width;
    colour = pen->colour;
  } else {
    return;
  }
  QPen qpen(gfx::toQColor(colour & 0xFFFFFF), double(std::clamp<qint64>(width, 1, 1 << 20)));
  qpen.setCapStyle(Qt::FlatCap);
  qpen.setJoinStyle(Qt::MiterJoin);
  applyDash(qpen, style);
  pen_ = qpen;
}

std::optional<QRectF> GdiPlusContext::takeGradient(unsigned percentage, const QRectF& box) {
  if (percentage == 0) return std::nullopt;
  gradientFactor_ = float(percentage * 0.01);
  return box;
}

gfx::ColourRef GdiPlusContext::lightenColour(ColourRef colour) const {
  if (gradientFactor_ == 1.0f) return colour;
  Hsl hsl = colourToHsl(colour);
  if (hsl.l < 0.1) hsl.l = 0.2;
  hsl.l *= gradientFactor_;
  return hslToColour(hsl);
}

int GdiPlusContext::paint(Handle hdc, int smoothing, RecordType type, const QPainterPath& path, bool fill) {
  gfx::Surface surface(hdc, type);
  if (!surface.isValid()) return 0;
  QPainter& p = *surface.painter();
  applySmoothing(p, smoothing);
  if (fill && brush_) {
    if (brush_->whiteBackground) p.fillPath(path, Qt::white);
    p.fillPath(path, brush_->brush);
  }
  if (pen_) strokeOnPixelCentres(p, path, *pen_);
  return 1;
}

int GdiPlusContext::moveTo(int x, int y) {
  currentX_ = x;
  currentY_ = y;
  return 0;
}

int GdiPlusContext::lineTo(Handle hdc, int smoothing, int x, int y) {
  mirrorDeviceContext(hdc, std::nullopt);
  QPainterPath path(QPointF(currentX_, currentY_));
  path.lineTo(x, y);
  currentX_ = x;
  currentY_ = y;
  return paint(hdc, smoothing, RecordType::Line, path, false);
}

int GdiPlusContext::drawEllipse(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right,
                                int bottom) {
  const QRectF box = normalisedBox(left, top, right, bottom, 1);
  mirrorDeviceContext(hdc, takeGradient(gradient, box));
  QPainterPath path;
  path.addEllipse(box);
  return paint(hdc, smoothing, RecordType::Ellipse, path, true);
}

int GdiPlusContext::drawRectangle(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right,
                                  int bottom) {
  const QRectF box = normalisedBox(left, top, right, bottom, 1);
  mirrorDeviceContext(hdc, takeGradient(gradient, box));
  QPainterPath path;
  path.addRect(box);
  return paint(hdc, smoothing, RecordType::Rectangle, path, true);
}

int GdiPlusContext::drawRoundRectangle(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right,
                                       int bottom, int cornerWidth, int cornerHeight) {
  const QRectF box = normalisedBox(left, top, right, bottom, 1);
  mirrorDeviceContext(hdc, takeGradient(gradient, box));
  const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
  const double rx = cornerWidth / 2, ry = cornerHeight / 2;  // integer halves
  const double sx = w - 2 * rx, sy = h - 2 * ry;
  QPainterPath path;
  // A corner box without area (a corner size of 0) adds no arc; the lines still meet.
  auto corner = [&](double cx, double cy, double start) {
    if (rx > 0 && ry > 0) appendArc(path, QRectF(cx, cy, 2 * rx, 2 * ry), start, 90);
  };
  if (sx > 0) appendLine(path, {x + rx, y}, {x + sx, y});
  corner(x + sx, y, 270);
  if (sy > 0) appendLine(path, {x + w, y + ry}, {x + w, y + sy});
  corner(x + sx, y + sy, 0);
  if (sx > 0) appendLine(path, {x + sx, y + h}, {x + rx, y + h});
  corner(x, y + sy, 90);
  if (sy > 0) appendLine(path, {x, y + sy}, {x, y + ry});
  corner(x, y, 180);
  path.closeSubpath();
  return paint(hdc, smoothing, RecordType::RoundRectangle, path, true);
}

int GdiPlusContext::fillRectangle(Handle hdc, int smoothing, unsigned gradient, const QXGdiRect* rect,
                                  Handle brush) {
  if (!rect) return 0;
  // A brush handle that is not a live brush would leave the context's own brush
  // selected and fill with that: refuse instead.
  if (gfx::objectType(brush) != gfx::ObjectType::Brush) return 0;
  const Handle oldBrush = gfx::selectObject(hdc, brush);
  if (!oldBrush) return 0;
  const Handle oldPen = gfx::selectObject(hdc, gfx::stockObject(gfx::StockObject::NullPen));
  const QRectF box = normalisedBox(rect->left, rect->top, rect->right, rect->bottom, 1);
  mirrorDeviceContext(hdc, takeGradient(gradient, box));
  QPainterPath path;
  path.addRect(box);
  const int status = paint(hdc, smoothing, RecordType::Rectangle, path, true);
  gfx::selectObject(hdc, oldBrush);
  gfx::selectObject(hdc, oldPen);
  return status;
}

int GdiPlusContext::drawPolygon(Handle hdc, int smoothing, unsigned gradient, const QXGdiPoint* points, int count) {
  if (!points || count < 2) return 0;
  const QPolygonF polygon = toPolygon(points, count);
  // The points' bounding box, width and height as differences.
  mirrorDeviceContext(hdc, takeGradient(gradient, polygon.boundingRect()));
  QPainterPath path;  // alternate (odd-even) filling
  path.addPolygon(polygon);
  path.closeSubpath();
  return paint(hdc, smoothing, RecordType::Polygon, path, true);
}

int GdiPlusContext::drawPolyline(Handle hdc, int smoothing, const QXGdiPoint* points, int count) {
  if (!points || count < 2) return 0;
  mirrorDeviceContext(hdc, std::nullopt);
  QPainterPath path;
  path.addPolygon(toPolygon(points, count));
  return paint(hdc, smoothing, RecordType::Polyline, path, false);
}

int GdiPlusContext::drawRadial(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right,
                               int bottom, int xStart, int yStart, int xEnd, int yEnd, RecordType type) {
  const QRectF box = normalisedBox(left, top, right, bottom, 0);
  if (type != RecordType::Pie && xStart == xEnd && yStart == yEnd) {
    // Equal points: the whole ellipse, in the box of drawEllipse. A chord fills it; an
    // arc outlines it only, as an arc never uses the brush.
    const QRectF ellipseBox = normalisedBox(left, top, right, bottom, 1);
    mirrorDeviceContext(hdc, takeGradient(gradient, ellipseBox));
    QPainterPath path;
    path.addEllipse(ellipseBox);
    return paint(hdc, smoothing, type, path, type == RecordType::Chord);
  }
  mirrorDeviceContext(hdc, takeGradient(gradient, box));

  const qint64 centreX = qint64(box.x()) + qint64(box.width()) / 2;
  const qint64 centreY = qint64(box.y()) + qint64(box.height()) / 2;
  const double start = std::atan2(double(yStart - centreY), double(xStart - centreX)) * kRadialDegrees;
  const double end = std::atan2(double(yEnd - centreY), double(xEnd - centreX)) * kRadialDegrees;
  double sweep = end - start - 360.0;  // counter-clockwise on the screen from start to end
  if (sweep < -360.0) sweep += 360.0;

  QPainterPath path;
  if (type == RecordType::Pie) path.moveTo(box.center());
  appendArc(path, box, start, sweep);
  if (type != RecordType::Arc) path.closeSubpath();
  return paint(hdc, smoothing, type, path, type != RecordType::Arc);
}

int GdiPlusContext::drawArc(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right, int bottom,
                            int xStart, int yStart, int xEnd, int yEnd) {
  return drawRadial(hdc, smoothing, gradient, left, top, right, bottom, xStart, yStart, xEnd, yEnd, RecordType::Arc);
}

int GdiPlusContext::drawChord(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right,
                              int bottom, int xStart, int yStart, int xEnd, int yEnd) {
  return drawRadial(hdc, smoothing, gradient, left, top, right, bottom, xStart, yStart, xEnd, yEnd,
                    RecordType::Chord);
}

int GdiPlusContext::drawPie(Handle hdc, int smoothing, unsigned gradient, int left, int top, int right, int bottom,
                            int xStart, int yStart, int xEnd, int yEnd) {
  return drawRadial(hdc, smoothing, gradient, left, top, right, bottom, xStart, yStart, xEnd, yEnd, RecordType::Pie);
}

int GdiPlusContext::addPolyPolygon(const QXGdiPoint* points, int count) {
  if (!points || count < 2) return 0;
  if (!pendingPath_) pendingPath_.emplace();  // alternate (odd-even) filling
  pendingPath_->addPolygon(toPolygon(points, count));
  pendingPath_->closeSubpath();
  return 1;
}

int GdiPlusContext::drawPolyPolygon(Handle hdc, int smoothing) {
  mirrorDeviceContext(hdc, std::nullopt);
  std::optional<QPainterPath> path;
  path.swap(pendingPath_);  // the pending path is gone after this call, drawn or not
  if (gfx::objectType(hdc) != gfx::ObjectType::DeviceContext) return 0;
  if (!path) return 1;
  return paint(hdc, smoothing, RecordType::PolyPolygon, *path, true);
}

namespace {

// The box with the corners (x, y) and (x - cx, y - cy).
QRectF metafileBox(int x, int y, int cx, int cy) {
  return normalisedBox(x, y, int(std::clamp<qint64>(qint64(x) - cx, INT32_MIN, INT32_MAX)),
                       int(std::clamp<qint64>(qint64(y) - cy, INT32_MIN, INT32_MAX)), 0);
}

}  // namespace

int GdiPlusContext::playMetafile(Handle hdc, int smoothing, Handle metafile, int x, int y, int cx, int cy) {
  mirrorDeviceContext(hdc, std::nullopt);
  gfx::Surface surface(hdc, RecordType::Picture);
  if (!surface.isValid()) return 0;
  QPainter& p = *surface.painter();
  applySmoothing(p, smoothing);
  const QRectF box = metafileBox(x, y, cx, cy);
  if (!gfx::playMetafile(p, metafile, box)) {
    // Not a metafile: mark the place with a red frame.
    QPainterPath frame;
    frame.addRect(box);
    strokeOnPixelCentres(p, frame, QPen(QColor(255, 0, 0), 1));
  }
  return 1;
}

void GdiPlusContext::enumerateMetafile(Handle hdc, Handle metafile, int smoothing, int x, int y, int cx, int cy,
                                       MetafileRecordCallback callback, void* callerData) {
  mirrorDeviceContext(hdc, std::nullopt);
  const auto info = gfx::metafileInfo(metafile);
  const auto records = gfx::metafileRecords(metafile);
  if (!info || !records) return;
  gfx::Surface surface(hdc, RecordType::Picture);
  if (!surface.isValid()) return;
  QPainter& p = *surface.painter();
  applySmoothing(p, smoothing);
  p.setWorldTransform(gfx::metafileTransform(info->bounds, metafileBox(x, y, cx, cy)), true);

  Enumeration enumeration{{metafile, callback, callerData}, &p};
  enumerations_.append(&enumeration);
  for (const gfx::MetafileRecord& record : *records) {
    // A callback may delete the metafile; its remaining records are skipped.
    if (gfx::objectType(metafile) != gfx::ObjectType::Metafile) continue;
    if (callback && callback(record.type, record.flags, uint32_t(record.data.size()),
                             reinterpret_cast<const uint8_t*>(record.data.constData()), callerData,
                             &enumeration.context))
      continue;
    gfx::playRecord(p, record.data.constData(), record.data.size());
  }
  enumerations_.removeOne(&enumeration);
}

void GdiPlusContext::playMetafileRecord(int, unsigned, unsigned size, const uint8_t* data,
                                        EnumerationContext* context) {
  // Only the context of an enumeration in progress is accepted; any other address is
  // never dereferenced.
  const auto it = std::find_if(enumerations_.begin(), enumerations_.end(),
                               [context](const Enumeration* e) { return &e->context == context; });
  if (it == enumerations_.end() || !data) return;
  if (gfx::objectType((*it)->context.metafile) != gfx::ObjectType::Metafile) return;
  gfx::playRecord(*(*it)->painter, reinterpret_cast<const char*>(data), qsizetype(size));
}

int GdiPlusContext::getMetafileBoundsDpiType(Handle metafile, QXGdiRect* bounds, double* dpiX, double* dpiY,
                                             int32_t* placeable) {
  if (!bounds && !dpiX && !dpiY && !placeable) return 0;
  const auto info = gfx::metafileInfo(metafile);
  if (!info) return 0;
  if (bounds) {
    const QRect& b = info->bounds;
    *bounds = QXGdiRect{b.x(), b.y(), b.x() + b.width(), b.y() + b.height()};
  }
  if (dpiX) *dpiX = info->dpiX;
  if (dpiY) *dpiY = info->dpiY;
  if (placeable) *placeable = info->kind == gfx::MetafileKind::Placeable ? 1 : 0;
  return 1;
}

gfx::Handle GdiPlusContext::cloneMetafile(Handle metafile) { return gfx::copyMetafile(metafile); }

int GdiPlusContext::deleteMetafile(Handle metafile) { return gfx::deleteMetafile(metafile) ? 1 : 0; }

// The outside metafile-conversion library does not exist here: nothing is bound.
int GdiPlusContext::convertMetafile(int, int) { return 0; }

}  // namespace qx::native
