#pragma once
// Moves a long text or binary field of the current row into a file, piece by piece.
#include <QString>

namespace qx::ado {
class Field;
}

namespace qx::utils {

// The pieces are 16384 long (bytes for binaries, characters for texts). lngSize -1 (unknown):
// pieces until a shorter one or Null; above lngChunk: exactly lngSize in pieces; otherwise the
// whole value at once. Texts are written as UTF-8 (the system code page here), binaries byte for
// byte, after whatever the file holds (the caller empties it). Any failure raises again with
// "QXUtils - BlobToFile" added to its source; a field of another type raises and writes
// nothing.
void BlobToFile(qx::ado::Field& fld, const QString& strFile, qint32& lngSize, qint32& lngChunk);

}  // namespace qx::utils
