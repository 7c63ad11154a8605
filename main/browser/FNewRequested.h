#pragma once
// The new-item dialog: the view-browser menu control ("QXViewBrowser.uctMenuCtrl", menu mode)
// lists the kinds of item the user may create, with OK and Cancel below. The caller sets the
// inputs with SetFormData, shows the dialog modally when that answered True (Show 1), and reads
// OKPressed, SelectedClass and SelectedType after it closed.
//
// Failures of Form_Load, Form_Resize, Form_KeyPress, OKButton_Click, SetFormData and
// uctMenuCtrlObj_CloseContainer reach the caller with "NewTypeDlg.<procedure>" added to the
// error's source on a line of its own.
#include "platform/com/Object.h"
#include "platform/engine/controls/MenuCtrl.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QPushButton;

namespace qx::main {

class FNewRequested : public QDialog, public qx::engine::MenuCtrlEvents {
  Q_OBJECT
  Q_PROPERTY(qint32 SelectedClass MEMBER SelectedClass)
  Q_PROPERTY(qint32 SelectedType MEMBER SelectedType)
  Q_PROPERTY(qint32 SelectedExtra MEMBER SelectedExtra)
  Q_PROPERTY(bool OKPressed MEMBER OKPressed)

 public:
  // The control is made by its ProgID when none is given (a given one is not owned).
  explicit FNewRequested(qx::engine::MenuCtrl* control = nullptr, QWidget* parent = nullptr);
  ~FNewRequested() override;

  Q_INVOKABLE virtual bool SetFormData(const QString& menuText, const QString& title, qint32 request,
                                       qint32 second, qint32 third, qint32 mode);
  // Show 1: modal; anything else shows the dialog without waiting.
  Q_INVOKABLE virtual void Show(const QVariant& modal = QVariant());

  // Form and control events.
  void Form_Load();
  void Form_Resize();
  void Form_KeyPress(qint32 keyAscii);
  void OKButton_Click();
  void CancelButton_Click();
  void CloseContainer(bool accept) override { uctMenuCtrlObj_CloseContainer(accept); }
  void EnableOK(bool enable) override { uctMenuCtrlObj_EnableOK(enable); }
  void uctMenuCtrlObj_CloseContainer(bool accept);
  void uctMenuCtrlObj_EnableOK(bool enable);

  qint32 SelectedClass = 0;
  qint32 SelectedType = 0;
  qint32 SelectedExtra = 0;
  bool OKPressed = false;

  QPushButton* okButton() const { return m_ok; }
  QPushButton* cancelButton() const { return m_cancel; }
  QWidget* menuWidget() const { return m_menu; }
  bool loaded() const { return m_loaded; }
  bool unloaded() const { return m_unloaded; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void unload();

  qx::com::Ptr<qx::com::Object> m_ctlObject;
  qx::engine::MenuCtrl* m_ctl = nullptr;
  QPointer<QWidget> m_menu;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QString m_title;
  bool m_loaded = false;
  bool m_unloaded = false;
  bool m_resizing = false;
};

}  // namespace qx::main
