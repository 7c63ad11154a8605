// Closing every document window: the engine's windows first, every form's say, then the
// generic MDI children, the result displays and the generic dock windows (framework views
// stay), with refusals reported.
#include "main/startup/tests/PaneTestFixture.h"

#include "main/shell/CloseWindows.h"
#include "main/commands/CommandHandlers.h"
#include "main/shell/FQXMain.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/shell/ShellState.h"

#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

// The main window's CloseMDIChild: the child closes unless it is in refusing.
class ChildClosing : public CommandHandlers {
 public:
  QList<QWidget*> refusing;
  // Each call goes into the journal before anything is decided, so a refused close leaves an entry
  // too. Other routines, and a call whose first argument gives no widget, end after that entry. A
  // refusal has no return value to travel in: it is reported through gCloseRefused in the shell
  // state.
  void RunRoutine(const QString& routine, const QVariantList& arguments) override {
    QWidget* child = qx::ui::widgetFromVariant(arguments.value(0));
    formJournal() << routine + u' ' + (child ? child->property("Title").toString() : QString());
    if (routine != u"CloseMDIChild" || !child) return;
    if (refusing.contains(child)) {
      shellState().gCloseRefused = true;
      return;
    }
    delete child->parentWidget();  // the sub-window with its form
  }
};

// Forms closed with WA_DeleteOnClose go at the next turn of the event loop.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Runs the closing routines against test forms with a ChildClosing installed as the command
// handlers, so a test decides through handlers->refusing which MDI children stay open.
class CloseWindowsTest : public PaneTest {
 protected:
  void SetUp() override {
    PaneTest::SetUp();
    setCommandHandlers(handlers);
  }
  void TearDown() override {
    setCommandHandlers(nullptr);
    PaneTest::TearDown();
  }
  // The cast gives null when NewForm makes something other than a TestForm, and the next line
  // would then fail, so cls must name a class that the fixture builds as a TestForm.
  TestForm* make(const char* cls, const QString& title) {
    auto* f = qobject_cast<TestForm*>(panes->NewForm(QLatin1String(cls)));
    f->title = title;
    return f;
  }
  TestForm* docked(const char* cls, qint32 paneType, const QString& title) {
    TestForm* f = make(cls, title);
    dock().Dock(f, QXDOCKState_Bottom, paneType, title, nullptr, true, false, 0);
    return f;
  }
  // addSubWindow wraps the form in a QMdiSubWindow, which becomes its parent. That is why closing
  // or cleaning up a child deletes parentWidget() and not the form alone.
  TestForm* child(const QString& title) {
    TestForm* f = make("FGenericMDI", title);
    form->mdiArea()->addSubWindow(f)->show();
    return f;
  }

  std::shared_ptr<ChildClosing> handlers = std::make_shared<ChildClosing>();
};

TEST_F(CloseWindowsTest, ClosesDisplaysGenericWindowsAndChildrenButKeepsFrameworkViews) {
  // A QPointer turns null when its form is destroyed, which is how the tests tell a closed form
  // from an open one.
  QList<QPointer<TestForm>> closing{docked("frmDisplay", PaneTypeOutput, "r1"), docked("frmDisplay", PaneTypeOutput, "r2"),
                                    docked("frmDisplay", PaneTypeOutput, "r3"), docked("FGeneric", PaneTypeUserControl, "g"),
                                    child("c1"), child("c2")};
  // The same form class as "g" above, docked with another pane type: it is the pane type, not the
  // class, that keeps this one open.
  QPointer<TestForm> framework = docked("FGeneric", PaneTypeFrameworkViewer, "framework");
  QPointer<TestForm> other = make("FOther", "other");
  // Drops what creating and docking the forms may have journaled, so the entries compared below
  // come from the close itself.
  formJournal().clear();

  EXPECT_FALSE(CloseAllWindows(true, true));
  flushDeletes();
  for (const auto& f : closing) EXPECT_TRUE(f.isNull()) << "closed";
  EXPECT_FALSE(framework.isNull());
  EXPECT_NE(dock().GetPaneByhWnd(qint32(qx::ui::handleOf(framework))), nullptr) << "framework view keeps its pane";
  EXPECT_FALSE(other.isNull()) << "other forms are passed over";
  // The children are closed in the order in which they were added.
  EXPECT_EQ(journal(QStringLiteral("CloseMDIChild")), QStringList({"CloseMDIChild c1", "CloseMDIChild c2"}));
  EXPECT_EQ(journal(QStringLiteral("FOther QueryUnload")), QStringList({"FOther QueryUnload 5"})) << "every form is asked";
  EXPECT_TRUE(shell->calls.contains(QStringLiteral("bCloseAllWindowsInner")));
}

