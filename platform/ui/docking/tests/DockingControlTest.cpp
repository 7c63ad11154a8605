// The docking control without a view: placing panes, attaching, hiding, showing, floating,
// destroying and parking them, the Action and attach-request events, the late-bound members.
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/tests/DockingTestSupport.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace qx::ui;
using qx::com::ComError;
using qx::com::ObjectRef;
using qx::com::Ptr;
using qx::ui::test::describe;
using qx::ui::test::EventLog;

namespace {

// Steps run in order, so a neighbour must be an id that an earlier step created. Only the id and
// the placement vary; the test gives each pane the same 200 by 150 size.
struct Step {
  int id;
  DockSide side;
  int neighbour;  // id of the neighbour pane, 0 for none
};

// The expected text names a side, then its tree: h(...) is a row from left to right, v(...) a
// column from top to bottom, and [..] a tab group listing pane ids. A star marks the shown tab and
// appears only in groups of two or more.
struct PlacementCase {
  const char* name;
  std::vector<Step> steps;
  const char* layout;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlacementCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// Runs once per row of the table below. Besides the tree it checks that creating a pane never tabs
// it with another: each one starts alone in its group, so all of them report Selected at the same
// time.
TEST_P(Placement, PanesDockAtTheSideOrBesideTheirNeighbour) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  for (const Step& s : GetParam().steps)
    c->createPane(s.id, 200, 150, s.side, s.neighbour ? c->paneById(s.neighbour) : nullptr);
  EXPECT_EQ(describe(*c), QString::fromLatin1(GetParam().layout));
  EXPECT_EQ(c->Count(), int(GetParam().steps.size()));
  for (DockingPane* p : c->panes()) {
    EXPECT_TRUE(p->Selected()) << "a new pane is the shown tab of its own group";
    EXPECT_FALSE(p->Closed());
    EXPECT_FALSE(p->Floating());
  }
}

// The later tests use these letters too, not only the table.
const DockSide L = DockSide::Left, R = DockSide::Right, T = DockSide::Top, B = DockSide::Bottom;

// Without a neighbour a new pane goes nearest the window edge: first in the list on the left and
// top, last on the right and bottom. With one, a split is nested only when the direction changes.
// In "nested", 2 below 1 gives v([1],[2]), then 3 right of 2 wraps 2 alone in a row. In
// "joinsTheRowOfItsNeighbour", the row h([2],[1]) already runs that way, so 3 is inserted after 2.
// The row name becomes part of the test name, so it must be unique and use letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    DockingControl, Placement,
    ::testing::Values(
        PlacementCase{"left", {{1, L, 0}}, "left:[1]"},
        PlacementCase{"leftTwiceOutermostFirst", {{1, L, 0}, {2, L, 0}}, "left:h([2],[1])"},
        PlacementCase{"rightTwice", {{1, R, 0}, {2, R, 0}}, "right:h([1],[2])"},
        PlacementCase{"topTwice", {{1, T, 0}, {2, T, 0}}, "top:v([2],[1])"},
        PlacementCase{"bottomTwice", {{1, B, 0}, {2, B, 0}}, "bottom:v([1],[2])"},
        PlacementCase{"eachSide", {{1, L, 0}, {2, R, 0}, {3, T, 0}, {4, B, 0}}, "left:[1] right:[2] top:[3] bottom:[4]"},
        PlacementCase{"rightOfNeighbour", {{1, R, 0}, {2, R, 1}}, "right:h([1],[2])"},
        PlacementCase{"leftOfNeighbour", {{1, R, 0}, {2, L, 1}}, "right:h([2],[1])"},
        PlacementCase{"aboveNeighbour", {{1, R, 0}, {2, T, 1}}, "right:v([2],[1])"},
        PlacementCase{"belowNeighbour", {{1, R, 0}, {2, B, 1}}, "right:v([1],[2])"},
        PlacementCase{"nested", {{1, R, 0}, {2, B, 1}, {3, R, 2}}, "right:v([1],h([2],[3]))"},
        PlacementCase{"joinsTheRowOfItsNeighbour", {{1, L, 0}, {2, L, 0}, {3, R, 2}}, "left:h([2],[3],[1])"},
        PlacementCase{"sameIdTwice", {{5, R, 0}, {5, R, 0}}, "right:h([5],[5])"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DockingControl, AttachMovesAPaneIntoTheTargetsTabGroup) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  DockingPane* p1 = c->createPane(1, 200, 300, R);
  DockingPane* p2 = c->createPane(2, 200, 100, B, p1);
  DockingPane* p3 = c->createPane(3, 150, 300, L);
  // The first argument moves and the second stays. The moved pane is appended to the target's tabs
  // and becomes the shown one, so [1] turns into [1,3*].
  c->attachPane(p3, p1);
  EXPECT_EQ(describe(*c), QStringLiteral("right:v([1,3*],[2])")) << "the left frame went with its last group";
  EXPECT_TRUE(p3->Selected());
  EXPECT_FALSE(p1->Selected());
  c->attachPane(p2, p1);
  EXPECT_EQ(describe(*c), QStringLiteral("right:[1,3,2*]")) << "the split gave way to the remaining group";
  // Nothing is reordered or reselected when both panes already share a group, so the text stays
  // exactly as before.
  c->attachPane(p2, p3);  // already together
  EXPECT_EQ(describe(*c), QStringLiteral("right:[1,3,2*]"));
  // Attaching to a floating pane makes the pane float with it.
  DockingPane* p4 = c->createPane(4, 100, 100, T);
  c->floatPane(p4, QRect(700, 250, 250, 180));
  // Pane 1 was not the shown tab of [1,3,2*], so 2 stays shown in the group it leaves, while 1
  // becomes the shown tab of the floating group it joins.
  c->attachPane(p1, p4);
  EXPECT_TRUE(p1->Floating());
  EXPECT_EQ(describe(*c), QStringLiteral("right:[3,2*] float(700,250,250x180):[4,1*]"));
  EXPECT_EQ(c->Count(), 4);
  EXPECT_THROW(c->attachPane(p1, nullptr), ComError);
}

TEST(DockingControl, HideAutoHidesAndTheGroupShowsAnotherTab) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  EventLog log(c.get());
  DockingPane* p1 = c->createPane(1, 200, 300, R);
  DockingPane* p2 = c->createPane(2, 200, 300, R);
  c->attachPane(p2, p1);
  p2->Select();
  // take() returns the entries logged so far and empties the log, so calls like this one keep
  // setup events out of the next expectation.
  log.take();
  c->hidePane(p2);
  // Each entry is an action code and a pane id. 8 is Pinning, raised before the change so that a
  // sink can cancel it; 9 follows once the pane is hidden. The cancelled Hide further down logs 8
  // alone.
  EXPECT_EQ(log.take(), QStringLiteral("8:2 9:2"));
  EXPECT_TRUE(p2->AutoHidden());
  EXPECT_FALSE(p2->Selected());
  EXPECT_TRUE(p1->Selected()) << "the group shows its other tab";
  EXPECT_EQ(c->activePane(), nullptr) << "an auto-hidden pane is no longer active";

