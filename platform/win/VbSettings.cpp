/*
 * Keeps an application's settings as string values under HKEY_CURRENT_USER. A call builds its path
 * with vbSettingsKeyPath, opens that key with just the access it needs and leaves the closing to a
 * KeyHolder. Deleting a section or an application instead hands the path to RegDeleteTree. No
 * state is kept between calls.
 */
#include "platform/win/VbSettings.h"

#include "platform/win/Registry.h"

namespace qx::win {
namespace {

// Closes a registry handle when it goes out of scope.
struct KeyHolder {
  // 0 means nothing was opened, so a failed open leaves nothing to close. A copy would close the
  // same handle twice.
  HKEY key = 0;
  ~KeyHolder() {
    if (key) RegCloseKey(key);
  }
};

}  // namespace

QString vbSettingsKeyPath(const QString& appName, const NullableString& section) {
  QString path = QStringLiteral("Software\\VB and VBA Program Settings\\") + appName;
  // Only NULL leaves the section out: "App" with "Main" ends in "\App\Main", with NULL in "\App".
  // An empty text is not NULL and still adds the backslash.
  if (!section.isNull()) path += u'\\' + section.text();
  return path;
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
  KeyHolder k;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, vbSettingsKeyPath(appName, section), 0, KEY_QUERY_VALUE,
                   &k.key) != ERROR_SUCCESS)
    return defaultValue;
  DWORD type = 0;
  QByteArray data;
  if (RegQueryValueEx(k.key, key, &type, &data) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return defaultValue;
  return regStringFromData(data);
}

LSTATUS SaveSetting(const QString& appName, const QString& section, const QString& key,
                    const QString& setting) {
  KeyHolder k;
  const LSTATUS st = RegCreateKeyEx(HKEY_CURRENT_USER, vbSettingsKeyPath(appName, section), 0,
                                    QString(), REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                    &k.key, nullptr);
  if (st != ERROR_SUCCESS) return st;
  return RegSetValueEx(k.key, key, REG_SZ, regStringData(setting));
}

LSTATUS DeleteSetting(const QString& appName, const NullableString& section,
                      const NullableString& key) {
  // Without this check the path would end at the application's key and the value would be deleted
  // there.
  if (section.isNull() && !key.isNull()) return ERROR_INVALID_PARAMETER;
  if (!key.isNull()) {
    KeyHolder k;
    const LSTATUS st = RegOpenKeyEx(HKEY_CURRENT_USER, vbSettingsKeyPath(appName, section), 0,
                                    KEY_SET_VALUE, &k.key);
    return st != ERROR_SUCCESS ? st : RegDeleteValue(k.key, key.text());
  }
  return RegDeleteTree(HKEY_CURRENT_USER, vbSettingsKeyPath(appName, section));
}

std::optional<QList<QPair<QString, QString>>> GetAllSettings(const QString& appName,
                                                             const QString& section) {
  KeyHolder k;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, vbSettingsKeyPath(appName, section), 0, KEY_QUERY_VALUE,
                   &k.key) != ERROR_SUCCESS)
    return std::nullopt;
  QList<QPair<QString, QString>> settings;
  QString name;
  DWORD type = 0;
  QByteArray data;
  for (DWORD i = 0; RegEnumValue(k.key, i, &name, &type, &data) == ERROR_SUCCESS; ++i) {
    // The index also counts values of other types, which are skipped here. A section without
    // string values thus gives an empty list, not nullopt.
    if (type == REG_SZ || type == REG_EXPAND_SZ) settings.append({name, regStringFromData(data)});
  }
  return settings;
}

}  // namespace qx::win
