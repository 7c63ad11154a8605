#include "platform/engine/HistoryQuery.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"
#include "platform/xml/NodeList.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <limits>

namespace qx::engine {
namespace {

// The longest name pattern a filter may hold: room for asterisks around every character of
// the longest name.
constexpr qsizetype kMaxPatternLength = 2 * kMaxItemNameLength + 1;

const QString kStoredDate = QStringLiteral("yyyy-MM-dd HH:mm:ss");

bool bad(Error* err, const QString& why) { return fail(err, ErrorCode::InvalidValue, QStringLiteral("History filter: ") + why); }

// The first Filter element of each name, and its attributes as texts ("" when absent).
class Filters {
 public:
  bool read(const QString& text, Error* err) {
    if (text.trimmed().isEmpty()) return bad(err, QStringLiteral("the document is empty."));
    qx::xml::Document doc = qx::xml::Document::create();
    if (!doc.loadXML(text)) return bad(err, QStringLiteral("the document does not parse: ") + doc.parseError().reason);
    const qx::xml::Node root = doc.documentElement();
    if (root.nodeName() != QLatin1String("Filters")) return bad(err, QStringLiteral("the root element is not \"Filters\"."));
    const qx::xml::NodeList all = root.getElementsByTagName(QStringLiteral("Filter"));
    for (const qx::xml::Node& f : all) {
      const QString name = f.getAttribute(QStringLiteral("Name"));
      if (!filters_.contains(name)) filters_.insert(name, f);
    }
    return true;
  }

  QString value(const char* filter, const char* attribute) const {
    const qx::xml::Node f = filters_.value(QLatin1String(filter));
    return f.isNull() ? QString() : f.getAttribute(QLatin1String(attribute)).trimmed();
  }

  // A whole number, or `empty` for an empty value; false with the reason for anything else.
  bool number(const char* filter, const char* attribute, qint64 empty, qint64* out, Error* err) const {
    const QString text = value(filter, attribute);
    if (text.isEmpty()) {
      *out = empty;
      return true;
    }
    bool ok = false;
    *out = text.toLongLong(&ok);
    if (!ok || *out < INT_MIN || *out > INT_MAX)
      return bad(err, QStringLiteral("%1 %2 is not a whole number: \"%3\".")
                          .arg(QLatin1String(filter), QLatin1String(attribute), text.left(40)));
    return true;
  }

