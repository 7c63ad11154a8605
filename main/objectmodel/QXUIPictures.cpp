// QXUI's property-comparison windows (frmPropCompare) and the pictures shown in the preview pane
// (frmDgmPreview). The forms' members are called by name.
#include "main/objectmodel/QXUI.h"

#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/AppObjects.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

namespace qx::main {
namespace {

constexpr qint32 PROPCOMPARE_SHOWWORKSPACEPICKERS = 1;
constexpr qint32 IME_OK = 0;
constexpr qsizetype kMaxExtension = 10;
constexpr int kPathFileAccessError = 75;

QWidget* newCompareWindow() {
  QWidget* form = qxuiServiceCalls().NewForm(QStringLiteral("frmPropCompare"));
  if (!form) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return form;
}

// A picture name names a disk file when it is absolute, holds a drive colon or a double
// backslash (a UNC root); anything else is a file stored in the repository.
bool isDiskPath(const QString& name) {
  return name.startsWith(u'/') || name.contains(u':') || name.contains(QStringLiteral("\\\\"));
}

// The stored name's extension with its point: only 1 to 10 letters or digits after the last
// point count, so that a name can never put separators or ".." into the export path.
QString exportExtension(const QString& storedName) {
  const qsizetype point = storedName.lastIndexOf(u'.');
  if (point < 0) return {};
  const QString ext = storedName.mid(point + 1);
  if (ext.isEmpty() || ext.size() > kMaxExtension) return {};
  for (QChar c : ext)
    if (!(c.isLetterOrNumber() && c.unicode() < 128)) return {};
  return QStringLiteral(".") + ext;
}

void showInPreview(const QString& path, const QString& caption) {
  paneOf<PreviewPane>(qxuiServiceCalls().PreviewPane()).ShowPicture(path, caption);
}

}  // namespace

qint32 QXUI::ShowPropertyComparisonAcrossWorkspaces(const QString& v_strCaption, qint32 v_lngCompareWsId,
                                                    const QString& v_strCompareGUID, qint32 v_lngCompareVersion,
                                                    qint32 v_lngWithWsId, const QString& v_strWithGUID,
                                                    qint32 v_lngWithVersion) {
  return ShowPropertyComparisonAcrossWorkspaces2(v_strCaption, v_lngCompareWsId, v_strCompareGUID, v_lngCompareVersion,
                                                 v_lngWithWsId, v_strWithGUID, v_lngWithVersion,
                                                 PROPCOMPARE_SHOWWORKSPACEPICKERS);
}

qint32 QXUI::ShowPropertyComparisonAcrossWorkspaces2(const QString& v_strCaption, qint32 v_lngCompareWsId,
                                                     const QString& v_strCompareGUID, qint32 v_lngCompareVersion,
                                                     qint32 v_lngWithWsId, const QString& v_strWithGUID,
                                                     qint32 v_lngWithVersion, qint32 v_lngOptions) {
  QWidget* form = newCompareWindow();
  return paneOf<PropertyCompareWindow>(form).ShowPropertyComparisonAcrossWorkspaces(
      v_strCaption, v_lngCompareWsId, v_strCompareGUID, v_lngCompareVersion, v_lngWithWsId, v_strWithGUID,
      v_lngWithVersion, v_lngOptions);
}

qint32 QXUI::ShowProperties(const QString& v_strCaption, qint32 v_lngWsId, const QString& v_strGUID,
                            qint32 v_lngVersion, qint32 v_lngOptions) {
  QWidget* form = newCompareWindow();
  return paneOf<PropertyCompareWindow>(form).ShowProperties(v_strCaption, v_lngWsId, v_strGUID, v_lngVersion,
                                                            v_lngOptions);
}

void QXUI::ShowPicture(const QString& v_strFilename, const QString& v_strCaption) {
  if (!objectModelState().gPreviewPaneOpen) return;
  if (isDiskPath(v_strFilename)) {
    showInPreview(v_strFilename, v_strCaption);
    return;
  }
  // A repository file: exported into a folder made for this call alone, shown, and removed
  // with that folder, so that nothing outside it is written or deleted.
  const QString tempRoot = qx::vb::CStr(
      qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_TemporaryFolder, false}));
  QTemporaryDir folder(QDir(tempRoot).filePath(QStringLiteral("piXXXXXX")));
  if (!folder.isValid()) qx::com::raiseError(kPathFileAccessError, folder.errorString());
  QString path = qx::vb::CStr(
      qx::com::call(FileUtilsObject(), "QX_File_GetTempFile", {folder.path(), QStringLiteral("pi"), 0, false, false}));
  if (path.isEmpty()) return;
  if (path.endsWith(QStringLiteral(".tmp"))) path.chop(4);
  path += exportExtension(v_strFilename);
  // The file name comes from the file utilities; it must stay in the call's folder.
  if (QFileInfo(path).absolutePath() != QFileInfo(folder.path()).absoluteFilePath()) return;
  QVariantList args{v_strFilename, path};
  if (ImfCall("QXFileExport", args) != IME_OK) return;
  showInPreview(path, v_strCaption);
  QFile::remove(path);
}

}  // namespace qx::main
