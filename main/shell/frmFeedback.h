#pragma once
// The feedback dialog: a list of categories (the usage programme, technical support, e-mail),
// each with its frame of text and links. In the usage programme's frame the user opts in or
// out; OK records the choice (UsageReport.h), Cancel records nothing. When the programme is
// disabled for this run the list has no entry for it; the frames keep their numbers.
#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qx::main {

class frmFeedback : public QDialog {
  Q_OBJECT

 public:
  explicit frmFeedback(QWidget* parent = nullptr);
  ~frmFeedback() override;

  // The frame on view: 0 usage programme, 1 technical support, 2 e-mail.
  int visibleCategory() const;

  // The controls' events.
  void lstCategory_Click();
  void lblMoreInfo_Click();
  void lblTSLink_Click();
  void lblEmailLink_Click();
  void cmdOK_Click();
  void cmdCancel_Click();

 private:
  void Form_Load();
  void openAddress(qint32 addressId);

  QLabel* lblCategory;
  QListWidget* lstCategory;
  QGroupBox* fraDesc[3];
  QLabel* lblCEPDesc;
  QRadioButton* optNo;
  QRadioButton* optYes;
  QLabel* lblMoreInfo;
  QLabel* lblTSDesc;
  QLabel* lblTSLink;
  QLabel* lblEmailDesc;
  QLabel* lblEmailLink;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  bool m_programmeMissing = false;
};

// Shows the feedback dialog modally over the main window (the command QXIDM_409).
void ShowFeedbackDialog();

}  // namespace qx::main
