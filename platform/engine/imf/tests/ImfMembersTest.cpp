// Every built member of the IMF engine object, called by name against a copy of the sample
// encyclopedia: result codes, by-reference outputs (written also when the call fails), and
// text results cut at the caller's maximum. One table per area; the cases of a table run in
// order on one encyclopedia.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/DiagramDocument.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/engine/FaultInjection.h"
#include "platform/win/MessageBox.h"

#include <QSet>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// One character more than a definition name may have here: QXCreateDefinition and
// QXSetDefinitionName both answer IME_NAMETOOLONG for it, while an empty name gets the different
// code IME_CREATENULLNAME.
const QString kLong81 = QString(81, QLatin1Char('X'));
// A variant that holds a bool, so the member called receives a bool and not the integer 1 that the
// numeric flags in these tables carry. The placeholder step hands values that are not strings
// through unchanged, so the type survives to the call.
const QVariant kTrue = true;

// Runs against the encyclopedia that SetUp opened, and the order matters: the project version and
// the active groups are set before they are read back, and the failed opens come before the check
// that the open encyclopedia is still Sample. The successful reopenings stand last, because they
// replace the encyclopedia the earlier rows look at.
QList<Case> encyclopediaCases() {
  // A row reads as member, arguments, result code, then pairs of argument position and expected
  // value after the call. An output often starts as "x" so that a member which leaves it alone
  // fails: QXGetUDLFileName must turn "x" into an empty text although it answers IME_FILENOTFOUND.
  // A maximum of 3 cuts "Sample" to "Sam" and the code is still 0.
  return {
      {"QXGetEncyclopediaPath", {"x", 257}, 0, {{0, "@ency"}}},
      {"QXGetEncyName", {"", 1024}, 0, {{0, "@ency"}}},
      {"QXGetEncyclopediaDisplayName", {"", 256}, 0, {{0, "Sample"}}},
      {"QXGetEncyclopediaDisplayName", {"", 3}, 0, {{0, "Sam"}}},
      {"QXGetEncyConnectionString", {"", 1024}, 0, {{0, "~2|Provider=SQLite;Data Source="}}},
      {"QXGetUDLFileName", {"x", 256}, IME_FILENOTFOUND, {{0, ""}}},
      {"QXIsADOEncyclopedia", {}, 0},
      {"QXIsRepository", {0}, 0, {{0, 1}}},
      {"QXGetQXDataSource", {"", 1024}, 0, {{0, "@ency"}}},
      {"QXGetDefaultDBMSType", {"", 20}, 0, {{0, "SQLite"}}},
      {"QXSetProjectVersion", {"Project X", "2.1"}, 0},
      {"QXGetProjectVersion", {"", 80, "", 20}, 0, {{0, "Project X"}, {2, "2.1"}}},
      {"QXUpdateDictionary", {}, 0},
      {"QXGetCurrentAuditId", {"", 32}, 0, {{0, "SAMPLE"}}},
      {"QXIsUserAbleToAccessEncyclopedia", {kTrue, 0}, 0, {{1, 1}}},
      {"QXGetNameOfAdministratorRole", {"", 80}, 0, {{0, "Administrators"}}},
      {"QXGetNameOfEveryoneGroup", {"", 80}, 0, {{0, "Everyone"}}},
      {"QXIsILACEnabled", {9}, 0, {{0, 0}}},
      {"QXSetActiveILACGroups", {1, "Readers"}, 0},
      {"QXGetActiveILACGroups", {1, "", 80}, 0, {{1, "Readers"}}},
      {"QXGetActiveILACGroups", {7, "x", 80}, IME_INVALIDVALUE, {{1, ""}}},
      {"QXSetActiveILACGroups", {-1, "x"}, IME_INVALIDVALUE},
      {"QXSetEncyclopediaUsingConnectionString", {"QXDB3|Provider=PostgreSQL;Data Source=db"}, IME_ENCYOPENFAILED},
      {"QXSetEncyclopediaUsingDisplayName", {"No Such"}, IME_ENCYOPENFAILED},
      {"QXSetEncyclopediaPath", {"@missing"}, IME_ENCYOPENFAILED},
      // The open one stays open after the failed opens.
      {"QXGetEncyclopediaDisplayName", {"", 256}, 0, {{0, "Sample"}}},
      // Opened before in this run: no password asked again.
      {"QXSetEncyclopediaUsingDisplayName", {"sample"}, 0},
      {"QXSetEncyclopediaUsingConnectionString", {"@conn"}, 0},
      {"QXSetEncyclopediaPath", {"@ency"}, 0},
  };
}

// The two opens are matched by two closes, so the third close is the one with nothing left to
// undo. The freeze rows also depend on order: 2 freezes Customer, 3 releases it, and the query
// after each one shows the change.
QList<Case> lockCases() {
  // For QXFrozenOrCheckedOut the result itself is the answer: 0 with a "Frozen by" text while
  // Customer is frozen, 1 with an empty text once it is released. Each "@H:Customer" opens a new
  // handle, so each query uses one opened after the change before it. The value 12345 stands for a
  // handle that was not handed out, and 999999 for an id without an item.
  return {
      {"QXOpenLockEncyclopedia", {}, 0},
      {"QXOpenLockEncyclopediaExt", {2, 9500}, 0},
      {"QXCloseUnlockEncyclopedia", {}, 0},
      {"QXCloseUnlockEncyclopediaExt", {2, 9500}, 0},
      {"QXCloseUnlockCommitEncyclopedia", {1}, 0},  // unmatched: harmless
      {"QXNetworkLock", {"", 1, 2, 9500, "SAMPLE", 0, 77, 77}, 0, {{6, 0}, {7, 0}, {5, "#"}}},
      {"QXNetworkLock", {"/elsewhere", 1, 2, 9500, "", 0, 0, 0}, IME_ENCYLOCKFAILED, {{6, IME_ENCYLOCKFAILED}}},
      {"QXCriticalRegion", {1, 8301}, 0},
      {"QXCriticalRegion", {0, 8625}, 0},  // left without having entered it
      {"QXFreezeOrCheckOut", {"@id:Customer", 2}, 0},
      {"QXFrozenOrCheckedOut", {"@H:Customer", "", 256}, 0, {{1, "~Frozen by"}}},
      {"QXFreezeOrCheckOut", {"@id:Customer", 3}, 0},
      {"QXFrozenOrCheckedOut", {"@H:Customer", "x", 256}, 1, {{1, ""}}},
      {"QXFreezeOrCheckOut", {"@id:Customer", 9}, IME_INVALIDVALUE},
      {"QXFreezeOrCheckOut", {999999, 2}, IME_DEFFINDFAILED},
      {"QXFrozenOrCheckedOut", {12345, "x", 256}, IME_DEFBADHANDLE, {{1, ""}}},
  };
}

