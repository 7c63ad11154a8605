// Engine menus mirrored as bands and tools, and the creation of tools, on the main window loaded
// from the shipped toolbar file (offscreen), with menus made in the menu table and a services
// engine that answers every command as shown and enabled.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/diagram/Diagram.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/menus/MenuMirror.h"
#include "main/menus/MenuPrc.h"
#include "main/menus/MenusState.h"
#include "main/menus/PendingToolUpdates.h"

#include "platform/com/ComError.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"
#include "platform/win/Menus.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

namespace qx::main::test {

// The active diagram as the draw-menu naming reads it: its type only.
class FakeDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  // The 12 reappears in the expected band names, as in id_12StandardArrows, so changing it here
  // means changing those strings too.
  qint32 QXType() override { return 12; }
};

class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  // Each call hands out the same diagram object, so the type part of a band name stays constant
  // for the whole test.
  qx::com::ObjectRef GetActiveDiagram() override { return qx::com::ObjectRef(diagram); }
  qx::com::Ptr<FakeDiagram> diagram = qx::com::makePtr<FakeDiagram>();
};

namespace {

using qx::com::makePtr;
using qx::com::Ptr;
using qx::engine::RecordingServicesEngine;
namespace win = qx::win;

constexpr qint32 kStringMainMenuBand = 55910;
constexpr qint32 kStringMainMenuCategory = 46061;
// CreateMenuTool swaps the category it is given for this one in the internal id case, where
// NewToolCase leaves the expected category null.
constexpr qint32 kStringInternalCategory = 422;
constexpr qint32 kStringCustomCategory = 431;

class MenuMirrorTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The engine and its answer are in place before loadWindow, so a command query made while the
    // window loads already gets a reply.
    services = makePtr<RecordingServicesEngine>();
    state().gServicesEngine = services;
    services->answer("QueryCommandState", [](QVariantList& a) {
      // The third argument is the output slot for the state bits; the returned 0 is the result of
      // the call itself.
      a[2] = kCommandStateShown | kCommandStateEnabled;
      return 0;
    });
    loadWindow();
    atb = form->ATB();
    mainMenu = LocalString(kStringMainMenuBand);
    objectModelState().gEncyclopedia = makePtr<FakeEncyclopedia>();
    // The text of this tool is what GetSelectedModeText returns, and it forms the middle part of
    // the per-mode band names. Fixing it to Standard makes names such as id_12StandardInner
    // predictable.
    if (const Ptr<QXToolbarTool> mode = tool("QXIDM_10051")) mode->setText("Standard");
  }
  void TearDown() override {
    // These objects are process-wide or handles outside the window, so they are put back before
    // the base class tears the window down and the next test starts.
    for (win::HMENU m : menus) win::DestroyMenu(m);
    objectModelState().gEncyclopedia = nullptr;
    menusState().gEngineMainMenu = 0;
    commandLineOptions().gQAReporting = false;
    MainWindowTest::TearDown();
  }

  // Every menu made here is remembered in the list that TearDown destroys, so tests do not free
  // handles themselves. Pass false for a menu bar, which the tests use as the root.
  win::HMENU menu(bool popup = true) {
    const win::HMENU m = popup ? win::CreatePopupMenu() : win::CreateMenu();
    menus << m;
    return m;
  }
  static void popupItem(win::HMENU into, win::HMENU sub, const QString& text) {
    win::AppendMenu(into, win::MF_POPUP, sub, text);
  }
  // The extra flags set the initial state of the item, such as MF_CHECKED or MF_GRAYED, which the
  // mirror is expected to carry over to the tool.
  static void command(win::HMENU into, qint32 id, const QString& text, win::UINT flags = 0) {
    win::AppendMenu(into, win::MF_STRING | flags, win::UINT(id), text);
  }
  static void separator(win::HMENU into) { win::AppendMenu(into, win::MF_SEPARATOR, 0, QString()); }

  QXToolbarBand* band(const QString& name) const { return atb->Bands()->find(name); }
  Ptr<QXToolbarTool> tool(const QString& name) const { return atb->Tools()->item(name); }
  QStringList names(const QString& bandName) const {
    QStringList list;
    QXToolbarBand* b = band(bandName);
    // The placeholder keeps an absent band apart from one that exists but is empty, and shows up
    // readably in a failed comparison.
    if (!b) return {"<no band>"};
    for (qint32 i = 0; i < b->Tools()->Count(); ++i) list << b->Tools()->itemAt(i)->name();
    return list;
  }
  // A tool that does not exist gives -1, which has all bits set, so a check that expects a bit to
  // be clear fails for it.
  qint32 flags(const QString& name) const { return tool(name) ? tool(name)->UpdateFlags() : -1; }
  // Only the bits of kToolPendingBits are dropped and the other update flags stay. Tests call this
  // between two passes, so that a mark found afterwards must come from the second pass. Names
  // without a tool are skipped.
  void clearPending(const QStringList& toolNames) {
    for (const QString& n : toolNames)
      if (const Ptr<QXToolbarTool> t = tool(n)) t->setUpdateFlags(t->UpdateFlags() & ~kToolPendingBits);
  }
  // A plain tool of the main collection (a command the engine's menus do not hold yet).
  Ptr<QXToolbarTool> plain(qint32 id) { return atb->Tools()->add(id, "QXIDM_" + QString::number(id)); }
  // A popup tool with its band, as the insert callbacks make it.
  QXToolbarBand* popupBand(const QString& name) {
    qint32 id = 0;
    Ptr<QXToolbarTool> made;
    // With the popup argument true and id -1, the tool gets an id from the toolbar's pool and a
    // band of the same name is created with it. The id and tool handed back are not needed, as
    // tests look both up by name.
    EXPECT_TRUE(CreateMenuTool(atb, true, -1, name, name, "General", QString(), id, made));
    return band(name);
  }

  Ptr<RecordingServicesEngine> services;
  // A plain pointer taken from the form in SetUp, so it is usable only while that window lives.
  QXToolbar* atb = nullptr;
  QString mainMenu;
  QList<win::HMENU> menus;
};

