// QXUI's services for the engine, editors and add-ins on the real main window (offscreen): menu
// tools and the Draw toolbox, the status line, macros, the history pane on the real docking
// system, property comparison, pictures in the preview pane and the main module's services.
// The forms that other areas own (history pane, comparison window, preview pane, output and
// explorer windows) are small stand-ins made here.
#include "main/objectmodel/ObjectHistoryPane.h"
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/DockServices.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXStatusBar.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/menus/DrawBands.h"
#include "main/menus/MenusState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FQXMain.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/StatusBar.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace qx::main::test {
namespace {

using qx::com::Ptr;

// A form of a class the program names by its window class.
void setFormClass(QWidget* form, const char* formClass) { form->setProperty(qx::ui::kWindowClassProperty, formClass); }

// The object-history pane: records its calls; MergeMode as set.
class FakeHistoryPane : public QWidget, public ObjectHistoryPane {
  Q_OBJECT
 public:
  // The class name is set in the constructor, so the form can already be recognised when the
  // test's factory hands it over.
  FakeHistoryPane() { setFormClass(this, "frmObjectHistory"); }
  // A test turns this on to make UpdateHistory refuse. MergeMode() itself writes nothing to
  // `calls`, so being asked leaves the recorded list unchanged.
  bool mergeMode = false;
  QStringList calls;
  void Redraw() override { calls << "Redraw"; }
  bool MergeMode() override { return mergeMode; }
  // An empty filter is recorded as "Update " with the trailing blank, and the expected lists below
  // must keep that blank.
  void Update(const QString& filter) override { calls << "Update " + filter; }
  // The Boolean is written as a number: the arguments 1, 2, "ws", true, 5 give "MergeInit2 1 2 ws
  // 1 5".
  void MergeInit2(qint32 a, qint32 b, const QString& c, bool d, qint16 e) override {
    calls << QStringLiteral("MergeInit2 %1 %2 %3 %4 %5").arg(a).arg(b).arg(c).arg(d).arg(e);
  }
  void ActiveCRChanged(const QString& id) override { calls << "ActiveCRChanged " + id; }
};

// The property-comparison window: records the call and answers `answer`.
class FakeCompareWindow : public QWidget, public PropertyCompareWindow {
  Q_OBJECT
 public:
  FakeCompareWindow(QStringList* journal, qint32 answer) : journal(journal), answer(answer) {
    setFormClass(this, "frmPropCompare");
  }
  // Owned by the test, which hands the same list to several windows so that the order of calls
  // across them can be seen. It must outlive every window that holds it.
  QStringList* journal;
  qint32 answer;
  // The values are recorded in the order of the signature, so two swapped workspaces, ids or
  // versions change the text. The markers are filled one after the other, so the texts passed in
  // must not hold a marker such as %5 themselves.
  qint32 ShowPropertyComparisonAcrossWorkspaces(const QString& caption, qint32 ws, const QString& guid, qint32 version,
                                                qint32 withWs, const QString& withGuid, qint32 withVersion,
                                                qint32 options) override {
    *journal << QStringLiteral("Compare %1 %2 %3 %4 %5 %6 %7 %8")
                    .arg(caption).arg(ws).arg(guid).arg(version).arg(withWs).arg(withGuid).arg(withVersion)
                    .arg(options);
    return answer;
  }
  qint32 ShowProperties(const QString& caption, qint32 ws, const QString& guid, qint32 version,
                        qint32 options) override {
    *journal << QStringLiteral("Properties %1 %2 %3 %4 %5").arg(caption).arg(ws).arg(guid).arg(version).arg(options);
    return answer;
  }
};

// The preview pane: each picture shown is recorded with whether its file existed then.
class FakePreviewPane : public QWidget, public PreviewPane {
  Q_OBJECT
 public:
  FakePreviewPane() { setFormClass(this, "frmDgmPreview"); }
  QStringList shown;
  void ShowPreview(qint32, qint32, qint32) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void ClearPane() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QObject* frame1() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QObject* ctlRTF() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void ShowPicture(const QString& path, const QString& caption) override {
    // The file is looked for during the call because an exported picture is deleted again before
    // QXUI's ShowPicture returns. A look after that would find it missing even when it was shown
    // properly.
    shown << path + " | " + caption + (QFile::exists(path) ? " | there" : " | missing");
  }
};

// A views explorer: its tree takes the focus.
class FakeViewsExplorer : public QWidget, public ViewsExplorerPane {
  Q_OBJECT
 public:
  FakeViewsExplorer() { setFormClass(this, "FViewBrowser"); }
  // A counter and not a flag, so that a second, unwanted focus would show as 2.
  int focused = 0;
  void SetFocusToBrowserTree() override { ++focused; }
  QObject* uctViewBrowserctl() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshViewBrowser() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void AutoRefreshViewBrowser() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void Force_FocusChangeEvent() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

// The IMF engine's file store: QXFileExport writes the stored file's name into the path.
class FakeFileStore : public qx::com::Object {
  Q_OBJECT
 public:
  QStringList exports;
  // A value other than 0 plays a failed export: the call is still recorded, but no file is
  // written.
  qint32 answer = 0;
  // Q_INVOKABLE enters the method in the meta-object, where it can be found by its name at run
  // time.
  Q_INVOKABLE qint32 QXFileExport(const QString& stored, const QString& path) {
    // The tests split this entry at " -> " to learn which path QXUI chose for the export.
    exports << stored + " -> " + path;
    if (answer != 0) return answer;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(stored.toUtf8());
    return 0;
  }
};

// The main module's services as QXUI reaches them: each call goes into the journal.
class RecordingServiceCalls : public QXUIServiceCalls {
 public:
  QStringList journal;
  // One answer shared by the four members that return a number. A test sets an unusual value such
  // as 42 to see that it comes back unchanged.
  qint32 answer = 0;
  bool opens = true;
  // Makes the form that NewForm answers. While it is empty NewForm answers null, which plays a
  // form that cannot be made.
  std::function<QWidget*(const QString&)> makeForm;
  // A QPointer turns null by itself when the pane is deleted, so PreviewPane() then answers null
  // and not a dangling pointer.
  QPointer<QWidget> preview;

