// The workspace exports of qxdesign: making and taking back baselines, creating, cloning,
// deleting and replacing workspaces, and merging chosen items of one into another.
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/EngineState.h"
#include "platform/engine/components/WorkspaceOperations.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/imf/ImfSupport.h"

#include <QFile>
#include <QStringDecoder>

#include <cstring>
#include <optional>

using namespace qx::engine;
using namespace qx::engine::imf;

namespace {

// No value means the export runs for real. A value is handed back as the export's result before
// the encyclopedia is touched.
std::optional<int32_t> injected(const char* name) {
  FaultInjector& f = FaultInjector::instance();
  if (!f.isArmed()) return std::nullopt;
  return f.check(QString::fromLatin1(name));
}

// Splits a merge change file into entries. Line 1 is the header "Class", "Type", "Identity",
// "Name", "Flag" joined by the list separator (the regional separator and a blank); each
// further line is five fields joined by the same separator, the flag "N". A field holding the
// separator, a double quote or a line break is quoted, quotes doubled inside. Lines end in
// CR LF (a bare LF is taken too). Anything else refuses the whole file.
bool readMergeFile(const QString& path, QList<Encyclopedia::MergeEntry>* entries, QString* why) {
  // No path means no file: this succeeds with nothing added, so MergeWS can be given changes
  // without deletions or the reverse.
  if (path.isEmpty()) return true;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *why = QStringLiteral("Cannot read the merge file \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  const QByteArray bytes = file.readAll();
  // The bytes are tried as UTF-8 first. One invalid sequence makes the whole file be read again as
  // Latin-1, which accepts any byte.
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (utf8.hasError()) text = QString::fromLatin1(bytes);  // single-byte text
  const qsizetype firstEnd = text.indexOf(QLatin1Char('\n'));
  QString header = text.left(firstEnd < 0 ? text.size() : firstEnd);
  if (header.endsWith(QLatin1Char('\r'))) header.chop(1);
  const qsizetype typeAt = header.indexOf(QLatin1String("Type"));
  // The separator is learnt from the file itself, as the text between the first two names. In
  // "Class; Type; Identity" the word "Type" is at 7, so mid(5, 2) gives "; ".
  const QString sep = typeAt > 5 && header.startsWith(QLatin1String("Class")) ? header.mid(5, typeAt - 5) : QString();
  const QStringList names{QStringLiteral("Class"), QStringLiteral("Type"), QStringLiteral("Identity"), QStringLiteral("Name"),
                          QStringLiteral("Flag")};
  // Rebuilding the header with the separator found proves that the same one is used throughout and
  // that no column is missing or extra.
  if (sep.isEmpty() || header != names.join(sep)) {
    *why = QStringLiteral("\"%1\" is not a merge file: its first line is not the header.").arg(path);
    return false;
  }
  // A file that holds just the header is valid and yields no entries.
  qsizetype at = firstEnd < 0 ? text.size() : firstEnd + 1;
  int lineNo = 1;
  // A line break at the very end starts no further line. An empty line in between gives a single
  // empty field and is refused below.
  while (at < text.size()) {
    ++lineNo;
    QStringList fields;
    QString field;
    bool endOfLine = false;
    while (!endOfLine) {
      field.clear();
      if (at < text.size() && text.at(at) == QLatin1Char('"')) {
        ++at;
        // Inside quotes the separator and line breaks are plain data, and "a""b" in quotes reads
        // as a"b. A break in here does not advance lineNo, which counts entries.
        for (;;) {
          if (at >= text.size()) {
            *why = QStringLiteral("Line %1 of the merge file: a quoted field does not end.").arg(lineNo);
            return false;
          }
          if (text.at(at) == QLatin1Char('"')) {
            if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('"')) {
              field += QLatin1Char('"');
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          field += text.at(at++);
        }
        // After the closing quote the field must be over: a separator, a line end or the end of
        // the file.
        const bool atSep = QStringView(text).mid(at).startsWith(sep);
        const bool atEnd = at >= text.size() || text.at(at) == QLatin1Char('\n') || QStringView(text).mid(at).startsWith(u"\r\n");
        if (!atSep && !atEnd) {
          *why = QStringLiteral("Line %1 of the merge file: text follows a quoted field.").arg(lineNo);
          return false;
        }
      } else {
        // A CR ends the field only when an LF follows; a lone CR stays in the field as data.
        while (at < text.size() && text.at(at) != QLatin1Char('\n') && !QStringView(text).mid(at).startsWith(sep) &&
               !QStringView(text).mid(at).startsWith(u"\r\n")) {
          if (text.at(at) == QLatin1Char('"')) {
            *why = QStringLiteral("Line %1 of the merge file: a double quote in an unquoted field.").arg(lineNo);
            return false;
          }
          field += text.at(at++);
        }
      }
      fields << field;
      // Passing a separator keeps the line open, so a separator at the end of a line yields one
      // more, empty field. "1; 2; 3; A; N; " therefore has six fields and is refused.
      if (QStringView(text).mid(at).startsWith(sep)) {
        at += sep.size();
      } else {
        // The CR case here is certain to be CR LF, since both branches above stop at a CR only
        // when an LF follows it; hence the step of 2.
        if (at < text.size()) at += text.at(at) == QLatin1Char('\r') ? 2 : 1;
        endOfLine = true;
      }
    }
    bool okClass = false, okType = false, okId = false;
    Encyclopedia::MergeEntry e;
    if (fields.size() == 5) {
      e.itemClass = fields[0].toInt(&okClass);
      e.type = fields[1].toInt(&okType);
      e.ddId = fields[2].toInt(&okId);
      e.name = fields[3];
    }
    // The class must be 1 to 3 and the id positive, while the type may be any integer and the name
    // may be empty.
    if (fields.size() != 5 || !okClass || !okType || !okId || e.itemClass < 1 || e.itemClass > 3 || e.ddId <= 0 ||
        fields[4] != QLatin1String("N")) {
      *why = QStringLiteral("Line %1 of the merge file is not an entry: \"%2\".").arg(lineNo).arg(fields.join(sep).left(200));
      return false;
    }
    // Entries go into the caller's list as they are read, so after a later bad line the list holds
    // the earlier ones. The caller must drop it when the result is false, as MergeWS does.
    entries->append(e);
  }
  return true;
}

// No path counts as success. An existing log is overwritten, and MergeWS ignores the result, so a
// log that cannot be opened does not alter the merge's code.
bool writeLog(const char* path, const QStringList& lines) {
  if (!path || !*path) return true;
  QFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  for (const QString& l : lines) file.write(l.toUtf8() + "\r\n");
  return true;
}

}  // namespace

void MergeExtractPreparation() {}

int32_t CloneWorkspace(int32_t wsId, const char* newName, const char* createdBy, const char* description, int32_t* newId) {
  Q_UNUSED(createdBy);
  // Cleared before the checks, so the caller reads 0 after any failure, an injected one included.
  if (newId) *newId = 0;
  if (!newName || !newId) return IME_BADPARAMETER;
  if (const std::optional<int32_t> rc = injected("CloneWorkspace")) return *rc;
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  const qint32 id = e->cloneWorkspace(wsId, QString::fromUtf8(newName).trimmed(),
                                      QString::fromUtf8(description ? description : ""), &err);
  // Id 0 means failure. A name that is missing or blank after trimming has its own code; the other
  // errors go through workspaceCode.
  if (id == 0) return err.code == ErrorCode::EmptyName ? IME_CREATENULLNAME : workspaceCode(err);
  *newId = id;
  return IME_OK;
}

int32_t DeleteWorkspace(int32_t wsId) {
  if (const std::optional<int32_t> rc = injected("DeleteWorkspace")) return *rc;
  return removeWorkspace(wsId);
}

int32_t ReplaceWorkspace(int32_t workingCopy, int32_t targetWs) {
  if (const std::optional<int32_t> rc = injected("ReplaceWorkspace")) return *rc;
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  // Must be asked before the replacement, which itself moves the current workspace to the target;
  // afterwards the comparison would no longer tell.
  const bool wasCurrent = e->currentWorkspace() == workingCopy;
  if (!e->replaceWorkspace(workingCopy, targetWs, &err)) return workspaceCode(err);
  // The switch replaceWorkspace made is told to the shell as any other.
  if (wasCurrent) EngineState::instance().setWorkspace(targetWs, &err);
  return IME_OK;
}

// Both files are read to the end before mergeInto is called, so a malformed line in either one
// stops the merge before it starts.
int32_t MergeWS(int32_t wcB, const char* changeFile, const char* deletionFile, const char* logFile, int32_t flag) {
  if (const std::optional<int32_t> rc = injected("MergeWS")) return *rc;
  Encyclopedia* e = ency();
  QStringList log;
  // Writes what has been logged so far and passes the code through. Returns from here on must go
  // through it, or the log file is not written; an injected result leaves earlier and writes none.
  const auto done = [&](int32_t rc) {
    writeLog(logFile, log);
    return rc;
  };
  if (!e) {
    log << QStringLiteral("Merge failed, nothing was changed: no encyclopedia is open.");
    return done(kNoEncyclopedia);
  }
  QList<Encyclopedia::MergeEntry> changes, deletions;
  QString why;
  if (!readMergeFile(QString::fromUtf8(changeFile ? changeFile : ""), &changes, &why) ||
      !readMergeFile(QString::fromUtf8(deletionFile ? deletionFile : ""), &deletions, &why)) {
    log << QStringLiteral("Merge failed, nothing was changed: %1").arg(why);
    return done(IME_BADPARAMETER);
  }
  Error err;
  if (!e->mergeInto(wcB, changes, deletions, flag != 0, &log, &err)) return done(workspaceCode(err));
  return done(IME_OK);
}

int32_t BaselineWorkspace(int32_t wsId, int16_t flag, const char* modifiedBy) {
  Q_UNUSED(modifiedBy);
  if (const std::optional<int32_t> rc = injected("BaselineWorkspace")) return *rc;
  return setBaseline(wsId, flag != 0);
}

int32_t CreateWorkspace(int32_t parentId, char* name, const char* createdBy, const char* description,
                        int32_t* newId) {
  Q_UNUSED(createdBy);
  if (newId) *newId = 0;
  if (!name || !newId) return IME_BADPARAMETER;
  if (const std::optional<int32_t> rc = injected("CreateWorkspace")) return *rc;
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  const QByteArray given(name);
  // The caller gets the trimmed name back in its own buffer: "  Sales " becomes "Sales". This
  // happens before the workspace is created, so the buffer is changed even if creation then fails.
  const QByteArray trimmed = given.trimmed();
  // Trimming only shortens: the caller's buffer has the room.
  std::memmove(name, trimmed.constData(), size_t(trimmed.size()));
  name[trimmed.size()] = '\0';
  Error err;
  const qint32 id = e->createWorkspace(parentId, QString::fromUtf8(trimmed),
                                       QString::fromUtf8(description ? description : ""), &err);
  if (id == 0) return err.code == ErrorCode::EmptyName ? IME_CREATENULLNAME : workspaceCode(err);
  *newId = id;
  return IME_OK;
}
