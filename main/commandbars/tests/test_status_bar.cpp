// The status bar: its six panes as made, the setters, the Cancel pane, the click events and
// the status line writing through it; and a screenshot of a main window with docked panes and
// the status bar, shown offscreen.
#include "main/commandbars/tests/DockTestSupport.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXStatusBar.h"
#include "main/infrastructure/Statline.h"

#include "platform/ui/docking/DockingView.h"
#include "platform/com/Events.h"
#include "platform/ui/StdFont.h"
#include "platform/ui/WindowHandles.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

using namespace qx::main;
using namespace qx::main::test;
using qx::ui::StatusBarPane;

namespace {

// Each test builds its own QXStatusBar over the fixture's command bars and the two widgets below,
// then looks at the panes underneath through pane() to see what the wrapper's calls did.
class StatusBarTest : public DockTest {
 protected:
  void SetUp() override {
    DockTest::SetUp();
    // The font has to be in services before a test constructs its bar, because the panes that take
    // the product font show this family right after construction.
    auto font = qx::com::makePtr<qx::ui::StdFont>();
    font->setName("DejaVu Sans");
    font->setSize(9);
    services->font = font;
  }
  // The tests use the result without a null check, so pass only an id that the bar has, 1 to 6.
  StatusBarPane* pane(QXStatusBar& bar, qint32 id) { return bar.statusBar()->FindPane(id); }

  // This widget and the button below are hosted by panes 5 and 6. They are handed over by address,
  // and a test may also pass null for both.
  QProgressBar progress;
  QPushButton cancel;
};

// The table is in display order, which is not the order of the ids: 1, 5, 6, 2, 3, 4. Callers
// address panes by id, so a new pane may change positions but not ids.
TEST_F(StatusBarTest, TheSixPanesAreMadeInOrderWithTheirSettings) {
  QXStatusBar bar(bars.get(), &progress, &cancel);
  const struct {
    qint32 id;
    QString text;
    QString description;
    qint16 width;
    qint32 style;
    bool visible;
    // Null stands for a pane without a widget, whose handle must then be 0.
    QWidget* hosted;
    // Whether the pane gets the product font; panes 1 and 4 do, the others keep the control's.
    bool font;
  } expected[] = {
      {1, LocalString(367), "", 75, 0x8000000, true, nullptr, true},
      {5, "", LocalString(368), 100, 0, false, &progress, false},
      {6, " Cancel ", "", 0, 0x100, false, &cancel, false},
      {2, "", LocalString(369), 100, 0, false, nullptr, false},
      {3, "", LocalString(370), 100, 0, false, nullptr, false},
      {4, "", LocalString(371), 75, 0, true, nullptr, true},
  };
  const auto& panes = bar.statusBar()->panes();
  // Stops the test on a wrong count, because the loop indexes both lists up to 5.
  ASSERT_EQ(panes.size(), 6);
  for (int i = 0; i < 6; ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.id);
    StatusBarPane* p = panes.at(i).get();
    EXPECT_EQ(p->Id(), e.id);
    EXPECT_EQ(p->Text(), e.text);
    EXPECT_EQ(p->DescriptionText(), e.description);
    EXPECT_EQ(p->Width(), e.width);
    EXPECT_EQ(p->Style(), e.style);
    EXPECT_EQ(p->Visible(), e.visible);
    // The pane keeps the widget as a 32-bit handle, so the expected pointer is turned into one
    // before comparing.
    EXPECT_EQ(p->Handle(), e.hosted ? qint32(qx::ui::handleOf(e.hosted)) : 0);
    EXPECT_EQ(p->hasFont(), e.font);
    if (e.font) {
      EXPECT_EQ(p->qfont().family(), "DejaVu Sans");
    }
  }
  // The table compares pane texts with LocalString itself and would also agree if both were empty;
  // this literal proves that the string is really there.
  EXPECT_EQ(LocalString(367), "Ready");
  EXPECT_EQ(cancel.text(), "Cancel") << "the button shows the unpadded text";
  EXPECT_EQ(bar.statusBar()->Options()->m_style, 1);
  EXPECT_TRUE(bar.statusBar()->Visible());

  // Without a product font the panes keep the control's.
  qx::com::Ptr<qx::ui::CommandBars> other = qx::com::makePtr<qx::ui::CommandBars>();
  services->font.reset();
  // Null widgets are accepted: pane 6 is still made and keeps its padded text.
  QXStatusBar plain(other.get(), nullptr, nullptr);
  EXPECT_FALSE(pane(plain, 1)->hasFont());
  EXPECT_EQ(pane(plain, 6)->Text(), " Cancel ");
}

