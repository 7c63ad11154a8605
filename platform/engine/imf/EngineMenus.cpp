/*
 * Builds the menu bar from the metamodel's menu items and answers, for a command id, whether it
 * can run, why not, whether it is checked, and how to run it. build() creates the native menus and
 * records state rules in rules_; the rules, the handlers and the fixed command tables then decide
 * the answers. A Needs object is one pass over the engine's state, and updateStates() uses it to
 * bring menu entries and then the remaining table commands up to date, telling the shell through
 * callHost. The Draw popup is exchanged as the diagram's type or mode changes, and drawKept_
 * records whether the shell or this class must destroy it.
 */
#include "platform/engine/imf/EngineMenus.h"

#include "platform/engine/diagram/DiagramModes.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/EngineCommandTable.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/options/OptionsWork.h"
#include "platform/engine/MetamodelLoader.h"


#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QSet>
#include <QUndoStack>
#include <QVarLengthArray>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace qx::engine {

using namespace qx::win;
using namespace imf;

namespace {

// The menus can be built before any encyclopedia is open, because the default metamodel stands in
// when metamodel() is null. It is loaded at the first such call and held by the static pointer, so
// the raw pointer stays valid. The result may still be null, which callers check.
const Metamodel* menuMetamodel() {
  if (const Metamodel* m = metamodel()) return m;
  static std::shared_ptr<const Metamodel> fallback = MetamodelLoader::defaultMetamodel();
  return fallback.get();
}

// The shell makes this popup itself.
bool shellOwned(const MetaMenuItem& item) { return item.name.compare(QLatin1String("Modes"), Qt::CaseInsensitive) == 0; }

QString captionOf(const MetaMenuItem& item) { return item.caption.isEmpty() ? item.name : item.caption; }

bool isDrawPopup(const MetaMenuItem& item) { return item.name.compare(QLatin1String("Draw"), Qt::CaseInsensitive) == 0; }

// Whether an open diagram has changes not saved yet.
bool anyUnsaved() {
  EngineState& s = EngineState::instance();
  for (qint32 h : s.openDiagrams())
    if (const OpenDiagram* d = s.diagram(h); d && d->document.isDirty()) return true;
  return false;
}

// ---- arranging, printing and managing diagrams ---------------------------------------------
// The needs of their state rules beyond the common ones: "nodes2" and "nodes3" (that many
// nodes selected at least), "single" (exactly one symbol selected); and why a rule fails.

qsizetype selectedNodesNeeded(const QString& need) {
  // Zero means that the word is no node count, and lookAt() relies on that to go on to its other
  // tests.
  if (need == QLatin1String("nodes2")) return 2;
  if (need == QLatin1String("nodes3")) return 3;
  return 0;
}

// The count is of what nodesAmong() returns, not of the selection itself, so two selected symbols
// do not by themselves satisfy "nodes2".
bool enoughNodes(const OpenDiagram* d, qsizetype least) {
  return d && DiagramOps::nodesAmong(d->handle, d->selection).size() >= least;
}

// The text must not be empty, even for a word that is not listed, because the callers take an
// empty reason to mean that nothing keeps the command off.
QString reasonOf(const QString& need) {
  static const QHash<QString, QString> reasons{
      {QStringLiteral("encyclopedia"), QStringLiteral("Open an encyclopedia first.")},
      {QStringLiteral("writable"), QStringLiteral("The workspace is read-only.")},
      {QStringLiteral("diagram"), QStringLiteral("Open a diagram first.")},
      {QStringLiteral("selection"), QStringLiteral("Select a symbol of the diagram first.")},
      {QStringLiteral("nodes2"), QStringLiteral("Select at least two symbols of the diagram.")},
      {QStringLiteral("nodes3"), QStringLiteral("Select at least three symbols of the diagram.")},
      {QStringLiteral("single"), QStringLiteral("Select exactly one symbol of the diagram.")},
      {QStringLiteral("undo"), QStringLiteral("There is nothing to undo in this diagram.")},
      {QStringLiteral("redo"), QStringLiteral("There is nothing to redo in this diagram.")},
      {QStringLiteral("paste"), QStringLiteral("Copy symbols of a diagram of this type first.")},
      {QStringLiteral("unsaved"), QStringLiteral("The diagram has no unsaved changes.")},
      {QStringLiteral("anyunsaved"), QStringLiteral("No open diagram has unsaved changes.")},
  };
  return reasons.value(need, QStringLiteral("Not available now."));
}

// The commands of fixed ids of every concern's table (EngineCommandTable.h), by id.
const QHash<qint32, const EngineCommandRow*>& fixedCommands() {
  // The index keeps the addresses of rows although the table object is local to the loop, so the
  // rows themselves must live as long as the process.
  static const QHash<qint32, const EngineCommandRow*> index = [] {
    QHash<qint32, const EngineCommandRow*> commands;
    for (const EngineCommandTable table : {engineSessionCommands(), diagramEditCommands(), diagramCommands(), formatCommands(),
                                             drawingCommands(), layerCommands(), lineCommands(), findCommands(),
                                             navigationCommands(), toolsCommands(), optionsCommands()})
      for (const EngineCommandRow& row : table) {
        // An id may occur in one table only. Where assertions are compiled out, insert() would let
        // the later row replace the earlier one.
        Q_ASSERT(!commands.contains(row.command));
        commands.insert(row.command, &row);
      }
    return commands;
  }();
  return index;
}

const EngineCommandRow* fixedCommand(qint32 command) { return fixedCommands().value(command); }

}  // namespace

// The object is created on first use and not deleted, so no destructor of it runs while the
// process shuts down.
EngineMenus& EngineMenus::instance() {
  static EngineMenus* menus = new EngineMenus;
  return *menus;
}

EngineMenus::EngineMenus() { EngineState::instance().addListener(this); }

