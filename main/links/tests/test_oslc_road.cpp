// The lifecycle-link facade on the program's real main window with the real engines: a
// scriptable consumer registered under the consumer's ProgID for the edge cases, and the real
// consumer over a provider configuration and recent-links file of the test's own.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/Menusubs.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/DiagramWindowSelection.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/links/OSLCUpdate.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "platform/vb/Conversions.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/LodestarIntegration.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/tests/RealMainWindowFixture.h"
#include "testsupport/ChildCase.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/CallJournal.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/oslc/ConsumerExport.h"
#include "platform/engine/components/oslc/OslcDialogs.h"
#include "platform/engine/components/oslc/OslcLinks.h"
#include "platform/engine/components/oslc/OslcPreview.h"
#include "platform/engine/components/oslc/OslcProviders.h"
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"
#include "platform/engine/controls/ViewBrowser.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/WindowHandles.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/win/Menus.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include QX_OSLC_ROAD_PATHS

namespace qx::main::test {
namespace {

const QString kProgId = QStringLiteral("QXOSLCConsumer.ConsumerExport");
// The encyclopedia, provider catalog and linked resource of the case that starts the program in
// a process of its own.
const char* const kSharedEncyclopedia = "QX_OSLC_SHARED_ENCYCLOPEDIA";
const char* const kSharedCatalog = "QX_OSLC_SHARED_CATALOG";
const char* const kSharedModel = "QX_OSLC_SHARED_MODEL";

// What the scripted consumer answers, and what it was asked.
struct Script {
  bool am = false, cm = false, rm = false, gc = false, any = false, gcEnabled = false;
  QString gcTitle;
  QList<std::pair<QString, QString>> recent;  // title, domain
  bool configureCM = true;
  QStringList changeRequests;
  QString fail;  // the member that raises
  QStringList log;
  int made = 0;
};

Script& script() {
  static Script s;
  return s;
}

class ScriptedConsumer : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool bGCEnabled READ bGCEnabled)
  Q_PROPERTY(QString sConfigurationContextTitle READ sConfigurationContextTitle)

 public:
  ScriptedConsumer() : m_number(++script().made) { script().log << QStringLiteral("made %1").arg(m_number); }
  ~ScriptedConsumer() override { script().log << QStringLiteral("gone %1").arg(m_number); }

  bool bGCEnabled() const { return script().gcEnabled; }
  QString sConfigurationContextTitle() const { return script().gcTitle; }
  Q_INVOKABLE void OpenOSLCConfigureForm() { step("OpenOSLCConfigureForm"); }
  Q_INVOKABLE bool CheckIfAmProviderPresent() { return step("CheckIfAmProviderPresent"), script().am; }
  Q_INVOKABLE bool CheckIfCMProviderPresent() { return step("CheckIfCMProviderPresent"), script().cm; }
  Q_INVOKABLE bool CheckIfRMProviderPresent() { return step("CheckIfRMProviderPresent"), script().rm; }
  Q_INVOKABLE bool CheckIfGCProviderPresent() { return step("CheckIfGCProviderPresent"), script().gc; }
  Q_INVOKABLE bool CheckIfAnyProviderConfigured() { return step("CheckIfAnyProviderConfigured"), script().any; }
  Q_INVOKABLE void ReadproviderconfigurationFile() { step("ReadproviderconfigurationFile"); }
  Q_INVOKABLE bool ReadRecentLinkList(const QString& path) { return step("ReadRecentLinkList " + path), true; }
  Q_INVOKABLE void WriteRecentLinkList(const QString& path) { step("WriteRecentLinkList " + path); }
  Q_INVOKABLE void ClearSessionInformation() { step("ClearSessionInformation"); }
  Q_INVOKABLE qint32 GetRecentOSLCLinkCount() { return step("GetRecentOSLCLinkCount"), qint32(script().recent.size()); }
  Q_INVOKABLE bool GetRecentOSLCTitleAtIndex(qint32 index, QVariant& title, QVariant& domain) {
    step("GetRecentOSLCTitleAtIndex");
    if (index < 0 || index >= script().recent.size()) return false;
    title = script().recent[index].first;
    domain = script().recent[index].second;
    return true;
  }
  Q_INVOKABLE bool ConfigureOSLCCM() { return step("ConfigureOSLCCM"), script().configureCM; }
  Q_INVOKABLE qint32 GetOSLCConfiguredCRCount() {
    return step("GetOSLCConfiguredCRCount"), qint32(script().changeRequests.size());
  }
  Q_INVOKABLE QString GetOSLCCRAtIndex(qint32 index) {
    step(QStringLiteral("GetOSLCCRAtIndex %1").arg(index));
    return script().changeRequests.value(index);
  }
  Q_INVOKABLE bool SetOSLCCMDefinitionURLForCR(const QString& cr, QVariant& t1, QVariant& t2, QVariant& t3) {
    step("SetOSLCCMDefinitionURLForCR " + cr);
    t1 = cr;
    t2 = QStringLiteral("https://cm.example/") + cr;
    t3 = QStringLiteral("urn:") + cr;
    return true;
  }
  Q_INVOKABLE bool SelectGCContext() { return step("SelectGCContext"), true; }

 private:
  void step(const QString& what) {
    script().log << what;
    if (!script().fail.isEmpty() && what.startsWith(script().fail))
      qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("The consumer failed in ") + script().fail);
  }
  int m_number;
};

void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(20);
  }
}

QStringList boxes() {
  QStringList out;
  for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) out << r.request.text;
  return out;
}

class OSLCRoadTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    script() = Script();
    objectModelState().gApplication = qx::com::makePtr<Application>();
    previousHandlers = setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    state().gStartupDone = true;
    // One consumer, as the program installs it: the caption reads the facade's.
    setOSLCConsumerProvider([] { return oslc::EnsureOSLCConsumer(); });
    qx::win::MessageBoxService::reset();
  }
  void releaseNeighbours() override {
    setOSLCConsumerProvider(nullptr);
    setCommandHandlers(previousHandlers);
    objectModelState().gApplication.reset();
    qx::engine::EngineState::instance().journal().setEnabled(false);
  }
  void useScriptedConsumer() {
    qx::com::registerClass(kProgId, [] { return qx::com::Ptr<qx::com::Object>(qx::com::makePtr<ScriptedConsumer>()); });
  }
  QXToolbar* atb() { return MainToolbar(); }
  // A tool of that caption is in the recent links band (the mirror of the engine's entry).
  bool inRecentBand(const QString& title) {
    const QString name = GetToolNameByCaption(atb(), FindMenuBandIndex(atb(), "id_RecentExternalLinks"), title);
    QXToolbarBand* recent = band(QStringLiteral("id_RecentExternalLinks"));
    return !name.isEmpty() && recent && ToolExists(recent->Tools(), name);
  }
  // The engine's entries were deleted: its popup is empty, and the mirror hides the entry's tool.
  bool entryDeleted(const QString& title) {
    const QString name = GetToolNameByCaption(atb(), FindMenuBandIndex(atb(), "id_RecentExternalLinks"), title);
    const qx::com::Ptr<QXToolbarTool> tool = atb()->Tools()->item(name);
    return qx::win::GetMenuItemCount(qx::engine::EngineMenus::instance().popup("RecentExternalLinks")) == 0 &&
           (!tool || (tool->UpdateFlags() & kToolHidePending));
  }
  QXToolbarBand* band(const QString& name) { return atb()->Bands()->find(name); }
  QStringList comboItems() {
    const qx::com::Ptr<QXToolbarTool> combo = MainTool(QStringLiteral("QXIDM_10053"));
    QStringList out;
    for (qint32 i = 0; combo && i < combo->CBListCount(); ++i) out << combo->CBListItem(i);
    return out;
  }
  // The bitmaps of the program's images folder in the install folder the test runs from.
  QString imagesFolder() {
    QString folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 260, false}).toString();
    folder = qx::com::call(FileUtilsObject(), "QX_File_AddSlashIfNeeded", {folder}).toString();
    return qx::com::call(FileUtilsObject(), "QX_File_AddSlashIfNeeded", {folder + QStringLiteral("images")}).toString();
  }

  std::shared_ptr<CommandHandlers> previousHandlers;
};

