#pragma once
// The diagnostic lock-count check (setting "CheckEncyLocks", gCheckEncyLocks): code that hands
// control to outside code (application events, macro runs) takes the engine's count of
// encyclopedia locks before and compares it afterwards; a difference is shown and logged.
//
//   const qint32 before = RecordEncyLockCount();
//   ... raise the event / run the macro ...
//   VerifyEncyLockCount(QStringLiteral("AppEvent EncyOpen"), before);
//
// Neither call raises: an error of the check is logged, so an event or a macro run is never
// stopped by it.
#include <QString>

namespace qx::main {

// The engine's lock count; 0 when the check is off or the count cannot be read.
qint32 RecordEncyLockCount();

// When the check is on and the count now differs from `countBefore` (more or fewer), shows
// message 143 (title string 229) and logs it. `name` says what ran; it is for the caller only.
void VerifyEncyLockCount(const QString& name, qint32 countBefore);

}  // namespace qx::main
