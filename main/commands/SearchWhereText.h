#pragma once
// The one-line display form of a search query that the search combo shows for an advanced
// search: line breaks and tabs become ", ".
#include <QString>

namespace qx::main {

QString BuildWhereText(const QString& script);

}  // namespace qx::main
