// The object-history pane's record lookups and what is built on them: the properties and the
// comparison windows of selected versions, the selection test of the object commands, and the
// merge choices with their change and deletion lists.
#include "main/history/frmObjectHistory.h"

#include "platform/vb/DateTime.h"

#include "main/display/vsfGroup.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/ComError.h"
#include "platform/ui/grid/Grid.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QTime>

#include <cmath>
#include <exception>

namespace qx::main {
namespace {

// The leading decimal number of a text, rounded to a 32-bit integer (0 without one).
qint32 leadingWhole(const QString& text) {
  double value = 0;
  try {
    value = qx::vb::Val(text);
  } catch (const std::exception&) {
    return 0;
  }
  // The range is tested before the cast, because converting a double outside the qint32 range is
  // undefined. The text "3000000000" therefore gives 0.
  if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return 0;
  return qint32(std::nearbyint(value));
}

// An XPath 1.0 literal in single quotes has no escape for an apostrophe, so a name holding one
// would end the literal early and change the query.
bool safeInPath(const QString& text) { return !text.contains(QLatin1Char('\'')); }

// A property element of a record by its name; null when missing.
qx::xml::Node recordProperty(const HistoryNames& n, const qx::xml::Node& record, const QString& name) {
  if (record.isNull() || !safeInPath(name)) return {};
  return record.selectSingleNode(QStringLiteral("./%1[@%2='%3']").arg(n.column, n.name, name));
}

// What the comparison and properties windows need of a record. Missing version or name
// properties raise (the caller decides what a failure ends).
struct VersionFacts {
  qint32 workspace = 0, id = 0, version = 0;
  QString guid, name;
};
// A missing workspace, id or GUID gives 0 or an empty string. A missing version raises, and a
// missing name raises when needName is set.
VersionFacts versionFacts(const HistoryNames& n, const qx::xml::Node& record, bool needName) {
  VersionFacts f;
  const qx::xml::Node ws = recordProperty(n, record, n.workspace);
  f.workspace = ws.isNull() ? 0 : leadingWhole(ws.getAttribute(n.internalValue));
  const qx::xml::Node id = recordProperty(n, record, n.id);
  f.id = id.isNull() ? 0 : leadingWhole(id.getAttribute(n.value));
  const qx::xml::Node guid = recordProperty(n, record, n.guid);
  f.guid = guid.isNull() ? QString() : guid.getAttribute(n.internalValue);
  const qx::xml::Node version = recordProperty(n, record, LocalString(56375));
  if (version.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  f.version = leadingWhole(version.getAttribute(n.value));
  if (needName) {
    const qx::xml::Node name = recordProperty(n, record, n.name);
    if (name.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    f.name = name.getAttribute(n.value);
  }
  return f;
}

}  // namespace

// Without a history document the record comes from readAnswerRecord. Otherwise the number is
// looked up in m_recordIndex, which is filled on the first lookup in a document and kept for later
// ones.
qx::xml::Node frmObjectHistory::findHistoryRecord(qint32 recordNumber) const {
  if (m_history.isNull()) return readAnswerRecord(recordNumber);
  if (recordNumber <= 0) return {};
  // The selection commands look records up row by row: one walk indexes the document's
  // numbered records, and a number not in the index (numbered since) is searched for.
  if (!(m_indexedHistory == m_history)) {
    // Another document in m_history makes the stored nodes stale, so the index is emptied and tied
    // to the new document before it is filled.
    m_recordIndex.clear();
    m_indexedHistory = m_history;
    for (qx::xml::Node r = m_history.documentElement().firstChild(); !r.isNull(); r = r.nextSibling()) {
      if (r.nodeType() != qx::xml::NodeType::Element || r.nodeName() != m_names.record) continue;
      const QString number = r.getAttribute(m_names.recordNumber);
      bool ok = false;
      const qint32 n = number.toInt(&ok);
      // The index takes numbers in their plain form: "007" parses as 7 but prints as "7", so it is
      // left out. On duplicates the first record in document order stays, as selectSingleNode
      // would find it.
      if (ok && QString::number(n) == number && !m_recordIndex.contains(n)) m_recordIndex.insert(n, r);
    }
  }
  const auto it = m_recordIndex.constFind(recordNumber);
  // A record may be renumbered after the index was built, so its attribute is compared again; a
  // mismatch goes on to the path search.
  if (it != m_recordIndex.cend() && it->getAttribute(m_names.recordNumber) == QString::number(recordNumber))
    return *it;
  return m_history.selectSingleNode(
      QStringLiteral("//%1[@%2='%3']").arg(m_names.record, m_names.recordNumber).arg(recordNumber));
}

qint32 frmObjectHistory::rowRecordNumber(qint32 row) const {
  const vsfGroup& g = *VSFlexGrid1;
  const qint32 col = g.ColIndex(m_names.recordNumber);
  // A missing column, the header row 0 and a row past the end give 0, which callers treat as no
  // record number.
  if (col < 0 || row <= 0 || row >= g.rows()) return 0;
  return leadingWhole(g.TextMatrix(row, col));
}

// ---- version windows --------------------------------------------------------------------

void frmObjectHistory::ShowSelectedVersionProperties() {
  vsfGroup& g = *VSFlexGrid1;
  if (!hasHistory() || g.SelectedRows() <= 0) return;
  QList<qint32> rows;
  // The selected rows are copied before the first window or message box opens, so the loop does
  // not depend on the selection staying as it was.
  for (qint32 i = 0; i < g.SelectedRows(); ++i) rows << g.SelectedRow(i);
  for (qint32 r : rows) {
    if (r <= 0) continue;
    try {
      qint32 n = 0;
      const qx::xml::Node record = HistoryRecordOfRow(r, &n);
      if (n <= 0) {
        const qint32 classCol = g.ColIndex(m_names.className), nameCol = g.ColIndex(m_names.name);
        ShowMessage(FormatLocalString(LocalString(524),
                                      {classCol >= 0 ? g.TextMatrix(r, classCol).toLower() : QString(),
                                       nameCol >= 0 ? g.TextMatrix(r, nameCol) : QString()}),
                    qx::win::vbExclamation, QString());
        continue;
      }
      if (record.isNull()) continue;
      const VersionFacts f = versionFacts(m_names, record, true);
      if (f.id <= 0) continue;
      newQXUI()->ShowProperties(FormatLocalString(LocalString(690), {f.version, f.name}), f.workspace, f.guid,
                                f.version, 0);
    } catch (const std::exception&) {
      // This row ends here; the next selected row still opens its window.
    }
  }
}

// Takes up to two records from the selected rows and fills out at the very end, so on false the
// caller's structure is unchanged.
bool frmObjectHistory::SelectedVersionComparison(qint32 commandId, VersionComparison& out) {
  try {
    vsfGroup& g = *VSFlexGrid1;
    if (!hasHistory()) return false;
    qint32 a = 0, b = 0;
    for (qint32 i = 0; i < g.SelectedRows(); ++i) {
      const qint32 r = g.SelectedRow(i);
      if (r <= 0) continue;
      const qint32 n = rowRecordNumber(r);
      // Leading rows without a number are passed over, because a stays 0. Once a is set, the next
      // data row ends the search whatever its number: 0, 5, 7 compares 5 with 7, but 5, 0, 7
      // leaves 5 alone.
      if (a == 0) {
        a = n;
      } else {
        b = n;
        break;
      }
    }
    if (a <= 0) return false;
    const qx::xml::Node ra = findHistoryRecord(a);
    if (ra.isNull()) return false;
    // A second number whose record is not found leaves rb null and is handled like a single
    // selection.
    const qx::xml::Node rb = b != 0 ? findHistoryRecord(b) : qx::xml::Node();
    const VersionFacts fa = versionFacts(m_names, ra, false);
    VersionComparison c;
    c.compareWs = fa.workspace;
    c.compareGuid = fa.guid;
    c.compareVersion = fa.version;
    if (rb.isNull()) {
      // In merge mode a single record is compared between the two merge copies, with version 0 and
      // the same GUID on both sides.
      if (m_mergeMode) {
        c.compareWs = m_mergeCopyA;
        c.withWs = m_mergeCopyB;
        c.compareVersion = 0;
        c.withVersion = 0;
      } else {
        // Outside merge mode the other side is the negated version, so version 9 is paired with
        // -9. The entity command also negates the workspace; other commands pass 0.
        c.withVersion = -fa.version;
        c.withWs = commandId == CmdCompareEntity ? -fa.workspace : 0;
      }
      c.withGuid = fa.guid;
    } else {
      const VersionFacts fb = versionFacts(m_names, rb, false);
      c.withWs = fb.workspace;
      c.withGuid = fb.guid;
      c.withVersion = fb.version;
    }
    out = c;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void frmObjectHistory::CompareSelectedVersions(qint32 commandId) {
  VersionComparison c;
  if (!SelectedVersionComparison(commandId, c)) return;
  try {
    newQXUI()->ShowPropertyComparisonAcrossWorkspaces2(QString(), c.compareWs, c.compareGuid, c.compareVersion,
                                                       c.withWs, c.withGuid, c.withVersion, 0);
  } catch (const std::exception&) {
    // No comparison window and no message.
  }
}

bool frmObjectHistory::SelectionHasObjects() {
  vsfGroup& g = *VSFlexGrid1;
  if (!hasHistory() || g.SelectedRows() <= 0) return false;
  for (qint32 i = 0; i < g.SelectedRows(); ++i) {
    // The try sits inside the loop so that a failing row does not hide an object in a later one.
    try {
      const qx::xml::Node record = HistoryRecordOfRow(g.SelectedRow(i));
      if (record.isNull()) continue;
      const qx::xml::Node cls = recordProperty(m_names, record, m_names.className);
      if (cls.isNull()) continue;
      const qint32 major = leadingWhole(cls.getAttribute(m_names.internalValue));
      if (major == 3 || major == 1) return true;
    } catch (const std::exception&) {
      // This row counts as false.
    }
  }
  return false;
}

// ---- merge choices ----------------------------------------------------------------------

void frmObjectHistory::UpdateMergeSelection(qint32 row, qint32 value) {
  const vsfGroup& g = *VSFlexGrid1;
  QString identity;
  try {
    identity = g.Cell(qx::ui::CellTextDisplay, row, g.ColIndex(m_names.id)).toString();
  } catch (const std::exception&) {
    return;
  }
  // The key is the identity shown in the row, not the row number, so two rows of the same object
  // share one entry.
  const QString key = QStringLiteral("$") + identity;
  // The old entry goes first: exclusion needs nothing more, and inclusion cannot leave the object
  // in both lists or under an old counter.
  m_mergeChanged.remove(key);
  m_mergeDeleted.remove(key);
  m_mergeCounterOf.remove(key);
  const qint32 first = qint32(std::lround(g.Cell(qx::ui::CellValue, row, g.ColIndex(m_names.mergeChange0)).toDouble()));
  const qint32 second =
      qint32(std::lround(g.Cell(qx::ui::CellValue, row, g.ColIndex(m_names.mergeChange1)).toDouble()));
  // Bit 0 of the option value means included: 1 and 3 go on, 0 and 2 stop here.
  if ((value & 1) == 0) return;
  const qx::xml::Node record = HistoryRecordOfRow(row);
  if (record.isNull()) return;  // nothing to merge: neither listed nor counted
  const auto valueOf = [&](const QString& name, const QString& attribute) {
    const qx::xml::Node property = recordProperty(m_names, record, name);
    // A missing property raises out of this method before the insertion, so the object stays out
    // of both lists.
    if (property.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    return property.getAttribute(attribute);
  };
  const QString entry = QStringList{valueOf(m_names.className, m_names.internalValue),
                                    valueOf(m_names.type, m_names.internalValue), identity,
                                    valueOf(m_names.name, m_names.value), QStringLiteral("N")}
                            .join(m_listSeparator);
  // A first merge code of 3 is a deletion. Among changes, 1/0 and 2/3 belong to counter 1, and 2/1
  // to counter 2.
  if (first == 3) {
    m_mergeDeleted.insert(key, entry);
  } else {
    m_mergeChanged.insert(key, entry);
    m_mergeCounterOf.insert(key, first == 1 || second == 3 ? 1 : 2);
  }
}

qint32 frmObjectHistory::MergeSelectionCount(int counter) const {
  // Counter 3 is the size of the deletion list. The others are counted from the change list at
  // each call, so there is no running total to keep in step.
  if (counter == 3) return qint32(m_mergeDeleted.size());
  qint32 count = 0;
  for (auto it = m_mergeChanged.cbegin(); it != m_mergeChanged.cend(); ++it)
    if (m_mergeCounterOf.value(it.key(), 2) == counter) ++count;
  return count;
}

QString frmObjectHistory::MakeMergeWorkspaceName(const QString& name) const {
  const QTime now = qx::vb::Now().time();
  return name + QStringLiteral(" [Merge-") + now.toString(QStringLiteral("HHmmss")) + QStringLiteral("]");
}

}  // namespace qx::main
