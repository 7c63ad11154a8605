// Locks, freeze and check-out on the chosen items (marks the store keeps and every write of it
// honours), the lists of connected users and held items, the lock report, and the encyclopedia
// manager over the encyclopedia files of one folder.
#include "platform/engine/imf/options/OptionsWork.h"

#include "platform/engine/EncyConnection.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/imf/EngineCommandTable.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/ImfSupport.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/grid/GridFiles.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qx::engine::options {

using namespace imf;

namespace {

// The store's property that keeps the version an item had when this program checked it out,
// so that Undo Check-Out can put it back.
QString checkOutKey(qint32 ddId) { return QStringLiteral("CheckOutVersion.") + QString::number(ddId); }

// Results that need no answer go through the host's status call; refusals and failures use MsgBox
// instead.
void tell(const QString& text) { state().callHost(QStringLiteral("SetStatusText"), {1, text}); }

// Puts the item back as the history holds it at that version (its name and properties).
bool putBack(qint32 ddId, qint32 version, Error* err) {
  // ency() must be non-null here; lockCommand checks it before its loop reaches this function.
  ModelStore& store = ency()->store();
  HistoryEntry then;
  // The scan does not stop at a match, so the last entry with that version would win. Without a
  // match, then stays as it was constructed, and the test on version and ddId below catches that.
  for (const HistoryEntry& h : store.history(ddId, err))
    if (h.version == version) then = h;
  if (then.version != version || then.ddId != ddId) return true;  // nothing to go back to
  ItemRecord now;
  if (!store.read(ddId, &now, err)) return false;
  // Already at that version: the item needs no write.
  if (now.item.version == version) return true;
  // The history keeps an entry's properties as one memo text; parsed into a bag, they can be
  // compared by name.
  const PropertyBag old = ModelStore::propertiesOfMemo(then.memo);
  now.item.name = then.name;
  // The loop walks a copy of the entries because set() changes the bag it came from. Properties
  // added since the check-out are emptied here, the old ones restored below: with old {A=1} and
  // now {A=2, B=3}, B becomes empty and A returns to 1.
  for (const PropertyBag::Entry& p : QList<PropertyBag::Entry>(now.properties.entries()))
    if (!old.contains(p.name)) now.properties.set(p.name, QString());
  for (const PropertyBag::Entry& p : old.entries()) now.properties.set(p.name, p.value);
  // Name and properties go out in one save, so the item is not stored with only one of them put
  // back. The check-out mark is still on at this point; lockCommand releases it afterwards.
  return store.save(now, err);
}

// Gives a text for messages even when little is known: "item 57" for an item that cannot be read,
// and the word "item" before the quoted name when the metamodel lacks its type.
QString describeItem(qint32 ddId) {
  Item it;
  if (!ency() || !ency()->store().read(ddId, &it)) return QStringLiteral("item %1").arg(ddId);
  const MetaType* t = metamodel() ? metamodel()->type(it.itemClass, it.type) : nullptr;
  return QStringLiteral("%1 \"%2\"").arg(t ? t->name : QStringLiteral("item"), it.name);
}

// A table shown to the user, read-only; Close ends it.
void showTable(const QString& title, const QStringList& headers, const qx::ui::GridTable& rows) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmItemList"));
  dialog.setWindowTitle(title);
  dialog.resize(640, 360);
  // Made without a parent: the layout hands the grid and the buttons to the dialog, which lives on
  // the stack and deletes them when the function returns.
  auto* grid = new QTableWidget(int(rows.size()), int(headers.size()));
  grid->setObjectName(QStringLiteral("grdItems"));
  grid->setHorizontalHeaderLabels(headers);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setStretchLastSection(true);
  // Cells beyond the headers are dropped and a short row leaves blanks. The grid takes ownership
  // of each cell item.
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size() && c < headers.size(); ++c) grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(grid);
  layout->addWidget(buttons);
  qx::ui::showModal(&dialog);
}

