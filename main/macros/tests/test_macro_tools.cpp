// Macro tools on the real main window (offscreen, loaded from the shipped toolbar definition
// file): tool names and their parse, the tool-id pool, the tools of procedures, the reset to
// the definition file, the macro-menu members of automation clients, and a macro item placed
// in the Diagram menu, opened and clicked as a user would.
#include "main/macros/tests/MacroFakes.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/macros/MacroMenus.h"
#include "main/macros/MacroState.h"
#include "main/macros/MacroTools.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"
#include "platform/win/MessageBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>

namespace qx::main::test {
namespace {

using namespace qx::main::macros;
using qx::com::makePtr;
using qx::com::Ptr;
using qx::engine::RecordingServicesEngine;
using qx::win::MessageBoxService;

// Calls the macro-tool functions against a main window loaded from a copy of the toolbar
// definition file and looks at the tools, bands, pending flags and ids they leave. A tool gets its
// id from a pool of released ids or, when that is empty, from a counter in macroState(). Both are
// shared by the whole program, so the fixture empties the pool before and after each test. The
// recording engine decides which macro commands are allowed, and a recording macro host takes the
// place of real macro runs. Engine, host and any change to the definition file must be in place
// before loadWindow, because the window reads them while loading.
constexpr qint32 kStringMainMenuBand = 55910;

// The program's macro host, recording the macro runs the main window's tool clicks ask for.
class RecordingRuns : public ProgramMacroHost {
 public:
  QStringList runs;
  // Writes down the run and reports success without running anything. A null argument gives the
  // name alone; otherwise the value's type is recorded too, so a test can tell a text argument
  // from an empty or converted one.
  bool ExecuteMacro(const QString& name, QVariant* argument) override {
    QString run = name;
    if (argument) run += QStringLiteral(" [%1] %2").arg(argument->typeName(), argument->toString());
    runs << run;
    return true;
  }
};

// A list of ids as text, for comparisons (Qt's comparison of two empty lists hands memcmp a null
// pointer, which the sanitizer build reports).
QString ids(const QList<qint32>& list) {
  QStringList texts;
  for (qint32 id : list) texts << QString::number(id);
  return texts.join(u',');
}
QString pooled() { return ids(MacroToolIdPoolContents()); }

class MacroToolsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    services = makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    // The engine gets a pointer to the list, not a copy, so a test can still refuse a command
    // after SetUp by adding its name.
    macros::test::answerCommandStates(*services, &refused);
    installProgramMacroHost();
    // Takes the place of the host just installed. RecordingRuns derives from ProgramMacroHost, so
    // everything except running a macro still goes through the program's own code.
    setMacroHost(runs);
    ClearMacroToolIdPool();
    // Called from SetUp and not from a constructor, so the override of a derived fixture is
    // reached.
    editDefinition();
    loadWindow();
    atb = form->ATB();
    // Drops what the loading may have shown, so that the message counts in the tests start from
    // zero.
    MessageBoxService::reset();
  }
  void TearDown() override {
    if (form) form->close();
    setMacroRunner(nullptr);
    ClearMacroToolIdPool();
    MainWindowTest::TearDown();
  }
  // Changes the copied definition file before the window loads it.
  virtual void editDefinition() {}

  QXToolbarBand* band(const QString& name) const { return atb->Bands()->find(name); }
  Ptr<QXToolbarTool> tool(const QString& name) const { return atb->Tools()->lookup(QVariant(name)); }
  QStringList names(const QString& bandName) const {
    QStringList list;
    QXToolbarBand* b = band(bandName);
    // A missing band gives a marker entry, so that a failed comparison tells it from a band
    // without tools.
    if (!b) return {"<no band>"};
    for (qint32 i = 0; i < b->Tools()->Count(); ++i) list << b->Tools()->itemAt(i)->name();
    return list;
  }
  QStringList macroToolNames() const {
    QStringList list;
    for (qint32 i = 0; i < atb->Tools()->Count(); ++i)
      if (atb->Tools()->itemAt(i)->name().startsWith("MAC_")) list << atb->Tools()->itemAt(i)->name();
    return list;
  }
  // A public procedure of the fake host: project.module.procedure.
  qx::com::ObjectRef procedure(const QString& project, const QString& module, const QString& name) {
    auto p = makePtr<macros::test::FakeProject>();
    p->name = project;
    // The fixture keeps the project alive: the returned reference is to a procedure deep inside
    // it, and the local pointer ends with this function.
    projects << p;
    return qx::com::ObjectRef(p->add(module)->add(name));
  }

  Ptr<RecordingServicesEngine> services;
  // Names of macro commands the engine refuses, written without the MAC_ prefix, as in
  // "PROJ.MOD.DENIED".
  QStringList refused;
  std::shared_ptr<RecordingRuns> runs = std::make_shared<RecordingRuns>();
  QList<Ptr<macros::test::FakeProject>> projects;
  QXToolbar* atb = nullptr;
};

// ---- names ----------------------------------------------------------------------------------

