/*
 * Merges the changes of one workspace, A, into another, B, or previews such a merge. planMerge
 * combines what each side changed since the two parted with how they differ now, and sorts A's
 * changes into plain steps and conflicts. MergeCommand2 has the conflicts settled, runs the steps
 * through runMerge and reports; MergeCommand3 stops after the plan; ResolveConflicts thins out a
 * caller's list of items. SetUpMerge and ShowMergeDialog only gather choices and store them in
 * members, which ResolveConflicts and MergePaneValue read later.
 */
#include "platform/engine/components/WorkspaceMerge.h"

#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/components/WorkspaceComparison.h"
#include "platform/engine/components/WorkspaceOperations.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/HistoryQuery.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/EngineDialogs.h"

#include "platform/com/ClassRegistry.h"

#include <QHash>
#include <QSet>

namespace qx::engine {

QX_REGISTER_CLASS(WorkspaceMerge, "", "{6DBAC344-0B54-4585-95F4-30913ADD7351}")

void WorkspaceMerge::SetUpMerge(bool& Cancelled, qint32& WorkspaceID, QVariant& Source, QVariant& Target,
                                const QString& Caption, bool, QVariant&) {
  // Set first, so that each early return below counts as a cancel and leaves the other arguments
  // as they came.
  Cancelled = true;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return;
  Error err;
  const QList<Workspace> all = ency->workspaces(&err);
  if (all.size() < 2) return;
  MergeDialogRequest request;
  request.caption = Caption;
  request.workspaceA = WorkspaceID;
  // B offered: the parent of A, or another workspace.
  for (const Workspace& w : all)
    if (w.id == WorkspaceID) request.workspaceB = w.parentId;
  // A workspace without a parent has parentId 0, so B is still unset here and the first workspace
  // other than A is offered. A workspace 5 below 2 would already have got 2.
  if (!request.workspaceB)
    for (const Workspace& w : all)
      if (w.id != WorkspaceID) {
        request.workspaceB = w.id;
        break;
      }
  request.mergeName = QStringLiteral("Merge");
  request.cloneMode = m_cloneMode;
  // A workspace cannot be merged into itself, so choosing the same one twice counts as a cancel.
  // The members are set only after this check.
  if (!connectionDialogs().chooseMerge(all, request) || request.workspaceA == request.workspaceB) return;
  m_workspaceA = request.workspaceA;
  m_workspaceB = request.workspaceB;
  m_cloneMode = request.cloneMode;
  Cancelled = false;
  WorkspaceID = request.workspaceA;
  // Source receives the id of workspace B, and Target the name of the merge.
  Source = request.workspaceB;
  Target = request.mergeName;
}

void WorkspaceMerge::ShowMergeDialog(bool& Cancel, qint32& WorkspaceA, qint32& WorkspaceB, QString& MergeName,
                                     const QString& Caption, qint16& SwitchToB, qint32&) {
  Cancel = true;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return;
  Error err;
  MergeDialogRequest request;
  request.caption = Caption;
  request.workspaceA = WorkspaceA;
  request.workspaceB = WorkspaceB;
  request.mergeName = MergeName;
  request.cloneMode = m_cloneMode;
  request.switchToB = SwitchToB != 0;
  if (!connectionDialogs().chooseMerge(ency->workspaces(&err), request)) return;
  Cancel = false;
  WorkspaceA = m_workspaceA = request.workspaceA;
  WorkspaceB = m_workspaceB = request.workspaceB;
  MergeName = request.mergeName;
  // -1 is the 16-bit True of COM Automation.
  SwitchToB = request.switchToB ? -1 : 0;
  m_cloneMode = request.cloneMode;
}

namespace {

// The Result of both merge commands when chooseSides answers false, which includes an encyclopedia
// with fewer than two workspaces, and when the user leaves the conflict dialog.
constexpr qint32 kCancelled = -1;

// What a merge of A into B takes, and what it must ask first.
struct MergePlan {
  // conflicts and conflictSteps run in parallel: entry i of one belongs to entry i of the other,
  // so they must be extended together and never sorted or filtered alone.
  QString nameA, nameB;
  struct Step {
    Encyclopedia::MergeEntry entry;
    bool deletion = false;
    QString typeName;
    bool inB = false;  // B holds the item now
  };
  QList<Step> steps;               // A's changes that B did not make
  QList<MergeConflict> conflicts;  // items both changed, with different results
  QList<Step> conflictSteps;       // the step each conflict takes when A's side is kept
};

// A's changes since A and B parted, against what B holds now: an item only A changed is
// taken (added, changed or deleted in B), an item both changed is a conflict, and an item
// that is alike on both sides now needs nothing.
bool planMerge(Encyclopedia& ency, qint32 a, qint32 b, MergePlan* plan, Error* err) {
  const std::optional<Workspace> wa = ency.workspace(a, err);
  if (!wa) return false;
  const std::optional<Workspace> wb = ency.workspace(b, err);
  if (!wb) return false;
  plan->nameA = wa->name;
  plan->nameB = wb->name;
  QList<MergeSideChange> sides;
  if (!mergeSideChanges(ency, a, b, &sides, err)) return false;
  Error e;
  // B is the "before" side and A the "now" side. Added therefore means that only A holds the item,
  // Deleted that only B does, and in each property before is B's value and after is A's.
  const QList<WorkspaceDifference> diffs = compareWorkspaces(ency, b, a, 0, &e);
  if (e.code != ErrorCode::None) return fail(err, e);
  // The hash points into diffs, so that list must stay alive and unaltered while the loop below
  // runs.
  QHash<qint32, const WorkspaceDifference*> differing;
  for (const WorkspaceDifference& d : diffs) differing.insert(d.ddId, &d);
  for (const MergeSideChange& c : sides) {
    if (!c.changedBy(0)) continue;  // only B changed it: B keeps its own
    const WorkspaceDifference* d = differing.value(c.newest[0].ddId);
    if (!d) continue;  // alike on both sides now
    // Example: A deleted item 40 and B still holds it. The difference is Deleted, so deletion and
    // inB are both true, and the step removes the item from B. For an Added item both are false.
    MergePlan::Step step{{d->itemClass, d->type, d->ddId, d->name}, d->kind == WorkspaceDifference::Kind::Deleted,
                         d->typeName, d->kind != WorkspaceDifference::Kind::Added};
    if (!c.changedBy(1)) {
      plan->steps << step;
      continue;
    }
    // Added and Deleted differences carry no properties, so for those the conflict has no values
    // and only the two deleted flags describe it.
    MergeConflict conflict;
    conflict.itemClass = d->itemClass;
    conflict.type = d->type;
    conflict.ddId = d->ddId;
    conflict.typeName = d->typeName;
    conflict.name = d->name;
    conflict.deletedInA = d->kind == WorkspaceDifference::Kind::Deleted;
    conflict.deletedInB = d->kind == WorkspaceDifference::Kind::Added;
    for (const WorkspaceDifference::Property& p : d->properties)
      conflict.values << MergeConflict::Value{p.name, p.after, p.before};
    plan->conflicts << conflict;
    plan->conflictSteps << step;
  }
  return true;
}

// The steps of the conflicts where the user kept A's side.
QList<MergePlan::Step> keptFromA(const MergePlan& plan) {
  // keepA is set by the conflict dialog, so this gives the right steps only after resolveConflicts
  // has returned.
  QList<MergePlan::Step> out;
  for (qsizetype i = 0; i < plan.conflicts.size(); ++i)
    if (plan.conflicts[i].keepA) out << plan.conflictSteps[i];
  return out;
}

// The merge of the steps from A into B (all or nothing), with A current while it runs.
bool runMerge(Encyclopedia& ency, qint32 a, qint32 b, const QList<MergePlan::Step>& steps, QStringList* log, Error* err) {
  QList<Encyclopedia::MergeEntry> changes, deletions;
  // Deletions are handed to mergeInto in a list of their own; within each list the order of the
  // plan is kept.
  for (const MergePlan::Step& s : steps) (s.deletion ? deletions : changes) << s.entry;
  const qint32 current = ency.currentWorkspace();
  if (!ency.setCurrentWorkspace(a, err)) return false;
  const bool merged = ency.mergeInto(b, changes, deletions, false, log, err);
  // The previous workspace is made current again whether or not the merge worked. A separate Error
  // is used so that this call cannot overwrite the reason a merge failed.
  Error back;
  ency.setCurrentWorkspace(current, &back);
  return merged;
}

// The dialog's choice of A and B for the two commands; false when cancelled.
bool chooseSides(Encyclopedia& ency, const QString& caption, qint32 offered, qint32* a, qint32* b) {
  Error err;
  const QList<Workspace> all = ency.workspaces(&err);
  // An empty list from a failed read also ends up here; the error code decides which of the two
  // messages is shown.
  if (all.size() < 2) {
    engineDialogs().showComparison(
        caption, {EngineDialogs::ComparisonLine{
                     0, {err.code != ErrorCode::None
                             ? QStringLiteral("The workspaces could not be read: %1").arg(err.message)
                             : QStringLiteral("The encyclopedia has one workspace only: there is nothing to merge.")}}});
    return false;
  }
  MergeDialogRequest request;
  request.caption = caption;
  // 0 from the caller means the current workspace. B is then offered by the same rule as in
  // SetUpMerge: the parent of A, or else the first other workspace.
  request.workspaceA = offered ? offered : ency.currentWorkspace();
  for (const Workspace& w : all)
    if (w.id == request.workspaceA) request.workspaceB = w.parentId;
  if (!request.workspaceB)
    for (const Workspace& w : all)
      if (w.id != request.workspaceA) {
        request.workspaceB = w.id;
        break;
      }
  // The two commands take only A and B from the dialog, so no further options are offered. *a and
  // *b are written only when the result is true.
  request.offerOptions = false;
  if (!connectionDialogs().chooseMerge(all, request) || request.workspaceA == request.workspaceB) return false;
  *a = request.workspaceA;
  *b = request.workspaceB;
  return true;
}

QString kindText(const MergePlan::Step& s) {
  // Tested first because a deletion step has inB set too and would otherwise read as "Changed".
  // The words tell what happens to the item in B.
  if (s.deletion) return QStringLiteral("Deleted");
  return s.inB ? QStringLiteral("Changed") : QStringLiteral("Added");
}

// The conflicts as lines of the comparison window: the item, then each value as B and A have it.
void conflictLines(const MergePlan& plan, QList<EngineDialogs::ComparisonLine>* lines, bool settled) {
  // With settled, each heading tells which side won according to keepA; without it, nothing has
  // been decided yet and the item is only marked as changed in both.
  for (const MergeConflict& c : plan.conflicts) {
    const QString what = settled ? (c.keepA ? QStringLiteral("Taken from \"%1\"").arg(plan.nameA)
                                            : QStringLiteral("Kept as in \"%1\"").arg(plan.nameB))
                                 : QStringLiteral("Changed in both");
    *lines << EngineDialogs::ComparisonLine{1, {what, c.typeName, c.name}};
    // When one side deleted the item there are no property values to list, so this line shows the
    // presence itself, B first and then A: an item deleted in A reads "present", "deleted".
    if (c.deletedInA || c.deletedInB)
      *lines << EngineDialogs::ComparisonLine{
          2, {QString(), QString(), QStringLiteral("(the item)"), c.deletedInB ? QStringLiteral("deleted") : QStringLiteral("present"),
              c.deletedInA ? QStringLiteral("deleted") : QStringLiteral("present")}};
    for (const MergeConflict::Value& v : c.values)
      *lines << EngineDialogs::ComparisonLine{2, {QString(), QString(), v.property, v.inB, v.inA}};
  }
}

}  // namespace

void WorkspaceMerge::MergeCommand2(QVariant& Result, qint32 WorkspaceID, QVariant& Value, bool, qint32) {
  Result = IME_OK;
  Value = QString();
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) {
    Result = IME_ENCYOPENFAILED;
    return;
  }
  qint32 a = 0, b = 0;
  if (!chooseSides(*ency, QStringLiteral("Merge Workspaces"), WorkspaceID, &a, &b)) {
    Result = kCancelled;
    return;
  }
  MergePlan plan;
  Error err;
  QStringList log;
  bool ok = planMerge(*ency, a, b, &plan, &err);
  // The dialog records the answers in plan.conflicts itself, so it has to run before keptFromA
  // reads them. Cancelling here ends the command before anything has been written.
  if (ok && !plan.conflicts.isEmpty() && !connectionDialogs().resolveConflicts(plan.nameA, plan.nameB, plan.conflicts)) {
    Result = kCancelled;
    return;
  }
  const QList<MergePlan::Step> steps = plan.steps + keptFromA(plan);
  // With no steps left, for example when each conflict was kept as B has it, the merge is skipped
  // and the command still succeeds.
  if (ok && !steps.isEmpty()) ok = runMerge(*ency, a, b, steps, &log, &err);
  QList<EngineDialogs::ComparisonLine> lines;
  if (!ok) {
    Result = workspaceCode(err);
    // Whatever the merge had logged is replaced, so that Value holds only the failure message.
    log = QStringList{QStringLiteral("The merge of \"%1\" into \"%2\" failed, and nothing was changed: %3")
                          .arg(plan.nameA, plan.nameB, err.message)};
    lines << EngineDialogs::ComparisonLine{0, {log.first()}};
  } else {
    // Example: 3 plain steps and 2 conflicts, one of them taken from A, give 4 items taken and 1
    // conflict kept.
    qsizetype kept = 0;
    for (const MergeConflict& c : plan.conflicts) kept += c.keepA ? 0 : 1;
    const QString heading =
        steps.isEmpty() && plan.conflicts.isEmpty()
            ? QStringLiteral("\"%2\" already holds every change of \"%1\": nothing was merged.").arg(plan.nameA, plan.nameB)
            : QStringLiteral("Merged \"%1\" into \"%2\": %3 item(s) taken, %4 conflict(s) kept as \"%2\" has them.")
                  .arg(plan.nameA, plan.nameB)
                  .arg(steps.size())
                  .arg(kept);
    log.prepend(heading);
    lines << EngineDialogs::ComparisonLine{0, {heading}};
    // Only the plain steps are listed here. Conflicts taken from A are in steps too, but
    // conflictLines shows them below, and listing steps would name them twice.
    for (const MergePlan::Step& s : plan.steps)
      lines << EngineDialogs::ComparisonLine{1, {kindText(s), s.typeName, s.entry.name}};
    conflictLines(plan, &lines, true);
  }
  Value = log.join(QStringLiteral("\r\n"));
  engineDialogs().showComparison(QStringLiteral("Merge Workspaces"), lines);
}

