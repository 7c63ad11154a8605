#pragma once
// The items of an encyclopedia's current workspace: diagrams, symbols and definitions with
// their properties, relations, locks, freeze and check-out marks, history and metrics.
//
// Changing an item is a read-change-save cycle: prepareNew() or read() fills an ItemRecord,
// the caller changes it, save() writes it in one transaction with a history row. Each write
// of the store is one transaction of its own, or a savepoint inside a bracket the caller
// holds (EncyTransaction), so a failure half-way leaves nothing written. Names and values
// reach the database only as bound parameters.
//
//   ItemRecord rec;
//   store.prepareNew(kDefinitionClass, 30, "Customer", &rec, &err);   // 17, 19, 62 checks
//   rec.properties.set("Description", "Someone who buys");
//   store.save(rec, &err);                                          // rec.item.version == 1
//   store.addRelation(kRelDefinedBy, symbolId, rec.item.ddId, &err);
#include "platform/engine/EngineError.h"
#include "platform/engine/ModelTypes.h"

#include <QDateTime>
#include <QHash>

#include <functional>
#include <optional>

namespace qx::engine {

class Encyclopedia;
class EncyConnection;
class Metamodel;
struct MetaProperty;
class SqlQuery;

// Relation types the store itself uses (RELATETYPE; each type 2n has the reverse 2n + 1).
inline constexpr qint32 kRelShowTo = 4;         // symbol -> child diagram
inline constexpr qint32 kRelConnStart = 6;      // node -> line starting at it
inline constexpr qint32 kRelStartAt = 7;        // line -> node it starts at
inline constexpr qint32 kRelConnEnd = 8;        // node -> line ending at it
inline constexpr qint32 kRelEndAt = 9;          // line -> node it ends at
inline constexpr qint32 kRelExplainedBy = 16;   // symbol -> comment (a definition) attached to it
inline constexpr qint32 kRelPartlyFulfils = 18;  // symbol -> objective (a definition) attached to it
inline constexpr qint32 kRelDefinedBy = 20;     // symbol -> definition it depicts
inline constexpr qint32 kRelDefines = 21;       // definition -> symbols depicting it
inline constexpr qint32 kRelEmbeds = 28;        // symbol -> symbol embedded in it
inline constexpr qint32 kRelIsEmbeddedBy = 29;  // symbol -> the symbol it is embedded in

// Actions of freezeOrCheckOut (ActionFreezeCheckOut).
enum FreezeAction : qint32 { kActionCheckOut = 0, kActionCheckIn = 1, kActionFreeze = 2, kActionUnfreeze = 3, kActionUnlock = 4 };

// The longest item name the store takes.
inline constexpr qsizetype kMaxItemNameLength = 80;

class ModelStore {
 public:
  explicit ModelStore(Encyclopedia& encyclopedia);

  // ---- reading --------------------------------------------------------------------------
  // The item with that id in the current workspace; NoSuchItem when there is none.
  bool read(qint32 ddId, Item* item, Error* err = nullptr);
  bool read(qint32 ddId, ItemRecord* record, Error* err = nullptr);
  bool readProperties(qint32 ddId, PropertyBag* properties, Error* err = nullptr);
  bool exists(qint32 ddId);
  // The next item after previousId (0: the first) that the filter selects, in ascending id
  // order; 0 when there is none (err set only on a failure). The order stays the same while
  // nothing changes.
  qint32 findNext(const ItemFilter& filter, qint32 previousId, Error* err = nullptr);
  QList<qint32> find(const ItemFilter& filter, Error* err = nullptr);
  // Every item the filter selects with its properties, in ascending id order (two reads
  // however many items: for lists of definitions).
  bool readAll(const ItemFilter& filter, QList<ItemRecord>* records, Error* err = nullptr);
  // The items that match, without their properties, in id order (one query).
  bool readItems(const ItemFilter& filter, QList<Item>* items, Error* err = nullptr);
  // The same items handed to visit one at a time as they are read (visit returns false to
  // stop early): for long listings written out as they go, with no list built. Listing reads
  // only the id, class, type, name, audit id and update date of each item (the other fields
  // stay empty, the workspace is the current one).
  enum class ItemColumns { All, Listing };
  bool visitItems(const ItemFilter& filter, ItemColumns columns, const std::function<bool(const Item&)>& visit,
                  Error* err = nullptr);
  // The id of the diagram or definition of that class, type and exact name (ignoring case),
  // or 0 (also for symbols, which names do not identify).
  qint32 findByName(qint32 itemClass, qint32 type, const QString& name, Error* err = nullptr);
  // A page of the items of one class and type in name order (ignoring case, then by id): up
  // to `limit` items after the item (afterKey, afterId) of an earlier page ("", 0: from the
  // start). For lists that show a type's items a page at a time.
  struct NamedItem {
    qint32 ddId = 0;
    QString name, key;
  };
  bool namePage(qint32 itemClass, qint32 type, const QString& afterKey, qint32 afterId, qint32 limit,
                QList<NamedItem>* items, Error* err = nullptr);

