// The Tools menu's reports (in the program's report grid) and checks of the encyclopedia; beside the
// report services it runs (the declarations, ToolsReports.h, stand with the engine's commands).
#include "platform/engine/imf/ToolsReports.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/ModelChecks.h"
#include "platform/engine/services/NamedReports.h"
#include "platform/engine/services/ReportScript.h"

#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

namespace qx::engine::tools {

using namespace imf;

// Gathers the current diagram's selection in three lists; with no open diagram the default
// Selection comes back. Handles cover all selected symbols found in the document, stored ids just
// the saved ones (id not 0), and definitions appear once each in order of first use. Three symbols
// with ids 0, 12, 13 depicting definitions 7, 7, 9 give three handles, symbolIds 12, 13 and
// definitionIds 7, 9.
Selection currentSelection() {
  Selection s;
  const qint32 h = state().currentDiagram();
  const OpenDiagram* d = h ? state().diagram(h) : nullptr;
  if (!d) return s;
  s.diagram = h;
  s.diagramId = d->document.ddId();
  QSet<qint32> seen;
  for (const qint32 handle : d->selection)
    if (const DiagramSymbol* symbol = d->document.symbol(handle)) {
      s.symbolHandles << handle;
      if (symbol->ddId()) s.symbolIds << symbol->ddId();
      if (symbol->definitionId && !seen.contains(symbol->definitionId)) {
        seen.insert(symbol->definitionId);
        s.definitionIds << symbol->definitionId;
      }
    }
  return s;
}

// Writes a table in the report document form that the report grid loads: the definition with its
// columns first, then an optional header, then one level with the rows. Attributes written after
// writeEmptyElement still belong to that element, which is why each follows its element directly.
QString reportDocument(const ReportTable& table) {
  QString text;
  QXmlStreamWriter w(&text);
  w.writeStartElement(QStringLiteral("QXReport"));
  w.writeStartElement(QStringLiteral("QXReportDefinition"));
  w.writeAttribute(QStringLiteral("Name"), table.name);
  w.writeStartElement(QStringLiteral("QXSchema"));
  w.writeStartElement(QStringLiteral("QXSchemaLevel"));
  w.writeAttribute(QStringLiteral("Number"), QStringLiteral("1"));
  for (const QString& c : table.columns) {
    w.writeEmptyElement(QStringLiteral("QXColumn"));
    w.writeAttribute(QStringLiteral("Name"), c);
  }
  // These three ends close QXSchemaLevel, QXSchema and QXReportDefinition; QXReport stays open for
  // the header and the level.
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndElement();
  if (!table.header.isEmpty()) {
    w.writeEmptyElement(QStringLiteral("QXReportHeader"));
    w.writeAttribute(QStringLiteral("Name"), table.header);
  }
  w.writeStartElement(QStringLiteral("QXLevel"));
  w.writeAttribute(QStringLiteral("Number"), QStringLiteral("1"));
  for (const ReportTable::Row& row : table.rows) {
    w.writeStartElement(QStringLiteral("QXItem"));
    w.writeAttribute(QStringLiteral("DDID"), QString::number(row.id));
    w.writeAttribute(QStringLiteral("Class"), QString::number(row.itemClass));
    w.writeAttribute(QStringLiteral("Type"), QString::number(row.type));
    // Runs over the columns, not the cells, so that each item has one property per column: a short
    // row is filled with empty values, and cells beyond the last column are dropped.
    for (qsizetype i = 0; i < table.columns.size(); ++i) {
      w.writeEmptyElement(QStringLiteral("QXProperty"));
      w.writeAttribute(QStringLiteral("QXPrpName"), table.columns[i]);
      w.writeAttribute(QStringLiteral("QXPrpValue"), row.cells.value(i));
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  return text;
}

// For tables built in code; reports that come from a query take showQuery instead, which already
// has its document.
void showReport(const ReportTable& table) {
  state().callHost(QStringLiteral("ShowReportWindow"), {table.name, reportDocument(table)});
}

namespace {

void tell(const QString& caption, const QString& text, qint32 icon = qx::win::vbInformation) {
  qx::win::MsgBox(text, icon, caption);
}

// ---- reports --------------------------------------------------------------------------------

struct BuiltInReport {
  qint32 command;
  const char* caption;
};
// The order here is the order in which reporting() offers them. A new entry also needs its case in
// queryOf, and one in reportOffReason if it depends on the selection, since both switch on the
// same command numbers.
constexpr BuiltInReport kReports[] = {{112, "Encyclopedia Report"}, {348, "Definition Report"},
                                      {509, "Diagram Report"},      {349, "Symbol Report"},
                                      {508, "Where-Used Report"},   {5703, "Relationship Report"}};

QString captionOf(qint32 command) {
  for (const BuiltInReport& r : kReports)
    if (r.command == command) return QLatin1String(r.caption);
  return QString();
}

// The query and context of a built-in report over the selection.
ReportQuery queryOf(qint32 command, const Selection& s, ReportContext* context) {
  // An unknown command leaves the script empty. The diagram id is set for all commands, but
  // selectedIds just for the scripts that say "Selected = T", which would otherwise match nothing.
  ReportQuery q;
  context->currentDiagramId = s.diagramId;
  switch (command) {
    case 112:
      q.script = QStringLiteral(
          R"(TABULAR 1 { SELECT "Class", "Type", "Name", "Update Date", "Audit" WHERE CLASS = Diagram, Definition })");
      q.orderBy = QStringList{QStringLiteral("Class"), QStringLiteral("Type"), QStringLiteral("Name")};
      break;
    case 348:
      q.script = QStringLiteral(
          R"(TABULAR 1 { SELECT "Type", "Name", "Description", "Update Date", "Audit" WHERE CLASS = Definition WHERE Selected = T })");
      context->selectedIds = s.definitionIds;
      break;
    case 509: {
      // "Current = T" alone would also match the symbols and definitions of the diagram; the class
      // condition narrows the top level to the diagram itself, and the sub-report then walks from
      // it to its symbols.
      q.script = QStringLiteral(R"(TABULAR 1 { SELECT "Type", "Name", "Update Date", "Audit" WHERE CLASS = Diagram WHERE Current = T })");
      ReportQuery symbols;
      symbols.walk = ReportWalk::Symbols;
      symbols.script = QStringLiteral(R"(TABULAR 1 { SELECT "Type", "Name", "Identity" })");
      q.subReports.push_back(std::move(symbols));
      break;
    }
    case 349:
      q.script = QStringLiteral(R"(TABULAR 1 { SELECT "Type", "Name", "Identity" WHERE CLASS = Symbol WHERE Selected = T })");
      context->selectedIds = s.symbolIds;
      break;
    case 508: {
      q.script = QStringLiteral(R"(TABULAR 1 { SELECT "Type", "Name" WHERE CLASS = Definition WHERE Selected = T })");
      ReportQuery used;
      used.walk = ReportWalk::Relations;
      // The walk reaches all items related to the definition; the class condition keeps the
      // symbols and diagrams, which are the places of use.
      used.script = QStringLiteral(R"(TABULAR 1 { SELECT "Relation", "Class", "Type", "Name" WHERE CLASS = Symbol, Diagram })");
      q.subReports.push_back(std::move(used));
      context->selectedIds = s.definitionIds;
      break;
    }
    case 5703: {
      q.script = QStringLiteral(R"(TABULAR 1 { SELECT "Class", "Type", "Name" WHERE Selected = T })");
      ReportQuery related;
      related.walk = ReportWalk::Relations;
      related.script = QStringLiteral(R"(TABULAR 1 { SELECT "Relation", "Class", "Type", "Name" })");
      q.subReports.push_back(std::move(related));
      // Definitions win: symbol ids are used just when no selected symbol depicts a definition.
      // With symbol 12 depicting 7 and symbol 13 depicting nothing, the report starts from 7 alone
      // and leaves out 13.
      context->selectedIds = s.definitionIds.isEmpty() ? s.symbolIds : s.definitionIds;
      break;
    }
    default: break;
  }
  return q;
}

// Runs a report query and shows it; what went wrong is told.
qint32 showQuery(const QString& caption, const ReportQuery& query, const ReportContext& context) {
  Encyclopedia* e = ency();
  // The one case that returns an error code. Once the query has run, the user has seen either the
  // report or a message, so the function returns IME_OK even for a failed report.
  if (!e) return IME_NOPERMISSION;
  QString document;
  // No sink is passed, so the whole document is collected in the string that is handed to the
  // window.
  const qint32 rc = runReportQuery(*e, query, QString(), caption, context, &document);
  switch (rc) {
    case IME_OK: state().callHost(QStringLiteral("ShowReportWindow"), {caption, document}); break;
    case IME_EMPTYREPORT: tell(caption, QStringLiteral("The report lists nothing here.")); break;
    case IME_BADPARSE:
      tell(caption, QStringLiteral("The query is not in the report language, and nothing was run."), qx::win::vbExclamation);
      break;
    case IME_INVALIDREPORT:
      tell(caption, QStringLiteral("The query names a class, column or setting the report language does not know."),
           qx::win::vbExclamation);
      break;
    default:
      tell(caption, QStringLiteral("The report could not read the encyclopedia (code %1).").arg(rc), qx::win::vbExclamation);
      break;
  }
  return IME_OK;
}

// The named reports of the open encyclopedia and its reports folder.
QList<NamedReport> namedReports() {
  QList<NamedReport> reports;
  // Without an open encyclopedia the list stays empty, and the callers treat that as having no
  // saved reports.
  if (Encyclopedia* e = ency()) listNamedReports(*e, QString(), &reports);
  return reports;
}

// A report picked from a list; -1 when the user cancels.
qint32 pickReport(const QString& caption, const QList<NamedReport>& reports) {
  qx::ui::PromptRequest ask;
  ask.kind = qx::ui::PromptRequest::List;
  ask.caption = caption;
  ask.prompt = QStringLiteral("Saved report:");
  // Each choice carries its index as its number, so the result is valid just for the very list
  // passed in. A report kept in a file shows the file's name in brackets, which tells it from a
  // report of the same name in the encyclopedia.
  for (qsizetype i = 0; i < reports.size(); ++i)
    ask.items << qMakePair(reports[i].source == QLatin1String("Encyclopedia")
                               ? reports[i].name
                               : QStringLiteral("%1 (%2)").arg(reports[i].name, QFileInfo(reports[i].source).fileName()),
                           qint32(i));
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  return answer.confirmed ? answer.number : -1;
}

// Rename and delete both find a stored report by this definition type together with its name.
constexpr qint32 kComplexReportType = 1323;

// Returns true just when the encyclopedia was changed, which tells reportManager to refresh the
// menu. A report kept in a file is refused before any question is asked.
bool renameNamedReport(const NamedReport& report, const QString& caption) {
  Encyclopedia* e = ency();
  if (report.source != QLatin1String("Encyclopedia")) {
    tell(caption, QStringLiteral("The report \"%1\" is kept in the file %2: rename it there.").arg(report.name, report.source));
    return false;
  }
  qx::ui::PromptRequest ask;
  ask.caption = caption;
  ask.prompt = QStringLiteral("New name of the report:");
  ask.initial = report.name;
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  const QString name = answer.text.trimmed();
  // Cancel, a blank name and an unchanged one all end without a message. The name is trimmed
  // before the comparison, so "  Stock " typed for "Stock" counts as unchanged.
  if (!answer.confirmed || name.isEmpty() || name == report.name) return false;
  ModelStore& store = e->store();
  ItemRecord rec;
  Error err;
  // Looked up at this moment, after the prompt, so a report that was deleted or renamed since the
  // list was made is caught here. An id of 0 and a failed read lead to the same message.
  const qint32 id = store.findByName(kDefinitionClass, kComplexReportType, report.name, &err);
  if (!id || !store.read(id, &rec, &err)) {
    tell(caption, QStringLiteral("The report \"%1\" is no longer in the encyclopedia.").arg(report.name), qx::win::vbExclamation);
    return false;
  }
  // The full record was read first and just its name is replaced, so saving keeps the report's
  // other content.
  rec.item.name = name;
  if (!store.save(rec, &err)) {
    tell(caption, QStringLiteral("The report could not be renamed: %1").arg(err.message), qx::win::vbExclamation);
    return false;
  }
  // A rename leaves the id as it was, hence the same id twice. Sent after the save succeeded, so
  // nobody is told of a name that was not stored.
  notifyRekeyedObject(id, id);
  return true;
}

// The second button, No, is the default, so a hasty Enter deletes nothing; any answer other than
// Yes ends here. As with renaming, true means that something was really removed.
bool deleteNamedReport(const NamedReport& report, const QString& caption) {
  if (qx::win::MsgBox(QStringLiteral("Delete the report \"%1\"?").arg(report.name),
                      qx::win::vbYesNo | qx::win::vbQuestion | qx::win::vbDefaultButton2, caption) != qx::win::vbYes)
    return false;
  Error err;
  if (report.source == QLatin1String("Encyclopedia")) {
    ModelStore& store = ency()->store();
    const qint32 id = store.findByName(kDefinitionClass, kComplexReportType, report.name, &err);
    if (!id || !store.deleteDeep(id, &err)) {
      tell(caption, QStringLiteral("The report could not be deleted: %1").arg(err.message), qx::win::vbExclamation);
      return false;
    }
    // Sent after the delete has succeeded, while the id is still at hand.
    notifyDeletedObject(id);
    return true;
  }
  // A file that holds this one report goes; one that holds others is the user's to edit.
  QList<NamedReport> inFile;
  // The file is listed afresh instead of counting in the list already shown, so that its present
  // content decides. Any count other than one keeps the file, because removing it would take other
  // reports along.
  listNamedReports(*ency(), report.source, &inFile);
  if (inFile.size() != 1) {
    tell(caption, QStringLiteral("The file %1 holds other reports too: delete \"%2\" there.").arg(report.source, report.name));
    return false;
  }
  if (!QFile::remove(report.source)) {
    tell(caption, QStringLiteral("The file %1 could not be deleted.").arg(report.source), qx::win::vbExclamation);
    return false;
  }
  return true;
}

}  // namespace

// An empty string means that the command may run; otherwise the text tells the user what is
// lacking. Commands without a case, such as the Encyclopedia Report (112), do not depend on the
// selection. reporting() uses the same answer to filter its list.
QString reportOffReason(qint32 command) {
  const Selection s = currentSelection();
  switch (command) {
    case 509:
      // The id is 0 both for a diagram that was never saved and when none is open.
      return s.diagramId ? QString() : QStringLiteral("Save the diagram first: the report reads it from the encyclopedia.");
    case 349:
      return s.symbolIds.isEmpty() ? QStringLiteral("Select a saved symbol of the diagram first.") : QString();
    case 348:
    case 508:
      return s.definitionIds.isEmpty() ? QStringLiteral("Select a symbol that depicts a definition first.") : QString();
    case 5703:
      // Either list will do, in step with queryOf, which falls back from definitions to symbols
      // for this command.
      return s.definitionIds.isEmpty() && s.symbolIds.isEmpty() ? QStringLiteral("Select a saved symbol of the diagram first.")
                                                                 : QString();
    default: return QString();
  }
}

// Takes the selection anew when the command runs, so the report follows what is selected now, not
// what was selected when the command was last found to be available.
qint32 runReport(qint32 command) {
  const Selection s = currentSelection();
  ReportContext context;
  const ReportQuery q = queryOf(command, s, &context);
  return showQuery(captionOf(command), q, context);
}

qint32 customReport(qint32) {
  // Kept for the life of the process, so the next call opens with the query last entered; the
  // first call starts from this sample.
  static QString last = QStringLiteral(R"(TABULAR 1 { SELECT "Type", "Name" WHERE CLASS = Definition })");
  QString query;
  if (engineDialogs().editReportQuery(last, &query, 8000) == EngineDialogs::Answer::Cancel) return IME_OK;
  if (query.trimmed().isEmpty()) return IME_OK;
  // Stored before the run, so a query that fails to parse is offered again for correction.
  // Cancelled and blank input returned earlier and leaves the previous query in place.
  last = query;
  const Selection s = currentSelection();
  ReportQuery q;
  q.script = query;
  ReportContext context;
  context.currentDiagramId = s.diagramId;
  // Both kinds of ids are passed, since the user's script may ask for either; its own class
  // condition narrows them. Report 5703 differs: there the symbols are just a fallback.
  context.selectedIds = s.definitionIds + s.symbolIds;
  return showQuery(QStringLiteral("Custom Report"), q, context);
}

qint32 reportManager(qint32) {
  const QString caption = QStringLiteral("Report Manager");
  const QList<NamedReport> reports = namedReports();
  if (reports.isEmpty()) {
    tell(caption, QStringLiteral("The encyclopedia has no saved reports, and its reports folder holds none."));
    return IME_OK;
  }
  const qint32 chosen = pickReport(caption, reports);
  if (chosen < 0) return IME_OK;
  // A reference into the local list, which is not changed before the function returns.
  const NamedReport& report = reports[chosen];
  qx::ui::PromptRequest ask;
  ask.kind = qx::ui::PromptRequest::List;
  ask.caption = caption;
  ask.prompt = QStringLiteral("What to do with \"%1\":").arg(report.name);
  ask.items = {qMakePair(QStringLiteral("Run"), 1), qMakePair(QStringLiteral("Rename..."), 2),
               qMakePair(QStringLiteral("Delete"), 3)};
  const qx::ui::PromptAnswer action = qx::ui::PromptService::show(ask);
  if (!action.confirmed) return IME_OK;
  bool changed = false;
  switch (action.number) {
    // Leaves at once, since running a report changes no list and the menu needs no refresh.
    case 1: return showNamedReport(report.name);
    case 2: changed = renameNamedReport(report, caption); break;
    case 3: changed = deleteNamedReport(report, caption); break;
    default: break;
  }
  // Just after a real rename or delete; a cancelled or failed one leaves the menu as it is.
  if (changed) EngineMenus::instance().updateReports();
  return IME_OK;
}

// The short way to a saved report: the same list as in the Report Manager, but the choice runs at
// once, with no question about what to do with it.
qint32 generateReport(qint32) {
  const QList<NamedReport> reports = namedReports();
  if (reports.isEmpty()) {
    tell(QStringLiteral("Generate Report"),
         QStringLiteral("The encyclopedia has no saved reports to generate, and its reports folder holds none."));
    return IME_OK;
  }
  const qint32 chosen = pickReport(QStringLiteral("Generate Report"), reports);
  return chosen < 0 ? IME_OK : showNamedReport(reports[chosen].name);
}

qint32 reporting(qint32) {
  // Every report there is: the built-in ones the selection allows, then the saved ones.
  qx::ui::PromptRequest ask;
  ask.kind = qx::ui::PromptRequest::List;
  ask.caption = QStringLiteral("Reporting");
  ask.prompt = QStringLiteral("Report to run:");
  // Built-in reports carry their command number, which is positive, and those whose off reason is
  // not empty are left out.
  for (const BuiltInReport& r : kReports)
    if (reportOffReason(r.command).isEmpty()) ask.items << qMakePair(QLatin1String(r.caption), r.command);
  const QList<NamedReport> reports = namedReports();
  // Saved reports are numbered downwards from -1 so that they cannot collide with a command: index
  // 0 becomes -1 and index 2 becomes -3. The way back is the same formula, -1 - (-3) = 2.
  for (qsizetype i = 0; i < reports.size(); ++i) ask.items << qMakePair(reports[i].name, qint32(-1 - i));
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  if (!answer.confirmed) return IME_OK;
  if (answer.number < 0) return showNamedReport(reports.value(-1 - answer.number).name);
  return runReport(answer.number);
}

// ---- checks -----------------------------------------------------------------------------------

namespace {

// The findings that can be repaired, shared by the check and repair commands: checkAll fills the
// list, repairOffReason and repairCommand read it, and forgetFindings empties it. A repair that
// was made stays in the list, which is what allows it to be taken back.
QList<ModelRepair>& repairs() {
  static QList<ModelRepair> list;
  return list;
}

ReportTable findingsTable(const QString& name, const QList<ModelFinding>& found) {
  ReportTable t;
  t.name = name;
  t.columns = QStringList{QStringLiteral("Item"), QStringLiteral("Problem"), QStringLiteral("Repair")};
  for (const ModelFinding& f : found) {
    ReportTable::Row row;
    row.id = f.itemId;
    QString problem = f.text;
    // The Item column already shows the name, so a leading "name: " is cut from the text. For the
    // item "Order" the text "Order: has no type" loses 5 + 2 characters and becomes "has no type".
    // A text that does not start this way stays whole.
    if (!f.item.isEmpty() && problem.startsWith(f.item + QStringLiteral(": "))) problem = problem.mid(f.item.size() + 2);
    row.cells = QStringList{f.item, problem, f.repair};
    t.rows << row;
  }
  return t;
}

// Runs the full check and renews the shared repair list. If reading fails, the user is told and
// the earlier list stays as it was.
bool checkAll(QList<ModelFinding>* found, const QString& caption) {
  Error err;
  if (!checkEncyclopedia(*ency(), found, &err)) {
    tell(caption, QStringLiteral("The encyclopedia could not be read: %1").arg(err.message), qx::win::vbExclamation);
    return false;
  }
  // The old list goes as a whole, repairs already made included, so after a new check they can no
  // longer be taken back from here.
  repairs().clear();
  for (const ModelFinding& f : std::as_const(*found))
    if (!f.repair.isEmpty()) repairs() << ModelRepair{f};
  // Comes after the list is filled, because whether Repair is available depends on its content.
  EngineMenus::instance().updateStates();
  return true;
}

// A CSV field: quoted, quotes doubled.
QString csvField(const QString& text) { return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

}  // namespace

// Also drops the repairs already made, and with them the way to take them back. Afterwards
// repairOffReason asks for a new check.
void forgetFindings() { repairs().clear(); }

qint32 checkEncyclopediaCommand(qint32) {
  const QString caption = QStringLiteral("Check");
  QList<ModelFinding> found;
  if (!checkAll(&found, caption)) return IME_OK;
  if (found.isEmpty()) {
    tell(caption, QStringLiteral("Check found nothing to report."));
    return IME_OK;
  }
  showReport(findingsTable(QStringLiteral("Check: %1 problem(s)").arg(found.size()), found));
  return IME_OK;
}

// Does not look at whether a repair is done: a list with nothing but made repairs still keeps the
// command on, since they can be undone.
QString repairOffReason(qint32) {
  for (const ModelRepair& r : std::as_const(repairs()))
    if (!r.finding.repair.isEmpty()) return QString();
  return QStringLiteral("Run Check first: Repair mends what it found.");
}

// Each choice is a toggle: an open repair is made, a made one is taken back. The list is held by
// reference, so the new state of each entry is still there at the next call.
qint32 repairCommand(qint32) {
  const QString caption = QStringLiteral("Repair");
  QList<ModelRepair>& list = repairs();
  qx::ui::PromptRequest ask;
  ask.kind = qx::ui::PromptRequest::List;
  ask.caption = caption;
  ask.prompt = QStringLiteral("Choose a repair to make it, or a made one to take it back:");
  qsizetype open = 0;
  // Counts the repairs not yet made. The entry for all of them appears from two upwards, with the
  // number -1, which no index can have.
  for (const ModelRepair& r : std::as_const(list)) open += r.done ? 0 : 1;
  if (open > 1) ask.items << qMakePair(QStringLiteral("Make all %1 repairs").arg(open), -1);
  for (qsizetype i = 0; i < list.size(); ++i)
    ask.items << qMakePair((list[i].done ? QStringLiteral("Made (choose to take back): ") : QString()) + list[i].finding.item +
                               QStringLiteral(": ") + list[i].finding.repair,
                           qint32(i));
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  if (!answer.confirmed) return IME_OK;
  QStringList failed;
  // One loop serves both kinds of answer. A number from 0 up handles that row alone, in either
  // direction; -1 handles the rows not yet made and skips the others, so "Make all" undoes
  // nothing. With rows made, open, open, the answer -1 repairs rows 1 and 2, and the answer 0
  // takes back row 0.
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (answer.number >= 0 && i != answer.number) continue;
    ModelRepair& r = list[i];
    if (answer.number < 0 && r.done) continue;
    // Both values are read before the call, because the repair functions get a pointer to the
    // entry and may change it. The id of a definition that the repair had made is needed after the
    // undo, for the notice that it is gone.
    const bool undo = r.done;
    const qint32 made = r.madeDefinition;
    Error err;
    const bool ok = undo ? undoRepair(*ency(), &r, &err) : applyRepair(*ency(), &r, &err);
    // A failure is noted and the loop goes on, so one bad repair does not hold up the rest; all
    // failures are shown together at the end.
    if (!ok) failed << r.finding.item + QStringLiteral(": ") + err.message;
    else if (!undo && r.madeDefinition) notifyNewObject(r.madeDefinition);
    else if (undo && made) notifyDeletedObject(made);
  }
  if (!failed.isEmpty())
    tell(caption, QStringLiteral("Not everything could be changed:\n") + failed.join(u'\n'), qx::win::vbExclamation);
  return IME_OK;
}

qint32 verificationReport(qint32) {
  const QString caption = QStringLiteral("Verification Report");
  QList<ModelFinding> found;
  if (!checkAll(&found, caption)) return IME_OK;
  QString path;
  // Cancelling the file dialog skips just the file; the grid below is still shown. With no
  // findings the file holds the heading line alone.
  if (engineDialogs().saveFile(caption, QStringLiteral("Comma-separated values (*.csv)"), QStringLiteral("csv"), &path) !=
      EngineDialogs::Answer::Cancel) {
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an existing report untouched.
    QSaveFile file(path);
    // Lines end in CR LF and all fields are quoted with inner quotes doubled, so commas and line
    // breaks in a text do no harm: Item "A" is written as "Item ""A""". Unlike the grid, the file
    // keeps the problem text whole, with the item's name in front.
    QString text = QStringLiteral("\"Item\",\"Problem\",\"Repair\"\r\n");
    for (const ModelFinding& f : std::as_const(found))
      text += csvField(f.item) + u',' + csvField(f.text) + u',' + csvField(f.repair) + QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    // The order matters: writing needs the open file, and commit runs just when all bytes were
    // taken. The length is compared in UTF-8 bytes, which can be more than the characters of the
    // text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      tell(caption, QStringLiteral("The report could not be written to %1: %2").arg(path, file.errorString()), qx::win::vbExclamation);
  }
  showReport(findingsTable(QStringLiteral("Verification: %1 problem(s)").arg(found.size()), found));
  return IME_OK;
}

QString validateOffReason(qint32) {
  return currentSelection().diagramId ? QString() : QStringLiteral("Save the diagram first: it is checked as the encyclopedia holds it.");
}

// Checks the current diagram and what it shows by their stored ids, so a diagram without an id is
// refused.
qint32 validateModel(qint32) {
  const Selection s = currentSelection();
  const OpenDiagram* d = state().diagram(s.diagram);
  if (!d || !s.diagramId) return IME_NOPERMISSION;
  // The diagram, its symbols and the definitions they depict.
  QList<qint32> ids{s.diagramId};
  // Starts with the diagram's own id, and each id is taken once; 0 (an unsaved symbol, or no
  // definition) is skipped. For diagram 5 with symbols 8 and 9 that both depict 20, the list is 5,
  // 8, 20, 9, and the text reports 4 items.
  QSet<qint32> seen{s.diagramId};
  for (const DiagramSymbol& symbol : d->document.symbols())
    for (const qint32 id : {symbol.ddId(), symbol.definitionId})
      if (id && !seen.contains(id)) {
        seen.insert(id);
        ids << id;
      }
  // The findings go to the output window alone; the shared repair list is not touched, so Repair
  // still offers what the last Check found.
  const QList<ModelFinding> found = checkItems(*ency(), ids);
  QString text = found.isEmpty() ? QStringLiteral("Validate Model: %1 item(s) checked, nothing to report.\n").arg(ids.size())
                                 : QStringLiteral("Validate Model: %1 item(s) checked, %2 problem(s) found:\n")
                                       .arg(ids.size())
                                       .arg(found.size());
  for (const ModelFinding& f : found) text += QStringLiteral("  ") + f.text + u'\n';
  state().callHost(QStringLiteral("ShowOutputWindow"), {QStringLiteral("Validate Model"), text});
  return IME_OK;
}

// Tests the open document itself against the metamodel, so it works on an unsaved diagram too,
// unlike validateModel. Each symbol adds at most one problem, which keeps the number of problems
// equal to the number of symbols selected at the end.
qint32 checkDiagramRules(qint32) {
  const qint32 h = state().currentDiagram();
  const OpenDiagram* d = h ? state().diagram(h) : nullptr;
  const Metamodel* mm = metamodel();
  if (!d || !mm) return IME_NOPERMISSION;
  const DiagramDocument& doc = d->document;
  const auto name = [&](const DiagramSymbol& s) {
    // A type that the metamodel does not know is shown by its number, so the message can still
    // name the symbol.
    const MetaType* t = mm->type(kSymbolClass, s.type());
    return QStringLiteral("%1 \"%2\"").arg(t ? t->name : QStringLiteral("type %1").arg(s.type()), s.record.item.name);
  };
  QStringList problems;
  QList<qint32> offending;
  for (const DiagramSymbol& s : doc.symbols()) {
    if (!mm->diagramHolds(doc.type(), s.type())) {
      problems << QStringLiteral("%1 may not lie on a diagram of this type.").arg(name(s));
      offending << s.handle;
      // A symbol that does not belong on this diagram is reported for that alone; its connections
      // are not tested as well.
      continue;
    }
    if (!s.isLine()) continue;
    // An end is null when the line names no symbol there or the document does not hold the one it
    // names; both count as an open end below.
    const DiagramSymbol* from = s.fromSymbol ? doc.symbolById(s.fromSymbol) : nullptr;
    const DiagramSymbol* to = s.toSymbol ? doc.symbolById(s.toSymbol) : nullptr;
    // A line with both ends attached is judged by the pair. With one end attached just that end is
    // tested, where true stands for the start, and a line open at both ends breaks no connection
    // rule.
    if (from && to && !mm->canConnect(s.type(), from->type(), to->type())) {
      problems << QStringLiteral("%1 may not connect %2 to %3.").arg(name(s), name(*from), name(*to));
      offending << s.handle;
    } else if ((from && !to && !mm->canConnectEnd(s.type(), true, from->type())) ||
               (to && !from && !mm->canConnectEnd(s.type(), false, to->type()))) {
      // In this branch exactly one end is attached, so the test on from picks the one at fault.
      problems << QStringLiteral("%1 may not start or end at %2.").arg(name(s), name(from ? *from : *to));
      offending << s.handle;
    }
  }
  QString text = problems.isEmpty()
                     ? QStringLiteral("Check Diagram Rules: every symbol and line of \"%1\" keeps the metamodel's rules.\n")
                           .arg(doc.record().item.name)
                     : QStringLiteral("Check Diagram Rules: %1 symbol(s) of \"%2\" break the metamodel's rules (they are "
                                      "selected):\n")
                           .arg(problems.size())
                           .arg(doc.record().item.name);
  for (const QString& p : problems) text += QStringLiteral("  ") + p + u'\n';
  // When no rule is broken the user's own selection stays as it was.
  if (!offending.isEmpty()) DiagramOps::setSelection(h, offending);
  state().callHost(QStringLiteral("ShowOutputWindow"), {QStringLiteral("Check Diagram Rules"), text});
  return IME_OK;
}

}  // namespace qx::engine::tools
