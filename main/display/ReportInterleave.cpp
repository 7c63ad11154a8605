// The interleaving of an item's column groups (the item's own columns, then each nested
// level and directly linked sub-report): the item's rows become the product of its groups.
#include "main/display/ReportLoader.h"

#include <algorithm>

namespace qx::main {

void ReportLoader::InterleaveSubreportData(qint32 baseRow, QList<ColumnSet>& groups, QList<qint32>& rowCounts,
                                           qint32& row) {
  Q_UNUSED(groups);
  // Not rearranged yet: the block stays as the placement wrote it, and its last row is that
  // of its longest group.
  const qint32 largest = rowCounts.isEmpty() ? 1 : *std::max_element(rowCounts.cbegin(), rowCounts.cend());
  row = baseRow + largest - 1;
}

}  // namespace qx::main
