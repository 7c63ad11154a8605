// libFuzzer target of "ReservedFiles.cfg", the install folder's extension of the reserved-file
// list. Any file leaves every built-in name reserved and adds only names it holds (lower-cased,
// once each); the combined list's XML reads back to the same names.
#include "native/files/ReservedFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::native;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

ReservedFileList builtIn;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  LoadReservedFiles(builtIn, BuiltInReservedFilesXml(), QString());
  if (builtIn.Names.isEmpty() || builtIn.Patterns.isEmpty()) fail("the built-in list is empty");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/ReservedFiles.cfg");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
      fail("cannot write the file");
  }
  ReservedFileList list;
  LoadReservedFiles(list, BuiltInReservedFilesXml(), path);
  for (const QString& n : builtIn.Names)
    if (!list.Names.contains(n)) fail("a built-in name is no longer reserved:", n);
  for (const QString& p : builtIn.Patterns)
    if (!list.Patterns.contains(p)) fail("a built-in pattern is no longer reserved:", p);
  for (const QStringList* names : {&list.Names, &list.Patterns})
    for (const QString& n : *names) {
      if (n != n.toLower()) fail("a reserved name is not lower-cased:", n);
      if (names->count(n) != 1) fail("a reserved name is listed twice:", n);
    }
  ReservedFileList again;
  LoadReservedFiles(again, list.Xml, QString());
  if (again.Names != list.Names || again.Patterns != list.Patterns) fail("the combined list reads back otherwise:", list.Xml);
  return 0;
}
