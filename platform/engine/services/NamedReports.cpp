/*
 * Reads report definitions from XML, finds them by name, runs them and hands the result to the
 * host. Definitions come from items in the encyclopedia or from report files, and both pass
 * through the same parser into one list. A lookup walks that list in order, so the order of
 * gathering decides which of two equal names wins. Running a report adds the current diagram and
 * its selection as context. The menu draws on the same path: it lists the names, and a chosen name
 * is looked up afresh before it runs.
 */
#include "platform/engine/services/NamedReports.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/win/OutsideFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>

namespace qx::engine {
namespace {

constexpr qint32 kComplexReportType = 1323;
// Sub-reports nest at most this deep: a definition is read, never trusted.
constexpr int kMaxDepth = 8;
// Marks a report that came from an encyclopedia item; a report from a file carries the file's
// absolute path in the same field.
const QString kEncyclopediaSource = QStringLiteral("Encyclopedia");

QString readError(const QXmlStreamReader& xml, const QString& why) {
  return QStringLiteral("%1 (line %2)").arg(why).arg(xml.lineNumber());
}

// Reads the children of a QXReportDefinition or SubReport element (the reader is on its start).
bool readLevel(QXmlStreamReader& xml, ReportQuery* query, int depth, QString* error) {
  // A level needs at least one Query at its own depth, since one inside a SubReport does not
  // count. A second Query at the same level replaces the first script.
  bool haveQuery = false;
  while (xml.readNextStartElement()) {
    if (xml.name() == u"Query") {
      query->script = xml.readElementText();
      haveQuery = true;
    } else if (xml.name() == u"SubReport") {
      // The top level is depth 0, so eight sub-reports may sit inside one another and a ninth is
      // refused. This also bounds the recursion below.
      if (depth >= kMaxDepth) {
        *error = readError(xml, QStringLiteral("sub-reports nest too deep"));
        return false;
      }
      ReportQuery sub;
      const QString walk = xml.attributes().value(QLatin1String("Walk")).toString();
      if (walk.compare(QLatin1String("Symbols"), Qt::CaseInsensitive) == 0) sub.walk = ReportWalk::Symbols;
      else if (walk.compare(QLatin1String("Relations"), Qt::CaseInsensitive) == 0) sub.walk = ReportWalk::Relations;
      else {
        *error = readError(xml, QStringLiteral("a sub-report walks to \"Symbols\" or \"Relations\""));
        return false;
      }
      // The nested call reads up to the closing tag of this SubReport, so the loop goes on with
      // its next sibling.
      if (!readLevel(xml, &sub, depth + 1, error)) return false;
      query->subReports.push_back(std::move(sub));
    } else {
      *error = readError(xml, QStringLiteral("unknown element %1").arg(xml.name().toString()));
      return false;
    }
  }
  // The loop ends in the same way at the closing tag and on malformed XML; only the reader's error
  // state tells them apart.
  if (xml.hasError()) {
    *error = readError(xml, xml.errorString());
    return false;
  }
  if (!haveQuery) {
    *error = readError(xml, QStringLiteral("a report level without a Query"));
    return false;
  }
  return true;
}

// Appends the report only when its whole tree has been read. A missing name is not an error here:
// the callers skip such a report or give it a name of their own.
bool readDefinition(QXmlStreamReader& xml, QList<NamedReport>* reports, QString* error) {
  NamedReport report;
  const QXmlStreamAttributes a = xml.attributes();
  report.name = a.value(QLatin1String("Name")).toString().trimmed();
  report.description = a.value(QLatin1String("Description")).toString();
  // Empty parts are dropped and blanks trimmed: "Name,, Type" orders by "Name" and then "Type".
  for (const QString& column : a.value(QLatin1String("OrderBy")).toString().split(u',', Qt::SkipEmptyParts))
    report.query.orderBy << column.trimmed();
  if (!readLevel(xml, &report.query, 0, error)) return false;
  reports->append(std::move(report));
  return true;
}

}  // namespace

// Returns an error code only when no encyclopedia is open. Any later failure is told to the user
// through the host's status text, and the call still returns IME_OK.
qint32 showNamedReport(const QString& name) {
  EngineState& state = EngineState::instance();
  Encyclopedia* e = state.encyclopedia();
  if (!e) return IME_NOPERMISSION;
  auto status = [&state](const QString& text) { state.callHost(QStringLiteral("StatusTextCallback"), {1, text}); };
  NamedReport report;
  QString document;
  qint32 rc = findNamedReport(*e, QString(), name, &report);
  if (rc == IME_OK) rc = runNamedReport(*e, report, QString(), &document);
  switch (rc) {
    case IME_OK:
      state.callHost(QStringLiteral("ShowReportWindow"), {report.name, document});
      break;
    case IME_EMPTYREPORT:
      status(QCoreApplication::translate("NamedReports", "The report \"%1\" lists nothing here (does it need a selected symbol?).")
                 .arg(name));
      break;
    case IME_NOSUCHREPORT:
      status(QCoreApplication::translate("NamedReports", "The report \"%1\" is no longer there.").arg(name));
      // The menu offered a report that can no longer be found, so its list is stale and is built
      // again.
      EngineMenus::instance().updateReports();
      break;
    case IME_BADPARSE:
    case IME_INVALIDREPORT:
      status(QCoreApplication::translate("NamedReports", "The report \"%1\" has a query this engine cannot run.").arg(name));
      break;
    default:
      status(QCoreApplication::translate("NamedReports", "The report \"%1\" could not be read from the encyclopedia.").arg(name));
      break;
  }
  return IME_OK;
}

namespace {

// Case does not tell reports apart: "Sales" and "SALES" are one name, both in lookups and when
// duplicates are dropped.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool contains(const QList<NamedReport>& reports, const QString& name) {
  return std::any_of(reports.cbegin(), reports.cend(), [&](const NamedReport& r) { return sameName(r.name, name); });
}

// The reports of a file: IME_FILENOTFOUND, IME_FILETOOLARGE, IME_INVALIDREPORT (with the
// reason, naming the file, in *error). Only a regular file of a sane size is read: a FIFO
// would hold the engine waiting for a writer, a device never ends, a huge file is held whole.
qint32 readFile(const QString& path, QList<NamedReport>* reports, QString* error) {
  QByteArray bytes;
  // A non-zero result is an error number; EFBIG alone maps to the "too large" code, and the others
  // count as a file not found.
  if (const int e = qx::win::readOutsideFile(path, &bytes, kMaxReportFileBytes)) {
    *error = QStringLiteral("The report file %1 cannot be read: %2.").arg(path, qx::win::outsideFileRefusal(e, kMaxReportFileBytes));
    return e == EFBIG ? IME_FILETOOLARGE : IME_FILENOTFOUND;
  }
  // Parsed into a local list first, so a file that breaks halfway adds nothing to the caller's
  // list.
  QList<NamedReport> read;
  if (!parseReportDefinitions(QString::fromUtf8(bytes), &read, error) || read.isEmpty()) {
    // A well-formed QXReportDefinitions without children parses without an error, so the reason
    // has to be supplied here.
    if (error->isEmpty()) *error = QStringLiteral("it defines no report");
    *error = QStringLiteral("The report file %1 cannot be read: %2.").arg(path, *error);
    return IME_INVALIDREPORT;
  }
  for (NamedReport& r : read) {
    if (r.name.isEmpty()) continue;  // a file's report is known by its name only
    r.source = QFileInfo(path).absoluteFilePath();
    reports->append(std::move(r));
  }
  return IME_OK;
}

// Works by best effort: if the items cannot be read the list stays as it was, and an item whose
// text does not parse is passed over without a message.
void readEncyclopedia(Encyclopedia& ency, QList<NamedReport>* reports) {
  QList<ItemRecord> records;
  Error err;
  if (!ency.store().readAll(ItemFilter{kDefinitionClass, kComplexReportType, {}, 0}, &records, &err)) return;
  for (const ItemRecord& record : std::as_const(records)) {
    QString text, description, error;
    ency.store().propertyValue(record, QStringLiteral("Query"), &text, &err);
    QList<NamedReport> read;
    // The item's name becomes the report's name, so an item must hold exactly one definition.
    if (!parseReportDefinitions(text, &read, &error) || read.size() != 1) continue;
    NamedReport r = read.takeFirst();
    // The item's name overrides the Name in the XML, whereas the XML's description wins and the
    // item's property only fills in for an empty one.
    r.name = record.item.name;
    if (r.description.isEmpty()) ency.store().propertyValue(record, QStringLiteral("Description"), &r.description, &err);
    r.source = kEncyclopediaSource;
    reports->append(std::move(r));
  }
}

}  // namespace

