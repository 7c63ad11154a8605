// The macro project manager over the real macro host: the editing model (a table of the cases
// of adding, removing and applying), the order of Apply and its errors, the name and folder
// helpers, and the dialog itself driven with mouse and keys on an offscreen window.
#include "main/macros/tests/ProjectManagerFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/macros/FProjectManager.h"

#include "platform/ui/ModalDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

using qx::main::LocalString;

namespace qx::main::macros::test {
namespace {

using qx::win::MessageBoxService;

// The methods are public because the table of cases below drives them from lambdas outside the
// class. Load projects with load() before open(): the list is filled by Form_Load, so a project
// loaded later has no row. The form is not shown here, since these tests call its methods
// directly.
class ProjectManagerTest : public RealMacroHostTest {
 public:
  // The form goes first, while the macro host it works on is still set up. Clearing the handlers
  // keeps a file choice that no dialog took up from answering a dialog of the next test.
  void TearDown() override {
    form.reset();
    qx::ui::clearModalHandlers();
    RealMacroHostTest::TearDown();
  }
  void open() {
    form = std::make_unique<FProjectManager>();
    form->Form_Load();
  }
  // The next open-file dialog chooses the path.
  static void choose(const QString& path) {
    // The handler runs later, inside AddProject, so choose() must come before it and the path is
    // captured by value.
    qx::ui::onNextModalDialog([path](QDialog* d) {
      auto* dialog = qobject_cast<QFileDialog*>(d);
      // A failed ASSERT returns from this lambda alone, not from the test.
      ASSERT_TRUE(dialog);
      // The object names are those of Qt's own widget file dialog; a native dialog would have no
      // such children to find.
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
    });
  }
  void add(const QString& path) {
    choose(path);
    form->AddProject();
  }
  // The match is exact and case-sensitive, so "Alpha" does not find a row "alpha". Gives null when
  // no row has the text.
  QListWidgetItem* row(const QString& text) const {
    for (int i = 0; i < form->lstProjectList->count(); ++i)
      if (form->lstProjectList->item(i)->text() == text) return form->lstProjectList->item(i);
    return nullptr;
  }
  void selectOnly(const QString& text) {
    form->lstProjectList->clearSelection();
    QListWidgetItem* item = row(text);
    ASSERT_TRUE(item);
    item->setSelected(true);
    // NoUpdate moves the current row without touching the selection made on the line above.
    form->lstProjectList->setCurrentItem(item, QItemSelectionModel::NoUpdate);
  }
  // RemoveProject takes no argument and works on the selected row, so the row has to be selected
  // first.
  void remove(const QString& text) {
    selectOnly(text);
    form->RemoveProject();
  }
  // "text state tag" per row.
  QStringList rows() const {
    QStringList texts;
    for (int i = 0; i < form->lstProjectList->count(); ++i) {
      const QListWidgetItem* item = form->lstProjectList->item(i);
      // State 1 is inactive, 2 active, and 3 a row removed but not yet applied. Tag 1 marks a
      // project that is already loaded, 0 one added in the dialog and still waiting for Apply. So
      // "Alpha 2 1" is loaded and active, and "Gamma 2 0" is new.
      texts << QStringLiteral("%1 %2 %3")
                   .arg(item->text())
                   .arg(FProjectManager::rowState(item))
                   .arg(int(FProjectManager::rowTag(item)));
    }
    return texts;
  }
  // "collection=name,name" for each pending collection that is not empty; the names are the
  // files' base names (lower case) or the outside projects' names.
  QStringList pending() const {
    // The collections are visited in this fixed order, so an expected list must name additions
    // before removals. An empty result means that Apply has nothing to add or remove; changes of
    // state or name do not show here.
    QStringList texts;
    for (const char* which : {"ProjectsToAdd", "ExternalToAdd", "ProjectsToRemove", "ExternalToRemove"}) {
      QStringList names;
      // The key of a host project is a file path and loses its folder and last suffix, so a path
      // ending in "/gamma.mac" gives "gamma". An outside project's key is a bare name and passes
      // through unchanged.
      for (const QString& key : form->pendingKeys(QString::fromLatin1(which)))
        names << QFileInfo(key).completeBaseName();
      if (!names.isEmpty()) texts << QString::fromLatin1(which) + u'=' + names.join(u',');
    }
    return texts;
  }
  // The messages shown, each as the id of the text it starts with (or its own text).
  static QStringList messageIds() {
    QStringList ids;
    for (const QString& text : messageTexts()) {
      // A message that starts with none of the candidates keeps its full text, so an unexpected
      // one shows up readable in the failed comparison.
      QString id = text;
      for (qint32 candidate : {83, 112, 113, 114, 115, 117})
        if (text.startsWith(LocalString(candidate))) id = QString::number(candidate);
      ids << id;
    }
    return ids;
  }

