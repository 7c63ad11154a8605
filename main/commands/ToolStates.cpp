#include "main/commands/ToolStates.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/BrowserCommands.h"
#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/WorkspaceToolCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QHash>
#include <QMap>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace qx::main {
namespace {

// What GetCommandState answers in the reduced shell (no caller reads it).
constexpr qint32 kReducedCommandState = 15;

// What a ToolStateWalk keeps, each part filled when first needed.
struct WalkAnswers {
  // The tools whose outside component is missing: a few, compared in turn. A tool of the main
  // window's collection is told by the object (its name is not read), any other by its name.
  struct Missing {
    QString toolName, component;
    qx::com::Ptr<QXToolbarTool> mainTool;  // the main window's tool of that name, if any
    std::optional<QString> reason;          // MissingComponentReason, once asked
  };
  std::shared_ptr<std::vector<Missing>> missing;  // kept from walk to walk (missingEntryOf)
  QXToolbar* missingToolbar = nullptr;  // the main window's toolbar when they were worked out
  std::optional<QString> notNow, notBuilt;
  std::optional<bool> readOnlyRules;  // workspaces on and enabled for the encyclopedia
  // The commands asked for the walk at once and the engine's answers, by position, kept as the
  // engine's lists: the walk reads only the few it needs of them.
  QList<qint32> commands, states, results;
  QStringList reasons;
  qsizetype current = -1;              // the position the walk reads now (useAnswer)
  QHash<qint32, qsizetype> positions;  // command -> position, made at the first look elsewhere
};
std::optional<WalkAnswers> walk;

// The position of the engine's answer the walk holds for the command; -1 when it asked nothing
// about it.
qsizetype walkAnswer(qint32 command) {
  if (!walk || walk->commands.isEmpty()) return -1;
  const qsizetype n = walk->commands.size();
  if (walk->current >= 0 && walk->current < n && walk->commands.at(walk->current) == command) return walk->current;
  if (walk->positions.isEmpty()) {
    walk->positions.reserve(n);
    for (qsizetype i = 0; i < n; ++i) walk->positions.insert(walk->commands.at(i), i);
  }
  const auto it = walk->positions.constFind(command);
  return it == walk->positions.cend() ? -1 : *it;
}

// The commands of the macro host: asked of the engine only while the host runs.
bool isMacroHostCommand(const QString& key) {
  return key == u"10000" || key == u"10002" || key == u"10003";
}

bool macroHostRunning() {
  return mainWindowCalls().MacroHostPresent() && !commandLineOptions().gNoVBA;
}

// Why the engine has its command of that number off now: "" when it is on, not the engine's, or
// the engine gives no reason.
QString engineOffReasonOf(qint32 command) {
  if (const qsizetype known = walkAnswer(command); known >= 0) return walk->reasons.at(known);
  QVariantList args{command, QString()};
  try {
    qx::com::call(state().gServicesEngine, "QueryCommandOffReason", args);
  } catch (const qx::com::ComError&) {
    return {};  // an engine without the member: the shell's own word stands
  }
  return args.value(1).toString();
}

// Why the engine has the tool's command off now: "" when the tool's click does not end in the
// engine, or the engine gives no reason.
QString EngineOffReason(QXToolbarTool* tool) {
  if (reducedShell()) return {};
  qint32 command = mainToolbarCalls().EngineCommandOfTool(tool);
  // A tool the shell carries out under its own number (a component's, a routine's) may still
  // follow the engine's rule for that number: the engine says why, or nothing.
  if (command <= 0 && tool->name() == QStringLiteral("QXIDM_") + QString::number(tool->toolID())) command = tool->toolID();
  if (command <= 0 || command != tool->toolID()) return {};
  return engineOffReasonOf(command);
}

// The answer for enabling and checking: the macro host's commands count as neither shown nor
// enabled while the host is not running. why (when given) receives why it is off.
qint32 stateForEnabling(QXToolbarTool* tool, QString* why = nullptr) {
  const QString key = ToolQueryKey(tool);
  qint32 answer = 0;
  qint32 result = 0;
  if (!isMacroHostCommand(key) || macroHostRunning()) result = GetCommandState(kQueryCommand, key, answer, tool);
  if (why && !(answer & kCommandStateEnabled)) *why = ToolOffReason(tool, result);
  return answer;
}

bool has(qint32 value, qint32 bits) { return (value & bits) == bits; }

// The walk's entry of the tool's missing component; null when its component is not missing.
WalkAnswers::Missing* missingEntryOf(QXToolbarTool* tool) {
  if (!walk->missing) {
    // The list with each name's main tool is kept from walk to walk while the answer it was made
    // from is the same (MissingComponents gives its kept answer again: the same data) and the
    // main collection stays as it was (its generation): the tools looked up by name still hold,
    // and so do the reasons asked of them.
    struct Kept {
      QMap<QString, QString> from;
      QXToolbar* toolbar = nullptr;
      quint64 generation = 0;
      std::shared_ptr<std::vector<WalkAnswers::Missing>> list;
    };
    static Kept kept;
    const QMap<QString, QString> missing = mainToolbarCalls().MissingComponents();
    QXToolbar* toolbar = MainToolbar();
    const quint64 generation = toolbar ? toolbar->Tools()->mainGeneration() : 0;
    if (!kept.list || !toolbar || generation == 0 || kept.toolbar != toolbar || kept.generation != generation ||
        !missing.isSharedWith(kept.from) || missing.isEmpty() != kept.from.isEmpty()) {
      auto list = std::make_shared<std::vector<WalkAnswers::Missing>>();
      for (auto it = missing.cbegin(); it != missing.cend(); ++it)
        list->push_back({it.key(), it.value(), MainTool(it.key()), std::nullopt});
      kept = {missing, toolbar, generation, std::move(list)};
    }
    walk->missing = kept.list;
    walk->missingToolbar = toolbar;
  }
  if (walk->missing->empty()) return nullptr;
  if (tool->isMain() && walk->missingToolbar && tool->toolbar() == walk->missingToolbar) {
    // The main collection holds one tool per name: the same name is the same object.
    for (auto& m : *walk->missing)
      if (m.mainTool.get() == tool) return &m;
    return nullptr;
  }
  const QString name = tool->name();
  for (auto& m : *walk->missing)
    if (m.toolName == name) return &m;
  return nullptr;
}

QString offReasonText(qint32 result) {
  try {
    return LocalString(result == kEngineNotAvailable ? kStringCommandNotBuilt : kStringCommandNotNow);
  } catch (const qx::com::ComError&) {
    return {};  // without the string table the tool is only disabled
  }
}

}  // namespace