// Each open makes a fresh consumer (the old one gone first); the session reads the recent-links
// file of folder 267 + "OSLC" + "RecentLinks.xml"; a CM provider brings the band forward and
// empties its list, none hides it and leaves the list; the save writes, empties, clears.
TEST_F(OSLCRoadTest, SessionFollowsTheOpensAndTheChangeManagementProvider) {
  useScriptedConsumer();
  const qx::com::Ptr<QXToolbarTool> combo = MainTool(QStringLiteral("QXIDM_10053"));
  ASSERT_TRUE(combo);
  ASSERT_TRUE(band(QStringLiteral("id_OSLCCMMangament")));
  combo->CBListAddItem(QStringLiteral("kept"));

  script().cm = false;
  oslc::LoadOSLCSession();
  EXPECT_FALSE(band(QStringLiteral("id_OSLCCMMangament"))->Visible());
  EXPECT_EQ(comboItems(), QStringList{"kept"});

  script().cm = true;
  oslc::LoadOSLCSession();
  EXPECT_TRUE(band(QStringLiteral("id_OSLCCMMangament"))->Visible());
  EXPECT_TRUE(comboItems().isEmpty());
  const QString folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 267, false}).toString();
  const QString path = folder + QStringLiteral("OSLCRecentLinks.xml");
  EXPECT_EQ(oslc::GetRecentOSLCLinksFile(), path);
  EXPECT_EQ(script().log.filter("made").size() + script().log.filter("gone").size(), 3) << script().log.join('\n').toStdString();
  EXPECT_LT(script().log.indexOf("gone 1"), script().log.indexOf("made 2"));
  EXPECT_EQ(script().log.filter("ReadRecentLinkList").value(0), "ReadRecentLinkList " + path);

  auto& journal = qx::engine::EngineState::instance().journal();
  journal.clear();
  journal.setEnabled(true);
  script().log.clear();
  oslc::SaveOSLCSession();
  EXPECT_EQ(script().log, (QStringList{"WriteRecentLinkList " + path, "ClearSessionInformation"}));
  EXPECT_TRUE(journal.calls().contains("DeleteOSLCMenuEntry"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
}

// The six answers reach the six engine flags in order; without a consumer every flag is 0 and
// the band is hidden.
TEST_F(OSLCRoadTest, ProviderFlagsFollowTheConsumersAnswers) {
  useScriptedConsumer();
  Script& s = script();
  s.am = true, s.cm = true, s.rm = false, s.gc = true, s.any = true, s.gcEnabled = false;
  auto& journal = qx::engine::EngineState::instance().journal();
  journal.clear();
  journal.setEnabled(true);
  oslc::RefreshOSLCProviderFlags();
  QStringList flags;
  for (const qx::engine::JournalEntry& e : journal.entries())
    if (e.call.startsWith("SetFlagForOSLC")) flags << e.call + "=" + e.arguments.value(0).toString();
  EXPECT_EQ(flags, (QStringList{"SetFlagForOSLCAMProvider=1", "SetFlagForOSLCCMProvider=1", "SetFlagForOSLCRMProvider=0",
                                "SetFlagForOSLCGCProvider=1", "SetFlagForOSLCAnyProvider=1", "SetFlagForOSLCGCEnabled=0"}));
  const qx::engine::EngineSwitches& sw = qx::engine::EngineState::instance().switches();
  EXPECT_EQ(std::vector<qint32>({sw.oslcAMProvider, sw.oslcCMProvider, sw.oslcRMProvider, sw.oslcGCProvider,
                                 sw.oslcAnyProvider, sw.oslcGCEnabled}),
            std::vector<qint32>({1, 1, 0, 1, 1, 0}));
  EXPECT_TRUE(MainTool(QStringLiteral("QXIDM_10053"))->Visible());

  // A consumer that cannot be made: one box outside the quiet mode, every flag 0, band hidden.
  qx::com::unregisterClass(kProgId);
  oslc::LoadOSLCSession();  // lets the consumer go
  qx::win::MessageBoxService::reset();
  oslc::RefreshOSLCProviderFlags();
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_TRUE(boxes().value(0).startsWith("Failed to create QXOSLCConsumer object: ")) << boxes().value(0).toStdString();
  EXPECT_EQ(std::vector<qint32>({sw.oslcAMProvider, sw.oslcCMProvider, sw.oslcRMProvider, sw.oslcGCProvider,
                                 sw.oslcAnyProvider, sw.oslcGCEnabled}),
            std::vector<qint32>(6, 0));
  EXPECT_FALSE(band(QStringLiteral("id_OSLCCMMangament"))->Visible());
  EXPECT_FALSE(MainTool(QStringLiteral("QXIDM_10053"))->Visible());
  EXPECT_FALSE(oslc::IsOSLCCMProviderPresent());
  EXPECT_EQ(oslc::RecentOSLCLinkCount(), 0);

  // In the quiet mode nothing is shown.
  qx::win::MessageBoxService::reset();
  state().gQuietMode = true;
  oslc::RefreshOSLCProviderFlags();
  state().gQuietMode = false;
  EXPECT_TRUE(boxes().isEmpty());
}

// The recent links menu with the shipped toolbar file's band: entries with their domain's
// bitmap, none for "am" and for a missing file; the views explorer lists the same entries.
TEST_F(OSLCRoadTest, RecentLinksMenuShowsEntriesWithTheirDomainsBitmaps) {
  useScriptedConsumer();
  ASSERT_TRUE(qx::test::openSampleCopy("SampleOSLCMenu.qxe"));
  script().recent = {{"Order model", "AM"}, {"Defect 12", "CM"}, {"Lower case", "am"}, {"Login need", "RM"}};
  oslc::EnsureOSLCConsumer();
  const QString images = imagesFolder();
  QDir().mkpath(images);
  const QString source = QString::fromUtf8(QX_PROGRAM_IMAGES);
  for (const char* f : {"architecture-link.bmp", "defect-link.bmp"}) {
    QFile::remove(images + f);
    ASSERT_TRUE(QFile::copy(source + "/" + f, images + f));
  }
  QFile::remove(images + "requirements-link.bmp");  // RM: the file is missing

  QXToolbarBand* recent = band(QStringLiteral("id_RecentExternalLinks"));
  ASSERT_TRUE(recent);
  oslc::BuildRecentOSLCLinksMenu();
  settle();
  QStringList captions;
  QList<qint32> styles;
  for (const auto& [title, domain] : script().recent) {
    const QString name = GetToolNameByCaption(atb(), FindMenuBandIndex(atb(), "id_RecentExternalLinks"), title);
    ASSERT_TRUE(inRecentBand(title)) << title.toStdString();
    captions << title;
    styles << recent->Tools()->item(name)->Style();
  }
  EXPECT_EQ(styles.value(0), 2);
  EXPECT_EQ(styles.value(1), 2);
  EXPECT_NE(styles.value(2), 2);
  EXPECT_NE(styles.value(3), 2);

  // The views explorer's items.
  ProgramViewsExplorerCalls views;
  ASSERT_EQ(views.RecentOSLCLinkCount(), 4);
  QStringList items;
  for (qint32 i = 0; i < 4; ++i) {
    QString title, domain, bitmap;
    views.GetRecentOSLCLinkItem(i, title, domain, bitmap);
    items << title + "|" + domain + "|" + QFileInfo(bitmap).fileName();
  }
  EXPECT_EQ(items, (QStringList{"Order model|AM|architecture-link.bmp", "Defect 12|CM|defect-link.bmp",
                                "Lower case|am|", "Login need|RM|"}));

  // Choosing the second entry hands its position to the shell.
  auto& journal = qx::engine::EngineState::instance().journal();
  journal.clear();
  journal.setEnabled(true);
  qx::engine::EngineMenus::instance().execute(qx::engine::kFirstRecentLinkCommand + 1);
  journal.setEnabled(false);
  QStringList told;
  for (const qx::engine::JournalEntry& e : journal.entries())
    if (e.hostCall && e.call == u"CreateRecentOSLCMenuTitleAtIndex")
      told << QStringLiteral("%1,%2").arg(e.arguments.value(0).toInt()).arg(e.arguments.value(1).toInt());
  EXPECT_EQ(told, QStringList{"1,1"});
  qx::win::MessageBoxService::reset();  // the link itself is not this test's

  // An empty list empties the menu and adds nothing; the band is left as it was.
  script().recent.clear();
  oslc::BuildRecentOSLCLinksMenu();
  EXPECT_TRUE(entryDeleted("Order model"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
}

// The work-reference list from the consumer's change requests, as a table.
TEST_F(OSLCRoadTest, WorkReferenceListFollowsTheConsumersChangeRequests) {
  useScriptedConsumer();
  struct Case {
    const char* what;
    bool configured;
    QStringList requests;
    QStringList list;       // after the command
    qint32 index;
    bool enabled;
    QString active;         // cr1 of the services engine ("-": left as it was)
  };
  const Case cases[] = {
      {"three", true, {"A-1", "B-2", "C-3"}, {"C-3", "B-2", "A-1", ""}, 1, true, "C-3"},
      {"a one-character last entry", true, {"A-1", "B-2", "x"}, {"B-2", "A-1", ""}, 0, true, "-"},
      {"none configured", true, {}, {""}, 0, false, "-"},
      {"the consumer says no", false, {"A-1"}, {"kept"}, 0, true, "-"},
  };
  auto& cr = qx::engine::EngineSession::instance().changeRequest;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qx::com::Ptr<QXToolbarTool> combo = MainTool(QStringLiteral("QXIDM_10053"));
    ASSERT_TRUE(combo);
    combo->CBListClear();
    combo->CBListAddItem(QStringLiteral("kept"));
    combo->setCBListIndex(0);
    combo->setEnabled(true);
    cr = {QStringLiteral("before"), QString(), QString()};
    script().configureCM = c.configured;
    script().changeRequests = c.requests;
    script().log.clear();
    commandHandlers().RunRoutine(QStringLiteral("ConfigureOSLCChangeManagement"), {});
    EXPECT_EQ(comboItems(), c.list);
    EXPECT_EQ(combo->CBListIndex(), c.index);
    EXPECT_EQ(combo->Enabled(), c.enabled);
    EXPECT_EQ(cr.cr1, QString(c.active == "-" ? "before" : c.active));
    if (c.index == 1) {
      EXPECT_EQ(combo->ToolTipText(), c.active);
      EXPECT_EQ(cr.cr2, "https://cm.example/" + c.active);
      EXPECT_EQ(cr.cr3, "urn:" + c.active);
    }
    if (c.requests.isEmpty() && c.configured) EXPECT_TRUE(script().log.contains("GetOSLCCRAtIndex -1"));
  }

  // The three texts reach the services engine in order, and the caption is refreshed.
  auto& journal = qx::engine::EngineState::instance().journal();
  journal.clear();
  journal.setEnabled(true);
  script().gcEnabled = true;
  script().gcTitle = QStringLiteral("Stream 9");
  commandHandlers().RunRoutine(QStringLiteral("SetActiveChangeRequest"), {QStringLiteral("D-4")});
  QStringList passed;
  for (const qx::engine::JournalEntry& e : journal.entries())
    if (e.call.startsWith("SetActiveCR")) passed << e.call + " " + e.arguments.value(0).toString();
  EXPECT_EQ(passed, (QStringList{"SetActiveCR D-4", "SetActiveCRData2 https://cm.example/D-4", "SetActiveCRData3 urn:D-4"}));
  EXPECT_TRUE(form->windowTitle().contains(": Stream 9")) << form->windowTitle().toStdString();

  // The empty entry clears all three texts.
  commandHandlers().RunRoutine(QStringLiteral("SetActiveChangeRequest"), {QString()});
  EXPECT_EQ(QStringList({cr.cr1, cr.cr2, cr.cr3}), QStringList({"", "", ""}));

  // Plain-text references: the text itself, the consumer not asked.
  ASSERT_TRUE(qx::test::openSampleCopy("SampleOSLCPlain.qxe"));
  const qx::com::Ptr<Encyclopedia> ency = qx::com::makePtr<Encyclopedia>();
  ency->InitEncyclopedia();
  objectModelState().gEncyclopedia = ency;
  if (ency->IsCRRefPlainText()) {
    script().log.clear();
    commandHandlers().RunRoutine(QStringLiteral("SetActiveChangeRequest"), {QStringLiteral("P-1")});
    EXPECT_EQ(QStringList({cr.cr1, cr.cr2, cr.cr3}), QStringList({"P-1", "", ""}));
    EXPECT_TRUE(script().log.filter("SetOSLCCMDefinitionURLForCR").isEmpty());
  } else {
    ADD_FAILURE() << "the sample keeps change-request references as plain text";
  }
  objectModelState().gEncyclopedia.reset();
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
}

// Choosing a global-configuration context puts its title into the caption.
TEST_F(OSLCRoadTest, GlobalConfigurationContextReachesTheCaption) {
  useScriptedConsumer();
  ASSERT_TRUE(qx::test::openSampleCopy("SampleOSLC.qxe"));
  script().gcEnabled = true;
  script().gcTitle = QStringLiteral("Release 4 stream");
  commandHandlers().RunRoutine(QStringLiteral("SelectOSLCGlobalConfiguration"), {});
  EXPECT_TRUE(script().log.contains("SelectGCContext"));
  EXPECT_TRUE(form->windowTitle().contains(": Release 4 stream")) << form->windowTitle().toStdString();
}

// A consumer failing in any member: one plain box outside the quiet mode, nothing reaches the
// caller.
TEST_F(OSLCRoadTest, AFailingConsumerShowsOneBoxAndNothingReachesTheCaller) {
  useScriptedConsumer();
  struct Case {
    const char* member;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"ReadproviderconfigurationFile", [] { oslc::LoadOSLCSession(); }},
      {"WriteRecentLinkList", [] { oslc::SaveOSLCSession(); }},
      {"OpenOSLCConfigureForm", [] { commandHandlers().RunRoutine("ConfigureOSLCProviders", {}); }},
      {"CheckIfRMProviderPresent", [] { oslc::RefreshOSLCProviderFlags(); }},
      {"GetRecentOSLCLinkCount", [] { oslc::BuildRecentOSLCLinksMenu(); }},
      {"GetRecentOSLCTitleAtIndex", [] {
         QString t, d, b;
         oslc::GetRecentOSLCLinkItem(0, t, d, b);
       }},
      {"ConfigureOSLCCM", [] { commandHandlers().RunRoutine("ConfigureOSLCChangeManagement", {}); }},
      {"SetOSLCCMDefinitionURLForCR", [] { commandHandlers().RunRoutine("SetActiveChangeRequest", {"CR-9"}); }},
      {"SelectGCContext", [] { commandHandlers().RunRoutine("SelectOSLCGlobalConfiguration", {}); }},
  };
  script().recent = {{"Order model", "AM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    script().fail = QString::fromLatin1(c.member);
    qx::win::MessageBoxService::reset();
    EXPECT_NO_THROW(c.run());
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("The consumer failed in ") + c.member});
    state().gQuietMode = true;
    qx::win::MessageBoxService::reset();
    EXPECT_NO_THROW(c.run());
    state().gQuietMode = false;
    EXPECT_TRUE(boxes().isEmpty());
  }
}

