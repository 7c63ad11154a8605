// The command bars shown in a main window (offscreen): user actions in the views raise the
// model's notifications, and the model's changes show in the views.
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"
#include "platform/ui/commandbars/CustomizeDialog.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"

#include "platform/com/Com.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qx::ui;
using qx::com::ObjectRef;
using qx::com::Ptr;

namespace {

struct Log : QObject {
  explicit Log(CommandBars* bars) {
    auto id = [](const ObjectRef& r) -> QString {
      if (auto* c = r.as<CommandBarControl>()) return QString::number(c->Id());
      if (auto* b = r.as<CommandBar>()) return b->Title();
      return QStringLiteral("nothing");
    };
    qx::com::connectEvent(bars, &CommandBars::Execute, this, [this, id](ObjectRef c) { lines << "Execute:" + id(c); });
    qx::com::connectEvent(bars, &CommandBars::InitCommandsPopup, this,
                          [this, id](ObjectRef b) { lines << "InitCommandsPopup:" + id(b); });
    qx::com::connectEvent(bars, &CommandBars::ControlSelected, this,
                          [this, id](ObjectRef c) { lines << "ControlSelected:" + id(c); });
    qx::com::connectEvent(bars, &CommandBars::TrackingModeChanged, this,
                          [this, id](ObjectRef b, bool on) { lines << QStringLiteral("Tracking:%1:%2").arg(id(b)).arg(on); });
    qx::com::connectEvent(bars, &CommandBars::ToolBarVisibleChanged, this,
                          [this, id](ObjectRef b) { lines << "ToolBarVisibleChanged:" + id(b); });
  }
  QStringList take() { return std::exchange(lines, {}); }
  QStringList lines;
};

// A main window with a menu, two toolbars (one with a combo and an edit box) and a status bar.
struct Window {
  Window() : bars(qx::com::makePtr<CommandBars>()) {
    window.resize(640, 400);
    window.setCentralWidget(new QMdiArea);
    CommandBar* menu = bars->ActiveMenuBar();
    file = menu->Controls()->Add(ControlPopup, 1000, QStringLiteral("&File"));
    open = file->popupBar()->Controls()->Add(ControlButton, 101, QStringLiteral("&Open..."));
    save = file->popupBar()->Controls()->Add(ControlButton, 102, QStringLiteral("&Save"));
    save->setBeginGroup(true);
    menu->Controls()->Add(ControlPopup, 1001, QStringLiteral("&Edit"))
        ->popupBar()->Controls()->Add(ControlButton, 201, QStringLiteral("&Undo"));
    standard = bars->Add(QStringLiteral("Standard"));
    newButton = standard->Controls()->Add(ControlButton, 100, QStringLiteral("New"));
    standard->Controls()->Add(ControlButton, 101, QStringLiteral("Open"));
    bold = standard->Controls()->Add(ControlButton, 103, QStringLiteral("Bold"));
    bold->setBeginGroup(true);
    format = bars->Add(QStringLiteral("Format"));
    zoom = format->Controls()->Add(ControlComboBox, 400, QStringLiteral("Zoom"));
    for (const char* z : {"50%", "100%", "200%"}) zoom->AddItem(QLatin1String(z));
    zoom->setDropDownListStyle(false);
    zoom->setListIndex(2);
    find = format->Controls()->Add(ControlEdit, 401, QStringLiteral("Find"));
    find->setWidth(120);
    bars->KeyBindings()->Add(KeyControl, 'N', 100);
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(QColor(200, 40, 40));
    bars->Icons()->AddBitmap(red, 100);
    StatusBar* sb = bars->StatusBar();
    StatusBarPane* ready = sb->AddPane(1);
    ready->setText(QStringLiteral("Ready"));
    ready->setStyle(PaneStretch);
    sb->AddPane(4)->setText(QStringLiteral("NUM"));
    frame = bars->attach(&window);
    bars->RecalcLayout();
  }

  QToolButton* button(CommandBarControl* c) {
    return qobject_cast<QToolButton*>(frame->toolBar(c->parentBar())->widgetForAction(frame->actionFor(c)));
  }
  void show() {
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  QMainWindow window;
  Ptr<CommandBars> bars;
  CommandBarsFrame* frame = nullptr;
  CommandBarControl *file, *open, *save, *newButton, *bold, *zoom, *find;
  CommandBar *standard, *format;
};

TEST(CommandBarsView, TheWindowShowsTheModel) {
  Window w;
  QMenuBar* mb = w.frame->menuBar();
  ASSERT_EQ(mb, w.window.menuBar());
  ASSERT_EQ(mb->actions().size(), 2 * 2);  // each control with its (hidden) separator
  EXPECT_EQ(w.frame->actionFor(w.file)->text(), QStringLiteral("&File"));
  QToolBar* tb = w.frame->toolBar(w.standard);
  ASSERT_TRUE(tb);
  EXPECT_EQ(tb->windowTitle(), QStringLiteral("Standard"));
  EXPECT_EQ(w.window.toolBarArea(tb), Qt::TopToolBarArea);
  EXPECT_FALSE(w.frame->actionFor(w.newButton)->icon().isNull());
  EXPECT_TRUE(w.frame->actionFor(w.bold)->isCheckable());
  auto* combo = qobject_cast<QComboBox*>(w.frame->boxWidgetFor(w.zoom));
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentText(), QStringLiteral("100%"));
  EXPECT_FALSE(combo->isEditable());
  EXPECT_EQ(w.zoom->hWnd(), qint32(handleOf(combo)));
  EXPECT_EQ(w.frame->boxWidgetFor(w.find)->width(), 120);
  QList<QLabel*> panes;
  for (QLabel* l : w.window.statusBar()->findChildren<QLabel*>())
    if (l->property("qxPaneId").isValid()) panes << l;
  ASSERT_EQ(panes.size(), 2);

