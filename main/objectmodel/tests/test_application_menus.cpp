// Application's menu members on the real main window's toolbar (offscreen): the tool states by
// tool id and their prefixes, running a tool by name, the macro-item members over a recording
// macro host, the extension-tool members; and the extension tool command, which hands a click
// on an add-in's tool to the add-in's macro.
#include "main/objectmodel/Application.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolBarExtension.h"
#include "main/commandbars/QXToolBarExtensions.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/ExtensionToolCommand.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/EceptionHandling.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <functional>

namespace qx::main::test {
namespace {

using qx::com::Ptr;

// The cast wraps to a negative qint32, the signed form in which ComError::number() is compared
// below. Adding 8211 (0x2013) gives 0x80042013.
constexpr qint32 kObjectErrorBase = qint32(0x80040000u);
constexpr qint32 kAllowed = 0xE0;  // shown, enabled, macro enabled

// The macro host's menu routines and macro runs, recorded with their arguments.
class MenuMacroHost : public MacroHostCalls {
 public:
  // One text per menu routine call, its name and arguments joined by '|'. Macro runs go to runs
  // instead, so the two kinds can be checked apart.
  QStringList calls;
  // Handed back by the menu routines as their answer. A test changes it before a call to see that
  // the member passes on this very number.
  qint32 result = 17;
  // The macro runs: the tool name and the array the macro received (as it came in).
  QList<QPair<QString, QVariantList>> runs;
  std::function<void(QVariantList&)> macro;  // what the macro does to the array

  // A null argument counts as an empty array. Otherwise value() yields a copy of the caller's
  // array, so the order matters: the values are recorded first, then the macro may change the
  // copy, and the changed copy is stored back into the argument. Without that last step the caller
  // would not see what the macro put into element 5.
  bool ExecuteMacro(const QString& toolName, QVariant* argument) override {
    qx::com::SafeArray array = argument ? argument->value<qx::com::SafeArray>() : qx::com::SafeArray();
    runs << qMakePair(toolName, array.values);
    if (macro) macro(array.values);
    if (argument) *argument = QVariant::fromValue(array);
    return true;
  }
  qint32 InsertMacroItemInMenu(QString& a, QString& b, QString& c, QString& d, QString& e, bool& f, bool& g) override {
    return record(QStringList{"InsertMacroItemInMenu", a, b, c, d, e, flag(f), flag(g)});
  }
  qint32 InsertPopupMenuItemInMenu(QString& a, QString& b, QString& c, bool& d) override {
    return record(QStringList{"InsertPopupMenuItemInMenu", a, b, c, flag(d)});
  }
  qint32 CreatePopUpMenu(QString& a, QString& b) override { return record({"CreatePopUpMenu", a, b}); }
  qint32 RemovePopUpMenu(QString& a) override { return record({"RemovePopUpMenu", a}); }
  qint32 RemoveItemFromMenu(QString& a, QString& b) override { return record({"RemoveItemFromMenu", a, b}); }
  // The separator argument stays a QVariant, so a bool is recorded through toString() as "true",
  // not as the "True" that flag() writes for the bool parameters of the other routines.
  qint32 SetSeparatorBefore(QString& a, QString& b, QVariant& c) override {
    return record({"SetSeparatorBefore", a, b, c.toString()});
  }
  qint32 AssignBitmapToMacroTool(QString& a, QString& b) override { return record({"AssignBitmapToMacroTool", a, b}); }
  qint32 AssignHelpIdToMacroTool(QString& a, qint32& b, QString& c) override {
    return record({"AssignHelpIdToMacroTool", a, QString::number(b), c});
  }