  // Null until open(). A test may reset it early to see what destroying the dialog leaves behind.
  std::unique_ptr<FProjectManager> form;
};

// ---- the editing model

struct ModelCase {
  // Also becomes the last part of the test's name, so it must be unique and made of letters and
  // digits.
  const char* name;
  // Takes the fixture as an argument because the table is built before any fixture exists. It must
  // call open() itself, as the comparisons after it read the form.
  std::function<void(ProjectManagerTest&)> act;
  QStringList messages;  // string ids
  QStringList rows;      // "text state tag"
  QStringList pending;
  // Runs after the three comparisons with the form still open, so it may go on to Apply. An empty
  // function is skipped.
  std::function<void(ProjectManagerTest&)> check = {};
};

// Each case starts from a new fixture, so no case depends on the order of the rows here.
const ModelCase kModelCases[] = {
    {"LoadedProjectChosenAgainOnlyActivates",
     [](ProjectManagerTest& t) {
       auto& s = t;
       // The second argument of load() says whether the project is active. Alpha starts in state
       // 1, and choosing its file again moves it to state 2 without a pending addition.
       s.load(QStringLiteral("Alpha"), false);
       s.open();
       s.add(s.file(QStringLiteral("Alpha.mac")));
     },
     {"113"}, {"Alpha 2 1"}, {},
     [](ProjectManagerTest& t) {
       auto& s = t;
       EXPECT_TRUE(s.form->btnApply->isEnabled());
       s.form->btnApply_Click();
       // Still one project: Apply activated the loaded one and did not load its file a second
       // time.
       EXPECT_EQ(s.filedCount(), 1);
       ASSERT_TRUE(s.filed(s.file(QStringLiteral("Alpha.mac"))));
       EXPECT_TRUE(s.filed(s.file(QStringLiteral("Alpha.mac")))->ProjectIsActive());
     }},
    {"HiddenProjectIsRefused",
     [](ProjectManagerTest& t) {
       auto& s = t;
       // The third argument, 1, hides the project: it gets no row, so the refusal cannot come from
       // the list and has to come from what the host has loaded.
       s.load(QStringLiteral("Hidden"), true, 1);
       s.open();
       s.add(s.file(QStringLiteral("Hidden.mac")));
     },
     {"112"}, {}, {},
     [](ProjectManagerTest& t) { EXPECT_FALSE(t.form->btnApply->isEnabled()); }},
    {"PermanentlyLoadedAddInIsRefused",
     [](ProjectManagerTest& t) {
       auto& s = t;
       // The key is lower case while the file chosen below is DocPublisher.mac, so the refusal
       // depends on the name being folded first. The entry needs no object, as its key alone
       // decides.
       PermanentExternalProjects().Add(QStringLiteral("docpublisher"), qx::com::nothing());
       s.open();
       s.add(s.file(QStringLiteral("DocPublisher.mac")));
     },
     {"112"}, {}, {}},
    {"SameNewFileTwice",
     [](ProjectManagerTest& t) {
       auto& s = t;
       s.open();
       // The first choice makes the row and the pending addition. The second finds the row and
       // gives message 113, leaving one of each.
       s.add(s.file(QStringLiteral("Gamma.mac")));
       s.add(s.file(QStringLiteral("Gamma.mac")));
     },
     {"113"}, {"Gamma 2 0"}, {"ProjectsToAdd=gamma"},
     [](ProjectManagerTest& t) {
       auto& s = t;
       // A new file: read-write and exclusive; it is written at once, and remembered as the
       // last folder.
       EXPECT_TRUE(QFile::exists(s.file(QStringLiteral("Gamma.mac"))));
       // The expected folder has its last character, the separator, cut off: the remembered path
       // is kept without one.
       EXPECT_EQ(startupSettings().gLastMacroPath, s.file(QString()).chopped(1));
       // The file is on disk, but the host does not hold the project before Apply.
       EXPECT_EQ(s.filedCount(), 0);
     }},
    {"RemoveThenAddAgainLeavesNothingPending",
     [](ProjectManagerTest& t) {
       auto& s = t;
       s.load(QStringLiteral("Alpha"), true);
       s.open();
       // Removing only marks the row, and the project stays in the host. Adding it again therefore
       // just withdraws the mark, and the row keeps tag 1 instead of becoming a new addition with
       // tag 0.
       s.remove(QStringLiteral("Alpha"));
       s.add(s.file(QStringLiteral("Alpha.mac")));
     },
     {}, {"Alpha 2 1"}, {}},
    {"RemovingARowAddedHereWithdrawsTheAddition",
     [](ProjectManagerTest& t) {
       auto& s = t;
       s.open();
       s.add(s.file(QStringLiteral("Gamma.mac")));
       // Gamma never reached the host, so there is nothing to remove from it: the pending addition
       // is dropped and no removal is recorded. The row stays in state 3 until Apply takes it off
       // the list.
       s.remove(QStringLiteral("Gamma"));
     },
     {}, {"Gamma 3 0"}, {},
     [](ProjectManagerTest& t) {
       auto& s = t;
       s.form->btnApply_Click();
       EXPECT_EQ(s.filedCount(), 0);
       EXPECT_TRUE(t.form->lstProjectList->count() == 0);
     }},
    {"ProjectThatMayNotCloseIsNotMarked",
     [](ProjectManagerTest& t) {
       auto& s = t;
       s.load(QStringLiteral("Alpha"), true);
       // The unsaved change is what makes the removal ask. The answer has to be queued before
       // remove(), because the question comes up inside it.
       s.hostProject(QStringLiteral("Alpha"))->setModified(true);
       s.open();
       MessageBoxService::queueAnswer(2);  // Cancel to the question whether to save
       s.remove(QStringLiteral("Alpha"));
     },
     {"83"}, {"Alpha 2 1"}, {}},
    {"ExistingFileWithTheReadOnlyBoxOpensReadOnly",
     [](ProjectManagerTest& t) {
       auto& s = t;
       // The file must exist before it is chosen, since the read-only setting counts for existing
       // files; the next case shows a new file ignoring it.
       s.writeProject(QStringLiteral("Delta"));
       startupSettings().gOpenMacrosReadOnly = true;
       s.open();
       s.add(s.file(QStringLiteral("Delta.mac")));
     },
     {}, {"Delta 2 0"}, {"ProjectsToAdd=delta"},
     [](ProjectManagerTest& t) {
       const QStringList keys = t.form->pendingKeys(QStringLiteral("ProjectsToAdd"));
       ASSERT_EQ(keys.size(), 1);
       // CreateProject is called directly with the pending key to see the flags Apply would use.
       // An existing file gets 19 here, and a new one gets 136 under the same setting.
       EXPECT_EQ(qx::vb::CLng(qx::com::get(t.form->CreateProject(keys.at(0)), "Flags_Storage")), 19);
     }},
    {"NewFileOpensReadWriteEvenWithTheReadOnlyBox",
     [](ProjectManagerTest& t) {
       auto& s = t;
       startupSettings().gOpenMacrosReadOnly = true;
       s.open();
       s.add(s.file(QStringLiteral("Gamma.mac")));
     },
     {}, {"Gamma 2 0"}, {"ProjectsToAdd=gamma"},
     [](ProjectManagerTest& t) {
       const QStringList keys = t.form->pendingKeys(QStringLiteral("ProjectsToAdd"));
       ASSERT_EQ(keys.size(), 1);
       EXPECT_EQ(qx::vb::CLng(qx::com::get(t.form->CreateProject(keys.at(0)), "Flags_Storage")), 136);
     }},
    {"FileDifferingOnlyInCaseFromAListedOneIsRefused",
     [](ProjectManagerTest& t) {
       auto& s = t;
       // Where file names are case-sensitive, alpha.mac would be a second file beside Alpha.mac.
       // The list compares without case, so it counts as the one already there.
       s.load(QStringLiteral("Alpha"), true);
       s.open();
       s.add(s.file(QStringLiteral("alpha.mac")));
     },
     {"113"}, {"Alpha 2 1"}, {},
     [](ProjectManagerTest& t) {
       // Nothing was made of the second file.
       EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("alpha.mac"))));
       // Alpha was active already, so choosing it again changed nothing. In the first case the row
       // was inactive, and the same message came with Apply enabled.
       EXPECT_FALSE(t.form->btnApply->isEnabled());
     }},
    {"StandardAddInFileWaitsAsAnOutsideProject",
     [](ProjectManagerTest& t) {
       auto& s = t;
       s.open();
       // The name folds to "reportwriter", one of the standard add-ins, so it goes to
       // ExternalToAdd and its row shows the folded name instead of the file's spelling.
       s.add(s.file(QStringLiteral("ReportWriter.mac")));
     },
     {}, {"reportwriter 2 0"}, {"ExternalToAdd=reportwriter"},
     [](ProjectManagerTest& t) {
       // Never opened in the macro host.
       EXPECT_FALSE(QFile::exists(t.file(QStringLiteral("ReportWriter.mac"))));
     }},
};