// The extra report flags go to the shell alone; the native menu gets the plain ones. For MF_POPUP
// the id is the submenu's handle, not a command.
void EngineMenus::append(HMENU menu, UINT flags, UINT id, const QString& text, qint32 reportFlags) {
  AppendMenu(menu, flags, id, text);
  state().callHost(QStringLiteral("AppendMenuProc"), {qint32(menu), qint32(flags) | reportFlags, qint32(id), text});
}

// The items are a flat list linked by parent ids, so every level scans the whole list, takes its
// own children in list order and recurses for popups. Id 0 stands for the top level and must not
// be the id of a popup, which would then be found as its own child.
HMENU EngineMenus::buildPopup(int id, const QList<MetaMenuItem>& items) {
  const HMENU menu = CreatePopupMenu();
  for (const MetaMenuItem& item : items) {
    if (item.parent != id) continue;
    switch (item.kind) {
      case MetaMenuItem::Popup: {
        if (shellOwned(item)) break;
        const HMENU sub = buildPopup(item.id, items);  // its items are reported before it
        // Popups are found again by name regardless of case; a later popup with the same name
        // takes the place of the earlier one in this lookup.
        popups_.insert(item.name.toCaseFolded(), sub);
        if (item.name == QLatin1String("EditDialogs")) fillEditDialogs(sub);
        if (item.name == QLatin1String("Reports")) fillReports(sub);
        append(menu, MF_POPUP, sub, captionOf(item));
        break;
      }
      case MetaMenuItem::Command:
        // The rule is kept per command, not per entry: if a command stands in two menus, the rule
        // of the item read last counts for both.
        rules_.insert(item.command, item.state);
        append(menu, MF_STRING, UINT(item.command), item.caption);
        break;
      case MetaMenuItem::Separator:
        append(menu, MF_SEPARATOR, 0, QString());
        break;
    }
  }
  return menu;
}

// Safe to call again, as it first drops the old menus and their rules. The order matters: the
// popups must exist before the Draw menu can be exchanged, and the state pass must come after both
// so that it covers the entries just made. The shell's load members are called last, when the bar
// is complete.
HMENU EngineMenus::build() {
  destroy();
  EngineState::instance().addListener(this);  // again after a reset of the engine state
  const Metamodel* mm = menuMetamodel();
  main_ = CreateMenu();
  if (mm) {
    const QList<MetaMenuItem>& items = mm->menus();
    for (const MetaMenuItem& item : items) {
      if (item.parent != 0 || item.kind != MetaMenuItem::Popup || shellOwned(item)) continue;
      HMENU sub = 0;
      if (isDrawPopup(item)) {
        // Filled per diagram type (updateDrawMenus).
        sub = CreatePopupMenu();
        drawCaption_ = captionOf(item);
        setDrawPopup(sub, false);
      } else {
        sub = buildPopup(item.id, items);
        // buildPopup() fills a Reports popup only when it is nested in the one being built, so one
        // directly on the bar is filled here.
        if (item.name == QLatin1String("Reports")) fillReports(sub);
      }
      popups_.insert(item.name.toCaseFolded(), sub);
      insertTop(GetMenuItemCount(main_), sub, captionOf(item));
    }
  }
  // destroy() has set drawMenuType_ to 0, so the Draw popup is filled for the current diagram even
  // if its type is the same as before the rebuild.
  if (const qint32 current = state().currentDiagram()) updateDrawMenus(current);
  updateStates();
  for (const char* member : {"LoadMainMenu", "LoadToolsMenu", "LoadMethodMenu", "LoadReportsMenu", "SynchronizeMainMenu"})
    state().callHost(QLatin1String(member));
  return main_;
}

void EngineMenus::insertTop(int position, HMENU sub, const QString& caption, qint32 reportFlags) {
  InsertMenu(main_, UINT(position), MF_BYPOSITION | MF_POPUP, sub, caption);
  state().callHost(QStringLiteral("InsertMenuProc"),
                   {qint32(main_), position, qint32(MF_BYPOSITION | MF_POPUP) | reportFlags, qint32(sub), caption});
}

void EngineMenus::destroy() {
  // A Draw popup the shell keeps is the shell's to destroy.
  if (main_ && drawPopup_ && drawKept_)
    for (int i = GetMenuItemCount(main_) - 1; i >= 0; --i)
      if (GetSubMenu(main_, i) == drawPopup_) RemoveMenu(main_, UINT(i), MF_BYPOSITION);
  // DestroyMenu also destroys the submenus still attached, so the handles in popups_ only need to
  // be forgotten. That is also why a popup kept by the shell had to be taken out first.
  if (main_) DestroyMenu(main_);
  main_ = 0;
  // With the remembered states and reasons gone, the next pass tells the shell about the table
  // commands outside the menu and the grayed entries afresh.
  barStates_.clear();
  drawPopup_ = 0;
  drawKept_ = false;
  checkedDrawCommand_ = 0;
  toldOffReasons_.clear();
  popups_.clear();
  rules_.clear();
  editDialogTypes_.clear();
  reportNames_.clear();
  recentLinks_ = 0;
  drawMenuType_ = 0;
}

// Unlike a rebuild, which goes through destroy() alone and keeps the handlers, this forgets them
// too.
void EngineMenus::reset() {
  destroy();
  handlers_.clear();
}

// A command that is not owned is somebody else's: the state methods report it as enabled and
// execute() refuses it. Draw, report, recent link and definition commands are owned through the
// rules recorded when their menus are filled.
bool EngineMenus::ownsCommand(qint32 command) const {
  return rules_.contains(command) || handlers_.contains(command) || fixedCommand(command) ||
         command == kCommandAbout || command == kCommandOpenEncyclopedia;
}

