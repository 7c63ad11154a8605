#pragma once
// The auto-refresh question: should the browser panes refresh themselves after objects change?
// Shown modally once; the caller reads AutoRefresh after it has closed. It stores nothing.
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qx::main {

class FAutoRefreshOpt : public QDialog {
  Q_OBJECT
  Q_PROPERTY(bool AutoRefresh READ AutoRefresh)

 public:
  explicit FAutoRefreshOpt(QWidget* parent = nullptr);
  ~FAutoRefreshOpt() override;

  // The answer: True (yes) from the load until the user picks "no".
  bool AutoRefresh() const { return m_autoRefresh; }

  void Option_Yes_Click();
  void Option_No_Click();
  void OKButton_Click();

 private:
  void Form_Load();

  QLabel* Label_Ques;
  QGroupBox* Frame1;
  QRadioButton* Option_Yes;
  QRadioButton* Option_No;
  QLabel* Label_Help;
  QPushButton* OKButton;
  bool m_autoRefresh = true;
};

}  // namespace qx::main