// Rows change the names that later rows use. A name placeholder is looked up when its row runs, so
// after Product becomes Article the next rename must say "@id:Article". Expected values are
// resolved after the call, which is why saving the renamed Order can expect "@id:Purchase Order".
// "@S:Order" goes on working after that rename, because the handle is remembered under the
// placeholder's text and the name is looked up only once. A row moved across a rename finds no
// item.
QList<Case> definitionCases() {
  // Points the rows pin down: a search started at Customer's own id does not find Customer again,
  // so the start is exclusive. QXAccessDefinition sets output 6 to 0 for an item that existed and
  // to 1 for Warehouse, which it creates. Field 13 tells whether this handle is locked, field 5
  // whether the item is, so a read-only handle of Product still reads "T" for 5. QXSaveDefinition
  // on a bad handle leaves its output at 5. A GUID text needs 38 characters, 36 and two braces, so
  // a maximum of 10 is refused.
  return {
      {"QXFindDefinition", {0, "Customer", 30, 0}, 0, {{3, "@id:Customer"}}},
      {"QXFindDefinition", {0, "cust*", 0, 0}, 0, {{3, "@id:Customer"}}},
      {"QXFindDefinition", {"@id:Customer", "Customer", 30, 99}, IME_DEFFINDFAILED, {{3, 0}}},
      {"QXFindObject", {1, 0, "Order to Cash", 0, 0}, 0, {{4, "@dgm:Order to Cash"}}},
      {"QXFindObject", {9, 0, "", 0, 5}, IME_BADOBJECTCLASS, {{4, 0}}},
      {"QXCreateDefinition", {"", 30, 7}, IME_CREATENULLNAME, {{2, 0}}},
      {"QXCreateDefinition", {kLong81, 30, 7}, IME_NAMETOOLONG, {{2, 0}}},
      {"QXCreateDefinition", {"Customer", 30, 7}, IME_DEFDUP, {{2, 0}}},
      {"QXCreateDefinition", {"Thing", 9999, 7}, IME_UNKNOWNOBJECT, {{2, 0}}},
      {"QXCreateDefinitionEx", {"Supplier", 30, 6, 0}, 0, {{3, "#"}}, {{3, "@supplier"}}},
      {"QXSaveDefinition", {"@supplier", 0}, 0, {{1, "#"}}},
      {"QXFindDefinition", {0, "Supplier", 30, 0}, 0, {{3, "#"}}},
      {"QXAccessDefinition", {0, "Customer", 30, 0, 0, 0, 9}, 0, {{4, "@id:Customer"}, {5, "#"}, {6, 0}}},
      {"QXAccessDefinition", {0, "Warehouse", 30, 0, 0, 0, 9}, 0, {{4, "#"}, {5, "#"}, {6, 1}}},
      {"QXOpenDefinition", {"@id:Customer", 0}, 0, {{1, "#"}}},
      {"QXOpenDefinition", {999999, 5}, IME_DEFFINDFAILED, {{1, 0}}},
      {"QXOpenLockDefinition", {-1, "@id:Order", 0}, 0, {{2, "#"}}},
      {"QXOpenLockDefinition", {-1, 999999, 0}, IME_DEFFINDFAILED, {{2, -1}}},
      {"QXOpenLockDefinitionReturn", {1, 999999, 0, "x", 200}, IME_DEFFINDFAILED, {{2, -1}, {3, "#"}}},
      {"QXOpenLockDefinitionReturn", {1, "@id:Customer", 0, "x", 200}, 0, {{2, "#"}, {3, ""}}},
      {"QXGetDefinitionField", {"@H:Customer", 0, "", 80}, 0, {{2, "F"}}},
      {"QXGetDefinitionField", {"@H:Customer", 1, "", 80}, 0, {{2, "3"}}},
      {"QXGetDefinitionField", {"@H:Customer", 2, "", 80}, 0, {{2, "@id:Customer"}}},
      {"QXGetDefinitionField", {"@H:Customer", 3, "", 80}, 0, {{2, "SAMPLE"}}},
      {"QXGetDefinitionField", {"@H:Customer", 4, "", 80}, 0, {{2, "@id:Customer"}}},
      {"QXGetDefinitionField", {"@H:Customer", 6, "", 80}, 0, {{2, "Definitions"}}},
      {"QXGetDefinitionField", {"@H:Customer", 7, "", 81}, 0, {{2, "Customer"}}},
      {"QXGetDefinitionField", {"@H:Customer", 8, "", 129}, 0, {{2, "Entity"}}},
      {"QXGetDefinitionField", {"@H:Customer", 9, "", 80}, 0, {{2, "30"}}},
      {"QXGetDefinitionField", {"@H:Customer", 10, "", 80}, 0, {{2, "#"}}},
      {"QXGetDefinitionField", {"@H:Customer", 11, "", 80}, 0, {{2, "#"}}},
      {"QXGetDefinitionField", {"@H:Customer", 12, "", 81}, 0, {{2, "Customer"}}},
      {"QXGetDefinitionField", {"@H:Product", 13, "", 5}, 0, {{2, "F"}}},
      {"QXGetDefinitionField", {"@L:Product", 13, "", 5}, 0, {{2, "T"}}},
      {"QXGetDefinitionField", {"@H:Product", 5, "", 80}, 0, {{2, "T"}}},  // locked through @L
      {"QXGetDefinitionField", {"@H:Customer", 99, "x", 80}, IME_INVALIDVALUE, {{2, ""}}},
      {"QXGetDefinitionField", {0, 7, "x", 80}, IME_DEFBADHANDLE, {{2, ""}}},
      {"QXSetDefinitionField", {"@S:Order", 3, "x"}, IME_DEFMODFAILED},
      {"QXSetDefinitionField", {"@S:Order", 7, ""}, IME_CREATENULLNAME},
      {"QXGetDefinitionSystemField", {"@H:Customer", 7, "", 81}, 0, {{2, "Customer"}}},
      {"QXGetDefinitionSystemField", {"@H:Customer", 14, "", 81}, 0, {{2, "@guid:Customer"}}},  // the GUID
      {"QXGetDefinitionField", {"@H:Customer", 14, "x", 81}, IME_INVALIDVALUE, {{2, ""}}},   // no definition field
      {"QXGetDefinitionSystemField", {0, 14, "x", 81}, IME_DEFBADHANDLE, {{2, ""}}},
      {"QXGetDefinitionType", {"@H:Customer", 0}, 0, {{1, 30}}},
      {"QXGetDefinitionType", {0, 5}, IME_DEFBADHANDLE, {{1, 0}}},
      {"QXGetDefinitionClass", {"@H:Customer", 0}, 0, {{1, 3}}},
      {"QXGetDefinitionName", {"@H:Customer", "", 81}, 0, {{1, "Customer"}}},
      {"QXGetDefinitionName", {"@H:Customer", "", 4}, 0, {{1, "Cust"}}},
      {"QXSetDefinitionName", {"@S:Order", "Purchase Order"}, 0},
      {"QXSetDefinitionName", {"@S:Order", kLong81}, IME_NAMETOOLONG},
      {"QXSaveDefinition", {"@S:Order", 0}, 0, {{1, "@id:Purchase Order"}}},
      {"QXGetDefinitionName", {"@S:Order", "", 81}, 0, {{1, "Purchase Order"}}},
      {"QXSaveDefinitionEx", {"@S:Order", 1, 0}, 0, {{2, "@id:Purchase Order"}}},
      {"QXSaveDefinitionEx2", {"@S:Order", 0, 1}, 0, {{1, "@id:Purchase Order"}}},
      {"QXSaveDefinition", {0, 5}, IME_DEFBADHANDLE, {{1, 5}}},
      {"QXRenameDefinition", {"@id:Product", "Article"}, 0},
      {"QXFindDefinition", {0, "Article", 30, 0}, 0, {{3, "#"}}},
      {"QXRenameDefinition", {"@id:Article", ""}, IME_CREATENULLNAME},
      {"QXRemoteRenameDefinition", {"@id:Invoice", "\"Bill of Sale\""}, 0},
      {"QXFindDefinition", {0, "Bill of Sale", 30, 0}, 0, {{3, "#"}}},
      {"QXGetIdFromGuid", {"@guid:Customer", 0}, 0, {{1, "@id:Customer"}}},
      {"QXGetIdFromGuid", {"{00000000-0000-0000-0000-000000000000}", 7}, IME_DEFFINDFAILED, {{1, 0}}},
      {"QXGetStringGUID", {"", 38}, 0, {{0, "~{"}}},
      {"QXGetStringGUID", {"", 10}, IME_FIELDTOOSHORT},
      {"QXGetFQNameFromQXKey", {3, 30, "Customer", "", "", 81}, 0, {{4, "Customer"}}},
      {"QXGetFQNameFromQXKey", {3, 30, "Nobody", "", "x", 81}, IME_DEFFINDFAILED, {{4, ""}}},
      {"QXScrubName", {"  a\tb   c ", "", 80}, 0, {{1, "a b c"}}},
      {"QXCheckRelationNameExists", {"Keyed By"}, 0},
      {"QXCheckRelationNameExists", {"No Such Relation"}, IME_NORELATION},
      {"QXEditDefinition", {"@id:Customer", 0}, 0},  // the quiet editor cancels
      {"QXEditDefinitionWithParentHwnd", {0, "@id:Customer", 1}, 0},
      {"QXEditDefinition", {999999, 0}, IME_DEFFINDFAILED},
      {"QXGetEditObjectByddId", {"@id:Customer", 1, "", 200, 0}, 0, {{4, "#"}}, {{4, "@editobject"}}},
      {"QXReleaseEditObjectByddId", {"@id:Customer", "@editobject", "x", 200}, 0, {{2, ""}}},
      {"QXReleaseEditObjectByddId", {"@id:Customer", 12345, "", 200}, IME_DEFBADHANDLE, {{2, "#"}}},
      {"QXDeleteDefinition", {"@H:Payment"}, IME_DEFDELFAILED},  // opened for reading only
      // A handle opened without a lock neither changes nor saves the definition.
      {"QXSetAttribute", {"@H:Payment", "Description", "x"}, IME_NOPERMISSION},
      {"QXSetDefinitionName", {"@H:Payment", "Remittance"}, IME_NOPERMISSION},
      {"QXDeleteAttribute", {"@H:Payment", "Description"}, IME_NOPERMISSION},
      {"QXSaveDefinition", {"@H:Payment", 0}, IME_NOPERMISSION},
      // A locked handle whose item was renamed by id since it was opened does not save over it.
      {"QXSetAttribute", {"@S:Customer", "Description", "from the older handle"}, 0},
      {"QXRenameDefinition", {"@id:Customer", "Client"}, 0},
      {"QXSaveDefinition", {"@S:Customer", 0}, IME_CHANGEDBYANOTHERUSER},
      {"QXFindDefinition", {0, "Client", 30, 0}, 0, {{3, "#"}}},
      {"QXRenameDefinition", {"@id:Client", "Customer"}, 0},
      {"QXDeleteDefinition", {"@L:Payment"}, 0},
      {"QXFindDefinition", {0, "Payment", 30, 0}, IME_DEFFINDFAILED, {{3, 0}}},
      {"QXDeleteDefinitionDeep", {"@L:Order Form", "x", 513}, 0, {{1, ""}}},
      {"QXDeleteDefinitionDeep", {0, "x", 513}, IME_DEFBADHANDLE, {{1, ""}}},
      {"QXCloseDefinition", {"@H:Customer"}, 0},
      {"QXCloseDefinition", {424242}, IME_DEFBADHANDLE},
  };
}

