// The views explorer's pop-up in the real main window (offscreen), with the program's own pane and
// control over a fresh copy of the sample: each entry that hands the selected item to another
// part of the program (copy, matrix viewer, packages, the tab configuration, the lifecycle links)
// is chosen on a sample item as a user chooses it, and what the pane then asked is checked.
//
// The pane's calls are the program's own, recorded on the way: the lifecycle-link consumer of this
// build answers "no provider configured", so the link cases answer as a configured provider would
// and record what the pane asks of it instead of reaching a remote tool; the asset exchange, which
// asks for files, is recorded likewise.
#include "main/browser/FViewBrowser.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/controls/QXViewBrowser.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::TreeBrowserModel;

// The ddIds of an item collection of the control ("3,7").
QString idsOf(const QVariant& items) {
  QStringList ids;
  for (const QVariant& item : qx::com::enumerate(items)) ids << QString::number(qx::vb::CLng(qx::com::get(item, "ddId")));
  return ids.join(u',');
}

// The ids of a browser selection the pane hands on ("3,7").
QString selectionIds(const QVariant& selection) {
  QStringList ids;
  const qint32 count = qx::vb::CLng(qx::com::get(selection, "Count"));
  for (qint32 i = 1; i <= count; ++i)
    ids << QString::number(qx::vb::CLng(qx::com::get(qx::com::call(selection, "Item", {i}), "Id")));
  return ids.join(u',');
}

class RecordingBrowserCalls : public ProgramBrowserCalls {
 public:
  QStringList* log = nullptr;
  void BrowserEngineAction1(qint32 itemClass, qint32 type, qint32 id) override {
    *log << QStringLiteral("copy %1 %2 %3").arg(itemClass).arg(type).arg(id);
    ProgramBrowserCalls::BrowserEngineAction1(itemClass, type, id);
  }
  void CollectBrowserItems(const QVariant& items, bool& flag) override {
    *log << QStringLiteral("matrix %1").arg(selectionIds(items));
    ProgramBrowserCalls::CollectBrowserItems(items, flag);
  }
};

class RecordingViewsExplorerCalls : public ProgramViewsExplorerCalls {
 public:
  QStringList* log = nullptr;
  bool providers = false;  // answer as a configured lifecycle-link provider would
  bool IsOSLCCMProviderPresent() override { return providers || ProgramViewsExplorerCalls::IsOSLCCMProviderPresent(); }
  bool IsOSLCAMProviderPresent() override { return providers || ProgramViewsExplorerCalls::IsOSLCAMProviderPresent(); }
  bool IsOSLCRMProviderPresent() override { return providers || ProgramViewsExplorerCalls::IsOSLCRMProviderPresent(); }
  bool IsAnyOSLCProviderConfigured() override { return providers || ProgramViewsExplorerCalls::IsAnyOSLCProviderConfigured(); }
  qint32 RecentOSLCLinkCount() override { return providers ? 2 : ProgramViewsExplorerCalls::RecentOSLCLinkCount(); }
  void GetRecentOSLCLinkItem(qint32 index, QString& title, QString& domain, QString& bitmapFile) override {
    if (!providers) return ProgramViewsExplorerCalls::GetRecentOSLCLinkItem(index, title, domain, bitmapFile);
    title = QStringLiteral("Recent %1").arg(index);
    domain = QStringLiteral("AM");
  }
  void CreateExplorerOSLCLinkFromRecent(const QVariant& items, qint32 index) override {
    *log << QStringLiteral("recent %1 %2").arg(idsOf(items)).arg(index);
  }
  void CreateExplorerAMLinks(const QVariant& items) override { *log << QStringLiteral("AM %1").arg(idsOf(items)); }
  void CreateExplorerCMLinks(const QVariant& items) override { *log << QStringLiteral("CM %1").arg(idsOf(items)); }
  void CreateExplorerRMLinks(const QVariant& items) override { *log << QStringLiteral("RM %1").arg(idsOf(items)); }
  void ShowExplorerIncomingOSLCLinks(qint32 first, qint32 second, qint32 third) override {
    *log << QStringLiteral("incoming %1 %2 %3").arg(first).arg(second).arg(third);
  }
  // The test has no automation Application whose encyclopedia names its database provider.
  QString EncyclopediaProvider() override { return QStringLiteral("SQLite"); }
  void RemoveExplorerOSLCLinks(qint32 third) override { *log << QStringLiteral("remove %1").arg(third); }
  void PublishToKestor(const QVariant& selection, bool&, const QVariant& definition, bool) override {
    *log << QStringLiteral("publish %1 of %2").arg(selectionIds(selection)).arg(qx::vb::CLng(qx::com::get(definition, "ddId")));
  }
  void ImportFromKestor(const QVariant& definition, bool) override {
    *log << QStringLiteral("import into %1").arg(qx::vb::CLng(qx::com::get(definition, "ddId")));
  }
};

class ProgramViewsExplorerMenuTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    ASSERT_TRUE(qx::test::openSampleCopy("SampleViewsMenu.qxe"));
    auto ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    browser = std::make_shared<RecordingBrowserCalls>();
    browser->log = &log;
    views = std::make_shared<RecordingViewsExplorerCalls>();
    views->log = &log;
    setBrowserCalls(browser);
    setViewsExplorerCalls(views);
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    form->resize(1100, 750);
    form->show();
    qx::win::MessageBoxService::reset();
  }
  void releaseNeighbours() override {
    setPaneNeighbours(nullptr);
    setViewsExplorerCalls(nullptr);
    setBrowserCalls(nullptr);
    form.clear();
  }

  // The control of a views explorer opened now.
  qx::engine::QXViewBrowser* viewsControl() {
    OpenViewsExplorer(0);
    QApplication::processEvents();
    auto* f = qobject_cast<FViewBrowser*>(qx::ui::widgetFromVariant(commandBarsState().gViewsExplorers->Item(1)));
    return f ? dynamic_cast<qx::engine::QXViewBrowser*>(f->control()) : nullptr;
  }

  // The first definition of the sample the views explorer shows.
  static QModelIndex firstDefinition(qx::engine::QXViewBrowser* control) {
    TreeBrowserModel* model = control->model();
    for (int c = 0; c < model->rowCount(); ++c) {
      const QModelIndex collection = model->index(c, 0);
      control->view()->expand(collection);
      QApplication::processEvents();
      for (int t = 0; t < model->rowCount(collection); ++t) {
        const QModelIndex type = model->index(t, 0, collection);
        if (model->node(type)->itemClass != qx::engine::kDefinitionClass) continue;
        control->view()->expand(type);
        QApplication::processEvents();
        if (model->rowCount(type) > 0) return model->index(0, 0, type);
      }
    }
    return {};
  }

  // A click on the row, a right click, and the entry of the pop-up with that path ("Link to
  // Recent/Recent 1"); answers every entry the pop-up offered (submenus as "menu/entry").
  static QStringList choose(QTreeView* view, const QModelIndex& row, const QString& path) {
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    QApplication::processEvents();
    const QStringList steps = path.split(u'/');
    QStringList offered;
    int step = 0;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      QAction* chosen = nullptr;
      const QString prefix = step == 0 ? QString() : steps.mid(0, step).join(u'/') + u'/';
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        offered << prefix + a->text();
        if (a->menu() && step == 0)
          for (QAction* s : a->menu()->actions()) offered << a->text() + u'/' + s->text();
        if (step < steps.size() && a->text() == steps[step] && a->isEnabled()) chosen = a;
      }
      if (!chosen) {
        user.stop();
        menu->close();
        return;
      }
      menu->setActiveAction(chosen);
      if (chosen->menu()) {
        ++step;
        QTest::keyClick(menu, Qt::Key_Right);
        return;
      }
      user.stop();
      QTest::keyClick(menu, Qt::Key_Return);
    });
    user.start();
    const QPoint at = view->visualRect(row).center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &menuEvent);
    QApplication::processEvents();
    return offered;
  }

  QStringList log;
  std::shared_ptr<RecordingBrowserCalls> browser;
  std::shared_ptr<RecordingViewsExplorerCalls> views;
};

TEST_F(ProgramViewsExplorerMenuTest, TheLinkEntriesHandTheSelectedItemToTheLifecycleLinks) {
  views->providers = true;
  qx::engine::QXViewBrowser* control = viewsControl();
  ASSERT_TRUE(control);
  const QModelIndex row = firstDefinition(control);
  ASSERT_TRUE(row.isValid()) << "the views explorer shows no definition";
  const TreeBrowserModel::Node* n = control->model()->node(row);
  const QString id = QString::number(n->ddId);
  const QString values = QStringLiteral("%1 %2 %3").arg(n->itemClass).arg(n->type).arg(n->ddId);

  struct Case {
    const char* entry;
    QString expected;
  } cases[] = {
      {"Link to Asset...", QStringLiteral("AM ") + id},
      {"Link to Change Request...", QStringLiteral("CM ") + id},
      {"Link to Requirement...", QStringLiteral("RM ") + id},
      {"Link to Recent/Recent 1", QStringLiteral("recent %1 1").arg(id)},
      {"Show Incoming Links", QStringLiteral("incoming ") + values},
      {"Remove Links", QStringLiteral("remove %1").arg(n->ddId)},
  };
  for (const Case& c : cases) {
    log.clear();
    const QStringList offered = choose(control->view(), row, QString::fromLatin1(c.entry));
    EXPECT_EQ(log, QStringList{c.expected}) << c.entry << " offered: " << offered.join(", ").toStdString();
  }
}