  // Selecting it slides it out; unpinning docks it back with Docking and Docked.
  p2->Select();
  EXPECT_EQ(c->slidOutPane(), p2);
  EXPECT_TRUE(p2->Selected());
  log.take();
  c->userUnpin(p2);
  EXPECT_EQ(log.take(), QStringLiteral("4:2 5:2"));
  EXPECT_FALSE(p2->AutoHidden());
  EXPECT_EQ(c->slidOutPane(), nullptr);

  // A sink that cancels Pinning keeps the pane docked; a closed pane opens into the side bar.
  log.cancel = [](int code, DockingPane*) { return code == DockingActionPinning; };
  p1->Hide();
  EXPECT_FALSE(p1->AutoHidden());
  EXPECT_EQ(log.take(), QStringLiteral("8:1"));
  log.cancel = nullptr;
  // Set quietly, without the closing events, so that Hide starts from a closed pane. It has to
  // clear both states: the pane ends up open and auto-hidden.
  p1->setClosed(true);
  p1->Hide();
  EXPECT_TRUE(p1->AutoHidden());
  EXPECT_FALSE(p1->Closed());

  // Floating panes have no side bar.
  c->floatPane(p2, QRect(10, 10, 100, 100));
  // Drops whatever floating the pane logged. The empty log below then shows that Hide gave up
  // before it even raised Pinning.
  log.take();
  p2->Hide();
  EXPECT_FALSE(p2->AutoHidden());
  EXPECT_EQ(log.take(), QString());
}

