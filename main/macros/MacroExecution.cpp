#include "main/macros/MacroExecution.h"

#include "main/commands/ToolStates.h"
#include "main/infrastructure/EncyLockCheck.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Statline.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/macros/ExternalProjects.h"
#include "main/macros/MacroInterrupts.h"
#include "main/macros/MacroProject.h"
#include "main/macros/MacroState.h"
#include "main/macros/MacroTools.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/VbError.h"
#include "platform/vba/Errors.h"
#include "platform/vba/Host.h"
#include "platform/vba/MacroEditor.h"
#include "platform/vba/MacrosDialog.h"
#include "platform/win/MessageBox.h"

#include <QHash>
#include <QStringBuilder>

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>
#include <utility>

namespace qx::main::macros {

namespace {

using qx::com::ComError;
using qx::com::ObjectRef;
using qx::com::SafeArray;

constexpr qint32 kMaxArguments = 20;

constexpr qint32 kStringFailed = 39;
constexpr qint32 kStringFailedProject = 40;
constexpr qint32 kStringFailedModule = 41;
constexpr qint32 kStringFailedProcedure = 42;
constexpr qint32 kStringFailedEnd = 43;
constexpr qint32 kStringRunTimeError = 45;
constexpr qint32 kStringCompileError = 46;
constexpr qint32 kStringOpenEditorAtLine = 47;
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
constexpr qint32 kStringDialogFailed = 37;
constexpr qint32 kStringDialogFailedDetail = 38;
constexpr qint32 kStringNoVisibleProject = 407;
constexpr qint32 kStringMacrosCaption = 410;
constexpr qint32 kStringStoppedByUser = 419;
constexpr qint32 kStringStoppedAt = 423;
constexpr qint32 kStringRunningStatus = 424;
constexpr qint32 kStatusMessagePanel = 1;

const QString kCrLf = QStringLiteral("\r\n");
const QString kVba = QStringLiteral("VBA");

// Appends a whole number in decimal, without a string of its own.
void appendNumber(QString& text, qint64 n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  text += QLatin1StringView(digits, end - digits);
}

void heatMapLog(const QString& text) {
  try {
    mainWindowCalls().WriteHeatMapLog(text);
  } catch (const ComError&) {
  }
}

QString errorLine() {
  return QStringLiteral("There was an error ") +
         (macroState().gHMManagerLoaded ? QStringLiteral("True") : QStringLiteral("False"));
}

// True when the host project has the module and the module the procedure. The macro host's
// own projects are asked directly; any other project object by name.
bool hasProcedure(const ObjectRef& project, const QString& module, const QString& procedure) {
  if (auto* p = qobject_cast<qx::vba::VBProject*>(project.get())) {
    const qx::vba::ProjectItem* item = p->item(module);
    if (!item) return false;
    for (const auto& proc : item->procedures())
      if (proc->Name().compare(procedure, Qt::CaseInsensitive) == 0) return true;
    return false;
  }
  try {
    const ObjectRef item = qx::com::toObjectRef(qx::com::call(qx::com::get(project, "ProjectItems"), "Item", {module}));
    if (item.isNothing()) return false;
    const ObjectRef proc = qx::com::toObjectRef(qx::com::call(qx::com::get(item, "Procedures"), "Item", {procedure}));
    return !proc.isNothing();
  } catch (const ComError&) {
    return false;
  }
}

// The host's project of that name; Nothing when the lookup fails.
ObjectRef hostProject(const QString& name) {
  try {
    const ObjectRef host = containerHost();
    if (auto* h = qobject_cast<qx::vba::Host*>(host.get())) return ObjectRef(h->projects()->find(name));
    return qx::com::toObjectRef(qx::com::call(qx::com::get(host, "VBProjects"), "Item", {name}));
  } catch (const ComError&) {
    return ObjectRef();
  }
}

// A run's argument array: the elements of its first dimension are the result slot and then the
// arguments (only the first dimension is used: its elements are those with the other indexes
// at their lower bounds, which come first in the flat storage). The procedure gets copies of
// the arguments; after a call without error its value goes to the slot and each argument back
// to its element, as far as the array has elements. The array's values as they were before
// are kept for the log text: ", " and the text of each element. The text of a value that needs
// VB's CStr (which may call an object's default member) is made once, before the call; texts
// and whole numbers are written out only for a line that is written.
class ArgumentArray {
 public:
  // Raises type mismatch for an array without dimensions, CStr's error for an element without
  // a text and 8209 for a wrong count, in that order.
  explicit ArgumentArray(SafeArray& caller) : caller_(caller), before_(caller.values) {
    if (caller.dimensions() < 1) qx::com::raiseError(qx::com::TypeMismatch);
    lower_ = caller.lbound(1);
    upper_ = caller.ubound(1);
    QString line = QStringLiteral("Constructing arguments ");
    appendNumber(line, lower_);
    line += u" BY ";
    appendNumber(line, upper_);
    heatMapLog(line);
    for (int i = lower_; i <= upper_; ++i) {
      const QVariant* e = before(i);
      if (e && !hasDirectText(*e)) converted_.insert(i - lower_, qx::vb::CStr(*e));
    }
    count_ = upper_ - lower_;
    if (count_ < 0 || count_ > kMaxArguments)
      RaiseError(QXERR_TOOMANYARGUMENTS, QStringLiteral("QXUI.ExecuteMacroEx"),
                 LocalString(kStringTooManyArguments) + kCrLf + LocalString(kStringTooManyArgumentsDetail));
    arguments_.reserve(count_);
    for (int k = 1; k <= count_; ++k) {
      const QVariant* e = before(lower_ + k);
      arguments_ << (e ? *e : QVariant());
    }
  }

