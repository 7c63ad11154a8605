// Building the command bars from the toolbar definition file and the menu extension files
// beside it: tools, bands and entries, shortcuts, the extension files' own rules and errors,
// and what an error of the definition file leaves behind.
#include "main/commandbars/tests/ToolbarFileFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXToolBarExtension.h"
#include "main/commandbars/QXToolBarExtensions.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/commandbars/ToolbarFileXml.h"

#include "platform/ui/commandbars/CommandBars.h"

#include <QColor>

#include <algorithm>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;

namespace {

// Extension files number their tools from 1 upwards on their own, so a ToolID there means
// something only together with its GUID. Two GUIDs let the tests use several files without their
// tools colliding.
const QString kGuid = QStringLiteral("BBA54D6F-7112-434f-80F1-2183749CCCDC");
const QString kOtherGuid = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

// The highest ToolID here is 60200, which fixes the ids the first test expects for the version
// controls; a tool added with a higher id shifts them. Style='notanumber' sits on the last tool to
// show that an unreadable number does not end the load: the bands and version controls still
// follow.
const QString kTools = QStringLiteral(
    "<QXTool Name='QXIDM_157' ToolID='157' Caption='&amp;Save' ShortcutKey='CONTROL+S' Category='File'"
    "        ToolTipText='Save the diagram'/>"
    "<QXTool Name='QXIDM_10011' ToolID='10011' ControlType='2' Width='60' ComboStyle='list' Caption='Size'/>"
    "<QXTool Name='QXIDM_10036' ToolID='10036' ControlType='3' Width='120' Caption='Find' Text='abc'/>"
    "<QXTool Name='id_File' ToolID='60100' SubBand='id_File' Caption='&amp;File'/>"
    "<QXTool Name='COLOR_PEN' ToolID='60200' ControlType='7' Caption='Pen colour'/>"
    "<QXTool Name='QXIDM_503' ToolID='503' Caption='Hide workspace' Hidden='true' Visible='False'"
    "        HelpContextID='77' MacroArgs='arg' ROState='2' Checked='1' Style='notanumber'/>");
// In the band Broken the undefined QXIDM_404 stands between two defined tools, so that the test
// can tell a band that stops at the bad entry from one that merely skips it.
const QString kBands = QStringLiteral(
    "<QXBand Type='2' Name='id_File'><QXTool Name='QXIDM_157'/><QXTool Name='QXIDM_503' BeginGroup='True'/></QXBand>"
    "<QXBand Type='1' Name='Main Menu' Visible='True' Wrappable='False' Caption='Menu Bar'>"
    "  <QXTool Name='id_File' SubBand='id_File' Caption='&amp;File'/></QXBand>"
    "<QXBand Type='0' Name='Standard' Visible='True' Wrappable='False' Caption='Standard'>"
    "  <QXTool Name='QXIDM_157'/><QXTool Name='QXIDM_10036'/></QXBand>"
    "<QXBand Type='0' Name='Broken' Visible='False' Wrappable='False' Caption='Broken'>"
    "  <QXTool Name='QXIDM_157'/><QXTool Name='QXIDM_404'/><QXTool Name='QXIDM_10011'/></QXBand>");

// The tools and bands go in as raw XML, so callers must escape captions themselves. The
// three-argument arg() fills all places in one pass, so a %1 inside an inserted text would stay as
// it is.
QString extensionFile(const QString& guid, const QString& tools, const QString& bands) {
  return QStringLiteral("<QXToolbar ExtensionGUID='%1'><QXTools>%2</QXTools><QXBands>%3</QXBands></QXToolbar>")
      .arg(guid, tools, bands);
}

}  // namespace