  qint32 OpenDiagramWindowCallback(qint32& hwnd, qint32 type, qint32 flags) override {
    // Recorded before the handle is overwritten, so the journal holds what the caller passed in,
    // while the 777 written afterwards shows that the changed handle travels back out.
    journal << QStringLiteral("OpenDiagramWindowCallback %1 %2 %3").arg(hwnd).arg(type).arg(flags);
    hwnd = 777;
    return answer;
  }
  qint32 FindWindowCallback(qint32 hwnd) override {
    journal << QStringLiteral("FindWindowCallback %1").arg(hwnd);
    return answer;
  }
  qint32 CreateEditDefinition(qint32 type, const QString& name) override {
    journal << QStringLiteral("CreateEditDefinition %1 %2").arg(type).arg(name);
    return answer;
  }
  qint32 CreateEditDefinitionInstance(qint32 type, const QString& name, qint32 origin) override {
    journal << QStringLiteral("CreateEditDefinitionInstance %1 %2 %3").arg(type).arg(name).arg(origin);
    return answer;
  }
  void ApplyBrowserTabOverrides(const QString& path) override { journal << "ApplyBrowserTabOverrides " + path; }
  bool BrowseOpenEncyclopedia(const QString& path, bool creatable, bool keep, bool force, qint32 type,
                              qint32 flags) override {
    journal << QStringLiteral("BrowseOpenEncyclopedia %1 %2 %3 %4 %5 %6")
                   .arg(path).arg(creatable).arg(keep).arg(force).arg(type).arg(flags);
    return opens;
  }
  QWidget* NewForm(const QString& formClass) override {
    journal << "NewForm " + formClass;
    return makeForm ? makeForm(formClass) : nullptr;
  }
  QWidget* PreviewPane() override { return preview.data(); }
  void ShowOSLCLinkHover(qint32 dgm, qint32 sym, qint32 x, qint32 y) override {
    journal << QStringLiteral("ShowOSLCLinkHover %1 %2 %3 %4").arg(dgm).arg(sym).arg(x).arg(y);
  }
  void ShowOSLCLinkHoverForIdentifier(qint32 id, qint32 x, qint32 y) override {
    journal << QStringLiteral("ShowOSLCLinkHoverForIdentifier %1 %2 %3").arg(id).arg(x).arg(y);
  }
  void CreateOSLCLinkFromRecentItem(qint32 context, qint32 index) override {
    journal << QStringLiteral("CreateOSLCLinkFromRecentItem %1 %2").arg(context).arg(index);
  }
};

// The docking services: the referenced-by pane's openings are counted.
class CountingDockServices : public DockServices {
 public:
  int referencedByOpens = 0;
  void OpenReferencedByPane() override { ++referencedByOpens; }
};

// The macro host as the macro members reach it: calls recorded with their arguments; an
// argument array may be changed by the macro.
class MacroRecorder : public RecordingMacroHost {
 public:
  QStringList runs;
  // Returned unchanged by ValidateMacro.
  qint32 validation = 0;
  bool ran = true;
  // Tested first in each override here, so a call that raises leaves no entry in `runs`. An
  // expected list without an entry can therefore also mean that the host was called and failed.
  bool fail = false;
  // Copied into the `ok` reference of RunSymbolMacro, which has no return value of its own.
  bool symbolOk = true;
  QSet<QString> loadedProjects;

  bool ExecuteMacro(const QString& name, QVariant* argument) override {
    if (fail) qx::com::raiseError(qx::com::AutomationError);
    // A null pointer means a run without an argument and is recorded as "none". An empty text
    // would be recorded as "()", so the two can be told apart.
    if (!argument)
      runs << name + " none";
    else if (argument->typeId() == QMetaType::QVariantList)
      runs << name + " (" + argument->toStringList().join(u',') + ")";
    else
      runs << name + " (" + argument->toString() + ")";
    // The change comes after the recording: for the array a, b the entry reads "(a,b)", while the
    // caller gets back "changed", "b". The array must hold at least one element.
    if (argument && argument->typeId() == QMetaType::QVariantList) {
      QVariantList list = argument->toList();
      list[0] = QStringLiteral("changed");
      *argument = list;
    }
    return ran;
  }
  qint32 ValidateMacro(const QString& name) override {
    if (fail) qx::com::raiseError(qx::com::AutomationError);
    runs << "Validate " + name;
    return validation;
  }
  qint32 IsMacroProjectLoaded(const QString& name) override {
    if (fail) qx::com::raiseError(qx::com::AutomationError);
    // 0 stands for loaded and -1 for not loaded. The name is looked up exactly as it arrives.
    return loadedProjects.contains(name) ? 0 : -1;
  }
  void RunSymbolMacro(const QString& dgm, const QString& arg, bool& ok) override {
    if (fail) qx::com::raiseError(qx::com::AutomationError);
    runs << "RunSymbolMacro " + dgm + " " + arg;
    ok = symbolOk;
  }
};

// Runs a QXUI object against the real main window, with the macro host and the main module's
// services replaced by recorders. Tests steer the recorders through their public fields, call
// `ui`, then compare the recorded calls and the state of the window. SetUp and TearDown also
// exchange the service calls and put the earlier ones back.
class QXUIServicesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Both recorders are set before the window loads, so that it loads with them in place.
    setMacroHost(host);
    // The setter hands back the service calls that were in place, and TearDown needs them to
    // restore the state for the tests that follow.
    previousCalls = setQXUIServiceCalls(services);
    loadWindow();
    ui = qx::com::makePtr<QXUI>();
  }
  void TearDown() override {
    // QXUI is released first, while the recorders are still set and the base fixture has not yet
    // taken its own state down.
    ui = nullptr;
    setQXUIServiceCalls(previousCalls);
    MainWindowTest::TearDown();
  }
  QXDockSystem& dock() { return *form->Dock(); }
  qx::ui::StatusBarPane* pane(qint32 id) { return form->Statusbar()->statusBar()->FindPane(id); }
  Ptr<QXToolbarTool> tool(const QString& name) { return form->ATB()->Tools()->lookup(QVariant(name)); }

