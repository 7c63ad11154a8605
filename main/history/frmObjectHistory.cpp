/*
 * Shows object-history records in a grid beside a docked search pane. Form_Load creates the search
 * pane, the filter, the workspace tree, the toolbar and the grid columns in that order, because
 * later steps read what earlier ones set. A search, Update and ShowItem all end in
 * LoadHistoryView, which sends the filter's XML to the services engine and fills the grid, either
 * straight from a plain answer or through an XML document. In merge mode PrepareHistoryForMerge
 * first reduces that document to one record per object. The fill lets messages run, so a cancel or
 * a close can arrive in the middle of it; m_loading and m_closeRequested carry that state between
 * the methods.
 */
#include "main/history/frmObjectHistory.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandHandlers.h"
#include "main/display/frmDisplay.h"
#include "main/display/DisplayCalls.h"
#include "main/display/vsfGroup.h"
#include "main/history/HistoryColumnLayout.h"
#include "main/history/frmObjectHistorySearchPane.h"
#include "main/imf/IQXImf.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/Statline.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingView.h"
#include "platform/ui/grid/Grid.h"
#include "platform/vb/Conversions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDockWidget>
#include <QLocale>
#include <QMainWindow>

#include <cmath>
#include <exception>
#include <utility>

namespace qx::main {
namespace {

constexpr auto kFormClass = "frmObjectHistory";
// An OLE colour keeps red in its lowest byte, so this is red 255, green 248 and blue 231, or
// 0xE7F8FF.
constexpr qint32 kAlternateRowColour = 255 | (248 << 8) | (231 << 16);
constexpr qint32 kLinkColour = 0xFF0000;  // blue, as an OLE colour
constexpr qint32 kDataTypeDate = 7;
constexpr qint32 kDataTypeLong = 3;
constexpr qint32 kInnerPaneId = 1;
constexpr int kInnerPaneWidth = 250;  // and height, in pixels

// The caption and the description of a column key, by the key's string id.
struct ColumnText {
  qint32 key, caption, description;
};
// Ordered as looked up: the first matching key wins. Keys without a description row have 0.
constexpr ColumnText kCaptions[] = {
    {56363, 637, 704},   {56332, 638, 705},   {56337, 639, 706}, {56365, 640, 708}, {56367, 642, 710},
    {56366, 641, 709},   {56369, 643, 711},   {56368, 646, 712}, {56358, 644, 703}, {56375, 701, 707},
    {56448, 756, 792},   {56449, 757, 793},   {56443, 753, 791}, {56379, 55503, 703}};

// Compares the key with the looked-up text of each row, not with its id, because layouts and
// answers carry the texts. An unknown key, or a string table that fails, gives the key itself, so
// a column is not left without a heading.
QString columnText(const QString& key, bool description) {
  try {
    // The description table lists the option-button column before the merge-change ones; the
    // keys are distinct, so one table serves both orders.
    for (const ColumnText& row : kCaptions)
      if (LocalString(row.key) == key) return LocalString(description ? row.description : row.caption);
  } catch (const std::exception&) {
  }
  return key;
}

// The leading number of an attribute text (0 for an empty or non-numeric text).
double number(const QString& text) {
  try {
    return qx::vb::Val(text);
  } catch (const std::exception&) {
    return 0;
  }
}
// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// Plain qint32 casts elsewhere in these methods cut the fraction off instead.
qint32 whole(double value) { return qint32(std::nearbyint(value)); }  // halves to even

// The path is relative, so it matches only direct children of the record it is run on. The name
// stands between apostrophes and must therefore contain none. For the name "Version" the result is
// Column[@Name='Version'].
QString propertyPath(const HistoryNames& n, const QString& name) {
  return n.column + QStringLiteral("[@") + n.name + QStringLiteral("='") + name + QStringLiteral("']");
}

// Pauses between records so that the user can press Cancel or close the pane.
void letMessagesRun() { QCoreApplication::processEvents(); }
constexpr qint64 kFillPauseMs = 40;

}  // namespace

// Fetches the texts once so that the loops over records compare plain strings instead of asking
// the string table for each property. A failing lookup leaves through the exception, so a caller
// gets either the full set or none. The progress member is a message pattern, not a name in the
// XML.
HistoryNames HistoryNames::load() {
  HistoryNames n;
  n.record = LocalString(56344);
  n.recordNumber = LocalString(56346);
  n.className = LocalString(56363);
  n.column = LocalString(56336);
  n.name = LocalString(56337);
  n.internalValue = LocalString(56333);
  n.type = LocalString(56332);
  n.workspace = LocalString(56368);
  n.changeKind = LocalString(56367);
  n.value = LocalString(56334);
  n.mergeOption = LocalString(56443);
  n.mergeSide = LocalString(56447);
  n.mergeCount = LocalString(56452);
  n.id = LocalString(56358);
  n.mergeChange0 = LocalString(56448);
  n.mergeChange1 = LocalString(56449);
  n.progress = LocalString(650);
  n.crLink = LocalString(56440);
  n.crName = LocalString(56369);
  n.crId = LocalString(56441);
  n.guid = LocalString(56379);
  return n;
}

QString HistoryColumnCaption(const QString& key) { return columnText(key, false); }
QString HistoryColumnDescription(const QString& key) { return columnText(key, true); }

namespace {
// What one record of a working copy tells: see MergeModeActivityTest.
void classifyMerge(const QString& kind, const QString& count, bool& first, bool& second, bool& third) {
  first = second = third = false;
  // The count is cut to a whole number before the test, so "0.5", "0" and an empty text all mean
  // not counted.
  const bool counted = qint64(std::trunc(number(count))) != 0;
  // Kind "D" with count "2" sets only third, and "D" with count "0" sets none of the three. With a
  // kind other than "D", count "0" sets first and count "2" sets second. At most one flag is
  // therefore true.
  if (kind.trimmed() == u"D") {
    third = counted;
  } else {
    first = !counted;
    second = counted;
  }
}
void classifyMergeRecord(const HistoryNames& names, const qx::xml::Node& record, bool& first, bool& second,
                         bool& third) {
  classifyMerge(record.selectSingleNode(propertyPath(names, names.changeKind)).getAttribute(names.internalValue),
                record.selectSingleNode(propertyPath(names, names.mergeCount)).getAttribute(names.internalValue), first,
                second, third);
}

// The properties of a record that merge preparation reads, in one walk over its children: the
// first identity, change-kind and merge-count property, and every merge side it names.
struct MergeFacts {
  qx::xml::Node id, kind, count;
  bool side[2] = {};
};
MergeFacts mergeFacts(const HistoryNames& n, const qx::xml::Node& record) {
  MergeFacts f;
  for (qx::xml::Node c = record.firstChild(); !c.isNull(); c = c.nextSibling()) {
    // Text nodes and comments between the properties are passed over; only elements with the
    // property name count.
    if (c.nodeType() != qx::xml::NodeType::Element || c.nodeName() != n.column) continue;
    const QString name = c.getAttribute(n.name);
    // A null text means that the attribute is missing, which differs from an empty one.
    if (name.isNull()) continue;
    if (name == n.id) {
      if (f.id.isNull()) f.id = c;
    } else if (name == n.changeKind) {
      if (f.kind.isNull()) f.kind = c;
    } else if (name == n.mergeCount) {
      if (f.count.isNull()) f.count = c;
    } else if (name == n.mergeSide) {
      // A record may name both sides, so this goes on collecting where the other three properties
      // keep their first match. The codes are compared as text, and any code other than "0" or "1"
      // is ignored.
      const QString code = c.getAttribute(n.internalValue);
      if (code == u"0") f.side[0] = true;
      else if (code == u"1") f.side[1] = true;
    }
  }
  return f;
}
}  // namespace

// Only the first record of the list decides. An empty list leaves all three results false, which
// means that nothing was done.
void MergeModeActivityTest(const HistoryNames& names, const qx::xml::NodeList& records, bool& first, bool& second,
                           bool& third) {
  first = second = third = false;
  if (records.length() > 0) classifyMergeRecord(names, records.item(0), first, second, third);
}

// Leaves at most one record for each object, marked with what each of the two sides did to it and
// with a preselected merge option. An object stays only when side 0 did something to it and the
// two sides did not both delete it. The document is changed in place, so its records afterwards
// are exactly the rows the grid will show.
void PrepareHistoryForMerge(const HistoryNames& n, const qx::xml::Document& history, const MergeList& deleted,
                            const MergeList& changed, const std::function<void(qint32 index, qint32 count)>& progress) {
  // One pass groups the records by identity; walking the groups in the order of their first
  // record gives what selecting every record again after each object would.
  const qx::xml::NodeList all = history.selectNodes(QStringLiteral("//") + n.record);
  QList<QList<MergeFacts>> groups;
  QList<QString> identities;
  QHash<QString, qsizetype> groupOf;
  for (qint32 i = 0; i < all.length(); ++i) {
    MergeFacts facts = mergeFacts(n, all.item(i));
    // This check and the next run while the records are only being grouped, so a record without an
    // identity (error 91) or with an apostrophe in it (error 5) stops the work before the document
    // is changed.
    if (facts.id.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    const QString identity = facts.id.getAttribute(n.value);
    if (identity.contains(QLatin1Char('\''))) qx::com::raiseError(qx::com::InvalidProcedureCall);
    auto at = groupOf.constFind(identity);
    if (at == groupOf.constEnd()) {
      // The size is taken before the append and is therefore the index of the group about to be
      // added. The groups and identities lists grow together and must keep the same order.
      at = groupOf.insert(identity, groups.size());
      groups.append(QList<MergeFacts>());
      identities.append(identity);
    }
    groups[*at].append(std::move(facts));
  }
  // The display value stays empty and the code goes into the internal value, which is the one the
  // grid fill prefers when it is present.
  const auto addProperty = [&n](qx::xml::Node record, const QString& name, const QString& raw) {
    qx::xml::Node element = record.ownerDocument().createElement(n.column);
    element.setAttribute(n.name, name);
    element.setAttribute(n.value, QString());
    element.setAttribute(n.internalValue, raw);
    record.appendChild(element);
  };
  // The two numbers move towards each other: index counts the objects kept so far, count the
  // records still in the document. With 10 records and a first object that owns 3 of them, keeping
  // it reports 1 and 8, dropping it reports 0 and 7.
  qint32 index = 0, count = all.length();
  for (const QList<MergeFacts>& group : std::as_const(groups)) {
    // The group's position is worked out from its address, which holds only while the loop
    // variable refers to an element of groups itself. Iterating over copies, or changing the list
    // inside the loop, would break it.
    const QString identity = identities[&group - groups.constData()];
    // What each side did, from its first record in document order.
    bool act[2][3] = {};
    bool found[2] = {};
    for (const MergeFacts& facts : group) {
      for (int s = 0; s < 2; ++s) {
        // Only the first record naming a side is classified; later ones for the same side are
        // ignored. The flags of act[s] are, in order, a change without a count, a change with a
        // count, and a counted deletion.
        if (!facts.side[s] || found[s]) continue;
        found[s] = true;
        classifyMerge(facts.kind.getAttribute(n.internalValue), facts.count.getAttribute(n.internalValue), act[s][0],
                      act[s][1], act[s][2]);
      }
      if (found[0] && found[1]) break;
    }
    // The marks go on the first record of the group, which is the one the removal loop below
    // spares.
    const qx::xml::Node current = group.first().id.parentNode();
    bool keep = true, conflict = false;
    // When both sides deleted the object there is nothing left to merge, so it is dropped without
    // marks.
    if (act[0][2] && act[1][2]) {
      keep = false;
    } else {
      // Side 0 is written as 3 for a deletion, 1 for an uncounted change and 2 for a counted one.
      // An object that side 0 did not touch is dropped, even when side 1 changed it.
      if (act[0][2]) addProperty(current, n.mergeChange0, QStringLiteral("3"));
      else if (act[0][0]) addProperty(current, n.mergeChange0, QStringLiteral("1"));
      else if (act[0][1]) addProperty(current, n.mergeChange0, QStringLiteral("2"));
      else keep = false;
    }
    // A kept object has an act on side 0, so any act on side 1 makes a conflict. Side 1 uses the
    // same codes, plus 0 when it did nothing.
    if (keep) {
      if (act[1][2]) {
        addProperty(current, n.mergeChange1, QStringLiteral("3"));
        conflict = act[0][1] || act[0][0];
      } else if (act[1][0] || act[1][1]) {
        addProperty(current, n.mergeChange1, act[1][0] ? QStringLiteral("1") : QStringLiteral("2"));
        conflict = act[0][1] || act[0][0] || act[0][2];
      } else {
        addProperty(current, n.mergeChange1, QStringLiteral("0"));
      }
      const QString key = QStringLiteral("$") + identity;
      // An object listed as deleted or changed adds 1 and a conflict adds 2. An unlisted object
      // without conflict gets 0, a listed one in conflict gets 3. The lists are keyed by "$" and
      // the identity, so identity 42 is looked up as "$42", and an empty entry counts as not
      // listed.
      const qint32 option = (deleted.value(key).isEmpty() && changed.value(key).isEmpty() ? 0 : 1) + (conflict ? 2 : 0);
      addProperty(current, n.mergeOption, QString::number(option));
    }
    // A staying object keeps its first record, a dropped one loses them all.
    for (qsizetype last = group.size() - 1; last >= (keep ? 1 : 0); --last) {
      qx::xml::Node record = group[last].id.parentNode();
      record.parentNode().removeChild(record);
      --count;
    }
    if (keep) ++index;
    if (progress) progress(index, count);
  }
}

// A failure in Form_Load is shown as a message and does not leave the constructor, so the pane can
// exist with only part of its members set. That is why other methods test m_frmHistorySearch and
// m_dock before using them.
frmObjectHistory::frmObjectHistory(QWidget* parent) : QWidget(parent) {
  setProperty(qx::ui::kWindowClassProperty, QString::fromLatin1(kFormClass));
  setAttribute(Qt::WA_DeleteOnClose);
  m_bars = qx::com::makePtr<qx::ui::CommandBars>();
  m_barsHost = new QMainWindow(this);
  m_barsHost->setWindowFlags(Qt::Widget);  // a QMainWindow is made a window of its own otherwise
  VSFlexGrid1 = new vsfGroup;
  VSFlexGrid1->setObjectName(QStringLiteral("VSFlexGrid1"));
  m_barsHost->setCentralWidget(VSFlexGrid1);
  resize(800, 300);
  try {
    Form_Load();
  } catch (const std::exception&) {
    ShowMessage(LocalString(519), 16);
  }
}

// Child widgets are deleted only after this body, by the QWidget base, so the command bars let go
// of their host window while it still exists.
frmObjectHistory::~frmObjectHistory() {
  if (m_bars) m_bars->detach();
}

void frmObjectHistory::Form_Load() {
  // A failure of the language set-up is ignored; the pane is then built all the same.
  qx::com::ignoreComError([this] {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  });
  setWindowTitle(LocalString(645));
  m_names = HistoryNames::load();

  // The search pane is created before the filter because GetHistoryFilter hands a newly made
  // filter to the pane only if the pane already exists.
  m_frmHistorySearch = new frmObjectHistorySearchPane(this);
  m_frmHistorySearch->setObjectName(QStringLiteral("m_frmHistorySearch"));
  connect(m_frmHistorySearch, &frmObjectHistorySearchPane::FilterUpdated, this, [this] { LoadHistoryView(); });
  // The tree is replaced as a whole on each load, so the search pane has to be given the new
  // document every time.
  connect(m_frmHistorySearch, &frmObjectHistorySearchPane::RefreshWorkspaceTree, this, [this] {
    LoadWorkspaceTree();
    if (m_frmHistorySearch) m_frmHistorySearch->setWSDom(m_wsTree);
  });
  GetHistoryFilter();

  Encyclopedia* ency = objectModelState().gEncyclopedia.get();
  // Without an open encyclopedia this is false. It is set here because buildToolbar reads it,
  // together with the workspace tree, to choose the form of the compare button.
  m_historyEntity = ency && !ency->GetProperty(QStringLiteral("LogHistoryEntity")).isEmpty();
  LoadWorkspaceTree();
  m_frmHistorySearch->setWSDom(m_wsTree);

  buildToolbar();
  LoadCommandImages();
  frmObjectHistory_ConfigureForLocalisation();
  m_bars->StatusBar()->setVisible(false);
  m_bars->attach(m_barsHost);
  qx::com::connectEvent(m_bars.get(), &qx::ui::CommandBars::Execute, this, [this](qx::com::ObjectRef control) {
    if (auto* c = qobject_cast<qx::ui::CommandBarControl*>(control.get())) CommandBars_Execute(c->Id());
  });

  // One inner pane on the left that holds the search pane.
  m_dock = qx::ui::DockingView::install(m_barsHost);
  m_dock->setCommandBars(qx::com::ObjectRef(m_bars.get()));
  // Connected before the pane is created, so that a request for its content finds the handler in
  // place.
  qx::com::connectEvent(m_dock, &qx::ui::DockingControl::AttachRequest, this, [this](qx::com::ObjectRef pane) {
    if (auto* p = qobject_cast<qx::ui::DockingPane*>(pane.get()); p && m_frmHistorySearch)
      p->setHandle(qint32(qx::ui::handleOf(m_frmHistorySearch)));
  });
  qx::ui::DockingPane* inner = m_dock->createPane(kInnerPaneId, kInnerPaneWidth, kInnerPaneWidth, qx::ui::DockSide::Left);
  inner->setTitle(LocalString(651));
  m_barsHost->setVisible(true);

  LoadGridColumns();
  m_decimalSeparator = QLocale().decimalPoint();
  m_listSeparator = frmDisplay::listSeparator() + QLatin1Char(' ');
  ApplyPaneThemes();
  m_dock->refresh();
  connectPaneEvents();
}

void frmObjectHistory::buildToolbar() {
  using namespace qx::ui;
  CommandBarControls* controls = m_bars->ActiveMenuBar()->Controls();
  // A caption id of 0 gives an empty caption and a tip id of 0 sets no tooltip.
  auto add = [&](qint32 type, qint32 id, qint32 caption, qint32 tip) {
    CommandBarControl* c = controls->Add(type, id, caption ? LocalString(caption) : QString());
    if (tip) c->setTooltipText(LocalString(tip));
    return c;
  };
  // The selection commands start disabled; the command-state update enables them.
  add(ControlButton, CmdVersionProperties, 688, 689)->setEnabled(false);
  add(ControlButton, CmdOpen, 506, 510);
  add(ControlButton, CmdRefresh, 508, 511);
  CommandBarControl* exportButton = add(ControlButton, CmdExport, 507, 512);
  exportButton->setBeginGroup(true);
  exportButton->setEnabled(false);
  add(ControlButton, CmdPrint, 509, 513)->setEnabled(false);
  // The compare button gets a menu with version and entity comparison only when there is a
  // workspace tree and entity history is logged. Otherwise it is a plain button under the same
  // command id, with a tooltip of its own.
  if (!m_wsTree.isNull() && m_historyEntity) {
    CommandBarControl* compare = add(ControlSplitButtonPopup, CmdCompare, 669, 693);
    compare->setEnabled(false);
    CommandBarControls* entries = compare->popupBar()->Controls();
    CommandBarControl* versions = entries->Add(ControlButton, CmdCompareVersions, LocalString(669));
    versions->setTooltipText(LocalString(693));
    versions->setEnabled(false);
    CommandBarControl* entity = entries->Add(ControlButton, CmdCompareEntity, LocalString(743));
    entity->setTooltipText(LocalString(744));
    entity->setEnabled(false);
  } else {
    add(ControlButton, CmdCompare, 669, 745)->setEnabled(false);
  }
  CommandBarControl* include = add(ControlButton, CmdMergeInclude, 783, 785);
  include->setEnabled(false);
  include->setBeginGroup(true);
  add(ControlButton, CmdMergeExclude, 782, 784)->setEnabled(false);
  add(ControlButton, CmdMergeRun, 780, 781)->setEnabled(false);
  CommandBarControl* toggle = add(ControlButtonPopup, CmdMergeToggle, 839, 0);
  toggle->setEnabled(false);
  toggle->popupBar()->Controls()->Add(ControlButton, CmdMergeToggle, LocalString(840))->setEnabled(false);
  add(ControlButton, CmdFilterBySelection, 717, 720)->setBeginGroup(true);
  add(ControlButton, CmdFilterExclude, 718, 721);
  add(ControlButton, CmdFilterRemove, 719, 722);
  add(ControlCustom, CmdStatusLabel, 0, 0)->setVisible(true);
}

// Finds the label by control type and command id, so adding or moving buttons does not disturb it.
// Callers allow for a null result.
qx::ui::CommandBarControl* frmObjectHistory::statusLabel() const {
  return m_bars->ActiveMenuBar()->FindControl(QVariant(qint32(qx::ui::ControlCustom)), CmdStatusLabel);
}

// Creates the filter on first use and shares this one object with the search pane, so what the
// pane sets in it is what LoadHistoryView sends.
HistoryFilter& frmObjectHistory::GetHistoryFilter() {
  if (!m_filter) {
    m_filter = qx::com::makePtr<HistoryFilter>();
    if (m_frmHistorySearch) m_frmHistorySearch->setFilter(m_filter);
  }
  return *m_filter;
}

void frmObjectHistory::Update(const QString& filter) {
  // An empty text means "reload with the present filter". It must not reach setXml, which would
  // take it as an order to return to the template.
  if (!filter.isEmpty()) {
    GetHistoryFilter().setXml(filter);
    if (m_frmHistorySearch) m_frmHistorySearch->UpdateControls();
  }
  LoadHistoryView();
}

void frmObjectHistory::ShowItem(qint32 ddId) {
  GetHistoryFilter().ContextSetSpecificID(ddId);
  if (m_frmHistorySearch) m_frmHistorySearch->UpdateControls();
  LoadHistoryView();
}

void frmObjectHistory::ResizeDockingPane() {
  if (!m_dock) return;
  m_dock->RecalcLayout();
  // The inner pane gets its width once the pane has a size of its own: before that the main
  // window's layout would squeeze it to its smallest.
  if (!m_innerSized && isVisible() && width() > kInnerPaneWidth) {
    if (qx::ui::DockingPane* inner = m_dock->paneById(kInnerPaneId)) {
      if (QDockWidget* dock = qx::ui::DockingView::of(m_dock)->dockWidgetOf(inner)) {
        m_barsHost->resizeDocks({dock}, {kInnerPaneWidth}, Qt::Horizontal);
        m_innerSized = true;
      }
    }
  }
  if (m_frmHistorySearch) m_frmHistorySearch->ResizePane();
  m_dock->RedrawPanes();
}

void frmObjectHistory::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ResizeDockingPane();
}

void frmObjectHistory::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The host window is in no layout, so it has to be fitted to the pane by hand, before the
  // docking layout is worked out from its size.
  m_barsHost->setGeometry(rect());
  ResizeDockingPane();
}

