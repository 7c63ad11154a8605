// The interleaving of an item's column groups (the item's own columns, then each nested
// level and directly linked sub-report): the item's block becomes the product of its groups,
// built from the right, the leftmost group varying slowest.
#include "main/display/DisplayCalls.h"
#include "main/display/QXDisplay.h"
#include "main/display/ReportLoader.h"
#include "main/infrastructure/Logging.h"

#include "platform/com/ComError.h"
#include "platform/ui/grid/Grid.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Error.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace qx::main {
namespace {

// A block longer than this is left as placed: the product of a few long blocks would
// otherwise exhaust the memory.
constexpr qint64 kMostInterleavedRows = 1000000;

}  // namespace

void ReportLoader::logInterleaveError(int step, int number, const QString& description) {
  try {
    WriteLog(QStringLiteral("Display: InterleaveSubreportData: Error at %1: %2, %3").arg(step).arg(number).arg(description));
  } catch (const qx::com::ComError&) {
    // The log is the only place the error would go.
  }
}

void ReportLoader::InterleaveSubreportData(qint32 baseRow, QList<ColumnSet>& groups, QList<qint32>& rowCounts,
                                           qint32 groupCount, qint32& row, bool noReorder) {
  // Each phase that fails is logged with its step marker; the routine goes on.
  auto phase = [this](int step, const std::function<void()>& body) {
    try {
      body();
      return true;
    } catch (const qx::com::ComError& e) {
      logInterleaveError(step, e.number(), e.description());
    } catch (const qx::xml::Error& e) {
      logInterleaveError(step, qx::com::E_FAIL, e.message());
    }
    return false;
  };

  if (!noReorder) {
    // The whole product first: a block that would grow too long stays as placed.
    qint64 product = 1;
    qint32 largest = 0;
    bool emptyGroup = false;
    for (qint32 n : std::as_const(rowCounts)) {
      largest = std::max(largest, n);
      if (n > 0) product = std::min<qint64>(product * n, kMostInterleavedRows + 1);
      else emptyGroup = true;
    }
    // A block without rows (a nested level without items, a link not followed) leaves the
    // item's block as placed, however many groups it has.
    if (emptyGroup) {
      row = baseRow + largest - 1;
      return;
    }
    if (product > kMostInterleavedRows) {
      logInterleaveError(groupCount > 2 ? 700 : 300, qx::com::OutOfMemory,
                         QStringLiteral("the interleaved block would have more than %1 rows").arg(kMostInterleavedRows));
      row = baseRow + largest - 1;
      return;
    }
  }

  if (groupCount == 2) {
    if (!noReorder) InterleavePrep(groups[0], groups[1], rowCounts);

    qint32 smallestCol = 0, largestCol = 0;
    for (const ColumnSet& g : std::as_const(groups)) {
      phase(50, [&] {
        qint32 low = -1, high = -1;
        g.range(low, high);
        if (low < 0) return;  // a group without columns takes no part in the range
        if (smallestCol == 0 || low < smallestCol) smallestCol = low;
        if (largestCol == 0 || high > largestCol) largestCol = high;
      });
    }
    qint32 largestCount = 0;
    phase(100, [&] {
      for (qint32 n : std::as_const(rowCounts)) largestCount = std::max(largestCount, n);
      row = baseRow + largestCount - 1;
    });
    for (qint32 n : std::as_const(rowCounts))
      if (n <= 0) return;
    if (largestCount == 1) return;

    // Snapshots of the block's cells, by row and column, taken while the cells are emptied:
    // one list of rows of `width` cells.
    const qsizetype width = largestCol - smallestCol + 1;
    QList<CellSnapshot> snapshots;
    auto snapshotAt = [&](qint32 index, qint32 c) -> const CellSnapshot& {
      return snapshots.at(qsizetype(index) * width + (c - smallestCol));
    };
    phase(300, [&] { snapshots = QList<CellSnapshot>(qsizetype(largestCount) * width); });
    phase(400, [&] {
      qx::ui::Grid& g = grid();
      // Long blocks repeat the same few items down their columns: each cell data is formed once.
      QHash<QString, QString> formed;
      for (const ColumnSet& group : std::as_const(groups)) {
        for (qint32 r = baseRow; r <= baseRow + largestCount - 1; ++r) {
          for (qint32 c : group.columns()) {
            CellSnapshot snap;
            m_display.GetGridTextAt(r, c, snap.text);
            m_display.SetGridTextAt(r, c, QString());
            if (!snap.text.isEmpty()) {
              const QString cellData = g.Cell(qx::ui::CellData, r, c).toString();
              auto known = formed.constFind(cellData);
              if (known == formed.cend()) known = formed.insert(cellData, snapshotData(cellData));
              snap.data = *known;
            }
            snapshots[qsizetype(r - baseRow) * width + (c - smallestCol)] = std::move(snap);
          }
        }
      }
    });

    qint32 c1 = 0, c2 = 0;
    qint32 r = baseRow;
    // Group 1 varies slowest, group 2 fastest.
    if (phase(500, [&] {
          c1 = rowCounts.at(0);
          c2 = rowCounts.at(1);
        })) {
      growForBlock(groups.at(0), groups.at(1), qint64(baseRow) + qint64(c1) * c2);
      for (qint32 i = 1; i <= c1; ++i) {
        phase(501, [&] {
          for (qint32 j = 1; j <= c2; ++j) {
            for (qint32 c : groups.at(0).columns()) WriteCellSnapshot(r, c, snapshotAt(i - 1, c));
            if (r > row) row = r;
            ++r;
          }
        });
      }
    }
    r = baseRow;
    if (phase(600, [&] {})) {
      for (qint32 i = 1; i <= c1; ++i) {
        phase(601, [&] {
          for (qint32 j = 1; j <= c2; ++j) {
            for (qint32 c : groups.at(1).columns()) WriteCellSnapshot(r, c, snapshotAt(j - 1, c));
            if (r > row) row = r;
            ++r;
          }
        });
      }
    }
    return;
  }

  // More than two groups: ordered by their leftmost column, then combined from the right.
  phase(700, [&] {
    QList<ColumnSet> ordered;
    QList<qint32> orderedCounts;
    while (!groups.isEmpty()) {
      qsizetype first = 0;
      for (qsizetype k = 0; k < groups.size(); ++k) {
        groups[k].sort();
        if (groups[k].smallest() < groups[first].smallest()) first = k;
      }
      ordered << groups.takeAt(first);
      orderedCounts << (first < rowCounts.size() ? rowCounts.takeAt(first) : -1);
    }
    groups = ordered;
    rowCounts = orderedCounts;
  });
  qint32 highest = 0;
  for (qint32 n = groupCount; n >= 2; --n) {
    QList<ColumnSet> pair;
    QList<qint32> pairCounts;
    // A pair that cannot be fetched is skipped.
    if (n > groups.size() || n > rowCounts.size()) continue;
    pair << groups.at(n - 2) << groups.at(n - 1);
    pairCounts << rowCounts.at(n - 2);
    if (pairCounts.last() <= 0) continue;
    pairCounts << rowCounts.at(n - 1);
    if (pairCounts.last() <= 0) continue;
    qint32 newRow = 0;
    phase(805, [&] { InterleaveSubreportData(baseRow, pair, pairCounts, 2, newRow, true); });
    highest = std::max(highest, newRow);
    phase(807, [&] {
      for (qint32 c : groups.at(n - 1).columns()) groups[n - 2].add(c);
    });
    phase(809, [&] {
      rowCounts.removeLast();
      rowCounts.removeLast();
    });
    phase(811, [&] { rowCounts << newRow - baseRow + 1; });
  }
  row = highest;
}