TEST_F(MenuMirrorTest, NamesOfMenusAndItems) {
  // The chain built below is root, edit, deep, deeper; other is attached to nothing and serves as
  // the negative case.
  const win::HMENU root = menu(false), edit = menu(), deep = menu(), deeper = menu(), other = menu();
  command(root, 100, "&New");
  popupItem(root, edit, "&Edit");
  popupItem(edit, deep, "Deep");
  popupItem(deep, deeper, "Deeper");
  // A number that none of the menus made here has, to show how the lookups treat a handle without
  // a menu.
  const win::HMENU invalid = 0x7ffffff0;

  struct SubMenuCase {
    win::HMENU menu, target;
    bool expected;
  };
  // Equal handles count as a match even when the handle is invalid, so the comparison comes before
  // any look into the menu. Otherwise the search goes down through all levels (root finds deeper)
  // and not up (edit does not find root).
  for (const SubMenuCase& c : {SubMenuCase{root, root, true}, SubMenuCase{invalid, invalid, true},
                               SubMenuCase{invalid, root, false}, SubMenuCase{root, deeper, true},
                               SubMenuCase{root, other, false}, SubMenuCase{edit, root, false}})
    EXPECT_EQ(IsSubMenuOf(c.menu, c.target), c.expected) << c.menu << " " << c.target;

  // Id 252 has no tool name at all, which is why the mirror test below expects no tool for it.
  // Other ids are appended as they are, the minus sign included.
  for (const auto& [id, name] : {std::pair{252, ""}, std::pair{500, "QXIDM_500"}, std::pair{-5, "QXIDM_-5"}})
    EXPECT_EQ(ToolNameFromID(id), QString::fromLatin1(name)) << id;

  // A command is named by its id and a popup by its text without the ampersand, so &Edit becomes
  // id_Edit. A position past the end leaves the bare prefix. With flags 0 the second argument is a
  // command id, not a position.
  EXPECT_EQ(GetMenuItemToolName(root, 0, win::MF_BYPOSITION), "QXIDM_100");
  EXPECT_EQ(GetMenuItemToolName(root, 1, win::MF_BYPOSITION), "id_Edit");
  EXPECT_EQ(GetMenuItemToolName(root, 7, win::MF_BYPOSITION), "id_");  // past the end
  EXPECT_EQ(GetMenuItemToolName(root, 100, 0), "QXIDM_100");
}

TEST_F(MenuMirrorTest, BandNamesFollowTheDrawMenusPerTypeAndMode) {
  // Both checks are preconditions: the mode text is part of the expected names, and an existing
  // band called id_Arrows would win over the composed name.
  ASSERT_EQ(GetSelectedModeText(), "Standard");
  ASSERT_FALSE(band("id_Arrows"));
  const win::HMENU root = menu(false), draw = menu(), arrows = menu(), view = menu(), viewArrows = menu();
  const win::HMENU lines = menu(), lineArrows = menu(), stray = menu();
  menusState().gEngineMainMenu = root;
  // Two popups share the text Arrows, one below View and one below Draw, so the names can differ
  // only through their place in the menu tree.
  popupItem(root, view, "&View");
  popupItem(view, viewArrows, "Arrows");
  popupItem(view, lines, "DrawLine");
  popupItem(lines, lineArrows, "Heads");
  popupItem(root, draw, "&Draw");
  popupItem(draw, arrows, "Arrows");

  // Neither the root itself nor a menu that is not attached below it has a band name.
  EXPECT_EQ(GetMenuBandName(root, root), "");
  EXPECT_EQ(GetMenuBandName(root, stray), "");
  EXPECT_EQ(GetMenuBandName(root, draw), "id_Draw");
  // The name is put together from id_, the diagram type 12, the mode text Standard and the menu
  // text Arrows. The Draw popup itself keeps its plain name, as the line above shows.
  EXPECT_EQ(GetMenuBandName(root, arrows), "id_12StandardArrows");
  EXPECT_EQ(GetMenuBandName(root, viewArrows), "id_Arrows");   // outside the draw menus
  EXPECT_EQ(GetMenuBandName(root, lineArrows), "id_12StandardHeads");  // below a DrawLine popup
  popupBand("id_Arrows");
  EXPECT_EQ(GetMenuBandName(root, arrows), "id_Arrows");  // a band of the plain name is used
}