// The items of the current workspace that are locked by a working session, frozen or checked
// out: type, name, locked by, frozen by, checked out by.
qx::ui::GridTable heldItems() {
  qx::ui::GridTable rows;
  if (!ency()) return rows;
  // COALESCE makes a null mark and an empty one count alike as "not held". The ddId at the end of
  // the sort keeps items of the same type and name in a fixed order.
  SqlQuery q = ency()->connection().query(
      QStringLiteral("SELECT ddId, Class, Type, Name, LockedBy, FrozenBy, CheckedOutBy FROM Entity WHERE WID = ? AND "
                     "Deleted = 0 AND (COALESCE(LockedBy, '') <> '' OR COALESCE(FrozenBy, '') <> '' OR "
                     "COALESCE(CheckedOutBy, '') <> '') ORDER BY Class, Type, Name, ddId"),
      {ency()->currentWorkspace()});
  struct Row {
    qint32 itemClass, type;
    QString name, lockedBy, frozenBy, checkedOutBy;
  };
  QList<Row> found;
  // Column 0, the ddId, serves only the order, so reading starts at column 1. The result is read
  // to its end before the session lookups below begin.
  while (q.next())
    found.push_back({q.int32(1), q.int32(2), q.text(3), q.text(4), q.text(5), q.text(6)});
  for (const Row& r : found) {
    // LockedBy holds a session id, not a user's name. A lock left by a session that no longer runs
    // gives an empty holder: an item with only that lock is skipped by the next line, while one
    // that is also frozen stays in the list with an empty "Locked by".
    const QString holder = !r.lockedBy.isEmpty() && ency()->isSessionAlive(r.lockedBy) ? ency()->sessionUser(r.lockedBy) : QString();
    if (holder.isEmpty() && r.frozenBy.isEmpty() && r.checkedOutBy.isEmpty()) continue;
    // A type the metamodel does not know is shown by its number.
    const MetaType* t = metamodel() ? metamodel()->type(r.itemClass, r.type) : nullptr;
    rows.push_back({t ? t->name : QString::number(r.type), r.name, holder, r.frozenBy, r.checkedOutBy});
  }
  return rows;
}

// The order must match the cells that heldItems pushes, since both the table and the report pair
// them by position.
const QStringList kHeldHeaders{QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Locked by"),
                               QStringLiteral("Frozen by"), QStringLiteral("Checked out by")};

}  // namespace

// The ids of the items that the lock commands act on, without duplicates and in the order of the
// selection; empty when no diagram is current.
QList<qint32> lockTargets() {
  QList<qint32> ids;
  const OpenDiagram* d = state().diagram(state().currentDiagram());
  if (!d) return ids;
  QSet<qint32> seen;  // a selection of thousands: no search of the list for each
  for (const qint32 handle : d->selection)
    if (const DiagramSymbol* s = d->document.symbol(handle)) {
      // A symbol that stands for a definition gives the definition's id, any other symbol its own.
      // Three symbols of definition 40 therefore give 40 once, and an id of 0 is passed over.
      const qint32 id = s->definitionId ? s->definitionId : s->ddId();
      if (id && !seen.contains(id)) {
        seen.insert(id);
        ids << id;
      }
    }
  // With no usable id in the selection, the diagram itself is the target. If its id is 0 as well
  // the list stays empty, which lockCommand answers with IME_NOPERMISSION.
  if (ids.isEmpty() && d->document.ddId()) ids << d->document.ddId();
  return ids;
}

namespace {

// What the lock commands' states look at: whether there are items to act on, and the marks
// among the first 20 of them (a pass over the commands reads them once for all seven).
struct TargetMarks {
  // Each flag is set as soon as one of the items read carries that mark, whoever put it there.
  bool locked = false, checkedOut = false, frozen = false;
};

TargetMarks targetMarks() {
  // Read again when the items or the store change (another user's lock included).
  static StoreKept<TargetMarks, QList<qint32>> kept;
  // The ids are the key of the kept marks, so another selection is read afresh. The cap bounds the
  // reads behind the commands' states; lockCommand itself takes the whole list.
  const QList<qint32> ids = lockTargets().mid(0, 20);
  return kept.get(ids, [&ids] {
    TargetMarks marks;
    for (const qint32 id : ids) {
      Item it;
      // An item that cannot be read adds no mark and does not stop the others. ency() is used
      // unchecked, as lockOffReason has tested it before asking for marks.
      if (!ency()->store().read(id, &it)) continue;
      marks.locked = marks.locked || !it.lockedBy.isEmpty();
      marks.checkedOut = marks.checkedOut || !it.checkedOutBy.isEmpty();
      marks.frozen = marks.frozen || !it.frozenBy.isEmpty();
    }
    return marks;
  });
}

}  // namespace