TEST(MacroToolNames, NamesAndTheirParse) {
  // The rules of a tool name: upper case, no blanks, MAC_ in front. A caption adds a tag after a
  // colon, with "&" and the dots dropped, so "&Open..." becomes ":OPEN". This lets one macro have
  // several tools with different captions.
  EXPECT_EQ(MacroToolName("Proj.Mod.Run Me", ""), "MAC_PROJ.MOD.RUNME");
  EXPECT_EQ(MacroToolName("Proj.Mod.Run Me", "&Open..."), "MAC_PROJ.MOD.RUNME:OPEN");
  EXPECT_EQ(MacroToolNameForProc("Proj", "Mod", "Run Me", "&Open..."), "MAC_PROJ.MOD.RUNME:OPEN");
  // Parentheses and blanks are dropped from a popup's name, so two names that differ only in these
  // lead to the same popup.
  EXPECT_EQ(MacroPopupName("My (Own) Pop"), "MAC_POPUP_MYOWNPOP");

  struct Case {
    QString name, project, module, procedure, key;
  };
  // Fields the parse does not reach keep their values ("p", "m", "x").
  const Case cases[] = {
      {"MAC_PROJ.MOD.RUNME:OPEN", "PROJ", "MOD", "RUNME", "PROJ.MOD.RUNME:OPEN"},
      {"MAC_P.M", "P", "m", "x", "P.M"},
      {"MAC_P.M.X.Y", "P", "M", "X.Y", "P.M.X.Y"},
      {"MAC_....", "", "", "..", "...."},
      {"MAC_PROJ", "PROJ", "m", "x", "PROJ"},
      {"MAC_P:M.X.Y", "P", "m", "x", "P:M.X.Y"},
      {"MAC_P.M.", "P", "m", "x", "P.M."},
      {"MAC_", "", "m", "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // The parse splits at the first two dots and leaves the rest to the procedure: "P.M.X.Y" gives
    // P, M and "X.Y". The module is set only when a procedure text follows, so "P.M" and "P.M."
    // both leave "m" in place. A colon ends the split part, hence "P:M.X.Y" yields just P, while
    // the key is always the full text after MAC_.
    QString project = "p", module = "m", procedure = "x", unused = "u", key = "k";
    ParseMacroToolName(c.name, project, module, procedure, unused, key);
    EXPECT_EQ(project, c.project);
    EXPECT_EQ(module, c.module);
    EXPECT_EQ(procedure, c.procedure);
    EXPECT_EQ(unused, "u");
    EXPECT_EQ(key, c.key);
  }
}

// ---- the id pool ----------------------------------------------------------------------------

TEST_F(MacroToolsTest, ThePoolHandsOutReleasedIdsOnceAndOldestFirst) {
  MacroState& s = macroState();
  EXPECT_EQ(s.gNextMacroToolId, 31001);  // the shipped file defines no macro tools
  // Moved up to 31010 so that counted ids cannot be confused with the released 31005 and 31000.
  s.gNextMacroToolId = 31010;
  struct Step {
    const char* what;
    std::function<void()> run;
    QList<qint32> pool;
  };
  QList<qint32> handedOut;
  auto allocate = [&] { handedOut << AllocateMacroToolId(); };
  // The steps build on each other and must stay in this order. Releasing accepts 31000 to 39000
  // and ignores an id already in the pool. Three allocations then empty the pool from the front,
  // and the fourth finds it empty and takes 31010 from the counter.
  const Step steps[] = {
      {"release 31005 twice", [] { ReleaseMacroToolId(31005); ReleaseMacroToolId(31005); }, {31005}},
      {"ids outside the range", [] { ReleaseMacroToolId(30999); ReleaseMacroToolId(39001); ReleaseMacroToolId(-2); },
       {31005}},
      {"39000 is taken back", [] { ReleaseMacroToolId(39000); ReleaseMacroToolId(31000); }, {31005, 39000, 31000}},
      {"oldest first", allocate, {39000, 31000}},
      {"then the next", [&] { allocate(); allocate(); }, {}},
      {"then counted", allocate, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.run();
    EXPECT_EQ(pooled(), ids(step.pool));
  }
  EXPECT_EQ(ids(handedOut), "31005,39000,31000,31010");
  EXPECT_EQ(s.gNextMacroToolId, 31011);
  // An id below the range gives -1 and does not reach the pool.
  EXPECT_EQ(ReleaseMacroToolIdIfUnused(30000), -1);
  EXPECT_TRUE(MacroToolIdPoolContents().isEmpty());

  // 38999 is the last id counted out; 39000 never is.
  s.gNextMacroToolId = 38999;
  EXPECT_EQ(AllocateMacroToolId(), 38999);
  EXPECT_EQ(s.gNextMacroToolId, 39000);
  // Taking the last free id is still a normal allocation; the message comes with the next one.
  EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
}

TEST_F(MacroToolsTest, OutOfIdsTheToolHoldingTheHighestGoesAndItsIdComesBack) {
  // The counter has reached its end and the pool is empty, so the next request can be met only by
  // giving up an existing tool.
  macroState().gNextMacroToolId = 39000;
  atb->Tools()->add(38999, "MAC_OLD.MOD.RUN");
  ASSERT_TRUE(tool("MAC_OLD.MOD.RUN"));

  EXPECT_EQ(AllocateMacroToolId(), 38999);
  EXPECT_FALSE(tool("MAC_OLD.MOD.RUN"));
  // The deleted tool's id was handed straight on, so it is not waiting in the pool. Otherwise two
  // tools could end up with 38999.
  EXPECT_TRUE(MacroToolIdPoolContents().isEmpty());
  EXPECT_EQ(macroState().gNextMacroToolId, 39000);
  const auto records = MessageBoxService::recorded();
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records.at(0).request.text,
            LocalString(48) + "\r\n" + FormatLocalString(LocalString(415), {LocalString(55022)}));
  EXPECT_EQ(records.at(0).request.style, 16);
  EXPECT_TRUE(records.at(0).request.title.endsWith("VBA"));  // after the product title
  const QString text = log();
  const qsizetype out = text.indexOf("VBA - Out of macro Tool IDs");
  ASSERT_GE(out, 0);
  // The log has to show the shortage before the id that was reused because of it.
  EXPECT_GT(text.indexOf("VBA - Re-using macro Tool ID : 38999"), out);
}

TEST_F(MacroToolsTest, TheNextIdFollowsTheHighestMacroToolOfTheToolbar) {
  atb->Tools()->add(31200, "MAC_A.B.C");
  atb->Tools()->add(31100, "MAC_POPUP_X");
  // The highest id of the three, but its name does not begin with MAC_, so it must not count. A
  // popup does count; here it lies below 31200, and the next id becomes 31201.
  atb->Tools()->add(35000, "QXIDM_35000");
  ReleaseMacroToolId(31050);
  RecomputeNextMacroToolId();
  EXPECT_EQ(macroState().gNextMacroToolId, 31201);
  EXPECT_EQ(pooled(), "31050");  // the pool is not touched
}

// A restart: the macro tools placed in the user's toolbar file come back with their ids, and the
// pool goes on above the highest of them.
TEST_F(MacroToolsTest, MacroToolIdsOfTheUserToolbarFileSurviveARestart) {
  macroState().gNextMacroToolId = 31200;
  QString macro = "Proj.Mod.Run", caption = "Run", tools = "&Tools", before, tag;
  bool separator = false, popup = false;
  // The member takes its arguments by reference, which is why even the empty ones are variables.
  // No tool of the macro's own exists yet, so a tagged tool is made, with 31200 from the counter.
  ASSERT_EQ(InsertMacroItemInMenu(macro, caption, tools, before, tag, separator, popup), 0);
  ASSERT_TRUE(names("id_Tools").contains("MAC_PROJ.MOD.RUN:RUN"));
  ASSERT_EQ(tool("MAC_PROJ.MOD.RUN:RUN")->toolID(), 31200);
  // The folder of the user's toolbar file has to exist before Save can write there.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(userToolbarFile()).path()));
  atb->Save(userToolbarFile(), QString());

  // The next run counts its ids from the start again.
  form->close();
  ClearMacroToolIdPool();
  // Set back on purpose: without this, 31201 could simply be left over from the first run and
  // would not show that the counter is worked out from the loaded file.
  macroState().gNextMacroToolId = 31000;
  loadWindow();
  // The old pointer belongs to the toolbar of the closed window and must be fetched again.
  atb = form->ATB();
  ASSERT_TRUE(tool("MAC_PROJ.MOD.RUN:RUN"));
  EXPECT_EQ(tool("MAC_PROJ.MOD.RUN:RUN")->toolID(), 31200);
  EXPECT_TRUE(names("id_Tools").contains("MAC_PROJ.MOD.RUN:RUN"));
  EXPECT_EQ(macroState().gNextMacroToolId, 31201);
  // A tool made after the restart gets the next id and does not collide with the restored 31200.
  EXPECT_EQ(tool(AddMacroTool(procedure("Next", "Mod", "Go")))->toolID(), 31201);
}

// ---- the tools of procedures ----------------------------------------------------------------

TEST_F(MacroToolsTest, AddMacroToolMakesAToolPerPublicProcedure) {
  // Works after SetUp because the engine looks at this list when it is asked.
  refused << "PROJ.MOD.DENIED";
  struct Case {
    QString project, module, procedure;
    QString toolName;  // empty: no tool
    bool enabled;
  };
  // The module named by string 55952 together with the procedure named by 55953 gets no tool, in
  // whatever case they are written. Both must match: another procedure of that module gets its
  // tool as usual.
  const Case cases[] = {
      {"Proj", "Mod", "Run Me", "MAC_PROJ.MOD.RUNME", true},
      {"Proj", "Mod", "Denied", "MAC_PROJ.MOD.DENIED", false},
      {"Proj", LocalString(55952), LocalString(55953), "", false},
      {"Proj", LocalString(55952).toLower(), LocalString(55953).toUpper(), "", false},
      {"Proj", LocalString(55952), "Other", "MAC_PROJ." + LocalString(55952).toUpper() + ".OTHER", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure.toStdString());
    const qint32 countBefore = atb->Tools()->Count();
    const QString name = AddMacroTool(procedure(c.project, c.module, c.procedure));
    EXPECT_EQ(name, c.toolName);
    if (c.toolName.isEmpty()) {
      EXPECT_EQ(atb->Tools()->Count(), countBefore);
      continue;
    }
    const Ptr<QXToolbarTool> t = tool(name);
    ASSERT_TRUE(t);
    // Until a menu gives it a caption, the tool shows its own name without the four characters
    // "MAC_".
    EXPECT_EQ(t->Caption(), name.mid(4));
    EXPECT_EQ(t->Category(), LocalString(410));
    EXPECT_GE(t->toolID(), 31000);
    EXPECT_LT(t->toolID(), 39000);
    // The function sets pending flags and does not change the tool's state at once;
    // ApplyPendingToolUpdates does that later. A refused command is marked for disabling but still
    // for showing, so it appears greyed and not missing.
    EXPECT_EQ(bool(t->UpdateFlags() & kToolEnablePending), c.enabled);
    EXPECT_EQ(bool(t->UpdateFlags() & kToolDisablePending), !c.enabled);
    EXPECT_TRUE(t->UpdateFlags() & kToolShowPending);
  }
  // A tool placed in a menu before is reused and marked hidden.
  const Ptr<QXToolbarTool> run = tool("MAC_PROJ.MOD.RUNME");
  const qint32 id = run->toolID();
  // Overwrites all flags, so the pending marks seen below can come only from the second
  // AddMacroTool call.
  run->setUpdateFlags(kToolPlacedInBand);
  EXPECT_EQ(AddMacroTool(procedure("Proj", "Mod", "Run Me")), "MAC_PROJ.MOD.RUNME");
  // The same id shows that the tool was reused and not deleted and made again.
  EXPECT_EQ(tool("MAC_PROJ.MOD.RUNME")->toolID(), id);
  EXPECT_TRUE(run->UpdateFlags() & kToolHidePending);
  EXPECT_FALSE(run->UpdateFlags() & kToolShowPending);
}

TEST_F(MacroToolsTest, DeleteMacroToolKeepsPlacedToolsAndDropsUnplacedPopups) {
  QString popupName = "Reports", none;
  ASSERT_EQ(CreatePopUpMenu(popupName, none), 0);
  const qint32 popupId = tool("MAC_POPUP_REPORTS")->toolID();
  ASSERT_TRUE(band("MAC_POPUP_REPORTS"));

  // Asked to keep it, a popup never placed in a menu goes for good all the same.
  EXPECT_EQ(DeleteMacroTool("MAC_POPUP_REPORTS", false), 0);
  EXPECT_FALSE(tool("MAC_POPUP_REPORTS"));
  EXPECT_FALSE(band("MAC_POPUP_REPORTS"));
  // The popup's id is back in the pool, which is why the next tool made below receives it.
  EXPECT_EQ(pooled(), QString::number(popupId));

  // A placed tool only leaves the macro category. (It took the released id.)
  const QString name = AddMacroTool(procedure("Proj", "Mod", "Run"));
  EXPECT_EQ(tool(name)->toolID(), popupId);
  QString macro = "Proj.Mod.Run", caption = "Run", menu = "&Diagram", before = "&Redraw", tag;
  bool separator = false, popup = false;
  // With an empty tag and the macro's own tool present, that tool itself goes into the menu; no
  // second tool with ":RUN" is made.
  ASSERT_EQ(InsertMacroItemInMenu(macro, caption, menu, before, tag, separator, popup), 0);
  ASSERT_TRUE(names("id_Diagram").contains(name));
  EXPECT_EQ(DeleteMacroTool(name, false), 0);
  ASSERT_TRUE(tool(name));
  // The category is emptied while the tool stays in its menu and keeps its id, so nothing may go
  // to the pool yet. Handing the id out again would give two tools the same one.
  EXPECT_EQ(tool(name)->Category(), "");
  EXPECT_TRUE(MacroToolIdPoolContents().isEmpty());

  // For good: out of the band and the toolbar, the id back in the pool.
  const qint32 id = tool(name)->toolID();
  EXPECT_EQ(DeleteMacroTool(name, true), 0);
  EXPECT_FALSE(tool(name));
  EXPECT_FALSE(names("id_Diagram").contains(name));
  EXPECT_EQ(pooled(), QString::number(id));
  EXPECT_FALSE(form->SQXtbUpdating());

  // An error (no such tool) gives -1 and clears the menu-change flag.
  form->setSQXtbUpdating(false);
  EXPECT_EQ(DeleteMacroTool("MAC_NO.SUCH.TOOL", true), -1);
  EXPECT_FALSE(form->SQXtbUpdating());
}

// ---- the reset to the definition file -------------------------------------------------------

// The copied definition file also defines a macro tool (id 31200, in the Tools menu) and a macro
// popup whose name holds an apostrophe, with its band.
class DefinedMacroToolsTest : public MacroToolsTest {
 protected:
  void editDefinition() override {
    QFile file(definitionFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The replaced text must match the file exactly, indentation included. If it does not, nothing
    // is inserted and no error is raised here; the tests notice it by asserting that the tool or
    // its menu entry exists.
    text.replace("  <QXTools>\n",
                 "  <QXTools>\n"
                 "    <QXTool Name=\"MAC_KEEP.MOD.RUN\" ToolID=\"31200\" Caption=\"Keep\" Category=\"Macros\"/>\n"
                 "    <QXTool Name=\"MAC_POPUP_BOB'S\" ToolID=\"31150\" SubBand=\"MAC_POPUP_BOB'S\" "
                 "Caption=\"Bob's\" Category=\"Macros\"/>\n");
    // The popup's band goes in before the Tools menu's band, and the same macro tool is placed in
    // both, as the first item of the Tools menu.
    text.replace("    <QXBand Type=\"2\" Name=\"id_Tools\">\n",
                 "    <QXBand Type=\"2\" Name=\"MAC_POPUP_BOB'S\">\n"
                 "      <QXTool Name=\"MAC_KEEP.MOD.RUN\" Caption=\"Keep\"/>\n"
                 "    </QXBand>\n"
                 "    <QXBand Type=\"2\" Name=\"id_Tools\">\n"
                 "      <QXTool Name=\"MAC_KEEP.MOD.RUN\" Caption=\"Keep\"/>\n");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
  }
};

TEST_F(DefinedMacroToolsTest, TheNextIdFollowsTheDefinitionFile) {
  ASSERT_TRUE(tool("MAC_KEEP.MOD.RUN"));
  // The highest macro id in the file is 31200; the popup's 31150 lies below it, so counting starts
  // at 31201.
  EXPECT_EQ(macroState().gNextMacroToolId, 31201);
}

TEST_F(DefinedMacroToolsTest, ClearMacroMenusKeepsWhatTheFileDefines) {
  ASSERT_TRUE(names("id_Tools").contains("MAC_KEEP.MOD.RUN"));
  ASSERT_TRUE(band("MAC_POPUP_BOB'S"));
  // Made at run time: a macro item in the Tools menu, a popup (with an apostrophe in its
  // name) placed in the Diagram menu holding an item.
  QString macro = "Proj.Mod.Run", caption = "Run", tools = "&Tools", diagram = "&Diagram", before = "", tag;
  QString popupName = "Ann's", none;
  bool separator = false, popup = false;
  ASSERT_EQ(InsertMacroItemInMenu(macro, caption, tools, before, tag, separator, popup), 0);
  ASSERT_EQ(CreatePopUpMenu(popupName, none), 0);
  ASSERT_EQ(InsertPopupMenuItemInMenu(popupName, diagram, before, separator), 0);
  QString inPopup = "Ann's", inPopupCaption = "In Ann's";
  ASSERT_EQ(InsertMacroItemInMenu(macro, inPopupCaption, inPopup, before, tag, separator, popup), 0);
  // The apostrophe survives in tool and band names while the blank is dropped: "In Ann's" becomes
  // "INANN'S". Looking up such a name in the definition file has to cope with the quote character.
  ASSERT_EQ(names("MAC_POPUP_ANN'S"), QStringList({"MAC_PROJ.MOD.RUN:INANN'S"}));
  ASSERT_TRUE(names("id_Tools").contains("MAC_PROJ.MOD.RUN:RUN"));
  ASSERT_TRUE(names("id_Diagram").contains("MAC_POPUP_ANN'S"));
  ASSERT_TRUE(band("MAC_POPUP_ANN'S"));
  // Taken before the clearing to show that it hands no ids back, not even that of the popup it
  // deletes.
  const QList<qint32> poolBefore = MacroToolIdPoolContents();

  ClearMacroMenus();
  EXPECT_FALSE(names("id_Tools").contains("MAC_PROJ.MOD.RUN:RUN"));
  EXPECT_TRUE(names("id_Tools").contains("MAC_KEEP.MOD.RUN"));
  EXPECT_FALSE(names("id_Diagram").contains("MAC_POPUP_ANN'S"));
  // Popups and macro tools are treated differently: a popup made at run time goes with its tool
  // and band, whereas an ordinary macro tool is just taken out of the menus and can be placed
  // again.
  EXPECT_FALSE(tool("MAC_POPUP_ANN'S"));
  EXPECT_FALSE(band("MAC_POPUP_ANN'S"));
  EXPECT_TRUE(tool("MAC_POPUP_BOB'S"));
  EXPECT_TRUE(band("MAC_POPUP_BOB'S"));
  EXPECT_EQ(names("MAC_POPUP_BOB'S"), QStringList({"MAC_KEEP.MOD.RUN"}));
  EXPECT_TRUE(tool("MAC_PROJ.MOD.RUN:RUN"));  // only out of the bands
  EXPECT_EQ(pooled(), ids(poolBefore));
}

TEST_F(MacroToolsTest, ClearMacroMenusWithoutADefinitionFileChangesNothing) {
  QString macro = "Proj.Mod.Run", caption = "Run", tools = "&Tools", before, tag;
  bool separator = false, popup = false;
  ASSERT_EQ(InsertMacroItemInMenu(macro, caption, tools, before, tag, separator, popup), 0);
  const QStringList before1 = names("id_Tools");
  // The window is already loaded, so the file is needed only for the comparison. Without it there
  // is no telling which items belong, and the menus must stay as they are.
  ASSERT_TRUE(QFile::remove(definitionFile()));
  ClearMacroMenus();
  EXPECT_EQ(names("id_Tools"), before1);
}

// ---- the macro-menu members -----------------------------------------------------------------

// The members' arguments, by reference as the members take them.
struct Args {
  QString macro, caption, menu, before, tag;
  bool separator = false, popup = false;
};

TEST_F(MacroToolsTest, TheMacroMenuMembers) {
  // Takes its arguments as a copy, so the member's changes do not spread between calls. The one
  // change of interest, to the "before" text, is passed out through the pointer.
  auto insert = [](Args a, QString* beforeAfter = nullptr) {
    const qint32 r = InsertMacroItemInMenu(a.macro, a.caption, a.menu, a.before, a.tag, a.separator, a.popup);
    if (beforeAfter) *beforeAfter = a.before;
    return r;
  };
  // The macro's own tool, made up front for the rows that need one: captions without a tag, the
  // bitmap and the help ids.
  const QString plain = AddMacroTool(procedure("Proj", "Mod", "Plain"));
  ASSERT_EQ(plain, "MAC_PROJ.MOD.PLAIN");
  const QString bitmap = QDir(QDir::tempPath()).filePath("macro-tool.bmp");
  {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(bitmap, "BMP"));
  }

  // The rows share one window and run in order. Later rows rely on earlier ones: the "Run &Weekly"
  // item of the second row is checked again in the third and hidden in the last.
  struct Row {
    const char* what;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"#TOP# inserts first and comes back empty",
       [&] {
         QString before;
         // "#TOP#" stands in for the name of an item to insert before. The member empties the
         // caller's text once it has used it.
         EXPECT_EQ(insert({"Proj.Mod.Top", "Top Item", "&Diagram", "#TOP#"}, &before), 0);
         EXPECT_EQ(before, "");
         EXPECT_EQ(names("id_Diagram").value(0), "MAC_PROJ.MOD.TOP:TOPITEM");
         EXPECT_EQ(tool("MAC_PROJ.MOD.TOP:TOPITEM")->MacroArgument(), "");
         EXPECT_EQ(tool("MAC_PROJ.MOD.TOP:TOPITEM")->Category(), LocalString(410));
       }},
      {"a tag gives the tagged tool its macro argument, before the named item",
       [&] {
         EXPECT_EQ(insert({"Proj.Mod.Run", "Run &Weekly", "&Diagram", "&Redraw", "weekly"}), 0);
         const QStringList inMenu = names("id_Diagram");
         // QXIDM_310 is the tool captioned "&Redraw", so the new item has to stand directly in
         // front of it.
         EXPECT_EQ(inMenu.indexOf("MAC_PROJ.MOD.RUN:RUNWEEKLY") + 1, inMenu.indexOf("QXIDM_310"));
         EXPECT_EQ(tool("MAC_PROJ.MOD.RUN:RUNWEEKLY")->MacroArgument(), "weekly");
         EXPECT_EQ(tool("MAC_PROJ.MOD.RUN:RUNWEEKLY")->Caption(), "Run &Weekly");
       }},
      {"one macro under two captions, then a caption reused with a new tag",
       [&] {
         EXPECT_EQ(insert({"Proj.Mod.Run", "Run &Daily", "&Diagram", "&Redraw", "daily"}), 0);
         EXPECT_EQ(tool("MAC_PROJ.MOD.RUN:RUNDAILY")->MacroArgument(), "daily");
         EXPECT_EQ(tool("MAC_PROJ.MOD.RUN:RUNWEEKLY")->MacroArgument(), "weekly");
         // Caption and macro make up the tool's name, so inserting the same pair again finds the
         // same tool. The id stays, the argument is replaced, and the menu still holds a single
         // entry.
         const qint32 id = tool("MAC_PROJ.MOD.RUN:RUNDAILY")->toolID();
         EXPECT_EQ(insert({"Proj.Mod.Run", "Run &Daily", "&Diagram", "&Redraw", "every day"}), 0);
         EXPECT_EQ(tool("MAC_PROJ.MOD.RUN:RUNDAILY")->toolID(), id);
         EXPECT_EQ(tool("MAC_PROJ.MOD.RUN:RUNDAILY")->MacroArgument(), "every day");
         EXPECT_EQ(names("id_Diagram").count("MAC_PROJ.MOD.RUN:RUNDAILY"), 1);
       }},
      {"an empty tag uses the macro's own tool, placed once, and renames it",
       [&] {
         EXPECT_EQ(insert({"Proj.Mod.Plain", "Plain One", "&Diagram", "&Redraw"}), 0);
         // The entry in the menu carries a caption of its own beside that of the tool. Renaming
         // has to reach both, or the menu would go on showing "Plain One".
         EXPECT_EQ(band("id_Diagram")->Tools()->item(plain)->Caption(), "Plain One");
         EXPECT_EQ(insert({"Proj.Mod.Plain", "Plain Two", "&Diagram", "&Redraw"}), 0);
         EXPECT_EQ(names("id_Diagram").count(plain), 1);
         EXPECT_EQ(tool(plain)->Caption(), "Plain Two");
         EXPECT_EQ(band("id_Diagram")->Tools()->item(plain)->Caption(), "Plain Two");
         EXPECT_FALSE(macroToolNames().contains("MAC_PROJ.MOD.PLAIN:PLAINONE"));
         EXPECT_FALSE(macroToolNames().contains("MAC_PROJ.MOD.PLAIN:PLAINTWO"));
       }},
      {"an empty tag without the macro's tool makes the tagged tool with no argument",
       [&] {
         EXPECT_EQ(insert({"Other.Mod.Run", "Other", "&Diagram", "&Redraw"}), 0);
         EXPECT_TRUE(tool("MAC_OTHER.MOD.RUN:OTHER"));
         EXPECT_EQ(tool("MAC_OTHER.MOD.RUN:OTHER")->MacroArgument(), "");
         EXPECT_FALSE(tool("MAC_OTHER.MOD.RUN"));
       }},
      {"a menu that does not exist: -1, the tool only marked shown",
       [&] {
         // The tool is made before the menu is looked up, so it remains after the failure, marked
         // to be shown but placed nowhere.
         EXPECT_EQ(insert({"Proj.Mod.Lost", "Lost", "No Such Menu", ""}), -1);
         EXPECT_TRUE(tool("MAC_PROJ.MOD.LOST:LOST")->UpdateFlags() & kToolShowPending);
       }},
      {"a macro popup used as a menu",
       [&] {
         QString name = "My Pop", none;
         EXPECT_EQ(CreatePopUpMenu(name, none), 0);
         QString menu = "&Tools", before = "&Spelling...";
         bool separator = false;
         EXPECT_EQ(InsertPopupMenuItemInMenu(name, menu, before, separator), 0);
         EXPECT_EQ(names("id_Tools").value(0), "MAC_POPUP_MYPOP");
         // A popup can be addressed as a menu by the name it was created with; "My Pop" leads to
         // the band MAC_POPUP_MYPOP.
         EXPECT_EQ(insert({"Proj.Mod.Run", "In Pop", "My Pop", "", "pop"}), 0);
         EXPECT_EQ(names("MAC_POPUP_MYPOP"), QStringList({"MAC_PROJ.MOD.RUN:INPOP"}));
         // Placed in a menu, the popup stays when made again under its name.
         QString again = "My Pop";
         // Making it again must not replace it, since that would lose the item placed in it above.
         EXPECT_EQ(CreatePopUpMenu(again, none), 0);
         EXPECT_EQ(names("MAC_POPUP_MYPOP"), QStringList({"MAC_PROJ.MOD.RUN:INPOP"}));
       }},
      {"a popup never placed is replaced; an empty name is refused; removal frees the id",
       [&] {
         QString name = "Loose", none, empty;
         EXPECT_EQ(CreatePopUpMenu(name, none), 0);
         const qint32 first = tool("MAC_POPUP_LOOSE")->toolID();
         // Not placed in a menu, the first popup is deleted and a new one made. The deletion puts
         // the id in the pool and the creation takes it out again, so the id is the same though
         // the tool is new.
         EXPECT_EQ(CreatePopUpMenu(name, none), 0);
         EXPECT_TRUE(tool("MAC_POPUP_LOOSE"));
         EXPECT_TRUE(band("MAC_POPUP_LOOSE"));
         EXPECT_EQ(tool("MAC_POPUP_LOOSE")->toolID(), first);  // the released id came back
         EXPECT_EQ(CreatePopUpMenu(empty, none), -1);
         EXPECT_EQ(RemovePopUpMenu(name), 0);
         EXPECT_FALSE(tool("MAC_POPUP_LOOSE"));
         EXPECT_FALSE(band("MAC_POPUP_LOOSE"));
         EXPECT_TRUE(MacroToolIdPoolContents().contains(first));
         // The second removal finds no such popup and answers -1.
         EXPECT_EQ(RemovePopUpMenu(name), -1);
       }},
      {"separators: after a separator, set before an item, a False flag keeps a mark",
       [&] {
         Args a{"Proj.Mod.Sep", "Sep", "&Diagram", "&Redraw", "s"};
         a.separator = true;
         EXPECT_EQ(insert(a), 0);
         EXPECT_TRUE(band("id_Diagram")->Tools()->item("MAC_PROJ.MOD.SEP:SEP")->BeginGroup());
         QString item = "&Layout Diagram", menu = "&Diagram", missing = "No Item", noMenu = "No Menu";
         // Three kinds of flag: True sets the separator, while False and an empty value leave
         // things unchanged, and all three answer 0. The empty one is tried first, while there is
         // no separator yet, and False last, when there is one to keep.
         QVariant on = true, off = false, absent;
         // QXIDM_77 is the tool of "&Layout Diagram". It must start without a separator, or the
         // checks below would prove nothing.
         ASSERT_FALSE(band("id_Diagram")->Tools()->item("QXIDM_77")->BeginGroup());
         EXPECT_EQ(SetSeparatorBefore(item, menu, absent), 0);
         EXPECT_FALSE(band("id_Diagram")->Tools()->item("QXIDM_77")->BeginGroup());
         EXPECT_EQ(SetSeparatorBefore(item, menu, on), 0);
         EXPECT_TRUE(band("id_Diagram")->Tools()->item("QXIDM_77")->BeginGroup());
         EXPECT_TRUE(band("id_Diagram")->Tools()->item("QXIDM_77")->UpdateFlags() & kToolSeparatorBefore);
         EXPECT_EQ(SetSeparatorBefore(item, menu, off), 0);
         EXPECT_TRUE(band("id_Diagram")->Tools()->item("QXIDM_77")->BeginGroup());
         EXPECT_EQ(SetSeparatorBefore(missing, menu, on), -1);
         EXPECT_EQ(SetSeparatorBefore(item, noMenu, on), -1);
       }},
      {"a bitmap for the macro's own tool; a missing tool is ignored",
       [&] {
         QString name = "Proj.Mod.Plain", file = bitmap, missing = "No.Such.Macro";
         // Set to 1 so that the change to 2 by the bitmap is visible. For an unknown macro the
         // member still answers 0, unlike the help id member below, which answers -1.
         tool(plain)->setStyle(1);
         EXPECT_EQ(AssignBitmapToMacroTool(name, file), 0);
         EXPECT_EQ(tool(plain)->Style(), 2);
         EXPECT_EQ(AssignBitmapToMacroTool(missing, file), 0);
       }},
      {"help ids: the macro's own tool, a tagged tool made unplaced, no tool",
       [&] {
         QString name = "Proj.Mod.Plain", caption = "Help Me", empty, missing = "No.Such.Macro";
         qint32 id = 77, other = 78;
         EXPECT_EQ(AssignHelpIdToMacroTool(name, id, empty), 0);
         EXPECT_EQ(tool(plain)->HelpContextID(), 77);
         // A caption selects the tagged tool, which is made here if it does not exist. It gets the
         // macro category but is not placed in a menu; the help id of the macro's own tool stays
         // 77.
         EXPECT_EQ(AssignHelpIdToMacroTool(name, other, caption), 0);
         ASSERT_TRUE(tool("MAC_PROJ.MOD.PLAIN:HELPME"));
         EXPECT_EQ(tool("MAC_PROJ.MOD.PLAIN:HELPME")->HelpContextID(), 78);
         EXPECT_EQ(tool("MAC_PROJ.MOD.PLAIN:HELPME")->Category(), LocalString(410));
         EXPECT_FALSE(tool("MAC_PROJ.MOD.PLAIN:HELPME")->UpdateFlags() & kToolPlacedInBand);
         EXPECT_EQ(AssignHelpIdToMacroTool(missing, id, empty), -1);
       }},
      {"RemoveItemFromMenu hides only macro items and always answers -1",
       [&] {
         QString builtIn = "&Redraw", macroItem = "Run &Weekly", menu = "&Diagram", missing = "Nothing";
         const Ptr<QXToolbarTool> redraw = tool("QXIDM_310");
         // Earlier rows may have left pending marks on this tool. Clearing them makes sure a hide
         // mark seen below would come from RemoveItemFromMenu.
         redraw->setUpdateFlags(redraw->UpdateFlags() & ~kToolPendingBits);
         EXPECT_EQ(RemoveItemFromMenu(builtIn, menu), -1);
         EXPECT_FALSE(redraw->UpdateFlags() & kToolHidePending);
         // The result is -1 even though the item is found and marked, so callers cannot tell
         // success by it. The tool itself is kept and merely marked for hiding.
         EXPECT_EQ(RemoveItemFromMenu(macroItem, menu), -1);
         EXPECT_TRUE(tool("MAC_PROJ.MOD.RUN:RUNWEEKLY")->UpdateFlags() & kToolHidePending);
         EXPECT_TRUE(tool("MAC_PROJ.MOD.RUN:RUNWEEKLY"));
         EXPECT_EQ(RemoveItemFromMenu(missing, menu), -1);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.check();
  }
  QFile::remove(bitmap);
}

// ---- as a user ------------------------------------------------------------------------------

TEST_F(MacroToolsTest, ATaggedItemInTheDiagramMenuRunsItsMacroWithTheTag) {
  // The tag holds lower case and a blank on purpose: the tool's name loses such details, whereas
  // the argument given to the macro must keep them.
  QString macro = "Reports.Main.Print", caption = "Print &Weekly Report", menu = "&Diagram", before = "&Redraw",
          tag = "weekly report";
  bool separator = false, popup = false;
  startedWithEncyclopedia();
  menusState().gAuditIDSeen = true;  // the engine knows the user: macro commands may be enabled
  ASSERT_EQ(macroHost().InsertMacroItemInMenu(macro, caption, menu, before, tag, separator, popup), 0);
  // Placing the item sets pending marks; this applies them, as the menu shown below reflects the
  // tools' real state.
  ApplyPendingToolUpdates();

  form->resize(800, 500);
  form->show();
  qx::ui::CommandBarsFrame* frame = form->ctlCommandBar()->frame();
  ASSERT_TRUE(frame);
  QXToolbarBand* mainMenu = band(LocalString(kStringMainMenuBand));
  ASSERT_TRUE(mainMenu);
  QMenu* diagram = frame->menuFor(mainMenu->Tools()->item("id_Diagram")->Control());
  ASSERT_TRUE(diagram);
  // popup() returns at once, whereas exec() would wait for a choice and block the test.
  diagram->popup(form->mapToGlobal(QPoint(20, 40)));
  QStringList seen;
  QAction* item = nullptr;
  // Hidden actions and separators are left out, so the position of an item in this list is its
  // place among the entries a user can read.
  for (QAction* a : diagram->actions()) {
    if (!a->isVisible() || a->isSeparator()) continue;
    seen << a->text();
    if (a->text() == caption) item = a;
  }
  const qsizetype at = seen.indexOf(caption);
  // Stops here if the caption is missing; the item pointer would still be null and is used below.
  ASSERT_GE(at, 0) << seen.join(" | ").toStdString();
  EXPECT_EQ(seen.value(at + 1), "&Redraw");
  EXPECT_TRUE(item->isEnabled());
  // The picture goes to the folder named by the environment variable, or to the temporary folder
  // when that is not set.
  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  EXPECT_TRUE(qx::ui::saveScreenshot(diagram, QDir(dir).filePath("macro-item-in-diagram-menu.png")));

  item->trigger();
  diagram->close();
  // Lets events still waiting in the queue be handled before the recorded runs are compared.
  QCoreApplication::processEvents();
  // One click gives one run: the name is the full tool name, with the caption as
  // "PRINTWEEKLYREPORT" after the colon, and the argument is the tag unchanged and still a string.
  EXPECT_EQ(runs->runs, QStringList({"MAC_REPORTS.MAIN.PRINT:PRINTWEEKLYREPORT [QString] weekly report"}));
}

}  // namespace
}  // namespace qx::main::test
