/*
 * Makes GUID texts, reads the effective user's name from the password database, corrects and
 * checks audit ids, tests item names and character classes, and gets property labels from a
 * library bound at run time. The functions keep no state of their own except that one library
 * object, which lives as long as the process. The two audit-id functions share the reserved texts
 * and the byte limit but differ in strictness: the correction rewrites the id or raises an error,
 * the permission test only answers. Reserved ids and error texts are looked up in the string table
 * at each use, so both rely on g_objResource().
 */
#include "utils/identity/Identity.h"

#include "utils/general/DeclaredLibrary.h"
#include "utils/network/NetworkPlatform.h"
#include "utils/general/ProjectGlobals.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Strings.h"

#include <QUuid>

#include <pwd.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace qx::utils::identity {
namespace {

// The reserved audit ids: 55456 is matched ignoring case by the correction, the other two
// exactly; the permission test ignores case for all three.
constexpr qint32 kReservedIgnoringCase = 55456;
constexpr qint32 kReservedExact1 = 55096;
constexpr qint32 kReservedExact2 = 55097;
// The first text is used as it stands; the second is a pattern into which FormatLocalString puts
// the refused id.
constexpr qint32 kEmptyAuditIdText = 41136;
constexpr qint32 kReservedAuditIdText = 41146;

const QString kFixAuditIdSource = QStringLiteral("QX_Util_FixAuditID");

// The dialog-manager library beside QXUtils.
DeclaredLibrary& dialogManager() {
  // Never deleted, so the library object stays usable even while other statics are being destroyed
  // at exit.
  static DeclaredLibrary* library = new DeclaredLibrary(QStringLiteral("libdlgcraft.so"));
  return *library;
}

QString localString(qint32 id) {
  return qx::vb::CStr(qx::com::call(g_objResource(), "GetLocalString", {id}));
}

// The user record of the process's effective user; false when there is none.
bool userRecord(QString* name, QString* gecos) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system states no limit; the buffer still needs a size then.
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd record{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &record, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  // The record's strings point into the local buffer, so they are copied before it goes away.
  if (name) *name = QString::fromUtf8(found->pw_name);
  if (gecos) *gecos = QString::fromUtf8(found->pw_gecos ? found->pw_gecos : "");
  return true;
}

// A text of `text` characters fits a buffer of `bufferChars` characters with its NUL.
QString fitting(const QString& text, int bufferChars) {
  return text.size() + 1 <= bufferChars ? text : QString();
}

// An empty text fails each class test, although no character in it is refused.
bool allIn(const QString& text, bool (*accepts)(char16_t)) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (!accepts(c.unicode())) return false;
  return true;
}

// Plain ASCII ranges, unlike QChar's own tests: a letter such as "ä" is neither letter nor digit
// here.
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isLetterOrDigit(char16_t c) { return isLetter(c) || isDigit(c); }

}  // namespace

QString newGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString platformUserName(int bufferChars) {
  QString name;
  if (!userRecord(&name, nullptr)) return QString();
  return fitting(name, bufferChars);
}

QString platformUserNameEx(qint32 format, int bufferChars) {
  QString name, gecos;
  if (!userRecord(&name, &gecos)) return QString();
  switch (format) {
    case 2:  // account form: domain\user
      return fitting(qx::utils::net::systemDomainName() + u'\\' + name, bufferChars);
    case 3:  // display name: the first field of the user record's comment
      // "Full Name,Room 12,555" gives "Full Name"; a comment without a comma is taken whole.
      return fitting(gecos.section(u',', 0, 0).trimmed(), bufferChars);
    default:
      return QString();
  }
}

// The longest start of the text whose UTF-8 form has at most `maxBytes` bytes, never cutting
// a character: audit ids are measured in bytes, when cut as when checked.
QString leftUtf8Bytes(const QString& text, qsizetype maxBytes) {
  qsizetype bytes = 0;
  qsizetype i = 0;
  while (i < text.size()) {
    const char32_t c = text.at(i).unicode();
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    // UTF-8 length of the character. With 7 bytes, "jürgensen" counts j 1, ü 3, r 4, g 5, e 6, n 7
    // and stops before the s: "jürgen".
    const qsizetype length = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    if (bytes + length > maxBytes) break;
    bytes += length;
    i += pair ? 2 : 1;
  }
  return text.left(i);
}

