#include "main/infrastructure/BpmnConversion.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/Statline.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Pointer.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QScopeGuard>

namespace qx::main {
namespace {

const QString kInterchange = QStringLiteral("QXBPMNXMLInterchange.QXBPMNXMLInterchange");
const QString kZip = QStringLiteral("QX.NET.Utils.ZipUtils");
constexpr qint32 kStringExporting = 747;
constexpr qint32 kStringImporting = 749;
constexpr qint32 kStringExtracting = 751;
constexpr qint32 kStringZipFailed = 8214;
constexpr qint32 kStringCaption = 55481;
constexpr qint32 kBusyBack = 0xFF0000;
constexpr qint32 kBusyFore = 0xFFFF;

void showProgress(qint32 stringId) { SetStatusPanelTextEx(1, LocalString(stringId), kBusyBack, kBusyFore); }

// Panel 1 cleared and the pointer back to the default, also when the status line is gone.
void resetProgress() {
  qx::ui::setScreenMousePointer(qx::ui::vbDefault);
  try {
    SetStatusPanelTextEx(1, QString(), kStatusBackColour, kStatusBackColour);
  } catch (const qx::com::ComError&) {
  }
}

// Runs the zip member, then reports the component's error text with message 8214 ({0} the
// given subject, {1} the text). True when the text was empty.
bool runZip(const char* member, const QString& first, const QString& second, const QString& subject) {
  qx::com::Ptr<qx::com::Object> zip = qx::com::createObject(kZip);
  qx::com::call(zip, member, {first, second});
  const QString error = qx::com::get(zip, "errorMessage").toString();
  if (error.isEmpty()) return true;
  qx::win::MsgBox(FormatLocalString(LocalString(kStringZipFailed), {subject, error}), qx::win::vbExclamation,
                  LocalString(kStringCaption));
  return false;
}

void reportError(const QString& description) {
  resetProgress();
  ShowMessage(description, qx::win::vbInformation, LocalString(kStringCaption));
}

}  // namespace

bool ConvertXmlToBPMN(const QString& xmlFile, const QString& archiveFile, const QString& outputFolder, bool makeArchive) {
  bool result = false;
  try {
    // The file-utilities object owns the temporary folder: releasing it at the end of this
    // call deletes the folder with its contents, on every way out.
    qx::com::Ptr<qx::com::Object> files;
    qx::com::Ptr<qx::com::Object> interchange = qx::com::createObject(kInterchange);
    showProgress(kStringExporting);
    qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
    QString target = outputFolder;
    if (makeArchive) {
      files = qx::com::createObject(QStringLiteral("QXUtils.QX_File_Utils"));
      const QString folder =
          qx::com::call(files, "QX_File_CreateTempFolder", {QStringLiteral("~tmpBPMN"), outputFolder, true, true}).toString();
      if (folder.isEmpty()) qx::com::raiseError(76, {}, QStringLiteral("ConvertXmlToBPMN"));  // path not found
      target = folder + u'/';
    }
    result = qx::vb::CBool(qx::com::call(interchange, "ExportToBPMN", {xmlFile, target}));
    interchange.reset();
    if (result && makeArchive) result = runZip("CreateZipFile", target, archiveFile, archiveFile);
    resetProgress();
    return result;
  } catch (const qx::com::ComError& e) {
    reportError(e.description());
  }
  return false;
}

bool ConvertBPMNToXml(const QString& workFolder, const QString& archiveFile, QString& xmlFile, bool skipExtraction) {
  bool result = false;
  try {
    showProgress(kStringExtracting);
    // The message names the archive that was refused, not the folder it was to go to.
    result = skipExtraction || runZip("ExtractZipFile", archiveFile, workFolder, archiveFile);
    showProgress(kStringImporting);
    if (result) {
      qx::com::Ptr<qx::com::Object> interchange = qx::com::createObject(kInterchange);
      qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
      QVariant produced = xmlFile;
      result = qx::vb::CBool(qx::com::call(interchange, "ImportFromBPMN", {workFolder, qx::com::byRef(produced)}));
      xmlFile = produced.toString();
    }
    resetProgress();
    return result;
  } catch (const qx::com::ComError& e) {
    reportError(e.description());
  }
  return false;
}

}  // namespace qx::main