// A rule recorded from the menus or by setHandler() goes before the one in the command's table
// row. An empty list means that no need has to hold.
QStringList EngineMenus::ruleOf(qint32 command) const {
  if (const auto it = rules_.constFind(command); it != rules_.cend()) return *it;
  const EngineCommandRow* row = fixedCommand(command);
  if (!row || !row->rule) return QStringList();
  // A row's rule is fixed text: split once (every state pass asks each command's rule).
  static QHash<const char*, QStringList> split;
  // The key is the address of the text, not its content, which works because the rows' rules do
  // not change. "diagram writable", for example, is split into two words at the first question,
  // and later questions get a copy of that list.
  auto it = split.constFind(row->rule);
  if (it == split.cend()) it = split.insert(row->rule, QString::fromLatin1(row->rule).split(QLatin1Char(' '), Qt::SkipEmptyParts));
  return *it;
}

namespace {
quint64 gStatePass = 0;     // the pass running now (0: none)
quint64 gStatePasses = 0;   // passes begun
}  // namespace

quint64 currentStatePass() { return gStatePass; }

// The mark is worked out at most once per pass. Outside a pass, or with no encyclopedia open, a
// default mark comes back, so a caller cannot tell these two cases apart.
PassStoreMark passStoreMark() {
  if (!currentStatePass()) return {};
  static PassShared<PassStoreMark> mark;
  return mark.get([] {
    Encyclopedia* e = ency();
    return e ? PassStoreMark{e->connection().changeMark(), e->currentWorkspace()} : PassStoreMark{};
  });
}

// Each need is looked at when a rule first asks for it, and kept: the context (the encyclopedia,
// the current diagram) is read once, as one Needs serves a single question or a whole list.
// A Needs is one pass (PassShared values live as long as it): a pass begun inside another (a
// question the shell asks while it hears of a change) has its own number, and the outer one goes
// on with its own after it.
class EngineMenus::Needs {
 public:
  Needs() : e_(ency()), d_(state().currentDiagram() ? state().diagram(state().currentDiagram()) : nullptr) {
    // Numbers are not reused. If pass 5 is running and a question begins pass 6, the destructor
    // makes 5 current again, and the next pass to begin is 7.
    gStatePass = ++gStatePasses;
  }
  ~Needs() { gStatePass = outer_; }
  // The destructor puts the outer pass's number back, so a copy would do so a second time,
  // possibly while another pass is running. Passes must end in the reverse order of their
  // beginning, which scoped locals guarantee.
  Needs(const Needs&) = delete;
  Needs& operator=(const Needs&) = delete;
  bool holds(const QString& need) { return known(need).holds; }
  // Why a need that does not hold keeps a command off (worked out once per pass).
  const QString& reasonFor(const QString& need) {
    // The reference handed out points into known_, which can move its elements when a further need
    // is added. Copy the text before asking about another need, as offReason() does by returning a
    // value.
    Known& k = known(need);
    if (k.reason.isNull()) k.reason = reasonOf(need);
    return k.reason;
  }

 private:
  // A word not tested here goes to diagramEditRuleHolds(), which answers true for words it does
  // not know either. An unknown word in a rule therefore does not turn a command off.
  bool lookAt(const QString& need) const {
    if (need == QLatin1String("encyclopedia")) return e_;
    if (need == QLatin1String("writable")) return e_ && e_->isWorkspaceWritable();
    if (need == QLatin1String("diagram")) return d_;
    if (need == QLatin1String("selection")) return d_ && !d_->selection.isEmpty();
    if (const qsizetype least = selectedNodesNeeded(need)) return enoughNodes(d_, least);
    if (need == QLatin1String("single")) return d_ && d_->selection.size() == 1;
    if (need == QLatin1String("unsaved")) return d_ && d_->document.isDirty();
    if (need == QLatin1String("anyunsaved")) return anyUnsaved();
    return diagramEditRuleHolds(need);
  }

  struct Known {
    QString need;
    bool holds = false;
    QString reason;  // null until asked
  };
  // A linear search is enough for the handful of different words, and the first 16 need no heap
  // allocation. The reference is valid only until the next new need is added.
  Known& known(const QString& need) {
    for (Known& k : known_)
      if (k.need == need) return k;
    known_.append({need, lookAt(need), QString()});
    return known_.back();
  }

  const quint64 outer_ = gStatePass;  // initialised before the constructor's body takes a new number
  Encyclopedia* e_;
  const OpenDiagram* d_;
  QVarLengthArray<Known, 16> known_;
};

// Begins a pass for this single question. Code that asks about several commands should share one
// Needs through the other overload, so that the needs are not looked at again for each command.
QString EngineMenus::offReason(qint32 command) const {
  Needs needs;
  return offReason(command, needs);
}

// The table row's own check is asked only once the whole rule holds, so it can count on the needs
// named there. With the rule "diagram writable" and no diagram open, the answer is "Open a diagram
// first." and the row is not asked.
QString EngineMenus::offReason(qint32 command, Needs& needs) const {
  const QString need = unmetNeed(ruleOf(command), needs);
  if (!need.isEmpty()) return needs.reasonFor(need);
  const EngineCommandRow* row = fixedCommand(command);
  return row && row->offReason ? row->offReason(command) : QString();
}

// The first need that fails decides, so the order of words in a rule chooses the reason the user
// sees. For "encyclopedia writable" with nothing open both fail, and the user is told to open an
// encyclopedia, not that the workspace is read-only.
QString EngineMenus::unmetNeed(const QStringList& rule, Needs& needs) const {
  for (const QString& need : rule)
    if (!needs.holds(need)) return need;
  return QString();
}

// Owning a command is not the same as being able to run it: an item of the metamodel's menus has a
// rule, but perhaps no handler or table row. Such an entry is shown disabled. The cases here must
// match the branches of execute().
bool EngineMenus::carriesOut(qint32 command) const {
  return handlers_.contains(command) || fixedCommands().contains(command) || editDialogTypes_.contains(command) ||
         reportNames_.contains(command) || isRecentLinkCommand(command) || DiagramOps::isDrawCommand(command);
}

