/*
 * Runs a tabbed pane in which each collection the engine reports has a tab with a tree on it. Init
 * builds the tabs and trees and only then lets tab changes through. After that a change of tab
 * goes to tabChanged, which lays out the strip, loads the tree on first use and tells the host the
 * new class and focus. Menu questions go to the tree of the current tab, object changes to the
 * loaded trees. The vectors tabs_ and trees_ are both indexed by tab and must stay in step.
 */
#include "main/browser/QXMainBrowse.h"

#include "main/browser/BrowserState.h"
#include "main/browser/QXTreenavConsts.h"
#include "main/infrastructure/ClassesXml.h"
#include "main/commands/CommandsState.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"
#include "platform/ui/Twips.h"
#include "platform/ui/commandbars/KeyBindings.h"
#include "platform/vb/Conversions.h"
#include "platform/win/DataObject.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace qx::main {
namespace {

using qx::com::ComError;

constexpr qint32 kStringTreeNotMade = 361;
constexpr qint32 kStringMenuFromOtherPage = 360;
constexpr double kRowOffset = 148;    // how far each further row of tabs pushes the page in
constexpr double kCaptionMargin = 60;
constexpr qint16 kCommandRefresh = 11;
constexpr qint16 kCommandShowNode = 19;
constexpr qint16 kKeyTab = 9;
constexpr qint16 kKeyContextMenu = 93;
constexpr qint32 kCollisionMode = 1;

QXMainBrowse::TreeFactory& treeFactory() {
  static QXMainBrowse::TreeFactory factory;
  return factory;
}

qint32 ceilDiv(qint32 n, qint32 k) { return (n + k - 1) / k; }

// The key code of a key event (Backtab, as Shift+Tab comes, is the Tab key).
qint16 keyCodeOf(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Backtab) return kKeyTab;
  return qint16(qx::ui::virtualKeyFromQtKey(event->key()));
}

// A browser command code as the tree takes it (an Integer); 6 when it does not fit.
qint16 commandCode(qint32 command) { return qx::vb::CInt(command); }

// Packs Shift as 1, Ctrl as 2 and Alt as 4, so Ctrl+Shift is 3; switchTabByKey compares against
// these sums.
qint16 shiftOf(Qt::KeyboardModifiers m) {
  return qint16((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0));
}

// The shown (0x20) or enabled (0x40) bit of a command id.
bool commandBit(qint32 id, qint32 bit) {
  qint32 flags = 0;
  GetCommandState(kQueryCommand, QString::number(id), flags, nullptr);
  return (flags & bit) != 0;
}

// The names of dropped files that end in ".xml" (any case), in order.
QStringList xmlFiles(const QMimeData* mime) {
  QStringList out;
  if (!mime) return out;
  for (const QString& f : qx::win::DataObject(mime).Files())
    if (f.right(4).compare(QLatin1String(".xml"), Qt::CaseInsensitive) == 0) out << f;
  return out;
}

}  // namespace

QXMainBrowse::TreeFactory QXMainBrowse::setTreeFactory(TreeFactory factory) {
  return std::exchange(treeFactory(), std::move(factory));
}

// Tree 0 is made here rather than in Init, which relies on finding it in slot 0 and makes only the
// later ones. The event filter brings the strip's keys, clicks and drags to this class.
QXMainBrowse::QXMainBrowse(QWidget* parent) : QWidget(parent) {
  strip_ = new qx::ui::TabStrip(this);
  strip_->setObjectName(QStringLiteral("SSTab1"));
  strip_->setAcceptDrops(true);
  strip_->installEventFilter(this);
  connect(strip_, &qx::ui::TabStrip::Click, this, [this](qint32) { tabChanged(); });
  trees_.push_back(makeTree(0));
  tabs_.resize(1);
}

// Nothing is deleted by hand: strip_ is a child of this widget, each tree is a child of its page,
// and trees_ holds QPointers, which do not own.
QXMainBrowse::~QXMainBrowse() = default;

