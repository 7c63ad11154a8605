/*
 * Both readers share one helper that opens the key, takes the raw bytes with their type and closes
 * the key; they then judge type and size themselves, and a failed open or read counts as an absent
 * value.
 */
#include "native/settings/RegistryValues.h"

#include "platform/win/Registry.h"

namespace qx::native {

using namespace qx::win;

namespace {

std::optional<QByteArray> readValue(HKEY root, const QString& subKey, const QString& valueName,
                                    DWORD* type) {
  HKEY key = 0;
  if (RegOpenKeyEx(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  QByteArray data;
  const LSTATUS status = RegQueryValueEx(key, valueName, type, &data);
  // Closed before the status is tested, so a failed read releases the key too.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return data;
}

}  // namespace

bool ReadSwitch(const QString& valueName) {
  DWORD type = REG_NONE;
  const auto data = readValue(HKEY_CURRENT_USER, QString::fromLatin1(kProductUserKey), valueName,
                              &type);
  return data && type == REG_DWORD && data->size() == 4 && regDwordFromData(*data) == 1;
}

std::optional<QByteArray> ReadRegistryText(HKEY root, const QString& subKey,
                                           const QString& valueName, int maxChars) {
  DWORD type = REG_NONE;
  const auto data = readValue(root, subKey, valueName, &type);
  if (!data || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  QByteArray text = *data;
  // Cut before the length test, so a stored closing NUL takes no room: "0409" with its NUL counts
  // as four bytes.
  const qsizetype nul = text.indexOf('\0');
  if (nul >= 0) text.truncate(nul);
  if (text.size() > maxChars) return std::nullopt;
  return text;
}

}  // namespace qx::native
