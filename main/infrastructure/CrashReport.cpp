/*
 * Lets the user mail or save the files of a crash, as a program run of its own started with a
 * special first argument. crashReportMain sets up the application and has the arguments checked
 * before RunCrashReport shows the dialog, because the files named there may be deleted at the end.
 * The choice from the dialog is a set of bits that steers mailing and WriteCrashLog, and a failed
 * mail can still lead to a saved log. Section names, keys and texts come from LocalString, and
 * settings that are absent are written back with their defaults.
 */
#include "main/infrastructure/CrashReport.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MailSender.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Timing.h"
#include "main/infrastructure/frmExceptionHandling.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Format.h"
#include "platform/win/MessageBoxDialog.h"
#include "platform/win/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstring>

namespace qx::main {
namespace {

constexpr int kOfnOverwritePrompt = 0x2;
constexpr int kOfnHideReadOnly = 0x4;
const char kCrashReportOption[] = "--crash-report";

QString temporaryFolder() {
  return qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_TemporaryFolder, false}));
}

// Accepts both separators. Without one, cut is -1 and the whole path comes back.
QString fileNameOf(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

void removeQuietly(const QString& path) {
  // Clean-up: a file that is already gone or cannot be removed is no reason to stop.
  if (!path.isEmpty()) QFile::remove(path);
}

// Keys "<prefix>1", "<prefix>2", ... up to the first missing or empty one.
QStringList numberedValues(const QString& section, const QString& prefix) {
  // A gap ends the list: with keys 1, 2 and 4 set, the value of 4 is not read.
  QStringList values;
  for (int i = 1;; ++i) {
    const QString v = GetIni(section, prefix + QString::number(i));
    if (v.isEmpty()) return values;
    values << v;
  }
}

QByteArray crlf() { return QByteArrayLiteral("\r\n"); }

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A short write counts as a failure too, so the heading is either complete or raises 75.
void writeOrRaise(QFile& file, const QByteArray& bytes) {
  if (file.write(bytes) != bytes.size()) qx::com::raiseError(75, {}, QStringLiteral("WriteCrashLog"));
}

// The save dialog of the crash log; the chosen path, or "" when the user cancelled.
QString askForCrashLogPath() {
  const auto dialog = qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg"));
  const QVariant bag = qx::com::get(dialog, "FileDialog");
  qx::com::put(bag, "sInitDir", GetCrashReportFolder());
  qx::com::put(bag, "sDlgTitle", LocalString(195));
  qx::com::put(bag, "sFile", LocalString(55840));
  qx::com::put(bag, "flags", kOfnHideReadOnly | kOfnOverwritePrompt);
  // The stored filter separates its parts with bars; the Windows file dialog expects null
  // characters, with two more to end the list.
  QString filter = LocalString(196);
  filter.replace(u'|', QChar(0));
  qx::com::put(bag, "sFilter", filter + QChar(0) + QChar(0));
  qx::com::put(bag, "nFilterIndex", 2);
  // Zeroed beforehand, because a value above 0 is what tells a confirmed dialog from a cancelled
  // one below.
  qx::com::put(bag, "nFileOffset", 0);
  qx::com::call(dialog, "ShowSave", {0});
  // A confirmed dialog puts the chosen name after the folder; a cancelled one leaves the
  // record as it was.
  if (qx::vb::CLng(qx::com::get(bag, "nFileOffset")) <= 0) return {};
  QString chosen = qx::vb::CStr(qx::com::get(bag, "sFile"));
  // The name may come back in a buffer with characters after its terminating null; only the part
  // before it is the path.
  const qsizetype nul = chosen.indexOf(QChar(0));
  return nul < 0 ? chosen : chosen.left(nul);
}

}  // namespace

QString GetCrashReportFolder() {
  return qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_MyDocuments, false}));
}

