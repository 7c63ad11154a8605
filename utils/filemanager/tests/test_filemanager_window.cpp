// The file manager's window: the list and its filters, the current row and the preview,
// opening stored files, the selection result, the class's members and flags, the workspace
// change, and stored names that must not leave the temporary folder.
#include "utils/filemanager/tests/FileManagerTestSupport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/com/Variant.h"
#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/ui/grid/Grid.h"
#include "utils/filemanager/FileManagerTexts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>

using namespace qx::utils;
using namespace qx::utils::test;

namespace {

QList<StoredFile> filterFixture() {
  return {{QStringLiteral("a.PNG"), FileManagerTest::png()}, {QStringLiteral("b.png"), FileManagerTest::png()},
          {QStringLiteral("c.txt"), "c"},                     {QStringLiteral("xABCy.txt"), "x"},
          {QStringLiteral("D1234567.emf"), "e"},              {QStringLiteral("P0000001.png"), "p"},
          {QStringLiteral("D123456.emf"), "e"},               {QStringLiteral("d1234567.emf"), "e"}};
}

TEST_F(FileManagerTest, ExtensionAndNameFilters) {
  const QString cs = plainStore(filterFixture());
  auto fm = open(cs);
  frmFileManager* w = fm->window();
  // The order is by character code: capitals come before small letters, and D123456.emf precedes
  // D1234567.emf because the dot sorts before the digit 7.
  const QStringList everything{QStringLiteral("D123456.emf"),  QStringLiteral("D1234567.emf"),
                               QStringLiteral("P0000001.png"), QStringLiteral("a.PNG"),
                               QStringLiteral("b.png"),        QStringLiteral("c.txt"),
                               QStringLiteral("d1234567.emf"), QStringLiteral("xABCy.txt")};
  EXPECT_EQ(listed(w), everything);
  // The extension list folds case, so a.PNG and b.png share one entry. Its order fixes the item
  // numbers used below: 0 is EMF, 1 PNG and 2 TXT.
  EXPECT_EQ(extensions(w), (QStringList{QStringLiteral("EMF"), QStringLiteral("PNG"), QStringLiteral("TXT")}));
  // With true the helper returns the checked extensions only; at the start that is all of them.
  EXPECT_EQ(extensions(w, true), extensions(w));
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblListDesc"))->text(), text(kTextFileCount).replace("{0}", "8"));
  EXPECT_EQ(w->grid()->TextMatrix(0, 0), text(kTextHeaderName));
  EXPECT_EQ(w->grid()->TextMatrix(4, 1), QStringLiteral("png"));  // a.PNG: the type in lower case

  // Unchecking PNG hides every png file (refilled at once).
  w->extensionList()->item(1)->setCheckState(Qt::Unchecked);
  // Three of the eight files go, P0000001.png, a.PNG and b.png, whatever the case of their
  // extension.
  EXPECT_EQ(listed(w), (QStringList{QStringLiteral("D123456.emf"), QStringLiteral("D1234567.emf"), QStringLiteral("c.txt"),
                                    QStringLiteral("d1234567.emf"), QStringLiteral("xABCy.txt")}));
  // Everything unchecked: the list is rebuilt with every extension checked.
  w->extensionList()->item(0)->setCheckState(Qt::Unchecked);
  // PNG is still unchecked from before and EMF went on the previous line, so this takes away the
  // last check and sets off the rebuild.
  w->extensionList()->item(2)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(listed(w), everything);
  EXPECT_EQ(extensions(w, true).size(), 3);

  // The name filter applies only with its toggle.
  w->setNameFilter(QStringLiteral("abc"));
  w->dispatch(kCmdRefresh);
  EXPECT_EQ(listed(w), everything);
  w->dispatch(kCmdFilterToggle);
  // The filter matches anywhere in the name and ignores case: abc is found inside xABCy.txt.
  EXPECT_EQ(listed(w), QStringList{QStringLiteral("xABCy.txt")});
  w->dispatch(kCmdFilterToggle);
  EXPECT_EQ(listed(w).size(), 8);

  // Pictures only.
  fm->SetForImagesOnly(true);
  // EMF counts as a picture type beside PNG, so only TXT drops out.
  EXPECT_EQ(extensions(w, true), (QStringList{QStringLiteral("EMF"), QStringLiteral("PNG")}));
  EXPECT_FALSE(listed(w).contains(QStringLiteral("c.txt")));
}

TEST_F(FileManagerTest, SelectionModesLeaveOutHiddenInternalFiles) {
  const QString cs = plainStore(filterFixture());
  // The eight fixture names less D1234567.emf and P0000001.png.
  const QStringList shown{QStringLiteral("D123456.emf"), QStringLiteral("a.PNG"), QStringLiteral("b.png"),
                          QStringLiteral("c.txt"), QStringLiteral("d1234567.emf"), QStringLiteral("xABCy.txt")};
  {
    // The third argument opens the window in selection mode, which sets a flag outside the object;
    // unloading the window clears it again.
    auto fm = open(cs, 0, true);
    EXPECT_EQ(listed(fm->window()), shown);
    EXPECT_TRUE(fileManagerNewMode());
    fm->window()->Unload();
    EXPECT_FALSE(fileManagerNewMode());
  }
  auto setter = qx::com::makePtr<QXFileManager>();
  setter->setFromBrowseInternal(true);
  setter.reset();
  auto fm = open(cs);  // another object of the thread sees the flag
  EXPECT_TRUE(fm->FromBrowseInternal());
  EXPECT_EQ(listed(fm->window()), shown);
  // The flag belongs to the thread and not to this object, so leaving it on would hide files in
  // the tests that run later.
  fm->setFromBrowseInternal(false);
}

TEST_F(FileManagerTest, RowsWithoutANameAreDeletedWithAMessageEach) {
  // Two of the three rows have a NULL name, one before and one after the named row, so the cleanup
  // has to continue past a good row.
  const QString cs = plainStore({{qx::com::null(), "1"}, {QStringLiteral("b.txt"), "b"}, {qx::com::null(), "2"}});
  auto fm = qx::com::makePtr<QXFileManager>();
  QStringList statuses;
  QObject context;
  qx::com::connectEvent(fm.get(), &QXFileManager::Status, &context, [&](const QString& t) { statuses << t; });
  QVariant none;
  fm->Init(QStringLiteral("Modelhall"), none, cs, 0);
  // Hidden: one report each, as events.
  statuses.removeAll(QString());  // the current row's report
  EXPECT_EQ(statuses, (QStringList{text(kTextNamelessRow), text(kTextNamelessRow)}));
  EXPECT_EQ(listed(fm->window()), QStringList{QStringLiteral("b.txt")});
  auto c = qx::ado::Connection::open(cs);
  // The nameless rows are gone from the table, not merely left out of the list.
  EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM Files"))->value(0).toInt(), 1);
  // On screen: a message box each.
  c->execute(QStringLiteral("INSERT INTO Files (Name, Type) VALUES (NULL, 'x')"));
  fm->Show(false);
  fm->window()->dispatch(kCmdRefresh);
  EXPECT_EQ(boxes(), QStringList{text(kTextNamelessRow)});
  EXPECT_EQ(listed(fm->window()), QStringList{QStringLiteral("b.txt")});
  EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM Files"))->value(0).toInt(), 1);
  fm->window()->Unload();
}

TEST_F(FileManagerTest, CurrentRowPreviewAndOK) {
  const QString cs = plainStore({{QStringLiteral("image.svg1"), svg()},
                                 {QStringLiteral("image.svgz"), svg()},
                                 {QStringLiteral("pic.gif"), gif()},
                                 {QStringLiteral("pic.png"), png(30, 20)},
                                 {QStringLiteral("bad.png"), "not a picture"},
                                 {QStringLiteral("pic.emf2"), "x"},
                                 {QStringLiteral("doc.txt"), "t"}});
  auto fm = open(cs, 0, true);
  frmFileManager* w = fm->window();
  // The window has to be on screen because isVisible, used for the label below, is false for a
  // child of a hidden window.
  fm->Show(false);
  auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdOK"));
  auto* notPicture = w->findChild<QLabel*>(QStringLiteral("lblNotPicture"));
  auto* preview = w->findChild<QLabel*>(QStringLiteral("imgPreview"));
  struct Case {
    const char* name;
    bool picture;  // shown in the preview
    bool okEnabled;
    bool notShownStatus;
  };
  // OK follows the file's type and not the success of the preview: bad.png cannot be decoded yet
  // may be chosen, while pic.gif is previewed but may not. The not-shown status appears only for a
  // type that should have had a picture, so doc.txt and image.svgz stay without it.
  const Case cases[] = {{"image.svg1", true, true, false}, {"image.svgz", false, false, false},
                        {"pic.gif", true, false, false},   {"pic.png", true, true, false},
                        {"bad.png", false, true, true},    {"pic.emf2", false, true, true},
                        {"doc.txt", false, false, false}};
  for (const Case& c : cases) {
    const QString name = QString::fromLatin1(c.name);
    selectName(w, name);
    w->ShowSelectedFile();
    EXPECT_EQ(!preview->pixmap().isNull(), c.picture) << c.name;
    EXPECT_EQ(notPicture->isVisible(), !c.picture) << c.name;
    EXPECT_EQ(ok->isEnabled(), c.okEnabled) << c.name;
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("txtFileName"))->text(), name);
    // Compares two truth values, so the test also fails when the status turns up for a file that
    // should not have it.
    EXPECT_EQ(w->statusText() == text(kTextNotShown).replace("{0}", name), c.notShownStatus) << c.name;
  }
  selectName(w, QStringLiteral("pic.png"));
  w->ShowSelectedFile();
  screenshot(w, QStringLiteral("filemanager-selection"));
  // OK: every selected name followed by a carriage return, in grid order.
  selectRows(w, {4, 2});
  // A disabled button ignores click(), so it is enabled by hand to reach the handler whatever the
  // multiple selection did to it.
  ok->setEnabled(true);
  ok->click();
  // Grid rows start at 1 and the listed names at 0, so rows 2 and 4 are entries 1 and 3. They were
  // selected as 4, 2, which shows that the order of selection does not count.
  EXPECT_EQ(fm->SelectedFileName(), listed(w)[1] + u'\r' + listed(w)[3] + u'\r');
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(FileManagerTest, OpeningCopiesIntoTheTemporaryFolderOnly) {
  installHandler(true);
  // Both slashes count as separators and only the last part of a name is kept: the first gives
  // x.txt and the second b.txt. The third leaves "..", which cannot name a file and must be
  // refused.
  const QString cs = plainStore({{QStringLiteral("..\\..\\x.txt"), "x"},
                                 {QStringLiteral("a/../../b.txt"), "b"},
                                 {QStringLiteral("images\\.."), "dots"},
                                 {QStringLiteral("notes.txt"), "n"}});
  auto fm = open(cs);
  frmFileManager* w = fm->window();
  fm->Show(false);
  const QString temp = temporaryFolder();
  selectRows(w, {1, 2, 3, 4});
  w->dispatch(kCmdOpen);
  QStringList expected{temp + QStringLiteral("x.txt"), temp + QStringLiteral("b.txt"), temp + QStringLiteral("notes.txt")};
  QStringList got = opened(3);
  // Both lists are sorted because the order in which the files reach the handler is not part of
  // the check.
  got.sort();
  expected.sort();
  EXPECT_EQ(got, expected);
  // The refused name is reported; nothing lies outside the temporary folder.
  const QStringList shown = boxes();
  // One refused name gives one message and does not keep the other three files from opening.
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith(text(kTextNoLocalName)));
  EXPECT_TRUE(shown[0].contains(QStringLiteral("images\\..")));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(temp + QStringLiteral("../x.txt")).absoluteFilePath()));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(temp + QStringLiteral("../../b.txt")).absoluteFilePath()));
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/x.txt")));
  QFile copy(temp + QStringLiteral("b.txt"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), QByteArray("b"));
  EXPECT_TRUE(w->isVisible());
  w->Unload();
}