qint32 EngineMenus::commandState(qint32 command) const {
  if (!ownsCommand(command)) return kCommandShown | kCommandEnabled;
  return kCommandShown | (carriesOut(command) && offReason(command).isEmpty() ? kCommandEnabled : 0);
}

// An empty text does not prove that the command is on: it also comes back for commands not owned
// here, and for owned ones that nothing carries out. Use commandState() for that question.
QString EngineMenus::disabledReason(qint32 command) const {
  if (!ownsCommand(command)) return QString();
  return offReason(command);
}

// Gives the answers commandState(), disabledReason() and isChecked() would give, in the order of
// the list, but with one pass for all of them. Commands not owned here still get their carriedOut
// and checked values.
QList<EngineMenus::CommandAnswer> EngineMenus::commandStates(const QList<qint32>& commands) const {
  Needs needs;
  const qint32 h = state().currentDiagram();
  const bool diagram = h && state().diagram(h);
  QList<CommandAnswer> answers(commands.size());
  QHash<qint32, qsizetype> first;  // command -> its first place in the list
  for (qsizetype i = 0; i < commands.size(); ++i) {
    const qint32 command = commands[i];
    CommandAnswer& a = answers[i];
    // A repeated command copies its first answer. For the list 7, 9, 7 the third answer is taken
    // from place 0, with no rule looked at again.
    if (const auto seen = first.constFind(command); seen != first.cend()) {
      a = answers[*seen];
      continue;
    }
    first.insert(command, i);
    a.carriedOut = carriesOut(command);
    a.checked = diagram && isChecked(command);
    if (!ownsCommand(command)) {
      a.state = kCommandShown | kCommandEnabled;
      continue;
    }
    a.reason = offReason(command, needs);
    a.state = kCommandShown | (a.carriedOut && a.reason.isEmpty() ? kCommandEnabled : 0);
  }
  return answers;
}

// Without an open current diagram nothing counts as checked, and the table rows' own checks are
// not called.
bool EngineMenus::isChecked(qint32 command) const {
  const qint32 h = state().currentDiagram();
  if (!h || !state().diagram(h)) return false;
  if (command == kCommandShowGrid) return DiagramOps::gridShown(h);
  if (command == kCommandSnapToGrid) return DiagramOps::snapsToGrid(h);
  const EngineCommandRow* row = fixedCommand(command);
  return row && row->checked && row->checked(command);
}

void EngineMenus::diagramSaved(qint32) { updateStates(); }  // the save commands follow

// The open diagrams are compared, not the handles, so a different handle that leads to the same
// open diagram also brings the states up to date. Changes in other diagrams are ignored, as the
// rules look at the current one.
void EngineMenus::selectionChanged(qint32 handle) {
  const qint32 current = state().currentDiagram();
  if (current && state().diagram(handle) == state().diagram(current)) updateStates();
}

// Returns -1 if the menu has no such command. The mask keeps the flags only, since for an entry
// that opens a submenu GetMenuState puts the number of its items in the high byte.
qint32 EngineMenus::menuState(HMENU menu, qint32 command) const {
  const UINT s = GetMenuState(menu, UINT(command), MF_BYCOMMAND);
  if (s == UINT(-1)) return -1;
  return qint32(s & 0xFF);
}