// The rows on "@S:Customer" share one locked handle, so each reads what the rows before it set.
// "@H:" rows open a new handle and therefore show what is stored, which is how the XML rows prove
// that a value was really saved.
QList<Case> propertyCases() {
  // The blanks around 12 are deliberate: validation must hand the buffer back with the value "12",
  // and Product and the created Shipment must then read "12" as well.
  const QString good = QStringLiteral("<QXEdit><QXProperty QXPrpName=\"Expected Rows\" QXPrpValue=\" 12 \"/></QXEdit>");
  // The text "many" cannot be a number, so validation answers IME_INVALIDVALUE and puts an
  // ExceptionMessage into the returned buffer. Text that is not XML gets IME_PARSEERROR instead.
  const QString bad = QStringLiteral("<QXEdit><QXProperty QXPrpName=\"Expected Rows\" QXPrpValue=\"many\"/></QXEdit>");
  // Saved to Order Line and read back as "30000" through a fresh handle. The same buffer is
  // refused with IME_INVALIDVALUE when the call names type 31 instead of 30.
  const QString save = QStringLiteral("<QXEdit><QXProperty QXPrpName=\"Expected Rows\" QXPrpValue=\"30000\"/></QXEdit>");
  // The length row doubles as a check that refused values change nothing: after the number, the
  // 4001 characters and the empty name are turned down, Description is still "Buys things", which
  // is 11 characters. Once deleted it reads as empty with code 0, whereas an unknown property
  // answers IME_DEFNOSUCHATTR. The property walk starts from an empty name and gives the property
  // after the one named, so "" leads to Description and Description to Attributes. A decimal comma
  // is stored as a point: "1,5" becomes "1.5".
  return {
      {"QXGetAttribute", {"@H:Customer", "Description", "", 32768}, 0, {{2, "A person or company that buys from us."}}},
      {"QXGetAttribute", {"@H:Customer", "Description", "", 8}, 0, {{2, "A person"}}},
      {"QXGetAttribute", {"@H:Customer", "Supertype", "x", 100}, 0, {{2, ""}}},
      {"QXGetAttribute", {"@H:Customer", "Name", "", 100}, 0, {{2, "Customer"}}},
      {"QXGetAttribute", {"@H:Customer", "No Such", "x", 100}, IME_DEFNOSUCHATTR, {{2, ""}}},
      {"QXGetAttribute", {0, "Name", "x", 100}, IME_DEFBADHANDLE, {{2, ""}}},
      {"QXSetAttribute", {"@S:Customer", "Description", "Buys things"}, 0},
      {"QXGetAttribute", {"@S:Customer", "Description", "", 100}, 0, {{2, "Buys things"}}},
      {"QXSetAttribute", {"@S:Customer", "Update Date", "x"}, IME_DEFSETATTRFAILED},
      // Values the metamodel types are refused when set, the handle's value unchanged.
      {"QXSetAttribute", {"@S:Customer", "Expected Rows", "not a number"}, IME_INVALIDVALUE},
      {"QXSetAttribute", {"@S:Customer", "Description", QString(4001, 'x')}, IME_INVALIDVALUE},
      {"QXSetAttribute", {"@S:Customer", "Name", ""}, IME_CREATENULLNAME},
      {"QXGetAttributeLength", {"@S:Customer", "Description", 0}, 0, {{2, 11}}},
      {"QXGetAttributeLength", {"@S:Customer", "Nope", 5}, IME_DEFNOSUCHATTR, {{2, 0}}},
      {"QXDeleteAttribute", {"@S:Customer", "Description"}, 0},
      {"QXGetAttribute", {"@S:Customer", "Description", "x", 100}, 0, {{2, ""}}},
      {"QXDeleteAttribute", {"@S:Customer", "Nope"}, IME_DEFNOSUCHATTR},
      {"QXFindAttrNameAndValue", {"@H:Customer", "", "", 80, "", 4000}, 0, {{2, "Description"}}},
      {"QXFindAttrNameAndValue", {"@H:Customer", "Description", "", 80, "", 4000}, 0,
       {{2, "Attributes"}, {4, "~Customer.Number"}}},
      {"QXFindAttrNameAndValue", {"@H:Customer", "Nope", "x", 80, "x", 4000}, IME_DEFNOSUCHATTR, {{2, ""}, {4, ""}}},
      {"QXFindAttrNameAndValueExt", {"@H:Customer", "Description", "", 80, "", 4000, 1, 0, 0, 0, 9}, 0,
       {{2, "Attributes"}, {8, kEditListOf}, {9, 4000}, {10, 0}}},
      {"QXFindAttrNameAndValueExt", {0, "", "x", 80, "x", 4000, 1, 0, 5, 5, 5}, IME_DEFBADHANDLE, {{8, 0}, {10, 0}}},
      {"QXSetAttributeFmtd", {"@S:Customer", "Description", "Formatted"}, 0},
      {"QXGetAttributeFmtd", {"@S:Customer", "Description", "", 100}, 0, {{2, "Formatted"}}},
      {"QXGetAttributeFmtdLength", {"@S:Customer", "Description", 0}, 0, {{2, 9}}},
      {"QXGetReferencedIds", {"@H:Customer", "Attributes", "", 100, 0}, 0,
       {{2, "@ids:Customer.Number,Customer.Name,Customer.Credit Limit"}, {4, 3}}},
      {"QXGetReferencedIds", {"@H:Customer", "Nope", "x", 100, 9}, IME_DEFNOSUCHATTR, {{2, ""}, {4, 0}}},
      {"QXGetObjectFloatDisplayValue", {3, 30, "Expected Rows", "25000", "", 20}, 0, {{4, "25000"}}},
      {"QXGetObjectFloatDisplayValue", {3, 30, "Expected Rows", "abc", "x", 20}, IME_INVALIDVALUE, {{4, ""}}},
      {"QXGetObjectFloatDisplayValue", {3, 30, "Nope", "1", "x", 20}, IME_DEFNOSUCHATTR, {{4, ""}}},
      {"QXGetObjectFloatStorageValue", {3, 30, "Expected Rows", "1,5", "", 20}, 0, {{4, "1.5"}}},
      {"QXGetChoicesListAsXML", {0, 3, 31, "", "", "Data Type", "", "", 4000}, 0, {{7, "~<QXChoice Value="}}},
      {"QXGetChoicesListAsXML", {0, 3, 30, "", "", "Supertype", "Ord", "", 4000}, 0, {{7, "~Order"}}},
      {"QXGetChoicesListAsXML", {0, 3, 31, "", "", "Nope", "", "x", 100}, IME_DEFNOSUCHATTR, {{7, ""}}},
      {"QXValidateXMLAttribBuffer", {3, 30, good, 1, "", 4000}, 0, {{4, "~QXPrpValue=\"12\""}}},
      {"QXValidateXMLAttribBuffer", {3, 30, bad, 1, "", 4000}, IME_INVALIDVALUE, {{4, "~ExceptionMessage"}}},
      {"QXValidateXMLAttribBuffer", {3, 30, "<not xml", 1, "", 4000}, IME_PARSEERROR, {{4, "#"}}},
      {"QXValidateXMLAttribBufferAndMaybeSave", {"@id:Order Line", 3, 30, save, 1, "", 4000, 1}, 0},
      {"QXGetAttribute", {"@H:Order Line", "Expected Rows", "", 20}, 0, {{2, "30000"}}},
      {"QXValidateXMLAttribBufferAndMaybeSave", {"@id:Order Line", 3, 31, save, 1, "", 4000, 1}, IME_INVALIDVALUE},
      {"QXValidateXMLAttribBufferAndMaybeSaveObject", {"@id:Product", 3, 30, "Item", "@S:Product", good, 1, "", 4000, 1}, 0},
      {"QXGetAttribute", {"@S:Product", "Expected Rows", "", 20}, 0, {{2, "12"}}},
      {"QXValidateXMLAttribBufferAndMaybeSaveObject", {"@id:Invoice", 3, 30, "", 4242, good, 1, "", 4000, 1},
       IME_DEFBADHANDLE},
      {"QXValidateXMLAttribBufferAndMaybeCreateObject", {3, 30, "Shipment", good, 1, 1, "", 4000, 0}, 0, {{8, "#"}}},
      {"QXGetAttribute", {"@H:Shipment", "Expected Rows", "", 20}, 0, {{2, "12"}}},
      {"QXGetDefinitionField", {"@H:Shipment", 5, "", 80}, 0, {{2, "F"}}},  // nobody holds its lock
      {"QXValidateXMLAttribBufferAndMaybeCreateObject", {1, 1, "D", "<QXEdit/>", 1, 1, "", 400, 7},
       IME_BADOBJECTCLASS, {{8, 0}}},
  };
}

// A relation is stored once and seen from both ends under two neighbouring numbers: 190 added from
// Customer to Order is found as 191 from Order. Deleting 190 must make the search for 191 fail
// again, so those four rows belong together in this order.
QList<Case> relationCases() {
  // The first argument of QXFindRelatedId is the id to continue after: 0 finds Customer, and
  // starting at Customer finds nothing more. The metric rows show the formatting arguments at
  // work: 65, 0, 0 gives "46", while 78, 6, 1 gives "  46.0", one decimal padded on the left to
  // six characters. Relation number 60 answers 0 with an empty name, but 9999 is out of range and
  // answers IME_NORELATION.
  return {
      {"QXFindRelatedId", {0, 20, "@sym:Customer", 0}, 0, {{3, "@id:Customer"}}},
      {"QXFindRelatedId", {"@id:Customer", 20, "@sym:Customer", 9}, IME_RELFINDFAILED, {{3, 0}}},
      {"QXFindRelation", {0, 0, "@sym:Customer", 0, 0}, 0, {{3, "#"}, {4, "#"}}},
      {"QXFindRelation", {0, 0, 999999, 5, 5}, IME_RELFINDFAILED, {{3, 0}, {4, 0}}},
      {"QXAddRelation", {190, "@id:Customer", "@id:Order"}, 0},
      {"QXFindRelatedId", {0, 191, "@id:Order", 0}, 0, {{3, "@id:Customer"}}},  // the reverse is found
      {"QXDeleteRelation", {190, "@id:Customer", "@id:Order"}, 0},
      {"QXFindRelatedId", {0, 191, "@id:Order", 0}, IME_RELFINDFAILED, {{3, 0}}},
      {"QXAddRelation", {9999, "@id:Customer", "@id:Order"}, IME_BADCONNECTCODE},
      {"QXAddRelation", {190, 999999, "@id:Order"}, IME_DEFFINDFAILED},
      {"QXGetRelationTypeName2", {27, "", 80}, 0, {{1, "Keyed By"}}},
      {"QXGetRelationTypeName2", {27, "", 5}, 0, {{1, "Keyed"}}},
      {"QXGetRelationTypeName2", {60, "x", 80}, 0, {{1, ""}}},  // a number without a type, below the last
      {"QXGetRelationTypeName2", {9999, "x", 80}, IME_NORELATION, {{1, ""}}},
      {"QXGetEntityMetricValue", {"@id:Customer", 12, 65, 0, 0, "", 4000}, 0, {{5, "46"}}},
      {"QXGetEntityMetricValue", {"@id:Customer", 12, 78, 6, 1, "", 4000}, 0, {{5, "  46.0"}}},
      {"QXGetEntityMetricValue", {999999, 12, 65, 0, 0, "x", 4000}, IME_DEFFINDFAILED, {{5, ""}}},
      {"QXGetRelationMetricValue", {"@sym:Customer", "@id:Customer", 20, 3, 30, 65, 0, 0, "", 4000}, 0, {{8, "1"}}},
      {"QXGetRelationMetricValue", {999999, "@id:Customer", 20, 3, 30, 65, 0, 0, "x", 4000}, IME_DEFFINDFAILED,
       {{8, ""}}},
  };
}

