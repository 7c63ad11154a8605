/*
 * Keeps a stream of bytes in memory with a single position and reads or writes it as bytes or as
 * text. All content lives in m_data and m_pos; text is encoded by WriteText and decoded by
 * ReadText, through a Codec that is looked up from m_charset on each call. Open must come first,
 * since the methods that touch the data raise an error on a closed stream, and Close discards the
 * content. Files are loaded and saved whole, and CopyTo is built from the same read and write
 * methods.
 */
#include "platform/ado/Stream.h"

#include "platform/com/ClassRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Variant.h"
#include "platform/ado/AdoError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace qx::ado {

QX_REGISTER_CLASS(Stream, "ADODB.Stream", "{00000566-0000-0010-8000-00AA006D2EA4}")

namespace {

constexpr char kClass[] = "Stream";

enum class Kind { Utf16LE, Utf16BE, Utf8, Latin1, Ascii, Named };

// An empty bom means that no mark is written or skipped for the character set.
struct Codec {
  Kind kind = Kind::Utf16LE;
  QByteArray bom;
  QByteArray name;  // for Named
};

// Names are compared trimmed and in lower case. *out is set only on success, so a false result
// leaves the caller's Codec alone.
bool codecFor(const QString& charset, Codec* out) {
  const QString c = charset.trimmed().toLower();
  Codec k;
  if (c == QLatin1String("unicode") || c == QLatin1String("utf-16") || c == QLatin1String("utf-16le")) {
    k.kind = Kind::Utf16LE;
    k.bom = QByteArray("\xFF\xFE", 2);
  } else if (c == QLatin1String("unicodefffe") || c == QLatin1String("utf-16be")) {
    k.kind = Kind::Utf16BE;
    k.bom = QByteArray("\xFE\xFF", 2);
  } else if (c == QLatin1String("utf-8") || c == QLatin1String("utf8")) {
    k.kind = Kind::Utf8;
    k.bom = QByteArray("\xEF\xBB\xBF", 3);
  } else if (c == QLatin1String("us-ascii") || c == QLatin1String("ascii")) {
    k.kind = Kind::Ascii;
  } else if (c == QLatin1String("iso-8859-1") || c == QLatin1String("latin1") || c == QLatin1String("latin-1")) {
    k.kind = Kind::Latin1;
  } else {
    // Any other name is accepted when Qt has a converter for it; how many bytes a character takes
    // is then unknown, which bytesForUnits and ReadText allow for.
    QStringDecoder probe(c.toLatin1().constData());
    if (!probe.isValid()) return false;
    k.kind = Kind::Named;
    k.name = c.toLatin1();
  }
  if (out) *out = k;
  return true;
}

Codec codecOf(const QString& charset) {
  Codec k;
  if (!codecFor(charset, &k)) raiseAdo(adErrInvalidArgument, kClass, QStringLiteral("(character set \"%1\")").arg(charset));
  return k;
}

QByteArray encode(const Codec& k, const QString& text) {
  switch (k.kind) {
    case Kind::Utf16LE: return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case Kind::Utf16BE: return QStringEncoder(QStringConverter::Utf16BE).encode(text);
    case Kind::Utf8: return text.toUtf8();
    case Kind::Latin1: return text.toLatin1();
    case Kind::Ascii: {
      // Latin-1 keeps U+0080 to U+00FF as bytes above 127, so the loop has to replace them: "é" is
      // 0xE9 here and becomes '?'.
      QByteArray b = text.toLatin1();
      for (char& ch : b)
        if (uchar(ch) > 127) ch = '?';
      return b;
    }
    case Kind::Named: return QStringEncoder(k.name.constData()).encode(text);
  }
  return {};
}

QString decode(const Codec& k, const QByteArray& bytes) {
  switch (k.kind) {
    case Kind::Utf16LE: return QStringDecoder(QStringConverter::Utf16LE).decode(bytes);
    case Kind::Utf16BE: return QStringDecoder(QStringConverter::Utf16BE).decode(bytes);
    case Kind::Utf8: return QString::fromUtf8(bytes);
    // ASCII is read as Latin-1, so bytes above 127 turn into characters and each byte stays one
    // code unit.
    case Kind::Latin1:
    case Kind::Ascii: return QString::fromLatin1(bytes);
    case Kind::Named: return QStringDecoder(k.name.constData()).decode(bytes);
  }
  return {};
}

// Bytes that `units` UTF-16 code units take from the start of bytes (at most all of them).
qint64 bytesForUnits(const Codec& k, const QByteArray& bytes, qint64 units) {
  switch (k.kind) {
    case Kind::Utf16LE:
    case Kind::Utf16BE: return qMin<qint64>(bytes.size(), units * 2);
    case Kind::Latin1:
    case Kind::Ascii: return qMin<qint64>(bytes.size(), units);
    case Kind::Utf8: {
      qint64 i = 0, n = 0;
      while (i < bytes.size() && n < units) {
        const uchar b = uchar(bytes[i]);
        // The lead byte tells the length: 0xC3 >> 5 is 6, so two bytes, and 0xF0 >> 3 is 30, so
        // four. A stray continuation byte counts as one.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (len == 4 && n + 2 > units) break;  // a surrogate pair is not cut
        // A broken sequence counts its valid prefix (decoding made one replacement of it).
        int taken = 1;
        while (taken < len && i + taken < bytes.size() && (uchar(bytes[i + taken]) & 0xC0) == 0x80) ++taken;
        i += taken;
        // Only a complete four-byte sequence makes two code units: "a" followed by U+1F600 is 5
        // bytes and 3 units.
        n += len == 4 && taken == 4 ? 2 : 1;
      }
      return i;
    }
    // Without a known width, the prefix is decoded and encoded again to measure it.
    case Kind::Named: return encode(k, decode(k, bytes).left(units)).size();
  }
  return 0;
}

}  // namespace