// One load of kTools and kBands, read back from every side: the tool's properties, the bands'
// entries, the key bindings and the options of the control.
TEST_F(ToolbarFileTest, TheDefinitionFileGivesToolsBandsEntriesAndKeys) {
  // The caption table gets a different text from the file's, so the check further down can tell
  // which of the two ends up on the picker.
  engine->toolCaptions["COLOR_PEN"] = "Pen";
  atb->Load(definitionFile(kTools, kBands), QString());

  EXPECT_FALSE(atb->IsUserTBFile());
  EXPECT_TRUE(atb->GetDockState().isEmpty());
  // While this flag is true the toolbar refreshes no control, so a load that left it set would
  // freeze the state of every menu and bar.
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);

  Ptr<QXToolbarTool> save = tools()->item("QXIDM_157");
  ASSERT_TRUE(save);
  EXPECT_EQ(save->toolID(), 157);
  EXPECT_EQ(save->Caption(), "&Save");
  EXPECT_EQ(save->Category(), "File");
  EXPECT_EQ(save->ToolTipText(), "Save the diagram");
  EXPECT_EQ(save->UpdateFlags(), 256 | 64);  // visible and placed
  // 8 is the CONTROL flag of the shortcut grammar, and the command found is the ToolID, not the
  // name.
  EXPECT_EQ(bars->KeyBindings()->FindCommand(8, 'S'), 157);

  Ptr<QXToolbarTool> size = tools()->item("QXIDM_10011");
  EXPECT_EQ(size->ControlType(), 2);
  EXPECT_EQ(size->CBWidth(), 60);
  // False is right for ComboStyle='list': DropDownListStyle true stands for a box that can be
  // typed in, false for a pure list.
  EXPECT_FALSE(size->DropDownListStyle());
  Ptr<QXToolbarTool> find = tools()->item("QXIDM_10036");
  EXPECT_EQ(find->ControlType(), 3);
  // The same Width attribute ends up in CBWidth for a combo and in EditWidth for an edit box.
  EXPECT_EQ(find->EditWidth(), 120);
  EXPECT_EQ(find->Text(), "abc");

  // A tool with a SubBand and no ControlType opens a pop-up band.
  Ptr<QXToolbarTool> file = tools()->item("id_File");
  EXPECT_EQ(file->ControlType(), 5);
  EXPECT_EQ(bandToolNames(bands()->find("id_File")), QStringList({"QXIDM_157", "QXIDM_503"}));
  EXPECT_TRUE(bands()->find("id_File")->Tools()->itemAt(1)->BeginGroup());
  QXToolbarBand* menu = bands()->find(LocalString(55910));
  ASSERT_TRUE(menu);
  // The Type 1 band takes over the menu bar the control already has instead of adding a bar.
  EXPECT_EQ(menu->Band(), bars->ActiveMenuBar());
  EXPECT_EQ(menu->Tools()->itemAt(0)->SubBand(), bands()->find("id_File"));

  Ptr<QXToolbarTool> hide = tools()->item("QXIDM_503");
  EXPECT_FALSE(hide->Visible());
  EXPECT_EQ(hide->UpdateFlags(), 64);  // placed, not shown
  EXPECT_EQ(hide->HelpContextID(), 77);
  EXPECT_EQ(hide->MacroArgument(), "arg");
  EXPECT_EQ(hide->ROState(), 2);
  EXPECT_TRUE(hide->Checked());
  EXPECT_TRUE(bars->Options()->IsHiddenCommand(503));

  // The colour picker asks the caption table, then takes the definition's caption.
  EXPECT_TRUE(engine->captionRequests.contains("COLOR_PEN 0"));
  EXPECT_EQ(tools()->item("COLOR_PEN")->Caption(), "Pen colour");
  // kBands defines no band of this name; the picker brings its own, filled with 17 entries.
  EXPECT_EQ(bands()->find("COLOR_PEN")->Tools()->Count(), 17);

  // A band entry naming a tool that is not defined ends that band, and only that band.
  EXPECT_EQ(bandToolNames(bands()->find("Standard")), QStringList({"QXIDM_157", "QXIDM_10036"}));
  // QXIDM_10011 is defined but comes after the unknown QXIDM_404, so it is missing too, while the
  // entry before the bad one stays.
  EXPECT_EQ(bandToolNames(bands()->find("Broken")), QStringList({"QXIDM_157"}));

  // The version controls, with ids above the definition file's and the picker's.
  const struct {
    const char* name;
    QString caption;
  } versions[] = {{"QXVersion", ProgramVersionText()}, {"QXTBVersion", "5"}, {"QXTBLocale", "409"}};
  // The file's highest id is 60200, so the first free one is 60201. Building the picker uses 18
  // ids, one more than its band has entries, which leaves 60219, 60220 and 60221 for the three
  // controls in this order.
  qint32 id = 60201 + 18;
  for (const auto& v : versions) {
    Ptr<QXToolbarTool> tool = tools()->item(v.name);
    ASSERT_TRUE(tool) << v.name;
    EXPECT_EQ(tool->Caption(), v.caption) << v.name;
    EXPECT_FALSE(tool->Visible());
    EXPECT_FALSE(tool->Enabled());
    EXPECT_EQ(tool->toolID(), id++) << v.name;
  }
}

