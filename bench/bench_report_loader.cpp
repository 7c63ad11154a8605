// The report loader: a report file of 20,000 items with 6 properties each loaded into a grid
// window by QXDisplay.LoadGridFromReportXMLExt (parse, placement, fill-down, markers,
// alignment, row count), against parsing the same file with qx::xml::Document and putting the
// same cells (text and the item's key as data) into a plain QStandardItemModel, in the same
// run. Goal: at most 4 times the plain fill.
#include "main/commandbars/QXDockSystem.h"
#include "main/display/DisplayCalls.h"
#include "main/display/QXDisplay.h"
#include "main/display/frmDisplay.h"

#include "bench/BenchClock.h"
#include "bench/BenchSmoke.h"

#include "platform/com/ClassRegistry.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/ImageManager.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/grid/Grid.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace qx::main;

// The program's string library and utilities are not registered in a benchmark: small ones
// stand in (no settings: no interleaving).
class BenchStrings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("Text %1").arg(id); }
  // Works on a copy, since replace changes its string in place. Only the marker {0} is filled:
  // "Row {0}" with 5 gives "Row 5".
  Q_INVOKABLE QString FormatLocalString(const QString& source, const QVariant& value) {
    return QString(source).replace(QStringLiteral("{0}"), value.toString());
  }
};

class BenchUtilities : public qx::com::Object {
  Q_OBJECT
 public:
  // Value is an out parameter: it is emptied as well, so that text the caller had in it cannot
  // pass for a setting.
  Q_INVOKABLE bool QXGetSetting(const QString&, QString& Value, qint32, const QString&) {
    Value.clear();
    return false;
  }
};

class BenchCalls : public DisplayCalls {
 public:
  // Not owned. DockedDisplays sets it before it installs this host and clears it before it
  // releases the docking system.
  QXDockSystem* dock = nullptr;
  QXDockSystem* Dock() override { return dock; }
  qint32 DoubleByteVersion() override { return 0; }
  qx::ui::ImageManagerIcons* MainIcons() override { return nullptr; }
  void WriteStatusLine(const QString&) override {}
};

// The names must equal the QXPrpName values that reportText writes, and their order fixes the
// columns in plainFill, which skips a property whose name is not listed here.
const QStringList kColumns = {QStringLiteral("Name"),    QStringLiteral("Type"),  QStringLiteral("Owner"),
                              QStringLiteral("Changed"), QStringLiteral("Size"), QStringLiteral("Status")};

// Values follow from the item's number, so every run loads the same text. Item 30 gets type 10 +
// 30 % 7 = 12, owner "Team 4", day 1 + 30 % 28 = 3 written as "03", size 90 and, as 30 divides by
// 5, an empty status.
QString reportText(int items) {
  QString s = QStringLiteral("<QXReport Name=\"Bench\"><QXReportHeader Name=\"Bench report\"/><QXSchema><L Number=\"1\">");
  for (const QString& c : kColumns) s += QStringLiteral("<C Name=\"%1\"/>").arg(c);
  s += QStringLiteral("</L></QXSchema><QXLevel Number=\"1\">");
  for (int i = 1; i <= items; ++i) {
    s += QStringLiteral("<QXItem DDID=\"%1\" Class=\"3\" Type=\"%2\">").arg(i).arg(10 + i % 7);
    s += QStringLiteral("<QXProperty QXPrpName=\"Name\" QXPrpValue=\"Object %1\"/>").arg(i);
    s += QStringLiteral("<QXProperty QXPrpName=\"Type\" QXPrpValue=\"Entity\"/>");
    s += QStringLiteral("<QXProperty QXPrpName=\"Owner\" QXPrpValue=\"Team %1\"/>").arg(i % 13);
    s += QStringLiteral("<QXProperty QXPrpName=\"Changed\" QXPrpValue=\"2026-12-%1\"/>").arg(1 + i % 28, 2, 10, QChar(u'0'));
    s += QStringLiteral("<QXProperty QXPrpName=\"Size\" QXPrpValue=\"%1\"/>").arg(i * 3);
    s += QStringLiteral("<QXProperty QXPrpName=\"Status\" QXPrpValue=\"%1\"/>").arg(i % 5 ? QStringLiteral("Open") : QString());
    s += QStringLiteral("</QXItem>");
  }
  return s + QStringLiteral("</QXLevel></QXReport>");
}