// An empty handler takes the registered one away but leaves the rule, so the command stays owned
// and is disabled unless something else carries it out. A rule given here does not replace one
// already recorded, for instance from the metamodel's menus.
void EngineMenus::setHandler(qint32 command, Handler handler, const QString& rule) {
  if (!handler) {
    handlers_.remove(command);
    return;
  }
  handlers_.insert(command, std::move(handler));
  if (!rule.isEmpty() && !rules_.contains(command)) rules_.insert(command, rule.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

// A registered handler goes before the table row of the same id, so it can take over a built-in
// command. Commands not owned are answered with IME_INVALIDVALUE and disabled ones with
// IME_NOPERMISSION before anything is run.
qint32 EngineMenus::execute(qint32 command) {
  if (!ownsCommand(command)) return IME_INVALIDVALUE;
  if (!isEnabled(command)) return IME_NOPERMISSION;
  if (const auto it = handlers_.constFind(command); it != handlers_.cend()) {
    const Handler handler = *it;  // a copy: the handler may register others
    return handler();
  }
  if (const EngineCommandRow* row = fixedCommand(command)) {
    // The states are told once, as the command is done: the passes its own changes would ask
    // for on the way (its undo step recorded, the selection changed) wait for that one.
    qint32 rc;
    {
      // A counter rather than a flag, so a command run from within another leaves the outer hold
      // in force. The block must end before updateStates() below, which returns at once while the
      // count is not zero.
      const QScopedValueRollback<int> held(statesHeld_, statesHeld_ + 1);
      rc = row->run(command);
    }
    // What the command changed may turn other commands on or off (a lock taken, a glossary made).
    updateStates();
    return rc;
  }
  if (editDialogTypes_.contains(command)) {
    // A name the user did not give (the question cancelled) leaves nothing to do and nothing
    // to report.
    const qint32 rc = createAndEditDefinition(editDialogTypes_.value(command));
    return rc == IME_CREATENULLNAME ? IME_OK : rc;
  }
  if (isRecentLinkCommand(command)) {
    // The link is made for the selected symbols of the current diagram (context 0), or for the
    // diagram itself when none is selected (any other context).
    const OpenDiagram* d = state().currentDiagram() ? state().diagram(state().currentDiagram()) : nullptr;
    const qint32 context = d && !d->selection.isEmpty() ? 0 : 1;
    // The shell gets the link's place in the list, counted from 0: the third link added has index
    // 2.
    state().callHost(QStringLiteral("CreateRecentOSLCMenuTitleAtIndex"), {context, command - kFirstRecentLinkCommand});
    return IME_OK;
  }
  if (reportNames_.contains(command))
    return reportSource_.run ? reportSource_.run(reportNames_.value(command)) : IME_NOTAVAILABLE;
  if (DiagramOps::isDrawCommand(command)) {
    if (!DiagramOps::executeDrawCommand(command)) return IME_INVALIDVALUE;
    // The tool is checked only after the draw command was accepted, so a refused one leaves the
    // previous check mark in place.
    checkDrawTool(command);
    return IME_OK;
  }
  return IME_NOTAVAILABLE;
}

// Walks the menus breadth first and changes only the entries whose native flags or told reason
// differ from the new answer. Does nothing before the menu is built or while execute() holds the
// states back.
void EngineMenus::updateStates() {
  if (!main_ || statesHeld_) return;
  // The pass's context (encyclopedia, diagram, selection, ...), each need looked at once.
  Needs needs;
  // The menu's entries first; the walk also gathers their command ids for the bars' pass, which
  // leaves those to the tools that mirror the menu (GetMenuState by command finds exactly the
  // entries down to the menu search's depth of 32).
  std::vector<qint32> inMenu;
  QList<std::pair<HMENU, int>> menus{{main_, 0}};  // menu, depth
  for (qsizetype m = 0; m < menus.size(); ++m) {
    // Copied, not referenced: appending submenus to the list in the loop below may move its
    // elements.
    const auto [menu, depth] = menus[m];
    for (int pos = 0; pos < GetMenuItemCount(menu); ++pos) {
      if (const HMENU sub = GetSubMenu(menu, pos)) {
        menus.append({sub, depth + 1});
        continue;
      }
      const UINT id = GetMenuItemID(menu, pos);
      const UINT flags = GetMenuState(menu, UINT(pos), MF_BYPOSITION);
      if (!(flags & MF_SEPARATOR) && depth <= 32) inMenu.push_back(qint32(id));
      if (id == 0 || id == UINT(-1) || (flags & MF_SEPARATOR)) continue;
      const bool grayed = flags & MF_GRAYED;
      // As isEnabled and offReason answer, the command's rule and own reason looked at once.
      QString reason;
      bool enabled = true;
      // An entry that is not owned keeps enabled as true, so it is ungrayed here if it was gray.
      if (ownsCommand(qint32(id))) {
        reason = offReason(qint32(id), needs);
        enabled = carriesOut(qint32(id)) && reason.isEmpty();
      }
      if (enabled) reason.clear();
      // The shell shows why an entry is off: a new reason is told as the entry is grayed again.
      const auto told = toldOffReasons_.constFind(qint32(id));
      // Say an entry is gray with "Open a diagram first." and a diagram of a read-only workspace
      // is opened: it stays gray, but the reason changes, so the shell is told again. This must be
      // worked out before the insert below, which overwrites the remembered reason and may
      // invalidate the iterator.
      const bool newReason = !enabled && (told == toldOffReasons_.cend() || *told != reason);
      toldOffReasons_.insert(qint32(id), reason);
      if (grayed != !enabled || newReason) {
        const UINT change = MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED);
        EnableMenuItem(menu, UINT(pos), change);
        state().callHost(QStringLiteral("EnableMenuProc"), {qint32(menu), pos, qint32(change)});
      }
      // Toggles show whether they are on (the draw tools are checked as they are chosen).
      if (const bool checked = isChecked(qint32(id)); checked != bool(flags & MF_CHECKED) && !DiagramOps::isDrawCommand(qint32(id))) {
        const UINT change = checked ? MF_CHECKED : MF_UNCHECKED;
        // Unlike the call that enables by position, this one has no MF_BYPOSITION in its flags, so
        // the id is taken as a command.
        CheckMenuItem(menu, id, change);
        state().callHost(QStringLiteral("CheckMenuProc"), {qint32(menu), qint32(id), qint32(change)});
      }
    }
  }
  // updateBarStates() uses a binary search on these ids, which needs them sorted.
  std::sort(inMenu.begin(), inMenu.end());
  updateBarStates(needs, inMenu);
}

// Covers the table commands that have no menu entry. barStates_ holds what was last told, so the
// first pass after a build reports them all and later ones only the differences.
void EngineMenus::updateBarStates(Needs& needs, const std::vector<qint32>& inMenu) {
  for (auto it = fixedCommands().cbegin(); it != fixedCommands().cend(); ++it) {
    const qint32 command = it.key();
    if (std::binary_search(inMenu.cbegin(), inMenu.cend(), command)) continue;  // an item of the menu: its tool mirrors it
    // Enabled, checked and the reason it is off: the tool shows all three. A command of the
    // tables is carried out: it is on exactly when nothing keeps it off (one look at its rule).
    const bool checked = isChecked(command);
    BarState now{checked, offReason(command, needs)};
    const auto known = barStates_.find(command);
    if (known != barStates_.end() && *known == now) continue;
    // Stored before the shell is told, so that a state pass begun during that call finds the new
    // state known and does not report it again.
    if (known != barStates_.end()) *known = std::move(now);
    else barStates_.insert(command, std::move(now));
    // Only the check state is passed on, although a changed reason alone also leads here. The
    // shell has to ask for the enabled state and the reason.
    state().callHost(QStringLiteral("CommandStateChanged"), {command, checked ? 1 : 0});
  }
}

// Position 0 is deleted until nothing is left, as the remaining items move up each time. The shell
// is told before each deletion, whereas additions are reported after they are made. The popup
// itself stays valid and can be filled again.
void EngineMenus::clearPopup(HMENU menu) {
  while (GetMenuItemCount(menu) > 0) {
    state().callHost(QStringLiteral("DeleteMenuProc"), {qint32(menu), 0, qint32(MF_BYPOSITION)});
    DeleteMenu(menu, 0, MF_BYPOSITION);
  }
}

void EngineMenus::updateEditDialogs() {
  const HMENU menu = popup(QStringLiteral("EditDialogs"));
  if (!menu) return;
  clearPopup(menu);
  fillEditDialogs(menu);
  updateStates();
}

// The state pass runs even when there is no Reports popup, because encyclopediaOpened() and
// encyclopediaClosed() leave theirs to this method.
void EngineMenus::updateReports() {
  if (const HMENU menu = popup(QStringLiteral("Reports"))) {
    clearPopup(menu);
    fillReports(menu);
  }
  updateStates();
}

bool EngineMenus::isRecentLinkCommand(qint32 command) const {
  return command >= kFirstRecentLinkCommand && command < kFirstRecentLinkCommand + recentLinks_;
}

// The rules must be removed before the count is set to 0, since the count is what tells which ids
// are in use.
void EngineMenus::clearRecentLinks() {
  for (qint32 id = kFirstRecentLinkCommand; id < kFirstRecentLinkCommand + recentLinks_; ++id) rules_.remove(id);
  recentLinks_ = 0;
  if (const HMENU menu = popup(QStringLiteral("RecentExternalLinks"))) clearPopup(menu);
}

// Ids are given out one after another from the start of the range. False means that there is no
// popup for the links or that the range is used up; nothing has been changed then.
bool EngineMenus::addRecentLink(const QString& caption) {
  const HMENU menu = popup(QStringLiteral("RecentExternalLinks"));
  const qint32 command = kFirstRecentLinkCommand + recentLinks_;
  if (!menu || command > kLastRecentLinkCommand) return false;
  ++recentLinks_;
  // Listed while an encyclopedia is open; the link itself goes to the active diagram.
  rules_.insert(command, {QStringLiteral("encyclopedia")});
  // A title is the item's text: an ampersand in it is no accelerator.
  append(menu, MF_STRING, UINT(command), QString(caption).replace(u'&', QStringLiteral("&&")));
  return true;
}

// Ids follow the order of the names, so a report may get another id at the next filling, and the
// old rules have to go first. With no encyclopedia or no source of names the menu stays empty.
// Names beyond the id range are left out.
void EngineMenus::fillReports(HMENU menu) {
  for (qint32 id : reportNames_.keys()) rules_.remove(id);
  reportNames_.clear();
  if (!ency() || !reportSource_.names) return;
  qint32 command = kFirstReportCommand;
  for (const QString& name : reportSource_.names()) {
    if (command > kLastReportCommand) break;
    reportNames_.insert(command, name);
    rules_.insert(command, {QStringLiteral("encyclopedia")});
    // A name is the item's text: an ampersand in it is no accelerator.
    append(menu, MF_STRING, UINT(command), QString(name).replace(u'&', QStringLiteral("&&")));
    ++command;
  }
}

// The Draw menu is exchanged before the state pass so that its new entries are covered. Forgetting
// the told reasons makes the shell hear the reason of every owned entry that is off once more.
void EngineMenus::diagramOpened(qint32 handle) {
  noteDiagramVisited(handle);
  toldOffReasons_.clear();
  watchDiagramEditStates(handle);
  updateDrawMenus(handle);
  updateStates();
}

// Leaves the popup alone if it already fits the diagram's type and mode. Otherwise the old one is
// taken out and its place is given either to a popup the shell kept for this type or to a newly
// filled one.
void EngineMenus::updateDrawMenus(qint32 diagramHandle) {
  const OpenDiagram* d = state().diagram(diagramHandle);
  const Metamodel* mm = metamodel();
  const QString mode = d && mm ? DiagramModes::modeOf(*mm, d->document) : QString();
  if (!d || !main_ || !drawPopup_ || !mm || (d->document.type() == drawMenuType_ && mode == drawMenuMode_)) return;
  const qint32 type = d->document.type();
  const int position = takeOutDrawPopup();
  if (position < 0) return;
  // Must be set before fillDrawPopup(), which reads it to choose the symbol types to show.
  drawMenuMode_ = mode;
  const QString restore = QStringLiteral("RestoreDrawMenuForDiagram");
  // The list is also the way back: the shell puts the kept popup's handle at index 1 and a further
  // value at index 2. IsMenu guards against a handle that is no longer a menu. The second call
  // below hands both values back.
  QVariantList ask{type, 0, 0};
  if (state().callHost(restore, ask).toBool() && IsMenu(HMENU(ask.value(1).toInt()))) {
    const HMENU kept = HMENU(ask.value(1).toInt());
    setDrawPopup(kept, true);
    insertTop(position, kept, drawCaption_, kKeepItemsFlag);
    QVariantList swap{type, qint32(kept), ask.value(2).toInt()};
    state().callHost(restore, swap);
    // A kept popup already has its items, but their rules went when another type was set. The
    // command ids are therefore read back from the popup and its line submenu, which
    // setDrawPopup() has just found.
    QList<qint32> commands;
    for (const HMENU m : {kept, popup(QStringLiteral("DrawLine"))})
      for (int i = 0; m && i < GetMenuItemCount(m); ++i)
        if (DiagramOps::isDrawCommand(qint32(GetMenuItemID(m, i)))) commands << qint32(GetMenuItemID(m, i));
    setDrawRules(type, commands);
    return;
  }
  const HMENU fresh = CreatePopupMenu();
  setDrawPopup(fresh, false);
  insertTop(position, fresh, drawCaption_);
  fillDrawPopup(type, fresh);
  const qint32 xml = xmlHandles_.add(diagramTypeXml(type));
  // If the shell stores the popup, destroying it is no longer this class's task, and the XML
  // handle stays registered. If it declines, the XML is released at once and the popup remains
  // owned here.
  QVariantList keep{type, qint32(fresh), xml};
  if (state().callHost(QStringLiteral("StoreDrawMenuForDiagram"), keep).toBool())
    drawKept_ = true;
  else
    xmlHandles_.remove(xml);
}

void EngineMenus::diagramModeChanged(qint32 diagramHandle) {
  // Clearing the type makes updateDrawMenus() go on even if the mode reads the same as the one
  // last shown.
  drawMenuType_ = 0;
  updateDrawMenus(diagramHandle);
  updateStates();
}

// Node types go straight into the popup after the Select tool, while line types are collected for
// a submenu at the end. Every command added is also gathered, so that setDrawRules() gives it a
// rule. The popup must be the current, empty one.
void EngineMenus::fillDrawPopup(qint32 diagramType, HMENU popup) {
  const Metamodel* mm = metamodel();
  QList<qint32> commands{DiagramOps::kSelectToolCommand};
  append(popup, MF_STRING, UINT(DiagramOps::kSelectToolCommand), QStringLiteral("&Select"), kDrawPopupItem);
  QList<const MetaType*> lineTypes;
  qint32 definitionBefore = -1;
  for (const MetaType* t : mm->types(kSymbolClass)) {
    if (!t->visible || !mm->diagramHolds(diagramType, t->number)) continue;
    if (!DiagramModes::shows(*mm, diagramType, drawMenuMode_, t->number)) continue;
    const qint32 command = DiagramOps::drawCommand(t->number, t->isLine);
    if (!DiagramOps::isDrawCommand(command)) continue;
    commands << command;
    if (t->isLine) {
      lineTypes << t;
      continue;
    }
    // Only a node type that follows another with the same non-zero definedByType is a variant. For
    // the values 0, 12, 12, 15 just the third is marked. Line types in between do not break a run,
    // as they leave the loop before this.
    const bool variant = t->definedByType != 0 && t->definedByType == definitionBefore;
    definitionBefore = t->definedByType;
    // append() is not used here because the two sides get different ids: the native menu the plain
    // command, the shell the command with the variant mark.
    AppendMenu(popup, MF_STRING, UINT(command), t->name);
    state().callHost(QStringLiteral("AppendMenuProc"),
                     {qint32(popup), qint32(MF_STRING) | kDrawPopupItem, command | (variant ? kStereotypeVariant : 0),
                      t->name});
  }
  const HMENU lines = CreatePopupMenu();
  popups_.insert(QStringLiteral("drawline"), lines);
  append(popup, MF_POPUP, UINT(lines), QStringLiteral("Draw &Line"), kDrawPopupItem);
  for (const MetaType* t : lineTypes)
    append(lines, MF_STRING, UINT(DiagramOps::drawCommand(t->number, true)), t->name, kDrawPopupItem);
  setDrawRules(diagramType, commands);
}

// Keeps the three lookup names in step with the popup. The line submenu is found by looking for an
// entry with a submenu; in an empty popup there is none, and fillDrawPopup() registers it later.
// No tool counts as checked in the new popup.
void EngineMenus::setDrawPopup(HMENU popup, bool keptByShell) {
  drawPopup_ = popup;
  drawKept_ = keptByShell;
  checkedDrawCommand_ = 0;
  popups_.insert(QStringLiteral("draw"), popup);
  popups_.insert(QStringLiteral("drawnode"), popup);
  HMENU lines = 0;
  for (int i = 0; popup && i < GetMenuItemCount(popup); ++i)
    if (const HMENU sub = GetSubMenu(popup, i)) lines = sub;
  popups_.insert(QStringLiteral("drawline"), lines);
}

// Returns the place on the bar so that the next popup can go there, or -1 with nothing changed.
// RemoveMenu only detaches, so the popup is destroyed here unless the shell keeps it. popups_
// still holds the old handles afterwards, so a caller must go on to setDrawPopup().
int EngineMenus::takeOutDrawPopup() {
  int position = -1;
  for (int i = 0; i < GetMenuItemCount(main_); ++i)
    if (GetSubMenu(main_, i) == drawPopup_) position = i;
  if (position < 0) return -1;
  state().callHost(QStringLiteral("RemoveMenuProc"), {qint32(main_), position, qint32(MF_BYPOSITION) | kKeepItemsFlag});
  RemoveMenu(main_, UINT(position), MF_BYPOSITION);
  if (!drawKept_) DestroyMenu(drawPopup_);
  drawPopup_ = 0;
  drawKept_ = false;
  drawMenuType_ = 0;
  return position;
}

// updateReports() ends with a state pass, so whatever that pass depends on has to be refreshed
// before it.
void EngineMenus::encyclopediaOpened() {
  toldOffReasons_.clear();
  options::settingsMayHaveChanged();
  updateReports();
}

void EngineMenus::encyclopediaClosed() {
  options::settingsMayHaveChanged();
  updateReports();
}

void EngineMenus::encyclopediaClosing() {
  DiagramView::forgetCopiedSymbols();
  if (!main_ || !drawPopup_) return;
  // This also sets drawMenuType_ to 0, so the next diagram fills the Draw popup even if its type
  // is the one shown last.
  const int position = takeOutDrawPopup();
  if (position < 0) return;
  // An empty Draw popup until the next diagram.
  const HMENU empty = CreatePopupMenu();
  setDrawPopup(empty, false);
  InsertMenu(main_, UINT(position), MF_BYPOSITION | MF_POPUP, empty, drawCaption_);
}

// The draw tools act like radio buttons: the earlier one is unchecked before the new one is
// checked. Choosing the same tool again changes nothing.
void EngineMenus::checkDrawTool(qint32 command) {
  if (command == checkedDrawCommand_ || !drawPopup_) return;
  const HMENU lines = popup(QStringLiteral("DrawLine"));
  // GetMenuState by command also searches submenus, so asking the Draw popup first would find the
  // line tools too. The line submenu is therefore tried first to name the menu that really holds
  // the entry.
  auto holder = [&](qint32 id) {
    return lines && GetMenuState(lines, UINT(id), MF_BYCOMMAND) != UINT(-1) ? lines : drawPopup_;
  };
  if (checkedDrawCommand_) {
    const HMENU m = holder(checkedDrawCommand_);
    CheckMenuItem(m, UINT(checkedDrawCommand_), MF_UNCHECKED);
    state().callHost(QStringLiteral("CheckMenuProc"), {qint32(m), checkedDrawCommand_, qint32(MF_UNCHECKED)});
  }
  checkedDrawCommand_ = command;
  const HMENU m = holder(command);
  CheckMenuItem(m, UINT(command), MF_CHECKED);
  state().callHost(QStringLiteral("CheckMenuProc"), {qint32(m), command, qint32(MF_CHECKED)});
}

// The rules of all draw commands are dropped first, so those of the previous diagram type do not
// stay owned through an old rule. The type is noted here because updateDrawMenus() compares it to
// see whether the popup still fits.
void EngineMenus::setDrawRules(qint32 diagramType, const QList<qint32>& commands) {
  for (auto it = rules_.begin(); it != rules_.end();)
    it = DiagramOps::isDrawCommand(it.key()) ? rules_.erase(it) : std::next(it);
  drawMenuType_ = diagramType;
  const QStringList rule{QStringLiteral("diagram"), QStringLiteral("writable")};
  for (qint32 command : commands) rules_.insert(command, rule);
}

// Describes the draw commands of a diagram type as XML, or gives an empty text if the type is
// unknown. Unlike fillDrawPopup(), it does not leave out types the current mode hides.
QString EngineMenus::diagramTypeXml(qint32 diagramType) const {
  const Metamodel* mm = menuMetamodel();
  const MetaType* dt = mm ? mm->type(kDiagramClass, diagramType) : nullptr;
  if (!dt) return QString();
  QString text;
  QXmlStreamWriter w(&text);
  w.writeStartElement(QStringLiteral("QXDiagramType"));
  w.writeAttribute(QStringLiteral("Number"), QString::number(diagramType));
  w.writeAttribute(QStringLiteral("Name"), dt->name);
  // Two rounds over the same types put the nodes before the lines, the order the Draw popup has as
  // well.
  for (const bool lineTypes : {false, true})
    for (const MetaType* t : mm->types(kSymbolClass)) {
      if (t->isLine != lineTypes || !t->visible || !mm->diagramHolds(diagramType, t->number)) continue;
      const qint32 command = DiagramOps::drawCommand(t->number, t->isLine);
      if (!DiagramOps::isDrawCommand(command)) continue;
      w.writeEmptyElement(QStringLiteral("QXDrawCommand"));
      w.writeAttribute(QStringLiteral("Id"), QString::number(command));
      w.writeAttribute(QStringLiteral("SymbolType"), QString::number(t->number));
      w.writeAttribute(QStringLiteral("Name"), t->name);
      w.writeAttribute(QStringLiteral("Line"), t->isLine ? QStringLiteral("1") : QStringLiteral("0"));
    }
  w.writeEndElement();
  return text;
}

// Numbers the definition types in sequence and remembers which id stands for which type, as
// execute() needs that to create the definition. The old rules are removed first, because the new
// list may be shorter.
void EngineMenus::fillEditDialogs(HMENU menu) {
  for (qint32 id : editDialogTypes_.keys()) rules_.remove(id);
  editDialogTypes_.clear();
  const Metamodel* mm = menuMetamodel();
  if (!mm) return;
  qint32 command = kFirstEditDialogCommand;
  for (const MetaType* t : editDialogTypes(*mm)) {
    editDialogTypes_.insert(command, t->number);
    rules_.insert(command, {QStringLiteral("writable")});
    append(menu, MF_STRING, UINT(command), t->name + QStringLiteral("..."));
    ++command;
  }
}

QList<const MetaType*> EngineMenus::editDialogTypes(const Metamodel& mm) {
  QList<const MetaType*> types;
  for (const MetaType* t : mm.types(kDefinitionClass)) {
    // Keeps the list within the id range: if that ran from 100 to 104, the difference would be 4,
    // and the loop would stop once 5 types are listed, one for each id.
    if (types.size() > kLastEditDialogCommand - kFirstEditDialogCommand) break;
    if (!t->newable || !t->instantiable || !t->visible || t->readOnly) continue;
    types << t;
  }
  return types;
}

// ---- Editing the active diagram ----------------------------------------------------------------

bool EngineMenus::diagramEditRuleHolds(const QString& need) {
  // Words other than these three count as holding, since lookAt() sends everything it does not
  // know here. The three themselves fail when the current diagram has no view.
  const bool undo = need == QLatin1String("undo"), redo = need == QLatin1String("redo");
  if (!undo && !redo && need != QLatin1String("paste")) return true;
  const DiagramView* view = DiagramView::ofDiagram(state().currentDiagram());
  if (!view) return false;
  if (undo) return view->undoStack()->canUndo();
  if (redo) return view->undoStack()->canRedo();
  return view->canPaste();
}

void EngineMenus::watchDiagramEditStates(qint32 diagramHandle) {
  static const char* const kWatched = "qxEditStatesWatched";
  // The property on the view prevents a second connection when the same diagram is announced
  // again. With the view as the context object, the connection ends when the view is destroyed.
  if (DiagramView* view = DiagramView::ofDiagram(diagramHandle); view && !view->property(kWatched).toBool()) {
    view->setProperty(kWatched, true);
    QObject::connect(view, &DiagramView::editStatesChanged, view, [] { EngineMenus::instance().updateStates(); });
  }
  // Paste follows what any program puts on the clipboard.
  static bool clipboardWatched = false;
  // There is a clipboard only under a QGuiApplication. Without one the flag stays false, so a
  // later call can still connect; once connected, it is not done again.
  if (!clipboardWatched && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    clipboardWatched = true;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, QGuiApplication::clipboard(),
                     [] { EngineMenus::instance().updateStates(); });
  }
}

// end of the diagram editing commands

}  // namespace qx::engine
