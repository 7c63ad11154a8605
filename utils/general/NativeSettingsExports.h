#pragma once
// The two settings functions of the native library QXDUtils that the settings forwarder calls
// directly: QXDUtils_ReadSetting and QXDUtils_ReadSettingSection, bound at first use from
// libQXDUtils.so in the folder of the QXUtils library. Texts are UTF-8; the caller owns the
// buffer and its size in bytes.
#include <QString>

#include <cstdint>

namespace qx::utils {

// section, item, default, buffer, size, file name -> count
using ReadSettingExport = std::int32_t (*)(const char*, const char*, const char*, char*, std::int32_t, const char*);
// section, buffer, size, file name -> count (size - 2: the buffer was too small)
using ReadSettingSectionExport = std::int32_t (*)(const char*, char*, std::int32_t, const char*);

// The bound functions. A library that cannot be loaded raises 53 (file not found), a function
// it does not export raises 453 (DLL entry point not found), as a failed Declare does.
ReadSettingExport readSettingExport();
ReadSettingSectionExport readSettingSectionExport();

// The library file the functions are bound from.
QString nativeLibraryPath();

// For tests only: bind from another library file from now on (empty: the default again).
void setNativeLibraryPathForTests(const QString& path);

}  // namespace qx::utils