class ModelTable : public ProjectManagerTest, public ::testing::WithParamInterface<ModelCase> {};

// The messages, rows and pending changes are compared before check runs, because check may call
// Apply and change all three. EXPECT lets one run report every difference.
TEST_P(ModelTable, Case) {
  const ModelCase& c = GetParam();
  c.act(*this);
  EXPECT_EQ(messageIds(), c.messages);
  EXPECT_EQ(rows(), c.rows);
  EXPECT_EQ(pending(), c.pending);
  if (c.check) c.check(*this);
}

// The generator puts the case's name in place of a running number, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(ProjectManager, ModelTable, ::testing::ValuesIn(kModelCases),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

TEST_F(ProjectManagerTest, CancelledFileDialogChangesNothing) {
  open();
  // Rejecting stands for the user's Cancel. AddProject must then return without a message, a row
  // or an enabled Apply.
  qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
  form->AddProject();
  EXPECT_TRUE(rows().isEmpty());
  EXPECT_TRUE(messageTexts().isEmpty());
  EXPECT_FALSE(form->btnApply->isEnabled());
}

TEST_F(ProjectManagerTest, ApplyRemovesThenAddsThenRenamesAndActivates) {
  // Four projects, one for each kind of change: Aa is removed, Bb is new, Cc is renamed and Dd is
  // activated.
  load(QStringLiteral("Aa"), true);
  load(QStringLiteral("Cc"), true);
  load(QStringLiteral("Dd"), false);
  open();
  remove(QStringLiteral("Aa"));
  add(file(QStringLiteral("Bb.mac")));
  // The text is set directly, without the in-place editor; Apply finds the rename from the row's
  // text.
  row(QStringLiteral("Cc"))->setText(QStringLiteral("Renamed"));
  form->setRowState(row(QStringLiteral("Dd")), FProjectManager::StateActive);
  form->chkAutoRunActivated->setChecked(true);
  ASSERT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
  // Loading the active projects has already recorded calls. Clearing them leaves only what Apply
  // causes.
  runner->calls.clear();

  form->btnApply_Click();
  // The removed project lets go of its tools without a question; the added one is activated
  // (its start-up macro); then, from the last row up, Dd is activated and Cc renamed.
  // (The rename's own events rebuild the renamed project's tools once more.)
  ASSERT_GE(runner->calls.size(), 6);
  EXPECT_EQ(runner->calls.mid(0, 6), QStringList({"Delete MAC_AA.MAIN.RUN 0", "Startup", "Add MAC_DD.MAIN.RUN", "Startup",
                                                  "Delete MAC_CC.MAIN.RUN 0", "Add MAC_RENAMED.MAIN.RUN"}));
  EXPECT_EQ(runner->calls.last(), QStringLiteral("Add MAC_RENAMED.MAIN.RUN"));
  EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'\n').toStdString();
  EXPECT_TRUE(hostContainer()->bRunTemporaryAutoMacros);
  EXPECT_FALSE(form->btnApply->isEnabled());
  // Cc keeps its place under the new name and Bb stays last, as it was added. Bb's tag has gone
  // from 0 to 1 because the host now holds it.
  EXPECT_EQ(rows(), QStringList({"Renamed 2 1", "Dd 2 1", "Bb 2 1"}));
  EXPECT_TRUE(pending().isEmpty());
  EXPECT_EQ(filedCount(), 3);
  EXPECT_FALSE(filed(file(QStringLiteral("Aa.mac"))));
}