TEST(DockingControl, ShowOpensTheFirstPaneWithTheIdAndAsksForItsWindowOnce) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  EventLog log(c.get());
  DockingPane* p1 = c->createPane(7, 200, 300, R);
  DockingPane* p2 = c->createPane(8, 200, 300, R);
  c->attachPane(p2, p1);
  p1->setClosed(true);
  p2->setClosed(true);
  EXPECT_EQ(log.take(), QString()) << "quiet writes raise nothing";
  // The call opens the pane and makes it the shown tab, but does not activate it: the log holds
  // only the attach request, and code 14 comes later from Select. An unknown id, such as 99 below,
  // returns null instead of throwing.
  EXPECT_EQ(c->showPane(7), p1);
  EXPECT_FALSE(p1->Closed());
  EXPECT_TRUE(p1->Selected());
  EXPECT_EQ(log.take(), QStringLiteral("attach:7"));
  c->refresh();
  c->RecalcLayout();
  p1->Select();
  EXPECT_EQ(log.take(), QStringLiteral("14:7")) << "no second request while the pane stays shown";
  EXPECT_EQ(c->showPane(99), nullptr);

  // A sink that hosts a window ends the requests; an explicit show of an empty pane asks again.
  QWidget form;
  // The window is hosted from inside the request itself, so setHandle must work while showPane is
  // still running.
  log.onAttach = [&](DockingPane* p) { p->setHandle(int(handleOf(&form))); };
  c->showPane(8);
  EXPECT_EQ(log.take(), QStringLiteral("attach:8"));
  EXPECT_EQ(p2->Handle(), int(handleOf(&form)));
  EXPECT_EQ(p2->window(), &form);
  c->showPane(8);
  c->refresh();
  EXPECT_EQ(log.take(), QString());
  // Pane 7 is still empty because nothing answered its first request, so with the hosting sink
  // gone an explicit show asks for it once more.
  log.onAttach = nullptr;
  c->showPane(7);
  EXPECT_EQ(log.take(), QStringLiteral("attach:7"));

  // Creating a pane asks nothing: the program registers its window first, then shows it.
  DockingPane* p3 = c->createPane(9, 100, 100, L);
  EXPECT_EQ(log.take(), QString());
  c->refresh();
  // Only 9 is logged, although the refresh covers the whole control: 7 has been asked since it was
  // shown, and 8 holds a window.
  EXPECT_EQ(log.take(), QStringLiteral("attach:9")) << "the refresh calls ask for shown empty panes";
  // Parking also forgets that the pane was asked. Without that, the refresh below would stay
  // silent, as it does for 7.
  p3->Park(0);
  c->refresh();
  EXPECT_EQ(log.take(), QStringLiteral("attach:9")) << "a parked pane is asked again";
}

TEST(DockingControl, CloseAsksTheSinksAndAVetoKeepsThePaneOpen) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  EventLog log(c.get());
  DockingPane* p1 = c->createPane(1, 200, 300, R);
  DockingPane* p2 = c->createPane(2, 200, 300, R);
  c->attachPane(p2, p1);
  p2->Select();
  log.take();

  // Cancels only Closing, code 2. Closed, code 3, is raised after the fact, so a vetoed close logs
  // 2 without 3 and leaves the pane active.
  log.cancel = [](int code, DockingPane*) { return code == DockingActionClosing; };
  p2->Close();
  EXPECT_EQ(log.take(), QStringLiteral("2:2"));
  EXPECT_FALSE(p2->Closed());
  EXPECT_EQ(c->activePane(), p2);

  log.cancel = nullptr;
  p2->Close();
  EXPECT_EQ(log.take(), QStringLiteral("2:2 3:2"));
  EXPECT_TRUE(p2->Closed());
  EXPECT_FALSE(p2->Selected());
  EXPECT_TRUE(p1->Selected());
  // Closing the active pane leaves no pane active. Pane 1 becomes the shown tab of the group, but
  // being shown does not activate it.
  EXPECT_EQ(c->activePane(), nullptr);
  p2->Close();
  EXPECT_EQ(log.take(), QString()) << "a closed pane does not close again";

  // A sink that destroys the pane when it has closed, as the program does.
  log.after = [&](int code, DockingPane* p) {
    // Destroys the pane while its own Close() is still on the call stack, so Close() must cope
    // with the pane leaving the control during the event.
    if (code == DockingActionClosed) c->destroyPane(p);
  };
  // Holds a reference of its own, because the control gives up the pane when it is destroyed and
  // p1 is still read afterwards.
  Ptr<DockingPane> keep(p1);
  p1->Close();
  EXPECT_EQ(log.take(), QStringLiteral("2:1 3:1"));
  // The one left is p2, which is closed: closed panes still count, and only destroying removes
  // them.
  EXPECT_EQ(c->Count(), 1);
  EXPECT_EQ(p1->control(), nullptr);
  p1->Close();  // a destroyed pane ignores operations
  p1->Select();
  EXPECT_EQ(log.take(), QString());
}

