// AlterAccessibilityValues on our own windows and on handles that are not ours.
#include "native/exports/AccessibilityExports.h"

#include "platform/ui/WindowHandles.h"

#include <QAccessible>
#include <QLabel>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The HRESULT E_INVALIDARG, cast because the result is compared as a signed 32-bit number and this
// value is negative there.
constexpr int32_t kInvalidArg = int32_t(0x80070057u);

TEST(AlterAccessibilityValues, MakesOurWindowANamedOutlineItemWithValueOne) {
  // Among them a window whose accessible interface was already asked for: the values reach it.
  for (bool queriedBefore : {false, true}) {
    // Each round needs a window of its own: a shared one would enter the second round with an
    // interface and the altered values already in place.
    auto window = std::make_unique<QTreeView>();
    if (queriedBefore) {
      ASSERT_NE(QAccessible::queryAccessibleInterface(window.get()), nullptr);
    }
    const auto handle = qx::ui::handleOf(window.get());

    EXPECT_EQ(AlterAccessibilityValues(handle, "Model browser \xc3\xa4"), 0);

    EXPECT_EQ(window->accessibleName(), QStringLiteral("Model browser \u00e4"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::TreeItem) << queriedBefore;
    // The role is pinned as a number too, since 36 (0x24) is the value a Windows accessibility
    // client knows as an outline item.
    EXPECT_EQ(int(iface->role()), 36);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Model browser \u00e4"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("1"));
  }
}

TEST(AlterAccessibilityValues, NullNameGivesAnEmptyName) {
  QLabel label(QStringLiteral("x"));
  label.setAccessibleName(QStringLiteral("before"));
  EXPECT_EQ(AlterAccessibilityValues(qx::ui::handleOf(&label), nullptr), 0);
  EXPECT_TRUE(label.accessibleName().isEmpty());
}

TEST(AlterAccessibilityValues, HandleThatIsNotOursFails) {
  uint32_t stale = 0;
  {
    QWidget gone;
    // Taken while the widget lives and used after the block has destroyed it, so the number was
    // once valid.
    stale = qx::ui::handleOf(&gone);
  }
  QWidget other;
  const auto otherHandle = qx::ui::handleOf(&other);
  for (uint32_t handle : {0u, stale, otherHandle + 1000u, 0x7FFF1234u}) {
    EXPECT_EQ(AlterAccessibilityValues(handle, "name"), kInvalidArg) << handle;
  }
  // The living window must stay as it was, so a refused handle may not fall back to some other
  // window.
  EXPECT_TRUE(other.accessibleName().isEmpty());
  EXPECT_NE(QAccessible::queryAccessibleInterface(&other)->role(), QAccessible::TreeItem);
}

}  // namespace
