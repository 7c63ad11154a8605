// The engine's menu callbacks on the main window loaded from the shipped toolbar file
// (offscreen), with menus made in the menu table as the engine makes them and a services engine
// that answers every command as shown and enabled unless a test says otherwise.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/diagram/Diagram.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainStrings.h"
#include "platform/com/ComError.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/DrawBands.h"
#include "main/menus/DrawMenuCache.h"
#include "main/menus/DrawMenuState.h"
#include "main/menus/MenuCallbacks.h"
#include "main/menus/MenuMirror.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/objectmodel/QXUI.h"

#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"
#include "platform/win/Menus.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace qx::main::test {

// The active diagram as the draw-menu naming reads it: its type only.
class CallbackDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  qint32 QXType() override { return 12; }
};

class CallbackEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  qx::com::ObjectRef GetActiveDiagram() override { return qx::com::ObjectRef(diagram); }
  qx::com::Ptr<CallbackDiagram> diagram = qx::com::makePtr<CallbackDiagram>();
};

namespace {

using qx::com::makePtr;
using qx::com::Ptr;
using qx::engine::RecordingServicesEngine;
namespace win = qx::win;

constexpr qint32 kStringMainMenuBand = 55910;
constexpr qint32 POPUP = win::MF_POPUP, BYPOS = win::MF_BYPOSITION;
constexpr qint32 kDrawItem = 0x10000, kKeepItems = 0x20000, kVariant = 0x10000;

class MenuCallbacksTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    services = makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    services->answer("QueryCommandState", [this](QVariantList& a) {
      a[2] = notShown.contains(a[1].toString().toInt()) ? 0 : kCommandStateShown | kCommandStateEnabled;
      return 0;
    });
    loadWindow();
    atb = form->ATB();
    mainMenu = LocalString(kStringMainMenuBand);
    MenusState& s = menusState();
    objectModelState().gEncyclopedia = makePtr<CallbackEncyclopedia>();
    s.gDrawMenuBand = "id_Draw";
    s.gDrawToolbarBand = "Draw";
    s.gShowDrawToolbox = true;
    s.gDrawBandsCreated = false;
    s.gCacheDrawMenus = false;
    resetDrawMenuState();
    if (const Ptr<QXToolbarTool> mode = tool("QXIDM_10051")) mode->setText("Std");
    root = menu(false);
    s.gEngineMainMenu = root;
  }
  void TearDown() override {
    for (win::HMENU m : menus) win::DestroyMenu(m);
    objectModelState().gEncyclopedia = nullptr;
    menusState().gEngineMainMenu = 0;
    commandLineOptions().gQAReporting = false;
    commandLineOptions().gMenuTest = false;
    menusState().gDrawBandsCreated = false;
    menusState().AppendedTools.clear();
    resetDrawMenuState();
    MainWindowTest::TearDown();
  }

  win::HMENU menu(bool popup = true) {
    const win::HMENU m = popup ? win::CreatePopupMenu() : win::CreateMenu();
    menus << m;
    return m;
  }
  // The engine's way: the item goes in first, the shell hears of it after.
  qint32 appendPopup(win::HMENU into, win::HMENU sub, const QString& text, qint32 extra = 0) {
    win::AppendMenu(into, win::MF_POPUP, sub, text);
    return Append_Menu_Proc(into, POPUP | extra, sub, text);
  }
  qint32 appendCommand(win::HMENU into, qint32 id, const QString& text, qint32 flags = 0) {
    win::AppendMenu(into, win::UINT(flags & 0xFFFF), win::UINT(id & 0xFFFF), text);
    return Append_Menu_Proc(into, flags, id, text);
  }
  qint32 insertPopupAt(win::HMENU into, qint32 position, win::HMENU sub, const QString& text, qint32 extra = 0) {
    win::InsertMenu(into, win::UINT(position), win::MF_BYPOSITION | win::MF_POPUP, sub, text);
    return Insert_Menu_Proc(into, position, BYPOS | POPUP | extra, sub, text);
  }
  static void command(win::HMENU into, qint32 id, const QString& text) {
    win::AppendMenu(into, win::MF_STRING, win::UINT(id), text);
  }

  QXToolbarBand* band(const QString& name) const { return atb->Bands()->find(name); }
  QXToolbarTool* plainTool(const QString& name) {
    const qint32 id = name.mid(6).toInt();
    return atb->Tools()->add(id, name).get();
  }
  Ptr<QXToolbarTool> tool(const QString& name) const { return atb->Tools()->item(name); }
  QStringList names(const QString& bandName) const {
    QStringList list;
    QXToolbarBand* b = band(bandName);
    if (!b) return {"<no band>"};
    for (qint32 i = 0; i < b->Tools()->Count(); ++i) list << b->Tools()->itemAt(i)->name();
    return list;
  }
  qint32 flags(const QString& name) const { return tool(name) ? tool(name)->UpdateFlags() : -1; }
  qint32 pending(const QString& name) const { return flags(name) & kToolPendingBits; }
  void clearPending() {
    QXToolbarTools* tools = atb->Tools();
    for (qint32 i = 0; i < tools->Count(); ++i) {
      const Ptr<QXToolbarTool> t = tools->itemAt(i);
      if (t) t->setUpdateFlags(t->UpdateFlags() & ~kToolPendingBits);
    }
  }
  // The draw popup of the main menu with a select command, a task, a gateway group (a plain
  // top command and two stereotype variants) and a plain command after it.
  win::HMENU buildDrawMenu() {
    const win::HMENU draw = menu();
    win::AppendMenu(root, win::MF_POPUP, draw, "&Draw");
    for (const auto& [id, text] : {std::pair{299, "&Select"}, std::pair{11001, "Task"}, std::pair{11013, "Gateway"},
                                   std::pair{11025 | kVariant, "Exclusive"}, std::pair{11026 | kVariant, "Parallel"},
                                   std::pair{11002, "Event"}})
      EXPECT_EQ(appendCommand(draw, id, text, kDrawItem), 0) << text;
    return draw;
  }

  Ptr<RecordingServicesEngine> services;
  QXToolbar* atb = nullptr;
  QString mainMenu;
  QList<win::HMENU> menus;
  win::HMENU root = 0;
  QSet<qint32> notShown;
};

