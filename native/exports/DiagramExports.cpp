/*
 * Forwards four C entry points, which differ in the DiagramImage kind they pass, to
 * ExportDiagramImage and returns its result unchanged; nothing is checked or converted on the way.
 */
#include "native/exports/DiagramExports.h"

#include "native/exports/UtilitiesForwards.h"

#include "platform/com/ComError.h"

#include <QString>

using namespace qx::native;

int32_t QXDUTILS_DiagramToBitmap(int32_t diagramId, const char* fileName, int32_t* width, int32_t* height,
                                 int32_t maxPixelWidth) {
  return ExportDiagramImage(DiagramImage::Bitmap, diagramId, fileName, width, height, maxPixelWidth);
}

int32_t QXDUTILS_DiagramToJPEG(int32_t diagramId, const char* fileName, int32_t* width, int32_t* height,
                               int32_t maxPixelWidth) {
  return ExportDiagramImage(DiagramImage::Jpeg, diagramId, fileName, width, height, maxPixelWidth);
}

int32_t QXDUTILS_DiagramToPNG(int32_t diagramId, const char* fileName, int32_t* width, int32_t* height,
                              int32_t maxPixelWidth) {
  return ExportDiagramImage(DiagramImage::Png, diagramId, fileName, width, height, maxPixelWidth);
}

int32_t QXDUTILS_DiagramToSVG(int32_t diagramId, const char* fileName) {
  // This signature has no size outputs or width limit, so null, null and 0 fill those places;
  // ExportDiagramImage has to accept null sizes for Svg, though they are an error for the pixel
  // formats.
  return ExportDiagramImage(DiagramImage::Svg, diagramId, fileName, nullptr, nullptr, 0);
}
