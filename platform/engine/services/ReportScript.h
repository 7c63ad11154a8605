#pragma once
// The services engine's report interpreter over the subset of the report language that the
// program and its searches send: settings, FIELD definitions, one TABULAR block with a SELECT
// column list and WHERE conditions (class list, Current = T, "Type Number" = n, "field" = value,
// "field" like "pattern"), and defines "#MARKER#|value" substituted before parsing. Items come
// from the store by queries with bound parameters; the answer is a report document (a schema
// of level 1 and one QXItem per item).
//
// "Current = T" selects the items of the current diagram: the diagram itself, the symbols on
// it and the definitions they depict; with no current diagram nothing matches. "Selected = T"
// selects the items the context names as selected (none without a context).
//
// A named report (runReportQuery) is such a script with sub-reports: each sub-report walks
// from every item its parent level lists (to the symbols of a diagram, or to the items
// related to it, whose relation the column "Relation" names) and lists what it reaches
// through its own script's columns and conditions, as a nested QXLevel of the item.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace qx::engine {

class Encyclopedia;

// IME_OK with the document, IME_EMPTYREPORT (211) when nothing matches, IME_BADPARSE (212) for
// a script outside the subset's grammar, IME_INVALIDREPORT (207) for one that parses but names
// what the subset does not know (a class, a setting value), a store code when a read fails.
// currentDiagramId: the stored id of the current diagram (0: none).
qint32 runReportScript(Encyclopedia& ency, const QString& script, const QString& defines, qint32 currentDiagramId,
                       QString* document);

// The items whose name contains the text (ignoring case; "*" in the text matches any run of
// characters) in a class filter: 0 all, 1 diagrams and symbols, 2 definitions, 3 diagrams,
// 4 symbols. The same document and codes as a script, but an empty report (211) hands out its
// document too (columns, no rows).
qint32 runSimpleSearch(Encyclopedia& ency, const QString& text, qint32 classFilter, QString* document);

// How a sub-report reaches its items from an item of the level above.
enum class ReportWalk { None, Symbols, Relations };

// A level of a named report: its script, the standard columns its items are sorted by
// (Name, Type, Class, Identity, Audit, Update Date; store order when empty, top level only),
// and its sub-reports.
struct ReportQuery {
  QString script;
  QStringList orderBy;
  ReportWalk walk = ReportWalk::None;
  std::vector<ReportQuery> subReports;
};

// What a run may refer to: the current diagram's stored id and the selected items' ids.
struct ReportContext {
  qint32 currentDiagramId = 0;
  QList<qint32> selectedIds;
};

// Where a long document goes as it is written: each slice in order; false stops the run.
using ReportSink = std::function<bool(QStringView)>;

// Runs a named report: the codes of runReportScript (IME_INVALIDREPORT also for an order by a
// column that is not a standard one). The document names the report and carries it as its
// header's name. With a sink the document goes to it in slices instead (*document stays
// empty; IME_UNABLETOWRITEOUTPUT when the sink refuses a slice); a run that fails may have
// handed it a part already.
qint32 runReportQuery(Encyclopedia& ency, const ReportQuery& query, const QString& defines, const QString& reportName,
                      const ReportContext& context, QString* document, const ReportSink& sink = {});

}  // namespace qx::engine
