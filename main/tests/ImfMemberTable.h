#pragma once
// One table of calls of the procedural interface (IQXImf, which Application.Interface("IQXIMF")
// hands out) on a copy of the sample, for callers outside the program's own code: a macro run by
// the program's macro host (the table made into a module of the macro language) and a client in
// another process over the session bus (which calls it by name). Both walk the same cases in
// order and check the same answers.
//
// Arguments: "@dir/<name>" is a file in the run's folder (the files below are put there first);
// "@<name>" is an output an earlier case saved; an invalid QVariant is an Empty variable (a
// Variant the caller declared and never set). Expected outputs compare as text: "#" any text
// other than "" and "0", "~text" a text that contains it, "@<name>" the saved output;
// "<object>" is an object that is not Nothing; "<object>.Path(a;1).Name=text" one whose members,
// read along the path (arguments a text and a number), answer the text.
#include "platform/com/Object.h"
#include "platform/engine/ImfCodes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace qx::main::test {

struct ImfMemberCase {
  const char* member;
  QVariantList args;
  qint32 result;
  QList<QPair<int, QVariant>> out = {};
  QList<QPair<int, QString>> save = {};
};

inline const QString kImfTableMemo = QStringLiteral("[[[Owner]]]\r\nSales\r\n[[[Note]]]\r\ntwo\r\nlines\r\n");
inline const QString kImfTableCustomer = QStringLiteral("A person or company that buys from us.");

inline const QString kImfTableObject = QStringLiteral("<object>");

// The enterprise-manager catalogue of the machine the table runs on.
inline const QByteArray kImfTableCatalogue =
    "<EnterpriseCatalogue><Server name=\"db1\" kind=\"1\" auditId=\"SAMPLE\">"
    "<Login catalogUser=\"admin\" auditId=\"ADMIN\"/>"
    "<Encyclopedia name=\"Sales\" connection=\"Provider=SQLite;Server=db1;Database=sales\"/>"
    "</Server></EnterpriseCatalogue>\n";

// The files the table reads, written into the run's folder before it runs.
inline QList<QPair<QString, QByteArray>> imfMemberTableFiles() {
  QByteArray text;
  for (int i = 0; i < 400; ++i) text += "line " + QByteArray::number(i % 13) + " of a model export\n";
  return {
      {QStringLiteral("in.txt"), text},
      {QStringLiteral("entities.csv"),
       "Name,Description,Expected Rows\r\nShipper,\"Carries goods, \"\"fast\"\"\",300\r\nCarrier,Moves them,40\r\n"},
      {QStringLiteral("short.csv"), "Name,Description\r\nNewOne,fine\r\nNewTwo\r\n"},
      {QStringLiteral("extra.dgx"),
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Drawing version=\"1\">\n"
       "<Shape id=\"1\" kind=\"ellipse\" x=\"500\" y=\"40\" width=\"100\" height=\"60\">Courier</Shape>\n"
       "</Drawing>\n"},
  };
}

