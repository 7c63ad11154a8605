// The exports of qxdesign over the engine state, the session and the metamodel.
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/imf/DesignQueries.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/diagram/DiagramDrop.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/Login.h"
#include "platform/engine/MetamodelLoader.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/engine/imf/options/OptionsWork.h"
#include "platform/win/MessageBox.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/TextOutput.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace qx::engine;
using namespace qx::engine::imf;

namespace {

// A test may make a lock function fail with a given code (FaultInjector, by function name).
std::optional<int32_t> injectedFault(const char* name) {
  // An empty result lets the calling function do its work; a code makes that function return it at
  // once. While the injector is not armed, the name is not looked up.
  FaultInjector& f = FaultInjector::instance();
  if (!f.isArmed()) return std::nullopt;
  return f.check(QString::fromLatin1(name));
}

// Yes/no exports that answer int16_t give -1 for true, while those that answer int32_t give 1, so
// a caller has to compare with zero and not with one particular true value.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
// The explicit-detail exports are told no buffer size, so each text buffer that is not null must
// hold 255 bytes: up to 254 of text and the NUL.
constexpr int32_t kExplicitDetailSize = 255;
constexpr int32_t kRtlRoom = 50;

int16_t boolean(bool on) { return on ? kTrue : kFalse; }

QString in(const char* text) { return QString::fromUtf8(text ? text : ""); }

// Writes text into a caller's buffer of size bytes: never half a character, always a NUL.
void out(char* buffer, int32_t size, const QString& text) {
  if (!buffer || size <= 0) return;
  const QByteArray bytes = text.toUtf8();
  // A cut that would fall inside a UTF-8 character moves back to its first byte. For "aéb" (61 C3
  // A9 62) and size 3, n starts at 2, where A9 is a continuation byte; n becomes 1 and only "a" is
  // written. Text that fits whole skips the loop.
  qsizetype n = qMin<qsizetype>(bytes.size(), size - 1);
  while (n > 0 && n < bytes.size() && (uchar(bytes[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, bytes.constData(), size_t(n));
  buffer[n] = '\0';
}

// The metamodel in use wins. Without one, the default metamodel is loaded on the first such call
// and kept for the life of the process. The result can still be null, which is why the callers
// test it.
const Metamodel* mm() {
  if (const Metamodel* m = metamodel()) return m;
  static std::shared_ptr<const Metamodel> fallback = MetamodelLoader::defaultMetamodel();
  return fallback.get();
}

// Null covers both an unknown type and a missing metamodel, so callers need one check for the two.
const MetaType* typeOf(int32_t itemClass, int32_t type) { return mm() ? mm()->type(itemClass, type) : nullptr; }

// The definition types an explicit-relation symbol type or its definitions connect, with
// the properties that name the two ends.
struct ExplicitDetail {
  int32_t definitionType = 0;
  QString fromProperty, toProperty;
};

// For each end the first property marked for it gives the name, and later ones are ignored. One
// named end is enough for success; the other then stays empty. The detail must come in fresh,
// since names already in it would be kept.
bool explicitDetail(int32_t definitionType, ExplicitDetail* detail) {
  const MetaType* t = typeOf(kDefinitionClass, definitionType);
  if (!t) return false;
  detail->definitionType = definitionType;
  for (const MetaProperty& p : t->properties) {
    if (p.fromDef && detail->fromProperty.isEmpty()) detail->fromProperty = p.name;
    if (p.toDef && detail->toProperty.isEmpty()) detail->toProperty = p.name;
  }
  return !detail->fromProperty.isEmpty() || !detail->toProperty.isEmpty();
}

// The connection tuples of an explicit-relation line type (its rules of that kind).
QList<MetaConnectionRule> explicitTuples(int32_t symbolType) {
  // The tuples keep the order of the type's rules, which lets the connection-tuple exports use a
  // position in this list as their iterator.
  QList<MetaConnectionRule> tuples;
  if (const MetaType* t = typeOf(kSymbolClass, symbolType))
    for (const MetaConnectionRule& r : t->rules)
      if (r.when & kWhenExplicit) tuples << r;
  return tuples;
}

// The descendants of a type, for the walk of GetDictAllSubTypes.
QList<int32_t>& allSubTypes() {
  // One list for the whole process: InitGetDictAllSubTypes fills it, GetDictAllSubTypes reads it
  // by index and DisposeGetDictAllSubTypes empties it.
  static QList<int32_t> list;
  return list;
}

// With all off, only the direct sub-types are found. With all on, the walk goes down level by
// level: if 6 is a sub-type of 5 and 7 of 6, asking for 5 gives 6 and then 7, where the direct
// form gives just 6.
QList<int32_t> subTypesOf(int32_t itemClass, int32_t type, bool all) {
  QList<int32_t> found;
  if (!mm()) return found;
  QList<int32_t> parents{type};
  // The list of parents grows while it is walked, so the loop goes by index; iterators would not
  // survive the appends. Testing found before adding keeps a type with two parents from being
  // listed twice and ends the walk even if types refer to each other in a circle.
  for (qsizetype i = 0; i < parents.size(); ++i)
    for (const MetaType* t : mm()->types(itemClass))
      if (t->subTypeOf.contains(parents[i]) && !found.contains(t->number)) {
        found << t->number;
        if (all) parents << t->number;
      }
  return found;
}

// The audit id asked for when it is the logged-in user's; otherwise the text becomes the
// logged-in user's audit id (cut to the room the caller's text had) and the change is refused.
int32_t confirmIdentity(char* text) {
  // With "ALICE" logged in, "alice" is accepted and left as it is, while "BOB" becomes "ALI" and
  // is refused: three characters and the NUL are all the room known to be there. With nobody
  // logged in the text becomes empty.
  if (!text) return IME_BADPARAMETER;
  const QString asked = in(text);
  const QString current = state().auditId();
  if (!current.isEmpty() && asked.compare(current, Qt::CaseInsensitive) == 0) return IME_OK;
  out(text, int32_t(std::strlen(text)) + 1, current);
  return IME_NOPERMISSION;
}

// A batch file's command: a number, a tool name "QXIDM_<number>", or the name of a command the
// engine runs (without regard to case); 0 for anything else. The shell's own commands (open
// encyclopedia, help, exit) are not the engine's to run.
qint32 batchCommandId(const QString& line) {
  static const QHash<QString, qint32> names = {
      {QStringLiteral("about"), kCommandAbout},
      {QStringLiteral("layout"), kCommandLayoutDiagram},
      {QStringLiteral("layout diagram"), kCommandLayoutDiagram},
      {QStringLiteral("show analytic depiction"), 308},
      {QStringLiteral("redraw"), kCommandRedraw},
  };
  // Runs of blanks shrink to one, so "Layout   Diagram" still matches its entry in the table.
  QString text = line.simplified();
  if (text.startsWith(QLatin1String("QXIDM_"), Qt::CaseInsensitive)) text = text.mid(6);
  bool number = false;
  const qint32 id = text.toInt(&number);
  // "QXIDM_308" and "308" both give 308. Zero, negative numbers and the excluded commands give 0;
  // a number too large for 32 bits does not parse, falls through to the names and gives 0 there.
  if (number) return id > 0 && id != kCommandOpenEncyclopedia && id != 173 && id != 251 ? id : 0;
  return names.value(text.toLower(), 0);
}

}  // namespace

extern "C" {

// ---- process, trace, help, language direction ----------------------------------------------

void QXSetIsQuietMode() { session().quietMode = true; }
void QXSetIsNoisyMode() { session().quietMode = false; }

void WriteTraceLog(const char* message, int32_t level) {
  QStringList& lines = session().traceLines;
  // The message is filled in last, so a "%1" or "%2" inside it is kept as text and not taken for a
  // placeholder.
  lines << QStringLiteral("%1 %2").arg(level).arg(in(message));
  // One line is added per call, so dropping one from the front is enough to keep the newest
  // kTraceLines.
  if (lines.size() > EngineSession::kTraceLines) lines.removeFirst();
}

void QXWinHelp(int32_t hwnd, const char* helpFile, int32_t command, int32_t data) {
  Q_UNUSED(hwnd);
  Q_UNUSED(helpFile);
  // The help window over the program's help pages, at its contents (the pages carry no
  // contexts); the request is kept in the trace.
  WriteTraceLog(QStringLiteral("Help asked for: command %1, context %2").arg(command).arg(data).toUtf8().constData(), 4);
  // A help window needs a widget application; in a process that runs without one, the request
  // stops at the trace.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) options::showHelp();
}

int32_t GetDialogHelpID(int32_t topLevelHwnd) {
  Q_UNUSED(topLevelHwnd);
  return 0;  // the engine's dialogs carry no help contexts
}

int32_t GetActiveSubMenuHelpID() { return 0; }

void AttemptRecovery() {
  // Every change is committed when it is made, so an interrupted run leaves nothing to recover.
}

void ExecuteBatchFile(char* path) {
  char message[512];
  if (RunBatchFile(path, message, int32_t(sizeof message)) != 0) WriteTraceLog(message, 4);
}

// Runs the commands in file order and stops at the first that is unknown or fails. Commands before
// it have already run and are not undone, because each line is checked only when its turn comes.
// The answer is 0 or the failure's code, with its text both in message and in the trace.
int32_t RunBatchFile(const char* path, char* message, int32_t messageSize) {
  const QString file = in(path);
  const auto fail = [&](int32_t code, const QString& text) {
    out(message, messageSize, text);
    WriteTraceLog(text.toUtf8().constData(), 4);
    return code;
  };
  // Cleared first, so that after success the caller finds an empty message and not its buffer's
  // old content.
  out(message, messageSize, QString());
  QFile f(file);
  if (file.isEmpty() || !QFileInfo(file).isFile())
    return fail(53, QStringLiteral("The batch file \"%1\" does not exist.").arg(file));
  if (!f.open(QIODevice::ReadOnly))
    return fail(75, QStringLiteral("The batch file \"%1\" cannot be read: %2").arg(file, f.errorString()));
  // Splitting at the line feed leaves a carriage return at the end of lines from Windows files;
  // trimmed() below removes it.
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  int commands = 0;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    // Blank lines and lines starting with ; or # are skipped but still counted, so the number in a
    // message is the one an editor shows.
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
    const qint32 command = batchCommandId(line);
    const QString where = QStringLiteral("The batch file \"%1\", line %2 (\"%3\")").arg(file).arg(i + 1).arg(line);
    if (command <= 0) return fail(IME_INVALIDVALUE, where + QStringLiteral(": not an engine command."));
    const qint32 code = EngineMenus::instance().execute(command);
    if (code != IME_OK) return fail(code, where + QStringLiteral(": the command failed (code %1).").arg(code));
    ++commands;
  }
  // A file of nothing but blanks and remarks is reported as an error, so that it does not pass for
  // a run that did something.
  if (commands == 0) return fail(IME_INVALIDVALUE, QStringLiteral("The batch file \"%1\" holds no command.").arg(file));
  return 0;
}

int32_t StatusClick(int32_t pane) {
  Q_UNUSED(pane);
  return 0;  // no engine operation runs between calls, so there is nothing to cancel
}

void RegisterDiagramMaximized(int32_t maximised) {
  Q_UNUSED(maximised);  // the engine's windows keep no layout that depends on it
}

void SaveUndoStateInINIFile() {
  // Undo lives in each diagram window for its lifetime; nothing is kept in the settings.
}

int16_t bIsBiDirectionalLanguageVersion() { return boolean(state().switches().bidirectional); }

int16_t bIsRightToLeftTextDir(char* text, int32_t direction) {
  // 2 right to left; 3 contextual: as the text's first strong character says.
  if (direction == 2) return kTrue;
  if (direction == 3) return boolean(in(text).isRightToLeft());
  return kFalse;
}

// Changes the text in place, and only in a bidirectional version. The caller's buffer must have
// spare room: the mark takes three bytes in UTF-8, so a text of 10 bytes grows to 13 and its NUL.
// Calling it twice puts two marks in front.
void ConvertFromLtrToRtlForExplorerTree(char* text) {
  if (!text || !state().switches().bidirectional) return;
  // A right-to-left mark in front makes the tree lay the text out right to left.
  const QString converted = QChar(0x200F) + in(text);
  // The size given here is an assumption about the caller's buffer, kRtlRoom bytes counted from
  // the old NUL; it is not measured.
  out(text, int32_t(std::strlen(text)) + kRtlRoom, converted);
}

int32_t IsReadonlyVersion() { return state().switches().readOnlyVersion ? 1 : 0; }

// ---- encyclopedia locks, permissions and identity -------------------------------------------

int32_t OpenLockEncyclopediaExt(int32_t mode, int32_t netId) {
  Q_UNUSED(netId);
  // The injected fault comes before the lock is taken, so a call made to fail this way leaves the
  // lock count as it was.
  if (const auto rc = injectedFault("OpenLockEncyclopediaExt")) return *rc;
  // The mode is only checked for its range of 1 to 3; all three take the same lock, which
  // CloseUnlockEncyclopediaExt has to give back.
  if (!ency() || mode < 1 || mode > 3) return IME_ENCYLOCKFAILED;
  state().lockEncyclopedia();
  return 0;
}

int32_t CloseUnlockEncyclopediaExt(int32_t mode, int32_t netId) {
  Q_UNUSED(mode);
  Q_UNUSED(netId);
  if (const auto rc = injectedFault("CloseUnlockEncyclopediaExt")) return *rc;
  state().unlockEncyclopedia();
  return 0;
}

int32_t CloseUnlockCommitEncyclopediaExt(int32_t mode, int32_t netId, int32_t commit) {
  Q_UNUSED(commit);  // changes are committed when they are made
  // Passing the call on also means that a fault injected for CloseUnlockEncyclopediaExt shows up
  // here under that name.
  return CloseUnlockEncyclopediaExt(mode, netId);
}

int32_t GetEncyLockCount() { return state().encyclopediaLockCount(); }

// There is room for one backup: a second call before a restore replaces the first.
void RBACL_BackupPermissions() {
  for (int i = 0; i < 3; ++i) session().groupsBackup[i] = session().activeGroups[i];
  session().groupsBackupHeld = true;
}

// A restore uses the backup up, so a second restore does nothing and cannot bring back old groups
// over newer ones. RBACL_ClearPermissionsBackup gives the backup up without touching the active
// groups.
void RBACL_RestorePermissions() {
  if (!session().groupsBackupHeld) return;
  for (int i = 0; i < 3; ++i) session().activeGroups[i] = session().groupsBackup[i];
  session().groupsBackupHeld = false;
}

void RBACL_ClearPermissionsBackup() { session().groupsBackupHeld = false; }

// Neither of these two sets anything: they confirm that the name is the logged-in user's, or
// refuse and hand back the right one in the caller's buffer.
int32_t QXSetAuthUser(char* text) { return confirmIdentity(text); }
int32_t QXSetAuditId(char* text) { return confirmIdentity(text); }

// On success *handle is positive and the message empty. When the definition cannot be opened,
// *handle is -1, the message says why and the matching code is returned. A lock of 0 opens without
// locking.
int32_t OpenLockDefinitionInheritInner(int32_t lock, int32_t* ddId, int32_t* handle, int32_t inherit, int32_t quiet,
                                       char* message, int32_t messageSize) {
  Q_UNUSED(inherit);
  Q_UNUSED(quiet);
  if (!ddId || !handle) return IME_NULLLPHANDLE;
  if (const auto rc = injectedFault("OpenLockDefinitionInheritInner")) {
    out(message, messageSize, QString());
    return *rc;
  }
  Error err;
  *handle = ency() ? state().openDefinition(*ddId, lock != 0, &err) : 0;
  if (*handle > 0) {
    out(message, messageSize, QString());
    return IME_OK;
  }
  *handle = -1;
  // Nothing was called that could fill err when no encyclopedia is open, so the reason is made
  // here.
  if (!ency()) err = Error{ErrorCode::NoEncyclopedia, QStringLiteral("No encyclopedia is open."), 0};
  out(message, messageSize, err.message);
  return code(err);
}

int16_t IsThereADisplayModeIndex() { return kTrue; }
int16_t IsCompleteDisplayModeReIndexNeeded() { return kFalse; }

// ---- windows --------------------------------------------------------------------------------

void ReleaseDiagramTypeXML(int32_t xml) { EngineMenus::instance().releaseDiagramTypeXml(xml); }

// Any mode other than kReadOnly opens the diagram for editing. After a failure *handle is 0, and
// the code tells a diagram that was not found from one that could not be opened.
int32_t OpenDiagramExt(int32_t* ddId, int32_t* handle, int32_t mode) {
  if (!ddId || !handle) return IME_BADPARAMETER;
  Error e;
  *handle = DiagramWindows::open(*ddId, mode == DiagramWindows::kReadOnly ? DiagramWindows::kReadOnly
                                                                          : DiagramWindows::kEditable,
                                 0, &e);
  return *handle ? IME_OK : imfResult(e, IME_DIAGFINDFAILED, IME_DIAGOPENFAILED);
}

int32_t QXS_DgmDrop(int32_t hDgm, const char* dropList, const int32_t* point) {
  QList<DropEntry> entries;
  if (!dropList || !parseDropList(QByteArray(dropList), &entries)) return IME_INVALIDVALUE;
  // The point is a pair, x then y. A null pointer is allowed and passes kNoDropPoint, leaving the
  // drop without a position from the caller.
  const QPoint at = point ? QPoint(point[0], point[1]) : kNoDropPoint;
  Error e;
  return dropOnDiagram(hDgm, entries, at, nullptr, &e) ? IME_OK : imfResult(e, IME_DIAGBADHANDLE, IME_ERROR);
}

void EmptySelectHWND(int32_t hDgm) {
  if (state().diagram(hDgm)) DiagramOps::clearSelection(hDgm);
}

int32_t RefreshForRepresentationalConsistency3(int32_t hDgm, int32_t reserved1, int32_t reserved2, int32_t dgx) {
  // The empty text stands for a list without ids, which passes the check in the longer form.
  return RefreshForRepresentationalConsistency7(hDgm, reserved1, reserved2, dgx, "");
}

// Gives each symbol the present name of the definition it depicts. Symbols without a definition,
// or whose definition cannot be read, keep their names. The answer is 1 even when nothing had to
// be renamed, and 0 for an unknown diagram, no encyclopedia or a bad id list.
int32_t RefreshForRepresentationalConsistency7(int32_t hDgm, int32_t reserved1, int32_t reserved2, int32_t dgx,
                                              const char* newDefinitionIds) {
  Q_UNUSED(reserved1);
  Q_UNUSED(reserved2);
  Q_UNUSED(dgx);
  OpenDiagram* d = state().diagram(hDgm);
  ModelStore* s = ency() ? &ency()->store() : nullptr;
  if (!d || !s) return 0;
  // The ids are checked but not used to narrow the work. The check runs before any rename, so a
  // list such as "12,x" or "12,-3" is refused with the diagram untouched; "12,,15" passes, as
  // empty parts are skipped.
  for (const QString& id : in(newDefinitionIds).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    if (id.trimmed().toInt(&ok) <= 0 || !ok) return 0;
  }
  // Renames are collected first and carried out afterwards, so that the symbols are not changed
  // while their list is being walked.
  QList<std::pair<qint32, QString>> renames;
  for (const DiagramSymbol& sym : d->document.symbols()) {
    Item def;
    if (!sym.definitionId || !s->read(sym.definitionId, &def) || def.name == sym.record.item.name) continue;
    renames << std::make_pair(sym.handle, def.name);
  }
  for (const auto& [handle, name] : renames) DiagramOps::rename(hDgm, handle, name);
  return 1;
}

int32_t DesignWndInit2(int32_t hDgm, int32_t reserved1, int32_t reserved2, int32_t dgx) {
  Q_UNUSED(reserved1);
  Q_UNUSED(reserved2);
  Q_UNUSED(dgx);
  if (!state().diagram(hDgm)) return 0;
  DiagramOps::changedAll(hDgm);
  return 1;
}

// Answers how many symbols disagree with their definitions, or -1 when there is no such diagram,
// no encyclopedia or the file cannot be written. It corrects nothing;
// RefreshForRepresentationalConsistency7 applies the same name test and does the renaming.
int16_t ShowRepConInconsistencies2(int32_t* hDgm, int16_t show, const char* fileName) {
  OpenDiagram* d = hDgm ? state().diagram(*hDgm) : nullptr;
  ModelStore* s = ency() ? &ency()->store() : nullptr;
  if (!d || !s) return -1;
  // Only numbers and the two fixed problem words go into this XML, so nothing in it needs
  // escaping. A name added here would have to be escaped.
  QString xml = QStringLiteral("<RepConInconsistencies ddId=\"%1\">").arg(d->document.ddId());
  QList<EngineDialogs::Inconsistency> found;
  for (const DiagramSymbol& sym : d->document.symbols()) {
    if (!sym.definitionId) continue;
    Item def;
    const bool exists = s->read(sym.definitionId, &def);
    // The comparison is exact: "Order" and "order" count as different names.
    if (exists && def.name == sym.record.item.name) continue;
    const QString problem = exists ? QStringLiteral("name") : QStringLiteral("missing");
    xml += QStringLiteral("<Symbol ddId=\"%1\" Definition=\"%2\" Problem=\"%3\"/>")
               .arg(sym.ddId())
               .arg(sym.definitionId)
               .arg(problem);
    found << EngineDialogs::Inconsistency{sym.handle, sym.ddId(), sym.record.item.name, sym.definitionId,
                                          exists ? def.name : QString(), !exists};
  }
  xml += QStringLiteral("</RepConInconsistencies>");
  // A file name takes precedence over show: the XML is written and neither trace nor dialog
  // follows. With no file name and show at 0, the caller gets just the count.
  if (fileName && *fileName) {
    QFile file(in(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml.toUtf8()) < 0) return -1;
  } else if (show != 0) {
    for (const EngineDialogs::Inconsistency& i : found)
      WriteTraceLog(QStringLiteral("Symbol %1: definition %2 %3")
                        .arg(i.symbolId)
                        .arg(i.definitionId)
                        .arg(i.definitionMissing ? QStringLiteral("missing") : QStringLiteral("name"))
                        .toUtf8()
                        .constData(),
                    4);
    engineDialogs().showInconsistencies(d->handle, found, d->windowHandle);
  }
  return int16_t(found.size());
}

void EditDiagramAttributes(int32_t hwnd) {
  Q_UNUSED(hwnd);  // the dialog is owned by the diagram's window
  // The second argument is a symbol's handle in StartQXEditDialog; the 0 here asks for the
  // diagram's own attributes.
  if (state().diagram(state().currentDiagram())) editItemAttributes(state().currentDiagram(), 0);
}

// The id is the symbol's ddId in the current diagram, not its handle. A symbol that depicts a
// definition opens that definition, read-only if the diagram is; one without a definition opens
// its own attributes. An unknown id or no current diagram does nothing.
void StartQXEditDialog(int32_t itemId) {
  OpenDiagram* d = state().diagram(state().currentDiagram());
  const DiagramSymbol* s = d ? d->document.symbolById(itemId) : nullptr;
  if (!s) return;
  // The engine's answer is not asked for: the dialog reports its own outcome.
  if (s->definitionId > 0) editDefinition(s->definitionId, d->readOnly || d->viewOnly, d->windowHandle);
  else editItemAttributes(state().currentDiagram(), s->handle);
}

int32_t iMapTypeSubtype2MenuId(int32_t symType, int32_t subIndex) {
  // The stand-in's line types have no sub-types: every sub-type index draws the plain line.
  Q_UNUSED(subIndex);
  // This asks the open encyclopedia's metamodel and not mm(), so without an encyclopedia the
  // answer is 0 and the default metamodel is not consulted.
  const Encyclopedia* e = ency();
  const MetaType* t = e ? e->metamodel().type(kSymbolClass, symType) : nullptr;
  if (!t || !t->isLine) return 0;
  return DiagramOps::drawCommand(symType, true);
}

// One refusal does not end the loop. With a clean diagram A, a changed B answered Cancel and a
// changed C answered No, A and C are closed, B stays and the result is 0. The result is -1 when no
// window had to be kept.
int16_t bCloseAllWindowsInner(int16_t force) {
  Q_UNUSED(force);
  // A diagram window with unsaved changes closes only as its user says: saved first (Yes),
  // its changes dropped (No), or kept open with the rest of the close refused (Cancel). An
  // unattended run has no one to ask: such windows stay open.
  const bool quiet = EngineSession::instance().quietMode;
  bool refused = false;
  for (int32_t h : state().openDiagrams()) {
    OpenDiagram* d = state().diagram(h);
    // Each handle is looked up afresh, and one that no longer leads to a diagram is passed over,
    // as is a diagram without a window.
    if (!d || !d->windowHandle) continue;
    if (d->document.isDirty()) {
      if (quiet) {
        refused = true;
        continue;
      }
      const int answer = qx::win::MsgBox(
          QStringLiteral("Save the changes to the diagram \"%1\"?").arg(d->document.record().item.name),
          qx::win::vbYesNoCancel | qx::win::vbQuestion);
      if (answer == qx::win::vbCancel) {
        refused = true;
        continue;
      }
      if (answer == qx::win::vbYes) {
        qint32 id = 0;
        Error e;
        // A failed save counts as a refusal: the window stays open with its changes, since closing
        // it now would lose what the user asked to keep.
        if (!state().saveDiagram(h, &id, &e)) {
          qx::win::MsgBox(e.message, qx::win::vbCritical);
          refused = true;
          continue;
        }
      }
    }
    state().closeDiagram(d->windowHandle);
  }
  return boolean(!refused);
}

int32_t GetSymNameTextRectWhenInsideSymbol(int32_t hDgm, int32_t hSym, int32_t* left, int32_t* top, int32_t* right,
                                           int32_t* bottom, int16_t singleLineHeight) {
  OpenDiagram* d = hDgm ? state().diagram(hDgm) : nullptr;
  const DiagramSymbol* s = d && hSym ? d->document.symbol(hSym) : nullptr;
  if (!s || !left || !top || !right || !bottom || !mm()) return 0;
  // The label as the view draws it, with the name placed inside the symbol.
  const DiagramPainter painter(*mm());
  SymbolLook look = painter.lookOf(*s);
  look.nameInside = true;
  // Rounded outwards to whole units, so that no part of the label is cut off. The right and bottom
  // edges are given as left + width and top + height because QRect's own right() and bottom() are
  // one less.
  QRect rect = painter.labelRect(*s, look).toAlignedRect();
  if (singleLineHeight) {
    // A name font without a height is one that is not set, and the symbol's general font takes its
    // place.
    const SymbolFont& font = s->data.nameFont.height > 0 ? s->data.nameFont : s->data.allFont;
    // A height of 90, also used when neither font has one, gives 90 * 2 / 10 + 4 = 22; a height of
    // 50 gives 14 and is raised to 16. The result can only shorten the rectangle, never make it
    // taller.
    const int line = std::max(16, (font.height > 0 ? font.height : 90) * 2 / 10 + 4);
    rect.setHeight(std::min(rect.height(), line));
  }
  *left = rect.left();
  *top = rect.top();
  *right = rect.left() + rect.width();
  *bottom = rect.top() + rect.height();
  return 1;
}

int32_t hCreateNewFontInner(const char* face, int32_t height, int32_t flags, int32_t* out, int32_t reserved) {
  Q_UNUSED(out);
  Q_UNUSED(reserved);
  // A height of 90 is 9 points: 9 * 96 / 72 = 12 pixels, passed as -12. Zero or less is passed as
  // 0, which leaves the height unspecified.
  constexpr int kPointsPerInch = 72, kScreenDpi = 96;
  qx::gfx::LogFont font;
  font.faceName = in(face);
  // A character height in pixels of the screen: tenths of a point, negative as the em height.
  font.height = height > 0 ? -qRound(height / 10.0 * kScreenDpi / kPointsPerInch) : 0;
  // The flags add up: 6 is bold and italic, 24 underlined and struck out. Bits other than these
  // four are ignored.
  font.weight = (flags & 2) ? 700 : 400;
  font.italic = flags & 4;
  font.underline = flags & 8;
  font.strikeOut = flags & 16;
  return int32_t(qx::gfx::createFont(font));
}

int32_t iGetTextExtentXY(int32_t dc, int32_t font, const char* text, int32_t length, int32_t* width, int32_t* height) {
  // The type is checked before selecting, because selecting a pen or brush would replace that
  // object in the device context and not its font. When the answer is 0, width and height are left
  // as they were.
  if (!width || !height || qx::gfx::objectType(qx::gfx::Handle(font)) != qx::gfx::ObjectType::Font) return 0;
  const QByteArray bytes(text ? text : "", text ? qsizetype(std::strlen(text)) : 0);
  // The length counts UTF-8 bytes and not characters: "né" needs 3. A negative length measures an
  // empty text, and one past the NUL measures the whole text.
  const QString measured = QString::fromUtf8(bytes.left(std::max(0, length)));
  const qx::gfx::Handle previous = qx::gfx::selectObject(qx::gfx::Handle(dc), qx::gfx::Handle(font));
  if (!previous) return 0;
  const std::optional<QSize> size = qx::gfx::textExtent(qx::gfx::Handle(dc), measured);
  // The earlier font goes back before the result is looked at, so the device context is restored
  // even when measuring fails.
  qx::gfx::selectObject(qx::gfx::Handle(dc), previous);
  if (!size) return 0;
  *width = size->width();
  *height = size->height();
  return 1;
}

// ---- selected items --------------------------------------------------------------------------

int32_t xpGetFirstSelect() { return design::firstSelected(); }
int32_t xpGetNextSelect(int32_t following) { return design::nextSelected(following); }
int32_t iGetSelectedType(int32_t entry) { return design::selectedType(entry); }

namespace {

// One CSV field: always quoted, inner quotes doubled, so that commas, quotes and line breaks
// stay inside the field.
void appendCsvField(QByteArray& out, const QString& text) {
  out += '"';
  // The text a "b" comes out as "a ""b""", and an empty text as a pair of quotes.
  out += text.toUtf8().replace('"', "\"\"");
  out += '"';
}

// The items of the ids, read in one query per class when many are asked for.
bool readSelectedItems(const QList<int32_t>& ids, const QList<int32_t>& classes, QHash<int32_t, Item>* items) {
  // The limit applies to each class by itself. With 40 items of one class and 3 of another, the 40
  // are fetched by a single query for the class and the 3 are read one at a time.
  constexpr qsizetype kReadAllFrom = 32;
  ModelStore& store = ency()->store();
  QHash<int32_t, qsizetype> perClass;
  for (int32_t c : classes) ++perClass[c];
  for (auto it = perClass.cbegin(); it != perClass.cend(); ++it) {
    if (it.value() < kReadAllFrom) continue;
    QList<Item> all;
    ItemFilter filter;
    filter.itemClass = it.key();
    if (!store.readItems(filter, &all)) return false;
    // The query brings in the whole class, so the map can hold items nobody selected. Callers must
    // walk their own list of ids and not the map.
    for (const Item& item : all) items->insert(item.ddId, item);
  }
  for (int32_t id : ids) {
    // Skips what the class queries found and ids that occur twice. An item given under the wrong
    // class is not found by the query and is still read here.
    if (items->contains(id)) continue;
    Item item;
    // One item that cannot be read fails the whole selection, so an export is never short of a row
    // without notice.
    if (!store.read(id, &item)) return false;
    items->insert(id, item);
  }
  return true;
}

}  // namespace

// Each line is "id,class,type". All lines are checked and all items read before the user is asked
// for a file name, so a bad selection fails without a dialog. Cancelling the dialog gives the same
// answer as a failure.
int16_t ExportCSVForSelectedItems(const char* const* lines) {
  if (!lines || !ency()) return kFalse;
  QList<int32_t> ids, classes;
  // The array ends at a null pointer or at an empty string, whichever comes first.
  for (const char* const* line = lines; *line && **line; ++line) {
    const QList<QByteArray> parts = QByteArray(*line).split(',');
    bool ok[3] = {false, false, false};
    if (parts.size() != 3) return kFalse;
    const int32_t id = parts[0].trimmed().toInt(&ok[0]);
    const int32_t itemClass = parts[1].trimmed().toInt(&ok[1]);
    // The type has to be a number but is not kept: class and type in the file come from the stored
    // item.
    parts[2].trimmed().toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2]) return kFalse;
    ids << id;
    classes << itemClass;
  }
  QHash<int32_t, Item> items;
  if (!readSelectedItems(ids, classes, &items)) return kFalse;

  QString path;
  if (engineDialogs().saveFile(QStringLiteral("Export Selected Items"), QStringLiteral("CSV files (*.csv)"),
                               QStringLiteral("csv"), &path) == EngineDialogs::Answer::Cancel ||
      path.isEmpty())
    return kFalse;

  QByteArray out;
  out.reserve(64 * (ids.size() + 1));
  bool first = true;
  for (const char* header : {"Id", "Class", "Type", "Type Name", "Name"}) {
    if (!first) out += ',';
    appendCsvField(out, QString::fromLatin1(header));
    first = false;
  }
  out += "\r\n";
  // Rows follow the order of the selection, and an id given twice gets two rows. An empty
  // selection still makes a file, holding the headings alone.
  for (int32_t id : ids) {
    const Item& item = items[id];
    const MetaType* t = typeOf(item.itemClass, item.type);
    appendCsvField(out, QString::number(item.ddId));
    out += ',';
    appendCsvField(out, QString::number(item.itemClass));
    out += ',';
    appendCsvField(out, QString::number(item.type));
    out += ',';
    // A type the metamodel does not know leaves its name empty; the number beside it is still
    // written.
    appendCsvField(out, t ? t->name : QString());
    out += ',';
    appendCsvField(out, item.name);
    out += "\r\n";
  }
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves
  // an existing file of that name as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) return kFalse;
  return kTrue;
}

// ---- browsers --------------------------------------------------------------------------------

void SetRefreshTreeViewCallBack(void (*refresh)()) { session().refreshTreeView = refresh; }

int32_t GetAutoRefresh() { return session().autoRefresh ? 1 : 0; }

void SetAutoRefresh(int32_t on) { session().autoRefresh = on != 0; }

// ---- metamodel queries ------------------------------------------------------------------------

void bReportInitialFieldInfoInner(int32_t report) {
  // The fields go to the host one call at a time, in the metamodel's order; a report of 0 sends
  // none.
  if (!report || !mm()) return;
  for (const MetaStandardField& f : mm()->standardFields())
    state().callHost(QStringLiteral("CallbackBuildStdTypes"),
                     {f.id, f.name, f.legend, f.nameStub, QString(f.type), f.length, f.decimals, f.source, f.sourceText,
                      f.appliesTo});
}

// Property numbers start at 1, so a match at index 0 gives 1. An unknown type and an unknown
// control index end alike: both outputs are 0 and the code is IME_DEFNOSUCHATTR.
int32_t GetXControlIndexToPropNum(int32_t itemClass, int32_t type, int32_t controlIndex, int32_t* propertyNumber,
                                  int32_t* groupNumber) {
  const MetaType* t = typeOf(itemClass, type);
  if (t)
    for (qsizetype i = 0; i < t->properties.size(); ++i)
      if (t->properties[i].controlIndex == controlIndex) {
        if (propertyNumber) *propertyNumber = int32_t(i + 1);
        if (groupNumber) *groupNumber = t->properties[i].groupNumber;
        return 0;
      }
  if (propertyNumber) *propertyNumber = 0;
  if (groupNumber) *groupNumber = 0;
  return IME_DEFNOSUCHATTR;
}

int32_t SymbolRepresentsRepConType(int32_t symbolType) {
  const MetaType* t = typeOf(kSymbolClass, symbolType);
  // An unknown type gets the same answer as a type that represents nothing.
  return t ? t->represents : kRepresentsNone;
}

// The -1 that means no definition also ends the walk, which NextSymbolRepresentsDefinition always
// does on its first call.
int32_t FirstSymbolRepresentsDefinition(int32_t symbolType) {
  const MetaType* t = typeOf(kSymbolClass, symbolType);
  return t && t->definedByType > 0 ? t->definedByType : -1;
}

int32_t NextSymbolRepresentsDefinition(int32_t symbolType, int32_t previousDefinitionType) {
  Q_UNUSED(symbolType);
  Q_UNUSED(previousDefinitionType);
  return -1;  // a symbol type represents one definition type
}

// The return value is 0 in every case; a caller sees that there is no relation from the -1 in both
// outputs.
int32_t FirstSymbolRepresentsImplicitRelation(int32_t symbolType, int32_t* definitionType, int32_t* propertyIndex) {
  const MetaType* t = typeOf(kSymbolClass, symbolType);
  const bool any = t && !t->implicitRelations.isEmpty();
  if (definitionType) *definitionType = any ? t->implicitRelations.first().definitionType : -1;
  if (propertyIndex) *propertyIndex = any ? t->implicitRelations.first().propertyIndex : -1;
  return 0;
}

// Nothing is remembered between calls: the caller passes back the pair it got last and receives
// the one after it. With (10,1), (10,3), (12,2), the pair (10,3) leads to (12,2), and (12,2) leads
// to -1 in both outputs.
int32_t NextSymbolRepresentsImplicitRelation(int32_t symbolType, int32_t previousDefinitionType, int32_t previousIndex,
                                             int32_t* definitionType, int32_t* propertyIndex) {
  const MetaType* t = typeOf(kSymbolClass, symbolType);
  // Stays -1 when the pair is not in the list, which ends the walk. The loop goes on after a
  // match, so for a repeated pair its last place counts and the walk cannot go round in a circle.
  qsizetype next = -1;
  if (t)
    for (qsizetype i = 0; i < t->implicitRelations.size(); ++i)
      if (t->implicitRelations[i].definitionType == previousDefinitionType &&
          t->implicitRelations[i].propertyIndex == previousIndex)
        next = i + 1;
  const bool any = t && next > 0 && next < t->implicitRelations.size();
  if (definitionType) *definitionType = any ? t->implicitRelations[next].definitionType : -1;
  if (propertyIndex) *propertyIndex = any ? t->implicitRelations[next].propertyIndex : -1;
  return 0;
}

int32_t DefTypeIsInstantiable(int32_t definitionType) {
  const MetaType* t = typeOf(kDefinitionClass, definitionType);
  return t && t->instantiable ? 1 : 0;
}

int32_t DefTypeIsAddressable(int32_t definitionType) {
  const MetaType* t = typeOf(kDefinitionClass, definitionType);
  return t && t->addressable ? 1 : 0;
}

int32_t bIsDefinitionExplicitRelation(int32_t definitionType) {
  return mm() && mm()->hasExplicitRelationSymbol(definitionType) ? 1 : 0;
}

// Looks upwards, to the types this one is a sub-type of, while GetDictSubType looks downwards. In
// both, index starts at 0 and an answer of 0 ends the walk.
int32_t DefSubTypeOf(int32_t definitionType, int32_t index) {
  const MetaType* t = typeOf(kDefinitionClass, definitionType);
  return t && index >= 0 && index < t->subTypeOf.size() ? t->subTypeOf[index] : 0;
}

int32_t GetDictSubType(int32_t itemClass, int32_t type, int32_t index) {
  // The list is built anew on each call, so the caller can mix walks over different types freely.
  const QList<int32_t> direct = subTypesOf(itemClass, type, false);
  return index >= 0 && index < direct.size() ? direct[index] : 0;
}

// Must come before GetDictAllSubTypes. A second call for another type replaces the list, so two of
// these walks cannot be nested.
void InitGetDictAllSubTypes(int32_t itemClass, int32_t type) { allSubTypes() = subTypesOf(itemClass, type, true); }

int32_t GetDictAllSubTypes(int32_t itemClass, int32_t type, int32_t index) {
  Q_UNUSED(itemClass);
  Q_UNUSED(type);
  // Class and type are ignored: the list is the one from the last InitGetDictAllSubTypes, whatever
  // the caller names here, and it is empty before the first or after a dispose.
  const QList<int32_t>& all = allSubTypes();
  return index >= 0 && index < all.size() ? all[index] : 0;
}

void DisposeGetDictAllSubTypes() { allSubTypes().clear(); }

int16_t GetNextAssignedSymbolType(int32_t diagramType, int16_t pass, int16_t first) {
  // The walk over the symbol types of one pass, kept between calls as the caller expects.
  static int32_t walkType = 0;
  static int16_t walkPass = 0;
  static qsizetype position = 0;
  // A change of diagram type or pass restarts the walk even without first. Two walks taken in turn
  // would therefore keep restarting each other.
  if (first || walkType != diagramType || walkPass != pass) {
    walkType = diagramType;
    walkPass = pass;
    position = 0;
  }
  const MetaType* t = typeOf(kDiagramClass, diagramType);
  // The position moves past entries of other passes too. For entries of passes 1, 2, 1 and a walk
  // of pass 1, the calls give the first entry, then the third, then 0, and go on giving 0 until a
  // restart.
  while (t && position < t->symbols.size()) {
    const MetaDiagramSymbol& s = t->symbols[position++];
    if (s.pass == pass) return int16_t(s.symbolType);
  }
  return 0;
}

int16_t bEntTypeIsLine(int32_t symbolType) { return boolean(mm() && mm()->isLineType(symbolType)); }

int16_t bTypeIsDepictedAs(int32_t type, int32_t otherType) {
  const MetaType* t = typeOf(kSymbolClass, type);
  // A missing or non-numeric entry reads as 0, so it matches an otherType of 0.
  return boolean(t && t->information.value(2).toInt() == otherType);
}

int32_t GetMetaDataPosRestrictType(int32_t symbolType, int32_t index, int16_t* restriction) {
  const MetaType* t = typeOf(kSymbolClass, symbolType);
  // 0 inside the host's edge, 1 outside it.
  const QString text = t && (index == 0 || index == 1) ? t->information.value(index == 0 ? 9 : 10) : QString();
  // An index other than 0 or 1 gives an empty text and thus no restriction, but not an error; the
  // error code is kept for an unknown symbol type.
  if (restriction) *restriction = boolean(text == QLatin1String("T"));
  return t ? 0 : IME_UNKNOWNOBJECT;
}

int32_t GetMetaDataSizeRestrictResizeAllowed(int32_t symbolType, int16_t* resizeAllowed) {
  Q_UNUSED(symbolType);
  if (resizeAllowed) *resizeAllowed = kTrue;
  return 1;  // symbol types carry no size restriction
}

void GetMetaDataPortHostRefProp(int32_t symbolType, char* buffer, int32_t size) {
  Q_UNUSED(symbolType);
  out(buffer, size, QString());  // no symbol type hosts ports through a property
}

// The iterator is the tuple's position in the list. With two tuples this gives 0, the next call
// gives 1 and the one after it -1; the return value is 0 throughout.
int32_t FirstSymbolRepresentsExplicitRelationConnTuple(int32_t symbolType, int32_t* iterator, int32_t* from,
                                                       int32_t* to) {
  const QList<MetaConnectionRule> tuples = explicitTuples(symbolType);
  if (iterator) *iterator = tuples.isEmpty() ? -1 : 0;
  if (from) *from = tuples.isEmpty() ? -1 : tuples[0].t1;
  if (to) *to = tuples.isEmpty() ? -1 : tuples[0].t2;
  return 0;
}

int32_t NextSymbolRepresentsExplicitRelationConnTuple(int32_t symbolType, int32_t iterator, int32_t* next, int32_t* from,
                                                      int32_t* to) {
  const QList<MetaConnectionRule> tuples = explicitTuples(symbolType);
  // Only the position comes from the caller; the tuples are collected again. A caller that passes
  // the final -1 back gets -1 again and does not start over.
  const int32_t n = iterator + 1;
  const bool any = iterator >= 0 && n < tuples.size();
  if (next) *next = any ? n : -1;
  if (from) *from = any ? tuples[n].t1 : -1;
  if (to) *to = any ? tuples[n].t2 : -1;
  return 0;
}

// Index 0 is the only one with an answer, as a symbol type has one defining type. On failure none
// of the outputs is written. The two tags are always emptied on success.
int32_t GetMetaDataSymbolRepresentsExplicitDetail(int32_t symbolType, int32_t index, int16_t* definitionType,
                                                  char* fromProperty, char* toProperty, char* fromTag, char* toTag) {
  const MetaType* t = typeOf(kSymbolClass, symbolType);
  ExplicitDetail d;
  if (!t || t->represents != kRepresentsExplicit || index != 0 || !explicitDetail(t->definedByType, &d))
    return IME_UNKNOWNOBJECT;
  if (definitionType) *definitionType = int16_t(d.definitionType);
  out(fromProperty, kExplicitDetailSize, d.fromProperty);
  out(toProperty, kExplicitDetailSize, d.toProperty);
  out(fromTag, kExplicitDetailSize, QString());
  out(toTag, kExplicitDetailSize, QString());
  return 0;
}

int32_t GetMetaDataDefinitionRepresentsExplicitDetail(int32_t definitionType, int32_t index, char* fromProperty,
                                                      char* toProperty, char* fromTag, char* toTag) {
  ExplicitDetail d;
  // Having end properties is not enough here: some symbol type must also show the definition as an
  // explicit relation.
  if (index != 0 || !bIsDefinitionExplicitRelation(definitionType) || !explicitDetail(definitionType, &d))
    return IME_UNKNOWNOBJECT;
  out(fromProperty, kExplicitDetailSize, d.fromProperty);
  out(toProperty, kExplicitDetailSize, d.toProperty);
  out(fromTag, kExplicitDetailSize, QString());
  out(toTag, kExplicitDetailSize, QString());
  return 0;
}

// The connection rules belong to the line symbols and not to the definition, so this looks for a
// symbol type that is defined by it and has at least one explicit tuple.
int16_t DefinitionExplicitRelationHasConnects(int32_t definitionType) {
  if (!mm()) return kFalse;
  for (const MetaType* s : mm()->types(kSymbolClass))
    if (s->represents == kRepresentsExplicit && s->definedByType == definitionType && !explicitTuples(s->number).isEmpty())
      return kTrue;
  return kFalse;
}

// Walks the reference types of one property. The handle stands for a link holding class, type,
// property number and position; each call answers one type and a handle for the following one, or
// 0 after the last.
int32_t GetMetaDataRefType(int32_t handle, int32_t* refType, int32_t* next) {
  const MetaChainLink* link = session().chainLink(handle);
  const MetaType* t = link && link->kind == MetaChainLink::RefType ? typeOf(link->itemClass, link->type) : nullptr;
  // The property number starts at 1, as in GetXControlIndexToPropNum, hence the range check and
  // the minus 1.
  const MetaProperty* p = t && link->number >= 1 && link->number <= t->properties.size() ? &t->properties[link->number - 1] : nullptr;
  const bool ok = p && link->index < p->refTypes.size();
  if (refType) *refType = ok ? p->refTypes[link->index] : 0;
  if (next) {
    *next = 0;
    if (ok && link->index + 1 < p->refTypes.size()) {
      // Advancing a copy keeps the link behind the caller's handle as it is, so the same handle
      // gives the same type again.
      MetaChainLink n = *link;
      ++n.index;
      *next = session().chainHandle(n);
    }
  }
  return ok ? 0 : IME_NULLHANDLE;
}

int32_t GetMetaItemInformation3(int32_t diagramType, int32_t symbolType, int32_t* isArrow, int32_t* isHierarchyNode,
                                int32_t* width, int32_t* height, int32_t* fontFlagsName, int32_t* fontHeightName,
                                int32_t* fontFlagsGC, int32_t* fontHeightGC, int32_t* fontFlagsOther,
                                int32_t* fontHeightOther, int32_t* penStyle, int32_t* textDrawFlags,
                                int32_t* styleFlags, int32_t* penColor, int32_t* fillColor, int32_t* fontColorName,
                                int32_t* fontColorGC, int32_t* fontColorOther, char* fontName, int32_t fontNameSize,
                                char* fontNameGC, int32_t fontNameGCSize, char* fontNameOther,
                                int32_t fontNameOtherSize) {
  // The outputs are filled whatever the return code is; after a failure they carry what this
  // structure holds by then, so the code has to be checked first. Null pointers are allowed for
  // outputs the caller does not want.
  design::ItemInformation i;
  const int32_t rc = design::metaItemInformation(diagramType, symbolType, &i);
  auto set = [](int32_t* p, int32_t v) {
    if (p) *p = v;
  };
  set(isArrow, i.isArrow);
  set(isHierarchyNode, i.isHierarchyNode);
  set(width, i.width);
  set(height, i.height);
  set(fontFlagsName, i.fontFlags[0]);
  set(fontHeightName, i.fontHeight[0]);
  set(fontFlagsGC, i.fontFlags[1]);
  set(fontHeightGC, i.fontHeight[1]);
  set(fontFlagsOther, i.fontFlags[2]);
  set(fontHeightOther, i.fontHeight[2]);
  set(penStyle, i.penStyle);
  set(textDrawFlags, i.textDrawFlags);
  set(styleFlags, i.styleFlags);
  set(penColor, i.penColor);
  set(fillColor, i.fillColor);
  set(fontColorName, i.fontColor[0]);
  set(fontColorGC, i.fontColor[1]);
  set(fontColorOther, i.fontColor[2]);
  // At most 32 bytes of a font name and the NUL are written, even into a larger buffer. A smaller
  // one sets its own limit: size 20 leaves room for 19 bytes.
  out(fontName, qMin(fontNameSize, 33), i.fontName[0]);
  out(fontNameGC, qMin(fontNameGCSize, 33), i.fontName[1]);
  out(fontNameOther, qMin(fontNameOtherSize, 33), i.fontName[2]);
  return rc;
}

int16_t GetMetaItemInformation4(int32_t itemClass, int32_t type, int32_t owningType, int16_t attribute, char* buffer,
                                int16_t size) {
  QString text;
  const int16_t rc = design::metaItemAttribute(itemClass, type, owningType, attribute, &text);
  // Written after a failure as well, so the buffer always ends up as a terminated text, cut to
  // size if need be.
  out(buffer, size, text);
  return rc;
}
}
