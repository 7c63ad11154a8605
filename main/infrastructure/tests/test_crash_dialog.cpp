// The crash report process, driven headless: the crash dialog's layouts and choices, the
// report mail through a fake mail handler on the PATH, the offer to save when a send fails,
// the saved crash log with its title boxes and size limit, and the clean-up of the files.
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CrashReport.h"
#include "main/infrastructure/MailSender.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/frmExceptionHandling.h"

#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/ModalDialogs.h"

#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <optional>
#include QX_MAIN_TEST_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::main;
using namespace qx::main::test;
using qx::win::MessageBoxService;

namespace {

// The settings section of the keys these tests write and read back: the recipients, the extra
// attachments and the size limit of the log.
const QString kSection = QStringLiteral("ExceptionHandling");
const QString kCrLf = QStringLiteral("\r\n");

// The result ends with a separator, and the tests append file names to it directly.
QString tempFolder() {
  return qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 259, false}));
}

// Returns the path it was given, so a file can be made inside an initializer or an argument.
QString writeFile(const QString& path, const QByteArray& content) {
  qx::test::writeTextFile(path, content);
  return path;
}

void screenshot(QWidget* window, const QString& name) {
  const QString path = qx::test::testRoot() + QStringLiteral("/shots/") + name + QStringLiteral(".png");
  EXPECT_TRUE(qx::ui::saveScreenshot(window, path)) << path.toStdString();
  // A second copy goes to the folder named by QX_SCREENSHOT_DIR if that is set. Its result is not
  // checked, so a bad folder there does not fail the test.
  const QString extra = qEnvironmentVariable("QX_SCREENSHOT_DIR");
  if (!extra.isEmpty()) qx::ui::saveScreenshot(window, QDir(extra).filePath(name + QStringLiteral(".png")));
}

