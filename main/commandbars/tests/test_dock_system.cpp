// The docking system's pane model: docking forms into new panes and placeholders, destroying
// and parking panes, the pane-id pool and its exhaustion, the queries, sizes and focus order.
#include "main/commandbars/tests/DockTestSupport.h"
#include "platform/ui/docking/tests/DockingTestSupport.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ComError.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include "testsupport/TestEnvironment.h"

using namespace qx::main;
using namespace qx::main::test;
using qx::ui::DockingPane;
using qx::ui::test::describe;

namespace {

using DockSystemTest = DockTest;

// Each round starts from an empty layout and follows one form through docking: id, position,
// caption, tag, window and lookups. A position that names no side, such as the MDI child state or
// 0, ends up at the left.
TEST_F(DockSystemTest, DockIntoANewPanePlacesItByPositionAndTakesTheCaption) {
  const struct {
    qint32 position;
    const char* layout;
  } cases[] = {
      {QXDOCKState_Top, "top:[2]"},       {QXDOCKState_Bottom, "bottom:[2]"},   {QXDOCKState_Left, "left:[2]"},
      {QXDOCKState_Right, "right:[2]"},   {QXDOCKState_MDIChild, "left:[2]"},  {0, "left:[2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    rebuild();
    TestForm* f = form("Properties", 240, 320);
    f->show();
    // Fresh ids start two above the number of panes in the layout that was applied: 0 panes give
    // 2, 5 panes give 7.
    EXPECT_EQ(dock->Dock(f, c.position, PaneTypeProperties, QString(), nullptr, true, false, 0), 2)
        << "after a layout of no panes the first fresh id is 2";
    EXPECT_EQ(describe(*control), c.layout);
    DockingPane* p = pane(2);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Title(), "Properties");
    EXPECT_EQ(f->windowTitle(), "") << "the pane shows the caption, the form none";
    EXPECT_FALSE(f->isVisible()) << "the form is hidden until the pane hosts it";
    // A tag holds the pane type together with a bit that says a form has the pane. Placeholders
    // carry the bare type, which is how a free pane is told from a taken one.
    EXPECT_EQ(p->Tag(), PaneTypeProperties | kPaneInUse);
    EXPECT_EQ(p->IconId(), 10034);
    EXPECT_EQ(hosted(2), f) << "the attach request gave the pane the form's window";
    EXPECT_FALSE(p->Closed());
    EXPECT_EQ(control->activePane(), p);
    EXPECT_TRUE(dock->IsDocked(f));
    EXPECT_EQ(dock->DockingArea(f), kDockingAreaDocked);
    EXPECT_EQ(dock->GetPaneIDByhWnd(qint32(qx::ui::handleOf(f))), 2);
    // Forms are looked up by a text key, the pane id followed by "ID".
    EXPECT_EQ(dock->GetFormByPaneId("2ID"), f);
  }
}

TEST_F(DockSystemTest, DockWithACaptionHiddenFloatingOrBesideANeighbour) {
  TestForm* browser = form("Explorer");
  ASSERT_EQ(dock->Dock(browser, QXDOCKState_Right, PaneTypeClassicExplorer, QString(), nullptr, true, false, 0), 2);

  TestForm* detail = form("Detail");
  // With a neighbour given, the position is relative to that neighbour's pane and not to the
  // window, so "bottom" lands inside the right-hand area. The first flag after the neighbour says
  // whether to show the pane; here it is false, so the pane gets its form but no window yet.
  const qint32 id = dock->Dock(detail, QXDOCKState_Bottom, PaneTypeProperties, "Properties", browser, false, false, 0);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(describe(*control), "right:v([2],[3])") << "below the neighbour's pane";
  EXPECT_EQ(pane(3)->Title(), "Properties");
  EXPECT_TRUE(pane(3)->Closed()) << "not shown: the pane is made closed";
  EXPECT_EQ(pane(3)->Handle(), 0);
  EXPECT_FALSE(dock->IsPaneVisible(3));
  EXPECT_FALSE(dock->IsPaneDisplayingContent(3));
  dock->ShowPane(3);
  EXPECT_EQ(hosted(3), detail) << "showing it later asks for the window";
  EXPECT_TRUE(dock->IsPaneDisplayingContent(3));

  // Moves the window away from its starting place, so that the floating position below can only
  // match if it is worked out from the window's frame.
  window.move(300, 200);
  TestForm* output = form("Output", 300, 150);
  const qint32 floating = dock->Dock(output, QXDOCKState_Float, PaneTypeOutput, QString(), browser, true, false, 0);
  EXPECT_TRUE(pane(floating)->Floating()) << "a floating pane ignores the neighbour";
  const QRect frame = window.frameGeometry();
  // The pane floats at the frame's top left corner plus an offset of 100 in each direction,
  // converted to pixels, and takes the form's own size of 300 by 150.
  const int offsetX = qx::ui::pixelsX(100);
  const int offsetY = qx::ui::pixelsY(100);
  EXPECT_TRUE(describe(*control).contains(QStringLiteral("float(%1,%2,300x150):[%3]")
                                              .arg(frame.x() + offsetX)
                                              .arg(frame.y() + offsetY)
                                              .arg(floating)));
  EXPECT_EQ(dock->DockingArea(output), kDockingAreaFloating);
  EXPECT_FALSE(dock->IsPaneDocked(floating));
  EXPECT_TRUE(dock->IsPaneDocked(2));
  EXPECT_EQ(dock->DockingArea(form("Loose")), kDockingAreaNone);

  // A form that already has a pane keeps it.
  EXPECT_EQ(dock->Dock(browser, QXDOCKState_Left, PaneTypeClassicExplorer, QString(), nullptr, true, false, 0), 2);
  // The three are browser, detail and output. Docking the browser again at another side neither
  // made a pane nor moved it to a new id.
  EXPECT_EQ(control->Count(), 3);
}

// A layout brings panes with a type but no form. Docking must fill such a placeholder before it
// makes a pane, or each restored layout would keep empty panes beside the new ones.
TEST_F(DockSystemTest, DockReusesTheEmptyPlaceholderOfItsTypeFromTheLayout) {
  rebuild(layoutWith({PaneTypeProperties, PaneTypeViewsExplorer, PaneTypePreview}));
  ASSERT_EQ(control->Count(), 3);
  qx::ui::test::EventLog log(control.get());
  TestForm* views = form("Views");
  EXPECT_EQ(dock->Dock(views, QXDOCKState_Left, PaneTypeViewsExplorer, QString(), nullptr, true, false, 0), 2);
  EXPECT_EQ(control->Count(), 3) << "no new pane";
  // The placeholder is closed, so showing it makes the control ask for a window, and the docking
  // system answers with the form it has already assigned to that pane.
  EXPECT_TRUE(log.take().startsWith("attach:2")) << "the control asks for the window of the placeholder";
  EXPECT_EQ(hosted(2), views);
  EXPECT_EQ(pane(2)->Tag(), PaneTypeViewsExplorer | kPaneInUse);
  EXPECT_EQ(pane(2)->Title(), "Views");
  EXPECT_EQ(pane(2)->IconId(), 30005);

  // Not shown: the placeholder takes the form but stays closed.
  TestForm* preview = form("Preview");
  EXPECT_EQ(dock->Dock(preview, QXDOCKState_Bottom, PaneTypePreview, "Diagram preview", nullptr, false, false, 0), 3);
  EXPECT_TRUE(pane(3)->Closed());
  EXPECT_EQ(pane(3)->Title(), "Diagram preview");
  // The form belongs to the pane from the moment it is docked, even though the pane is closed and
  // has no window.
  EXPECT_EQ(dock->GetFormByPaneId("3ID"), preview);

  // A pane id given: that placeholder, whatever the type's last pane is.
  TestForm* detail = form("Detail");
  // The last argument names the pane to use; 0 leaves the choice to Dock.
  EXPECT_EQ(dock->Dock(detail, QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, 1), 1);
  EXPECT_EQ(hosted(1), detail);
}

// The first pane carries the in-use bit, so it is no placeholder for the second form and a new
// pane is needed. The attach flag decides only where that pane goes: as a tab in the first one's
// group, with the new tab shown, or in a group of its own below it.
TEST_F(DockSystemTest, ASecondFormOfATypeInUseGetsANewPaneAttachedOnlyWhenAsked) {
  const struct {
    bool attach;
    const char* layout;
  } cases[] = {{true, "left:[2,3*]"}, {false, "left:v([2],[3])"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attach);
    rebuild();
    TestForm* first = form("Views 1");
    TestForm* second = form("Views 2");
    ASSERT_EQ(dock->Dock(first, QXDOCKState_Left, PaneTypeViewsExplorer, QString(), nullptr, true, false, 0), 2);
    EXPECT_EQ(dock->Dock(second, QXDOCKState_Left, PaneTypeViewsExplorer, QString(), nullptr, true, c.attach, 0), 3);
    EXPECT_EQ(describe(*control), c.layout);
    EXPECT_EQ(hosted(2), first);
    EXPECT_EQ(hosted(3), second);
  }
}

// A pane docked at a side that already shows one shares that side's room (the width the user
// gave it at the left or right, the height at the top or bottom) instead of adding a column
// or row; a side whose panes are all closed takes the new pane as before.
TEST_F(DockSystemTest, APaneDockedAtASideInUseSharesItsRoom) {
  const struct {
    qint32 position;
    bool firstClosed;
    const char* layout;
  } cases[] = {
      {QXDOCKState_Right, false, "right:v([2],[3])"},
      {QXDOCKState_Left, false, "left:v([2],[3])"},
      {QXDOCKState_Bottom, false, "bottom:h([2],[3])"},
      {QXDOCKState_Right, true, "right:h([2],[3])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    rebuild();
    TestForm* first = form("Properties", 240, 240);
    // The show flag is the opposite of firstClosed, so in the last case the side holds only a
    // closed pane and the new one becomes a further column.
    ASSERT_EQ(dock->Dock(first, c.position, PaneTypeProperties, QString(), nullptr, !c.firstClosed, false, 0), 2);
    // The user resized the side's pane.
    control->userResizedGroup(pane(2)->group(), QSize(180, 150));
    // The form is far larger than the side's room, so a match with 180 or 150 below cannot come
    // from the form's own size.
    TestForm* results = form("Results", 400, 400);
    ASSERT_EQ(dock->Dock(results, c.position, PaneTypeOutput, QString(), nullptr, true, false, 0), 3);
    EXPECT_EQ(describe(*control), c.layout);
    if (!c.firstClosed) {
      const bool leftOrRight = c.position != QXDOCKState_Bottom;
      // Only the dimension that the side fixes is shared: a pane at the right takes the width 180,
      // one at the bottom the height 150.
      EXPECT_EQ(leftOrRight ? pane(3)->group()->size.width() : pane(3)->group()->size.height(), leftOrRight ? 180 : 150)
          << "the new pane takes the side's room as the user left it";
      EXPECT_EQ(pane(2)->group()->size, QSize(180, 150));
    }
  }
}

// A pane is destroyed only if its type has another one; otherwise it is parked as an empty
// placeholder. Framework viewers and views explorers must be closed as well, so an open second one
// is parked too. When the whole system closes, even closed extra views explorers are parked.
TEST_F(DockSystemTest, DestroyingTheLastPaneOfATypeParksItElseItIsDestroyed) {
  // type, panes of the type, whether the pane is closed first, closing all → destroyed?
  const struct {
    qint32 type;
    int panes;
    bool closed;
    bool closingAll;
    bool destroyed;
  } cases[] = {
      {PaneTypeProperties, 1, false, false, false}, {PaneTypeProperties, 2, false, false, true},
      {PaneTypeProperties, 2, true, true, true},    {PaneTypeFrameworkViewer, 1, true, false, false},
      {PaneTypeFrameworkViewer, 2, false, false, false}, {PaneTypeFrameworkViewer, 2, true, false, true},
      {PaneTypeViewsExplorer, 2, true, false, true}, {PaneTypeViewsExplorer, 2, true, true, false},
      {PaneTypeViewsExplorer, 2, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " panes " << c.panes << " closed " << c.closed << " all "
                                    << c.closingAll);
    rebuild();
    QList<TestForm*> made;
    for (int i = 0; i < c.panes; ++i) {
      made << form(QStringLiteral("Form %1").arg(i));
      dock->Dock(made.last(), QXDOCKState_Right, c.type, QString(), nullptr, true, false, 0);
    }
    // Ids start at 2 after the empty layout, so two panes get 2 and 3 and the last is 1 + 2 = 3.
    const qint32 id = 1 + c.panes;  // the last one made
    TestForm* last = made.last();
    if (c.closed) pane(id)->setClosed(true);
    if (c.closingAll) {
      dock->CloseDockSystem();
    } else {
      dock->DestroyPaneByID(id);
    }
    EXPECT_EQ(last->unloads, 1) << "the hosted form is unloaded either way";
    EXPECT_FALSE(dock->IsDocked(last));
    // The link between pane and form is removed in both outcomes. Asking for the form then raises
    // an error instead of returning null.
    EXPECT_THROW(dock->GetFormByPaneId(QString::number(id) + "ID"), qx::com::ComError);
    if (c.destroyed) {
      EXPECT_EQ(pane(id), nullptr);
      // When everything is closed this also proves that the first pane was parked: only the last
      // one's id is in the pool.
      EXPECT_EQ(dock->freeIds(), QList<qint32>{id}) << "the id is released";
    } else {
      DockingPane* parked = pane(id);
      ASSERT_TRUE(parked);
      EXPECT_TRUE(parked->Closed());
      EXPECT_EQ(parked->Title(), "");
      EXPECT_EQ(parked->Tag(), c.type) << "in-use bit cleared";
      EXPECT_EQ(parked->Handle(), 0);
      // A parked pane still owns its id. Releasing it would let a later pane be given the same
      // number.
      EXPECT_TRUE(dock->freeIds().isEmpty());
    }
  }
}

TEST_F(DockSystemTest, CloseDockSystemLeavesOnlyEmptyPlaceholders) {
  for (qint32 type : {PaneTypeProperties, PaneTypeProperties, PaneTypeViewsExplorer, PaneTypeViewsExplorer, PaneTypePreview})
    dock->Dock(form("F"), QXDOCKState_Right, type, QString(), nullptr, true, false, 0);
  ASSERT_EQ(control->Count(), 5);
  dock->CloseDockSystem();
  QStringList left;
  for (DockingPane* p : control->panes()) {
    left << QStringLiteral("%1:%2").arg(p->Id()).arg(p->Tag());
    EXPECT_EQ(p->Handle(), 0);
    EXPECT_TRUE(p->Closed());
  }
  // The five forms got panes 2 to 6 in order. Pane 3, the second properties pane, is destroyed,
  // and the others stay with their bare type as tag, ready to be saved in a layout or filled
  // again.
  EXPECT_EQ(left.join(' '), "2:1 4:10 5:10 6:13") << "extra views explorers are kept, the extra properties pane goes";
  for (const QPointer<QWidget>& f : forms) EXPECT_EQ(static_cast<TestForm*>(f.data())->unloads, 1);

  // The next views explorer lands in the last placeholder of its type.
  TestForm* views = form("Views");
  // Panes 4 and 5 are both free views explorers. The search runs from the end, so 5 is taken.
  EXPECT_EQ(dock->Dock(views, QXDOCKState_Left, PaneTypeViewsExplorer, QString(), nullptr, false, false, 0), 5);
}

// Released ids are used up in the order they were released before any new number is made. A fresh
// id is never below one already handed out as fresh, so the numbering goes on where it stopped.
TEST_F(DockSystemTest, PaneIdsComeFromThePoolFirstInFirstOutThenFresh) {
  rebuild(layoutWith({PaneTypeOutput, PaneTypeOutput, PaneTypeOutput, PaneTypeOutput, PaneTypeOutput}));
  EXPECT_EQ(dock->GetNextAvailableDockID(), 7) << "after a layout of 5 panes";
  dock->FreeDockId(4);
  dock->FreeDockId(2);
  dock->FreeDockId(4);
  EXPECT_EQ(dock->freeIds(), (QList<qint32>{4, 2})) << "an id already pooled is kept once";
  EXPECT_EQ(dock->GetNextAvailableDockID(), 4);
  EXPECT_EQ(dock->GetNextAvailableDockID(), 2);
  // The pool is empty again, so numbering continues after the 7 handed out at the start.
  EXPECT_EQ(dock->GetNextAvailableDockID(), 8);

  // A destroyed pane's id is the next one handed out.
  rebuild();
  dock->Dock(form("A"), QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, 0);
  dock->Dock(form("B"), QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, 0);
  dock->DestroyPaneByID(3);
  // The pool does not care about types: the id of a properties pane goes to an output pane.
  EXPECT_EQ(dock->Dock(form("C"), QXDOCKState_Right, PaneTypeOutput, QString(), nullptr, true, false, 0), 3);

  // SetState empties the pool and renumbers.
  dock->FreeDockId(9);
  // A new layout brings its own ids, so released ones from the old layout could clash with it. The
  // 9 is gone, and with two panes the next fresh id is 2 + 2 = 4.
  dock->SetState(layoutWith({PaneTypePreview, PaneTypePreview}));
  EXPECT_TRUE(dock->freeIds().isEmpty());
  EXPECT_EQ(pane(1)->Title(), "Pane 1");
  EXPECT_EQ(dock->GetNextAvailableDockID(), 4);
}

// Replaces the fixture's control and docking system with new ones that are initialised but never
// given a layout. The step to two above the pane count therefore comes from SetState, not from
// Init.
TEST_F(DockSystemTest, BeforeAnyLayoutFreshIdsStartAtOne) {
  control = qx::com::makePtr<qx::ui::DockingControl>();
  dock = qx::com::makePtr<QXDockSystem>(&window, bars.get(), images.get());
  dock->Init(control.get());
  EXPECT_EQ(dock->GetNextAvailableDockID(), 1);
  EXPECT_EQ(dock->GetNextAvailableDockID(), 2);
}

// Hands out fresh ids up to and including `last`.
void useUpFreshIds(QXDockSystem& dock, qint32 last = kLastPaneId) {
  // Takes numbers without making panes, so the control stays as it was. The next fresh id must not
  // be beyond `last` yet: past the highest id the call begins to take the ids of empty panes, and
  // once it can only return 0 the loop would not end.
  qint32 id = 0;
  while (id < last) id = dock.GetNextAvailableDockID();
}

// One id is left and goes to a form that must not be lost. The next request finds no free number
// and no empty pane, so Dock has to refuse with 0 and a message, and leave both forms untouched.
TEST_F(DockSystemTest, ExhaustedIdsNeverGiveUpAPaneThatHostsAForm) {
  useUpFreshIds(*dock, kLastPaneId - 1);
  TestForm* busy = form("Unsaved work");
  ASSERT_EQ(dock->Dock(busy, QXDOCKState_Right, PaneTypeFrameworkEditor, QString(), nullptr, true, false, 0),
            kLastPaneId);
  // Drops anything recorded so far, so the single message counted below belongs to the refusal.
  qx::win::MessageBoxService::reset();

  TestForm* newcomer = form("Newcomer");
  EXPECT_EQ(dock->Dock(newcomer, QXDOCKState_Right, PaneTypeOutput, QString(), nullptr, true, false, 0), 0);
  EXPECT_EQ(busy->unloads, 0) << "the form with unsaved work stays loaded";
  EXPECT_EQ(hosted(kLastPaneId), busy);
  EXPECT_EQ(control->Count(), 1);
  EXPECT_FALSE(dock->IsDocked(newcomer));
  // Docking normally moves the caption from the form to the pane. A refusal must come before that
  // step, or the form would be left without a title.
  EXPECT_EQ(newcomer->windowTitle(), "Newcomer") << "a refused form is left as it was";
  const QList<qx::win::MessageBoxRecord> shown = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].request.style, 16);
  EXPECT_EQ(shown[0].request.text, FormatLocalString(LocalString(366), {LocalString(55022)}));
  EXPECT_TRUE(shown[0].request.text.contains("Modelhall"));
}