// The flags add up: SHIFT is 4, CONTROL 8 and ALT 16, so ALT+CONTROL gives 24. Case does not
// matter, and function keys count from F1 = 112, so F5 is 116. Of several keys the last one wins,
// as in N+CONTROL+Q, and a text without a key gives key 0.
TEST_F(ToolbarFileTest, ShortcutTextsFollowTheGrammar) {
  const struct {
    const char* text;
    qint32 flags, key;
  } cases[] = {
      {"CONTROL+N", 8, 78},        {"SHIFT+F5", 4, 116}, {"ALT+CONTROL+DELETE", 24, 46},
      {"control+shift+s", 12, 83}, {"F12", 0, 123},      {"CONTROL+1", 8, 49},
      {"N+CONTROL+Q", 8, 81},      {"CONTROL", 8, 0},    {"f13", 0, 70},  // no such function key: "F"
      {"Alt+delete", 16, 46},      {"", 0, 0},
  };
  for (const auto& c : cases) {
    const ShortcutBinding b = ParseShortcutText(c.text);
    EXPECT_EQ(b.flags, c.flags) << c.text;
    EXPECT_EQ(b.key, c.key) << c.text;
  }
}

// The expected lists follow from adding 8 and 12 to the shortcut's own flags and keeping each
// result once. F1 gives 0, 8 and 12; CONTROL+F1 gives 8 and 12; SHIFT+F1 gives 4, and both
// additions end at 12.
TEST_F(ToolbarFileTest, AnF1ShortcutGetsControlAndControlShiftBindingsToo) {
  const struct {
    const char* shortcut;
    QList<qint32> flags;  // the bindings of key F1 to the tool
  } cases[] = {{"F1", {0, 8, 12}}, {"CONTROL+F1", {8, 12}}, {"SHIFT+F1", {4, 12}}};
  for (const auto& c : cases) {
    // A new toolbar for each case, because the whole list of bindings is compared and keys from an
    // earlier case would spoil it.
    auto toolbar = freshToolbar();
    toolbar->Load(
        definitionFile(
            QStringLiteral("<QXTool Name='QXIDM_173' ToolID='173' Caption='Help' ShortcutKey='%1'/>").arg(c.shortcut),
            QString()),
        QString());
    QList<qint32> flags;
    for (const auto& binding : toolbar->m_objToolBar()->KeyBindings()->items()) {
      EXPECT_EQ(binding->Key(), 112) << c.shortcut;
      EXPECT_EQ(binding->Command(), 173) << c.shortcut;
      flags << binding->FVirt();
    }
    // Sorted so that the check does not depend on the order in which the bindings were added.
    std::sort(flags.begin(), flags.end());
    EXPECT_EQ(flags, c.flags) << c.shortcut;
  }
}