// Refuses the close when the merge part asks for it, and also while a load is running, since the
// fill loop is then still working on the grid. In the second case mode 0 leaves m_closeRequested
// set: the loop stops at its next record and LoadHistoryView closes the pane at its end.
void frmObjectHistory::QueryUnload(QVariant& Cancel, QVariant& UnloadMode) {
  if (queryUnloadMerge()) Cancel = 1;
  if (qx::vb::CLng(UnloadMode) == 0) m_closeRequested = true;
  if (m_loading) Cancel = 1;
}

void frmObjectHistory::closeEvent(QCloseEvent* event) {
  // A close event can arrive more than once, so the flag makes the clean-up run a single time.
  if (!m_unloaded) {
    m_unloaded = true;
    unloadMerge();
    // A layout that cannot be saved must not keep the pane from closing.
    qx::com::ignoreComError([this] { SaveGridColumns(); });
    // From here on NotifyHistoryPaneSelection returns at once instead of looking for this pane.
    commandBarsState().gObjectHistoryPaneOpen = false;
    if (m_frmHistorySearch) m_frmHistorySearch->close();
  }
  QWidget::closeEvent(event);
}

void frmObjectHistory::LoadGridColumns() {
  try {
    // The layout is read once and then kept. Later calls rebuild the grid from the kept document,
    // which SaveGridColumns updates. A text that does not parse leaves the grid untouched.
    if (m_layout.isNull()) {
      qx::xml::Document document = qx::xml::Document::create();
      if (!document.loadXML(LoadObjectHistoryColumns())) return;
      m_layout = document;
    }
    const qx::xml::NodeList columns = m_layout.selectNodes(QStringLiteral("//") + m_names.column);
    vsfGroup& g = *VSFlexGrid1;
    g.Clear();
    g.setrows(1);
    g.setBackColorAlternate(kAlternateRowColour);
    g.setCols(columns.length() + 1);
    g.put_ColKey(0, m_names.recordNumber);
    g.put_ColHidden(0, true);
    const QString width = LocalString(kLayoutWidthName), visible = LocalString(kLayoutVisibleName),
                  sort = LocalString(kLayoutSortName);
    for (qint32 i = 0; i < columns.length(); ++i) {
      const qx::xml::Node element = columns.item(i);
      // Grid column 0 holds the hidden record number, so layout element 0 becomes column 1 and the
      // grid has one column more than the layout.
      const qint32 col = i + 1;
      const QString key = element.getAttribute(m_names.name);
      g.put_ColKey(col, key);
      g.put_TextMatrix(0, col, HistoryColumnCaption(key));
      const qint32 type = whole(number(element.getAttribute(m_names.type)));
      g.put_ColDataType(col, type);
      if (type == kDataTypeDate) {
        g.put_ColFormat(col, QStringLiteral("General Date"));
        g.put_FixedAlignment(col, 1);
      } else if (type == kDataTypeLong) {
        g.put_FixedAlignment(col, 1);
      }
      if (number(element.getAttribute(sort)) != 0) g.put_ColSort(col, 2);
      // A missing or non-numeric attribute reads as 0 and hides the column.
      g.put_ColHidden(col, number(element.getAttribute(visible)) == 0);
      g.put_colWidth(col, whole(number(element.getAttribute(width))));
    }
    g.put_Sort(10);
    g.put_Cell(qx::ui::CellFontBold, 0, 0, 0, g.Cols() - 1, false);
    ConfigureMergeControls();
  } catch (const std::exception&) {
    // The columns built so far stay.
  }
}