TEST_F(DockSystemTest, ExhaustedIdsTakeTheIdOfAnEmptyPaneSparePlaceholdersFirst) {
  // Panes 1..4 of the layout: two output panes, a preview placeholder, a pane hosting a form.
  rebuild(layoutWith({PaneTypeOutput, PaneTypeOutput, PaneTypePreview, PaneTypeProperties}));
  TestForm* detail = form("Detail");
  ASSERT_EQ(dock->Dock(detail, QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, 0), 4);
  // A layout of four panes starts fresh ids at 6. Using up the rest leaves the pool empty, so each
  // later request has to take the id of an existing pane.
  useUpFreshIds(*dock);
  qx::win::MessageBoxService::reset();

  // First the spare output pane (its type keeps another), the later one first.
  EXPECT_EQ(dock->GetNextAvailableDockID(), 2);
  EXPECT_EQ(pane(2), nullptr);
  // Then the last empty placeholder, before ever touching the hosted form.
  EXPECT_EQ(dock->GetNextAvailableDockID(), 3);
  EXPECT_EQ(dock->GetNextAvailableDockID(), 1);
  EXPECT_EQ(dock->GetNextAvailableDockID(), 0);
  EXPECT_EQ(hosted(4), detail);
  EXPECT_EQ(detail->unloads, 0);
  // One message for each of the four requests, including the three that still got an id.
  EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), 4);
}

