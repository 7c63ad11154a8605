/*
 * Turns pictures into file images in memory and back, and bytes into Base64 text and back. The
 * picture's type picks the format written, with BMP for whatever is neither an icon nor a
 * metafile. The encoder breaks its text into lines, and the decoder drops that white space before
 * it checks lengths and symbols.
 */
#include "utils/pictures/PictureBytes.h"

#include "platform/com/ComError.h"

#include <QBuffer>
#include <QImageWriter>

namespace qx::utils {
namespace {

constexpr int kBase64LineLength = 76;

QByteArray imageFile(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.write(image);
  return bytes;
}

}  // namespace

qx::com::Ptr<StdPicture> pictureFromBytes(const QByteArray& bytes) {
  if (bytes.isEmpty()) throw qx::com::ComError(qx::com::SubscriptOutOfRange);
  return loadPictureData(bytes);
}

QByteArray pictureFileImage(const StdPicture& picture) {
  switch (picture.Type()) {
    case StdPicture::PICTYPE_ICON:
      return imageFile(picture.image(), "ico");
    case StdPicture::PICTYPE_ENHMETAFILE: {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      // QPicture::save is not const, so it runs on a copy.
      QPicture(picture.picture()).save(&buffer);
      return bytes;
    }
    default:
      return imageFile(picture.image(), "bmp");
  }
}

QString encodeBase64(const QByteArray& bytes) {
  const QByteArray plain = bytes.toBase64();
  QString text;
  text.reserve(plain.size() + plain.size() / kBase64LineLength);
  for (qsizetype i = 0; i < plain.size(); i += kBase64LineLength) {
    // The break goes before each line but the first, so the text has no trailing line feed.
    if (i > 0) text += u'\n';
    text += QString::fromLatin1(plain.mid(i, kBase64LineLength));
  }
  return text;
}

QByteArray decodeBase64(const QString& text) {
  QByteArray compact;
  compact.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'\t' || u == u'\r' || u == u'\n') continue;
    // Without this test the narrowing below could forge a valid symbol: U+0141 would become "A".
    if (u > 127) throw qx::com::ComError(qx::com::E_FAIL, QStringLiteral("The text is not valid Base64 data."));
    compact += char(u);
  }
  // Four characters carry three bytes, and a final group of two or three carries one or two: a
  // group of one character (a lone "Q") can stand for no whole byte.
  qsizetype symbols = compact.size();
  while (symbols > 0 && compact[symbols - 1] == '=') --symbols;
  // "QUI=" has three symbols and passes; "Q===" has one and is refused.
  if (symbols % 4 == 1)
    throw qx::com::ComError(qx::com::E_FAIL, QStringLiteral("The text is not valid Base64 data: its length is impossible."));
  // Without the abort option Qt skips invalid characters instead of reporting them.
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw qx::com::ComError(qx::com::E_FAIL, QStringLiteral("The text is not valid Base64 data."));
  return decoded.decoded;
}

}  // namespace qx::utils