TEST_F(MenuMirrorTest, AddMenuItemMirrorsAMenuWithItsPopupsAndStates) {
  // The band exists before the mirror runs, so this popup keeps its plain name, while Inner below
  // has no such band and gets the composed one.
  popupBand("id_Mirror");
  const win::HMENU root = menu(false), mirror = menu(), inner = menu();
  popupItem(root, mirror, "&Mirror");
  command(mirror, 4801, "&Alpha");
  // A separator does not become a tool of its own: it marks the command after it, here 4802, as
  // the start of a group.
  separator(mirror);
  command(mirror, 4802, "&Beta\tCtrl+B", win::MF_CHECKED);
  command(mirror, 4803, "&Gamma", win::MF_GRAYED);
  command(mirror, 252, "Never");
  popupItem(mirror, inner, "Inner");
  command(inner, 4804, "Delta");
  separator(mirror);

  AddMenuItem(atb, mainMenu, root);

  // The popup's tool is appended to the menu bar's band, behind the entries that came from the
  // toolbar file.
  EXPECT_EQ(names(mainMenu).last(), "id_Mirror");
  EXPECT_EQ(tool("id_Mirror")->Category(), LocalString(kStringMainMenuCategory));
  // A popup without a band of its plain name is named per diagram type and mode.
  EXPECT_EQ(names("id_Mirror"), QStringList({"QXIDM_4801", "QXIDM_4802", "QXIDM_4803", "id_12StandardInner"}));
  EXPECT_EQ(names("id_12StandardInner"), QStringList({"QXIDM_4804"}));
  EXPECT_EQ(flags("QXIDM_4801") & kToolSeparatorBefore, 0);
  EXPECT_EQ(flags("QXIDM_4802") & kToolSeparatorBefore, kToolSeparatorBefore);
  EXPECT_EQ(flags("QXIDM_4803") & kToolSeparatorBefore, 0);
  // The group start shows in two places: the update flag on the tool in the main collection and
  // BeginGroup on the band's own instance.
  EXPECT_TRUE(band("id_Mirror")->Tools()->item("QXIDM_4802")->BeginGroup());
  EXPECT_EQ(flags("id_12StandardInner") & kToolSeparatorBefore, 0);  // the trailing separator marks nothing
  EXPECT_TRUE(tool("QXIDM_4802")->Checked());
  EXPECT_FALSE(tool("QXIDM_4801")->Checked());
  // The fixture's engine reports every command as enabled, so the disable mark on 4803 has to come
  // from MF_GRAYED in the menu.
  EXPECT_EQ(flags("QXIDM_4803") & (kToolDisablePending | kToolEnablePending), kToolDisablePending);
  EXPECT_EQ(flags("QXIDM_4801") & (kToolDisablePending | kToolEnablePending), kToolEnablePending);
  const QStringList all = {"id_Mirror", "QXIDM_4801", "QXIDM_4802", "QXIDM_4803", "id_12StandardInner", "QXIDM_4804"};
  for (const QString& n : all) EXPECT_EQ(flags(n) & (kToolPlacedInBand | kToolShowPending), 0x50) << n.toStdString();
  EXPECT_FALSE(tool("QXIDM_252"));

  // Again: every tool is shown again, none is placed twice.
  clearPending(all);
  // Taken before the second pass, so a popup tool added twice to the menu bar would show as a
  // higher count.
  const qint32 mainCount = band(mainMenu)->Tools()->Count();
  // The check mark is changed between the passes to show that a second pass refreshes the state of
  // tools that are already placed.
  win::CheckMenuItem(mirror, 4802, win::MF_UNCHECKED);
  AddMenuItem(atb, mainMenu, root);
  EXPECT_EQ(band(mainMenu)->Tools()->Count(), mainCount);
  EXPECT_EQ(names("id_Mirror").size(), 4);
  EXPECT_EQ(names("id_12StandardInner").size(), 1);
  for (const QString& n : all) EXPECT_TRUE(flags(n) & kToolShowPending) << n.toStdString();
  EXPECT_FALSE(tool("QXIDM_4802")->Checked());
}