TEST_F(MenuCallbacksTest, InsertAdoptsTheMainMenuAndPlacesByPositionAndByCommand) {
  menusState().gEngineMainMenu = 0;
  const win::HMENU zed = menu(), keep = menu(), stray = menu(false);
  command(zed, 4901, "&Open");
  command(zed, 4902, "&Close");
  const qint32 mainCount = band(mainMenu)->Tools()->Count();

  // The first insert adopts its menu as main menu; behind the last item it goes to the end.
  EXPECT_EQ(insertPopupAt(root, 0, zed, "&Zed"), 0);
  EXPECT_EQ(menusState().gEngineMainMenu, qint32(root));
  EXPECT_EQ(band(mainMenu)->Tools()->Count(), mainCount + 1);
  EXPECT_EQ(names(mainMenu).last(), "id_Zed");
  EXPECT_EQ(names("id_Zed"), QStringList({"QXIDM_4901", "QXIDM_4902"}));

  struct Case {
    const char* what;
    win::HMENU menu;
    qint32 position, flags, id;
    const char* text;
    QStringList expected;
  };
  const Case cases[] = {
      {"by position", zed, 1, BYPOS, 4903, "&Mid", {"QXIDM_4901", "QXIDM_4903", "QXIDM_4902"}},
      {"by command", zed, 4901, 0, 4904, "&First", {"QXIDM_4904", "QXIDM_4901", "QXIDM_4903", "QXIDM_4902"}},
      {"behind the last", zed, 4, BYPOS, 4905 | kVariant, "&Last\tCtrl+L",
       {"QXIDM_4904", "QXIDM_4901", "QXIDM_4903", "QXIDM_4902", "QXIDM_4905"}},
      {"grayed", zed, 0, BYPOS | win::MF_GRAYED, 4906, "&Gray",
       {"QXIDM_4906", "QXIDM_4904", "QXIDM_4901", "QXIDM_4903", "QXIDM_4902", "QXIDM_4905"}},
      {"not below the main menu", stray, 0, BYPOS, 4907, "Stray",
       {"QXIDM_4906", "QXIDM_4904", "QXIDM_4901", "QXIDM_4903", "QXIDM_4902", "QXIDM_4905"}},
  };
  for (const Case& c : cases) {
    win::InsertMenu(c.menu, win::UINT(c.position), win::UINT(c.flags & 0xFFFF), win::UINT(c.id & 0xFFFF), c.text);
    EXPECT_EQ(Insert_Menu_Proc(c.menu, c.position, c.flags, c.id, c.text), 0) << c.what;
    EXPECT_EQ(names("id_Zed"), c.expected) << c.what;
  }
  EXPECT_FALSE(tool("QXIDM_4907"));
  EXPECT_EQ(tool("QXIDM_4905")->Caption(), "&Last\tCtrl+L");  // the whole text on the placed tool
  EXPECT_EQ(pending("QXIDM_4906") & (kToolDisablePending | kToolEnablePending), kToolDisablePending);
  EXPECT_TRUE(pending("QXIDM_4903") & kToolShowPending);

  // A popup inserted with 0x20000 gets its tool but not the items its menu holds.
  command(keep, 4908, "Kept");
  EXPECT_EQ(insertPopupAt(root, 1, keep, "Kee&p", kKeepItems), 0);
  EXPECT_TRUE(tool("id_Keep"));
  EXPECT_EQ(names("id_Keep"), QStringList());
  EXPECT_FALSE(tool("QXIDM_4908"));
  EXPECT_FALSE(form->SQXtbUpdating());
}

TEST_F(MenuCallbacksTest, AppendBuildsTheToolboxWithAStereotypeGroup) {
  const win::HMENU draw = buildDrawMenu();
  const QString group = "TB_12StdTB_11013";
  // The toolbox: the draw commands in order, the gateway group's split popup in place of its
  // top command; the popup of the menus holds the same.
  const QStringList expected{"QXIDM_299", "QXIDM_11001", group, "QXIDM_11002"};
  // (the shipped toolbar's tools follow in the toolbox and precede in the popup)
  EXPECT_EQ(names("Draw").mid(0, 4), expected);
  EXPECT_EQ(names("id_Draw").mid(names("id_Draw").size() - 4), expected);
  EXPECT_EQ(names(group), QStringList({"QXIDM_11013", "QXIDM_11025", "QXIDM_11026"}));
  EXPECT_EQ(tool(group)->SubBandName(), group);
  EXPECT_EQ(band("Draw")->Tools()->item(group)->ExecCommandID(), "11013");
  for (const char* member : {"QXIDM_11013", "QXIDM_11025", "QXIDM_11026"})
    EXPECT_EQ(DrawToolGroupId("12Std" + QString(member)), 11013) << member;
  EXPECT_EQ(DrawToolGroupId("12StdQXIDM_11002"), 0);
  EXPECT_TRUE(menusState().gDrawBandsCreated);
  EXPECT_TRUE(band("Draw")->Visible());
  EXPECT_FALSE(form->SQXtbUpdating());

  // A separator marks the band's last tool; the next draw item takes the mark over.
  win::AppendMenu(draw, win::MF_SEPARATOR, 0, QString());
  EXPECT_EQ(Append_Menu_Proc(draw, win::MF_SEPARATOR, 0, QString()), 0);
  EXPECT_TRUE(flags("QXIDM_11002") & kToolSeparatorAfter);
  EXPECT_EQ(appendCommand(draw, 11003, "Data", kDrawItem), 0);
  EXPECT_FALSE(flags("QXIDM_11002") & kToolSeparatorAfter);
  EXPECT_EQ(names("id_Draw").last(), "QXIDM_11003");
  // A separator appended to a band without tools is ignored.
  const win::HMENU empty = menu();
  win::AppendMenu(root, win::MF_POPUP, empty, "Empt&y");
  qint32 emptyId = 0;
  Ptr<QXToolbarTool> emptyTool;
  CreateMenuTool(atb, true, -1, "id_Empty", "", "General", QString(), emptyId, emptyTool);
  EXPECT_EQ(Append_Menu_Proc(empty, win::MF_SEPARATOR, 0, QString()), 0);
  EXPECT_EQ(names("id_Empty"), QStringList());
}

