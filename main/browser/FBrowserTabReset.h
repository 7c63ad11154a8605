#pragma once
// The reset question of the browser tab dialog: back to the start-up configuration or to the
// configuration before this session, for the current tab or for all tabs. The caller sets
// gCurrentTabLongName and g_bResetAll, shows the dialog modally and reads gCancelPressed, then
// (when it is False) gUserOption: "ResetOneToStartUp", "ResetOneToPrior", "ResetAllToStartUp"
// or "ResetAllToPrior". The public variables are the form's and keep their values from one
// showing to the next; the window frame's close is Cancel, so a stale gUserOption is never
// taken for a confirmed choice.
#include <QDialog>
#include <QString>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace qx::main {

class FBrowserTabReset : public QDialog {
  Q_OBJECT

 public:
  explicit FBrowserTabReset(QWidget* parent = nullptr);

  static QString gCurrentTabLongName;
  static bool g_bResetAll;
  static QString gUserOption;
  static bool gCancelPressed;

  // Shows the dialog modally (over `owner`); returns when it has been unloaded.
  void ShowModal(QWidget* owner = nullptr);

  void Form_Load();
  void cmdOK_Click();
  void cmdCancel_Click();

  QGroupBox* frmTabToReset;
  QRadioButton* optlResetToBeforeThisSession;
  QRadioButton* optResetToStartUpDefauts;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

 protected:
  void reject() override;

 private:
  void FBrowserTabReset_ConfigureForLocalisation();
  void unload();
};

}  // namespace qx::main
