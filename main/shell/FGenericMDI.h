#pragma once
// The generic MDI child: a child window of the main window hosting a control added at run time
// (the matrix editor, whose Tag begins with the text of string 55908, or the Vox editor, Tag
// "VOX" followed by the diagram's ddId). Its creator shows it, adds the control and sets
// ctlUserWithEvents; the window keeps the control filling it, tells the services engine when it
// opens and closes (ChildWindowOpened / ChildWindowClosed with its handle), has the main window
// re-check the active child, and asks the control before it closes ("QueryUnload" with the
// Cancel flag for the matrix editor, "QueryCloseQXDiagram" with the ddId text for the Vox
// editor; a refusal sets gCloseRefused). No window closes while a generic open is under way.
// The hosted control's events reach ObjectEvent by name; "UpdateMenus" marks the tool states for
// its kind.
#include "main/infrastructure/PaneInterfaces.h"

#include "platform/com/Events.h"

#include <QPointer>
#include <QWidget>

namespace qx::main {

class FGenericMDI : public QWidget, public GenericWindow {
  Q_OBJECT
  Q_PROPERTY(QObject* ctlUser READ ctlUser WRITE setCtlUser)
  Q_PROPERTY(QString Title READ Title WRITE setTitle)
  Q_PROPERTY(QWidget* ctlUserWithEvents READ ctlUserWithEvents WRITE setCtlUserWithEvents)
  Q_PROPERTY(QString Tag READ Tag WRITE setTag)

 public:
  explicit FGenericMDI(QWidget* parent = nullptr);
  ~FGenericMDI() override;

  QObject* ctlUser() const override { return m_ctlUser.data(); }
  void setCtlUser(QObject* control);
  QString Title() const override { return m_title; }
  void setTitle(const QString& title) { m_title = title; }
  QWidget* ctlUserWithEvents() const { return m_ctlUserWithEvents.data(); }
  void setCtlUserWithEvents(QWidget* control);
  QString Tag() const { return m_tag; }
  void setTag(const QString& tag) { m_tag = tag; }

  // The load steps (run once, at the first show).
  void Form_Load();
  Q_INVOKABLE void Form_Activate();
  // The question before closing: Cancel nonzero refuses (it is then 1). The close mode is not
  // looked at.
  void Form_QueryUnload(qint16& Cancel, qint16 UnloadMode);
  void Form_Unload();
  // An event of the hosted control, by name.
  Q_INVOKABLE void ObjectEvent(const QString& eventName);

  // The object a hosted control stands for: its "object" property when it holds one, else the
  // control itself.
  static QObject* hostedObject(QObject* control);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void fitControl();

  QPointer<QObject> m_ctlUser;
  QPointer<QWidget> m_ctlUserWithEvents;
  qx::com::EventConnection m_controlEvents;
  QString m_title;
  QString m_tag;
  bool m_loaded = false;
  bool m_unloaded = false;
};

// True for the repository browser's child window (window class FGeneric).
bool IsBrowserChildForm(const QWidget* form);

}  // namespace qx::main