TEST_F(StatusBarTest, SettersWorkOnThePaneOfTheIdAndIgnoreOthers) {
  QXStatusBar bar(bars.get(), &progress, &cancel);
  for (qint32 id : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE(id);
    // A width other than 0 is set first, so that the 0 read afterwards can only come from SetText;
    // pane 6 starts at 0 already.
    pane(bar, id)->setWidth(100);
    bar.SetText(id, QStringLiteral("Pane %1").arg(id));
    EXPECT_EQ(pane(bar, id)->Text(), QStringLiteral("Pane %1").arg(id));
    EXPECT_EQ(pane(bar, id)->Width(), 0) << "SetText sizes the pane to its text";
    // Two different colours, so that a mix-up of text and background would show.
    bar.SetTextColor(id, 0x0000FF);
    bar.SetBackgroundColor(id, 0x00FFFF);
    EXPECT_EQ(pane(bar, id)->ForeColor(), 0x0000FF);
    EXPECT_EQ(pane(bar, id)->BackColor(), 0x00FFFF);
    // Both states are set in turn because panes 1 and 4 start visible and the others hidden; the
    // result must not depend on the start.
    bar.SetState(id, false);
    EXPECT_FALSE(bar.GetState(id));
    bar.SetState(id, true);
    EXPECT_TRUE(bar.GetState(id));
  }
  auto font = qx::com::makePtr<qx::ui::StdFont>();
  font->setName("DejaVu Serif");
  bar.SetFont(2, qx::com::toVariant(font));
  EXPECT_EQ(pane(bar, 2)->qfont().family(), "DejaVu Serif");
  bar.SetFont(2, 42);  // not a font: refused by the pane, ignored
  // The refused value leaves the font set before it in place.
  EXPECT_EQ(pane(bar, 2)->qfont().family(), "DejaVu Serif");

  // A pane id that no pane has changes nothing and raises nothing.
  bar.SetText(9, "x");
  bar.SetState(9, true);
  bar.SetTextColor(9, 1);
  bar.SetBackgroundColor(9, 1);
  bar.SetFont(9, qx::com::toVariant(font));
  // SetState(9, true) was called just above, yet the state reads false: an unknown id is neither
  // remembered nor given a pane.
  EXPECT_FALSE(bar.GetState(9));
  EXPECT_EQ(bar.statusBar()->PaneCount(), 6);
}

// Showing pane 6 enables the button and drops a pending cancel request. Hiding it drops the
// request too but does not enable the button. Pane 2 stands for the others, which touch neither.
TEST_F(StatusBarTest, TheCancelPaneEnablesTheButtonAndClearsTheCancelRequest) {
  QXStatusBar bar(bars.get(), &progress, &cancel);
  const struct {
    qint32 pane;
    bool visible;
    bool enabled;   // the button afterwards (it starts disabled)
    bool cleared;   // gCancelRequested afterwards
  } cases[] = {{6, true, true, true}, {6, false, false, true}, {2, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pane << " " << c.visible);
    // Each case starts with a disabled button and a pending request, so what is read afterwards
    // comes from this one SetState call.
    cancel.setEnabled(false);
    commandBarsState().gCancelRequested = true;
    bar.SetState(c.pane, c.visible);
    EXPECT_EQ(bar.GetState(c.pane), c.visible);
    EXPECT_EQ(cancel.isEnabled(), c.enabled);
    EXPECT_EQ(commandBarsState().gCancelRequested, !c.cleared);
  }
}

TEST_F(StatusBarTest, ClicksRaiseThePanesId) {
  QXStatusBar bar(bars.get(), &progress, &cancel);
  QStringList events;
  // Declared after events, so it is destroyed before the list that the handlers write to by
  // reference.
  QObject context;
  qx::com::connectEvent(&bar, &QXStatusBar::Click, &context, [&](qint32 id) { events << QStringLiteral("Click %1").arg(id); });
  qx::com::connectEvent(&bar, &QXStatusBar::DblClick, &context,
                        [&](qint32 id) { events << QStringLiteral("DblClick %1").arg(id); });
  // The last argument selects the event: false raises Click, true raises DblClick. In both cases
  // the handler receives the pane's id, not its position.
  for (qint32 id : {1, 5, 6, 2, 3, 4}) bar.statusBar()->raisePaneClick(pane(bar, id), false);
  bar.statusBar()->raisePaneClick(pane(bar, 4), true);
  EXPECT_EQ(events.join(", "), "Click 1, Click 5, Click 6, Click 2, Click 3, Click 4, DblClick 4");
}

TEST_F(StatusBarTest, TheStatusLineWritesThroughIt) {
  QXStatusBar bar(bars.get(), &progress, &cancel);
  setStatusBar(&bar);
  SetStatusPanelText(2, "Diagram: Context");
  SetStatusPanelState(5, 1);
  // The first colour is the background: 0xFF is read back from BackColor below.
  SetStatusPanelTextEx(3, "Selected: 4", 0xFF, 0xFFFFFF);
  EXPECT_EQ(pane(bar, 2)->Text(), "Diagram: Context");
  EXPECT_TRUE(pane(bar, 5)->Visible());
  EXPECT_EQ(pane(bar, 3)->Text(), "Selected: 4");
  EXPECT_EQ(pane(bar, 3)->BackColor(), 0xFF);
  // The bar is local to this test, so the status line must be pointed elsewhere before it goes out
  // of scope.
  setStatusBar(&statusBar);
}