// Gives the text that explains why a command is off; an empty answer means that this function has
// no objection, as when no encyclopedia is open.
QString lockOffReason(qint32 command) {
  if (!ency()) return {};
  static PassShared<bool> anyTarget;
  if (!anyTarget.get([] { return !lockTargets().isEmpty(); }))
    return QStringLiteral("Open a diagram or select symbols on it: the command acts on their items.");
  // Releasing needs a mark to release.
  static PassShared<TargetMarks> shared;
  // Lock (507), Freeze (363) and Check Out (318) need no mark beforehand, so they leave before the
  // items are read from the store.
  if (command != 332 && command != 426 && command != 319 && command != 403) return {};
  const TargetMarks& marks = shared.get(targetMarks);
  if (command == 332) return marks.locked ? QString() : QStringLiteral("None of the chosen items is locked.");
  if (command == 426) return marks.frozen ? QString() : QStringLiteral("None of the chosen items is frozen.");
  if (command == 319 || command == 403)
    return marks.checkedOut ? QString() : QStringLiteral("None of the chosen items is checked out.");
  return {};
}

// Works item by item: a refusal is noted and the loop goes on, so some items may be changed and
// others not. IME_OK comes back also when the user says No or items were refused, because the
// message box and the status text have told the outcome.
qint32 lockCommand(qint32 command) {
  if (!ency()) return kNoEncyclopedia;
  const QList<qint32> ids = lockTargets();
  if (ids.isEmpty()) return IME_NOPERMISSION;
  QString caption;
  switch (command) {
    case 507: caption = QStringLiteral("Lock Item"); break;
    case 332: caption = QStringLiteral("Unlock Item"); break;
    case 318: caption = QStringLiteral("Check Out"); break;
    case 319: caption = QStringLiteral("Check In"); break;
    case 403: caption = QStringLiteral("Undo Check-Out"); break;
    case 363: caption = QStringLiteral("Freeze"); break;
    // Unfreeze (426) lands here. An unknown number gets this caption too, but the default of the
    // loop below turns it away at the first item, before anything is changed.
    default: caption = QStringLiteral("Unfreeze"); break;
  }
  // Check-out and check-in are asked first: they say which items they take.
  if (command == 318 || command == 319 || command == 403) {
    QStringList names;
    for (const qint32 id : ids.mid(0, 20)) names << describeItem(id);
    // Only the first 20 are named, to keep the box readable: 23 items give 20 names and "and 3
    // more".
    if (ids.size() > 20) names << QStringLiteral("and %1 more").arg(ids.size() - 20);
    const QString question = command == 318   ? QStringLiteral("Check out these items, so that no other user changes them?")
                             : command == 319 ? QStringLiteral("Check in these items, so that other users may change them again?")
                                              : QStringLiteral("Put these items back as they were when they were checked out, and check them in?");
    if (qx::win::MsgBox(question + QStringLiteral("\n\n") + names.join(u'\n'), qx::win::vbYesNo | qx::win::vbQuestion, caption) !=
        qx::win::vbYes)
      return IME_OK;
  }
  ModelStore& store = ency()->store();
  QStringList refused;
  qint32 done = 0;
  for (const qint32 id : ids) {
    // A new Error for each item, so that a refusal cannot show the message of the item before it.
    Error e;
    bool ok = false;
    switch (command) {
      case 507: ok = store.lock(id, &e); break;
      case 332: ok = store.freezeOrCheckOut(id, kActionUnlock, &e); break;
      case 363: ok = store.freezeOrCheckOut(id, kActionFreeze, &e); break;
      case 426: ok = store.freezeOrCheckOut(id, kActionUnfreeze, &e); break;
      case 318: {
        Item it;
        // The item is read before the mark is set, and its version is kept only when the check-out
        // succeeded. A refused check-out thus leaves a version kept earlier as it was.
        ok = store.read(id, &it, &e) && store.freezeOrCheckOut(id, kActionCheckOut, &e);
        if (ok) ency()->setProperty(checkOutKey(id), QString::number(it.version));
        break;
      }
      case 319:
        ok = store.freezeOrCheckOut(id, kActionCheckIn, &e);
        // An empty value clears the kept version. A later Undo Check-Out then reads it as 0 and
        // has no version to put back.
        if (ok) ency()->setProperty(checkOutKey(id), QString());
        break;
      case 403: {
        Item it;
        ok = store.read(id, &it, &e);
        // This must come before putBack, which writes the item: only the user who checked it out
        // may throw its changes away. User names are compared without regard to case.
        if (ok && !it.checkedOutBy.isEmpty() && it.checkedOutBy.compare(ency()->userName(), Qt::CaseInsensitive) != 0) {
          e = Error{ErrorCode::NotPermitted, QStringLiteral("%1 is checked out by %2.").arg(describeItem(id), it.checkedOutBy)};
          ok = false;
        }
        // With no version kept the text is empty and toInt gives 0; the item's contents then stay
        // as they are and it is only checked in.
        const qint32 version = ency()->property(checkOutKey(id)).toInt();
        if (ok && version > 0) ok = putBack(id, version, &e);
        // Checked in last, after the contents are back. If putBack fails, the item stays checked
        // out and its kept version is not cleared, so the command can be tried again.
        if (ok) ok = store.freezeOrCheckOut(id, kActionCheckIn, &e);
        if (ok) ency()->setProperty(checkOutKey(id), QString());
        break;
      }
      default: return IME_BADPARAMETER;
    }
    if (ok)
      ++done;
    else
      refused << e.message;
  }
  // The heading counts all refusals, though at most 20 reasons are listed below it.
  if (!refused.isEmpty())
    qx::win::MsgBox(QStringLiteral("%1 of %2 items were not changed:\n").arg(refused.size()).arg(ids.size()) +
                        refused.mid(0, 20).join(u'\n'),
                    qx::win::vbExclamation, caption);
  // The last word stands for 426; other numbers have left through the loop's default. The words
  // are plain ASCII, as the QLatin1String below expects.
  const char* done_as = command == 507   ? "locked"
                        : command == 332 ? "unlocked"
                        : command == 318 ? "checked out"
                        : command == 319 ? "checked in"
                        : command == 403 ? "put back and checked in"
                        : command == 363 ? "frozen"
                                         : "unfrozen";
  // Given after a warning too: with 2 of 5 items refused by Lock it reads "3 of 5 items locked."
  tell(QStringLiteral("%1 of %2 items %3.").arg(done).arg(ids.size()).arg(QLatin1String(done_as)));
  return IME_OK;
}