void WorkspaceMerge::MergeCommand3(QVariant& Result, QVariant& First, qint32 WorkspaceID, QVariant& Value, bool,
                                   qint32) {
  Result = IME_OK;
  // Both counts start at 0 so that a cancelled or failed comparison returns no leftover numbers.
  First = 0;
  Value = 0;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) {
    Result = IME_ENCYOPENFAILED;
    return;
  }
  qint32 a = 0, b = 0;
  if (!chooseSides(*ency, QStringLiteral("Compare for Merge"), WorkspaceID, &a, &b)) {
    Result = kCancelled;
    return;
  }
  MergePlan plan;
  Error err;
  QList<EngineDialogs::ComparisonLine> lines;
  if (!planMerge(*ency, a, b, &plan, &err)) {
    Result = workspaceCode(err);
    lines << EngineDialogs::ComparisonLine{0, {QStringLiteral("The workspaces could not be compared: %1").arg(err.message)}};
  } else {
    // Conflicts are counted in Value and not in First, since whether they would be taken depends
    // on answers this command does not ask for.
    First = qint32(plan.steps.size());
    Value = qint32(plan.conflicts.size());
    lines << EngineDialogs::ComparisonLine{
        0, {QStringLiteral("A merge of \"%1\" into \"%2\" would take %3 item(s); %4 item(s) were changed on both sides "
                           "(Before: as \"%2\" has it, Now: as \"%1\" has it).")
                .arg(plan.nameA, plan.nameB)
                .arg(plan.steps.size())
                .arg(plan.conflicts.size())}};
    for (const MergePlan::Step& s : plan.steps)
      lines << EngineDialogs::ComparisonLine{1, {kindText(s), s.typeName, s.entry.name}};
    conflictLines(plan, &lines, false);
  }
  // Also reached after a failed plan, with the single line that gives the reason. Neither path
  // changes a workspace.
  engineDialogs().showComparison(QStringLiteral("Compare for Merge"), lines);
}