void ReportLoader::InterleavePrep(ColumnSet& groupA, ColumnSet& groupB, QList<qint32>& rowCounts) {
  groupA.sort();
  groupB.sort();
  if (groupB.smallest() >= groupA.smallest()) return;
  std::swap(groupA, groupB);
  if (rowCounts.size() >= 2) std::swap(rowCounts[0], rowCounts[1]);
}

void ReportLoader::growForBlock(const ColumnSet& first, const ColumnSet& second, qint64 rows) {
  // The block's rows are added in one step rather than one by one as the writes reach them
  // (nothing is written without columns); a grid that cannot grow is left to the writes,
  // which log their failure.
  if (first.isEmpty() && second.isEmpty()) return;
  try {
    qx::ui::Grid& g = grid();
    if (rows > g.Rows()) g.setRows(qint32(rows));
  } catch (const qx::com::ComError&) {
  }
}

QString ReportLoader::snapshotData(const QString& cellData) {
  qint32 ddid = 0, itemClass = 0, itemType = 0;
  const QStringList parts = cellData.split(u',');
  if (parts.size() == 3) {
    ddid = qint32(qx::vb::Round(qx::vb::Val(parts[0])));
    itemClass = qint32(qx::vb::Round(qx::vb::Val(parts[1])));
    itemType = qint32(qx::vb::Round(qx::vb::Val(parts[2])));
  }
  return ddid != 0 && itemClass != 0 && itemType != 0 ? QStringLiteral("%1,%2,%3").arg(ddid).arg(itemClass).arg(itemType)
                                                      : QStringLiteral(",,");
}

void ReportLoader::WriteCellSnapshot(qint32 row, qint32 col, const CellSnapshot& snapshot) {
  m_display.SetGridTextAt(row, col, snapshot.text);
  grid().put_Cell(qx::ui::CellData, row, col, snapshot.data);
}

}  // namespace qx::main