TEST(DockingControl, SelectActivatesAndReportsTheOldActivePane) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  EventLog log(c.get());
  DockingPane* p1 = c->createPane(1, 200, 300, R);
  DockingPane* p2 = c->createPane(2, 200, 300, L);
  QWidget f1, f2;
  // With windows hosted up front there is no empty pane to ask for, so the log holds activation
  // codes alone.
  p1->setHandle(int(handleOf(&f1)));
  p2->setHandle(int(handleOf(&f2)));
  p1->Select();
  p1->Select();
  p2->Select();
  // The second Select on pane 1 logs nothing because it is active already. Moving to pane 2
  // reports the old pane first (15:1), then the new one (14:2).
  EXPECT_EQ(log.take(), QStringLiteral("14:1 15:1 14:2"));
  EXPECT_EQ(c->ActivePane().as<DockingPane>(), p2);
  p1->setClosed(true);
  p1->Select();  // a closed pane is not selected
  EXPECT_EQ(log.take(), QString());
}

TEST(DockingControl, FloatPutsThePaneAloneInAFrame) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  DockingPane* p1 = c->createPane(1, 200, 300, R);
  DockingPane* p2 = c->createPane(2, 200, 300, R);
  c->attachPane(p2, p1);
  c->floatPane(p2, QRect(700, 250, 250, 180));
  EXPECT_TRUE(p2->Floating());
  EXPECT_FALSE(p1->Floating());
  EXPECT_EQ(describe(*c), QStringLiteral("right:[1] float(700,250,250x180):[2]"));
  // The frame keeps its place in the list and only its rectangle changes.
  c->floatPane(p2, QRect(10, 20, 30, 40));  // alone already: the frame moves
  EXPECT_EQ(describe(*c), QStringLiteral("right:[1] float(10,20,30x40):[2]"));
  // The last docked pane leaves, so the right side disappears from the text, and the new frame is
  // listed after the existing one.
  c->floatPane(p1, QRect(5, 5, 50, 50));
  EXPECT_EQ(describe(*c), QStringLiteral("float(10,20,30x40):[2] float(5,5,50x50):[1]"));
  // A pane docked beside a floating one floats in the same frame.
  DockingPane* p3 = c->createPane(3, 20, 40, B, p1);
  EXPECT_TRUE(p3->Floating());
  // An empty rectangle is refused: the width here is 0.
  EXPECT_THROW(c->floatPane(p1, QRect(5, 5, 0, 10)), ComError);
  // As a width and height, 5 and 20 would be acceptable. Read as right and bottom edges, 5 lies
  // left of the left edge 10, and the call is refused.
  EXPECT_THROW(qx::com::call(c, "FloatPane", {qx::com::toVariant(qx::com::ObjectRef(p1)), 10, 10, 5, 20}), ComError);
}

TEST(DockingControl, DestroyRemovesThePaneAndLetsItsWindowGo) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  DockingPane* p1 = c->createPane(1, 200, 300, R);
  DockingPane* p2 = c->createPane(2, 200, 300, L);
  DockingPane* p3 = c->createPane(3, 200, 300, B);
  QWidget form;
  p2->setHandle(int(handleOf(&form)));
  p2->Select();
  // Keeps the pane alive past destroyPane, since its handle, id and refusals are checked below.
  Ptr<DockingPane> keep(p2);
  c->destroyPane(p2);
  EXPECT_EQ(c->Count(), 2);
  // Positions count from 1, so the pane that was third is now pane(2).
  EXPECT_EQ(c->pane(2), p3) << "later panes move up";
  EXPECT_EQ(c->activePane(), nullptr);
  EXPECT_EQ(p2->Handle(), 0);
  EXPECT_EQ(p2->Id(), 2) << "a destroyed pane keeps its values";
  EXPECT_EQ(describe(*c), QStringLiteral("right:[1] bottom:[3]"));
  // The control throws when handed a destroyed pane, whether as the pane to act on or as the
  // target, whereas the pane's own Close and Select simply do nothing.
  EXPECT_THROW(c->destroyPane(p2), ComError);
  EXPECT_THROW(c->attachPane(p1, p2), ComError);
  c->destroyPane(p1);
  c->destroyPane(p3);
  EXPECT_EQ(describe(*c), QString());

  // A split left with one child gives way to it; a row inside a row joins it.
  DockingPane* a = c->createPane(1, 100, 100, L);
  DockingPane* b = c->createPane(2, 100, 100, B, a);
  c->createPane(3, 100, 100, R, b);
  c->createPane(4, 100, 100, L);
  EXPECT_EQ(describe(*c), QStringLiteral("left:h([4],v([1],h([2],[3])))"));
  // Removing 1 leaves the column with the single child h([2],[3]), which takes the column's place.
  // It then sits as a row inside the outer row, so its panes are merged in: h([4],[2],[3]).
  c->destroyPane(a);
  EXPECT_EQ(describe(*c), QStringLiteral("left:h([4],[2],[3])"));
}

