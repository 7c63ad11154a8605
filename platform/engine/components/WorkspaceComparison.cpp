/*
 * Compares two workspaces of an encyclopedia item by item and shows the outcome in one window.
 * readSide loads a workspace into memory, compareWorkspaces loads both sides, matches their items
 * by ddId and returns a sorted list of differences, and Visualize turns such lists into indented
 * lines. Requests have to be collected through AddQXObject first; Visualize then runs one
 * comparison for each, with the current workspace as the "now" side. A failure on the way leaves a
 * message and no window.
 */
#include "platform/engine/components/WorkspaceComparison.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/imf/EngineDialogs.h"

#include <QCollator>
#include <QMap>

#include <algorithm>

namespace qx::engine {

QX_REGISTER_CLASS(WorkspaceComparison, "PartVisBackEnd.clsPartVis", "{3B7E51C2-9A64-4D8F-B1E0-6C2F84A9D317}")

namespace {

// Both maps of an Item share the same case-folded keys, which setProperty keeps in step: one gives
// the value to compare, the other the spelling to show.
struct Side {
  struct Item {
    qint32 itemClass = 0, type = 0;
    QString name;
    QMap<QString, QString> properties;  // by case-folded name: (shown name, value) below
    QMap<QString, QString> shownNames;
  };
  QMap<qint32, Item> items;
};

// The items of one workspace (within the scope), their properties and the place and size of
// symbols. Deleted items count as absent.
bool readSide(Encyclopedia& ency, qint32 wid, qint32 scope, Side* side, Error* err) {
  EncyConnection& db = ency.connection();
  // This text is appended to the end of each query, so its two placeholders come after the one for
  // WID. bind therefore has to add the scope twice, after the other values.
  const QString inScope = scope == 0 ? QStringLiteral("1 = 1")
                                     : QStringLiteral("(e.ddId = ? OR (e.Class = 2 AND e.DiagramId = ?))");
  const auto bind = [&](QList<SqlValue> values) {
    if (scope != 0) values << scope << scope;
    return values;
  };
  {
    SqlQuery q = db.query(QStringLiteral("SELECT e.ddId, e.Class, e.Type, e.Name FROM Entity e WHERE e.WID = ? AND "
                                         "e.Deleted = 0 AND ") + inScope,
                          bind({wid}));
    while (q.next()) side->items[q.int32(0)] = Side::Item{q.int32(1), q.int32(2), q.text(3), {}, {}};
    if (q.failed()) return fail(err, q.error().code, q.error().message);
  }
  // Rows for items that the first query did not load are dropped, so that query has to run before
  // the others. A later value replaces an earlier one whose name differs only in case.
  const auto setProperty = [&](qint32 ddId, const QString& name, const QString& value) {
    auto it = side->items.find(ddId);
    if (it == side->items.end()) return;
    const QString key = name.toCaseFolded();
    it->properties[key] = value;
    it->shownNames[key] = name;
  };
  {
    SqlQuery q = db.query(QStringLiteral("SELECT p.ddId, p.Name, p.Value FROM Properties p JOIN Entity e ON e.ddId = p.ddId "
                                         "AND e.WID = p.WID WHERE p.WID = ? AND e.Deleted = 0 AND ") + inScope,
                          bind({wid}));
    while (q.next()) setProperty(q.int32(0), q.text(1), q.text(2));
    if (q.failed()) return fail(err, q.error().code, q.error().message);
  }
  {
    SqlQuery q = db.query(QStringLiteral("SELECT s.ddId, s.X, s.Y, s.CX, s.CY FROM SymbolData s JOIN Entity e ON e.ddId = "
                                         "s.ddId AND e.WID = s.WID WHERE s.WID = ? AND e.Deleted = 0 AND ") + inScope,
                          bind({wid}));
    // Place and size become ordinary text properties, so the comparison needs no special case for
    // symbols: X 120 and Y 40 give "120, 40".
    while (q.next()) {
      setProperty(q.int32(0), QStringLiteral("Position"), QStringLiteral("%1, %2").arg(q.integer(1)).arg(q.integer(2)));
      setProperty(q.int32(0), QStringLiteral("Size"), QStringLiteral("%1 x %2").arg(q.integer(3)).arg(q.integer(4)));
    }
    if (q.failed()) return fail(err, q.error().code, q.error().message);
  }
  return true;
}

}  // namespace

QList<WorkspaceDifference> compareWorkspaces(Encyclopedia& ency, qint32 before, qint32 now, qint32 scope, Error* err) {
  // Both ids are checked first because an unknown workspace would otherwise read as one without
  // items, and everything on the other side would be reported as added or deleted.
  for (const qint32 wid : {before, now})
    if (!ency.workspace(wid, err)) return {};
  Side was, is;
  if (!readSide(ency, before, scope, &was, err) || !readSide(ency, now, scope, &is, err)) return {};
  const Metamodel& mm = ency.metamodel();
  const auto describe = [&](WorkspaceDifference::Kind kind, qint32 ddId, const Side::Item& item) {
    WorkspaceDifference d;
    d.kind = kind;
    d.itemClass = item.itemClass;
    d.type = item.type;
    d.ddId = ddId;
    d.name = item.name;
    const MetaType* type = mm.type(item.itemClass, item.type);
    // A type the metamodel does not know is shown by its number, so the difference is still
    // listed.
    d.typeName = type ? type->name : QString::number(item.type);
    return d;
  };
  QList<WorkspaceDifference> out;
  for (auto it = is.items.cbegin(); it != is.items.cend(); ++it) {
    const auto old = was.items.constFind(it.key());
    if (old == was.items.cend()) {
      out << describe(WorkspaceDifference::Kind::Added, it.key(), *it);
      continue;
    }
    WorkspaceDifference d = describe(WorkspaceDifference::Kind::Changed, it.key(), *it);
    if (old->name != it->name) d.properties << WorkspaceDifference::Property{QStringLiteral("Name"), old->name, it->name};
    // The union of both sides' names is walked, so properties that only one side has are compared
    // too. Where the spelling differs, as in "color" before and "Color" now, insert replaces the
    // old one and "Color" is shown.
    QMap<QString, QString> names = old->shownNames;
    names.insert(it->shownNames);
    for (auto n = names.cbegin(); n != names.cend(); ++n) {
      // A name missing on one side yields a null string, which Qt treats as equal to an empty one.
      // A property that is absent before and empty now is therefore no difference.
      const QString a = old->properties.value(n.key()), b = it->properties.value(n.key());
      if (a != b) d.properties << WorkspaceDifference::Property{n.value(), a, b};
    }
    if (!d.properties.isEmpty()) out << d;
  }
  for (auto it = was.items.cbegin(); it != was.items.cend(); ++it)
    if (!is.items.contains(it.key())) out << describe(WorkspaceDifference::Kind::Deleted, it.key(), *it);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Numeric mode puts "Item 2" before "Item 10".
  collator.setNumericMode(true);
  std::stable_sort(out.begin(), out.end(), [&](const WorkspaceDifference& a, const WorkspaceDifference& b) {
    if (a.itemClass != b.itemClass) return a.itemClass < b.itemClass;
    if (const int c = collator.compare(a.typeName, b.typeName)) return c < 0;
    if (const int c = collator.compare(a.name, b.name)) return c < 0;
    // The collator calls names equal when they differ only in case. Each ddId occurs once in the
    // list, so comparing it last makes the order the same on every run.
    return a.ddId < b.ddId;
  });
  return out;
}

void WorkspaceComparison::AddQXObject(const QVariant& ddId, const QString& name, const QVariant& item) {
  // Values that do not convert to a number become 0, which as ddId means the whole workspace.
  // Workspace ids are not checked until Visualize looks them up.
  requests_ << Request{ddId.toInt(), name, item.toInt()};
}

void WorkspaceComparison::SetCmpFlag(qint32) {}

void WorkspaceComparison::Visualize() {
  sSrvrErrMsg.clear();
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) {
    sSrvrErrMsg = QStringLiteral("No encyclopedia is open.");
    return;
  }
  if (!WorkspaceCompare) {
    sSrvrErrMsg = QStringLiteral("Only workspaces can be compared here.");
    return;
  }
  if (requests_.isEmpty()) {
    sSrvrErrMsg = QStringLiteral("No workspace was chosen to compare with.");
    return;
  }
  const qint32 current = ency->currentWorkspace();
  Error err;
  const std::optional<Workspace> here = ency->workspace(current, &err);
  if (!here) {
    sSrvrErrMsg = err.message;
    return;
  }
  // Indexed by the numeric value of WorkspaceDifference::Kind, so the order here must follow the
  // enum: Added, Deleted, Changed.
  static const QString kKinds[] = {QStringLiteral("Added"), QStringLiteral("Deleted"), QStringLiteral("Changed")};
  QList<EngineDialogs::ComparisonLine> lines;
  for (const Request& r : requests_) {
    const std::optional<Workspace> other = ency->workspace(r.workspace, &err);
    if (!other) {
      sSrvrErrMsg = QStringLiteral("There is no workspace %1 to compare with.").arg(r.workspace);
      return;
    }
    const QList<WorkspaceDifference> diffs = compareWorkspaces(*ency, other->id, current, r.ddId, &err);
    // An empty list can mean "no differences" as well as "failed"; only the error code tells them
    // apart.
    if (err.code != ErrorCode::None) {
      sSrvrErrMsg = err.message;
      return;
    }
    const QString what = r.ddId != 0 ? QStringLiteral("\"%1\"").arg(r.name) : QStringLiteral("The workspace");
    lines << EngineDialogs::ComparisonLine{
        0, {diffs.isEmpty() ? QStringLiteral("%1 in \"%2\" is the same as in \"%3\".").arg(what, here->name, other->name)
                            : QStringLiteral("%1 in \"%2\" against \"%3\": %4 %5")
                                  .arg(what, here->name, other->name)
                                  .arg(diffs.size())
                                  .arg(diffs.size() == 1 ? QStringLiteral("difference") : QStringLiteral("differences"))}};
    for (const WorkspaceDifference& d : diffs) {
      // The first number is the depth: 0 for the heading of a request, 1 for an item, 2 for one of
      // its properties. Property lines leave the first two cells empty so that their texts start
      // in the third column.
      lines << EngineDialogs::ComparisonLine{1, {kKinds[int(d.kind)], d.typeName, d.name}};
      for (const WorkspaceDifference::Property& p : d.properties)
        lines << EngineDialogs::ComparisonLine{2, {QString(), QString(), p.name, p.before, p.after}};
    }
  }
  engineDialogs().showComparison(QStringLiteral("Workspace Comparison"), lines);
}

}  // namespace qx::engine