  // GoogleTest makes a new fixture object for each test, so these recorders start with empty lists
  // and their default answers every time.
  std::shared_ptr<MacroRecorder> host = std::make_shared<MacroRecorder>();
  std::shared_ptr<RecordingServiceCalls> services = std::make_shared<RecordingServiceCalls>();
  std::shared_ptr<QXUIServiceCalls> previousCalls;
  Ptr<QXUI> ui;
};

// ---- menu tools and the Draw toolbox --------------------------------------------------------

// A bitmap in the installed icon set under the resource number.
void installBitmap(const QString& folder, qint32 number) {
  QDir().mkpath(folder + "/data/resources");
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  // A failed ASSERT leaves only this helper: the calling test is marked as failed but runs on.
  ASSERT_TRUE(image.save(folder + "/data/resources/" + QString::number(number) + ".bmp", "BMP"));
}

// A tool is found again under "QXIDM_" and its number, so 4870 becomes QXIDM_4870. The tools made
// in the first half are used by the second half, which makes the order of the steps matter.
TEST_F(QXUIServicesTest, MenuToolsTakeTheEnginesPictureOrAClonedOne) {
  // A picture id of the engine: the real tool shows that picture.
  ASSERT_EQ(ui->CreateMenuTool(QString("&Engine tool\tCtrl+E"), QString("Engine tip"), 4870, 4861, 0), 0);
  Ptr<QXToolbarTool> made = tool("QXIDM_4870");
  ASSERT_TRUE(made);
  // The caption ends at the tab: "Ctrl+E" is not part of it.
  EXPECT_EQ(made->Caption(), "&Engine tool");
  EXPECT_EQ(made->ToolTipText(), "Engine tip");
  // In this test Style 2 goes with a tool that has a picture and Style 1 with a tool that has
  // none.
  EXPECT_EQ(made->Style(), 2);
  EXPECT_EQ(made->Control()->IconId(), 4861);
  // No picture (0) and no texts (addresses 0): a plain tool.
  ASSERT_EQ(ui->CreateMenuTool(QVariant(0), QVariant(0), 4871, 0, 0), 0);
  EXPECT_EQ(tool("QXIDM_4871")->Caption(), "");
  EXPECT_EQ(tool("QXIDM_4871")->Style(), 1);

  // The clone's bitmap from the icon set.
  const qint32 pictured = 4880;
  // The bitmap is looked up at the clone's number plus 1000, so the clone 4880 needs the file
  // 5880.bmp.
  installBitmap(installFolder(), pictured + 1000);
  ASSERT_EQ(ui->CreateMenuToolCloneBitmap(QString("Clone"), QString(), 4872, pictured), 0);
  EXPECT_EQ(tool("QXIDM_4872")->Style(), 2);
  // The tip was passed empty, and the caption takes its place.
  EXPECT_EQ(tool("QXIDM_4872")->ToolTipText(), "Clone");

  struct Case {
    qint32 clone;
    qint32 style;
    qint32 iconId;
  };
  // No bitmap for the clone: the image of the clone's own tool, else Style 1.
  for (const Case& c : {Case{4870, 2, 4870}, Case{4899, 1, 0}}) {
    SCOPED_TRACE(c.clone);
    ASSERT_EQ(ui->CreateMenuToolCloneBitmap(QString("Copy"), QString("Tip"), 4873, c.clone), 0);
    EXPECT_EQ(tool("QXIDM_4873")->Style(), c.style);
    EXPECT_EQ(tool("QXIDM_4873")->Control()->IconId(), c.iconId);
  }
  EXPECT_FALSE(log().contains("Error creating custom tool"));
}

TEST_F(QXUIServicesTest, ShowToolboxBeforeAndAfterTheDrawBandsExist) {
  menusState().gDrawToolbarBand = QStringLiteral("Draw");
  menusState().gShowDrawToolbox = true;
  menusState().gDrawBandsCreated = false;
  QXToolbarBand* band = form->ATB()->Bands()->Item(QStringLiteral("Draw"));
  ASSERT_TRUE(band);
  // The band starts visible, so the check after the first call can tell that it was left alone.
  band->setVisible(true);
  // Before: only the choice is recorded (the band is made as it says later). The engine passes
  // a Boolean by name.
  qx::com::call(ui, "ShowToolbox", {false});
  EXPECT_FALSE(menusState().gShowDrawToolbox);
  EXPECT_TRUE(band->Visible());

  menusState().gDrawBandsCreated = true;
  // The order makes each call change something: the band is visible at the start, 0 hides it, -1
  // shows it, 0 hides it again and 1 shows it. Both -1 and 1 count as true.
  for (qint32 show : {0, -1, 0, 1}) {
    // Cleared in each round, so that the flag found set below comes from this call and not from an
    // earlier one.
    commandBarsState().gMenusDirty = false;
    ui->ShowToolbox(show);
    EXPECT_EQ(menusState().gShowDrawToolbox, show != 0);
    EXPECT_EQ(band->Visible(), show != 0);
    EXPECT_TRUE(commandBarsState().gMenusDirty) << "the menu timer applies the tool states";
  }
}

