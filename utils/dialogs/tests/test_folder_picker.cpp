// The folder picker: choosing and cancelling, validation through ValidatePath, where the status
// goes in the new and the classic dialog style, and the refusal of a second picker dialog.
#include "utils/dialogs/BrowseForFolderDialog.h"
#include "utils/general/QXEnums.h"
#include "utils/files/QX_File_Utils.h"
#include "utils/dialogs/ShOpenDirTV.h"
#include "utils/testsupport/UiTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/ModalDialogs.h"
#include "testsupport/TestEnvironment.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace qx::utils::test {
namespace {

using qx::com::Ptr;

class FolderPicker : public UiTest {
 protected:
  // Makes two sibling folders, so that a validation handler can accept one and refuse the other by
  // its name.
  void SetUp() override {
    UiTest::SetUp();
    root = QDir(qx::test::testRoot()).filePath(QStringLiteral("picker"));
    good = QDir(root).filePath(QStringLiteral("good"));
    bad = QDir(root).filePath(QStringLiteral("bad"));
    QDir().mkpath(good);
    QDir().mkpath(bad);
  }
  QString root, good, bad;
};

// Clicks a folder in the dialog's tree, as a user does.
void clickFolder(QDialog* d, const QString& path) {
  // Depends on the tree's object name and on its model being a QFileSystemModel, whose index(path)
  // finds the row for a path. Changing the current index is what makes the dialog check the new
  // folder and set Ok again.
  auto* tree = d->findChild<QTreeView*>(QStringLiteral("tvwFolders"));
  ASSERT_NE(tree, nullptr);
  auto* model = qobject_cast<QFileSystemModel*>(tree->model());
  tree->setCurrentIndex(model->index(path));
}

QPushButton* okButton(QDialog* d) {
  return d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
}

QString labelText(QDialog* d, const char* name) {
  auto* label = d->findChild<QLabel*>(QString::fromLatin1(name));
  return label ? label->text() : QStringLiteral("<none>");
}

// No ValidatePath handler is involved on this route, so Ok must be enabled as soon as a folder is
// selected. The title and message given by the caller are read while the dialog is open, since it
// is gone after the call.
TEST_F(FolderPicker, FolderBrowserChoosesWithoutValidation) {
  const Ptr<QX_File_Utils> files = qx::com::makePtr<QX_File_Utils>();
  QString message = QStringLiteral("Choose the target folder");
  QString title = QStringLiteral("Target");
  bool okEnabled = false;
  QString caption, shownMessage;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    clickFolder(d, good);
    okEnabled = okButton(d)->isEnabled();
    caption = d->windowTitle();
    shownMessage = labelText(d, "lblInstruction");
    screenshot(d, QStringLiteral("folder_picker"));
    okButton(d)->click();
  });
  EXPECT_EQ(files->QX_File_FolderBrowser(0, message, title), good);
  EXPECT_TRUE(okEnabled);
  EXPECT_EQ(caption, title);
  EXPECT_EQ(shownMessage, message);  // flags 97: no status text

  // A cancel is reported as an empty path, with no separate flag.
  qx::ui::onNextModalDialog([&](QDialog* d) { d->reject(); });
  EXPECT_EQ(files->QX_File_FolderBrowser(0, message, title), QString());
}

TEST_F(FolderPicker, StatusTextWithoutValidationReadsValidPathUnderTheMessage) {
  const Ptr<qx::com::Object> picker = qx::com::createObject(QStringLiteral("QXUtils.ShOpenDirTV"));
  QVariant message = QStringLiteral("Pick");
  QVariant title = QStringLiteral("T");
  QVariant start = good;
  QVariant icon = qx::com::nothing();
  QString shown, selected;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    selected = qobject_cast<BrowseForFolderDialog*>(d)->currentPath();
    shown = labelText(d, "lblInstruction");
    d->reject();
  });
  // Goes through the dispatch layer with the texts, start folder and icon by reference. The final
  // false turns validation off, and the flags are left out, so their default has to include the
  // status text.
  const QVariant r = qx::com::call(picker, "OpenDirectoryTV",
                                   {0, qx::com::byRef(message), qx::com::byRef(title), qx::com::byRef(start),
                                    qx::com::byRef(icon), false});
  EXPECT_EQ(r.toString(), QString());
  EXPECT_EQ(selected, good);  // the default path is selected when the dialog opens
  // The status is appended to the message after a blank line, because the dialog style used here
  // has no status line of its own.
  EXPECT_EQ(shown, QStringLiteral("Pick\r\n\r\nValid Path"));
}

