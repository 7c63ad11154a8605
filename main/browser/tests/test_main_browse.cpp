// The main browser pane over a fresh copy of the sample encyclopedia: tabs per collection with
// lazily loaded trees, tab switching by mouse and keys, menu states from the tree and the
// command bars, failures while trees are made or loaded, file drops on the tab strip, and a
// user's clicks on a real (offscreen) window.
#include "main/browser/QXMainBrowse.h"

#include "main/browser/BrowserState.h"
#include "main/infrastructure/ApplicationCalls.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/startup/tests/EncyTestSupport.h"

#include "platform/com/ComError.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/win/MessageBox.h"

#include "testsupport/ComErrors.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <set>

using namespace qx::main;
using namespace qx::main::test;
using qx::engine::EngineState;
using qx::engine::TreeBrowserModel;

namespace {

constexpr qint32 kTaskDefinition = 11;

// The engine's collections, or a script of them: `count` collections (-1: the engine's own),
// with names that may be null.
class ScriptedCollections : public QxdesignCalls {
 public:
  qint32 count = -1;
  bool nullNames = false;
  QByteArray text;
  qint32 Slct5GetCollectionData(qint32 id, const char** longName, const char** shortName) override {
    if (count < 0) return QxdesignCalls::Slct5GetCollectionData(id, longName, shortName);
    if (id >= count) return 0;
    if (nullNames) {
      *longName = nullptr;
      *shortName = nullptr;
    } else {
      const char* l = nullptr;
      const char* s = nullptr;
      if (QxdesignCalls::Slct5GetCollectionData(id, &l, &s) == 0) {
        text = QByteArray("Extra collection ") + QByteArray::number(id);
        l = s = text.constData();
      }
      *longName = l;
      *shortName = s;
    }
    return 1;
  }
  qint32 Slct5CollectionHasDiagrams(qint32 id) override { return count < 0 ? QxdesignCalls::Slct5CollectionHasDiagrams(id) : id % 2; }
};

// The command bars' answer for command ids: the shown and enabled sets.
class CommandStates : public qx::com::Object {
  Q_OBJECT
 public:
  std::set<qint32> shown, enabled;
  Q_INVOKABLE qint32 QueryCommandState(qint32, QString& text, qint32& flags) {
    const qint32 id = text.toInt();
    flags = (shown.count(id) ? 0x20 : 0) | (enabled.count(id) ? 0x40 : 0);
    return 0;
  }
};

// The application's import of dropped files: each file's SetXMLEx and the refresh after them.
class RecordingApplication : public ApplicationCalls {
 public:
  QStringList calls;
  class Ency : public HeldEncyclopedia {
   public:
    QStringList* calls = nullptr;
    bool SetXMLEx(const QString& xml, qint32 collision, bool fromFile, bool validate) override {
      *calls << QStringLiteral("SetXMLEx %1 %2 %3 %4").arg(xml).arg(collision).arg(fromFile).arg(validate);
      return true;
    }
    bool OpenLock(qint32) override { return true; }
    bool CloseUnLock(qint32) override { return false; }
    QString ReadTextFile(const QString&) override { return {}; }
  };
  void BrowserRefresh() override { calls << QStringLiteral("BrowserRefresh"); }
  std::unique_ptr<HeldEncyclopedia> Encyclopedia() override {
    auto ency = std::make_unique<Ency>();
    ency->calls = &calls;
    return ency;
  }
};

class MainBrowseTest : public EncyTest {
 protected:
  void SetUp() override {
    EncyTest::SetUp();
    qx::engine::OpenOptions options;
    options.auditId = "ALICE";
    qx::engine::Error err;
    ASSERT_TRUE(EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
    setQxdesignCalls(collections);
    previousApplication = setApplicationCalls(application);
    qx::win::MessageBoxService::reset();
  }
  void TearDown() override {
    pane.reset();
    QXMainBrowse::setTreeFactory(nullptr);
    setApplicationCalls(previousApplication);
    setQxdesignCalls(nullptr);
    commandsState().gShowNodeEvents = false;
    startupSettings().gBrowserUserFilters = false;
    EngineState::instance().closeEncyclopedia();
    EncyTest::TearDown();
  }
  qint32 engineCollections() { return qint32(EngineState::instance().encyclopedia()->collections().size()); }
  // The tab whose collection lists a definition type.
  qint32 tabWith(qint32 type) {
    const auto all = EngineState::instance().encyclopedia()->collections();
    for (qint32 i = 0; i < all.size(); ++i)
      for (const auto& m : all[i].members)
        if (m.itemClass == 3 && m.type == type && i > 0) return i;
    return -1;
  }

  std::shared_ptr<ScriptedCollections> collections = std::make_shared<ScriptedCollections>();
  std::shared_ptr<RecordingApplication> application = std::make_shared<RecordingApplication>();
  std::shared_ptr<ApplicationCalls> previousApplication;
  std::unique_ptr<QXMainBrowse> pane = std::make_unique<QXMainBrowse>();
};

}  // namespace

TEST(MainBrowseTabsPerRow, IsAPureFunctionOfWidthRowsCountAndCaptionWidths) {
  struct Case {
    double width;
    qint32 rows, count;
    double shortWidth, longWidth;
    qint32 perRow;
    bool longCaptions;
  } cases[] = {
      {1000, 1, 4, 1200, 2000, 1, false},   // even the short captions do not fit: ceil(n / 6)
      {3000, 2, 4, 2900, 3500, 1, false},   // a second row pushes the short captions out
      {10000, 1, 4, 500, 2000, 4, true},    // one row of long captions
      {5000, 1, 4, 500, 2000, 2, true},     // two rows
      {3000, 1, 4, 500, 2900, 4, false},    // long captions fit in no k up to 6: short, one row
      {3000, 1, 7, 2000, 2100, 1, false},   // k = 7 ends the long search although it would fit
      {3000, 1, 14, 2000, 2500, 3, false},  // nothing fits: k = 6
      {3000, 1, 0, 100, 100, 1, true},
  };
  for (const Case& c : cases) {
    bool longCaptions = true;
    EXPECT_EQ(QXMainBrowse::TabsPerRowFor(c.width, c.rows, c.count, c.shortWidth, c.longWidth, longCaptions), c.perRow)
        << c.width << " " << c.count;
    EXPECT_EQ(longCaptions, c.longCaptions) << c.width << " " << c.count;
  }
}

TEST_F(MainBrowseTest, InitMakesATabPerCollectionAndLoadsOnlyTheCurrentTree) {
  const qint64 rowsBefore = TreeBrowserModel::itemRowsRead();
  QSignalSpy changed(pane.get(), &QXMainBrowse::QXClassChanged);
  pane->Init();
  const qint32 n = engineCollections();
  ASSERT_GE(n, 2);
  EXPECT_EQ(pane->browserTabCount(), n);
  EXPECT_EQ(pane->SSTab1()->Tabs(), n);
  EXPECT_EQ(pane->SSTab1()->TabCaption(1), EngineState::instance().encyclopedia()->collections()[1].longName);
  EXPECT_TRUE(pane->isTreeLoaded(0));
  EXPECT_TRUE(pane->Qxsl1(0)->isLoaded());
  for (qint32 i = 1; i < n; ++i) EXPECT_FALSE(pane->Qxsl1(i)->isLoaded()) << i;
  EXPECT_EQ(TreeBrowserModel::itemRowsRead(), rowsBefore) << "Init reads no item rows";
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(pane->QXClass(), 0);
  EXPECT_TRUE(pane->TabHasBrowser());

  // The next tab loads on its first showing, once.
  pane->SSTab1()->setTab(1);
  EXPECT_TRUE(pane->Qxsl1(1)->isLoaded());
  EXPECT_EQ(browserState().gCurrentBrowserTab, 1);

  // Terminate releases the loaded trees and leaves no browser tab.
  pane->Terminate();
  EXPECT_FALSE(pane->TabHasBrowser());
  EXPECT_EQ(pane->QXClass(), -1);
  EXPECT_FALSE(pane->Qxsl1(0)->isLoaded());
  EXPECT_EQ(pane->Qxsl1(1), nullptr);
}

TEST_F(MainBrowseTest, WithOneTabClassChangedAndFocusChangeComeOnce) {
  collections->count = 1;
  QSignalSpy changed(pane.get(), &QXMainBrowse::QXClassChanged);
  QSignalSpy focus(pane.get(), &QXMainBrowse::FocusChange);
  pane->Init();
  EXPECT_EQ(pane->browserTabCount(), 1);
  EXPECT_TRUE(pane->Qxsl1(0)->isLoaded());
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(focus.size(), 1);
}

TEST_F(MainBrowseTest, NoAutoLoadLeavesTreesEmptyUntilRefresh) {
  pane->NoAutoLoad = true;
  pane->Init();
  EXPECT_FALSE(pane->Qxsl1(0)->isLoaded());
  pane->SSTab1()->setTab(1);
  EXPECT_FALSE(pane->Qxsl1(1)->isLoaded());
  pane->MenuActivated(11);
  EXPECT_TRUE(pane->Qxsl1(1)->isLoaded());
  EXPECT_FALSE(pane->Qxsl1(0)->isLoaded());
  // Refreshing every tab skips the trees never loaded.
  pane->RefreshAllTabs();
  EXPECT_FALSE(pane->Qxsl1(0)->isLoaded());
  // The refresh tool loads the tree of the tab shown.
  pane->SSTab1()->setTab(0);
  EXPECT_FALSE(pane->Qxsl1(0)->isLoaded());
  pane->LoadCurrentTab();
  EXPECT_TRUE(pane->Qxsl1(0)->isLoaded());
}

// Show Node Events sent to the pane (as the tool bars send it) turns the program's switch, the
// one the explorer's popup turns, on and off again; the trees never loaded stay so.
TEST_F(MainBrowseTest, ShowNodeEventsTurnsTheProgramSwitch) {
  pane->NoAutoLoad = true;
  pane->Init();
  ASSERT_FALSE(commandsState().gShowNodeEvents);
  pane->MenuActivated(19);
  EXPECT_TRUE(commandsState().gShowNodeEvents);
  EXPECT_FALSE(pane->Qxsl1(0)->isLoaded());
  pane->MenuActivated(19);
  EXPECT_FALSE(commandsState().gShowNodeEvents);
}

TEST_F(MainBrowseTest, CtrlTabAndCtrlShiftTabWrapAround) {
  pane->Init();
  const qint32 n = pane->browserTabCount();
  pane->SSTab1()->setTab(n - 1);
  QTest::keyClick(pane.get(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pane->SSTab1()->Tab(), 0);
  QTest::keyClick(pane.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(pane->SSTab1()->Tab(), n - 1);
  // In a tree the same keys switch tabs and are not passed on as KeyDown.
  int keys = 0;
  QObject::connect(pane.get(), &QXMainBrowse::KeyDown, [&](qint16&, qint16&) { ++keys; });
  qint16 code = 9, shift = 2;
  emit pane->Qxsl1(n - 1)->TreeKeyDown(code, shift);
  EXPECT_EQ(pane->SSTab1()->Tab(), 0);
  EXPECT_EQ(keys, 0);
  code = 65;
  shift = 0;
  emit pane->Qxsl1(0)->TreeKeyDown(code, shift);
  EXPECT_EQ(keys, 1);
}

TEST_F(MainBrowseTest, AMenuRequestFromAnotherPageShows360AndSwitches) {
  pane->Init();
  QSignalSpy menus(pane.get(), &QXMainBrowse::OpenMenu);
  emit pane->Qxsl1(2)->ContextMenuRequest();
  EXPECT_EQ(messages(), QStringList{LocalString(360)});
  EXPECT_EQ(pane->SSTab1()->Tab(), 2);
  EXPECT_EQ(menus.size(), 1);
  // From the current page: no message.
  emit pane->Qxsl1(2)->ContextMenuRequest();
  EXPECT_EQ(messages().size(), 1);
  EXPECT_EQ(menus.size(), 2);
}

TEST_F(MainBrowseTest, MenuStatesCombineTheTreeAndTheCommandIds) {
  auto commands = qx::com::makePtr<CommandStates>();
  state().gServicesEngine = commands;
  pane->Init();
  // Select an item so that the tree enables its item commands.
  const qint32 tab = tabWith(kTaskDefinition);
  ASSERT_GE(tab, 0);
  pane->SSTab1()->setTab(tab);
  auto* tree = pane->Qxsl1(tab);
  const QModelIndex tasks = tree->model()->typeIndex(3, kTaskDefinition);
  while (tree->model()->canFetchMore(tasks)) tree->model()->fetchMore(tasks);
  ASSERT_GT(tree->model()->rowCount(tasks), 0);
  tree->selectIndex(tree->model()->index(0, 0, tasks));

  struct Case {
    std::set<qint32> shown, enabled;
    qint16 command;
    bool visible, isEnabled;
  } cases[] = {
      // The tree does not offer 36 and 37: never shown; enabled while any of their ids is.
      {{739, 740}, {739}, 36, false, true},
      {{739}, {740}, 36, false, true},
      {{}, {}, 36, false, false},
      {{740, 742, 743}, {743}, 37, false, true},
      {{740, 742}, {}, 37, false, false},
      {{10034}, {10034}, 8, true, true},  // a mapped code follows its id
      {{}, {}, 8, false, false},
      {{}, {}, 10, true, true},           // an unmapped code: the tree's answer (a separator it offers)
      {{}, {}, 44, false, true},          // ... and a code the tree does not offer
  };
  for (const Case& c : cases) {
    commands->shown = c.shown;
    commands->enabled = c.enabled;
    EXPECT_EQ(pane->MenuVisible(c.command), c.visible) << c.command;
    EXPECT_EQ(pane->MenuEnabled(c.command), c.isEnabled) << c.command;
  }
  // Command 19 only with the setting BrowserUserFilters on.
  commands->shown = {760};
  startupSettings().gBrowserUserFilters = false;
  EXPECT_FALSE(pane->MenuVisible(19));
  startupSettings().gBrowserUserFilters = true;
  EXPECT_TRUE(pane->MenuVisible(19));
  // No browser tab: every answer is no.
  pane->Terminate();
  commands->shown = {10034};
  commands->enabled = {10034};
  EXPECT_FALSE(pane->MenuVisible(8));
  EXPECT_FALSE(pane->MenuEnabled(8));
  EXPECT_FALSE(pane->MenuChecked(8));
  EXPECT_EQ(pane->MenuText(8), "");
  // A code is an Integer of the tree's: one beyond its range raises 6 before anything is asked.
  EXPECT_EQ(qx::test::errorOf([&] { pane->MenuVisible(40000); }), 6);
  EXPECT_EQ(qx::test::errorOf([&] { pane->MenuEnabled(-40000); }), 6);
  EXPECT_EQ(qx::test::errorOf([&] { pane->MenuChecked(32768); }), 6);
  EXPECT_EQ(qx::test::errorOf([&] { pane->MenuText(70000); }), 6);
}

TEST_F(MainBrowseTest, DroppedXmlFilesAreImportedAndOthersIgnored) {
  pane->Init();
  pane->resize(400, 300);
  auto dropFiles = [&](const QStringList& files) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    mime.setUrls(urls);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->SSTab1(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane->SSTab1(), &drop);
    return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
  };
  EXPECT_FALSE(dropFiles({"/data/a.txt", "/data/b.xmlx"}));
  EXPECT_TRUE(application->calls.isEmpty());
  EXPECT_TRUE(dropFiles({"/data/a.txt", "/data/b.XML", "/data/c.xml"}));
  // Both XML files in one import, collision mode 1, from files, validated.
  EXPECT_EQ(application->calls, (QStringList{"SetXMLEx /data/b.XML 1 1 1", "SetXMLEx /data/c.xml 1 1 1", "BrowserRefresh"}));
}

TEST_F(MainBrowseTest, NullCollectionNamesReadEmpty) {
  collections->count = 2;
  collections->nullNames = true;
  pane->Init();
  EXPECT_EQ(pane->browserTabCount(), 2);
  EXPECT_EQ(pane->SSTab1()->TabCaption(0), "");
  EXPECT_EQ(pane->SSTab1()->TabCaption(1), "");
}

TEST_F(MainBrowseTest, ATreeThatCannotBeMadeShows361AndKeepsTheEarlierTabs) {
  QXMainBrowse::setTreeFactory([](QWidget* page, qint32 index) -> QXMainBrowse::Tree* {
    if (index == 2) qx::com::raiseError(qx::com::CantCreateObject, {}, QStringLiteral("treenav.QXTreeBrowser"));
    return new QXMainBrowse::Tree(page);
  });
  pane = std::make_unique<QXMainBrowse>();
  pane->Init();
  EXPECT_EQ(messages(), QStringList{LocalString(361)});
  EXPECT_EQ(pane->browserTabCount(), 2);
  EXPECT_EQ(pane->SSTab1()->Tabs(), 2);
  EXPECT_EQ(pane->SSTab1()->Tab(), 0);
  EXPECT_TRUE(pane->Qxsl1(0)->isLoaded()) << "the first tab is still loaded";
}

TEST_F(MainBrowseTest, MoreCollectionsThanEverBeforeAndATreeTheEngineCannotGive) {
  // 60 collections: more than the old fixed per-tab state held. Those past the engine's own
  // cannot be read: the error is shown and the pane goes on working.
  collections->count = 60;
  pane->Init();
  EXPECT_EQ(pane->browserTabCount(), 60);
  pane->SSTab1()->setTab(59);
  EXPECT_FALSE(pane->Qxsl1(59)->isLoaded());
  EXPECT_EQ(messages().size(), 1);
  EXPECT_EQ(pane->QXClass(), 59);
  EXPECT_EQ(pane->TabHasDiagrams(), true);  // 59 is odd in the script
  pane->SSTab1()->setTab(1);
  EXPECT_TRUE(pane->Qxsl1(1)->isLoaded());
  EXPECT_EQ(messages().size(), 1);
}

TEST_F(MainBrowseTest, AUserClicksASecondRowTabOpensATypeAndSelectsADefinition) {
  QWidget window;
  pane.reset();
  auto* browse = new QXMainBrowse(&window);
  window.resize(330, 420);
  browse->setGeometry(0, 0, 330, 420);
  window.show();
  browse->Init();
  QApplication::processEvents();
  qx::ui::TabStrip* strip = browse->SSTab1();
  ASSERT_GE(strip->Rows(), 2) << "the pane is narrow enough for two rows of tabs";
  // The last tab sits on a later row; open its first definition type that holds items.
  const qint32 tab = strip->Tabs() - 1;
  ASSERT_GE(tab, strip->TabsPerRow()) << "the tab sits on a later row";
  qint32 itemType = 0;
  const auto all = EngineState::instance().encyclopedia()->collections();
  for (const auto& m : all[tab].members)
    if (m.itemClass == 3 && itemType == 0 &&
        !EngineState::instance().encyclopedia()->store().find(qx::engine::ItemFilter{3, m.type, {}, 0}).isEmpty())
      itemType = m.type;
  ASSERT_NE(itemType, 0);
  QSignalSpy focus(browse, &QXMainBrowse::FocusChange);
  QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(tab).center());
  ASSERT_EQ(strip->Tab(), tab);
  QXMainBrowse::Tree* tree = browse->Qxsl1(tab);
  ASSERT_TRUE(tree->isLoaded());
  QApplication::processEvents();

  // Click the type's row and open it with the Right key, then click a definition.
  QTreeView* view = tree->view();
  const QModelIndex type = tree->model()->typeIndex(3, itemType);
  view->scrollTo(type);
  QApplication::processEvents();
  ASSERT_FALSE(view->visualRect(type).isEmpty())
      << view->width() << "x" << view->height() << " visible " << view->isVisible() << " root open "
      << view->isExpanded(tree->model()->rootIndex()) << " type valid " << type.isValid() << " page "
      << strip->page(tab)->width() << "x" << strip->page(tab)->height() << " strip " << strip->width() << "x"
      << strip->height();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(type).center());
  EXPECT_EQ(view->currentIndex(), type);
  QTest::keyClick(view, Qt::Key_Right);
  QApplication::processEvents();
  ASSERT_TRUE(view->isExpanded(type));
  const QModelIndex first = tree->model()->index(0, 0, type);
  ASSERT_TRUE(first.isValid());
  view->scrollTo(first);
  QApplication::processEvents();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
  ASSERT_FALSE(focus.isEmpty());
  const auto* node = tree->model()->node(first);
  EXPECT_EQ(focus.last()[0].toInt(), 3);
  EXPECT_EQ(focus.last()[1].toInt(), itemType);
  EXPECT_EQ(focus.last()[2].toInt(), node->ddId);

  const QImage shot = window.grab().toImage();
  shot.save(qx::test::testRoot() + "/main_browse_two_rows.png");
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty()) shot.save(QString::fromLocal8Bit(folder) + "/main_browse_two_rows.png");
}

#include "test_main_browse.moc"
