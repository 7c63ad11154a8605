// The loader's edits of a user toolbar file's XML: macro tools keep their ids or go, run-time
// controls of the menu and draw bars go with the pop-up bars they open; and the name of the
// copy kept of a rejected file.
#include "main/commandbars/tests/ToolbarFileFixture.h"

#include "main/commandbars/ToolbarFileXml.h"

#include "platform/xml/NodeList.h"

using namespace qx::main;
using namespace qx::main::test;
using qx::xml::Node;

namespace {

// EXPECT_TRUE does not end the test, so XML that fails to parse is reported with its text and the
// document is still returned to the caller.
qx::xml::Document xmlDocument(const QString& text) {
  qx::xml::Document doc = qx::xml::Document::create();
  EXPECT_TRUE(doc.loadXML(text)) << text.toStdString();
  return doc;
}

// An element without the attribute still adds an entry, an empty string, so the list has one value
// per matched element and also shows how many matched.
QStringList attributeValues(const qx::xml::Document& doc, const QString& path, const QString& attribute) {
  QStringList values;
  for (const Node& n : doc.selectNodes(path)) values << n.getAttribute(attribute);
  return values;
}

// The title goes between double quotes because a test uses one with an apostrophe (MAC_IT'S).
// Title and controls are inserted as raw XML without escaping. The controls go in last, so a
// percent sign in them is not taken for a placeholder.
QString bar(const QString& title, qint32 barId, const QString& controls) {
  return QStringLiteral("<CommandBar Title=\"%1\" BarID='%2'><Controls>%3</Controls></CommandBar>")
      .arg(title)
      .arg(barId)
      .arg(controls);
}

// Id and IconId start out equal, so a test can tell whether a renumbering reached both. An empty
// name leaves out Parameter and a popupBar of 0 leaves out CommandBarId. Otherwise that number
// must match the BarID given to bar() for the control to open it.
QString control(qint32 id, const QString& name = QString(), qint32 popupBar = 0) {
  QString text = QStringLiteral("<Control Id='%1' IconId='%1'").arg(id);
  if (!name.isEmpty()) text += QStringLiteral(" Parameter=\"%1\"").arg(name);
  if (popupBar) text += QStringLiteral(" CommandBarId='%1'").arg(popupBar);
  return text + QStringLiteral("/>");
}

// Both texts are filled in by one arg call, so a "%2" inside the bars would stay as it is.
QString state(const QString& bars, const QString& iconSets = QString()) {
  return QStringLiteral("<CommandBarsState><CommandBars>%1</CommandBars><Images>%2</Images></CommandBarsState>")
      .arg(bars, iconSets);
}

QString iconSet(const QString& id) { return QStringLiteral("<IconSet Id='%1'><Icon Width='16'/></IconSet>").arg(id); }

using ToolbarFileXmlTest = ToolbarFileTest;

}  // namespace

// Of the four controls on the bar under test, 12000 and 299 go, the latter despite its QXIDM_
// name, while 10050 and the control without an Id stay. Bar 77 goes because the removed 12000
// opened it. The same 12000 on the bar "Other" stays, so the title of the bar decides, not the id
// alone.
TEST_F(ToolbarFileXmlTest, RunTimeControlsOfTheMenuAndDrawBarsGoWithTheirPopups) {
  for (const char* title : {"id_Draw", "id_DrawLine", "id_DrawNode", "Draw", "Controls"}) {
    qx::xml::Document doc = xmlDocument(state(bar(title, 1,
                                                  control(12000, "TB_A", 77) + control(10050, "QXIDM_10050") +
                                                      control(299, "QXIDM_299") + "<Control Parameter='x'/>") +
                                              bar("Other", 2, control(12000, "TB_A")) + bar("Popup", 77, control(5))));
    StripRuntimeControls(doc);
    EXPECT_EQ(attributeValues(doc, QString("//CommandBar[@Title='%1']/Controls/Control").arg(title), "Id"),
              QStringList({"10050", ""}))
        << title;
    EXPECT_EQ(doc.selectNodes("//CommandBar[@BarID='77']").length(), 0) << title;
    EXPECT_EQ(attributeValues(doc, "//CommandBar[@Title='Other']/Controls/Control", "Id"), QStringList({"12000"}))
        << title;
  }
  // A bar with another title keeps its run-time controls and their pop-ups.
  qx::xml::Document kept = xmlDocument(state(bar("Standard", 1, control(12000, "TB_A", 77)) + bar("Popup", 77, "")));
  // Comparing the whole serialised text also catches changes to attributes or bars that a query
  // for particular controls would miss.
  const QString before = kept.xml();
  StripRuntimeControls(kept);
  EXPECT_EQ(kept.xml(), before);
}

