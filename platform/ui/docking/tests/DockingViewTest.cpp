// The docking control shown on a main window (offscreen): groups as dock widgets in their
// areas, tabs for attached panes, floating frames, side bars and the slide-out panel, windows
// hosted through the attach request, what the user does going back to the control, and a
// layout saved from one window and loaded into another.
#include "platform/ui/docking/tests/DockingTestSupport.h"
#include "platform/ui/docking/DockingView.h"

#include "testsupport/TestEnvironment.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/WindowHandles.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace qx::ui;
using qx::com::ObjectRef;
using qx::ui::test::EventLog;

namespace {

// A main window with a workspace, its docking control and view, and forms that the attach
// request hosts by pane id, as the program's dock system does.
struct Frame {
  std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
  DockingControl* control = nullptr;
  DockingView* view = nullptr;
  std::map<int, QPointer<QWidget>> forms;  // pane id -> form
  std::unique_ptr<EventLog> log;

  Frame() {
    window->setWindowTitle(QStringLiteral("Modeler"));
    auto* workspace = new QPlainTextEdit(QStringLiteral("Workspace"), window.get());
    window->setCentralWidget(workspace);
    window->resize(1000, 700);
    control = DockingView::install(window.get());
    view = DockingView::of(control);
    log = std::make_unique<EventLog>(control);
    log->onAttach = [this](DockingPane* pane) {
      if (QWidget* form = forms[pane->Id()]) pane->setHandle(int(handleOf(form)));
    };
  }
  ~Frame() {
    for (auto& [id, form] : forms) delete form.data();
  }
  template <class W>
  W* form(int id, const QString& caption) {
    auto* w = new W;
    w->setWindowTitle(caption);
    forms[id] = w;
    return w;
  }
  void settle() {
    control->refresh();
    QApplication::processEvents();
  }
};

QTreeWidget* tree(QTreeWidget* t, const QStringList& items) {
  t->setHeaderHidden(true);
  for (const QString& s : items) {
    auto* item = new QTreeWidgetItem(t, {s});
    new QTreeWidgetItem(item, {s + QStringLiteral(" detail")});
    item->setExpanded(true);
  }
  return t;
}

// The main window with its floating dock widgets drawn where they float.
QImage composite(QMainWindow* window) {
  QList<QDockWidget*> floating;
  QRect all = window->geometry();
  for (QDockWidget* d : window->findChildren<QDockWidget*>())
    if (d->isFloating() && d->isVisible()) {
      floating << d;
      all |= d->geometry();
    }
  QImage image(all.size(), QImage::Format_RGB32);
  image.fill(QColor(0x5a, 0x6e, 0x82));
  QPainter p(&image);
  p.drawPixmap(window->geometry().topLeft() - all.topLeft(), window->grab());
  for (QDockWidget* d : floating) {
    p.drawPixmap(d->geometry().topLeft() - all.topLeft(), d->grab());
    p.setPen(Qt::darkGray);
    p.drawRect(QRect(d->geometry().topLeft() - all.topLeft(), d->size()).adjusted(0, 0, -1, -1));
  }
  return image;
}

void saveShot(QMainWindow* window, const QString& name) {
  const QImage image = composite(window);
  const QString path = qx::test::testRoot() + QStringLiteral("/") + name + QStringLiteral(".png");
  EXPECT_TRUE(image.save(path));
  const QString extra = qEnvironmentVariable("QX_SCREENSHOT_DIR");
  if (!extra.isEmpty()) image.save(QDir(extra).filePath(name + QStringLiteral(".png")));
}

// Left, bottom, two tabbed on the right and one floating, hosted through attach requests.
void populate(Frame& f) {
  tree(f.form<QTreeWidget>(10, QStringLiteral("Views")), {QStringLiteral("Diagrams"), QStringLiteral("Processes")});
  tree(f.form<QTreeWidget>(2, QStringLiteral("Explorer")), {QStringLiteral("Encyclopedia"), QStringLiteral("Models")});
  tree(f.form<QTreeWidget>(1, QStringLiteral("Properties")), {QStringLiteral("Name"), QStringLiteral("Type")});
  f.form<QPlainTextEdit>(3, QString())->setPlainText(QStringLiteral("Check finished: 0 errors, 2 warnings."));
  auto* list = f.form<QListWidget>(5, QString());
  list->addItems({QStringLiteral("Order process"), QStringLiteral("Billing"), QStringLiteral("Shipping")});

  DockingControl* c = f.control;
  DockingPane* views = c->createPane(10, 220, 500, DockSide::Left);
  views->setTitle(QStringLiteral("Views explorer"));
  DockingPane* explorer = c->createPane(2, 260, 500, DockSide::Right);
  explorer->setTitle(QStringLiteral("Explorer"));
  DockingPane* props = c->createPane(1, 260, 500, DockSide::Right);
  props->setTitle(QStringLiteral("Properties"));
  c->attachPane(props, explorer);
  DockingPane* output = c->createPane(3, 500, 140, DockSide::Bottom);
  output->setTitle(QStringLiteral("Output"));
  DockingPane* browser = c->createPane(5, 240, 180, DockSide::Top);
  browser->setTitle(QStringLiteral("Collection"));
  const QPoint origin = f.window->geometry().topLeft();
  c->floatPane(browser, QRect(origin + QPoint(560, 260), QSize(240, 180)));
  for (int id : {10, 2, 1, 3, 5}) c->showPane(id);
  explorer->Select();
}

TEST(DockingView, ShowsPanesDockedTabbedAndFloating) {
  Frame f;
  f.window->show();
  populate(f);
  f.settle();
  QMainWindow* w = f.window.get();
  DockingControl* c = f.control;

  QDockWidget* left = f.view->dockWidgetOf(c->paneById(10));
  QDockWidget* right = f.view->dockWidgetOf(c->paneById(2));
  QDockWidget* bottom = f.view->dockWidgetOf(c->paneById(3));
  QDockWidget* floating = f.view->dockWidgetOf(c->paneById(5));
  ASSERT_TRUE(left && right && bottom && floating);
  EXPECT_EQ(w->dockWidgetArea(left), Qt::LeftDockWidgetArea);
  EXPECT_EQ(w->dockWidgetArea(bottom), Qt::BottomDockWidgetArea);
  EXPECT_EQ(w->dockWidgetArea(right), Qt::RightDockWidgetArea);
  EXPECT_EQ(f.view->dockWidgetOf(c->paneById(1)), right) << "attached panes share one dock widget";
  auto* tabs = qobject_cast<QTabWidget*>(right->widget());
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Explorer"));
  EXPECT_TRUE(tabs->tabBar()->isVisible());
  EXPECT_FALSE(qobject_cast<QTabWidget*>(left->widget())->tabBar()->isVisible()) << "one pane shows no tab bar";
  EXPECT_TRUE(floating->isFloating());
  EXPECT_EQ(floating->geometry(), QRect(w->geometry().topLeft() + QPoint(560, 260), QSize(240, 180)));
  // Each form came through the attach request and sits inside its dock widget.
  EXPECT_EQ(f.log->events.filter(QStringLiteral("attach:")).size(), 5);
  for (auto& [id, form] : f.forms) {
    EXPECT_EQ(c->paneById(id)->window(), form.data());
    EXPECT_TRUE(f.view->dockWidgetOf(c->paneById(id))->isAncestorOf(form)) << id;
  }
  EXPECT_TRUE(f.forms[2]->isVisible());
  EXPECT_FALSE(f.forms[1]->isVisible()) << "the tab behind is not shown";
  saveShot(w, QStringLiteral("docking-panes"));

  // The pane's options take the buttons and the caption away.
  c->paneById(10)->setOptions(DockingPane::NoCloseButton | DockingPane::NoFloat | DockingPane::NoCaption);
  f.settle();
  EXPECT_EQ(left->features(), QDockWidget::DockWidgetMovable);
  EXPECT_EQ(left->titleBarWidget()->findChild<QLabel*>(), nullptr);
  c->paneById(10)->setOptions(0);
  f.settle();
  EXPECT_EQ(left->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                                  QDockWidget::DockWidgetClosable);
  EXPECT_NE(left->titleBarWidget()->findChild<QLabel*>(), nullptr);
}

TEST(DockingView, WhatTheUserDoesGoesThroughTheControl) {
  Frame f;
  f.window->show();
  populate(f);
  f.settle();
  DockingControl* c = f.control;
  QDockWidget* right = f.view->dockWidgetOf(c->paneById(2));
  auto* tabs = qobject_cast<QTabWidget*>(right->widget());
  f.log->take();

  // Choosing a tab selects and activates its pane.
  tabs->setCurrentIndex(1);
  EXPECT_EQ(c->activePane(), c->paneById(1));
  EXPECT_EQ(f.log->take(), QStringLiteral("15:2 14:1"));

  // The close button asks; a veto keeps the dock widget, a close hides the pane's tab.
  f.log->cancel = [](int code, DockingPane*) { return code == DockingActionClosing; };
  right->close();
  f.settle();
  EXPECT_FALSE(c->paneById(1)->Closed());
  EXPECT_TRUE(right->isVisible());
  f.log->cancel = nullptr;
  right->close();
  f.settle();
  EXPECT_TRUE(c->paneById(1)->Closed());
  EXPECT_EQ(f.log->take(), QStringLiteral("2:1 2:1 3:1"));
  EXPECT_EQ(tabs->count(), 1);
  EXPECT_EQ(f.view->dockWidgetOf(c->paneById(2)), right);

  // Auto-hiding puts the pane on the side bar; choosing it there slides it out with its form.
  c->paneById(10)->Hide();
  f.settle();
  EXPECT_EQ(f.view->dockWidgetOf(c->paneById(10)), nullptr);
  QTabBar* side = f.view->sideBar(DockSide::Left);
  ASSERT_EQ(side->count(), 1);
  EXPECT_TRUE(side->isVisible());
  EXPECT_EQ(side->tabText(0), QStringLiteral("Views explorer"));
  emit side->tabBarClicked(0);
  f.settle();
  EXPECT_EQ(c->slidOutPane(), c->paneById(10));
  EXPECT_TRUE(f.view->slideOutPanel()->isVisible());
  EXPECT_TRUE(f.view->slideOutPanel()->isAncestorOf(f.forms[10]));
  EXPECT_TRUE(f.forms[10]->isVisible());
  saveShot(f.window.get(), QStringLiteral("docking-slide-out"));
  c->userUnpin(c->paneById(10));
  f.settle();
  EXPECT_FALSE(f.view->slideOutPanel()->isVisible());
  EXPECT_FALSE(side->isVisible());
  EXPECT_TRUE(f.view->dockWidgetOf(c->paneById(10))->isAncestorOf(f.forms[10]));

  // Floating a docked group by hand floats it in the control; a refusal docks it back.
  QDockWidget* bottom = f.view->dockWidgetOf(c->paneById(3));
  f.log->take();
  bottom->setFloating(true);
  f.settle();
  EXPECT_TRUE(c->paneById(3)->Floating());
  EXPECT_EQ(f.log->take(), QStringLiteral("0:3 1:3"));
  f.log->cancel = [](int code, DockingPane*) { return code == DockingActionDocking; };
  bottom->setFloating(false);
  f.settle();
  EXPECT_TRUE(c->paneById(3)->Floating());
  EXPECT_TRUE(f.view->dockWidgetOf(c->paneById(3))->isFloating());

  // Destroying a pane lets its form go, hidden and alive.
  QPointer<QWidget> form = f.forms[3];
  c->destroyPane(c->paneById(3));
  f.settle();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->parentWidget(), nullptr);
  EXPECT_FALSE(form->isVisible());