// Takes either a single QXReportDefinition as the root or several inside QXReportDefinitions. On
// failure the list may already hold the definitions read before the error, so pass a local list
// and discard it when this returns false.
bool parseReportDefinitions(const QString& text, QList<NamedReport>* reports, QString* error) {
  QXmlStreamReader xml(text);
  if (!xml.readNextStartElement()) {
    *error = xml.hasError() ? readError(xml, xml.errorString()) : QStringLiteral("an empty document");
    return false;
  }
  if (xml.name() == u"QXReportDefinition") return readDefinition(xml, reports, error);
  if (xml.name() != u"QXReportDefinitions") {
    *error = readError(xml, QStringLiteral("not a report definition"));
    return false;
  }
  while (xml.readNextStartElement()) {
    if (xml.name() != u"QXReportDefinition") {
      *error = readError(xml, QStringLiteral("unknown element %1").arg(xml.name().toString()));
      return false;
    }
    if (!readDefinition(xml, reports, error)) return false;
  }
  if (xml.hasError()) {
    *error = readError(xml, xml.errorString());
    return false;
  }
  return true;
}

// An encyclopedia at /data/shop.db has its reports in /data/Reports. The empty string means there
// is no such folder, as for a server encyclopedia.
QString reportsFolder(const Encyclopedia& ency) {
  if (ency.isServer()) return QString();
  return QFileInfo(ency.path()).absoluteDir().filePath(QStringLiteral("Reports"));
}

