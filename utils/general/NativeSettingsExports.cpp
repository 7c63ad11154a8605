/*
 * Binds the native settings functions by name through one shared DeclaredLibrary, made on first
 * use and never deleted. Each call resolves again, so a path override takes effect from the next
 * call on.
 */
#include "utils/general/NativeSettingsExports.h"

#include "utils/general/DeclaredLibrary.h"

namespace qx::utils {
namespace {

DeclaredLibrary& library() {
  static DeclaredLibrary* l = new DeclaredLibrary(QStringLiteral("libQXDUtils.so"));
  return *l;
}

}  // namespace

ReadSettingExport readSettingExport() {
  return library().function<ReadSettingExport>("QXDUtils_ReadSetting");
}

ReadSettingSectionExport readSettingSectionExport() {
  return library().function<ReadSettingSectionExport>("QXDUtils_ReadSettingSection");
}

QString nativeLibraryPath() {
  return library().path();
}

void setNativeLibraryPathForTests(const QString& path) {
  library().setPathOverride(path);
}

}  // namespace qx::utils