// The engine answers for the whole menu at once: each mirrored command takes its state from
// that answer (hidden, grayed, on), none is asked again one at a time.
TEST_F(MenuMirrorTest, AMirrorAsksTheEngineAboutItsCommandsAtOnce) {
  // The band made here gives the popup its plain name. Inner has none, so its command is reached
  // through a band the mirror makes itself.
  popupBand("id_Batch");
  const win::HMENU root = menu(false), batch = menu(), inner = menu();
  popupItem(root, batch, "Batch");
  command(batch, 4811, "Hidden");
  command(batch, 4812, "Grayed");
  command(batch, 4813, "On");
  popupItem(batch, inner, "Inner");
  command(inner, 4814, "Deep");
  QList<qint32> asked;
  // The ids come in as one list in the first argument, and the other three return lists of the
  // same length, one entry per id: state bits, a number and a text.
  services->answer("QueryCommandStates", [&asked](QVariantList& a) {
    asked = a[0].value<QList<qint32>>();
    QList<qint32> states;
    // 4811 gets no bits and is hidden, 4812 is shown but not enabled, and 4813 and 4814 get both
    // bits.
    for (const qint32 id : asked)
      states << (id == 4811 ? 0 : id == 4812 ? kCommandStateShown : kCommandStateShown | kCommandStateEnabled);
    a[1] = QVariant::fromValue(states);
    a[2] = QVariant::fromValue(QList<qint32>(asked.size(), 0));
    a[3] = QStringList(asked.size(), QString());
    return 0;
  });
  // Drops the calls recorded while the window loaded, so the loop below sees just those of the
  // mirror. The answers set above have to survive this, or asked would stay empty.
  services->clear();

  AddMenuItem(atb, mainMenu, root);

  // The handler overwrites the list on each call, so finding all four ids here means a single
  // question covered the popup and the one nested in it, in menu order.
  EXPECT_EQ(asked, QList<qint32>({4811, 4812, 4813, 4814}));
  // The second argument of QueryCommandState is the command id. Single queries for other commands
  // are allowed; only the mirrored ones must not be asked again.
  for (const RecordingServicesEngine::Call& call : services->calls())
    if (call.member == "QueryCommandState")
      EXPECT_FALSE(asked.contains(call.arguments.value(1).toInt())) << call.arguments.value(1).toString().toStdString();
  EXPECT_EQ(flags("QXIDM_4811") & kToolShowPending, 0);
  // Being grayed does not hide a command: 4812 is marked to be shown and to be disabled at the
  // same time.
  EXPECT_EQ(flags("QXIDM_4812") & (kToolShowPending | kToolDisablePending | kToolEnablePending),
            kToolShowPending | kToolDisablePending);
  for (const QString& n : {"QXIDM_4813", "QXIDM_4814"})
    EXPECT_EQ(flags(n) & (kToolShowPending | kToolDisablePending | kToolEnablePending),
              kToolShowPending | kToolEnablePending) << n.toStdString();
}

// An engine command the toolbar file does not have: it takes the engine's caption (a tool
// without one is a blank entry) and its place after the entry before it in the engine's menu,
// not after the band's last tool; a kept tool that lost its caption gets it back.
TEST_F(MenuMirrorTest, AnEngineOnlyCommandTakesItsCaptionAndPlace) {
  popupBand("id_Mirror");
  // Together with the tool added after the loop, the band starts as 4801, 4809, 4806. The engine's
  // menu will hold 4801, 4805, 4806, so 4805 is the newcomer and 4809 is known to the band alone.
  for (const auto& [id, caption] : {std::pair{4801, "&Alpha"}, std::pair{4809, "E&xit"}}) {
    const Ptr<QXToolbarTool> t = plain(id);
    t->setCaption(caption);
    InsertToolInBand("id_Mirror", -1, t.get());
  }
  // This tool goes into the band without a caption, which is the state the mirror has to repair.
  const Ptr<QXToolbarTool> kept = plain(4806);
  InsertToolInBand("id_Mirror", -1, kept.get());
  const win::HMENU root = menu(false), mirror = menu();
  popupItem(root, mirror, "&Mirror");
  command(mirror, 4801, "&Alpha");
  command(mirror, 4805, "Print Pre&view...");
  command(mirror, 4806, "&Delete Diagram...");

  AddMenuItem(atb, mainMenu, root);

  // 4805 follows 4801 in the engine's menu, so it lands at index 1 and pushes 4809 and 4806 back
  // by one. 4809 stays although the engine's menu does not list it.
  EXPECT_EQ(names("id_Mirror"), QStringList({"QXIDM_4801", "QXIDM_4805", "QXIDM_4809", "QXIDM_4806"}));
  EXPECT_EQ(tool("QXIDM_4805")->Caption(), "Print Pre&view...");
  // The band's instance is checked apart from the tool in the main collection, because the caption
  // has to reach both.
  EXPECT_EQ(band("id_Mirror")->Tools()->item("QXIDM_4805")->Caption(), "Print Pre&view...");
  EXPECT_EQ(band("id_Mirror")->Tools()->item("QXIDM_4806")->Caption(), "&Delete Diagram...");
  EXPECT_EQ(tool("QXIDM_4801")->Caption(), "&Alpha");
}