qint32 connectedUsers(qint32) {
  if (!ency()) return kNoEncyclopedia;
  qx::ui::GridTable rows;
  SqlQuery q = ency()->connection().query(QStringLiteral("SELECT SessionId, AuditId, Host, Started FROM EngineSession ORDER BY Started"));
  QList<QStringList> found;
  while (q.next()) found.push_back({q.text(0), q.text(1), q.text(2), q.text(3)});
  for (const QStringList& s : found) {
    // A row can outlast its session, so only sessions that still run are listed. s[0] to s[3]
    // follow the query's columns: session id, user, machine, start.
    if (!ency()->isSessionAlive(s[0])) continue;
    rows.push_back({s[1], s[2], s[3], s[0] == ency()->sessionId() ? QStringLiteral("this session") : QString()});
  }
  showTable(QStringLiteral("Connected Users"),
            {QStringLiteral("User"), QStringLiteral("Machine"), QStringLiteral("Since"), QStringLiteral("Note")}, rows);
  return IME_OK;
}

qint32 encyclopediaLocks(qint32) {
  if (!ency()) return kNoEncyclopedia;
  showTable(QStringLiteral("Encyclopedia Locks"), kHeldHeaders, heldItems());
  return IME_OK;
}

qint32 lockReport(qint32) {
  if (!ency()) return kNoEncyclopedia;
  const QString caption = QStringLiteral("Lock Report");
  QString path;
  // A cancelled dialog and an empty path both end quietly, with nothing written.
  if (engineDialogs().saveFile(caption, QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"), &path) !=
          EngineDialogs::Answer::Ok ||
      path.isEmpty())
    return IME_OK;
  // The headers are the first row of the file; the count in the status text is therefore taken
  // from rows, not from table.
  qx::ui::GridTable table{kHeldHeaders};
  const qx::ui::GridTable rows = heldItems();
  // Names that a spreadsheet would take for a formula stay text.
  for (QStringList row : rows) {
    // Only the first character decides: "=A1" becomes "'=A1", while "A-1" stays as it is. The loop
    // changes a copy of the row, and user names are treated like item names.
    for (QString& cell : row)
      if (!cell.isEmpty() && QStringLiteral("=+-@\t\r").contains(cell.front())) cell.prepend(u'\'');
    table.push_back(row);
  }
  const QByteArray data = qx::ui::separatedText(table, QStringLiteral(","), QStringLiteral("\r\n")).toUtf8();
  QSaveFile file(path);
  // QSaveFile writes to a temporary file, and commit() puts it in place of the target. The tests
  // run in this order, so a failed or short write never reaches commit() and an earlier report of
  // that name survives.
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    qx::win::MsgBox(QStringLiteral("The lock report could not be written to \"%1\": %2").arg(path, file.errorString()),
                    qx::win::vbExclamation, caption);
    return IME_OK;
  }
  tell(QStringLiteral("The lock report (%1 items) was written to %2.").arg(rows.size()).arg(path));
  return IME_OK;
}

