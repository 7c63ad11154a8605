#include "main/macros/MacroExecution.h"

#include "main/commands/ToolStates.h"
#include "main/infrastructure/EncyLockCheck.h"
#include "main/infrastructure/EngineCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MacroHost.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/macros/MacroProject.h"
#include "main/macros/MacroTools.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"

#include <array>
#include <optional>

namespace qx::main::macros {

namespace {

using qx::com::ComError;
using qx::com::ObjectRef;
using qx::com::SafeArray;

constexpr qint32 kMaxArguments = 20;
constexpr qint32 kMessageCritical = 16;
constexpr qint32 kMessageYesNoExclamation = 52;
constexpr qint32 kAnswerNo = 7;

constexpr qint32 kStringFailed = 39;
constexpr qint32 kStringFailedProject = 40;
constexpr qint32 kStringFailedModule = 41;
constexpr qint32 kStringFailedProcedure = 42;
constexpr qint32 kStringFailedEnd = 43;
constexpr qint32 kStringStartupQuestion = 44;
constexpr qint32 kStringFailedArgument = 411;
constexpr qint32 kStringFailedHint = 412;
constexpr qint32 kStringTooManyArguments = 413;
constexpr qint32 kStringTooManyArgumentsDetail = 414;
constexpr qint32 kStringAnalyticFailed = 552;
constexpr qint32 kStringAnalyticHint = 813;
constexpr qint32 kStringAnalyticRunText = 814;
constexpr qint32 kStringStartupModule = 55952;
constexpr qint32 kStringStartupProcedure = 55953;

const QString kCrLf = QStringLiteral("\r\n");
const QString kVba = QStringLiteral("VBA");

void heatMapLog(const QString& text) {
  try {
    shellCalls().WriteHeatMapLog(text);
  } catch (const ComError&) {
  }
}

QString errorLine() {
  return QStringLiteral("There was an error ") + (state().gHMManagerLoaded ? QStringLiteral("True") : QStringLiteral("False"));
}

// The call of the procedure with the argument Variant, by reference; the argument text for the
// log ("" for none or a scalar). Raises what the call raises; a wrong count raises 8209 before
// anything is called.
void callProcedure(const ObjectRef& project, const QString& module, const QString& procedure, QVariant* argument,
                   QString& argumentText) {
  QVariant result;
  if (!argument) {
    QVariant none;
    qx::com::call(project, "Run", {module, procedure, qx::com::byRef(none), qx::com::byRef(result)});
    return;
  }
  if (!qx::com::isArray(*argument)) {
    qx::com::call(project, "Run", {module, procedure, qx::com::byRef(*argument), qx::com::byRef(result)});
    return;
  }
  SafeArray caller = argument->value<SafeArray>();
  if (caller.dimensions() < 1) qx::com::raiseError(qx::com::TypeMismatch);
  const int lower = caller.lbound(1), upper = caller.ubound(1);
  // Only the first dimension is used: its elements are those with the other indexes at their
  // lower bounds, which come first in the flat storage.
  auto element = [&](int index) -> QVariant* {
    const int offset = index - lower;
    return offset >= 0 && index <= upper && offset < caller.values.size() ? &caller.values[offset] : nullptr;
  };
  heatMapLog(QStringLiteral("Constructing arguments %1 BY %2").arg(lower).arg(upper));
  for (int i = lower; i <= upper; ++i) argumentText += QStringLiteral(", ") + qx::vb::CStr(*element(i));

  std::array<QVariant, kMaxArguments + 1> locals;
  for (int k = 0; k <= kMaxArguments; ++k) {
    const QVariant* e = element(lower + k);
    if (!e) break;
    locals[k] = *e;
  }
  const int count = upper - lower;
  if (count < 0 || count > kMaxArguments)
    RaiseError(QXERR_TOOMANYARGUMENTS, QStringLiteral("QXUI.ExecuteMacroEx"),
               LocalString(kStringTooManyArguments) + kCrLf + LocalString(kStringTooManyArgumentsDetail));

  QVariantList passed;
  for (int k = 1; k <= count; ++k) passed << locals[k];
  QVariant array = QVariant::fromValue(SafeArray(passed, 0));
  qx::com::call(project, "Run", {module, procedure, qx::com::byRef(array), qx::com::byRef(result)});
  const SafeArray back = array.value<SafeArray>();
  for (int k = 1; k <= count && k - 1 < back.values.size(); ++k) locals[k] = back.values.at(k - 1);
  locals[0] = result;

  for (int k = 0; k <= kMaxArguments; ++k) {
    QVariant* e = element(lower + k);
    if (!e) break;
    *e = locals[k];
  }
  argument->setValue(caller);
}

}  // namespace

bool bRunMacroProc(const ObjectRef& project, const QString& module, const QString& procedure, bool startup,
                   QVariant* argument) {
  const QString projectName = qx::com::get(project, "Name").toString();
  const bool hidden = qx::vb::CLng(qx::com::get(project, "Flags")) & 1;
  // The procedure check; a hidden project's contents are not listed, so its run is tried as it
  // stands and its result is that of the call.
  if (!hidden) {
    bool present = false;
    try {
      const ObjectRef item = qx::com::toObjectRef(qx::com::call(qx::com::get(project, "ProjectItems"), "Item", {module}));
      const ObjectRef proc = qx::com::toObjectRef(qx::com::call(qx::com::get(item, "Procedures"), "Item", {procedure}));
      present = !item.isNothing() && !proc.isNothing();
    } catch (const ComError&) {
    }
    if (!present) return false;
  }

  const qint32 lockCount = RecordEncyLockCount();
  heatMapLog(QStringLiteral("In Procedure bRunMacroProc for Macro ==") + module + u'.' + procedure);
  const QString runText = QStringLiteral("VBA - ") + projectName + u'.' + module + u'.' + procedure;
  bool result = false;
  std::optional<ComError> tooMany;
  try {
    if (startup && module == LocalString(kStringStartupModule) && procedure == LocalString(kStringStartupProcedure)) {
      HostContainer* c = hostContainer();
      if (c && c->bBlockAutoMacros) return true;
      const bool allowed = c && (hidden ? c->bRunPermanentAutoMacros : c->bRunTemporaryAutoMacros);
      if (!allowed && ShowMessageForced(LocalString(kStringStartupQuestion) + kCrLf + projectName,
                                        kMessageYesNoExclamation, kVba) == kAnswerNo)
        return true;
    }
    QString argumentText;
    callProcedure(project, module, procedure, argument, argumentText);
    result = true;
    WriteLog(QStringLiteral("VBA - Executed : ") + projectName + u',' + module + u',' + procedure +
             (argument ? argumentText : QStringLiteral(", No Argument")));
  } catch (const ComError& e) {
    if (e.number() == MemberErrorNumber(QXERR_TOOMANYARGUMENTS)) tooMany = e;
  }
  VerifyEncyLockCount(runText, lockCount);
  if (tooMany) throw *tooMany;
  return result;
}

bool ExecuteMacro(const QString& toolName, QVariant* argument) {
  QString project, module, procedure, unused, key;
  ParseMacroToolName(toolName, project, module, procedure, unused, key);
  qint32 flags = 0;
  GetCommandState(kQueryMacro, key, flags, nullptr);
  if (!(flags & kCommandStateMacroEnabled)) return false;

  ObjectRef hostProject;
  try {
    hostProject = qx::com::toObjectRef(qx::com::call(qx::com::get(containerHost(), "VBProjects"), "Item", {project}));
  } catch (const ComError&) {
    return false;
  }
  if (hostProject.isNothing()) return false;

  ProgramState& s = state();
  QString message =
      s.g_bRunningAnalytic
          ? LocalString(kStringAnalyticFailed) + kCrLf + project + u'.' + module + u'.' + procedure
          : LocalString(kStringFailed) + kCrLf + LocalString(kStringFailedProject) + project + kCrLf +
                LocalString(kStringFailedModule) + module + kCrLf + LocalString(kStringFailedProcedure) + procedure +
                kCrLf + LocalString(kStringFailedEnd);

  if (!argument) {
    if (bRunMacroProc(hostProject, module, procedure, false, nullptr)) return true;
    heatMapLog(errorLine());
    if (s.g_bRunningAnalytic)
      s.g_sHMErrText = LocalString(kStringAnalyticRunText);
    else
      ShowMessage(message, kMessageCritical, kVba);
    return false;
  }

  heatMapLog(QStringLiteral("Going to else where there is argument"));
  if (bRunMacroProc(hostProject, module, procedure, false, argument)) return true;
  bool converted = false;
  try {
    const QString text = qx::vb::CStr(*argument);
    message += kCrLf + LocalString(kStringFailedArgument) + text;
    converted = true;
  } catch (const ComError&) {
  }
  if (!converted) {
    heatMapLog(errorLine());
    if (s.g_bRunningAnalytic) {
      message += kCrLf + LocalString(kStringAnalyticHint);
      s.g_sHMErrText = LocalString(kStringAnalyticRunText);
    } else {
      message += kCrLf + LocalString(kStringFailedHint);
    }
  }
  ShowMessage(message, kMessageCritical, kVba);
  return false;
}

}  // namespace qx::main::macros
