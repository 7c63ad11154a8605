// Parse and re-serialise a generated 20 MB document through the XML layer and through
// libxml2 directly, in one run, so that the layer's cost over the library shows. The goal is
// the layer at no less than 0.8 of libxml2's throughput. The libxml2 side takes the library's
// fastest equivalent road: a save context without an encoding (the document is UTF-8 and so
// is the output, so no encoding handler converts it), written to memory through the same kind
// of sink as the layer's, or straight to the file.
#include "platform/xml/Document.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>

namespace {

// Records with attributes, escaped and non-ASCII text, nested elements and a declaration;
// no white space between elements, so both sides keep the same nodes.
const QByteArray& documentBytes() {
  static const QByteArray doc = [] {
    QByteArray d;
    d.reserve(21 * 1024 * 1024);
    d += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><History>";
    for (int i = 0; d.size() < 20 * 1024 * 1024; ++i) {
      d += "<Record RecordNumber=\"" + QByteArray::number(i) + "\" GUID=\"{8E026AE6-EBF5-4A09-9EAE-" +
           QByteArray::number(100000000000LL + i) + "}\" Kind=\"C\">";
      d += "<Column Name=\"Name\" Value=\"Object &amp; n\xc2\xb0" + QByteArray::number(i) + "\"/>";
      d += "<Column Name=\"Description\" Value=\"caf\xc3\xa9 &lt;draft&gt;\">Text with &lt;markup&gt; &amp; more "
           "\xe4\xb8\xad\xe6\x96\x87 in it</Column>";
      d += "<Column Name=\"Version\" Value=\"" + QByteArray::number(i % 17) + "\"/></Record>";
    }
    d += "</History>";
    return d;
  }();
  return doc;
}

QString documentPath() {
  static const QString p = [] {
    const QString path = QDir::tempPath() + QStringLiteral("/bench_xml_%1.xml").arg(QCoreApplication::applicationPid());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(documentBytes());
    return path;
  }();
  return p;
}

void BM_LayerText(benchmark::State& state) {
  const QString text = QString::fromUtf8(documentBytes());
  for (auto _ : state) {
    qx::xml::Document d = qx::xml::Document::create();
    if (!d.loadXML(text)) state.SkipWithError("load failed");
    QString out = d.xml();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * documentBytes().size());
}

int appendToArray(void* context, const char* buffer, int length) {
  static_cast<QByteArray*>(context)->append(buffer, length);
  return length;
}

void BM_Libxml2Text(benchmark::State& state) {
  const QByteArray& bytes = documentBytes();
  for (auto _ : state) {
    xmlDocPtr d = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!d) state.SkipWithError("load failed");
    QByteArray out;
    xmlSaveCtxtPtr save = xmlSaveToIO(appendToArray, nullptr, &out, nullptr, 0);
    if (!save || xmlSaveDoc(save, d) < 0) state.SkipWithError("save failed");
    xmlSaveClose(save);
    benchmark::DoNotOptimize(out);
    xmlFreeDoc(d);
  }
  state.SetBytesProcessed(state.iterations() * documentBytes().size());
}

void BM_LayerFile(benchmark::State& state) {
  const QString in = documentPath();
  const QString out = in + QStringLiteral(".layer");
  for (auto _ : state) {
    qx::xml::Document d = qx::xml::Document::create();
    if (!d.load(in) || !d.save(out)) state.SkipWithError("load or save failed");
  }
  state.SetBytesProcessed(state.iterations() * documentBytes().size());
  QFile::remove(out);
}

void BM_Libxml2File(benchmark::State& state) {
  const QByteArray in = documentPath().toLocal8Bit();
  const QByteArray out = in + ".libxml2";
  for (auto _ : state) {
    xmlDocPtr d = xmlReadFile(in.constData(), nullptr, XML_PARSE_NONET);
    xmlSaveCtxtPtr save = d ? xmlSaveToFilename(out.constData(), nullptr, 0) : nullptr;
    if (!save || xmlSaveDoc(save, d) < 0) state.SkipWithError("load or save failed");
    if (save && xmlSaveClose(save) < 0) state.SkipWithError("save failed");
    xmlFreeDoc(d);
  }
  state.SetBytesProcessed(state.iterations() * documentBytes().size());
  QFile::remove(QString::fromLocal8Bit(out));
}

BENCHMARK(BM_Libxml2Text)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LayerText)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Libxml2File)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LayerFile)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  QFile::remove(documentPath());
  benchmark::Shutdown();
  return 0;
}