TEST_F(ToolbarFileXmlTest, MacroToolsOnBarsKeepTheirIdsEverywhere) {
  qx::xml::Document doc = xmlDocument(state(bar("Standard", 1, control(31200, "MAC_A")) +
                                                bar("Macros", 2, control(157, "QXIDM_157") + control(31200, "MAC_A")) +
                                                bar("Controls", 3, control(157, "QXIDM_157") + control(31200, "MAC_A")),
                                            iconSet("157") + iconSet("31200")));
  // The pool's next id differs from 31200, so a needless renumbering would show both in the ids
  // and in the allocated list. Finding MAC_A with 31200 on two bars and in "Controls" is no clash,
  // since it is one tool under one name.
  macros->nextMacroToolId = 31040;
  RenumberMacroTools(doc);
  EXPECT_TRUE(macros->allocated.isEmpty());
  EXPECT_EQ(attributeValues(doc, "//Control[@Parameter='MAC_A']", "Id"), QStringList({"31200", "31200", "31200"}));
  EXPECT_EQ(attributeValues(doc, "//Control[@Parameter='MAC_A']", "IconId"), QStringList({"31200", "31200", "31200"}));
  EXPECT_EQ(attributeValues(doc, "//Images/IconSet", "Id"), QStringList({"157", "31200"}));
  EXPECT_EQ(attributeValues(doc, "//Control[@Parameter='QXIDM_157']", "Id"), QStringList({"157", "157"}));
}