  // Changes of the model reach the views.
  w.newButton->setEnabled(false);
  w.bold->setChecked(true);
  w.open->setCaption(QStringLiteral("&Open file"));
  // The title of a pop-up's bar is not the caption its menu bar entry shows.
  w.file->popupBar()->setTitle(QStringLiteral("id_File"));
  EXPECT_EQ(w.frame->actionFor(w.file)->text(), QStringLiteral("&File"));
  EXPECT_FALSE(w.frame->actionFor(w.newButton)->isEnabled());
  EXPECT_TRUE(w.frame->actionFor(w.bold)->isChecked());
  w.standard->Controls()->Add(ControlButton, 104, QStringLiteral("Italic"));
  w.bars->RecalcLayout();
  EXPECT_EQ(tb->actions().size(), 4 * 2);
  w.standard->setVisible(false);
  EXPECT_TRUE(tb->isHidden());
  w.zoom->AddItem(QStringLiteral("400%"));
  w.zoom->setListIndex(4);
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->currentText(), QStringLiteral("400%"));
  w.bars->StatusBar()->FindPane(1)->setText(QStringLiteral("Busy"));
  EXPECT_EQ(panes[0]->text(), QStringLiteral("Busy"));
  w.bars->StatusBar()->FindPane(4)->setVisible(false);
  EXPECT_TRUE(panes[1]->isHidden());
  // A new toolbar gets its view; a deleted one loses it.
  CommandBar* extra = w.bars->Add(QStringLiteral("Extra"), PositionLeft);
  w.bars->RecalcLayout();
  ASSERT_TRUE(w.frame->toolBar(extra));
  EXPECT_EQ(w.window.toolBarArea(w.frame->toolBar(extra)), Qt::LeftToolBarArea);
  extra->Delete();
  w.bars->RecalcLayout();
  EXPECT_FALSE(w.frame->toolBar(extra));
}

TEST(CommandBarsView, ActivateOpensTheListOfAComboBox) {
  Window w;
  Log log(w.bars.get());
  w.show();
  // A combo box on the menu bar has no box: a menu of its items opens under its entry, the
  // current item checked, and a choice there is the control's, with Execute.
  CommandBarControl* picker = w.bars->ActiveMenuBar()->Controls()->Add(ControlComboBox, 13, QStringLiteral("Left"));
  for (const char* item : {"Top", "- Child", "  - Grandchild"}) picker->AddItem(QLatin1String(item));
  picker->setListIndex(1);
  w.bars->RecalcLayout();
  QApplication::processEvents();
  log.take();
  ASSERT_TRUE(w.frame->actionFor(picker));
  ASSERT_TRUE(w.frame->actionFor(picker)->isVisible());
  ASSERT_TRUE(w.frame->menuBar()->isVisible());
  picker->Activate();
  auto* list = w.frame->menuBar()->findChild<QMenu*>(QStringLiteral("comboList"));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->actions().size(), 3);
  EXPECT_EQ(list->actions()[2]->text(), QStringLiteral("  - Grandchild"));
  EXPECT_TRUE(list->actions()[0]->isChecked());
  list->actions()[2]->trigger();
  EXPECT_EQ(picker->ListIndex(), 3);
  EXPECT_EQ(picker->Text(), QStringLiteral("  - Grandchild"));
  EXPECT_EQ(log.take().filter(QStringLiteral("Execute")), QStringList{"Execute:13"});
  list->close();

  // Clicking the entry opens the list again instead of running the control.
  w.frame->actionFor(picker)->trigger();
  EXPECT_TRUE(log.take().filter(QStringLiteral("Execute")).isEmpty());
  QMenu* again = nullptr;
  for (QMenu* m : w.frame->menuBar()->findChildren<QMenu*>(QStringLiteral("comboList")))
    if (m->isVisible()) again = m;
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->actions()[2]->isChecked());
  again->close();

  // A box on a toolbar: building or rebuilding the bars opens no list; Activate opens its own.
  auto* box = qobject_cast<QComboBox*>(w.frame->boxWidgetFor(w.zoom));
  ASSERT_TRUE(box);
  w.bars->RecalcLayout();
  QApplication::processEvents();
  box = qobject_cast<QComboBox*>(w.frame->boxWidgetFor(w.zoom));
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->view() && box->view()->isVisible()) << "a rebuild opened the list";
  w.zoom->Activate();
  ASSERT_TRUE(box->view());
  EXPECT_TRUE(box->view()->isVisible());
  box->hidePopup();
}

