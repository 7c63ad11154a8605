// libFuzzer target of the IMF engine's readers of outside files: the CSV load of definitions
// (QXLoadCSVFormat) on a copy of the sample encyclopedia, and the decompression of one file
// into another (QXDecompressOneFile). The first byte chooses the reader and its options.
// Promises: a CSV load is one change, all records or none: a refused file leaves the count of
// definitions as it was, a loaded one adds no more definitions than it has records; CSV text
// written from fields reads back as those fields. A decompression that succeeds writes what
// the compressed form holds; one that fails writes no output; whatever is compressed
// decompresses to itself.
#include "platform/engine/CsvReader.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ImfEngine.h"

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
QList<qint32> definitionTypes;

void openFresh() {
  static int count = 0;
  const QString file = folder->path() + QStringLiteral("/Fuzz%1.qxe").arg(++count);
  if (!QFile::copy(sampleEncyclopediaPath(), file)) fail("the sample encyclopedia cannot be copied");
  QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  Error err;
  auto ency = Encyclopedia::open(file, {}, &err);
  if (!ency || !EngineState::instance().adoptEncyclopedia(std::move(ency), &err)) fail("open:", err.message);
  if (count > 1) QFile::remove(folder->path() + QStringLiteral("/Fuzz%1.qxe").arg(count - 1));
  definitionTypes.clear();
  for (const MetaType* t : EngineState::instance().encyclopedia()->metamodel().types(kDefinitionClass))
    definitionTypes << t->number;
  if (definitionTypes.isEmpty()) fail("the sample has no definition types");
}

qint32 definitionCount() {
  QList<ItemRecord> all;
  EngineState::instance().encyclopedia()->store().readAll(ItemFilter{kDefinitionClass, 0, QString(), 0}, &all);
  return qint32(all.size());
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("cannot write", path);
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString csvField(const QString& field) {
  if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r')) return field;
  QString quoted = field;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

void csvRoundTrip(const QString& text) {
  // Records split at line feeds, fields at tabs; each written as CSV.
  QList<QStringList> written;
  QString csv;
  for (const QString& line : text.split(u'\n')) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() == 1 && fields[0].isEmpty()) continue;  // an empty line is no record
    written << fields;
    QStringList out;
    for (const QString& f : fields) out << csvField(f);
    csv += out.join(u',') + QStringLiteral("\r\n");
  }
  QList<QStringList> read;
  QString why;
  if (!readCsv(csv, &read, &why)) fail("written CSV is refused:", why);
  if (read != written) fail("written CSV reads back otherwise:", csv);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  folder = new QTemporaryDir;
  openFresh();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto imf = qx::com::makePtr<ImfEngine>();
  static int loaded = 0;
  if (size < 1) return 0;
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QString in = folder->path() + QStringLiteral("/in.bin"), out = folder->path() + QStringLiteral("/out.bin");
  switch (data[0] % 4) {
    case 0: {  // the CSV load, into a type chosen by the first byte
      writeFile(in, rest);
      const qint32 type = definitionTypes.at((data[0] >> 2) % definitionTypes.size());
      const qint32 replace = (data[0] >> 6) & 1;
      const qint32 before = definitionCount();
      const qint32 rc = imf->QXLoadCSVFormat(in, kDefinitionClass, type, replace, (data[0] >> 7) != 0, false);
      const qint32 after = definitionCount();
      if (rc != IME_OK && after != before) fail("a refused CSV load changed the definitions");
      if (rc == IME_OK) {
        QList<QStringList> records;
        QString why;
        if (!readCsv(csvFileText(rest), &records, &why)) fail("a CSV load succeeded on text the reader refuses:", why);
        if (after < before || after - before > records.size()) fail("a CSV load made more definitions than records");
        if (after != before && ++loaded % 50 == 0) openFresh();
      }
      break;
    }
    case 1: {  // decompression
      writeFile(in, rest);
      QFile::remove(out);
      const qint32 rc = imf->QXDecompressOneFile(in, out);
      if (rc == IME_OK) {
        const QByteArray expected = rest == QByteArray(4, '\0') ? QByteArray() : qUncompress(rest);
        if (readFile(out) != expected) fail("a decompression wrote something else than the compressed form holds");
      } else if (QFile::exists(out)) {
        fail("a failed decompression wrote an output");
      }
      break;
    }
    case 2: {  // compression and back
      writeFile(in, rest);
      const QString back = folder->path() + QStringLiteral("/back.bin");
      if (imf->QXCompressOneFile(in, out) != IME_OK) fail("a file cannot be compressed");
      if (imf->QXDecompressOneFile(out, back) != IME_OK) fail("a compressed file cannot be decompressed");
      if (readFile(back) != rest) fail("a file does not decompress to itself");
      break;
    }
    default:
      csvRoundTrip(QString::fromUtf8(rest));
      break;
  }
  return 0;
}