  // The value of a property as the engine answers it: the common properties from the item
  // (Name, Update Date, Update Time, Frozen by, Checked out by; for diagrams also DGX File
  // Name), stored ones as stored, "" for a property the item's type has but that is not set.
  // NoSuchProperty otherwise.
  bool propertyValue(const ItemRecord& record, const QString& name, QString* value, Error* err = nullptr) const;
  // Whether a property name is answered from the item rather than stored.
  static bool isItemProperty(const QString& name);
  // "DGX File Name": the name under which a diagram's drawing is stored in the encyclopedia's
  // file store, answered for every diagram from its id and never stored; its ".WMF" sibling
  // holds the diagram's picture, written by every save (DiagramPicture.h).
  static constexpr const char* kDgxFileNameProperty = "DGX File Name";
  static QString dgxFileName(qint32 ddId);

  // ---- writing --------------------------------------------------------------------------
  // A new item in memory (not stored yet): a fresh id and GUID, the metamodel's defaults.
  // Refuses an empty name (EmptyName, except for symbols of a type that does not require
  // one), a name longer than
  // kMaxItemNameLength (NameTooLong), a type the metamodel does not have (BadType) and the
  // name of an existing diagram or definition of the type (Duplicate).
  bool prepareNew(qint32 itemClass, qint32 type, const QString& name, ItemRecord* record, Error* err = nullptr);
  // Stores an item (new or changed) and its changed properties in one transaction, with a
  // history row ("A" for a new item, "C" for a changed one); the version goes up by one and
  // the update date, time and audit id are set. Refused for a read-only workspace
  // (ReadOnly), a frozen item (ReadOnly), an item locked by another session or checked out
  // by another user (Locked), a rename onto an existing name (Duplicate), a value its
  // property does not take (InvalidValue, see checkValue), and an item saved by someone else
  // since it was read (Changed: the stored version is no longer the record's).
  bool save(ItemRecord& record, Error* err = nullptr);
  // Stores many items as one change (imports, lists): all of them or none, with the checks
  // and history rows of save().
  bool saveAll(QList<ItemRecord>& records, Error* err = nullptr);
  // Deletes the item with what depends on it: the symbols that depict a definition, the
  // symbols of a diagram, the lines connected to a symbol and the symbols embedded in it.
  // Refused (DeleteRefused, with the reason in err's message) when any of them, or a diagram
  // they lie on, is locked by another session, frozen or checked out by another user.
  // A history row "D" is written for each item deleted. One transaction.
  bool deleteDeep(qint32 ddId, Error* err = nullptr);
  // Puts a deleted definition or diagram back under its old id, with the GUID of the id's last
  // history row, at the given version (1 when below 1), its name, and the properties of a
  // history memo ("[[[name]]]" CR LF value CR LF per property; the item's own columns such as
  // "Name" are not taken from the memo). One transaction with a history row "A". Refused for a
  // read-only workspace (ReadOnly), a type the metamodel does not have (BadType), an id that
  // is still in the workspace (Duplicate), an id the history does not know (NoSuchItem), the
  // name of another item of the type (Duplicate) and the name and value checks of save().
  bool restore(qint32 ddId, qint32 itemClass, qint32 type, const QString& name, const QString& memo, qint32 version,
               Error* err = nullptr);
  // The properties of a history memo, in their order (item columns left out).
  static PropertyBag propertiesOfMemo(const QString& memo);
  // Whether a value suits a property of the metamodel: no longer than its length, a number
  // for numeric properties, one of the choices for a property limited to its value list.
  // InvalidValue with the reason otherwise. Every write checks the values it stores (and a
  // required name) this way, whichever road the change came by.
  bool checkValue(const MetaProperty& property, const QString& value, Error* err = nullptr) const;
  // Whether an item of that class and type may carry the name: EmptyName when its type
  // requires a name, NameTooLong beyond kMaxItemNameLength (duplicates are not looked at).
  bool checkNameShape(qint32 itemClass, qint32 type, const QString& name, Error* err = nullptr) const;
  // A fresh item id (never used before in the encyclopedia).
  qint32 newId(Error* err = nullptr);