// The real consumer: a configured change-management provider and a recent-links file of the
// user's bring the band forward and fill the recent links menu when an encyclopedia opens.
TEST_F(OSLCRoadTest, TheRealConsumerBringsTheBandAndRecentLinksWithTheOpen) {
  const QString config = qx::oslc::Providers::configurationFile();
  ASSERT_FALSE(config.isEmpty());
  QDir().mkpath(QFileInfo(config).absolutePath());
  QFile c(config);
  ASSERT_TRUE(c.open(QIODevice::WriteOnly | QIODevice::Truncate));
  c.write("<OSLCProviders><Provider catalog=\"http://127.0.0.1:9/catalog\" title=\"Loopback\">"
          "<Domain>CM</Domain><Domain>AM</Domain></Provider></OSLCProviders>");
  c.close();
  const QString recentFile = oslc::GetRecentOSLCLinksFile();
  QDir().mkpath(QFileInfo(recentFile).absolutePath());
  QFile r(recentFile);
  ASSERT_TRUE(r.open(QIODevice::WriteOnly | QIODevice::Truncate));
  r.write("<RecentLinks><Link title=\"Defect 7\" domain=\"CM\" url=\"http://127.0.0.1:9/cm/7\"/></RecentLinks>");
  r.close();

  ASSERT_TRUE(qx::test::openSampleCopy("SampleOSLCReal.qxe"));
  notificationShell().LoadOSLCSession();
  settle();
  ASSERT_TRUE(oslc::OSLCConsumer());
  EXPECT_TRUE(qobject_cast<qx::oslc::ConsumerExport*>(oslc::OSLCConsumer().get()));
  EXPECT_TRUE(band(QStringLiteral("id_OSLCCMMangament"))->Visible());
  EXPECT_EQ(oslc::RecentOSLCLinkCount(), 1);
  EXPECT_TRUE(inRecentBand("Defect 7"));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();

  // Closing writes the list back and empties the menu.
  QFile::remove(recentFile);
  notificationShell().SaveOSLCSession();
  EXPECT_TRUE(QFileInfo::exists(recentFile));
  EXPECT_TRUE(entryDeleted("Defect 7"));
  QFile::remove(config);
}