QXToolbar* MainToolbar() { return mainToolbarCalls().MainToolbar(); }

qx::com::Ptr<QXToolbarTool> MainTool(const QString& name) {
  QXToolbar* atb = MainToolbar();
  if (!atb) return {};
  try {
    return atb->Tools()->item(name);
  } catch (const qx::com::ComError&) {
    return {};
  }
}

namespace {

// A command asked by its key only (no number known to the caller).
constexpr qint32 kNoNumber = std::numeric_limits<qint32>::min();

// The engine's own answer for a command: the walk's, when it asked the engine about that number
// together with the others (kind 0 only), else QueryCommandState's. number is the key's value
// when the caller knows it (the key may then be empty), else kNoNumber.
qint32 askEngine(qint32 kind, const QString& text, qint32 number, qint32& flags) {
  if (kind == kQueryCommand && walk && !walk->commands.isEmpty()) {
    bool isNumber = number != kNoNumber;
    const qint32 command = isNumber ? number : text.trimmed().toInt(&isNumber);
    if (const qsizetype known = isNumber ? walkAnswer(command) : -1; known >= 0) {
      flags = walk->states.at(known) & ~kCommandStateChecked;
      return walk->results.at(known);
    }
  }
  QVariantList args{kind, text.isEmpty() && number != kNoNumber ? QString::number(number) : text, flags};
  const qint32 result = qx::com::call(state().gServicesEngine, "QueryCommandState", args).toInt();
  flags = args.value(2).toInt();
  return result;
}

// Whether the read-only rules of workspaces apply: asked once per walk.
bool readOnlyRulesApply() {
  if (walk && walk->readOnlyRules) return *walk->readOnlyRules;
  const bool apply = commandHandlers().IsWorkspaceEnabled() && commandLineOptions().gWorkspacesOn;
  if (walk) walk->readOnlyRules = apply;
  return apply;
}

// Whether the tool's outside component is missing (in a walk, from the walk's list of them).
bool componentMissing(QXToolbarTool* tool) {
  if (!walk) return !mainToolbarCalls().MissingComponentOfTool(tool).isEmpty();
  const WalkAnswers::Missing* m = missingEntryOf(tool);
  return m && !m->component.isEmpty();
}

// The shell's word on the engine's answer about a tool of its own, asked under number: off when
// its click ends in the engine, which does not carry it out, or in an outside component that is
// not installed; the engine's word does not concern the shell's own. (A tool that hands another
// number to the engine, a draw tool's, is not judged by this one.) browserOff: the tool's number
// is a browser command the browser does not carry out.
qint32 judgeTool(QXToolbarTool* tool, qint32 number, bool browserOff, qint32 result, qint32& flags) {
  if (result == kEngineNotAvailable && mainToolbarCalls().EngineCommandOfTool(tool) != number) {
    result = 0;
    flags |= kCommandStateShown | kCommandStateEnabled;
  }
  if (result != kEngineNotAvailable && componentMissing(tool)) result = kEngineNotAvailable;
  if (browserOff && mainToolbarCalls().EngineCommandOfTool(tool) != tool->toolID()) result = kEngineNotAvailable;
  if (result == kEngineNotAvailable) flags &= ~kCommandStateEnabled;
  return result;
}

// The workspace's read-only rules on the tool's flags, where they apply.
void applyReadOnlyRules(QXToolbarTool* tool, bool readOnlyRules, qint32& flags) {
  if (!readOnlyRules || !tool || !workspaceToolCalls().IsWorkspaceReadOnly()) return;
  if (tool->ROState() == 1) flags &= ~kCommandStateEnabled;
  if (tool->ROState() == 2) flags &= ~kCommandStateShown;
}

qint32 commandStateOf(qint32 kind, const QString& text, qint32 number, qint32& flags, QXToolbarTool* tool) {
  // The reduced shell has no engine to ask: the flags stay as the caller passed them.
  if (reducedShell()) return kReducedCommandState;
  qint32 result = askEngine(kind, text, number, flags);
  const auto commandNumber = [&] { return number != kNoNumber ? number : text.trimmed().toInt(); };
  // Asked without a tool, as the explorers' pop-ups ask for their entries' menu numbers: a
  // diagram command the engine carries out under the same number and has off for a reason of
  // its own (its layer commands share the explorers' numbers) is another command, whose rule
  // does not concern the entry.
  if (!tool && kind == kQueryCommand && result == 0 && !(flags & kCommandStateEnabled) &&
      !engineOffReasonOf(commandNumber()).isEmpty())
    flags |= kCommandStateShown | kCommandStateEnabled;
  const bool readOnlyRules = readOnlyRulesApply();
  if (kind != kQueryCommand && !readOnlyRules) return result;
  qx::com::Ptr<QXToolbarTool> found;
  if (!tool && kind == kQueryCommand) {
    found = MainTool(QStringLiteral("QXIDM_") + (number != kNoNumber ? QString::number(number) : text));
    tool = found.get();
  }
  // (Asked without a tool, as the explorers' pop-ups ask for the entries the tree carries out
  // itself, the engine's word stands as it is.)
  if (kind == kQueryCommand && tool && !found)
    result = judgeTool(tool, commandNumber(), IsBrowserCommandID(tool->toolID()) && !IsBrowserCommandCarriedOut(tool->toolID()),
                       result, flags);
  applyReadOnlyRules(tool, readOnlyRules, flags);
  return result;
}

}  // namespace