  // The workspace option hides the central widget.
  c->options()->setHideClient(true);
  f.settle();
  EXPECT_FALSE(f.window->centralWidget()->isVisible());
}

// A pane's caption may be megabytes long (the properties pane names the item it shows): the
// title bar shows what fits with "…" at the end, tabs what can be seen, and neither the dock nor
// the window grows; the pane keeps its title as it was given.
TEST(DockingView, ALongCaptionIsCutToItsTitleBar) {
  Frame f;
  f.window->show();
  populate(f);
  f.settle();
  QMainWindow* w = f.window.get();
  const int width = w->width();
  DockingControl* c = f.control;
  const QString huge = QStringLiteral("Order <b>received</b> ").repeated(100000);
  c->paneById(10)->setTitle(huge);
  c->paneById(1)->setTitle(huge);
  c->paneById(1)->Select();
  f.settle();
  saveShot(w, QStringLiteral("docking-long-caption"));
  EXPECT_LE(w->width(), width);
  EXPECT_LT(w->minimumSizeHint().width(), width);
  for (int id : {10, 1}) {
    EXPECT_EQ(c->paneById(id)->Title(), huge) << "the pane keeps its title";
    QDockWidget* dock = f.view->dockWidgetOf(c->paneById(id));
    ASSERT_TRUE(dock);
    EXPECT_LE(dock->width(), w->width());
    QLabel* caption = nullptr;
    for (QLabel* l : dock->titleBarWidget()->findChildren<QLabel*>())
      if (!l->text().isEmpty()) caption = l;
    ASSERT_TRUE(caption) << id;
    EXPECT_TRUE(caption->text().startsWith(QStringLiteral("Order <b>")) && caption->text().endsWith(QChar(0x2026)))
        << id << ": " << caption->text().left(80).toStdString();
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width()) << id;
    EXPECT_LE(dock->windowTitle().size(), qx::gfx::kShownTextLength) << id;
  }
  auto* tabs = qobject_cast<QTabWidget*>(f.view->dockWidgetOf(c->paneById(1))->widget());
  ASSERT_TRUE(tabs);
  for (int i = 0; i < tabs->count(); ++i) EXPECT_LE(tabs->tabText(i).size(), qx::gfx::kShownTextLength);
  // On the side bar and slid out.
  c->paneById(10)->Hide();
  f.settle();
  QTabBar* side = f.view->sideBar(DockSide::Left);
  ASSERT_EQ(side->count(), 1);
  EXPECT_LE(side->tabText(0).size(), qx::gfx::kShownTextLength);
  emit side->tabBarClicked(0);
  f.settle();
  EXPECT_TRUE(f.view->slideOutPanel()->isVisible());
  EXPECT_LE(w->width(), width);
  EXPECT_LE(f.view->slideOutPanel()->width(), w->width());
}