TEST_F(ProgramViewsExplorerMenuTest, WithNoLinkProviderTheLinkEntriesAreNotOffered) {
  qx::engine::QXViewBrowser* control = viewsControl();
  ASSERT_TRUE(control);
  const QModelIndex row = firstDefinition(control);
  ASSERT_TRUE(row.isValid());
  const QStringList offered = choose(control->view(), row, QString());
  for (const char* entry : {"Link to Asset...", "Link to Change Request...", "Link to Requirement...", "Link to Recent",
                            "Show Incoming Links"})
    EXPECT_FALSE(offered.contains(QString::fromLatin1(entry))) << entry;
  for (const char* entry : {"Copy", "Matrix Viewer", "Publish Package...", "Import Package...", "Configure Tabs..."})
    EXPECT_TRUE(offered.contains(QString::fromLatin1(entry))) << entry << " offered: " << offered.join(", ").toStdString();
  EXPECT_TRUE(log.isEmpty()) << log.join(", ").toStdString();

  // Hovering over the item asks the link consumer for a hover, which shows the user nothing here.
  qx::win::MessageBoxService::reset();
  const QRect at = control->view()->visualRect(row);
  QHelpEvent hover(QEvent::ToolTip, at.center(), control->view()->viewport()->mapToGlobal(at.center()));
  QApplication::sendEvent(control->view()->viewport(), &hover);
  QApplication::processEvents();
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

TEST_F(ProgramViewsExplorerMenuTest, CopyMatrixAndPackagesHandTheSelectedItemOn) {
  qx::engine::QXViewBrowser* control = viewsControl();
  ASSERT_TRUE(control);
  QModelIndex row = firstDefinition(control);
  ASSERT_TRUE(row.isValid());
  const TreeBrowserModel::Node* n = control->model()->node(row);
  const QString id = QString::number(n->ddId), name = n->name;
  const QString copied = QStringLiteral("copy %1 %2 %3").arg(n->itemClass).arg(n->type).arg(n->ddId);
  // The engine's copy asks for the new item's name: the user cancels.
  qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
  choose(control->view(), row, QStringLiteral("Copy"));
  EXPECT_EQ(log, QStringList{copied});

  // Ctrl+C on the tree is the same copy.
  log.clear();
  row = firstDefinition(control);
  control->view()->setCurrentIndex(row);
  n = control->model()->node(row);
  const QString copiedAgain = QStringLiteral("copy %1 %2 %3").arg(n->itemClass).arg(n->type).arg(n->ddId);
  control->view()->setFocus();
  qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
  QTest::keyClick(control->view(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(log, QStringList{copiedAgain});
  qx::ui::clearModalHandlers();

  log.clear();
  row = control->model()->itemIndex(id.toInt());
  ASSERT_TRUE(row.isValid());
  const QStringList offered = choose(control->view(), row, QStringLiteral("Matrix Viewer"));
  ASSERT_FALSE(log.isEmpty()) << offered.join(", ").toStdString();
  EXPECT_EQ(log.first(), QStringLiteral("matrix ") + id);

  // A package goes out with the objects related to the definition; a definition with none is
  // named to the user and nothing is published.
  log.clear();
  qx::win::MessageBoxService::reset();
  row = control->model()->itemIndex(id.toInt());
  choose(control->view(), row, QStringLiteral("Publish Package..."));
  const bool published = log.size() == 1 && log.first().startsWith(u"publish ") && log.first().endsWith(QStringLiteral(" of ") + id);
  const bool namedEmpty = log.isEmpty() && qx::win::MessageBoxService::recorded().size() == 1 &&
                          qx::win::MessageBoxService::recorded().first().request.text.contains(name);
  EXPECT_TRUE(published || namedEmpty) << log.join(", ").toStdString();

  log.clear();
  row = control->model()->itemIndex(id.toInt());
  choose(control->view(), row, QStringLiteral("Import Package..."));
  EXPECT_EQ(log, QStringList{QStringLiteral("import into ") + id});
}

TEST_F(ProgramViewsExplorerMenuTest, ConfigureTabsShowsTheTabConfigurationDialog) {
  qx::engine::QXViewBrowser* control = viewsControl();
  ASSERT_TRUE(control);
  const QModelIndex row = firstDefinition(control);
  ASSERT_TRUE(row.isValid());
  QString shown;
  qx::ui::onNextModalDialog([&shown](QDialog* dialog) {
    shown = QString::fromLatin1(dialog->metaObject()->className());
    dialog->reject();
  });
  choose(control->view(), row, QStringLiteral("Configure Tabs..."));
  // (A QTest wait macro would end the case silently here: gtest hears only its own asserts.)
  ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 20000)) << "the dialog is shown";
  EXPECT_TRUE(shown.endsWith(u"FBrowserTabConfig")) << shown.toStdString();
}

}  // namespace
}  // namespace qx::main::test
