// The file manager's command bar, storing files, the recent files and folders, writing stored
// files into folders, and encrypting stored text files.
#include "utils/filemanager/tests/FileManagerTestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/tests/PgTestSupport.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/engine/components/FileEncryptor.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/grid/Grid.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/win/VbSettings.h"
#include "utils/filemanager/FileManagerTexts.h"
#include "utils/filemanager/frmImportFileAs.h"
#include "utils/general/QXEnums.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using namespace qx::utils;
using namespace qx::utils::test;

namespace {

// The tests write and read the file manager's settings under this application and section, so both
// names have to match those the window uses.
const QString kApp = QStringLiteral("QXCX");
const QString kSection = QStringLiteral("FileManager");

// What a hidden window raised, in order, as "Event(args)".
struct EventLog {
  QStringList lines;
  // Puts the four events into one list, so a test can compare their order across kinds and not
  // just how often each came.
  void attach(QXFileManager* fm, QObject* ctx) {
    qx::com::connectEvent(fm, &QXFileManager::Status, ctx, [this](const QString& t) { lines << "Status(" + t + ")"; });
    qx::com::connectEvent(fm, &QXFileManager::ProgressBarInit, ctx, [this](qint32 a, qint32 b) {
      lines << QStringLiteral("ProgressBarInit(%1,%2)").arg(a).arg(b);
    });
    qx::com::connectEvent(fm, &QXFileManager::ProgressBar, ctx,
                          [this](qint32 v) { lines << QStringLiteral("ProgressBar(%1)").arg(v); });
    qx::com::connectEvent(fm, &QXFileManager::ResetProgressBar, ctx, [this] { lines << "ResetProgressBar"; });
  }
};

class StorageTest : public FileManagerTest {
 protected:
  // Writes a source file below root/src, making folders in the name as needed: "images/b.png" is
  // later stored as images\b.png. Writing the same name again replaces the content, which the
  // version checks use.
  QString file(const QString& name, const QByteArray& bytes) {
    const QString path = root + QStringLiteral("/src/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // The second member stays empty, so no other name is asked for and the stored name comes from
  // the path.
  static QVariantList records(const QStringList& paths) {
    QVariantList out;
    for (const QString& p : paths) out << QVariant::fromValue(Import_File{p, QString()});
    return out;
  }
  // Reads the store over a connection of its own, past the file manager, so a check sees what was
  // stored and not what the window shows. Each row becomes one string, such as "a.txt|1|A|A1".
  // Null gives an empty cell and so looks the same as empty text.
  static QStringList rows(const QString& cs, const QString& sql, const QVariantList& values = {}) {
    auto c = qx::ado::Connection::open(cs);
    QStringList out;
    for (auto rs = c->execute(sql, values); !rs->isEOF(); rs->MoveNext()) {
      QStringList cells;
      for (int i = 0; i < rs->fieldCount(); ++i) {
        const QVariant v = rs->value(i);
        // Latin-1 maps each byte to one character, so stored bytes can be compared as text without
        // loss.
        cells << (v.metaType() == QMetaType::fromType<QByteArray>() ? QString::fromLatin1(v.toByteArray())
                  : v.isNull() || qx::com::isNull(v)                ? QString()
                                                                     : qx::vb::CStr(v));
      }
      out << cells.join(u'|');
    }
    c->Close();
    return out;
  }
  static void setRecent(const QString& prefix, const QStringList& values) {
    // value(i) past the end of the list gives an empty string, so the four slots are always
    // written and nothing of an earlier test remains. With two values, slots 2 and 3 become empty.
    for (int i = 0; i < 4; ++i) qx::win::SaveSetting(kApp, kSection, prefix + QString::number(i), values.value(i));
  }
  // Returns four entries even when fewer are set, so expected lists have to be filled up with
  // empty strings.
  static QStringList recent(const QString& prefix) {
    QStringList out;
    for (int i = 0; i < 4; ++i) out << qx::win::GetSetting(kApp, kSection, prefix + QString::number(i), QString());
    return out;
  }
  // The temporary folder can hold files of other programs or runs, so tests compare this list
  // before and after instead of expecting it to be empty.
  QStringList workFiles() const {
    QStringList out;
    for (QDirIterator it(temporaryFolder(), {QStringLiteral("qx*")}, QDir::Files); it.hasNext();) out << it.next();
    return out;
  }
};

}  // namespace

// ---- names -----------------------------------------------------------------------------------

TEST(FileManagerNames, StoredNamesExportNamesAndTypedNames) {
  // The stored name starts at the "images" part of the path when there is one, keeping its case,
  // and is the bare file name otherwise. The part is also found at the end of a longer folder
  // name: /data/myimages/x.png gives images\x.png. A given rename replaces the path's name, and
  // the last column is the result with the third argument true, in upper case.
  const struct {
    const char* path;
    const char* rename;
    const char* stored;
    const char* oracle;
  } stored[] = {
      {"D:\\Work\\images\\sub\\a.png", "", "images\\sub\\a.png", "IMAGES\\SUB\\A.PNG"},
      {"/data/images/sub/a.png", "", "images\\sub\\a.png", "IMAGES\\SUB\\A.PNG"},
      {"C:\\Data\\Images\\Logo.png", "", "Images\\Logo.png", "IMAGES\\LOGO.PNG"},
      {"/data/myimages/x.png", "", "images\\x.png", "IMAGES\\X.PNG"},
      {"D:\\Work\\a.png", "", "a.png", "A.PNG"},
      {"/data/a.png", "", "a.png", "A.PNG"},
      {"D:\\Work\\a.png", "x\\y.txt", "x\\y.txt", "X\\Y.TXT"},
  };
  for (const auto& c : stored) {
    EXPECT_EQ(storedNameOf(c.path, c.rename, false), QString::fromLatin1(c.stored)) << c.path;
    EXPECT_EQ(storedNameOf(c.path, c.rename, true), QString::fromLatin1(c.oracle)) << c.path;
  }
  // Both kinds of slash separate parts, and the last part is the file name. An empty result, as
  // for "x\..", means that the name cannot be used for a file in a folder; the export test below
  // expects such a name to be reported.
  const struct {
    const char* name;
    const char* file;
  } exported[] = {{"images\\a.png", "a.png"}, {"a/b.txt", "b.txt"}, {"a.png", "a.png"},
                  {"x\\..", ""},              {"x\\.", ""},         {"x\\", ""},
                  {"", ""}};
  for (const auto& c : exported) EXPECT_EQ(exportFileName(c.name), QString::fromLatin1(c.file)) << c.name;
  // A typed name may have folders, but no part of it may be empty, "." or "..", and a drive such
  // as "C:" is refused. A slash at the start or the end makes an empty part.
  const struct {
    const char* name;
    bool ok;
  } typed[] = {{"a.txt", true},     {"x\\y.txt", true}, {"x/y.txt", true}, {"", false},
               {"\\a.txt", false},  {"/a.txt", false},  {"C:a.txt", false}, {"x\\..\\a", false},
               {"x\\.\\a", false},  {"x\\\\a", false},  {"..", false},      {"a\\", false}};
  for (const auto& c : typed) EXPECT_EQ(isStorableName(c.name), c.ok) << c.name;
}

// ---- the command bar ---------------------------------------------------------------------------

TEST_F(StorageTest, BarControlsPerModeKeysAndIconSizes) {
  const QString cs = plainStore({{QStringLiteral("a.txt"), "a"}});
  // The ids fall into three groups by mode. The first is on the bar in each mode tried, the import
  // group goes away when the window is opened from the browser, and the export group is there just
  // in the normal mode.
  const QList<int> always{kCmdFilterToggle, kCmdNameBox, kCmdExtensions, kCmdExtensionHost,
                          kCmdOpen,         kCmdRefresh, kCmdPreview};
  const QList<int> importIds{kCmdImport, kCmdRecentFile, kCmdImportMore, kCmdImportAs};
  const QList<int> exportIds{kCmdExport, kCmdRecentFolder, kCmdChooseFolder, kCmdDelete, kCmdEncrypt};
  {
    auto fm = open(cs);
    for (int id : always + importIds + exportIds) EXPECT_NE(fm->window()->control(id), nullptr) << id;
    // A plain store has no workspaces, so there is nothing to change to.
    EXPECT_EQ(fm->window()->control(kCmdChangeWorkspace), nullptr);
    EXPECT_EQ(fm->window()->control(kCmdPreview)->Checked(), fm->window()->previewChecked());
  }
  {
    auto fm = open(cs, 0, true);  // selection mode
    for (int id : always + importIds) EXPECT_NE(fm->window()->control(id), nullptr) << id;
    for (int id : exportIds) EXPECT_EQ(fm->window()->control(id), nullptr) << id;
  }
  {
    // The flag has to be set before Init_New runs, which open() does in one go, so the object is
    // created and initialised by hand here.
    auto fm = qx::com::createObject<QXFileManager>(QStringLiteral("QXUtils.QXFileManager"));
    fm->setFromBrowseInternal(true);
    qx::com::call(qx::com::ObjectRef(fm.get()), "Init_New", {QStringLiteral("Modelhall"), QVariant(), cs, 0});
    for (int id : always) EXPECT_NE(fm->window()->control(id), nullptr) << id;
    for (int id : importIds + exportIds) EXPECT_EQ(fm->window()->control(id), nullptr) << id;
    fm->setFromBrowseInternal(false);
  }
  {
    // One workspace: no workspace command.
    const QString ency = encyclopedia(Engine::File, {{QStringLiteral("a.txt"), "a"}});
    auto c = qx::ado::Connection::open(ency);
    // Team and Base are removed behind the engine's back, which leaves Master as the one
    // workspace. It has to happen before the window opens.
    c->execute(QStringLiteral("DELETE FROM Workspace WHERE WID <> ?"), {master});
    c->Close();
    auto fm = open(ency, master);
    EXPECT_EQ(fm->window()->control(kCmdChangeWorkspace), nullptr);
    EXPECT_NE(fm->window()->control(kCmdImport), nullptr);
  }
  // Enter opens the selected files, F5 reads the list again.
  auto fm = open(cs);
  const auto* bindings = fm->window()->commandBars()->KeyBindings();
  // 13 and 116 are the virtual-key codes of Enter and F5.
  EXPECT_EQ(bindings->FindCommand(qx::ui::KeyVirtual, 13), kCmdOpen);
  EXPECT_EQ(bindings->FindCommand(qx::ui::KeyVirtual, 116), kCmdRefresh);

  // Icon sizes from the product settings: a number, no number, absent.
  const struct {
    const char* small;
    int expected;
  } sizes[] = {{"24", 24}, {"abc", 16}, {nullptr, 16}};
  for (const auto& s : sizes) {
    // Clears the value of the previous round, so the nullptr case really runs without a setting. A
    // new window is opened for each value; the other two icon sizes are expected to stay at 32 and
    // 16 whatever the setting says.
    FakeNative::reset();
    if (s.small) FakeNative::setValue("Modelhall", "ToolbarIconSize", s.small);
    auto w = open(cs);
    EXPECT_EQ(w->window()->commandBars()->Options()->ToolBarIconSize(), s.expected) << (s.small ? s.small : "absent");
    EXPECT_EQ(w->window()->commandBars()->Options()->LargeIconSize(), 32);
    EXPECT_EQ(w->window()->commandBars()->Options()->PopupIconSize(), 16);
  }
}

// The same calls run twice, first on a hidden window and then on a shown one. Hidden, they arrive
// as events and open no box; shown, they reach the status line, the progress bar and a message
// box, and raise no event.
TEST_F(StorageTest, ReportsGoToTheWindowWhenShownAndAsEventsWhenHidden) {
  const QString cs = plainStore({{QStringLiteral("a.txt"), "a"}});
  auto fm = open(cs);
  frmFileManager* w = fm->window();
  EventLog log;
  log.attach(fm.get(), w);
  w->ReportStatus(true, QStringLiteral("hidden error"));
  w->StartProgressBar(0, 40000);  // past 32,767
  w->StepProgressBar(39999);
  w->ClearProgressBar();
  EXPECT_EQ(log.lines, (QStringList{"Status(hidden error)", "ProgressBarInit(0,40000)", "ProgressBar(39999)",
                                    "ResetProgressBar"}));
  EXPECT_TRUE(boxes().isEmpty());
  fm->Show(false);
  // Drops the lines of the hidden part and of showing the window, so the check for an empty log at
  // the end covers the calls below alone.
  log.lines.clear();
  w->ReportStatus(true, QStringLiteral("shown error"));
  w->StartProgressBar(0, 40000);
  w->StepProgressBar(39999);
  EXPECT_EQ(w->progressBar()->maximum(), 40000);
  EXPECT_EQ(w->progressBar()->value(), 39999);
  w->ClearProgressBar();
  // Clearing the bar does not hide it: it keeps its place in the shown window.
  EXPECT_TRUE(w->progressBar()->isVisible());
  EXPECT_EQ(w->statusText(), QStringLiteral("shown error"));
  // The true passed to ReportStatus marks an error; the shown window puts the text in the status
  // line and in a box as well.
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("shown error")});
  EXPECT_TRUE(log.lines.isEmpty());
  w->Unload();
}

