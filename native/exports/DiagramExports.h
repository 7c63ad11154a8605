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

}  // extern "C"