TEST_F(MenuCallbacksTest, ADrawPopupIsASplitPopupOfTheToolboxThatRunsItsFirstCommand) {
  const win::HMENU draw = buildDrawMenu(), lines = menu();
  EXPECT_EQ(appendPopup(draw, lines, "Draw &Line", kDrawItem), 0);
  EXPECT_EQ(appendCommand(lines, 14020, "Flow", kDrawItem), 0);
  EXPECT_EQ(appendCommand(lines, 14021, "Message", kDrawItem), 0);
  const Ptr<QXToolbarTool> popup = tool("id_DrawLine");
  ASSERT_TRUE(popup);
  EXPECT_TRUE(popup->IsDrawMenuPopup());
  EXPECT_EQ(popup->Style(), 3);
  EXPECT_EQ(names("id_DrawLine"), QStringList({"QXIDM_14020", "QXIDM_14021"}));
  // In the toolbox in front of the regular tools; its first command is what a click runs.
  EXPECT_TRUE(names("Draw").contains("id_DrawLine"));
  EXPECT_EQ(popup->ExecCommandID(), "14020");
  EXPECT_TRUE(menusState().AppendedTools.contains("id_DrawLine"));
  EXPECT_EQ(drawMenuState().gPendingPictureToolId, 0);
}

TEST_F(MenuCallbacksTest, ModifyRenamesRemirrorsAndWarnsInQARuns) {
  const win::HMENU file = menu(), sub = menu();
  win::AppendMenu(root, win::MF_POPUP, file, "&Zile");
  EXPECT_EQ(Insert_Menu_Proc(root, 0, BYPOS | POPUP, file, "&Zile"), 0);
  EXPECT_EQ(appendCommand(file, 4921, "&Print"), 0);
  EXPECT_EQ(appendPopup(file, sub, "&Recent"), 0);

  // The caption up to the Tab, spread to every band; a shown command answers its flags.
  win::ModifyMenu(file, 0, win::MF_BYPOSITION, 4921, "P&rint\tCtrl+P");
  EXPECT_EQ(Modify_Menu_Proc(file, 0, BYPOS, 4921, "P&rint\tCtrl+P"), BYPOS);
  EXPECT_EQ(tool("QXIDM_4921")->Caption(), "P&rint");
  EXPECT_EQ(band("id_Zile")->Tools()->item("QXIDM_4921")->Caption(), "P&rint");
  // A popup whose tool has a caption keeps it, but its menu is mirrored again.
  command(sub, 4922, "One");
  tool("id_Recent")->setCaption("Kept Caption");
  EXPECT_EQ(Modify_Menu_Proc(file, 1, BYPOS | POPUP, sub, "&Recent"), BYPOS | POPUP);
  EXPECT_EQ(tool("id_Recent")->Caption(), "Kept Caption");
  EXPECT_EQ(names("id_Recent"), QStringList({"QXIDM_4922"}));

  // An id change: warned only with -QAReporting, applied either way.
  const qsizetype shown = messages().size();
  EXPECT_EQ(Modify_Menu_Proc(file, 0, BYPOS, 4923, "New"), BYPOS | 1);  // no tool QXIDM_4923: +1
  EXPECT_EQ(messages().size(), shown);
  EXPECT_TRUE(log().contains("Modify_Menu_Proc ERROR QXIDM_4923 New QXIDM_4923 flags:400 hMenu,pos:"));
  EXPECT_TRUE(log().contains(", iAttempting=3, bToolNotFound=True"));
  commandLineOptions().gQAReporting = true;
  EXPECT_EQ(Modify_Menu_Proc(file, 0, BYPOS, 4921, "P&rint"), BYPOS);
  EXPECT_EQ(messages().size(), shown);  // same id: no warning
  EXPECT_EQ(Modify_Menu_Proc(file, 0, BYPOS | win::MF_GRAYED, 4924, "Renumbered"), BYPOS | win::MF_GRAYED);
  EXPECT_EQ(messages().mid(shown),
            QStringList({"A tool with ID=QXIDM_4921 is having its ID change to QXIDM_4924\r\nThis should not be allowed!"}));
  EXPECT_FALSE(form->SQXtbUpdating());
}

