// The tool check: the free macro ids of the definition, tool and band definitions recorded as
// the toolbar makes them, renamed macro tools, and the result file written at exit.
#include "main/infrastructure/AppPath.h"
#include "main/commandbars/MissingToolChecker.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/commandbars/tests/ToolbarFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace qx::main::test {
namespace {

using qx::com::Ptr;

// A test calls start() with a small definition, then makes tools and bands or calls the checker
// directly. The recorder that start() installs writes to the checker's XML document, and
// definitions() and entries() read that document back in order.
class ToolCheckTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    setToolCheckHooks(nullptr);  // as in the program: the check's start installs its recorder
    // With this option off, StartToolCheck makes no checker and start() would have nothing to
    // return.
    commandLineOptions().gToolCheck = true;
    // The message about the missing pretty-printer is not what these tests look at.
    QFile printer(installFolder() + "/ppxml.exe");
    // An empty file is enough to keep the message away, so tests can compare the message list
    // exactly.
    ASSERT_TRUE(printer.open(QIODevice::WriteOnly));
  }

  // Starts the check over a definition with these tool definitions and bands.
  MissingToolChecker& start(const QString& tools, const QString& bands = QString()) {
    const QString path = QDir::tempPath() + "/definition.tbf";
    QFile f(path);
    // Every start() writes to the same path, so Truncate is needed to keep a longer earlier
    // definition from leaving its tail behind.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(("<QXToolbar><QXTools>" + tools + "</QXTools><QXBands>" + bands + "</QXBands></QXToolbar>").toUtf8());
    // Closed before the check reads it, or part of the text could still sit in the buffer.
    f.close();
    toolCheckHooks().StartToolCheck(path);  // the main window's road: no recorder yet
    EXPECT_TRUE(toolChecker());
    return *toolChecker();
  }

  // The values go into the XML as they are, so a caller must escape characters such as the
  // ampersand itself.
  static QString macroTool(const QString& name, qint32 id, const QString& caption = "M") {
    return QString("<QXTool Name=\"%1\" ToolID=\"%2\" Caption=\"%3\" MacroArgs=\"\"/>").arg(name).arg(id).arg(caption);
  }

  // "name=id" of every tool definition, and "name" of every entry of a band, in order.
  QStringList definitions() const {
    QStringList out;
    const auto nodes = toolChecker()->document().selectNodes("//QXToolbar/QXTools/QXTool");
    for (int i = 0; i < nodes.length(); ++i)
      out << nodes.item(i).getAttribute("Name") + "=" + nodes.item(i).getAttribute("ToolID");
    return out;
  }
  QStringList entries(const QString& band) const {
    QStringList out;
    // The band name is placed between single quotes in the query, so it must not contain one.
    const auto nodes = toolChecker()->document().selectNodes("//QXBands/QXBand[@Name='" + band + "']/QXTool");
    for (int i = 0; i < nodes.length(); ++i) out << nodes.item(i).getAttribute("Name");
    return out;
  }
};

// Macro ids start at 31000. Ids missing below the highest one in use form the pool, and
// nextMacroId is the one after the highest: 31000, 31001 and 31005 give the pool 31002 to 31004
// and the next id 31006. Without any macro tool the pool holds just 31000 and the next id is
// 31001.
TEST_F(ToolCheckTest, FreeMacroIdsComeFromTheGapsThenFromAboveTheHighest) {
  struct Case {
    std::vector<qint32> ids;
    // The free ids in ascending order, the order in which they are handed out.
    std::vector<qint32> pool;
    qint32 next;
  };
  const std::vector<Case> cases = {
      {{31000, 31001, 31005}, {31002, 31003, 31004}, 31006},
      {{}, {31000}, 31001},
      {{1501, 12000, 60001, 31002}, {31000, 31001}, 31003},  // command, internal and pool ids aside
      {{31001, 39000}, {31000}, 31002},                       // 39000 is no new highest
  };
  for (const Case& c : cases) {
    QString tools;
    // Names are built from the ids, so each definition in a case is distinct.
    for (qint32 id : c.ids) tools += macroTool("T" + QString::number(id), id);
    MissingToolChecker& checker = start(tools);
    EXPECT_EQ(checker.macroIdPool(), c.pool) << tools.toStdString();
    EXPECT_EQ(checker.nextMacroId(), c.next) << tools.toStdString();
  }
}

