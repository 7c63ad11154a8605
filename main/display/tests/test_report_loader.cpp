// Report documents loaded into grid windows through QXDisplay, as the advanced search and
// automation clients call it: one small document per edge case with the grid it must give
// (texts, cell data, hidden columns), parse errors and their one message, the interleaving
// switch, two loads on one object, and links that must not be followed.
#include "main/display/QXDisplay.h"
#include "main/display/ReportLoader.h"
#include "main/display/tests/DisplayTestSupport.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/Variant.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/grid/Grid.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <optional>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::com::call;
using Obj = qx::com::Ptr<qx::com::Object>;

// Loads small report documents through the QXDisplay automation object and compares the grids of
// the windows that open. The XML is built from the inside out: properties and links go into items,
// items into levels, and levels with a schema into a report. The fixture's load passes the text or
// file to LoadGridFromReportXMLExt, newestWindow finds the window by the number of windows counted
// before the call, and matrix turns its grid into lines that are compared as a whole. Message
// boxes are recorded by a static service, so the fixture resets it around each test to keep the
// counts apart.
const QString kXlinkNs = QStringLiteral(" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");

// ---- building fixture documents ---------------------------------------------------------

QString esc(QString s) {
  // The ampersand must go first. Done last, it would escape the results of the other two, and a
  // quote would end as &amp;quot; instead of &quot;.
  return s.replace(u'&', QStringLiteral("&amp;")).replace(u'"', QStringLiteral("&quot;")).replace(u'<', QStringLiteral("&lt;"));
}

// A schema level: its number and column names.
QString schemaLevel(const QString& number, const QStringList& columns) {
  QString s = QStringLiteral("<Level Number=\"%1\">").arg(number);
  // Column names are escaped but the level number is not. The order of the names here is the order
  // in which the tests expect the grid columns.
  for (const QString& c : columns) s += QStringLiteral("<Col Name=\"%1\"/>").arg(esc(c));
  return s + QStringLiteral("</Level>");
}

// The text in inside is raw XML, so a link can be nested in the property. All three texts go into
// one arg call, which keeps a value such as "%3" as plain text instead of filling it with the next
// argument.
QString prop(const QString& name, const QString& value, const QString& inside = QString()) {
  return QStringLiteral("<QXProperty QXPrpName=\"%1\" QXPrpValue=\"%2\">%3</QXProperty>")
      .arg(esc(name), esc(value), inside);
}

// Uses the xlink prefix without declaring it. The report around it has to pass kXlinkNs as root
// attributes, unless the missing declaration is the case under test.
QString link(const QString& href, const QString& type = QStringLiteral("simple")) {
  return QStringLiteral("<QXLink xlink:type=\"%1\" xlink:href=\"%2\" xlink:title=\"t\"/>").arg(type, esc(href));
}

// The form for a link inside a property. A bare link() directly under an item behaves differently:
// the fixtures expect values to be filled down after this form, but not after the bare one.
QString related(const QString& href) { return QStringLiteral("<QXRelatedItem>%1</QXRelatedItem>").arg(link(href)); }

// An item with DDID, Class and Type (class 3, type 10 unless given); ddid 0: no attributes.
QString item(int ddid, const QString& body, int itemClass = 3, int itemType = 10) {
  if (ddid == 0) return QStringLiteral("<QXItem>%1</QXItem>").arg(body);
  // The body is filled in last on purpose. Chained arg calls scan the text built so far, so a
  // percent marker in a body inserted earlier would be replaced by the class or type.
  return QStringLiteral("<QXItem DDID=\"%1\" Class=\"%2\" Type=\"%3\">%4</QXItem>")
      .arg(ddid)
      .arg(itemClass)
      .arg(itemType)
      .arg(body);
}

// Used both for the top level of a report and inside an item's body, which is how nested levels
// are made. An empty items text gives a level of no rows.
QString level(const QString& number, const QString& items) {
  return QStringLiteral("<QXLevel Number=\"%1\">%2</QXLevel>").arg(number, items);
}

// A whole report: the document element carries the report name and holds the schema.
QString report(const QString& name, const QString& schema, const QString& levels, const QString& header = QString(),
               const QString& rootAttributes = QString()) {
  // rootAttributes must begin with a space, because it follows the closing quote of Name directly;
  // kXlinkNs does. The header, when there is one, stands before the schema.
  return QStringLiteral("<QXReport Name=\"%1\"%2>%3<QXSchema>%4</QXSchema>%5</QXReport>")
      .arg(esc(name), rootAttributes, header, schema, levels);
}

// The cell data expected for a value that came from an item: key(1) is "1,3,10" and key(21, 3, 30)
// is "21,3,30". The defaults are those of item() and must change together with them.
QString key(int ddid, int itemClass = 3, int itemType = 10) {
  return QStringLiteral("%1,%2,%3").arg(ddid).arg(itemClass).arg(itemType);
}

// ---- reading the grid -------------------------------------------------------------------

// Rows of the report columns (4 on), texts or cell data joined by "|".
QStringList matrix(qx::ui::Grid* g, bool data) {
  // Row 0, the header row, is included. A line has one bar fewer than there are columns, so empty
  // cells stay visible: "Car|Door|" is three columns with the last one empty, and an empty row of
  // a single column is an empty string.
  QStringList rows;
  for (qint32 r = 0; r < g->Rows(); ++r) {
    QStringList cells;
    for (qint32 c = 4; c < g->Cols(); ++c)
      cells << (data ? g->Cell(qx::ui::CellData, r, c).toString() : g->TextMatrix(r, c));
    rows << cells.join(u'|');
  }
  return rows;
}

// Starts at column 0, unlike matrix, because the columns expected to be hidden lie before the
// first report column.
QList<qint32> hiddenColumns(qx::ui::Grid* g) {
  QList<qint32> hidden;
  for (qint32 c = 0; c < g->Cols(); ++c)
    if (g->ColHidden(c)) hidden << c;
  return hidden;
}

class ReportLoaderTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // Boxes recorded by an earlier test would otherwise count in this one. TearDown resets again,
    // so nothing recorded here is passed on either.
    qx::win::MessageBoxService::reset();
    folder = qx::test::testRoot() + QStringLiteral("/reports");
    QDir().mkpath(folder);
  }
  void TearDown() override {
    qx::win::MessageBoxService::reset();
    DisplayTest::TearDown();
  }
  // Replaces a file of the same name. The fixture tables rely on that, as several of them write
  // their own main.xml into the same folder.
  void writeFile(const QString& name, const QString& text) {
    QFile f(folder + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
  }
  // Loads a report (text, or the name of a file in the folder) on the object; the grid window
  // it opened (the newest display window), or none.
  bool load(const Obj& d, const QString& reportOrFile, bool fromFile, QString& error, bool fromSearch = true,
            const QString& heading = QString()) {
    // The object writes its error text through the reference, so a variable must stand here. The
    // caller's text goes in as the starting value and is overwritten after the call with whatever
    // the variable then holds, on success as well as on failure.
    QVariant err = error;
    const QString what = fromFile ? folder + u'/' + reportOrFile : reportOrFile;
    const bool ok =
        call(d, "LoadGridFromReportXMLExt", {what, fromFile, heading, qx::com::byRef(err), fromSearch}).toBool();
    error = err.toString();
    return ok;
  }
  // before is the number of display windows counted ahead of the load. Without it, a load that
  // opens no window would hand back the window of an earlier load, and its grid would be compared
  // by mistake.
  frmDisplay* newestWindow(qsizetype before) const {
    const QList<frmDisplay*> forms = displayForms();
    return forms.size() > before ? forms.last() : nullptr;
  }
  static Obj newDisplay() { return qx::com::createObject(QStringLiteral("QXModeler.QXDisplay")); }
  // The cast is unchecked, so the pointer must hold an object made by newDisplay. It gives the
  // tests the loader's own state, such as interleaving(), which the grid alone does not show.
  static ReportLoader& loaderOf(const Obj& d) { return static_cast<QXDisplay*>(d.get())->reportLoader(); }

  QString folder;
};

// ---- the fixture table ------------------------------------------------------------------

struct Fixture {
  // The tables fill these fields by position, so a new field belongs at the end; put anywhere else
  // it shifts the values of the existing rows.
  const char* what;
  // Files written into the folder first (name, text); the report is the first of them when
  // fromFile, else `text`.
  QList<QPair<QString, QString>> files;
  QString text;
  bool fromFile = false;
  // Result and window are separate because a load can fail after its window is open. A missing
  // report name fails with no window, while a top-level QXLevel without a number fails with one.
  bool result = true;
  bool window = true;
  QStringList texts;  // row 0 (headers) and the data rows, columns 4 on
  // Header cells carry no cell data, so the first line holds only the bars: two columns give "|",
  // one column gives an empty string.
  QStringList data;   // the same rows' cell data (empty: not checked)
  QString error;      // expected error text after a failure (empty: not checked)
};

