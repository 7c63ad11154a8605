/*
 * Appends the value of a long text or binary field to a file. The file is opened first, then the
 * field's type settles whether pieces are handled as text or bytes, and the sizes choose between
 * reading to the end, reading an exact length and writing the value at once. All three ways share
 * one write step that raises on a short write.
 */
#include "utils/ado/BlobCode.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ado/AdoEnums.h"
#include "platform/ado/Field.h"

#include <QFile>

namespace qx::utils {
namespace {

constexpr qint32 kPiece = 16384;

QByteArray bytesOf(const QVariant& piece, bool binary) {
  return binary ? piece.toByteArray() : piece.toString().toUtf8();
}

// Texts are measured in characters, the unit GetChunk is asked in, not in UTF-8 bytes: "é" counts
// 1 here but gives 2 bytes in bytesOf.
qint64 lengthOf(const QVariant& piece, bool binary) {
  return binary ? piece.toByteArray().size() : piece.toString().size();
}

}  // namespace

void BlobToFile(qx::ado::Field& fld, const QString& strFile, qint32& lngSize, qint32& lngChunk) {
  QFile file(strFile);
  try {
    // Opening creates a missing file, so the file exists afterwards even if the type is then
    // refused.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
      qx::com::raiseError(75, QStringLiteral("The file \"%1\" cannot be opened for writing.").arg(strFile),
                          QStringLiteral("QXUtils"));
    const qint32 type = fld.Type();
    bool binary = false;
    if (type == qx::ado::adLongVarBinary)
      binary = true;
    else if (type != qx::ado::adLongVarChar && type != qx::ado::adLongVarWChar)
      qx::com::raiseError(qx::com::TypeMismatch,
                          QStringLiteral("A field of type %1 is neither long text nor long binary.").arg(type),
                          QStringLiteral("QXUtils"));
    auto write = [&](const QVariant& piece) {
      const QByteArray bytes = bytesOf(piece, binary);
      if (file.write(bytes) != bytes.size())
        qx::com::raiseError(61, QStringLiteral("The file \"%1\" cannot be written.").arg(strFile),
                            QStringLiteral("QXUtils"));
    };
    if (lngSize == -1) {
      for (;;) {
        const QVariant piece = fld.GetChunk(kPiece);
        if (qx::com::isNull(piece)) break;
        write(piece);
        // A length of 40000 comes as 16384, 16384 and 7232. With 32768 both pieces are full, so a
        // third read is needed and its Null or empty piece ends the loop.
        if (lengthOf(piece, binary) != kPiece) break;
      }
    } else if (lngSize > lngChunk) {
      for (qint64 pos = 0; pos != lngSize;) {
        // n never exceeds what is left, so pos lands exactly on lngSize and the != test ends the
        // loop.
        const qint32 n = lngSize - pos < kPiece ? qint32(lngSize - pos) : kPiece;
        const QVariant piece = fld.GetChunk(n);
        if (qx::com::isNull(piece))  // the field ended before its size: no endless loop
          qx::com::raiseError(qx::com::InvalidUseOfNull, QString(), QStringLiteral("QXUtils"));
        write(piece);
        pos += n;
      }
    } else {
      const QVariant value = fld.Value();
      // A Null value adds nothing to the file and is not a failure.
      if (!qx::com::isNull(value)) write(value);
    }
    file.close();
  } catch (const qx::com::ComError& e) {
    file.close();
    // Number and description stay as raised; only the source grows.
    throw qx::com::ComError(e.number(), e.description(), e.source() + QStringLiteral("\r\nQXUtils - BlobToFile"));
  }
}

}  // namespace qx::utils
