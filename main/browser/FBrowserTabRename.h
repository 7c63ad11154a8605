#pragma once
// The rename-tab question of the browser tab dialog: the long and the short name of one tab.
// The caller sets TabLongName and TabShortName, shows the dialog modally and reads
// CancelPressed, then (when it is False) the two names. The public variables are the form's
// and keep their values from one showing to the next; the window frame's close is Cancel.
#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qx::main {

class FBrowserTabRename : public QDialog {
  Q_OBJECT

 public:
  explicit FBrowserTabRename(QWidget* parent = nullptr);

  static QString TabLongName;
  static QString TabShortName;
  static bool CancelPressed;

  // Shows the dialog modally (over `owner`); returns when it has been unloaded.
  void ShowModal(QWidget* owner = nullptr);

  void FBrowserTabRename_ConfigureForLocalisation();
  void Form_Load();
  void cmdOK_Click();
  void cmdCancel_Click();

  QGroupBox* fraRename;
  QLabel* lblTabLongName;
  QLineEdit* txtTabLongName;
  QLabel* lblTabShortName;
  QLineEdit* txtTabShortName;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

 protected:
  void reject() override;

 private:
  void unload();
};

}  // namespace qx::main