// The plain road: parse, then one row per item with its cells' texts and keys.
int plainFill(const QString& path, QStandardItemModel& model) {
  qx::xml::Document doc = qx::xml::Document::create();
  doc.load(path);
  // clear() drops the columns too, so the count is set after it: four leading columns that stay
  // empty, then the six of kColumns at 4 to 9.
  model.clear();
  model.setColumnCount(4 + int(kColumns.size()));
  int row = 0;
  for (const qx::xml::Node& item : doc.selectNodes(QStringLiteral("//QXLevel/QXItem"))) {
    // The key joins the three attributes with commas; item 30 of the report gives "30,3,12".
    const QString key = item.getAttribute(QStringLiteral("DDID")) + u',' + item.getAttribute(QStringLiteral("Class")) +
                        u',' + item.getAttribute(QStringLiteral("Type"));
    model.insertRow(row);
    for (const qx::xml::Node& p : item.childNodes()) {
      // indexOf gives -1 for an unknown name, which makes the column 3, and the next line skips
      // it. "Type" has index 1 and goes to column 5.
      const int col = 4 + int(kColumns.indexOf(p.getAttribute(QStringLiteral("QXPrpName"))));
      if (col < 4) continue;
      const QModelIndex at = model.index(row, col);
      model.setData(at, p.getAttribute(QStringLiteral("QXPrpValue")));
      model.setData(at, key, Qt::UserRole);
    }
    ++row;
  }
  // The caller compares this with the number of items written, so a file that was not read in full
  // does not count as a plain fill.
  return row;
}

// A docking system in a plain main window, installed as the display's window host for the
// life of a benchmark, and the previous host put back after it.
struct DockedDisplays {
  // Members are built in this order and destroyed in reverse. The docking system is given the
  // window, bars and images, so these must stand before it.
  QMainWindow window;
  qx::com::Ptr<qx::ui::CommandBars> bars = qx::com::makePtr<qx::ui::CommandBars>();
  qx::com::Ptr<qx::ui::ImageManager> images = qx::com::makePtr<qx::ui::ImageManager>();
  qx::com::Ptr<qx::ui::DockingControl> control = qx::com::makePtr<qx::ui::DockingControl>();
  qx::com::Ptr<QXDockSystem> dock = qx::com::makePtr<QXDockSystem>(&window, bars.get(), images.get());
  std::shared_ptr<BenchCalls> calls = std::make_shared<BenchCalls>();
  std::shared_ptr<DisplayCalls> previous;

  DockedDisplays() {
    dock->Init(control.get());
    calls->dock = dock.get();
    // Installed only once the docking system is initialised and set in calls, so the display does
    // not meet a half-built host.
    previous = setDisplayCalls(calls);
  }
  ~DockedDisplays() {
    // Cleared first, because calls is shared and another holder could keep it longer than the
    // docking system lives. The former host is back in place before the docking system is
    // released.
    calls->dock = nullptr;
    setDisplayCalls(previous);
    dock.reset();
  }
};