 private:
  static QString flag(bool b) { return b ? "True" : "False"; }
  // Empty arguments keep their place between the bars. "Tools|||False|False" therefore means that
  // the two texts after "Tools" came in empty.
  qint32 record(const QStringList& call) {
    calls << call.join('|');
    return result;
  }
};

// The command handlers as far as the dispatcher reaches them here.
class RecordingHandlers : public CommandHandlers {
 public:
  QStringList calls;
  void ExecuteMenuCommand(qint32 command) override { calls << QStringLiteral("ExecuteMenuCommand %1").arg(command); }
  // The qualified name is required. Unqualified, the call would find this member itself and
  // recurse without end instead of reaching the real command.
  void RunExtensionToolCommand(QXToolbar* toolbar, QXToolbarTool* tool) override {
    qx::main::RunExtensionToolCommand(toolbar, tool);
  }
};

// Application's members are called late-bound through qx::com::call, as a client would call them.
// The effects are then read in three places: the toolbar's tools, the recording host and the
// recording handlers.
class ApplicationMenuTest : public MainWindowTest {
 protected:
  // The engine, the macro host and the handlers are in place before loadWindow(), so the window
  // loads with the test's doubles. The toolbar is taken from form afterwards, and the Application
  // is made last.
  void SetUp() override {
    MainWindowTest::SetUp();
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    // The answer goes into the third argument, the by-reference slot for the state. The return
    // value 0 is separate from it.
    services->answer("QueryCommandState", [](QVariantList& a) {
      a[2] = kAllowed;
      return 0;
    });
    state().gServicesEngine = services;
    setMacroHost(host);
    setCommandHandlers(handlers);
    loadWindow();
    atb = form->ATB();
    app = qx::com::makePtr<Application>();
  }
  // Takes the setup down in reverse: the Application goes first, then the handlers and the host
  // are unhooked, and the window fixture follows. The shared pointers in the fixture keep both
  // doubles alive until the end of the test.
  void TearDown() override {
    app = nullptr;
    setCommandHandlers(nullptr);
    setMacroHost(nullptr);
    MainWindowTest::TearDown();
  }

  Ptr<QXToolbarTool> tool(qint32 id, const QString& name) { return atb->Tools()->add(id, name); }
  // Masks off the other update flags, so that a comparison with 0 means no state change is waiting
  // on the tool.
  static qint32 pending(const Ptr<QXToolbarTool>& t) { return t->UpdateFlags() & kToolPendingBits; }

  Ptr<qx::engine::RecordingServicesEngine> services;
  std::shared_ptr<MenuMacroHost> host = std::make_shared<MenuMacroHost>();
  std::shared_ptr<RecordingHandlers> handlers = std::make_shared<RecordingHandlers>();
  // Borrowed from the main window; the fixture does not own it.
  QXToolbar* atb = nullptr;
  Ptr<Application> app;
};

// Runs every id with True and with False through four members. ShowMenu works for any tool that
// exists, while the enable and check members also demand the upper-case prefix. That is why
// "mac_proj.mod.low" can be shown but neither enabled nor checked, and why "MAC_NO.SUCH.TOOL"
// answers False throughout.
TEST_F(ApplicationMenuTest, ToolStatesByIdFollowThePrefixes) {
  const QString ext = GetExtensionToolKey("{AB12}", 3);
  struct Id {
    QString id;
    qint32 toolId;  // 0: no tool has the id
    bool macroLike; // "MAC_", "EXT_": enable, check and the checked state apply
    // ShowMenu queues an enable or disable together with the show or hide. It holds for the
    // macro-like ids and for "id_ShowFramework", but not for "id_Other".
    bool enablesOnShow;
  };
  const Id ids[] = {
      {"MAC_PROJ.MOD.RUN", 31001, true, true},
      {ext, 65536, true, true},
      {"mac_proj.mod.low", 31002, false, false},
      {"id_ShowFramework", 60990, false, true},
      {"id_Other", 60991, false, false},
      {"QXIDM_5", 5, false, false},
      {"MAC_NO.SUCH.TOOL", 0, true, true},
  };
  for (const Id& c : ids) {
    for (const bool flag : {true, false}) {
      SCOPED_TRACE(c.id.toStdString() + (flag ? " True" : " False"));
      Ptr<QXToolbarTool> t = c.toolId ? tool(c.toolId, c.id) : nullptr;
      // Clears what the previous member queued, so that each check below sees the bits of one call
      // alone. Rows without a tool have nothing to clear.
      auto reset = [&] {
        if (t) t->setUpdateFlags(t->UpdateFlags() & ~kToolPendingBits);
      };
      const bool exists = bool(t);

      reset();
      EXPECT_EQ(qx::com::call(app, "ShowMenu", {c.id, flag}).toBool(), exists);
      if (t) {
        // For "id_ShowFramework" with False this becomes kToolHidePending | kToolDisablePending;
        // for "QXIDM_5" it stays at kToolHidePending.
        qint32 expected = flag ? kToolShowPending : kToolHidePending;
        if (c.enablesOnShow) expected |= flag ? kToolEnablePending : kToolDisablePending;
        EXPECT_EQ(pending(t), expected);
      }

      reset();
      EXPECT_EQ(qx::com::call(app, "EnableMenu", {c.id, flag}).toBool(), exists && c.macroLike);
      if (t) {
        // A tool without the prefix must be left untouched, not merely answered with False: its
        // pending bits stay 0.
        EXPECT_EQ(pending(t), c.macroLike ? (flag ? kToolEnablePending : kToolDisablePending) : 0);
      }

      reset();
      EXPECT_EQ(qx::com::call(app, "CheckMenu", {c.id, flag}).toBool(), exists && c.macroLike);
      if (t) {
        EXPECT_EQ(pending(t), c.macroLike ? (flag ? kToolCheckPending : kToolUncheckPending) : 0);
      }

      // Sets the checked state directly, because CheckMenu above is checked by its pending bit.
      // The answer below then depends on a known state.
      if (t) t->setChecked(flag);
      EXPECT_EQ(qx::com::call(app, "CheckMenuIsChecked", {c.id}).toBool(), exists && c.macroLike && flag);
    }
  }
}

// A tool found by name runs through the command handlers with its tool id as the command. An empty
// name and an unknown one take the same error road and must not reach the handlers.
TEST_F(ApplicationMenuTest, ExecuteMenubyNameClicksTheToolOrRaises8211) {
  state().gStartupDone = true;
  tool(4501, "QXIDM_4501");
  QVariant name = QStringLiteral("QXIDM_4501");
  qx::com::call(app, "ExecuteMenubyName", {qx::com::byRef(name)});
  EXPECT_EQ(handlers->calls, QStringList{"ExecuteMenuCommand 4501"});

  for (const QString& missing : {QString(), QStringLiteral("QXIDM_99999")}) {
    SCOPED_TRACE(missing.toStdString());
    QVariant n = missing;
    try {
      qx::com::call(app, "ExecuteMenubyName", {qx::com::byRef(n)});
      ADD_FAILURE() << "no error";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), kObjectErrorBase + 8211);
      // The name is appended to the message as given, so for the empty name the description is the
      // bare text 365.
      EXPECT_EQ(e.description(), LocalString(365) + missing);
      EXPECT_EQ(e.source(), LocalString(55024) + ".Application.ExecuteMenubyName");
    }
  }
  // Still the one call from above: neither missing name ran a command.
  EXPECT_EQ(handlers->calls.size(), 1);
}