// Writes visibility and width back into the layout and puts its elements into the grid's column
// order. Answers the saved text, or "" without saving when no layout was loaded.
QString frmObjectHistory::SaveGridColumns() {
  if (m_layout.isNull()) return {};
  const QString width = LocalString(kLayoutWidthName), visible = LocalString(kLayoutVisibleName);
  const vsfGroup& g = *VSFlexGrid1;
  qx::xml::Node root = m_layout.firstChild();
  // The document's first child is its root element unless a declaration stands before it.
  if (root.nodeType() != qx::xml::NodeType::Element) root = m_layout.documentElement();
  for (qint32 col = 0; col < g.Cols(); ++col) {
    const QString key = g.ColKey(col);
    if (key.contains(QLatin1Char('\''))) continue;  // such a key is never found
    qx::xml::Node element;
    try {
      element = m_layout.selectSingleNode(QStringLiteral("//%1[@%2='%3']").arg(m_names.column, m_names.name, key));
    } catch (const std::exception&) {
    }
    // A grid column without an element in the layout is passed over; a selection that fails counts
    // as not found.
    if (element.isNull()) continue;
    element.setAttribute(visible, g.ColHidden(col) ? QStringLiteral("0") : QStringLiteral("1"));
    element.setAttribute(width, QString::number(g.colWidth(col)));
    // Each element moves to the end in turn, which leaves the grid's order. With the layout A, B,
    // C and the grid C, A, B the steps give A B C, then B C A, then C A B. Elements without a grid
    // column are not moved and end up in front.
    root.appendChild(element.cloneNode(true));
    element.parentNode().removeChild(element);
  }
  SaveObjectHistoryColumns(m_layout);
  return m_layout.xml();
}

