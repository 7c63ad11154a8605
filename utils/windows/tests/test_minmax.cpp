// Window size limits: applied while the object lives, only limits above 0, removed on release.
#include "utils/windows/QX_clsMinMaxFlickerFreeForm.h"
#include "utils/testsupport/UiTestSupport.h"

#include "platform/ui/WindowHandles.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

#include <QWidget>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

using MinMaxTest = UiTest;

TEST_F(MinMaxTest, LimitsAppliedWhileTheObjectLivesAndRemovedAfter) {
  QWidget window;
  window.resize(500, 400);
  window.show();
  const qint32 h = qint32(qx::ui::handleOf(&window));
  {
    Ptr<qx::com::Object> limits = qx::com::createObject(QStringLiteral("QXUtils.QX_clsMinMaxFlickerFreeForm"));
    qx::com::call(limits, "Init", {h, 300});  // only a minimum width
    // The limits are the window's outer size, frame included.
    const QSize frame = window.frameGeometry().size() - window.size();
    window.resize(100, 100);
    EXPECT_EQ(window.frameGeometry().width(), 300);
    EXPECT_EQ(window.height(), 100);  // height left to the system
    window.resize(5000, 5000);
    EXPECT_EQ(window.size(), QSize(5000, 5000));
    EXPECT_EQ(qx::ui::windowProperty(qx::ui::HWND(h), QStringLiteral("MinWidth")).toInt(), 300);

    // A second Init on the same window changes the limits; 0 and -1 are no limits.
    qx::com::call(limits, "Init", {h, 0, 600, 200, -1});
    window.resize(800, 100);
    EXPECT_EQ(window.size() + frame, QSize(600, 200));
  }
  // Released: the window's own limits are back; the properties stay.
  window.resize(50, 50);
  EXPECT_EQ(window.size(), QSize(50, 50));
  EXPECT_EQ(qx::ui::windowProperty(qx::ui::HWND(h), QStringLiteral("MaxWidth")).toInt(), 600);
  EXPECT_EQ(qx::ui::windowProperty(qx::ui::HWND(h), QStringLiteral("OldProc")).toInt(), 0);

  // A handle that is no window of ours is passed over.
  Ptr<QX_clsMinMaxFlickerFreeForm> other = qx::com::makePtr<QX_clsMinMaxFlickerFreeForm>();
  other->Init(0x7FFFFFF0, 10, 10, 10, 10);
}

}  // namespace