 private:
  QHash<QString, qx::xml::Node> filters_;
};

// A FromDate or ToDate text as a stored date; a date alone is the start or the end of its day.
bool storedDate(const QString& text, bool end, QString* out, Error* err) {
  static const char* const withTime[] = {"yyyy/MM/dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy/M/d H:m:s"};
  static const char* const dateOnly[] = {"yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d"};
  for (const char* f : withTime) {
    const QDateTime t = QDateTime::fromString(text, QLatin1String(f));
    if (t.isValid()) {
      *out = t.toString(kStoredDate);
      return true;
    }
  }
  for (const char* f : dateOnly) {
    const QDate d = QDate::fromString(text, QLatin1String(f));
    if (d.isValid()) {
      *out = d.toString(QStringLiteral("yyyy-MM-dd")) + (end ? QStringLiteral(" 23:59:59") : QStringLiteral(" 00:00:00"));
      return true;
    }
  }
  return bad(err, QStringLiteral("\"%1\" is not a date.").arg(text.left(40)));
}

// The workspaces from `from` down the parent chain to `to` (both included); `from` and `to`
// alone when `to` is not below `from`.
QList<qint32> range(const QHash<qint32, qint32>& parents, qint32 from, qint32 to) {
  QList<qint32> path;
  for (qint32 at = to; at && path.size() <= parents.size(); at = parents.value(at)) {
    path << at;
    if (at == from) return path;
  }
  return {from, to};
}

QString className(qint32 itemClass) {
  switch (itemClass) {
    case kDiagramClass: return QStringLiteral("Diagram");
    case kSymbolClass: return QStringLiteral("Symbol");
    case kDefinitionClass: return QStringLiteral("Definition");
    default: return QString::number(itemClass);
  }
}

QString changeKindText(const QString& kind) {
  if (kind == QLatin1String("A")) return QStringLiteral("Added");
  if (kind == QLatin1String("C")) return QStringLiteral("Changed");
  if (kind == QLatin1String("D")) return QStringLiteral("Deleted");
  return kind;
}

// Reads a filter document into a selection. *none is set when the filter can select no row
// at all (an active-change-request context with none active, a current workspace outside the
// named ones).
bool readHistoryFilter(Encyclopedia& ency, const QString& filterXml, HistorySelection* selection, bool* none,
                       qint32 sides[2], Error* err) {
  Filters f;
  if (!f.read(filterXml, err)) return false;
  HistorySelection s;
  *none = false;

  s.namePattern = f.value("Name", "Value");
  if (s.namePattern.size() > kMaxPatternLength)
    return bad(err, QStringLiteral("the name pattern is longer than %1 characters.").arg(kMaxPatternLength));

  qint64 n = 0;
  if (!f.number("Class", "Value", 0, &n, err)) return false;
  if (n < 0 || n > kDefinitionClass) return bad(err, QStringLiteral("there is no class %1.").arg(n));
  s.itemClass = qint32(n);
  if (!f.number("Type", "Value", 0, &n, err)) return false;
  if (n < 0) return bad(err, QStringLiteral("there is no type %1.").arg(n));
  s.type = qint32(n);

  if (!f.number("Context", "SelectedItem", 0, &n, err)) return false;
  if (!f.number("Context", "ID", 0, &n, err)) return false;
  s.ddId = qint32(n);
  s.guid = f.value("Context", "GUID");
  if (!f.number("Context", "ActiveCR", 0, &n, err)) return false;
  if (n) {
    s.firstChangeRequest = ency.changeRequest().cr1;
    if (s.firstChangeRequest.isEmpty()) *none = true;
  }

  const QString within = f.value("When", "WithinLast");
  if (!within.isEmpty()) {
    static const QRegularExpression period(QStringLiteral("^(\\d{1,3})-(\\d{1,3})-(\\d{1,5})$"));
    const QRegularExpressionMatch m = period.match(within);
    if (!m.hasMatch()) return bad(err, QStringLiteral("WithinLast \"%1\" is not \"yy-mm-dd\".").arg(within.left(40)));
    s.from = now()
                 .addYears(-m.captured(1).toInt())
                 .addMonths(-m.captured(2).toInt())
                 .addDays(-m.captured(3).toInt())
                 .toString(kStoredDate);
  }
  QString date;
  const QString fromText = f.value("When", "FromDate");
  if (!fromText.isEmpty()) {
    if (!storedDate(fromText, false, &date, err)) return false;
    s.from = qMax(s.from, date);
  }
  const QString toText = f.value("When", "ToDate");
  if (!toText.isEmpty()) {
    if (!storedDate(toText, true, &date, err)) return false;
    s.to = date;
  }

  s.changeRequest = f.value("Why", "ChangeRequest");

  qint64 current = 0, from = 0, to = 0, to2 = 0;
  if (!f.number("Where", "CurrentWorkspace", 0, &current, err) || !f.number("Where", "FromWorkspace", 0, &from, err) ||
      !f.number("Where", "ToWorkspace", 0, &to, err) || !f.number("Where", "ToWorkspace2", 0, &to2, err))
    return false;
  if (from || to || to2) {
    QHash<qint32, qint32> parents;
    Error e;
    for (const Workspace& w : ency.workspaces(&e)) parents.insert(w.id, w.parentId);
    if (e.code != ErrorCode::None) return fail(err, e);
    QList<qint32> ids;
    for (qint64 end : {to, to2}) {
      if (!end) continue;
      for (qint32 id : from ? range(parents, qint32(from), qint32(end)) : QList<qint32>{qint32(end)})
        if (!ids.contains(id)) ids << id;
    }
    if (ids.isEmpty()) ids << qint32(from);
    s.workspaces = ids;
  }
  if (current) {
    const qint32 here = ency.currentWorkspace();
    if (!s.workspaces.isEmpty() && !s.workspaces.contains(here)) *none = true;
    s.workspaces = {here};
  }

  if (!f.number("DataSet", "Value", 0, &n, err)) return false;
  if (n < 0 || n > 2) return bad(err, QStringLiteral("there is no data set %1.").arg(n));
  s.dataSet = HistorySelection::DataSet(n);
  // Two working copies with the current data set: what each side changed since they parted.
  sides[0] = sides[1] = 0;
  if (to && to2 && to != to2 && !current && s.dataSet == HistorySelection::DataSet::Current) {
    sides[0] = qint32(to);
    sides[1] = qint32(to2);
  }

  *selection = s;
  return true;
}

// Where the history rows of one side of a merge lie: rows of a workspace after one history
// row and up to another (0: no end).
struct Segment {
  qint32 workspace = 0;
  qint64 after = 0, upTo = 0;
};

// The segments of each side since the sides parted, and the mark at which they parted. Each
// workspace's content is that of its origin up to its mark, plus its own rows since: a side
// holds its own rows since its mark, those of its origin between the origin's mark and its
// own, and so on up to the workspace both descend from, whose rows count for the side that
// left it later (between the two marks), or for all of it when it is a side itself.
void mergeSegments(const QList<Workspace>& all, const qint32 sides[2], QList<Segment> out[2], qint64* parted) {
  QHash<qint32, Workspace> byId;
  for (const Workspace& w : all) byId.insert(w.id, w);
  QList<qint32> chain[2];
  for (int s = 0; s < 2; ++s)
    for (qint32 at = sides[s]; at && byId.contains(at) && !chain[s].contains(at); at = byId.value(at).originId) chain[s] << at;
  qint32 common = 0;
  for (qint32 id : std::as_const(chain[0]))
    if (chain[1].contains(id)) {
      common = id;
      break;
    }
  const qint64 kEnd = std::numeric_limits<qint64>::max();
  qint64 leftAt[2] = {kEnd, kEnd};  // when each side's line left the common workspace
  for (int s = 0; s < 2; ++s) {
    qint64 upTo = 0;
    for (qint32 id : std::as_const(chain[s])) {
      if (id == common) break;
      const Workspace& w = byId[id];
      if (!upTo || upTo > w.originMark) out[s] << Segment{id, w.originMark, upTo};
      upTo = w.originMark;
      leftAt[s] = w.originMark;
    }
  }
  *parted = common ? qMin(leftAt[0], leftAt[1]) : 0;
  if (!common) return;
  for (int s = 0; s < 2; ++s)
    if (leftAt[s] > leftAt[1 - s]) out[s] << Segment{common, leftAt[1 - s], leftAt[s] == kEnd ? 0 : leftAt[s]};
}

}  // namespace

bool historyXml(Encyclopedia& ency, const QString& filterXml, QString* xml, Error* err) {
  xml->clear();
  HistorySelection selection;
  bool none = false;
  qint32 sides[2] = {0, 0};
  if (!readHistoryFilter(ency, filterXml, &selection, &none, sides, err)) return false;

  QHash<qint32, QString> workspaceNames;
  Error e;
  for (const Workspace& w : ency.workspaces(&e)) workspaceNames.insert(w.id, w.name);
  if (e.code != ErrorCode::None) return fail(err, e);
  const Metamodel& meta = ency.metamodel();
  QHash<qint64, QString> typeNames;
  const auto typeName = [&](qint32 itemClass, qint32 type) -> const QString& {
    const qint64 key = (qint64(itemClass) << 32) | quint32(type);
    auto it = typeNames.find(key);
    if (it == typeNames.end()) {
      const MetaType* t = meta.type(itemClass, type);
      it = typeNames.insert(key, t ? t->name : QString::number(type));
    }
    return *it;
  };

  // The answer's text is written directly, as QXmlStreamWriter would write it: the writer's
  // checks on every call cost several times the text itself, and an answer holds three
  // attributes for each of a dozen columns of every row.
  QString out;
  out += u'<';
  out += QLatin1String(historyxml::kRoot);
  bool empty = true;  // the root's start tag is still open
  const auto attribute = [&out](const char* name, QStringView value) {
    out += u' ';
    out += QLatin1String(name);
    out += QLatin1String("=\"");
    historyxml::appendAttributeText(out, value);
    out += u'"';
  };
  const auto column = [&](const char* name, const QString& value, const QString& internal, bool internalFirst = false) {
    out += u'<';
    out += QLatin1String(historyxml::kColumn);
    // The field names are constants without markup characters.
    out += u' ';
    out += QLatin1String(historyxml::kName);
    out += QLatin1String("=\"");
    out += QLatin1String(name);
    out += u'"';
    if (internalFirst) attribute(historyxml::kInternalValue, internal);
    attribute(historyxml::kValue, value);
    if (!internalFirst) attribute(historyxml::kInternalValue, internal);
    out += QLatin1String("/>");
  };
  const auto plain = [&column](const char* name, const QString& value) { column(name, value, value); };
  const auto record = [&](const HistoryEntry& h, const QString& side = QString(), qint32 count = -1) {
    if (empty) out += u'>';
    empty = false;
    out += u'<';
    out += QLatin1String(historyxml::kRecord);
    out += u'>';
    plain(historyxml::kId, QString::number(h.ddId));
    column(historyxml::kClass, className(h.itemClass), QString::number(h.itemClass));
    column(historyxml::kType, typeName(h.itemClass, h.type), QString::number(h.type));
    plain(historyxml::kItemName, h.name);
    column(historyxml::kWorkspace, workspaceNames.value(h.workspaceId), QString::number(h.workspaceId), true);
    plain(historyxml::kGuid, h.guid);
    plain(historyxml::kVersion, QString::number(h.version));
    column(historyxml::kChangeKind, changeKindText(h.changeKind), h.changeKind);
    plain(historyxml::kDate, h.date);
    plain(historyxml::kAuditId, h.auditId);
    plain(historyxml::kChangeRequestName, h.cr1);
    plain(historyxml::kChangeRequestLink, h.cr2);
    plain(historyxml::kChangeRequestId, h.cr3);
    if (!side.isEmpty()) {
      plain(historyxml::kMergeSide, side);
      plain(historyxml::kMergeCount, QString::number(count));
    }
    out += QLatin1String("</");
    out += QLatin1String(historyxml::kRecord);
    out += u'>';
    return true;
  };
  if (sides[0] && !none) {
    // Per item: side 0's rows, then side 1's, each newest first; items in the order of their
    // newest row. The count is the versions the item had when the sides parted.
    const QList<Workspace> all = ency.workspaces(&e);
    if (e.code != ErrorCode::None) return fail(err, e);
    QList<Segment> segments[2];
    qint64 parted = 0;
    mergeSegments(all, sides, segments, &parted);
    struct Rows {
      QList<HistoryEntry> side[2];
      qint64 newest = 0;
      qint32 before = INT_MAX;  // the version before the item's first row of either side
    };
    QHash<qint32, Rows> items;
    QList<qint32> order;
    for (int s = 0; s < 2; ++s)
      for (const Segment& seg : std::as_const(segments[s])) {
        HistorySelection part = selection;
        part.workspaces = {seg.workspace};
        part.afterHistId = seg.after;
        part.upToHistId = seg.upTo;
        part.dataSet = HistorySelection::DataSet::All;
        const auto keep = [&](const HistoryEntry& h) {
          auto it = items.find(h.ddId);
          if (it == items.end()) {
            it = items.insert(h.ddId, Rows{});
            order << h.ddId;
          }
          it->side[s] << h;
          it->newest = qMax(it->newest, h.historyId);
          const qint32 before = h.changeKind == QLatin1String("A") ? 0
                                : h.changeKind == QLatin1String("D") ? h.version
                                                                     : h.version - 1;
          it->before = qMin(it->before, qMax(before, 0));
          return true;
        };
        if (!ency.store().visitHistory(part, keep, err)) return false;
      }
    std::stable_sort(order.begin(), order.end(), [&](qint32 a, qint32 b) { return items[a].newest > items[b].newest; });
    for (qint32 id : std::as_const(order)) {
      Rows& r = items[id];
      for (int s = 0; s < 2; ++s) {
        std::stable_sort(r.side[s].begin(), r.side[s].end(),
                         [](const HistoryEntry& a, const HistoryEntry& b) { return a.historyId > b.historyId; });
        for (const HistoryEntry& h : std::as_const(r.side[s])) record(h, QString::number(s), r.before);
      }
    }
  } else if (!none && !ency.store().visitHistory(selection, [&](const HistoryEntry& h) { return record(h); }, err)) {
    return false;
  }
  if (empty) {
    out += QLatin1String("/>");
  } else {
    out += QLatin1String("</");
    out += QLatin1String(historyxml::kRoot);
    out += u'>';
  }
  *xml = out;
  return true;
}

bool mergeSideChanges(Encyclopedia& ency, qint32 side0, qint32 side1, QList<MergeSideChange>* changes, Error* err) {
  changes->clear();
  Error e;
  const QList<Workspace> all = ency.workspaces(&e);
  if (e.code != ErrorCode::None) return fail(err, e);
  for (const qint32 wid : {side0, side1})
    if (!ency.workspace(wid, err)) return false;
  const qint32 sides[2] = {side0, side1};
  QList<Segment> segments[2];
  qint64 parted = 0;
  mergeSegments(all, sides, segments, &parted);
  QMap<qint32, MergeSideChange> items;
  for (int s = 0; s < 2; ++s)
    for (const Segment& seg : std::as_const(segments[s])) {
      HistorySelection part;
      part.workspaces = {seg.workspace};
      part.afterHistId = seg.after;
      part.upToHistId = seg.upTo;
      const auto keep = [&](const HistoryEntry& h) {
        HistoryEntry& newest = items[h.ddId].newest[s];
        if (h.historyId > newest.historyId) newest = h;
        return true;
      };
      if (!ency.store().visitHistory(part, keep, err)) return false;
    }
  *changes = items.values();
  return true;
}

void historyxml::appendAttributeText(QString& out, QStringView value) {
  for (const QChar c : value) {
    const char16_t u = c.unicode();
    switch (u) {
      case u'<': out += QLatin1String("&lt;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      case u'&': out += QLatin1String("&amp;"); break;
      case u'"': out += QLatin1String("&quot;"); break;
      case u'\t': out += QLatin1String("&#9;"); break;
      case u'\n': out += QLatin1String("&#10;"); break;
      case u'\r': out += QLatin1String("&#13;"); break;
      default:
        // Other control characters and the two non-characters cannot stand in XML: dropped.
        if (u > 0x1f && u < 0xfffe) out += c;
        break;
    }
  }
}

}  // namespace qx::engine