TEST(CommandBarsView, ClicksChoicesKeysAndMenusRaiseTheNotifications) {
  Window w;
  Log log(w.bars.get());
  w.show();

  // A toolbar button.
  w.button(w.newButton)->click();
  w.button(w.bold)->click();
  EXPECT_FALSE(w.frame->actionFor(w.bold)->isChecked());  // the control's state is the truth
  EXPECT_EQ(log.take(), (QStringList{"Execute:100", "Execute:103"}));

  // A combo entry.
  auto* combo = qobject_cast<QComboBox*>(w.frame->boxWidgetFor(w.zoom));
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_EQ(w.zoom->Text(), QStringLiteral("200%"));
  EXPECT_EQ(w.zoom->ListIndex(), 3);
  QStringList lines = log.take();
  EXPECT_TRUE(lines.contains(QStringLiteral("Execute:400"))) << lines.join(' ').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Tracking:Format:1")));
  EXPECT_EQ(w.bars->trackingBar(), w.format);
  EXPECT_EQ(w.format->selectedControl(), w.zoom);

  // Typing into the edit box: the text is the control's at once, Enter runs it.
  auto* edit = qobject_cast<QLineEdit*>(w.frame->boxWidgetFor(w.find));
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("a<b"));
  EXPECT_EQ(w.find->Text(), QStringLiteral("a<b"));
  QTest::keyClick(edit, Qt::Key_Return);
  lines = log.take();
  EXPECT_TRUE(lines.contains(QStringLiteral("Execute:401"))) << lines.join(' ').toStdString();
  EXPECT_EQ(w.bars->trackingBar(), w.format);

  // A bound key.
  w.window.setFocus();
  QTest::keyClick(&w.window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(log.take().filter(QStringLiteral("Execute")), QStringList{"Execute:100"});
  w.newButton->setEnabled(false);
  w.bars->DesignerControls()->Add(ControlButton, 100, QStringLiteral("New"))->setEnabled(false);
  QTest::keyClick(&w.window, Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(log.take().filter(QStringLiteral("Execute")).isEmpty());

  // A menu: opening it, highlighting and choosing an entry.
  QMenu* fileMenu = w.frame->menuFor(w.file);
  ASSERT_TRUE(fileMenu);
  fileMenu->popup(w.window.mapToGlobal(QPoint(10, 30)));
  QTest::qWait(0);
  lines = log.take();
  EXPECT_TRUE(lines.contains(QStringLiteral("InitCommandsPopup:&File"))) << lines.join(' ').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Tracking:&File:1")));
  EXPECT_EQ(w.file->popupBar()->parentControl(), w.file);
  QAction* openAction = nullptr;
  for (QAction* a : fileMenu->actions())
    if (a->text().startsWith(QStringLiteral("&Open"))) openAction = a;
  ASSERT_TRUE(openAction);
  openAction->hover();
  EXPECT_EQ(log.take(), QStringList{"ControlSelected:101"});
  EXPECT_EQ(w.file->popupBar()->selectedControl(), w.open);
  openAction->trigger();
  fileMenu->hide();
  lines = log.take();
  EXPECT_TRUE(lines.contains(QStringLiteral("Execute:101"))) << lines.join(' ').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Tracking:&File:0")));
  EXPECT_EQ(w.bars->trackingBar(), nullptr);

  // Highlighting a toolbar button selects its control until the pointer leaves the bar.
  w.frame->actionFor(w.bold)->hover();
  EXPECT_EQ(w.standard->selectedControl(), w.bold);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w.frame->toolBar(w.standard), &leave);
  EXPECT_EQ(w.standard->selectedControl(), nullptr);
}