TEST(DockingControl, AParkedPaneKeepsItsPlaceIdAndTag) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  DockingPane* p1 = c->createPane(4, 200, 300, R);
  DockingPane* p2 = c->createPane(5, 200, 300, B, p1);
  // Held by pointer so that the test can delete the window while the pane still hosts it.
  auto form = std::make_unique<QWidget>();
  p2->setHandle(int(handleOf(form.get())));
  p2->setTag(14 | 0x10000);
  p2->setTitle(QStringLiteral("Referenced by"));
  // Park as the program does with a placeholder: closed, untitled, empty, type only.
  p2->Close();
  p2->setTitle(QString());
  p2->Park(0);
  p2->setTag(14);
  EXPECT_EQ(p2->Handle(), 0);
  EXPECT_EQ(describe(*c), QStringLiteral("right:v([4],[5])"));
  EXPECT_EQ(c->paneById(5), p2);
  // Hosting again, and a window that goes away leaves the pane empty.
  p2->setHandle(int(handleOf(form.get())));
  EXPECT_EQ(p2->Handle(), int(handleOf(form.get())));
  // The pane notices the deletion by itself; Handle() goes back to 0 rather than keeping a number
  // that names nothing.
  form.reset();
  EXPECT_EQ(p2->Handle(), 0);
  EXPECT_THROW(p2->setHandle(123456), ComError) << "a handle that names no window";
  // A window lives in one pane: hosting it elsewhere empties the first.
  QWidget other;
  p1->setHandle(int(handleOf(&other)));
  // Pane 1 is never told to let go. Hosting the window in pane 2 is enough to empty it, which
  // keeps a window from being claimed by two panes.
  p2->setHandle(int(handleOf(&other)));
  EXPECT_EQ(p1->Handle(), 0);
  EXPECT_EQ(p2->window(), &other);
}

// A late-bound sink, as the program's event handlers are.
class Sink : public qx::com::Object {
  Q_OBJECT
 public:
  QStringList seen;
  // The name is the prefix given to connectEvents followed by the event name, and Q_INVOKABLE
  // makes it callable by name. cancel is taken by reference because the answer travels back
  // through it.
  Q_INVOKABLE void ctlDockingPane_Action(int action, const QVariant& pane, QVariant& cancel) {
    seen << QStringLiteral("%1:%2").arg(action).arg(qx::com::get(pane, "Id").toInt());
    if (action == DockingActionClosing) cancel = true;
  }
  Q_INVOKABLE void ctlDockingPane_AttachRequest(const QVariant& pane) {
    seen << QStringLiteral("attach:%1").arg(qx::com::get(pane, "Id").toInt());
  }
};

