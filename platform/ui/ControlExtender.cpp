/*
 * Creates a control from its ProgID, wraps it in an extender that is a child of the form, and
 * finds it again by name. The extender holds the control object but only watches the widget, so
 * every access checks that the widget still exists.
 */
#include "platform/ui/ControlExtender.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

namespace qx::ui {

ControlExtender::ControlExtender(const qx::com::Ptr<qx::com::Object>& control, QWidget* widget, const QString& name,
                                 QWidget* container)
    : qx::com::Object(container), m_control(control), m_widget(widget), m_name(name) {
  setObjectName(name);
  widget->setObjectName(name);
  // Hiding it explicitly matters: Qt shows a child that was never hidden together with its parent,
  // so the control would appear when the form is shown.
  widget->hide();
  widget->setParent(container);
  // The arguments go on by reference, so what a handler of ObjectEvent writes into them reaches
  // the control.
  m_events = qx::com::connectEventHandler(control.get(), this, [this](const QString& event, QVariantList& args) {
    emit ObjectEvent(event, args);
  });
}

// The handler captures this, and the control may outlive the extender if others hold it.
ControlExtender::~ControlExtender() { m_events.disconnect(); }

// Not isVisible, which would be false as long as the form itself is not shown.
bool ControlExtender::visible() const { return m_widget && !m_widget->isHidden(); }

void ControlExtender::setVisible(bool visible) {
  if (m_widget) m_widget->setVisible(visible);
}

qint32 ControlExtender::left() const { return m_widget ? m_widget->x() : 0; }
qint32 ControlExtender::top() const { return m_widget ? m_widget->y() : 0; }
qint32 ControlExtender::width() const { return m_widget ? m_widget->width() : 0; }
qint32 ControlExtender::height() const { return m_widget ? m_widget->height() : 0; }

void ControlExtender::Move(const QVariant& Left, const QVariant& Top, const QVariant& Width, const QVariant& Height) {
  if (!m_widget) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const auto given = [](const QVariant& v) { return v.isValid() && !qx::com::isMissing(v); };
  // Form units may come as fractions; they round as VB's whole-number conversion does.
  const auto number = [](const QVariant& v) { return qint32(qRound(v.toDouble())); };
  const qint32 l = number(Left);
  // For example, Top missing and Width 200.4 keep the present y and set a width of 200.
  const qint32 t = given(Top) ? number(Top) : m_widget->y();
  const qint32 w = given(Width) ? number(Width) : m_widget->width();
  const qint32 h = given(Height) ? number(Height) : m_widget->height();
  m_widget->setGeometry(l, t, qMax(0, w), qMax(0, h));
}

ControlExtender* Controls::Add(const QString& progId, const QString& name, QWidget* container) {
  if (!container) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  qx::com::Ptr<qx::com::Object> control = qx::com::createObject(progId);
  auto* hosted = dynamic_cast<HostedControl*>(control.get());
  // Null for an object that is no control as well as for a control without a widget; both raise
  // the same error.
  QWidget* widget = hosted ? hosted->controlWidget() : nullptr;
  if (!widget) qx::com::raiseError(qx::com::TypeMismatch, {}, progId);
  return new ControlExtender(control, widget, name, container);
}

ControlExtender* Controls::Find(QWidget* container, const QString& name) {
  if (!container) return nullptr;
  // Only direct children count, so a control in a nested container is not found from the outer
  // one.
  for (ControlExtender* e : container->findChildren<ControlExtender*>(Qt::FindDirectChildrenOnly))
    if (e->name().compare(name, Qt::CaseInsensitive) == 0) return e;
  return nullptr;
}

}  // namespace qx::ui
