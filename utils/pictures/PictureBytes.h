#pragma once
// Pictures as bytes and bytes as Base64 text, behind the QXUtilities members that the toolbar
// uses to keep images as text: the picture in a file image held in memory, the file image a
// picture saves as (a bitmap as a .bmp file, an icon as an .ico file, a metafile in its own
// format), and standard Base64 as the XML DOM writes it for binary content (lines of 76
// characters separated by line feeds).
#include "utils/files/StdPicture.h"

#include <QByteArray>
#include <QString>

namespace qx::utils {

// The picture, or null when the bytes are no picture the loader reads. Raises 9 (subscript
// out of range) for an empty array.
qx::com::Ptr<StdPicture> pictureFromBytes(const QByteArray& bytes);
// The file image of the picture.
QByteArray pictureFileImage(const StdPicture& picture);

QString encodeBase64(const QByteArray& bytes);
// Decodes text that may be broken into lines (blanks, tabs, CR and LF are skipped). Raises
// E_FAIL for any other character outside the Base64 alphabet, for a text cut short and for a
// length no Base64 text has (a last group of one character).
QByteArray decodeBase64(const QString& text);

}  // namespace qx::utils