// A window loaded hidden with its views held back (attached with viewsWhenShown) makes no toolbar
// while the model changes; the views are made from the model as it then stands when the
// window shows, or at once when a caller asks for an action.
TEST(CommandBarsView, ViewsHeldBackUntilShownFollowTheModelAsItThenIs) {
  for (const bool askFirst : {false, true}) {
    SCOPED_TRACE(askFirst ? "asked for an action" : "shown");
    QMainWindow window;
    window.setCentralWidget(new QMdiArea);
    Ptr<CommandBars> bars = qx::com::makePtr<CommandBars>();
    CommandBarsFrame* frame = bars->attach(&window, true);
    bars->StatusBar()->AddPane(1)->setText(QStringLiteral("Ready"));
    CommandBar* standard = bars->Add(QStringLiteral("Standard"));
    CommandBarControl* bold = standard->Controls()->Add(ControlButton, 103, QStringLiteral("Bold"));
    CommandBarControl* gone = standard->Controls()->Add(ControlButton, 104, QStringLiteral("Gone"));
    CommandBarControl* file = bars->ActiveMenuBar()->Controls()->Add(ControlPopup, 1000, QStringLiteral("&File"));
    bars->RecalcLayout();
    bold->setChecked(true);
    bold->setCaption(QStringLiteral("Bold type"));
    gone->Delete();
    bars->KeyBindings()->Add(KeyControl, 'B', 103);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.findChildren<QToolBar*>().isEmpty());
    EXPECT_TRUE(window.findChildren<QLabel*>().isEmpty());
    if (askFirst) {
      QAction* action = frame->actionFor(bold);
      ASSERT_TRUE(action);
      EXPECT_TRUE(action->isChecked());
    } else {
      window.show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QToolBar* tb = frame->toolBar(standard);
    ASSERT_TRUE(tb);
    EXPECT_EQ(window.findChildren<QToolBar*>().size(), 1);
    EXPECT_EQ(window.toolBarArea(tb), Qt::TopToolBarArea);
    QStringList texts;
    for (QAction* a : tb->actions())
      if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, QStringList{QStringLiteral("Bold type")});
    EXPECT_TRUE(frame->actionFor(bold)->isChecked());
    EXPECT_EQ(frame->actionFor(file)->text(), QStringLiteral("&File"));
    EXPECT_EQ(window.findChildren<QShortcut*>().size(), 1);
    const QList<QLabel*> panes = frame->statusBar()->findChildren<QLabel*>();
    ASSERT_EQ(panes.size(), 1);
    EXPECT_EQ(panes[0]->text(), QStringLiteral("Ready"));
    // From then on the views follow every change as before.
    CommandBarControl* italic = standard->Controls()->Add(ControlButton, 105, QStringLiteral("Italic"));
    bars->RecalcLayout();
    ASSERT_TRUE(frame->actionFor(italic));
    EXPECT_EQ(frame->actionFor(italic)->text(), QStringLiteral("Italic"));
  }
}

TEST(CommandBarsView, TheUpdatePassEnablesChecksAndHidesControlsInTheViews) {
  ManualClock clock;
  Window w;
  qx::com::connectEvent(w.bars.get(), &CommandBars::Update, &w.window, [](ObjectRef r) {
    auto* c = r.as<CommandBarControl>();
    if (c->Id() == 100) c->setEnabled(false);
    if (c->Id() == 103) c->setChecked(true);
    if (c->Id() == 101) c->setVisible(false);
  });
  QAction* newAction = w.frame->actionFor(w.newButton);
  QAction* bold = w.frame->actionFor(w.bold);
  QAction* open = w.frame->actionFor(w.standard->controls()[1].get());
  EXPECT_TRUE(newAction->isEnabled());
  EXPECT_FALSE(bold->isChecked());
  EXPECT_TRUE(open->isVisible());
  clock.advance(w.bars->Options()->UpdatePeriod());
  EXPECT_FALSE(newAction->isEnabled());
  EXPECT_TRUE(bold->isChecked());
  EXPECT_FALSE(open->isVisible());
}

TEST(CommandBarsView, PopupsShownModallyRunTheChosenEntry) {
  Window w;
  Log log(w.bars.get());
  w.show();
  CommandBar* popup = w.bars->Add(QStringLiteral("Popup"), PositionPopup);
  popup->Controls()->Add(ControlButton, 157, QStringLiteral("Tile"));
  popup->Controls()->Add(ControlButton, 259, QStringLiteral("Cascade"));
  QStringList seen;
  CommandBars::onNextPopupMenu([&](QMenu* menu) {
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible()) seen << a->text();
    menu->actions()[3]->trigger();  // Cascade (after Tile and the separators)
    menu->close();
  });
  popup->ShowPopup(QVariant(), 100, 100);
  EXPECT_EQ(seen, (QStringList{"Tile", "Cascade"}));
  EXPECT_EQ(log.take(), (QStringList{"InitCommandsPopup:Popup", "Tracking:Popup:1", "Execute:259", "Tracking:Popup:0"}));
  // Without a handler nothing is shown under the offscreen platform, and the call returns.
  popup->ShowPopup();
  EXPECT_TRUE(log.take().isEmpty());

  // A right-click on a toolbar offers the toolbars: hiding one from there.
  CommandBars::onNextPopupMenu([&](QMenu* menu) {
    for (QAction* a : menu->actions())
      if (a->text() == QLatin1String("Format")) a->trigger();
    menu->close();
  });
  QToolBar* tb = w.frame->toolBar(w.standard);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), tb->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(tb, &event);
  EXPECT_FALSE(w.format->Visible());
  EXPECT_TRUE(w.frame->toolBar(w.format)->isHidden());
  EXPECT_TRUE(log.take().contains(QStringLiteral("ToolBarVisibleChanged:Format")));
  EXPECT_EQ(CommandBars::pendingPopupHandlers(), 0);
}

