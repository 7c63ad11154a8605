/*
 * Builds the list of reserved repository names and tests names against it. LoadReservedFiles
 * parses the built-in XML, then merges in a configuration file, sorting names into plain ones and
 * patterns while keeping a combined XML document. IsReservedFileName and ReservedFilesAsXML read
 * the list held in the shared file state, so it has to be loaded before they give useful answers.
 * Stored names and queried names go through the same normalisation, which lets the comparisons be
 * exact.
 */
#include "native/files/ReservedFiles.h"

#include "native/files/FolderService.h"
#include "native/files/LibraryAccess.h"

#include "platform/win/EventLog.h"
#include "platform/win/Paths.h"

#include <QFile>
#include <QFileInfo>

#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

namespace qx::native {

using qx::xml::Document;
using qx::xml::Node;

namespace {

const char* const kBuiltInNames[] = {
    "qxprops.cfg",          "qxdeclar.cfg",            "QXPRP*.BIN",
    "QXREN*.CFG",           "UsrProps.txt",            "images\\*",
    "Property Set\\*",      "ACCESSCONTROLMAP.XML",    "Root\\*",
    "UsrMatrx.XML",         "Matrix.XML",              "BrowserTabsDefault.XML",
    "BrowserTabsStartupConfig.XML", "matrixdg.XML",    "Qxframework.XML",
    "Framework\\*",         "qxmodeler.ini",           "qxmodeler.mst",
    "qxmodeler.def",        "USRPRPS_ORIG.TXT",        "EXPLORERICONBITMAPS.ZIP",
    "QXOSLCPROVIDERLIST.XML",
};

const QString kSelection = QStringLiteral("ReservedFiles/ReservedFile");

// Names inside a repository separate folders by "\"; "/" is read the same way.
QString normalised(const QString& name) {
  QString n = name.toLower();
  n.replace(u'/', u'\\');
  return n;
}

QString attributeText(const Node& element, const QString& name) {
  const QString value = element.getAttribute(name);
  return value.isNull() ? QString() : value;
}

// Adds the document's names; returns the elements added (for copying into the master).
QList<Node> addNames(ReservedFileList& list, const Document& document) {
  QList<Node> added;
  for (const Node& element : document.selectNodes(kSelection)) {
    const QString name = normalised(attributeText(element, QStringLiteral("Name")));
    if (name.isEmpty()) continue;
    // A star or a trailing separator makes the entry a pattern: "images\*" goes to Patterns,
    // "matrix.xml" to Names.
    QStringList& target =
        (name.contains(u'*') || name.endsWith(u'\\')) ? list.Patterns : list.Names;
    // Compared after normalising, so "Matrix.XML" and "matrix.xml" count as one entry, and only
    // the first is reported as added.
    if (target.contains(name)) continue;
    target.append(name);
    added.append(element);
  }
  return added;
}

}  // namespace

QString BuiltInReservedFilesXml() {
  QString text = QStringLiteral("<ReservedFiles>");
  for (const char* name : kBuiltInNames)
    text += QStringLiteral("\t<ReservedFile Name=\"") + QString::fromLatin1(name) +
            QStringLiteral("\"/>");
  text += QStringLiteral("\t</ReservedFiles>");
  return text;
}

void LoadReservedFiles(ReservedFileList& list, const QString& builtInXml, const QString& configPath) {
  // Cleared first, so the early returns below leave an empty list and nothing from an earlier
  // load.
  list = ReservedFileList();
  try {
    Document master = Document::create();
    if (!master.loadXML(builtInXml)) return;
    Node root = master.documentElement();
    if (root.isNull()) return;
    // The returned elements are not needed here, since they are already in the master document.
    addNames(list, master);
    if (!configPath.isEmpty()) {
      Document config = Document::create();
      if (config.load(configPath)) {
        // A node belongs to the document that created it, so each is imported, children included,
        // before being appended. Entries the list already had are not returned by addNames and so
        // are not repeated in the combined XML.
        for (const Node& element : addNames(list, config)) root.appendChild(master.importNode(element, true));
      } else {
        qx::win::LogEvent(QStringLiteral("Reserved files \"%1\" could not be read (line %2: %3); "
                                         "the built-in list stays in force.")
                              .arg(configPath)
                              .arg(config.parseError().line)
                              .arg(config.parseError().reason),
                          qx::win::EventType::Warning);
      }
    }
    // Taken last, so the text includes the configuration's additions.
    list.Xml = master.xml();
  } catch (const qx::xml::Error&) {
    list = ReservedFileList();  // an unreadable built-in list reserves nothing
  }
}

bool IsReservedFileName(const QString& fileName) {
  const ReservedFileList& list = fileState().reservedFiles;
  const QString name = normalised(fileName);
  // The plain names are tried first, as an exact match settles the answer without going through
  // the patterns.
  if (list.Names.contains(name)) return true;
  for (const QString& pattern : list.Patterns) {
    const qsizetype star = pattern.indexOf(u'*');
    if (star < 0) continue;
    // The text before the star must begin the name and the text after it must end it. For
    // "qxprp*.bin" the star is at 5, so "QXPRP12.BIN" matches by "qxprp" and ".bin". For
    // "images\*" the ending is empty and fits everything, so names in deeper folders match too.
    if (name.startsWith(pattern.left(star)) && name.endsWith(pattern.mid(star + 1))) return true;
  }
  return false;
}

QString ReservedFilesAsXML() { return fileState().reservedFiles.Xml; }

QString ReservedFilesConfigPath() {
  const QString path = qx::win::findExistingPath(InstallFolder() + QStringLiteral("ReservedFiles.cfg"));
  if (path.isEmpty()) return QString();
  // Only a regular file is read: opening a FIFO would wait for a writer, a device never ends.
  if (!QFileInfo(path).isFile()) {
    qx::win::LogEvent(QStringLiteral("Reserved files \"%1\" is not a regular file and is not read; the built-in list "
                                     "stays in force.").arg(path),
                      qx::win::EventType::Warning);
    return QString();
  }
  QFile file(path);
  // Opening only proves that the file can be read; it is closed again on return, and
  // LoadReservedFiles opens the path itself.
  return file.open(QIODevice::ReadOnly) ? path : QString();
}

}  // namespace qx::native
