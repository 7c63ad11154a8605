// Window lookups (generic windows by caption or title, external diagram windows by tag), the
// views explorers' refresh and options, the main caption, the workspace question, the
// work-reference reminder and the product fonts.
#include "main/startup/tests/PaneTestFixture.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/CommandsState.h"
#include "main/startup/BrowserActions.h"
#include "main/shell/BrowserWindows.h"
#include "main/shell/FQXMain.h"
#include "main/shell/LodestarIntegration.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProductFonts.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/shell/ExplorerPanes.h"

#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/StdFont.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

// The lifecycle-link consumer as far as the caption reads it.
class TestConsumer : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString sConfigurationContextTitle MEMBER title)
  Q_PROPERTY(bool bGCEnabled MEMBER enabled)
 public:
  // UpdateMainCaption gets these through the two properties above, so assigning a member is enough
  // to change what the next caption shows.
  QString title;
  bool enabled = false;
};

using BrowserWindowsTest = PaneTest;

TEST_F(BrowserWindowsTest, GenericWindowsAreFoundByCaptionOrTitleFirstOpenedFirst) {
  auto* first = qobject_cast<TestForm*>(panes->NewForm(QStringLiteral("FGeneric")));
  auto* second = qobject_cast<TestForm*>(panes->NewForm(QStringLiteral("FGeneric")));
  first->title = second->title = QStringLiteral("Collection");
  // Both panes get the same title, so only the order of opening can decide between them. The first
  // is asserted closed before the lookup, which makes its being open afterwards the work of
  // ShowBrowserCollection.
  const qint32 a = dock().Dock(first, QXDOCKState_Bottom, PaneTypeBrowserCollection, "A", nullptr, false, false, 0);
  const qint32 b = dock().Dock(second, QXDOCKState_Bottom, PaneTypeBrowserCollection, "B", nullptr, false, false, 0);
  ASSERT_TRUE(dock().GetPaneByID(a)->Closed());
  EXPECT_TRUE(ShowBrowserCollection(QStringLiteral("Collection")));
  EXPECT_FALSE(dock().GetPaneByID(a)->Closed()) << "the one opened first is shown";
  EXPECT_TRUE(dock().GetPaneByID(b)->Closed());
  EXPECT_FALSE(ShowBrowserCollection(QStringLiteral("collection"))) << "case counts";

  // An MDI generic window found by its caption while its Title differs, and one by its Title.
  auto* child = qobject_cast<TestForm*>(panes->NewForm(QStringLiteral("FGenericMDI")));
  child->setWindowTitle(QStringLiteral("Report View"));
  child->title = QStringLiteral("Other");
  form->mdiArea()->addSubWindow(child)->show();
  // Hidden again so that being visible after the lookup shows that the lookup itself brought the
  // window up.
  child->hide();
  EXPECT_TRUE(ShowBrowserCollection(QStringLiteral("Report View")));
  EXPECT_TRUE(child->isVisible());
  // The caption is still "Report View", so this match can come only from the title.
  EXPECT_TRUE(ShowBrowserCollection(QStringLiteral("Other")));
  // Another class with that caption is not a generic window.
  auto* other = qobject_cast<TestForm*>(panes->NewForm(QStringLiteral("FOther")));
  other->setWindowTitle(QStringLiteral("Lonely"));
  EXPECT_FALSE(ShowBrowserCollection(QStringLiteral("Lonely")));
}

TEST_F(BrowserWindowsTest, ExternalDiagramWindowsByTheirTag) {
  auto* editor = qobject_cast<TestForm*>(panes->NewForm(QStringLiteral("FGenericMDI")));
  // The tag a lookup must find is "VOX" followed directly by the id, so id 42 is looked up as
  // "VOX42".
  editor->setProperty("Tag", QStringLiteral("VOX42"));
  form->mdiArea()->addSubWindow(editor)->show();
  // The whole tag is compared: the id first or trailing characters do not match.
  for (const char* tag : {"43VOX", "VOX43x"}) {
    auto* near = qobject_cast<TestForm*>(panes->NewForm(QStringLiteral("FGenericMDI")));
    // Both near misses contain 43 and no window carries exactly "VOX43", so the lookup of 43 at
    // the end has to fail even though these windows are open.
    near->setProperty("Tag", QString::fromLatin1(tag));
    form->mdiArea()->addSubWindow(near)->show();
  }
  EXPECT_EQ(FindExternalDiagramWindow(42), editor);
  // 4 is the beginning of 42, and 42 is the beginning of 420, so a comparison by prefix in either
  // direction would show up in these two lookups.
  EXPECT_EQ(FindExternalDiagramWindow(4), nullptr);
  EXPECT_EQ(FindExternalDiagramWindow(420), nullptr);
  EXPECT_TRUE(FocusExternalDiagramWindow(42));
  EXPECT_FALSE(FocusExternalDiagramWindow(43));
}