// The consumer's picks answered as a user who chooses the given rows.
struct ChoosingDialogs : qx::oslc::OslcDialogs {
  QList<int> choose;
  int picks = 0;
  bool askCredentials(qx::oslc::CredentialRequest&) override { return false; }
  void configureProviders(qx::oslc::ProviderForm&) override {}
  bool pick(qx::oslc::PickRequest& request) override {
    ++picks;
    request.selected = choose;
    return !choose.isEmpty();
  }
};

// The real consumer over the loopback provider, in a copy of the sample, with the program's
// shell services; a diagram of three tasks drawn in a window the user has clicked into.
class OSLCRealLinksTest : public OSLCRoadTest {
 protected:
  void SetUp() override {
    OSLCRoadTest::SetUp();
    ASSERT_TRUE(provider.start());
    provider.addResource(QStringLiteral("AM"), QStringLiteral("Warehouse model"));
    model = provider.addResource(QStringLiteral("AM"), QStringLiteral("Order <i>flow</i> model"));
    // A program started by another case works on that case's encyclopedia with its provider.
    const QString shared = qEnvironmentVariable(kSharedEncyclopedia);
    QByteArray catalog = provider.catalogUrl().toEncoded();
    if (!shared.isEmpty()) {
      catalog = qgetenv(kSharedCatalog);
      model = qEnvironmentVariable(kSharedModel);
    }
    config = qx::oslc::Providers::configurationFile();
    ASSERT_FALSE(config.isEmpty());
    QDir().mkpath(QFileInfo(config).absolutePath());
    QFile c(config);
    ASSERT_TRUE(c.open(QIODevice::WriteOnly | QIODevice::Truncate));
    c.write("<OSLCProviders><Provider catalog=\"" + catalog +
            "\" title=\"Loopback\"><Domain>AM</Domain><Domain>CM</Domain><Domain>RM</Domain></Provider></OSLCProviders>");
    c.close();
    auto owned = std::make_unique<ChoosingDialogs>();
    dialogs = owned.get();
    dialogs->choose = {1};
    qx::oslc::installDialogs(std::move(owned));
    startupSettings().gOSLCHoverEnabled = true;
    previousServices = setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());