// ---- the encyclopedia manager ------------------------------------------------------------------

namespace {

// Kept without its dot, which the file filter and fileInFolder add themselves.
const QString kSuffix = QStringLiteral("qxe");

QString managerFolder() {
  QString folder = readSetting(QStringLiteral("Encyclopedia Manager"), QStringLiteral("Folder"));
  // The setting comes first, then the folder of the open encyclopedia when that is a file and not
  // on a server. If the result is not an existing folder, the home folder is taken.
  if (folder.isEmpty() && ency() && !ency()->isServer()) folder = QFileInfo(ency()->path()).absolutePath();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  // Links and ".." are resolved because fileInFolder compares a file's folder with this text.
  return QDir(folder).canonicalPath();
}

// A name the user typed, as a file of the folder: a plain name (no folder parts, no leading dot,
// no control characters) with the encyclopedia suffix; empty with *why otherwise.
QString fileInFolder(const QString& folder, const QString& typed, QString* why) {
  QString name = typed.trimmed();
  // "Sales" becomes "Sales.qxe", while "Sales.QXE" stays as typed. An empty entry would become
  // ".qxe" here, so the test for emptiness below looks at the typed text again.
  if (!name.endsWith(u'.' + kSuffix, Qt::CaseInsensitive)) name += u'.' + kSuffix;
  bool control = false;
  for (const QChar c : name) control = control || c.category() == QChar::Other_Control;
  // Both kinds of slash are refused on every platform. The limit of 120 includes the suffix, which
  // leaves 116 characters for a name typed without it.
  if (typed.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.') || control ||
      name.size() > 120) {
    *why = QStringLiteral("\"%1\" is not a file name: give a name without folders.").arg(typed.left(60));
    return {};
  }
  const QString path = QDir(folder).absoluteFilePath(name);
  // Checks the finished path as well as the characters of the name: the file must lie directly in
  // the folder.
  if (QFileInfo(path).absolutePath() != folder) {
    *why = QStringLiteral("\"%1\" is not in the folder %2.").arg(name, folder);
    return {};
  }
  return path;
}

bool isOpenOne(const QString& path) {
  // Canonical paths are compared, so the open file is recognised when it is reached through a
  // link.
  return ency() && !ency()->isServer() && QFileInfo(ency()->path()).canonicalFilePath() == QFileInfo(path).canonicalFilePath();
}

// The users working in an encyclopedia file now (its sessions that still run); empty when
// none, or when the file is no encyclopedia.
QStringList workingUsers(const QString& path) {
  OpenOptions readOnly;
  readOnly.readOnly = true;
  // The file is closed again when the function returns, before the caller deletes or compacts it.
  // The query below is declared later and so is destroyed first, while its connection still
  // exists.
  std::unique_ptr<Encyclopedia> other = Encyclopedia::open(path, readOnly);
  if (!other) return {};
  QStringList sessions, users;
  SqlQuery q = other->connection().query(QStringLiteral("SELECT SessionId FROM EngineSession"));
  while (q.next()) sessions << q.text(0);
  for (const QString& s : sessions)
    if (other->isSessionAlive(s)) users << other->sessionUser(s);
  return users;
}

QString askName(const QString& caption, const QString& prompt, const QString& initial) {
  qx::ui::PromptRequest ask;
  ask.caption = caption;
  ask.prompt = prompt;
  ask.initial = initial;
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  // Cancel and an empty answer look alike to the callers, which take both as "do nothing".
  return answer.confirmed ? answer.text : QString();
}

}  // namespace