// Each file stands or falls alone: an error in one is logged and shown, and the files after it are
// still read.
TEST_F(ToolbarFileTest, MenuExtensionFilesAddTheirToolsOrAreReportedAndSkipped) {
  const QString def = definitionFile(kTools, kBands);
  // Read in name order: a valid file, one the schema refuses, one with an entry for a tool it
  // does not define, and a valid one after them.
  const QString image = "<ExtensionImage>" + base64Bitmap(Qt::red) + "</ExtensionImage>";
  write("a_tools.tbx",
        extensionFile(kGuid,
                      "<QXTool ToolID='1' Caption='Add-in One' ShortcutKey='CONTROL+SHIFT+Q'>" + image + "</QXTool>"
                      "<QXTool ToolID='2' Caption='Add-in Two'/>"
                      "<QXTool ToolID='3' ControlType='7' Caption='No pickers for add-ins'/>",
                      "<QXBand Type='0' Name='Standard' Visible='True' Wrappable='False' Caption='Standard'>"
                      "  <QXTool ToolID='1' ExtensionPreviousToolID='157'/><QXTool ToolID='2'/></QXBand>"));
  write("b_invalid.tbx", "<QXToolbar><QXTools><QXTool ToolID='1' Caption='x'/></QXTools></QXToolbar>");
  // The upper-case ending is deliberate, since it must be picked up like .tbx. Tool 5 is placed
  // before the entry for the undefined tool 9, so it must survive the error.
  write("c_unknown.TBX",
        extensionFile(kOtherGuid, "<QXTool ToolID='5' Caption='Kept'/>",
                      "<QXBand Type='0' Name='Standard' Visible='True' Wrappable='False' Caption='Standard'>"
                      "  <QXTool ToolID='5'/><QXTool Name='Nine' ToolID='9'/></QXBand>"));
  // It shares its GUID with the file before it, so two files can add tools under one GUID.
  write("d_after.tbx", extensionFile(kOtherGuid, "<QXTool ToolID='6' Caption='Read after the errors'/>", ""));
  write("notes.txt", "not a menu extension file");

  atb->Load(def, QString());

  const QString one = GetExtensionToolKey(kGuid, 1);
  const QString two = GetExtensionToolKey(kGuid, 2);
  const QString kept = GetExtensionToolKey(kOtherGuid, 5);
  // Tool 1 asks for the place after 157 and tool 2 follows it. Tool 5 of the later file names no
  // previous tool and goes to the end.
  EXPECT_EQ(bandToolNames(bands()->find("Standard")), QStringList({"QXIDM_157", one, two, "QXIDM_10036", kept}));

  Ptr<QXToolbarTool> first = tools()->item(one);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->IsExtensionTool());
  QXToolBarExtension* extension = atb->ExtensionTools()->ItemByExtensionID(kGuid, 1);
  ASSERT_TRUE(extension);
  EXPECT_EQ(extension->InternalToolID(), first->toolID());
  // The number in the file is 1, but the tool runs under an internal id from 65536 up, clear of
  // the ids in the definition file.
  EXPECT_GE(first->toolID(), 65536);
  EXPECT_EQ(extension->Tool(), first.get());
  // The picture of the file, and the key bound to the tool's own id.
  EXPECT_TRUE(atb->iconCollection()->HasIcon(first->Control()->effectiveIconId()));
  // 12 is CONTROL (8) plus SHIFT (4).
  EXPECT_EQ(bars->KeyBindings()->FindCommand(12, 'Q'), first->toolID());
  EXPECT_FALSE(tools()->item(GetExtensionToolKey(kGuid, 3)));  // colour pickers are the program's

  EXPECT_TRUE(tools()->item(kept));
  EXPECT_TRUE(tools()->item(GetExtensionToolKey(kOtherGuid, 6)));

  const QString text = log();
  // A file refused by the schema is logged with number 1 and an empty description.
  EXPECT_TRUE(text.contains(FormatLocalString(LocalString(457), {folder + "/b_invalid.tbx", "\r\n", 1, ""})))
      << text.toStdString();
  EXPECT_TRUE(
      text.contains(FormatLocalString(LocalString(457), {folder + "/c_unknown.TBX", "\r\n", 8214,
                                                         FormatLocalString(LocalString(454), {"Nine", "Standard"})})))
      << text.toStdString();
  // One message each for b_invalid.tbx and c_unknown.TBX; the dropped colour picker and notes.txt
  // cause none.
  EXPECT_EQ(messages().size(), 2);
  // The extension files do not stop the load: the version controls are there.
  EXPECT_TRUE(tools()->item("QXVersion"));
}