// The three definitions leave 31002, 31003 and 31004 free. The first three new tools take these,
// and the fourth finds the pool empty and takes 31006, the one above the highest.
TEST_F(ToolCheckTest, MacroToolsPlacedOnBandsTakeTheFreeIdsInOrder) {
  MissingToolChecker& checker =
      start(macroTool("MAC_A", 31000) + macroTool("MAC_B", 31001) + macroTool("MAC_C", 31005),
            "<QXBand Name=\"Macros\"/>");
  QXToolbarBand* band = toolbarBand("Macros", {});
  // These run-time ids start at 32001 and must not show up in the document, where each new macro
  // tool gets an id from the definition's own free ones.
  qint32 id = 32000;  // the ids the macro tools have at run time
  for (const char* name : {"MAC_N1", "MAC_N2", "MAC_N3", "MAC_N4"}) {
    mainTool(++id, name);
    // Adding the tool to the band is enough to record an entry; the test makes no call to the
    // checker itself.
    band->Tools()->add(id, name);
  }
  EXPECT_EQ(definitions(), QStringList({"MAC_A=31000", "MAC_B=31001", "MAC_C=31005", "MAC_N1=31002", "MAC_N2=31003",
                                        "MAC_N3=31004", "MAC_N4=31006"}));
  EXPECT_EQ(entries("Macros"), QStringList({"MAC_N1", "MAC_N2", "MAC_N3", "MAC_N4"}));
  EXPECT_TRUE(checker.changed());
}

// With 38999 in use the pool holds 31000 to 38998, and the next id is 39000, which is already past
// the range.
TEST_F(ToolCheckTest, RunningOutOfMacroIdsIsReportedAndGivesZero) {
  MissingToolChecker& checker = start(macroTool("MAC_LAST", 38999));
  ASSERT_EQ(checker.nextMacroId(), 39000);
  // The size is read once, before the loop, because every call takes an id out of the pool.
  for (size_t i = checker.macroIdPool().size(); i > 0; --i) checker.ToolCheckNextMacroID();
  EXPECT_EQ(checker.ToolCheckNextMacroID(), 0);
  // The whole list is compared, so none of the calls that emptied the pool may have reported
  // anything.
  EXPECT_EQ(messages(), QStringList{"TOOLCHECK: Out of macro ids  ABORT"});
}

// Captions are compared without regard to letter case, spaces, ampersand, dots and parentheses.
// Starting from 1, 2 the band grows to 1, 2, 5 (no caption, so at the end), then 1, 6, 2, 5
// (before Save), then 7, 1, 6, 2, 5 (before Open).
TEST_F(ToolCheckTest, BandEntriesGoBeforeTheEntryWhoseCaptionMatches) {
  start("<QXTool Name=\"QXIDM_1\" ToolID=\"1\" Caption=\"&amp;Open...\"/>"
        "<QXTool Name=\"QXIDM_2\" ToolID=\"2\" Caption=\"Save\"/>",
        "<QXBand Name=\"File\"><QXTool Name=\"QXIDM_1\" Caption=\"&amp;Open...\"/>"
        "<QXTool Name=\"QXIDM_2\" Caption=\"Save\"/></QXBand>");
  QXToolbarBand* band = toolbarBand("File", {});
  for (auto [id, name] : {std::pair{5, "QXIDM_5"}, {6, "QXIDM_6"}, {7, "QXIDM_7"}}) mainTool(id, name);
  MissingToolChecker& checker = *toolChecker();
  struct Case {
    const char* tool;
    // The caption of the existing entry to go before, not that of the tool being added; empty
    // means at the end.
    QString caption;
  };
  for (const Case& c : {Case{"QXIDM_5", ""}, Case{"QXIDM_6", "SAVE"}, Case{"QXIDM_7", "( o P e N )"}})
    checker.ToolCheckAddToolToBand(band->Tools(), tools()->item(c.tool).get(), c.caption);
  EXPECT_EQ(entries("File"), QStringList({"QXIDM_7", "QXIDM_1", "QXIDM_6", "QXIDM_2", "QXIDM_5"}));
  // Definitions are listed in the order of recording, whatever place the tool took on the band.
  EXPECT_EQ(definitions(), QStringList({"QXIDM_1=1", "QXIDM_2=2", "QXIDM_5=5", "QXIDM_6=6", "QXIDM_7=7"}));
  // A tool already on the band gets no second entry.
  checker.ToolCheckAddToolToBand(band->Tools(), tools()->item("QXIDM_5").get(), QString());
  EXPECT_EQ(entries("File").count("QXIDM_5"), 1);
}