TEST_F(DockSystemTest, FindByTypeScansFromTheLastPane) {
  rebuild(layoutWith({PaneTypePreview, PaneTypeOutput, PaneTypePreview, PaneTypeOutput}));
  TestForm* f = form("Preview");
  // Names pane 1, although pane 3 is the later placeholder of the type, so that the two previews
  // differ: the first is in use and the second is still empty.
  ASSERT_EQ(dock->Dock(f, QXDOCKState_Bottom, PaneTypePreview, QString(), nullptr, true, false, 1), 1);
  EXPECT_EQ(dock->FindLastPaneByType(PaneTypePreview), 3);
  EXPECT_EQ(dock->FindLastPaneByType(PaneTypeOutput), 4);
  EXPECT_EQ(dock->FindLastPaneByType(PaneTypeHeatMapHost), 0);
  // Despite its name the search starts at the end. Pane 1 has a form and is open, so 3 is the
  // closed preview pane. The next Dock passes no id and fills exactly that pane, after which the
  // result is 0, meaning none.
  EXPECT_EQ(dock->FindFirstClosedPaneByType(PaneTypePreview), 3);
  dock->Dock(form("Preview 2"), QXDOCKState_Bottom, PaneTypePreview, QString(), nullptr, true, false, 0);
  EXPECT_EQ(dock->FindFirstClosedPaneByType(PaneTypePreview), 0) << "both preview panes show a window";
  EXPECT_EQ(dock->GetPaneByID(0), nullptr);
  // Strips the in-use bit, so a taken pane can be compared by its type.
  EXPECT_EQ(dock->GetTagID(PaneTypePreview | kPaneInUse), PaneTypePreview);
}