TEST_F(MenuCallbacksTest, RemoveAndDeleteHideGrayOrKeepWhatIsBelow) {
  const win::HMENU top = menu(), inner = menu(), kept = menu(), keptInner = menu();
  win::AppendMenu(root, win::MF_POPUP, top, "&Zop");
  Insert_Menu_Proc(root, 0, BYPOS | POPUP, top, "&Zop");
  appendCommand(top, 4931, "Alpha");
  appendPopup(top, inner, "&Inner");
  appendCommand(inner, 4932, "Beta");
  appendPopup(top, kept, "&Kept");
  appendPopup(kept, keptInner, "Kept &Inner");
  appendCommand(keptInner, 4933, "Gamma");
  clearPending();

  struct Case {
    const char* what;
    win::HMENU menu;
    qint32 position, flags;
    const char* tool;
    qint32 expected;
    QStringList untouched;
  };
  const Case cases[] = {
      // A command item: hidden.
      {"command", top, 0, BYPOS, "QXIDM_4931", kToolHidePending, {"id_Inner"}},
      // A popup of a submenu: hidden, and everything below it.
      {"submenu popup", top, 1, BYPOS, "QXIDM_4932", kToolHidePending, {"id_Kept"}},
      // With 0x20000 the popup goes, what is below stays.
      {"keep items", top, 2, BYPOS | kKeepItems, "id_Kept", kToolHidePending, {"QXIDM_4933", "id_KeptInner"}},
      // A top-level menu of the main menu bar stays, grayed.
      {"top level", root, 0, BYPOS, "id_Zop", kToolDisablePending, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Remove_Menu_Proc(c.menu, c.position, c.flags), 0) << c.what;
    EXPECT_EQ(pending(c.tool) & (kToolHidePending | kToolDisablePending), c.expected) << c.what;
    for (const QString& n : c.untouched) EXPECT_EQ(pending(n), 0) << c.what << " " << n.toStdString();
    EXPECT_FALSE(form->SQXtbUpdating()) << c.what;
    clearPending();
  }
  EXPECT_TRUE(pending("id_Inner") == 0);
  EXPECT_EQ(Remove_Menu_Proc(menu(), 0, BYPOS), 0);  // a menu not mirrored

  // Delete of stereotype variants: each is hidden and leaves the group; the group's popup
  // goes when its last tool does.
  const win::HMENU draw = buildDrawMenu();
  clearPending();
  const QString group = "TB_12StdTB_11013";
  for (const char* position : {"3", "4"}) {
    EXPECT_EQ(Delete_Menu_Proc(draw, QString(position).toInt(), BYPOS), 0);
    EXPECT_EQ(pending(group) & kToolHidePending, 0) << position;
  }
  EXPECT_TRUE(pending("QXIDM_11025") & kToolHidePending);
  EXPECT_EQ(DrawToolGroupId("12StdQXIDM_11025"), 0);
  EXPECT_EQ(Delete_Menu_Proc(draw, 2, BYPOS), 0);
  EXPECT_TRUE(pending(group) & kToolHidePending);
  EXPECT_FALSE(form->SQXtbUpdating());
}

TEST_F(MenuCallbacksTest, CheckingADrawingToolUnchecksTheOthersAndTheGroupShowsIt) {
  const win::HMENU draw = buildDrawMenu();
  const QString group = "TB_12StdTB_11013";
  band("Draw")->Tools()->item("QXIDM_11001")->setChecked(true);

  EXPECT_EQ(Check_Menu_Proc(draw, 11026, win::MF_CHECKED), 0);
  EXPECT_FALSE(band("Draw")->Tools()->item("QXIDM_11001")->Checked());
  EXPECT_TRUE(tool("QXIDM_11026")->Checked());
  // The group's split popup shows the variant chosen last and runs it.
  const Ptr<QXToolbarTool> split = band("Draw")->Tools()->item(group);
  EXPECT_EQ(split->ExecCommandID(), "11026");
  EXPECT_EQ(split->Caption(), "Parallel");
  EXPECT_TRUE(tool(group)->Checked());
  // The popup's own tool, whose caption the toolbox shows, names it too.
  EXPECT_EQ(tool(group)->Caption(), "Parallel");

  EXPECT_EQ(Check_Menu_Proc(draw, 11026, 0), 0);
  EXPECT_FALSE(tool("QXIDM_11026")->Checked());
  EXPECT_FALSE(tool(group)->Checked());

  // Command 355 and the tool "id_SymbolDepictions" go together.
  const win::HMENU view = menu();
  win::AppendMenu(root, win::MF_POPUP, view, "&Ziew");
  Insert_Menu_Proc(root, 1, BYPOS | POPUP, view, "&Ziew");
  appendCommand(view, 355, "Depictions");
  ASSERT_TRUE(tool("id_SymbolDepictions"));
  for (const bool check : {true, false}) {
    EXPECT_EQ(Check_Menu_Proc(view, 355, check ? win::MF_CHECKED : 0), 0);
    EXPECT_EQ(tool("QXIDM_355")->Checked(), check);
    EXPECT_EQ(tool("id_SymbolDepictions")->Checked(), check);
  }
  EXPECT_FALSE(form->SQXtbUpdating());
}