  // ---- relations (one row per pair; the reverse type reads it from the other end) ------
  bool addRelation(qint32 type, qint32 id1, qint32 id2, Error* err = nullptr, qint32 connectPos = 0);
  bool deleteRelation(qint32 type, qint32 id1, qint32 id2, Error* err = nullptr);
  // The next id related to id1 by the type after previousId2 (0: the first), in the order
  // the relations were added; 0 when there is none.
  qint32 nextRelated(qint32 type, qint32 id1, qint32 previousId2, Error* err = nullptr);
  QList<qint32> related(qint32 type, qint32 id1, Error* err = nullptr);
  // Every relation of id1, walked by (type, id) pairs: the one after (previousType,
  // previousId2); false at the end.
  bool nextRelation(qint32 id1, qint32 previousType, qint32 previousId2, qint32* type, qint32* id2, Error* err = nullptr);

  // ---- locks, freeze and check-out -------------------------------------------------------
  // Takes the item's lock for this session; Locked (with "... is locked by <user>") when
  // another working session holds it. A lock left by a session that ended is taken over.
  bool lock(qint32 ddId, Error* err = nullptr);
  bool unlock(qint32 ddId, Error* err = nullptr);
  // The user whose session holds the item's lock, or empty.
  QString lockHolder(qint32 ddId, Error* err = nullptr);
  // Applies a FreezeAction; Locked when another user froze or checked out the item (or holds
  // its lock, for kActionUnlock), NotPermitted when undoing another user's mark.
  bool freezeOrCheckOut(qint32 ddId, qint32 action, Error* err = nullptr);
  // "Frozen by <user>" / "Checked out by <user>" when the item is frozen or checked out,
  // else empty.
  static QString statusMessage(const Item& item);

  // ---- history and metrics ---------------------------------------------------------------
  // History rows of an item in the current workspace, oldest first.
  QList<HistoryEntry> history(qint32 ddId, Error* err = nullptr);
  // Every history row of the encyclopedia, oldest first (all workspaces).
  QList<HistoryEntry> allHistory(Error* err = nullptr);
  // History rows of the item with that GUID (compared without case) in one workspace, oldest
  // first; with a version of 0 or more, only the rows of that version.
  QList<HistoryEntry> historyByGuid(qint32 workspaceId, const QString& guid, Error* err = nullptr,
                                    qint32 version = -1);
  // The history rows of every workspace that the selection picks, newest first (by date, then
  // the later row first), handed to visit one at a time as they are read (visit returns false
  // to stop early). The memo is not read. Every value of the selection is a bound parameter.
  bool visitHistory(const HistorySelection& selection, const std::function<bool(const HistoryEntry&)>& visit,
                    Error* err = nullptr);
  // A metric of an item as text ("" for metrics the store has no data for).
  QString metric(qint32 ddId, qint32 metricId, Error* err = nullptr);

