// libFuzzer target of the file encryptor's opening of files (DecryptFile) under the key of a
// repository. Any file either opens (Result non-zero) or is refused with a message and an
// empty target; a file made by EncryptFile from any bytes opens to those bytes, and a file made
// so and then changed in any byte does not open.
#include "platform/engine/components/FileEncryptor.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/Object.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::engine;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

QTemporaryDir* folder = nullptr;
// Kept to the process's end: its connection must not close after the SQL driver's globals.
qx::com::Ptr<FileEncryptor>* encryptor = nullptr;

QString path(const char* name) { return folder->path() + u'/' + QLatin1String(name); }

void writeFile(const QString& p, const QByteArray& bytes) {
  QFile f(p);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("cannot write", p);
}

QByteArray readFile(const QString& p) {
  QFile f(p);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens the file; checks the promise of a refusal. True when it opened.
bool decrypt(const QString& source, QByteArray* opened) {
  QString message;
  qint32 result = 0;
  writeFile(path("out.txt"), "left from before");
  (*encryptor)->DecryptFile(source, path("out.txt"), QString(), message, result);
  *opened = readFile(path("out.txt"));
  if (result == 0) {
    if (message.isEmpty()) fail("a file refused without a message");
    if (!opened->isEmpty()) fail("a refused file leaves a target");
  }
  return result != 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  folder = new QTemporaryDir;
  QFile(path("repo.db")).open(QIODevice::WriteOnly);  // an empty file is a new database
  const auto connection = qx::ado::Connection::open(QStringLiteral("Provider=SQLite;Data Source=") + path("repo.db"));
  connection->execute(QStringLiteral("CREATE TABLE QXProperties (Name TEXT PRIMARY KEY, Value TEXT)"));
  encryptor = new qx::com::Ptr<FileEncryptor>(qx::com::makePtr<FileEncryptor>());
  (*encryptor)->setConnection(QVariant::fromValue(qx::com::ObjectRef(connection)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QByteArray opened;
  writeFile(path("in.bin"), bytes);
  decrypt(path("in.bin"), &opened);

  // The input as a plain file: encrypted, it opens to itself.
  QString message;
  qint32 result = 0;
  (*encryptor)->EncryptFile(path("in.bin"), path("sealed.bin"), QString(), message, result);
  if (FileEncryptor::isEncrypted(bytes)) return 0;  // encrypted already: refused, rightly
  if (result == 0) fail("a plain file cannot be encrypted:", message);
  if (!decrypt(path("sealed.bin"), &opened) || opened != bytes) fail("an encrypted file does not open to itself");
  // Any one byte changed: it no longer opens.
  QByteArray sealed = readFile(path("sealed.bin"));
  if (size > 0 && sealed.size() > 8) {
    const qsizetype at = 8 + qsizetype(data[0]) * 7919 % (sealed.size() - 8);
    sealed[at] = char(sealed[at] ^ (1 << (data[size - 1] % 8)));
    writeFile(path("changed.bin"), sealed);
    if (decrypt(path("changed.bin"), &opened)) fail("a changed encrypted file still opens");
  }
  return 0;
}