// Gives the page of a tab its tree, made by the factory if one is set, and connects it. The page
// must exist already, so the strip has to be grown before this is called. A null tree from the
// factory becomes a CantCreateObject error.
QXMainBrowse::Tree* QXMainBrowse::makeTree(qint32 index) {
  QWidget* page = strip_->page(index);
  Tree* tree = treeFactory() ? treeFactory()(page, index) : new Tree(page);
  if (!tree) qx::com::raiseError(qx::com::CantCreateObject, {}, QStringLiteral("treenav.QXTreeBrowser"));
  if (tree->parentWidget() != page) tree->setParent(page);
  auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
  if (!layout) {
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(tree);
  connectTree(tree, index);
  return tree;
}

QXMainBrowse::Tree* QXMainBrowse::Qxsl1(qint32 index) const {
  return index >= 0 && index < qint32(trees_.size()) ? trees_[size_t(index)].data() : nullptr;
}

bool QXMainBrowse::isTreeLoaded(qint32 index) const {
  return index >= 0 && index < qint32(tabs_.size()) && tabs_[size_t(index)].loaded;
}

void QXMainBrowse::connectTree(Tree* tree, qint32 index) {
  connect(tree, &Tree::TreeFocusReceived, this, [this, tree] {
    tree->FocusReceived();
    objectModelState().gExplorerFocusWindow = 0;
  });
  connect(tree, &Tree::NodeFocusChange, this, [this](qint32 a, qint32 b, qint32 c) {
    const qint32 tab = strip_->Tab();
    if (tab >= 0 && tab < qint32(tabs_.size())) {
      // Remembered per tab so that tabChanged can report the same three values again when the user
      // comes back to this tab.
      TabState& t = tabs_[size_t(tab)];
      t.focus[0] = a;
      t.focus[1] = b;
      t.focus[2] = c;
    }
    emit FocusChange(a, b, c);
  });
  connect(tree, &Tree::TreeKeyDown, this, [this](qint16& code, qint16& shift) {
    if (switchTabByKey(code, shift)) {
      // Written back through the reference: the tree gets key code 0 in place of Tab, and the host
      // is not told of a key that switched the tab.
      code = 0;
      return;
    }
    emit KeyDown(code, shift);
  });
  connect(tree, &Tree::TreeKeyUp, this, [this, tree](qint16& code, qint16& shift) {
    if (code == kKeyContextMenu) {
      tree->ShowContextMenu();
      return;
    }
    emit KeyUp(code, shift);
  });
  connect(tree, &Tree::ContextMenuRequest, this, [this, index] {
    // The menu functions ask the tree of the current tab, so the requesting page is brought to the
    // front before OpenMenu is raised.
    if (index != strip_->Tab()) {
      ShowMessage(LocalString(kStringMenuFromOtherPage), qx::win::vbCritical);
      strip_->setTab(index);
    }
    emit OpenMenu();
  });
  connect(tree, &Tree::NodeShowing, this,
          [this, index](qint32 ddId, qint32 major, qint32 minor, const QString& name, const QString& memo,
                        qint32 lockFlags, qint32& ret) {
            if (!commandsState().gShowNodeEvents) return;
            const QString tabName = index < qint32(tabs_.size()) ? tabs_[size_t(index)].longName : QString();
            emit ShowNode(qint16(index), tabName, ddId, major, minor, name, memo, lockFlags, ret);
          });
  connect(tree, &Tree::CaptionRequest, this, [this](QString& caption) { caption = strip_->TabCaption(strip_->Tab()); });
  connect(tree, &Tree::OpenObject, this, &QXMainBrowse::OpenObject);
  connect(tree, &Tree::CopyObject, this, &QXMainBrowse::CopyObject);
  connect(tree, &Tree::DeleteObject, this, &QXMainBrowse::DeleteObject);
  connect(tree, &Tree::GeneralNotice, this, &QXMainBrowse::GeneralNotice);
  connect(tree, &Tree::NewObject, this, &QXMainBrowse::NewObject);
  connect(tree, &Tree::Details, this, &QXMainBrowse::Details);
  connect(tree, &Tree::PublishAssets, this, &QXMainBrowse::PublishAssets);
  connect(tree, &Tree::Exportxml, this, &QXMainBrowse::Exportxml);
  connect(tree, &Tree::GenerateUserProp, this, &QXMainBrowse::GenerateUserProp);
  connect(tree, &Tree::ImportAssets, this, &QXMainBrowse::ImportAssets);
  connect(tree, &Tree::MatrixViewer, this, &QXMainBrowse::MatrixViewer);
  connect(tree, &Tree::ConfigureTabs, this, &QXMainBrowse::ConfigureTabs);
}

// Builds the tabs from the engine's list and can run again after Terminate. While initialising_ is
// set, tabChanged returns early, so selecting each new tab in the loop loads nothing.
void QXMainBrowse::Init() {
  initialising_ = true;
  strip_->hide();
  QxdesignCalls& engine = qxdesign();
  qint32 kept = 0;
  for (qint32 i = 0;; ++i) {
    const char* name1 = nullptr;
    const char* name2 = nullptr;
    if (engine.Slct5GetCollectionData(i, &name1, &name2) == 0) break;
    strip_->setTabs(i + 1);
    strip_->setTab(i);
    if (qint32(tabs_.size()) < i + 1) tabs_.resize(size_t(i) + 1);
    TabState& t = tabs_[size_t(i)];
    t.hasDiagrams = engine.Slct5CollectionHasDiagrams(i) != 0;
    t.longName = name1 ? QString::fromUtf8(name1) : QString();
    t.shortName = name2 ? QString::fromUtf8(name2) : QString();
    t.loaded = false;
    strip_->put_TabCaption(i, t.longName);
    try {
      Tree* tree = i == 0 ? Qxsl1(0) : makeTree(i);
      if (!tree) qx::com::raiseError(qx::com::CantCreateObject, {}, QStringLiteral("treenav.QXTreeBrowser"));
      if (i > 0) trees_.push_back(tree);
      tree->setTestingMode(&commandLineOptions().gVTQTesting);
      tree->setVisible(true);
      kept = i + 1;
    } catch (const ComError&) {
      // Only the tabs finished so far remain: a failure at i = 3 leaves tabs 0 to 2, and one at i
      // = 0 leaves a single tab with tabCount_ 0. Tab 0 is selected before the strip shrinks,
      // because the current tab may be the one that goes.
      ShowMessage(LocalString(kStringTreeNotMade), qx::win::vbCritical);
      strip_->setTab(0);
      strip_->setTabs(qMax(1, i));
      tabs_.resize(size_t(qMax(1, i)));
      break;
    }
  }
  tabCount_ = kept;
  measureCaptions();
  // The loop put the long names on the tabs; resizeLayout rewrites captions only when this flag
  // changes, so it has to match them.
  longCaptions_ = true;
  // Both flags are switched before tab 0 is selected: tabChanged gives up while initialising_ is
  // set, and resizeLayout does nothing until initialised_ is.
  initialising_ = false;
  initialised_ = true;
  const qint32 before = strip_->Tab();
  strip_->setTab(0);
  // Selecting tab 0 ran the tab change unless it was current already (one tab, or the trees
  // after the first could not be made): then it runs once here.
  if (tabCount_ > 0 && before == 0) tabChanged();
  strip_->show();
}

// Releases the loaded trees and deletes those after the first. Tree 0 stays because the
// constructor made it and a later Init uses it again; a second call in a row does nothing.
void QXMainBrowse::Terminate() {
  if (!initialised_) return;
  for (qint32 i = 0; i < tabCount_; ++i) {
    if (!tabs_[size_t(i)].loaded) continue;
    tabs_[size_t(i)].loaded = false;
    if (Tree* t = Qxsl1(i)) t->ReleaseTree();
  }
  for (size_t i = 1; i < trees_.size(); ++i) delete trees_[i].data();
  trees_.resize(1);
  initialising_ = false;
  initialised_ = false;
  tabCount_ = 0;
}

// Handles pending events first and reads the tab only afterwards, since they may have changed it.
// The tree is loaded before QXClassChanged and FocusChange go out, so the host hears of the tab
// once the load has been tried.
void QXMainBrowse::tabChanged() {
  QCoreApplication::processEvents();
  if (initialising_) return;
  resizeLayout();
  const qint32 tab = strip_->Tab();
  browserState().gCurrentBrowserTab = tab;
  if (currentIsBrowserTab() && !tabs_[size_t(tab)].loaded && !NoAutoLoad) loadTree(tab);
  emit QXClassChanged();
  const qint32* f = tab < qint32(tabs_.size()) ? tabs_[size_t(tab)].focus : nullptr;
  emit FocusChange(f ? f[0] : 0, f ? f[1] : 0, f ? f[2] : 0);
}

// Loads whether or not NoAutoLoad is set; that switch is checked only in tabChanged. A failed load
// clears the mark, so the tab is also left out of the calls that go to loaded trees.
void QXMainBrowse::loadTree(qint32 index) {
  Tree* tree = Qxsl1(index);
  if (!tree) return;
  // Marked first: a tab change arriving while pending messages run does not load it twice.
  tabs_[size_t(index)].loaded = true;
  QCoreApplication::processEvents();
  try {
    qint16 collection = qint16(index);
    tree->LoadTree(collection);
  } catch (const ComError& e) {
    // The engine could not give the tree: say so; the pane stays usable and a refresh tries again.
    tabs_[size_t(index)].loaded = false;
    ShowMessage(e.description(), qx::win::vbCritical);
  }
}

// Tries one row of tabs, then two and so on, until a caption fits its share of the width, long
// names first. With width 6000, 9 tabs, short 800 and long 1500, one row gives 666 per tab, two
// give (6000 - 148) / 5 = 1170 and three give (6000 - 296) / 3 = 1901, so the result is 3 tabs per
// row with long names.
qint32 QXMainBrowse::TabsPerRowFor(double width, qint32 rows, qint32 count, double shortWidth, double longWidth,
                                   bool& longCaptions) {
  if (count <= 0) return 1;
  // Too narrow even for one short caption beside the offset of the present rows: the tabs are
  // divided over six rows, so 13 tabs give 3 per row.
  if ((rows - 1) * kRowOffset + shortWidth > width) {
    longCaptions = false;
    return ceilDiv(count, 6);
  }
  auto fits = [&](qint32 k, double captionWidth) {
    return std::floor((width - (k - 1) * kRowOffset) / ceilDiv(count, k)) >= captionWidth;
  };
  longCaptions = true;
  for (qint32 k = 1; k < 7; ++k)
    if (fits(k, longWidth)) return ceilDiv(count, k);
  // Short names may go to seven rows, one more than long ones; if that fails too, the count is
  // divided over six.
  longCaptions = false;
  for (qint32 k = 1; k <= 7; ++k)
    if (fits(k, shortWidth)) return ceilDiv(count, k);
  return ceilDiv(count, 6);
}

// The variable shortest collects the widest of the short names. The member widths only ever grow,
// so a later Init with smaller captions keeps the larger values.
void QXMainBrowse::measureCaptions() {
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  double shortest = 0, longest = 0;
  for (qint32 i = 0; i < tabCount_; ++i) {
    shortest = qMax(shortest, qx::ui::twipsX(metrics.horizontalAdvance(tabs_[size_t(i)].shortName)));
    longest = qMax(longest, qx::ui::twipsX(metrics.horizontalAdvance(tabs_[size_t(i)].longName)));
  }
  shortCaptionWidth_ = qMax(shortCaptionWidth_, shortest + kCaptionMargin);
  longCaptionWidth_ = qMax(longCaptionWidth_, longest + kCaptionMargin);
}

// Settles tabs per row, then caption length, then the strip's geometry. Does nothing before Init
// has built the tabs or while the window is minimized.
void QXMainBrowse::resizeLayout() {
  if (!initialised_) return;
  if (window() && window()->isMinimized()) return;
  const double width = qx::ui::twipsX(this->width());
  const double height = qx::ui::twipsY(this->height());
  const bool wasLong = longCaptions_;
  bool nowLong = wasLong;
  const qint32 perRow =
      TabsPerRowFor(width, strip_->Rows(), strip_->Tabs(), shortCaptionWidth_, longCaptionWidth_, nowLong);
  longCaptions_ = nowLong;
  if (perRow != strip_->TabsPerRow()) {
    // Selecting tab 0 and then the old tab again would otherwise run tabChanged, with its loading
    // and its events, although the user changed nothing.
    const QSignalBlocker quiet(strip_);
    const qint32 current = strip_->Tab();
    strip_->setTabsPerRow(perRow);
    strip_->setTab(0);
    strip_->setTab(current);
  }
  if (longCaptions_ != wasLong)
    for (qint32 i = 0; i < tabCount_; ++i)
      strip_->put_TabCaption(i, longCaptions_ ? tabs_[size_t(i)].longName : tabs_[size_t(i)].shortName);
  const qint32 rows = strip_->Rows();
  const double tabHeight = strip_->TabHeight();
  // The strip keeps its former geometry when the tabs alone would not fit; three rows need 2 * 148
  // + 30 = 326 twips of width.
  if ((rows - 1) * kRowOffset + 30 > width || rows * tabHeight + 60 > height) return;
  strip_->setGeometry(rect());
}

void QXMainBrowse::resizeEvent(QResizeEvent*) {
  if (!initialised_) {
    strip_->setGeometry(rect());
    return;
  }
  resizeLayout();
}

bool QXMainBrowse::currentIsBrowserTab() const { return strip_->Tab() >= 0 && strip_->Tab() < tabCount_; }

QXMainBrowse::Tree* QXMainBrowse::currentTree() const { return currentIsBrowserTab() ? Qxsl1(strip_->Tab()) : nullptr; }

void QXMainBrowse::NewRequested(qint32& request) {
  if (Tree* t = currentTree()) t->NewRequested(request);
}

// Asks the command bars about a tree command. Codes 36 and 37 are answered from several menu ids,
// not from their entry in the table: with only 739 enabled, 36 is enabled, but with only 739 shown
// it is not shown. A code without a menu id gives true, leaving the decision to the tree.
bool QXMainBrowse::stateWanted(qint16 command, qint32 bit, bool visibility) {
  auto all = [&](std::initializer_list<qint32> ids) {
    for (qint32 id : ids)
      if (!commandBit(id, bit)) return false;
    return true;
  };
  auto any = [&](std::initializer_list<qint32> ids) {
    for (qint32 id : ids)
      if (commandBit(id, bit)) return true;
    return false;
  };
  if (command == 36) return visibility ? all({739, 740}) : any({739, 740});
  if (command == 37) return visibility ? all({740, 742, 743}) : any({740, 742, 743});
  const qint32 id = BrowserCommandToMenuID(command);
  return id < 0 ? true : commandBit(id, bit);
}

// Shown only if both the tree and the command bars agree. The code is converted first, so one out
// of range raises even when no tree is current.
bool QXMainBrowse::MenuVisible(qint32 command) {
  qint16 code = commandCode(command);
  Tree* t = currentTree();
  if (!t) return false;
  bool v = t->IsMenuVisible(code);
  if (code == kCommandShowNode && !startupSettings().gBrowserUserFilters) v = false;
  return v && stateWanted(code, kCommandStateShown, true);
}

bool QXMainBrowse::MenuEnabled(qint32 command) {
  qint16 code = commandCode(command);
  Tree* t = currentTree();
  if (!t) return false;
  return t->IsMenuEnabled(code) && stateWanted(code, kCommandStateEnabled, false);
}

bool QXMainBrowse::MenuChecked(qint32 command) {
  qint16 code = commandCode(command);
  Tree* t = currentTree();
  return t ? t->IsMenuChecked(code) : false;
}

QString QXMainBrowse::MenuText(qint32 command) {
  qint16 code = commandCode(command);
  Tree* t = currentTree();
  return t ? t->GetMenuText(code) : QString();
}

void QXMainBrowse::MenuActivated(qint16 command) {
  // Show Node Events is the program's switch, as the explorer's popup sets it: the tabs are read
  // again so that the shown nodes raise their events from now on (or no longer).
  if (command == kCommandShowNode) {
    commandsState().gShowNodeEvents = !commandsState().gShowNodeEvents;
    RefreshAllTabs();
    return;
  }
  Tree* t = currentTree();
  if (!t) return;
  const qint32 tab = strip_->Tab();
  // A refresh also serves a tab that is not loaded yet, because NoAutoLoad is set or an earlier
  // load failed.
  if (command == kCommandRefresh && !tabs_[size_t(tab)].loaded) loadTree(tab);
  t->RunCommand(command);
}

void QXMainBrowse::LoadCurrentTab() {
  if (!currentIsBrowserTab()) return;
  const qint32 tab = strip_->Tab();
  if (!tabs_[size_t(tab)].loaded) loadTree(tab);
}

void QXMainBrowse::RefreshAllTabs() {
  for (qint32 i = 0; i < tabCount_; ++i)
    if (tabs_[size_t(i)].loaded) {
      qint16 refresh = kCommandRefresh;
      if (Tree* t = Qxsl1(i)) t->RunCommand(refresh);
    }
}

// Goes to each loaded tree, not only the current one; an unloaded tree takes its data later, in
// loadTree.
void QXMainBrowse::AdjustForDeletedObject(qint32& key) {
  for (qint32 i = 0; i < tabCount_; ++i)
    if (tabs_[size_t(i)].loaded)
      if (Tree* t = Qxsl1(i)) t->ObjectDeleted(key);
}

void QXMainBrowse::AdjustForRekeyedObject(qint32& oldKey, qint32& newKey) {
  for (qint32 i = 0; i < tabCount_; ++i)
    if (tabs_[size_t(i)].loaded)
      if (Tree* t = Qxsl1(i)) t->ObjectRekeyed(oldKey, newKey);
}

void QXMainBrowse::AdjustForNewObject(qint32& key) {
  for (qint32 i = 0; i < tabCount_; ++i)
    if (tabs_[size_t(i)].loaded)
      if (Tree* t = Qxsl1(i)) t->ObjectAdded(key);
}

void QXMainBrowse::OpenCloseNode(qint32& controlBlock, qint32& lineage, qint32& open) {
  for (qint32 i = 0; i < tabCount_; ++i)
    if (tabs_[size_t(i)].loaded)
      if (Tree* t = Qxsl1(i)) t->OpenCloseNode(controlBlock, lineage, open);
}

void QXMainBrowse::BrowserCloseUnlockEncy() {
  for (qint32 i = 0; i < tabCount_; ++i)
    if (tabs_[size_t(i)].loaded)
      if (Tree* t = Qxsl1(i)) t->CloseUnlockEncy();
}

qint32 QXMainBrowse::QXClass() const { return currentIsBrowserTab() ? strip_->Tab() : -1; }

// Goes through the strip, so a change of tab has the same effects as a click on it, loading
// included.
void QXMainBrowse::setQXClass(qint32 tab) { strip_->setTab(tab); }

bool QXMainBrowse::TabHasDiagrams() const { return currentIsBrowserTab() && tabs_[size_t(strip_->Tab())].hasDiagrams; }

bool QXMainBrowse::TabHasBrowser() const { return currentIsBrowserTab(); }

void QXMainBrowse::ExpandAll() {
  if (Tree* t = currentTree()) t->ExpandAll();
}

void QXMainBrowse::CheckMenu(qint16& command, bool& state) {
  if (Tree* t = currentTree()) t->CheckMenu(command, state);
}

void QXMainBrowse::SetFocusToBrowserTree() {
  // Errors are ignored: the focus is a convenience.
  if (Tree* t = currentTree()) t->setFocus(Qt::OtherFocusReason);
}

void QXMainBrowse::Force_FocusChangeEvent() {
  if (Tree* t = currentTree()) t->RaiseFocusChange();
}

bool QXMainBrowse::switchTabByKey(qint16 keyCode, qint16 shift) {
  if (keyCode != kKeyTab || (shift != 2 && shift != 3) || strip_->Tabs() < 1) return false;
  const qint32 n = strip_->Tabs();
  const qint32 tab = strip_->Tab();
  // Wraps at both ends: of 4 tabs, Ctrl+Tab on tab 3 gives (3 + 1) % 4 = 0 and Ctrl+Shift+Tab on
  // tab 0 gives (0 + 4 - 1) % 4 = 3. Adding n keeps the remainder from going negative.
  strip_->setTab(shift == 2 ? (tab + 1) % n : (tab + n - 1) % n);
  return true;
}

void QXMainBrowse::keyPressEvent(QKeyEvent* event) {
  qint16 code = keyCodeOf(event);
  qint16 shift = shiftOf(event->modifiers());
  if (switchTabByKey(code, shift)) return;
  emit KeyDown(code, shift);
}

void QXMainBrowse::keyReleaseEvent(QKeyEvent* event) {
  qint16 code = keyCodeOf(event);
  qint16 shift = shiftOf(event->modifiers());
  emit KeyUp(code, shift);
}

void QXMainBrowse::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) emit OpenMenu();
}