// The release of the right-click that opened the toolbar pop-up lands in that pop-up: it must not
// open an entry's context pop-up on top. A right-click made inside the pop-up does.
TEST(CommandBarsView, ARightClickOnAToolbarOpensOnePopup) {
  Window w;
  w.show();
  int contextPopups = 0;
  qx::com::connectEvent(w.bars.get(), &CommandBars::ContextMenu, &w.window, [&](ObjectRef) { ++contextPopups; });
  int afterOpeningRelease = -1;
  CommandBars::onNextPopupMenu([&](QMenu* menu) {
    QAction* first = nullptr;
    for (QAction* a : menu->actions())
      if (!a->isSeparator() && a->isVisible() && !first) first = a;
    ASSERT_TRUE(first);
    const QPoint at = menu->actionGeometry(first).center();
    QTest::mouseRelease(menu, Qt::RightButton, {}, at);
    afterOpeningRelease = contextPopups;
    QTest::mousePress(menu, Qt::RightButton, {}, at);
    QTest::mouseRelease(menu, Qt::RightButton, {}, at);
    menu->close();
  });
  QToolBar* tb = w.frame->toolBar(w.standard);
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), tb->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(tb, &event);
  EXPECT_EQ(afterOpeningRelease, 0) << "the opening click's release opened a second pop-up";
  EXPECT_EQ(contextPopups, 1) << "a right-click inside the pop-up asks for the entry's context pop-up";
  EXPECT_EQ(CommandBars::pendingPopupHandlers(), 0);
}

// The pointer on a tool or a menu entry puts its description in the status line (its tool tip,
// else its caption, when it has none); leaving it brings the panes back.
TEST(CommandBarsView, HoveringAToolOrAnEntryShowsItsDescriptionInTheStatusLine) {
  Window w;
  w.bold->setTooltipText(QStringLiteral("Bold text"));
  w.save->setDescriptionText(QStringLiteral("Saves the document"));
  w.show();
  QStatusBar* sb = w.window.statusBar();
  const struct {
    CommandBarControl* control;
    const char* expected;
  } tools[] = {{w.newButton, "New"}, {w.bold, "Bold text"}};
  for (const auto& t : tools) {
    QToolButton* b = w.button(t.control);
    ASSERT_TRUE(b);
    QTest::mouseMove(b, b->rect().center());
    EXPECT_EQ(sb->currentMessage(), QLatin1String(t.expected));
    QTest::mouseMove(w.window.centralWidget(), QPoint(200, 200));
    EXPECT_TRUE(sb->currentMessage().isEmpty());
  }
  // The File menu opened from the menu bar, the pointer on its entries.
  QAction* fileAction = w.frame->actionFor(w.file);
  ASSERT_TRUE(fileAction && fileAction->menu());
  QMenu* menu = fileAction->menu();
  w.frame->menuBar()->setActiveAction(fileAction);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
  const auto entry = [&](const QString& caption) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text().startsWith(caption)) return a;
    return nullptr;
  };
  const struct {
    const char* caption;
    const char* expected;
  } entries[] = {{"&Save", "Saves the document"}, {"&Open", "Open..."}};
  for (const auto& e : entries) {
    QAction* a = entry(QLatin1String(e.caption));
    ASSERT_TRUE(a) << e.caption;
    QTest::mouseMove(menu, menu->actionGeometry(a).center());
    EXPECT_EQ(sb->currentMessage(), QLatin1String(e.expected));
  }
  menu->close();
}

// A status text that changes while the pointer rests on a tool does not draw over the tool's
// description; the panes are back once the pointer leaves.
TEST(CommandBarsView, AStatusTextChangedUnderADescriptionStaysHiddenUntilItGoes) {
  Window w;
  w.bold->setTooltipText(QStringLiteral("Bold text"));
  w.show();
  QStatusBar* sb = w.window.statusBar();
  QLabel* ready = nullptr;
  for (QLabel* l : sb->findChildren<QLabel*>())
    if (l->property("qxPaneId").toInt() == 1) ready = l;
  ASSERT_TRUE(ready);
  QToolButton* b = w.button(w.bold);
  ASSERT_TRUE(b);
  QTest::mouseMove(b, b->rect().center());
  ASSERT_EQ(sb->currentMessage(), QStringLiteral("Bold text"));
  w.bars->StatusBar()->FindPane(1)->setText(QStringLiteral("Busy"));
  EXPECT_FALSE(ready->isVisible()) << "the pane would draw over the description";
  QTest::mouseMove(w.window.centralWidget(), QPoint(200, 200));
  ASSERT_TRUE(sb->currentMessage().isEmpty());
  EXPECT_TRUE(ready->isVisible());
  EXPECT_EQ(ready->text(), QStringLiteral("Busy"));
  // A pane the model hides stays hidden after the message.
  QTest::mouseMove(b, b->rect().center());
  w.bars->StatusBar()->FindPane(4)->setVisible(false);
  QTest::mouseMove(w.window.centralWidget(), QPoint(200, 200));
  for (QLabel* l : sb->findChildren<QLabel*>())
    if (l->property("qxPaneId").toInt() == 4) EXPECT_FALSE(l->isVisible());
}

// A disabled control says why it is off, as its tip and status text, for as long as it is off.
TEST(CommandBarsView, ADisabledControlShowsItsReasonAsTipAndStatusText) {
  Window w;
  w.bold->setTooltipText(QStringLiteral("Bold text"));
  w.bold->setDisabledReason(QStringLiteral("Nothing is selected."));
  w.show();
  QAction* bold = w.frame->actionFor(w.bold);
  EXPECT_EQ(bold->toolTip(), QStringLiteral("Bold text")) << "enabled: the reason stays hidden";
  w.bold->setEnabled(false);
  EXPECT_EQ(bold->toolTip(), QStringLiteral("Nothing is selected."));
  EXPECT_EQ(bold->statusTip(), QStringLiteral("Nothing is selected."));
  w.bold->setEnabled(true);
  EXPECT_EQ(bold->toolTip(), QStringLiteral("Bold text"));
  EXPECT_EQ(bold->statusTip(), QStringLiteral("Bold text"));
}

