#pragma once
// The macro project manager: a modal dialog with one row per macro project that the user may
// manage (the host's projects that are not hidden, and the temporary outside projects). The
// user switches rows between active and inactive, renames active rows in place, adds project
// files (existing or new), marks rows for removal and switches the host flag that lets the
// start-up macros of ordinary projects run without a question. Nothing reaches the host before
// Apply or OK: additions and removals wait in four collections of the form.
//
// A row: text = the project name; key = the lower-case path of its file (unique in the list);
// state 1 inactive, 2 active, 3 marked for removal; tag = True for a row filled from the
// host's state, False for one added in this dialog and not applied yet.
//
//   ShowProjectManager();   // a new form each time, shown modally without an owner
#include "platform/com/Collection.h"
#include "platform/com/Object.h"

#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QToolBar;

namespace qx::main::macros {

class FProjectManager : public QDialog {
  Q_OBJECT
 public:
  enum RowState : qint16 { StateInactive = 1, StateActive = 2, StateMarkedForRemoval = 3 };

  explicit FProjectManager(QWidget* parent = nullptr);
  ~FProjectManager() override;

  // Loads the form (font, texts, check box, rows) and shows it modally; the dialog's result.
  int Show();

  Q_INVOKABLE void FProjectManager_ConfigureForLocalisation();
  // The path chosen in the open-file dialog; raises the dialog's cancel error (32755) when the
  // user cancels.
  Q_INVOKABLE QString GetProjectFile();
  // The project of the file: one the host holds (or one already waiting to be added), else a
  // new inactive one opened or created in the host; Nothing for an outside project and when
  // the file cannot be opened (text 117).
  Q_INVOKABLE qx::com::ObjectRef CreateProject(QString File);

  // The lower-case (normalised) project name of a file: the text after the last separator and
  // before its first "."; IsStandard: the name is that of an outside project.
  static void ProjectNameFromFile(const QString& File, QString& ProjectName, bool& IsStandard);
  // The text before the last separator; else up to and including the first ":"; else "".
  static QString FolderOfPath(const QString& Path);
  // True when the host's projects hold the lower case of the key; False on any error.
  static bool IsProjectLoaded(const QString& Key);

  void Form_Load();
  void FillProjectList();
  void RefreshProjectList();
  void AddProject();
  void RemoveProject();
  void ApplyProjectChanges();
  void RunMacros();
  void ConfirmClearMenus();

  void btnApply_Click();
  void btnOk_Click();
  void btnCancel_Click();
  void chkAutoRunActivated_Click();
  void Toolbar1_ButtonClick(const QString& key);
  void lstProjectList_ItemClick(QListWidgetItem* item);
  void lstProjectList_MouseDown(Qt::MouseButton button, double x);
  void lstProjectList_MouseUp(Qt::MouseButton button);
  void lstProjectList_KeyDown(int keyCode);
  void lstProjectList_KeyUp(int keyCode);
  // False cancels the edit.
  bool lstProjectList_BeforeLabelEdit();
  void lstProjectList_AfterLabelEdit(QListWidgetItem* item);

  // ---- rows and pending state (also read by tests)
  QListWidgetItem* rowByKey(const QString& key) const;
  static QString rowKey(const QListWidgetItem* item);
  static qint16 rowState(const QListWidgetItem* item);
  static bool rowTag(const QListWidgetItem* item);
  void setRowState(QListWidgetItem* item, qint16 state);
  // The keys of a pending collection, in order: "ProjectsToAdd", "ExternalToAdd",
  // "ProjectsToRemove", "ExternalToRemove".
  QStringList pendingKeys(const QString& which) const;
  // The width, from the list's left edge, of the zone of the state images.
  int stateImageZone() const;

  QToolBar* Toolbar1;
  QListWidget* lstProjectList;
  QLabel* labLabel1;
  QLabel* lblMacroPath;
  QLineEdit* txtbMacroFile;
  QCheckBox* chkAutoRunActivated;
  QPushButton* btnApply;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QMenu* mnuPopup;
  QAction* mnuAdd;
  QAction* mnuRemove;
  QAction* mnuSep1;
  QAction* mnuRun;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* toolbarButton(const QString& key) const;
  QListWidgetItem* addRow(const QString& key, const QString& text, qint16 state, const QString& file);
  qx::com::Collection& pending(qx::com::Ptr<qx::com::Collection>& collection);
  void startLabelEdit();
  void labelEditClosed();

  double m_sngMouseX = 0;
  bool m_blnKeyboardSelect = false;
  bool m_forwardingKey = false;
  QListWidgetItem* m_editItem = nullptr;
  QString m_editText;
  qx::com::Ptr<qx::com::Object> m_commonDialog;  // CommonDialog1
  qx::com::Ptr<qx::com::Collection> m_colProjectsToAdd;
  qx::com::Ptr<qx::com::Collection> m_colExternalToAdd;
  qx::com::Ptr<qx::com::Collection> m_colProjectsToRemove;
  qx::com::Ptr<qx::com::Collection> m_colExternalToRemove;
};

// The main window's ProjectManager operation.
void ShowProjectManager();

}  // namespace qx::main::macros
