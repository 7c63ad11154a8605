#include "main/display/ReportLinks.h"

#include "platform/win/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace qx::main {
namespace {

LinkedReportPath refused(const QString& why) { return LinkedReportPath{QString(), why}; }

// The canonical form of an existing folder or file, else the cleaned absolute path.
QString canonical(const QString& path) {
  const QFileInfo info(path);
  const QString real = info.canonicalFilePath();
  return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

}  // namespace

LinkedReportPath ResolveLinkedReport(const QString& folder, const QString& href) {
  if (folder.isEmpty()) return refused(QStringLiteral("the report has no folder"));
  if (href.isEmpty()) return refused(QStringLiteral("the link names no file"));
  if (!qx::win::isBareFileName(href)) return refused(QStringLiteral("the link names a path, not a file name"));
  if (href == u"." || href == u"..") return refused(QStringLiteral("the link names a folder"));
  if (href.contains(QChar(0))) return refused(QStringLiteral("the link holds a NUL character"));
  if (href.size() >= 2 && href.at(1) == u':' && href.at(0).isLetter())
    return refused(QStringLiteral("the link names a drive"));

  const QString base = canonical(qx::win::toDiskPath(folder));
  QString path = base + u'/' + href;
  if (!QFileInfo::exists(path)) {
    const QString other = qx::win::findExistingPath(path);
    if (!other.isEmpty()) path = other;
  }
  // A file that is a link on disk must still end in the folder.
  const QString real = canonical(path);
  if (QFileInfo(real).absolutePath() != base) return refused(QStringLiteral("the linked file lies outside the folder"));
  return LinkedReportPath{path, QString()};
}

}  // namespace qx::main