// Pins the mapping from Application's member names to the host's routine names, for example
// AssignBMPtoMacroItem to AssignBitmapToMacroTool. The plain and the Ex members meet in the same
// routine. Arguments the caller leaves out arrive as empty texts or False.
TEST_F(ApplicationMenuTest, MacroItemMembersHandEveryArgumentOnAndReturnTheRoutinesResult) {
  struct Case {
    const char* member;
    QVariantList args;
    QString expected;
  };
  const Case cases[] = {
      {"InsertMacroItemInMenu", {"P.M.Run", "Run it", "Tools"}, "InsertMacroItemInMenu|P.M.Run|Run it|Tools|||False|False"},
      {"InsertMacroItemInMenu", {"P.M.Run", "Run it", "Tools", "#TOP#"},
       "InsertMacroItemInMenu|P.M.Run|Run it|Tools|#TOP#||False|False"},
      {"InsertMacroItemInMenuEx", {"P.M.Run", "Run it", "Tools"}, "InsertMacroItemInMenu|P.M.Run|Run it|Tools|||False|False"},
      {"InsertMacroItemInMenuEx", {"P.M.Run", "Run it", "Tools", "Exit", "tag1", true},
       "InsertMacroItemInMenu|P.M.Run|Run it|Tools|Exit|tag1|True|False"},
      {"RemoveItemFromMenu", {"Run it", "Tools"}, "RemoveItemFromMenu|Run it|Tools"},
      {"CreatePopUpMenu", {"Reports"}, "CreatePopUpMenu|Reports|"},
      {"CreatePopUpMenu", {"Reports", "r.bmp"}, "CreatePopUpMenu|Reports|r.bmp"},
      {"RemovePopUpMenu", {"Reports"}, "RemovePopUpMenu|Reports"},
      {"InsertPopupMenuItemInMenu", {"Reports", "Tools"}, "InsertPopupMenuItemInMenu|Reports|Tools||False"},
      {"InsertPopupMenuItemInMenu", {"Reports", "Tools", "Exit"}, "InsertPopupMenuItemInMenu|Reports|Tools|Exit|False"},
      {"InsertPopupMenuItemInMenuEx", {"Reports", "Tools", "Exit", true},
       "InsertPopupMenuItemInMenu|Reports|Tools|Exit|True"},
      {"SetSeparatorBefore", {"Run it", "Tools", true}, "SetSeparatorBefore|Run it|Tools|true"},
      {"AssignBMPtoMacroItem", {"P.M.Run", "run.bmp"}, "AssignBitmapToMacroTool|P.M.Run|run.bmp"},
      {"AssignHelpIDtoMacroItem", {"P.M.Run", 4711}, "AssignHelpIdToMacroTool|P.M.Run|4711|"},
      {"AssignHelpIDtoMacroItemEx", {"P.M.Run", 4711, "Run it"}, "AssignHelpIdToMacroTool|P.M.Run|4711|Run it"},
  };
  qint32 result = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    host->calls.clear();
    // Counts down from -1, so each case has its own nonzero result. A member that answered a
    // constant, or the result of an earlier call, would fail.
    host->result = --result;
    QVariantList args = c.args;
    EXPECT_EQ(qx::com::call(app, c.member, args).toInt(), result);
    EXPECT_EQ(host->calls, QStringList{c.expected});
  }
}

