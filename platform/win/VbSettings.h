#pragma once
// VB's per-user program settings on the registry: key
// HKEY_CURRENT_USER\Software\VB and VBA Program Settings\<app>\<section>, one REG_SZ value
// per setting. The VB runtime's error for a bad call (error 5) is the caller's to raise
// (platform/vb); these calls report through their results.
#include "platform/win/WinTypes.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace qx::win {

// The setting's text; `defaultValue` when the key, the value or a string value is missing.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());

// Writes the setting as REG_SZ, creating the keys; ERROR_SUCCESS or the registry's code.
LSTATUS SaveSetting(const QString& appName, const QString& section, const QString& key,
                    const QString& setting);

// Deletes one setting (`key` given), a whole section (`key` NULL) or all of the
// application's settings (`section` NULL). ERROR_FILE_NOT_FOUND when there was nothing of
// that name (VB raises error 5 then).
LSTATUS DeleteSetting(const QString& appName, const NullableString& section = nullptr,
                      const NullableString& key = nullptr);

// The section's string settings as (key, setting) pairs in the order they were first
// written; nullopt when the section does not exist.
std::optional<QList<QPair<QString, QString>>> GetAllSettings(const QString& appName,
                                                             const QString& section);

// The key path below HKEY_CURRENT_USER used for an application (and section).
QString vbSettingsKeyPath(const QString& appName, const NullableString& section = nullptr);

}  // namespace qx::win