TEST_F(QXUIServicesTest, RedrawMenuNowAppliesThePendingToolStatesAtOnce) {
  commandBarsState().gMenusDirty = true;
  // The pending states must be applied even though gMenusDue is false.
  menusState().gMenusDue = false;
  ui->RedrawMenuNow();
  EXPECT_FALSE(commandBarsState().gMenusDirty) << "applied without waiting for the menu timer";
}

// ---- the status line and the cancel state ---------------------------------------------------

TEST_F(QXUIServicesTest, StatusMembersWriteTheRealStatusBar) {
  ui->SetStatusText(1, QString("Ready"));
  EXPECT_EQ(pane(1)->Text(), "Ready");
  ui->SetStatusText(4, QVariant(0));  // the address 0: no text
  EXPECT_EQ(pane(4)->Text(), "");

  ui->SetStatusTextEx(2, QString("Busy"), 0x00FFFF, 0x0000FF);
  EXPECT_EQ(pane(2)->Text(), "Busy");
  EXPECT_EQ(pane(2)->BackColor(), 0x00FFFF);
  EXPECT_EQ(pane(2)->ForeColor(), 0x0000FF);
  // Puts back both the background and the text colour to the standard constants.
  ui->ResetPanelColor(2);
  EXPECT_EQ(pane(2)->BackColor(), kStatusBackColour);
  EXPECT_EQ(pane(2)->ForeColor(), kStatusTextColour);

  // Any value other than 0 turns the panel on, -1 as well as 1. The 0 between them makes the last
  // step a real change.
  for (qint32 show : {1, 0, -1}) {
    ui->SetPanelState(3, show);
    EXPECT_EQ(form->Statusbar()->GetState(3), show != 0) << show;
  }
  // There is nothing to compare here: the call only has to return, as an exception would fail the
  // test.
  ui->SetStatusText(9, QString("nowhere"));  // no such panel: nothing
}

TEST_F(QXUIServicesTest, CancelStateIsABooleanReadBackAsOne) {
  struct Case {
    QVariant value;
    qint32 expected;
  };
  // An empty QVariant counts as False, and texts are read as Booleans whatever the case of their
  // letters. True is read back as 1 even when -1 was set.
  for (const Case& c : {Case{QString("True"), 1}, Case{QVariant(), 0}, Case{1, 1}, Case{-1, 1}, Case{0, 0},
                        Case{QString("false"), 0}}) {
    SCOPED_TRACE(c.value.toString().toStdString());
    // The flag starts as the opposite of the expected value, so a SetCancelState that did nothing
    // would be noticed.
    commandBarsState().gCancelRequested = !c.expected;
    EXPECT_EQ(ui->SetCancelState(c.value), 0);
    EXPECT_EQ(commandBarsState().gCancelRequested, c.expected == 1);
    EXPECT_EQ(ui->GetCancelState(), c.expected);
  }
  // A text that names neither truth value is an error and is not taken as False.
  EXPECT_THROW(ui->SetCancelState(QString("maybe")), qx::com::ComError);
}

TEST_F(QXUIServicesTest, DiagramWindowCallbacksAnswerUnchanged) {
  services->answer = 5;
  // Passed by reference: 12 goes in and the 777 of the recorder must come out.
  qint32 hwnd = 12;
  EXPECT_EQ(ui->CreateDiagramWindow(hwnd, 3, 2), 5);
  EXPECT_EQ(hwnd, 777);
  EXPECT_EQ(ui->ActivateDiagramWindow(99), 5);
  EXPECT_EQ(services->journal, QStringList({"OpenDiagramWindowCallback 12 3 2", "FindWindowCallback 99"}));
}

// ---- macros ---------------------------------------------------------------------------------

TEST_F(QXUIServicesTest, MacroMembersNameTheMacroAndMapTheirResults) {
  struct Case {
    qint32 validation;
    bool fail;
    qint32 expected;
  };
  // The validation codes come back as they are. Only an error raised by the host is turned into
  // -1, even though `validation` is 0 in that case.
  for (const Case& c : {Case{0, false, 0}, Case{-3, false, -3}, Case{-6, false, -6}, Case{-99, false, -99},
                        Case{0, true, -1}}) {
    host->validation = c.validation;
    host->fail = c.fail;
    EXPECT_EQ(ui->ValidateMacro("P.M.Proc"), c.expected) << c.validation << c.fail;
  }
  host->fail = false;
  // QXUI puts "MAC_" before the name that the caller gives.
  EXPECT_EQ(host->runs.first(), "Validate MAC_P.M.Proc");

  host->runs.clear();
  // An empty argument text reaches the host as no argument at all, hence "none" in the list below.
  EXPECT_EQ(ui->ExecuteMacro("P.M.Proc", ""), 0);
  EXPECT_EQ(ui->ExecuteMacro("P.M.Proc", "x"), 0);
  // A host that answers false and a host that raises an error both give -1. The first still leaves
  // an entry and the second leaves none, so four calls yield three entries.
  host->ran = false;
  EXPECT_EQ(ui->ExecuteMacro("P.M.Proc", "x"), -1);
  host->ran = true;
  host->fail = true;
  EXPECT_EQ(ui->ExecuteMacro("P.M.Proc", "x"), -1);
  host->fail = false;
  EXPECT_EQ(host->runs, QStringList({"MAC_P.M.Proc none", "MAC_P.M.Proc (x)", "MAC_P.M.Proc (x)"}));

  // By name, as a client calls it: the array comes back changed.
  host->runs.clear();
  // The array sits inside the argument list, and `call` writes the changed value back into that
  // list. The host's change to the first element therefore reaches a caller that uses the member
  // by name.
  QVariantList args{"MyProj.Mod.Run", QVariantList{"a", "b"}};
  EXPECT_EQ(qx::com::call(ui, "ExecuteMacroEx", args).toInt(), 0);
  EXPECT_EQ(args[1].toList(), QVariantList({"changed", "b"}));
  // An invalid QVariant is treated as a missing argument, so the host gets a null pointer and
  // records "none".
  QVariant missing;
  EXPECT_EQ(ui->ExecuteMacroEx("MyProj.Mod.Run", missing), 0);
  EXPECT_EQ(host->runs, QStringList({"MAC_MyProj.Mod.Run (a,b)", "MAC_MyProj.Mod.Run none"}));
  host->fail = true;
  EXPECT_EQ(ui->ExecuteMacroEx("MyProj.Mod.Run", missing), -1);
  host->fail = false;

  // Here the project's name is passed on without the "MAC_" prefix, otherwise the lookup of
  // "Loaded" would not succeed.
  host->loadedProjects = {"Loaded"};
  EXPECT_EQ(ui->IsMacroProjectLoaded("Loaded"), 0);
  EXPECT_EQ(ui->IsMacroProjectLoaded("Other"), -1);
  host->fail = true;
  EXPECT_EQ(ui->IsMacroProjectLoaded("Loaded"), -1);
  host->fail = false;
}