QString fixAuditId(const QString& auditId) {
  if (auditId.isEmpty())
    throw qx::com::ComError(kAuditIdEmpty, localString(kEmptyAuditIdText), kFixAuditIdSource);
  // Compared as given, before any rewriting, so the error text can quote the caller's own id.
  if (qx::vb::LCase(auditId) == qx::vb::LCase(localString(kReservedIgnoringCase)) ||
      auditId == localString(kReservedExact1) || auditId == localString(kReservedExact2)) {
    const QString description =
        qx::vb::CStr(qx::com::call(g_objResource(), "FormatLocalString", {localString(kReservedAuditIdText), auditId}));
    throw qx::com::ComError(kAuditIdReserved, description, kFixAuditIdSource);
  }
  QString id = auditId;
  // Quotes are replaced before the cut because a double quote grows to two characters: ab"cdefg
  // becomes ab``cdefg, then ab``cde.
  id.replace(u'\'', u'`');
  id.replace(QStringLiteral("\""), QStringLiteral("``"));
  // Only the part after the last backslash is kept: a\b\cd gives cd, and an id that ends in a
  // backslash gives an empty text.
  const qsizetype backslash = id.lastIndexOf(u'\\');
  if (backslash >= 0) id = id.mid(backslash + 1);
  return leftUtf8Bytes(id, kMaxAuditIdLength);
}

bool isPermittedAuditId(const QString& auditId) {
  // Texts are UTF-8 in this system: the limit counts its bytes.
  if (auditId.toUtf8().size() > kMaxAuditIdLength) return false;
  if (qx::vb::Trim(auditId).isEmpty()) return false;
  const QString lower = qx::vb::LCase(auditId);
  if (lower == qx::vb::LCase(localString(kReservedIgnoringCase))) return false;
  if (auditId.contains(u'\'') || auditId.contains(u'"')) return false;
  if (lower == qx::vb::LCase(localString(kReservedExact1)) || lower == qx::vb::LCase(localString(kReservedExact2)))
    return false;
  return !auditId.contains(u'\\');
}

bool isValidItemName(const QString& name) {
  if (qx::vb::Trim(name).isEmpty()) return false;
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    // Refuses the double quote, tab, carriage return, line feed, NUL and backspace.
    if (u == u'"' || u == 9 || u == 13 || u == 10 || u == 0 || u == 8) return false;
  }
  // Counts UTF-16 units, not UTF-8 bytes as the audit-id limit does.
  return name.size() <= kMaxItemNameLength;
}

bool isAlphabetical(const QString& text) { return allIn(text, isLetter); }
bool isAlphanumeric(const QString& text) { return allIn(text, isLetterOrDigit); }
bool isNumericOnly(const QString& text) { return allIn(text, isDigit); }

QString labelForPropertyInType(qint16 major, qint16 minor, const QString& property) {
  using LabelExport = std::int32_t (*)(std::int16_t, std::int16_t, const char*, char*, std::int32_t);
  constexpr int kBufferSize = 256;
  const LabelExport label = dialogManager().function<LabelExport>("lpGetLabelForPropertyInType");
  QByteArray buffer(kBufferSize, ' ');
  label(major, minor, property.toUtf8().constData(), buffer.data(), kBufferSize);
  // If the library writes no NUL, the whole buffer is taken, including the blanks it was filled
  // with.
  const qsizetype nul = buffer.indexOf('\0');
  return QString::fromUtf8(nul < 0 ? buffer : buffer.left(nul));
}

void setDialogManagerLibraryPathForTests(const QString& path) { dialogManager().setPathOverride(path); }

}  // namespace qx::utils::identity