template <class T>
T* child(QWidget* w, const char* name) {
  // Finds the widget by both type and object name, at any depth. A miss is reported with the name,
  // and null is returned because an ASSERT cannot be used in a function with a return value.
  T* c = w->findChild<T*>(QLatin1String(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// What a user does in the crash dialog: tick the box or not, press one button.
struct Press {
  bool tickSave;
  // The object name of the button, not its caption, since the captions differ between the two
  // layouts.
  const char* button;
};

// Has to be called before the dialog is opened, because the call that opens it does not return
// until the dialog is answered. The arguments are captured by value, as they are gone by the time
// the handler runs.
void answerCrashDialog(Press p, const QString& shot = QString()) {
  qx::ui::onNextModalDialog([p, shot](QDialog* d) {
    ASSERT_EQ(d->objectName(), "frmExceptionHandling");
    // The box is ticked before the button is pressed, because the press ends the dialog and fixes
    // its answer.
    if (p.tickSave) child<QCheckBox>(d, "chkSave")->setChecked(true);
    if (!shot.isEmpty()) screenshot(d, shot);
    child<QPushButton>(d, p.button)->click();
  });
}

// The save dialog: a file name typed and saved (confirming the question whether to replace
// a file that exists), or cancelled.
void answerSaveDialog(std::optional<QString> path, QString* title = nullptr) {
  // Queued after the crash dialog's handler when both dialogs are expected, since each handler
  // takes the next dialog that opens. The title is written through the pointer while the dialog is
  // up, so the caller's string must live until then.
  qx::ui::onNextModalDialog([path, title](QDialog* d) {
    auto* fd = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(fd, nullptr);
    if (title) *title = fd->windowTitle();
    if (!path) return d->reject();
    // The click on Save does not return while the question whether to replace the file is open.
    // The answer is therefore put in the event queue beforehand, and the question's own event loop
    // runs it.
    if (QFileInfo::exists(*path))
      QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no question whether to replace the file";
        box->button(QMessageBox::Yes)->click();
      });
    // These are the object names inside Qt's own file dialog, so this works only when Qt's dialog
    // is shown and not the desktop's native one.
    fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(*path);
    fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
  });
}

// The fixture points PATH at a folder of its own for the length of a test, so that the report goes
// to a script that records its arguments and not to a mail program of the machine.
class CrashProcess : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    state().gVersionText = QStringLiteral("1.0");
    qx::ui::clearModalHandlers();
    // Files left in the temporary folder would spoil the tests that list or count the QX files
    // there at their end.
    for (const QString& f : QDir(tempFolder()).entryList({"QX*"}, QDir::Files)) QFile::remove(tempFolder() + f);
    // Each test starts from the settings' defaults.
    for (const char* key : {"MailRecipient1", "MailRecipient2", "MailRecipient4", "ExtraAttachment1",
                            "ExtraAttachment2", "CrashLogLimit"})
      WriteIni(kSection, key, "");
    // Kept before setMailHandler replaces the variable further down; TearDown puts it back.
    m_path = qgetenv("PATH");
    fakeBin = qx::test::testRoot() + QStringLiteral("/fakebin");
    noBin = qx::test::testRoot() + QStringLiteral("/nobin");
    QDir().mkpath(noBin);
    mailRecord = qx::test::testRoot() + QStringLiteral("/mail-record");
    // The absence of this file is how mailArguments tells that the handler did not run, so an old
    // one must go.
    QFile::remove(mailRecord);
    // The fake mail handler writes its arguments, each ending in NUL, and exits with the code
    // the test asks for.
    const QString handler = writeFile(fakeBin + QStringLiteral("/xdg-email"),
                                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$QX_FAKE_MAIL_RECORD\"\n"
                                      "exit ${QX_FAKE_MAIL_EXIT:-0}\n");
    // Without the execute permission the script would not be found as a program on the PATH.
    QFile::setPermissions(handler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The script learns where to write and how to exit from environment variables, which the
    // processes started from this one inherit.
    qputenv("QX_FAKE_MAIL_RECORD", QFile::encodeName(mailRecord));
    setMailHandler(true, 0);
  }
  void TearDown() override {
    // A handler still queued means that an expected dialog did not open. The queue is emptied
    // after the check so that the handler cannot answer a dialog of the next test.
    EXPECT_EQ(qx::ui::pendingModalHandlers(), 0) << "a queued dialog handler was not used";
    qx::ui::clearModalHandlers();
    qputenv("PATH", m_path);
    MainTest::TearDown();
  }

  // A mail handler on the PATH that exits with `exitCode`, or none at all.
  void setMailHandler(bool present, int exitCode) {
    // PATH consists of this one folder, so the script names its shell by full path and has to make
    // do with the shell's built-in commands.
    qputenv("PATH", QFile::encodeName(present ? fakeBin : noBin));
    qputenv("QX_FAKE_MAIL_EXIT", QByteArray::number(exitCode));
  }
  // The arguments the fake handler got; none when it did not run.
  std::optional<QStringList> mailArguments() const {
    QFile f(mailRecord);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // NUL separates the arguments because the mail body contains line breaks. Each argument ends
    // in NUL, so "a" and "b" split into "a", "b" and an empty last part, which is removed; an
    // argument that is itself empty stays.
    QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
    args.removeLast();
    return args;
  }

  // The two files a crash leaves, as the handler names them.
  CrashReportFiles crashFiles() {
    const QString folder = tempFolder();
    // The report comes first and the rolling log second, in the order of the members of
    // CrashReportFiles.
    return {writeFile(folder + QStringLiteral("QXR1A2.tmp"), "Exception record\r\n================\r\n"),
            writeFile(folder + QStringLiteral("QXL1A3.tmp"), "line 1\r\nline 2\r\n")};
  }

  QString fakeBin, noBin, mailRecord;
  QByteArray m_path;
};

}  // namespace