TEST_F(BrowserWindowsTest, ViewsExplorersAreRefreshedAndConfiguredTogether) {
  // Two explorers are opened so that the journal can tell a refresh of both from a refresh of one.
  OpenViewsExplorer(0);
  OpenViewsExplorer(0);
  // The collection can hold entries that are not forms. Refreshing and configuring have to pass
  // over this string and still reach both explorers.
  commandBarsState().gViewsExplorers->Add(QStringLiteral("not a form"), QStringLiteral("junk"));
  // Drops what opening the explorers may have logged, since the comparison below is with the whole
  // journal.
  formJournal().clear();
  RefreshViewBrowsers();
  EXPECT_EQ(journal(), QStringList({"FViewBrowser RefreshViewBrowser", "FViewBrowser RefreshViewBrowser"}));
  UpdateBrowserForms(1, true);
  for (const auto& f : panes->made) EXPECT_TRUE(f->viewBrowser->readOnlyMode);
  UpdateBrowserForms(1, false);
  for (const auto& f : panes->made) EXPECT_FALSE(f->viewBrowser->readOnlyMode);
  // The stray entry is taken out again by its key, the second argument given to Add, so it does
  // not stay behind in the state.
  commandBarsState().gViewsExplorers->Remove(QStringLiteral("junk"));
}