inline QList<ImfMemberCase> imfMemberTable() {
  using namespace qx::engine;
  const QVariantList walkArgs = {"@walk", 1, 0, 0, 0, 0, 9, "x", 10, "", 80, "", 200};
  const auto walk = [&](int element, int nameMax) {
    QVariantList a = walkArgs;
    a[1] = element;
    a[10] = nameMax;
    return a;
  };
  return {
      // Older members: who and where, a definition found, opened and read.
      {"QXGetCurrentAuditId", {"", 40}, 0, {{0, "SAMPLE"}}},
      {"QXGetEncyclopediaPath", {"", 260}, 0, {{0, "~Sample.qxe"}}},
      {"QXGetQXVersion", {"", 20}, 0, {{0, "#"}}},
      {"QXFindDefinition", {0, "Customer", 30, 0}, 0, {{3, "#"}}, {{3, "customer"}}},
      {"QXFindDefinition", {0, "Nobody Here", 30, 5}, IME_DEFFINDFAILED, {{3, 0}}},
      {"QXOpenDefinition", {"@customer", 0}, 0, {{1, "#"}}, {{1, "h"}}},
      {"QXGetDefinitionName", {"@h", "", 81}, 0, {{1, "Customer"}}},
      {"QXGetDefinitionName", {"@h", "", 4}, 0, {{1, "Cust"}}},
      {"QXGetDefinitionType", {"@h", 0}, 0, {{1, 30}}},
      {"QXGetAttribute", {"@h", "Description", "", 32768}, 0, {{2, kImfTableCustomer}}},
      {"QXScrubName", {"  a\tb   c ", "", 80}, 0, {{1, "a b c"}}},
      {"QXGetStringGUID", {"", 38}, 0, {{0, "~{"}}},
      // Outputs into Variants that were never set.
      {"QXGetDefinitionName", {"@h", QVariant(), 81}, 0, {{1, "Customer"}}},
      {"QXGetDefinitionType", {"@h", QVariant()}, 0, {{1, 30}}},
      // The machine's enterprise-manager catalogue, as an object and by its number.
      {"QXGetZWEnterpriseManagerReference", {"Server=db1", "admin", QVariant()}, 0,
       {{2, kImfTableObject}, {2, "<object>.Servers.FindServer(db1;1).AuditId=ADMIN"},
        {2, "<object>.Servers.Count=1"}}},
      {"QXGetZWEnterpriseManagerReferenceAsLong", {"Server=db1", "admin", 0}, 0, {{2, "#"}}},
      // A 16-bit result and 16-bit arguments.
      {"QXGetMetaItemInformation4", {2, 40, 0, 13, "", 2}, 0, {{4, "T"}}},
      {"QXGetMetaItemInformation4", {2, 40, 0, 99, "x", 2}, IME_INVALIDVALUE, {{4, ""}}},
      // Memo buffers: a block added, one replaced (its first spelling kept), a buffer too
      // small (the output left as it was), no name.
      {"QXBuildMemoBuffer", {"", "Owner", "Sales", "x", 200}, 0, {{3, "[[[Owner]]]\r\nSales\r\n"}}},
      {"QXBuildMemoBuffer", {kImfTableMemo, "owner", "Finance", "", 200}, 0,
       {{3, "[[[Owner]]]\r\nFinance\r\n[[[Note]]]\r\ntwo\r\nlines\r\n"}}},
      {"QXBuildMemoBuffer", {kImfTableMemo, "Owner", "Finance", "keep", 10}, IME_DEFSETATTROVERRUNSMEMO, {{3, "keep"}}},
      {"QXBuildMemoBuffer", {kImfTableMemo, " ", "x", "keep", 200}, IME_BADPARAMETER, {{3, "keep"}}},
      // Expansion of a property as text, cut at the caller's maximum.
      {"QXExpandDefinition", {"@h", "Description", "", 200}, 0, {{2, kImfTableCustomer}}},
      {"QXExpandDefinition", {"@h", "Description", "", 8}, IME_FIELDTOOSHORT, {{2, "A person"}}},
      {"QXExpandDefinition", {"@h", "No Such Property", "x", 200}, IME_DEFNOSUCHATTR},
      {"QXExpandDefinition", {0, "Description", "x", 200}, IME_DEFBADHANDLE},
      // The item walk: its own handle, the items in order, a name cut short, its end.
      {"QXStartGetItemFromDefinition", {"@h", 0}, 0, {{1, "#"}}, {{1, "walk"}}},
      {"QXDoGetItemFromDefinition", walk(1, 80), 0,
       {{2, 1}, {3, "@customer"}, {4, 30}, {5, 1}, {6, 0}, {7, ""}, {9, "Description"}, {11, kImfTableCustomer}}},
      {"QXDoGetItemFromDefinition", walk(4, 80), 0, {{5, 4}, {9, "Expected Rows"}, {11, "25000"}}},
      {"QXDoGetItemFromDefinition", walk(2, 4), IME_FIELDTOOSHORT, {{9, "Attr"}}},
      {"QXDoGetItemFromDefinition", walk(99, 80), IME_DEFNOSUCHATTR},
      {"QXGetItemFromDefinition", {"@h", 2, 0, 0, 0, 0, 0, "", 10, "", 80, "", 200}, 0,
       {{2, 1}, {9, "Attributes"}, {11, "Customer.Number, Customer.Name, Customer.Credit Limit"}}},
      {"QXCloseGetItemFromDefinition", {"@walk"}, 0, {{0, 0}}},
      {"QXCloseGetItemFromDefinition", {"@walk"}, IME_NULLHANDLE},
      {"QXDoGetItemFromDefinition", walk(1, 80), IME_NULLHANDLE},
      {"QXStartGetItemFromDefinition", {0, 5}, IME_DEFBADHANDLE, {{1, 0}}},
      // Every GUID in the registry form; the definition found again by it.
      {"QXConvertASGUID", {}, 0},
      {"QXOpenDefinition", {"@customer", 0}, 0, {{1, "#"}}, {{1, "h2"}}},
      {"QXGetDefinitionSystemField", {"@h2", 14, "", 81}, 0, {{2, "~{"}}, {{2, "guid"}}},
      {"QXGetIdFromGuid", {"@guid", 0}, 0, {{1, "@customer"}}},
      // One file compressed into another and back (the test compares the files), and refusals.
      {"QXCompressOneFile", {"@dir/in.txt", "@dir/packed.z"}, 0},
      {"QXDecompressOneFile", {"@dir/packed.z", "@dir/out.txt"}, 0},
      {"QXDecompressOneFile", {"@dir/in.txt", "@dir/never.txt"}, IME_PARSEERROR},
      {"QXCompressOneFile", {"@dir/none.txt", "@dir/never.z"}, IME_FILENOTFOUND},
      {"QXCompressOneFile", {"@dir/in.txt", ""}, IME_BADPARAMETER},
      // Definitions loaded from a CSV file (frozen), then found and read; a file with a short
      // record loads nothing.
      {"QXLoadCSVFormat", {"@dir/entities.csv", 3, 30, 0, true, false}, 0},
      {"QXFindDefinition", {0, "Shipper", 30, 0}, 0, {{3, "#"}}, {{3, "shipper"}}},
      {"QXOpenDefinition", {"@shipper", 0}, 0, {{1, "#"}}, {{1, "hs"}}},
      {"QXGetAttribute", {"@hs", "Description", "", 200}, 0, {{2, "Carries goods, \"fast\""}}},
      {"QXGetAttribute", {"@hs", "Expected Rows", "", 20}, 0, {{2, "300"}}},
      {"QXFrozenOrCheckedOut", {"@hs", "", 256}, 0, {{1, "~Frozen by"}}},
      {"QXLoadCSVFormat", {"@dir/short.csv", 3, 30, 0, false, false}, IME_PARSEERROR},
      {"QXFindDefinition", {0, "NewOne", 30, 0}, IME_DEFFINDFAILED, {{3, 0}}},
      {"QXLoadCSVFormat", {"@dir/none.csv", 3, 30, 0, false, false}, IME_FILENOTFOUND},
      {"QXCloseDefinition", {"@hs"}, 0},
      {"QXCloseDefinition", {"@h2"}, 0},
      {"QXCloseDefinition", {"@h"}, 0},
      // A generator environment: a field set and read (cut short), a section parameter without a
      // name, no log window; destroyed, its handle is refused.
      {"QXQXGENRInvokeInitEnv", {0}, 0, {{0, "#"}}, {{0, "env"}}},
      {"QXQXGENRInvokeSetEnv", {"@env", 4, "generated"}, 0},
      {"QXQXGENRInvokeGetEnv", {"@env", 4, "", 80}, 0, {{2, "generated"}}},
      {"QXQXGENRInvokeGetEnv", {"@env", 4, "", 3}, IME_FIELDTOOSHORT, {{2, "gen"}}},
      {"QXQXGENRInvokeSetParmValueInSection", {"@env", "Output", "Folder", "gen"}, 0},
      {"QXQXGENRInvokeSetParmValueInSection", {"@env", "Output", "", "gen"}, IME_BADPARAMETER},
      {"QXQXGENRInvokebFindSGCurrGen", {"@env", 5}, 0, {{1, 0}}},
      {"QXQXGENRInvokeDestroyEnv", {"@env"}, 0, {{0, 0}}},
      {"QXQXGENRInvokeSetEnv", {"@env", 4, "x"}, IME_NULLHANDLE},
      // Generated files (the test reads them) where they are asked for; a folder that is not
      // there is refused.
      {"QXGenerateMenusToFile", {"File", "@dir/menus.rc", 0}, 0},
      {"QXGenerateMenusToFile", {"File", "@dir/missing/menus.rc", 0}, IME_INVALIDOUTPUTFILE},
      {"QXGenerateDialogsToFile", {"Entity", "@dir/dialogs.rc", 0}, 0},
      {"QXGenerateDialogsToFile", {"No Such Type", "@dir/dialogs.rc", 1}, IME_UNKNOWNOBJECT},
      {"QXFindDiagram", {0, "Order to Cash", 1, 0}, 0, {{3, "#"}}, {{3, "otc"}}},
      {"QXOpenDiagramDGX", {"@otc", 0}, 0, {{1, "#"}}, {{1, "hd"}}},
      // The stored diagram as a picture file in the program's temporary folder (the test reads
      // it back) with its header; the engine's self-check; no method switch is on.
      {"QXDiagramToMetaAndHdr", {"@otc", 0, 100, 0, 0, "", 260, "", 80}, 0, {{5, "~.qpic"}, {7, "#"}}},
      {"QXDiagramToMetaAndHdrxqq", {"@otc", 0, 50, 0, 0, 1, "", 260, "", 80}, 0, {{6, "~.qpic"}, {8, "#"}}},
      {"QXDiagramToMetaAndHdr", {"@otc", 0, 100, 0, 0, "keep", 3, "", 80}, IME_RETURNFILENAMETOOLONG, {{5, "keep"}}},
      {"QXIMFCheck", {}, 0},
      // A definition's hierarchy: two children in order and one nested below the second, read
      // back along the hierarchy's relations (43 the first child, 45 the next sibling, 41 the
      // children); its order put right.
      {"QXFindDefinition", {0, "Product", 0, 0}, 0, {{3, "#"}}, {{3, "product"}}},
      {"QXFindDefinition", {0, "Order", 0, 0}, 0, {{3, "#"}}, {{3, "order"}}},
      {"QXOpenLockDefinition", {1, "@customer", 0}, 0, {{2, "#"}}, {{2, "root"}}},
      {"QXMakeAsFirstChild", {"@root", "@order", "@customer"}, 0},
      {"QXMakeAsFirstChild", {"@root", "@product", "@customer"}, 0},
      {"QXMakeAsChildAfter", {"@root", "@shipper", "@customer", "@product"}, 0},
      {"QXMakeAsFirstChild", {"@root", "@order", "@shipper"}, 0},
      {"QXMakeAsFirstChild", {"@root", "@shipper", "@order"}, IME_NOTACHILD},
      {"QXArrangeHierarchies", {"@root"}, 0},
      {"QXFindRelatedId", {0, 43, "@customer", 0}, 0, {{3, "@product"}}},
      {"QXFindRelatedId", {0, 45, "@product", 0}, 0, {{3, "@shipper"}}},
      {"QXFindRelatedId", {0, 41, "@shipper", 0}, 0, {{3, "@order"}}},
      {"QXCloseDefinition", {"@root"}, 0},
      // A drawing file appended to a sketch opened without a window (the test reads the
      // sketch's drawing back); a file that is no drawing is refused.
      {"QXFindDiagram", {0, "Order Desk Layout", 80, 0}, 0, {{3, "#"}}, {{3, "sketch"}}},
      {"QXOpenLockDiagramDGX", {1, "@sketch", 0}, 0, {{2, "#"}}, {{2, "hk"}}},
      {"QXDiagramAppendDGX", {"@hk", "@dir/extra.dgx"}, 0},
      {"QXDiagramAppendDGX", {"@hk", "@dir/in.txt"}, IME_PARSEERROR},
      {"QXCloseDiagramDGX", {"@hk"}, 0},
      {"QXGetQXMethodActive", {"Any Method", 5}, 0, {{1, 0}}},
      {"QXGenerateDiagramMacros", {"@hd", "@dir/drawing.bas"}, 0},
      {"QXCloseDiagramDGX", {"@hd"}, 0},
      {"QXGenerateDiagramMacros", {"@hd", "@dir/never.bas"}, IME_DIAGBADHANDLE},
      // The save file: the encyclopedia's own.
      {"QXGetSaveFile", {"", 1024}, 0, {{0, "~Sample.qxe"}}},
      {"QXGetSaveFile", {"keep", 3}, IME_RETURNFILENAMETOOLONG, {{0, "keep"}}},
      // The catalogue asked for a repository's connection: the entries of its server, each
      // with the audit id its users work under; none for a server the catalogue does not list.
      {"QXGetEnterpriseManagerReference", {"Provider=SQLite;Server=db1;Database=sales", QVariant()}, 0,
       {{1, "<object>.Entries.Count=1"}, {1, "<object>.Entries.Item(1;3).UserID=SAMPLE"},
        {1, "<object>.CatalogName=enterprise-catalogue"}}},
      {"QXGetEnterpriseManagerReferenceEx", {"Provider=SQLite;Server=elsewhere", true, QVariant()}, 0,
       {{2, "<object>.Entries.Count=0"}}},
      {"QXGetEnterpriseManagerReferenceAsLong", {"Server=db1", 0}, 0, {{1, "#"}}},
      {"QXGetEnterpriseManagerReferenceExAsLong", {"Server=db1", -1, 0}, 0, {{2, "#"}}},
      // The symbols a data-model entity reaches along its lines, written into a block of the
      // caller's (read back value by value); a synchronisation's questions of that diagram.
      {"QXFindSymbolId", {0, "Order", 40, 0}, 0, {{3, "#"}}, {{3, "orderSymbol"}}},
      {"QXFindSymbolsConnectedToSymbol", {"@orderSymbol", 2, 77, 10, 0}, 0, {{4, 1}}},
      {"QXPeekDWord", {77, 0, 0}, 0, {{2, "#"}}},
      {"QXFindSymbolsConnectedToSymbol", {"@orderSymbol", 9, 77, 10, 5}, IME_INVALIDVALUE, {{4, 0}}},
      {"QXTestIfSymbolExistsForDBSync", {"Sales Data Model", 70, 41, "", "Order", "Customer"}, 0},
      {"QXTestIfSymbolExistsForDBSync", {"Sales Data Model", 70, 41, "", "Customer", "Payment"}, IME_SYMFINDFAILED},
      {"QXGetddIdListForDBSync", {"Sales Data Model", 70, 30, 0, 0, "", 500}, 0, {{5, "~,"}}},
  };
}