// Builds the log in a temporary work file and moves it to the chosen place only when it is
// finished. Cancelling deletes the work file. A ComError is shown to the user and does not reach
// the caller.
void WriteCrashLog(const QStringList& attachments) {
  QString workPath;
  QFile work;
  try {
    const QString section = LocalString(55827);
    const QString limitKey = LocalString(55838);
    const QString limitText = GetIni(section, limitKey);
    qint32 limit = 32768;
    if (limitText.isEmpty())
      WriteIni(section, limitKey, QStringLiteral("32768"));
    else
      limit = qx::vb::CLng(qx::vb::Val(limitText));

    const QString folder = temporaryFolder();
    if (folder.isEmpty()) {
      ShowMessage(LocalString(197), 16);
      return;
    }
    const QString rollingLogPrefix = LocalString(55839);
    workPath = qx::vb::CStr(
        qx::com::call(FileUtilsObject(), "QX_File_GetTempFile", {folder, rollingLogPrefix, 0}));
    if (workPath.isEmpty()) qx::com::raiseError(75, {}, QStringLiteral("WriteCrashLog"));
    work.setFileName(workPath);
    if (!work.open(QIODevice::WriteOnly | QIODevice::Truncate))
      qx::com::raiseError(75, work.errorString(), QStringLiteral("WriteCrashLog"));
    // The log holds the user's recent commands and the crash report: for its owner only.
    if (!work.setPermissions(kOwnerOnly)) qx::com::raiseError(75, work.errorString(), QStringLiteral("WriteCrashLog"));

    const QString heading = LocalString(190);
    writeOrRaise(work, heading.toUtf8() + crlf());
    // Counts characters, not UTF-8 bytes, plus 2 for the line end. Text outside ASCII can
    // therefore make the file larger than the limit.
    qint64 running = heading.size() + 2;

    const QString truncated = LocalString(191);
    for (const QString& attachment : attachments) {
      // An empty entry ends the list; it is not skipped.
      if (attachment.isEmpty()) break;
      const QString name = fileNameOf(attachment);
      // The comparison takes three characters of the name, so the rolling log gets its own title
      // only while the prefix is exactly three characters long.
      const QString title = name.left(3) == rollingLogPrefix && name.right(3).toUpper() == QLatin1String("TMP")
                                ? LocalString(55847)
                                : LocalString(55848) + attachment + QStringLiteral(" ****");
      const qsizetype n = title.size();
      const QString edge = QString(n, u'*');
      const QString side = u'*' + QString(std::max<qsizetype>(n - 2, 0), u' ') + u'*';
      QByteArray box;
      for (const QString& line : {edge, side, title, side, edge}) box += line.toUtf8() + crlf();
      // A failure inside the loop (a file that cannot be read, no room left) ends it there.
      if (work.write(box) != box.size()) break;
      // Five lines of n characters, each with a two-character line end: a title of 20 adds 110.
      running += 5 * n + 10;

      QFile in(attachment);
      if (!in.open(QIODevice::ReadOnly)) break;
      const QString content = QString::fromUtf8(in.readAll());
      in.close();
      // The file that crosses the limit is cut and ends the log; later files are left out. With a
      // limit of 32768 and 30000 used, a file of 5000 keeps its first 2768 characters. If the
      // title box alone has passed the limit, the allowance is negative and no content follows.
      // The closing note is not counted.
      if (running + content.size() > limit) {
        const qint64 allowance = limit - running;
        if (allowance < 0) break;
        work.write(content.left(qsizetype(allowance)).toUtf8() + crlf() + truncated.toUtf8());
        break;
      }
      if (work.write(content.toUtf8()) < 0) break;
      running += content.size();
    }
    // Must come before the move: Windows does not rename a file that is still open. A loop that
    // ended early also arrives here, so a partial log is still offered for saving.
    work.close();

    const QString chosen = askForCrashLogPath();
    if (chosen.isEmpty()) {
      removeQuietly(workPath);
      return;
    }
    // QFile::rename refuses an existing target, so the old file has to go first. The dialog was
    // opened with the overwrite prompt.
    if (QFileInfo::exists(chosen) && !QFile::remove(chosen))
      qx::com::raiseError(75, QFile(chosen).errorString(), QStringLiteral("WriteCrashLog"));
    QFile moving(workPath);
    if (!moving.rename(chosen)) qx::com::raiseError(75, moving.errorString(), QStringLiteral("WriteCrashLog"));
    // A move to another file system is a copy: the saved file keeps the owner-only access.
    QFile::setPermissions(chosen, kOwnerOnly);
  } catch (const qx::com::ComError& e) {
    // The work file stays where it is: it holds the log that could not be saved.
    work.close();
    ShowMessage(LocalString(197) + QStringLiteral("\r\n") + QString::number(e.number()) + QStringLiteral(": ") +
                    e.description(),
                16);
  }
}

// Works on the dialog's bits: 1 or 2 asks for mail, 2 is also passed on to SendReportMail, and 4
// asks for the saved log. A choice of 6 does both; 0 goes straight to the clean-up. The result is
// 0 however the report fared.
int RunCrashReport(const CrashReportFiles& files) {
  try {
    TraceCommand(LocalString(55843) + LocalString(54540) + u' ' + LocalString(54738), TraceUnhandledException);
  } catch (const qx::com::ComError&) {
    // The trace is best effort: the engine's trace log is not there in this process.
  }

  bool handedToMail = false;
  try {
    const bool mail = IsMapiAvailable();
    qint16 choice = ShowCrashDialog(mail);
    if (choice != 0) {
      const QString section = LocalString(55827);
      const QString recipientKey = LocalString(55829);
      QStringList recipients = numberedValues(section, recipientKey);
      if (recipients.isEmpty()) {
        recipients << LocalString(55830);
        // Stored as the first numbered key, so the next run finds it as an ordinary setting.
        WriteIni(section, recipientKey + QStringLiteral("1"), recipients.first());
      }

      // Order matters: WriteCrashLog spends its limited room from the front, so the rolling log
      // and the report come before the extra files. Only existing files are listed.
      QStringList attachments;
      for (const QString& f : {files.rollingLog, files.report})
        if (!f.isEmpty() && QFileInfo(f).isFile()) attachments << f;
      for (const QString& extra : numberedValues(section, LocalString(55831))) {
        const QString found = qx::win::findExistingPath(extra);
        if (!found.isEmpty() && QFileInfo(found).isFile()) attachments << found;
      }

      const QString stamp = qx::vb::Format(qx::vb::Date(), LocalString(55845)) + u' ' +
                            qx::vb::Format(qx::vb::Time(), LocalString(55846));

      if (mail && (choice & 3)) {
        handedToMail = SendReportMail(recipients, LocalString(189), LocalString(190) + stamp, attachments,
                                      (choice & 2) != 0);
        if (!handedToMail) {
          if (choice & 4) {
            ShowMessage(LocalString(192), 0);
          } else if (ShowMessageForced(LocalString(193) + QStringLiteral("\r\n\r\n") + LocalString(194), 4) == 6) {
            // Turns a failed mail into a saved log: a choice of 1 becomes 5, and the test below
            // then writes it.
            choice |= 4;
          }
        }
      }
      if (choice & 4) WriteCrashLog(attachments);
    }
  } catch (const qx::com::ComError&) {
    // Nothing more can be done for the report; the clean-up still runs.
  }

  // Files handed to the mail are left in place. In the other cases they go, also when the user
  // declined, cancelled the save dialog or an error was caught above.
  if (!handedToMail) {
    removeQuietly(files.rollingLog);
    removeQuietly(files.report);
  }
  return 0;
}

