// The classic explorer's pop-up in the real main window (offscreen), with the program's own
// explorer window, browser pane, tree and engine over a fresh copy of the sample: each entry is
// chosen on a sample item as a user chooses it, by a right click on the tree and a click on the
// entry. The entries that change the encyclopedia are checked in its store; the ones that hand
// the selection to another part of the program are checked by what that part was asked (the
// asset exchange and the property sets, which ask for files, are recorded instead of run).
#include "main/browser/FBrowse.h"
#include "main/browser/QXBrowser.h"
#include "main/browser/QXMainBrowse.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/ClassesXml.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/shell/FGenericMDI.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/vb/Conversions.h"
#include "platform/ui/UserControls.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;
using qx::engine::TreeBrowserModel;

constexpr qint32 kMatrixType = 350;

qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }

// The ids of a browser selection ("3,7").
QString selectionIds(const QVariant& items) {
  QStringList ids;
  QVariant selection = items;
  if (!qx::com::toObjectRef(selection) && items.canConvert<QObject*>())
    selection = qx::com::toVariant(qx::com::ObjectRef(items.value<QObject*>()));
  const qint32 count = qx::vb::CLng(qx::com::get(selection, "Count"));
  for (qint32 i = 1; i <= count; ++i)
    ids << QString::number(qx::vb::CLng(qx::com::get(qx::com::call(selection, "Item", {i}), "Id")));
  return ids.join(u',');
}

// With QX_SCREENSHOTS set, the screen as it shows now, saved there under the name.
void saveScreen(const QString& name) {
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (folder.isEmpty() || !QGuiApplication::primaryScreen()) return;
  QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + u'/' + name);
}

// The program's browser calls, with the ones that leave the program (files, remote assets)
// recorded instead of run and the others recorded on their way.
class RecordingBrowserCalls : public ProgramBrowserCalls {
 public:
  QStringList log;
  void PublishToKestor(const QVariant& items, bool&) override { log << "publish " + selectionIds(items); }
  void ExportSelectionToXml(const QVariant& items, bool&, bool option) override {
    log << "xml " + selectionIds(items) + (option ? " on" : " off");
  }
  void ImportPropertySet(const QVariant& items, bool&) override { log << "property set " + selectionIds(items); }
  void ImportFromKestor() override { log << QStringLiteral("import"); }
  void CollectBrowserItems(const QVariant& items, bool& flag) override {
    log << "matrix " + selectionIds(items);
    ProgramBrowserCalls::CollectBrowserItems(items, flag);
  }
};

// The engine's dialogs as a user answers them: a new item gets the name given, its definition
// dialog is closed unchanged.
class NamingDialogs : public qx::engine::EngineDialogs {
 public:
  QString name;
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString* typed) override {
    *typed = name;
    return Answer::Ok;
  }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
};

class ProgramClassicExplorerMenuTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleClassicMenu.qxe"));
    auto ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gCreatingMainApplication = true;
    objectModelState().gApplication = qx::com::makePtr<Application>();
    objectModelState().gCreatingMainApplication = false;
    calls = std::make_shared<RecordingBrowserCalls>();
    setBrowserCalls(calls);
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
    qx::engine::setEngineDialogs(dialogs);
    startupSettings().gEnableClassicExplorer = true;
    commandLineOptions().gUniformSelection = true;
    // The browsers follow the engine's new items without asking.
    qxdesign().SetAutoRefresh(1);
    form->resize(1100, 750);
    form->show();
    qx::win::MessageBoxService::reset();
    qx::ui::PromptService::reset();
  }
  void TearDown() override {
    qx::engine::setEngineDialogs(nullptr);
    qx::ui::PromptService::reset();
    RealMainWindowTest::TearDown();
  }
  void releaseNeighbours() override {
    objectModelState().gApplication = nullptr;
    objectModelState().gEncyclopedia = nullptr;
    setQXUIServiceCalls(nullptr);
    setPaneNeighbours(nullptr);
    setBrowserCalls(nullptr);
    form.clear();
  }

  // The explorer's pane, open, with the tab that lists the definitions of a type current; the
  // tree of that tab, loaded, with the type's items read.
  qx::engine::QXTreeBrowser* treeWith(qint32 type) {
    if (!commandBarsState().gClassicExplorerForm) OpenClassicExplorer(true);
    QApplication::processEvents();
    auto* browse = qobject_cast<FBrowse*>(commandBarsState().gClassicExplorerForm.data());
    auto* pane = browse ? qobject_cast<QXMainBrowse*>(browse->ctlBrowse()) : nullptr;
    if (!pane) return nullptr;
    for (qint32 tab = 0; tab < pane->browserTabCount(); ++tab) {
      pane->setQXClass(tab);
      QApplication::processEvents();
      qx::engine::QXTreeBrowser* tree = pane->Qxsl1(tab);
      if (!tree || !tree->isLoaded()) continue;
      const QModelIndex at = tree->model()->typeIndex(qx::engine::kDefinitionClass, type);
      if (!at.isValid()) continue;
      tree->view()->expand(tree->model()->parent(at));
      tree->view()->expand(at);
      QApplication::processEvents();
      while (tree->model()->canFetchMore(at)) tree->model()->fetchMore(at);
      return tree;
    }
    return nullptr;
  }

  // A click on the item's row, a right click, and the pop-up entry with that text (none: the
  // pop-up is closed); answers the entries the pop-up offered, disabled ones marked "(off)".
  static QStringList choose(qx::engine::QXTreeBrowser* tree, qint32 id, const QString& entry) {
    QTreeView* view = tree->view();
    const QModelIndex row = tree->model()->itemIndex(id);
    EXPECT_TRUE(row.isValid()) << "item " << id << " is in the tree";
    if (!row.isValid()) return {};
    view->scrollTo(row);
    const QPoint at = view->visualRect(row).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QStringList offered;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      user.stop();
      QAction* chosen = nullptr;
      for (QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        offered << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
        if (a->text() == entry && a->isEnabled()) chosen = a;
      }
      if (!chosen) {
        if (!qgetenv("QX_SCREENSHOTS").isEmpty()) {
          (void)QTest::qWaitForWindowExposed(menu, 5000);
          QTest::qWait(300);  // the picture only: nothing is judged by it
          saveScreen(QStringLiteral("classic-explorer-popup.png"));
        }
        menu->close();
        return;
      }
      menu->setActiveAction(chosen);
      QTest::keyClick(menu, Qt::Key_Return);
    });
    user.start();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return offered;
  }

  // The matrix windows open now.
  QList<FGenericMDI*> matrixWindows() const {
    QList<FGenericMDI*> found;
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList())
      if (auto* w = qobject_cast<FGenericMDI*>(sub->widget()); w && w->Tag().startsWith(LocalString(55908)))
        found << w;
    return found;
  }

  std::shared_ptr<RecordingBrowserCalls> calls;
  std::shared_ptr<NamingDialogs> dialogs = std::make_shared<NamingDialogs>();
};