// The list handle is kept as "@list" by the first row, and the saved number outlives the list.
// That is what lets the rows after the close present a handle that was valid before and expect
// IME_NULLHANDLE. If the first call raised an exception nothing would be saved, and the later rows
// would fail as unknown placeholders.
QList<Case> listCases() {
  // Output 8 is the number of items: 6 for the whole of type 31, and 3 when "Customer.*" narrows
  // the names. Items are counted from 0, so index 99 is refused and both outputs are set to 0. The
  // class number 9 makes the open answer 25 and reset count and handle, which start at 7 here so
  // that the reset shows.
  return {
      {"QXOpenDefinitionList", {"", 3, 31, 0, 1, 1, "", 200, 0, 0}, 0, {{8, 6}, {9, "#"}}, {{9, "@list"}}},
      {"QXExtractDefinitionListItem", {"@list", 0, 0, 0}, 0, {{2, "@id:Customer.Number"}, {3, "#"}}},
      {"QXExtractDefinitionListItem", {"@list", 99, 5, 5}, IME_INVALIDVALUE, {{2, 0}, {3, 0}}},
      {"QXCloseDefinitionList", {"@list"}, 0},
      {"QXCloseDefinitionList", {"@list"}, IME_NULLHANDLE},
      {"QXExtractDefinitionListItem", {"@list", 0, 5, 5}, IME_NULLHANDLE, {{2, 0}, {3, 0}}},
      {"QXOpenDefinitionList", {"Customer.*", 3, 31, -1, 1, 1, "", 200, 0, 0}, 0, {{8, 3}}},
      {"QXOpenDefinitionList", {"", 9, 31, 0, 1, 1, "", 200, 7, 7}, 25, {{8, 0}, {9, 0}}},
      {"QXOpenRelatedDefinitionList", {"@id:Customer", 21, 0, 0, 1, "", 200, 0, 0}, 0, {{7, 1}, {8, "#"}}},
      {"QXGetDependencyListForXMLExtract", {"@dgm:Sales Data Model", "@file:deps.txt"}, 0},
      {"QXGetDependencyListForXMLExtractEx", {"@dgm:Sales Data Model", "@file:deps2.txt", ";"}, 0},
      {"QXGetDependencyListForXMLExtract", {999999, "@file:none.txt"}, IME_DEFFINDFAILED},
  };
}