    if (shared.isEmpty()) {
      ASSERT_TRUE(qx::test::openSampleCopy("SampleOSLCLinks.qxe"));
    } else {
      qx::engine::OpenOptions options;
      options.auditId = "ALICE";
      qx::engine::Error err;
      ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(shared, options, &err)) << err.message.toStdString();
    }
    notificationShell().LoadOSLCSession();
    settle();
    ASSERT_TRUE(oslc::OSLCConsumer());

    constexpr qint32 kProcess = 1, kTask = 23;
    ASSERT_EQ(qx::com::call(state().gImfEngine, "QXCreateDiagram", {QStringLiteral("Linked flow"), kProcess, qx::com::byRef(diagram)}).toInt(), 0);
    for (const QString& name : {QStringLiteral("Pick"), QStringLiteral("Pack"), QStringLiteral("Ship")}) {
      QVariant handle = diagram, symbol = 0;
      ASSERT_EQ(qx::com::call(state().gImfEngine, "QXCreateSymbol", {qx::com::byRef(handle), name, kTask, qx::com::byRef(symbol)}).toInt(), 0);
      symbols << symbol.toInt();
    }
    settle();
    // The user clicks into the diagram window.
    view = qobject_cast<qx::engine::DiagramView*>(qx::ui::windowFromHandle(qx::ui::HWND(diagram.toInt())));
    ASSERT_TRUE(view);
    QWidget* diagramForm = view->parentWidget();
    while (diagramForm && !dynamic_cast<DiagramWindowSelection*>(diagramForm)) diagramForm = diagramForm->parentWidget();
    ASSERT_TRUE(diagramForm);
    qxuiServiceCalls().ActivateDiagramForm(diagramForm);
    settle();
  }
  void releaseNeighbours() override {
    if (previousServices) setQXUIServiceCalls(previousServices);
    qx::oslc::installDialogs(nullptr);
    if (!config.isEmpty()) QFile::remove(config);
    OSLCRoadTest::releaseNeighbours();
  }

  void select(const QList<qint32>& chosen) {
    for (qint32 s : symbols) {
      QVariant handle = diagram, symbol = s;
      ASSERT_EQ(qx::com::call(state().gImfEngine, "QXSetSymbolSelectState",
                              {qx::com::byRef(handle), qx::com::byRef(symbol), chosen.contains(s) ? 1 : 0}).toInt(), 0);
    }
    settle();
    auto* selection = dynamic_cast<DiagramWindowSelection*>(qxuiServiceCalls().ActiveDiagramForm());
    ASSERT_TRUE(selection);
    ASSERT_EQ(qx::vb::CLng(qx::com::get(selection->selectedSymbols(), "Count")), chosen.size());
  }
  void click(const char* command) {
    const qx::com::Ptr<QXToolbarTool> tool = MainTool(QLatin1String(command));
    ASSERT_TRUE(tool) << command;
    form->ATB_Click(tool.get());
    settle();
  }
  // The addresses the encyclopedia keeps for an item.
  static QStringList linked(const QString& guid) {
    QString reason;
    QList<qx::oslc::ItemLink> links;
    EXPECT_TRUE(qx::oslc::readItemLinks(guid, &links, &reason)) << reason.toStdString();
    QStringList urls;
    for (const qx::oslc::ItemLink& l : links) urls << l.url;
    return urls;
  }
  QString symbolGuid(qint32 symbol) {
    QString reason;
    const QString guid = qx::oslc::symbolGuid(diagram.toInt(), symbol, &reason);
    EXPECT_FALSE(guid.isEmpty()) << reason.toStdString();
    return guid;
  }
  qx::oslc::ConsumerExport& consumer() { return *qobject_cast<qx::oslc::ConsumerExport*>(oslc::OSLCConsumer().get()); }
  // Three definitions of the sample as the views explorer hands them over.
  QList<qx::engine::ViewBrowserItemData> explorerItems() {
    qx::engine::ModelStore& store = qx::engine::EngineState::instance().encyclopedia()->store();
    QList<qx::engine::ViewBrowserItemData> data;
    for (const QString& name : {QStringLiteral("Receive Order"), QStringLiteral("Confirm Order"), QStringLiteral("Reserve Stock")}) {
      const qint32 id = store.findNext(qx::engine::ItemFilter{qx::engine::kDefinitionClass, 0, name, 0}, 0);
      EXPECT_GT(id, 0) << name.toStdString();
      data.append({name, id, qx::engine::kDefinitionClass, 0});
    }
    return data;
  }
  static QString guidOf(qint32 ddId) {
    QString reason;
    const QString guid = qx::oslc::itemGuid(ddId, &reason);
    EXPECT_FALSE(guid.isEmpty()) << reason.toStdString();
    return guid;
  }
  // The preview the mouse resting on an explorer item brings, once it shows (null if never).
  QWidget* explorerHover(ProgramViewsExplorerCalls& explorer, qint32 ddId) {
    const QPoint at(400, 300);
    QCursor::setPos(at);
    explorer.ShowOSLCLinkHoverForExplorerItem(ddId, at.x(), at.y());
    QWidget* preview = nullptr;
    QTest::qWaitFor([&] { return (preview = consumer().previews().window()) && preview->isVisible(); }, 10000);
    return preview && preview->isVisible() ? preview : nullptr;
  }

  qx::oslc::OslcTestProvider provider;
  QString model, config;
  ChoosingDialogs* dialogs = nullptr;
  std::shared_ptr<QXUIServiceCalls> previousServices;
  QVariant diagram = 0;
  QList<qint32> symbols;
  qx::engine::DiagramView* view = nullptr;
};