TEST_F(MenuCallbacksTest, EnableAndShowMarkTheToolsAndAnswerTheEngine) {
  const win::HMENU edit = menu();
  win::AppendMenu(root, win::MF_POPUP, edit, "&Zdit");
  Insert_Menu_Proc(root, 0, BYPOS | POPUP, edit, "&Zdit");
  appendCommand(edit, 4941, "Shown");
  appendCommand(edit, 4942, "Not shown");
  notShown = {4942};
  clearPending();

  struct Case {
    qint32 position, flags;
    const char* tool;
    qint32 result, marks;
  };
  const Case cases[] = {
      {4941, 0, "QXIDM_4941", 0, kToolEnablePending},
      {0, BYPOS, "QXIDM_4941", BYPOS, kToolEnablePending},
      {4942, 0, "QXIDM_4942", 1, kToolDisablePending | kToolHidePending},  // not shown: +1
      {4941, win::MF_GRAYED, "QXIDM_4941", win::MF_GRAYED, kToolDisablePending},
      {4949, 0, "QXIDM_4949", 1, 0},  // no tool: +1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Enable_Menu_Proc(edit, c.position, c.flags), c.result) << c.tool << " " << c.flags;
    if (tool(c.tool))
      EXPECT_EQ(pending(c.tool) & (kToolEnablePending | kToolDisablePending | kToolHidePending), c.marks)
          << c.tool << " " << c.flags;
    clearPending();
  }
  EXPECT_EQ(Enable_Menu_Proc(menu(), 0, 7), 7);  // not below the main menu

  // Show: any non-zero bShow shows.
  for (const qint32 show : {-1, 1, 0}) {
    EXPECT_EQ(Show_Menu_Proc(edit, 4941, show), 0);
    EXPECT_EQ(pending("QXIDM_4941") & (kToolShowPending | kToolHidePending),
              show ? kToolShowPending : kToolHidePending)
        << show;
    clearPending();
  }
  EXPECT_EQ(Show_Menu_Proc(edit, 4948, 1), 0);
  EXPECT_TRUE(log().contains("Show_Menu_Proc ERROR QXIDM_4948 bshow:True hMenu,pos:")) << log().toStdString();
  EXPECT_FALSE(form->SQXtbUpdating());
}

TEST_F(MenuCallbacksTest, EveryFailingStepIsLoggedAndToolClicksComeBack) {
  const win::HMENU edit = menu();
  win::AppendMenu(root, win::MF_POPUP, edit, "&Zdit");
  Insert_Menu_Proc(root, 0, BYPOS | POPUP, edit, "&Zdit");
  // Command 355 in the menu but never mirrored: checking its tool fails, and so does giving
  // "id_SymbolDepictions" its state afterwards; both are logged.
  command(edit, 355, "No tool");
  atb->Tools()->Remove(QVariant("QXIDM_355"));
  ASSERT_FALSE(tool("QXIDM_355"));
  ASSERT_TRUE(tool("id_SymbolDepictions"));
  const QString line = "Check_Menu_Proc ERROR QXIDM_355 flags:408 hMenu,pos:" +
                       QString::number(quint32(edit), 16).toUpper() + ",0 GethMenuID:id_Zdit";
  EXPECT_EQ(Check_Menu_Proc(edit, 0, BYPOS | win::MF_CHECKED), 0);
  EXPECT_EQ(log().count(line), 2) << log().toStdString();
  EXPECT_FALSE(form->SQXtbUpdating());
  // A tool click is carried out again.
  form->setSQXtbUpdating(false);
  EXPECT_EQ(Remove_Menu_Proc(edit, 0, BYPOS), 0);
  EXPECT_FALSE(form->SQXtbUpdating());
}

TEST_F(MenuCallbacksTest, QXUIForwardsAndMenutestLeavesTheBarsAlone) {
  QXUI ui;
  const win::HMENU zed = menu();
  command(zed, 4961, "One");
  win::AppendMenu(root, win::MF_POPUP, zed, "&Zed");
  const QStringList before = names(mainMenu);
  commandLineOptions().gMenuTest = true;
  EXPECT_EQ(ui.InsertMenuProc(root, 0, BYPOS | POPUP, zed, QString("&Zed")), 0);
  EXPECT_EQ(ui.AppendMenuProc(zed, 0, 4962, QString("Two")), 0);
  EXPECT_EQ(ui.RemoveMenuProc(root, 0, BYPOS), 0);
  EXPECT_EQ(ui.DeleteMenuProc(root, 0, BYPOS), 0);
  EXPECT_EQ(names(mainMenu), before);
  EXPECT_FALSE(tool("id_Zed"));
  // Modify, check, enable and show still run.
  EXPECT_EQ(ui.EnableMenuProc(root, 0, BYPOS), BYPOS | 1);  // no tool id_Zed yet
  commandLineOptions().gMenuTest = false;
  EXPECT_EQ(ui.InsertMenuProc(root, 0, BYPOS | POPUP, zed, QString("&Zed")), 0);
  EXPECT_EQ(names("id_Zed"), QStringList({"QXIDM_4961"}));
  EXPECT_EQ(ui.EnableMenuProc(root, 0, BYPOS), BYPOS);
  clearPending();
  EXPECT_EQ(ui.ShowMenuProc(zed, 4961, QVariant(false)), 0);
  EXPECT_TRUE(pending("QXIDM_4961") & kToolHidePending);
  // A text that is no string (the address 0) is none.
  EXPECT_EQ(ui.AppendMenuProc(zed, 0, 4963, QVariant(0)), 0);
  EXPECT_EQ(tool("QXIDM_4963")->Caption(), "");
}

TEST_F(MenuCallbacksTest, ResyncMirrorsTheMainMenuAndRaisesTheEventsBeforeTheLayout) {
  const win::HMENU zed = menu();
  command(zed, 4971, "One");
  win::AppendMenu(root, win::MF_POPUP, zed, "&Zed");
  qint32 id = 0;
  Ptr<QXToolbarTool> made;
  ASSERT_TRUE(CreateMenuTool(atb, true, -1, "id_Zed", "", "General", QString(), id, made));
  menusState().gDrawBandsCreated = true;  // the draw bands go back first
  QStringList journal;
  ResyncMainMenu([&] { journal << "events" << QString::number(names("id_Zed").size()); });
  EXPECT_EQ(journal, QStringList({"events", "1"}));
  EXPECT_EQ(names(mainMenu).last(), "id_Zed");
  EXPECT_FALSE(menusState().gDrawBandsCreated);
}

