// Parse and re-serialise a generated 20 MB document through the XML layer and through
// libxml2 directly, in one run, so that the layer's cost over the library shows. The goal is
// the layer at no less than 0.8 of libxml2's throughput. The libxml2 side takes the library's
// fastest equivalent road: a save context without an encoding (the document is UTF-8 and so
// is the output, so no encoding handler converts it), written to memory through the same kind
// of sink as the layer's, or to the file as durably as the layer saves (a new file, synced,
// renamed over the old one). The layer's text is a string (UTF-16), so the library's text
// becomes one too: the library reads the UTF-8 bytes as they are (the layer encodes its string
// as it parses), and its output is decoded into a string, as every caller that wants the text
// must do; without that the library would skip writing twice the bytes the layer must write.
#include "bench/BenchSmoke.h"
#include "platform/xml/Document.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Records with attributes, escaped and non-ASCII text, nested elements and a declaration;
// no white space between elements, so both sides keep the same nodes.
const QByteArray& documentBytes() {
  static const QByteArray doc = [] {
    const qsizetype size = qsizetype(qx::bench::scaled(20, 1)) * 1024 * 1024;
    QByteArray d;
    d.reserve(size + 1024 * 1024);
    d += "<?xml version=\"1.0\" encoding=\"UTF-8\"?><History>";
    for (int i = 0; d.size() < size; ++i) {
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
    QString text = QString::fromUtf8(out);
    benchmark::DoNotOptimize(text);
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

// The library's file road, saving as durably as the layer does: into a new file beside the
// target, synced to disk, then renamed over the target.
void BM_Libxml2File(benchmark::State& state) {
  const QByteArray in = documentPath().toLocal8Bit();
  const QByteArray out = in + ".libxml2";
  const QByteArray temporary = out + ".new";
  for (auto _ : state) {
    xmlDocPtr d = xmlReadFile(in.constData(), nullptr, XML_PARSE_NONET);
    const int fd = d ? ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : -1;
    xmlSaveCtxtPtr save = fd >= 0 ? xmlSaveToFd(fd, nullptr, 0) : nullptr;
    if (!save || xmlSaveDoc(save, d) < 0) state.SkipWithError("load or save failed");
    if (save && xmlSaveClose(save) < 0) state.SkipWithError("save failed");
    if (fd >= 0 && (::fdatasync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.constData(), out.constData()) != 0))
      state.SkipWithError("the file could not be replaced");
    xmlFreeDoc(d);
  }
  state.SetBytesProcessed(state.iterations() * documentBytes().size());
  QFile::remove(QString::fromLocal8Bit(out));
}

std::map<std::string, double>& milliseconds() {
  static std::map<std::string, double> m;
  return m;
}

class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) milliseconds()[r.run_name.function_name] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

BENCHMARK(BM_Libxml2Text)->Unit(benchmark::kMillisecond)->MinTime(qx::bench::minTime(3));
BENCHMARK(BM_LayerText)->Unit(benchmark::kMillisecond)->MinTime(qx::bench::minTime(3));
BENCHMARK(BM_Libxml2File)->Unit(benchmark::kMillisecond)->MinTime(qx::bench::minTime(3));
BENCHMARK(BM_LayerFile)->Unit(benchmark::kMillisecond)->MinTime(qx::bench::minTime(3));

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Recorder reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  QFile::remove(documentPath());
  benchmark::Shutdown();
  // Throughput of the layer over the library's: the library's time over the layer's.
  const auto& m = milliseconds();
  for (const auto& [road, layer, library] : {std::tuple{"text", "BM_LayerText", "BM_Libxml2Text"},
                                             std::tuple{"file", "BM_LayerFile", "BM_Libxml2File"}})
    if (m.count(layer) && m.count(library))
      std::printf("parse and save from %s: layer / libxml2 throughput = %.2f (goal >= 0.80)\n", road,
                  m.at(library) / m.at(layer));
  return 0;
}