TEST_F(ToolbarFileTest, ExtensionEntriesGoAfterTheirPreviousToolOrAtTheEnd) {
  const QString def = definitionFile(kTools, kBands);
  write("a.tbx", extensionFile(kGuid,
                               "<QXTool ToolID='1' Caption='One'/><QXTool ToolID='2' Caption='Two'/>"
                               "<QXTool ToolID='3' Caption='Three'/><QXTool ToolID='4' Caption='Four'/>",
                               "<QXBand Type='0' Name='Standard' Visible='True' Wrappable='False' Caption='Standard'>"
                               "  <QXTool ToolID='1'/>"                                          // at the end
                               "  <QXTool ToolID='2' ExtensionPreviousToolID='157'/>"            // after 157
                               "  <QXTool ToolID='3'/>"                                          // after 2
                               "  <QXTool ToolID='4' ExtensionPreviousToolID='0'/></QXBand>"));  // after 3
  atb->Load(def, QString());
  const auto key = [](int n) { return GetExtensionToolKey(kGuid, n); };
  // The band starts as 157, 10036. Tool 1 has nothing to follow and goes to the end; 2 goes right
  // after 157; 3 and 4 each go after the entry placed just before them, because a previous id of 0
  // counts like a missing one.
  EXPECT_EQ(bandToolNames(bands()->find("Standard")),
            QStringList({"QXIDM_157", key(2), key(3), key(4), "QXIDM_10036", key(1)}));
}

// Unlike an error in an extension file, one in the definition file stops everything after it, the
// version controls included. Tools read before the error stay.
TEST_F(ToolbarFileTest, AnErrorInTheDefinitionFileEndsTheLoadAndReleasesTheHold) {
  commandLineOptions().gQAReporting = true;
  atb->Load(definitionFile("<QXTool Name='QXIDM_157' ToolID='157' Caption='Save'/>"
                           "<QXTool Name='QXIDM_158' ToolID='158'/>"  // no caption
                           "<QXTool Name='QXIDM_159' ToolID='159' Caption='Never read'/>",
                           ""),
            QString());
  EXPECT_TRUE(tools()->item("QXIDM_157"));
  EXPECT_FALSE(tools()->item("QXIDM_159"));
  EXPECT_FALSE(tools()->item("QXVersion"));
  // The menu timer applies tool updates again.
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(
      messages()[0].startsWith("There is a problem loading the toolbar file. QX may not function correctly.\r\n\r\n"));
  EXPECT_TRUE(messages()[0].contains("Caption"));
}

TEST_F(ToolbarFileTest, ADefinitionFileThatIsNoXmlGivesNothingButExtensionsAndVersions) {
  write("a.tbx", extensionFile(kGuid, "<QXTool ToolID='1' Caption='One'/>", ""));
  atb->Load(write("qxmodeler.tbf", "<QXToolbar><unclosed></QXToolbar>"), QString());
  // Text that cannot be parsed is passed over silently, in contrast to the faulty tool in the test
  // above, which gives a message.
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_TRUE(tools()->item(GetExtensionToolKey(kGuid, 1)));
  // With no ids to read, the pool starts at 60001. The version control gets that very id although
  // an extension tool was loaded, so extension tools take nothing from this pool.
  EXPECT_EQ(tools()->item("QXVersion")->toolID(), 60001);
}
