// QXXRes.Resource.SetIcon: the shipped icon groups on a window and, when asked, on the top
// window of its owner chain.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using qx::com::call;

namespace {

QVariant refTo(QWidget* w) { return QVariant::fromValue(qx::com::ObjectRef(static_cast<QObject*>(w))); }

// The resource library reached by ProgID, as its clients reach it.
class ResourceIcon : public ::testing::Test {
 protected:
  void SetUp() override { qx::com::registerServer(QStringLiteral("QXXRes.Resource"), QString::fromUtf8(QX_RES_LIBRARY)); }
};

TEST_F(ResourceIcon, SetsTheWindowAndOptionallyItsTopOwner) {
  auto r = qx::com::createObject(QStringLiteral("QXXRes.Resource"));
  QWidget main;
  QDialog owner(&main);
  QDialog dialog(&owner);

  call(r, "SetIcon", {refTo(&dialog), QStringLiteral("QXINFO"), false});
  EXPECT_FALSE(dialog.windowIcon().isNull());
  EXPECT_TRUE(main.windowIcon().isNull());
  EXPECT_FALSE(owner.testAttribute(Qt::WA_SetWindowIcon));
  EXPECT_EQ(dialog.windowIcon().availableSizes().size(), 4);  // 16, 32, 48 and 64 pixels

  call(r, "SetIcon", {refTo(&dialog)});  // "QX", as the application's icon
  EXPECT_FALSE(main.windowIcon().isNull());
  EXPECT_FALSE(owner.testAttribute(Qt::WA_SetWindowIcon));  // only the top of the chain
  EXPECT_EQ(main.windowIcon().cacheKey(), dialog.windowIcon().cacheKey());
}

TEST_F(ResourceIcon, UnknownGroupClearsTheIconsAndOtherTargetsAreIgnored) {
  auto r = qx::com::createObject(QStringLiteral("QXXRes.Resource"));
  QWidget main;
  QDialog dialog(&main);
  call(r, "SetIcon", {refTo(&dialog), QStringLiteral("qxcomp")});
  ASSERT_FALSE(main.windowIcon().isNull());
  for (const char* name : {"NOPE", "../qx", "qx.svg", ""}) {
    SCOPED_TRACE(name);
    call(r, "SetIcon", {refTo(&dialog), QString::fromUtf8(name), true});
    EXPECT_TRUE(dialog.windowIcon().isNull());
    EXPECT_TRUE(main.windowIcon().isNull());
  }
  // A window handle names the window as an object reference does.
  call(r, "SetIcon", {qint32(qx::ui::handleOf(&dialog)), QStringLiteral("QXINFO"), false});
  EXPECT_FALSE(dialog.windowIcon().isNull());
  // A number or Nothing in place of a window does nothing, as a stale window handle does.
  EXPECT_NO_THROW(call(r, "SetIcon", {12345}));
  EXPECT_NO_THROW(call(r, "SetIcon", {qx::com::nothing()}));
}

}  // namespace
