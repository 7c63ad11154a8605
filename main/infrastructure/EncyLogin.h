#pragma once
// Logging a user (an audit id) into the engine, and reading the engine's replies.
//
// ShowLoginDialog asks the services engine for its login parameters, decides whether the
// login dialog of the dialog component must be shown, and hands the audit id, the password
// and an optional new password to the services engine. Passwords live only in local texts
// for the duration of the call: never logged, never stored; the audit id is kept as the
// last one in the main settings section.
#include <QString>

#include <optional>

namespace qx::main {

// Class ids of the outside components that the login and the encyclopedia open create.
inline constexpr char kParamBagClass[] = "{3E0506E4-4878-11D6-A190-005004618DB2}";
inline constexpr char kEncyDialogsClass[] = "{B486D752-F711-47E8-9D32-7D8B03D8F063}";
inline constexpr char kWorkspaceLookupClass[] = "{534DBECC-BAA2-497B-AB01-5AB9C50E8C8A}";

// The engine's error number of a cancelled login, and of a login that gave no password.
inline constexpr qint32 kLoginCancelledError = 43708;
inline constexpr qint32 kLoginPasswordRequiredError = 43710;

// Result: 0 logged in; -1 the dialog was cancelled, the login parameters were not delivered
// or carried an error, or SubmitLogin failed; 43708 the engine reports the login cancelled;
// any other value is the engine's error number. A missing auditId or password is "not
// given"; both are only read. A password given empty stands for the login already given;
// when the engine wants a password instead, the dialog asks for it without a message. The login text or a reply without "ErrorNumber" raise
// &H80040001 (source: the product name).
qint32 ShowLoginDialog(bool bForceDialog, const std::optional<QString>& auditId = std::nullopt,
                       const std::optional<QString>& password = std::nullopt);

// True when the reply holds "ErrorNumber". A number other than 0 comes with its text (the
// reply's "UserErrorString", else message 344), which is shown in the critical style when
// show is set, unless the number is 43708. errNum and errText receive them when given.
bool ShowParamsError(const QString& replyText, qint32* errNum = nullptr, bool show = true,
                     QString* errText = nullptr);

}  // namespace qx::main
