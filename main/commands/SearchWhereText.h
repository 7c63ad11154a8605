#pragma once
// The one-line summary of a report query that the search combo shows for an advanced entry:
// the conditions of its WHERE lines joined by ", ".
#include <QString>

namespace qx::main {

// Scans the query for the keyword "WHERE" (exact case). An occurrence counts when a space, CR,
// LF or TAB stands before it (or it opens the query) and a space or TAB follows it; the first
// occurrence that does not count ends the scan. For each keyword the text up to the next CR LF,
// with spaces (not tabs) trimmed, is appended after ", "; a keyword with no CR LF after it adds
// only the separator. "" when the query has no keyword.
QString BuildWhereText(const QString& script);

}  // namespace qx::main