// End to end: three symbols selected, "Link Symbols to Assets" clicked; one pick links all three
// in the encyclopedia, the resource joins the recent links menu, and the mouse resting on a
// linked symbol shows the preview with its title.
TEST_F(OSLCRealLinksTest, SymbolsLinkedThroughTheCommandShowTheirLinkOnHover) {
  select(symbols);
  click("QXIDM_828");
  EXPECT_EQ(dialogs->picks, 1);
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
  for (qint32 s : symbols) EXPECT_EQ(linked(symbolGuid(s)), QStringList({model}));
  EXPECT_TRUE(inRecentBand(QStringLiteral("Order <i>flow</i> model")));

  // The mouse rests on the second symbol of the diagram control.
  view->window()->show();
  settle();
  const qx::engine::DiagramItem* item = view->item(symbols[1]);
  ASSERT_TRUE(item);
  const QPoint at = view->mapFromScene(item->sceneBoundingRect().center());
  QCursor::setPos(view->viewport()->mapToGlobal(at));
  QTest::mouseMove(view->viewport(), at);
  QWidget* preview = nullptr;
  QTest::qWaitFor([&] { return (preview = consumer().previews().window()) && preview->isVisible(); }, 10000);
  ASSERT_TRUE(preview && preview->isVisible());
  QStringList titles;
  for (QLabel* l : preview->findChildren<QLabel*>(QStringLiteral("title"))) titles << l->text();
  EXPECT_EQ(titles, QStringList({"Order <i>flow</i> model"}));
  saveShot(preview, "oslc-symbol-hover.png");
}

// One symbol takes the single member; the saved diagram is linked by its command; the incoming
// links command finds a resource naming the symbol; the removal asks which links go.
TEST_F(OSLCRealLinksTest, OneSymbolTheDiagramIncomingLinksAndRemoval) {
  select({symbols[0]});
  dialogs->choose = {0, 1};
  click("QXIDM_828");
  const QString guid = symbolGuid(symbols[0]);
  EXPECT_EQ(linked(guid).size(), 2);
  EXPECT_TRUE(linked(symbolGuid(symbols[1])).isEmpty());

  // A diagram not stored yet cannot be linked: the user is told why.
  dialogs->choose = {1};
  click("QXIDM_829");
  ASSERT_EQ(boxes().size(), 1);
  qx::win::MessageBoxService::reset();
  QVariant handle = diagram, id = 0;
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXSaveDiagram", {qx::com::byRef(handle), qx::com::byRef(id)}).toInt(), 0);
  click("QXIDM_829");
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
  QString reason;
  const QString diagramGuid = qx::oslc::diagramGuid(diagram.toInt(), &reason);
  ASSERT_FALSE(diagramGuid.isEmpty()) << reason.toStdString();
  EXPECT_EQ(linked(diagramGuid), QStringList({model}));

  // Incoming: the provider's resource names the symbol's URN.
  provider.addReference(model, qx::oslc::itemUrn(guid));
  click("QXIDM_833");
  ASSERT_EQ(consumer().lastIncoming().size(), 1);
  EXPECT_EQ(consumer().lastIncoming()[0].url, model);

  // Removal: the second of the symbol's two links goes.
  dialogs->choose = {1};
  click("QXIDM_836");
  EXPECT_EQ(linked(guid).size(), 1);
  EXPECT_FALSE(linked(guid).contains(model));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
}

// Explorer items, as the views explorer hands them over: two linked by one pick, a third from
// the recent list, the hover of a linked item, its incoming links and the removal of its link.
TEST_F(OSLCRealLinksTest, ExplorerItemsThroughTheProgramsExplorerCalls) {
  const QList<qx::engine::ViewBrowserItemData> data = explorerItems();
  ASSERT_FALSE(HasFailure());
  ProgramViewsExplorerCalls explorer;
  explorer.CreateExplorerAMLinks(qx::com::toVariant(qx::engine::makeViewBrowserItems(data.mid(0, 2))));
  settle();
  EXPECT_EQ(dialogs->picks, 1);
  EXPECT_EQ(linked(guidOf(data[0].ddId)), QStringList({model}));
  EXPECT_EQ(linked(guidOf(data[1].ddId)), QStringList({model}));
  ASSERT_EQ(explorer.RecentOSLCLinkCount(), 1);
  explorer.CreateExplorerOSLCLinkFromRecent(qx::com::toVariant(qx::engine::makeViewBrowserItems(data.mid(2))), 0);
  EXPECT_EQ(linked(guidOf(data[2].ddId)), QStringList({model}));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();

  ASSERT_TRUE(explorerHover(explorer, data[0].ddId));

  provider.addReference(model, qx::oslc::itemUrn(guidOf(data[1].ddId)));
  explorer.ShowExplorerIncomingOSLCLinks(5, 6, data[1].ddId);
  ASSERT_EQ(consumer().lastIncoming().size(), 1);

  dialogs->choose = {0};
  explorer.RemoveExplorerOSLCLinks(data[0].ddId);
  EXPECT_TRUE(linked(guidOf(data[0].ddId)).isEmpty());
  EXPECT_EQ(linked(guidOf(data[1].ddId)), QStringList({model}));
}