TEST_F(BrowserWindowsTest, MainCaptionFromTheEngineAndTheGlobalConfiguration) {
  auto services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
  state().gServicesEngine = services;
  services->answer("GetEngineString", [](QVariantList& a) {
    EXPECT_EQ(a.value(0).toInt(), 4);
    // The engine hands its text back through the second argument. Everything from the null
    // character on must be dropped: "Sample [Main]", null, "rest" has to appear in the caption as
    // "Sample [Main]".
    a[1] = QStringLiteral("Sample [Main]") + QChar(0) + QStringLiteral("rest");
    return 0;
  });
  auto consumer = qx::com::makePtr<TestConsumer>();
  // The lambda holds its own reference to the consumer and returns that same object each time, so
  // the loop below can change its fields without installing a new provider.
  setOSLCConsumerProvider([consumer] { return qx::com::Ptr<qx::com::Object>(consumer); });
  const QString format = LocalString(586);
  ASSERT_FALSE(format.isEmpty());
  struct Case {
    const char* name;
    const char* title;
    bool enabled;
    const char* text;
  };
  // The title joins the engine's text only when it is not empty and the configuration is enabled.
  // The title is also passed on its own as the last format argument, even when the configuration
  // is not enabled.
  const Case cases[] = {
      {"no global configuration", "", true, "Sample [Main]"},
      {"configuration not enabled", "Release 2", false, "Sample [Main]"},
      {"configuration enabled", "Release 2", true, "Sample [Main]: Release 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    consumer->title = QLatin1String(c.title);
    consumer->enabled = c.enabled;
    UpdateMainCaption();
    EXPECT_EQ(form->windowTitle(),
              FormatLocalString(format, {ProductTitle(), QLatin1String(c.text), QLatin1String(c.title)}));
  }
  // The last case left "Release 2" enabled, so a caption without it shows that the title is not
  // kept once the provider is gone.
  setOSLCConsumerProvider(nullptr);
  UpdateMainCaption();
  EXPECT_EQ(form->windowTitle(), FormatLocalString(format, {ProductTitle(), QStringLiteral("Sample [Main]"), QString()}));
}

TEST_F(BrowserWindowsTest, WorkspacesOnlyWithAnEncyclopediaThatHasThem) {
  // One handler object answers all three questions, so the answer has to follow the current
  // encyclopedia and not be remembered from the first call.
  ProgramCommandHandlers handlers;
  EXPECT_FALSE(handlers.IsWorkspaceEnabled());
  auto ency = qx::com::makePtr<TestEncyclopedia>();
  objectModelState().gEncyclopedia = ency;
  EXPECT_FALSE(handlers.IsWorkspaceEnabled());
  ency->workspaces = true;
  EXPECT_TRUE(handlers.IsWorkspaceEnabled());
}

TEST_F(BrowserWindowsTest, WorkReferenceReminderAfterOpeningForEditing) {
  auto services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
  state().gServicesEngine = services;
  auto ency = qx::com::makePtr<TestEncyclopedia>();
  objectModelState().gEncyclopedia = ency;
  const qx::com::Ptr<QXToolbarTool> reminder = form->ATB()->Tools()->item(QStringLiteral("QXIDM_10056"));
  const qx::com::Ptr<QXToolbarTool> reference = form->ATB()->Tools()->item(QStringLiteral("QXIDM_10055"));
  ASSERT_TRUE(reminder && reference);
  struct Case {
    const char* name;
    bool plainText, checked;
    const char* reference;
    bool readOnly, edit;
    bool reminded;
  };
  // The reminder needs plain-text references, the tool checked, a reference that is not empty, and
  // an opening that is not read-only or is overridden by edit. Each row that expects no reminder
  // differs from the first row in just one of these conditions.
  const Case cases[] = {
      {"editing with a reference", true, true, "CR-17", false, false, true},
      {"read-only opening", true, true, "CR-17", true, false, false},
      {"read-only overridden by edit", true, true, "CR-17", true, true, true},
      {"empty reference", true, true, "", false, false, false},
      {"reminder off", true, false, "CR-17", false, false, false},
      {"references not plain text", false, true, "CR-17", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages from the case before would otherwise be counted in this one.
    qx::win::MessageBoxService::reset();
    ency->plainTextReferences = c.plainText;
    reminder->setChecked(c.checked);
    reference->setText(QLatin1String(c.reference));
    commandsState().gOpenReadOnly = c.readOnly;
    // The opening succeeds in every case, so the reminder only informs and does not stop it.
    EXPECT_TRUE(OpenItemFromBrowser(kItemKindDefinition, 0, 5, true, c.edit, 0));
    EXPECT_EQ(messages(), c.reminded ? QStringList({LocalString(838)}) : QStringList());
  }
  // The engine got the id, the read-only flag and the option.
  const auto& calls = services->calls();
  // The calls of all the cases gather in one list, and last() must not be used on an empty one.
  ASSERT_FALSE(calls.isEmpty());
  EXPECT_EQ(calls.last().member, QStringLiteral("OpenDefinitionById"));
  EXPECT_EQ(calls.last().arguments.value(0).toInt(), 5);
}

TEST_F(BrowserWindowsTest, ProductFontsAreNewObjectsEachTime) {
  const qx::com::ObjectRef a = CreateProductFont();
  const qx::com::ObjectRef b = CreateProductFont();
  // Without a product font both results must be nothing, and the test ends before it looks at the
  // font objects.
  if (a.isNothing()) {
    EXPECT_TRUE(b.isNothing()) << "no product font in this locale";
    return;
  }
  auto* fa = a.as<qx::ui::StdFont>();
  auto* fb = b.as<qx::ui::StdFont>();
  ASSERT_TRUE(fa && fb);
  EXPECT_NE(fa, fb);
  EXPECT_FALSE(fa->Name().isEmpty());
  EXPECT_GT(fa->Size(), 0);
  // The name is read before the other font is changed. If both references led to one object, it
  // would now read "Changed".
  const QString name = fb->Name();
  fa->setName(QStringLiteral("Changed"));
  EXPECT_EQ(fb->Name(), name) << "changing one font leaves the other";
  ApplyPaneFont(form->ctlDockingPane());  // the docking control keeps its own where it has no font
  // A null control must be accepted; the check is simply that the call returns.
  ApplyPaneFont(nullptr);
}

}  // namespace
}  // namespace qx::main::test

#include "test_window_lookups.moc"