qint32 encyclopediaManager(qint32) {
  const QString caption = QStringLiteral("Encyclopedia Manager");
  // Fixed for as long as the dialog is open, so the title, the list and the file names all use the
  // same folder.
  const QString folder = managerFolder();
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmEncyclopediaManager"));
  dialog.setWindowTitle(caption + QStringLiteral(" - ") + folder);
  dialog.resize(520, 360);
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("lstFiles"));
  const auto refill = [list, folder] {
    list->clear();
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.") + kSuffix}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) {
      // The size is rounded up to whole KB: 1 byte shows as 1 KB and 2049 bytes as 3 KB.
      auto* item = new QListWidgetItem(QStringLiteral("%1  (%2 KB%3)")
                                           .arg(f.fileName())
                                           .arg((f.size() + 1023) / 1024)
                                           .arg(isOpenOne(f.absoluteFilePath()) ? QStringLiteral(", open") : QString()));
      // The visible text also holds the size and the "open" note, so the path travels as item data
      // and chosen() reads it from there.
      item->setData(Qt::UserRole, f.absoluteFilePath());
      list->addItem(item);
    }
  };
  refill();
  const auto chosen = [list]() { return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toString() : QString(); };
  // Returns nothing, which lets the handlers below warn and leave in one statement.
  const auto warn = [&dialog, caption](const QString& text) { qx::win::MsgBox(text, qx::win::vbExclamation, caption); };

  auto* create = new QPushButton(QStringLiteral("C&reate..."));
  create->setObjectName(QStringLiteral("cmdCreate"));
  // This handler and the three after it capture locals by reference; that holds because showModal
  // keeps this function running until the dialog closes.
  QObject::connect(create, &QPushButton::clicked, &dialog, [&] {
    const QString typed = askName(caption, QStringLiteral("Name of the new encyclopedia:"), QString());
    if (typed.isEmpty()) return;
    QString why;
    const QString path = fileInFolder(folder, typed, &why);
    if (path.isEmpty()) return warn(why);
    if (QFileInfo::exists(path)) return warn(QStringLiteral("\"%1\" exists already.").arg(QFileInfo(path).fileName()));
    CreateOptions options;
    // The new encyclopedia is made under the name of the user of the open one, or under an empty
    // name when none is open.
    options.auditId = ency() ? ency()->userName() : QString();
    Error e;
    if (!Encyclopedia::create(path, options, &e)) return warn(QStringLiteral("The encyclopedia could not be made: ") + e.message);
    refill();
  });
  auto* copy = new QPushButton(QStringLiteral("&Copy..."));
  copy->setObjectName(QStringLiteral("cmdCopy"));
  QObject::connect(copy, &QPushButton::clicked, &dialog, [&] {
    const QString from = chosen();
    if (from.isEmpty()) return warn(QStringLiteral("Choose the encyclopedia to copy."));
    if (isOpenOne(from)) return warn(QStringLiteral("The open encyclopedia cannot be copied while it is open: close it first."));
    // completeBaseName drops only the last suffix: "Sales.2.qxe" offers "Sales.2 copy".
    const QString typed = askName(caption, QStringLiteral("Name of the copy:"), QFileInfo(from).completeBaseName() + QStringLiteral(" copy"));
    if (typed.isEmpty()) return;
    QString why;
    const QString to = fileInFolder(folder, typed, &why);
    if (to.isEmpty()) return warn(why);
    // QFile::copy does not overwrite an existing file either, but this test can tell the user why.
    if (QFileInfo::exists(to)) return warn(QStringLiteral("\"%1\" exists already.").arg(QFileInfo(to).fileName()));
    if (!QFile::copy(from, to)) return warn(QStringLiteral("\"%1\" could not be copied.").arg(QFileInfo(from).fileName()));
    refill();
  });
  auto* remove = new QPushButton(QStringLiteral("&Delete"));
  remove->setObjectName(QStringLiteral("cmdDelete"));
  QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
    const QString path = chosen();
    if (path.isEmpty()) return warn(QStringLiteral("Choose the encyclopedia to delete."));
    if (isOpenOne(path)) return warn(QStringLiteral("The open encyclopedia cannot be deleted."));
    if (const QStringList users = workingUsers(path); !users.isEmpty())
      return warn(QStringLiteral("\"%1\" cannot be deleted: %2 work in it now.").arg(QFileInfo(path).fileName(), users.join(QStringLiteral(", "))));
    // The second button, No, is the default, so pressing Enter at once does not delete the file.
    if (qx::win::MsgBox(QStringLiteral("Delete the encyclopedia \"%1\" for good?").arg(QFileInfo(path).fileName()),
                        qx::win::vbYesNo | qx::win::vbQuestion | qx::win::vbDefaultButton2, caption) != qx::win::vbYes)
      return;
    if (!QFile::remove(path)) return warn(QStringLiteral("\"%1\" could not be deleted.").arg(QFileInfo(path).fileName()));
    refill();
  });
  auto* compact = new QPushButton(QStringLiteral("Co&mpact"));
  compact->setObjectName(QStringLiteral("cmdCompact"));
  QObject::connect(compact, &QPushButton::clicked, &dialog, [&] {
    const QString path = chosen();
    if (path.isEmpty()) return warn(QStringLiteral("Choose the encyclopedia to compact."));
    if (isOpenOne(path)) return warn(QStringLiteral("The open encyclopedia cannot be compacted while it is open: close it first."));
    if (const QStringList users = workingUsers(path); !users.isEmpty())
      return warn(QStringLiteral("\"%1\" cannot be compacted: %2 work in it now.").arg(QFileInfo(path).fileName(), users.join(QStringLiteral(", "))));
    Error e;
    // Opened for writing, unlike in workingUsers, because VACUUM rewrites the database file. A
    // failed open and a failed VACUUM both leave their reason in e.
    std::unique_ptr<Encyclopedia> other = Encyclopedia::open(path, {}, &e);
    if (!other || !other->connection().exec(QStringLiteral("VACUUM"), {}, &e))
      return warn(QStringLiteral("\"%1\" could not be compacted: %2").arg(QFileInfo(path).fileName(), e.message));
    // Closed before the list is filled again, so that the size shown is read from a file this
    // handler no longer holds open.
    other.reset();
    refill();
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* actions = new QHBoxLayout;
  for (QPushButton* b : {create, copy, remove, compact}) actions->addWidget(b);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addLayout(actions);
  layout->addWidget(buttons);
  qx::ui::showModal(&dialog);
  return IME_OK;
}

}  // namespace qx::engine::options