TEST_F(ReportLoaderTest, FixtureDocumentsGiveTheirGrids) {
  // A schema column with this localized name is treated specially. Its header becomes
  // LocalString(45644), and the property value "v" is replaced by the name of the item's class:
  // MajorTypeName(1) for class 1, but an empty text for class 7.
  const QString marker = LocalString(56378);
  const QString l1 = QStringLiteral("1");
  const QString nameKind = schemaLevel(l1, {QStringLiteral("Name"), QStringLiteral("Kind")});
  // Its items have type 30 while the parents use the default 10, so the cell data tells a cell of
  // the sub-report from a cell of the main report.
  const QString sub = report(QStringLiteral("Sub"), schemaLevel(l1, {QStringLiteral("Part")}),
                             level(l1, item(21, prop(QStringLiteral("Part"), QStringLiteral("Engine")), 3, 30) +
                                           item(22, prop(QStringLiteral("Part"), QStringLiteral("Wheel")), 3, 30)));
  // Has no Part column, so a Part column in the grid can only have come from the linked sub.xml.
  const QString usesSchema = schemaLevel(l1, {QStringLiteral("Name"), QStringLiteral("Uses")});

  // Two rules need care here. A property that is missing is filled from the row above, together
  // with its cell data, while one that is present but empty stays empty: after "A|X", item 2
  // without a Name gives "A|Y" with the data of items 1 and 2, and item 3 with an empty Name gives
  // "|Z" with its own data twice. Comments in the XML count as children: among the levels or the
  // items they end the load with a type mismatch, but among the column definitions they merely end
  // that level's columns, so Kind is dropped.
  const QList<Fixture> fixtures = {
      {"no schema: loaded, no window", {}, QStringLiteral("<QXReport><QXLevel Number=\"1\"/></QXReport>"), false,
       true, false, {}, {}, {}},
      {"report name missing", {}, QStringLiteral("<QXReport><QXSchema>%1</QXSchema></QXReport>").arg(nameKind),
       false, false, false, {}, {}, qx::com::standardDescription(qx::com::ObjectVariableNotSet)},
      {"schema level number missing", {},
       report(QStringLiteral("R"), QStringLiteral("<Level><Col Name=\"Name\"/></Level>"), QString()), false, false,
       false, {}, {}, qx::com::standardDescription(qx::com::ObjectVariableNotSet)},
      {"top-level QXLevel number missing",
       {},
       report(QStringLiteral("R"), nameKind, QStringLiteral("<QXLevel>%1</QXLevel>").arg(item(1, QString()))),
       false,
       false,
       true,
       {},
       {},
       qx::com::standardDescription(qx::com::ObjectVariableNotSet)},
      {"comment among the top children",
       {},
       report(QStringLiteral("R"), nameKind,
              QStringLiteral("<!-- note -->") + level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("A"))))),
       false,
       false,
       true,
       {},
       {},
       qx::com::standardDescription(qx::com::TypeMismatch)},
      {"comment among a level's items",
       {},
       report(QStringLiteral("R"), nameKind,
              level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("A"))) + QStringLiteral("<!-- x -->"))),
       false,
       false,
       true,
       {},
       {},
       qx::com::standardDescription(qx::com::TypeMismatch)},
      {"comment among column definitions ends the level's columns",
       {},
       report(QStringLiteral("R"),
              QStringLiteral("<Level Number=\"1\"><Col Name=\"Name\"/><!-- c --><Col Name=\"Kind\"/></Level>"),
              level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("A")) +
                                    prop(QStringLiteral("Kind"), QStringLiteral("K"))))),
       false,
       true,
       true,
       {QStringLiteral("Name"), QStringLiteral("A")},
       {QString(), key(1)},
       {}},
      {"column names differing in case give one column",
       {},
       report(QStringLiteral("R"), schemaLevel(l1, {QStringLiteral("Name"), QStringLiteral("NAME")}),
              level(l1, item(1, prop(QStringLiteral("name"), QStringLiteral("A"))))),
       false,
       true,
       true,
       {QStringLiteral("Name"), QStringLiteral("A")},
       {QString(), key(1)},
       {}},
      {"invisible and sub-report columns get none",
       {},
       report(QStringLiteral("R"),
              schemaLevel(l1, {QStringLiteral("##Invisible##"), QStringLiteral("Name"), QStringLiteral("QXSubRep")}),
              level(l1, item(1, prop(QStringLiteral("##invisible##"), QStringLiteral("x")) +
                                    prop(QStringLiteral("Name"), QStringLiteral("A")) +
                                    prop(QStringLiteral("qxsubrep"), QStringLiteral("y"))))),
       false,
       true,
       true,
       {QStringLiteral("Name"), QStringLiteral("A")},
       {QString(), key(1)},
       {}},
      {"empty values are never filled, missing ones are filled down",
       {},
       report(QStringLiteral("R"), nameKind,
              level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("A")) +
                                    prop(QStringLiteral("Kind"), QStringLiteral("X"))) +
                            item(2, prop(QStringLiteral("Kind"), QStringLiteral("Y"))) +
                            item(3, prop(QStringLiteral("Name"), QString()) +
                                        prop(QStringLiteral("Kind"), QStringLiteral("Z"))))),
       false,
       true,
       true,
       {QStringLiteral("Name|Kind"), QStringLiteral("A|X"), QStringLiteral("A|Y"), QStringLiteral("|Z")},
       {QStringLiteral("|"), key(1) + u'|' + key(1), key(1) + u'|' + key(2), key(3) + u'|' + key(3)},
       {}},
      {"nested levels with copy markers",
       {},
       report(QStringLiteral("R"),
              schemaLevel(l1, {QStringLiteral("Name")}) + schemaLevel(QStringLiteral("2"), {QStringLiteral("Part")}) +
                  schemaLevel(QStringLiteral("3"), {QStringLiteral("Piece")}),
              level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("Car")) +
                                    level(QStringLiteral("2"),
                                          item(11, prop(QStringLiteral("Part"), QStringLiteral("Wheel")) +
                                                       level(QStringLiteral("3"),
                                                             item(111, prop(QStringLiteral("Piece"),
                                                                            QStringLiteral("Bolt"))) +
                                                                 item(112, prop(QStringLiteral("Piece"),
                                                                                QStringLiteral("Nut"))))) +
                                              item(12, prop(QStringLiteral("Part"), QStringLiteral("Door"))))) +
                            item(2, prop(QStringLiteral("Name"), QStringLiteral("Bike"))))),
       false,
       true,
       true,
       {QStringLiteral("Name|Part|Piece"), QStringLiteral("Car|Wheel|Bolt"), QStringLiteral("Car|Wheel|Nut"),
        QStringLiteral("Car|Door|"), QStringLiteral("Bike||")},
       {QStringLiteral("||"), key(1) + u'|' + key(11) + u'|' + key(111), key(1) + u'|' + key(11) + u'|' + key(112),
        key(1) + u'|' + key(12) + u'|', key(2) + QStringLiteral("||")},
       {}},
      {"link under a property: the fill-down runs",
       {{QStringLiteral("main.xml"),
         report(QStringLiteral("Main"), usesSchema,
                level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("Car")) +
                                      prop(QStringLiteral("Uses"), QStringLiteral("see"), related(QStringLiteral("sub.xml")))) +
                              item(2, prop(QStringLiteral("Uses"), QStringLiteral("x")))),
                QString(), kXlinkNs)},
        {QStringLiteral("sub.xml"), sub}},
       QString(),
       true,
       true,
       true,
       {QStringLiteral("Name|Uses|Part"), QStringLiteral("Car|see|Engine"), QStringLiteral("Car|see|Wheel"),
        QStringLiteral("Car|x|")},
       {QStringLiteral("||"), key(1) + u'|' + key(1) + u'|' + key(21, 3, 30),
        key(1) + u'|' + key(1) + u'|' + key(22, 3, 30), key(1) + u'|' + key(2) + u'|'},
       {}},
      {"link directly under an item (prefix not declared): copy markers, no fill-down",
       {{QStringLiteral("main.xml"),
         report(QStringLiteral("Main"), usesSchema,
                level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("Car")) +
                                      prop(QStringLiteral("Uses"), QStringLiteral("see")) + link(QStringLiteral("sub.xml"))) +
                              item(2, prop(QStringLiteral("Uses"), QStringLiteral("x")))))},
        {QStringLiteral("sub.xml"), sub}},
       QString(),
       true,
       true,
       true,
       {QStringLiteral("Name|Uses|Part"), QStringLiteral("Car|see|Engine"), QStringLiteral("Car|see|Wheel"),
        QStringLiteral("|x|")},
       {QStringLiteral("||"), key(1) + u'|' + key(1) + u'|' + key(21, 3, 30),
        key(1) + u'|' + key(1) + u'|' + key(22, 3, 30), u'|' + key(2) + u'|'},
       {}},
      {"a link whose type is not simple is not followed",
       {{QStringLiteral("main.xml"),
         report(QStringLiteral("Main"), usesSchema,
                level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("Car")) +
                                      link(QStringLiteral("sub.xml"), QStringLiteral("extended")))),
                QString(), kXlinkNs)},
        {QStringLiteral("sub.xml"), sub}},
       QString(),
       true,
       true,
       true,
       {QStringLiteral("Name|Uses"), QStringLiteral("Car|")},
       {QStringLiteral("|"), key(1) + u'|'},
       {}},
      {"a report given as text follows no link",
       {{QStringLiteral("sub.xml"), sub}},
       report(QStringLiteral("Main"), usesSchema,
              level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("Car")) + link(QStringLiteral("sub.xml")))),
              QString(), kXlinkNs),
       false,
       true,
       true,
       {QStringLiteral("Name|Uses"), QStringLiteral("Car|")},
       {},
       {}},
      {"the report-marker column",
       {},
       report(QStringLiteral("R"), schemaLevel(l1, {QStringLiteral("Name"), marker}),
              level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("D")) + prop(marker, QStringLiteral("v")), 1, 5) +
                            item(2, prop(QStringLiteral("Name"), QStringLiteral("S")) + prop(marker, QStringLiteral("v")), 2, 5) +
                            item(3, prop(QStringLiteral("Name"), QStringLiteral("F")) + prop(marker, QStringLiteral("v")), 3, 5) +
                            item(4, prop(QStringLiteral("Name"), QStringLiteral("O")) + prop(marker, QStringLiteral("v")), 7, 5))),
       false,
       true,
       true,
       {QStringLiteral("Name|") + LocalString(45644), QStringLiteral("D|") + MajorTypeName(1),
        QStringLiteral("S|") + MajorTypeName(2), QStringLiteral("F|") + MajorTypeName(3), QStringLiteral("O|")},
       {QStringLiteral("|"), key(1, 1, 5) + u'|' + key(1, 1, 5), key(2, 2, 5) + u'|' + key(2, 2, 5),
        key(3, 3, 5) + u'|' + key(3, 3, 5), key(4, 7, 5) + u'|' + key(4, 7, 5)},
       {}},
      {"a property of an unknown column: not shown, its row kept only with item attributes",
       {},
       report(QStringLiteral("R"), schemaLevel(l1, {QStringLiteral("Name")}),
              level(l1, item(1, prop(QStringLiteral("Colour"), QStringLiteral("red"))) +
                            item(2, prop(QStringLiteral("Name"), QStringLiteral("B"))) +
                            item(0, prop(QStringLiteral("Colour"), QStringLiteral("blue"))))),
       false,
       true,
       true,
       {QStringLiteral("Name"), QString(), QStringLiteral("B")},
       {QString(), QString(), key(2)},
       {}},
      {"one sub-report linked twice from one item and once from another",
       {{QStringLiteral("main.xml"),
         report(QStringLiteral("Main"), schemaLevel(l1, {QStringLiteral("Name")}),
                level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("Car")) + link(QStringLiteral("sub.xml")) +
                                      link(QStringLiteral("sub.xml"))) +
                              item(2, prop(QStringLiteral("Name"), QStringLiteral("Bike")) + link(QStringLiteral("sub.xml")))),
                QString(), kXlinkNs)},
        {QStringLiteral("sub.xml"), sub}},
       QString(),
       true,
       true,
       true,
       {QStringLiteral("Name|Part|Part"), QStringLiteral("Car|Engine|Engine"), QStringLiteral("Car|Wheel|Wheel"),
        QStringLiteral("Bike|Engine|"), QStringLiteral("Bike|Wheel|")},
       {QStringLiteral("||"), key(1) + u'|' + key(21, 3, 30) + u'|' + key(21, 3, 30),
        key(1) + u'|' + key(22, 3, 30) + u'|' + key(22, 3, 30), key(2) + u'|' + key(21, 3, 30) + u'|',
        key(2) + u'|' + key(22, 3, 30) + u'|'},
       {}},
      {"a chain of copy markers repeats one value",
       {},
       report(QStringLiteral("R"), nameKind,
              level(l1, item(1, prop(QStringLiteral("Name"), QStringLiteral("A")) +
                                    prop(QStringLiteral("Kind"), QStringLiteral("k1"))) +
                            item(2, prop(QStringLiteral("Name"), ReportLoader::CopyMarker) +
                                        prop(QStringLiteral("Kind"), QStringLiteral("k2"))) +
                            item(3, prop(QStringLiteral("Name"), ReportLoader::CopyMarker) +
                                        prop(QStringLiteral("Kind"), QStringLiteral("k3"))))),
       false,
       true,
       true,
       {QStringLiteral("Name|Kind"), QStringLiteral("A|k1"), QStringLiteral("A|k2"), QStringLiteral("A|k3")},
       {QStringLiteral("|"), key(1) + u'|' + key(1), key(1) + u'|' + key(2), key(1) + u'|' + key(3)},
       {}},
  };

  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.what);
    // Files of earlier fixtures stay in the folder. A fixture must therefore write each file whose
    // content it depends on.
    for (const auto& [name, text] : f.files) writeFile(name, text);
    const Obj d = newDisplay();
    // Counted for each fixture, directly before the load, because windows of earlier fixtures may
    // still be in the list.
    const qsizetype before = displayForms().size();
    QString error;
    // A fixture loaded from file names its main report first in files; the later entries are only
    // reached through links.
    const bool ok = load(d, f.fromFile ? f.files.first().first : f.text, f.fromFile, error);
    EXPECT_EQ(ok, f.result) << error.toStdString();
    // The error text is compared only where the fixture gives one, so an empty expectation does
    // not claim that the error is empty.
    if (!f.error.isEmpty()) {
      EXPECT_EQ(error, f.error);
    }
    frmDisplay* form = newestWindow(before);
    EXPECT_EQ(form != nullptr, f.window);
    // The presence of a window is checked for all fixtures, the grid only where texts are given.
    // The failing fixtures that do open a window leave texts empty, so their partly filled grids
    // are not compared.
    if (!form || f.texts.isEmpty()) continue;
    qx::ui::Grid* g = form->fgGrid();
    // In the nested fixture Wheel has two pieces, so its second row repeats the item and the part:
    // "Car|Wheel|Bolt", then "Car|Wheel|Nut". Door has no piece and gives "Car|Door|". A link
    // followed twice from one item adds its columns twice, side by side, while the same link from
    // another item reuses the first set, hence "Bike|Engine|".
    EXPECT_EQ(matrix(g, false), f.texts);
    if (!f.data.isEmpty()) {
      // A repeated value keeps the cell data of the item it came from, not of the row it stands
      // in. In the chain of copy markers the third row shows "A|k3" with the data of item 1 and
      // item 3.
      EXPECT_EQ(matrix(g, true), f.data);
    }
    // Column 0 stays visible, 1 to 3 are hidden, and the report's own columns begin at 4, which is
    // where matrix starts.
    EXPECT_EQ(hiddenColumns(g), (QList<qint32>{1, 2, 3}));
    EXPECT_EQ(form->GridContext(), 1);
    EXPECT_TRUE(g->Redraw()) << "redraw is on again";
    // The recorder is not reset inside the loop, so this also covers the earlier fixtures that
    // left by continue: a load that fails on a missing attribute or a comment reports through its
    // error text without a box.
    EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
  }
}