  QVariantList& arguments() { return arguments_; }

  // The procedure's value and the arguments into the caller's array: its values are replaced
  // by a list of the new ones and those the procedure did not get.
  void copyBack(QVariant result) {
    const qsizetype size = before_.size();
    if (size == 0) return;
    const qsizetype back = std::min({qsizetype(count_), arguments_.size(), size - 1});
    QVariantList next;
    next.reserve(size);
    next.emplace_back(std::move(result));
    for (qsizetype k = 0; k < back; ++k) next.emplace_back(std::move(arguments_[k]));
    for (qsizetype k = back + 1; k < size; ++k) next.append(before_.at(k));
    caller_.values = std::move(next);
  }

  QString text() const {
    QString text;
    text.reserve(8 * (qsizetype(upper_) - lower_ + 1));
    for (int i = lower_; i <= upper_; ++i) {
      text += u", ";
      if (const auto c = converted_.constFind(i - lower_); c != converted_.cend())
        text += *c;
      else if (const QVariant* e = before(i))
        appendDirectText(text, *e);
    }
    return text;
  }

 private:
  // Empty (no text), texts and whole numbers.
  static bool hasDirectText(const QVariant& v) {
    const int type = v.typeId();
    return !v.isValid() || type == QMetaType::QString || type == QMetaType::Int || type == QMetaType::LongLong;
  }

  static void appendDirectText(QString& text, const QVariant& v) {
    switch (v.typeId()) {
      case QMetaType::UnknownType: return;
      case QMetaType::QString: text += *static_cast<const QString*>(v.constData()); return;
      case QMetaType::Int: appendNumber(text, *static_cast<const int*>(v.constData())); return;
      default: appendNumber(text, *static_cast<const qlonglong*>(v.constData()));
    }
  }

  // The element as it was before the call; none where the array lacks it.
  const QVariant* before(int index) const {
    const int offset = index - lower_;
    return offset >= 0 && index <= upper_ && offset < before_.size() ? &before_.at(offset) : nullptr;
  }