TEST_F(QXUIServicesTest, SymbolMacrosRunOnlyWithBothTexts) {
  struct Case {
    const char* diagram;
    const char* argument;
    bool ok;
    bool fail;
    qint32 expected;
    bool runs;
  };
  // An empty diagram or argument gives 0 without a run, even though symbolOk is false and would
  // have given -1. In the last case the host is called, but it raises before it records, so the
  // list stays empty there too.
  for (const Case& c : {Case{"", "arg", false, false, 0, false}, Case{"Dgm", "", false, false, 0, false},
                        Case{"Dgm", "arg", true, false, 0, true}, Case{"Dgm", "arg", false, false, -1, true},
                        Case{"Dgm", "arg", true, true, -1, false}}) {
    SCOPED_TRACE(testing::Message() << c.diagram << "/" << c.argument << " " << c.ok << c.fail);
    host->runs.clear();
    host->symbolOk = c.ok;
    host->fail = c.fail;
    EXPECT_EQ(ui->ExecuteSymMacro(c.diagram, c.argument), c.expected);
    EXPECT_EQ(host->runs.size(), c.runs ? 1 : 0);
  }
}

TEST_F(QXUIServicesTest, TheMatrixBrowserOpensOnlyForAnExactT) {
  // The value is compared as a whole and by case: "t" and "TRUE" do not open the browser.
  for (const char* value : {"T", "t", "F", "", "TRUE"}) {
    SCOPED_TRACE(value);
    host->runs.clear();
    WriteIni(QStringLiteral("User Interface"), QStringLiteral("ShowMatrixBrowser"), QString(value));
    ui->ShowMatrixBrowserOnOpen();
    EXPECT_EQ(host->runs, QString(value) == "T" ? QStringList({"MAC_QXAUTO.MatrixBrowser.Show none"}) : QStringList());
  }
}

// ---- the main module's services -------------------------------------------------------------

TEST_F(QXUIServicesTest, ServiceMembersPassTheirArgumentsInOrder) {
  services->opens = true;
  // The caller's two Booleans become the first and the third flag of BrowseOpenEncyclopedia, and
  // the middle one is 1 in both calls. So false, true is recorded as "0 1 1" and true, false as "1
  // 1 0".
  EXPECT_EQ(ui->ShowOpenEncy("/data/a.qxe", false, true, 3, 64), 0);
  services->opens = false;
  // The Boolean answer is mapped to 0 for opened and -1 for not opened.
  EXPECT_EQ(ui->ShowOpenEncy("b", true, false, 0, 0), -1);
  services->answer = 42;
  qint32 type = 7;
  QString name = QStringLiteral("Entity A");
  EXPECT_EQ(ui->QXCreateEditDefinition(type, name), 42);
  EXPECT_EQ(ui->QXCreateEditDefinitionInstance(8, "Entity B", 1234), 42);
  ui->ApplyBrowserTabOverridesIfAny("/data/a.qxe");
  EXPECT_EQ(services->journal, QStringList({"BrowseOpenEncyclopedia /data/a.qxe 0 1 1 3 64",
                                            "BrowseOpenEncyclopedia b 1 1 0 0 0", "CreateEditDefinition 7 Entity A",
                                            "CreateEditDefinitionInstance 8 Entity B 1234",
                                            "ApplyBrowserTabOverrides /data/a.qxe"}));
}

TEST_F(QXUIServicesTest, PauseTimerStartsOnAnyNonZeroAndEndsOnZero) {
  // A marker put into both fields before each call: a field that still holds it afterwards was not
  // written.
  constexpr qint64 kUntouched = -12345;
  struct Case {
    qint32 pause;
    bool starts;
  };
  // Starting a pause writes only pauseStartCount, and ending one writes only pauseSeconds. The
  // value 2 shows that the test is for non-zero and not for 1 or -1.
  for (const Case& c : {Case{-1, true}, Case{1, true}, Case{2, true}, Case{0, false}}) {
    SCOPED_TRACE(c.pause);
    TimingState& t = state().timing;
    t.pauseStartCount = kUntouched;
    t.pauseSeconds = kUntouched;
    ui->PauseTimer(c.pause);
    EXPECT_EQ(t.pauseStartCount != kUntouched, c.starts) << "a pause begins";
    EXPECT_EQ(t.pauseSeconds != kUntouched, !c.starts) << "a pause ends and is measured";
  }
}

