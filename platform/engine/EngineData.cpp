/*
 * Locates shipped files at run time by asking the dynamic loader which binary holds this code.
 */
#include "platform/engine/EngineData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace qx::engine {

QString engineDataFolder() {
  Dl_info info{};
  // dladdr returns 0 on failure; the probe is this function's own address, so the executable's
  // folder doesn't matter.
  if (dladdr(reinterpret_cast<const void*>(&engineDataFolder), &info) == 0 || !info.dli_fname) return QString();
  // For example, /opt/app/lib/libengine.so gives /opt/app/lib/data.
  return QDir::cleanPath(QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + QStringLiteral("/data"));
}

// These paths are only joined; existence isn't checked.
QString defaultMetamodelPath() { return engineDataFolder() + QStringLiteral("/metamodel/default.xml"); }
QString metamodelSchemaPath() { return engineDataFolder() + QStringLiteral("/metamodel/metamodel.xsd"); }
QString sampleEncyclopediaPath() { return engineDataFolder() + QStringLiteral("/sample/Sample.qxe"); }
QString sampleSourcePath() { return engineDataFolder() + QStringLiteral("/sample/sample.xml"); }

}  // namespace qx::engine