TEST(DockingControl, LateBoundMembersAndEvents) {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  Ptr<Sink> sink = qx::com::makePtr<Sink>();
  // From here on the sink hears each event, and its veto of Closing decides how the Close call
  // below ends.
  qx::com::connectEvents(c.get(), sink.get(), QStringLiteral("ctlDockingPane_"));

  // Values passed with byRef need named variables to refer to. The layout checked below shows
  // direction 1 docking at the right and 3 docking below the neighbour.
  QVariant id = 3, direction = 1;
  const QVariant pane = qx::com::call(c, "CreatePane", {qx::com::byRef(id), 250, 400, qx::com::byRef(direction), qx::com::nothing()});
  QVariant id2 = 4, below = 3;
  qx::com::call(c, "CreatePane", {qx::com::byRef(id2), 250, 200, qx::com::byRef(below), pane});
  EXPECT_EQ(qx::com::get(c, "Count").toInt(), 2);
  // An empty member name calls the default member, and index 1 is the first pane.
  EXPECT_EQ(qx::com::get(qx::com::call(c, {}, {1}), "Id").toInt(), 3) << "Item is the default member";
  EXPECT_EQ(describe(*c), QStringLiteral("right:v([3],[4])"));
  qx::com::put(pane, "Title", QStringLiteral("Explorer"));
  qx::com::put(pane, "Tag", 2 | 0x10000);
  EXPECT_EQ(qx::com::get(pane, "Tag").toInt(), 0x10002);
  EXPECT_EQ(qx::com::get(pane, {}).toInt(), 0) << "Handle is the pane's default member";
  qx::com::call(qx::com::get(pane, "MaxTrackSize"), "SetSize", {640, 480});
  // The size is read through a second fetch of MaxTrackSize, so this shows that SetSize changed
  // the pane's own value and not a detached copy.
  EXPECT_EQ(qx::com::get(qx::com::get(pane, "MaxTrackSize"), "Height").toInt(), 480);

  QVariant showId = 3;
  qx::com::call(c, "ShowPane", {qx::com::byRef(showId)});
  qx::com::call(pane, "Select");
  qx::com::call(pane, "Close");
  // The sink hosts no window, so showing only logs the request. Select then activates the pane,
  // and Close stops at Closing because the sink cancels it, so no 3:3 follows.
  EXPECT_EQ(sink->seen.join(QLatin1Char(' ')), QStringLiteral("attach:3 14:3 2:3"));
  EXPECT_FALSE(qx::com::get(pane, "Closed").toBool()) << "the sink's cancel kept it open";
  EXPECT_EQ(qx::com::get(qx::com::get(c, "ActivePane"), "Id").toInt(), 3);

  // Options and settings by number; the workspace option by name too.
  const QVariant options = qx::com::get(c, "Options");
  // The value comes before the index: this sets option 9 to true.
  qx::com::put(options, {}, true, {9});
  qx::com::put(options, {}, false, {3});
  EXPECT_TRUE(qx::com::get(options, {}, {9}).toBool());
  EXPECT_FALSE(qx::com::get(options, "HideClient").toBool());
  qx::com::put(options, "HideClient", true);
  // HideClient and index 3 reach the same option: it was set false by number, then true by name,
  // and reads true by number.
  EXPECT_TRUE(qx::com::get(options, {}, {3}).toBool());
  qx::com::put(qx::com::get(c, "PanelSettings"), {}, true, {2});
  qx::com::put(qx::com::get(c, "TipSettings"), {}, 1, {1});
  qx::com::put(c, "Theme", 2);
  EXPECT_EQ(qx::com::get(c, "Theme").toInt(), 2);
  // The command-bar link and the icon source are kept references.
  qx::com::putRef(c, "Icons", qx::com::toVariant(sink));
  qx::com::putRef(c, "CommandBars", qx::com::toVariant(sink));
  EXPECT_EQ(qx::com::toObjectRef(qx::com::get(c, "Icons")).get(), sink.get());
  EXPECT_EQ(qx::com::toObjectRef(qx::com::get(c, "CommandBars")).get(), sink.get());

  // Bad arguments.
  auto number = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const ComError& e) {
      return e.number();
    }
    return 0;
  };
  QVariant badDirection = 7, id5 = 5;
  // Index 0 is out of range because positions start at 1.
  EXPECT_EQ(number([&] { qx::com::call(c, {}, {0}); }), qx::com::SubscriptOutOfRange);
  EXPECT_EQ(number([&] { qx::com::call(c, "CreatePane", {qx::com::byRef(id5), 1, 1, qx::com::byRef(badDirection)}); }),
            qx::com::InvalidProcedureCall);
  // The direction is the valid one from above, which leaves the width of -1 as the reason for the
  // refusal.
  EXPECT_EQ(number([&] { qx::com::call(c, "CreatePane", {qx::com::byRef(id5), -1, 1, qx::com::byRef(direction)}); }),
            qx::com::InvalidProcedureCall);
  // An object that is not a pane is a type mismatch, while a missing pane, on the next line, is an
  // invalid call.
  EXPECT_EQ(number([&] { qx::com::call(c, "AttachPane", {pane, options}); }), qx::com::TypeMismatch);
  EXPECT_EQ(number([&] { qx::com::call(c, "HidePane", {qx::com::nothing()}); }), qx::com::InvalidProcedureCall);
  EXPECT_EQ(c->Count(), 2) << "no pane was made by the refused calls";
}

}  // namespace

#include "DockingControlTest.moc"
