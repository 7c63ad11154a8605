// libFuzzer target of the registry hive databases (one SQLite file per hive). The first byte
// chooses the form of the input: the hive file's bytes as they are, or SQL run on a sound hive
// before it is used (rows, tables, triggers and views of a hostile file that is still a
// database). Then the hive is walked, read and written through the registry calls.
// Promises: every call answers with one of the registry's codes; the walk ends; a file that
// is not a hive database is answered ERROR_BADDB and never written.
#include "platform/win/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::win;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

QString hiveFile;
QByteArray soundHive;  // the bytes of a hive made through the registry calls

LSTATUS known(LSTATUS st) {
  switch (st) {
    case ERROR_SUCCESS: case ERROR_FILE_NOT_FOUND: case ERROR_ACCESS_DENIED: case ERROR_MORE_DATA:
    case ERROR_NO_MORE_ITEMS: case ERROR_CANTREAD: case ERROR_CANTWRITE: case ERROR_KEY_DELETED: case ERROR_BADDB:
      return st;
    default:
      fail("a registry call answers with an unknown code:", QString::number(st));
  }
  return st;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the hive file (a new file, so the registry opens it afresh).
void placeHive(const QByteArray& bytes) {
  const QString temp = hiveFile + QStringLiteral(".fuzz");
  {
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("cannot write the hive");
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) QFile::remove(hiveFile + QLatin1String(suffix));
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(hiveFile).constData()) != 0) fail("cannot place the hive");
}

int walked = 0;

void walk(HKEY key, int depth) {
  if (depth > 64 || ++walked > 2000) return;
  for (DWORD i = 0;; ++i) {
    QString name;
    DWORD type = 0;
    QByteArray data;
    if (known(RegEnumValue(key, i, &name, &type, &data)) != ERROR_SUCCESS) break;
    known(RegQueryValueEx(key, name, &type, &data));
    if (i > 100000) fail("a value enumeration does not end");
  }
  for (DWORD i = 0;; ++i) {
    QString name;
    if (known(RegEnumKeyEx(key, i, &name)) != ERROR_SUCCESS) break;
    HKEY sub = 0;
    if (known(RegOpenKeyEx(key, name, 0, KEY_READ, &sub)) == ERROR_SUCCESS) {
      walk(sub, depth + 1);
      RegCloseKey(sub);
    }
    if (i > 100000) fail("a key enumeration does not end");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  static QTemporaryDir machine;
  qputenv("QX_MACHINE_ROOT", QFile::encodeName(machine.path()));
  hiveFile = registryHiveFile(HKEY_LOCAL_MACHINE);
  HKEY key = 0;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Vendor\\Product"), 0, QString(), 0, KEY_ALL_ACCESS,
                     nullptr, &key, nullptr) != ERROR_SUCCESS)
    fail("cannot make a hive");
  RegSetValueEx(key, QStringLiteral("Text"), REG_SZ, regStringData(QStringLiteral("value")));
  RegSetValueEx(key, QStringLiteral("Count"), REG_DWORD, regDwordData(7));
  RegCloseKey(key);
  // The hive file with its log folded in, as a sound starting point.
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(hiveFile).constData(), &db);
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  soundHive = readFile(hiveFile);
  if (soundHive.isEmpty()) fail("the sound hive is empty");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QByteArray placed = rest;
  if (data[0] & 1) {
    // SQL on a sound hive: what a hostile file that is still a database may hold.
    const QString work = hiveFile + QStringLiteral(".sql");
    {
      QFile f(work);
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(soundHive) != soundHive.size()) fail("cannot write");
    }
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(work).constData(), &db);
    static int steps = 0;
    steps = 0;
    sqlite3_progress_handler(db, 1000, [](void* count) { return ++*static_cast<int*>(count) > 1000 ? 1 : 0; }, &steps);
    sqlite3_exec(db, rest.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    placed = readFile(work);
    QFile::remove(work);
  }
  placeHive(placed);
  walked = 0;
  walk(HKEY_LOCAL_MACHINE, 0);
  HKEY key = 0;
  const LSTATUS created = known(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Fuzz"), 0, QString(), 0,
                                               KEY_ALL_ACCESS, nullptr, &key, nullptr));
  if (created == ERROR_SUCCESS) {
    known(RegSetValueEx(key, QStringLiteral("Probe"), REG_SZ, regStringData(QStringLiteral("written"))));
    known(RegDeleteValue(key, QStringLiteral("Probe")));
    RegCloseKey(key);
  }
  const LSTATUS deleted = known(RegDeleteTree(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Vendor")));
  // Refused as no hive database by both writes: the file is as it was placed.
  if (created == ERROR_BADDB && deleted == ERROR_BADDB && readFile(hiveFile) != placed)
    fail("a file that is no hive database was written");
  return 0;
}
