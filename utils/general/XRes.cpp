/*
 * Works out where the string tables lie from the folder of the library, then creates the resource
 * object and tells it that folder. The caller's flag decides whether the folder still has to be
 * sent.
 */
#include "utils/general/XRes.h"

#include "utils/general/LibraryFolder.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

#include <QRegularExpression>

namespace qx::utils {

QString stringtableFolderFor(const QString& libraryFolder) {
  // The pattern has no closing separator, so a name that merely starts with the marker matches
  // too.
  static const QRegularExpression marker(QStringLiteral("[\\\\/]QXUtils"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = marker.match(libraryFolder);
  if (!m.hasMatch()) return libraryFolder;
  // At D:\work\QXUtils\bin the match starts at 7, which gives D:\work\win32\bin.
  const QChar separator = libraryFolder.at(m.capturedStart());
  return libraryFolder.left(m.capturedStart() + 1) + QStringLiteral("win32") + separator + QStringLiteral("bin");
}

qx::com::Ptr<qx::com::Object> runStartCode(bool& stringtablePathSet) {
  qx::com::Ptr<qx::com::Object> resource = qx::com::createObject(QStringLiteral("QXXRes.Resource"));
  if (!stringtablePathSet) {
    // An error here leaves the flag false, so the next run sends the folder again.
    qx::com::call(resource, "SetStringtablePath", {stringtableFolderFor(libraryFolder())});
    stringtablePathSet = true;
  }
  return resource;
}

}  // namespace qx::utils