TEST_F(CrashProcess, TheDialogsTwoLayouts) {
  const struct {
    bool mail;
    const char* shot;
    const char* four;
    const char* dontSend;
    const char* send;
  } cases[] = {
      {true, "crash_dialog_mail",
       "We can create an error report that you can send to us via email.  To view or add additional information "
       "to the report choose the 'Edit Report' button. We will treat this report as confidential.",
       "&Dont Send", "&Send Report"},
      {false, "crash_dialog_no_mail",
       "We can create an error report that you can save and send to us.  We will treat this report as confidential.",
       "&Close", "&Save Report"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shot);
    // The case is captured by reference, which holds because ShowCrashDialog runs the handler
    // before this pass of the loop ends.
    qx::ui::onNextModalDialog([&c](QDialog* d) {
      screenshot(d, c.shot);
      EXPECT_EQ(d->windowTitle(), "Modelhall");
      EXPECT_EQ(child<QLabel>(d, "lblOne")->text(),
                "Modelhall has encountered a problem and needs to close.  We are sorry for the inconvenience.");
      EXPECT_TRUE(child<QLabel>(d, "lblOne")->font().bold());
      EXPECT_TRUE(child<QLabel>(d, "lblThree")->font().bold());
      EXPECT_FALSE(child<QLabel>(d, "lblTwo")->font().bold());
      EXPECT_EQ(child<QLabel>(d, "lblFour")->text(), c.four);
      EXPECT_EQ(child<QPushButton>(d, "cmdDontSend")->text(), c.dontSend);
      EXPECT_EQ(child<QPushButton>(d, "cmdSend")->text(), c.send);
      // Editing the mail and saving besides sending make sense only with a mail handler, so
      // without one both controls must be hidden and disabled. The casts give the two different
      // widget types one common type for the list.
      for (QWidget* w : {static_cast<QWidget*>(child<QPushButton>(d, "cmdEdit")),
                         static_cast<QWidget*>(child<QCheckBox>(d, "chkSave"))}) {
        EXPECT_EQ(w->isVisible(), c.mail) << w->objectName().toStdString();
        EXPECT_EQ(w->isEnabled(), c.mail) << w->objectName().toStdString();
      }
      // The dialog has to be ended by the handler, or ShowCrashDialog would not return. This
      // button without the tick gives the 0 expected below.
      child<QPushButton>(d, "cmdDontSend")->click();
    });
    EXPECT_EQ(ShowCrashDialog(c.mail), 0);
  }
}

TEST_F(CrashProcess, TheDialogsChoices) {
  const struct {
    bool mail;
    Press press;
    // The answer is a sum: 1 for send, 2 for edit and 4 for save. Send with the box ticked gives 1
    // + 4 = 5, edit with it gives 6, and the tick alone gives 4. Without a mail handler the send
    // button is the save button, so it gives 4 as well.
    qint16 choice;
  } cases[] = {
      {true, {false, "cmdSend"}, 1},      {true, {true, "cmdSend"}, 5},      {true, {false, "cmdEdit"}, 2},
      {true, {true, "cmdEdit"}, 6},       {true, {false, "cmdDontSend"}, 0}, {true, {true, "cmdDontSend"}, 4},
      {false, {false, "cmdSend"}, 4},     {false, {false, "cmdDontSend"}, 0},
  };
  for (const auto& c : cases) {
    answerCrashDialog(c.press);
    EXPECT_EQ(ShowCrashDialog(c.mail), c.choice) << c.mail << c.press.tickSave << c.press.button;
  }
  // Closing the window answers 0.
  qx::ui::onNextModalDialog([](QDialog* d) { d->reject(); });
  EXPECT_EQ(ShowCrashDialog(true), 0);
}

