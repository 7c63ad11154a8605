#pragma once
// The history filter document: one object-history query as a small XML document. The root
// "Filters" holds four comments and nine "Filter" elements; each filter is named by its "Name"
// attribute and found by it (the first match), and the empty text of an attribute means no
// restriction. Every element, attribute and filter name is the text of a string id, looked up
// each time a document is built or addressed, because documents written with the literal names
// reach the services engine too.
#include "platform/xml/Document.h"

#include <QString>

namespace qx::main {

// The string ids of the document's names (main-program numbering).
inline constexpr qint32 kHistoryFiltersName = 56328;        // "Filters", the root element
inline constexpr qint32 kHistoryFilterName = 56329;         // "Filter", each filter's element
inline constexpr qint32 kHistoryNameName = 56337;           // "Name": the naming attribute and the name filter
inline constexpr qint32 kHistoryCaptionName = 56331;        // "Caption"
inline constexpr qint32 kHistoryValueName = 56334;          // "Value"
inline constexpr qint32 kHistoryInternalValueName = 56333;  // "InternalValue"
inline constexpr qint32 kHistoryClassName = 56363;          // "Class" filter
inline constexpr qint32 kHistoryTypeName = 56332;           // "Type" filter
inline constexpr qint32 kHistoryContextName = 56353;        // "Context" filter
inline constexpr qint32 kHistorySelectedItemName = 56352;   // attributes of "Context"
inline constexpr qint32 kHistoryActiveCRName = 56354;
inline constexpr qint32 kHistoryIDName = 56358;
inline constexpr qint32 kHistoryGUIDName = 56359;
inline constexpr qint32 kHistoryWhenName = 56360;  // "When" filter and its attributes
inline constexpr qint32 kHistoryWithinLastName = 56348;
inline constexpr qint32 kHistoryFromDateName = 56349;
inline constexpr qint32 kHistoryToDateName = 56350;
inline constexpr qint32 kHistoryWhyName = 56361;  // "Why" filter and its attribute
inline constexpr qint32 kHistoryChangeRequestName = 56351;
inline constexpr qint32 kHistoryWhereName = 56362;  // "Where" filter and its attributes
inline constexpr qint32 kHistoryCurrentWorkspaceName = 56355;
inline constexpr qint32 kHistoryFromWorkspaceName = 56356;
inline constexpr qint32 kHistoryToWorkspaceName = 56357;
inline constexpr qint32 kHistoryToWorkspace2Name = 56445;
inline constexpr qint32 kHistoryDataSetName = 56446;  // "DataSet" filter (two elements carry it)

// The names of the services engine's history XML: each record holds one "Column" per field,
// with the field's Name, its display Value and its raw InternalValue; the three fields the
// query reads by name.
inline constexpr qint32 kHistoryRecordName = 56344;   // "Record"
inline constexpr qint32 kHistoryColumnName = 56336;   // "Column"
inline constexpr qint32 kHistoryWorkspaceField = 56368;  // "Workspace"
inline constexpr qint32 kHistoryVersionField = 56375;    // "Version"
inline constexpr qint32 kHistoryGuidField = 56379;       // "QXGUID"

// A new, empty document as the filter code uses it: synchronous loading, XPath selection.
qx::xml::Document NewHistoryFilterDocument();

// The default filter document as XML text: every filter present, every value empty, the fixed
// English captions. "" when the names of the string table do not make a well-formed document
// (a name that is not an XML name, a comment text with "--"). Keeps no state.
QString WriteHistoryFilterTemplate();

}  // namespace qx::main