TEST_F(ProjectManagerTest, DeactivatingThroughApplyAsksToSaveTheChanges) {
  load(QStringLiteral("Alpha"), true);
  hostProject(QStringLiteral("Alpha"))->setModified(true);
  open();
  // Setting the state asks nothing by itself. The question comes when Apply deactivates the
  // project, so the answer only needs to be queued before that.
  form->setRowState(row(QStringLiteral("Alpha")), FProjectManager::StateInactive);
  MessageBoxService::queueAnswer(7);  // No: close without saving
  form->btnApply_Click();
  EXPECT_EQ(messageIds(), QStringList({"83"}));
  // Answering No gives up the changes but not the deactivation. The project stays loaded, so its
  // row remains with state 1 and tag 1.
  EXPECT_FALSE(filed(file(QStringLiteral("Alpha.mac")))->ProjectIsActive());
  EXPECT_EQ(rows(), QStringList({"Alpha 1 1"}));
}

TEST_F(ProjectManagerTest, AnErrorInApplyIsShownAndTheNextApplyRetriesTheRest) {
  load(QStringLiteral("Alpha"), true);
  open();
  remove(QStringLiteral("Alpha"));
  // The check box serves as a probe: Apply stores it in the host after the removals, so the stored
  // flag tells whether Apply got past the failing step.
  form->chkAutoRunActivated->setChecked(true);
  // The project leaves the host behind the dialog's back: its removal fails.
  macroHost().RemoveMacroProject(file(QStringLiteral("Alpha.mac")).toLower());
  form->ApplyProjectChanges();
  const QStringList texts = messageTexts();
  ASSERT_EQ(texts.size(), 1);
  // The message is string 115 followed by the error number, here 5, and a space.
  EXPECT_TRUE(texts.at(0).startsWith(LocalString(115) + QStringLiteral("5 "))) << texts.at(0).toStdString();
  EXPECT_EQ(MessageBoxService::recorded().at(0).request.style, 16);
  // The failed removal stays pending, which is what lets the next Apply try it again.
  EXPECT_EQ(pending(), QStringList({"ProjectsToRemove=alpha"}));
  EXPECT_FALSE(hostContainer()->bRunTemporaryAutoMacros);  // the steps after the error did not run

  // Loading Alpha again takes away the cause of the error. The recorded messages are cleared so
  // that the second Apply is judged on its own.
  load(QStringLiteral("Alpha"), true);
  MessageBoxService::reset();
  form->ApplyProjectChanges();
  EXPECT_TRUE(messageTexts().isEmpty());
  EXPECT_TRUE(pending().isEmpty());
  EXPECT_EQ(filedCount(), 0);
  EXPECT_TRUE(hostContainer()->bRunTemporaryAutoMacros);
}

