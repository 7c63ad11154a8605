#pragma once
// The Tools menu's reports, checks, bulk edits and comparisons (ToolsReports.cpp,
// ToolsEdits.cpp), run by the rows of EngineToolsCommands.cpp: each run(command) answers an
// IME_ code, each offReason(command) why the command cannot run now ("" when it can).
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx::engine::tools {

// What the current diagram's selection names.
struct Selection {
  qint32 diagram = 0;    // the current diagram's handle, 0 without one
  qint32 diagramId = 0;  // its stored id, 0 while it was never saved
  QList<qint32> symbolHandles;
  QList<qint32> symbolIds;      // the stored ones among the selected symbols
  QList<qint32> definitionIds;  // the definitions the selected symbols depict, each once
};
Selection currentSelection();

// A table for the program's report grid (the shell's ShowReportWindow).
struct ReportTable {
  QString name;
  // Written as the report's header when not empty.
  QString header;
  QStringList columns;
  struct Row {
    qint32 id = 0, itemClass = 0, type = 0;
    QStringList cells;
  };
  QList<Row> rows;
};
QString reportDocument(const ReportTable& table);
void showReport(const ReportTable& table);

// The reports of fixed ids (112 Encyclopedia, 348 Definition, 509 Diagram, 349 Symbol,
// 508 Where-Used, 5703 Relationship) and 285 Custom, 242 Report Manager, 226 Generate,
// 820 Reporting.
qint32 runReport(qint32 command);
QString reportOffReason(qint32 command);
qint32 customReport(qint32 command);
qint32 reportManager(qint32 command);
qint32 generateReport(qint32 command);
qint32 reporting(qint32 command);

// The checks: 326 Check, 327 Repair, 193 Verification Report, 281 Validate Model, 139 Check
// Diagram Rules.
qint32 checkEncyclopediaCommand(qint32 command);
qint32 repairCommand(qint32 command);
QString repairOffReason(qint32 command);
qint32 verificationReport(qint32 command);
qint32 validateModel(qint32 command);
QString validateOffReason(qint32 command);
qint32 checkDiagramRules(qint32 command);
// Forgets what the last Check found (the encyclopedia closed).
void forgetFindings();

// Bulk edits on the selected symbols, each one undo step after a preview: 131 Rename Items,
// 132 Replace Text, 133 Change Type, 76 Merge Definitions.
qint32 renameItems(qint32 command);
qint32 replaceText(qint32 command);
qint32 changeType(qint32 command);
QString changeTypeOffReason(qint32 command);
qint32 mergeDefinitions(qint32 command);
QString mergeDefinitionsOffReason(qint32 command);
// Comparisons in the comparison window: 228 Diagrams, 229 Definitions, 230 Encyclopedias.
qint32 compareDiagrams(qint32 command);
QString compareDiagramsOffReason(qint32 command);
qint32 compareDefinitions(qint32 command);
QString compareDefinitionsOffReason(qint32 command);
qint32 compareEncyclopedias(qint32 command);
QString compareEncyclopediasOffReason(qint32 command);

// The comparison component the shell's Compare tools call by ProgID
// ("QXDiffEngine.Application"): Run("2") compares diagrams, Run("3") definitions, Run("5 ...")
// encyclopedias, each as the engine's command (228, 229, 230) with its state rule.
class ComparisonComponent : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE void Run(const QString& arguments);
};
// Registers the component while the engine runs (QXObjStart); unregisters it (QXObjEnd). A
// class of that ProgID registered by someone else is left alone.
void installComparisonComponent();
void removeComparisonComponent();

}  // namespace qx::engine::tools
