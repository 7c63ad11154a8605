#pragma once
// Further plain functions of QXDUtils for native callers: diagram images written through the
// diagram image export of the utilities library (QXUtilities, created for each call), and
// accessible properties for a window.
#include <cstdint>

extern "C" {

#define QXDUTILS_DIAGRAM_API __attribute__((visibility("default")))

// The export member's result (0 = written; its stage number otherwise); 1 when the file name
// or a size pointer is null, QXUtilities cannot be created or its call raised an error.
// Width and height come back from the member.
QXDUTILS_DIAGRAM_API int32_t QXDUTILS_DiagramToBitmap(int32_t diagramId, const char* fileName, int32_t* width,
                                                      int32_t* height, int32_t maxPixelWidth);
QXDUTILS_DIAGRAM_API int32_t QXDUTILS_DiagramToJPEG(int32_t diagramId, const char* fileName, int32_t* width,
                                                    int32_t* height, int32_t maxPixelWidth);
QXDUTILS_DIAGRAM_API int32_t QXDUTILS_DiagramToPNG(int32_t diagramId, const char* fileName, int32_t* width,
                                                   int32_t* height, int32_t maxPixelWidth);
QXDUTILS_DIAGRAM_API int32_t QXDUTILS_DiagramToSVG(int32_t diagramId, const char* fileName);

// Makes the window (its native window id, as QWidget::winId gives it) present itself to
// accessibility tools as an outline item with the given name and the value "1". An HRESULT:
// 0 (S_OK); REGDB_E_CLASSNOTREG when the process has no widget application (no accessibility
// service); E_INVALIDARG when the handle names no window of this process.
QXDUTILS_DIAGRAM_API int32_t AlterAccessibilityValues(uintptr_t window, const char* name);

}  // extern "C"