// Handles the strip's events as if they had come to the pane itself. Returning true keeps an event
// from the strip; mouse releases and keys that did not switch the tab still go on to it.
bool QXMainBrowse::eventFilter(QObject* watched, QEvent* event) {
  if (watched != strip_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) emit OpenMenu();
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      qint16 code = keyCodeOf(key);
      qint16 shift = shiftOf(key->modifiers());
      if (switchTabByKey(code, shift)) return true;
      emit KeyDown(code, shift);
      break;
    }
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      qint16 code = keyCodeOf(key);
      qint16 shift = shiftOf(key->modifiers());
      emit KeyUp(code, shift);
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // Copy when at least one file is XML; data without files leaves the effect as it is.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const QMimeData* mime = drag->mimeData();
      if (mime && mime->hasUrls()) {
        if (!xmlFiles(mime).isEmpty()) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->setDropAction(Qt::IgnoreAction);
          drag->ignore();
        }
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      try {
        // Other files in a mixed drop are left out; a drop with no XML file imports nothing and is
        // still consumed.
        const QStringList files = xmlFiles(drop->mimeData());
        if (!files.isEmpty()) {
          drop->acceptProposedAction();
          ImportDroppedXmlFiles(files, kCollisionMode, true, true);
        }
      } catch (const ComError&) {
        // A failed drop ends here without a message.
      }
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qx::main