// A docked pane may grow to the window's frame, an auto-hidden one to half of it. In the small
// window half would be about 75 by 90, under the lower bound of 100, so the window's inner size
// applies instead.
TEST_F(DockSystemTest, ResizeLimitsPanesToTheWindowAndHalfOfItWhenAutoHidden) {
  const struct {
    QSize window;
    bool autoHidden;
    QSize limit;
  } cases[] = {
      {{1000, 700}, false, {-1, -1}},  // -1: the window's frame size
      {{1000, 700}, true, {-2, -2}},   // -2: half the frame size
      {{150, 180}, true, {150, 180}},  // half is below 100: the inner size
  };
  dock->Dock(form("Detail"), QXDOCKState_Right, PaneTypeProperties, QString(), nullptr, true, false, 0);
  for (const auto& c : cases) {
    window.resize(c.window);
    pane(2)->setAutoHidden(c.autoHidden);
    dock->Resize();
    const QSize frame = window.frameGeometry().size();
    QSize expected = c.limit;
    // The negative markers are resolved here and not in the table, because the frame size is known
    // only once the window has been resized.
    if (c.limit.width() == -1) expected = frame;
    if (c.limit.width() == -2) expected = QSize(qRound(frame.width() / 2.0), qRound(frame.height() / 2.0));
    if (c.limit.width() > 0) expected = window.size();
    EXPECT_EQ(QSize(pane(2)->maxTrackSize()->Width(), pane(2)->maxTrackSize()->Height()), expected);
  }

  // With the heat-map pane open its host fits its frames.
  TestForm* host = form("Heat maps");
  // Setting the host alone is not enough: the first Resize leaves it alone, and only the open flag
  // makes the second one reach it.
  commandBarsState().g_frmHMHost = host;
  dock->Resize();
  EXPECT_EQ(host->resizeCalls, 0);
  commandBarsState().bDVMOpen = true;
  dock->Resize();
  EXPECT_EQ(host->resizeCalls, 1);
}

