// The merge preparation of a merge query's answer, over records written for each case of what
// the two working copies did to an object, against a straight reading of the steps that
// selects every record again after each object.
#include "main/history/frmObjectHistory.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ComError.h"
#include "platform/xml/NodeList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx::main::test {
namespace {

using qx::xml::Document;
using qx::xml::Node;
using qx::xml::NodeList;

// The result is relative to a record node, so it picks that record's own property element. The
// name goes inside single quotes in the XPath and so must not hold an apostrophe.
QString path(const HistoryNames& n, const QString& name) {
  return n.column + QStringLiteral("[@") + n.name + QStringLiteral("='") + name + QStringLiteral("']");
}

// The steps as they read: select, classify, mark, remove, select again.
void straightReading(const HistoryNames& n, const Document& doc, const MergeList& deleted, const MergeList& changed,
                     QStringList* progress) {
  // Works on the document in place. Each pass of the loop settles one object: its flags are read
  // first, then the marks are added, then its other records are removed, because the flags depend
  // on the full group.
  const QString all = QStringLiteral("//") + n.record;
  NodeList records = doc.selectNodes(all);
  qint32 index = 0;
  // The mark goes into the raw attribute and the display value stays empty. The node is taken by
  // value; the appended element still lands in the document that owns the record.
  const auto add = [&n](Node record, const QString& name, const QString& raw) {
    Node e = record.ownerDocument().createElement(n.column);
    e.setAttribute(n.name, name);
    e.setAttribute(n.value, QString());
    e.setAttribute(n.internalValue, raw);
    record.appendChild(e);
  };
  while (index < records.length()) {
    Node current = records.item(index);
    const QString id = current.selectSingleNode(path(n, n.id)).getAttribute(n.value);
    // The outer bracket is left open on purpose. Callers close it with a single "]" for the whole
    // group, or with the side condition, which brings its own closing bracket.
    const QString groupPath = QStringLiteral("//%1[%2[@%3='%4' and @%5='%6']").arg(n.record, n.column, n.name, n.id, n.value, id);
    NodeList group = doc.selectNodes(groupPath + QStringLiteral("]"));
    bool f0, s0, t0, f1, s1, t1;
    // The four-argument call fills %1 to %4 and leaves %5, which becomes 0 or 1 for the side in
    // the two lines below.
    const QString side = QStringLiteral(" and %1[@%2='%3' and @%4='%5']]").arg(n.column, n.name, n.mergeSide, n.internalValue);
    MergeModeActivityTest(n, doc.selectNodes(groupPath + side.arg(0)), f0, s0, t0);
    MergeModeActivityTest(n, doc.selectNodes(groupPath + side.arg(1)), f1, s1, t1);
    bool keep = true, conflict = false;
    // An object deleted and counted on both sides goes. So does one with no flag on side 0,
    // whatever side 1 did: object 6, "D" with count 0, raises no flag.
    if (t0 && t1) keep = false;
    else if (t0) add(current, n.mergeChange0, QStringLiteral("3"));
    else if (f0) add(current, n.mergeChange0, QStringLiteral("1"));
    else if (s0) add(current, n.mergeChange0, QStringLiteral("2"));
    else keep = false;
    if (keep) {
      // The comma keeps the mark and the conflict in one branch. A kept object has a flag on side
      // 0, so a flag on side 1 means a conflict; t0 is absent here because t0 with t1 was ruled
      // out above.
      if (t1) add(current, n.mergeChange1, QStringLiteral("3")), conflict = s0 || f0;
      else if (f1) add(current, n.mergeChange1, QStringLiteral("1")), conflict = s0 || f0 || t0;
      else if (s1) add(current, n.mergeChange1, QStringLiteral("2")), conflict = s0 || f0 || t0;
      else add(current, n.mergeChange1, QStringLiteral("0"));
      // The lists are keyed by "$" and the identity, and an empty entry counts as missing. The
      // option is 1 for a listed object plus 2 for a conflict: object 8 is in the change list and
      // in conflict, so it gets 3.
      const QString key = QStringLiteral("$") + id;
      qint32 option = !deleted.value(key).isEmpty() || !changed.value(key).isEmpty() ? 1 : 0;
      if (conflict) option += 2;
      add(current, n.mergeOption, QString::number(option));
    }
    // Removal runs from the end of the group, so a kept object retains its first record, the one
    // that has just been marked. An object that is not kept loses all its records.
    while ((keep && group.length() > 1) || (!keep && group.length() > 0)) {
      Node last = group.item(group.length() - 1);
      last.parentNode().removeChild(last);
      group = doc.selectNodes(groupPath + QStringLiteral("]"));
    }
    // The index moves on only past a kept record; after a removal the next record has slid into
    // the same place. Six records of objects 11, 12 and 13 report 1/5, 2/4 and 3/3.
    records = doc.selectNodes(all);
    if (keep) ++index;
    progress->append(QStringLiteral("%1/%2").arg(index).arg(records.length()));
  }
}

class MergePreparationTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    n = HistoryNames::load();
  }
  HistoryNames n;
  // A record of object `id` on side `side` ("" for none) with a change kind and a merge count.
  QString record(int id, const QString& side, const QString& kind, const QString& count, const QString& name = {}) {
    const auto prop = [this](const QString& p, const QString& value, const QString& raw) {
      return QStringLiteral("<%1 %2='%3' %4='%5' %6='%7'/>")
          .arg(n.column, n.name, p, n.value, value, n.internalValue, raw);
    };
    QString xml = QStringLiteral("<%1>").arg(n.record) + prop(n.id, QString::number(id), QString::number(id)) +
                  prop(n.changeKind, QString(), kind) + prop(n.mergeCount, QString(), count) +
                  prop(n.className, QString(), QStringLiteral("3"));
    // A null side leaves the property out altogether, as for object 10, while an empty but
    // non-null string would still write one.
    if (!side.isNull()) xml += prop(n.mergeSide, QString(), side);
    if (!name.isEmpty()) xml += prop(n.name, name, QString());
    return xml + QStringLiteral("</%1>").arg(n.record);
  }
  Document load(const QString& records) {
    Document d = Document::create();
    // A non-fatal check, because a fatal one cannot be used in a function that returns a value.
    EXPECT_TRUE(d.loadXML(QStringLiteral("<History>") + records + QStringLiteral("</History>")));
    return d;
  }
  // The merge properties of each record left: "id:change0/change1/option".
  QStringList summary(const Document& d) {
    // A missing mark shows as "-", which keeps it apart from a mark whose raw value is 0.
    QStringList out;
    const NodeList records = d.selectNodes(QStringLiteral("//") + n.record);
    for (qint32 i = 0; i < records.length(); ++i) {
      const Node r = records.item(i);
      const auto raw = [&](const QString& p) {
        const Node e = r.selectSingleNode(path(n, p));
        return e.isNull() ? QStringLiteral("-") : e.getAttribute(n.internalValue);
      };
      out << r.selectSingleNode(path(n, n.id)).getAttribute(n.value) + QLatin1Char(':') + raw(n.mergeChange0) +
                 QLatin1Char('/') + raw(n.mergeChange1) + QLatin1Char('/') + raw(n.mergeOption);
    }
    return out;
  }
};