Stream::Stream(QObject* parent) : Object(parent) {}

void Stream::requireOpen() const {
  if (!m_open) raiseAdo(adErrObjectClosed, kClass);
}

// Openness is checked first, so a closed stream is reported as closed and not as being of the
// wrong type.
void Stream::requireText() const {
  requireOpen();
  if (m_type != adTypeText) raiseAdo(adErrIllegalOperation, kClass);
}

void Stream::requireBinary() const {
  requireOpen();
  if (m_type != adTypeBinary) raiseAdo(adErrIllegalOperation, kClass);
}

void Stream::setType(qint32 type) {
  if (type != adTypeBinary && type != adTypeText) raiseAdo(adErrInvalidArgument, kClass);
  // An open stream may change its type only at position 0. The bytes stay as they are, so text
  // that was written can be read back as binary after a rewind.
  if (m_open && m_pos != 0) raiseAdo(adErrIllegalOperation, kClass);
  m_type = type;
}

void Stream::setCharset(const QString& charset) {
  if (m_open && m_pos != 0) raiseAdo(adErrIllegalOperation, kClass);
  // Called only for the error it raises: an unknown name fails here and the old character set
  // stays.
  codecOf(charset);
  m_charset = charset;
}

void Stream::setMode(qint32 mode) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  m_mode = mode;
}

qint32 Stream::Position() const {
  requireOpen();
  return qint32(m_pos);
}

void Stream::setPosition(qint32 position) {
  requireOpen();
  // A position equal to the size is allowed; that is the end of the stream, where writing appends.
  if (position < 0 || position > m_data.size()) raiseAdo(adErrInvalidArgument, kClass);
  m_pos = position;
}

qint32 Stream::Size() const {
  requireOpen();
  return qint32(m_data.size());
}

bool Stream::EOS() const {
  requireOpen();
  return m_pos >= m_data.size();
}

void Stream::setLineSeparator(qint32 separator) {
  if (separator != adCRLF && separator != adLF && separator != adCR) raiseAdo(adErrInvalidArgument, kClass);
  m_lineSeparator = separator;
}

QString Stream::separator() const {
  return m_lineSeparator == adLF ? QStringLiteral("\n") : m_lineSeparator == adCR ? QStringLiteral("\r")
                                                                                   : QStringLiteral("\r\n");
}

void Stream::Open(const QVariant& Source, const QVariant& Mode, const QVariant&, const QVariant&, const QVariant&) {
  if (m_open) raiseAdo(adErrObjectOpen, kClass);
  if (!com::isEmpty(Source) && !com::isMissing(Source) && !com::isNull(Source) &&
      !(Source.metaType().id() == QMetaType::QString && Source.toString().isEmpty()))
    raiseAdo(adErrFeatureNotAvailable, kClass, QStringLiteral("(a stream opens without a source here)"));
  // The conversion can throw, so it runs before the state changes and a bad mode leaves the stream
  // closed.
  if (!com::isEmpty(Mode) && !com::isMissing(Mode) && !com::isNull(Mode)) m_mode = vb::CLng(Mode);
  m_data.clear();
  m_pos = 0;
  m_open = true;
}

void Stream::Close() {
  requireOpen();
  m_open = false;
  m_data.clear();
  m_pos = 0;
}

// Overwrites from the position and grows the data only when the end passes it: 3 bytes put at
// position 2 of a 4-byte stream make it 5 bytes long.
void Stream::put(const QByteArray& bytes) {
  const qint64 end = m_pos + bytes.size();
  if (end > m_data.size()) m_data.resize(end);
  std::copy(bytes.cbegin(), bytes.cend(), m_data.begin() + m_pos);
  m_pos = end;
}

QVariant Stream::Read(qint32 NumBytes) {
  requireBinary();
  if (NumBytes < adReadAll) raiseAdo(adErrInvalidArgument, kClass);
  // At the end the result is Null, not an empty array, and CopyTo relies on that to write nothing.
  if (m_pos >= m_data.size()) return com::null();
  const qint64 n = NumBytes == adReadAll ? m_data.size() - m_pos : qMin<qint64>(NumBytes, m_data.size() - m_pos);
  const QByteArray out = m_data.mid(m_pos, n);
  m_pos += n;
  return out;
}

