/*
 * Finds the browser-tab configuration files, reads and writes the related settings, and loads or
 * builds the XML documents. Locations and settings come through QXDUtilsVBObject, the
 * encyclopedia's file through the engine library. What was learnt about the encyclopedia's file
 * stays in the shared browser and object model state, so later calls reuse it.
 */
#include "main/browser/BrowserTabFiles.h"

#include "main/browser/BrowserState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/ObjectModelState.h"

#include "contracts/DefaultLocations.h"

#include "platform/com/Dispatch.h"
#include "platform/win/Paths.h"

#include <QFile>

namespace qx::main {
namespace {

constexpr qint32 kTempPathBufferSize = 255;
constexpr qint64 kCompareBytes = 100000;

QString fileLocation(const QString& fileName) {
  QVariant isEncyFile = false;
  return qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadFileLocation",
                       {fileName, false, qx::com::byRef(isEncyFile), qx::contracts::enuDL_QXLocalApplicationData})
      .toString();
}

// Up to kCompareBytes of the file over a buffer of as many spaces; false when it cannot be opened.
bool readHead(const QString& path, QByteArray* buffer) {
  QFile file(ExistingTabFilePath(path));
  if (!file.open(QIODevice::ReadOnly)) return false;
  *buffer = QByteArray(kCompareBytes, ' ');
  // A short file keeps the spaces behind its content, so the buffer is 100000 bytes long either
  // way.
  const qint64 got = file.read(buffer->data(), kCompareBytes);
  return got >= 0;
}

}  // namespace

QString BrowserTabsSection() { return QStringLiteral("Modelhall"); }

QString ReadBrowserTabSetting(const QString& key, qint32 size) {
  QVariant buffer = QString(size, u' ');
  qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSettingNTS",
                {BrowserTabsSection(), key, QString(), qx::com::byRef(buffer), size, QString()});
  return buffer.toString();
}

void WriteBrowserTabSetting(const QString& key, const QString& value) {
  qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_WriteSetting", {BrowserTabsSection(), key, value, QString()});
}

// Cuts the padded buffers that ReadBrowserTabSetting returns whole. "abc", a NUL and spaces give
// "abc"; a text without a NUL, such as a buffer still full of spaces, gives an empty result.
QString TextBeforeNul(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(u'\0'));
  return nul < 0 ? QString() : text.left(nul);
}

QString GetStartUpConfigFileName() { return fileLocation(QStringLiteral("BrowserTabsStartUpConfig.xml")); }

QString GetDefaultConfigFileName() { return fileLocation(QStringLiteral("BrowserTabsDefault.xml")); }

QString GetEncyConfigFileName() {
  if (!browserState().gEncyTabsLookedUp) {
    // Set whatever the answer is, so a missing file is not asked for again until the flag is
    // cleared.
    browserState().gEncyTabsLookedUp = true;
    browserState().gEncyTabsExist = qxdesign().Slct5DoesEncyBrowserTabsFileExist() != 0;
  }
  const QString result = browserState().gEncyTabsExist ? QString::fromUtf16(kEncyTabsFileName) : QString();
  // Runs even when the encyclopedia has no tab file; the kept name stops a second temporary file
  // from being made.
  if (objectModelState().gEncyTabsTempFile.isEmpty()) {
    QByteArray buffer(kTempPathBufferSize, ' ');
    buffer.append('\0');  // room for the engine's NUL after the last of the 255 characters
    qxdesign().Slct5CreateEncyBrowserTabsTempFile(buffer.data(), kTempPathBufferSize,
                                                  GetDefaultConfigFileName().toUtf8());
    // Drops the spare byte again, so a name that fills all 255 characters leaves nul at -1 and is
    // taken whole.
    buffer.chop(1);
    const qsizetype nul = buffer.indexOf('\0');
    objectModelState().gEncyTabsTempFile = QString::fromUtf8(nul < 0 ? buffer : buffer.left(nul));
  }
  return result;
}

QString GetOverrideFileName(bool userSelected, const QString& openedFile) {
  if (userSelected) return openedFile;
  return TextBeforeNul(ReadBrowserTabSetting(QStringLiteral("BrowserTabsOverrideFileName"), 500));
}

// Compares only the first 100000 bytes, and a file that cannot be read makes the answer false.
// Because of the padding, short files that differ just in trailing spaces count as equal.
bool IsDefaultSameAsStartUp() {
  QByteArray defaults, startUp;
  if (!readHead(GetDefaultConfigFileName(), &defaults)) return false;
  if (!readHead(GetStartUpConfigFileName(), &startUp)) return false;
  return defaults == startUp;
}

// A result does not prove that the file exists: when the search finds nothing, the path is merely
// converted.
QString ExistingTabFilePath(const QString& path) {
  if (path.isEmpty()) return path;
  const QString found = qx::win::findExistingPath(path);
  return found.isEmpty() ? qx::win::toDiskPath(path) : found;
}

bool CanOpenTabFile(const QString& path) {
  if (path.isEmpty()) return false;
  QFile file(ExistingTabFilePath(path));
  return file.open(QIODevice::ReadOnly);
}

qx::xml::Document LoadTabsDocument(const QString& path, bool* loaded) {
  qx::xml::Document doc = qx::xml::Document::create();
  // Loading must finish inside load, or ok would not tell the outcome.
  doc.setAsync(false);
  const bool ok = !path.isEmpty() && CanOpenTabFile(path) && doc.load(ExistingTabFilePath(path));
  if (loaded) *loaded = ok;
  return doc;
}

void MakePlaceholderDocument(qx::xml::Document& doc) {
  // The caller's document is replaced, not extended: it ends up with one BrowserTabs root holding
  // a single named tab.
  doc = qx::xml::Document::create();
  qx::xml::Node root = doc.createElement(QStringLiteral("BrowserTabs"));
  doc.appendChild(root);
  qx::xml::Node tab = doc.createElement(QStringLiteral("BrowserTab"));
  tab.setAttribute(QStringLiteral("Name"), QString::fromUtf16(kPlaceholderTabName));
  root.appendChild(tab);
}

}  // namespace qx::main
