/*
 * Translates between the raw texts and records of the file, font and colour dialogs and the
 * results callers use; it shows no dialog and keeps no state. fileReplyFor writes the
 * NUL-separated text that openFileResult and saveFileResult take apart, so their terminators and
 * offsets must agree. colourCommand and colourFromReply form a similar pair for the colour picker,
 * sharing one digit swap.
 */
#include "utils/dialogs/CommonDlgReplies.h"

#include "platform/com/ComError.h"

#include "platform/xml/Document.h"

#include <QByteArray>

#include <cmath>

namespace qx::utils {
namespace {

constexpr QChar kNul(u'\0');
// COM's true has all bits set, hence -1 and not 1.
constexpr qint16 kTrue = -1;

qint16 comBool(bool b) { return b ? kTrue : 0; }

// Gives -1 when there is no separator, so callers' sep + 1 becomes 0 and the whole text counts as
// the name.
qsizetype lastSeparator(const QString& path) {
  return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Needs six digits. "123456" becomes "563412", and a second swap restores it, so both directions
// share it.
QString swapOuterPairs(const QString& digits) { return digits.mid(4, 2) + digits.mid(2, 2) + digits.left(2); }

}  // namespace

SelectedFile cancelledFileResult() {
  SelectedFile r;
  r.bCanceled = kTrue;
  return r;
}

SelectedFile openFileResult(const QString& sFile, qint32 flags) {
  const bool multi = (flags & QXEnums::OFN_ALLOWMULTISELECT) != 0;
  const qsizetype end = multi ? sFile.indexOf(QString(2, kNul)) : sFile.indexOf(kNul);
  if (end < 0) return cancelledFileResult();
  // With several files, "C:/Data", "a.txt" and "b.txt" parted by NULs make three parts: the folder
  // and two files.
  const QStringList parts = sFile.left(end).split(kNul);
  SelectedFile r;
  r.sFiles << QString();
  if (parts.size() >= 2) {
    r.sLastDirectory = parts.first();
    r.sFiles << parts.mid(1);
    r.nFilesSelected = qint16(parts.size() - 1);
  } else {
    const QString& path = parts.first();
    const qsizetype sep = lastSeparator(path);
    // The separator is dropped here, whereas saveFileResult keeps it in the folder.
    r.sLastDirectory = sep < 0 ? QString() : path.left(sep);
    r.sFiles << path.mid(sep + 1);
    r.nFilesSelected = 1;
  }
  return r;
}

SelectedFile saveFileResult(const QString& sFile, qint16 nFileOffset) {
  SelectedFile r;
  // A negative offset counts as 0, leaving the folder empty. With "C:/Data/a.txt" and offset 8 the
  // folder is "C:/Data/" and the name "a.txt".
  const qsizetype offset = std::max<qsizetype>(0, nFileOffset);
  r.sLastDirectory = sFile.left(offset);
  QString name = sFile.mid(offset);
  const qsizetype nul = name.indexOf(kNul);
  if (nul >= 0) name.truncate(nul);
  r.sFiles << QString() << name;
  r.nFilesSelected = 1;
  return r;
}

FileReply fileReplyFor(const QStringList& paths, bool multiSelect) {
  FileReply reply{{}, 0, 0, {}};
  if (paths.isEmpty()) return reply;
  const QString& first = paths.first();
  const qsizetype sep = lastSeparator(first);
  const QString firstName = first.mid(sep + 1);
  const qsizetype dot = firstName.lastIndexOf(QLatin1Char('.'));
  if (multiSelect && paths.size() > 1) {
    // For "/a.txt" the separator is the folder itself; cutting before it would leave nothing.
    const QString folder = sep == 0 ? first.left(1) : first.left(sep);
    QStringList names;
    for (const QString& p : paths) names << p.mid(lastSeparator(p) + 1);
    reply.text = folder + kNul + names.join(kNul) + kNul + kNul;
    // For "C:/Data/a.txt" as first path the folder has 7 characters, so the name starts at 8; its
    // dot is at 1, so the extension starts at 10.
    reply.fileOffset = qint16(folder.size() + 1);
    reply.fileExt = dot < 0 ? 0 : qint16(reply.fileOffset + dot + 1);
    return reply;
  }
  reply.text = first + kNul;
  // openFileResult looks for a NUL pair in multi-select mode and would report a cancel without
  // this second one.
  if (multiSelect) reply.text += kNul;
  reply.fileOffset = qint16(sep + 1);
  reply.fileExt = dot < 0 ? 0 : qint16(sep + 1 + dot + 1);
  reply.fileTitle = firstName + kNul;
  return reply;
}

SelectedFont fontResult(const LOGFONT& font, const CHOOSEFONTS& bag) {
  SelectedFont r;
  r.bCanceled = 0;
  r.bBold = comBool(font.lfWeight > 400);
  r.bItalic = comBool(font.lfItalic != 0);
  r.bUnderline = comBool(font.lfUnderline != 0);
  r.bStrikeOut = comBool(font.lfStrikeOut != 0);
  r.lColor = bag.rgbColors;
  // The size comes in tenths of a point: 125 gives 12 and 135 gives 14.
  r.nSize = qint16(std::nearbyint(bag.iPointSize / 10.0));
  QByteArray face;
  // The limit stops a name that fills the array without a zero. Bytes are collected before
  // decoding because one UTF-8 character may span several.
  for (int i = 0; i < 32 && font.lfFaceName[size_t(i)] != 0; ++i) face.append(char(font.lfFaceName[size_t(i)]));
  r.sSelectedFont = QString::fromUtf8(face);
  return r;
}

QString colourDigits(qint32 colour) {
  // The unsigned cast avoids a minus sign: -1 becomes "FFFFFFFF", which is returned as it is.
  QString hex = QString::number(quint32(colour), 16).toUpper();
  if (hex.size() > 6) return hex;
  // 255 gives "FF", is padded to "0000FF" and swapped to "FF0000", pure red.
  hex = hex.rightJustified(6, QLatin1Char('0'));
  return swapOuterPairs(hex);
}

QString colourCommand(qint32 hWnd, bool center, std::optional<qint32> colour) {
  QString command = QStringLiteral("<c hWnd='") + QString::number(hWnd) + QStringLiteral("' center='") +
                    (center ? QStringLiteral("T") : QStringLiteral("F")) + QStringLiteral("'");
  if (colour) command += QStringLiteral(" hrgb='") + colourDigits(*colour) + QStringLiteral("'");
  return command + QStringLiteral("></c>");
}

qint32 colourFromReply(const QString& reply) {
  qx::xml::Document doc = qx::xml::Document::create();
  if (!doc.loadXML(reply)) throw qx::com::ComError(qx::com::TypeMismatch, QStringLiteral("The colour reply is not XML."));
  const qx::xml::Node root = doc.documentElement();
  if (root.isNull()) throw qx::com::ComError(qx::com::ObjectVariableNotSet);
  QString digits = root.getAttribute(QStringLiteral("hrgb"));
  if (digits.size() == 6) digits = swapOuterPairs(digits);
  bool ok = false;
  // Parsed as unsigned so that eight-digit values above 7FFFFFFF are accepted; empty text fails
  // and raises.
  const quint32 value = digits.toUInt(&ok, 16);
  if (!ok) throw qx::com::ComError(qx::com::TypeMismatch);
  return qint32(value);
}

}  // namespace qx::utils
