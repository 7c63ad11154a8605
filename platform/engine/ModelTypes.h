#pragma once
// The records of the model store: items (diagrams, symbols, definitions) with their
// properties, symbol drawing data, line points, history rows, workspaces and users. Plain
// values: the store reads them, callers change them, the store writes them back.
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace qx::engine {

// One item: a row of Entity in one workspace. Diagrams and symbols are items too, so that
// every id can be opened and read like a definition.
struct Item {
  qint32 ddId = 0;
  qint32 workspaceId = 0;
  qint32 itemClass = 0;  // 1 diagram, 2 symbol, 3 definition
  qint32 type = 0;
  QString name;
  QString guid;          // "{...}", kept across workspaces and versions
  QString auditId;       // who saved it last
  QString updateDate;    // "YYYYMMDD" of the last save
  QString updateTime;    // "HHMMSS" of the last save
  qint32 version = 0;    // 0 until the first save, then 1, 2, ...
  QString lockedBy;      // session holding the lock, empty when none
  QString frozenBy;      // audit id of the user who froze it
  QString checkedOutBy;  // audit id of the user who checked it out
  qint32 diagramId = 0;     // symbols: the diagram they lie on
  qint32 parentSymbol = 0;  // symbols: the symbol they are embedded in
  qint32 childDiagram = 0;  // symbols: the diagram they open
  qint32 zOrder = 0;        // symbols: creation (drawing) order on their diagram

  bool isNew() const { return version == 0; }
  friend bool operator==(const Item&, const Item&) = default;
};

// The properties of an item: names as first given, matched ignoring case; kept in the order
// they were first set. Remembers which ones changed since it was read, so that a save writes
// only those. Items have few properties: lookups are a scan, with no allocation.
class PropertyBag {
 public:
  struct Entry {
    QString name;
    QString value;
    qint32 seq = 0;        // position key in the store: new properties go after all others
    bool changed = false;  // set since the bag was read or saved
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  qsizetype size() const { return entries_.size(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  const Entry& at(qsizetype i) const { return entries_[i]; }
  const QList<Entry>& entries() const { return entries_; }

  // Position of a property (ignoring case), -1 when absent.
  qsizetype indexOf(const QString& name) const;
  bool contains(const QString& name) const { return indexOf(name) >= 0; }
  // The value, or a null QString when the bag has no such property.
  QString value(const QString& name) const;
  // Sets a value; a new name is appended, a known one keeps its first spelling.
  void set(const QString& name, const QString& value);
  bool remove(const QString& name);
  void clear();

  // Change tracking (for the store's writes).
  bool isDirty() const;
  // Names removed since the read, as they were stored (written before the changed ones).
  const QList<QString>& removedNames() const { return removed_; }
  void markClean();
  // Marks every property as changed (a copy about to be written as a new item).
  void markAllChanged();

  // Loads an entry read from the store, without marking it changed.
  void load(const QString& name, const QString& value, qint32 seq);

  friend bool operator==(const PropertyBag&, const PropertyBag&) = default;

 private:
  QList<Entry> entries_;
  QList<QString> removed_;
  qint32 nextSeq_ = 0;
};

// An item read together with its properties.
struct ItemRecord {
  Item item;
  PropertyBag properties;
};

// A colour with its enabled flag; value = r + 256 g + 65536 b.
struct SymbolColour {
  bool enabled = false;
  qint32 value = 0;
  friend bool operator==(const SymbolColour&, const SymbolColour&) = default;
};

struct SymbolFont {
  QString face;
  qint32 height = 0;  // tenths of a point
  qint32 flags = 0;   // SymFontFlags
  friend bool operator==(const SymbolFont&, const SymbolFont&) = default;
};

// How one symbol is drawn: geometry (a node spans x - cx .. x and y - cy .. y), line ends,
// styles, colours, fonts per text part and its display mode.
struct SymbolData {
  qint32 x = 0, y = 0, cx = 0, cy = 0;
  qint32 nameX = 0, nameY = 0, nameCx = 0, nameCy = 0;
  qint32 descX = 0, descY = 0, descCx = 0, descCy = 0;
  qint32 natureFlags = 0;  // 1 for lines
  bool fromArrow = false, toArrow = false, fromTunnel = false, toTunnel = false;
  qint32 fromCardinality = 0, toCardinality = 0;
  qint32 lineStyle = 0, penStyle = 0;
  SymbolColour pen, fill, font;
  SymbolFont allFont, nameFont, gcFont, otherFont;
  qint32 textStyle = 0, textDirection = 0;
  bool hasDisplayMode = false;
  qint32 wDisplayMode = 0, dwDisplayMode = 0, dwDisplayMode2 = 0;
  bool hidden = false;

  friend bool operator==(const SymbolData&, const SymbolData&) = default;
};

struct LinePoint {
  qint32 x = 0, y = 0;
  qint32 segmentType = 0;
  friend bool operator==(const LinePoint&, const LinePoint&) = default;
};

struct HistoryEntry {
  qint64 historyId = 0;
  qint32 ddId = 0, workspaceId = 0, itemClass = 0, type = 0;
  QString name, guid;
  qint32 version = 0;
  QString changeKind;  // "A" added, "C" changed, "D" deleted
  QString date;        // "yyyy-MM-dd HH:mm:ss"
  QString auditId;
  QString cr1, cr2, cr3;
  QString memo;        // the properties: "[[[name]]]" CR LF value CR LF, one block each
};

struct Workspace {
  qint32 id = 0;
  qint32 parentId = 0;  // 0 for the top workspace
  QString name, path;
  qint32 baseline = 0;  // 0: not a baseline
  QString createdBy, description;
  bool readOnly = false;
  qint32 workingCopyOf = 0;
  QString created;
  // Where the content came from (the parent, or a clone's original; 0: nowhere) and the last
  // history row (History.HistId) there was when it was copied.
  qint32 originId = 0;
  qint64 originMark = 0;
};

struct User {
  QString auditId;
  QString passwordHash;  // empty: no password
  QString roles, groups;
};

// Which items a find walks: class and type 0 match all; the name is a pattern in which "*"
// stands for any run of characters, compared ignoring case ("" matches all).
struct ItemFilter {
  qint32 itemClass = 0;
  qint32 type = 0;
  QString name;
  qint32 diagramId = 0;  // symbols of one diagram only
};

// A change request the session works under: written into history rows.
struct ChangeRequest {
  QString cr1, cr2, cr3;
};

// A name pattern of finds and queries: "*" stands for any run of characters, every other
// character for itself, compared ignoring case (the folding of the store's name keys); a
// pattern without "*" matches the whole name, and "" matches every name. Made once, matched
// against many names.
class NamePattern {
 public:
  explicit NamePattern(const QString& pattern);
  bool matches(const QString& name) const;

 private:
  bool any_ = true;       // "": every name
  bool wildcard_ = false;
  QList<QString> parts_;  // folded runs between the asterisks (the whole name without one)
};

// Which history rows a query selects; every part left at its default selects all rows.
struct HistorySelection {
  QString namePattern;         // a NamePattern
  qint32 itemClass = 0;        // 0: every class
  qint32 type = 0;             // 0: every type
  qint32 ddId = 0;             // one item by id (0: any)
  QString guid;                // one item by GUID, ignoring case ("": any)
  QString firstChangeRequest;  // rows whose first change-request text is this ("": any)
  QString changeRequest;       // rows with this text in any change-request column ("": any)
  QString from, to;            // dates as stored ("yyyy-MM-dd HH:mm:ss"), both ends included
  QList<qint32> workspaces;    // rows of these workspaces (empty: of every workspace)
  qint64 afterHistId = 0;      // rows after this history row (0: from the first)
  qint64 upToHistId = 0;       // rows up to this history row, included (0: to the last)
  // Current: the rows that describe what a workspace holds now (the row of an item's present
  // version, not a deletion); Past: the others (earlier versions and deletions).
  enum class DataSet { All, Current, Past } dataSet = DataSet::All;
};

}  // namespace qx::engine
