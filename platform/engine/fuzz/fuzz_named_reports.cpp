// libFuzzer target of the named reports' files (".qxr", report definitions as XML) read for an
// open encyclopedia. Any text is either refused with a reason, or gives reports each with a
// query script at every level, sub-reports no deeper than the reader allows, and (read from a
// file) a name and the file as its source; the report list document of what was read is
// well-formed and lists each of them.
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/services/NamedReports.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qx::engine;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

std::unique_ptr<Encyclopedia> ency;
QString reportFile;

void checkLevel(const ReportQuery& query, int depth) {
  if (depth > 8) fail("sub-reports nest deeper than the reader allows");
  for (const ReportQuery& sub : query.subReports) checkLevel(sub, depth + 1);
}

void checkList(const QList<NamedReport>& reports) {
  QXmlStreamReader xml(reportListDocument(reports));
  qsizetype listed = 0;
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"QXReport") ++listed;
  if (xml.hasError()) fail("the report list is not well-formed:", xml.errorString());
  if (listed != reports.size()) fail("the report list does not list every report");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  static QTemporaryDir folder;
  Error err;
  ency = Encyclopedia::create(folder.path() + QStringLiteral("/Fuzz.qxe"), {}, &err);
  if (!ency) fail("create:", err.message);
  reportFile = folder.path() + QStringLiteral("/Fuzz.qxr");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QList<NamedReport> parsed;
  QString error;
  if (parseReportDefinitions(QString::fromUtf8(bytes), &parsed, &error)) {
    for (const NamedReport& r : parsed) checkLevel(r.query, 0);
    checkList(parsed);
  } else if (error.isEmpty()) {
    fail("a definition refused without a reason");
  }

  {
    QFile f(reportFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("cannot write the file");
  }
  QList<NamedReport> reports;
  const qint32 rc = listNamedReports(*ency, reportFile, &reports);
  if (rc != IME_OK) {
    if (rc != IME_INVALIDREPORT) fail("a report file is answered with an unexpected code");
    if (!reports.isEmpty()) fail("a refused file gives reports");
    return 0;
  }
  const QString source = QFileInfo(reportFile).absoluteFilePath();
  for (const NamedReport& r : reports) {
    if (r.name.isEmpty()) fail("a file's report without a name");
    if (r.source != source) fail("a file's report names another source:", r.source);
    checkLevel(r.query, 0);
  }
  checkList(reports);
  return 0;
}
