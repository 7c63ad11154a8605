#pragma once
// The QXGDIPlus_* drawing functions that QXDUtils exports for native callers: shapes
// drawn with the pen and brush selected into a device context (a handle of the gfx
// layer), optionally with a two-colour gradient, and metafiles played, enumerated and
// queried. Drawing functions return 1 for success and 0 for failure.
#include <cstdint>

extern "C" {

struct QXGdiPoint {
  int32_t x;
  int32_t y;
};

struct QXGdiRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

struct EnumerationContext;

// Called for each record of an enumerated metafile with the record's type (a
// qx::gfx::RecordType), flags, size and data, the caller's data and the enumeration's
// context. A non-zero answer means the callback has dealt with the record; on 0 the
// record is played. The data is valid only during the call.
typedef int32_t (*MetafileRecordCallback)(int32_t recordType, uint32_t recordFlags, uint32_t dataSize,
                                          const uint8_t* data, void* callerData, EnumerationContext* context);

struct EnumerationContext {
  uint32_t metafile;
  MetafileRecordCallback callback;
  void* callerData;
};

#define QXGDIPLUS_API __attribute__((visibility("default")))

QXGDIPLUS_API int32_t QXGDIPlus_Init(void);
QXGDIPLUS_API void QXGDIPlus_Shutdown(void);
QXGDIPLUS_API int32_t QXGDIPlus_MoveTo(int32_t x, int32_t y);
QXGDIPLUS_API int32_t QXGDIPlus_LineTo(uint32_t hdc, int16_t smoothing, int32_t x, int32_t y);
QXGDIPLUS_API int32_t QXGDIPlus_DrawEllipse(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left,
                                            int32_t top, int32_t right, int32_t bottom);
QXGDIPLUS_API int32_t QXGDIPlus_DrawRectangle(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left,
                                              int32_t top, int32_t right, int32_t bottom);
QXGDIPLUS_API int32_t QXGDIPlus_DrawRoundRectangle(uint32_t hdc, int16_t smoothing, uint16_t gradient,
                                                   int32_t left, int32_t top, int32_t right, int32_t bottom,
                                                   int32_t cornerWidth, int32_t cornerHeight);
QXGDIPLUS_API int32_t QXGDIPlus_FillRectangle(uint32_t hdc, int16_t smoothing, uint16_t gradient,
                                              const QXGdiRect* rect, uint32_t brush);
QXGDIPLUS_API int32_t QXGDIPlus_DrawPolygon(uint32_t hdc, int16_t smoothing, uint16_t gradient,
                                            const QXGdiPoint* points, int32_t count);
QXGDIPLUS_API int32_t QXGDIPlus_DrawPolyline(uint32_t hdc, int16_t smoothing, uint16_t unused,
                                             const QXGdiPoint* points, int32_t count);
QXGDIPLUS_API int32_t QXGDIPlus_DrawArc(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left,
                                        int32_t top, int32_t right, int32_t bottom, int32_t xStart, int32_t yStart,
                                        int32_t xEnd, int32_t yEnd);
QXGDIPLUS_API int32_t QXGDIPlus_DrawChord(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left,
                                          int32_t top, int32_t right, int32_t bottom, int32_t xStart,
                                          int32_t yStart, int32_t xEnd, int32_t yEnd);
QXGDIPLUS_API int32_t QXGDIPlus_DrawPie(uint32_t hdc, int16_t smoothing, uint16_t gradient, int32_t left,
                                        int32_t top, int32_t right, int32_t bottom, int32_t xStart, int32_t yStart,
                                        int32_t xEnd, int32_t yEnd);
QXGDIPLUS_API int32_t QXGDIPlus_AddPolyPolygon(const QXGdiPoint* points, int32_t count);
QXGDIPLUS_API int32_t QXGDIPlus_DrawPolyPolygon(uint32_t hdc, int16_t smoothing, uint16_t unused);
QXGDIPLUS_API int32_t QXGDIPlus_PlayMetaFile(uint32_t hdc, int16_t smoothing, uint32_t metafile, int32_t x,
                                             int32_t y, int32_t cx, int32_t cy);
QXGDIPLUS_API void QXGDIPlus_EnumerateMetafile(uint32_t hdc, uint32_t metafile, int16_t smoothing,
                                               uint16_t unused, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                               MetafileRecordCallback callback, void* callerData);
QXGDIPLUS_API void QXGDIPlus_PlayMetaFileRecord(int32_t recordType, uint32_t recordFlags, uint32_t dataSize,
                                                const uint8_t* data, EnumerationContext* context);
QXGDIPLUS_API int32_t QXGDIPlus_GetMetaFileBoundsDPIType(uint32_t metafile, QXGdiRect* bounds, double* dpiX,
                                                         double* dpiY, int32_t* placeable);
QXGDIPLUS_API uint32_t QXGDIPlus_CloneMetaFile(uint32_t metafile);
QXGDIPLUS_API int32_t QXGDIPlus_DeleteMetaFile(uint32_t metafile);
QXGDIPLUS_API int32_t QXGDIPlus_ConvertMetaFile(int32_t first, int32_t second);
QXGDIPLUS_API uint32_t QXGDIPlus_LightenColour(uint32_t colour);

}  // extern "C"
