// libFuzzer target of the report-document reader (LoadGridFromReportXMLExt of QXDisplay): the
// input is a report document, given as text or as a file in a folder of its own, with the
// sub-reports its links may name beside it. Whatever the documents say (schemas, levels,
// links to sub-reports, links that loop or lead out of the folder, markers), the load ends
// with a grid window or a reason, and every window it opened has its grid.
#include "main/commandbars/QXDockSystem.h"
#include "main/display/DisplayCalls.h"
#include "main/display/QXDisplay.h"
#include "main/display/frmDisplay.h"

#include "platform/com/ClassRegistry.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/ImageManager.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/grid/Grid.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::main;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

class Strings : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString GetLocalString(qint32 id) { return QStringLiteral("Text %1").arg(id); }
  Q_INVOKABLE QString FormatLocalString(const QString& source, const QVariant& value) {
    return QString(source).replace(QStringLiteral("{0}"), value.toString());
  }
};

class Utilities : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE bool QXGetSetting(const QString&, QString& Value, qint32, const QString&) {
    Value.clear();
    return false;
  }
};

class Calls : public DisplayCalls {
 public:
  QXDockSystem* dock = nullptr;
  QXDockSystem* Dock() override { return dock; }
  qint32 DoubleByteVersion() override { return 0; }
  qx::ui::ImageManagerIcons* MainIcons() override { return nullptr; }
  void WriteStatusLine(const QString&) override {}
};

// A docking system in a plain main window, the display's window host for the whole run.
struct Docked {
  QMainWindow window;
  qx::com::Ptr<qx::ui::CommandBars> bars = qx::com::makePtr<qx::ui::CommandBars>();
  qx::com::Ptr<qx::ui::ImageManager> images = qx::com::makePtr<qx::ui::ImageManager>();
  qx::com::Ptr<qx::ui::DockingControl> control = qx::com::makePtr<qx::ui::DockingControl>();
  qx::com::Ptr<QXDockSystem> dock = qx::com::makePtr<QXDockSystem>(&window, bars.get(), images.get());
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  Docked() {
    dock->Init(control.get());
    calls->dock = dock.get();
    setDisplayCalls(calls);
  }
};

QString folder;  // the report's folder, with a trailing "/"

void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("cannot write", path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static int argc = 1;
  static char name[] = "fuzz_report_grid";
  static char* argv[] = {name, nullptr};
  // Ended with the process, so that the font caches it set up are released before the leak check.
  static QApplication app(argc, argv);
  qx::com::registerClass(QStringLiteral("QXXRes.Resource"), [] { return qx::com::Ptr<qx::com::Object>(new Strings); }, {},
                         qx::com::Instancing::GlobalMultiUse);
  qx::com::registerClass(QStringLiteral("QXUtils.QXUtilities"),
                         [] { return qx::com::Ptr<qx::com::Object>(new Utilities); }, {},
                         qx::com::Instancing::GlobalMultiUse);
  new Docked;
  folder = QDir::tempPath() + QStringLiteral("/fuzz-report-grid/");
  // One input before the others: what the first grid sets up once (the fonts the libraries
  // beneath keep for the process) is not taken for a leak of an input.
  static const char first[] =
      "\x02<QXReport Name=\"R\"><QXSchema><Level Number=\"1\"><Col Name=\"Name\"/></Level></QXSchema><QXLevel "
      "Number=\"1\"><QXItem DDID=\"1\" Class=\"3\" Type=\"10\"><QXProperty QXPrpName=\"Name\" QXPrpValue=\"A\"/>"
      "</QXItem></QXLevel></QXReport>";
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(first), sizeof first - 1);
  // And a link that fails: its row's text is set in another font.
  static const char second[] =
      "\x01<QXReport Name=\"R\"><QXSchema><Level Number=\"1\"><Col Name=\"Name\"/></Level></QXSchema><QXLevel "
      "Number=\"1\"><QXItem DDID=\"1\" Class=\"3\" Type=\"10\"><QXProperty QXPrpName=\"Name\" QXPrpValue=\"A\">"
      "<QXLink xlink:type=\"simple\" xlink:href=\"../x.xml\" xlink:title=\"t\"/></QXProperty></QXItem></QXLevel>"
      "</QXReport>";
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(second), sizeof second - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte: bit 0 the report is a file (else text), bit 1 the report is a search's.
  // The rest, split at bytes 0x01: the report, then r1.xml and r2.xml beside it.
  const bool isFile = data[0] & 1, fromSearch = data[0] & 2;
  const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\x01');
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  if (parts.size() > 1) write(folder + QStringLiteral("r1.xml"), parts[1]);
  if (parts.size() > 2) write(folder + QStringLiteral("r2.xml"), parts[2]);
  QString report = QString::fromUtf8(parts[0]);
  if (isFile) {
    write(folder + QStringLiteral("report.xml"), parts[0]);
    report = folder + QStringLiteral("report.xml");
  }

  auto display = qx::com::makePtr<QXDisplay>();
  QString error;
  const bool ok = display->LoadGridFromReportXMLExt(report, isFile, QString(), error, fromSearch);
  if (!ok && error.isEmpty()) fail("a load failed without a reason:", report.left(200));
  for (frmDisplay* form : displayForms()) {
    if (!form->fgGrid()) fail("a report window without its grid");
    delete form;
  }
  qx::win::MessageBoxService::reset();
  return 0;
}

#include "fuzz_report_grid.moc"