TEST_F(ProjectManagerTest, FillListsVisibleProjectsAndTemporaryOutsideProjects) {
  load(QStringLiteral("Alpha"), true);
  load(QStringLiteral("Beta"), false);
  // Hidden and the permanent add-in are here to be left out: of the five projects, three get a
  // row.
  load(QStringLiteral("Hidden"), true, 1);
  PermanentExternalProjects().Add(QStringLiteral("docpublisher"), qx::com::nothing());
  TemporaryExternalProjects().Add(QStringLiteral("reportwriter"), qx::com::nothing());
  TemporaryExternalProjectFiles().Add(QStringLiteral("reportwriter"), file(QStringLiteral("ReportWriter.mac")));
  // Set before open(), because Form_Load copies it into the check box.
  hostContainer()->bRunTemporaryAutoMacros = true;
  open();
  EXPECT_EQ(rows(), QStringList({"Alpha 2 1", "Beta 1 1", "reportwriter 2 1"}));
  EXPECT_EQ(form->txtbMacroFile->text(), file(QStringLiteral("Alpha.mac")).toLower());
  EXPECT_TRUE(form->chkAutoRunActivated->isChecked());
  // Filling the list, the text box and the check box must not count as a change by the user.
  EXPECT_FALSE(form->btnApply->isEnabled());
  EXPECT_EQ(form->windowTitle(), LocalString(159));

  // An outside project that cannot be asked is marked all the same; Apply unloads it.
  remove(QStringLiteral("reportwriter"));
  EXPECT_EQ(pending(), QStringList({"ExternalToRemove=reportwriter"}));
  // The mark alone unloads nothing; the project leaves the temporary collection during Apply.
  form->btnApply_Click();
  EXPECT_FALSE(TemporaryExternalProjects().Exists(QStringLiteral("reportwriter")));
  EXPECT_EQ(rows(), QStringList({"Alpha 2 1", "Beta 1 1"}));
}

