#pragma once
// QXUtils.QX_DotNet: which versions of the .NET Framework the machine registry lists, the
// newest of them, and the folder of a version. It reads HKEY_LOCAL_MACHINE of the file-backed
// registry; where nothing is registered (the normal case here) there is no version and no
// folder.
//
// Versions: each subkey "v<number>" of SOFTWARE\Microsoft\.NETFramework\policy (the "v" in
// any case) gives "<number>.<build>" from its first string value named by a number. Folders:
// the value InstallRoot of SOFTWARE\Microsoft\.NetFramework followed by "v<version>".
#include "platform/com/Object.h"

#include "platform/com/Collection.h"

#include <QString>

namespace qx::utils {

class QX_DotNet : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QX_DotNet(QObject* parent = nullptr);
  ~QX_DotNet() override;

  static inline const QString LatestVersion = QStringLiteral("Defaults To Latest Version");

  Q_INVOKABLE bool QX_DN_IsDotNetInstalled();
  // A collection of version texts in the registry's order; never Nothing.
  Q_INVOKABLE qx::com::ObjectRef QX_DN_GetDotNetVersionsAll();
  // The highest version (QXCompareVersionStrings), "" when there is none; errors end the scan
  // with the result found so far.
  Q_INVOKABLE QString QX_DN_GetDotNetVersionLatest();
  // The version's folder when it exists, else "".
  Q_INVOKABLE QString QX_DN_GetDotNetFrameworkPath(const QString& v_strVersion = LatestVersion);

  qx::com::Ptr<qx::com::Collection> versionsAll();
};

}  // namespace qx::utils