TEST_F(ReportLoaderTest, WindowCaptionSearchColumnRowCountAndAlignment) {
  // The values are mixed on purpose. Name holds "42" among words and must still count as text;
  // Size mixes "12" and "3.5"; Changed has two date forms and one empty value, which must not turn
  // the column into text.
  const QString doc = report(
      QStringLiteral("R"), schemaLevel(QStringLiteral("1"), {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Changed")}),
      level(QStringLiteral("1"),
            item(1, prop(QStringLiteral("Name"), QStringLiteral("Customer")) + prop(QStringLiteral("Size"), QStringLiteral("12")) +
                        prop(QStringLiteral("Changed"), QStringLiteral("2026-12-01"))) +
                item(2, prop(QStringLiteral("Name"), QStringLiteral("Order")) + prop(QStringLiteral("Size"), QStringLiteral("3.5")) +
                            prop(QStringLiteral("Changed"), QStringLiteral("3/5/2024"))) +
                item(3, prop(QStringLiteral("Name"), QStringLiteral("42")) + prop(QStringLiteral("Size"), QStringLiteral("7")) +
                            prop(QStringLiteral("Changed"), QString()))),
      QStringLiteral("<QXReportHeader Name=\"Customers by size\"/>"));

  // An empty heading lets the Name of the report header become the caption, and a heading given by
  // the caller wins over it. The last field is the data type expected on column 3, which differs
  // between a search and a plain report.
  struct Row {
    const char* what;
    QString heading;
    bool fromSearch;
    QString caption;
    qint32 typeColDataType;
  };
  const QList<Row> rows = {
      {"search, no heading: the header's name", QString(), true, QStringLiteral("Customers by size"), 7},
      {"report with a heading of the caller", QStringLiteral("Mine"), false, QStringLiteral("Mine"), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The list collects calls over the whole test. Cleared here, its first and last entries belong
    // to this row's load.
    calls->calls.clear();
    const Obj d = newDisplay();
    const qsizetype before = displayForms().size();
    QString error;
    ASSERT_TRUE(load(d, doc, false, error, r.fromSearch, r.heading)) << error.toStdString();
    frmDisplay* form = newestWindow(before);
    ASSERT_TRUE(form);
    // The caption sits on the docking pane and not on the form, so the pane is looked up by the
    // form's window handle.
    qx::ui::DockingPane* pane = dock->GetPaneByhWnd(form->hWnd());
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->Title(), r.caption);
    EXPECT_FALSE(pane->Closed());
    qx::ui::Grid* g = form->fgGrid();
    EXPECT_EQ(g->ColDataType(3), r.typeColDataType);
    if (r.fromSearch) {
      EXPECT_EQ(g->FixedAlignment(3), 1);
    } else {
      EXPECT_NE(g->FixedAlignment(3), 1) << "the default header alignment stays";
    }
    // The report columns begin at 4, so 4 is Name, 5 is Size and 6 is Changed.
    EXPECT_EQ(g->ColAlignment(4), 1) << "a text column is left-aligned";
    EXPECT_EQ(g->ColAlignment(5), 9) << "numbers keep the default";
    EXPECT_EQ(g->ColAlignment(6), 9) << "dates keep the default";
    qx::ui::CommandBarControl* field = form->CommandBars()->FindControl(qx::ui::ControlCustom, frmDisplay::CmdLabel);
    ASSERT_TRUE(field);
    // The count is 3, one for each item; the header row is not included.
    EXPECT_EQ(field->Caption(), FormatLocalString(LocalString(545), {QStringLiteral("3")}));
    // The load writes a status text at its start and an empty one at its end, so no message is
    // left standing after it.
    EXPECT_EQ(calls->calls.value(0), QStringLiteral("WriteStatusLine ") + LocalString(44344));
    EXPECT_EQ(calls->calls.last(), QStringLiteral("WriteStatusLine "));
  }
}

TEST_F(ReportLoaderTest, ParseErrorsShowOneMessageAndKeepTheReason) {
  // A malformed report given as text.
  {
    const Obj d = newDisplay();
    // A preset that has to be overwritten. Being non-empty proves nothing by itself, but the
    // message text below is compared with this variable, and that comparison fails if "before" is
    // still there.
    QString error = QStringLiteral("before");
    QVariant byName = QString();
    // Goes through the variant without the search argument, on the same object that is used for
    // the second call, so each of the two calls must show its own box.
    EXPECT_FALSE(call(d, "LoadGridFromReportXML",
                      {QStringLiteral("<QXReport>\n<a></b>\n</QXReport>"), false, QString(), qx::com::byRef(byName)})
                     .toBool());
    EXPECT_FALSE(byName.toString().isEmpty());
    EXPECT_FALSE(load(d, QStringLiteral("<QXReport>\n<a></b>\n</QXReport>"), false, error));
    EXPECT_FALSE(error.isEmpty());
    // Guards the next check: contains() is true for an empty text, so a missing string would make
    // the result say nothing about the error.
    ASSERT_FALSE(LocalString(44295).isEmpty());
    EXPECT_FALSE(error.contains(LocalString(44295))) << "the error text holds the reason only";
    const QList<qx::win::MessageBoxRecord> shown = qx::win::MessageBoxService::recorded();
    // Fatal because last() below needs a non-empty list. The two boxes are those of the two calls
    // above.
    ASSERT_EQ(shown.size(), 2) << "one message per call";
    const QString text = shown.last().request.text;
    // The order is a heading, a blank line, a label with the parser's reason, another blank line,
    // and the label of the source text. The reason is the one handed back in error, so box and
    // return value must agree.
    EXPECT_TRUE(text.startsWith(LocalString(44295) + QStringLiteral("\r\n\r\n") + LocalString(44298) +
                                QStringLiteral("\r\n") + error + QStringLiteral("\r\n\r\n") + LocalString(44296)))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<a></b>")));
    EXPECT_TRUE(text.endsWith(LocalString(44297) + QStringLiteral("\r\n2 / ") +
                              text.section(QStringLiteral(" / "), -1)));
    EXPECT_EQ(shown.last().request.style, qx::win::vbOKOnly);
    EXPECT_TRUE(displayForms().isEmpty());
  }
  // Brings the count back to zero, so the single box expected below can only come from the load of
  // main.xml.
  qx::win::MessageBoxService::reset();

  // Two sub-reports that do not parse: the parent goes on, one message, the last reason kept.
  writeFile(QStringLiteral("bad1.xml"), QStringLiteral("<QXReport Name=\"B\"><x></QXReport>"));
  // Fails for another reason than bad1.xml, an undeclared entity instead of a wrong end tag, so
  // the error text shows which of the two files was kept.
  writeFile(QStringLiteral("bad2.xml"), QStringLiteral("<QXReport Name=\"B\">&undefined;</QXReport>"));
  writeFile(QStringLiteral("main.xml"),
            report(QStringLiteral("Main"), schemaLevel(QStringLiteral("1"), {QStringLiteral("Name")}),
                   level(QStringLiteral("1"),
                         item(1, prop(QStringLiteral("Name"), QStringLiteral("A"), related(QStringLiteral("bad1.xml")))) +
                             item(2, prop(QStringLiteral("Name"), QStringLiteral("B"), related(QStringLiteral("bad2.xml")))) +
                             item(3, prop(QStringLiteral("Name"), QStringLiteral("C")))),
                   QString(), kXlinkNs));
  const Obj d = newDisplay();
  QString error;
  ASSERT_TRUE(load(d, QStringLiteral("main.xml"), true, error)) << "a bad sub-report leaves the parent loaded";
  EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), 1) << "shown once per call";
  // The expected reason comes from parsing the same file directly, so the test does not depend on
  // the parser's wording.
  qx::xml::Document probe = qx::xml::Document::create();
  probe.load(folder + QStringLiteral("/bad2.xml"));
  EXPECT_EQ(error, probe.parseError().reason) << "the last failing sub-report's reason";
  // The first part of the test left no window open, so index 0 is the window of this load. value()
  // gives a null pointer if the list is empty, which the next line catches.
  frmDisplay* form = displayForms().value(0);
  ASSERT_TRUE(form);
  // The items holding the broken links keep their rows, the item after them is still read, and no
  // column is added for either file.
  EXPECT_EQ(matrix(form->fgGrid(), false),
            (QStringList{QStringLiteral("Name"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

TEST_F(ReportLoaderTest, ExternalEntitiesAndDtdsAreNotRead) {
  // Both referenced files really exist beside the report. A reader that did resolve the references
  // would find them, and the texts would show up in the grid.
  writeFile(QStringLiteral("secret.txt"), QStringLiteral("SECRET-TEXT"));
  writeFile(QStringLiteral("names.dtd"), QStringLiteral("<!ENTITY who \"FROM-DTD\">"));
  const QString rows = level(QStringLiteral("1"), item(1, prop(QStringLiteral("Name"), QStringLiteral("A"))));
  const QString schema = schemaLevel(QStringLiteral("1"), {QStringLiteral("Name")});
  // An external entity in a value, and one from an external DTD.
  const QStringList docs = {
      QStringLiteral("<!DOCTYPE QXReport [<!ENTITY s SYSTEM \"secret.txt\">]>") +
          report(QStringLiteral("R"), schema,
                 level(QStringLiteral("1"), QStringLiteral("<QXItem DDID=\"1\" Class=\"3\" Type=\"1\"><QXProperty "
                                                           "QXPrpName=\"Name\" QXPrpValue=\"&s;\"/></QXItem>"))),
      QStringLiteral("<!DOCTYPE QXReport SYSTEM \"names.dtd\">") +
          report(QStringLiteral("R"), schema,
                 level(QStringLiteral("1"), QStringLiteral("<QXItem DDID=\"1\" Class=\"3\" Type=\"1\"><QXProperty "
                                                           "QXPrpName=\"Name\" QXPrpValue=\"&who;\"/></QXItem>"))),
  };
  for (int n = 0; n < docs.size(); ++n) {
    SCOPED_TRACE(n);
    writeFile(QStringLiteral("ent.xml"), docs[n]);
    const Obj d = newDisplay();
    const qsizetype before = displayForms().size();
    QString error;
    // The result is deliberately not checked. The report may be refused or may load without the
    // entity's text; what counts is that neither file's content appears.
    load(d, QStringLiteral("ent.xml"), true, error);
    if (frmDisplay* form = newestWindow(before)) {
      for (const QString& line : matrix(form->fgGrid(), false)) {
        EXPECT_FALSE(line.contains(QStringLiteral("SECRET-TEXT")));
        EXPECT_FALSE(line.contains(QStringLiteral("FROM-DTD")));
      }
    }
    // Boxes are searched too, because a parse error quotes source text in its message, as the
    // parse error test shows.
    for (const qx::win::MessageBoxRecord& m : qx::win::MessageBoxService::recorded())
      EXPECT_FALSE(m.request.text.contains(QStringLiteral("SECRET-TEXT")));
  }
}

TEST_F(ReportLoaderTest, InterleavingSwitchFromSettingAndHeader) {
  // The optional values keep "absent" apart from "present but empty": for the setting, absent
  // means off and empty means on.
  struct Row {
    std::optional<QString> setting;
    std::optional<QString> header;
    bool expected;
  };
  // Either source can switch interleaving on, and neither can switch it off for the other. The
  // setting counts as on when present and not beginning with n or N; the header counts only when
  // it is exactly "T". So "no" with "T" gives true, "yes" with "F" also gives true, and "t" or
  // "True" in the header has no effect.
  const QList<Row> rows = {
      {std::nullopt, std::nullopt, false},
      {std::nullopt, QStringLiteral("T"), true},
      {std::nullopt, QStringLiteral("t"), false},
      {std::nullopt, QStringLiteral("True"), false},
      {QStringLiteral("n"), std::nullopt, false},
      {QStringLiteral("N"), std::nullopt, false},
      {QStringLiteral("no"), QStringLiteral("T"), true},
      {QStringLiteral("N"), QStringLiteral("F"), false},
      {QStringLiteral(""), std::nullopt, true},  // present and empty (a null text would delete the key)
      {QStringLiteral("yes"), std::nullopt, true},
      {QStringLiteral("yes"), QStringLiteral("F"), true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(QStringLiteral("setting %1, header %2")
                     .arg(r.setting ? u'"' + *r.setting + u'"' : QStringLiteral("absent"),
                          r.header ? u'"' + *r.header + u'"' : QStringLiteral("absent"))
                     .toStdString());
    // The rows without the setting come first: once written it stays.
    if (r.setting) writeSetting(MainSection(), QStringLiteral("ReportsDoInterleaving"), *r.setting);
    // Without a value the whole header element is left out, not just its attribute.
    const QString header =
        r.header ? QStringLiteral("<QXReportHeader Name=\"H\" Interleaving=\"%1\"/>").arg(*r.header) : QString();
    const Obj d = newDisplay();
    // Asks for the setting alone, before a report is loaded. For "no" with header "T" this is
    // false, while interleaving() after the load is true.
    EXPECT_EQ(loaderOf(d).GetDoInterleaving(), r.setting.has_value() && !r.setting->startsWith(u'n', Qt::CaseInsensitive));
    QString error;
    ASSERT_TRUE(load(d,
                     report(QStringLiteral("R"), schemaLevel(QStringLiteral("1"), {QStringLiteral("Name")}),
                            level(QStringLiteral("1"), item(1, prop(QStringLiteral("Name"), QStringLiteral("A")))),
                            header),
                     false, error))
        << error.toStdString();
    EXPECT_EQ(loaderOf(d).interleaving(), r.expected);
  }
}

TEST_F(ReportLoaderTest, InterleavedBlocks) {
  // The header's "T" is enough to switch interleaving on, so these fixtures need no setting.
  const QString interleave = QStringLiteral("<QXReportHeader Name=\"I\" Interleaving=\"T\"/>");
  const QString l1 = QStringLiteral("1"), l2 = QStringLiteral("2"), l3 = QStringLiteral("3");
  // Shorthand for an item with a single property, which gives one row of a group.
  auto named = [](int ddid, const QString& column, const QString& value) { return item(ddid, prop(column, value)); };
  const QString a = QStringLiteral("A"), b = QStringLiteral("B"), name = QStringLiteral("Name");
  const QString threeLevels = schemaLevel(l1, {name}) + schemaLevel(l2, {a}) + schemaLevel(l3, {b});

  // Each nested level of an item forms a group of rows beside the item's own columns. Interleaving
  // replaces the side-by-side placing by all combinations: one own row with groups of 2 and 3 rows
  // gives 1 x 2 x 3 = 6 rows. A group counts its own rows, even when a longer one stands to its
  // left, so 3 and 2 rows also give 6. A group without rows does not bring the product to zero;
  // the block stays as placed and keeps its two rows.
  const QList<Fixture> fixtures = {
      {"one own row and a nested level of three rows",
       {},
       report(QStringLiteral("R"), schemaLevel(l1, {name}) + schemaLevel(l2, {a}),
              level(l1, item(1, prop(name, QStringLiteral("Car")) +
                                    level(l2, named(11, a, QStringLiteral("a1")) + named(12, a, QStringLiteral("a2")) +
                                                  named(13, a, QStringLiteral("a3")))) +
                            named(2, name, QStringLiteral("Bike"))),
              interleave),
       false,
       true,
       true,
       {QStringLiteral("Name|A"), QStringLiteral("Car|a1"), QStringLiteral("Car|a2"), QStringLiteral("Car|a3"),
        QStringLiteral("Bike|")},
       {QStringLiteral("|"), key(1) + u'|' + key(11), key(1) + u'|' + key(12), key(1) + u'|' + key(13), key(2) + u'|'},
       {}},
      {"two levels of two and three rows: built from the right, the left varying slowest",
       {},
       report(QStringLiteral("R"), threeLevels,
              level(l1, item(1, prop(name, QStringLiteral("Car")) +
                                    level(l2, named(11, a, QStringLiteral("a1")) + named(12, a, QStringLiteral("a2"))) +
                                    level(l3, named(21, b, QStringLiteral("b1")) + named(22, b, QStringLiteral("b2")) +
                                                  named(23, b, QStringLiteral("b3")))) +
                            named(2, name, QStringLiteral("Bike"))),
              interleave),
       false,
       true,
       true,
       {QStringLiteral("Name|A|B"), QStringLiteral("Car|a1|b1"), QStringLiteral("Car|a1|b2"),
        QStringLiteral("Car|a1|b3"), QStringLiteral("Car|a2|b1"), QStringLiteral("Car|a2|b2"),
        QStringLiteral("Car|a2|b3"), QStringLiteral("Bike||")},
       {QStringLiteral("||"), key(1) + u'|' + key(11) + u'|' + key(21), key(1) + u'|' + key(11) + u'|' + key(22),
        key(1) + u'|' + key(11) + u'|' + key(23), key(1) + u'|' + key(12) + u'|' + key(21),
        key(1) + u'|' + key(12) + u'|' + key(22), key(1) + u'|' + key(12) + u'|' + key(23), key(2) + QStringLiteral("||")},
       {}},
      {"a shorter level after a longer one counts its own rows",
       {},
       report(QStringLiteral("R"), threeLevels,
              level(l1, item(1, prop(name, QStringLiteral("Car")) +
                                    level(l2, named(11, a, QStringLiteral("a1")) + named(12, a, QStringLiteral("a2")) +
                                                  named(13, a, QStringLiteral("a3"))) +
                                    level(l3, named(21, b, QStringLiteral("b1")) + named(22, b, QStringLiteral("b2"))))),
              interleave),
       false,
       true,
       true,
       {QStringLiteral("Name|A|B"), QStringLiteral("Car|a1|b1"), QStringLiteral("Car|a1|b2"),
        QStringLiteral("Car|a2|b1"), QStringLiteral("Car|a2|b2"), QStringLiteral("Car|a3|b1"),
        QStringLiteral("Car|a3|b2")},
       {},
       {}},
      {"three levels of two rows: eight rows",
       {},
       report(QStringLiteral("R"), threeLevels + schemaLevel(QStringLiteral("4"), {QStringLiteral("C")}),
              level(l1, item(1, prop(name, QStringLiteral("Car")) +
                                    level(l2, named(11, a, QStringLiteral("a1")) + named(12, a, QStringLiteral("a2"))) +
                                    level(l3, named(21, b, QStringLiteral("b1")) + named(22, b, QStringLiteral("b2"))) +
                                    level(QStringLiteral("4"), named(31, QStringLiteral("C"), QStringLiteral("c1")) +
                                                                   named(32, QStringLiteral("C"), QStringLiteral("c2"))))),
              interleave),
       false,
       true,
       true,
       {QStringLiteral("Name|A|B|C"), QStringLiteral("Car|a1|b1|c1"), QStringLiteral("Car|a1|b1|c2"),
        QStringLiteral("Car|a1|b2|c1"), QStringLiteral("Car|a1|b2|c2"), QStringLiteral("Car|a2|b1|c1"),
        QStringLiteral("Car|a2|b1|c2"), QStringLiteral("Car|a2|b2|c1"), QStringLiteral("Car|a2|b2|c2")},
       {},
       {}},
      {"a group left of the own columns is moved first",
       {},
       report(QStringLiteral("R"), schemaLevel(l2, {a}) + schemaLevel(l1, {name}),
              level(l1, item(1, prop(name, QStringLiteral("Car")) +
                                    level(l2, named(11, a, QStringLiteral("a1")) + named(12, a, QStringLiteral("a2"))))),
              interleave),
       false,
       true,
       true,
       {QStringLiteral("A|Name"), QStringLiteral("a1|Car"), QStringLiteral("a2|Car")},
       {QStringLiteral("|"), key(11) + u'|' + key(1), key(12) + u'|' + key(1)},
       {}},
      {"all groups of one row are left as they are",
       {},
       report(QStringLiteral("R"), schemaLevel(l1, {name}) + schemaLevel(l2, {a}),
              level(l1, item(1, prop(name, QStringLiteral("Car")) + level(l2, named(11, a, QStringLiteral("a1")))) +
                            named(2, name, QStringLiteral("Bike"))),
              interleave),
       false,
       true,
       true,
       {QStringLiteral("Name|A"), QStringLiteral("Car|a1"), QStringLiteral("Bike|")},
       {QStringLiteral("|"), key(1) + u'|' + key(11), key(2) + u'|'},
       {}},
      {"a group of no rows leaves the block as placed (the fill-down then repeats the item)",
       {},
       report(QStringLiteral("R"), threeLevels,
              level(l1, item(1, prop(name, QStringLiteral("Car")) + level(l2, QString()) +
                                    level(l3, named(21, b, QStringLiteral("b1")) + named(22, b, QStringLiteral("b2"))))),
              interleave),
       false,
       true,
       true,
       {QStringLiteral("Name|A|B"), QStringLiteral("Car||b1"), QStringLiteral("Car||b2")},
       {QStringLiteral("||"), key(1) + QStringLiteral("||") + key(21), key(1) + QStringLiteral("||") + key(22)},
       {}},
      {"cell data that does not split into three parts comes back as ,,",
       {},
       report(QStringLiteral("R"), schemaLevel(l1, {name}) + schemaLevel(l2, {a}),
              level(l1, QStringLiteral("<QXItem DDID=\"1,5\" Class=\"3\" Type=\"10\">") + prop(name, QStringLiteral("Car")) +
                            level(l2, named(11, a, QStringLiteral("a1")) + named(12, a, QStringLiteral("a2"))) +
                            QStringLiteral("</QXItem>")),
              interleave),
       false,
       true,
       true,
       {QStringLiteral("Name|A"), QStringLiteral("Car|a1"), QStringLiteral("Car|a2")},
       {QStringLiteral("|"), QStringLiteral(",,|") + key(11), QStringLiteral(",,|") + key(12)},
       {}},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.what);
    const Obj d = newDisplay();
    const qsizetype before = displayForms().size();
    QString error;
    // All fixtures in this table are expected to load and open a window, so their result, window
    // and error fields are not consulted.
    ASSERT_TRUE(load(d, f.text, false, error)) << error.toStdString();
    EXPECT_TRUE(loaderOf(d).interleaving());
    frmDisplay* form = newestWindow(before);
    ASSERT_TRUE(form);
    // The rightmost group changes fastest. Three groups of two rows give eight lines that run
    // "a1|b1|c1", "a1|b1|c2", "a1|b2|c1" and so on up to "a2|b2|c2".
    EXPECT_EQ(matrix(form->fgGrid(), false), f.texts);
    if (!f.data.isEmpty()) {
      // The cell data moves with the texts, so a1 keeps key(11) in each row it is repeated in. A
      // DDID of "1,5" makes the data "1,5,3,10", which has four parts instead of three, and the
      // repeated cells then hold ",,".
      EXPECT_EQ(matrix(form->fgGrid(), true), f.data);
    }
  }
}

TEST_F(ReportLoaderTest, InterleavingTooManyRowsIsLoggedAndLeavesTheBlock) {
  const QString logFolder = qx::test::testRoot() + QStringLiteral("/log");
  QDir().mkpath(logFolder);
  writeSetting(MainSection(), QStringLiteral("Log"), QStringLiteral("y,") + logFolder);
  // 1 x 101 x 100 x 100 rows would be 1,010,000.
  auto block = [](const QString& number, const QString& column, int count, int first) {
    // DDIDs and values count up together from first, so block A with 101 items runs from 1000 to
    // 1100. The three blocks start a thousand apart, and a value therefore tells its column and
    // its place in the block.
    QString items;
    for (int n = 0; n < count; ++n) items += item(first + n, prop(column, QStringLiteral("%1").arg(first + n)));
    return level(number, items);
  };
  const QString doc = report(
      QStringLiteral("R"),
      schemaLevel(QStringLiteral("1"), {QStringLiteral("Name")}) + schemaLevel(QStringLiteral("2"), {QStringLiteral("A")}) +
          schemaLevel(QStringLiteral("3"), {QStringLiteral("B")}) + schemaLevel(QStringLiteral("4"), {QStringLiteral("C")}),
      level(QStringLiteral("1"), item(1, prop(QStringLiteral("Name"), QStringLiteral("Car")) +
                                             block(QStringLiteral("2"), QStringLiteral("A"), 101, 1000) +
                                             block(QStringLiteral("3"), QStringLiteral("B"), 100, 2000) +
                                             block(QStringLiteral("4"), QStringLiteral("C"), 100, 3000))),
      QStringLiteral("<QXReportHeader Interleaving=\"T\"/>"));
  const Obj d = newDisplay();
  QString error;
  // The load still succeeds. Too many rows only stop the interleaving of this block, which the
  // grid size and the log entry below show.
  ASSERT_TRUE(load(d, doc, false, error)) << error.toStdString();
  frmDisplay* form = displayForms().value(0);
  ASSERT_TRUE(form);
  qx::ui::Grid* g = form->fgGrid();
  // One header row plus the longest group; the three groups stand side by side, each starting in
  // the first data row.
  EXPECT_EQ(g->Rows(), 1 + 101) << "the block as placed";
  // Row 1 holds 1000, so row 101 holds 1100, the last value of A in column 5. C, in column 7, has
  // one row fewer and ends in row 100 with 3099.
  EXPECT_EQ(g->TextMatrix(101, 5), QStringLiteral("1100"));
  EXPECT_EQ(g->TextMatrix(100, 7), QStringLiteral("3099"));
  QFile log(logFolder + QStringLiteral("/qxmodeler.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Display: InterleaveSubreportData: Error at 700: 7, ")));
}

TEST_F(ReportLoaderTest, TwoLoadsOnOneObjectGiveTwoWholeGrids) {
  const QString doc = report(
      QStringLiteral("R"),
      schemaLevel(QStringLiteral("1"), {QStringLiteral("Name")}) + schemaLevel(QStringLiteral("2"), {QStringLiteral("Part")}),
      level(QStringLiteral("1"),
            item(1, prop(QStringLiteral("Name"), QStringLiteral("Car")) +
                        level(QStringLiteral("2"), item(11, prop(QStringLiteral("Part"), QStringLiteral("Wheel"))) +
                                                       item(12, prop(QStringLiteral("Part"), QStringLiteral("Door")))))));
  const QStringList expected = {QStringLiteral("Name|Part"), QStringLiteral("Car|Wheel"), QStringLiteral("Car|Door")};
  // One object serves both loads. Columns or rows kept from the first would show up in the second
  // grid, which has to equal the same expected lines.
  const Obj d = newDisplay();
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    QString error;
    ASSERT_TRUE(load(d, doc, false, error)) << error.toStdString();
    // Each load opens a window of its own, so load n is found at index n; the first window stays
    // open.
    frmDisplay* form = displayForms().value(n);
    ASSERT_TRUE(form);
    EXPECT_EQ(matrix(form->fgGrid(), false), expected);
  }
  EXPECT_EQ(displayForms().size(), 2);
}

TEST_F(ReportLoaderTest, LinksLeavingTheFolderAreNotFollowed) {
  const QString sub = report(QStringLiteral("Sub"), schemaLevel(QStringLiteral("1"), {QStringLiteral("Part")}),
                             level(QStringLiteral("1"), item(21, prop(QStringLiteral("Part"), QStringLiteral("Secret")))));
  // A real report outside the folder, and one beside it reached by an allowed name.
  {
    // The inner scope closes the file before the load, so its content is written out by the time a
    // link could reach it.
    QFile outside(qx::test::testRoot() + QStringLiteral("/outside.xml"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(sub.toUtf8());
  }
  writeFile(QStringLiteral("ok.xml"), sub);
  // Both slash forms and the absolute path lead to the same existing file, so a missing file
  // cannot be what keeps its columns out.
  const QStringList escaping = {QStringLiteral("../outside.xml"), QStringLiteral("..\\outside.xml"),
                                qx::test::testRoot() + QStringLiteral("/outside.xml")};
  QString links;
  for (const QString& href : escaping) links += link(href);
  // The allowed link comes last, which shows that refused links do not stop the links after them.
  writeFile(QStringLiteral("main.xml"),
            report(QStringLiteral("Main"), schemaLevel(QStringLiteral("1"), {QStringLiteral("Name")}),
                   level(QStringLiteral("1"), item(1, prop(QStringLiteral("Name"), QStringLiteral("A")) + links +
                                                          link(QStringLiteral("ok.xml")))),
                   QString(), kXlinkNs));
  const Obj d = newDisplay();
  QString error;
  ASSERT_TRUE(load(d, QStringLiteral("main.xml"), true, error)) << error.toStdString();
  frmDisplay* form = displayForms().value(0);
  ASSERT_TRUE(form);
  // outside.xml has the same content as ok.xml, and each link followed from one item adds columns
  // of its own. A single escaping link that was followed would therefore give a second Part
  // column.
  EXPECT_EQ(matrix(form->fgGrid(), false), (QStringList{QStringLiteral("Name|Part"), QStringLiteral("A|Secret")}))
      << "only the link inside the folder adds its columns";
  // A refused link leaves neither an error text nor a box, and the load counts as successful.
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

}  // namespace
}  // namespace qx::main::test
