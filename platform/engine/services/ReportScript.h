#pragma once
// The services engine's report interpreter over the subset of the report language that the
// program and its searches send: settings, FIELD definitions, one TABULAR block with a SELECT
// column list and WHERE conditions (class list, Current = T, "Type Number" = n, "field" = value,
// "field" like "pattern"), and defines "#MARKER#|value" substituted before parsing. Items come
// from the store by queries with bound parameters; the answer is a report document (a schema
// of level 1 and one QXItem per item).
//
// "Current = T" selects the items of the current diagram: the diagram itself, the symbols on
// it and the definitions they depict; with no current diagram nothing matches.
#include <QString>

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
// 4 symbols. The same document and codes as a script.
qint32 runSimpleSearch(Encyclopedia& ency, const QString& text, qint32 classFilter, QString* document);

}  // namespace qx::engine
