#pragma once
// Shared pieces of the registry tests: raw access to the file-backed registry, so that the
// tests set and check data independently of QX_Registry.
#include "utils/testsupport/UtilsTestSupport.h"

#include "utils/registry/QX_Registry.h"

#include "platform/win/Registry.h"

#include <QByteArray>
#include <QString>

namespace qx::utils::test {

inline constexpr qint32 kCurrentUser = -2147483647;   // QX_HKEY_CURRENT_USER
inline constexpr qint32 kLocalMachine = -2147483646;  // QX_HKEY_LOCAL_MACHINE

// Stores raw data under any type, creating the key.
inline void setRaw(qint32 root, const QString& path, const QString& name, qx::win::DWORD type,
                   const QByteArray& data) {
  qx::win::HKEY key = 0;
  ASSERT_EQ(qx::win::RegCreateKey(qx::win::HKEY(root), path, &key), qx::win::ERROR_SUCCESS);
  ASSERT_EQ(qx::win::RegSetValueEx(key, name, type, data), qx::win::ERROR_SUCCESS);
  qx::win::RegCloseKey(key);
}

inline void createKey(qint32 root, const QString& path) {
  qx::win::HKEY key = 0;
  ASSERT_EQ(qx::win::RegCreateKey(qx::win::HKEY(root), path, &key), qx::win::ERROR_SUCCESS);
  qx::win::RegCloseKey(key);
}

struct RawValue {
  bool found = false;
  qx::win::DWORD type = 0;
  QByteArray data;
};

inline RawValue getRaw(qint32 root, const QString& path, const QString& name) {
  RawValue value;
  qx::win::HKEY key = 0;
  if (qx::win::RegOpenKeyEx(qx::win::HKEY(root), path, 0, qx::win::KEY_READ, &key) != qx::win::ERROR_SUCCESS)
    return value;
  value.found = qx::win::RegQueryValueEx(key, name, &value.type, &value.data) == qx::win::ERROR_SUCCESS;
  qx::win::RegCloseKey(key);
  return value;
}

inline bool keyExists(qint32 root, const QString& path) {
  qx::win::HKEY key = 0;
  if (qx::win::RegOpenKeyEx(qx::win::HKEY(root), path, 0, qx::win::KEY_READ, &key) != qx::win::ERROR_SUCCESS)
    return false;
  qx::win::RegCloseKey(key);
  return true;
}

// A test with a fresh QX_Registry over the test's own registry.
class RegistryFixture : public UtilsTest {
 protected:
  void SetUp() override {
    UtilsTest::SetUp();
    reg = qx::com::makePtr<QX_Registry>();
  }
  qx::com::Ptr<QX_Registry> reg;
};

}  // namespace qx::utils::test