TEST(DockingView, ALayoutSavedFromOneWindowLoadsIntoAnother) {
  QString text;
  QRect floatingAt;
  {
    Frame f;
    f.window->show();
    populate(f);
    f.settle();
    // The user moves the floating frame; saving keeps where it is now.
    QDockWidget* floating = f.view->dockWidgetOf(f.control->paneById(5));
    floatingAt = floating->geometry().translated(-40, 30);
    floating->setGeometry(floatingAt);
    text = f.control->saveState();
  }
  Frame g;
  g.window->show();
  populate(g);  // the forms; the panes come from the layout
  for (int id : {10, 2, 1, 3, 5}) g.control->destroyPane(g.control->paneById(id));
  g.log->take();
  ASSERT_TRUE(g.control->loadState(text)) << g.control->loadProblems().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(qx::ui::test::describe(*g.control),
            QStringLiteral("left:[10] right:[2*,1] bottom:[3] float(%1,%2,%3x%4):[5]")
                .arg(floatingAt.left())
                .arg(floatingAt.top())
                .arg(floatingAt.width())
                .arg(floatingAt.height()));
  g.settle();
  // Shown panes ask for their windows; the floating frame is where the user left it.
  EXPECT_EQ(g.log->take(), QStringLiteral("attach:10 attach:2 attach:3 attach:5"));
  EXPECT_EQ(g.view->dockWidgetOf(g.control->paneById(5))->geometry(), floatingAt);
  EXPECT_EQ(g.view->dockWidgetOf(g.control->paneById(1)), g.view->dockWidgetOf(g.control->paneById(2)));
  EXPECT_EQ(g.window->dockWidgetArea(g.view->dockWidgetOf(g.control->paneById(3))), Qt::BottomDockWidgetArea);
  EXPECT_TRUE(g.view->dockWidgetOf(g.control->paneById(2))->isAncestorOf(g.forms[2]));
}

}  // namespace

