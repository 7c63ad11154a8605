// The QXGDIPlus_* exports: plain C entry points that forward to the one GdiPlusContext.
#include "native/drawing/GdiPlusExports.h"

#include "native/drawing/GdiPlusContext.h"

using qx::native::GdiPlusContext;

namespace {
// Each export fetches the same GdiPlusContext through this helper and makes one call on it, so the
// current point, the pending poly-polygon path and the gradient factor are shared by all callers,
// whichever device context they draw on. The exports keep no state of their own and check no
// arguments; they pass the method's result back unchanged, or return nothing where the method is
// void.
GdiPlusContext& context() { return GdiPlusContext::instance(); }
}  // namespace

extern "C" {

// Works on an object that already exists, since the instance is made when the library loads.
int32_t QXGDIPlus_Init(void) { return context().init(); }

void QXGDIPlus_Shutdown(void) { context().shutdown(); }

// Takes no device context: the point is stored in the shared context, so a move made for one hdc
// also affects a later LineTo on another.
int32_t QXGDIPlus_MoveTo(int32_t x, int32_t y) { return context().moveTo(x, y); }

int32_t QXGDIPlus_LineTo(uint32_t hdc, int16_t smoothing, int32_t x, int32_t y) {
  return context().lineTo(hdc, smoothing, x, y);
}

// Widening keeps the values: a smoothing of -1 arrives as int -1, and a gradient of 150 arrives as
// unsigned 150, because no range is enforced here.
int32_t QXGDIPlus_DrawEllipse(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left, int32_t top,
                              int32_t right, int32_t bottom) {
  return context().drawEllipse(hdc, smoothing, gradient, left, top, right, bottom);
}

int32_t QXGDIPlus_DrawRectangle(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left, int32_t top,
                                int32_t right, int32_t bottom) {
  return context().drawRectangle(hdc, smoothing, gradient, left, top, right, bottom);
}

int32_t QXGDIPlus_DrawRoundRectangle(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left, int32_t top,
                                     int32_t right, int32_t bottom, int32_t cornerWidth, int32_t cornerHeight) {
  return context().drawRoundRectangle(hdc, smoothing, gradient, left, top, right, bottom, cornerWidth, cornerHeight);
}

// The brush comes as an explicit handle here, whereas the other shape exports rely on what is
// selected into hdc.
int32_t QXGDIPlus_FillRectangle(uint32_t hdc, int16_t smoothing, uint16_t gradient, const QXGdiRect* rect,
                                uint32_t brush) {
  return context().fillRectangle(hdc, smoothing, gradient, rect, brush);
}

int32_t QXGDIPlus_DrawPolygon(uint32_t hdc, int16_t smoothing, uint16_t gradient, const QXGdiPoint* points,
                              int32_t count) {
  return context().drawPolygon(hdc, smoothing, gradient, points, count);
}

// The unnamed uint16_t is ignored, so a polyline gets no gradient, but it must stay in the
// signature or the points and count of native callers would shift.
int32_t QXGDIPlus_DrawPolyline(uint32_t hdc, int16_t smoothing, uint16_t, const QXGdiPoint* points, int32_t count) {
  return context().drawPolyline(hdc, smoothing, points, count);
}

int32_t QXGDIPlus_DrawArc(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left, int32_t top,
                          int32_t right, int32_t bottom, int32_t xStart, int32_t yStart, int32_t xEnd, int32_t yEnd) {
  return context().drawArc(hdc, smoothing, gradient, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

int32_t QXGDIPlus_DrawChord(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left, int32_t top,
                            int32_t right, int32_t bottom, int32_t xStart, int32_t yStart, int32_t xEnd,
                            int32_t yEnd) {
  return context().drawChord(hdc, smoothing, gradient, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

int32_t QXGDIPlus_DrawPie(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left, int32_t top,
                          int32_t right, int32_t bottom, int32_t xStart, int32_t yStart, int32_t xEnd, int32_t yEnd) {
  return context().drawPie(hdc, smoothing, gradient, left, top, right, bottom, xStart, yStart, xEnd, yEnd);
}

int32_t QXGDIPlus_AddPolyPolygon(const QXGdiPoint* points, int32_t count) {
  return context().addPolyPolygon(points, count);
}

// Takes no points because the figures come from earlier AddPolyPolygon calls; the third argument
// is ignored.
int32_t QXGDIPlus_DrawPolyPolygon(uint32_t hdc, int16_t smoothing, uint16_t) {
  return context().drawPolyPolygon(hdc, smoothing);
}

int32_t QXGDIPlus_PlayMetaFile(uint32_t hdc, int16_t smoothing, uint32_t metafile, int32_t x, int32_t y, int32_t cx,
                               int32_t cy) {
  return context().playMetafile(hdc, smoothing, metafile, x, y, cx, cy);
}

// The metafile comes before smoothing here but after it in PlayMetaFile; both are integers, so
// swapping them would still compile.
void QXGDIPlus_EnumerateMetafile(uint32_t hdc, uint32_t metafile, int16_t smoothing, uint16_t, int32_t x, int32_t y,
                                 int32_t cx, int32_t cy, MetafileRecordCallback callback, void* callerData) {
  context().enumerateMetafile(hdc, metafile, smoothing, x, y, cx, cy, callback, callerData);
}

// Lets a callback play a record itself, using the context pointer it was given. Such a callback
// should then answer non-zero, since on 0 the enumeration plays the record as well.
void QXGDIPlus_PlayMetaFileRecord(int32_t recordType, uint32_t recordFlags, uint32_t dataSize, const uint8_t* data,
                                  EnumerationContext* enumerationContext) {
  context().playMetafileRecord(recordType, recordFlags, dataSize, data, enumerationContext);
}

// Needs no device context; the answers come back through the four pointers, which are handed on as
// given.
int32_t QXGDIPlus_GetMetaFileBoundsDPIType(uint32_t metafile, QXGdiRect* bounds, double* dpiX, double* dpiY,
                                           int32_t* placeable) {
  return context().getMetafileBoundsDpiType(metafile, bounds, dpiX, dpiY, placeable);
}

// The result is a metafile handle, not a 1 or 0 status.
uint32_t QXGDIPlus_CloneMetaFile(uint32_t metafile) { return context().cloneMetafile(metafile); }

int32_t QXGDIPlus_DeleteMetaFile(uint32_t metafile) { return context().deleteMetafile(metafile); }

int32_t QXGDIPlus_ConvertMetaFile(int32_t first, int32_t second) { return context().convertMetafile(first, second); }

// The mask clears the top byte and keeps the three colour bytes, so 0x80112233 is passed on as
// 0x00112233.
uint32_t QXGDIPlus_LightenColour(uint32_t colour) { return context().lightenColour(colour & 0xFFFFFF); }

}  // extern "C"
