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
// The command bar offers the commands by control id (dispatch): storing files (chosen in the
// open dialog, under another name, or from the recent files), writing the selected ones into
// a folder (chosen, or from the recent folders), encrypting text files through the
// repository's file encryptor, and the filters, view, delete, refresh and preview.
#include "platform/com/ComError.h"
#include "platform/com/Object.h"
#include "utils/filemanager/FileStore.h"

#include <QDialog>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class QLabel;
class QMainWindow;
class QTimer;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace qx::ui {
class CommandBarControl;
class CommandBars;
class Grid;
class GridView;
}  // namespace qx::ui

namespace qx::utils {

class QXFileManager;

// Control ids of the window's commands.
enum FileManagerCommand : qint32 {
  kCmdImport = 1004,
  kCmdExport = 1005,
  kCmdRefresh = 1011,
  kCmdDelete = 1016,
  kCmdOpen = 1017,
  kCmdPreview = 1020,
  kCmdEncrypt = 1021,
  kCmdRecentFolder = 2000,  // 2000-2003
  kCmdChooseFolder = 2004,
  kCmdRecentFile = 2100,  // 2100-2103
  kCmdImportMore = 2104,
  kCmdChangeWorkspace = 2202,
  kCmdImportAs = 2203,
  kCmdFilterToggle = 2204,
  kCmdNameBox = 2205,
  kCmdExtensions = 2206,
  kCmdExtensionHost = 2207,
};

// The icon of the "choose" entries of the Import and Export drop-downs.
inline constexpr qint32 kIconChoose = 302;

// What one file of an import is: the stored name derived from the record (Rename as given, or
// the part of the path from its first "images\" or "images/" on, any case, with "\" between
// the parts, or the file name), upper case on Oracle.
QString storedNameOf(const QString& path, const QString& rename, bool oracle);
// The name under which a stored file is written into a folder: the part after the last "\"
// or "/"; empty for "", "." and "..".
QString exportFileName(const QString& storedName);
// Whether a name typed for a stored file keeps the store's rules: not empty, no leading
// separator, no drive, no empty, "." or ".." part.
bool isStorableName(const QString& name);

class frmFileManager : public QDialog {
  Q_OBJECT

 public:
  // Loads the window (captions, fonts, the selection-mode layout).
  explicit frmFileManager(QWidget* parent = nullptr);
  ~frmFileManager() override;

  // ---- the window's public members ----
  void Init(QXFileManager* owner, const QString& appName, QVariant& connection, const QString& connectString,
            qint32 workspaceId);
  // Stores the files (Import_File records, or full paths) in the order given.
  void ImportFiles(const QVariantList& files);
  void BuildMRUMenu();
  void SetForImagesOnly(bool imagesOnly);

  // ---- storing, recent lists, export, encryption ----
  void ImportFileCollection(const QVariantList& files);
  void ImportWithDialog(bool importAs);
  void BuildMRUFolderMenu();
  void AddToRecentFiles(const QString& path, const QString& storedName);
  void AddToRecentFolders(const QString& folder);
  void ExportSelectedFiles(const QString& folder);
  void EncryptSelectedFiles();
  // The command bar (built by Init).
  qx::ui::CommandBars* commandBars() const { return m_bars.get(); }
  qx::ui::CommandBarControl* control(qint32 id) const;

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
  void setNameFilter(const QString& text);
  QString nameFilter() const;
  bool filterToggleChecked() const { return m_filterToggle; }
  bool previewChecked() const { return m_previewChecked; }

  FileStore& store() { return m_store; }
  qx::ui::Grid* grid() const { return m_grid.get(); }
  QListWidget* extensionList() const { return lbExts; }
  QString appName() const { return m_appName; }
  QString statusText() const;
  bool escapeGuard() const { return m_escapeGuard; }
  QProgressBar* progressBar() const { return prgProgressBar; }
  QTimer* extensionTimer() const { return tmrExts; }
  // The minimum size taken at the first activation (empty before it).
  QSize minimumLayoutSize() const { return m_minimumSize; }
  QString previewedFileName() const { return m_previewedFileName; }
  qint32 previewRenders() const { return m_previewRenders; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyCaptions();
  void BuildCommandBar();
  void ImportRecentFile(qint32 id);
  void ExportToRecentFolder(qint32 id);
  void ChooseFolderAndExport();
  void fillRecentEntries(qint32 firstId, const QString& keyPrefix);
  void addToRecent(qint32 firstId, const QString& keyPrefix, const QString& value);
  QString startFolder() const;
  void RefreshPreview();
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
  bool m_activated = false;
  QSize m_minimumSize;
  qint32 m_previewRenders = 0;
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
  QTimer* tmrExts = nullptr;
  qx::com::Ptr<qx::ui::CommandBars> m_bars;
  QMainWindow* m_barsHost = nullptr;
  qx::ui::CommandBarControl* m_filterControl = nullptr;
  qx::ui::CommandBarControl* m_nameBox = nullptr;
  qx::ui::CommandBarControl* m_extensionHost = nullptr;
};

}  // namespace qx::utils