void LoadReportAgainstPlainModel(benchmark::State& state) {
  // Both cases register these classes themselves, so each can run alone when a filter leaves the
  // other out.
  qx::com::registerClass(QStringLiteral("QXXRes.Resource"), [] { return qx::com::Ptr<qx::com::Object>(new BenchStrings); },
                         {}, qx::com::Instancing::GlobalMultiUse);
  qx::com::registerClass(QStringLiteral("QXUtils.QXUtilities"),
                         [] { return qx::com::Ptr<qx::com::Object>(new BenchUtilities); }, {},
                         qx::com::Instancing::GlobalMultiUse);
  const int items = qx::bench::scaled(20000, 50);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("report.xml"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
      state.SkipWithError("the report file could not be written");
      return;
    }
    // The text may still be in the file's buffer after this call; the end of the block closes the
    // file and flushes it before the load opens the path.
    f.write(reportText(items).toUtf8());
  }
  // Lives until the function returns, also after a break from the loop, so the former display host
  // is put back on that way too.
  const DockedDisplays docked;

  using Clock = std::chrono::steady_clock;
  double loadSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    auto display = qx::com::makePtr<QXDisplay>();
    QString error;
    const auto t0 = Clock::now();
    // The second argument goes with the kind of source: true with a path here, false with the
    // report's text in InterleaveAgainstStraightWrites. The time up to t1 is the load alone; from
    // t1 to t2 runs the plain fill, with its own parse of the file.
    const bool ok = display->LoadGridFromReportXMLExt(path, true, QString(), error, true);
    const auto t1 = Clock::now();
    QStandardItemModel model;
    const int rows = plainFill(path, model);
    const auto t2 = Clock::now();
    // value(0) gives null when no form is open, which the check below relies on.
    frmDisplay* form = displayForms().value(0);
    // The grid has one row more than the items, 20,001 for 20,000. A turn in which either side
    // came out short is reported as an error, not as a fast time.
    if (!ok || !form || form->fgGrid()->Rows() != items + 1 || rows != items) {
      state.SkipWithError(("the report did not load: " + error).toStdString().c_str());
      break;
    }
    loadSeconds += std::chrono::duration<double>(t1 - t0).count();
    plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    // Each turn needs an empty list of forms, or the next one would check the form of this turn at
    // index 0.
    for (frmDisplay* f : displayForms()) delete f;
  }
  state.counters["items"] = items;
  state.counters["ms_load"] = loadSeconds * 1e3 / double(state.iterations());
  state.counters["ms_plain"] = plainSeconds * 1e3 / double(state.iterations());
  // A quotient of the sums over all turns, not a mean of their ratios, so longer turns weigh more.
  state.counters["ratio"] = plainSeconds > 0 ? loadSeconds / plainSeconds : 0;
}
BENCHMARK(LoadReportAgainstPlainModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

// Interleaving: one item with three nested levels of 100, 30 and 30 items, whose block becomes
// 90,000 rows, against writing the same 90,000 rows of cells (text and key) straight into a
// grid, in the same run. Goal: at most 3 times the straight writes in processor time (`ratio`;
// `ratio_wall` is the same in elapsed time, which other work on the machine distorts).
QString interleavedText(int a, int b, int c) {
  // The three levels stand side by side within the one item, and interleaving multiplies them: 100
  // * 30 * 30 = 90,000 rows from 160 nested items. The header itself asks for it with
  // Interleaving="T", as BenchUtilities offers no setting.
  QString s = QStringLiteral("<QXReport Name=\"Bench\"><QXReportHeader Name=\"Bench\" Interleaving=\"T\"/><QXSchema>"
                             "<L Number=\"1\"><C Name=\"Name\"/></L><L Number=\"2\"><C Name=\"A\"/></L>"
                             "<L Number=\"3\"><C Name=\"B\"/></L><L Number=\"4\"><C Name=\"C\"/></L></QXSchema>"
                             "<QXLevel Number=\"1\"><QXItem DDID=\"1\" Class=\"3\" Type=\"10\">"
                             "<QXProperty QXPrpName=\"Name\" QXPrpValue=\"Item\"/>");
  // Runs on through the three blocks, so no two items share a key: with 100, 30 and 30 items, A
  // has 100 to 199, B 200 to 229 and C 230 to 259.
  int ddid = 100;
  auto block = [&](const QString& number, const QString& column, int count) {
    s += QStringLiteral("<QXLevel Number=\"%1\">").arg(number);
    for (int n = 0; n < count; ++n, ++ddid)
      s += QStringLiteral("<QXItem DDID=\"%1\" Class=\"3\" Type=\"11\"><QXProperty QXPrpName=\"%2\" "
                          "QXPrpValue=\"%2 %3\"/></QXItem>")
               .arg(ddid)
               .arg(column)
               .arg(n);
    s += QStringLiteral("</QXLevel>");
  };
  block(QStringLiteral("2"), QStringLiteral("A"), a);
  block(QStringLiteral("3"), QStringLiteral("B"), b);
  block(QStringLiteral("4"), QStringLiteral("C"), c);
  return s + QStringLiteral("</QXItem></QXLevel></QXReport>");
}

void InterleaveAgainstStraightWrites(benchmark::State& state) {
  qx::com::registerClass(QStringLiteral("QXXRes.Resource"), [] { return qx::com::Ptr<qx::com::Object>(new BenchStrings); },
                         {}, qx::com::Instancing::GlobalMultiUse);
  qx::com::registerClass(QStringLiteral("QXUtils.QXUtilities"),
                         [] { return qx::com::Ptr<qx::com::Object>(new BenchUtilities); }, {},
                         qx::com::Instancing::GlobalMultiUse);
  const int a = qx::bench::scaled(100, 4), b = qx::bench::scaled(30, 3), c = qx::bench::scaled(30, 3);
  const int rows = a * b * c;
  const QString text = interleavedText(a, b, c);
  const DockedDisplays docked;

  using Clock = std::chrono::steady_clock;
  double loadSeconds = 0, straightSeconds = 0;
  qint64 loadNanos = 0, straightNanos = 0;
  for (auto _ : state) {
    auto display = qx::com::makePtr<QXDisplay>();
    QString error;
    // The processor time is read outside the elapsed time at both ends of the load. n1 and t1 also
    // start the straight writes, so making the grid counts for that side.
    const qint64 n0 = qx::bench::threadNanos();
    const auto t0 = Clock::now();
    const bool ok = display->LoadGridFromReportXMLExt(text, false, QString(), error, true);
    const auto t1 = Clock::now();
    const qint64 n1 = qx::bench::threadNanos();
    auto straight = qx::com::makePtr<qx::ui::Grid>();
    // Redrawing is off while the cells are written and on again before t2, so whatever that last
    // call costs belongs to the straight side.
    straight->setRedraw(false);
    // Four leading columns, then one each for Name, A, B and C at 4 to 7, the columns of the
    // report's schema.
    straight->setCols(8);
    straight->setRows(1);
    for (int r = 1; r <= rows; ++r) {
      // The grid starts with row 0 alone and grows by one row at a time: at r = 1 it has 1 row and
      // gets 2, and it ends with rows + 1, as the loaded grid must.
      if (r >= straight->Rows()) straight->setRows(r + 1);
      for (int col = 4; col < 8; ++col) {
        straight->put_TextMatrix(r, col, QStringLiteral("Cell %1").arg(r));
        straight->put_Cell(qx::ui::CellData, r, col, QStringLiteral("%1,3,11").arg(r));
      }
    }
    straight->setRedraw(true);
    const auto t2 = Clock::now();
    const qint64 n2 = qx::bench::threadNanos();
    frmDisplay* form = displayForms().value(0);
    if (!ok || !form || form->fgGrid()->Rows() != rows + 1) {
      // A row count of -1 in the message means that no form was opened at all.
      state.SkipWithError(("the report did not interleave: " + error + QStringLiteral(" rows %1").arg(form ? form->fgGrid()->Rows() : -1)).toStdString().c_str());
      break;
    }
    loadSeconds += std::chrono::duration<double>(t1 - t0).count();
    straightSeconds += std::chrono::duration<double>(t2 - t1).count();
    loadNanos += n1 - n0;
    straightNanos += n2 - n1;
    // The reported time is the elapsed time of the load alone; the ratio with the goal comes from
    // the nanosecond sums instead.
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    for (frmDisplay* f : displayForms()) delete f;
  }
  state.counters["rows"] = rows;
  state.counters["ms_load"] = loadSeconds * 1e3 / double(state.iterations());
  state.counters["ms_straight"] = straightSeconds * 1e3 / double(state.iterations());
  state.counters["cpu_ms_load"] = double(loadNanos) / 1e6 / double(state.iterations());
  state.counters["cpu_ms_straight"] = double(straightNanos) / 1e6 / double(state.iterations());
  state.counters["ratio"] = straightNanos > 0 ? double(loadNanos) / double(straightNanos) : 0;
  state.counters["ratio_wall"] = straightSeconds > 0 ? loadSeconds / straightSeconds : 0;
}
BENCHMARK(InterleaveAgainstStraightWrites)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(3));

}  // namespace

#include "bench_report_loader.moc"

int main(int argc, char** argv) {
  // Set before QApplication is made, which picks its platform then; a value from the environment
  // is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