void WorkspaceMerge::ResolveConflicts(qint32 WorkspaceA, qint32 WorkspaceB, QVariant& Items, bool& Cancel) {
  // Cancel becomes true only when the user leaves the conflict dialog. The earlier returns leave
  // Items as it came, so the caller can go on with its full list.
  Cancel = false;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return;
  QSet<qint32> wanted;
  for (const QVariant& v : Items.toList()) wanted.insert(v.toInt());
  MergePlan plan;
  Error err;
  if (!planMerge(*ency, WorkspaceA, WorkspaceB, &plan, &err)) return;  // the merge itself says what is wrong
  // These are copies: the dialog sets keepA in asked, and plan.conflicts does not see the answers.
  // The loop further down must therefore read asked.
  QList<MergeConflict> asked;
  for (const MergeConflict& c : std::as_const(plan.conflicts))
    if (wanted.contains(c.ddId)) asked << c;
  if (asked.isEmpty()) return;
  // The working copies are named after the workspaces chosen in the dialog.
  const auto nameOf = [&](qint32 chosen, const QString& fallback) {
    // 0 means that no choice has been stored by SetUpMerge or ShowMergeDialog. In that case, or if
    // the workspace is no longer found, the name from the plan is used.
    const std::optional<Workspace> w = chosen ? ency->workspace(chosen) : std::nullopt;
    return w ? w->name : fallback;
  };
  if (!connectionDialogs().resolveConflicts(nameOf(m_workspaceA, plan.nameA), nameOf(m_workspaceB, plan.nameB), asked)) {
    Cancel = true;
    return;
  }
  QVariantList kept;
  // Items that were not in conflict stay, as do conflicts settled for A. With 11, 12 and 13 in
  // Items and 12 kept as B has it, 11 and 13 remain, in their old order.
  for (const QVariant& v : Items.toList()) {
    bool drop = false;
    for (const MergeConflict& c : std::as_const(asked))
      if (c.ddId == v.toInt() && !c.keepA) drop = true;
    if (!drop) kept << v;
  }
  Items = kept;
}

// Gives the clone mode last accepted in SetUpMerge or ShowMergeDialog; the merge commands do not
// change it.
void WorkspaceMerge::MergePaneValue(QVariant& Value) { Value = m_cloneMode; }

}  // namespace qx::engine
