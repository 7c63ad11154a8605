#pragma once
// Stand-in for the three SVG operations of the dialog command component that picture
// loading uses: the size of an SVG picture, and its conversion to a bitmap file or to a
// metafile file. Results as the callers rely on them: non-zero (low 16 bits) on success.
// The metafile file is this system's recorded-drawing format, Qt's picture format
// (QPicture::save), which the picture loader reads as an enhanced metafile. The conversion
// modes are accepted and do not change the result.
#include <QString>

namespace qx::utils::svgcommands {

// Non-zero with the picture's width and height in pixels when the file is an SVG picture.
qint32 SvgSize(const QString& sourceFile, qint32& width, qint32& height);

// Renders the picture scaled to width by height pixels (its own size when either is 0 or
// less) over the background colour red, green, blue (0 to 255) into a bitmap file.
qint32 SvgToBitmap(const QString& sourceFile, const QString& targetFile, qint32 mode, qint32 width, qint32 height,
                   qint32 red, qint32 green, qint32 blue, qint32 reserved);

// Records the picture at its own size into a metafile file.
qint32 SvgToMetafile(const QString& sourceFile, const QString& targetFile, qint32 mode, qint32 reserved);

}  // namespace qx::utils::svgcommands