void frmObjectHistory::LoadWorkspaceTree() {
  QString text;
  qx::com::ignoreComError([&] {
    if (Encyclopedia* ency = objectModelState().gEncyclopedia.get()) text = ency->GetWorkspaceTree();
  });
  // The old tree is dropped first. No encyclopedia, a failed call, an empty text and a text that
  // does not parse therefore all leave a null document, and that is what callers test.
  m_wsTree = qx::xml::Document();
  if (text.isEmpty()) return;
  qx::xml::Document document = qx::xml::Document::create();
  if (document.loadXML(text)) m_wsTree = document;
}

void frmObjectHistory::LoadHistoryView() {
  const qint16 pointer = qx::ui::screenMousePointer();
  try {
    if (qx::ui::CommandBarControl* label = statusLabel()) label->setCaption(QString());
    // Set before any message can run, so that QueryUnload refuses to close the pane during the
    // load.
    m_loading = true;
    qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
    if (m_frmHistorySearch) {
      m_frmHistorySearch->setCancel(false);
      m_frmHistorySearch->EnableSearchButton(false);
    }
    // The previous answer goes before the new one is read, its record index with it, so that
    // reading the new one reuses its memory.
    m_recordIndex.clear();
    m_indexedHistory = qx::xml::Document();
    m_history = qx::xml::Document();
    dropAnswer();
    QVariant historyXml = QString();
    QVariant rc = 0;
    qx::com::call(state().gServicesEngine, "GetHistoryAsXML",
                  {GetHistoryFilter().xml(), qx::com::byRef(historyXml), qx::com::byRef(rc)});
    QString text = historyXml.toString();
    // The variant shares the text with the string above; clearing it leaves text as the holder
    // here, so that giving text up later can free the memory.
    historyXml.clear();
    // A plain answer goes straight into the grid; merge mode prepares its records in a
    // document, and an answer the plain reader does not take is the document's to read.
    if (!m_mergeMode && takePlainAnswer(text)) {
      fillGridFromAnswer();
    } else {
      qx::xml::Document history = qx::xml::Document::create();
      // An answer that does not parse leaves the rows of the grid as they were. This return skips
      // the clean-up at the end, so pointer, flag and search button are restored here.
      if (!history.loadXML(text)) {
        qx::ui::setScreenMousePointer(pointer);
        m_loading = false;
        if (m_frmHistorySearch) m_frmHistorySearch->EnableSearchButton(true);
        return;
      }
      // The document now holds the content, so the text is given up before the preparation and the
      // fill need memory of their own.
      text = QString();
      m_history = history;
      if (m_mergeMode)
        PrepareHistoryForMerge(m_names, m_history, m_mergeDeleted, m_mergeChanged, [](qint32 index, qint32 count) {
          displayCalls().WriteStatusLine(QStringLiteral("(%1 of %2)").arg(index).arg(count));
          letMessagesRun();
        });
      fillGridFromDocument();
    }
  } catch (const std::exception&) {
    // The clean-up below runs all the same.
  }
  // fillGrid switches drawing off and leaves it so. Switching it on here covers a finished, a
  // cancelled and a failed fill alike.
  if (!VSFlexGrid1->Redraw()) VSFlexGrid1->setRedraw(2);
  qx::ui::setScreenMousePointer(pointer);
  SetStatusPanelText(1, LocalString(582));
  m_loading = false;
  UpdatePaneCommandStates();
  if (m_frmHistorySearch) m_frmHistorySearch->EnableSearchButton(true);
  if (VSFlexGrid1->GroupCount() > 0) VSFlexGrid1->Update(false);
  // A close that was asked for during the load is carried out now. m_loading is already false, so
  // QueryUnload no longer refuses on its account.
  if (m_closeRequested) close();
}