TEST_F(ProjectManagerTest, TheMacroHostShowsANewDialogEachTime) {
  load(QStringLiteral("Alpha"), true);
  // The second round would find two rows if the dialog were kept and filled again.
  for (int i = 0; i < 2; ++i) {
    // The expectations sit in the handler and would be skipped unnoticed if no dialog came up. The
    // flag proves that it ran.
    bool shown = false;
    qx::ui::onNextModalDialog([&shown](QDialog* d) {
      auto* dialog = qobject_cast<FProjectManager*>(d);
      ASSERT_TRUE(dialog);
      shown = true;
      EXPECT_EQ(dialog->lstProjectList->count(), 1);
      EXPECT_FALSE(dialog->btnApply->isEnabled());
      // ShowProjectManager returns once the dialog closes, so the handler has to close it.
      dialog->btnCancel->click();
    });
    macroHost().ShowProjectManager();
    EXPECT_TRUE(shown);
  }
}

// ---- names and folders

TEST(ProjectManagerNames, ProjectNameFromFileAndFolderOfPath) {
  const struct {
    const char* file;
    const char* name;
    bool standard;
  } names[] = {
      {"C:\\Macros\\Report.Tools.mac", "report", false},
      {"/home/u/DocPublisher.mac", "docpublisher", true},
      {"C:\\x\\Doc Publisher.mac", "docpublisher", true},
      {"meta-data-export.mac", "metadataexport", true},
      {"NoExtension", "noextension", false},
  };
  // The name is what stands between the last separator of either kind and the first dot, in lower
  // case, with spaces and hyphens dropped: "Report.Tools.mac" gives "report" and
  // "meta-data-export.mac" gives "metadataexport".
  for (const auto& n : names) {
    QString name;
    // Starts as the opposite of the expected value, so a call that leaves it unset fails.
    bool standard = !n.standard;
    FProjectManager::ProjectNameFromFile(QString::fromUtf8(n.file), name, standard);
    EXPECT_EQ(name, QString::fromUtf8(n.name)) << n.file;
    EXPECT_EQ(standard, n.standard) << n.file;
  }
  const struct {
    const char* path;
    const char* folder;
  } folders[] = {
      {"C:\\A\\B.mac", "C:\\A"}, {"C:B.mac", "C:"}, {"B.mac", ""}, {"/home/u/m/B.mac", "/home/u/m"}, {"", ""},
  };
  // A slash or backslash is cut off with the file name, but a drive's colon is kept: "C:\A\B.mac"
  // gives "C:\A" and "C:B.mac" gives "C:". A bare file name has no folder and gives "".
  for (const auto& f : folders)
    EXPECT_EQ(FProjectManager::FolderOfPath(QString::fromUtf8(f.path)), QString::fromUtf8(f.folder)) << f.path;
}

