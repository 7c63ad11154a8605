#pragma once
// Shared fixture of the native library's tests: a fresh library state per test, the install
// folder moved into the test's temporary tree, the utilities library registered (the folders
// come from its QX_File_Utils), and helpers for the folders, files and registry switches the
// settings store reads.
#include "native/files/FolderService.h"
#include "native/settings/LibraryState.h"
#include "native/testsupport/UtilitiesLibraries.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "testsupport/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace qx::native::test {

inline QString installFolder() { return qx::test::testRoot() + "/install/"; }
inline QString localProduct() { return GetSpecialFolderPath(QXSF_QXLocalAppData); }
inline QString commonProduct() { return GetSpecialFolderPath(QXSF_QXCommonAppData); }
inline QString windowsFolder() { return GetSpecialFolderPath(QXSF_Windows); }

inline void writeFile(const QString& path, const QByteArray& content) {
  qx::test::writeTextFile(path, content);
}

inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 32-bit switch under the product's per-user key.
inline void setSwitch(const char* name, quint32 value) {
  qx::win::HKEY key = 0;
  ASSERT_EQ(qx::win::RegCreateKeyEx(qx::win::HKEY_CURRENT_USER, "Software\\Vantorin\\Modelhall", 0,
                                    QString(), 0, qx::win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
            qx::win::ERROR_SUCCESS);
  ASSERT_EQ(qx::win::RegSetValueEx(key, name, qx::win::REG_DWORD, qx::win::regDwordData(value)),
            qx::win::ERROR_SUCCESS);
  qx::win::RegCloseKey(key);
}

// A text value, creating the key.
inline void setText(qx::win::HKEY root, const QString& subKey, const QString& name,
                    const QString& value) {
  qx::win::HKEY key = 0;
  ASSERT_EQ(qx::win::RegCreateKeyEx(root, subKey, 0, QString(), 0, qx::win::KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr),
            qx::win::ERROR_SUCCESS);
  ASSERT_EQ(qx::win::RegSetValueEx(key, name, qx::win::REG_SZ, qx::win::regStringData(value)),
            qx::win::ERROR_SUCCESS);
  qx::win::RegCloseKey(key);
}

class NativeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unloadLibraryState();
    QDir().mkpath(installFolder());
    setInstallFolderOverride(installFolder());
    registerUtilitiesLibraries(installFolder());
    qx::win::MessageBoxService::reset();
  }
  void TearDown() override {
    unloadLibraryState();
    setInstallFolderOverride(QString());
  }
};

}  // namespace qx::native::test