qint32 GetCommandState(qint32 kind, const QString& text, qint32& flags, QXToolbarTool* tool) {
  return commandStateOf(kind, text, kNoNumber, flags, tool);
}

qint32 GetToolCommandState(QXToolbarTool* tool, qint32& flags) {
  if (IsMacroToolID(tool->toolID())) return GetCommandState(kQueryCommand, ToolQueryKey(tool), flags, tool);
  return commandStateOf(kQueryCommand, QString(), tool->toolID(), flags, tool);
}

QString ToolQueryKey(const QXToolbarTool* tool) {
  if (!IsMacroToolID(tool->toolID())) return QString::number(tool->toolID());
  const QString name = tool->name();
  return name.startsWith(QLatin1String("MAC_POPUP_")) ? name.mid(10) : name.mid(4);
}

QString ToolOffReason(QXToolbarTool* tool, qint32 result) {
  // The engine's own word on a command of its own that it carries out but not now; the shell's
  // on a tool whose outside program is missing; else the general text of the answer.
  QString why;
  if (result != kEngineNotAvailable) why = EngineOffReason(tool);
  // (Only a tool whose outside component is missing has such a reason: in a walk, the walk's
  // list of them says so without asking about the component again.)
  if (why.isEmpty() && result == kEngineNotAvailable) {
    if (!walk) {
      why = mainToolbarCalls().MissingComponentReason(tool);
    } else if (WalkAnswers::Missing* m = missingEntryOf(tool); m && !m->component.isEmpty()) {
      if (!m->reason) m->reason = mainToolbarCalls().MissingComponentReason(tool);
      why = *m->reason;
    }
  }
  if (why.isEmpty()) why = CommandOffReason(result);
  return why;
}

