// libFuzzer target of the INI reader: any bytes read as a document that writes back byte for
// byte (a last line gets its line end), whose every key reads back, and where a value set reads
// back as set.
#include "platform/win/IniDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using qx::win::IniDocument;

namespace {
void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  IniDocument doc = IniDocument::parse(bytes);
  // Every line keeps its bytes; a last line without a line end gets one.
  const QByteArray written = doc.toBytes();
  const bool same = written == bytes || (!bytes.isEmpty() && !bytes.endsWith('\n') &&
                                         (written == bytes + '\n' || written == bytes + "\r\n"));
  if (!same) {
    std::fprintf(stderr, "read:    %s\nwritten: %s\n", bytes.toHex(' ').constData(), written.toHex(' ').constData());
    fail("an unedited document does not write back its bytes");
  }
  const QStringList sections = doc.sectionNames();
  for (const QString& section : sections) {
    if (!doc.hasSection(section)) fail("a listed section is not found");
    for (const QString& key : doc.keyNames(section))
      if (!doc.value(section, key)) fail("a listed key has no value");
    (void)doc.sectionEntries(section);
  }
  // An edit of the first section (or a new one) reads back after a write and a new read.
  const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.first();
  if (IniDocument::isWritableKey(QStringLiteral("FuzzKey")) && !section.trimmed().isEmpty()) {
    doc.setValue(section, QStringLiteral("FuzzKey"), QStringLiteral("value"));
    const IniDocument again = IniDocument::parse(doc.toBytes());
    if (again.value(section, QStringLiteral("FuzzKey")) != QStringLiteral("value"))
      fail("a value set does not read back");
  }
  return 0;
}