TEST_F(StorageTest, LayoutPreviewSettingAndExtensionList) {
  const QString cs = plainStore({{QStringLiteral("a.txt"), "a"},
                                 {QStringLiteral("b.PNG"), png()},
                                 {QStringLiteral("c.svgz"), svg()},
                                 {QStringLiteral("d.emf"), "e"},
                                 {QStringLiteral("e.doc"), "d"},
                                 {QStringLiteral("f.SVG"), svg()}});
  // Written before the window is opened, so the preview starts switched on whatever an earlier run
  // left in the settings.
  qx::win::SaveSetting(kApp, kSection, QStringLiteral("PicturePreview"), QStringLiteral("T"));
  auto fm = open(cs);
  frmFileManager* w = fm->window();
  fm->Show(false);
  const QSize first = w->size();
  // The size at first showing is the lower limit: the resize below it is undone, while the larger
  // sizes further down are kept.
  EXPECT_EQ(w->minimumLayoutSize(), first);
  w->resize(first.width() - 100, first.height() - 100);
  EXPECT_EQ(w->size(), first);  // snaps back
  auto* grid = w->findChild<QWidget*>(QStringLiteral("fg"));
  EXPECT_EQ(grid->maximumWidth(), 406);  // with the preview
  w->dispatch(kCmdPreview);
  EXPECT_FALSE(w->control(kCmdPreview)->Checked());
  // The bound just tells a practically unlimited width from the fixed limit above; the exact value
  // does not matter.
  EXPECT_GT(grid->maximumWidth(), 10000);  // without it the grid reaches the right margin
  w->dispatch(kCmdPreview);

  // Resizing renders a drawing again, not other pictures.
  selectName(w, QStringLiteral("f.SVG"));
  w->ShowSelectedFile();
  // The counter is taken after the picture is shown, so the difference comes from the resize
  // alone: one more for the drawing f.SVG, none for b.PNG.
  qint32 renders = w->previewRenders();
  w->resize(first.width() + 40, first.height() + 40);
  EXPECT_EQ(w->previewRenders(), renders + 1);
  selectName(w, QStringLiteral("b.PNG"));
  w->ShowSelectedFile();
  renders = w->previewRenders();
  w->resize(first.width() + 80, first.height() + 80);
  EXPECT_EQ(w->previewRenders(), renders);

  // SetForImagesOnly: the picture extensions only, then all; one refill each.
  EXPECT_EQ(extensions(w), (QStringList{"TXT", "PNG", "SVGZ", "EMF", "DOC", "SVG"}));
  // Extensions are listed in upper case whatever the case of the names, so b.PNG and c.svgz are
  // both found. Of the six, TXT and DOC lose their check mark, and the grid keeps the four rows
  // whose extension is still checked.
  w->SetForImagesOnly(true);
  EXPECT_EQ(extensions(w, true), (QStringList{"PNG", "SVGZ", "EMF", "SVG"}));
  EXPECT_EQ(listed(w), (QStringList{"b.PNG", "c.svgz", "d.emf", "f.SVG"}));
  w->SetForImagesOnly(false);
  EXPECT_EQ(extensions(w, true), extensions(w));
  EXPECT_EQ(listed(w).size(), 6);

  // While a key other than Space is held in the list, changes do not refill the grid; Space
  // refills at once.
  QListWidget* list = w->extensionList();
  list->setCurrentRow(2);  // SVGZ
  // The key is pressed and not released, which is the state under test. The change to TXT below
  // must leave the six rows alone until later.
  QTest::keyPress(list, Qt::Key_Down);
  EXPECT_FALSE(w->escapeGuard());
  list->item(0)->setCheckState(Qt::Unchecked);  // TXT off, no refill yet
  EXPECT_EQ(listed(w).size(), 6);
  QTest::keyRelease(list, Qt::Key_Down);
  EXPECT_TRUE(w->escapeGuard());
  // Goes back to SVGZ, because the Down key has moved the current row and Space acts on the
  // current one.
  list->setCurrentRow(2);
  QTest::keyClick(list, Qt::Key_Space);  // SVGZ off: refilled
  EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
  // Two rows are missing by now: c.svgz through Space and a.txt through the change made while the
  // key was held. 6 - 2 = 4 rows remain.
  EXPECT_EQ(listed(w), (QStringList{"b.PNG", "d.emf", "e.doc", "f.SVG"}));

  // The Preview state is written on unload and read by the next window.
  w->dispatch(kCmdPreview);
  w->Unload();
  EXPECT_EQ(qx::win::GetSetting(kApp, kSection, QStringLiteral("PicturePreview"), QString()), QStringLiteral("F"));
  auto next = open(cs);
  EXPECT_FALSE(next->window()->previewChecked());
  EXPECT_FALSE(next->window()->control(kCmdPreview)->Checked());
  EXPECT_TRUE(boxes().isEmpty());
}