// A given report file is the sole source, and its failure is returned with the reason. Otherwise
// the encyclopedia comes first and the folder second, and the result is IME_OK even if parts could
// not be read.
qint32 listNamedReports(Encyclopedia& ency, const QString& reportFile, QList<NamedReport>* reports, QString* why) {
  QString error;
  if (!reportFile.isEmpty()) {
    const qint32 rc = readFile(reportFile, reports, &error);
    if (rc != IME_OK && why) *why = error;
    return rc;
  }
  readEncyclopedia(ency, reports);
  const QString folder = reportsFolder(ency);
  if (folder.isEmpty()) return IME_OK;
  // Sorting by name keeps the outcome steady when two files define the same report: the first file
  // in that order wins, and an encyclopedia report wins over both.
  const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.qxr")}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    QList<NamedReport> read;
    if (readFile(file.absoluteFilePath(), &read, &error) != IME_OK) continue;  // a broken file hides no other
    for (NamedReport& r : read)
      if (!contains(*reports, r.name)) reports->append(std::move(r));
  }
  return IME_OK;
}

// Gathers the whole list again on every call, so a report changed since the last lookup is seen.
// The first match is moved out, and the report is left untouched when nothing matches.
qint32 findNamedReport(Encyclopedia& ency, const QString& reportFile, const QString& name, NamedReport* report) {
  QList<NamedReport> reports;
  if (const qint32 rc = listNamedReports(ency, reportFile, &reports)) return rc;
  for (NamedReport& r : reports)
    if (sameName(r.name, name.trimmed())) {
      *report = std::move(r);
      return IME_OK;
    }
  return IME_NOSUCHREPORT;
}

// Without an open current diagram the context stays empty, and the query runs without a selection.
qint32 runNamedReport(Encyclopedia& ency, const NamedReport& report, const QString& defines, QString* document,
                      const ReportSink& sink) {
  ReportContext context;
  EngineState& state = EngineState::instance();
  if (const OpenDiagram* open = state.diagram(state.currentDiagram())) {
    context.currentDiagramId = open->document.ddId();
    // A symbol with a definition stands for that definition, otherwise for itself: symbol 12
    // defined by 40 and symbol 15 without a definition give 40 and 15. Handles that no longer
    // resolve are skipped.
    for (qint32 handle : open->selection)
      if (const DiagramSymbol* symbol = open->document.symbol(handle))
        context.selectedIds << (symbol->definitionId ? symbol->definitionId : symbol->ddId());
  }
  return runReportQuery(ency, report.query, defines, report.name, context, document, sink);
}

void installReportsMenu() {
  EngineMenus::ReportSource source;
  // The encyclopedia is looked up on each call and not captured, so the names follow whichever one
  // is open then; with none open the list is empty.
  source.names = [] {
    QStringList names;
    QList<NamedReport> reports;
    if (Encyclopedia* e = EngineState::instance().encyclopedia()) listNamedReports(*e, QString(), &reports);
    for (const NamedReport& r : std::as_const(reports)) names << r.name;
    return names;
  };
  source.run = showNamedReport;
  EngineMenus::instance().setReportSource(std::move(source));
}

// Writes no XML declaration, just the root element, which has no children for an empty list. The
// writer escapes the attribute values, so names may contain quotes or ampersands.
QString reportListDocument(const QList<NamedReport>& reports) {
  QString text;
  QXmlStreamWriter w(&text);
  w.writeStartElement(QStringLiteral("QXReportList"));
  for (const NamedReport& r : reports) {
    w.writeStartElement(QStringLiteral("QXReport"));
    w.writeAttribute(QStringLiteral("Name"), r.name);
    w.writeAttribute(QStringLiteral("Description"), r.description);
    w.writeAttribute(QStringLiteral("Source"), r.source);
    w.writeEndElement();
  }
  w.writeEndElement();
  return text;
}

}  // namespace qx::engine
