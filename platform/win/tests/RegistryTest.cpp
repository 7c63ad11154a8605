// The file-backed registry: round trips of every value type, the buffer protocol,
// enumeration, deletion, handles, hostile key names, and VB's settings on top.
#include "platform/win/Folders.h"
#include "platform/win/Registry.h"
#include "testsupport/TestEnvironment.h"
#include "platform/win/VbSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

#include <unistd.h>

using namespace qx::win;

namespace {

// Creates (or opens) a key with all access; fails the test on error.
HKEY createKey(HKEY root, const QString& path) {
  HKEY key = 0;
  DWORD disposition = 0;
  EXPECT_EQ(RegCreateKeyEx(root, path, 0, QString(), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key, &disposition),
            ERROR_SUCCESS);
  return key;
}

QStringList subkeyNames(HKEY key) {
  QStringList names;
  QString name;
  for (DWORD i = 0; RegEnumKeyEx(key, i, &name) == ERROR_SUCCESS; ++i) names << name;
  return names;
}

QStringList filesBelow(const QString& dir) {
  QStringList files;
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(dir).relativeFilePath(it.next());
  files.sort();
  return files;
}

}  // namespace

TEST(Registry, EveryValueTypeRoundTrips) {
  const HKEY key = createKey(HKEY_CURRENT_USER, "Software\\Vantorin\\Modelhall");
  const QByteArray binary("\x00\x01\xFE\xFF\x00", 5);
  const struct {
    const char* name;
    DWORD type;
    QByteArray data;
  } cases[] = {
      {"Text", REG_SZ, regStringData(QString::fromUtf8("Grüße"))},
      {"Path", REG_EXPAND_SZ, regStringData("%TEMP%\\x")},
      {"Blob", REG_BINARY, binary},
      {"Count", REG_DWORD, regDwordData(0xDEADBEEF)},
      {"Unterminated", REG_SZ, QByteArray("abc")},  // stored exactly as given
      {"", REG_SZ, regStringData("default value")},
  };
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueEx(key, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Read back through a fresh handle opened by a differently cased path.
  HKEY read = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\vantorin\\MODELHALL", 0, KEY_READ, &read),
            ERROR_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD type = 0;
    QByteArray data;
    ASSERT_EQ(RegQueryValueEx(read, QString(c.name).toUpper(), &type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
  }
  EXPECT_EQ(regDwordFromData(regDwordData(7)), 7u);
  EXPECT_EQ(regStringFromData(regStringData("abc")), "abc");

  // Values enumerate in the order first set, with their types.
  QStringList names;
  QString name;
  DWORD type = 0;
  QByteArray data;
  for (DWORD i = 0; RegEnumValue(read, i, &name, &type, &data) == ERROR_SUCCESS; ++i) names << name;
  EXPECT_EQ(names, QStringList({"Text", "Path", "Blob", "Count", "Unterminated", ""}));
  EXPECT_EQ(RegEnumValue(read, 6, &name, &type, &data), ERROR_NO_MORE_ITEMS);
  RegCloseKey(read);

  // It is all in the user's hive file, below the XDG configuration folder.
  EXPECT_TRUE(QFileInfo::exists(qx::test::testRoot() +
                                "/home/.config/qxmodeler/registry/HKEY_CURRENT_USER.db"));
}

TEST(Registry, QueryFollowsTheWindowsBufferProtocol) {
  const HKEY key = createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin");
  ASSERT_EQ(RegSetValueEx(key, "Name", REG_SZ, regStringData("abcdef")), ERROR_SUCCESS);

  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(key, "name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);  // size query: text and its NUL
  EXPECT_EQ(type, REG_SZ);

  quint8 small[4] = {};
  size = sizeof small;
  type = 0;
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 7u);
  EXPECT_EQ(type, REG_SZ);

  quint8 big[16] = {};
  size = sizeof big;
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, big, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 7u);
  EXPECT_STREQ(reinterpret_cast<char*>(big), "abcdef");

  EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, &type, big, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &type, big, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
  EXPECT_TRUE(QFileInfo::exists(qx::test::testRoot() +
                                "/machine/registry/HKEY_LOCAL_MACHINE.db"));
}

TEST(Registry, KeysEnumerateAndDeleteAsOnWindows) {
  const HKEY app = createKey(HKEY_CURRENT_USER, "Software\\App");
  for (const char* sub : {"beta", "Alpha", "gamma\\deep", "Delta"}) RegCloseKey(createKey(app, sub));
  // Creating an existing key opens it, whatever the case.
  HKEY again = 0;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyEx(app, "ALPHA", 0, QString(), 0, KEY_READ, nullptr, &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(again);

  EXPECT_EQ(subkeyNames(app), QStringList({"Alpha", "beta", "Delta", "gamma"}));

  EXPECT_EQ(RegDeleteKey(app, "gamma"), ERROR_ACCESS_DENIED);  // it has a subkey
  EXPECT_EQ(RegDeleteKey(app, "Nope"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKey(app, "BETA"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(app, "Gamma"), ERROR_SUCCESS);
  EXPECT_EQ(subkeyNames(app), QStringList({"Alpha", "Delta"}));
  HKEY gone = 0;
  EXPECT_EQ(RegOpenKeyEx(app, "gamma\\deep", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);

  // Deleting values.
  ASSERT_EQ(RegSetValueEx(app, "V", REG_DWORD, regDwordData(1)), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(app, "v"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(app, "v"), ERROR_FILE_NOT_FOUND);

  // A tree with an empty subkey name empties the key but keeps it.
  ASSERT_EQ(RegSetValueEx(app, "W", REG_DWORD, regDwordData(1)), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(app, QString()), ERROR_SUCCESS);
  EXPECT_TRUE(subkeyNames(app).isEmpty());
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueEx(app, "W", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  HKEY still = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\App", 0, KEY_READ, &still), ERROR_SUCCESS);
  RegCloseKey(still);
  RegCloseKey(app);
}

TEST(Registry, HandlesAreCheckedNeverTrusted) {
  const HKEY key = createKey(HKEY_CURRENT_USER, "Software\\H");
  HKEY readOnly = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\H", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
  EXPECT_NE(readOnly, key);
  EXPECT_EQ(RegSetValueEx(readOnly, "x", REG_SZ, regStringData("1")), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteTree(readOnly, QString()), ERROR_ACCESS_DENIED);
  HKEY child = 0;
  EXPECT_EQ(RegCreateKeyEx(readOnly, "Child", 0, QString(), 0, KEY_ALL_ACCESS, nullptr, &child,
                           nullptr),
            ERROR_ACCESS_DENIED);

  // A key deleted under an open handle.
  ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\H"), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, "x", REG_SZ, regStringData("1")), ERROR_KEY_DELETED);
  QString name;
  EXPECT_EQ(RegEnumKeyEx(readOnly, 0, &name), ERROR_KEY_DELETED);

  // Closed, unknown and foreign numbers are refused.
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetValueEx(key, "x", REG_SZ, regStringData("1")), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegEnumKeyEx(0x12345678, 0, &name), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyEx(0x80000005, "x", 0, KEY_READ, &child), ERROR_INVALID_HANDLE);
  RegCloseKey(readOnly);
}

TEST(Registry, AMachineHiveTheUserCannotWriteIsReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  RegCloseKey(createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin"));
  const QString dir = QFileInfo(registryHiveFile(HKEY_LOCAL_MACHINE)).absolutePath();
  QFile::setPermissions(registryHiveFile(HKEY_LOCAL_MACHINE), QFileDevice::ReadOwner);
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  HKEY key = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin", 0, KEY_WRITE, &key),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // The most a user gets is read access.
  ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantorin", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueEx(key, "x", REG_SZ, regStringData("1")), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  EXPECT_EQ(RegSetValueEx(HKEY_LOCAL_MACHINE, "x", REG_SZ, regStringData("1")),
            ERROR_ACCESS_DENIED);
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ExeOwner);
}

TEST(Registry, KeyNamesAreDataNotPaths) {
  const QString machine = qx::test::testRoot() + "/machine";
  const QStringList hostile = {"..", "../../escape", "a/b", "/etc/passwd", "x:y", "..\\.."};
  for (const QString& name : hostile) {
    const HKEY k = createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\" + name);
    ASSERT_EQ(RegSetValueEx(k, name, REG_SZ, regStringData(name)), ERROR_SUCCESS);
    RegCloseKey(k);
  }
  // '\' separates keys; everything else, '/' and ".." included, is part of a name.
  HKEY software = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
  EXPECT_EQ(subkeyNames(software),
            QStringList({"..", "../../escape", "/etc/passwd", "a/b", "x:y"}));
  HKEY dotdot = 0;
  ASSERT_EQ(RegOpenKeyEx(software, "..\\..", 0, KEY_READ, &dotdot), ERROR_SUCCESS);
  QByteArray data;
  EXPECT_EQ(RegQueryValueEx(dotdot, "..\\..", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(regStringFromData(data), "..\\..");
  RegCloseKey(dotdot);
  RegCloseKey(software);
  // Nothing but the one hive database (with its log and shared-memory companions) was made.
  EXPECT_EQ(filesBelow(machine), QStringList({"registry", "registry/HKEY_LOCAL_MACHINE.db",
                                              "registry/HKEY_LOCAL_MACHINE.db-shm",
                                              "registry/HKEY_LOCAL_MACHINE.db-wal"}));
}

TEST(Registry, ClassesRootIsTheMachineClassesKey) {
  const HKEY k = createKey(HKEY_CLASSES_ROOT, "QXModeler.Application\\Clsid");
  ASSERT_EQ(RegSetValueEx(k, "", REG_SZ, regStringData("{1234}")), ERROR_SUCCESS);
  RegCloseKey(k);
  HKEY m = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\qxmodeler.application\\CLSID", 0,
                         KEY_READ, &m),
            ERROR_SUCCESS);
  QByteArray data;
  EXPECT_EQ(RegQueryValueEx(m, QString(), nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(regStringFromData(data), "{1234}");
  RegCloseKey(m);
}

// Run by Registry.AnotherProcessesChangeIsSeen in a child process of this test program: sets
// Software\Shared\<name> to the number given.
TEST(RegistryWorker, DISABLED_SetValue) {
  qputenv("XDG_CONFIG_HOME", qgetenv("QXWIN_REG_CONFIG"));  // the parent's user hive
  HKEY k = 0;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Shared", &k), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, qEnvironmentVariable("QXWIN_REG_NAME"), REG_DWORD,
                          regDwordData(qEnvironmentVariable("QXWIN_REG_VALUE").toUInt())),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

namespace {
void setInAnotherProcess(const QString& name, quint32 value) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QXWIN_REG_NAME", name);
  env.insert("QXWIN_REG_VALUE", QString::number(value));
  env.insert("QXWIN_REG_CONFIG", qEnvironmentVariable("XDG_CONFIG_HOME"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(QCoreApplication::applicationFilePath(),
          {"--gtest_filter=RegistryWorker.DISABLED_SetValue", "--gtest_also_run_disabled_tests"});
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0);
}
}  // namespace

TEST(Registry, AnotherProcessesChangeIsSeen) {
  const HKEY k = createKey(HKEY_CURRENT_USER, "Software\\Shared");
  ASSERT_EQ(RegSetValueEx(k, "N", REG_DWORD, regDwordData(1)), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, "A", REG_DWORD, regDwordData(1)), ERROR_SUCCESS);
  QString name;
  ASSERT_EQ(RegEnumValue(k, 0, &name, nullptr, nullptr), ERROR_SUCCESS);  // the list is read once
  // The other process changes N and adds a value while our handle stays open.
  setInAnotherProcess("N", 2);
  setInAnotherProcess("Z", 3);
  QByteArray data;
  ASSERT_EQ(RegQueryValueEx(k, "N", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(regDwordFromData(data), 2u);
  QStringList names;
  for (DWORD i = 0; RegEnumValue(k, i, &name, nullptr, nullptr) == ERROR_SUCCESS; ++i) names << name;
  EXPECT_EQ(names, QStringList({"N", "A", "Z"}));
  // And our next write keeps theirs.
  ASSERT_EQ(RegSetValueEx(k, "M", REG_DWORD, regDwordData(4)), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValueEx(k, "Z", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(regDwordFromData(data), 3u);
  RegCloseKey(k);
}

// The hives stay open to the end of a process, so SQLite's checkpoint at the last close never
// comes: a process that wrote empties the write-ahead log into the hive as it ends, and the
// next process reads the file alone.
TEST(Registry, AWritersLogIsEmptiedIntoTheHiveAsItEnds) {
  setInAnotherProcess("Logged", 7);
  const QFileInfo log(registryHiveFile(HKEY_CURRENT_USER) + "-wal");
  EXPECT_EQ(log.exists() ? log.size() : 0, 0);
  const HKEY k = createKey(HKEY_CURRENT_USER, "Software\\Shared");
  QByteArray data;
  ASSERT_EQ(RegQueryValueEx(k, "Logged", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(regDwordFromData(data), 7u);
  RegCloseKey(k);
}

// A hive kept as JSON by an earlier version is taken over into the database; the JSON file
// stays as it was.
TEST(Registry, AnOlderJsonHiveIsTakenOver) {
  const QString hive = registryHiveFile(HKEY_CURRENT_USER);
  const QString json = QFileInfo(hive).absolutePath() + "/HKEY_CURRENT_USER.json";
  const QByteArray old =
      R"({"qxmodelerRegistry": 1, "root": {"name": "", "keys": [{"name": "Software", "keys": [)"
      R"({"name": "Old", "values": [{"name": "Text", "type": 1, "text": "kept"},)"
      R"({"name": "Count", "type": 4, "dword": 7}]}]}]}})";
  qx::test::writeTextFile(json, old);
  HKEY k = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\old", 0, KEY_READ, &k), ERROR_SUCCESS);
  QByteArray data;
  ASSERT_EQ(RegQueryValueEx(k, "Text", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(regStringFromData(data), "kept");
  ASSERT_EQ(RegQueryValueEx(k, "Count", nullptr, &data), ERROR_SUCCESS);
  EXPECT_EQ(regDwordFromData(data), 7u);
  RegCloseKey(k);
  EXPECT_TRUE(QFileInfo::exists(hive));
  QFile f(json);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
}

TEST(Registry, ACorruptHiveIsReportedAndKept) {
  const QString hive = registryHiveFile(HKEY_LOCAL_MACHINE);
  qx::test::writeTextFile(hive, "{ this is not a hive");
  HKEY k = 0;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &k), ERROR_BADDB);
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, QString(), 0, KEY_ALL_ACCESS,
                           nullptr, &k, nullptr),
            ERROR_BADDB);
  EXPECT_EQ(RegSetValueEx(HKEY_LOCAL_MACHINE, "x", REG_SZ, regStringData("1")), ERROR_BADDB);
  QFile f(hive);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "{ this is not a hive");
}

// A hive whose keys table gives the root a row of its own makes the root its own child: a walk
// down from it, or a delete of its tree, would never end. Such a file is refused as damaged and
// left as it is.
TEST(Registry, AHiveWhoseRootIsItsOwnChildIsRefused) {
  HKEY k = createKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor");
  RegCloseKey(k);
  const QString hive = registryHiveFile(HKEY_LOCAL_MACHINE);
  // Another program's hand on the file: the change is made in a copy put in its place, so that
  // the registry opens it afresh.
  const QString copy = hive + QStringLiteral(".copy");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(hive).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(QFile::copy(hive, copy));
    ASSERT_EQ(sqlite3_open(QFile::encodeName(copy).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; INSERT INTO keys(id, parent, name, folded) VALUES(0, 0, 'Self', 'self')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  for (const char* suffix : {"-wal", "-shm"}) QFile::remove(hive + QLatin1String(suffix));
  ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(hive).constData()), 0);
  QFile before(hive);
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray bytes = before.readAll();
  before.close();
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Self", 0, KEY_READ, &k), ERROR_BADDB);
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, "Self"), ERROR_BADDB);
  QFile after(hive);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), bytes);
}

TEST(VbSettings, SaveGetListAndDelete) {
  EXPECT_EQ(GetSetting("Modelhall", "Usage", "OptIn", "none"), "none");
  EXPECT_FALSE(GetAllSettings("Modelhall", "Usage").has_value());
  ASSERT_EQ(SaveSetting("Modelhall", "Usage", "OptIn", "Y"), ERROR_SUCCESS);
  ASSERT_EQ(SaveSetting("Modelhall", "Usage", "LastSent", "2024-01-01"), ERROR_SUCCESS);
  ASSERT_EQ(SaveSetting("Modelhall", "Tools", "Count", "3"), ERROR_SUCCESS);
  EXPECT_EQ(GetSetting("modelhall", "USAGE", "optin"), "Y");

  // Stored where VB keeps them.
  HKEY k = 0;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER,
                         "Software\\VB and VBA Program Settings\\Modelhall\\Usage", 0, KEY_READ, &k),
            ERROR_SUCCESS);
  DWORD type = 0;
  QByteArray data;
  EXPECT_EQ(RegQueryValueEx(k, "OptIn", &type, &data), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  RegCloseKey(k);

  const auto all = GetAllSettings("Modelhall", "Usage");
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(*all, (QList<QPair<QString, QString>>{{"OptIn", "Y"}, {"LastSent", "2024-01-01"}}));

  EXPECT_EQ(DeleteSetting("Modelhall", "Usage", "OptIn"), ERROR_SUCCESS);
  EXPECT_EQ(DeleteSetting("Modelhall", "Usage", "OptIn"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetSetting("Modelhall", "Usage", "OptIn", "gone"), "gone");
  EXPECT_EQ(DeleteSetting("Modelhall", "Usage"), ERROR_SUCCESS);
  EXPECT_FALSE(GetAllSettings("Modelhall", "Usage").has_value());
  EXPECT_EQ(GetSetting("Modelhall", "Tools", "Count"), "3");
  EXPECT_EQ(DeleteSetting("Modelhall"), ERROR_SUCCESS);
  EXPECT_EQ(GetSetting("Modelhall", "Tools", "Count", "gone"), "gone");
  EXPECT_EQ(DeleteSetting("Modelhall"), ERROR_FILE_NOT_FOUND);
}

// Windows' limits: key names of at most 255 characters, keys at most 256 levels deep; a path
// beyond them is refused whole, nothing of it is created.
TEST(Registry, KeyNamesAndDepthKeepWithinTheLimits) {
  HKEY key = 0;
  const QString longest(kMaxKeyNameLength, QLatin1Char('n'));
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\" + longest, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  const QString tooLong(kMaxKeyNameLength + 1, QLatin1Char('n'));
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Fresh\\" + tooLong, &key), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Fresh", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCheckKeyPath(HKEY_CURRENT_USER, tooLong), ERROR_INVALID_PARAMETER);

  QStringList levels;
  for (int i = 0; i < kMaxKeyDepth; ++i) levels << QStringLiteral("L%1").arg(i);
  EXPECT_EQ(RegCreateKey(HKEY_CURRENT_USER, levels.join(u'\\'), &key), ERROR_SUCCESS);
  // One level more, also from a handle deep down, is refused.
  HKEY deep = 0;
  EXPECT_EQ(RegCreateKey(key, "one more", &deep), ERROR_INVALID_PARAMETER);
  RegCloseKey(key);
  // HKEY_CLASSES_ROOT lies two levels down in HKEY_LOCAL_MACHINE.
  EXPECT_EQ(RegCheckKeyPath(HKEY_CLASSES_ROOT, levels.mid(2).join(u'\\')), ERROR_SUCCESS);
  EXPECT_EQ(RegCheckKeyPath(HKEY_CLASSES_ROOT, levels.mid(1).join(u'\\')), ERROR_INVALID_PARAMETER);
}