// A docking control inside a form (a QMainWindow made a plain widget): two panes stacked, the
// upper without close button, auto-hide, float and caption; sizes set in pixels reach the
// view once placed, and a pane no longer in the layout ignores them.
TEST(DockingView, PaneSizesSetInPixelsInsideAForm) {
  QWidget form;
  form.resize(300, 600);
  auto* inner = new QMainWindow(&form);
  inner->setWindowFlags(Qt::Widget);
  inner->setCentralWidget(new QWidget);
  inner->setGeometry(form.rect());
  DockingControl* control = DockingView::install(inner);
  control->options()->setHideClient(true);
  auto* upper = new QPlainTextEdit(QStringLiteral("manager"));
  auto* lower = new QPlainTextEdit(QStringLiteral("activity"));
  DockingPane* top = control->createPane(1, 300, 400, DockSide::Top);
  top->setOptions(DockingPane::NoCloseButton | DockingPane::NoAutoHide | DockingPane::NoFloat | DockingPane::NoCaption);
  top->setHandle(int(handleOf(upper)));
  DockingPane* bottom = control->createPane(2, 300, 200, DockSide::Bottom);
  bottom->setOptions(DockingPane::NoCloseButton | DockingPane::NoFloat);
  bottom->setHandle(int(handleOf(lower)));
  form.show();
  control->refresh();
  QApplication::processEvents();
  EXPECT_FALSE(inner->isWindow());
  EXPECT_FALSE(inner->centralWidget()->isVisible()) << "the panes take the whole form";

  top->setSize(0, 250);
  EXPECT_EQ(top->size(), QSize(300, 250)) << "a side of 0 keeps its value";
  top->setSize(280, 0);
  EXPECT_EQ(top->size(), QSize(280, 250));

  // The view shares the form's height in the ratio of the sizes set, either way round.
  for (const bool upperLarger : {true, false}) {
    top->setSize(0, upperLarger ? 450 : 100);
    bottom->setSize(0, upperLarger ? 100 : 450);
    QApplication::processEvents();
    const int large = upperLarger ? upper->height() : lower->height();
    const int small = upperLarger ? lower->height() : upper->height();
    EXPECT_GT(large, 2 * small) << upperLarger << " " << upper->height() << " " << lower->height();
  }

  const qx::com::Ptr<DockingPane> kept(bottom);
  control->destroyPane(bottom);
  kept->setSize(100, 100);
  EXPECT_TRUE(kept->size().isEmpty()) << "a destroyed pane keeps no size";
  delete upper;
  delete lower;
}

