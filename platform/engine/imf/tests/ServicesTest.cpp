// The services engine: a start-up as the program makes it against a recording shell, the
// callbacks the shell registers, and every built member by name.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/win/Menus.h"
#include "platform/engine/params/ParamText.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/imf/generated/ServicesMembers.h"
#include "platform/engine/services/ShellHost.h"

#include <QSet>

using namespace qx::engine;
using namespace qx::engine::test;
using qx::com::byRef;

namespace {

const char* const kImfClass = "{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}";
const char* const kServicesClass = "{B33C0B4F-DDB9-11D1-B9BA-006008183E0D}";
const char* const kParamBagClass = "{3E0506E4-4878-11D6-A190-005004618DB2}";

// What the shell's registered callbacks saw.
struct Seen {
  QStringList calls;
} g_seen;

void statusText(qint32 panel, const char* text) {
  g_seen.calls << QStringLiteral("text %1 %2").arg(panel).arg(text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
}
void statusPanel(qint32 panel, qint32 show) { g_seen.calls << QStringLiteral("panel %1 %2").arg(panel).arg(show); }
qint32 openWindow(qint32* hwnd, qint32 type, qint32 flags) {
  g_seen.calls << QStringLiteral("window %1 %2").arg(type).arg(flags);
  *hwnd = 4711;
  return 0;
}
qint32 findWindow(qint32 hwnd) {
  g_seen.calls << QStringLiteral("find %1").arg(hwnd);
  return 0;
}

qint64 address(auto* fn) { return qint64(reinterpret_cast<quintptr>(fn)); }

QString paramOf(const QString& text, const char* key) {
  QString value;
  ParamText::get(text, QLatin1String(key), &value);
  return value;
}

QString request(const QList<QPair<const char*, QString>>& keys) {
  QString text;
  for (const auto& [k, v] : keys) ParamText::set(QLatin1String(k), v, &text);
  return text;
}

}  // namespace

// A start-up like the program's: the engine objects made by class id, the callbacks
// registered, start, login (right and wrong password), the sample opened, command states,
// definitions opened and closed, end.
TEST(ServicesStartUp, StartLoginOpenQueryEnd) {
  resetEngineObjects();
  const QString ency = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
  ASSERT_TRUE(QFile::copy(sampleEncyclopediaPath(), ency));
  QFile(ency).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  RecordingEngineHost host;
  EngineState::instance().setHost(&host);
  EngineState::instance().journal().setEnabled(true);

  auto imf = qx::com::createObject(QLatin1String(kImfClass));
  auto services = qx::com::createObject(QLatin1String(kServicesClass));
  auto bag = qx::com::createObject(QLatin1String(kParamBagClass));
  ASSERT_TRUE(imf && services && bag);

  qx::com::call(services, "SetOpenDiagramWindowCallback", {address(&openWindow)});
  qx::com::call(services, "SetFindWindowCallback", {address(&findWindow)});
  qx::com::call(services, "SetStatusTextCallback", {address(&statusText)});
  qx::com::call(services, "SetStatusPanelCallback", {address(&statusPanel)});

  QVariant menu = 0;
  ASSERT_EQ(qx::com::call(services, "QXObjStart", {1001, 1001, "", byRef(menu)}).toInt(), 0);
  const auto mainMenu = qx::win::HMENU(menu.toInt());
  ASSERT_TRUE(qx::win::IsMenu(mainMenu));
  EXPECT_GT(qx::win::GetMenuItemCount(mainMenu), 5);
  QStringList shell = host.members();
  EXPECT_TRUE(shell.contains("AppendMenuProc"));
  EXPECT_EQ(shell.mid(shell.size() - 5), QStringList({"LoadMainMenu", "LoadToolsMenu", "LoadMethodMenu", "LoadReportsMenu",
                                                      "SynchronizeMainMenu"}));
  // A popup's items are reported before the popup itself; the main menu's popups are inserted
  // by position into it (so that the shell's first insert adopts the main menu), each after it
  // is there.
  QSet<qint32> reported;
  qint32 inserted = 0;
  for (const RecordingEngineHost::Call& c : host.calls()) {
    if (c.member == QLatin1String("InsertMenuProc")) {
      EXPECT_EQ(c.arguments.value(0).toInt(), menu.toInt());
      EXPECT_EQ(c.arguments.value(1).toInt(), inserted++);
      EXPECT_EQ(c.arguments.value(2).toInt(), qint32(qx::win::MF_BYPOSITION | qx::win::MF_POPUP));
      EXPECT_EQ(qint32(qx::win::GetSubMenu(mainMenu, c.arguments.value(1).toInt())), c.arguments.value(3).toInt());
      reported.insert(c.arguments.value(3).toInt());
    }
    if (c.member != QLatin1String("AppendMenuProc")) continue;
    EXPECT_FALSE(reported.contains(c.arguments.value(0).toInt())) << "item added to a popup reported before";
    if (c.arguments.value(1).toInt() & qx::win::MF_POPUP) reported.insert(c.arguments.value(2).toInt());
  }
  EXPECT_EQ(inserted, qx::win::GetMenuItemCount(mainMenu));
  EXPECT_LT(host.members().lastIndexOf("InsertMenuProc"), host.members().indexOf("SynchronizeMainMenu"));
  EXPECT_TRUE(qx::win::GetMenuItemCount(EngineMenus::instance().popup("EditDialogs")) > 0);
  EXPECT_EQ(qx::com::call(services, "QXObjStart2").toInt(), 0);
  EXPECT_EQ(qx::com::call(services, "NotifyStartupComplete").toInt(), 0);

  // The login parameters ask for an audit id and a password.
  QVariant params;
  ASSERT_EQ(qx::com::call(services, "GetLoginParameters", {byRef(params)}).toInt(), 0);
  QVariant value;
  ASSERT_TRUE(qx::com::call(bag, "GetParam", {params, "bPasswordRequired", byRef(value)}).toBool());
  EXPECT_TRUE(qx::com::call(bag, "ParamToBool", {value, false}).toBool());

  // First login of SAMPLE: the password given becomes SAMPLE's when the sample opens.
  QVariant login, reply;
  for (const auto& [k, v] : QList<QPair<const char*, const char*>>{
           {"AuditID", "SAMPLE"}, {"Password", ""}, {"bUseADO", "FALSE"}, {"NewPassword", "first-secret"}, {"hWnd_DONTUSE", "1001"}})
    ASSERT_TRUE(qx::com::call(bag, "SetParam", {k, v, byRef(login)}).toBool());
  ASSERT_EQ(qx::com::call(services, "SubmitLogin", {login, byRef(reply)}).toInt(), 0);
  EXPECT_EQ(paramOf(reply.toString(), "ErrorNumber"), "0");
  EXPECT_TRUE(host.members().contains("AuditIDChanged"));

  const QString open = request({{"ConnectSource", ency}, {"ConnectString", ency}, {"OutputPath", qx::test::testRoot()},
                                {"bUseADO", "FALSE"}, {"EncyType", ""}, {"bCreate", "FALSE"}, {"Version", "1"},
                                {"Password", ""}, {"bUpdateWinINI", "FALSE"}, {"hWnd_DONTUSE", "1001"},
                                {"ConnectionName", ""}, {"WorkspaceID", "0"}});
  ASSERT_EQ(qx::com::call(services, "OpenEncyclopediaXml", {open, byRef(reply)}).toInt(), 0);
  EXPECT_EQ(paramOf(reply.toString(), "ErrorNumber"), "0") << paramOf(reply.toString(), "UserErrorString").toStdString();
  EXPECT_TRUE(host.members().contains("EncyOpen"));

  // Logins against the open encyclopedia: a wrong password is refused, the right one taken.
  login.clear();
  for (const auto& [k, v] : QList<QPair<const char*, const char*>>{{"AuditID", "SAMPLE"}, {"Password", "wrong"}})
    qx::com::call(bag, "SetParam", {k, v, byRef(login)});
  qx::com::call(services, "SubmitLogin", {login, byRef(reply)});
  EXPECT_EQ(paramOf(reply.toString(), "ErrorNumber").toInt(), kLoginRefused);
  EXPECT_FALSE(paramOf(reply.toString(), "UserErrorString").isEmpty());
  login.clear();
  for (const auto& [k, v] : QList<QPair<const char*, const char*>>{{"AuditID", "SAMPLE"}, {"Password", "first-secret"}})
    qx::com::call(bag, "SetParam", {k, v, byRef(login)});
  qx::com::call(services, "SubmitLogin", {login, byRef(reply)});
  EXPECT_EQ(paramOf(reply.toString(), "ErrorNumber"), "0");
  QVariant audit;
  qx::com::call(imf, "QXGetCurrentAuditId", {byRef(audit), 32});
  EXPECT_EQ(audit.toString(), "SAMPLE");

  // Command states: engine commands by their rules, other ids shown and enabled.
  QVariant flags = 0;
  qx::com::call(services, "QueryCommandState", {0, "310", byRef(flags)});
  EXPECT_EQ(flags.toInt(), 0x20);  // redraw: no diagram is current
  qx::com::call(services, "QueryCommandState", {0, "1", byRef(flags)});
  EXPECT_EQ(flags.toInt(), 0x60);
  qx::com::call(services, "QueryCommandState", {0, "10055", byRef(flags)});
  EXPECT_EQ(flags.toInt(), 0x60);
  qx::com::call(services, "QueryCommandState", {0, "MyMacroTool", byRef(flags)});
  EXPECT_EQ(flags.toInt(), 0x60);
  qx::com::call(services, "QueryCommandState", {4, "MyMacro", byRef(flags)});
  EXPECT_EQ(flags.toInt(), 0xE0);
  EXPECT_EQ(qx::com::call(services, "GetEngineMenuState", {menu, 310, 0}).toInt() & 1, 1);
  EXPECT_EQ(qx::com::call(services, "GetEngineMenuState", {menu, 4242, 0}).toInt(), -1);
  // Why an engine command is off, in the user's words; nothing for one that is on or not the
  // engine's.
  for (const auto& [command, why] : QList<QPair<qint32, QString>>{
           {310, QStringLiteral("Open a diagram first.")}, {1, QString()}, {10055, QString()}}) {
    QVariant reason = QStringLiteral("stale");
    qx::com::call(services, "QueryCommandOffReason", {command, byRef(reason)});
    EXPECT_EQ(reason.toString(), why) << command;
  }

  // Definitions opened and closed.
  QVariant id = 0, found = 0, handle = 0;
  ASSERT_EQ(qx::com::call(imf, "QXFindDefinition", {byRef(id), "Customer", 30, byRef(found)}).toInt(), 0);
  ASSERT_EQ(qx::com::call(imf, "QXOpenLockDefinition", {1, byRef(found), byRef(handle)}).toInt(), 0);
  QVariant name;
  qx::com::call(imf, "QXGetDefinitionName", {byRef(handle), byRef(name), 81});
  EXPECT_EQ(name.toString(), "Customer");
  EXPECT_EQ(qx::com::call(imf, "QXCloseDefinition", {byRef(handle)}).toInt(), 0);

  EXPECT_EQ(qx::com::call(services, "QXObjEnd").toInt(), 0);
  EXPECT_TRUE(host.members().contains("EncyClose"));
  EXPECT_FALSE(qx::win::IsMenu(mainMenu));

  // The journal shows the scenario's engine calls in order.
  QStringList engineCalls;
  for (const QString& c : EngineState::instance().journal().calls())
    if (!c.startsWith(QLatin1String("host:"))) engineCalls << c;
  EXPECT_EQ(engineCalls.mid(0, 7), QStringList({"SetOpenDiagramWindowCallback", "SetFindWindowCallback",
                                                "SetStatusTextCallback", "SetStatusPanelCallback", "QXObjStart",
                                                "QXObjStart2", "NotifyStartupComplete"}));
  EXPECT_TRUE(engineCalls.contains("OpenEncyclopediaXml"));
  EXPECT_EQ(engineCalls.last(), "QXObjEnd");
  resetEngineObjects();
}

// The road to the shell: registered callbacks first; without them QXUI, and without QXUI nothing.
TEST(ServicesShell, CallbacksReachTheShell) {
  resetEngineObjects();
  g_seen.calls.clear();
  auto services = qx::com::makePtr<ServicesEngine>();
  QVariant menu = 0;
  services->QXObjStart(7, 7, QString(), *reinterpret_cast<qint32*>(menu.data()));
  ASSERT_EQ(EngineState::instance().host(), &ShellHost::instance());
  // Nothing registered and no QXUI class: the calls answer nothing and fail nothing.
  EXPECT_FALSE(EngineState::instance().callHost(QStringLiteral("StatusTextCallback"), {1, "x"}).isValid());
  services->SetStatusTextCallback(address(&statusText));
  services->SetStatusPanelCallback(address(&statusPanel));
  services->SetOpenDiagramWindowCallback(address(&openWindow));
  services->SetFindWindowCallback(address(&findWindow));
  EngineState& state = EngineState::instance();
  state.callHost(QStringLiteral("StatusTextCallback"), {2, "Opening"});
  state.callHost(QStringLiteral("StatusTextCallback"), {2, ""});
  state.callHost(QStringLiteral("SetStatusPanelState"), {3, 1});
  QVariantList window{0, 70, 2};
  EXPECT_EQ(state.callHost(QStringLiteral("OpenDiagramWindowCallback"), window).toInt(), 0);
  EXPECT_EQ(window[0].toInt(), 4711);  // the window handle comes back in the first argument
  state.callHost(QStringLiteral("FindWindowCallback"), {4711});
  EXPECT_EQ(g_seen.calls, QStringList({"text 2 Opening", "text 2 <null>", "panel 3 1", "window 70 2", "find 4711"}));
  services->SetStatusTextCallback(0);  // removed
  state.callHost(QStringLiteral("StatusTextCallback"), {2, "gone"});
  EXPECT_EQ(g_seen.calls.size(), 5);
  services->QXObjEnd();
  resetEngineObjects();
}

namespace {

// The editor as a test scripts it: Ok after changing the description.
class ScriptedDialogs : public EngineDialogs {
 public:
  Answer editDefinition(qint32 handle, bool readOnly, qint32) override {
    edited << handle;
    if (OpenDefinition* d = EngineState::instance().definition(handle); d && !readOnly)
      d->record.properties.set(QStringLiteral("Description"), QStringLiteral("Edited"));
    return Answer::Ok;
  }
  Answer newItemName(qint32, qint32, QString* name) override {
    *name = QStringLiteral("Named In Dialog");
    return Answer::Ok;
  }
  Answer browseEncyclopedia(QString* path) override {
    *path = chosen;
    return chosen.isEmpty() ? Answer::Cancel : Answer::Ok;
  }
  // The report editor: confirms with the current query and a condition added.
  Answer editReportQuery(const QString& current, QString* query, qint32 maxLength) override {
    *query = (current + QStringLiteral("\tWHERE b\r\n")).left(maxLength);
    return current == QLatin1String("cancel") ? Answer::Cancel : Answer::Ok;
  }
  QList<qint32> edited;
  QString chosen;
};

QList<Case> servicesCases(const QString& folder) {
  const QString create = request({{"ConnectSource", folder + "/New.qxe"}, {"bNewEncy", "TRUE"}});
  return {
      {"QueryShutdown", {5}, 0, {{0, 0}}},
      {"NotifyShutdown", {}, 0},
      {"ExecuteCommand", {1}, 0},
      {"ExecuteCommand", {4242}, IME_INVALIDVALUE},
      {"HandleWindowMessage", {1, 0x400, 0, 0}, 0},
      {"PrepareReopen", {-1}, 0},
      {"DiagramWindowSwitched", {-1, 12345}, 0},
      {"QueryDiagramWindowClose", {12345, -1}, 0},  // no diagram in that window: it may close
      {"ChildWindowOpened", {777}, 0},
      {"ChildWindowClosed", {777}, 0},
      // No diagram window under that handle (the zoom of a real one: the line-type picker's tests).
      {"GetDiagramViewParams", {12345, "x"}, IME_DIAGBADHANDLE, {{1, ""}}},
      {"SetDiagramViewParams", {12345, ""}, IME_DIAGBADHANDLE},
      // The apply run's switches of a diagram (on a shown one: the report drop tests).
      {"SetDiagramEditOverride", {12345, 1}, IME_DIAGBADHANDLE},
      {"SetDiagramDropMode", {12345, 1}, IME_DIAGBADHANDLE},
      {"IsMetaModelXmlRequired", {5}, 0, {{0, 0}}},
      {"LoadMetaModelXml", {"@file:none.xml", 0}, IME_PARSEERROR, {{1, IME_PARSEERROR}}},
      {"SetMetaModelCacheFile", {"@file:cache.xml", 5}, 0, {{1, 0}}},
      {"CreateEncyclopediaXml", {request({{"bNewEncy", "FALSE"}}), ""}, 0, {{1, "~ErrorNumber"}}},
      {"CreateEncyclopediaXml", {create, ""}, 0, {{1, "~>0<"}}},
      {"CreateEncyclopediaXml", {create, ""}, IME_FILEALREADYEXISTS, {{1, "~201"}}},
      {"BrowseEncyclopediaXml", {request({{"ConnectString", "@ency"}}), ""}, 0, {{1, "~ConnectString"}}},
      {"BrowseEncyclopediaXml", {"", ""}, 0, {{1, "~43708"}}},  // the quiet browser cancels
      {"OpenEncyclopediaUsingConnectionStringAndWorkspace", {"@conn", 1}, 0},
      {"OpenEncyclopediaUsingDisplayNameAndWorkspace", {"No Such", 1}, IME_ENCYOPENFAILED},
      {"OpenEncyclopediaUsingDisplayNameAndWorkspace", {"Sample", 1}, 0},
      {"CreateNewDefinition", {30, "Carrier", 1}, 0, {{2, "#"}}},
      {"CreateNewDefinition", {30, "", 1}, 0, {{2, "@id:Named In Dialog"}}},
      {"CreateDefinitionInstance", {30, "Special Customer", "@id:Customer", 1}, 0, {{3, "@id:Special Customer"}}},
      {"OpenDefinitionById", {"@id:Customer", 0, 0}, 0},
      {"OpenDefinitionById", {999999, 0, 0}, IME_DEFFINDFAILED},
      {"CopyItem", {3, 30, "@id:Customer", 1}, 0, {{3, "@id:Copy of Customer"}}},
      {"CopyItem", {1, 1, "@dgm:Order to Cash", 1}, IME_BADOBJECTCLASS},
      {"EditItem", {3, 30, "@id:Order", 1}, 0},
      {"CreateItemInstance", {3, 30, "Order Copy", "@id:Order", 1}, 0, {{4, "@id:Order Copy"}}},
      {"DeleteItem", {3, 30, "@id:Order Copy", "Order Copy", 0}, 0},
      {"DeleteItem", {1, 30, "@id:Copy of Customer", "", 0}, IME_BADOBJECTCLASS},
      {"GetRefByXml", {"@id:Customer", ""}, 0, {{1, "~<QXItem"}}},
      {"GetRefByXml", {999999, "x"}, IME_DEFFINDFAILED},
      {"GetChoicesListAsXML", {0, 3, 31, "", "", "Data Type", "", "", 4000}, 0, {{7, "~QXChoice"}}},
      {"PostEditNotify1", {}, 0},
      {"PostEditNotify2", {}, 0},
      {"PostEditNotify3", {}, 0},
      {"EditDefinitionPostOK", {3, 30, "@id:Customer"}, 0},
      {"EditDefinitionPostApply", {3, 30, "@id:Customer"}, 0},
      {"GetPropertyAsXML", {"@H:Customer", "Attributes", "", 0}, 0,
       {{2, "~<QXRelatedItem DDID=\""}, {3, 0}}},
      {"GetPropertyAsXML", {"@H:Customer", "Nope", "x", 0}, IME_DEFNOSUCHATTR, {{2, ""}, {3, IME_DEFNOSUCHATTR}}},
      {"GetPropertyAsXML", {4242, "Name", "x", 0}, IME_DEFBADHANDLE, {{2, ""}, {3, IME_DEFBADHANDLE}}},
      {"GetDiagramPropertyAsXML", {0, 4242, "Name", "x", 0}, IME_DIAGBADHANDLE, {{3, ""}}},
      {"GetSymbolPropertyAsXML", {-1, 4242, 1, "Name", "x", 0}, IME_DIAGBADHANDLE, {{4, ""}}},
      {"GetSymbolStyle", {4242, 1, "x", 0}, IME_DIAGBADHANDLE, {{2, ""}, {3, IME_DIAGBADHANDLE}}},
      {"FreeIOAllocatedBSTR", {"text"}, 0, {{0, ""}}},
      // Reports: the subset's scripts run; the Ex forms empty the result first; the sample's
      // named reports are listed, detailed and run; a report file that is not there is not
      // found.
      {"ExecuteSimpleSearch", {"left", "zz-no-such-name", 2}, IME_EMPTYREPORT, {{0, "~</QXReport>"}}},
      {"ExecuteSimpleSearch", {"", "a", 0}, 0, {{0, "~<QXItem DDID="}}},
      {"ExecuteReportString", {"", "TABULAR 1 { SELECT \"Name\" WHERE CLASS = Diagram }"}, 0, {{0, "~QXSchema"}}},
      {"ExecuteReportStringEx", {"left", "TABULAR 1 { SELECT \"Name\" WHERE \"Name\" like \"#X#\" }", "#X#|zz-none", ""},
       IME_EMPTYREPORT, {{0, ""}}},
      {"ExecuteReportStringEx2", {"left", "SELECT Name FROM Entity", "", ""}, IME_BADPARSE, {{0, ""}}},
      {"ExecuteReportStringEx2", {"left", "TABULAR 1 { SELECT \"Name\" }", "", "style.xsl"}, IME_INVALIDREPORT, {{0, ""}}},
      {"GetReportStringDetails", {"", "TABULAR 1 { SELECT \"Type\" WHERE CLASS = Diagram }", ""}, 0, {{0, "~QXColumn Name=\"Type\""}}},
      {"GetReportStringDetails2", {"", "TABULAR 1 { SELECT \"Name\" WHERE CLASS = Widget }", ""}, IME_INVALIDREPORT},
      {"ExecuteReport", {folder + "/out.xml", folder + "/reports.qxr", "Anything", true, "", ""}, IME_FILENOTFOUND},
      {"GetReportDetails", {"", folder + "/reports.qxr", "Anything", ""}, IME_FILENOTFOUND},
      {"GetReportList", {"", folder + "/reports.qxr"}, IME_FILENOTFOUND},
      {"GetReportList", {"", ""}, 0, {{0, "~<QXReport Name=\"Diagrams and Their Symbols\""}}},
      {"GetReportDetails", {"", "", "items by type", ""}, 0, {{0, "~<QXReportHeader Name=\"Items by Type\"/>"}}},
      {"GetReportDetails", {"left", "", "Anything", ""}, IME_NOSUCHREPORT, {{0, "left"}}},
      {"ExecuteReport", {folder + "/out.xml", "", "Diagrams and Their Symbols", true, "", ""}, 0},
      {"ExecuteReport", {folder + "/out.xml", "", "Diagrams and Their Symbols", true, "", "style.xsl"}, IME_INVALIDREPORT},
      {"ExecuteReport", {folder + "/no-such-folder/out.xml", "", "Items by Type", true, "", ""}, IME_INVALIDOUTPUTFILE},
      {"ExecuteReport", {folder + "/out.xml", "", "Relations of the Selected Item", true, "", ""}, IME_EMPTYREPORT},
      {"EditInternalReportExt", {0, 1, 0, "\tWHERE a\r\n", "", 32768}, 1, {{4, "\tWHERE a\r\n\tWHERE b\r\n"}}},
      {"EditInternalReportExt", {0, 1, 0, "cancel", "kept", 32768}, 0, {{4, "kept"}}},
      {"SetProperty", {"LogHistoryEntity", "Yes", 5}, 0, {{2, 0}}},
      {"GetProperty", {"LogHistoryEntity", "", 5}, 0, {{1, "Yes"}, {2, 0}}},
      {"GetProperty", {"No Such Property", "x", 0}, IME_DEFNOSUCHATTR, {{1, ""}}},
      {"WriteTextFile", {"ChangeConfig", "a=1", 5}, 0, {{2, 0}}},
      {"ReadTextFile", {"changeconfig", "", 5}, 0, {{1, "a=1"}, {2, 0}}},
      {"ReadTextFile", {"Nope", "x", 0}, IME_FILENOTFOUND, {{1, ""}}},
      {"WriteTextFile", {"..\\out", "x", 0}, IME_BADPARAMETER},
      {"IsChapterVisible", {"@id:Customer", "Volumes", 0}, 0, {{2, 1}}},
      {"IsChapterVisible", {"@id:Customer", "Nope", 5}, 0, {{2, 0}}},
      {"IsObjChapterVisible", {"@H:Customer", "General", 0}, 0, {{2, 1}}},
      {"IsObjChapterVisible", {4242, "General", 5}, IME_DEFBADHANDLE, {{2, 0}}},
      {"GetInfoText", {"", 4, 255}, 0, {{0, "Sample [Master]"}}},
      {"GetInfoText", {"", 8, 255}, 0, {{0, "Modelhall"}}},
      {"GetEngineString", {6, "", 255}, 0, {{1, "SAMPLE"}}},
      {"GetEngineString", {4, "", 3}, 0, {{1, "Sam"}}},
      {"SetItem7779", {17}, 0},
      {"GetItem7779", {0}, 0, {{0, 17}}},
      {"SetItem7780", {18}, 0},
      {"GetItem7780", {0}, 0, {{0, 18}}},
      {"IsEncyWorkspaceEnabled", {0}, 0, {{0, 1}}},
      {"GetWorkspaceID", {0}, 0, {{0, 1}}},
      {"GetWorkspaceName", {""}, 0, {{0, "Master"}}},
      {"GetWorkspaceTree", {""}, 0, {{0, "~<Workspaces><Workspace ID=\"1\""}}},
      {"IsWorkspaceReadOnly", {5}, 0, {{0, 0}}},
      {"SetWorkspaceID", {2, 5}, 0, {{1, 0}}},
      {"GetWorkspaceID", {0}, 0, {{0, 2}}},
      {"SetWorkspaceID", {999, 5}, IME_UNKNOWNOBJECT, {{1, IME_UNKNOWNOBJECT}}},
      {"GetActiveCR", {"x"}, 1, {{0, ""}}},
      {"SetActiveCR", {"CR-17", 5}, 0, {{1, 0}}},
      {"SetActiveCRData2", {"Second", 5}, 0},
      {"SetActiveCRData3", {"Third", 5}, 0},
      {"GetActiveCR", {""}, 0, {{0, "CR-17"}}},
      // One history query under two names: records of the rows the filter selects, or nothing.
      {"GetHistoryAsXML", {"<Filters><Filter Name='Name' Value='customer'/></Filters>", "", 5}, 0,
       {{1, "~<Column Name=\"ID\" Value=\"43\" InternalValue=\"43\"/>"}, {2, 0}}},
      {"QueryObjectHistory", {"<Filters><Filter Name='Context' ID='43'/></Filters>", "", 5}, 0,
       {{1, "~<Column Name=\"Workspace\" InternalValue=\"1\" Value=\"Master\"/>"}, {2, 0}}},
      {"QueryObjectHistory", {"<Filters><Filter Name='Class' Value='x'/></Filters>", "x", 5}, IME_INVALIDVALUE,
       {{1, ""}, {2, IME_INVALIDVALUE}}},
      {"ValidConnections", {41, 0, 0, 0, 0, 0}, 0, {{2, 40}, {3, 40}}},
      {"ValidConnections", {41, 99, 5, 5, 5, 5}, 1},
      {"GetDrawMenuXML", {70, "", 5}, 0, {{1, "~<QXDrawCommand Id="}, {2, 0}}},
      {"GetDrawMenuXML", {40, "x", 5}, IME_INVALIDVALUE, {{1, ""}, {2, IME_INVALIDVALUE}}},  // a symbol type
      // The default metamodel names no complete referor (the metamodel XML tests cover one that does).
      {"GetCompleteReferor", {3, 10, 5, 5, 5}, IME_UNKNOWNOBJECT, {{2, 0}, {3, 0}, {4, IME_UNKNOWNOBJECT}}},
      {"GetCompleteReferor", {3, 9999, 5, 5, 5}, IME_UNKNOWNOBJECT, {{2, 0}, {3, 0}, {4, IME_UNKNOWNOBJECT}}},
      // Business Process (diagram type 1) embeds symbol type 32 only; the walk then ends.
      {"GetEmbeddedSymbolType", {1, 1, 5}, 0, {{2, 32}}},
      {"GetEmbeddedSymbolType", {1, 0, 5}, 0, {{2, 0}}},
      {"GetEmbeddedSymbolType", {1, 1, 5}, 0, {{2, 32}}},
      {"GetEmbeddedSymbolType", {999, 1, 5}, IME_UNKNOWNOBJECT, {{2, 0}}},
      // Sequence Flow (definition type 19): its first property is Source, the from-definition end.
      {"GetPropertyDetails", {3, 19, 1, 5, 5, 5, 5, 5, 5, "x", "x", "x", "x", 5, 5}, 0,
       {{3, 0}, {4, 0}, {5, 1}, {6, 0}, {7, 0}, {8, 0}, {9, ""}, {10, ""}, {11, ""}, {12, ""}, {13, 0}, {14, 0}}},
      {"GetPropertyDetails", {3, 19, 999, 5, 5, 5, 5, 5, 5, "x", "x", "x", "x", 5, 5}, IME_UNKNOWNOBJECT,
       {{3, 0}, {5, 0}, {9, ""}}},
      {"GetModeText", {3, 19, -1, "  x  ", 32768, 5}, 0, {{3, ""}, {5, 0}}},
      {"GetModeText", {3, 19, 1, "  x  ", 32768, 5}, 0, {{3, ""}, {5, 0}}},
      {"GetModeText", {3, 999, -1, "  x  ", 32768, 5}, IME_UNKNOWNOBJECT, {{3, ""}, {5, 0}}},
      {"QXObjStart", {7, 7, "", 0}, 0, {{3, "#"}}},
      {"QXObjStart2", {}, 0},
      {"NotifyStartupComplete", {}, 0},
      {"QXObjEnd", {}, 0},
      {"QXObjStart2", {}, 1},  // not started any more
      // The command flag of an open diagram (kept with it; the heat-map tests see it kept).
      {"SetDiagramCommandFlag", {12345, -1}, IME_DIAGBADHANDLE},
      {"SetDiagramCommandFlag", {0, 0}, IME_DIAGBADHANDLE},
  };
}

}  // namespace

TEST_F(EngineTest, ServicesMembers) {
  auto dialogs = std::make_shared<ScriptedDialogs>();
  setEngineDialogs(dialogs);
  auto services = qx::com::createObject(QLatin1String(kServicesClass));
  run(servicesCases(qx::test::testRoot()), services);
  EXPECT_FALSE(dialogs->edited.isEmpty());
  // The registrations leave nothing behind to call.
  run({{"SetOpenDiagramWindowCallback", {0}, 0},
       {"SetFindWindowCallback", {0}, 0},
       {"SetStatusTextCallback", {0}, 0},
       {"SetStatusPanelCallback", {0}, 0},
       {"SubmitLogin", {"", ""}, 0, {{1, "~43712"}}},
       {"GetLoginParameters", {""}, 0, {{0, "~bAuditIDRequired"}}},
       {"OpenEncyclopediaXml", {request({{"ConnectString", qx::test::testRoot() + "/none.qxe"}, {"bUseADO", "FALSE"}}), ""}, 0,
        {{1, "~101"}}}},
      services);
}

// Without an encyclopedia the history query answers its code and an empty document.
TEST_F(EngineTest, HistoryQueryWithoutAnEncyclopedia) {
  EngineState::instance().closeEncyclopedia();
  run({{"GetHistoryAsXML", {"<Filters/>", "x", 5}, IME_ENCYOPENFAILED, {{1, ""}, {2, IME_ENCYOPENFAILED}}},
       {"QueryObjectHistory", {"<Filters/>", "x", 5}, IME_ENCYOPENFAILED, {{1, ""}, {2, IME_ENCYOPENFAILED}}}},
      qx::com::createObject(QLatin1String(kServicesClass)));
}

// Every built services member has a case above.
TEST(ServicesMembersTable, CoversEveryBuiltMember) {
  QSet<QString> covered = {"SetOpenDiagramWindowCallback", "SetFindWindowCallback", "SetStatusTextCallback",
                           "SetStatusPanelCallback", "SubmitLogin", "GetLoginParameters", "OpenEncyclopediaXml",
                           "QueryCommandState", "GetEngineMenuState", "QueryCommandOffReason",  // by the start-up test
                           "ShowPenPicker", "ShowPenPicker2",   // by the windowed dialogs test
                           "OpenDiagramById", "CreateNewDiagram",  // by the diagram window test
                           "SetSymbolStyle",  // by the symbol style tests over a shown diagram
                           "QueryCommandStates",  // by the diagram commands' test of many at once
                           "DiagramModeChanged", "SetSymbolTypeStyle",  // by the modes and checks tests
                           // by the metamodel's tests over the engine and the sample (pages, value lists)
                           "GetControlCount", "GetValueListHeader", "GetValueListItemText", "GetValueListItemFillColor",
                           "GetValueListItemDiagramImage", "GetValueListItemMenuImage", "GetValueListItemMode"};
  for (const Case& c : servicesCases(QString())) covered.insert(QString::fromLatin1(c.member));
  for (const MemberInfo& m : kServicesMembers)
    if (m.state == MemberState::built) EXPECT_TRUE(covered.contains(QLatin1String(m.name))) << m.name;
}

// The browsers' diagram opens: by id (read-only when asked; a diagram already in a window is
// activated, not opened twice) and new ones (an empty name is asked for), each in a window the
// shell gives; the caller's option number comes back unchanged.
TEST_F(EngineTest, DiagramsOpenAndAreCreatedInAWindow) {
  auto dialogs = std::make_shared<ScriptedDialogs>();
  setEngineDialogs(dialogs);
  qint32 window = 9000;
  host.answer(QStringLiteral("OpenDiagramWindowCallback"), [&window](QVariantList& args) {
    args[0] = ++window;
    return QVariant(0);
  });
  auto services = qx::com::createObject(QLatin1String(kServicesClass));
  run({{"OpenDiagramById", {"@dgm:Order to Cash", 1, 2}, 0, {{2, 2}}},
       {"OpenDiagramById", {"@dgm:Order to Cash", 0, 0}, 0, {{2, 0}}},
       {"OpenDiagramById", {987654, 0, 0}, IME_DIAGFINDFAILED},
       {"CreateNewDiagram", {1, "Fresh Process", 1}, 0, {{1, "Fresh Process"}, {2, 1}}},
       {"CreateNewDiagram", {1, "", -1}, 0, {{1, "Named In Dialog"}, {2, -1}}}},
      services);
  EXPECT_EQ(window, 9003);  // one window per open or create; the second open only activates
  EngineState& st = EngineState::instance();
  ASSERT_TRUE(st.diagram(9001));
  EXPECT_TRUE(st.diagram(9001)->viewOnly);
  EXPECT_EQ(st.findDiagramWindow(idOf(kDiagramClass, QStringLiteral("Order to Cash"))), 9001);
  EXPECT_TRUE(host.members().contains("FindWindowCallback"));
  ASSERT_TRUE(st.diagram(9003));
  EXPECT_EQ(st.diagram(9003)->document.record().item.name, "Named In Dialog");
}

// The definition editor: Ok saves the change and tells the shell; an item being edited is
// refused a second editor.
TEST_F(EngineTest, DefinitionEditorSavesAndNotifies) {
  auto dialogs = std::make_shared<ScriptedDialogs>();
  setEngineDialogs(dialogs);
  run({{"QXEditDefinition", {"@id:Customer", 0}, 0},
       {"QXGetAttribute", {"@H:Customer", "Description", "", 100}, 0, {{2, "Edited"}}}});
  ASSERT_TRUE(host.members().contains("EditDefinitionPostOK"));
  const qint32 id = idOf(kDefinitionClass, QStringLiteral("Customer"));
  EXPECT_EQ(host.calls().last().arguments, QVariantList({3, 30, id}));
  EXPECT_FALSE(isItemBeingEdited(id));
}