TEST_F(MenuMirrorTest, PlacingToolsInFrontOfOthersAndAtTheEnds) {
  QXToolbarBand* outer = popupBand("id_Outer");
  QXToolbarBand* sub = popupBand("id_Sub");
  QXToolbarBand* other = popupBand("id_Other");
  // The start is outer with 4811 and id_Sub, sub with 4812, and other with 4811. Having 4811 in
  // two bands is what the checks on every instance further down rely on.
  InsertToolInBand("id_Outer", -1, plain(4811).get());
  InsertToolInBand("id_Outer", -1, tool("id_Sub").get());
  InsertToolInBand("id_Sub", -1, plain(4812).get());
  InsertToolInBand("id_Other", -1, tool("QXIDM_4811").get());
  SetToolSeparatorFlag(tool("QXIDM_4811").get(), true);
  SetToolSeparatorFlag(tool("QXIDM_4812").get(), true);

  // Found in the sub-band: inserted there, the separator stays where it was.
  EXPECT_TRUE(InsertToolBefore(atb, outer, "QXIDM_4812", plain(4813).get(), true));
  // The search started in outer, did not find 4812 at its top level and went on into the band of
  // id_Sub.
  EXPECT_EQ(names("id_Sub"), QStringList({"QXIDM_4813", "QXIDM_4812"}));
  EXPECT_TRUE(flags("QXIDM_4812") & kToolSeparatorBefore);
  EXPECT_FALSE(flags("QXIDM_4813") & kToolSeparatorBefore);
  // Found at the top level: the separator moves to the inserted tool.
  EXPECT_TRUE(InsertToolBefore(atb, outer, "QXIDM_4811", plain(4814).get(), true));
  EXPECT_EQ(names("id_Outer"), QStringList({"QXIDM_4814", "QXIDM_4811", "id_Sub"}));
  EXPECT_FALSE(flags("QXIDM_4811") & kToolSeparatorBefore);
  EXPECT_TRUE(flags("QXIDM_4814") & kToolSeparatorBefore);
  EXPECT_TRUE(outer->Tools()->item("QXIDM_4814")->BeginGroup());
  EXPECT_FALSE(outer->Tools()->item("QXIDM_4811")->BeginGroup());
  // The name is in neither outer nor its sub-band, so nothing is inserted and outer keeps three
  // tools. The call still creates tool 4815 through plain, and the next step uses it by name.
  EXPECT_FALSE(InsertToolBefore(atb, outer, "QXIDM_4899", plain(4815).get(), true));
  EXPECT_EQ(names("id_Outer").size(), 3);

  // An empty before-name appends; a second time only shows.
  bool force = false;
  EXPECT_TRUE(InsertInMenuExt(atb, outer, "", tool("QXIDM_4815").get(), false, false, force));
  EXPECT_EQ(names("id_Outer").last(), "QXIDM_4815");
  EXPECT_TRUE(flags("QXIDM_4815") & kToolPlacedInBand);
  clearPending({"QXIDM_4815"});
  // The fifth argument, which puts a new tool at the top, is true here, yet the tool is already
  // placed, so it is neither moved nor added again and the count stays at four.
  EXPECT_TRUE(InsertInMenuExt(atb, outer, "", tool("QXIDM_4815").get(), true, false, force));
  EXPECT_EQ(names("id_Outer").size(), 4);
  EXPECT_TRUE(flags("QXIDM_4815") & kToolShowPending);
  // At the top.
  EXPECT_TRUE(InsertInMenuExt(atb, other, "", plain(4816).get(), true, false, force));
  EXPECT_EQ(names("id_Other").first(), "QXIDM_4816");

  // A failed insert is shown only with -QAReporting.
  const qsizetype shownBefore = messages().size();
  // The failure is reported by the result alone at first; comparing the number of messages shows
  // that no box came up.
  EXPECT_FALSE(InsertInMenuExt(atb, outer, "QXIDM_4899", plain(4817).get(), false, false, force));
  EXPECT_EQ(messages().size(), shownBefore);
  commandLineOptions().gQAReporting = true;
  EXPECT_FALSE(InsertInMenuExt(atb, outer, "QXIDM_4899", tool("QXIDM_4817").get(), false, false, force));
  // Only messages added since shownBefore are compared, so the quiet failure before it is covered
  // too: there must be exactly one.
  EXPECT_EQ(messages().mid(shownBefore), QStringList({"InsertInMenuExt failed to insert menu item 'QXIDM_4817' into band "
                                     "'id_Outer'\r\nThis could be an error."}));
  // A failed insert must not leave the placed mark, since a tool with that mark is treated as
  // already present and would not be inserted later.
  EXPECT_FALSE(flags("QXIDM_4817") & kToolPlacedInBand);

  // In front of every instance.
  plain(4818);
  // The result is False even though the tool was put into both bands, so the two lists, not the
  // return value, tell what happened.
  EXPECT_FALSE(InsertToolBeforeEach("QXIDM_4818", "QXIDM_4811"));
  EXPECT_EQ(names("id_Outer").mid(0, 3), QStringList({"QXIDM_4814", "QXIDM_4818", "QXIDM_4811"}));
  EXPECT_EQ(names("id_Other"), QStringList({"QXIDM_4816", "QXIDM_4818", "QXIDM_4811"}));
  EXPECT_FALSE(InsertToolBeforeEach("QXIDM_4898", "QXIDM_4811"));  // no such tool: nothing
  EXPECT_EQ(names("id_Other").size(), 3);

  // The main collection and each band hold separate instances, so a new caption has to be written
  // to every band that has the tool.
  SetToolCaptionInBands(atb, "QXIDM_4811", "Renamed");
  EXPECT_EQ(band("id_Other")->Tools()->item("QXIDM_4811")->Caption(), "Renamed");
  EXPECT_EQ(band("id_Outer")->Tools()->item("QXIDM_4811")->Caption(), "Renamed");
  (void)sub;
}