// A slid-out pane destroyed while its form has the focus, and the control going while a pane's
// form has it: the focus moving on afterwards reaches no pane that is gone (the view's focus
// handling reads only panes the control still has, and leaves off before the control's go).
TEST(DockingView, TheFocusMovingOnReachesNoPaneThatIsGone) {
  Frame f;
  f.window->show();
  populate(f);
  f.settle();
  DockingControl* c = f.control;
  c->paneById(10)->Hide();
  f.settle();
  emit f.view->sideBar(DockSide::Left)->tabBarClicked(0);
  f.settle();
  ASSERT_EQ(c->slidOutPane(), c->paneById(10));
  QPointer<QWidget> slid = f.forms[10];
  f.window->activateWindow();
  slid->setFocus();
  QApplication::processEvents();
  f.log->take();
  c->destroyPane(c->paneById(10));
  // Before the view has caught up, the focus leaves the form and comes back to it.
  f.window->centralWidget()->setFocus();
  if (slid) slid->setFocus();
  EXPECT_EQ(f.log->take(), QString()) << "a pane that is gone was selected";
  f.settle();

  QPointer<QWidget> docked = f.forms[2];
  ASSERT_TRUE(docked);
  docked->setFocus();
  QApplication::processEvents();
  f.log->take();
  delete f.control;
  f.window->centralWidget()->setFocus();
  if (docked) docked->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(f.view->dockWidgetOf(nullptr), nullptr);
  f.window.reset();  // the view and the docks go with the window while a form may hold the focus
}