void frmObjectHistory::fillGridFromDocument() {
  const HistoryNames& n = m_names;
  const qx::xml::NodeList records = m_history.selectNodes(QStringLiteral("//") + n.record);
  fillGrid(qint32(records.length()), [&](qint32 index, FillProperties& properties, size_t& size) {
    qx::xml::Node record = records.item(index);
    // Numbers the records from 1, the same number fillGrid writes into the hidden column, so a
    // grid row can be matched to its record after the rows are sorted.
    record.setAttribute(n.recordNumber, QString::number(index + 1));
    for (qx::xml::Node c = record.firstChild(); !c.isNull(); c = c.nextSibling()) {
      if (c.nodeType() != qx::xml::NodeType::Element || c.nodeName() != n.column) continue;
      if (size == properties.size()) properties.emplace_back();
      // Entries are reused from record to record and only the first "size" of them are valid. All
      // three fields must be written each time, or a value of an earlier record would show
      // through.
      FillProperty& p = properties[size++];
      p.name = c.getAttribute(n.name);
      p.internalValue = c.getAttribute(n.internalValue);
      p.value = p.internalValue.isEmpty() ? c.getAttribute(n.value) : QString();
    }
  });
}

// Puts record i into row i + 1 below the heading row. The reader passed in fills the property list
// for one index, which keeps this loop independent of where the records come from. Faults stay
// within their cell or record, and the loop can end early on a cancel or a close.
void frmObjectHistory::fillGrid(qint32 count,
                                const std::function<void(qint32 index, FillProperties& properties, size_t& size)>& read) {
  const HistoryNames& n = m_names;
  vsfGroup& g = *VSFlexGrid1;
  g.Clear(1);
  g.setrows(count + 1);
  qint32 row = 1;
  if (count == 0) {
    if (qx::ui::CommandBarControl* label = statusLabel()) label->setCaption(LocalString(543));
  }
  const qint32 numberCol = g.ColIndex(n.recordNumber);
  const qint32 classCol = g.ColIndex(n.className);
  const qint32 linkCol = g.ColIndex(n.crName);
  // The grid's column of each property name, looked up once per name.
  QHash<QString, qint32> columnOf;
  const auto column = [&](const QString& name) {
    auto at = columnOf.constFind(name);
    // A name without a column is kept too, with its negative index, so it is not searched for
    // again.
    if (at == columnOf.constEnd()) at = columnOf.insert(name, g.ColIndex(name));
    return *at;
  };
  m_fillTypeNames.clear();
  m_fillWorkspaceNames.clear();
  m_fillImf = {};
  // Messages run, and the progress shows, a few times a second: often enough for Cancel and a
  // close to be pressed, seldom enough not to cost more than the rows.
  QElapsedTimer sincePause;
  sincePause.start();
  bool drawing = true;
  // A record's properties, the list kept from record to record.
  FillProperties properties;
  for (qint32 i = 0; i < count; ++i) {
    // The first screenful is drawn while it fills, so the user sees rows at once. From the first
    // row outside the view on, drawing stays off for speed.
    if (drawing && !g.RowIsVisible(row)) {
      g.setRedraw(0);
      drawing = false;
    }
    // Both flags can change only when messages run, at a pause of an earlier record or before the
    // loop, so they are read before work on the next record starts.
    if ((m_frmHistorySearch && m_frmHistorySearch->Cancel()) || m_closeRequested) break;
    try {
      const QString counter = QString::number(row);
      g.put_TextMatrix(row, numberCol, counter);
      if (row == 1) g.put_ColHidden(numberCol, true);
      size_t size = 0;
      read(i, properties, size);
      // The first class property gives the class the others are read with.
      const FillProperty* classProperty = nullptr;
      for (size_t k = 0; k < size && !classProperty; ++k)
        if (properties[k].name == n.className) classProperty = &properties[k];
      // The type name depends on the class, so a record without a class property cannot be shown.
      // The error ends in the outer handler, and the row keeps just its number.
      if (!classProperty) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      const qint32 major = qint32(number(classProperty->internalValue));
      g.put_TextMatrix(row, classCol, MajorTypeName(major));
      for (size_t k = 0; k < size; ++k) {
        const FillProperty& property = properties[k];
        if (property.name == n.className) continue;
        const qint32 col = column(property.name);
        if (col < 0) continue;
        try {
          const QString value = property.internalValue.isEmpty()
                                    ? property.value
                                    : convertValue(property.name, major, property.internalValue);
          g.put_TextMatrix(row, col, value);
          // A filled link property makes the change-request name in the same row look like a link.
          // This is reached only if the link property has a column of its own, since properties
          // without one are skipped above.
          if (property.name == n.crLink && !value.isEmpty() && linkCol >= 0) {
            g.put_Cell(qx::ui::CellForeColor, row, linkCol, kLinkColour);
            g.put_Cell(qx::ui::CellFontUnderline, row, linkCol, true);
          }
        } catch (const std::exception&) {
          // This property is left out; the record's others are still shown.
        }
      }
    } catch (const std::exception&) {
      // The rest of this record is left out; the fill goes on with the next.
    }
    // The first and the last record always pause, the others only after 40 ms. At 0.1 ms a record
    // that is about one pause in 400 records.
    const bool pause = i == 0 || i + 1 == count || sincePause.hasExpired(kFillPauseMs);
    if (pause) SetStatusPanelText(1, FormatLocalString(n.progress, {row - 1, count}));
    if (m_fillObserver) m_fillObserver(row);
    if (pause) {
      letMessagesRun();
      sincePause.restart();
    }
    // The row advances after a failed record too, so row numbers and record indexes stay in step.
    ++row;
  }
  m_fillImf = {};
  // After an early end the unused rows are cut off. Stopping before index 40 of 100 leaves row at
  // 41, which keeps the heading and 40 records. A complete fill ends with row at count + 1 and
  // cuts nothing.
  if (row < count + 1) g.setrows(row);
}