  SafeArray& caller_;
  const QVariantList before_;  // shares the caller's values until the copy-back replaces them
  int lower_ = 0, upper_ = -1, count_ = 0;
  QVariantList arguments_;
  QHash<int, QString> converted_;  // by offset from the lower bound
};

// The call of the procedure with the argument Variant, by reference; `array` holds the
// argument array of the run (none for no argument or a scalar). `invoke` (QVariantList& ->
// QVariant) calls the procedure with the arguments, each by reference (what the procedure
// leaves in them lands in the list), and gives its value. Raises what the call raises; a wrong
// count raises 8209 before anything is called.
template <typename Invoke>
void callProcedure(const Invoke& invoke, QVariant* argument, std::optional<ArgumentArray>& array) {
  if (!argument) {
    QVariantList none;
    invoke(none);
    return;
  }
  if (!qx::com::isArray(*argument)) {
    QVariantList one{*argument};
    invoke(one);
    *argument = std::move(one[0]);
    return;
  }
  // The caller's array itself: what the procedure leaves lands in it.
  array.emplace(*static_cast<SafeArray*>(argument->data()));
  QVariant result = invoke(array->arguments());
  array->copyBack(std::move(result));
}

// What ended a run in an error, for its report.
struct RunFailure {
  int number = 0;
  QString text;           // where and what: "Module.Procedure, line 2: 11: Division by zero"
  QString where;          // "Module.Procedure, line 2" for an error of the macro's code
  QString compileModule;  // the project did not compile: the module and line to show
  int compileLine = 0;
  bool ended = false;          // ended from outside (MacroInterrupts.h): logged, not shown
  bool stoppedByUser = false;  // the user's break (Ctrl+Break, Escape, the editor's Stop)
};

// Where: "Module.Procedure, line 2" for an error of the macro's code, empty for one of the call.
QString failureWhere(const ComError& e) {
  if (const auto* located = dynamic_cast<const qx::vba::ScriptError*>(&e))
    return QStringLiteral("%1.%2, line %3").arg(located->module(), located->procedure()).arg(located->line());
  return QString();
}

// Where and what: "Module.Procedure, line 2: 11: Division by zero" for an error of the macro's
// code, "number: description" for one of the call itself.
QString failureText(const ComError& e) {
  const QString what = QStringLiteral("%1: %2").arg(e.number()).arg(e.description());
  const QString where = failureWhere(e);
  return where.isEmpty() ? what : where + QStringLiteral(": ") + what;
}

// The status line says which macro runs while it runs (the innermost of nested runs), and
// "Ready" again once the outermost has returned.
class RunningStatus {
 public:
  explicit RunningStatus(const QString& macro) {
    names().append(macro);
    show();
  }
  ~RunningStatus() {
    names().removeLast();
    show();
  }
  RunningStatus(const RunningStatus&) = delete;
  RunningStatus& operator=(const RunningStatus&) = delete;