QString CommandOffReason(qint32 result) {
  if (!walk) return offReasonText(result);
  std::optional<QString>& kept = result == kEngineNotAvailable ? walk->notBuilt : walk->notNow;
  if (!kept) kept = offReasonText(result);
  return *kept;
}

ToolStateWalk::ToolStateWalk() : outer_(!walk) {
  if (outer_) walk.emplace();
}

ToolStateWalk::~ToolStateWalk() {
  if (outer_) walk.reset();
}

void ToolStateWalk::askEngine(const QList<qint32>& commands) {
  if (!outer_ || commands.isEmpty() || reducedShell()) return;
  QVariantList args{QVariant::fromValue(commands), QVariant(), QVariant(), QVariant()};
  try {
    qx::com::call(state().gServicesEngine, "QueryCommandStates", args);
  } catch (const qx::com::ComError&) {
    return;  // an engine without the member is asked one command at a time
  }
  QList<qint32> states = args[1].value<QList<qint32>>(), results = args[2].value<QList<qint32>>();
  QStringList reasons = args[3].toStringList();
  const qsizetype n = commands.size();
  if (states.size() != n || results.size() != n || reasons.size() != n) return;  // no answer: one at a time
  walk->commands = commands;
  walk->states = std::move(states);
  walk->results = std::move(results);
  walk->reasons = std::move(reasons);
  walk->positions.clear();
  walk->current = -1;
}

void ToolStateWalk::useAnswer(qsizetype position) {
  if (outer_) walk->current = position;
}

qint32 ToolStateWalk::mainToolState(QXToolbarTool* tool, qint32 id, bool browserOff, qint32& flags) {
  // commandStateOf's steps for a tool of the main collection with a number, whose browser
  // judgement the caller kept.
  if (!walk || reducedShell()) return commandStateOf(kQueryCommand, QString(), id, flags, tool);
  const qint32 result = judgeTool(tool, id, browserOff, qx::main::askEngine(kQueryCommand, QString(), id, flags), flags);
  applyReadOnlyRules(tool, readOnlyRulesApply(), flags);
  return result;
}

