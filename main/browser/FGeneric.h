#pragma once
// The generic dockable window: it hosts one user control chosen at run time by ProgID (add-in
// panes, and the framework browser pane of QXUI.BrowserShowCollection). Its creator adds the
// control (AddUserControl), sets ctlUser and Title and docks the window; the window keeps the
// control over its whole client area, marks the command bars for refreshing when it loads,
// unloads and ends (gMenusDirty), and refuses to close while the engine opens a generic item
// (gProcessingGenericOpen).
#include "main/infrastructure/PaneInterfaces.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace qx::main {

class FGeneric : public QWidget, public GenericWindow {
  Q_OBJECT
  Q_PROPERTY(QObject* ctlUser READ ctlUser WRITE setCtlUser)
  Q_PROPERTY(QString Title READ Title WRITE setTitle)
  Q_PROPERTY(QWidget* ctlUserWithEvents READ ctlUserWithEvents WRITE setCtlUserWithEvents)

 public:
  explicit FGeneric(QWidget* parent = nullptr);
  ~FGeneric() override;

  QObject* ctlUser() const override { return m_ctlUser.data(); }
  void setCtlUser(QObject* control) { m_ctlUser = control; }
  QString Title() const override { return m_title; }
  void setTitle(const QString& title) { m_title = title; }
  QWidget* ctlUserWithEvents() const { return m_ctlUserWithEvents.data(); }
  void setCtlUserWithEvents(QWidget* control) { m_ctlUserWithEvents = control; }

  // The control of that ProgID added to this window under the name "QXAddinControl", moved
  // over the client area and shown; 429 when there is no such control.
  QWidget* AddUserControl(const QString& progId);

  // The load steps (run by the creator once).
  void Form_Load();
  Q_INVOKABLE void Form_Activate();
  // The question before closing: Cancel is set to 1 while a generic open is under way.
  void Form_QueryUnload(qint16& Cancel, qint16 UnloadMode);
  // The same for the docking system, which asks before it closes the pane.
  Q_INVOKABLE void QueryUnload(QVariant& Cancel, QVariant& UnloadMode);
  void Form_Unload();
  // Keeps the hosted controls over the client area (Resize).
  void Form_Resize();
  // The event of a control in ctlUserWithEvents, by name: nothing is done with it.
  Q_INVOKABLE void ctlUserWithEvents_ObjectEvent(const QString& eventName);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QPointer<QObject> m_ctlUser;
  QPointer<QWidget> m_ctlUserWithEvents;
  QString m_title;
  bool m_unloaded = false;
};

}  // namespace qx::main