// ---- the dialog on the screen

class ProjectManagerWindow : public ProjectManagerTest {
 protected:
  // Row 0 is Alpha, inactive, and row 1 is Beta, active; the tests rely on both the order and the
  // states. The window must be exposed before rows are measured and clicked.
  void SetUp() override {
    ProjectManagerTest::SetUp();
    load(QStringLiteral("Alpha"), false);
    load(QStringLiteral("Beta"), true);
    open();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    list = form->lstProjectList;
  }
  // Mouse events go to the viewport, which is where an item view receives them; key events are
  // sent to the list itself.
  QWidget* viewport() const { return list->viewport(); }
  // The in-place editor of a label, while it is open.
  QLineEdit* editing() const {
    // A closed editor can live on until Qt deletes it from the event loop, so finding one is not
    // enough and it must also be visible.
    for (QLineEdit* editor : list->findChildren<QLineEdit*>())
      if (editor->isVisible()) return editor;
    return nullptr;
  }
  // Gives a point in viewport coordinates, x pixels from the row's left edge and halfway down it.
  // In these tests 6 hits the state image and 60 lies to the right of it.
  QPoint at(int index, int x) const {
    const QRect r = list->visualItemRect(list->item(index));
    return QPoint(r.left() + x, r.center().y());
  }
  // Belongs to the form, so it must not be used after form.reset().
  QListWidget* list = nullptr;
};

TEST_F(ProjectManagerWindow, ClicksInAndBesideTheStateImage) {
  // A click on the state image toggles the row and enables Apply.
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(0, 6));
  EXPECT_EQ(FProjectManager::rowState(list->item(0)), FProjectManager::StateActive);
  EXPECT_TRUE(form->btnApply->isEnabled());
  // A click further right only shows the row's file.
  form->btnApply->setEnabled(false);
  // The zone's width comes from the form, so the click lands 30 pixels beyond the image whatever
  // its size. Apply was switched off just before, so a click that counted as a change would show.
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(1, form->stateImageZone() + 30));
  EXPECT_EQ(FProjectManager::rowState(list->item(1)), FProjectManager::StateActive);
  EXPECT_EQ(form->txtbMacroFile->text(), file(QStringLiteral("Beta.mac")).toLower());
  EXPECT_TRUE(list->item(1)->isSelected());
  EXPECT_FALSE(form->btnApply->isEnabled());

  // The picture goes to the temporary folder when the variable is not set. The test checks that it
  // can be saved, not what it shows.
  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  EXPECT_TRUE(qx::ui::saveScreenshot(form.get(), QDir(dir).filePath(QStringLiteral("100-project-manager.png"))));
}

