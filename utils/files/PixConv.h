#pragma once
// Stand-in for the picture-conversion library's PngToBmp: reads a PNG file and writes it as a
// Windows bitmap file. Only the call and its result are fixed: non-zero when the bitmap was
// written, 0 for a source that is no PNG picture or a target that cannot be written.
#include <QString>

namespace qx::utils::pixconv {

qint16 PngToBmp(const QString& sourceFile, const QString& targetFile, qint32 reserved);

}  // namespace qx::utils::pixconv