// A disabled entry of a menu and a disabled tool of a toolbar say why they are off in the
// status line while the pointer is on them, and the menu shows tool tips.
TEST(CommandBarsView, HoveringADisabledEntryOrToolShowsItsReason) {
  Window w;
  w.save->setDisabledReason(QStringLiteral("Nothing has changed."));
  w.save->setEnabled(false);
  w.bold->setDisabledReason(QStringLiteral("Nothing is selected."));
  w.bold->setEnabled(false);
  w.show();
  QStatusBar* sb = w.window.statusBar();
  QToolButton* b = w.button(w.bold);
  ASSERT_TRUE(b);
  QTest::mouseMove(w.window.centralWidget(), QPoint(200, 200));
  QTest::mouseMove(b, b->rect().center());
  EXPECT_EQ(sb->currentMessage(), QStringLiteral("Nothing is selected.")) << "the disabled tool";
  EXPECT_EQ(b->toolTip(), QStringLiteral("Nothing is selected."));
  QTest::mouseMove(w.window.centralWidget(), QPoint(200, 200));

  QAction* fileAction = w.frame->actionFor(w.file);
  ASSERT_TRUE(fileAction && fileAction->menu());
  QMenu* menu = fileAction->menu();
  EXPECT_TRUE(menu->toolTipsVisible()) << "the menu shows no tool tips";
  w.frame->menuBar()->setActiveAction(fileAction);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
  const auto entry = [&](const QString& caption) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text().startsWith(caption)) return a;
    return nullptr;
  };
  QAction *save = entry(QStringLiteral("&Save")), *open = entry(QStringLiteral("&Open"));
  ASSERT_TRUE(save && open);
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(save->toolTip(), QStringLiteral("Nothing has changed."));
  QTest::mouseMove(menu, menu->actionGeometry(open).center());
  EXPECT_EQ(sb->currentMessage(), QStringLiteral("Open..."));
  QTest::mouseMove(menu, menu->actionGeometry(save).center());
  EXPECT_EQ(sb->currentMessage(), QStringLiteral("Nothing has changed.")) << "the disabled entry";
  // Back on an enabled entry: its own text again.
  QTest::mouseMove(menu, menu->actionGeometry(open).center());
  EXPECT_EQ(sb->currentMessage(), QStringLiteral("Open..."));
  menu->close();
}

TEST(CommandBarsView, TheCustomizeDialogChangesTheBarsThroughTheModel) {
  Window w;
  w.show();
  CommandBarControl* designed = w.bars->DesignerControls()->Add(ControlButton, 300, QStringLiteral("&Print"));
  designed->setCategory(QStringLiteral("File"));
  w.bars->DesignerControls()->Add(ControlButton, 301, QStringLiteral("Hidden one"))->setVisible(false);
  CommandBarControl* customize = w.bars->DesignerControls()->Add(ControlButton, CustomizeCommandId, QStringLiteral("Customize"));
  bool updateRequested = false;
  qx::com::connectEvent(w.bars.get(), &CommandBars::UpdateRequest, &w.window, [&] { updateRequested = true; });
  int listed = -1;
  onNextModalDialog([&](QDialog* d) {
    auto* dialog = qobject_cast<CustomizeDialog*>(d);
    ASSERT_TRUE(dialog);
    listed = dialog->commands()->count();
    dialog->barList()->setCurrentRow(1);  // Standard (after the menu bar)
    ASSERT_EQ(dialog->currentBar(), w.standard);
    dialog->barControls()->setCurrentRow(0);
    dialog->commands()->setCurrentRow(0);
    dialog->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();  // before New
    dialog->barControls()->setCurrentRow(2);
    dialog->findChild<QPushButton*>(QStringLiteral("btnRemove"))->click();  // Open
    dialog->barControls()->setCurrentRow(0);
    dialog->findChild<QPushButton*>(QStringLiteral("btnDown"))->click();
    dialog->barList()->item(2)->setCheckState(Qt::Unchecked);  // hides Format
    dialog->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  });
  customize->Execute();
  EXPECT_EQ(listed, 2);  // the visible designed controls
  QStringList captions;
  for (const auto& c : w.standard->controls()) captions << c->Caption();
  EXPECT_EQ(captions, (QStringList{"New", "&Print", "Bold"}));
  EXPECT_FALSE(w.format->Visible());
  EXPECT_TRUE(updateRequested);
  w.bars->RecalcLayout();
  EXPECT_EQ(w.frame->toolBar(w.standard)->actions().size(), 3 * 2);

  // Reset puts the bar back as it was when the dialog opened.
  onNextModalDialog([&](QDialog* d) {
    auto* dialog = qobject_cast<CustomizeDialog*>(d);
    dialog->barList()->setCurrentRow(1);
    dialog->barControls()->setCurrentRow(0);
    dialog->findChild<QPushButton*>(QStringLiteral("btnRemove"))->click();
    dialog->moveTarget()->setCurrentIndex(0);
    dialog->barControls()->setCurrentRow(0);
    dialog->findChild<QPushButton*>(QStringLiteral("btnMove"))->click();  // to the menu bar
    EXPECT_EQ(w.standard->controls().size(), 1);
    dialog->findChild<QPushButton*>(QStringLiteral("btnReset"))->click();
    dialog->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  });
  w.bars->ShowCustomizeDialog();
  captions.clear();
  for (const auto& c : w.standard->controls()) captions << c->Caption();
  EXPECT_EQ(captions, (QStringList{"New", "&Print", "Bold"}));
  EXPECT_EQ(w.bars->ActiveMenuBar()->controls().last()->Caption(), QStringLiteral("&Print"));
}