TEST_F(QXUIServicesTest, CloseAllVisibleDisplayWindowsLeavesHiddenOnes) {
  // QPointers, because closing may delete a form, and the checks below must then see null and not
  // a dangling pointer.
  QPointer<QWidget> shown = new QWidget(form);
  // With this flag the widget is a window of its own, although the main window stays its parent
  // and owner.
  shown->setWindowFlag(Qt::Window);
  setFormClass(shown, "frmDisplay");
  shown->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QWidget> hidden = new QWidget(form);
  hidden->setWindowFlag(Qt::Window);
  setFormClass(hidden, "frmDisplay");
  QPointer<QWidget> other = new QWidget(form);
  other->setWindowFlag(Qt::Window);
  setFormClass(other, "frmOther");
  // The main window must be visible first, as a form docked inside it cannot be visible before
  // that.
  form->show();
  const qint32 paneId = dock().Dock(shown, QXDOCKState_Bottom, PaneTypeOutput, "Out", nullptr, true, false, 0);
  ASSERT_NE(paneId, 0);
  other->show();
  ASSERT_TRUE(shown->isVisible());
  ui->CloseAllVisibleDisplayWindows();
  // WA_DeleteOnClose deletes the form through the event loop, so it may still exist here. Either
  // gone or hidden counts as closed.
  EXPECT_TRUE(!shown || !shown->isVisible());
  EXPECT_FALSE(dock().GetPaneByhWnd(qint32(qx::ui::handleOf(shown))) && shown);
  // The hidden form has the same window class, so only its visibility spares it. It has to survive
  // and not merely stay unseen.
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->isVisible());
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->isVisible()) << "only output windows close";
  delete hidden.data();
  delete other.data();
}

TEST_F(QXUIServicesTest, ForceFocusOnExplorerActsOnceOnTheWaitingExplorer) {
  auto* explorer = new FakeViewsExplorer;
  explorer->setParent(form, Qt::Window);
  explorer->show();
  auto* elsewhere = new FakeViewsExplorer;
  elsewhere->setParent(form, Qt::Window);
  elsewhere->show();
  // The global holds the window handle of the one explorer that waits for the focus, and 0 when
  // none does.
  objectModelState().gExplorerFocusWindow = qint32(qx::ui::handleOf(explorer));
  // The first call focuses the tree and sets the handle to 0, so the second finds nothing to do.
  // That is why the count below is 1 after two calls. Neither call returns a value.
  EXPECT_FALSE(ui->ForceFocusOnExplorer().isValid());
  EXPECT_FALSE(ui->ForceFocusOnExplorer().isValid());
  EXPECT_EQ(explorer->focused, 1);
  EXPECT_EQ(elsewhere->focused, 0);
  EXPECT_EQ(objectModelState().gExplorerFocusWindow, 0);
  // A hidden explorer waits.
  explorer->hide();
  objectModelState().gExplorerFocusWindow = qint32(qx::ui::handleOf(explorer));
  ui->ForceFocusOnExplorer();
  EXPECT_EQ(explorer->focused, 1);
  // The handle is kept while the explorer is hidden, so a later call can still act on it.
  EXPECT_NE(objectModelState().gExplorerFocusWindow, 0);
  delete explorer;
  delete elsewhere;
}

TEST_F(QXUIServicesTest, NodeImagesNeedAViewsExplorer) {
  // The first call is meant to meet an empty collection, so this is checked beforehand.
  EXPECT_EQ(commandBarsState().gViewsExplorers->Count(), 0);
  EXPECT_EQ(ui->GetNodeImage(1, 2, 3, "key", true), 0);
  // A plain text in place of a form makes the use of the entry fail.
  commandBarsState().gViewsExplorers->Add(QStringLiteral("not a form"), QStringLiteral("1hWnd"));
  EXPECT_EQ(ui->GetNodeImage(1, 2, 3, "key", true), 0) << "an error answers 0";
  commandBarsState().gViewsExplorers->Remove(QStringLiteral("1hWnd"));
}

TEST_F(QXUIServicesTest, ReferencedByFollowsTheIdAndOpensOnlyAClosedPane) {
  auto docking = std::make_shared<CountingDockServices>();
  // The setter returns the services that were in place, and they are put back at the end of the
  // test.
  const auto before = setDockServices(docking);
  commandBarsState().gReferencedByPaneOpen = false;
  // The text and the Boolean have no influence on what is checked here: the id is stored either
  // way, and only gReferencedByPaneOpen decides whether the pane is opened.
  ui->ShowBrowserReferencedBy(4711, "ignored", false);
  EXPECT_EQ(state().gPendingSelection.RefById, 4711);
  EXPECT_EQ(docking->referencedByOpens, 1);
  commandBarsState().gReferencedByPaneOpen = true;
  ui->ShowBrowserReferencedBy(4712, "ignored", true);
  EXPECT_EQ(state().gPendingSelection.RefById, 4712);
  EXPECT_EQ(docking->referencedByOpens, 1) << "an open pane is not opened again";
  setDockServices(before);
}

TEST_F(QXUIServicesTest, OSLCHoversForAnIdentifierWaitForTheContextMenu) {
  ui->ShowOSLCHover(1, 2, 3, 4);
  menusState().gContextMenuShowing = true;
  // While a context menu is showing the call has no effect, and it is not made up for later: 5 6 7
  // does not appear in the journal even after the flag has been cleared.
  ui->ShowOSLCHoverForIdentifer(5, 6, 7);
  menusState().gContextMenuShowing = false;
  ui->ShowOSLCHoverForIdentifer(8, 9, 10);
  ui->CreateRecentOSLCMenuTitleAtIndex(1, 3);
  EXPECT_EQ(services->journal, QStringList({"ShowOSLCLinkHover 1 2 3 4", "ShowOSLCLinkHoverForIdentifier 8 9 10",
                                            "CreateOSLCLinkFromRecentItem 1 3"}));
}

