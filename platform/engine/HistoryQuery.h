#pragma once
// The object-history query: a filter document in, history XML out.
//
// The filter document is a "Filters" root with "Filter" elements, each named by its Name
// attribute; the first Filter of a name counts, and an empty or missing value sets no bound:
//   Name     Value: a name pattern ("*" any run, other characters literal, ignoring case)
//   Class    Value: 1, 2 or 3;  Type  Value: the type number within the class (0: any)
//   Context  ID: one item by id, GUID: one item by GUID (each applies when it is given);
//            ActiveCR: rows written under the encyclopedia's active change request (none
//            active: no rows). SelectedItem only says that ID names the selected item.
//   When     WithinLast "yy-mm-dd": back from the engine clock's now, by calendar years,
//            months and days; FromDate, ToDate: "yyyy/mm/dd hh:mm:ss" (or "yyyy-mm-dd ...";
//            a date alone is the whole day), both ends included
//   Why      ChangeRequest: rows with that text in any of the three change-request columns
//   Where    CurrentWorkspace non-zero: the current workspace only. FromWorkspace,
//            ToWorkspace, ToWorkspace2: the workspaces from the first down the parent chain to
//            each of the others (both ends; a workspace not below the first counts alone)
//   DataSet  Value: 0 all rows, 1 the rows that describe what the workspaces hold now (the
//            present version of each living item), 2 the others (earlier versions, deletions)
//   Merge    ToWorkspace and ToWorkspace2 both given, with DataSet 1: the rows each of the two
//            sides (0: ToWorkspace, 1: ToWorkspace2) wrote since they parted (a workspace
//            counts from where its content was copied: its parent, or a clone's original),
//            item by item, side 0 first, each newest first; the records add MergeSide and
//            MergeCount (the versions the item had when the sides parted; 0: added since)
// Flags and numbers must read as whole numbers; anything else fails and answers nothing.
//
// The answer: a "History" root holding one "Record" per row, newest first; each record has
// "Column" elements with the field's Name, its display Value and its raw InternalValue. The
// Workspace column writes its raw id before its name: readers that take the first of the two
// value attributes (the shell's history filter) look the workspace up by that id.
#include "platform/engine/EngineError.h"
#include "platform/engine/ModelTypes.h"

#include <QString>

namespace qx::engine {

class Encyclopedia;

// The element and field names of the history XML: the shell reads them by these texts.
namespace historyxml {
inline constexpr char kRoot[] = "History";
inline constexpr char kRecord[] = "Record";
inline constexpr char kColumn[] = "Column";
inline constexpr char kName[] = "Name";
inline constexpr char kValue[] = "Value";
inline constexpr char kInternalValue[] = "InternalValue";
// Fields, in the order of a record.
inline constexpr char kId[] = "ID";
inline constexpr char kClass[] = "Class";
inline constexpr char kType[] = "Type";
inline constexpr char kItemName[] = "Name";
inline constexpr char kWorkspace[] = "Workspace";
inline constexpr char kGuid[] = "QXGUID";
inline constexpr char kVersion[] = "Version";
inline constexpr char kChangeKind[] = "ChangeKind";
inline constexpr char kDate[] = "Date";
inline constexpr char kAuditId[] = "AuditID";
// The three change-request texts (the active request's first, second and third text).
inline constexpr char kChangeRequestName[] = "ChangeRequestName";
inline constexpr char kChangeRequestLink[] = "ChangeRequestLink";
inline constexpr char kChangeRequestId[] = "ChangeRequestID";
// Of a merge query only: the side ("0" or "1") and the versions the item had when the sides
// parted (0: added since).
inline constexpr char kMergeSide[] = "MergeSide";
inline constexpr char kMergeCount[] = "MergeCount";
// Appends `value` to `out` as QXmlStreamWriter writes an attribute value: markup, quote,
// tab and line breaks as references, other control characters and U+FFFE/U+FFFF dropped.
void appendAttributeText(QString& out, QStringView value);
}  // namespace historyxml

// The history XML of the rows a filter document selects in the encyclopedia (its current
// workspace, workspace tree, active change request and the engine clock's now). False with
// InvalidValue and the reason when the document does not parse or holds a value of the wrong
// kind; *xml is then empty.
bool historyXml(Encyclopedia& ency, const QString& filterXml, QString* xml, Error* err = nullptr);

// What each side of a merge (two workspaces) changed since the sides parted, found as the
// merge query finds it: per item the side's newest row (historyId 0: the side did not change
// the item). In the order of the items' ids.
struct MergeSideChange {
  HistoryEntry newest[2];
  bool changedBy(int side) const { return newest[side].historyId != 0; }
};
bool mergeSideChanges(Encyclopedia& ency, qint32 side0, qint32 side1, QList<MergeSideChange>* changes,
                      Error* err = nullptr);

}  // namespace qx::engine