// Turns the raw value of a property into the text shown: the type's name within its class, the
// workspace's name, or the word for the change kind. Other properties, and values for which no
// workspace or change-kind text is found, come back as they are.
QString frmObjectHistory::convertValue(const QString& property, qint32 majorClass, const QString& raw) {
  const HistoryNames& n = m_names;
  if (property == n.type) {
    const qint32 minor = qint32(number(raw));
    // Class and type are packed into one key, the class in the upper 32 bits: class 2 with type 5
    // gives 8589934597. The unsigned cast keeps a negative type from overwriting the class bits.
    const qint64 key = (qint64(majorClass) << 32) | quint32(minor);
    if (auto known = m_fillTypeNames.constFind(key); known != m_fillTypeNames.constEnd()) return *known;
    // The connection is made at the first type name needed and serves the whole fill; fillGrid
    // releases it at the end.
    if (!m_fillImf) m_fillImf = CreateIQXImf();
    QString name;
    m_fillImf->QXGetMinorTypeName2(majorClass, minor, name, 129);
    return m_fillTypeNames.insert(key, name.trimmed()).value();
  }
  if (property == n.workspace) {
    // Kept names count only while there is a tree; without one the code below tries to load it
    // first.
    if (auto known = m_fillWorkspaceNames.constFind(raw); known != m_fillWorkspaceNames.constEnd() && !m_wsTree.isNull()) {
      if (m_frmHistorySearch) m_frmHistorySearch->setWSDom(m_wsTree);
      return *known;
    }
    if (commandHandlers().IsWorkspaceEnabled() && commandLineOptions().gWorkspacesOn && m_wsTree.isNull())
      LoadWorkspaceTree();
    if (m_frmHistorySearch) m_frmHistorySearch->setWSDom(m_wsTree);
    if (m_wsTree.isNull()) return raw;
    // Converting to a whole number leaves only digits and perhaps a sign in the path, so the raw
    // text cannot break its quoting.
    const QString path = QStringLiteral("//Workspace[@ID='%1']").arg(whole(number(raw)));
    qx::xml::Node element = m_wsTree.selectSingleNode(path);
    // The workspace may be newer than the tree, so the tree is read again once. If the id is still
    // unknown, the raw id is shown and not kept.
    if (element.isNull()) {
      LoadWorkspaceTree();
      m_fillWorkspaceNames.clear();  // names found in the tree before are read again from the new one
      if (!m_wsTree.isNull()) element = m_wsTree.selectSingleNode(path);
    }
    if (element.isNull()) return raw;
    return m_fillWorkspaceNames.insert(raw, element.getAttribute(QStringLiteral("Name"))).value();
  }
  if (property == n.changeKind) {
    const QString text = ChangeKindText(raw);
    return text.isEmpty() ? raw : text;
  }
  return raw;
}

