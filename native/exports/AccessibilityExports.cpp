#include "native/exports/AccessibilityExports.h"

#include "platform/ui/WindowHandles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kInvalidArg = int32_t(0x80070057u);
// ROLE_SYSTEM_OUTLINEITEM; Qt's roles keep the same numbers (QAccessible::TreeItem).
constexpr int kOutlineItemRole = 36;
// Window properties that carry the value and the role to the accessible interface below.
constexpr const char* kValueProperty = "qxAccessibleValue";
constexpr const char* kRoleProperty = "qxAccessibleRole";

// The accessible interface of a window whose value and role were set here.
class AlteredWindowAccessible : public QAccessibleWidget {
 public:
  explicit AlteredWindowAccessible(QWidget* w)
      : QAccessibleWidget(w, QAccessible::Role(w->property(kRoleProperty).toInt())) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return widget()->property(kValueProperty).toString();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* alteredWindowFactory(const QString& /*className*/, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget && widget->property(kRoleProperty).isValid()) return new AlteredWindowAccessible(widget);
  return nullptr;  // every other object keeps Qt's own interface
}

}  // namespace

extern "C" int32_t AlterAccessibilityValues(uintptr_t window, const char* name) {
  // Window handles are pointer-sized at the boundary; ours are 32-bit numbers.
  QWidget* widget = window > UINT32_MAX ? nullptr : qx::ui::windowFromHandle(uint32_t(window));
  if (!widget) return kInvalidArg;
  static const bool installed = [] {
    QAccessible::installFactory(alteredWindowFactory);
    return true;
  }();
  Q_UNUSED(installed);

  widget->setAccessibleName(name ? QString::fromUtf8(name) : QString());
  widget->setProperty(kValueProperty, QStringLiteral("1"));
  widget->setProperty(kRoleProperty, kOutlineItemRole);

  // An interface made for the window earlier knows nothing of the value and role: drop it, so
  // that the next query builds ours.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  if (iface && !dynamic_cast<AlteredWindowAccessible*>(iface)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    QAccessible::queryAccessibleInterface(widget);
  }
  QAccessibleEvent changed(widget, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
  return kOk;
}
