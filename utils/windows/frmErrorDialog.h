#pragma once
// The error dialog of QX_ErrorHelper: the error's source as the caption, the number line, the
// description, optionally the error icon, a collapsible details area with the older errors,
// and a Help button. Three layouts: icon with number line and description; icon with the
// description alone (number 0); the description alone at full width (no icon). Every
// activation shows it collapsed; Details expands it. F1 and the Help key anywhere in the
// dialog open the help too. A timer brings it to the front every second.
#include <QDialog>
#include <QString>
#include <QVariant>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qx::ui {
class Timer;
}

namespace qx::utils {

class frmErrorDialog : public QDialog {
  Q_OBJECT

 public:
  // Loads the form: localised fonts and captions. Raises when the font library is missing.
  explicit frmErrorDialog(QWidget* parent = nullptr);
  ~frmErrorDialog() override;

  void Initialise(const QString& source, qint32 number, const QString& description, const QString& details,
                  const QString& helpFile, const QVariant& helpContext, bool showIcon);
  void frmerrordialog_ConfigureForLocalisation();

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Form_Activate();
  void cmdDetails_Click();
  void cmdOK_Click();
  void ShowHelp();
  void setClientHeight(int pixels);

  QLabel* Picture1;
  QLabel* lblError;
  QLabel* lblDescription;
  QLabel* lblErrorWithIcon;
  QLabel* lblErrorWithoutIcon;
  QPushButton* cmdHelp;
  QPushButton* cmdOK;
  QPushButton* cmdDetails;
  QGroupBox* fraDetails;
  QPlainTextEdit* txtDetails;
  qx::ui::Timer* Timer1;

  QString m_strHelpFile;
  QVariant m_varHelpContext;
};

}  // namespace qx::utils