TEST_F(MenuMirrorTest, RemovingAMirrorWithAFilterTakesOnlyThatPopup) {
  // The popup tool id_Edit comes with the loaded toolbar file, and the checks on its flags below
  // need it to exist.
  ASSERT_TRUE(band(mainMenu)->Tools()->item("id_Edit"));
  const win::HMENU root = menu(false), file = menu(), edit = menu(), more = menu(), edit2 = menu();
  popupItem(root, file, "&File");
  command(file, 4821, "One");
  popupItem(root, edit, "&Edit");
  command(edit, 4822, "Two");
  separator(edit);
  popupItem(edit, more, "More");
  command(more, 4823, "Three");
  // With the ampersand removed, this popup is also named id_Edit. The filter has to stop at the
  // first match, which is why 4824 is expected to stay untouched.
  popupItem(root, edit2, "E&dit");
  command(edit2, 4824, "Four");
  // Removing only marks tools that exist, so the commands need tools before the call.
  for (qint32 id : {4821, 4822, 4823, 4824}) plain(id);
  const QStringList all = {"id_File", "id_Edit", "QXIDM_4821", "QXIDM_4822", "QXIDM_4823", "QXIDM_4824"};
  clearPending(all);

  // The popup's own tool is disabled and not hidden, while its commands are hidden, including 4823
  // one level further down.
  RemoveMenuItemFromBand(atb, "ignored", root, "id_Edit");
  EXPECT_EQ(flags("id_Edit") & (kToolDisablePending | kToolHidePending), kToolDisablePending);
  EXPECT_EQ(flags("QXIDM_4822") & kToolHidePending, kToolHidePending);
  EXPECT_EQ(flags("QXIDM_4823") & kToolHidePending, kToolHidePending);
  for (const char* untouched : {"id_File", "QXIDM_4821", "QXIDM_4824"})
    EXPECT_EQ(flags(untouched) & kToolPendingBits, 0) << untouched;

  clearPending(all);
  // An empty filter takes every popup of the menu, so the commands of both Edit popups and of File
  // are hidden this time.
  RemoveMenuItemFromBand(atb, "ignored", root, "");
  for (const char* hidden : {"QXIDM_4821", "QXIDM_4822", "QXIDM_4823", "QXIDM_4824"})
    EXPECT_TRUE(flags(hidden) & kToolHidePending) << hidden;
  EXPECT_TRUE(flags("id_File") & kToolDisablePending);
}

// One case of CreateMenuTool on a tool that does not exist yet.
struct NewToolCase {
  const char* what;
  bool popup;
  // A value from 0 up is used as it is, -1 draws an id from the toolbar's pool and -2 draws one
  // from the macro ids.
  qint32 requestedId;
  const char* name;
  const char* caption;
  const char* category;     // expected; nullptr: the category of string 422
  // The part from the tab on, the shortcut, is cut off and the ampersand stays: &Open with Ctrl+O
  // gives &Open.
  const char* expectedCaption;
  // The tooltip is the caption without the ampersand as well, so &Open becomes Open.
  const char* expectedTip;
  qint32 expectedStyle;     // -1: not checked
};

TEST_F(MenuMirrorTest, CreateMenuToolMakesNewTools) {
  const NewToolCase cases[] = {
      {"command with shortcut", false, 4831, "QXIDM_4831", "&Open\tCtrl+O", "General", "&Open", "Open", 1},
      {"internal id", false, 11500, "QXIDM_11500", "Int", nullptr, "Int", "Int", 1},
      {"fresh id", false, -1, "QXIDM_fresh", "Fresh", "General", "Fresh", "Fresh", 1},
      {"macro id", false, -2, "MAC_Proj.Mod.Run", "&Run", "General", "&Run", "Run", -1},
      {"popup", true, -1, "id_NewPopup", "&Popup\tX", "General", "&Popup", "Popup", -1},
      {"split popup", true, 4832, "id_Split", "Split", "General", "Split", "Split", -1},
  };
  for (const NewToolCase& c : cases) {
    SCOPED_TRACE(c.what);
    qint32 id = 0;
    Ptr<QXToolbarTool> made;
    // Kept per case, so the macro row can show that exactly one id was drawn for it.
    const qint32 allocatedBefore = macros->allocated.size();
    // The last argument is true only for the row id_Split, the one popup here that asks for an id
    // of its own.
    ASSERT_TRUE(CreateMenuTool(atb, c.popup, c.requestedId, c.name, c.caption, "General", QString(), id, made,
                               QString(c.name) == "id_Split"));
    ASSERT_TRUE(made);
    // The tool handed back has to be the very object in the toolbar's collection, not a copy.
    EXPECT_EQ(made.get(), tool(c.name).get());
    EXPECT_EQ(made->toolID(), id);
    if (c.requestedId == -1) {
      EXPECT_GE(id, 60000);  // drawn from the toolbar's pool
    }
    if (c.requestedId == -2) {
      ASSERT_EQ(macros->allocated.size(), allocatedBefore + 1);
      EXPECT_EQ(id, macros->allocated.last());
    }
    if (c.requestedId >= 0) {
      EXPECT_EQ(id, c.requestedId);
    }
    EXPECT_EQ(made->Caption(), c.expectedCaption);
    EXPECT_EQ(made->ToolTipText(), c.expectedTip);
    // Every row passes General, so the row with id 11500 shows the category being replaced by the
    // one for internal commands.
    EXPECT_EQ(made->Category(), c.category ? QString(c.category) : LocalString(kStringInternalCategory));
    if (c.expectedStyle >= 0) {
      EXPECT_EQ(made->Style(), c.expectedStyle);
    }
    if (c.popup) {
      ASSERT_TRUE(band(c.name));
      EXPECT_EQ(made->SubBand(), band(c.name));
    }
  }
}

