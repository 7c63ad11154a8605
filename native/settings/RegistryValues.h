#pragma once
// The registry values the native library reads: its switches (32-bit values under the
// product's per-user key, on only when 1) and short texts of the language settings.
#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qx::native {

// The per-user key of the library's switches, below HKEY_CURRENT_USER.
inline constexpr char kProductUserKey[] = "Software\\Vantorin\\Modelhall";

// True only when the switch exists under the product's per-user key as a REG_DWORD of value 1.
bool ReadSwitch(const QString& valueName);

// A text value (REG_SZ or REG_EXPAND_SZ) of at most `maxChars` bytes; nullopt when the key or
// value is missing, of another type, or longer (as a fixed-size read would fail).
std::optional<QByteArray> ReadRegistryText(qx::win::HKEY root, const QString& subKey,
                                           const QString& valueName, int maxChars);

}  // namespace qx::native