// New, Copy, Rename and Delete on a sample definition change the encyclopedia as chosen, and
// the tree shows the change.
TEST_F(ProgramClassicExplorerMenuTest, TheItemEntriesChangeTheEncyclopedia) {
  const qx::engine::MetaType* process =
      EngineState::instance().encyclopedia()->metamodel().typeByName(qx::engine::kDefinitionClass, "Process");
  ASSERT_TRUE(process);
  const qint32 type = process->number;
  qx::engine::ItemRecord probe;
  ASSERT_TRUE(store().prepareNew(qx::engine::kDefinitionClass, type, QStringLiteral("Menu Probe"), &probe));
  ASSERT_TRUE(store().save(probe));
  const qint32 id = probe.item.ddId;
  qx::engine::QXTreeBrowser* tree = treeWith(type);
  ASSERT_TRUE(tree) << "a tab of the explorer lists the processes";
  auto named = [type](const char* name) { return store().findByName(qx::engine::kDefinitionClass, type, QLatin1String(name)); };

  const QStringList offered = choose(tree, id, QString());
  for (const char* entry : {"New...", "Delete", "Copy", "Rename...", "Export XML...", "Matrix Viewer",
                            "Export or Publish...", "Import...", "Generate Property Set...", "Properties", "Refresh"})
    EXPECT_TRUE(offered.contains(QString::fromLatin1(entry))) << entry << " offered: " << offered.join(", ").toStdString();

  // New: the engine asks the name of a new process and stores it.
  dialogs->name = QStringLiteral("Menu New Process");
  choose(tree, id, QStringLiteral("New..."));
  EXPECT_TRUE(QTest::qWaitFor([&] { return named("Menu New Process") != 0; }, 20000));

  // Copy: a copy of the process under the engine's name for copies.
  choose(tree, id, QStringLiteral("Copy"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return named("Copy of Menu Probe") != 0; }, 20000));

  // Rename: the user types the new name in the program's prompt and confirms it.
  bool prompted = false;
  qx::ui::PromptService::setPresenter([&prompted](const qx::ui::PromptRequest& ask) {
    prompted = ask.initial == u"Menu Probe";
    return qx::ui::PromptAnswer{true, QStringLiteral("Menu Probe Renamed"), 0};
  });
  choose(tree, id, QStringLiteral("Rename..."));
  qx::ui::PromptService::setPresenter({});
  EXPECT_TRUE(prompted);
  qx::engine::Item item;
  ASSERT_TRUE(store().read(id, &item));
  EXPECT_EQ(item.name, QStringLiteral("Menu Probe Renamed"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return tree->model()->itemIndex(id).data().toString() == u"Menu Probe Renamed"; }, 20000));

  // Delete: the item leaves the store and the tree.
  choose(tree, id, QStringLiteral("Delete"));
  EXPECT_FALSE(store().exists(id));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !tree->model()->itemIndex(id).isValid(); }, 20000));
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

// The entries that hand the selected item on: the export, publish, import and property-set
// entries reach their parts of the program with the item; Matrix Viewer opens the sample's
// matrix in its window.
TEST_F(ProgramClassicExplorerMenuTest, TheSelectionEntriesHandTheSelectedItemOn) {
  const qint32 matrix = store().findByName(qx::engine::kDefinitionClass, kMatrixType, QStringLiteral("Systems and Tasks"));
  ASSERT_TRUE(matrix) << "the sample has a matrix";
    qx::engine::QXTreeBrowser* tree = treeWith(kMatrixType);
    ASSERT_TRUE(tree) << "a tab of the explorer lists the matrices";
  const QString id = QString::number(matrix);
  struct Case {
    const char* entry;
    QString expected;
  } cases[] = {
      {"Export XML...", QStringLiteral("xml ") + id + QStringLiteral(" off")},
      {"Export or Publish...", QStringLiteral("publish ") + id},
      {"Import...", QStringLiteral("import")},
      {"Generate Property Set...", QStringLiteral("property set ") + id},
      {"Matrix Viewer", QStringLiteral("matrix ") + id},
  };
  for (const Case& c : cases) {
    calls->log.clear();
    const QStringList offered = choose(tree, matrix, QString::fromLatin1(c.entry));     EXPECT_EQ(calls->log, QStringList{c.expected}) << c.entry << " offered: " << offered.join(", ").toStdString();
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return matrixWindows().size() == 1; }, 20000)) << "the matrix window opens";
  EXPECT_EQ(matrixWindows().first()->Tag(), LocalString(55908) + id);
  saveScreen(QStringLiteral("classic-explorer-matrix.png"));
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
  }