// Opens the object of a grid row: the definition is opened briefly to learn its class, then closed
// again before the object itself is shown. Class 3 goes to the definition editor and class 1 to a
// diagram window; other classes do nothing.
void frmObjectHistory::OpenHistoryObject(qint32 row) {
  vsfGroup& g = *VSFlexGrid1;
  qint32 id = qint32(number(g.TextMatrix(row, g.ColIndex(m_names.id))));
  // An empty or non-numeric id cell reads as 0, so the heading row and rows without an id end
  // here.
  if (id <= 0) return;
  auto imf = CreateIQXImf();
  qint32 handle = 0;
  // A definition that cannot be opened is reported with the class and name from the row, since
  // there is no handle to ask.
  if (imf->QXOpenDefinition(id, handle) != 0) {
    ShowMessage(FormatLocalString(LocalString(524), {g.TextMatrix(row, g.ColIndex(m_names.className)).toLower(),
                                                      g.TextMatrix(row, g.ColIndex(m_names.name))}),
                48);
    return;
  }
  qint32 cls = 0;
  CheckImfResult(imf->QXGetDefinitionClass(handle, cls));
  CheckImfResult(imf->QXCloseDefinition(handle));
  if (cls == 3) {
    imf->QXEditDefinition(id, 0);
  } else if (cls == 1) {
    qint32 diagram = id, window = 0;
    if (imf->QXOpenDiagram(diagram, window) == 0) imf->QXShowDiagram(window, 9);
  }
}

}  // namespace qx::main