// Looks at raw argv only, so it can be asked before a QApplication exists. The option counts only
// as the first argument.
bool isCrashReportCommand(int argc, char** argv) {
  return argc > 1 && std::strcmp(argv[1], kCrashReportOption) == 0;
}

// Expects the arguments without the program's name. On refusal it returns nullopt and puts the
// reason into error, which may be null.
std::optional<CrashReportCommand> parseCrashReportCommand(const QStringList& arguments, QString* error) {
  auto fail = [error](const QString& why) -> std::optional<CrashReportCommand> {
    if (error) *error = why;
    return std::nullopt;
  };
  CrashReportCommand command;
  if (arguments.value(0) != QLatin1String(kCrashReportOption) || arguments.size() < 2)
    return fail(QStringLiteral("usage: --crash-report <report file> [--rolling-log <file>] [--quiet]"));
  command.files.report = arguments[1];
  for (qsizetype i = 2; i < arguments.size(); ++i) {
    // Without a file name after it, "--rolling-log" falls through to the unexpected-argument
    // refusal. When it is repeated, the last one counts.
    if (arguments[i] == QLatin1String("--rolling-log") && i + 1 < arguments.size())
      command.files.rollingLog = arguments[++i];
    else if (arguments[i] == QLatin1String("--quiet"))
      command.quiet = true;
    else
      return fail(QStringLiteral("unexpected argument: ") + arguments[i]);
  }

  // Both folders are compared in canonical form, so links and relative spellings of the same
  // folder agree. A folder that does not exist gives "", and check then refuses every path that is
  // not empty.
  const QString folder = QDir(temporaryFolder()).canonicalPath();
  auto check = [&folder](const QString& path, const QString& prefix) {
    if (path.isEmpty()) return true;
    const QFileInfo info(path);
    // isFile() follows links, so a link to a regular file has to be refused separately.
    if (info.isSymLink() || !info.isFile()) return false;
    // The name must be the first three characters of the prefix, one to four upper-case hex digits
    // and ".tmp". With a prefix "abc", "abc1F.tmp" passes, while "abc1f.tmp" and "abc12345.tmp" do
    // not.
    const QRegularExpression name(QStringLiteral("^") + QRegularExpression::escape(prefix.left(3)) +
                                  QStringLiteral("[0-9A-F]{1,4}\\.tmp$"));
    return !folder.isEmpty() && info.absoluteDir().canonicalPath() == folder && name.match(info.fileName()).hasMatch();
  };
  if (!check(command.files.report, LocalString(55841)))
    return fail(QStringLiteral("not a crash report of this program: ") + command.files.report);
  if (!check(command.files.rollingLog, LocalString(55839)))
    return fail(QStringLiteral("not a rolling log of this program: ") + command.files.rollingLog);
  return command;
}

// Exit codes: 2 for refused arguments, 1 for a ComError that gets this far, else the result of
// RunCrashReport. The application object comes first, since the dialogs need it.
int crashReportMain(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("qxmodeler"));
  qx::win::installMessageBoxDialog();
  QTextStream err(stderr);
  try {
    ProgramState& s = state();
    s.gVersionText = VersionText();
    QStringList arguments = QApplication::arguments().mid(1);
    QString error;
    const auto command = parseCrashReportCommand(arguments, &error);
    if (!command) {
      err << "qxmodeler: " << error << '\n';
      return 2;
    }
    // Has to be set before RunCrashReport, which takes only the files and not the quiet switch.
    s.gQuietMode = command->quiet;
    return RunCrashReport(command->files);
  } catch (const qx::com::ComError& e) {
    err << "qxmodeler: " << e.description() << " (code " << e.number() << ")\n";
    return 1;
  }
}

}  // namespace qx::main
