// The progress window: range checks of the bar, the percentage, Cancel and the close box, and
// the timer that keeps it in front, driven through its widgets.
#include "utils/windows/QX_Progress.h"
#include "utils/testsupport/UiTestSupport.h"
#include "utils/windows/frmProgress.h"

#include "platform/ui/Timer.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

using ProgressTest = UiTest;

struct Bar {
  int min, max, value;
  QString label;
};

Bar barOf(QX_Progress& p) {
  frmProgressWindow* w = p.form().window();
  return {w->prgProgress->minimum(), w->prgProgress->maximum(), w->prgProgress->value(), w->lblProgress->text()};
}

// Counts the times a window is raised.
class RaiseCounter : public QObject {
 public:
  int raised = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::ZOrderChange) ++raised;
    return false;
  }
};

TEST_F(ProgressTest, RangeChecksAndPercentage) {
  const struct {
    int min, max, progress;
    Bar expected;
  } cases[] = {
      {0, 200, 50, {0, 200, 50, "25%"}},
      {100, 200, 150, {100, 200, 150, "50%"}},
      {200, 300, 250, {200, 300, 250, "50%"}},   // taken whole, though above the old maximum of 100
      {0, 100, 150, {0, 100, 0, "150%"}},        // a value beyond the range: refused, yet shown
      {50, 40, 20, {50, 100, 50, "-60%"}},       // a maximum not above the minimum, a value below it
      {0, 1, 1000, {0, 1, 0, "0%"}},             // 100000% does not fit in 16 bits
  };
  for (const auto& c : cases) {
    Ptr<QX_Progress> p = qx::com::makePtr<QX_Progress>();
    p->SetRange(c.min, c.max);
    p->SetProgress(c.progress);
    const Bar b = barOf(*p);
    SCOPED_TRACE(QStringLiteral("%1..%2 @%3").arg(c.min).arg(c.max).arg(c.progress).toStdString());
    EXPECT_EQ(b.min, c.expected.min);
    EXPECT_EQ(b.max, c.expected.max);
    EXPECT_EQ(b.value, c.expected.value);
    EXPECT_EQ(b.label, c.expected.label);
    QVariant lo, hi;
    qx::com::call(p, "GetRange", {qx::com::byRef(lo), qx::com::byRef(hi)});
    EXPECT_EQ(lo.toInt(), c.expected.min);
    EXPECT_EQ(hi.toInt(), c.expected.max);
    EXPECT_EQ(p->GetProgress(), c.expected.value);
  }
  // An application object: members can be called without creating one.
  Ptr<qx::com::Object> global = qx::com::globalInstance(QStringLiteral("QXUtils.QX_Progress"));
  qx::com::call(global, "SetRange", {0, 4});
  qx::com::call(global, "SetProgress", {1});
  qx::com::call(global, "SetCaption", {QStringLiteral("Exporting")});
  qx::com::call(global, "Show", {});
  auto* progress = qobject_cast<QX_Progress*>(global.get());
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(barOf(*progress).label, QStringLiteral("25%"));
  screenshot(progress->form().window(), QStringLiteral("progress"));
  EXPECT_EQ(progress->form().window()->windowTitle(), QStringLiteral("Exporting"));
  qx::com::call(global, "Hide", {});
  EXPECT_FALSE(progress->form().window()->isVisible());
}

TEST_F(ProgressTest, CancelAndTheCloseBox) {
  Ptr<QX_Progress> p = qx::com::makePtr<QX_Progress>();
  p->SetRange(0, 10);
  p->SetProgress(4);
  p->Show();
  frmProgressWindow* w = p->form().window();
  EXPECT_EQ(w->cmdCancel->text(), QStringLiteral("&Cancel"));
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(qx::com::get(p, "blnCancelled").toBool());
  w->cmdCancel->click();
  EXPECT_TRUE(p->blnCancelled());
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(p->form().isLoaded());

  // The close box: the same, and the window unloads; the next use loads a fresh one.
  Ptr<QX_Progress> q = qx::com::makePtr<QX_Progress>();
  q->SetRange(0, 10);
  q->SetProgress(4);
  q->Show();
  q->form().window()->close();
  EXPECT_TRUE(q->blnCancelled());
  EXPECT_FALSE(q->form().isLoaded());
  q->SetCaption(QStringLiteral("Again"));
  EXPECT_EQ(barOf(*q).max, 100);  // the designed range
  EXPECT_EQ(barOf(*q).label, QStringLiteral("0%"));
  EXPECT_TRUE(q->blnCancelled());  // no member clears it
}

TEST_F(ProgressTest, KeepsItselfInFrontUnlessInDebug) {
  qx::ui::ManualClock clock;
  Ptr<QX_Progress> p = qx::com::makePtr<QX_Progress>();
  p->Show();
  RaiseCounter counter;
  p->form().window()->installEventFilter(&counter);
  clock.advance(3000);
  EXPECT_EQ(counter.raised, 3);
  qx::com::put(p, "blnInDebug", true);
  counter.raised = 0;
  clock.advance(3000);
  EXPECT_EQ(counter.raised, 0);
  p->put_blnInDebug(false);
  p->form().window()->cmdCancel->click();  // cancelled and hidden: no more
  clock.advance(3000);
  EXPECT_EQ(counter.raised, 0);
}

}  // namespace