// Closed and auto-hidden panes are passed over and the search wraps round. From pane 3 both 4 and
// 5 are skipped, so it comes back to 2. An auto-hidden pane can still be the starting point, as
// the case of pane 5 shows.
TEST_F(DockSystemTest, SetFocusToNextPaneSelectsTheNextOpenPaneRoundTheEnd) {
  for (int i = 0; i < 4; ++i) dock->Dock(form("F"), QXDOCKState_Right, PaneTypeOutput, QString(), nullptr, true, false, 0);
  // Panes 2..5 at indexes 1..4; pane 4 closed, pane 5 (the active one) auto-hidden.
  pane(4)->setClosed(true);
  pane(5)->setAutoHidden(true);
  ASSERT_EQ(control->activePane(), nullptr);
  // The case without an active pane has to come first, since every round leaves one selected.
  const struct {
    qint32 active;  // 0: no active pane
    qint32 next;
  } cases[] = {{0, 2}, {2, 3}, {3, 2}, {5, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.active);
    if (c.active != 0) pane(c.active)->Select();
    dock->SetFocusToNextPane();
    ASSERT_TRUE(control->activePane());
    EXPECT_EQ(control->activePane()->Id(), c.next);
  }
  // No open pane: nothing.
  for (DockingPane* p : control->panes()) p->setClosed(true);
  // With every pane closed the search must end after one round instead of looping, and select
  // nothing.
  dock->SetFocusToNextPane();
  EXPECT_EQ(control->activePane(), nullptr);
}