bool EnableTool(QXToolbarTool* tool, bool enable, const QString& reason) {
  if (!tool) return false;
  qint32 flags = tool->UpdateFlags() & ~(kToolDisablePending | kToolEnablePending);
  bool result = enable;
  QString why = reason;
  if (enable) {
    const qint32 answer = stateForEnabling(tool, reason.isEmpty() ? &why : nullptr);
    if (has(answer, kCommandStateShown | kCommandStateEnabled)) {
      flags |= kToolEnablePending;
    } else {
      tool->setDisabledReason(why);
      flags |= kToolDisablePending;
      if (!(answer & kCommandStateShown)) {
        flags |= kToolHidePending;
        result = false;
      }
    }
  } else {
    // A command the engine turned off (its menu grayed) says the engine's own reason.
    tool->setDisabledReason(why.isEmpty() ? ToolOffReason(tool, 0) : why);
    flags |= kToolDisablePending;
  }
  tool->setUpdateFlags(flags);
  commandBarsState().gMenusDirty = true;
  return result;
}

void ShowTool(QXToolbar* toolbar, const QVariant& toolOrName, bool show) {
  if (auto* tool = qobject_cast<QXToolbarTool*>(toolOrName.value<QObject*>())) {
    ShowTool(toolbar, tool, show);
    return;
  }
  if (!toolbar) return;
  qx::com::Ptr<QXToolbarTool> found;
  try {
    found = toolbar->Tools()->item(toolOrName.toString());
  } catch (const qx::com::ComError&) {
  }
  if (found) ShowTool(toolbar, found.get(), show);
}

void ShowTool(QXToolbar*, QXToolbarTool* tool, bool show) {
  if (!tool) return;
  qint32 flags = tool->UpdateFlags() & ~(kToolHidePending | kToolShowPending);
  if (show) {
    qint32 answer = 0;
    GetCommandState(kQueryCommand, ToolQueryKey(tool), answer, tool);
    if (answer & kCommandStateShown) flags |= kToolShowPending;
  } else {
    flags |= kToolHidePending;
  }
  tool->setUpdateFlags(flags);
  commandBarsState().gMenusDirty = true;
}

bool CheckTool(QXToolbarTool* tool, bool check) {
  if (!tool) return false;
  qint32 flags = tool->UpdateFlags() & ~(kToolCheckPending | kToolUncheckPending);
  bool result = true;
  if (check) {
    result = has(stateForEnabling(tool), kCommandStateShown | kCommandStateEnabled);
    if (result) flags |= kToolCheckPending;
  } else {
    flags |= kToolUncheckPending;
  }
  tool->setUpdateFlags(flags);
  commandBarsState().gMenusDirty = true;
  return result;
}

void MarkToolEnabled(QXToolbarTool* tool, bool enable) {
  if (!tool) return;
  const qint32 flags = tool->UpdateFlags() & ~(kToolDisablePending | kToolEnablePending);
  tool->setUpdateFlags(flags | (enable ? kToolEnablePending : kToolDisablePending));
  commandBarsState().gMenusDirty = true;
}

bool EnableToolNow(QXToolbarTool* tool, bool enable) {
  if (!tool) return false;
  const qx::com::Ptr<QXToolbarTool> main = MainTool(tool->name());
  if (main) main->setEnabled(EnableTool(tool, enable));
  return false;
}

void SetToolSeparatorFlag(QXToolbarTool* tool, bool hasSeparator) {
  if (!tool) return;
  const qint32 flags = tool->UpdateFlags();
  tool->setUpdateFlags(hasSeparator ? flags | kToolSeparatorBefore : flags & ~kToolSeparatorBefore);
}

}  // namespace qx::main