TEST(CommandBarsView, StatusPanesAndWorkspaceTabsReportClicks) {
  Window w;
  w.show();
  StatusBar* sb = w.bars->StatusBar();
  QList<int> clicks;
  qx::com::connectEvent(sb, &StatusBar::PaneClick, &w.window, [&](ObjectRef p) { clicks << p.as<StatusBarPane>()->Id(); });
  qx::com::connectEvent(sb, &StatusBar::PaneDblClick, &w.window, [&](ObjectRef p) { clicks << -p.as<StatusBarPane>()->Id(); });
  QLabel* ready = nullptr;
  for (QLabel* l : w.window.statusBar()->findChildren<QLabel*>())
    if (l->property("qxPaneId").toInt() == 4) ready = l;
  ASSERT_TRUE(ready);
  QTest::mouseClick(ready, Qt::LeftButton);
  QTest::mouseDClick(ready, Qt::LeftButton);
  EXPECT_TRUE(clicks.contains(4));
  EXPECT_TRUE(clicks.contains(-4));
  // A window hosted in a pane.
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  StatusBarPane* six = sb->AddPane(6);
  six->setHandle(qint32(handleOf(cancel)));
  EXPECT_EQ(cancel->parentWidget(), w.window.statusBar());

  // The tabs of the MDI area.
  auto* mdi = qobject_cast<QMdiArea*>(w.window.centralWidget());
  QWidget* a = new QTextEdit;
  QWidget* b = new QTextEdit;
  mdi->addSubWindow(a)->setWindowTitle(QStringLiteral("Diagram A"));
  mdi->addSubWindow(b)->setWindowTitle(QStringLiteral("Diagram B"));
  a->parentWidget()->show();
  b->parentWidget()->show();
  TabWorkspace* ws = w.bars->ShowTabWorkspace(true);
  QStringList events;
  qx::com::connectEvent(ws, &TabWorkspace::SelectedChanged, &w.window,
                        [&](ObjectRef i) { events << "Selected:" + i.as<TabWorkspaceItem>()->Caption(); });
  qx::com::connectEvent(ws, &TabWorkspace::RClick, &w.window,
                        [&](ObjectRef i) { events << "RClick:" + i.as<TabWorkspaceItem>()->Caption(); });
  EXPECT_EQ(mdi->viewMode(), QMdiArea::TabbedView);
  w.bars->RecalcLayout();
  ASSERT_EQ(ws->ItemCount(), 2);
  EXPECT_EQ(ws->Item(1)->Handle(), qint32(handleOf(a)));
  mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a->parentWidget()));
  ws->Item(2)->setSelected(true);
  EXPECT_EQ(mdi->activeSubWindow()->widget(), b);
  auto* tabs = mdi->findChild<QTabBar*>();
  ASSERT_TRUE(tabs);
  const QPoint onFirst = tabs->tabRect(0).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, onFirst, tabs->mapToGlobal(onFirst));
  QApplication::sendEvent(tabs, &event);
  EXPECT_TRUE(events.contains(QStringLiteral("Selected:Diagram A"))) << events.join(' ').toStdString();
  EXPECT_TRUE(events.contains(QStringLiteral("Selected:Diagram B")));
  EXPECT_EQ(events.last(), QStringLiteral("RClick:Diagram A"));
  // The command bars' own workspace command closes the selected tab's window.
  CommandBar* popup = w.bars->Add(QStringLiteral("Popup"), PositionPopup);
  popup->Controls()->Add(ControlButton, CloseWorkspaceWindowId, QStringLiteral("Close"))->Execute();
  QTest::qWait(0);
  w.bars->RecalcLayout();
  EXPECT_EQ(ws->ItemCount(), 1);
}