TEST_F(DockSystemTest, ActivePaneMembersAndWorkspaceToggle) {
  EXPECT_FALSE(dock->IsActivePane());
  EXPECT_EQ(dock->GetActiveForm(), nullptr);
  // Must do nothing without an active pane. It runs before the first form is docked, so there is
  // no pane it could act on.
  dock->FloatActivePane();  // no active pane: nothing
  TestForm* f = form("Output");
  const qint32 id = dock->Dock(f, QXDOCKState_Bottom, PaneTypeOutput, QString(), nullptr, true, false, 0);
  EXPECT_TRUE(dock->IsActivePane());
  EXPECT_EQ(dock->GetActiveForm(), f);
  dock->FloatActivePane();
  EXPECT_EQ(describe(*control), QStringLiteral("float(700,250,250x180):[%1]").arg(id));

  engine->toolRequests.clear();
  // Each call flips the client area between hidden and shown, and tells the menu tool to match,
  // checked with 1 and unchecked with 0. Two calls therefore lead back to the start.
  dock->HideWorkspace();
  EXPECT_TRUE(control->options()->HideClient());
  dock->HideWorkspace();
  EXPECT_FALSE(control->options()->HideClient());
  EXPECT_EQ(engine->toolRequests, (QStringList{"Check QXIDM_503 1", "Check QXIDM_503 0"}));
}