// ---- storing ----------------------------------------------------------------------------------

TEST_F(StorageTest, HiddenImportVersionsEventsAndRecentFiles) {
  const QString cs = plainStore({});
  setRecent(QStringLiteral("MRU"), {});
  // Three kinds of name: a plain one, one with an images folder that must be kept, and one with an
  // apostrophe that would break SQL put together from text.
  const QString a = file(QStringLiteral("a.txt"), "A1"), b = file(QStringLiteral("images/b.png"), "B"),
                c = file(QStringLiteral("it's.txt"), "C");
  auto fm = open(cs);
  EventLog log;
  log.attach(fm.get(), fm->window());
  // The paths go in as plain strings in a Collection held by a variant, the form an outside caller
  // uses. The calls on the window below pass Import_File records instead.
  QVariant collection = qx::com::toVariant(qx::com::makePtr<qx::com::Collection>());
  for (const QString& p : {a, b, c}) qx::com::toPtr<qx::com::Collection>(collection)->Add(p);
  fm->ImportFiles(collection);
  const QString stored = text(kTextStored);
  // The range ends at the number of files plus one and each file moves the bar to its place plus
  // one: three files give the range 0 to 4 and the steps 2, 3 and 4. The Status of a file comes
  // before its step.
  EXPECT_EQ(log.lines, (QStringList{"ProgressBarInit(0,4)", "Status(" + QString(stored).replace("{0}", "a.txt") + ")",
                                    "ProgressBar(2)", "Status(" + QString(stored).replace("{0}", "images\\b.png") + ")",
                                    "ProgressBar(3)", "Status(" + QString(stored).replace("{0}", "it's.txt") + ")",
                                    "ProgressBar(4)", "ResetProgressBar"}));
  EXPECT_EQ(rows(cs, "SELECT Name, Version, Activity, Data FROM Files ORDER BY Name"),
            (QStringList{"a.txt|1|A|A1", "images\\b.png|1|A|B", "it's.txt|1|A|C"}));
  // Each stored file moves to the front of the list, so the last one stored stands first and the
  // fourth slot stays empty.
  EXPECT_EQ(recent(QStringLiteral("MRU")), (QStringList{c, b, a, QString()}));
  // Again: Version 2, Activity "C", a new date.
  auto c2 = qx::ado::Connection::open(cs);
  // Puts the date far back, so the new date differs for certain even when both imports fall within
  // the same second.
  c2->execute(QStringLiteral("UPDATE Files SET Date = '2000-01-01 00:00:00'"));
  c2->Close();
  file(QStringLiteral("a.txt"), "A2");
  fm->window()->ImportFiles(records({a}));
  // Storing over an existing row raises Version from 1 to 2 and changes Activity from A to C; the
  // row is replaced, not added.
  EXPECT_EQ(rows(cs, "SELECT Version, Activity, Data FROM Files WHERE Name = 'a.txt'"), QStringList{"2|C|A2"});
  EXPECT_NE(rows(cs, "SELECT Date FROM Files WHERE Name = 'a.txt'"), QStringList{"2000-01-01 00:00:00"});
  // An empty collection: nothing stored, the bar cleared, no message.
  log.lines.clear();
  fm->window()->ImportFiles({});
  EXPECT_EQ(log.lines, QStringList{"ResetProgressBar"});
  // A missing source: the files before it stay stored, the failure arrives as Status.
  log.lines.clear();
  const QString d = file(QStringLiteral("d.txt"), "D");
  // The missing file stands in the middle on purpose: d.txt before it must be stored, and a.txt
  // after it must not be reached.
  fm->window()->ImportFiles(records({d, root + QStringLiteral("/src/missing.txt"), a}));
  EXPECT_EQ(rows(cs, "SELECT Name FROM Files WHERE Name = 'd.txt'"), QStringList{"d.txt"});
  // The bar is cleared, then the failure reported.
  ASSERT_GE(log.lines.size(), 2);
  EXPECT_EQ(log.lines[log.lines.size() - 2], QStringLiteral("ResetProgressBar"));
  EXPECT_TRUE(log.lines.last().startsWith(QStringLiteral("Status(")) && log.lines.last().contains("missing.txt"));
  // Still the version of the second import, which shows that a.txt was not stored a third time.
  EXPECT_EQ(rows(cs, "SELECT Version FROM Files WHERE Name = 'a.txt'"), QStringList{"2"});
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(StorageTest, WorkspaceImportRegistersFirstAndKeepsTheRecentList) {
  // old.txt exists in Master from the start, so one import covers both a new name and a known one.
  const QString ency = encyclopedia(Engine::File, {{QStringLiteral("old.txt"), "o"}});
  setRecent(QStringLiteral("MRU"), {QStringLiteral("/x/c"), QStringLiteral("/x/b")});
  auto fm = open(ency, master);
  const QString a = file(QStringLiteral("a.txt"), "A"), o = file(QStringLiteral("old.txt"), "O2");
  fm->window()->ImportFileCollection(records({a, o}));
  // The new name starts at version 1. The known one goes from 1 to 2 and takes the new content.
  EXPECT_EQ(rows(ency, "SELECT Name, Version, Data FROM Files WHERE WID = ? ORDER BY Name", {master}),
            (QStringList{"a.txt|1|A", "old.txt|2|O2"}));
  EXPECT_TRUE(listed(fm->window()).contains(QStringLiteral("a.txt")));
  // Not reserved names: the recent list stays.
  EXPECT_EQ(recent(QStringLiteral("MRU")), (QStringList{"/x/c", "/x/b", QString(), QString()}));
}

TEST_F(StorageTest, WorkspaceProcedureResultsStoreNothing) {
  // The test replaces a function inside PostgreSQL, so it needs a server.
  QX_REQUIRE_PG();
  const QString native = encyclopedia(Engine::Server, {{QStringLiteral("a.txt"), "A"}});
  auto c = qx::ado::Connection::open(native);
  // This table of one row works in both directions: code is the answer the replaced function
  // gives, while xml and calls record what it was called with and how often.
  c->execute(QStringLiteral("CREATE TABLE fm_answer (code integer, xml text, calls integer)"));
  c->execute(QStringLiteral("INSERT INTO fm_answer VALUES (0, NULL, 0)"));
  // PostgreSQL replaces a function only when name and argument types agree; with other types a
  // second function would stand beside the first and the import might not reach this one.
  c->execute(QStringLiteral(
      "CREATE OR REPLACE FUNCTION qxsp_workspacesinsertfileinto(p_xml text, p_wid integer, p_reserved text, "
      "OUT p_result integer) LANGUAGE plpgsql AS $$ BEGIN UPDATE fm_answer SET xml = p_xml, calls = calls + 1; "
      "SELECT code INTO p_result FROM fm_answer; END $$"));
  const QString a = file(QStringLiteral("a.txt"), "new"), b = file(QStringLiteral("b.txt"), "B"),
                q = file(QStringLiteral("it's.txt"), "Q");
  // The four negative codes each have a message of their own. 7 stands for a result without one,
  // which must stop the import just the same but say nothing.
  const struct {
    qint32 result;
    qint32 text;  // 0: silent
  } cases[] = {{-1, kTextStoreNoWorkspace}, {-2, kTextStoreReadOnly}, {-3, kTextStoreBadList},
               {-4, kTextStoreBadName},     {7, 0}};
  for (const auto& k : cases) {
    // Clears the record for each case, so calls = 1 below means one call for this import.
    c->execute(QStringLiteral("UPDATE fm_answer SET code = ?, xml = NULL, calls = 0"), {k.result});
    auto fm = open(native, master);
    QStringList statuses;
    qx::com::connectEvent(fm.get(), &QXFileManager::Status, fm->window(), [&](const QString& t) { statuses << t; });
    fm->window()->ImportFiles(records({a, b, q}));
    // The three files are registered in a single call. The attribute values stand in single
    // quotes, so the apostrophe in it's.txt has to arrive as an entity.
    EXPECT_EQ(rows(native, "SELECT xml, calls FROM fm_answer"),
              QStringList{"<Root><File Name='a.txt'/><File Name='b.txt'/><File Name='it&#39;s.txt'/></Root>|1"});
    EXPECT_EQ(statuses, k.text ? QStringList{text(k.text)} : QStringList()) << k.result;
    // The source file holds "new", so "A" shows that the refused import wrote nothing over the
    // stored row; the next check shows that it added no row either.
    EXPECT_EQ(rows(native, "SELECT data FROM files WHERE name = 'a.txt'"), QStringList{"A"}) << k.result;
    EXPECT_EQ(rows(native, "SELECT count(*) FROM files WHERE name <> 'a.txt'"), QStringList{"0"}) << k.result;
  }
  c->Close();
}

TEST_F(StorageTest, ImportAsDialogChecksTheName) {
  frmImportFileAs d;
  auto* ok = child<QPushButton>(&d, "cmdOK");
  auto* box = child<QLineEdit>(&d, "txtFileName");
  // Nobody has answered yet, and this is the value that stands for not confirmed.
  EXPECT_EQ(d.Result(), 2);
  d.setFileName(QStringLiteral("a.txt"));
  EXPECT_TRUE(ok->isEnabled());
  // One name for each kind of refusal: empty, a leading separator, a drive, a parent step and a
  // step to the same folder.
  for (const char* bad : {"", "\\a", "C:a", "x\\..\\a", "x\\.\\a"}) {
    box->setText(QString::fromLatin1(bad));
    EXPECT_FALSE(ok->isEnabled()) << bad;
  }
  box->setText(QStringLiteral("x"));
  EXPECT_TRUE(ok->isEnabled());
  box->setText(QStringLiteral("x\\y.txt"));
  // The answer is set up first because showModal returns only after the dialog has been closed.
  qx::ui::onNextModalDialog([](QDialog* dialog) { dialog->findChild<QPushButton*>("cmdCancel")->click(); });
  qx::ui::showModal(&d);
  EXPECT_EQ(d.Result(), 2);
  // OK is tried after Cancel because it sets Result to 1, and the constructor is the one place
  // that sets 2.
  qx::ui::onNextModalDialog([](QDialog* dialog) { dialog->findChild<QPushButton*>("cmdOK")->click(); });
  qx::ui::showModal(&d);
  EXPECT_EQ(d.Result(), 1);
  EXPECT_EQ(d.FileName(), QStringLiteral("x\\y.txt"));
}

// ---- recent lists and export -------------------------------------------------------------------

TEST_F(StorageTest, RecentFileSequences) {
  const QString cs = plainStore({});
  QStringList p;
  for (const char* n : {"A", "B", "C", "D", "E", "F"}) p << file(QString::fromLatin1(n) + ".txt", n);
  const QString A = p[0], B = p[1], C = p[2], D = p[3], E = p[4], F = p[5];
  // Sets the stored list, opens a new window and runs the batches one after the other. The menu is
  // built again before each batch, so that batch starts from the list the previous one left.
  const auto run = [&](const QStringList& before, const QList<QStringList>& imports) {
    setRecent(QStringLiteral("MRU"), before);
    auto fm = open(cs);
    for (const QStringList& batch : imports) {
      fm->window()->BuildMRUMenu();
      fm->window()->ImportFiles(records(batch));
    }
    return recent(QStringLiteral("MRU"));
  };
  // A file already in the list moves to the front and the others keep their order: C B A D becomes
  // A C B D.
  EXPECT_EQ(run({C, B, A, D}, {{A}}), (QStringList{A, C, B, D}));
  // After A the list is A C B D. E is new, so it goes in front and the last entry, D, drops out.
  EXPECT_EQ(run({C, B, A, D}, {{A}, {E}}), (QStringList{E, A, C, B}));
  // The file is at the front already, so nothing changes.
  EXPECT_EQ(run({E, A, C, B}, {{E}}), (QStringList{E, A, C, B}));
  // Two files in one batch go in one at a time: E gives E C B A, then F gives F E C B.
  EXPECT_EQ(run({C, B, A, D}, {{E, F}}), (QStringList{F, E, C, B}));

  // Entries: the compacted caption, the full parameter, an empty entry hidden.
  const QString longPath = QStringLiteral("/") + QString(60, u'x') + QStringLiteral("/") + QString(60, u'y') +
                           QStringLiteral("/file.txt");
  // 1 + 60 + 1 + 60 + 9 = 131 characters, so the caption cannot hold the path in full.
  ASSERT_GT(longPath.size(), 124);
  setRecent(QStringLiteral("MRU"), {longPath, A, QString(), B});
  const QString empty = plainStore({});
  auto fm = open(empty);
  frmFileManager* w = fm->window();
  w->BuildMRUMenu();
  auto* first = w->control(kCmdRecentFile);
  // The parameter keeps the full path, as the shortened caption could not be used to find the
  // file.
  EXPECT_EQ(first->Parameter(), longPath);
  EXPECT_TRUE(first->Caption().startsWith(QStringLiteral("&1 ")));
  EXPECT_TRUE(first->Caption().contains(QStringLiteral("...")));
  // The three characters of "&1 " in front do not count towards the limit of 124.
  EXPECT_LE(first->Caption().size() - 3, 124);
  EXPECT_TRUE(first->Caption().endsWith(QStringLiteral("/file.txt")));
  EXPECT_EQ(w->control(kCmdRecentFile + 1)->Caption(), QStringLiteral("&2 ") + A);
  // An empty slot hides its own entry and does not move the later ones up: slot 3 keeps the id
  // kCmdRecentFile + 3.
  EXPECT_FALSE(w->control(kCmdRecentFile + 2)->Visible());
  EXPECT_TRUE(w->control(kCmdRecentFile + 3)->Visible());
  // A recent file that is gone: reported, nothing stored.
  setRecent(QStringLiteral("MRU"), {root + QStringLiteral("/gone.txt")});
  // The settings were changed behind the window, so the menu has to be built again before the
  // entry is used.
  w->BuildMRUMenu();
  fm->Show(false);
  w->dispatch(kCmdRecentFile);
  EXPECT_EQ(boxes(), QStringList{text(kTextFileGone)});
  EXPECT_TRUE(rows(empty, "SELECT Name FROM Files").isEmpty());
  // A recent file that exists is stored under its own name.
  setRecent(QStringLiteral("MRU"), {B});
  w->BuildMRUMenu();
  w->dispatch(kCmdRecentFile);
  EXPECT_EQ(rows(empty, "SELECT Name FROM Files"), QStringList{"B.txt"});
  EXPECT_EQ(listed(w), QStringList{"B.txt"});
  w->Unload();
}

TEST_F(StorageTest, ExportOverwritesAndMovesTheFolderToTheFront) {
  // images\a.png and a.png both export as a.png, x\.. gives no file name, and o'k.txt tries an
  // apostrophe in the lookup.
  const QString cs = plainStore({{QStringLiteral("images\\a.png"), "first"},
                                 {QStringLiteral("a.png"), "second"},
                                 {QStringLiteral("x\\.."), "bad"},
                                 {QStringLiteral("o'k.txt"), "quote"}});
  const QString out = root + QStringLiteral("/out"), other = root + QStringLiteral("/other");
  QDir().mkpath(out);
  QDir().mkpath(other);
  // /f0 and /f1 are not created and serve as folders that are gone, while other exists.
  setRecent(QStringLiteral("MRUFolder"), {QStringLiteral("/f0"), QStringLiteral("/f1"), other});
  auto fm = open(cs);
  frmFileManager* w = fm->window();
  fm->Show(false);
  // Nothing selected.
  selectRows(w, {});
  w->ExportSelectedFiles(out);
  EXPECT_EQ(boxes(), QStringList{text(kTextNoExportSelection)});
  // a.png (row 1) then images\a.png (row 2): the later row's file wins.
  EXPECT_EQ(listed(w), (QStringList{"a.png", "images\\a.png", "o'k.txt", "x\\.."}));
  selectRows(w, {1, 2, 3});
  // Row 1 writes "second" to a.png and row 2 then writes "first" over it. The empty box list below
  // shows that a file written earlier in the same export is replaced without a question.
  w->ExportSelectedFiles(out);
  QFile f(out + QStringLiteral("/a.png"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("first"));
  QFile q(out + QStringLiteral("/o'k.txt"));
  ASSERT_TRUE(q.open(QIODevice::ReadOnly));
  EXPECT_EQ(q.readAll(), QByteArray("quote"));
  // The new folder goes in front and the three others move down one slot, which fills the four.
  EXPECT_EQ(recent(QStringLiteral("MRUFolder")), (QStringList{out, "/f0", "/f1", other}));
  EXPECT_TRUE(boxes().isEmpty());
  // A name that gives no file name is refused and reported; nothing leaves the folder.
  w->BuildMRUFolderMenu();
  selectRows(w, {4});
  w->ExportSelectedFiles(out);
  // The message is a heading followed by the names, each on a line of its own and ended by a line
  // break.
  EXPECT_EQ(boxes(), QStringList{text(kTextNoLocalName) + "\r\nx\\..\r\n"});
  EXPECT_FALSE(QFile::exists(root + QStringLiteral("/bad")));
  // The recent folder entries: an existing one moves to the front, a gone one is reported.
  w->BuildMRUFolderMenu();
  selectRows(w, {3});
  w->dispatch(kCmdRecentFolder + 3);  // other
  EXPECT_TRUE(QFile::exists(other + QStringLiteral("/o'k.txt")));
  EXPECT_EQ(recent(QStringLiteral("MRUFolder")), (QStringList{other, out, "/f0", "/f1"}));
  // The menu must follow the changed list: slot 2 held /f1 before the move and holds /f0 after it.
  w->BuildMRUFolderMenu();
  w->dispatch(kCmdRecentFolder + 2);  // /f0
  EXPECT_EQ(boxes(), QStringList{text(kTextFolderGone)});
  w->Unload();
}

// A user's changed file in the export folder is replaced only when the user says so (an equal
// one is not asked about), Cancel stops the export there, and a file that cannot be written
// does not stop the others: the failures are listed once at the end.
TEST_F(StorageTest, ExportAsksBeforeReplacingAChangedFileAndGoesOnPastFailures) {
  const QString cs = plainStore({{QStringLiteral("a.txt"), "stored a"},
                                 {QStringLiteral("b.txt"), "stored b"},
                                 {QStringLiteral("c.txt"), "stored c"},
                                 {QStringLiteral("d.txt"), "stored d"}});
  const QString out = root + QStringLiteral("/out");
  QDir().mkpath(out + QStringLiteral("/c.txt"));  // a folder where c.txt would go: not writable
  // Puts a file into the export folder as the user would have left it, replacing what the previous
  // case wrote.
  const auto put = [&](const QString& name, const QByteArray& bytes) {
    QFile f(out + u'/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  // A missing file reads as empty, which no expected content below equals, so it shows up as a
  // difference.
  const auto read = [&](const QString& name) {
    QFile f(out + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // The texts are built from the same templates the window uses, with the full target path in
  // place of {0}, so the test does not depend on the language.
  const QString ask = text(kTextReplaceAsk).replace("{0}", out + "/a.txt").replace("{1}", "\r\n");
  const QString failures = text(kTextNotExported) + "\r\n" + text(kTextCannotWrite).replace("{0}", out + "/c.txt") + "\r\n";
  auto fm = open(cs);
  frmFileManager* w = fm->window();
  fm->Show(false);
  boxes();
  struct Case {
    const char* what;
    int answer;
    QByteArray a, d;  // what a.txt and d.txt hold afterwards
    QStringList boxes;
  };
  // The files are handled in row order, a to d. With No or Yes the run goes on past c.txt, which
  // fails, to d.txt. With Cancel it ends at a.txt, so c.txt is not tried and no list of failures
  // follows.
  const Case cases[] = {
      {"No keeps the changed file and goes on", qx::win::vbNo, "changed by the user", "stored d", {ask, failures}},
      {"Yes replaces it", qx::win::vbYes, "stored a", "stored d", {ask, failures}},
      {"Cancel stops the export", qx::win::vbCancel, "changed by the user", "changed d", {ask}},
  };
  for (const Case& c : cases) {
    put(QStringLiteral("a.txt"), "changed by the user");
    put(QStringLiteral("b.txt"), "stored b");  // equal: no question
    // For Cancel d.txt holds other content, so it would be visible if the export went on. In the
    // other cases it is removed, so it is written without a question.
    if (c.answer == qx::win::vbCancel) put(QStringLiteral("d.txt"), "changed d");
    else QFile::remove(out + QStringLiteral("/d.txt"));
    selectRows(w, {1, 2, 3, 4});
    // One answer is enough: b.txt is equal, c.txt fails without a question and d.txt raises none
    // in the cases that reach it.
    qx::win::MessageBoxService::queueAnswer(c.answer);
    w->ExportSelectedFiles(out);
    EXPECT_EQ(boxes(), c.boxes) << c.what;
    EXPECT_EQ(read(QStringLiteral("a.txt")), c.a) << c.what;
    EXPECT_EQ(read(QStringLiteral("b.txt")), QByteArray("stored b")) << c.what;
    EXPECT_EQ(read(QStringLiteral("d.txt")), c.d) << c.what;
  }
  w->Unload();
}

// Delete on screen asks first; No deletes nothing. Hidden, the caller has decided (no question).
TEST_F(StorageTest, DeleteOnScreenAsksFirst) {
  const QString cs = plainStore({{QStringLiteral("a.txt"), "A"}, {QStringLiteral("b.txt"), "B"}});
  auto fm = open(cs);
  frmFileManager* w = fm->window();
  fm->Show(false);
  boxes();
  // {0} is the number of selected rows, not the name.
  const QString ask = text(kTextDeleteAsk).replace("{0}", "1");
  selectName(w, QStringLiteral("a.txt"));
  qx::win::MessageBoxService::queueAnswer(qx::win::vbNo);
  w->dispatch(kCmdDelete);
  EXPECT_EQ(boxes(), QStringList{ask});
  EXPECT_EQ(listed(w), (QStringList{"a.txt", "b.txt"}));
  // Counts in the store itself, since the grid alone could not show that the rows are still there.
  EXPECT_EQ(rows(cs, QStringLiteral("SELECT COUNT(*) FROM Files")), QStringList{"2"});
  // Selects again, so the second run does not depend on what the refused one left selected.
  selectName(w, QStringLiteral("a.txt"));
  qx::win::MessageBoxService::queueAnswer(qx::win::vbYes);
  w->dispatch(kCmdDelete);
  EXPECT_EQ(boxes(), QStringList{ask});
  EXPECT_EQ(listed(w), QStringList{"b.txt"});
  EXPECT_EQ(rows(cs, QStringLiteral("SELECT Name FROM Files")), QStringList{"b.txt"});
  w->Unload();
}

// ---- encryption -------------------------------------------------------------------------------

namespace {

// An encryptor whose answers the test sets: refuse (2nd member), result of the 1st member.
class FakeEncryptor : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QVariant Connection READ connection WRITE setConnection)

 public:
  // The object is made by the class registry and the test holds no reference to it, so the answers
  // and the record of calls are static.
  static inline bool refuse = false;
  static inline qint32 result = 1;
  static inline QStringList calls;
  QVariant connection() const { return {}; }
  void setConnection(const QVariant&) {}
  // 1 in the last argument means that the file cannot be encrypted and 0 that it can. The log
  // keeps just the first two letters of the name, because the rest of a work file's name is not
  // known beforehand; "qx" is enough to recognise it.
  Q_INVOKABLE void CannotEncrypt(const QString& s, const QString&, const QString&, QString&, qint32& r) {
    calls << "check " + QFileInfo(s).fileName().left(2);
    r = refuse ? 1 : 0;
  }
  // Writes its output even when the result is set to 0, so a caller that went by the output file
  // instead of the result would be noticed. The message text must not show up in a box either.
  Q_INVOKABLE void EncryptFile(const QString& s, const QString& d, const QString&, QString& m, qint32& r) {
    calls << QStringLiteral("encrypt");
    QFile in(s), out(d);
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) out.write("ENC:" + in.readAll());
    m = QStringLiteral("ignored");
    r = result;
  }
};

}  // namespace

TEST_F(StorageTest, EncryptionWithAFakeEncryptor) {
  const QString clsid = QString::fromLatin1(qx::engine::kFileEncryptorClassId);
  // Registered under the class id of the real encryptor, so code that creates the encryptor by
  // that id gets this one instead.
  qx::com::registerClass(QStringLiteral("Test.FakeEncryptor"), [] { return qx::com::Ptr<qx::com::Object>(new FakeEncryptor); },
                         QUuid(clsid));
  // The stand-in comes back however the test ends.
  struct Restore {
    QString clsid;
    ~Restore() {
      // The fake has to leave the class id first; the real class is then registered under it again
      // for the tests that follow.
      qx::com::unregisterClass(QStringLiteral("Test.FakeEncryptor"));
      qx::com::registerClass(QStringLiteral("QXCrypto.FileEncryptor"),
                             [] { return qx::com::Ptr<qx::com::Object>(new qx::engine::FileEncryptor); }, QUuid(clsid));
    }
  } restore{clsid};
  // notes.TXT counts as a text file in spite of its upper case, while readme.md does not. Both are
  // selected in each run.
  const QString cs = plainStore({{QStringLiteral("notes.TXT"), "secret"}, {QStringLiteral("readme.md"), "md"}});
  // Taken before the first run; the same list has to come back after the runs and after the
  // failure at the end.
  const QStringList before = workFiles();
  const auto run = [&](bool refuse, qint32 result, int answer) {
    FakeEncryptor::refuse = refuse;
    FakeEncryptor::result = result;
    FakeEncryptor::calls.clear();
    qx::win::MessageBoxService::reset();
    // The question appears inside dispatch, so its answer has to wait in the queue before the
    // command runs.
    qx::win::MessageBoxService::queueAnswer(answer);
    auto fm = open(cs);
    fm->Show(false);
    selectRows(fm->window(), {1, 2});
    fm->window()->dispatch(kCmdEncrypt);
    // Taken before Unload, so the result holds the boxes of the command alone.
    const QStringList shown = boxes();
    fm->window()->Unload();
    return shown;
  };
  // The question counts both selected files, including the one that turns out not to be a text
  // file.
  const QString ask = text(kTextEncryptAsk).replace("{0}", "2");
  const QString notText = text(kTextNotTextFile).replace("{0}", "readme.md") + "\r\n";
  // Answering No: nothing happens.
  EXPECT_EQ(run(false, 1, qx::win::vbNo), QStringList{ask});
  EXPECT_TRUE(FakeEncryptor::calls.isEmpty());
  EXPECT_EQ(rows(cs, "SELECT Data FROM Files WHERE Name = 'notes.TXT'"), QStringList{"secret"});
  // Refused: 41160, the 1st member is not called, nothing stored.
  EXPECT_EQ(run(true, 1, qx::win::vbYes),
            (QStringList{ask, text(kTextCannotEncrypt).replace("{0}", "notes.TXT") + "\r\n" + notText +
                                  text(kTextEncrypted).replace("{0}", "0")}));
  // One check for two selected files: readme.md is turned away by its extension before the
  // encryptor is asked.
  EXPECT_EQ(FakeEncryptor::calls, QStringList{"check qx"});
  EXPECT_EQ(rows(cs, "SELECT Data FROM Files WHERE Name = 'notes.TXT'"), QStringList{"secret"});
  // Result 0: nothing stored, nothing reported for the file.
  EXPECT_EQ(run(false, 0, qx::win::vbYes), (QStringList{ask, notText + text(kTextEncrypted).replace("{0}", "0")}));
  EXPECT_EQ(rows(cs, "SELECT Data FROM Files WHERE Name = 'notes.TXT'"), QStringList{"secret"});
  // Success: stored back under the same name, counted.
  EXPECT_EQ(run(false, 1, qx::win::vbYes), (QStringList{ask, notText + text(kTextEncrypted).replace("{0}", "1")}));
  // run clears the record at its start, so these are the calls of the last run alone.
  EXPECT_EQ(FakeEncryptor::calls, (QStringList{"check qx", "encrypt"}));
  // plainStore sets no Version, so the first time the row is written back gives version 1.
  EXPECT_EQ(rows(cs, "SELECT Data, Version FROM Files WHERE Name = 'notes.TXT'"), QStringList{"ENC:secret|1"});
  // The work files are put into the temporary folder, and that folder enters the recent folders
  // like any export target.
  EXPECT_EQ(recent(QStringLiteral("MRUFolder")).first(), temporaryFolder());
  // No work file is left behind, whatever the run did.
  EXPECT_EQ(workFiles(), before);
  // A failing fetch (the row went away under the list) ends the run; its work files go too.
  FakeEncryptor::refuse = false;
  auto fm = open(cs);
  fm->Show(false);
  selectName(fm->window(), QStringLiteral("notes.TXT"));
  // The row is deleted after it was selected, so the grid still lists a file that the store no
  // longer has.
  auto c = qx::ado::Connection::open(cs);
  c->execute(QStringLiteral("DELETE FROM Files WHERE Name = 'notes.TXT'"));
  c->Close();
  qx::win::MessageBoxService::queueAnswer(qx::win::vbYes);
  fm->window()->dispatch(kCmdEncrypt);
  // The question and one report of the failure.
  EXPECT_EQ(boxes().size(), 2);
  EXPECT_EQ(workFiles(), before);
  fm->window()->Unload();
}

TEST_F(StorageTest, EncryptionWithTheRepositoryKey) {
  // 10 bytes repeated 20000 times are 200000 bytes.
  const QByteArray plain = QByteArray("line one\r\n").repeated(20000);  // several chunks
  const QString ency = encyclopedia(Engine::File, {{QStringLiteral("notes.txt"), plain}});
  auto fm = open(ency, master);
  fm->Show(false);
  selectName(fm->window(), QStringLiteral("notes.txt"));
  qx::win::MessageBoxService::queueAnswer(qx::win::vbYes);
  fm->window()->dispatch(kCmdEncrypt);
  EXPECT_TRUE(boxes().size() == 1);  // the question; the summary goes to the status line
  // With nothing to report, the count does not open a box. In the test above it did, because
  // readme.md was reported with it.
  EXPECT_EQ(fm->window()->statusText(), text(kTextEncrypted).replace("{0}", "1"));
  auto c = qx::ado::Connection::open(ency);
  const auto rs = c->execute(QStringLiteral("SELECT Data FROM Files WHERE Name = 'notes.txt' AND WID = ?"), {master});
  const QByteArray stored = rs->value(0).toByteArray();
  rs->Close();
  EXPECT_TRUE(qx::engine::FileEncryptor::isEncrypted(stored));
  // The marker alone would not show that the content changed, so the plain words are looked for as
  // well.
  EXPECT_FALSE(stored.contains("line one"));
  const QString enc = root + QStringLiteral("/enc.bin"), dec = root + QStringLiteral("/dec.txt");
  QFile e(enc);
  ASSERT_TRUE(e.open(QIODevice::WriteOnly));
  e.write(stored);
  e.close();
  // Each call uses a new encryptor on the connection c. dec.txt still holds the plain text of the
  // first success, so the empty content expected from the failures also shows that a failed run
  // does not leave old output there.
  const auto decrypt = [&](const QString& source) {
    qx::engine::FileEncryptor d;
    d.setConnection(qx::com::toVariant(c));
    QString message;
    qint32 result = 0;
    d.DecryptFile(source, dec, QString(), message, result);
    QFile f(dec);
    f.open(QIODevice::ReadOnly);
    return std::make_pair(result, f.readAll());
  };
  EXPECT_EQ(decrypt(enc), std::make_pair(1, plain));
  // A damaged file and a file cut short fail cleanly.
  for (const QByteArray& broken : {QByteArray(stored).replace(100, 1, "\x01"), stored.left(stored.size() - 5)}) {
    // The first variant has its byte at index 100 overwritten and keeps its length; the second
    // lacks its last five bytes. WriteOnly empties the file first, so nothing of a longer content
    // stays behind.
    QFile b(enc);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(broken);
    b.close();
    EXPECT_EQ(decrypt(enc), std::make_pair(0, QByteArray()));
  }
  // Encrypting again is refused (41160): the file is encrypted already.
  selectName(fm->window(), QStringLiteral("notes.txt"));
  qx::win::MessageBoxService::queueAnswer(qx::win::vbYes);
  fm->window()->dispatch(kCmdEncrypt);
  // value(1) is the second box, after the question. If there were none it would give an empty
  // string and the comparison would fail without a crash.
  EXPECT_EQ(boxes().value(1), text(kTextCannotEncrypt).replace("{0}", "notes.txt") + "\r\n" +
                                  text(kTextEncrypted).replace("{0}", "0"));
  // Another repository's key cannot open it.
  QFile g(enc);
  // The loop left the shortened file in place. The intact one has to be written again, or the
  // failure below would say nothing about the key.
  ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  g.write(stored);
  g.close();
  // The new value is again base64 text, made from 32 bytes, so it is the key itself that does not
  // fit the file.
  c->execute(QStringLiteral("UPDATE QXProperties SET Value = ? WHERE Name = 'FileEncryptionKey'"),
             {QString::fromLatin1(QByteArray(32, 'k').toBase64())});
  EXPECT_EQ(decrypt(enc), std::make_pair(0, QByteArray()));
  c->Close();
  fm->window()->Unload();
  // A store that cannot keep a key refuses with 41160 and stores nothing.
  const QString plainCs = plainStore({{QStringLiteral("a.txt"), "a"}});
  auto other = open(plainCs);
  other->Show(false);
  selectName(other->window(), QStringLiteral("a.txt"));
  qx::win::MessageBoxService::queueAnswer(qx::win::vbYes);
  other->window()->dispatch(kCmdEncrypt);
  EXPECT_EQ(boxes().value(1), text(kTextCannotEncrypt).replace("{0}", "a.txt") + "\r\n" +
                                  text(kTextEncrypted).replace("{0}", "0"));
  EXPECT_EQ(rows(plainCs, "SELECT Data FROM Files"), QStringList{"a"});
  other->window()->Unload();
}

// ---- as a user --------------------------------------------------------------------------------

TEST_F(StorageTest, UserImportsTwoFilesAndExportsThem) {
  const QString ency = encyclopedia(Engine::File, {});
  const QString one = file(QStringLiteral("one.txt"), "first file\n"), two = file(QStringLiteral("two.png"), png());
  auto fm = open(ency, master);
  frmFileManager* w = fm->window();
  fm->Show(false);
  // The Import button: the open dialog, answered with two files.
  // The dialog starts in the folder of the setting; the user types the two names.
  qx::win::SaveSetting(kApp, QStringLiteral("Folders"), QStringLiteral("File Manager"), root + QStringLiteral("/src"));
  // Set up before the button is used, because Execute does not come back until the dialog has been
  // closed.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    // The lookups below need Qt's own dialog with its widget names; a failed cast ends this
    // function but not the test.
    auto* fd = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(fd, nullptr);
    // Several names in one field have to be quoted and separated by a space.
    fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"one.txt\" \"two.png\""));
    fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
    // If the names were not accepted the dialog would stay open and the test would wait for ever,
    // so the failure is noted and the dialog closed.
    if (fd->isVisible()) {
      ADD_FAILURE() << "the open dialog did not take the names";
      fd->reject();
    }
  });
  w->control(kCmdImport)->Execute();
  EXPECT_TRUE(boxes().isEmpty());
  // An assertion, since the rows 1 and 2 are selected further down and have to be these two files.
  ASSERT_EQ(listed(w), (QStringList{"one.txt", "two.png"})) << w->statusText().toStdString();
  // The Export button: the folder browser, answered with a new folder.
  const QString out = root + QStringLiteral("/exported");
  QDir().mkpath(out);
  selectRows(w, {1, 2});
  qx::ui::onNextModalDialog([&](QDialog* d) {
    // The folder picker: the folder clicked in its tree, then OK.
    auto* tree = d->findChild<QTreeView*>(QStringLiteral("tvwFolders"));
    ASSERT_NE(tree, nullptr);
    // The folder was created before the dialog opened, so the model can give an index for its
    // path.
    tree->setCurrentIndex(qobject_cast<QFileSystemModel*>(tree->model())->index(out));
    d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
  });
  w->control(kCmdExport)->Execute();
  for (const QString& source : {one, two}) {
    QFile a(source), b(out + u'/' + QFileInfo(source).fileName());
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly)) << b.fileName().toStdString();
    // Compares the bytes of the source and the exported file, so a change on the way in or out is
    // noticed, also in the binary picture.
    EXPECT_EQ(a.readAll(), b.readAll());
  }
  EXPECT_TRUE(boxes().isEmpty());

  // The bar with the extension list open.
  auto* host = w->findChild<QMainWindow*>(QStringLiteral("CommandBars1"));
  // The menu is found by the text of its action. The button has to be looked up separately, as the
  // widget that the bar made for the action with that menu.
  QMenu* menu = nullptr;
  for (QToolBar* bar : host->findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->text() == QStringLiteral("E&xts")) menu = a->menu();
  ASSERT_NE(menu, nullptr);
  QWidget* button = nullptr;
  for (QToolBar* bar : host->findChildren<QToolBar*>())
    for (QAction* a : bar->actions())
      if (a->menu() == menu) button = bar->widgetForAction(a);
  ASSERT_NE(button, nullptr);
  // popup returns at once, unlike exec, so the test can go on while the menu is open.
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
  QTest::qWait(50);
  EXPECT_TRUE(w->extensionList()->isVisible());
  EXPECT_TRUE(w->extensionTimer()->isActive());
  // The menu is a window of its own and is missing from the picture of w, so it is grabbed
  // separately and painted in at its place relative to w.
  QPixmap shot = w->grab();
  QPainter painter(&shot);
  painter.drawPixmap(w->mapFromGlobal(menu->pos()), menu->grab());
  // The painter has to let go of the picture before it is saved.
  painter.end();
  // Kept in the test's folder, or in QX_SCREENSHOT_DIR when it is set.
  QString folder = qEnvironmentVariable("QX_SCREENSHOT_DIR");
  if (folder.isEmpty()) folder = qx::test::testRoot();
  EXPECT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("extension-list.png"))));
  // The list lives in the menu, so closing the menu has to hide it as well.
  menu->hide();
  EXPECT_FALSE(w->extensionList()->isVisible());
  w->Unload();
}

#include "test_filemanager_storage.moc"
