// platform/engine/components: the BPMN export of one business-process diagram of 2,000 tasks and
// 2,500 sequence flows (the conversion from classes XML), against writing the same elements
// (tasks with their incoming and outgoing flows, flows, shapes and edges) with QXmlStreamWriter
// alone from data already in memory. Goal: at most twice as long. One run each. The written
// file is held to the structural check once, outside the measured runs.
#include "bench/BenchRatioRecorder.h"
#include "bench/BenchSmoke.h"
#include "platform/engine/components/BpmnInterchange.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QString>
#include <QXmlStreamWriter>

#include <vector>

namespace {

// Both ends are task indexes counted from 0, not the ids in the XML, which are the index plus 10.
struct Flow {
  int from, to;
};

// The input both benchmarks share: the flow list, and the classes XML that holds the same tasks
// and flows. The stream writer reads the numbers, the export reads the text, so a change to ids,
// names or positions here has to be made in BM_StreamWriterAlone too.
struct Data {
  int nodes = qx::bench::scaled(2000, 20);
  std::vector<Flow> flows;
  QString classes;

  Data() {
    const int count = qx::bench::scaled(2500, 25);
    for (int i = 0; i < count; ++i) {
      // Sources wrap round: with 2,000 tasks and 2,500 flows, tasks 0 to 499 have two outgoing
      // flows and the others one.
      const int from = i % nodes;
      // Spreads the targets: flow 300 goes to 2101 % 2000 = 101. Flow 2000 joins tasks 0 and 1
      // just as flow 0 does, but under its own id.
      int to = (i * 7 + 1) % nodes;
      // Keeps a flow from ending at its own task. With an even number of tasks the formula never
      // gives one, since 6 * i + 1 is odd; the step matters if the count is made odd.
      if (to == from) to = (to + 1) % nodes;
      flows.push_back({from, to});
    }
    QXmlStreamWriter w(&classes);
    w.writeStartElement(QStringLiteral("Classes"));
    w.writeStartElement(QStringLiteral("Class"));
    w.writeStartElement(QStringLiteral("QXExport"));
    w.writeStartElement(QStringLiteral("QXItem"));
    w.writeAttribute(QStringLiteral("DDID"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("Class"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("Type"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("Name"), QStringLiteral("Large"));
    for (int i = 0; i < nodes; ++i) {
      w.writeEmptyElement(QStringLiteral("QXSymbol"));
      w.writeAttribute(QStringLiteral("DDID"), QString::number(10 + i));
      w.writeAttribute(QStringLiteral("Type"), QStringLiteral("23"));
      w.writeAttribute(QStringLiteral("Name"), QStringLiteral("Task %1").arg(i));
      w.writeAttribute(QStringLiteral("Definition"), QStringLiteral("0"));
      // Fifty tasks to a row, 160 apart across and 120 down: task 51 lies at X 160, Y 120.
      w.writeAttribute(QStringLiteral("X"), QString::number((i % 50) * 160));
      w.writeAttribute(QStringLiteral("Y"), QString::number((i / 50) * 120));
      w.writeAttribute(QStringLiteral("Width"), QStringLiteral("120"));
      w.writeAttribute(QStringLiteral("Height"), QStringLiteral("80"));
    }
    for (size_t i = 0; i < flows.size(); ++i) {
      w.writeEmptyElement(QStringLiteral("QXSymbol"));
      // Flow ids start far above the task ids, which run from 10 to 2009 for 2,000 tasks, so the
      // two ranges do not meet.
      w.writeAttribute(QStringLiteral("DDID"), QString::number(100000 + int(i)));
      w.writeAttribute(QStringLiteral("Type"), QStringLiteral("35"));
      w.writeAttribute(QStringLiteral("Name"), QString());
      w.writeAttribute(QStringLiteral("Definition"), QStringLiteral("0"));
      w.writeAttribute(QStringLiteral("From"), QString::number(10 + flows[i].from));
      w.writeAttribute(QStringLiteral("To"), QString::number(10 + flows[i].to));
    }
    // Also closes the four elements still open, from QXItem out to Classes.
    w.writeEndDocument();
  }
};

// Built on the first call, which both benchmarks make ahead of their timed loop.
Data& data() {
  static Data d;
  return d;
}

void BM_BpmnExport(benchmark::State& state) {
  Data& d = data();
  {
    // A trial export before the loop: it has to give exactly one file, and checkBpmn has to return
    // nothing for its text, or the benchmark ends without a measurement.
    QList<qx::engine::bpmn::BpmnFile> files;
    QString error;
    if (!qx::engine::bpmn::bpmnFromClassesXml(d.classes, &files, &error) || files.size() != 1) {
      state.SkipWithError("the export failed");
      return;
    }
    if (!qx::engine::bpmn::checkBpmn(files[0].text).isEmpty()) {
      state.SkipWithError("the written file fails the check");
      return;
    }
  }
  for (auto _ : state) {
    QList<qx::engine::bpmn::BpmnFile> files;
    QString error;
    if (!qx::engine::bpmn::bpmnFromClassesXml(d.classes, &files, &error) || files.size() != 1) {
      state.SkipWithError("the export failed");
      // SkipWithError does not leave a range-for loop by itself, so the break is needed.
      break;
    }
    benchmark::DoNotOptimize(files);
  }
}

// The yardstick writes the elements straight from the indexes, with no XML to read. Only the
// namespace strings are made ahead of the loop; the flow lists per task are built inside it and
// count towards the time.
void BM_StreamWriterAlone(benchmark::State& state) {
  Data& d = data();
  const QString model = QStringLiteral("http://www.omg.org/spec/BPMN/20100524/MODEL");
  const QString bpmndi = QStringLiteral("http://www.omg.org/spec/BPMN/20100524/DI");
  const QString dc = QStringLiteral("http://www.omg.org/spec/DD/20100524/DC");
  const QString di = QStringLiteral("http://www.omg.org/spec/DD/20100524/DI");
  for (auto _ : state) {
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // No element is open yet, so the writer holds the four declarations and puts them on the next
    // start element, definitions.
    w.writeNamespace(model, QStringLiteral("bpmn"));
    w.writeNamespace(bpmndi, QStringLiteral("bpmndi"));
    w.writeNamespace(dc, QStringLiteral("dc"));
    w.writeNamespace(di, QStringLiteral("di"));
    w.writeStartElement(model, QStringLiteral("definitions"));
    w.writeStartElement(model, QStringLiteral("process"));
    w.writeAttribute(QStringLiteral("id"), QStringLiteral("Process_1"));
    // Flow indexes gathered by task in one pass, which spares a search through all flows for each
    // task. With 2,500 flows, task 1 gets incoming flows 0 and 2000, written as Id_100000 and
    // Id_102000.
    std::vector<std::vector<int>> in(size_t(d.nodes)), outgoing(size_t(d.nodes));
    for (size_t i = 0; i < d.flows.size(); ++i) {
      outgoing[size_t(d.flows[i].from)].push_back(int(i));
      in[size_t(d.flows[i].to)].push_back(int(i));
    }
    for (int i = 0; i < d.nodes; ++i) {
      w.writeStartElement(model, QStringLiteral("task"));
      w.writeAttribute(QStringLiteral("id"), QStringLiteral("Id_%1").arg(10 + i));
      w.writeAttribute(QStringLiteral("name"), QStringLiteral("Task %1").arg(i));
      for (int f : in[size_t(i)]) w.writeTextElement(model, QStringLiteral("incoming"), QStringLiteral("Id_%1").arg(100000 + f));
      for (int f : outgoing[size_t(i)]) w.writeTextElement(model, QStringLiteral("outgoing"), QStringLiteral("Id_%1").arg(100000 + f));
      w.writeEndElement();
    }
    for (size_t i = 0; i < d.flows.size(); ++i) {
      w.writeEmptyElement(model, QStringLiteral("sequenceFlow"));
      w.writeAttribute(QStringLiteral("id"), QStringLiteral("Id_%1").arg(100000 + int(i)));
      w.writeAttribute(QStringLiteral("sourceRef"), QStringLiteral("Id_%1").arg(10 + d.flows[i].from));
      w.writeAttribute(QStringLiteral("targetRef"), QStringLiteral("Id_%1").arg(10 + d.flows[i].to));
    }
    // Closes process, so that the diagram becomes its sibling inside definitions.
    w.writeEndElement();
    w.writeStartElement(bpmndi, QStringLiteral("BPMNDiagram"));
    w.writeStartElement(bpmndi, QStringLiteral("BPMNPlane"));
    for (int i = 0; i < d.nodes; ++i) {
      w.writeStartElement(bpmndi, QStringLiteral("BPMNShape"));
      w.writeAttribute(QStringLiteral("bpmnElement"), QStringLiteral("Id_%1").arg(10 + i));
      // The attributes that follow go to Bounds. An empty element needs no end call, so the
      // writeEndElement after them closes BPMNShape.
      w.writeEmptyElement(dc, QStringLiteral("Bounds"));
      w.writeAttribute(QStringLiteral("x"), QString::number((i % 50) * 160));
      w.writeAttribute(QStringLiteral("y"), QString::number((i / 50) * 120));
      w.writeAttribute(QStringLiteral("width"), QStringLiteral("120"));
      w.writeAttribute(QStringLiteral("height"), QStringLiteral("80"));
      w.writeEndElement();
    }
    for (size_t i = 0; i < d.flows.size(); ++i) {
      w.writeStartElement(bpmndi, QStringLiteral("BPMNEdge"));
      w.writeAttribute(QStringLiteral("bpmnElement"), QStringLiteral("Id_%1").arg(100000 + int(i)));
      // One waypoint at the centre of each end's 120 by 80 shape, hence the 60 and 40: task 51 at
      // 160, 120 gives 220, 160.
      for (int end : {d.flows[i].from, d.flows[i].to}) {
        w.writeEmptyElement(di, QStringLiteral("waypoint"));
        w.writeAttribute(QStringLiteral("x"), QString::number((end % 50) * 160 + 60));
        w.writeAttribute(QStringLiteral("y"), QString::number((end / 50) * 120 + 40));
      }
      w.writeEndElement();
    }
    w.writeEndDocument();
    benchmark::DoNotOptimize(out);
  }
}

// The iteration count becomes part of the name a benchmark is reported under, so it has to agree
// with the 1 given to caseName in main.
BENCHMARK(BM_BpmnExport)->Iterations(qx::bench::iterations(1))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamWriterAlone)->Iterations(qx::bench::iterations(1))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using qx::bench::caseName;
  // The measured case comes first and its yardstick second; the closing 2 is the goal of at most
  // twice the time.
  return qx::bench::runRatios(argc, argv,
                              {{caseName("BM_BpmnExport", 1), caseName("BM_StreamWriterAlone", 1), "BPMN export / stream writer", 2}});
}