// The entries that work on the explorer itself: the read-only switch, the properties pane, a
// refresh that shows an item stored meanwhile, Expand All, and the tab configuration dialog.
TEST_F(ProgramClassicExplorerMenuTest, TheExplorersOwnEntriesDoWhatTheySay) {
  const qint32 matrix = store().findByName(qx::engine::kDefinitionClass, kMatrixType, QStringLiteral("Systems and Tasks"));
  qx::engine::QXTreeBrowser* tree = treeWith(kMatrixType);
  ASSERT_TRUE(matrix && tree);
  TreeBrowserModel* model = tree->model();

  ASSERT_FALSE(commandsState().gOpenReadOnly);
  choose(tree, matrix, QStringLiteral("Open Read-Only"));
  EXPECT_TRUE(commandsState().gOpenReadOnly);

  choose(tree, matrix, QStringLiteral("Properties"));
  EXPECT_TRUE(QTest::qWaitFor([] { return commandBarsState().gPropertiesPaneOpen; }, 20000))
      << "the properties pane opens";

  qx::engine::ItemRecord later;
  ASSERT_TRUE(store().prepareNew(qx::engine::kDefinitionClass, kMatrixType, QStringLiteral("Stored Meanwhile"), &later));
  ASSERT_TRUE(store().save(later));
  choose(tree, matrix, QStringLiteral("Refresh"));
  const QModelIndex matrices = model->typeIndex(qx::engine::kDefinitionClass, kMatrixType);
  tree->view()->expand(matrices);
  while (model->canFetchMore(matrices)) model->fetchMore(matrices);
  EXPECT_TRUE(model->itemIndex(later.item.ddId).isValid()) << "the refreshed tree shows the new item";

  tree->view()->collapseAll();
  tree->view()->expand(model->rootIndex());
  tree->view()->expand(model->typeIndex(qx::engine::kDefinitionClass, kMatrixType));
  QApplication::processEvents();
  choose(tree, matrix, QStringLiteral("Expand All"));
  for (int t = 0; t < model->rowCount(model->rootIndex()); ++t)
    EXPECT_TRUE(tree->view()->isExpanded(model->index(t, 0, model->rootIndex()))) << "type row " << t;

  QString shown;
  qx::ui::onNextModalDialog([&shown](QDialog* dialog) {
    shown = QString::fromLatin1(dialog->metaObject()->className());
    dialog->reject();
  });
  choose(tree, matrix, QStringLiteral("Configure Tabs..."));
  qx::ui::clearModalHandlers();
  EXPECT_TRUE(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 20000)) << "a dialog is shown";
  EXPECT_TRUE(shown.endsWith(u"FBrowserTabConfig")) << shown.toStdString();
}

// The framework browser pane (the one-collection browser that automation shows) makes the
// program's tree by its name: the tree loads the collection, its pop-up offers the tree's entries
// the pane acts on, and an export entry hands the selected item on.
TEST_F(ProgramClassicExplorerMenuTest, TheFrameworkBrowserPaneHostsTheProgramsTree) {
  const qint32 matrix = store().findByName(qx::engine::kDefinitionClass, kMatrixType, QStringLiteral("Systems and Tasks"));
  ASSERT_TRUE(matrix);
  ASSERT_TRUE(treeWith(kMatrixType));
  auto* classic = qobject_cast<FBrowse*>(commandBarsState().gClassicExplorerForm.data());
  const qint32 collection = qobject_cast<QXMainBrowse*>(classic->ctlBrowse())->QXClass();
  ASSERT_GE(collection, 0);

  QWidget* control = qx::ui::addUserControl(form.data(), QLatin1String(kQXBrowserProgId), QStringLiteral("Framework"));
  auto* browser = qobject_cast<QXBrowser*>(control);
  ASSERT_TRUE(browser);
  browser->setGeometry(20, 20, 400, 500);
  browser->show();
  browser->Init(collection);
  QApplication::processEvents();
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty()) << "the tree is made";
  auto* tree = qobject_cast<qx::engine::QXTreeBrowser*>(browser->ctlQXTreenav());
  ASSERT_TRUE(tree) << "the program's own tree";
  ASSERT_TRUE(tree->isLoaded());
  const QModelIndex type = tree->model()->typeIndex(qx::engine::kDefinitionClass, kMatrixType);
  ASSERT_TRUE(type.isValid());
  tree->view()->expand(type);
  QApplication::processEvents();
  while (tree->model()->canFetchMore(type)) tree->model()->fetchMore(type);

  calls->log.clear();
  const QStringList offered = choose(tree, matrix, QStringLiteral("Export XML..."));
  EXPECT_EQ(calls->log, QStringList{QStringLiteral("xml %1 off").arg(matrix)}) << offered.join(", ").toStdString();
  for (const char* entry : {"Delete", "Rename...", "Export or Publish...", "Generate Property Set..."})
    EXPECT_TRUE(offered.contains(QString::fromLatin1(entry))) << entry << " offered: " << offered.join(", ").toStdString();
  for (const char* entry : {"Copy", "Matrix Viewer", "Configure Tabs..."})
    EXPECT_FALSE(offered.contains(QString::fromLatin1(entry))) << entry << " offered: " << offered.join(", ").toStdString();
  delete browser;
}

}  // namespace
}  // namespace qx::main::test
