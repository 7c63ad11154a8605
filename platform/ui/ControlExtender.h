#pragma once
// Run-time control hosting: a form adds a control by ProgID (Controls::Add) and gets back the
// control's extender, which places and shows the control in the form and passes every event of
// the control on as one generic event that carries the event's name.
//
// The object a ProgID makes is a control when it implements HostedControl: it gives the widget
// that shows it. The extender belongs to its container (it goes with the form); the control
// object lives as long as someone holds it.
#include "platform/com/Events.h"
#include "platform/com/Object.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace qx::ui {

// What a control object offers its host: the widget that shows it (made on first call, owned
// by the control object until a container takes it as a child).
class HostedControl {
 public:
  virtual ~HostedControl() = default;
  virtual QWidget* controlWidget() = 0;
};

class ControlExtender : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Object READ object)
  Q_PROPERTY(QString Name READ name)
  Q_PROPERTY(bool Visible READ visible WRITE setVisible)
  Q_PROPERTY(qint32 Left READ left)
  Q_PROPERTY(qint32 Top READ top)
  Q_PROPERTY(qint32 Width READ width)
  Q_PROPERTY(qint32 Height READ height)

 public:
  ControlExtender(const qx::com::Ptr<qx::com::Object>& control, QWidget* widget, const QString& name,
                  QWidget* container);
  ~ControlExtender() override;

  qx::com::ObjectRef object() const { return qx::com::ObjectRef(m_control); }
  QString name() const { return m_name; }
  bool visible() const;
  void setVisible(bool visible);
  qint32 left() const;
  qint32 top() const;
  qint32 width() const;
  qint32 height() const;
  QWidget* widget() const { return m_widget.data(); }

  // Places the control in its container (the container's units: pixels). Missing arguments
  // keep the current value.
  Q_INVOKABLE void Move(const QVariant& Left, const QVariant& Top = QVariant(), const QVariant& Width = QVariant(),
                        const QVariant& Height = QVariant());

 signals:
  // Every event of the control, by name, with its arguments (answers by reference come back).
  void ObjectEvent(const QString& EventName, QVariantList& Arguments);

 private:
  qx::com::Ptr<qx::com::Object> m_control;
  QPointer<QWidget> m_widget;
  QString m_name;
  qx::com::EventConnection m_events;
};

// A form's run-time controls.
class Controls {
 public:
  // Creates the control of the ProgID (429 when it cannot, 13 when the object is no control),
  // names it, puts it hidden into the container and returns its extender.
  static ControlExtender* Add(const QString& progId, const QString& name, QWidget* container);
  // The extender of the control added to the container under that name (any case), or null.
  static ControlExtender* Find(QWidget* container, const QString& name);
};

}  // namespace qx::ui