  // ---- building blocks for diagrams (inside the caller's transaction) --------------------
  // Writes the item row and its changed properties, with or without a history row.
  bool writeItem(ItemRecord& record, bool history, Error* err = nullptr);
  bool readSymbolData(qint32 ddId, SymbolData* data, Error* err = nullptr);
  bool writeSymbolData(qint32 ddId, const SymbolData& data, Error* err = nullptr);
  // Field values kept as text: of diagrams (DiagramData) or of symbols (SymbolField).
  enum class Fields { Diagram, Symbol };
  bool readFields(Fields kind, qint32 ddId, QMap<qint32, QString>* fields, Error* err = nullptr);
  bool writeFields(Fields kind, qint32 ddId, const QMap<qint32, QString>& fields, Error* err = nullptr);
  bool readLinePoints(qint32 ddId, QList<LinePoint>* points, Error* err = nullptr);
  bool writeLinePoints(qint32 ddId, const QList<LinePoint>& points, Error* err = nullptr);
  // The symbols of a diagram in drawing (z) order.
  QList<qint32> symbolsOf(qint32 diagramId, Error* err = nullptr);
  // Everything the symbols of a diagram hold, read in a few statements (opening a diagram):
  // the items in drawing order, their drawing data, fields, line points and the relations
  // of line ends (6, 8), definitions (20) and child diagrams (4).
  struct DiagramSymbolRows {
    struct Relation {
      qint32 type = 0, id1 = 0, id2 = 0, connectPos = 0;
    };
    QList<ItemRecord> items;
    QHash<qint32, SymbolData> data;
    QHash<qint32, QMap<qint32, QString>> fields;
    QHash<qint32, QList<LinePoint>> points;
    QList<Relation> relations;
  };
  bool readDiagramSymbols(qint32 diagramId, DiagramSymbolRows* rows, Error* err = nullptr);
  // Removes one item's rows, with a history row "D".
  bool removeItem(qint32 ddId, Error* err = nullptr);

  EncyConnection& connection();
  const Metamodel& metamodel() const;
  qint32 workspaceId() const;

 private:
  static SymbolData symbolDataFromRow(const SqlQuery& q, int firstColumn);
  bool checkWritable(Error* err) const;
  // Reads the item's row (into stored, when given) and checks it with checkNotHeld().
  bool checkNotHeldByOthers(const Item& item, Error* err, std::optional<Item>* stored = nullptr);
  // Refuses a stored row that another session has locked, that is frozen, or that another
  // user checked out.
  bool checkNotHeld(const Item& now, Error* err) const;
  // The stored rows of the records' items (by id), and which item holds each name that a
  // record takes anew (by nameSlot; 0: none), a query for a run of records rather than two
  // per record.
  bool readBatchState(const QList<ItemRecord>& records, QHash<qint32, Item>* stored, QHash<QString, qint32>* holders,
                      Error* err);
  // writeItem() over the row as stored now (when known): columns that already hold the
  // record's values are not written again. With `written`, the item as written goes there
  // and the record is left as it was.
  bool writeItemOver(ItemRecord& record, bool history, const Item* stored, Error* err, Item* written = nullptr);
  bool checkRecord(const ItemRecord& record, Error* err);
  bool writeHistory(const Item& item, const PropertyBag& properties, const QString& kind, const QDateTime& when, Error* err);
  bool reserveIds(Error* err);
  // Common checks of a name for a class and type; ignoreId is the item being renamed. holder,
  // when given, is the item that holds the name now (0: none), already looked up.
  bool checkName(qint32 itemClass, qint32 type, const QString& name, qint32 ignoreId, Error* err,
                 const qint32* holder = nullptr);

  Encyclopedia& ency_;
  // Ids reserved in the encyclopedia's counter and not handed out yet.
  qint32 nextId_ = 0;
  qint32 endId_ = 0;
  quint64 reservedAtRollbacks_ = 0;
  bool reservedInBracket_ = false;
  qint32 blockSize_ = 0;
  QDateTime lastReservation_;
  // The texts of the last save's time, reused within the same second.
  struct Stamp {
    qint64 second = -1;
    int offset = 0;
    QString date, time, full;
  } stamp_;
  const Stamp& stampOf(const QDateTime& when);
};

}  // namespace qx::engine