// A main window as the user sees it: command bars, docked and floating panes hosting forms,
// the status bar with its progress bar and Cancel button.
TEST_F(StatusBarTest, AScreenshotShowsThePanesAndTheStatusBar) {
  // Declared first and so destroyed last, after the command bars, dock system and status bar that
  // are built on it.
  QMainWindow main;
  main.resize(1000, 640);
  main.setWindowTitle("Modelhall");
  main.setCentralWidget(new QMdiArea);
  qx::com::Ptr<qx::ui::CommandBars> mainBars = qx::com::makePtr<qx::ui::CommandBars>();
  qx::ui::CommandBar* menu = mainBars->ActiveMenuBar();
  for (const char* caption : {"&File", "&Edit", "&View", "&Tools", "&Help"}) menu->Controls()->Add(1, 0, caption);
  mainBars->attach(&main);
  qx::ui::DockingControl* dockControl = qx::ui::DockingView::install(&main);
  auto system = qx::com::makePtr<QXDockSystem>(&main, mainBars.get(), images.get());
  // Init needs the docking control that was installed in this same window, and the Dock calls
  // below come only after it.
  system->Init(dockControl);
  system->SetState(QString());
  // The status bar takes these into the window's status bar: the window owns them.
  auto* progressBar = new QProgressBar(&main);
  auto* cancelButton = new QPushButton(&main);
  QXStatusBar bar(mainBars.get(), progressBar, cancelButton);

  auto tree = [this](const QString& caption, const QStringList& items) {
    auto* t = new QTreeWidget;
    t->setWindowTitle(caption);
    t->setHeaderHidden(true);
    // The item adds itself to the tree given as its parent, which then owns it.
    for (const QString& item : items) new QTreeWidgetItem(t, QStringList{item});
    t->resize(240, 300);
    forms << t;
    return t;
  };
  QWidget* views = tree("Views Explorer", {"Diagrams", "Processes", "Data"});
  QWidget* explorer = tree("Explorer", {"Encyclopedia", "Models"});
  QWidget* detail = tree("Properties", {"Name", "Type", "Owner"});
  auto* output = new QPlainTextEdit("Check finished: 0 errors, 2 warnings.");
  output->setWindowTitle("Output");
  output->resize(600, 120);
  forms << output;
  const qint32 v = system->Dock(views, QXDOCKState_Left, PaneTypeViewsExplorer, QString(), nullptr, true, false, 0);
  const qint32 e = system->Dock(explorer, QXDOCKState_Right, PaneTypeClassicExplorer, QString(), nullptr, true, false, 0);
  const qint32 d = system->Dock(detail, QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, true, 0);
  // Both forms must be docked first, since AttachPane works on the ids that Dock returned.
  system->AttachPane(d, e);
  const qint32 o = system->Dock(output, QXDOCKState_Bottom, PaneTypeOutput, QString(), nullptr, true, false, 0);
  // Pane ids run on in the order of the Dock calls, starting at 2; attaching one pane to another
  // uses up none.
  EXPECT_EQ(QList<qint32>({v, e, d, o}), QList<qint32>({2, 3, 4, 5}));

  bar.SetText(1, "Encyclopedia opened");
  bar.SetText(2, "Diagram: Context");
  // Panes 2, 5 and 6 are made hidden, so setting a text or a progress value alone would leave them
  // out of the picture.
  bar.SetState(2, true);
  progressBar->setRange(0, 100);
  progressBar->setValue(40);
  bar.SetState(5, true);
  bar.SetState(6, true);
  main.show();
  // Lets the event loop run so that the window is really laid out before the bars and panes are
  // fitted to it; the second wait does the same for the result.
  QTest::qWait(50);
  mainBars->RecalcLayout();
  if (auto* view = qx::ui::DockingView::of(dockControl)) view->sync();
  system->Resize();
  QTest::qWait(50);

  EXPECT_TRUE(views->isVisible()) << "hosted in its pane";
  EXPECT_TRUE(output->isVisible());
  EXPECT_TRUE(progressBar->isVisible()) << "in the status bar";
  EXPECT_TRUE(cancelButton->isVisible());
  EXPECT_TRUE(cancelButton->isEnabled());
  const QImage shot = main.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString path = qx::test::testRoot() + "/docking.png";
  EXPECT_TRUE(shot.save(path));
  const QString extra = qEnvironmentVariable("QX_SCREENSHOT_DIR");
  // An extra copy for viewing; the test depends only on the file saved in the test folder.
  if (!extra.isEmpty()) shot.save(QDir(extra).filePath("docking.png"));
  // Closing must release the hosted forms: each pane's handle drops to 0, and the forms themselves
  // still exist, as the visibility check after the loop needs.
  system->CloseDockSystem();
  for (qx::ui::DockingPane* p : dockControl->panes()) EXPECT_EQ(p->Handle(), 0) << "only placeholders are left";
  EXPECT_FALSE(views->isVisible());
}

}  // namespace