 private:
  static QStringList& names() {
    static QStringList list;
    return list;
  }
  static void show() {
    // A run without a main window has nothing to say it on: the text is not made.
    if (!HasStatusBar()) return;
    try {
      SetStatusPanelText(kStatusMessagePanel, names().isEmpty() ? QString()
                                                                : FormatLocalString(LocalString(kStringRunningStatus),
                                                                                    {names().constLast()}));
    } catch (const ComError&) {
      // No main window (a run without user interface): nothing to say it on.
    }
  }
};

// The run of either kind of project: the lock count remembered and verified, the run logged;
// True when the call raised nothing. The too-many-arguments error passes on after the check;
// any other error is noted in `failure`. `guard` (-> bool) says whether the run is skipped.
template <typename Guard, typename Invoke>
bool runProcedure(const QString& kind, const QString& projectName, const QString& module, const QString& procedure,
                  QVariant* argument, const Guard& guard, const Invoke& invoke, std::optional<RunFailure>& failure) {
  const qint32 lockCount = RecordEncyLockCount();
  heatMapLog(u"In Procedure " %
             (kind == QLatin1String("VB") ? QLatin1StringView("bRunMacroProc2") : QLatin1StringView("bRunMacroProc")) %
             u" for Macro ==" % module % u'.' % procedure);
  bool result = false;
  std::optional<ComError> tooMany;
  try {
    if (guard()) {
      result = true;
    } else {
      std::optional<ArgumentArray> array;
      callProcedure(invoke, argument, array);
      result = true;
      WriteLog([&]() -> QString {
        return kind % u" - Executed : " % projectName % u',' % module % u',' % procedure %
               (!argument ? QStringLiteral(", No Argument") : array ? array->text() : QString());
      });
    }
  } catch (const ComError& e) {
    if (e.number() == MemberErrorNumber(QXERR_TOOMANYARGUMENTS))
      tooMany = e;
    else
      failure = RunFailure{e.number(), failureText(e), failureWhere(e)};
  }
  // What ran, for the lock-count check (which looks at it only when it is on).
  VerifyEncyLockCount(startupSettings().gCheckEncyLocks
                          ? QString(kind % u" - " % projectName % u'.' % module % u'.' % procedure)
                          : QString(),
                      lockCount);
  if (tooMany) throw *tooMany;
  return result;
}

// The failed run's line in the main log.
void logFailure(const QString& kind, const QString& projectName, const QString& module, const QString& procedure,
                const RunFailure& failure) {
  WriteLog(kind %
           (failure.stoppedByUser ? QLatin1StringView(" - Stopped by the user : ") : QLatin1StringView(" - Failed : ")) %
           projectName % u',' % module % u',' % procedure % u": " % failure.text %
           (failure.ended ? QLatin1StringView(" (ended from outside)") : QLatin1StringView()));
}

bool runHostProcedure(const ObjectRef& project, const QString& module, const QString& procedure, bool startup,
                      QVariant* argument, std::optional<RunFailure>& failure);
bool runOutsideProcedure(const QString& project, const QString& module, const QString& procedure,
                         QVariant* argument, std::optional<RunFailure>& failure);
// Runs the procedure of a host project (or, external, of an add-in) and reports a failure to
// the user as a macro's failure.
bool runAndReport(const QString& project, const QString& module, const QString& procedure, bool external,
                  const ObjectRef& host, QVariant* argument);

// Shows the macro editor at the module and line of the project's compile error.
void openEditorAt(const ObjectRef& project, const QString& module, int line) {
  auto* own = qobject_cast<qx::vba::VBProject*>(project.get());
  if (!own || !own->host()) return;
  own->host()->ShowEditor();
  if (qx::vba::ProjectItem* item = own->item(module)) own->host()->editor()->openModule(item, line);
}

}  // namespace

bool bRunMacroProc(const ObjectRef& project, const QString& module, const QString& procedure, bool startup,
                   QVariant* argument) {
  std::optional<RunFailure> failure;
  return runHostProcedure(project, module, procedure, startup, argument, failure);
}

bool bRunMacroProc2(const QString& project, const QString& module, const QString& procedure, bool /*startup*/,
                    QVariant* argument) {
  std::optional<RunFailure> failure;
  return runOutsideProcedure(project, module, procedure, argument, failure);
}

namespace {

bool runHostProcedure(const ObjectRef& project, const QString& module, const QString& procedure, bool startup,
                      QVariant* argument, std::optional<RunFailure>& failure) {
  auto* own = qobject_cast<qx::vba::VBProject*>(project.get());
  const QString projectName = own ? own->Name() : qx::com::get(project, "Name").toString();
  const bool hidden = (own ? own->Flags() : qx::vb::CLng(qx::com::get(project, "Flags"))) & 1;
  // The procedure check; a hidden project's contents are not listed, so its run is tried as it
  // stands and its result is that of the call.
  if (!hidden && !hasProcedure(project, module, procedure)) {
    // A module whose text does not compile has no procedures read: the compiler's fault is the
    // failure to report, not a missing procedure.
    const qx::vba::ProjectItem* item = own ? own->item(module) : nullptr;
    if (!item || item->errorLine() <= 0) return false;
    failure = RunFailure{qx::vba::CompileFailed};
    failure->compileModule = item->Name();
    failure->compileLine = item->errorLine();
    failure->text = QStringLiteral("%1, line %2: %3").arg(item->Name()).arg(item->errorLine()).arg(item->errorText());
    logFailure(kVba, projectName, module, procedure, *failure);
    return false;
  }

  // The start-up guard: True (the run skipped) when the auto macros are blocked or the user
  // does not want this one.
  auto guard = [&]() -> bool {
    if (!startup || module != LocalString(kStringStartupModule) || procedure != LocalString(kStringStartupProcedure))
      return false;
    HostContainer* c = hostContainer();
    if (c && c->bBlockAutoMacros) return true;
    const bool allowed = c && (hidden ? c->bRunPermanentAutoMacros : c->bRunTemporaryAutoMacros);
    return !allowed && ShowMessageForced(LocalString(kStringStartupQuestion) + kCrLf + projectName,
                                         qx::win::vbYesNo | qx::win::vbExclamation, kVba) == qx::win::vbNo;
  };
  std::optional<MacroRun> run;
  if (own) run.emplace(own);
  qx::vba::Host* host = own ? own->host() : nullptr;
  const quint64 userStops = host ? host->userStops() : 0;
  auto invoke = [&](QVariantList& arguments) -> QVariant {
    QVariant array = arguments.isEmpty() ? QVariant() : QVariant::fromValue(SafeArray(std::move(arguments), 0));
    QVariant result;
    if (own)
      own->Run(module, procedure, array, result);
    else
      qx::com::call(project, "Run", {module, procedure, qx::com::byRef(array), qx::com::byRef(result)});
    // A run ended from outside did not finish, even when its handlers let it return.
    if (run && run->ended()) qx::vb::raiseVbError(18);
    if (qx::com::isArray(array)) arguments = std::move(static_cast<SafeArray*>(array.data())->values);
    return result;
  };
  const bool ran = runProcedure(kVba, projectName, module, procedure, argument, guard, invoke, failure);
  if (failure) {
    failure->ended = run && run->ended();
    constexpr int kInterrupted = 18;
    failure->stoppedByUser =
        !failure->ended && failure->number == kInterrupted && host && host->userStops() != userStops;
    if (own && failure->number == qx::vba::CompileFailed && own->CompileErrorLine() > 0) {
      failure->compileModule = own->CompileErrorModule();
      failure->compileLine = own->CompileErrorLine();
      failure->text = QStringLiteral("%1, line %2: %3")
                          .arg(failure->compileModule)
                          .arg(failure->compileLine)
                          .arg(own->CompileErrorText());
    }
    logFailure(kVba, projectName, module, procedure, *failure);
  }
  return ran;
}

bool runOutsideProcedure(const QString& project, const QString& module, const QString& procedure,
                         QVariant* argument, std::optional<RunFailure>& failure) {
  ObjectRef object;
  try {
    object = ExternalProject(project);
  } catch (const ComError&) {
  }
  if (object.isNothing()) return false;
  // The project may hand out another object for the module's procedures.
  ObjectRef receiver = object;
  try {
    QVariant name = module;
    const ObjectRef other = qx::com::toObjectRef(qx::com::call(object, "GetInterface", {qx::com::byRef(name)}));
    if (!other.isNothing()) receiver = other;
  } catch (const ComError&) {
  }
  auto invoke = [&](QVariantList& arguments) -> QVariant { return qx::com::call(receiver, procedure, arguments); };
  const QString kind = QStringLiteral("VB");
  const bool ran = runProcedure(kind, project, module, procedure, argument, [] { return false; }, invoke, failure);
  if (failure) logFailure(kind, project, module, procedure, *failure);
  return ran;
}

}  // namespace

bool ExecuteMacro(const QString& toolName, QVariant* argument) {
  QString project, module, procedure, unused, key;
  ParseMacroToolName(toolName, project, module, procedure, unused, key);
  qint32 flags = 0;
  GetCommandState(kQueryMacro, key, flags, nullptr);
  if (!(flags & kCommandStateMacroEnabled)) return false;

  const bool external = IsStandardAddInProject(project);
  ObjectRef host;
  if (!external) {
    host = hostProject(project);
    if (host.isNothing()) return false;
  }
  return runAndReport(project, module, procedure, external, host, argument);
}

namespace {

bool runAndReport(const QString& project, const QString& module, const QString& procedure, bool external,
                  const ObjectRef& host, QVariant* argument) {
  const QString title = external ? QStringLiteral("VB") : kVba;
  std::optional<RunFailure> failure;
  auto run = [&](QVariant* a) {
    const RunningStatus status(project % u'.' % module % u'.' % procedure);
    return external ? runOutsideProcedure(project, module, procedure, a, failure)
                    : runHostProcedure(host, module, procedure, false, a, failure);
  };

  MacroState& s = macroState();
  // The failure message as it reads before the run (made only when the run fails); an error the
  // run raised takes the place of the hint that the procedure may be missing.
  const bool analytic = s.g_bRunningAnalytic;
  auto errorText = [&] {
    return LocalString(failure->compileLine > 0 ? kStringCompileError : kStringRunTimeError) + failure->text;
  };
  auto failureMessage = [&] {
    if (failure && failure->stoppedByUser && !analytic)
      return LocalString(kStringStoppedByUser) + kCrLf + LocalString(kStringFailedProject) + project + kCrLf +
             LocalString(kStringFailedModule) + module + kCrLf + LocalString(kStringFailedProcedure) + procedure +
             (failure->where.isEmpty() ? QString() : kCrLf + LocalString(kStringStoppedAt) + failure->where);
    return analytic ? LocalString(kStringAnalyticFailed) + kCrLf + project + u'.' + module + u'.' + procedure +
                          (failure ? kCrLf + errorText() : QString())
                    : LocalString(kStringFailed) + kCrLf + LocalString(kStringFailedProject) + project + kCrLf +
                          LocalString(kStringFailedModule) + module + kCrLf + LocalString(kStringFailedProcedure) +
                          procedure + kCrLf + (failure ? errorText() : LocalString(kStringFailedEnd));
  };
  // A run made for an automation client reports to that client, never on the user's screen:
  // the log keeps the message, and an error of the macro goes back to the client as an error
  // with its number, the macro as source and where and what as description.
  const QString client = CurrentMacroCaller();
  // Shows the message; for a compile error it offers the editor at the fault's line.
  auto report = [&](QString message) {
    if (!client.isEmpty()) {
      WriteLog(QStringLiteral("Macro run for the client %1 failed: ").arg(client) +
               QString(message).replace(kCrLf, QStringLiteral(" ")));
      if (failure) throw ComError(failure->number, failure->text, project % u'.' % module % u'.' % procedure);
      return;
    }
    if (failure && failure->stoppedByUser) {
      ShowMessage(message, qx::win::vbInformation, title);
      return;
    }
    if (!failure || failure->compileLine <= 0 || external) {
      ShowMessage(message, qx::win::vbCritical, title);
      return;
    }
    message += kCrLf + LocalString(kStringOpenEditorAtLine);
    if (ShowMessage(message, qx::win::vbYesNo | qx::win::vbCritical, title) == qx::win::vbYes)
      openEditorAt(host, failure->compileModule, failure->compileLine);
  };

  if (!argument) {
    if (run(nullptr)) return true;
    heatMapLog(errorLine());
    if (failure && failure->ended) return false;  // logged: nobody waits for the report
    if (s.g_bRunningAnalytic)
      s.g_sHMErrText = LocalString(kStringAnalyticRunText);
    else
      report(failureMessage());
    return false;
  }

  heatMapLog(QStringLiteral("Going to else where there is argument"));
  if (run(argument)) return true;
  if (failure && failure->ended) return false;
  QString message = failureMessage();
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
  report(message);
  return false;
}

}  // namespace

qint32 ValidateMacro(const QString& toolName) {
  try {
    QString project, module, procedure, unused, key;
    ParseMacroToolName(toolName, project, module, procedure, unused, key);
    if (project.isEmpty() || module.isEmpty() || procedure.isEmpty()) return QXUI_VLDMAC_BADNAME;
    const bool external = IsExternalProject(project);
    ObjectRef host;
    if (!external) {
      host = hostProject(project);
      if (host.isNothing()) return QXUI_VLDMAC_MISSINGPROJECT;
    }
    qint32 flags = 0;
    GetCommandState(kQueryMacro, key, flags, nullptr);
    if (!(flags & kCommandStateMacroEnabled)) return QXUI_VLDMAC_NOPERMISSION;
    if (external) return QXUI_VLDMAC_VALID;
    ObjectRef item;
    try {
      item = qx::com::toObjectRef(qx::com::call(qx::com::get(host, "ProjectItems"), "Item", {module}));
    } catch (const ComError&) {
    }
    if (item.isNothing()) return QXUI_VLDMAC_MISSINGMODULE;
    // Hidden projects pass without the procedure check.
    if (qx::vb::CLng(qx::com::get(host, "Flags")) & 1) return QXUI_VLDMAC_VALID;
    ObjectRef proc;
    try {
      proc = qx::com::toObjectRef(qx::com::call(qx::com::get(item, "Procedures"), "Item", {procedure}));
    } catch (const ComError&) {
    }
    return proc.isNothing() ? QXUI_VLDMAC_MISSINGMACRO : QXUI_VLDMAC_VALID;
  } catch (const std::exception&) {
    return QXUI_VLDMAC_UNKNOWNERROR;
  }
}

QString ValidationText(qint32 code) {
  switch (code) {
    case QXUI_VLDMAC_VALID: return QStringLiteral("Ok");
    case QXUI_VLDMAC_MISSINGPROJECT: return QStringLiteral("No project of that name exists");
    case QXUI_VLDMAC_MISSINGMODULE: return QStringLiteral("No module of that name exists");
    case QXUI_VLDMAC_MISSINGMACRO: return QStringLiteral("No procedure of that name exists");
    case QXUI_VLDMAC_BADCOMPILE: return QStringLiteral("Unable to compile the project");
    case QXUI_VLDMAC_NOPERMISSION: return QStringLiteral("No permission to execute that macro exists");
    case QXUI_VLDMAC_BADNAME: return QStringLiteral("The string passed in is incorrectly formatted");
    default: return QStringLiteral("There was an unknown error");
  }
}

bool ExecuteVBAMacroCommand2(const QString& name, const QVariant* argument, bool messages) {
  const QString logPrefix = QStringLiteral("ExecuteVBAMacroCommand2: ");
  QString text;
  try {
    if (argument) text = qx::vb::CStr(*argument);
  } catch (const ComError&) {
  }
  WriteLog(text.isEmpty() ? logPrefix + name + QStringLiteral("()")
                          : logPrefix + name + QStringLiteral("(\"") + text + QStringLiteral("\")"));
  const QString toolName = QStringLiteral("MAC_") + name;
  qint32 code = QXUI_VLDMAC_MISSINGPROJECT;
  try {
    code = macroHost().ValidateMacro(toolName);
  } catch (const std::exception&) {
  }
  MacroState& s = macroState();
  s.g_sHMErrText = ValidationText(code);
  WriteLog(QStringLiteral("ValidateMacro returned %1: ").arg(code) + s.g_sHMErrText);
  if (code != QXUI_VLDMAC_VALID) {
    s.g_sHMErrText = LocalString(kStringAnalyticFailed) + kCrLf + name + kCrLf + s.g_sHMErrText;
    if (messages) ShowMessage(s.g_sHMErrText, 0, QString());
    return false;
  }
  bool ran = false;
  try {
    QVariant value = text;
    ran = macroHost().ExecuteMacro(toolName, text.isEmpty() ? nullptr : &value);
  } catch (const std::exception&) {
    // The runner has told the user what went wrong.
  }
  WriteLog(QStringLiteral("ExecuteMacro returned %1").arg(ran ? 0 : -1));
  return ran;
}

bool AnyVisibleMacroProject() {
  try {
    for (const qx::com::Ptr<qx::vba::VBProject>& project : vbaHost().projectList())
      if (!(project->Flags() & 1)) return true;
  } catch (const ComError&) {
  }
  return false;
}

void ShowMacrosDialog() {
  if (!AnyVisibleMacroProject()) {
    ShowMessage(LocalString(kStringNoVisibleProject), qx::win::vbInformation, QString());
    return;
  }
  try {
    qx::vba::Host& host = vbaHost();
    const ObjectRef made = host.MacrosDialog();
    auto* dialog = qobject_cast<qx::vba::MacrosDialogObject*>(made.get());
    // The standard modules and those of kind 3 of every project the user may see.
    const QVariant kinds = QVariant::fromValue(SafeArray(QVariantList{0, 3}, 0));
    for (const qx::com::Ptr<qx::vba::VBProject>& project : host.projectList())
      if (!(project->Flags() & 1)) dialog->AddProject(ObjectRef(project), kinds);
    dialog->setCaption(LocalString(kStringMacrosCaption));
    // The chosen macro runs on the program's road, so that its failure is reported as a
    // macro's failure, not as the dialog's.
    qx::vba::VBProject* project = nullptr;
    const QString chosen = dialog->choose(project);
    if (chosen.isEmpty() || !project) return;
    runAndReport(project->Name(), chosen.section(u'.', 1, 1), chosen.section(u'.', 2, 2), false, ObjectRef(project),
                 nullptr);
  } catch (const ComError&) {
    ShowMessage(LocalString(kStringDialogFailed) + kCrLf + LocalString(kStringDialogFailedDetail), qx::win::vbInformation,
                kVba);
  }
}

void RunProjectStartupMacro(MacroProject& project) {
  if (!project.ProjectIsActive()) return;
  bRunMacroProc(project.TheProjectReference(), LocalString(kStringStartupModule), LocalString(kStringStartupProcedure),
                true, nullptr);
}

}  // namespace qx::main::macros
