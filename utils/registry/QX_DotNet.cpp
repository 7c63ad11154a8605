/*
 * Works out installed framework versions from registry key and value names, then turns a version
 * into a folder on disk. The installed check, the list and the newest-version lookup all go
 * through versionsAll, which scans the registry afresh on each call, as nothing is cached. The
 * folder lookup runs that scan only when asked for the latest version.
 */
#include "utils/registry/QX_DotNet.h"

#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXEnums.h"
#include "utils/general/QXUtilities.h"
#include "utils/registry/QX_Registry.h"
#include "utils/registry/RegistryGlobals.h"

#include "platform/com/ClassRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/win/Paths.h"

namespace qx::utils {
namespace {

constexpr qint32 kLocalMachine = QXEnums::QX_HKEY_LOCAL_MACHINE;
const QString kPolicyKey = QStringLiteral("SOFTWARE\\Microsoft\\.NETFramework\\policy");
const QString kFrameworkKey = QStringLiteral("SOFTWARE\\Microsoft\\.NetFramework");

bool folderExists(const QString& path) {
  if (path.isEmpty()) return false;
  const qx::win::DWORD attributes = qx::win::GetFileAttributes(path);
  // The failure value has every bit set, so it would pass the directory test if it were not
  // excluded first.
  return attributes != qx::win::INVALID_FILE_ATTRIBUTES && (attributes & qx::win::FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

QX_DotNet::QX_DotNet(QObject* parent) : Object(parent) {}

QX_DotNet::~QX_DotNet() = default;

bool QX_DotNet::QX_DN_IsDotNetInstalled() { return versionsAll()->Count() > 0; }

qx::com::ObjectRef QX_DotNet::QX_DN_GetDotNetVersionsAll() { return qx::com::ObjectRef(versionsAll()); }

// Joins two registry levels: subkey "v4.0" holding a string value named "30319" yields
// "4.0.30319". A missing policy key enumerates nothing, so the collection is empty.
qx::com::Ptr<qx::com::Collection> QX_DotNet::versionsAll() {
  auto versions = qx::com::makePtr<qx::com::Collection>();
  const qx::com::Ptr<QX_Registry> registry = g_objRegistry();
  for (const QVariant& item : registry->ReadAllKeys(kLocalMachine, kPolicyKey)->items()) {
    const QString name = qx::com::toPtr<QX_RegistryKey>(item)->Name();
    const QString number = name.mid(1);
    if (!name.startsWith(QLatin1Char('v'), Qt::CaseInsensitive) || !qx::vb::IsNumeric(number)) continue;
    for (const QVariant& v : registry->ReadAllValues(kLocalMachine, kPolicyKey + QLatin1Char('\\') + name)->items()) {
      const qx::com::Ptr<QX_RegistryValue> value = qx::com::toPtr<QX_RegistryValue>(v);
      // ReadAllValues also returns DWORD values, hence the type test.
      if (value->KeyType() == QXEnums::QX_Reg_String && qx::vb::IsNumeric(value->Name())) {
        versions->Add(number + QLatin1Char('.') + value->Name());
        // One build per subkey: later numeric names are ignored.
        break;
      }
    }
  }
  return versions;
}

QString QX_DotNet::QX_DN_GetDotNetVersionLatest() {
  QString latest;
  try {
    const qx::com::Ptr<QXUtilities> utilities = g_objUtilities();
    for (const QVariant& item : versionsAll()->items()) {
      const QString version = qx::vb::CStr(item);
      // Only a strictly higher version replaces the current one, so the first of equals stays.
      if (utilities->QXCompareVersionStrings(latest, version, QStringLiteral(".")) == QXEnums::QX_VC_Version_B_Higher)
        latest = version;
    }
  } catch (...) {
    // Any error ends the scan; the newest version found so far stands.
  }
  return latest;
}

QString QX_DotNet::QX_DN_GetDotNetFrameworkPath(const QString& v_strVersion) {
  // A missing value comes back as the NotFound text, not as an empty string; the folder check
  // below has to reject the resulting path.
  const QString installRoot = g_objRegistry()->ReadRegistryValue(kLocalMachine, kFrameworkKey, QStringLiteral("InstallRoot"));
  // An explicit version is not checked against the registry list.
  const QString version = v_strVersion == LatestVersion ? QX_DN_GetDotNetVersionLatest() : v_strVersion;
  const QString path = AddBackslash(installRoot) + QLatin1Char('v') + version;
  return folderExists(path) ? path : QString();
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QX_DotNet, "QXUtils.QX_DotNet", "{F828B025-2E0F-46B6-9006-F4FBE733A0A5}",
                  qx::com::Instancing::GlobalMultiUse)
