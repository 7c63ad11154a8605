// PLACEHOLDER, to be deleted when the merge choices of the history pane are built (with the
// four declarations marked in frmObjectHistory.h): the image columns' switch, the working-copy
// names and the selection counters of the merge dialog's caption.
#include "main/history/frmObjectHistory.h"

#include "platform/vb/DateTime.h"

namespace qx::main {

void frmObjectHistory::SetMergeChangeColumn(qint32, bool) {}

void frmObjectHistory::SetOptionButtonColumn(qint32, bool) {}

QString frmObjectHistory::MakeMergeWorkspaceName(const QString& name) const {
  return name + QStringLiteral(" [Merge-") + qx::vb::Now().time().toString(QStringLiteral("HHmmss")) + u']';
}

void frmObjectHistory::MergeSelectionCounts(qint32& first, qint32& second, qint32& third) const {
  first = qint32(m_mergeChanged.size());
  second = 0;
  third = qint32(m_mergeDeleted.size());
}

}  // namespace qx::main