TEST_F(FileManagerTest, OpeningWithoutAHandlerListsTheFiles) {
  installHandler(false);
  const QString cs = plainStore({{QStringLiteral("a.txt"), "a"}, {QStringLiteral("b.txt"), "b"}});
  auto fm = open(cs);
  fm->Show(false);
  frmFileManager* w = fm->window();
  w->dispatch(kCmdOpen);  // nothing selected
  EXPECT_EQ(boxes(), QStringList{text(kTextNoOpenSelection)});
  selectRows(w, {1, 2});
  w->dispatch(kCmdOpen);
  // The files that could not be opened are gathered into one message, each name on its own line,
  // instead of a box per file. Reading boxes() also empties it, so the earlier message is not here
  // again.
  EXPECT_EQ(boxes(), QStringList{text(kTextNoProgram) + QStringLiteral("\r\na.txt\r\nb.txt\r\n")});
  w->Unload();
}

TEST_F(FileManagerTest, ClassMembersBeforeInitAndFlags) {
  auto fm = qx::com::makePtr<QXFileManager>();
  // Calls through this reference find the member by name at run time, as a late-bound caller
  // would.
  const qx::com::ObjectRef ref(fm.get());
  EXPECT_NO_THROW(qx::com::call(ref, "SetForImagesOnly", {true}));
  try {
    qx::com::call(ref, "Show", {true});
    // Without this line a call that wrongly succeeds would leave the test passing, since the check
    // sits in the catch block.
    ADD_FAILURE() << "Show before Init";
  } catch (const qx::com::ComError& e) {
    // Error 91 is Visual Basic's "Object variable or With block variable not set", here for the
    // window that Init has not made yet.
    EXPECT_EQ(e.number(), 91);
  }
  // The argument goes by reference, so it needs a named variant that lives through the call.
  QVariant empty = qx::com::toVariant(qx::com::makePtr<qx::com::Collection>());
  try {
    qx::com::call(ref, "ImportFiles", {qx::com::byRef(empty)});
    ADD_FAILURE() << "ImportFiles before Init";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), 91);
  }
  // The window's raising members are not reachable by name.
  EXPECT_THROW(qx::com::call(ref, "RaiseStatus", {QStringLiteral("x")}), qx::com::ComError);
  // Flags: one value per thread, shared by every object.
  auto other = qx::com::makePtr<QXFileManager>();
  qx::com::put(ref, "FromBrowseInternal", true);
  EXPECT_TRUE(qx::com::get(qx::com::ObjectRef(other.get()), "FromBrowseInternal").toBool());
  other->setFromBrowseInternal(false);
  EXPECT_FALSE(fm->FromBrowseInternal());
  // Init_New leaves selection mode on for a plain Init until a window unloads.
  const QString cs = plainStore({{QStringLiteral("a.txt"), "a"}});
  auto first = open(cs, 0, true);
  auto second = open(cs);
  // These windows are not on screen, so isVisible would be false for every child; isVisibleTo
  // tells whether the button would appear once its window is shown.
  EXPECT_TRUE(second->window()->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isVisibleTo(second->window()));
  // This unload ends selection mode for the thread, although the first window is still loaded, so
  // the third opens without OK.
  second->window()->Unload();
  auto third = open(cs);
  EXPECT_FALSE(third->window()->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isVisibleTo(third->window()));
  // Init_New without a connection object: selection mode, a window of its own.
  auto fourth = qx::com::makePtr<QXFileManager>();
  fourth->Init_New_noADO(QStringLiteral("Modelhall"), cs, 0);
  EXPECT_TRUE(fileManagerNewMode());
  EXPECT_EQ(listed(fourth->window()), QStringList{QStringLiteral("a.txt")});
}

