#pragma once
// frmFileManager: the window of the files stored in a repository database. A grid of the
// stored files (name, type, date) with an extension filter, a name filter and hidden internal
// files left out in selection modes; a picture preview beside it; opening stored files with
// the desktop's program for them; deleting them (row by row, or through the repository's
// workspace procedure); the change of workspace; in selection mode a file-name box with OK and
// Cancel. Reports go to the status bar while the window is on screen, and to the owning
// QXFileManager as events otherwise.
//
// Stored files reach the disk only as copies in the program's temporary folder, named after
// the last part of the stored name; names that give no file name there are refused.
//
// The commands are reached by their control ids (dispatch); the command bar that offers them
// comes later.
#include "platform/com/ComError.h"
#include "platform/com/Object.h"
#include "utils/filemanager/FileStore.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace qx::ui {
class Grid;
class GridView;
}  // namespace qx::ui

namespace qx::utils {

class QXFileManager;

// Control ids of the window's commands.
enum FileManagerCommand : qint32 {
  kCmdRefresh = 1011,
  kCmdDelete = 1016,
  kCmdOpen = 1017,
  kCmdPreview = 1020,
  kCmdChangeWorkspace = 2202,
  kCmdFilterToggle = 2204,
};

class frmFileManager : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (captions, fonts, the selection-mode layout).
  explicit frmFileManager(QWidget* parent = nullptr);
  ~frmFileManager() override;

  // ---- the window's public members ----
  void Init(QXFileManager* owner, const QString& appName, QVariant& connection, const QString& connectString,
            qint32 workspaceId);
  void ImportFiles(const QVariantList& files);
  void BuildMRUMenu();
  void SetForImagesOnly(bool imagesOnly);

  // ---- commands and routines the bar, the grid and the owner reach ----
  Q_INVOKABLE void dispatch(qint32 controlId);
  void FillFileGrid();
  void ShowSelectedFile();
  void LoadPreviewPicture(const QString& name);
  void OpenSelectedFiles();
  void DeleteSelectedFiles();
  void ChangeWorkspace();
  void ReportStatus(bool messageBox, const QString& text);
  void StartProgressBar(qint32 min, qint32 max);
  void StepProgressBar(qint32 value);
  void ClearProgressBar();
  void ShowPicturePreview(bool show, bool widthOnly);
  void UpdateWindowCaption();
  QStringList GetSelectedFileNames() const;
  QString GetSelectionText() const;
  // Unloads the window (as its close box does).
  void Unload();

  // The local copy of a stored file: the program's temporary folder and the part of the name
  // after its last "\" or "/"; empty when that part is "", "." or "..".
  static QString localCopyPath(const QString& storedName);
  static bool isHiddenInternalFile(const QString& name);

  // The name filter (the command bar's name box and its toggle).
  void setNameFilter(const QString& text) { m_nameFilterText = text; }
  bool filterToggleChecked() const { return m_filterToggle; }
  bool previewChecked() const { return m_previewChecked; }

  FileStore& store() { return m_store; }
  qx::ui::Grid* grid() const { return m_grid.get(); }
  QListWidget* extensionList() const { return lbExts; }
  QString appName() const { return m_appName; }
  QString statusText() const;
  bool escapeGuard() const { return m_escapeGuard; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void ApplyCaptions();
  void AutoSizeGridRows();
  void reportError(const qx::com::ComError& e);
  void cmdOK_Click();
  void cmdCancel_Click();
  void gridKeyUp(qint16 key);
  void gridMouseUp(qint16 button);
  void extensionsChanged();
  qint32 FindExtensionIndex(const QString& extension) const;
  bool visibleForReports() const;

  qx::com::WeakPtr<QXFileManager> m_owner;
  QString m_appName;
  FileStore m_store;
  QSet<QString> m_extensions;
  bool m_firstFillDone = false;
  bool m_extensionRefresh = true;
  bool m_filling = false;
  bool m_escapeGuard = true;
  bool m_filterToggle = false;
  bool m_previewChecked = true;
  bool m_unloaded = false;
  QString m_nameFilterText;
  QString m_previewedFileName;

  qx::com::Ptr<qx::ui::Grid> m_grid;
  qx::ui::GridView* fg = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* statusPanel = nullptr;
  QProgressBar* prgProgressBar = nullptr;
  QLabel* lblListDesc = nullptr;
  QLabel* imgPreview = nullptr;
  QLabel* lblPicturePreview = nullptr;
  QLabel* lblNotPicture = nullptr;
  QListWidget* lbExts = nullptr;
  QLabel* lblFileName = nullptr;
  QLineEdit* txtFileName = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdExit = nullptr;
};

}  // namespace qx::utils
