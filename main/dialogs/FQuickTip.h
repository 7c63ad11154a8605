#pragma once
// The tips dialog: one tip at a time with next and previous buttons and the "show tips at
// start-up" box. In its second mode it offers the set-up wizard once (Yes or Close). There is
// one instance for the whole program (QTips.h); its buttons hide it rather than unload it.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qx::main {

class FQuickTip : public QDialog {
  Q_OBJECT

 public:
  explicit FQuickTip(QWidget* parent = nullptr);
  ~FQuickTip() override;

  bool DisplayTipAboutQXWizard() const { return m_displayWizardOffer; }
  void setDisplayTipAboutQXWizard(bool on) { m_displayWizardOffer = on; }
  bool UserWantsToInvokeQXWizard() const { return m_userWantsWizard; }
  void setUserWantsToInvokeQXWizard(bool on) { m_userWantsWizard = on; }
  void FQuickTip_ConfigureForLocalisation();

  // The tip on view and the state of the controls the tips module sets.
  void setTipText(const QString& text);
  void setNavigationEnabled(bool enabled);
  void setLoadTipsAtStartup(bool ticked);

  // Sets the dialog up for the wizard offer or for tips; run each time it is shown.
  void Form_Activate();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Form_Load();

  QLabel* picPicture;
  QLabel* lblDidyouknow;
  QLabel* lblTipText;
  QPushButton* btnYes;
  QPushButton* btnPrevTip;
  QPushButton* btnNextTip;
  QPushButton* btnClose;
  QCheckBox* chkLoadTipsAtStartup;

  bool m_displayWizardOffer = false;
  bool m_userWantsWizard = false;
};

}  // namespace qx::main