TEST_F(MenuMirrorTest, CreateMenuToolRefreshesExistingTools) {
  const Ptr<QXToolbarTool> existing = plain(4841);
  existing->setCaption("Old");
  existing->setToolTipText("Old tip");
  // Placing the tool in a band gives it a second instance, which the caption check further down
  // reads.
  InsertToolInBand("Standard", -1, existing.get());
  // Flags left by the insert are wiped, because a tool marked as placed makes CreateMenuTool
  // return False, the case tested after this one.
  existing->setUpdateFlags(0);
  qint32 id = 0;
  Ptr<QXToolbarTool> out;

  // Popup flag: the caption stays, the tooltip is refreshed, the tool marked enabled.
  EXPECT_TRUE(CreateMenuTool(atb, true, 4841, "QXIDM_4841", "&New\tCtrl+N", "General", QString(), id, out));
  EXPECT_EQ(existing->Caption(), "Old");
  EXPECT_EQ(existing->ToolTipText(), "New");
  EXPECT_TRUE(existing->UpdateFlags() & kToolEnablePending);
  EXPECT_EQ(out.get(), existing.get());
  EXPECT_EQ(id, 4841);

  // Placed already: False, outputs still set; a new caption goes to every instance whole.
  existing->setUpdateFlags(kToolPlacedInBand);
  // The outputs are reset so that the checks after the refused call cannot pass on values left
  // from the call before.
  id = 0;
  out = nullptr;
  EXPECT_FALSE(CreateMenuTool(atb, false, 4841, "QXIDM_4841", "&New\tCtrl+N", "General", QString(), id, out));
  EXPECT_EQ(id, 4841);
  EXPECT_EQ(out.get(), existing.get());
  // For an existing tool the caption is taken over with its shortcut part, whereas a newly created
  // tool has it cut off at the tab.
  EXPECT_EQ(existing->Caption(), "&New\tCtrl+N");
  EXPECT_EQ(band("Standard")->Tools()->item("QXIDM_4841")->Caption(), "&New\tCtrl+N");

  // A macro tool keeps a non-empty caption and its tooltip; an empty one is filled in.
  const Ptr<QXToolbarTool> macro = atb->Tools()->add(31500, "MAC_P.M.Keep");
  macro->setCaption("Mine");
  macro->setToolTipText("Mine tip");
  // The tool is found by its name, so it keeps id 31500 and the -2 does not draw a macro id.
  EXPECT_TRUE(CreateMenuTool(atb, false, -2, "MAC_P.M.Keep", "&Other", "General", QString(), id, out));
  EXPECT_EQ(macro->Caption(), "Mine");
  EXPECT_EQ(macro->ToolTipText(), "Mine tip");
  macro->setCaption("");
  EXPECT_TRUE(CreateMenuTool(atb, false, -2, "MAC_P.M.Keep", "&Other", "General", QString(), id, out));
  EXPECT_EQ(macro->Caption(), "&Other");
  EXPECT_EQ(macro->ToolTipText(), "Mine tip");  // the caption is no longer empty
  EXPECT_TRUE(macros->allocated.isEmpty());  // an existing tool draws no id
}

TEST_F(MenuMirrorTest, CreateMenuToolRefusesAPopupWhoseBandNameIsTaken) {
  // There is a band called Standard but no tool of that name, so the refusal comes from the band
  // alone.
  ASSERT_TRUE(band("Standard"));
  const qint32 bands = atb->Bands()->Count(), tools = atb->Tools()->Count();
  const qint32 before = atb->GetNextInternalToolID();
  // An arbitrary mark that a refused call must leave as it is.
  qint32 id = -77;
  Ptr<QXToolbarTool> out;
  EXPECT_FALSE(CreateMenuTool(atb, true, -1, "Standard", "Std", "General", QString(), id, out));
  EXPECT_FALSE(CreateMenuTool(atb, true, -2, "Standard", "Std", "General", QString(), id, out));
  EXPECT_EQ(id, -77);
  EXPECT_FALSE(out);
  EXPECT_EQ(atb->Bands()->Count(), bands);
  EXPECT_EQ(atb->Tools()->Count(), tools);
  EXPECT_FALSE(tool("Standard"));
  // If before were 60010, the refused call would take 60011 and this one 60012, which is above
  // before + 1. A refusal therefore still uses up an id.
  EXPECT_GT(atb->GetNextInternalToolID(), before + 1);  // the internal id was drawn
  EXPECT_EQ(macros->allocated.size(), 1);               // and the macro id
}