TEST_F(MenuCallbacksTest, AContextMenuIsShownOnlyForTheTwoContextBands) {
  for (const char* name : {"id_Edit", "id_Nothing", ""}) {
    neighbours->journal.clear();
    EXPECT_EQ(ShowContextMenu(name, 10, 20, 0), 0) << name;
    EXPECT_FALSE(menusState().gContextMenuShowing);
  }
  // The symbol context band: pending states applied first, then shown as a popup, which the
  // user closes.
  ASSERT_TRUE(band("id_SYMCONTEXT"));
  bool showingWhileOpen = false;
  bool popupSeen = false;
  QTimer::singleShot(0, [&] {
    showingWhileOpen = menusState().gContextMenuShowing;
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popupSeen = true;
      popup->close();
    }
  });
  const qint32 shown = ShowContextMenu("id_SYMCONTEXT", 0, 0, 0);
  EXPECT_FALSE(menusState().gContextMenuShowing);
  if (popupSeen) {
    EXPECT_EQ(shown, -1);
    EXPECT_TRUE(showingWhileOpen);
  }
  EXPECT_FALSE(commandBarsState().gMenusDirty);
}


// ---- the draw bands and the draw-menu cache ---------------------------------------------------

TEST_F(MenuCallbacksTest, DrawSubbandsOpenCloseAndRunOutOfIds) {
  CreateDrawBands();
  DrawMenuState& d = drawMenuState();
  const Ptr<QXToolbarTool> top = atb->Tools()->add(5001, "QXIDM_5001");
  top->setCaption("Top");
  band("Draw")->Tools()->Insert(0, top.get());
  d.gDrawToolIds = makePtr<qx::com::Dictionary>();
  d.gNextDrawToolId = 39001;
  d.gDrawTopTool = "QXIDM_5001";
  d.gDrawTopCommandId = 5001;

  CreateDrawSubband("Draw", true);
  const QString group = "TB_12StdTB_5001";
  EXPECT_EQ(d.gDrawSubBand, group);
  EXPECT_EQ(d.gDrawTopTool, group);
  EXPECT_EQ(names(group), QStringList({"QXIDM_5001"}));
  EXPECT_EQ(names("Draw").value(0), group);
  EXPECT_FALSE(names("Draw").contains("QXIDM_5001"));
  EXPECT_EQ(tool(group)->toolID(), 39001);
  EXPECT_EQ(tool(group)->SubBandName(), group);
  EXPECT_TRUE(tool(group)->Checked());
  EXPECT_EQ(band("Draw")->Tools()->item(group)->ExecCommandID(), "5001");
  EXPECT_EQ(DrawToolGroupId("12StdQXIDM_5001"), 5001);
  EXPECT_EQ(d.gNextDrawToolId, 39002);
  // While the group is open a second call changes nothing.
  const QStringList before = names("Draw");
  CreateDrawSubband("Draw", false);
  EXPECT_EQ(names("Draw"), before);
  EXPECT_EQ(d.gNextDrawToolId, 39002);

  // A variant joins the group; a plain internal command closes it, so the next variant opens
  // a new one.
  atb->Tools()->add(5002, "QXIDM_5002");
  RebuildDrawMenu("Draw", 5002, false, false, true);
  EXPECT_EQ(names(group), QStringList({"QXIDM_5001", "QXIDM_5002"}));
  atb->Tools()->add(11100, "QXIDM_11100");
  RebuildDrawMenu("Draw", 11100, false, false, false);
  EXPECT_EQ(d.gDrawSubBand, "");
  atb->Tools()->add(5003, "QXIDM_5003");
  RebuildDrawMenu("Draw", 5003, false, false, true);
  EXPECT_EQ(d.gDrawSubBand, "TB_12StdTB_11100");
  EXPECT_EQ(names("TB_12StdTB_11100"), QStringList({"QXIDM_11100", "QXIDM_5003"}));

  // The ids end at 59999: the message of string 328 shows once.
  const qsizetype shown = messages().size();
  for (const qint32 top2 : {11101, 11102, 11103}) {
    d.gNextDrawToolId = 59999;
    atb->Tools()->add(top2, "QXIDM_" + QString::number(top2));
    RebuildDrawMenu("Draw", top2, false, false, false);
    CreateDrawSubband("Draw", false);
    EXPECT_EQ(d.gNextDrawToolId, 59999);
  }
  EXPECT_EQ(messages().mid(shown), QStringList({LocalString(328)}));

}

TEST_F(MenuCallbacksTest, RebuildPlacesInternalCommandsAndFinishesAPendingPopup) {
  CreateDrawBands();
  const qint32 regularAt = FindFirstRegularToolIndex(band("Draw")->Tools()).toInt();
  ASSERT_GT(band("Draw")->Tools()->Count(), regularAt);  // the shipped toolbox has regular tools
  for (const qint32 id : {11201, 11202}) {
    atb->Tools()->add(id, "QXIDM_" + QString::number(id));
    RebuildDrawMenu("Draw", id, false, false, false);
  }
  EXPECT_EQ(names("Draw").mid(regularAt, 2), QStringList({"QXIDM_11201", "QXIDM_11202"}));
  EXPECT_TRUE(flags("QXIDM_11201") & kToolSeparatorBefore);
  atb->Tools()->add(14201, "QXIDM_14201");
  RebuildDrawMenu("id_DrawLine", 14201, false, false, false);
  EXPECT_EQ(names("id_DrawLine").last(), "QXIDM_14201");

  // A draw popup waiting for its first command: it takes its first sub-tool's picture and the
  // group's command.
  qint32 id = 0;
  Ptr<QXToolbarTool> popup;
  ASSERT_TRUE(CreateMenuTool(atb, true, -1, "id_12StdMore", "", "General", QString(), id, popup, true));
  InsertToolInBand("Draw", 0, popup.get());
  DrawMenuState& d = drawMenuState();
  d.gPendingPictureToolId = popup->toolID();
  d.gPendingPictureBand = "Draw";
  d.gPendingTopTool = popup;
  atb->Tools()->add(11203, "QXIDM_11203");
  InsertToolInBand("id_12StdMore", -1, tool("QXIDM_11203").get());
  RebuildDrawMenu("id_12StdMore", 11203, false, false, false);
  EXPECT_EQ(popup->ExecCommandID(), "11203");
  EXPECT_EQ(d.gPendingPictureToolId, 0);
  EXPECT_FALSE(d.gPendingTopTool);
}