// Two handles travel between rows: "@keyedby" comes out of property 6 of type 31 and is read by
// QXGetMetaDataKeyedBy, and "@symbols" comes out of the symbol list and is read by
// QXGetMetaDataNextSymbol. The rows with 12345 and 4242 check that a number that is no such handle
// gets IME_NULLHANDLE and cleared outputs.
QList<Case> metadataCases() {
  // The starting value of a yes/no output differs from the expected one, for example 5 where 0 is
  // expected and 0 where 1 is, so an output that is not written cannot pass. QXIsTypeSupported
  // treats type 9999 as an ordinary question and answers 0 with output 0, while members that
  // describe a type answer IME_UNKNOWNOBJECT for it. A row without expected outputs checks only
  // the result code.
  return {
      {"QXGetMetaDataMaxClass", {0}, 0, {{0, 3}}},
      {"QXGetMetaDataMaxType", {1, 0}, 0, {{1, "#"}}},
      {"QXGetMetaDataMaxType", {9, 5}, IME_BADOBJECTCLASS, {{1, 0}}},
      {"QXGetMinorTypeName2", {3, 30, "", 129}, 0, {{2, "Entity"}}},
      {"QXGetMinorTypeName2", {3, 30, "", 3}, 0, {{2, "Ent"}}},
      {"QXGetMinorTypeName2", {3, 99999, "x", 129}, IME_UNKNOWNOBJECT, {{2, ""}}},
      {"QXGetTypeId2", {3, "entity", 0, 0}, 0, {{3, 30}}},
      {"QXGetTypeId2", {3, "Nope", 65535, 9}, IME_UNKNOWNOBJECT, {{3, 0}}},
      {"QXGetCountSupportedTypes", {2, 0}, 0, {{1, "#"}}},
      {"QXGetSupportedTypeName", {3, 0, "", 129}, 0, {{2, "#"}}},
      {"QXGetSupportedTypeName", {3, 9999, "x", 129}, IME_UNKNOWNOBJECT, {{2, ""}}},
      {"QXIsTypeSupported", {3, 30, 0}, 0, {{2, 1}}},
      {"QXIsTypeSupported", {3, 9999, 1}, 0, {{2, 0}}},
      {"QXGetMetaDataUpdateStatus", {3, 30, 0, 0, 0}, 0, {{2, 1}, {3, 1}, {4, 1}}},
      {"QXGetMetaDataUpdateStatus", {3, 9999, 5, 5, 5}, IME_UNKNOWNOBJECT, {{2, 0}, {3, 0}, {4, 0}}},
      {"QXIsClassTypeReadOnly", {3, 30, 5}, 0, {{2, 0}}},
      {"QXIsClassTypeVisible", {3, 30, 0}, 0, {{2, 1}}},
      {"QXIsClassTypeReadOnlyInstance", {3, 30, "@H:Customer", 1}, 0, {{3, 0}}},
      {"QXIsClassTypeReadOnlyInstance", {3, 30, "@L:Customer", 1}, 0, {{3, 0}}},
      {"QXIsClassTypeNameReadOnly", {3, 30, 5}, 0, {{2, 0}}},
      {"QXIsClassTypeInstantiableEx", {3, 30, 0}, 0, {{2, 1}}},
      {"QXIsClassTypePropertyReadOnly", {3, 30, "Description", 5}, 0, {{3, 0}}},
      {"QXIsClassTypePropertyVisible", {3, 30, "Description", 0}, 0, {{3, 1}}},
      {"QXIsClassTypePropertyVisible", {3, 30, "Nope", 5}, IME_DEFNOSUCHATTR, {{3, 0}}},
      {"QXIsThisaVOXDiagramType", {1, 5}, 0, {{1, 0}}},
      {"QXIsThisaVOXDefinitionType", {30, 5}, 0, {{1, 0}}},
      {"QXIsThisaUserObjectType", {3, 30, 5}, 0, {{2, 0}}},
      {"QXGetMetaDataMaxPropertyCnt", {3, 31, 0}, 0, {{2, "#"}}},
      {"QXGetMetaDataProperty", {3, 31, 6, "", 128, 0, 0, 0, 0, 0, 0, 0, 0}, 0,
       {{3, "Entity"}, {5, kEditOneOf}, {6, 80}, {7, 1}, {8, 3}, {9, 30}, {12, "#"}}, {{12, "@keyedby"}}},
      {"QXGetMetaDataKeyedBy", {"@keyedby", "", 81, "", 81, 5, 7}, 0, {{1, "Entity"}, {3, "Attributes"}, {5, 0}, {6, 0}}},
      {"QXGetMetaDataKeyedBy", {12345, "x", 81, "x", 81, 5, 7}, IME_NULLHANDLE, {{1, ""}, {3, ""}, {6, 0}}},
      {"QXGetMetaDataProperty", {3, 31, 999, "x", 128, 5, 5, 5, 5, 5, 5, 5, 5}, IME_DEFNOSUCHATTR,
       {{3, ""}, {5, 0}, {12, 0}}},
      {"QXGetMetaDataProperty2",
       {3, 31, 2, "", 32768, "", 32768, "", 32768, "", 32768, "", 32768, "", 32768, 0, 0, 0, 0, 0, 0, 0, 0},
       0, {{3, "Text"}, {21, "#"}}},
      {"QXGetAttributeProperties", {3, 30, "Description", "", 200}, 0},
      {"QXGetAttributeProperties", {3, 30, "Nope", "x", 200}, IME_DEFNOSUCHATTR, {{3, ""}}},
      {"QXGetMetaDataSymbolsList", {1, 0}, 0, {{1, "#"}}, {{1, "@symbols"}}},
      {"QXGetMetaDataNextSymbol", {"@symbols", 0, "", 256, 0}, 0, {{1, 20}, {2, "#"}, {4, "#"}}},
      {"QXGetMetaDataNextSymbol", {4242, 5, "x", 256, 5}, IME_NULLHANDLE, {{1, 0}, {2, ""}, {4, 0}}},
      {"QXGetMetaDataSymbolDefinitionType", {40, 0}, 0, {{1, 30}}},
      {"QXGetMetaDataMaxPages", {3, 30, 0}, 0, {{2, 2}}},
      {"QXGetMetaDataMaxGroups", {3, 30, 5}, 0},
      {"QXGetMetaDataPage", {3, 30, 1, "", 255, "", 255, "", 255, "", 32768, 0, 0, 0, 0, 0, 0, 0, 0}, 0,
       {{3, "General"}, {5, "General"}}},
      {"QXGetMetaDataPage", {3, 30, 9, "x", 255, "x", 255, "x", 255, "x", 32768, 5, 5, 5, 5, 5, 5, 5, 5},
       IME_UNKNOWNOBJECT, {{3, ""}, {11, 0}}},
      {"QXGetMetaDataPageTestString", {4242, 5, "x", 255}, IME_NULLHANDLE, {{1, 0}, {2, ""}}},
      {"QXGetMetaDataGroup", {3, 30, 99, "x", 255, "x", 255, 5, 5, 5, 5, 5}, IME_UNKNOWNOBJECT, {{3, ""}, {7, 0}}},
      {"QXGetChaptersNewOrderValue", {3, 30, "x", 200}, 0},
      {"QXGetImageFileNames", {1, 1, "", 500, "", 500}, 0, {{4, "bpmn.svg"}}},
      {"QXGetMetaItemInformation", {1, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {{4, 160}, {5, 110}}},
      {"QXGetMetaItemInformation2", {1, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0,
       {{4, 160}, {5, 110}}},
      {"QXGetMetaItemInformation", {1, 9999, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, IME_UNKNOWNOBJECT, {{4, 0}}},
  };
}

// A chain of rows: Readme.txt is exported to disk, imported again from that file as
// Copies\Readme.txt, measured, and deleted. The import needs the export before it, and the second
// delete and the last QXFileTime need the first delete to have worked.
QList<Case> fileCases() {
  // Names in the encyclopedia are compared ignoring case, so "readme.TXT" in "notes" is the same
  // file as Notes\Readme.txt. A target that climbs out with ".." is refused with IME_BADPARAMETER.
  // QXFilexClose reports twice: the result code is repeated in output 1, 0 for the first close and
  // IME_NULLHANDLE for the second.
  return {
      {"QXFilexExists", {"Notes\\Readme.txt", "", 0}, 0, {{2, 1}}},
      {"QXFilexExists", {"readme.TXT", "notes", 0}, 0, {{2, 1}}},
      {"QXFilexExists", {"nope.txt", "", 1}, 0, {{2, 0}}},
      {"QXFileExport", {"Notes\\Readme.txt", "@file:readme.txt"}, 0},
      {"QXFileExport", {"Nope.txt", "@file:nope.txt"}, IME_FILENOTFOUND},
      {"QXFileImport", {"@file:readme.txt", "Copies\\Readme.txt"}, 0},
      {"QXFileImport", {"@file:missing.txt", "X.txt"}, IME_FILENOTFOUND},
      {"QXFileImport", {"@file:readme.txt", "..\\escape.txt"}, IME_BADPARAMETER},
      {"QXFileSize", {"Copies\\Readme.txt", 0}, 0, {{1, "#"}}},
      {"QXFileTime", {"Copies\\Readme.txt", 0}, 0, {{1, "#"}}},
      {"QXFileSize", {"Nope.txt", 5}, IME_FILENOTFOUND, {{1, 0}}},
      {"QXFileDelete", {"Copies\\Readme.txt"}, 0},
      {"QXFileDelete", {"Copies\\Readme.txt"}, IME_FILENOTFOUND},
      {"QXFileTime", {"Copies\\Readme.txt", 5}, IME_FILENOTFOUND, {{1, 0}}},
      {"QXFilexOpen", {"Notes\\Readme.txt", 0, 0}, 0, {{2, "#"}}, {{2, "@fh"}}},
      {"QXFilexOpen", {"Nope.txt", 0, 5}, IME_FILENOTFOUND, {{2, 0}}},
      {"QXFilexClose", {"@fh", 9}, 0, {{1, 0}}},
      {"QXFilexClose", {"@fh", 0}, IME_NULLHANDLE, {{1, IME_NULLHANDLE}}},
      {"QXGetDGXFileCount", {5}, 0, {{0, 1}}},  // the sample drawing's
  };
}

// The command rows need the menus built first, which the test does before it runs this table. The
// rows at the end build a small hierarchy in order: Product becomes Customer's first child, and
// Invoice is then placed after Product, which fails unless Product is already there.
QList<Case> menuCases() {
  // QXSetIMFMode does not replace the mode: 0x20000 takes the duplicate check out of the default,
  // and 0x2000000 then takes out the repository refresh as well, so the third reading lacks both.
  // The value 3 is refused. QXIsMenuSelectable takes a command as "QXIDM_1" or as a plain "310"
  // and agrees with QXGetMenuCommandState for both. The delete row with class 1 is refused before
  // the user is asked anything.
  return {
      {"QXGetMenuCommandState", {310, 9}, 0, {{1, 0}}},  // redraw needs a diagram
      {"QXGetMenuCommandState", {1, 0}, 0, {{1, 1}}},
      {"QXGetMenuCommandState", {4242, 9}, IME_INVALIDVALUE, {{1, 0}}},
      {"QXExecuteMenuCommand", {1}, 0},
      {"QXExecuteMenuCommand", {310}, IME_NOPERMISSION},
      {"QXExecuteMenuCommand", {4242}, IME_INVALIDVALUE},
      {"QXUpdateEditDialogsMenuItems", {}, 0},
      {"QXIsMenuSelectable", {"QXIDM_1", 0}, 0, {{1, 1}}},
      {"QXIsMenuSelectable", {"310", 1}, 0, {{1, 0}}},
      {"QXIsMacroExecutable", {"AnyMacro", 0}, 0, {{1, 1}}},
      {"QXGetFrameWindow", {7}, IME_NULLHANDLE, {{0, 0}}},
      {"QXIMFCheck", {}, 0},
      {"QXShowWindowFrame", {99}, IME_INVALIDVALUE},
      {"QXShowWindowFrame", {1}, IME_NULLHANDLE},
      {"QXGetWindowStatusFrame", {5}, IME_NULLHANDLE},
      {"QXSetFocusFrame", {}, IME_NULLHANDLE},
      {"QXGetIMFMode", {0}, 0, {{0, kDefaultImfMode}}},
      {"QXSetIMFMode", {0x20000}, 0},
      {"QXGetIMFMode", {0}, 0, {{0, kDefaultImfMode & ~kModeDuplicateCheck}}},
      {"QXSetIMFMode", {0x2000000}, 0},
      {"QXGetIMFMode", {0}, 0, {{0, kDefaultImfMode & ~kModeDuplicateCheck & ~kModeRepositoryRefresh}}},
      {"QXSetIMFMode", {3}, IME_INVALIDVALUE},
      {"QXSetIMFCachingNumber", {5}, 0},
      {"QXDisableUndo", {0, 0}, 0, {{0, 1}, {1, 1}}},
      {"QXDisableUndo", {5, 5}, 0, {{0, 0}, {1, 0}}},
      {"QXRestoreUndoFileSetting", {1, 1}, 0},
      {"QXReAssertWaitCursorIfNeeded", {}, 0},
      {"QXViewSetCursorWait", {"browser.cpp", 10}, 0},
      {"QXViewResetCursorWait", {"browser.cpp", 12}, 0},
      {"QXViewResetCursorWait", {"browser.cpp", 12}, 0},  // unmatched: harmless
      {"QXViewBrowserDeleteObject", {1, 30, "@id:Invoice", "Invoice", 5}, IME_BADOBJECTCLASS, {{4, 0}}},
      {"QXViewBrowserDeleteObject", {3, 14, "@id:Order Form", "Order Form", 5}, 0, {{4, 0}}},
      {"QXSetXMLImportState", {kTrue}, 0},
      {"QXMakeAsFirstChild", {"@L:Customer", "@id:Product", "@id:Customer"}, 0},
      {"QXMakeAsChildAfter", {"@L:Customer", "@id:Invoice", "@id:Customer", "@id:Product"}, 0},
      {"QXArrangeHierarchies", {"@L:Customer"}, 0},
  };
}

// The language rows expect 0, so they hold only while the engine's language switches are off; the
// test turns the Korean one on after this table has run.
QList<Case> productCases() {
  // Texts are cut at the maximum without an error, so a maximum of 4 leaves the first four
  // characters of the caption. A font or style number outside the range is refused, and its
  // outputs are emptied.
  return {
      {"QXGetQXFileName", {"", 500}, 0, {{0, "#"}}},
      {"QXGetQXVersion", {"", 20}, 0, {{0, QStringLiteral(QX_VERSION)}}},
      {"QXGetMainQXHelpFile", {"x", 255}, IME_FILENOTFOUND, {{0, ""}}},
      {"QXGetQXFont", {5, "", 200, 0}, 0, {{1, "#"}, {3, 8}}},
      {"QXGetQXFont", {9, "x", 200, 1}, IME_INVALIDVALUE, {{1, ""}, {3, 0}}},
      {"QXGetWordStyleName", {2, "", 40}, 0, {{1, "Heading 1"}}},
      {"QXGetWordStyleName", {7, "x", 40}, IME_INVALIDVALUE, {{1, ""}}},
      {"QXGetProductIniFileName", {"x", 260}, 0, {{0, ""}}},
      {"QXGetProductIniSectionName", {"", 80}, 0, {{0, "Modelhall"}}},
      {"QXGetProductCaption", {"", 4}, 0, {{0, "Mode"}}},
      {"QXIsJapaneseVersion", {5}, 0, {{0, 0}}},
      {"QXGetQXMethodActive", {"Any Method", 5}, 0, {{1, 0}}},
      {"QXIsKoreanVersion", {5}, 0, {{0, 0}}},
      {"QXIsOldChineseVersion", {5}, 0, {{0, 0}}},
      {"QXIsNewChineseVersion", {5}, 0, {{0, 0}}},
      {"QXIsDoubleByteVersion", {5}, 0, {{0, 0}}},
      {"QXWriteAnyLog", {"@file:any.log", "hello"}, 0},
      {"QXWriteAnyLog", {"", "hello"}, IME_INVALIDOUTPUTFILE},
  };
}

// A word or string can be read only after it was poked at the same pair of numbers: (7, 1) is
// refused before the poke, and (3, 5) is refused although (3, 4) was written. The pair (0, 100) is
// different, since it mirrors the toolbox and can be read at once.
QList<Case> peekPokeCases() {
  // The word keeps the low 16 bits: 70000 - 65536 = 4464. The poke itself still answers 0, so the
  // loss shows only when the value is read back.
  return {
      {"QXPeekWord", {7, 1, 5}, IME_INVALIDVALUE, {{2, 0}}},
      {"QXPokeWord", {7, 1, 70000}, 0},
      {"QXPeekWord", {7, 1, 0}, 0, {{2, 4464}}},  // a 16-bit value
      {"QXPeekDWord", {0, 100, 9}, 0, {{2, 1}}},   // the toolbox is shown at first
      {"QXPokeDWord", {0, 100, 0}, 0},
      {"QXPeekDWord", {0, 100, 9}, 0, {{2, 0}}},
      {"QXPeekDWord", {8, 8, 9}, IME_INVALIDVALUE, {{2, 0}}},
      {"QXPokeString", {3, 4, "text"}, 0},
      {"QXPeekString", {3, 4, "", 2}, 0, {{2, "te"}}},
      {"QXPeekString", {3, 5, "x", 2}, IME_INVALIDVALUE, {{2, ""}}},
  };
}

// With nothing selected, the two selection members return kNoSymbolHandle as their result, so here
// the third field of a row is a handle and not a result code.
QList<Case> designCases() {
  return {
      {"QXGetMetaItemInformation3",
       {1, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "x", "x", "x"}, 0, {{4, 160}, {5, 110}}},
      {"QXGetMetaItemInformation4", {2, 40, 0, 13, "", 2}, 0, {{4, "T"}}},
      {"QXGetMetaItemInformation4", {2, 40, 0, 99, "x", 2}, IME_INVALIDVALUE, {{4, ""}}},
      {"QXGetLastSelected", {}, kNoSymbolHandle},
      {"QXGetPrevSelected", {1}, kNoSymbolHandle},
      {"QXGetSelectedType", {1}, 0},
  };
}

// Two blocks, each a name in triple brackets followed by its value, with CR LF after every line.
// The second value has two lines, which shows that a value runs on to the next bracketed name or
// to the end of the buffer and must come through unchanged when the other block is replaced.
const QString kMemo = QStringLiteral("[[[Owner]]]\r\nSales\r\n[[[Note]]]\r\ntwo\r\nlines\r\n");

// Unlike most tables, some failing rows here expect the output to stay as the caller left it,
// marked "keep": a memo buffer that does not fit or has no name, and an environment variable read
// from a destroyed environment. Handles saved as "@walk" and "@env" tie the rows together from
// start to close.
QList<Case> procedureCases() {
  // A maximum of 10 cannot hold even the first header line, which is 13 characters with its CR LF.
  // Text cut by QXExpandDefinition and the item walk answers IME_FIELDTOOSHORT along with the
  // shortened text, where QXGetAttribute answers 0. Walk positions start at 1: Description is 1,
  // Attributes 2, Expected Rows 4. A close sets the caller's variable to 0, but only in that row's
  // own argument list; the saved "@walk" keeps the old number, so the second close really presents
  // a closed handle.
  return {
      // Memo buffers: a block added, one replaced (the name compared ignoring case, its
      // first spelling kept), a buffer too small (left alone), no name.
      {"QXBuildMemoBuffer", {"", "Owner", "Sales", "x", 200}, 0, {{3, "[[[Owner]]]\r\nSales\r\n"}}},
      {"QXBuildMemoBuffer", {kMemo, "owner", "Finance", "", 200}, 0,
       {{3, "[[[Owner]]]\r\nFinance\r\n[[[Note]]]\r\ntwo\r\nlines\r\n"}}},
      {"QXBuildMemoBuffer", {kMemo, "Due", "", "", 200}, 0, {{3, kMemo + QStringLiteral("[[[Due]]]\r\n\r\n")}}},
      {"QXBuildMemoBuffer", {kMemo, "Owner", "Finance", "keep", 10}, IME_DEFSETATTROVERRUNSMEMO, {{3, "keep"}}},
      {"QXBuildMemoBuffer", {kMemo, " ", "x", "keep", 200}, IME_BADPARAMETER, {{3, "keep"}}},
      // Expansion of a property as text, cut at the caller's maximum.
      {"QXExpandDefinition", {"@H:Customer", "Description", "", 200}, 0, {{2, "A person or company that buys from us."}}},
      {"QXExpandDefinition", {"@H:Customer", "Description", "", 8}, IME_FIELDTOOSHORT, {{2, "A person"}}},
      {"QXExpandDefinition", {"@H:Customer", "No Such Property", "x", 200}, IME_DEFNOSUCHATTR},
      {"QXExpandDefinition", {0, "Description", "x", 200}, IME_DEFBADHANDLE},
      // Item walks: the definition's properties in order, the walk's own handle, its end.
      {"QXStartGetItemFromDefinition", {"@H:Customer", 0}, 0, {{1, "#"}}, {{1, "@walk"}}},
      {"QXDoGetItemFromDefinition", {"@walk", 1, 0, 0, 0, 0, 9, "x", 10, "", 80, "", 200}, 0,
       {{2, 1}, {3, "@id:Customer"}, {4, 30}, {5, 1}, {6, 0}, {7, ""}, {9, "Description"},
        {11, "A person or company that buys from us."}}},
      {"QXDoGetItemFromDefinition", {"@walk", 4, 0, 0, 0, 0, 0, "", 10, "", 80, "", 200}, 0,
       {{5, 4}, {9, "Expected Rows"}, {11, "25000"}}},
      {"QXDoGetItemFromDefinition", {"@walk", 2, 0, 0, 0, 0, 0, "", 10, "", 4, "", 200}, IME_FIELDTOOSHORT,
       {{9, "Attr"}}},
      {"QXDoGetItemFromDefinition", {"@walk", 99, 0, 0, 0, 0, 0, "", 10, "", 80, "", 200}, IME_DEFNOSUCHATTR},
      {"QXGetItemFromDefinition", {"@H:Customer", 2, 0, 0, 0, 0, 0, "", 10, "", 80, "", 200}, 0,
       {{2, 1}, {9, "Attributes"}, {11, "Customer.Number, Customer.Name, Customer.Credit Limit"}}},
      {"QXGetItemFromDefinition", {0, 1, 0, 0, 0, 0, 0, "", 10, "", 80, "", 200}, IME_DEFBADHANDLE},
      {"QXCloseGetItemFromDefinition", {"@walk"}, 0, {{0, 0}}},
      {"QXCloseGetItemFromDefinition", {"@walk"}, IME_NULLHANDLE},
      {"QXDoGetItemFromDefinition", {"@walk", 1, 0, 0, 0, 0, 0, "", 10, "", 80, "", 200}, IME_NULLHANDLE},
      {"QXStartGetItemFromDefinition", {0, 5}, IME_DEFBADHANDLE, {{1, 0}}},
      // GUID forms and compression (their effects: ImfProceduresTest).
      {"QXConvertASGUID", {}, 0},
      {"QXCompressOneFile", {"@missing", "@file:packed.z"}, IME_FILENOTFOUND},
      {"QXDecompressOneFile", {"@file:none.z", "@file:out.bin"}, IME_FILENOTFOUND},
      {"QXLoadCSVFormat", {"@missing", 3, 30, 0, false, false}, IME_FILENOTFOUND},
      // No catalogue on the machine: no catalogue object (ImfProceduresTest and the Dizuv tests
      // read one).
      {"QXGetZWEnterpriseManagerReferenceAsLong", {"Server=db1", "cat", 5}, 0, {{2, 0}}},
      {"QXGetZWEnterpriseManagerReference", {"Server=db1", "cat", QVariant()}, 0},
      // Generator environments, generated files and the save file (their effects:
      // GeneratorMembersTest).
      {"QXQXGENRInvokeInitEnv", {0}, 0, {{0, "#"}}, {{0, "@env"}}},
      {"QXQXGENRInvokeSetEnv", {"@env", 2, "gen"}, 0},
      {"QXQXGENRInvokeGetEnv", {"@env", 2, "", 80}, 0, {{2, "gen"}}},
      {"QXQXGENRInvokeSetParmValueInSection", {"@env", "Output", "Folder", "gen"}, 0},
      {"QXQXGENRInvokebFindSGCurrGen", {"@env", 5}, 0, {{1, 0}}},
      {"QXQXGENRInvokeDestroyEnv", {"@env"}, 0, {{0, 0}}},
      {"QXQXGENRInvokeGetEnv", {"@env", 2, "keep", 80}, IME_NULLHANDLE, {{2, "keep"}}},
      {"QXGenerateMenusToFile", {"File", "menus.rc", 0}, 0},
      {"QXGenerateMenusToFile", {"File", "@ency", 0}, IME_INVALIDOUTPUTFILE},
      {"QXGenerateDialogsToFile", {"NoSuchType", "dialogs.rc", 0}, IME_UNKNOWNOBJECT},
      {"QXGenerateDiagramMacros", {0, "macro.bas"}, IME_DIAGBADHANDLE},
      {"QXGetSaveFile", {"", 1024}, 0, {{0, "@ency"}}},
      // The same for a repository's connection (EnterpriseCatalogueTest reads one).
      {"QXGetEnterpriseManagerReferenceAsLong", {"Server=db1", 5}, 0, {{1, 0}}},
      {"QXGetEnterpriseManagerReference", {"Server=db1", "kept"}, 0, {{1, "kept"}}},
      {"QXGetEnterpriseManagerReferenceExAsLong", {"Server=db1", 1, 5}, 0, {{2, 0}}},
      {"QXGetEnterpriseManagerReferenceEx", {"Server=db1", true, "kept"}, 0, {{2, "kept"}}},
      // A synchronisation's questions of a diagram that is not there (SymbolConnectionsTest
      // asks the sample's).
      {"QXGetddIdListForDBSync", {"No Such Diagram", 1, 30, 0, 0, "stale", 100}, IME_DIAGFINDFAILED, {{5, ""}}},
      {"QXTestIfSymbolExistsForDBSync", {"No Such Diagram", 1, 2, "x", "", ""}, IME_DIAGFINDFAILED},
  };
}


// Functions and not finished lists, so a table is built each time it is asked for. This list
// serves only the coverage test and runs nothing: a new table needs an entry here and also a
// TEST_F that passes it to run().
const QList<QList<Case> (*)()> kTables = {encyclopediaCases, lockCases,  definitionCases, propertyCases,
                                          relationCases,     listCases,  metadataCases,   fileCases,
                                          menuCases,         productCases, peekPokeCases, designCases,
                                          procedureCases};

}  // namespace

// Every built member has a case (and so was driven through the by-name table). The members
// of diagrams, symbols, lines and what belongs to them are driven by ImfDiagramMembersTest.
TEST(ImfMembersTable, CoversEveryBuiltMember) {
  // These must match the text of MemberInfo::area exactly. A built member whose area is not in
  // this set needs a row in one of the tables above, so a new diagram area has to be added here or
  // be given cases in this file.
  const QSet<QString> diagramAreas{"diagrams", "dgx", "symbols", "lines", "colours", "symbolprops", "displaymodes", "images", "trees"};
  QSet<QString> covered;
  // Only the names are gathered; no call is made. The comparison below minds case although calls
  // by name do not, so a row has to spell its member as the member list does.
  for (auto table : kTables)
    for (const Case& c : table()) covered.insert(QString::fromLatin1(c.member));
  // Members that are not built are passed over, since another test checks their answer. A missing
  // row does not stop the loop, so one run names all the members that lack one.
  for (const MemberInfo& m : kImfMembers)
    if (m.state == MemberState::built && !diagramAreas.contains(QLatin1String(m.area)))
      EXPECT_TRUE(covered.contains(QLatin1String(m.name))) << m.name;
}

// Each TEST_F gets a new fixture, with its own copy of the sample and no saved placeholders. A
// table may therefore rename, delete or lock items without regard to the other tables, and cannot
// use a handle that another table saved.
TEST_F(EngineTest, EncyclopediaMembers) { run(encyclopediaCases()); }
TEST_F(EngineTest, LockMembers) { run(lockCases()); }
TEST_F(EngineTest, DefinitionMembers) {
  run(definitionCases());
  // The deletes and the new item reached the shell's browsers.
  EXPECT_TRUE(host.members().contains("AdjustForDeletedObject"));
  // SetUp clears the host's record after it has opened the encyclopedia, so the calls found here
  // were made while the table ran.
  EXPECT_TRUE(host.members().contains("AdjustForNewObject"));
  EXPECT_TRUE(host.members().contains("AdjustForRekeyedObject"));
}
TEST_F(EngineTest, PropertyMembers) { run(propertyCases()); }
TEST_F(EngineTest, RelationMembers) { run(relationCases()); }
TEST_F(EngineTest, ListMembers) {
  run(listCases());
  // The fixture's placeholder lookup works outside a table too; here it gives the path on disk
  // that the row with the ";" separator wrote to.
  QFile deps(resolve("@file:deps2.txt").toString());
  ASSERT_TRUE(deps.open(QIODevice::ReadOnly));
  // Each piece between separators has to be a bare id, because the list is searched for whole
  // strings and not for parts of them.
  const QStringList ids = QString::fromUtf8(deps.readAll()).split(';');
  // The diagram's symbols and the definitions they depict.
  EXPECT_TRUE(ids.contains(resolve("@id:Customer").toString()));
  EXPECT_TRUE(ids.contains(resolve("@sym:Customer").toString()));
}
TEST_F(EngineTest, MetadataMembers) { run(metadataCases()); }
TEST_F(EngineTest, FileMembers) {
  run(fileCases());
  // The table deletes only the copy inside the encyclopedia, so the exported file is still on disk
  // after the run and can be read for its content.
  QFile exported(resolve("@file:readme.txt").toString());
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  EXPECT_TRUE(exported.readAll().startsWith("This sample encyclopedia"));
}
// The delete row has two sides: its codes are checked in the table, and the question put to the
// user is checked here. The presenter stands in for the message box, so the test does not wait for
// a person.
TEST_F(EngineTest, MenuMembers) {
  EngineMenus::instance().build();
  // The views browser's delete of a definition that a symbol shows asks the user first; the
  // answer here is Yes.
  QStringList asked;
  // The function holds a reference to the local list, so it must not stay installed after this
  // test ends.
  qx::win::MessageBoxService::setPresenter([&asked](const qx::win::MessageBoxRequest& r) {
    asked << r.text;
    return qx::win::vbYes;
  });
  run(menuCases());
  // Taken out again before any ASSERT can leave the test early. The cases report failures without
  // stopping, so this line is reached even when a row fails.
  qx::win::MessageBoxService::setPresenter({});
  // Exactly one question: the refused delete of class 1 must not ask. The ASSERT also protects the
  // access to the first element below.
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains("Order Form")) << asked[0].toStdString();
}
TEST_F(EngineTest, ProductMembers) {
  run(productCases());
  // Set only after the table, whose row for this member expects 0. The second run then shows that
  // the member reads the switch at the time of the call.
  EngineState::instance().switches().korean = true;
  run({{"QXIsKoreanVersion", {0}, 0, {{0, 1}}}});
}
TEST_F(EngineTest, PeekPokeMembers) {
  run(peekPokeCases());
  // Stops here when nothing was recorded, because last() on an empty list is not allowed.
  ASSERT_FALSE(host.calls().isEmpty());
  // Poking 0 at (0, 100) hides the toolbox through the shell host with the argument false. This
  // has to be the last host call, so a row added after that poke must not reach the host.
  EXPECT_EQ(host.calls().last().member, "ShowToolbox");
  EXPECT_EQ(host.calls().last().arguments, QVariantList{false});
}
TEST_F(EngineTest, QxDesignMembers) { run(designCases()); }
TEST_F(EngineTest, ProcedureMembers) { run(procedureCases()); }

// Without an encyclopedia the members that need one answer its code and write their outputs.
TEST_F(EngineTest, MembersWithoutAnEncyclopedia) {
  // SetUp has already logged in and opened the sample, so the state to be tested is made by
  // closing it again.
  EngineState::instance().closeEncyclopedia();
  // These rows use plain numbers and texts only. Placeholders such as "@id:" or "@sym:" read the
  // open encyclopedia's store, and there is none now. The codes differ by member: the path getter
  // answers IME_GETPATHINVALID, the lock IME_ENCYLOCKFAILED, the definition list 25, and
  // QXOpenLockDefinition hands back -1 and not 0.
  run({
      {"QXGetEncyclopediaPath", {"x", 257}, IME_GETPATHINVALID, {{0, ""}}},
      {"QXGetEncyclopediaDisplayName", {"x", 256}, IME_ENCYOPENFAILED, {{0, ""}}},
      {"QXFindDefinition", {0, "", 0, 9}, IME_ENCYOPENFAILED, {{3, 0}}},
      {"QXOpenLockDefinition", {1, 12, 9}, IME_ENCYOPENFAILED, {{2, -1}}},
      {"QXOpenDefinitionList", {"", 3, 30, 0, 1, 1, "x", 200, 9, 9}, 25, {{8, 0}, {9, 0}}},
      {"QXFilexExists", {"a", "", 5}, IME_ENCYOPENFAILED, {{2, 0}}},
      {"QXOpenLockEncyclopedia", {}, IME_ENCYLOCKFAILED},
      {"QXIMFCheck", {}, IME_ENCYOPENFAILED},
      // Metadata answers from the default metamodel meanwhile.
      {"QXGetTypeId2", {3, "Entity", 0, 0}, 0, {{3, 30}}},
  });
}

// A definition's hierarchy kept by the members: children placed first and after a sibling,
// a child moved under another (nested) parent, the refusals, and the order put right after a
// child was deleted.
TEST_F(EngineTest, DefinitionHierarchies) {
  // Reads the tree straight from the store, so the members are not checked by their own answers.
  // Relation 43 leads from a parent to its first child and 45 from a child to the next one; a
  // missing relation gives the id 0, which ends the walk.
  const auto children = [&](const QString& parent) {
    QStringList names;
    qint32 at = store().related(43, idOf(kDefinitionClass, parent)).value(0);
    // The limit of 10 names ends the loop even if the sibling links ran in a circle. The expected
    // lists are shorter, so such a circle would show up as a wrong list and not as a test that
    // hangs.
    while (at && names.size() < 10) {
      Item item;
      store().read(at, &item);
      names << item.name;
      at = store().related(45, at).value(0);
    }
    return names;
  };
  // The hierarchy is changed through one locked handle of its root, saved as "@root" and used
  // until the end of the test. The empty braces are the unchecked outputs, needed to reach the
  // field after them that saves the handle.
  run({
      {"QXOpenLockDefinition", {1, "@id:Customer", 0}, 0, {}, {{2, "@root"}}},
      {"QXMakeAsFirstChild", {"@root", "@id:Product", "@id:Customer"}, 0},
      {"QXMakeAsFirstChild", {"@root", "@id:Invoice", "@id:Customer"}, 0},
      {"QXMakeAsChildAfter", {"@root", "@id:Order", "@id:Customer", "@id:Invoice"}, 0},
  });
  // Product is placed first, then Invoice first, which pushes Product back, then Order after
  // Invoice: Invoice, Order, Product.
  EXPECT_EQ(children("Customer"), (QStringList{"Invoice", "Order", "Product"}));
  // A child has one parent, so placing Product under Order must also take it out of Customer's
  // list. The two checks that follow look at both sides of the move.
  run({{"QXMakeAsFirstChild", {"@root", "@id:Product", "@id:Order"}, 0}});
  EXPECT_EQ(children("Customer"), (QStringList{"Invoice", "Order"}));
  EXPECT_EQ(children("Order"), (QStringList{"Product"}));
  // The relation walk of the members reads the same tree.
  run({{"QXFindRelatedId", {0, 41, "@id:Order", 0}, 0, {{3, "@id:Product"}}},
       {"QXFindRelatedId", {0, 40, "@id:Product", 0}, 0, {{3, "@id:Order"}}}});

  // What is refused: a diagram as parent or as child, the root as a child, a parent placed under
  // its own child, a sibling that belongs to another parent (Product is under Order now) or is 0,
  // a root handle that is read-only or unknown, and a definition without children as a hierarchy.
  run({
      {"QXMakeAsFirstChild", {"@root", "@id:Invoice", "@dgm:Order to Cash"}, IME_NOTAPARENT},
      {"QXMakeAsFirstChild", {"@root", "@dgm:Order to Cash", "@id:Customer"}, IME_NOTACHILD},
      {"QXMakeAsFirstChild", {"@root", "@id:Customer", "@id:Order"}, IME_NOTACHILD},   // the root itself
      {"QXMakeAsFirstChild", {"@root", "@id:Order", "@id:Product"}, IME_NOTACHILD},    // below itself
      {"QXMakeAsChildAfter", {"@root", "@id:Invoice", "@id:Customer", "@id:Product"}, IME_NOTACHILD},
      {"QXMakeAsChildAfter", {"@root", "@id:Invoice", "@id:Customer", 0}, IME_NOTACHILD},
      {"QXMakeAsFirstChild", {"@H:Customer", "@id:Invoice", "@id:Customer"}, IME_NOPERMISSION},
      {"QXMakeAsFirstChild", {12345, "@id:Invoice", "@id:Customer"}, IME_DEFBADHANDLE},
      {"QXArrangeHierarchies", {"@L:Invoice"}, IME_NOTAHIERARCHY},
  });
  // The same two lists as before the refusals: a refused move must leave no half-changed links
  // behind.
  EXPECT_EQ(children("Customer"), (QStringList{"Invoice", "Order"}));
  EXPECT_EQ(children("Order"), (QStringList{"Product"}));

  // A child deleted: the hierarchy is linked again without it.
  const qint32 invoice = idOf(kDefinitionClass, "Invoice");
  // Removed through the store and not through a member, so the hierarchy is not mended on the way.
  // Invoice was the first child, so Customer's link to its first child has to be led to Order by
  // the next call.
  ASSERT_TRUE(store().removeItem(invoice));
  run({{"QXArrangeHierarchies", {"@root"}, 0}});
  EXPECT_EQ(children("Customer"), (QStringList{"Order"}));
  // The nested level is checked as well, since relinking the children of the root must not lose
  // what hangs below them.
  EXPECT_EQ(children("Order"), (QStringList{"Product"}));
}

// The self-check finds a metamodel copy that no longer reads, and a store that breaks its own
// constraints.
TEST_F(EngineTest, SelfCheckFindsDamage) {
  // The encyclopedia's own connection, so the SQL below damages the data that the self-check will
  // read, without going through the engine's members.
  EncyConnection& c = EngineState::instance().encyclopedia()->connection();
  // Kept so that the first damage can be undone. Without that, the second IME_ERROR could still
  // come from the metamodel and would say nothing about the constraint.
  const QVariant kept = c.value(QStringLiteral("SELECT Xml FROM MetaModel WHERE Id = 1"));
  // The text breaks off inside a tag, so it cannot be parsed as XML.
  ASSERT_TRUE(c.exec(QStringLiteral("UPDATE MetaModel SET Xml = ? WHERE Id = 1"), {QStringLiteral("<MetaModel><Class")}));
  run({{"QXIMFCheck", {}, IME_ERROR}});
  ASSERT_TRUE(c.exec(QStringLiteral("UPDATE MetaModel SET Xml = ? WHERE Id = 1"), {kept.toString()}));
  // The 0 here proves that the repair worked and that the check does not hold on to its earlier
  // finding.
  run({{"QXIMFCheck", {}, 0}});
  // A row that breaks its table's constraint: SQLite's own check of the file reports it.
  ASSERT_TRUE(c.exec(QStringLiteral("CREATE TABLE Probe (A INTEGER CHECK (A > 0))")));
  // SQLite would refuse the insert of -1, since -1 > 0 is false. Enforcement is lifted for this
  // one statement and put back right after it.
  ASSERT_TRUE(c.run(QStringLiteral("PRAGMA ignore_check_constraints = ON")));
  ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO Probe VALUES (-1)")));
  ASSERT_TRUE(c.run(QStringLiteral("PRAGMA ignore_check_constraints = OFF")));
  run({{"QXIMFCheck", {}, IME_ERROR}});
}

// A call that fault injection fails answers the injected code; a failed lock-open still
// hands back a negative handle, and the journal shows the calls.
TEST_F(EngineTest, FaultInjectionAndJournal) {
  // Switched on after SetUp, whose own QXSetEncyclopediaPath call would otherwise be the first
  // entry and shift the list compared below.
  EngineState::instance().journal().setEnabled(true);
  // The name is given in lower case although the rows call QXOpenLockDefinition, so the match must
  // ignore case. The order is used up by one call, which is why the same row succeeds the second
  // time.
  FaultInjector::instance().failCall("qxopenlockdefinition", IME_DEFOPENFAILED);
  run({
      {"QXOpenLockDefinition", {1, "@id:Customer", 5}, IME_DEFOPENFAILED, {{2, -1}}},
      {"QXOpenLockDefinition", {1, "@id:Customer", 5}, 0, {{2, "#"}}},  // failed once only
      {"QXGetAttributeEditStructure", {3, 30, "Name", 0}, IME_NOTAVAILABLE, {{3, 0}}},
  });
  const QStringList calls = EngineState::instance().journal().calls();
  // Compared as a whole, so a call too many would fail too. Looking up "@id:Customer" adds no
  // entry, as it asks the store directly and not a member.
  EXPECT_EQ(calls, QStringList({"QXOpenLockDefinition", "QXOpenLockDefinition", "QXGetAttributeEditStructure"}));
  // A call that was made to fail is still entered, with the injected code as its result, and so is
  // the member that answers "not available".
  EXPECT_EQ(EngineState::instance().journal().entries()[0].result, IME_DEFOPENFAILED);
  EXPECT_EQ(*EngineState::instance().journal().lastResult("QXGetAttributeEditStructure"), IME_NOTAVAILABLE);
}

// A list opened with locks while another session holds one item: 222, and that entry 61.
TEST_F(EngineTest, DefinitionListWithAnItemLockedElsewhere) {
  // The other session is opened directly on the same file under another audit id, beside the one
  // the fixture holds. Its name matters: output 6 of the list call has to mention OTHER as the
  // holder of the lock.
  OpenOptions other;
  other.auditId = QStringLiteral("OTHER");
  Error err;
  // Kept in a variable of the test, so the second session stays open while the list is opened and
  // read below.
  auto second = Encyclopedia::open(ency, other, &err);
  ASSERT_TRUE(second) << err.message.toStdString();
  // Customer.Name is the second of the three items that "Customer.*" matches, after
  // Customer.Number, so its entry in the list is index 1.
  const qint32 number = idOf(kDefinitionClass, QStringLiteral("Customer.Name"));
  ASSERT_TRUE(second->store().lock(number, &err)) << err.message.toStdString();
  // One locked item does not spoil the list: the count is still 3, the list handle is usable and
  // has to be closed, and entry 0 gives a normal handle. Only entry 1 reports IME_DEFOPENFAILED,
  // with its id filled in and -1 for the handle.
  run({
      {"QXOpenDefinitionList", {"Customer.*", 3, 31, 1, 1, 1, "", 200, 0, 0}, IME_UNABLETOLOCKALLITEMS,
       {{6, "~OTHER"}, {8, 3}}, {{9, "@list"}}},
      {"QXExtractDefinitionListItem", {"@list", 0, 0, 0}, 0, {{3, "#"}}},
      {"QXExtractDefinitionListItem", {"@list", 1, 0, 0}, IME_DEFOPENFAILED, {{2, number}, {3, -1}}},
      {"QXCloseDefinitionList", {"@list"}, 0},
  });
}

// The sweep: every member, built or not, called by name with neutral arguments, with and
// without an encyclopedia, answers a code and raises nothing.
TEST_F(EngineTest, EveryMemberAnswersNeutralArguments) {
  // Both passes use the same fixture, so a member runs on whatever the members before it left
  // behind. The first pass has the encyclopedia open, the second closes it before its first call;
  // the order cannot be turned round without opening it again.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) EngineState::instance().closeEncyclopedia();
    for (const MemberInfo& m : kImfMembers) {
      // Members that end the session or rename the encyclopedia's items are left to their tables.
      const QString name = QLatin1String(m.name);
      // The prefix covers the members that open an encyclopedia by path, by display name and by
      // connection string. In the second pass they could also bring back the encyclopedia that was
      // closed on purpose.
      if (name.startsWith(QLatin1String("QXSetEncyclopedia")) || name == QLatin1String("QXViewBrowserDeleteObject"))
        continue;
      QVariantList args;
      // Builds one value for each entry of the member's parameter text, so the number of arguments
      // fits the member. The endings are read as in the member table's test, with neutral values:
      // an empty text, an empty variant, or 0, which also serves for flags.
      for (QString p : QString::fromLatin1(m.parameters).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Blanks after the commas and a default value after "=" are cut off first; otherwise the
        // ending that tells the kind of the parameter would not stand at the end of the text.
        p = p.trimmed().section(QLatin1Char('='), 0, 0);
        if (p.endsWith(QLatin1Char('$')) || p.endsWith(QLatin1String("$&")))
          args << QString();
        else if (p.endsWith(QLatin1Char('?')) || p.endsWith(QLatin1String("@&")))
          args << QVariant();
        else
          args << 0;
      }
      // Only the absence of an exception is checked, not the code, because zeros and empty texts
      // are valid input for some members and errors for others. A member that raises is named, and
      // the sweep goes on.
      EXPECT_NO_THROW(qx::com::call(imf, name, args)) << m.name;
    }
  }
}