TEST(CommandBarsView, AScreenshotShowsTheBars) {
  Window w;
  w.bold->setChecked(true);
  w.bars->setVisualTheme(2);
  w.show();
  w.bars->RecalcLayout();
  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  const QString path = QDir(dir).filePath(QStringLiteral("commandbars.png"));
  ASSERT_TRUE(saveScreenshot(&w.window, path));
  const QImage shot(path);
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), w.window.size() * w.window.devicePixelRatio());
  // The red picture of the New button is in the picture.
  bool red = false;
  for (int y = 0; y < 80 && !red; ++y)
    for (int x = 0; x < 200 && !red; ++x) red = shot.pixelColor(x, y) == QColor(200, 40, 40);
  EXPECT_TRUE(red);

  // The Customize dialog as the user sees it.
  w.bars->DesignerControls()->Add(ControlButton, 300, QStringLiteral("&Print"))->setCategory(QStringLiteral("File"));
  onNextModalDialog([&](QDialog* d) {
    d->resize(720, 360);
    EXPECT_TRUE(saveScreenshot(d, QDir(dir).filePath(QStringLiteral("customize.png"))));
    d->accept();
  });
  w.bars->ShowCustomizeDialog();
}

}  // namespace

namespace {

TEST(CommandBarsView, HiddenCommandsShowWhenTheMenuIsExpanded) {
  Window w;
  w.show();
  w.bars->Options()->setAlwaysShowFullMenus(false);
  w.bars->Options()->AddHiddenCommand(102);
  QMenu* fileMenu = w.frame->menuFor(w.file);
  fileMenu->popup(w.window.mapToGlobal(QPoint(10, 30)));
  QAction* saveAction = nullptr;
  QAction* expand = nullptr;
  for (QAction* a : fileMenu->actions()) {
    if (a->text() == QLatin1String("&Save")) saveAction = a;
    if (a->text() == QStringLiteral("\u00BB")) expand = a;
  }
  ASSERT_TRUE(saveAction);
  ASSERT_TRUE(expand);
  EXPECT_FALSE(saveAction->isVisible());
  expand->trigger();
  EXPECT_TRUE(saveAction->isVisible());
  fileMenu->hide();
  // With full menus every command shows at once.
  w.bars->Options()->setAlwaysShowFullMenus(true);
  fileMenu->popup(w.window.mapToGlobal(QPoint(10, 30)));
  EXPECT_TRUE(saveAction->isVisible());
  fileMenu->hide();
}

TEST(CommandBarsView, TheMenuFontAndTheWindowsEndLeaveTheModelWorking) {
  auto* window = new QMainWindow;
  auto bars = qx::com::makePtr<CommandBars>();
  CommandBar* tb = bars->Add(QStringLiteral("T"));
  tb->Controls()->Add(ControlButton, 1, QStringLiteral("One"));
  CommandBarsFrame* frame = bars->attach(window);
  QFont font(QStringLiteral("Serif"));
  font.setPointSize(14);
  bars->Options()->setFont(QVariant::fromValue(font));
  EXPECT_EQ(frame->menuBar()->font().pointSize(), 14);
  const QVariant f = qx::com::get(bars->Options(), "Font");
  EXPECT_EQ(qx::com::get(f, "Charset").toInt(), 1);
  EXPECT_GT(qx::com::get(f, "Size").toDouble(), 13.0);
  delete window;  // the views go with the window
  EXPECT_EQ(bars->frame(), nullptr);
  tb->Controls()->Add(ControlButton, 2, QStringLiteral("Two"))->setEnabled(false);
  bars->RecalcLayout();
  EXPECT_EQ(tb->controls().size(), 2);
}

}  // namespace

namespace {

// Ending the views while the pointer rests on a toolbar: the bar hides under the pointer and
// hears of it, after its view is gone (the sanitizer build shows a use of a freed view).
TEST(CommandBarsView, TheViewsEndWhileThePointerIsOverAToolbar) {
  Window w;
  w.show();
  for (CommandBar* bar : {w.standard, w.format}) {
    QToolBar* toolbar = w.frame->toolBar(bar);
    ASSERT_NE(toolbar, nullptr);
    // From elsewhere: a pointer a case before left on that spot would not enter the bar.
    QTest::mouseMove(w.window.centralWidget(), w.window.centralWidget()->rect().center());
    QApplication::processEvents();
    QTest::mouseMove(toolbar, toolbar->rect().center());
    QApplication::processEvents();
    EXPECT_TRUE(toolbar->underMouse()) << bar->Title().toStdString();
    // Leaving the bar while it is shown clears its highlight.
    QTest::mouseMove(w.window.centralWidget(), w.window.centralWidget()->rect().center());
    QApplication::processEvents();
  }
  QToolBar* standard = w.frame->toolBar(w.standard);
  QTest::mouseMove(standard, standard->rect().center());
  QApplication::processEvents();
  ASSERT_TRUE(standard->underMouse());
  QPointer<QToolBar> gone = standard;
  w.bars->detach();
  EXPECT_EQ(w.bars->frame(), nullptr);
  EXPECT_TRUE(gone.isNull());
  // The model goes on without views, and a new frame shows it again.
  w.standard->Controls()->Add(ControlButton, 104, QStringLiteral("Italic"));
  CommandBarsFrame* again = w.bars->attach(&w.window);
  ASSERT_NE(again, nullptr);
  w.bars->RecalcLayout();
  ASSERT_NE(again->toolBar(w.standard), nullptr);
  QStringList texts;
  for (const QAction* a : again->toolBar(w.standard)->actions()) texts << a->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Italic"))) << texts.join(u',').toStdString();
}

}  // namespace
