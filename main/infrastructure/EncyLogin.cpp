/*
 * Logs a user in by exchanging parameter texts with the services engine; a bag object reads and
 * writes the named values in them. ShowLoginDialog fetches the engine's parameters, puts the
 * caller's audit id and password before them, then picks a silent login, the supplied password or
 * the dialog. It submits the resulting text and reads the reply through ShowParamsError. A second
 * pass follows only when an attempt with the supplied password did not succeed.
 */
#include "main/infrastructure/EncyLogin.h"

#include "main/infrastructure/ShutdownCalls.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

#include <limits>

namespace qx::main {
namespace {

using qx::com::byRef;

constexpr qint32 kObjectErrorPlusOne = qint32(0x80040001u);

// Message and text ids.
constexpr qint32 kSubmitFailedMessage = 23;
constexpr qint32 kQuietLoginText = 340;
constexpr qint32 kNoErrorTextMessage = 344;
constexpr qint32 kLastAuditIdKey = 54485;
constexpr qint32 kLogPrefix = 55029;

// The bag writes the value into v through the reference. The result tells a missing key from one
// that is present but empty, and a missing key empties *value, so nothing of an earlier lookup
// stays in it.
bool getParam(const qx::com::Ptr<qx::com::Object>& bag, const QString& text, const char* key, QString* value) {
  QVariant v = QString();
  const bool present = qx::com::call(bag, "GetParam", {text, QLatin1String(key), byRef(v)}).toBool();
  *value = present ? v.toString() : QString();
  return present;
}

bool paramToBool(const qx::com::Ptr<qx::com::Object>& bag, const QString& value, bool defaultValue) {
  QVariant d = defaultValue;
  return qx::com::call(bag, "ParamToBool", {value, byRef(d)}).toBool();
}

// The text goes in and out: the bag gets what has been built so far and hands back the text with
// this key set, so successive calls on one text add up.
bool setParam(const qx::com::Ptr<qx::com::Object>& bag, const char* key, const QString& value, QString* text) {
  QVariant t = *text;
  const bool written = qx::com::call(bag, "SetParam", {QLatin1String(key), value, byRef(t)}).toBool();
  *text = t.toString();
  return written;
}

// The number at the start of a text (0 when there is none); nullopt when it lies beyond the
// 32-bit range.
std::optional<qint32> leadingNumber(const QString& text) {
  const double n = qx::vb::Val(text);
  // CLng rounds, so the limits lie half a unit outside the range: 2147483647.4 still becomes
  // 2147483647, while 2147483647.5 gives nullopt instead of reaching CLng.
  if (n < double(std::numeric_limits<qint32>::min()) - 0.5 || n >= double(std::numeric_limits<qint32>::max()) + 0.5)
    return std::nullopt;
  return qx::vb::CLng(n);
}

[[noreturn]] void raiseBadParameterText() { qx::com::raiseError(kObjectErrorPlusOne, QString(), ProductName()); }

}  // namespace

bool ShowParamsError(const QString& replyText, qint32* errNum, bool show, QString* errText) {
  const qx::com::Ptr<qx::com::Object> bag = qx::com::createObject(QLatin1String(kParamBagClass));
  QString value;
  if (!getParam(bag, replyText, "ErrorNumber", &value)) return false;
  // A number beyond 32 bits becomes -1 and so still counts as an error; a value without a leading
  // number gives 0, which counts as success.
  const qint32 number = leadingNumber(value).value_or(-1);
  QString text;
  if (number != 0) {
    if (!getParam(bag, replyText, "UserErrorString", &text)) text = LocalString(kNoErrorTextMessage);
    if (show && number != kLoginCancelledError) ShowMessage(text, qx::win::vbCritical);
  }
  // The early return above leaves both outputs as the caller set them, so they mean something only
  // after a true result.
  if (errText) *errText = text;
  if (errNum) *errNum = number;
  return true;
}

qint32 ShowLoginDialog(bool bForceDialog, const std::optional<QString>& auditIdGiven,
                       const std::optional<QString>& passwordGiven) {
  ProgramState& s = state();
  qint32 result = -1;

  // The list is a named variable because the engine's text is read back from its element 0 after
  // the call.
  QVariantList args{QString()};
  const qint32 rc = qx::com::call(s.gServicesEngine, "GetLoginParameters", args).toInt();
  QString paramText = args.value(0).toString();
  if (rc != 0) {
    // Only this way out unloads the main form; the later returns leave it alone.
    shutdownCalls().UnloadMainForm();
    return -1;
  }
  const qx::com::Ptr<qx::com::Object> bag = qx::com::createObject(QLatin1String(kParamBagClass));

  QString value;
  bool auditIdRequired = true;
  if (auditIdGiven) auditIdRequired = auditIdGiven->isEmpty();
  else if (getParam(bag, paramText, "bAuditIDRequired", &value)) auditIdRequired = paramToBool(bag, value, true);
  // A password given as "" sets this flag, which closes the silent branch below; with an audit id
  // present, the empty text is then submitted as the supplied password.
  bool passwordRequired = false;
  if (passwordGiven) passwordRequired = passwordGiven->isEmpty();
  else if (getParam(bag, paramText, "bPasswordRequired", &value)) passwordRequired = paramToBool(bag, value, false);
  QString useAdo;
  getParam(bag, paramText, "bUseADO", &useAdo);
  QString auditId;
  if (auditIdGiven) auditId = *auditIdGiven;
  else getParam(bag, paramText, "AuditID", &auditId);
  // An engine that knows no one yet: the audit id last used on this machine.
  if (!auditIdGiven && auditId.isEmpty()) auditId = GetIni(MainSection(), LocalString(kLastAuditIdKey), QString());

  if (getParam(bag, paramText, "ErrorNumber", &value)) {
    // A number beyond the 32-bit range counts as none here.
    if (leadingNumber(value).value_or(0) != 0) {
      QString text;
      getParam(bag, paramText, "UserErrorString", &text);
      ShowMessage(text, qx::win::vbCritical);
      return result;
    }
  }

  // The passwords of the call; cleared on every way out.
  QString password, newPassword;
  // Declared after the two strings, so it is destroyed before them, also when an error is raised,
  // while its references are still valid.
  struct Wipe {
    QString& a;
    QString& b;
    ~Wipe() {
      a.fill(QLatin1Char(' '));
      b.fill(QLatin1Char(' '));
    }
  } wipe{password, newPassword};

  bool suppliedTried = false;
  for (;;) {
    bool ok = true;
    bool submit = false;
    if (!bForceDialog && !passwordRequired && !auditId.isEmpty()) {
      password.clear();  // a silent login
      submit = true;
    } else if (!auditId.isEmpty() && passwordGiven && !suppliedTried) {
      password = *passwordGiven;
      suppliedTried = true;
      submit = true;
    } else {
      // From here on the outcome is final: with the flag cleared, the test at the end of the loop
      // returns whatever this pass gives, so the dialog appears at most once per call.
      suppliedTried = false;
      if (s.gQuietMode) {
        auditId = QStringLiteral("Default");
        ok = true;
        WriteLogLine(LocalString(kLogPrefix) + LocalString(kQuietLoginText) + auditId);
      } else {
        const qx::com::Ptr<qx::com::Object> dialogs = qx::com::createObject(QLatin1String(kEncyDialogsClass));
        QVariant audit = auditId, pw = password, npw = newPassword;
        ok = qx::com::call(dialogs, "LoginDialog",
                           {auditIdRequired, passwordRequired, byRef(audit), byRef(pw), byRef(npw)})
                 .toBool();
        auditId = audit.toString();
        password = pw.toString();
        newPassword = npw.toString();
        pw = npw = QVariant();
      }
      // Written before the outcome is known, so the id is kept after a cancelled or refused login
      // too. The silent and supplied-password branches do not write it.
      WriteIni(MainSection(), LocalString(kLastAuditIdKey), auditId);
      submit = ok;
    }

    if (submit) {
      QString loginText;
      // The first key that cannot be written ends the chain, and the incomplete text is never
      // submitted.
      const bool written = setParam(bag, "AuditID", auditId, &loginText) &&
                           setParam(bag, "Password", password, &loginText) &&
                           setParam(bag, "bUseADO", useAdo, &loginText) &&
                           setParam(bag, "NewPassword", newPassword, &loginText) &&
                           setParam(bag, "hWnd_DONTUSE", QString::number(windowCalls().MainWindowHandle()), &loginText);
      if (!written) raiseBadParameterText();
      QVariantList submitArgs{loginText, QString()};
      const qint32 submitted = qx::com::call(s.gServicesEngine, "SubmitLogin", submitArgs).toInt();
      loginText.fill(QLatin1Char(' '));
      submitArgs[0] = QVariant();
      paramText = submitArgs.value(1).toString();
      if (submitted != 0) {
        ShowMessage(LocalString(kSubmitFailedMessage), qx::win::vbCritical);
      } else {
        qint32 number = 0;
        QString text;
        // Asked not to show the error itself, because whether a message is due depends on the
        // supplied password, which is known only here.
        if (!ShowParamsError(paramText, &number, false, &text)) raiseBadParameterText();
        // An empty supplied password that the engine does not take as the login already given
        // is no failure of the user's: the dialog asks for the password.
        const bool askPassword = suppliedTried && password.isEmpty() && number == kLoginPasswordRequiredError;
        if (number != 0 && number != kLoginCancelledError && !askPassword) ShowMessage(text, qx::win::vbCritical);
        // A cancelled login ends the call with 43708; with the flag still set, the loop would go
        // on to the dialog.
        if (number == kLoginCancelledError) suppliedTried = false;
        result = number;
      }
    }
    // A refused supplied password gets one more pass, with the dialog.
    if (!(suppliedTried && result != 0)) return result;
  }
}

}  // namespace qx::main