// A band that the definition already has counts as no change. An unknown one is put before the
// existing bands, and adding it again has no effect, so two bands remain.
TEST_F(ToolCheckTest, NewPopupBandsAreRecordedFirstAndOnce) {
  MissingToolChecker& checker = start(QString(), "<QXBand Name=\"File\"/>");
  QXToolbarBand* known = toolbarBand("File", {});
  QXToolbarBand* fresh = toolbarBand("id_MyMenu", {});
  checker.ToolCheckAddBand(known);
  EXPECT_FALSE(checker.changed());
  checker.ToolCheckAddBand(fresh);
  checker.ToolCheckAddBand(fresh);
  const auto bands = checker.document().selectNodes("//QXBands/QXBand");
  ASSERT_EQ(bands.length(), 2);
  // Being item 0 shows that it went in front of File; the attributes beside the name are written
  // by the checker.
  EXPECT_EQ(bands.item(0).xml(), "<QXBand Name=\"id_MyMenu\" Type=\"2\" Visible=\"True\" Wrappable=\"False\"/>");
}

// A macro tool's name holds its caption after the colon, in capitals and without spaces, so the
// caption "New Name" turns MAC_X:OLD into MAC_X:NEWNAME. The definition and the entries on both
// bands must change together, or the entries would name a tool that is no longer defined.
TEST_F(ToolCheckTest, ARenamedMacroToolIsRenamedEverywhere) {
  start(macroTool("MAC_X:OLD", 31000, "Old") + "<QXTool Name=\"QXIDM_9\" ToolID=\"9\" Caption=\"Nine\"/>",
        "<QXBand Name=\"A\"><QXTool Name=\"MAC_X:OLD\"/></QXBand><QXBand Name=\"B\"><QXTool Name=\"MAC_X:OLD\"/></QXBand>");
  Ptr<QXToolbarTool> macro = mainTool(31000, "MAC_X:OLD", 0, "Old");
  Ptr<QXToolbarTool> command = mainTool(9, "QXIDM_9", 0, "Nine");
  macro->setCaption("New Name");  // heard through the installed checker
  command->setCaption("Ten");
  // The id 31000 stays with the renamed tool, and the command tool keeps its name because only its
  // caption attribute changes.
  EXPECT_EQ(definitions(), QStringList({"MAC_X:NEWNAME=31000", "QXIDM_9=9"}));
  EXPECT_EQ(entries("A"), QStringList{"MAC_X:NEWNAME"});
  EXPECT_EQ(entries("B"), QStringList{"MAC_X:NEWNAME"});
  EXPECT_EQ(toolChecker()->document().selectSingleNode("//QXTool[@Name='QXIDM_9']").getAttribute("Caption"), "Ten");
}

// "&Print..." and "Print" count as the same caption, so the first update records nothing.
TEST_F(ToolCheckTest, OnlyRealChangesOfCaptionTooltipAndArgumentAreRecorded) {
  MissingToolChecker& checker = start("<QXTool Name=\"QXIDM_3\" ToolID=\"3\" Caption=\"&amp;Print...\"/>");
  Ptr<QXToolbarTool> tool = mainTool(3, "QXIDM_3", 0, "Print");
  checker.ToolCheckUpdateTool(tool.get());  // same caption once normalised; no tooltip attribute
  EXPECT_FALSE(checker.changed());
  // The setter reports to the checker by itself; the definition had no MacroArgs attribute, so
  // recording the argument adds one.
  tool->setMacroArgument("x");
  EXPECT_TRUE(checker.changed());
  EXPECT_EQ(checker.document().selectSingleNode("//QXTool").getAttribute("MacroArgs"), "x");
}