// An entry of Recent External Links links the selected symbols, or the diagram when none is
// selected; Clear Recent Links can be chosen while the menu holds entries and empties it; the
// incoming links of several symbols with the provider stopped are one message.
TEST_F(OSLCRealLinksTest, RecentLinksFollowTheSelectionClearAndIncomingLinksFailOnce) {
  select({symbols[0]});
  click("QXIDM_828");
  ASSERT_EQ(linked(symbolGuid(symbols[0])), QStringList({model}));
  const QString title = QStringLiteral("Order <i>flow</i> model");
  const QString entry = GetToolNameByCaption(atb(), FindMenuBandIndex(atb(), "id_RecentExternalLinks"), title);
  ASSERT_FALSE(entry.isEmpty());
  qint32 flags = 0;
  GetCommandState(kQueryCommand, QStringLiteral("900"), flags, nullptr);
  EXPECT_TRUE(flags & kCommandStateEnabled) << "Clear Recent Links is off while the menu holds an entry";

  select({symbols[1], symbols[2]});
  click(qPrintable(entry));
  EXPECT_EQ(linked(symbolGuid(symbols[1])), QStringList({model}));
  EXPECT_EQ(linked(symbolGuid(symbols[2])), QStringList({model}));
  QVariant handle = diagram, id = 0;
  ASSERT_EQ(qx::com::call(state().gImfEngine, "QXSaveDiagram", {qx::com::byRef(handle), qx::com::byRef(id)}).toInt(), 0);
  QString reason;
  const QString diagramGuid = qx::oslc::diagramGuid(diagram.toInt(), &reason);
  ASSERT_FALSE(diagramGuid.isEmpty()) << reason.toStdString();
  EXPECT_TRUE(linked(diagramGuid).isEmpty());
  select({});
  click(qPrintable(entry));
  EXPECT_EQ(linked(diagramGuid), QStringList({model}));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();

  click("QXIDM_900");
  EXPECT_EQ(oslc::RecentOSLCLinkCount(), 0);
  EXPECT_EQ(qx::win::GetMenuItemCount(qx::engine::EngineMenus::instance().popup("RecentExternalLinks")), 0);
  const qx::com::Ptr<QXToolbarTool> gone = atb()->Tools()->item(entry);
  EXPECT_TRUE(!gone || !gone->Visible());

  // The provider stops: two symbols' incoming links are one message saying why.
  QFile c(config);
  ASSERT_TRUE(c.open(QIODevice::WriteOnly | QIODevice::Truncate));
  c.write("<OSLCProviders><Provider catalog=\"" + qx::oslc::closedLoopbackUrl().toEncoded() +
          "\" title=\"Stopped\"><Domain>AM</Domain><Domain>RM</Domain></Provider></OSLCProviders>");
  c.close();
  qx::com::call(oslc::OSLCConsumer(), "ReadproviderconfigurationFile");
  qx::com::call(oslc::OSLCConsumer(), "ClearSessionInformation");
  select({symbols[0], symbols[1]});
  click("QXIDM_833");
  ASSERT_EQ(boxes().size(), 1) << boxes().join('\n').toStdString();
  EXPECT_TRUE(boxes()[0].contains(QStringLiteral("cannot be reached"))) << boxes()[0].toStdString();
}

// The program in a process of its own, on the encyclopedia and with the provider of
// LinksMadeInTheProgramAreFoundWhenItIsStartedAgain (child cases, run only by it): the first
// links the three explorer items with one pick and ends; the second, started afterwards, finds
// their links, shows them when the mouse rests on an item, and removes one.
TEST_F(OSLCRealLinksTest, DISABLED_ProgramLinkingItems) {
  const QList<qx::engine::ViewBrowserItemData> data = explorerItems();
  ASSERT_FALSE(HasFailure());
  ProgramViewsExplorerCalls explorer;
  explorer.CreateExplorerAMLinks(qx::com::toVariant(qx::engine::makeViewBrowserItems(data)));
  settle();
  EXPECT_EQ(dialogs->picks, 1);
  for (const auto& d : data) EXPECT_EQ(linked(guidOf(d.ddId)), QStringList({model}));
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
  qx::test::ChildCase::reply(HasFailure() ? "failed" : "done");
}

TEST_F(OSLCRealLinksTest, DISABLED_ProgramStartedAgain) {
  const QList<qx::engine::ViewBrowserItemData> data = explorerItems();
  ASSERT_FALSE(HasFailure());
  for (const auto& d : data) EXPECT_EQ(linked(guidOf(d.ddId)), QStringList({model}));
  ProgramViewsExplorerCalls explorer;
  QWidget* preview = explorerHover(explorer, data[2].ddId);
  ASSERT_TRUE(preview);
  QStringList titles;
  for (QLabel* l : preview->findChildren<QLabel*>(QStringLiteral("title"))) titles << l->text();
  EXPECT_EQ(titles, QStringList({"Order <i>flow</i> model"}));
  dialogs->choose = {0};
  explorer.RemoveExplorerOSLCLinks(data[0].ddId);
  EXPECT_TRUE(linked(guidOf(data[0].ddId)).isEmpty());
  EXPECT_TRUE(boxes().isEmpty()) << boxes().join('\n').toStdString();
  qx::test::ChildCase::reply(HasFailure() ? "failed" : "done");
}

// Links made in the program are kept in the encyclopedia: the program started again, in a new
// process, finds them; this program, open on the same encyclopedia all along, sees both.
TEST_F(OSLCRealLinksTest, LinksMadeInTheProgramAreFoundWhenItIsStartedAgain) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QLatin1String(kSharedEncyclopedia), qx::test::testRoot() + QStringLiteral("/SampleOSLCLinks.qxe"));
  env.insert(QLatin1String(kSharedCatalog), QString::fromUtf8(provider.catalogUrl().toEncoded()));
  env.insert(QLatin1String(kSharedModel), model);
  for (const char* step : {"OSLCRealLinksTest.DISABLED_ProgramLinkingItems", "OSLCRealLinksTest.DISABLED_ProgramStartedAgain"}) {
    SCOPED_TRACE(step);
    qx::test::ChildCase program(QLatin1String(step), env);
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.answer("done"), QByteArray("done")) << program.errors().toStdString();
    ASSERT_EQ(program.finish(), 0);
  }
  const QList<qx::engine::ViewBrowserItemData> data = explorerItems();
  EXPECT_TRUE(linked(guidOf(data[0].ddId)).isEmpty());
  EXPECT_EQ(linked(guidOf(data[1].ddId)), QStringList({model}));
  EXPECT_EQ(linked(guidOf(data[2].ddId)), QStringList({model}));
}

}  // namespace
}  // namespace qx::main::test

#include "test_oslc_road.moc"