TEST_F(MenuMirrorTest, ToolPicturesAndTheFirstRegularTool) {
  QXToolbarBand* drawBand = popupBand("id_DrawTools");
  for (qint32 i = 1; i <= 3; ++i) {
    atb->Tools()->add(4850 + i, "TB_" + QString::number(i));
    InsertToolInBand("id_DrawTools", -1, tool("TB_" + QString::number(i)).get());
  }
  // The three TB_ tools sit at 0 to 2, so with no regular tool the result is the index just past
  // the end. Once 4855 is added at 3, the same number points to a real tool.
  EXPECT_EQ(FindFirstRegularToolIndex(drawBand->Tools()), QVariant(3));  // draw tools only
  InsertToolInBand("id_DrawTools", -1, plain(4855).get());
  EXPECT_EQ(FindFirstRegularToolIndex(drawBand->Tools()), QVariant(3));
  EXPECT_FALSE(FindFirstRegularToolIndex(nullptr).isValid());

  // A picture object: the first installed tool picture found.
  qx::com::ObjectRef picture;
  // For each tool kind 1 is tried before kind 0, and both loops do nothing more once a picture is
  // found.
  for (qint32 i = 0; i < atb->Tools()->Count() && picture.isNothing(); ++i)
    for (qint32 kind : {1, 0})
      if (picture.isNothing()) picture = LoadIconSetPicture(atb->Tools()->itemAt(i)->toolID() + 1000, kind);
  ASSERT_FALSE(picture.isNothing());
  QString tip;
  // The tip is both input and output: left empty, it comes back as the full caption, while the
  // tool's own tooltip is the cleaned text. Style 2 below goes with a tool that has a picture.
  CreateCustomTool1(4861, "&Custom\tCtrl+K", tip, QVariant::fromValue(picture), QString());
  EXPECT_EQ(tip, "&Custom\tCtrl+K");  // the caption handed back
  ASSERT_TRUE(tool("QXIDM_4861"));
  EXPECT_EQ(tool("QXIDM_4861")->Caption(), "&Custom");
  EXPECT_EQ(tool("QXIDM_4861")->ToolTipText(), "Custom");
  EXPECT_EQ(tool("QXIDM_4861")->Category(), LocalString(kStringCustomCategory));
  EXPECT_EQ(tool("QXIDM_4861")->Style(), 2);

  tip = "Given";
  // Without a picture of its own the tool takes that of the named clone, and a tip that is already
  // filled in is kept and used.
  CreateCustomTool1(4862, "Clone", tip, QVariant(), "QXIDM_4861");
  EXPECT_EQ(tip, "Given");
  EXPECT_EQ(tool("QXIDM_4862")->ToolTipText(), "Given");
  EXPECT_EQ(tool("QXIDM_4862")->Style(), 2);
  CreateCustomTool1(4862, "Clone", tip, QVariant(), "QXIDM_4899");  // re-created; no clone: no picture
  EXPECT_EQ(tool("QXIDM_4862")->Style(), 1);
  EXPECT_FALSE(log().contains("Error creating custom tool"));

  // A popup takes the picture of its sub-band's first tool.
  QXToolbarBand* pictured = popupBand("id_Pictured");
  InsertToolInBand("id_Pictured", -1, tool("QXIDM_4861").get());
  const qint32 pictureId = tool("id_Pictured")->toolID();
  // The popup is not in the menu bar's band yet, so this call has nothing to change; the style
  // check after the insert confirms it.
  CopyFirstSubToolPicture(band(mainMenu)->Tools(), pictureId);  // not in that band: nothing
  InsertToolInBand(mainMenu, -1, tool("id_Pictured").get());
  const Ptr<QXToolbarTool> inMenu = band(mainMenu)->Tools()->item("id_Pictured");
  EXPECT_NE(inMenu->Style(), 2);
  // The first tool in the sub-band is 4861, which got a picture above, so the menu bar's instance
  // changes to style 2.
  CopyFirstSubToolPicture(band(mainMenu)->Tools(), pictureId);
  EXPECT_EQ(inMenu->Style(), 2);
  // A null collection must be accepted without an error; reaching the end of the test is the
  // check.
  CopyFirstSubToolPicture(nullptr, 1);
  (void)pictured;
}

TEST_F(MenuMirrorTest, AMirroredPopupOpensWithItsItemsInOrder) {
  popupBand("id_Shown");
  const win::HMENU root = menu(false), shown = menu();
  popupItem(root, shown, "&Shown");
  command(shown, 4871, "First");
  command(shown, 4872, "Second");
  separator(shown);
  command(shown, 4873, "Third");
  AddMenuItem(atb, mainMenu, root);
  // The captions are changed between the mirror and the update pass, so the texts read from the
  // popup prove that the pass carries the current captions to the screen.
  for (qint32 id : {4871, 4872, 4873}) tool("QXIDM_" + QString::number(id))->setCaption("Item " + QString::number(id));
  // Until here the mirror has only left pending marks on the tools; this call turns them into
  // visible state.
  ApplyPendingToolUpdates();

  form->resize(700, 400);
  form->show();
  // The bars show the pass's state once the event loop has turned, as the user first sees them.
  QApplication::processEvents();
  qx::ui::CommandBarsFrame* frame = form->ctlCommandBar()->frame();
  ASSERT_TRUE(frame);
  // The popup is looked up through the control of the menu bar's own instance of the tool, not the
  // one in the main collection.
  QMenu* popup = frame->menuFor(band(mainMenu)->Tools()->item("id_Shown")->Control());
  ASSERT_TRUE(popup);
  popup->popup(form->mapToGlobal(QPoint(20, 40)));
  QStringList seen;
  // Hidden actions are skipped and separators are written as a dash, so the list is what a user
  // would read from top to bottom.
  for (QAction* a : popup->actions())
    if (a->isVisible()) seen << (a->isSeparator() ? QStringLiteral("-") : a->text());
  // The dash before Item 4873 comes from the separator in the engine's menu, carried as the group
  // start of the command after it.
  EXPECT_EQ(seen, QStringList({"Item 4871", "Item 4872", "-", "Item 4873"}));
  // The picture goes to the folder in QX_SCREENSHOT_DIR, or to the temporary folder when that is
  // not set.
  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  EXPECT_TRUE(qx::ui::saveScreenshot(popup, QDir(dir).filePath("mirrored-popup.png")));
  popup->close();
}

}  // namespace
}  // namespace qx::main::test

#include "test_menu_mirror.moc"
