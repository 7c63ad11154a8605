/*
 * Keeps a table of factories by lower-cased ProgID and makes controls from it. addUserControl
 * looks the factory up, lets it build the widget, then settles its parent, name and visibility.
 * userControlObject finds the object whose members a caller should use for such a control.
 */
#include "platform/ui/UserControls.h"

#include "platform/com/ComError.h"
#include "platform/com/Object.h"

#include <QHash>
#include <QWidget>

namespace qx::ui {
namespace {

QHash<QString, UserControlFactory>& factories() {
  static QHash<QString, UserControlFactory> table;
  return table;
}

}  // namespace

UserControlFactory registerUserControl(const QString& progId, UserControlFactory factory) {
  UserControlFactory before = factories().value(progId.toLower());
  factories().insert(progId.toLower(), std::move(factory));
  return before;
}

void unregisterUserControl(const QString& progId) { factories().remove(progId.toLower()); }

bool isUserControlRegistered(const QString& progId) { return factories().contains(progId.toLower()); }

QWidget* addUserControl(QWidget* form, const QString& progId, const QString& name) {
  const UserControlFactory factory = factories().value(progId.toLower());
  // An empty factory counts as an unregistered one; both end in the error below.
  QWidget* control = factory ? factory(form) : nullptr;
  if (!control) qx::com::raiseError(qx::com::CantCreateObject, {}, progId);
  // A factory may ignore the parent it is given; the form must still own the control.
  if (control->parentWidget() != form) control->setParent(form);
  control->setObjectName(name);
  control->hide();
  return control;
}

QObject* userControlObject(QObject* control) {
  if (!control) return nullptr;
  const QVariant inner = control->property("object");
  // An "object" property that holds no usable object falls through to the control itself.
  if (inner.isValid()) {
    if (QObject* o = qx::com::toObjectRef(inner).get()) return o;
    if (inner.canConvert<QObject*>())
      if (QObject* o = inner.value<QObject*>()) return o;
  }
  return control;
}

}  // namespace qx::ui