TEST_F(FolderPicker, ValidationDecidesOkAndTheStatus) {
  // One set of style flags, with the texts expected while the refused folder is selected. Ok must
  // behave the same in every row; just the place of the status changes.
  struct Case {
    qint32 flags;
    const char* message;  // expected message label for the bad folder
    const char* status;   // expected status label ("<none>": the dialog has none)
  };
  const qint32 status = QXEnums::QX_BIF_STATUSTEXT;
  const qint32 newStyle = QXEnums::QX_BIF_NEWDIALOGSTYLE;
  const QList<Case> cases = {
      {status | newStyle, "Msg\r\n\r\nnot allowed", "<none>"},  // no status area: under the message
      {status, "Msg", "not allowed"},                           // classic style: the status line
      {newStyle, "Msg", "<none>"},                              // no status text at all
  };
  for (const Case& c : cases) {
    const Ptr<ShOpenDirTV> picker = qx::com::makePtr<ShOpenDirTV>();
    QStringList asked;
    // The handler answers through its reference parameters: valid decides whether Ok is enabled,
    // and text is the status to show. It also notes the paths it is asked about, to prove that
    // both folders went through it.
    qx::com::connectEvent(picker.get(), &ShOpenDirTV::ValidatePath, picker.get(),
                          [&](const QString& path, bool& valid, QString& text) {
                            asked << path;
                            valid = path.endsWith(QLatin1String("good"));
                            text = valid ? QStringLiteral("fine") : QStringLiteral("not allowed");
                          });
    // Each value starts as the opposite of what is expected, so the test fails if the dialog
    // handler does not run.
    bool okOnGood = false, okOnBad = true;
    QString message, statusLine;
    qx::ui::onNextModalDialog([&](QDialog* d) {
      clickFolder(d, good);
      okOnGood = okButton(d)->isEnabled();
      clickFolder(d, bad);
      okOnBad = okButton(d)->isEnabled();
      // The labels are read while the refused folder is still selected. Once the good folder is
      // clicked again, the status changes to "fine".
      message = labelText(d, "lblInstruction");
      statusLine = labelText(d, "lblStatus");
      if (c.flags == status) screenshot(d, QStringLiteral("folder_picker_classic"));
      // Back to the accepted folder before confirming: Ok is disabled on the refused one, and
      // click() on a disabled button does nothing.
      clickFolder(d, good);
      okButton(d)->click();
    });
    QString msg = QStringLiteral("Msg"), title = QStringLiteral("T");
    QVariant start = QString(), icon = qx::com::nothing();
    EXPECT_EQ(picker->OpenDirectoryTV(0, msg, title, start, icon, true, c.flags), good) << c.flags;
    EXPECT_TRUE(okOnGood);
    EXPECT_FALSE(okOnBad);
    EXPECT_EQ(message, QString::fromLatin1(c.message)) << c.flags;
    EXPECT_EQ(statusLine, QString::fromLatin1(c.status)) << c.flags;
    EXPECT_TRUE(asked.contains(good));
    EXPECT_TRUE(asked.contains(bad));
  }
}

// Validation is on when the argument is left out, and a path that no handler approves counts as
// not valid. Ok therefore has to stay off for every folder tried.
TEST_F(FolderPicker, WithoutAHandlerOkStaysOffAndTheIconIsDropped) {
  const Ptr<ShOpenDirTV> picker = qx::com::makePtr<ShOpenDirTV>();
  // The picker itself merely serves as some object to store. What matters is that the property
  // holds something before the call that leaves the icon out.
  picker->setIconOpenDirTV(qx::com::ObjectRef(picker.get()));
  bool anyOk = false;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    // Ok is checked before any click as well, since the dialog could otherwise open with it
    // enabled.
    anyOk = okButton(d)->isEnabled();
    for (const QString& p : {good, bad, root}) {
      clickFolder(d, p);
      anyOk = anyOk || okButton(d)->isEnabled();
    }
    d->reject();
  });
  QString msg = QStringLiteral("m"), title = QStringLiteral("t");
  EXPECT_EQ(picker->OpenDirectoryTV(0, msg, title), QString());
  EXPECT_FALSE(anyOk);
  EXPECT_TRUE(picker->iconOpenDirTV().isNothing());  // left out: the icon becomes Nothing
}

// Opens the second picker from inside the first one's ValidatePath event, that is while the first
// dialog is still open. Two separate objects are used, which shows that the refusal holds across
// pickers and not just within one.
TEST_F(FolderPicker, SecondPickerWhileOneIsOpenIsRefused) {
  const Ptr<ShOpenDirTV> outer = qx::com::makePtr<ShOpenDirTV>();
  const Ptr<ShOpenDirTV> inner = qx::com::makePtr<ShOpenDirTV>();
  QString innerResult = QStringLiteral("unset");
  qx::com::connectEvent(outer.get(), &ShOpenDirTV::ValidatePath, outer.get(),
                        [&](const QString&, bool& valid, QString&) {
                          // The event can be raised again for later selections. The marker makes
                          // sure the second picker is tried once, so that a single message is
                          // recorded.
                          if (innerResult == QLatin1String("unset")) {
                            QString m = QStringLiteral("m"), t = QStringLiteral("t");
                            innerResult = inner->OpenDirectoryTV(0, m, t);
                          }
                          // The outer picker must go on working after the refusal: with the path
                          // approved, Ok is enabled and the click below can finish it.
                          valid = true;
                        });
  qx::ui::onNextModalDialog([&](QDialog* d) {
    clickFolder(d, good);
    okButton(d)->click();
  });
  QString m = QStringLiteral("m"), t = QStringLiteral("t");
  EXPECT_EQ(outer->OpenDirectoryTV(0, m, t), good);
  // The refused call returns an empty path, the same result as a cancel. What tells them apart is
  // the message box checked below.
  EXPECT_EQ(innerResult, QString());
  const auto shown = qx::win::MessageBoxService::recorded();
  // Exactly one message is expected, and this must hold before first() is used on the list.
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown.first().request.text, QStringLiteral("A folder selection dialog is already open."));
  // The style combines icon and button bits, so the mask takes out the icon part before it is
  // compared.
  EXPECT_EQ(shown.first().request.style & qx::win::MB_ICONMASK, qx::win::vbCritical);
}

}  // namespace
}  // namespace qx::utils::test