// ---- the history pane -----------------------------------------------------------------------

TEST_F(QXUIServicesTest, TheHistoryPaneIsDockedOnceFocusedAndMadeAgainAfterItClosed) {
  // Collects each pane the factory makes, so its size tells whether QXUI made a new one or used
  // the one it had.
  QList<QPointer<FakeHistoryPane>> made;
  services->makeForm = [&](const QString& formClass) -> QWidget* {
    if (formClass != "frmObjectHistory") return nullptr;
    made << new FakeHistoryPane;
    return made.last();
  };
  ui->ShowHistory();
  ASSERT_EQ(made.size(), 1);
  EXPECT_TRUE(commandBarsState().gObjectHistoryPaneOpen);
  // 0 means that no pane of this type is docked.
  const qint32 paneId = dock().FindLastPaneByType(PaneTypeObjectHistory);
  ASSERT_NE(paneId, 0);
  // The pane found by its type and the pane found by the form's handle must be the same, which
  // shows that the form made above is the one that was docked.
  EXPECT_EQ(dock().GetPaneByhWnd(qint32(qx::ui::handleOf(made[0]))), dock().GetPaneByID(paneId));
  EXPECT_EQ(made[0]->calls, QStringList({"Redraw", "Update "})) << "a new pane shows its history at once";
  ASSERT_TRUE(qx::ui::saveScreenshot(form, QDir(qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath()))
                                               .filePath("qxui-history-pane.png")));

  ui->ShowHistory();  // the second call finds it
  EXPECT_EQ(made.size(), 1);
  ui->UpdateHistory("<Filters/>");
  ui->InitMerge(1, 2, "ws", true, 5);
  // InitMerge arrives as MergeInit2. The second ShowHistory left no trace: no further Redraw or
  // empty Update stands in the list.
  EXPECT_EQ(made[0]->calls, QStringList({"Redraw", "Update ", "Update <Filters/>", "MergeInit2 1 2 ws 1 5"}));

  // Merge mode: the plain message, not logged, and nothing applied (also in the quiet mode).
  state().gQuietMode = true;
  made[0]->mergeMode = true;
  ui->UpdateHistory("<Filters><F/></Filters>");
  // The box is recorded although the quiet mode is on, so this message is not held back by it.
  ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
  const qx::win::MessageBoxRequest box = qx::win::MessageBoxService::recorded().last().request;
  EXPECT_EQ(box.text, "Not possible during merge mode.");
  EXPECT_EQ(box.style, qx::win::vbOKOnly);
  EXPECT_TRUE(box.title.isEmpty());
  EXPECT_FALSE(log().contains("Not possible during merge mode."));
  // Still the four calls from before: the filter did not reach the pane in merge mode.
  EXPECT_EQ(made[0]->calls.size(), 4);
  state().gQuietMode = false;

  // The user closes the pane: the next call makes a new one.
  dock().ClosePane(paneId);
  // Closing the pane must reset this flag, even though the form object itself still exists.
  EXPECT_FALSE(commandBarsState().gObjectHistoryPaneOpen);
  ui->UpdateHistory("<Filters/>");
  ASSERT_EQ(made.size(), 2);
  // A pane made by UpdateHistory gets the caller's filter at once, without the empty Update that
  // ShowHistory sends first.
  EXPECT_EQ(made[1]->calls, QStringList({"Redraw", "Update <Filters/>"}));
  EXPECT_TRUE(commandBarsState().gObjectHistoryPaneOpen);
  // The stand-in does not unload itself when its pane closes, as the real pane does.
  for (const auto& pane : made) delete pane.data();
}

// ---- property comparison and pictures -------------------------------------------------------

TEST_F(QXUIServicesTest, PropertyComparisonPassesTheOptions) {
  QStringList journal;
  QList<QPointer<QWidget>> windows;
  services->makeForm = [&](const QString&) -> QWidget* {
    // The 6 is given to each window as its answer and must come back through QXUI unchanged.
    windows << new FakeCompareWindow(&journal, 6);
    return windows.last();
  };
  // The shorter member has no options argument and passes 1, while the second one passes the
  // caller's own value, here 0. The rest of the two recorded lines is the same.
  EXPECT_EQ(ui->ShowPropertyComparisonAcrossWorkspaces("C", 1, "{A}", 2, 3, "{B}", 4), 6);
  EXPECT_EQ(ui->ShowPropertyComparisonAcrossWorkspaces2("C", 1, "{A}", 2, 3, "{B}", 4, 0), 6);
  EXPECT_EQ(ui->ShowProperties("P", 5, "{C}", 6, 1), 6);
  EXPECT_EQ(journal, QStringList({"Compare C 1 {A} 2 3 {B} 4 1", "Compare C 1 {A} 2 3 {B} 4 0",
                                  "Properties P 5 {C} 6 1"}));
  EXPECT_EQ(windows.size(), 3) << "a new window for each call";
  for (const auto& w : windows) delete w.data();
  // Without a factory NewForm answers null, which QXUI must report as an error and not as a
  // result.
  services->makeForm = nullptr;
  EXPECT_THROW(ui->ShowProperties("P", 5, "{C}", 6, 1), qx::com::ComError);
}