// The body changes nothing; it reads what the fixture's set-up left on the control, its options
// and the shared command bar settings.
TEST_F(DockSystemTest, InitLinksTheControlToTheMainWindowsBarsAndIcons) {
  EXPECT_EQ(control->CommandBars().get(), bars.get());
  EXPECT_EQ(control->Icons().get(), images->Icons());
  qx::ui::DockingOptions* options = control->options();
  for (int n : {6, 9, 10, 15, 22}) EXPECT_EQ(options->Item(n), QVariant(true)) << n;
  EXPECT_EQ(options->Item(3), QVariant(false));
  EXPECT_EQ(control->PanelSettings().as<qx::ui::NumberedSettings>()->Item(2), QVariant(true));
  EXPECT_EQ(control->TipSettings().as<qx::ui::NumberedSettings>()->Item(1), QVariant(1));
  EXPECT_TRUE(qx::ui::CommandBarsGlobalSettings::instance()->m_resourceFile.endsWith("SuitePro.Resource409.dll"));
  EXPECT_EQ(services->paneFontCalls, 1) << "SetState puts the product font on the panes";
  EXPECT_EQ(control->Theme(), 2) << "DockTheme -1 is theme 2";
  EXPECT_TRUE(options->LunaColors());
}

TEST_F(DockSystemTest, SetStateIgnoresADamagedLayoutAndSaveLoadRoundTrip) {
  rebuild(layoutWith({PaneTypeProperties, PaneTypeViewsExplorer}));
  const QString kept = dock->GetState();
  // Text that cannot be read as a layout must not cost the user the current panes. The rest of
  // SetState still runs, and numbering goes by the panes the control really has: 2 + 2 = 4.
  dock->SetState("this is no layout");
  EXPECT_EQ(control->Count(), 2) << "the control keeps its panes";
  EXPECT_EQ(dock->GetNextAvailableDockID(), 4) << "numbering still applied";

  // Written before Load, because applying a layout reads the theme settings again. The values 3
  // and "F" differ from those after a plain start, so a Load that skipped them would be noticed.
  WriteIni(kUserInterfaceSection, "DockTheme", "3");
  WriteIni(kUserInterfaceSection, "UseLuna", "F");
  const QString path = qx::test::testRoot() + "/layout.txt";
  dock->Save(path);
  // The file holds the state text plus a line end. Loading it must give back exactly the same
  // state, so the extra line end has to do no harm.
  EXPECT_EQ(readFile(path), kept + "\n");
  // Empties the control first, so the two panes found after Load can only come from the file.
  rebuild();
  dock->Load(path);
  EXPECT_EQ(control->Count(), 2);
  EXPECT_EQ(dock->GetState(), kept);
  EXPECT_EQ(control->Theme(), 3);
  EXPECT_FALSE(control->options()->LunaColors());
  dock->Load(qx::test::testRoot() + "/missing.txt");
  EXPECT_EQ(control->Count(), 2) << "a missing file applies the empty text";
  // Saving is stricter than loading: a path that cannot be written raises an error, while a
  // missing file above passes quietly.
  EXPECT_THROW(dock->Save(qx::test::testRoot() + "/no/such/folder/layout.txt"), qx::com::ComError);
}

}  // namespace