// A step of an object path: a member and its arguments.
struct ImfTableStep {
  QString member;
  QVariantList args;
};

// The path and the expected text of an "<object>.Path=text" expectation; no steps for others.
inline QList<ImfTableStep> imfTableObjectPath(const QString& want, QString* text) {
  QList<ImfTableStep> steps;
  if (!want.startsWith(kImfTableObject + u'.')) return steps;
  *text = want.section(u'=', 1);
  for (const QString& part : want.section(u'=', 0, 0).mid(kImfTableObject.size() + 1).split(u'.')) {
    ImfTableStep step{part.section(u'(', 0, 0), {}};
    if (part.contains(u'('))
      for (const QString& a : part.section(u'(', 1).chopped(1).split(u';')) {
        bool number = false;
        const int n = a.toInt(&number);
        step.args << (number ? QVariant(n) : QVariant(a));
      }
    steps << step;
  }
  return steps;
}

// Whether an output matches what a case expects (after "@" names are replaced): "" when it does,
// else the mismatch said.
inline QString imfTableMismatch(const QVariant& output, const QString& want) {
  if (want == kImfTableObject)
    return qx::com::isObject(output) && !qx::com::isNothing(output)
               ? QString()
               : QStringLiteral("got [%1], want an object").arg(output.toString());
  const QString got = output.toString();
  if (want == u"#") return !got.isEmpty() && got != u"0" ? QString() : QStringLiteral("got [%1], want any").arg(got);
  if (want.startsWith(u'~'))
    return got.contains(want.mid(1)) ? QString() : QStringLiteral("got [%1], want [%2] in it").arg(got, want.mid(1));
  return got == want ? QString() : QStringLiteral("got [%1], want [%2]").arg(got, want);
}

}  // namespace qx::main::test