TEST_F(CloseWindowsTest, RefusalsAnswerTrueAndKeepWhatIsOpen) {
  struct Case {
    const char* name;
    bool engineRefuses, formRefuses, childRefuses;
    bool displayClosed;
  };
  const Case cases[] = {
      {"the engine refuses", true, false, false, false},
      {"a form's QueryUnload refuses", false, true, false, false},
      {"a child refuses while it closes", false, false, true, true},
      {"nobody refuses", false, false, false, true},
  };
  // The cases share one fixture, so each builds its own windows and removes the survivors at its
  // end. The last case follows a refusing child and still expects false, so a gCloseRefused left
  // over from an earlier call must not count as a refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<TestForm> display = docked("frmDisplay", PaneTypeOutput, "r");
    QPointer<TestForm> history = make("frmObjectHistory", "h");
    // This form is created without being docked or made an MDI child, and its refusal still stops
    // the whole close: kid and display both stay open.
    history->refuseUnload = c.formRefuses;
    QPointer<TestForm> kid = child("c");
    handlers->refusing.clear();
    if (c.childRefuses) handlers->refusing << kid.data();
    shell->engineWindowsRefuse = c.engineRefuses;
    const bool refused = c.engineRefuses || c.formRefuses || c.childRefuses;
    EXPECT_EQ(CloseAllWindows(false, true), refused);
    // Forms waiting for a deferred delete are still alive until this runs, so the checks for null
    // have to come after it.
    flushDeletes();
    EXPECT_EQ(kid.isNull(), !refused);
    // Children come first in the walk, so a refusing child leaves the display open too.
    EXPECT_EQ(display.isNull(), !refused);
    // Deleting null does nothing, so the display and the history need no check. The child does,
    // because its parent is read through the pointer.
    delete display.data();
    delete history.data();
    if (kid) delete kid->parentWidget();
  }
  shell->engineWindowsRefuse = false;
}

TEST_F(CloseWindowsTest, SpecialPanesAreRecordedOnlyWhenAsked) {
  const QString section = QString::fromLatin1(kUserInterfaceSection);
  // Empties the setting first, so that whatever is found later was written by one of the two
  // closes below. The first passes false and must leave it empty; the second passes true and must
  // fill it.
  WriteIni(section, QStringLiteral("ActivePane"), QString());
  EXPECT_FALSE(CloseAllWindows(false, true));
  EXPECT_EQ(uiSetting("ActivePane"), "");
  EXPECT_FALSE(CloseAllWindows(true, true));
  EXPECT_NE(uiSetting("ActivePane"), "");
}

TEST_F(CloseWindowsTest, CloseAllChildWindowsClosesOnlyTheChildren) {
  QPointer<TestForm> display = docked("frmDisplay", PaneTypeOutput, "r");
  QPointer<TestForm> generic = docked("FGeneric", PaneTypeUserControl, "g");
  QPointer<TestForm> a = child("a");
  QPointer<TestForm> b = child("b");
  EXPECT_FALSE(CloseAllChildWindows());
  flushDeletes();
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(b.isNull());
  EXPECT_FALSE(display.isNull());
  EXPECT_FALSE(generic.isNull());

  QPointer<TestForm> c = child("c");
  // The handler now sets gCloseRefused for this child, and CloseAllChildWindows passes that on as
  // true.
  handlers->refusing << c.data();
  EXPECT_TRUE(CloseAllChildWindows());
  EXPECT_FALSE(c.isNull());
}

TEST_F(CloseWindowsTest, AWindowThatStaysAfterItsCloseEndsThePasses) {
  // A child whose close does nothing (no CloseMDIChild installed) is tried once.
  setCommandHandlers(nullptr);
  QPointer<TestForm> stubborn = child("s");
  // False means that nobody refused, not that everything is closed: the child is still open
  // afterwards. If the passes went on for as long as a child remained, this call would not return.
  EXPECT_FALSE(CloseAllWindows(false, true));
  EXPECT_FALSE(stubborn.isNull());
}

}  // namespace
}  // namespace qx::main::test
