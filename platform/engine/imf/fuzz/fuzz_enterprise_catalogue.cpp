// libFuzzer target of the enterprise-manager catalogue file. Any file either is refused with a
// reason, or gives servers each with a name; no connection read keeps a password item; what is
// read, saved and read again is the same catalogue.
#include "platform/engine/imf/EnterpriseCatalogue.h"

#include "platform/ado/ConnectString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::engine;

namespace {

// Reports a broken promise on stderr and aborts; the abort is what libFuzzer takes as a crash, so
// the input that led here is kept.
void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

bool same(const CatalogueServer& a, const CatalogueServer& b) {
  // The number of documents is compared here, before the loop below uses one index for both lists.
  if (a.name != b.name || a.kind != b.kind || a.auditId != b.auditId || a.logins != b.logins ||
      a.encyclopedias != b.encyclopedias || a.documents.size() != b.documents.size())
    return false;
  for (qsizetype i = 0; i < a.documents.size(); ++i)
    if (a.documents[i].user != b.documents[i].user || a.documents[i].encyclopedia != b.documents[i].encyclopedia ||
        a.documents[i].text != b.documents[i].text)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Static, so that the one application object lives through all inputs rather than ending with
  // this call.
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One folder serves the whole run; each input overwrites the same file in it.
  static QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/catalogue/enterprise-catalogue.xml");
  QDir().mkpath(folder.path() + QStringLiteral("/catalogue"));
  {
    // The inner block closes the file before the reader opens it, so no bytes are left waiting in
    // the write buffer.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
      fail("cannot write the catalogue");
  }
  QString why;
  const auto read = readEnterpriseCatalogue(path, &why);
  if (!read) {
    if (why.isEmpty()) fail("a catalogue refused without a reason");
    return 0;
  }
  for (const CatalogueServer& s : read->servers) {
    if (s.name.isEmpty()) fail("a server without a name");
    // Taking the password out must change nothing: a connection that comes back different still
    // held one.
    for (const auto& [name, connection] : s.encyclopedias)
      if (qx::ado::ConnectString::withoutPassword(connection) != connection) fail("a connection keeps a password:", connection);
  }
  if (!read->save(&why)) fail("a catalogue read cannot be saved:", why);
  // The second read uses the same path, so it sees what save has just written over the input.
  const auto again = readEnterpriseCatalogue(path, &why);
  if (!again) fail("a saved catalogue cannot be read:", why);
  if (again->servers.size() != read->servers.size()) fail("a saved catalogue reads back otherwise");
  // Servers are compared by position, so a save that changes their order fails too.
  for (qsizetype i = 0; i < read->servers.size(); ++i)
    if (!same(read->servers[i], again->servers[i])) fail("a saved server reads back otherwise:", read->servers[i].name);
  return 0;
}