// The tool and its record share the internal id 65536, while callers address them by the add-in's
// guid and its own number 9. The number may come as an integer or as text.
TEST_F(ApplicationMenuTest, ExtensionToolMembers) {
  const QString guid = "{5E0A-77}";
  tool(65536, GetExtensionToolKey(guid, 9));
  QXToolBarExtension* record = atb->ExtensionTools()->AddWithInternalToolID(65536, 9, guid);
  qx::com::call(app, "RegisterExtensionMacroEventHandler", {guid, "AddIn.Module.OnTool"});
  // Registering puts "MAC_" in front of the macro name, which makes it the tool name that the
  // macro host later receives.
  EXPECT_EQ(record->MacroEventHandler(), "MAC_AddIn.Module.OnTool") << "the name is not upper-cased";
  EXPECT_EQ(qx::com::call(app, "GetToolBarExtensionTool", {guid, 9}).value<qx::com::ObjectRef>().get(), record);
  EXPECT_EQ(qx::com::call(app, "GetToolBarExtensionTool", {guid, "9"}).value<qx::com::ObjectRef>().get(), record);
  // An unknown number is answered with Nothing; no error is raised.
  EXPECT_TRUE(qx::com::call(app, "GetToolBarExtensionTool", {guid, 10}).value<qx::com::ObjectRef>().isNothing());
  EXPECT_EQ(qx::com::call(app, "GetToolBarExtensionToolName", {guid, 9}).toString(), "EXT_{5E0A-77}_9");
  EXPECT_EQ(qx::com::call(app, "GetToolBarExtensionToolName", {guid, "9"}).toString(), "EXT_{5E0A-77}_9");
}

// ---- the extension tool command ----------------------------------------------------------------

