#pragma once
// QXUtils.QXFileManager: opens the window of the files stored in a repository database
// (frmFileManager), shows it, forwards requests to it, keeps the names the user picked in its
// selection mode, and raises the window's status and progress reports as events while the
// window is not on screen (so that a caller can drive the window without showing it).
//
// Two flags are kept per thread and shared by every object and window of the thread: the
// selection ("new") mode, set by Init_New and cleared when a window unloads, and
// FromBrowseInternal.
#include "platform/com/Object.h"
#include "utils/general/QXEnums.h"  // Import_File: the record of a local file to store

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace qx::utils {

class frmFileManager;

// Ids of the class in the library's type library (callers bind early through them).
inline constexpr const char* kFileManagerClassId = "{D8427705-5D3A-4BD4-8744-18FC7A5F20D1}";
inline constexpr const char* kFileManagerInterfaceId = "{40DF2265-4A06-44D7-99DD-A5D3630764A0}";
inline constexpr const char* kFileManagerEventsId = "{F99DACB1-4EF3-4A8A-8E35-9BBA9D88B51D}";
inline constexpr const char* kImportFileTypeId = "{AC3B6A43-9DA3-4751-82F9-D8373C1FE53F}";

// The thread-wide flags.
bool fileManagerNewMode();
void setFileManagerNewMode(bool on);
bool fileManagerFromBrowseInternal();

class QXFileManager : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString SelectedFileName READ SelectedFileName WRITE setSelectedFileName)
  Q_PROPERTY(bool FromBrowseInternal READ FromBrowseInternal WRITE setFromBrowseInternal)

 public:
  explicit QXFileManager(QObject* parent = nullptr);
  ~QXFileManager() override;

  QString SelectedFileName() const { return m_selectedFileName; }
  void setSelectedFileName(const QString& names) { m_selectedFileName = names; }
  bool FromBrowseInternal() const;
  void setFromBrowseInternal(bool on);

  // A new window, loaded and initialised (the window reports its own failures).
  // r_oConnection: an open ado connection, or empty; the workspace probe may replace it.
  Q_INVOKABLE void Init(const QString& v_appName, QVariant& r_oConnection, const QString& v_strConnectionString,
                        qint32 v_lngWSID);
  Q_INVOKABLE void Init_New(const QString& v_appName, QVariant& r_oConnection, const QString& v_strConnectionString,
                            qint32 v_lngWSID);
  // Modal: returns once the window has closed. Raises 91 before any Init.
  Q_INVOKABLE void Show(bool v_blnModal);
  // Stores the local files named (full paths) through the window. Raises 91 before any Init.
  Q_INVOKABLE void ImportFiles(QVariant& r_collection);
  Q_INVOKABLE void Init_New_noADO(const QString& v_appName, const QString& v_strConnectionString, qint32 v_lngWSID);
  // Nothing before any Init.
  Q_INVOKABLE void SetForImagesOnly(bool v);

  // ---- for the window only (not callable by name) ----
  void RaiseProgressInit(qint32 min, qint32 max) { emit ProgressBarInit(min, max); }
  void RaiseProgress(qint32 value) { emit ProgressBar(value); }
  void RaiseProgressReset() { emit ResetProgressBar(); }
  void RaiseStatus(const QString& text) { emit Status(text); }

  frmFileManager* window() const { return m_window.data(); }

 signals:
  void Status(const QString& v_strStatusText);
  void ProgressBarInit(qint32 min, qint32 max);
  void ProgressBar(qint32 Value);
  void ResetProgressBar();

 private:
  frmFileManager* requireWindow() const;
  void dropWindow();

  QString m_selectedFileName;
  QPointer<frmFileManager> m_window;
};

}  // namespace qx::utils