void Stream::Write(const QVariant& Buffer) {
  requireBinary();
  if (Buffer.metaType().id() == QMetaType::QByteArray) {
    put(Buffer.toByteArray());
    return;
  }
  if (com::isArray(Buffer)) {
    QByteArray bytes;
    for (const QVariant& b : Buffer.value<com::SafeArray>().values) bytes.append(char(vb::CInt(b)));
    put(bytes);
    return;
  }
  raiseAdo(adErrDataConversion, kClass);
}

QString Stream::ReadText(qint32 NumChars) {
  requireText();
  if (NumChars < adReadLine) raiseAdo(adErrInvalidArgument, kClass);
  const Codec k = codecOf(m_charset);
  // The mark is stepped over only at position 0, so it does not show up as a character in the
  // text.
  if (m_pos == 0 && !k.bom.isEmpty() && m_data.startsWith(k.bom)) m_pos = k.bom.size();
  if (m_pos >= m_data.size()) return {};
  // Borrows the bytes of m_data without copying, so m_data must not change while rest is in use.
  const QByteArray rest = QByteArray::fromRawData(m_data.constData() + m_pos, m_data.size() - m_pos);
  if (NumChars == adReadAll) {
    m_pos = m_data.size();
    return decode(k, rest);
  }
  if (NumChars == adReadLine) {
    const QString text = decode(k, rest);
    const QString sep = separator();
    const qsizetype at = text.indexOf(sep);
    const QString line = at < 0 ? text : text.left(at);
    // The position moves past the separator, though the line is returned without it. A last line
    // without a separator takes all that is left.
    m_pos += bytesForUnits(k, rest, at < 0 ? text.size() : at + sep.size());
    return line;
  }
  // Decode a window large enough for NumChars code units.
  const qint64 window = k.kind == Kind::Named ? rest.size() : qMin<qint64>(rest.size(), qint64(NumChars) * 4 + 4);
  // A code unit needs at most three bytes in UTF-8 and two in UTF-16, so the window holds enough,
  // and a sequence cut at its edge lies beyond the units kept.
  const QString text = decode(k, rest.left(window)).left(NumChars);
  const qint64 used = bytesForUnits(k, rest, text.size());
  m_pos += used;
  // Decodes exactly the bytes that were counted, so the text returned and the move of the position
  // agree even where a surrogate pair would have been cut.
  return decode(k, rest.left(used));
}

void Stream::WriteText(const QString& Data, qint32 Options) {
  requireText();
  const Codec k = codecOf(m_charset);
  // The mark goes only into an empty stream, so later writes, or a rewrite from position 0, do not
  // add a second one.
  if (m_pos == 0 && m_data.isEmpty() && !k.bom.isEmpty()) put(k.bom);
  put(encode(k, Options == adWriteLine ? Data + separator() : Data));
}

void Stream::SkipLine() { ReadText(adReadLine); }

void Stream::SetEOS() {
  requireOpen();
  m_data.truncate(m_pos);
}

void Stream::LoadFromFile(const QString& FileName) {
  requireOpen();
  QFile f(FileName);
  if (!f.open(QIODevice::ReadOnly)) raiseAdo(adErrOpeningFile, kClass, FileName);
  // Read into a local first, so a failed read leaves the stream's content and position untouched.
  QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) raiseAdo(adErrReadFile, kClass, FileName);
  m_data = std::move(bytes);
  m_pos = 0;
}

void Stream::SaveToFile(const QString& FileName, qint32 Options) {
  requireOpen();
  if (Options != adSaveCreateNotExist && Options != adSaveCreateOverWrite) raiseAdo(adErrInvalidArgument, kClass);
  if (Options == adSaveCreateNotExist && QFileInfo::exists(FileName))
    raiseAdo(adErrWriteFile, kClass, QStringLiteral("(%1 exists)").arg(FileName));
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
  // an existing file as it was. The whole content is saved, whatever the position.
  QSaveFile f(FileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(m_data) != m_data.size() || !f.commit())
    raiseAdo(adErrWriteFile, kClass, FileName);
}

void Stream::CopyTo(const QVariant& DestStream, qint32 CharNumber) {
  requireOpen();
  com::Ptr<Stream> dest = com::toPtr<Stream>(DestStream);
  if (!dest) raiseAdo(adErrInvalidArgument, kClass);
  // Checked before anything is read, so a closed destination does not move this stream's position.
  dest->requireOpen();
  if (m_type == adTypeText) {
    const QString text = ReadText(CharNumber < 0 ? adReadAll : CharNumber);
    // A text destination encodes with its own character set; a binary one receives the bytes of
    // this stream's character set, without a mark.
    if (dest->m_type == adTypeText)
      dest->WriteText(text);
    else
      dest->put(encode(codecOf(m_charset), text));
    return;
  }
  if (dest->m_type != adTypeBinary) raiseAdo(adErrIllegalOperation, kClass);
  // Any negative count means all the rest, and reading advances this stream's position.
  const QVariant bytes = Read(CharNumber < 0 ? adReadAll : CharNumber);
  if (!com::isNull(bytes)) dest->put(bytes.toByteArray());
}

}  // namespace qx::ado
