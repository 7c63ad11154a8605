#pragma once
// Identities and name rules behind the QXUtilities members: new GUIDs, the user's name in its
// plain and extended forms, the audit id (the short name of the editing user in the repository)
// with its correction and permission rules, item-name validity and three character-class tests.
// Texts of the string table are read through the thread's Resource object.
#include <QString>
#include <QtGlobal>

namespace qx::utils::identity {

// Error numbers of the audit-id correction (source "QX_Util_FixAuditID").
inline constexpr int kAuditIdEmpty = 45489;
inline constexpr int kAuditIdReserved = 45490;
inline constexpr int kMaxAuditIdLength = 7;
inline constexpr int kMaxItemNameLength = 80;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters, upper-case hexadecimal digits.
QString newGuidText();

// The login name of the process's user, as the platform's user-name call gives it with a
// buffer of `bufferChars` characters (the NUL included): "" when the name does not fit or
// cannot be found.
QString platformUserName(int bufferChars);
// The name in an extended format (enuQX_Extended_Name_Format), "" when this system cannot
// give that form or it does not fit into `bufferChars` characters. 2 (the account form
// domain\user) uses the domain of systemDomainName(); 3 (display name) is the full name of
// the account's user record. The directory forms (1, 6 to 10) need a directory account and
// are never available here.
QString platformUserNameEx(qint32 format, int bufferChars);

// QXUtilities members (see QXUtilities.h).
QString fixAuditId(const QString& auditId);
bool isPermittedAuditId(const QString& auditId);
bool isValidItemName(const QString& name);
bool isAlphabetical(const QString& text);
bool isAlphanumeric(const QString& text);
bool isNumericOnly(const QString& text);

// The label of a property in a definition type, from the dialog-manager library's export
// lpGetLabelForPropertyInType (libdlgcraft.so beside QXUtils, bound by name at first use): the
// 256-character buffer it fills, up to its first NUL. A library that cannot be loaded raises 53,
// a missing export 453.
QString labelForPropertyInType(qint16 major, qint16 minor, const QString& property);
// For tests only: bind the dialog-manager library from another file (empty: the default again).
void setDialogManagerLibraryPathForTests(const QString& path);

}  // namespace qx::utils::identity
