#include "main/display/ReportCleanup.h"

#include "main/display/ReportLinks.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/Logging.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Paths.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace qx::main {
namespace {


void log(const QString& line) {
  try {
    WriteLog(line);
  } catch (const qx::com::ComError&) {
    // The log is the only place the line would go.
  }
}

// The canonical form of a folder (links on disk followed), without a trailing separator.
QString canonicalFolder(const QString& folder) {
  const QString disk = qx::win::toDiskPath(folder);
  const QString real = QFileInfo(disk).canonicalFilePath();
  return real.isEmpty() ? QDir::cleanPath(QFileInfo(disk).absoluteFilePath()) : real;
}

QString temporaryFolder() {
  return qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_TemporaryFolder, false}).toString();
}

// The files queued for deletion, each once (names compare without regard to case).
struct DeletionQueue {
  QStringList paths;
  QSet<QString> seen;
  void add(const QString& path) {
    const QString k = path.toLower();
    if (seen.contains(k)) return;
    seen.insert(k);
    paths << path;
  }
};

void deleteFile(const QString& path) {
  // A file that cannot be deleted is left as it is.
  QFile::remove(qx::win::toDiskPath(path));
}

void DeepDeleteReportXMLInner(DeletionQueue& queue, const QString& report, bool isFile, bool onlyInTemp) {
  try {
    qx::xml::Document doc = qx::xml::Document::create();
    QString folder, extractName, temp;
    bool tempFetched = false;
    if (isFile) {
      doc.load(qx::win::toDiskPath(report));
      const qsizetype cut = std::max(report.lastIndexOf(u'\\'), report.lastIndexOf(u'/'));
      folder = cut >= 0 ? report.left(cut + 1) : QString();
    } else {
      temp = temporaryFolder();
      tempFetched = true;
      doc.loadXML(report);
      if (doc.parseError().errorCode == 0) {
        const qx::xml::Node header = doc.selectSingleNode(QStringLiteral("//QXReportHeader"));
        if (!header.isNull()) {
          folder = header.getAttribute(QStringLiteral("ExtractFile_Folder"));
          if (folder.isEmpty()) folder = temp;
          extractName = header.getAttribute(QStringLiteral("ExtractFile_Name"));
        }
      }
    }

    // Permission: only inside the temporary folder when asked; a report without a folder then
    // has no place that could be checked, and nothing of it is deleted. A report given as text
    // names its folder itself (its header's extract folder): it is held to the temporary
    // folder always, so that a report from elsewhere cannot have a file of any folder deleted.
    if (onlyInTemp || (!isFile && !folder.isEmpty())) {
      if (!tempFetched) temp = temporaryFolder();
      if (folder.isEmpty() || temp.isEmpty() || canonicalFolder(folder) != canonicalFolder(temp)) {
        if (!isFile && !folder.isEmpty())
          log(QStringLiteral("Display: DeepDeleteReportXMLInner: the report's folder \"%1\" is not the temporary "
                             "folder: nothing of the report is deleted")
                  .arg(folder));
        return;
      }
    }

    if (isFile) {
      deleteFile(report);
    } else if (!folder.isEmpty() && !extractName.isEmpty()) {
      const LinkedReportPath extract = ResolveLinkedReport(folder, extractName);
      if (extract.ok()) deleteFile(extract.path);
      else log(QStringLiteral("Display: DeepDeleteReportXMLInner: the extract file \"%1\" is not deleted: %2")
                   .arg(extractName, extract.reason));
    }

    if (doc.parseError().errorCode != 0) {
      log(QStringLiteral("Display: DeepDeleteReportXMLInner: Failed to load xml"));
      return;
    }
    doc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
    const QString typeName = QStringLiteral("xlink:type"), hrefName = QStringLiteral("xlink:href");
    for (const qx::xml::Node& link : doc.selectNodes(QStringLiteral("//QXLink"))) {
      if (!link.hasAttribute(typeName) || !link.hasAttribute(hrefName)) {
        log(QStringLiteral("Display: DeepDeleteReportXMLInner: Unexpected error 1"));
      } else if (link.getAttribute(typeName) != u"simple") {
        log(QStringLiteral("Display: DeepDeleteReportXMLInner: Unexpected error 2"));
      } else if (!folder.isEmpty()) {
        const QString href = link.getAttribute(hrefName);
        const LinkedReportPath linked = ResolveLinkedReport(folder, href);
        if (linked.ok()) queue.add(linked.path);
        else log(QStringLiteral("Display: DeepDeleteReportXMLInner: the link \"%1\" is not followed: %2")
                     .arg(href, linked.reason));
      }
    }
  } catch (const qx::com::ComError& e) {
    log(QStringLiteral("Display: DeepDeleteReportXMLInner: Error: %1, %2").arg(e.number()).arg(e.description()));
  } catch (const qx::xml::Error& e) {
    log(QStringLiteral("Display: DeepDeleteReportXMLInner: Error: %1, %2").arg(qx::com::E_FAIL).arg(e.message()));
  }
}

}  // namespace

void DeepDeleteReportXML(const QString& v_strReport, bool v_blnFile, bool bOnlyIfInTempFolder) {
  DeletionQueue queue;
  DeepDeleteReportXMLInner(queue, v_strReport, v_blnFile, bOnlyIfInTempFolder);
  // Breadth-first: the paths the calls add are handled in the same loop; each enters once.
  for (qsizetype i = 0; i < queue.paths.size(); ++i)
    DeepDeleteReportXMLInner(queue, queue.paths.at(i), true, bOnlyIfInTempFolder);
}

}  // namespace qx::main