TEST_F(CrashProcess, WhatTheChoicesLeadTo) {
  const QString saved = qx::test::testRoot() + QStringLiteral("/saved/crash.txt");
  QDir().mkpath(QFileInfo(saved).absolutePath());
  const struct {
    const char* what;
    bool mailPresent;
    int mailExit;
    Press press;
    // The values are those of the Windows message box: 6 is Yes and 7 is No.
    QList<int> answers;        // queued message-box answers
    bool mailed;               // the handler ran
    QStringList messages;      // texts of the boxes shown
    bool forced;               // the box was shown as a forced one
    bool saveDialog;           // the save dialog came
    // True only in the cases where the handler ran and exited with 0. After a failed send, a save
    // or a refusal nobody needs the files any more and they are deleted.
    bool filesKept;            // the two files stay (the mail program reads them)
  } cases[] = {
      {"don't send", true, 0, {false, "cmdDontSend"}, {}, false, {}, false, false, false},
      {"send", true, 0, {false, "cmdSend"}, {}, true, {}, false, false, true},
      {"edit and save", true, 0, {true, "cmdEdit"}, {}, true, {}, false, true, true},
      {"save only", true, 0, {true, "cmdDontSend"}, {}, false, {}, false, true, false},
      {"failed send, save declined", true, 4, {false, "cmdSend"}, {7}, true,
       {"The error report could not be sent.\r\n\r\nDo you want to save it to a file instead?"}, true, false, false},
      {"failed send, save accepted", true, 3, {false, "cmdEdit"}, {6}, true,
       {"The error report could not be sent.\r\n\r\nDo you want to save it to a file instead?"}, true, true, false},
      {"failed send with save chosen", true, 1, {true, "cmdSend"}, {}, true,
       {"The error report could not be sent. It will be saved instead."}, false, true, false},
      {"no mail handler: the send button saves", false, 0, {false, "cmdSend"}, {}, false, {}, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService::reset();
    QFile::remove(mailRecord);
    // The file must be gone for two reasons: its existence is the proof of a save below, and
    // answerSaveDialog would otherwise prepare for a question whether to replace it.
    QFile::remove(saved);
    setMailHandler(c.mailPresent, c.mailExit);
    const CrashReportFiles files = crashFiles();
    // The answers are queued in the order the dialogs open, and before RunCrashReport, which
    // returns only after the last of them.
    answerCrashDialog(c.press);
    if (c.saveDialog) answerSaveDialog(saved);
    MessageBoxService::queueAnswers(c.answers);

    // The result is 0 in each case, also when the send failed or the user declined to save.
    EXPECT_EQ(RunCrashReport(files), 0);

    EXPECT_EQ(mailArguments().has_value(), c.mailed);
    QStringList shown;
    for (const auto& r : MessageBoxService::recorded())
      if (r.request.text.startsWith("The error report")) shown << r.request.text;
    EXPECT_EQ(shown, c.messages);
    if (!c.messages.isEmpty()) {
      const auto last = MessageBoxService::recorded().last().request;
      // Style 4 is a box with Yes and No, for the question whether to save. Style 0 has just OK,
      // because with the save already chosen there is nothing left to ask.
      EXPECT_EQ(last.style, c.forced ? 4 : 0);
    }
    EXPECT_EQ(QFileInfo::exists(saved), c.saveDialog);
    EXPECT_EQ(QFileInfo::exists(files.report), c.filesKept);
    EXPECT_EQ(QFileInfo::exists(files.rollingLog), c.filesKept);
    EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
    // TearDown would notice an unused handler too late: it would first answer the dialog of the
    // next case and make that one fail as well.
    qx::ui::clearModalHandlers();
  }
}

TEST_F(CrashProcess, TheMailCarriesRecipientsSubjectBodyAndAttachments) {
  // Recipients 1 and 2; 3 is empty, so 4 is never read. One extra file exists, one does not.
  WriteIni(kSection, "MailRecipient1", "first@example.org");
  // A recipient that looks like an option must still arrive unchanged as the value after its
  // "--to".
  WriteIni(kSection, "MailRecipient2", "--second@example.org");
  WriteIni(kSection, "MailRecipient4", "never@example.org");
  const QString extra = writeFile(qx::test::testRoot() + "/extra.txt", "extra");
  // The first extra file is missing on purpose: it must be left out without keeping the second
  // from being attached.
  WriteIni(kSection, "ExtraAttachment1", qx::test::testRoot() + "/missing.txt");
  WriteIni(kSection, "ExtraAttachment2", extra);
  const CrashReportFiles files = crashFiles();
  answerCrashDialog({false, "cmdSend"});
  RunCrashReport(files);

  const auto args = mailArguments();
  ASSERT_TRUE(args);
  // Three arguments for the encoding and the subject, two for the body, three attachments and two
  // recipients of two arguments each: 3 + 2 + 6 + 4 = 15.
  ASSERT_EQ(args->size(), 15) << args->join(" | ").toStdString();
  EXPECT_EQ(args->mid(0, 3), QStringList({"--utf8", "--subject", "Modelhall error report"}));
  EXPECT_EQ(args->at(3), "--body");
  // The body: string 190, the time stamp, CR LF and a blank per attachment plus one.
  EXPECT_TRUE(args->at(4).contains(QRegularExpression(
      "^Modelhall error report \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n    $")))
      << args->at(4).toStdString();
  // The order is fixed: the rolling log, the report, the extra files, and then the recipients at
  // the end.
  EXPECT_EQ(args->mid(5), QStringList({"--attach", files.rollingLog, "--attach", files.report, "--attach", extra,
                                       "--to", "first@example.org", "--to", "--second@example.org"}));
}

TEST_F(CrashProcess, WithoutRecipientsTheDefaultOneIsUsedAndWrittenBack) {
  answerCrashDialog({false, "cmdSend"});
  RunCrashReport(crashFiles());
  // SetUp has emptied the recipient keys, so a value found here was written by the run itself.
  EXPECT_EQ(GetIni(kSection, "MailRecipient1"), "support@vantorin.example");
  const auto args = mailArguments();
  ASSERT_TRUE(args);
  EXPECT_EQ(args->mid(args->size() - 2), QStringList({"--to", "support@vantorin.example"}));
}

TEST_F(CrashProcess, MailArgumentsAndResults) {
  // Empty recipients and empty attachments are skipped, and an empty attachment does not count for
  // the blanks after the body either: two files are left, so the body ends with 2 + 1 = 3 blanks.
  const QStringList args = reportMailArguments({"A", "", "B"}, "S", "Body", {"/t/a", "", "/t/b"});
  EXPECT_EQ(args, QStringList({"--utf8", "--subject", "S", "--body", "Body\r\n   ", "--attach", "/t/a", "--attach",
                               "/t/b", "--to", "A", "--to", "B"}));
  const struct {
    bool present;
    int exitCode;
    bool sent;
  } cases[] = {{true, 0, true}, {true, 1, false}, {true, 4, false}, {false, 0, false}};
  for (const auto& c : cases) {
    setMailHandler(c.present, c.exitCode);
    // Whether mail is available depends on the handler being on the PATH, not on its exit code. A
    // handler that exits with 1 is available, yet the send counts as failed.
    EXPECT_EQ(IsMapiAvailable(), c.present);
    EXPECT_EQ(SendReportMail({"a@example.org"}, "S", "B", {}, false), c.sent) << c.present << c.exitCode;
  }
}

TEST_F(CrashProcess, TheSavedCrashLogHasTitleBoxesAndIsCutAtItsLimit) {
  const QString folder = tempFolder();
  const QString target = qx::test::testRoot() + QStringLiteral("/saved/log.txt");
  QDir().mkpath(QFileInfo(target).absolutePath());
  const QString heading = QStringLiteral("Modelhall error report ");
  const QString rollingTitle = QStringLiteral("**** Rolling log ****");
  // A box has five lines, each as wide as the title and ended by CR LF, so a title of n characters
  // takes 5n + 10. The 21 characters of the rolling log's title make 115.
  auto box = [](const QString& title) {
    const QString edge(title.size(), u'*');
    const QString side = u'*' + QString(title.size() - 2, u' ') + u'*';
    return edge + kCrLf + side + kCrLf + title + kCrLf + side + kCrLf + edge + kCrLf;
  };
  auto fileTitle = [](const QString& path) { return QStringLiteral("**** File: ") + path + QStringLiteral(" ****"); };
  // The note comes on top of the limit: the expected texts reach the full limit first and then add
  // it.
  const QString cut = kCrLf + QStringLiteral("*** The crash log was cut here because it reached its size limit. ***");

  // Longer than the default limit of 32768. The heading line takes 25 characters and the title box
  // 115, so 32628 of the 40000 are expected in the log.
  const QString log = writeFile(folder + "QXL77.tmp", QByteArray(40000, 'r'));
  const QString logLower = writeFile(folder + "QXL78.tmp", "lower");
  // The expected texts give files named QXL the rolling log's title and the others a title with
  // their full path.
  const QString report = writeFile(folder + "QXR77.tmp", QByteArray(10000, 'x'));
  const QString other = writeFile(qx::test::testRoot() + "/other.txt", QByteArray(10000, 'y'));

  const struct {
    const char* what;
    const char* limit;  // nullptr: the default, written back
    QStringList attachments;
    QString expected;
  } cases[] = {
      {"a rolling log beyond the default limit", nullptr, {log, report},
       heading + kCrLf + box(rollingTitle) +
           QString(32768 - (heading.size() + 2) - (5 * rollingTitle.size() + 10), u'r') + cut},
      {"the second of two files is cut so that the count reaches the limit", "15000", {report, other},
       [&] {
         QString s = heading + kCrLf + box(fileTitle(report)) + QString(10000, u'x') + box(fileTitle(other));
         // What stands before the second file's text: the heading line, the first box, 10000
         // characters and the second box. The length of the paths is part of it, so the number of
         // characters left up to 15000 has to be computed.
         const qsizetype used = heading.size() + 2 + 5 * fileTitle(report).size() + 10 + 10000 +
                                5 * fileTitle(other).size() + 10;
         return s + QString(15000 - used, u'y') + cut;
       }()},
      {"everything fits; the list ends at its first empty entry", "100000", {logLower, report, "", other},
       heading + kCrLf + box(rollingTitle) + "lower" + box(fileTitle(report)) + QString(10000, u'x')},
      {"a file that cannot be read ends the log there, with no note", "100000", {"/nowhere/QXR1.tmp", report},
       heading + kCrLf + box(fileTitle("/nowhere/QXR1.tmp"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty value counts as no setting, so the default applies and is written back, which the
    // check further down reads.
    if (c.limit)
      WriteIni(kSection, "CrashLogLimit", c.limit);
    else
      WriteIni(kSection, "CrashLogLimit", "");
    QString title;
    // From the second case on the target exists already, so the handler also confirms that it is
    // to be replaced.
    answerSaveDialog(target, &title);
    WriteCrashLog(c.attachments);
    EXPECT_EQ(title, "Save Error Report");
    EXPECT_EQ(readFile(target), c.expected);
    // The log holds the user's commands: readable and writable by its owner only.
    EXPECT_EQ(QFileInfo(target).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
              QFile::Permissions());
    if (!c.limit) {
      EXPECT_EQ(GetIni(kSection, "CrashLogLimit"), "32768");
    }
    // The recorded boxes are not reset in the loop, so a box from an earlier case would show here
    // too.
    EXPECT_TRUE(MessageBoxService::recorded().isEmpty());
  }
  // The work file was moved, not copied: only the attachments are left in the folder.
  EXPECT_EQ(QDir(folder).entryList({"QX*"}, QDir::Files).size(), 3);
}

TEST_F(CrashProcess, SavingOverAReadOnlyFileAndCancelling) {
  const QString folder = tempFolder();
  const QString report = writeFile(folder + "QXR5.tmp", "report");
  const QString target = writeFile(qx::test::testRoot() + "/saved/readonly.txt", "old");
  // The file's own permission does not stop the save once the user has confirmed the replacement.
  QFile::setPermissions(target, QFile::ReadOwner);

  answerSaveDialog(target);
  WriteCrashLog({report});
  // Only the end is compared, because a heading and a title box come before the attachment's text.
  EXPECT_TRUE(readFile(target).endsWith("report"));

  // Cancelling leaves no work file behind and the earlier file alone.
  answerSaveDialog(std::nullopt);
  WriteCrashLog({report});
  EXPECT_TRUE(readFile(target).endsWith("report"));
  // Only the attachment is left, which shows that both the saved and the cancelled run removed
  // their work files.
  EXPECT_EQ(QDir(folder).entryList({"QX*"}, QDir::Files), QStringList({"QXR5.tmp"}));
}

TEST_F(CrashProcess, AFailedSaveIsReportedAndKeepsTheWorkFile) {
  const QString folder = tempFolder();
  const QString report = writeFile(folder + "QXR6.tmp", "report");
  // A file that nobody can replace, whatever the user's rights.
  answerSaveDialog(QStringLiteral("/proc/version"));
  // The target exists, so the handler confirms the replacement first and the failure comes when
  // the log is put in its place.
  WriteCrashLog({report});

  const auto shown = MessageBoxService::recorded();
  // An ASSERT, because the lines below read the first entry.
  ASSERT_EQ(shown.size(), 1);
  // 75 is the VB error number for a path or file access error, and its text follows on the same
  // line.
  EXPECT_TRUE(shown[0].request.text.startsWith("The error report could not be saved.\r\n75: "))
      << shown[0].request.text.toStdString();
  // Style 16 is the critical icon with an OK button.
  EXPECT_EQ(shown[0].request.style, 16);
  // The work file keeps the log.
  const QStringList left = QDir(folder).entryList({"QXL*"}, QDir::Files);
  // The attachment is named QXR, so the one QXL file in the folder is the work file. It holds the
  // only copy of the log after the failed save.
  ASSERT_EQ(left.size(), 1);
  EXPECT_TRUE(readFile(folder + left[0]).endsWith("report"));
}

TEST_F(CrashProcess, TheProgramRunsTheReportProcessForItsOwnFilesOnly) {
  // The dialog has no user under the offscreen platform and is closed at once: choice 0, so
  // the files go.
  const CrashReportFiles files = crashFiles();
  // Runs the real program as a process of its own, so its command line handling is tested along
  // with the report.
  QProcess program;
  program.start(QString::fromUtf8(QX_PROGRAM),
                {"--crash-report", files.report, "--rolling-log", files.rollingLog});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  EXPECT_FALSE(QFileInfo::exists(files.report));
  EXPECT_FALSE(QFileInfo::exists(files.rollingLog));

  // Any other file is refused and left alone.
  const QString other = writeFile(qx::test::testRoot() + "/QXR1.tmp", "mine");
  // The two files fail for different reasons: the one above has a fitting name in the wrong
  // folder, this one lies in the right folder with the wrong name. Both the folder and the name
  // have to match.
  const QString misnamed = writeFile(tempFolder() + "notes.txt", "mine");
  // The second set gives an empty report name, so the refusal has to come from the rolling log's
  // path. The third has no file name after the switch at all.
  for (const QStringList& args :
       {QStringList{"--crash-report", other}, QStringList{"--crash-report", "", "--rolling-log", misnamed},
        QStringList{"--crash-report"}}) {
    program.start(QString::fromUtf8(QX_PROGRAM), args);
    ASSERT_TRUE(program.waitForFinished(60000));
    // Exit code 2 tells a refused command line from the 0 of a finished report.
    EXPECT_EQ(program.exitCode(), 2) << args.join(' ').toStdString();
  }
  EXPECT_EQ(readFile(other), "mine");
  EXPECT_EQ(readFile(misnamed), "mine");
}