// A tool whose id cannot be kept gets one new id in all its controls and its icons, and the
// pool's ids that kept tools hold are passed over.
TEST_F(ToolbarFileXmlTest, AMacroToolWhoseIdCannotBeKeptGetsANewOneNoKeptToolHolds) {
  // In the first case A keeps 31041 and B's 500 has to go; the pool offers 31041, which A holds,
  // so B takes 31042. In the second both have 31005; A comes first and keeps it, and B is offered
  // 31005, then takes 31006. The allocated list includes the ids passed over.
  const struct {
    const char* what;
    qint32 idOfA, idOfB;  // both stand on a bar; A comes first
    qint32 nextInPool;
    QList<qint32> allocated;
    const char* newIdOfB;
  } cases[] = {
      {"an id outside the pool", 31041, 500, 31041, {31041, 31042}, "31042"},
      {"the id of a tool before it", 31005, 31005, 31005, {31005, 31006}, "31006"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString a = control(c.idOfA, "MAC_A"), b = control(c.idOfB, "MAC_B");
    qx::xml::Document doc = xmlDocument(
        state(bar("Standard", 1, a + b) + bar("Controls", 3, a + b), iconSet(QString::number(c.idOfB))));
    // The macros object outlives one pass of the loop, so its list and its next id are set afresh
    // before each call.
    macros->allocated.clear();
    macros->nextMacroToolId = c.nextInPool;
    RenumberMacroTools(doc);
    EXPECT_EQ(attributeValues(doc, "//Control[@Parameter='MAC_A']", "Id"),
              QStringList({QString::number(c.idOfA), QString::number(c.idOfA)}));
    EXPECT_EQ(attributeValues(doc, "//Control[@Parameter='MAC_B']", "Id"), QStringList({c.newIdOfB, c.newIdOfB}));
    EXPECT_EQ(attributeValues(doc, "//Control[@Parameter='MAC_B']", "IconId"), QStringList({c.newIdOfB, c.newIdOfB}));
    EXPECT_EQ(macros->allocated, c.allocated);
  }
}

// MAC_ON_BAR stays because it also stands on "Standard". MAC_POPUP_LOST names its bar 9 through
// CommandBarId, whereas MAC_IT'S has no such link and shares only its name with the title of bar
// 10, so that lookup must cope with the apostrophe. Icon set 40000 belongs to neither removed tool
// and stays.
TEST_F(ToolbarFileXmlTest, MacroToolsOnlyInTheCatalogueGoWithTheirPopupBarAndIcons) {
  qx::xml::Document doc = xmlDocument(
      state(bar("Standard", 1, control(31001, "MAC_ON_BAR")) +
                bar("Controls", 3,
                    control(31001, "MAC_ON_BAR") + control(31006, "MAC_POPUP_LOST", 9) + control(31007, "MAC_IT'S")) +
                bar("MAC_POPUP_LOST", 9, control(31008)) + bar("MAC_IT'S", 10, ""),
            iconSet("31001") + iconSet("31006") + iconSet("31007") + iconSet("40000")));
  RenumberMacroTools(doc);
  EXPECT_EQ(attributeValues(doc, "//CommandBar[@Title='Controls']/Controls/Control", "Parameter"),
            QStringList({"MAC_ON_BAR"}));
  EXPECT_EQ(attributeValues(doc, "//CommandBar", "Title"), QStringList({"Standard", "Controls"}));
  EXPECT_EQ(attributeValues(doc, "//Images/IconSet", "Id"), QStringList({"31001", "40000"}));
}

// The id 31005 is one that macro tools have in other tests here, but the name does not begin with
// MAC_, so the tool must not be treated as a macro even though it stands only in "Controls".
TEST_F(ToolbarFileXmlTest, ADocumentWithoutMacroToolsIsLeftAsItIs) {
  qx::xml::Document doc =
      xmlDocument(state(bar("Controls", 3, control(157, "QXIDM_157") + control(31005, "NOT_A_MACRO")), iconSet("157")));
  const QString before = doc.xml();
  RenumberMacroTools(doc);
  EXPECT_EQ(doc.xml(), before);
  EXPECT_TRUE(macros->allocated.isEmpty());
}

// The tool is only in "Controls", where a macro tool with a numeric id would simply be removed;
// the unreadable id must still reach the caller as error 13.
TEST_F(ToolbarFileXmlTest, AMacroControlWithoutANumericIdIsAnError) {
  qx::xml::Document doc = xmlDocument(state(bar("Controls", 3, "<Control Id='x' Parameter='MAC_A'/>")));
  EXPECT_EQ(errorOf([&] { RenumberMacroTools(doc); }), 13);
}

// The caption becomes part of a file name, so it is used only when the whole of it is a V and
// three numbers joined by underscores. V9_2 lacks the third number, "V1_2_3 " has a trailing
// space, and captions with slashes or backslashes could otherwise lead out of the folder; these
// all get the fixed suffix. Only the returned path is compared, so /u need not exist.
TEST_F(ToolbarFileXmlTest, ARejectedFileIsCopiedBesideItselfOnly) {
  const struct {
    const char* caption;
    const char* copy;
  } cases[] = {
      {"V9_2_0", "/u/qxuser.tbf.V9_2_0"},
      {"V10_0_123", "/u/qxuser.tbf.V10_0_123"},
      {"", "/u/qxuser.tbf.unknown-version"},
      {"V9_2", "/u/qxuser.tbf.unknown-version"},
      {"V9_2_0/../../etc", "/u/qxuser.tbf.unknown-version"},
      {"..\\..\\x", "/u/qxuser.tbf.unknown-version"},
      {"V1_2_3 ", "/u/qxuser.tbf.unknown-version"},
  };
  for (const auto& c : cases) EXPECT_EQ(RejectedCopyPath("/u/qxuser.tbf", c.caption), c.copy) << c.caption;
}