TEST_F(MergePreparationTest, EachMergeCaseMatchesTheStraightReadingOfTheSteps) {
  const MergeList deleted{{QStringLiteral("$7"), QStringLiteral("x")}};
  const MergeList changed{{QStringLiteral("$8"), QStringLiteral("y")}, {QStringLiteral("$9"), QString()}};
  const struct Case {
    const char* what;
    QString records;
    QStringList expected;
  } cases[] = {
      {"both sides deleted and counted: gone",
       record(1, "0", "D", "1") + record(1, "1", "D", "2"), {}},
      {"no side-0 record: gone", record(2, "1", "C", "1"), {}},
      {"side 0 changed without count, side 1 idle: kept with 1/0", record(3, "0", "C", "0"), {"3:1/0/0"}},
      {"side 0 changed and counted, side 1 deleted: conflict", record(4, "0", "A", "2.9") + record(4, "1", " D ", "1"),
       {"4:2/3/2"}},
      {"side 0 deleted, side 1 changed: conflict, first record only",
       record(5, "0", "D", "1", "first") + record(5, "1", "C", "0") + record(5, "0", "C", "1", "later"), {"5:3/1/2"}},
      {"side 0 deleted without count: nothing on side 0, gone", record(6, "0", "D", "0"), {}},
      {"in the deletion list, no conflict: option 1", record(7, "0", "C", "0"), {"7:1/0/1"}},
      {"in the change list with a conflict: option 3", record(8, "0", "C", "0") + record(8, "1", "C", "3"),
       {"8:1/2/3"}},
      {"an empty list entry counts as none", record(9, "0", "C", "0"), {"9:1/0/0"}},
      {"a record on no side is removed with its group",
       record(10, QString(), "C", "1") + record(10, "0", "C", "1"), {"10:2/0/0"}},
      {"interleaved objects keep the order of their first records",
       record(11, "0", "C", "0") + record(12, "1", "C", "0") + record(13, "0", "C", "1") + record(11, "1", "C", "1") +
           record(12, "0", "D", "1") + record(13, "0", "C", "0"),
       {"11:1/2/2", "12:3/1/2", "13:2/0/0"}},
      {"an empty answer", QString(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both readings change their document, so each gets its own copy of the records.
    Document fast = load(c.records), straight = load(c.records);
    QStringList fastProgress, straightProgress;
    PrepareHistoryForMerge(n, fast, deleted, changed, [&](qint32 index, qint32 count) {
      fastProgress << QStringLiteral("%1/%2").arg(index).arg(count);
    });
    straightReading(n, straight, deleted, changed, &straightProgress);
    // The written expectation guards against both readings being wrong in the same way. The XML
    // comparison below covers what the summary leaves out, such as whether object 5 kept the
    // record named "first".
    EXPECT_EQ(summary(fast), c.expected);
    EXPECT_EQ(fast.xml(), straight.xml());
    EXPECT_EQ(fastProgress, straightProgress);
  }
}

TEST_F(MergePreparationTest, ARecordWithoutAnIdentityIsAnErrorAndChangesNothing) {
  QString noId = record(1, "0", "C", "0");
  // Renames the identity property of this one record, which stays well formed and is still
  // selected as a record.
  noId.replace(QStringLiteral("%1='%2'").arg(n.name, n.id), QStringLiteral("%1='Other'").arg(n.name));
  // The sound record stands first, so marking objects one by one before finding the bad record
  // would show up as a changed document.
  Document doc = load(record(2, "0", "C", "0") + noId);
  const QString before = doc.xml();
  EXPECT_THROW(PrepareHistoryForMerge(n, doc, {}, {}, {}), std::exception);
  EXPECT_EQ(doc.xml(), before);
}

}  // namespace
}  // namespace qx::main::test