// Adds what ShowPicture works with: a preview pane that is marked as open, and a file store in the
// place of the IMF engine.
class ShowPictureTest : public QXUIServicesTest {
 protected:
  void SetUp() override {
    QXUIServicesTest::SetUp();
    // The pane has no parent that would delete it, so TearDown does.
    preview = new FakePreviewPane;
    services->preview = preview;
    store = qx::com::makePtr<FakeFileStore>();
    state().gImfEngine = store;
    objectModelState().gPreviewPaneOpen = true;
  }
  void TearDown() override {
    // The engine is taken out of the program state, which would otherwise keep the store alive
    // beyond this test.
    state().gImfEngine = nullptr;
    delete preview;
    QXUIServicesTest::TearDown();
  }
  // Every file under the folder, relative to it.
  static QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    // Sorted because the iterator promises no order, and two of these lists are compared as
    // wholes. Only files are listed, so an empty folder does not show.
    files.sort();
    return files;
  }
  FakePreviewPane* preview = nullptr;
  Ptr<FakeFileStore> store;
};

TEST_F(ShowPictureTest, NothingWhileThePreviewPaneIsClosed) {
  objectModelState().gPreviewPaneOpen = false;
  // One disk path and one repository name, as the two take different ways: neither may show or
  // export anything while the pane is closed.
  for (const char* name : {"C:\\pictures\\logo.png", "logo.png"}) ui->ShowPicture(name, "cap");
  EXPECT_TRUE(preview->shown.isEmpty());
  EXPECT_TRUE(store->exports.isEmpty());
}

TEST_F(ShowPictureTest, DiskPathsAreShownDirectly) {
  // A drive letter, a leading double backslash and a leading slash each mark a path on disk. Such
  // a path is passed on as it stands without a look at whether the file exists, hence "missing",
  // and the file store is not asked.
  for (const char* name : {"C:\\pictures\\logo.png", "\\\\server\\share\\a.png", "/srv/pictures/b.png"})
    ui->ShowPicture(name, "cap");
  EXPECT_EQ(preview->shown, QStringList({"C:\\pictures\\logo.png | cap | missing",
                                         "\\\\server\\share\\a.png | cap | missing",
                                         "/srv/pictures/b.png | cap | missing"}));
  EXPECT_TRUE(store->exports.isEmpty());
}

TEST_F(ShowPictureTest, RepositoryFilesAreExportedShownAndDeleted) {
  struct Case {
    const char* name;
    const char* suffix;  // of the exported file's name
  };
  // The extension starts at the last dot and keeps its case: a.b.JPEG gives .JPEG.
  for (const Case& c : {Case{"images\\logo.png", ".png"}, Case{"noextension", ""}, Case{"a.b.JPEG", ".JPEG"},
                        Case{"x.waytoolongext", ""}, Case{"x.p/n", ""}}) {
    SCOPED_TRACE(c.name);
    preview->shown.clear();
    store->exports.clear();
    ui->ShowPicture(c.name, "Logo");
    ASSERT_EQ(store->exports.size(), 1);
    // Takes everything behind the separator, which is the path that QXUI made up for the export.
    const QString path = store->exports[0].section(" -> ", 1);
    EXPECT_TRUE(path.endsWith(QString(c.suffix))) << path.toStdString();
    EXPECT_FALSE(QFileInfo(path).fileName().contains(".tmp"));
    // "there" shows that the file was still on disk while the pane was told of it. The next check
    // wants it gone once the call has returned.
    EXPECT_EQ(preview->shown, QStringList({path + " | Logo | there"}));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).path())) << "the call's folder goes too";
  }
  // A failed export shows nothing.
  store->answer = 3;
  preview->shown.clear();
  ui->ShowPicture("logo.png", "Logo");
  EXPECT_TRUE(preview->shown.isEmpty());
}

TEST_F(ShowPictureTest, NamesAndTemporaryFoldersCannotReachOutside) {
  // The temporary folder lies in a folder named like a temporary file.
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // Laid one level below `root`, so that a file written beside the temporary folder still falls
  // within the tree that is compared.
  const QString tmp = root.filePath("x.tmp");
  ASSERT_TRUE(QDir().mkpath(tmp));
  const QByteArray before = qgetenv("TMPDIR"), dataBefore = qgetenv("XDG_DATA_HOME");
  // On Unix Qt takes its temporary path from TMPDIR, so temporary files made from here on belong
  // below this folder.
  qputenv("TMPDIR", tmp.toUtf8());
  qputenv("XDG_DATA_HOME", tmp.toUtf8());  // the product's temporary folder lies below it
  // Taken before the first call, as the state that each round must return to.
  const QStringList rootBefore = filesUnder(root.path());
  // The names climb with slashes and with backslashes, at the start and in the middle. The third
  // also puts its dot before the separators, so the text after the last dot is not a plain
  // extension.
  for (const char* name : {"../../escape.png", "a/../../b.png", "x.png/../../../evil", "sub/dir/pic.png",
                           "..\\..\\c.png"}) {
    SCOPED_TRACE(name);
    store->exports.clear();
    ui->ShowPicture(name, "cap");
    ASSERT_EQ(store->exports.size(), 1);
    const QString path = store->exports[0].section(" -> ", 1);
    // The slash at the end of the prefix matters: without it a neighbour such as "x.tmp2" would
    // pass as lying inside "x.tmp".
    EXPECT_TRUE(QFileInfo(path).absoluteFilePath().startsWith(QFileInfo(tmp).absoluteFilePath() + "/"))
        << path.toStdString();
    EXPECT_EQ(filesUnder(root.path()), rootBefore) << "nothing left or written outside";
  }
  // The file list does not show empty folders, so a folder made from the "x.png/.." name is looked
  // for separately.
  EXPECT_FALSE(QFileInfo::exists(root.filePath("x.png")));
  qputenv("TMPDIR", before);
  qputenv("XDG_DATA_HOME", dataBefore);
}

}  // namespace
}  // namespace qx::main::test

#include "test_qxui_services.moc"