TEST_F(MenuCallbacksTest, ThePerTypeDrawPopupRoundTripAndTheBackups) {
  CreateDrawBands();
  // Caching off: nothing.
  SetDrawMenuCaption(12, "Std");
  EXPECT_EQ(menusState().gDrawMenuBand, "id_Draw");
  EXPECT_FALSE(tool("id_Draw12Std"));
  // Caching on: the per-type popup stands in front of every "id_Draw", which is hidden.
  menusState().gCacheDrawMenus = true;
  qint32 hostId = 0;
  Ptr<QXToolbarTool> hostTool;
  ASSERT_TRUE(CreateMenuTool(atb, true, -1, "id_Host", "", "General", QString(), hostId, hostTool));
  InsertToolInBand("id_Host", -1, plainTool("QXIDM_4391"));
  InsertToolInBand("id_Host", -1, tool("id_Draw").get());
  const QString host = "id_Host";
  const qsizetype drawInMenu = 1;
  SetDrawMenuCaption(12, "Std");
  EXPECT_EQ(menusState().gDrawMenuBand, "id_Draw12Std");
  EXPECT_EQ(names(host).value(drawInMenu), "id_Draw12Std");
  EXPECT_EQ(tool("id_Draw12Std")->Caption(), LocalString(55218));
  EXPECT_TRUE(pending("id_Draw") & kToolHidePending);
  RefreshDrawBand();
  EXPECT_EQ(menusState().gDrawMenuBand, "id_Draw");
  EXPECT_EQ(names(host).value(drawInMenu), "id_Draw");
  EXPECT_FALSE(names(host).contains("id_Draw12Std"));
  RefreshDrawBand();  // with "id_Draw" in use: nothing
  EXPECT_EQ(names(host).value(drawInMenu), "id_Draw");

  // The backups: made hidden and fixed, refilled by a second call, put back on restore.
  for (const char* b : {"id_Draw", "Draw", "id_DrawLine", "id_DrawNode"}) BackupBand(b);
  const QStringList toolbox = names("Draw");
  EXPECT_EQ(names("DrawBackup"), toolbox);
  EXPECT_FALSE(band("DrawBackup")->Visible());
  atb->Tools()->add(11301, "QXIDM_11301");
  RebuildDrawMenu("Draw", 11301, false, false, false);
  BackupBand("id_DrawLine");
  EXPECT_EQ(names("id_DrawLineBackup"), names("id_DrawLine"));
  EXPECT_NE(names("Draw"), toolbox);
  menusState().gDrawBandsCreated = true;
  RestoreDrawMenus();
  EXPECT_EQ(names("Draw"), toolbox);
  EXPECT_FALSE(menusState().gDrawBandsCreated);
  EXPECT_FALSE(form->SQXtbUpdating());

  // ClearDrawMenuTools takes the custom category's tools only.
  QString tip;
  CreateCustomTool1(4390, "Custom", tip, QVariant(), QString());
  ASSERT_TRUE(tool("QXIDM_4390"));
  const qint32 count = atb->Tools()->Count();
  ClearDrawMenuTools();
  EXPECT_FALSE(tool("QXIDM_4390"));
  EXPECT_EQ(atb->Tools()->Count(), count - 1);
}