TEST_F(ToolCheckTest, ExitWritesTheResultOnlyAfterAChange) {
  const QString out = ToolCheckOutputPath();
  {
    // The inner block closes this file before the check runs, so that "previous" is on disk.
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
  }
  start(QString(), "<QXBand Name=\"File\"/>");
  FinishToolCheck(out);
  EXPECT_EQ(readFile(out), "previous");  // nothing recorded: nothing written
  EXPECT_FALSE(QFileInfo::exists(out + ".BAK"));

  // Switched on for the second exit, whose closing message is checked at the end.
  commandLineOptions().gQAReporting = true;
  mainTool(5, "QXIDM_5");
  toolbarBand("File", {})->Tools()->add(5, "QXIDM_5");
  FinishToolCheck(out);
  // The earlier result is kept under .BAK instead of being lost when the new one is written.
  EXPECT_EQ(readFile(out + ".BAK"), "previous");
  EXPECT_TRUE(readFile(out).contains("<QXTool BeginGroup=\"False\" Caption=\"QXIDM_5\" Name=\"QXIDM_5\""));
  // The intermediate file must not stay behind in the program's folder.
  EXPECT_FALSE(QFileInfo::exists(installFolder() + "/temp.xml"));
  ASSERT_FALSE(messages().isEmpty());
  EXPECT_EQ(messages().last(), "Tools have been placed in the menu system which were not in the master toolbar file. "
                               "If ONLY QX shipped macros were used, then the master TBF may be incomplete. "
                               "Please forward :\r\n" + out + " to development.");
}

TEST_F(ToolCheckTest, ThePrettyPrinterFormatsTheResultWhenItIsThere) {
  // Takes away the file that SetUp made, and does so before start(), which is when a missing
  // printer is reported.
  QFile::remove(installFolder() + "/ppxml.exe");
  start(QString(), "<QXBand Name=\"File\"/>");
  ASSERT_EQ(messages().size(), 1);
  EXPECT_TRUE(messages()[0].startsWith("Could not find ppxml.exe in " + installFolder() +
                                       " - the output file will not be formatted.\r\n\r\nTo improve"));
  mainTool(5, "QXIDM_5");
  toolbarBand("File", {})->Tools()->add(5, "QXIDM_5");
  // A printer that marks what it writes.
  const QString printer = installFolder() + "/ppxml";
  QFile script(printer);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The script writes only when called as: -a, input file, output file. The marker in the result
  // therefore proves both the call's form and that the printer's output was used.
  script.write("#!/bin/sh\n[ \"$1\" = -a ] && { echo '<!-- formatted -->'; cat \"$2\"; } > \"$3\"\n");
  // Closed before it is run, so that the script is complete on disk; the owner's execute
  // permission set next is needed to launch it.
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  FinishToolCheck(ToolCheckOutputPath());
  EXPECT_TRUE(readFile(ToolCheckOutputPath()).startsWith("<!-- formatted -->"));
}

// Finishing must cope with there being no checker, since the program's exit can come without a
// check having started.
TEST_F(ToolCheckTest, NothingHappensWhileTheCheckIsOff) {
  commandLineOptions().gToolCheck = false;
  StartToolCheck(QDir::tempPath() + "/none.tbf");
  EXPECT_FALSE(toolChecker());
  FinishToolCheck(ToolCheckOutputPath());
  EXPECT_FALSE(QFileInfo::exists(ToolCheckOutputPath()));
}

// The unfinished tag makes the whole file fail to parse, so there is no document to record in. A
// caption change then leaves the changed flag alone, while adding a tool to a band still sets it.
TEST_F(ToolCheckTest, AnUnreadableDefinitionRecordsNothingButStillCountsAsAChange) {
  MissingToolChecker& checker = start("<broken");
  QXToolbarBand* band = toolbarBand("File", {});
  mainTool(5, "QXIDM_5");
  Ptr<QXToolbarTool> tool = tools()->item("QXIDM_5");
  tool->setCaption("Other");
  EXPECT_FALSE(checker.changed());
  checker.ToolCheckAddToolToBand(band->Tools(), tool.get(), QString());
  EXPECT_TRUE(checker.changed());
  // Adding a band has no such tolerance: without a loaded document it raises error 91.
  EXPECT_EQ(errorOf([&] { checker.ToolCheckAddBand(band); }), 91);
}

}  // namespace
}  // namespace qx::main::test