TEST_F(ApplicationMenuTest, AClickOnAnExtensionToolRunsTheAddInsMacroWithTheClick) {
  const QString guid = "{ADD-IN}";
  // Describes one click by control type. The macro receives six elements: 0 empty, 1 the add-in's
  // tool number, 2 the control type, 3 the current value, 4 the previous text, and 5 a flag that
  // starts False and that the macro may set.
  struct Case {
    const char* name;
    qint32 type;
    bool macroSetsTrue;
    bool runs;
    // The current value depends on the type: the checked state for 0 and 1, the text for 2 and 3,
    // the caption for 4.
    QVariant element3;
    QString element4;
    // Element 5 decides which text wins. Left False, the record takes over "typed"; set True, the
    // tool falls back to the record's "old". Both sides agree afterwards either way.
    QString toolTextAfter, recordTextAfter;
  };
  const Case cases[] = {
      {"button", 0, false, true, true, "", "", ""},
      {"popup", 1, false, true, true, "", "", ""},
      {"combo, the macro leaves 5 False", 2, false, true, "typed", "old", "typed", "typed"},
      {"combo, the macro sets 5 True", 2, true, true, "typed", "old", "old", "old"},
      {"edit, the macro leaves 5 False", 3, false, true, "typed", "old", "typed", "typed"},
      {"edit, the macro sets 5 True", 3, true, true, "typed", "old", "old", "old"},
      {"caption tool", 4, false, true, "Caption 4", "", "", ""},
      {"sub-band popup runs nothing", 5, false, false, {}, "", "", ""},
  };
  qint32 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    // Gives the eight cases the ids 65537 to 65544, so tools left on the toolbar by earlier cases
    // do not collide with the next one.
    const qint32 internal = 65536 + n;
    const QString key = GetExtensionToolKey(guid, n);
    Ptr<QXToolbarTool> t = atb->Tools()->AddWithCaption(internal, key, QStringLiteral("Caption %1").arg(c.type), c.type);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->ControlType(), c.type);
    t->setIsExtensionTool(true);
    QXToolBarExtension* record = atb->ExtensionTools()->AddWithInternalToolID(internal, n, guid);
    record->setTool(t.get());
    // Set directly on the record, so the name already carries the "MAC_" that
    // RegisterExtensionMacroEventHandler would add.
    record->setMacroEventHandler("MAC_ADDIN.EVENTS.ONCLICK");
    if (c.type == 2 || c.type == 3) {
      if (c.type == 2) {
        record->CBListAdd("old");
        record->CBListAdd("typed");
      }
      // The record gets its text first and the tool last, so the two differ when the click comes.
      // The assert below confirms that the tool still holds "typed".
      record->setText("old");  // the cached text
      t->setText("typed");     // what the user typed or chose
      ASSERT_EQ(t->Text(), "typed");
    }
    if (c.type <= 1) t->setChecked(true);
    host->runs.clear();
    host->macro = [&](QVariantList& a) {
      if (c.macroSetsTrue) a[5] = true;
    };
    // Cleared before each click, so a True afterwards comes from this click. For the sub-band
    // popup it has to stay False.
    commandBarsState().gMenusDirty = false;

    RunExtensionToolCommand(atb, t.get());

    if (!c.runs) {
      EXPECT_TRUE(host->runs.isEmpty());
      EXPECT_FALSE(commandBarsState().gMenusDirty);
      continue;
    }
    // An assert, because the lines below index into the list.
    ASSERT_EQ(host->runs.size(), 1);
    EXPECT_EQ(host->runs[0].first, "MAC_ADDIN.EVENTS.ONCLICK");
    const QVariantList got = host->runs[0].second;
    ASSERT_EQ(got.size(), 6);
    EXPECT_FALSE(got[0].isValid()) << "element 0 holds no value";
    EXPECT_EQ(got[1], QVariant(qint32(n)));
    EXPECT_EQ(got[2], QVariant(qint32(c.type)));
    EXPECT_EQ(got[3], c.element3);
    EXPECT_EQ(got[4], QVariant(c.element4));
    // False even in the cases where the macro sets True, since the host records the array before
    // the macro changes it.
    EXPECT_EQ(got[5], QVariant(false));
    if (c.type == 2 || c.type == 3) {
      EXPECT_EQ(t->Text(), c.toolTextAfter);
      EXPECT_EQ(record->TextValue().toString(), c.recordTextAfter);
    }
    EXPECT_TRUE(commandBarsState().gMenusDirty) << "the tool states are refreshed after the macro";
  }
}

// Follows the whole road: ExecuteMenubyName finds the tool, the dispatcher calls the handlers'
// RunExtensionToolCommand, and that runs the macro registered for the guid. The second half calls
// the command directly with a tool that has no extension record.
TEST_F(ApplicationMenuTest, TheDispatcherHandsExtensionToolsOnAndAToolWithoutARecordFails) {
  state().gStartupDone = true;
  const QString guid = "{ADD-IN}";
  Ptr<QXToolbarTool> t = atb->Tools()->AddWithCaption(65600, GetExtensionToolKey(guid, 1), "Go", 0);
  t->setIsExtensionTool(true);
  QXToolBarExtension* record = atb->ExtensionTools()->AddWithInternalToolID(65600, 1, guid);
  record->setTool(t.get());
  qx::com::call(app, "RegisterExtensionMacroEventHandler", {guid, "AddIn.Events.Go"});
  QVariant name = GetExtensionToolKey(guid, 1);
  qx::com::call(app, "ExecuteMenubyName", {qx::com::byRef(name)});
  ASSERT_EQ(host->runs.size(), 1);
  EXPECT_EQ(host->runs[0].first, "MAC_AddIn.Events.Go");

  Ptr<QXToolbarTool> orphan = atb->Tools()->AddWithCaption(65601, GetExtensionToolKey(guid, 2), "Lost", 0);
  try {
    RunExtensionToolCommand(atb, orphan.get());
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    // The plain number, without the object-error base that the members' own errors carry.
    EXPECT_EQ(e.number(), 91);
  }
  EXPECT_EQ(host->runs.size(), 1);
}

}  // namespace
}  // namespace qx::main::test