TEST_F(MenuCallbacksTest, TheCaptionTakesTheOtherTypesPopupOffAndPutsItsOwnBeforeEachDraw) {
  CreateDrawBands();
  menusState().gCacheDrawMenus = true;
  qint32 hostId = 0;
  Ptr<QXToolbarTool> hostTool;
  ASSERT_TRUE(CreateMenuTool(atb, true, -1, "id_Host", "", "General", QString(), hostId, hostTool));
  InsertToolInBand("id_Host", -1, plainTool("QXIDM_4391"));
  for (const char* name : {"id_Draw", "id_DrawLine", "id_Draw", "id_DrawNode"}) {
    ASSERT_TRUE(tool(name)) << name;
    InsertToolInBand("id_Host", -1, tool(name).get());
  }
  const struct {
    qint32 type;
    QStringList host;
  } cases[] = {
      {70, {"QXIDM_4391", "id_Draw70Std", "id_Draw", "id_DrawLine", "id_Draw70Std", "id_Draw", "id_DrawNode"}},
      {12, {"QXIDM_4391", "id_Draw12Std", "id_Draw", "id_DrawLine", "id_Draw12Std", "id_Draw", "id_DrawNode"}},
      {12, {"QXIDM_4391", "id_Draw12Std", "id_Draw", "id_DrawLine", "id_Draw12Std", "id_Draw", "id_DrawNode"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    SetDrawMenuCaption(c.type, "Std");
    EXPECT_EQ(names("id_Host"), c.host);
  }
}

TEST_F(MenuCallbacksTest, TheDrawMenuCacheKeepsRestoresAndGivesBackEachMenuOnce) {
  QList<qint32> released;
  setDiagramTypeXmlRelease([&](qint32 xml) { released << xml; });
  struct Restore {
    ~Restore() { setDiagramTypeXmlRelease(nullptr); }
  } restoreRelease;
  for (const char* b : {"id_Draw", "Draw", "id_DrawLine", "id_DrawNode"}) BackupBand(b);
  // A process draw menu built through the callbacks, with the cache on.
  menusState().gCacheDrawMenus = true;
  drawMenuState().gDrawMenuDiagramType = 12;
  const win::HMENU draw = buildDrawMenu();
  const QString group = "TB_12StdTB_11013";
  ASSERT_EQ(menusState().gDrawMenuBand, "id_Draw12Std");
  const QStringList toolbox = names("Draw");
  ASSERT_TRUE(toolbox.contains(group));
  const win::HMENU engineMenu = menu(), second = menu();

  // Caching off: refused, nothing kept.
  menusState().gCacheDrawMenus = false;
  EXPECT_FALSE(StoreDrawMenu(12, "Std", engineMenu, 701));
  qint32 handle = 0, xml = 0;
  EXPECT_FALSE(RestoreDrawMenu(12, "Std", handle, xml));
  EXPECT_TRUE(drawMenuCache().empty());
  menusState().gCacheDrawMenus = true;

  EXPECT_TRUE(StoreDrawMenu(12, "Std", engineMenu, 701));
  EXPECT_EQ(names("Draw12Std"), toolbox);
  // The same key again: the first stays; the engine keeps (and destroys) its second copy.
  EXPECT_FALSE(StoreDrawMenu(12, "Std", second, 702));
  ASSERT_EQ(drawMenuCache().size(), 1u);
  EXPECT_EQ(cachedDrawMenu("id_Draw12Std")->MenuHandle, qint32(engineMenu));
  // A type without a per-type popup band: refused.
  EXPECT_FALSE(StoreDrawMenu(70, "Std", second, 703));
  EXPECT_FALSE(RestoreDrawMenu(70, "Std", handle, xml));

  // Handle 0: the handle and the XML only.
  band("Draw")->Tools()->RemoveAll();
  EXPECT_TRUE(RestoreDrawMenu(12, "Std", handle, xml));
  EXPECT_EQ(handle, qint32(engineMenu));
  EXPECT_EQ(xml, 701);
  EXPECT_EQ(names("Draw"), QStringList());
  // With the handle: the bands come back, the group popup runs its first command, nothing
  // stays checked.
  drawMenuState().gDrawToolIds = nullptr;
  tool("QXIDM_11001")->setChecked(true);
  band("Draw12Std")->Tools()->item("QXIDM_11001")->setChecked(true);
  EXPECT_TRUE(RestoreDrawMenu(12, "Std", handle, xml));
  EXPECT_EQ(names("Draw"), toolbox);
  EXPECT_EQ(band("Draw")->Tools()->item(group)->ExecCommandID(), "11013");
  EXPECT_FALSE(band("Draw")->Tools()->item("QXIDM_11001")->Checked());
  EXPECT_EQ(DrawToolGroupId("12StdQXIDM_11026"), 11013);
  (void)draw;

  // The clear gives each kept menu and XML back once and leaves the maps empty.
  ClearDrawMenuCache();
  EXPECT_FALSE(win::IsMenu(engineMenu));
  menus.removeAll(engineMenu);
  EXPECT_EQ(released, QList<qint32>({701}));
  EXPECT_TRUE(drawMenuCache().empty());
  EXPECT_EQ(DrawBandNames().Count(), 0);
  EXPECT_FALSE(drawMenuState().gDrawToolIds);
  EXPECT_FALSE(band("Draw12Std"));
  EXPECT_FALSE(band(group));
  ClearDrawMenuCache();
  EXPECT_EQ(released, QList<qint32>({701}));
  EXPECT_FALSE(form->SQXtbUpdating());
  EXPECT_FALSE(commandBarsState().gMenuUpdateBusy);
}

TEST_F(MenuCallbacksTest, TheToolboxGroupOpensAsTheUserOpensIt) {
  buildDrawMenu();
  ApplyPendingToolUpdates();
  for (int pass = 0; pass < 2; ++pass) form->ctlCommandBar()->runUpdatePass();
  form->resize(900, 400);
  form->show();
  QApplication::processEvents();
  qx::ui::CommandBarsFrame* frame = form->ctlCommandBar()->frame();
  ASSERT_TRUE(frame);
  QMenu* popup = frame->menuFor(band("Draw")->Tools()->item("TB_12StdTB_11013")->Control());
  ASSERT_TRUE(popup);
  popup->popup(form->mapToGlobal(QPoint(200, 70)));
  QApplication::processEvents();
  QStringList seen;
  for (QAction* a : popup->actions())
    if (a->isVisible() && !a->isSeparator()) seen << a->text();
  EXPECT_EQ(seen, QStringList({"Gateway", "Exclusive", "Parallel"}));
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  EXPECT_TRUE(qx::ui::saveScreenshot(form, qx::test::testRoot() + "/toolbox-group.png"));
  if (!folder.isEmpty()) {
    qx::ui::saveScreenshot(form, QString::fromLocal8Bit(folder) + "/toolbox-group-window.png");
    qx::ui::saveScreenshot(popup, QString::fromLocal8Bit(folder) + "/toolbox-group-popup.png");
  }
  popup->close();
}

}  // namespace
}  // namespace qx::main::test

#include "test_menu_callbacks.moc"