TEST_F(ProjectManagerWindow, SpaceTogglesUpAndDownOnlyMove) {
  // A click at 60 makes Beta the current row without toggling it, so the space key starts from
  // state 2.
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(1, 60));  // Beta, active
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(FProjectManager::rowState(list->item(1)), FProjectManager::StateInactive);
  EXPECT_TRUE(form->btnApply->isEnabled());
  QTest::keyClick(list, Qt::Key_Up);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(FProjectManager::rowState(list->item(0)), FProjectManager::StateInactive);
  EXPECT_EQ(form->txtbMacroFile->text(), file(QStringLiteral("Alpha.mac")).toLower());
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentRow(), 1);
  // Beta is still inactive from the space key, so moving away and back has toggled neither row.
  EXPECT_EQ(FProjectManager::rowState(list->item(1)), FProjectManager::StateInactive);
}

TEST_F(ProjectManagerWindow, F2EditsActiveRowsOnly) {
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(0, 60));  // Alpha, inactive
  QTest::keyClick(list, Qt::Key_F2);
  EXPECT_FALSE(editing());
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(1, 60));  // Beta, active
  QTest::keyClick(list, Qt::Key_F2);
  // An ASSERT, because the editor is used right after it.
  ASSERT_TRUE(editing());
  QLineEdit* editor = editing();
  // With the old name selected, the typed text replaces it instead of being added to it.
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Gamma"));
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the list commits the edit through its event queue
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("Gamma"));
  EXPECT_TRUE(form->btnApply->isEnabled());
  // A row marked for removal cannot be edited either.
  form->setRowState(list->item(1), FProjectManager::StateMarkedForRemoval);
  QTest::keyClick(list, Qt::Key_F2);
  EXPECT_FALSE(editing());
}

TEST_F(ProjectManagerWindow, ContextMenuOpensOnReleaseAndOnTheMenuKey) {
  QTest::mousePress(viewport(), Qt::RightButton, {}, at(1, 60));
  EXPECT_FALSE(form->mnuPopup->isVisible());
  QTest::mouseRelease(viewport(), Qt::RightButton, {}, at(1, 60));
  EXPECT_TRUE(form->mnuPopup->isVisible());
  // Hidden again so that the next check can succeed only through the menu key.
  form->mnuPopup->hide();
  QTest::keyClick(list, Qt::Key_Menu);
  EXPECT_TRUE(form->mnuPopup->isVisible());
  form->mnuPopup->hide();
}

TEST_F(ProjectManagerWindow, CancelLeavesTheHostAsItWas) {
  // Makes one change of each kind: a state, the check box, an addition and a removal. The ASSERT
  // below makes sure there really is something to throw away.
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(0, 6));  // Alpha becomes active
  form->chkAutoRunActivated->click();
  add(file(QStringLiteral("Gamma.mac")));
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(1, 60));
  form->RemoveProject();  // Beta marked
  ASSERT_EQ(pending(), QStringList({"ProjectsToAdd=gamma", "ProjectsToRemove=beta"}));
  form->btnCancel->click();
  EXPECT_FALSE(form->isVisible());
  // The host is checked after the form is gone, so a change made while it is destroyed would be
  // caught too.
  form.reset();
  EXPECT_EQ(filedCount(), 2);
  EXPECT_FALSE(filed(file(QStringLiteral("Alpha.mac")))->ProjectIsActive());
  EXPECT_TRUE(filed(file(QStringLiteral("Beta.mac")))->ProjectIsActive());
  EXPECT_FALSE(hostContainer()->bRunTemporaryAutoMacros);
  EXPECT_TRUE(TemporaryExternalProjects().keys().isEmpty());
}

TEST_F(ProjectManagerWindow, ApplyDisablesItselfAndOkCloses) {
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, at(0, 6));
  // Apply stores the changes and leaves the window open; OK below closes it as accepted.
  form->btnApply->click();
  EXPECT_FALSE(form->btnApply->isEnabled());
  EXPECT_TRUE(filed(file(QStringLiteral("Alpha.mac")))->ProjectIsActive());
  EXPECT_TRUE(form->isVisible());
  // Toggling the check box twice still leaves Apply enabled.
  form->chkAutoRunActivated->click();
  form->chkAutoRunActivated->click();
  EXPECT_TRUE(form->btnApply->isEnabled());
  form->btnOk->click();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace qx::main::macros::test