// The chooser's answer: the next workspace of the list.
class PickSecond : public qx::engine::QuietConnectionDialogs {
 public:
  // Finds the workspace by name and answers as if the user had confirmed. If no workspace is
  // called Team, the id stays as the caller passed it.
  bool chooseWorkspace(const QString&, const QList<qx::engine::Workspace>& ws, qint32* id) override {
    for (const auto& w : ws)
      if (w.name == QStringLiteral("Team")) *id = w.id;
    return true;
  }
};

TEST_F(FileManagerTest, ChangingTheWorkspaceListsItsFiles) {
  const QString cs = encyclopedia(Engine::File, {{QStringLiteral("m.png"), png()}}, {{QStringLiteral("t.txt"), "t"}});
  auto fm = open(cs, master);
  frmFileManager* w = fm->window();
  fm->Show(false);
  EXPECT_EQ(listed(w), QStringList{QStringLiteral("m.png")});
  selectName(w, QStringLiteral("m.png"));
  w->ShowSelectedFile();
  screenshot(w, QStringLiteral("filemanager-master"));
  // The dialogs are shared by the whole process side of the test, so the previous ones are put
  // back as soon as the command returns.
  auto previous = qx::engine::setConnectionDialogs(std::make_shared<PickSecond>());
  w->dispatch(kCmdChangeWorkspace);
  qx::engine::setConnectionDialogs(previous);
  EXPECT_EQ(w->store().workspaceId, team);
  EXPECT_EQ(listed(w), QStringList{QStringLiteral("t.txt")});
  // The file's name labels an encyclopedia file, which names no catalog.
  EXPECT_EQ(w->windowTitle(), text(kTextWindowTitle) + " - " + QFileInfo(cs.section('=', -1)).fileName() + ": Team");
  EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("lblListDesc"))->text(),
            text(kTextWorkspaceCount).replace("{0}", "Team").replace("{1}", "1"));
  screenshot(w, QStringLiteral("filemanager-team"));
  EXPECT_TRUE(boxes().isEmpty());
  w->Unload();
  // The baseline workspace's caption.
  auto onBase = open(cs, base);
  EXPECT_EQ(onBase->window()->findChild<QLabel*>(QStringLiteral("lblListDesc"))->text(),
            text(kTextBaselineCount).replace("{0}", "Base").replace("{1}", "0"));
}

}  // namespace
