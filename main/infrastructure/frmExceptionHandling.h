#pragma once
// The crash dialog: tells the user that the program has to close and asks whether to send an
// error report (bit 1), to send it after editing it in the mail program (bit 2) or not to send
// it, and whether to save a copy (bit 4, the check box). Without a mail handler the edit button
// and the check box are hidden and disabled, and the send button saves the report instead.
// Closing the window without a button answers 0.
#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace qx::main {

class frmExceptionHandling : public QDialog {
  Q_OBJECT

 public:
  explicit frmExceptionHandling(QWidget* parent = nullptr);
  ~frmExceptionHandling() override;

  // Set before the form is shown.
  void setMapiAvailable(bool available) { m_blnMapiAvailable = available; }
  bool MapiAvailable() const { return m_blnMapiAvailable; }
  // Read after the form is hidden.
  qint16 UserChoice() const { return m_intChoice; }

  void frmExceptionHandler_ConfigureForLocalisation();

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

 private:
  void Form_Load();
  void cmdSend_Click();
  void cmdEdit_Click();
  void cmdDontSend_Click();
  void finish(qint16 choice);
  void restorePointer();
  qint16 saveBit() const;

  QFrame* Frame1;
  QLabel* lblOne;
  QLabel* lblTwo;
  QLabel* lblThree;
  QLabel* lblFour;
  QPushButton* cmdSend;
  QPushButton* cmdEdit;
  QPushButton* cmdDontSend;
  QCheckBox* chkSave;

  qint16 m_intChoice = 0;
  bool m_blnMapiAvailable = false;
  bool m_loaded = false;
  bool m_pointerSet = false;
};

// Shows the crash dialog modally and returns the user's choice (0, 1, 2, 4, 5 or 6).
qint16 ShowCrashDialog(bool mailAvailable);

}  // namespace qx::main
