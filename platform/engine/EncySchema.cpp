#include "platform/engine/EncySchema.h"

#include "platform/engine/EncyTransaction.h"
#include "platform/engine/sql/ServerSchema.h"

#include <vector>

namespace qx::engine::schema {
namespace {

// Step 1: every persistent table of the model store. Tables the shell reads itself through
// the ado layer (QXProperties, Entity, Properties, Relationship, Files, MetaData, QX_LOG)
// keep the names and columns it uses. Items are rows of Entity per workspace; ids are the
// same in every workspace. History rows outlive their items, so they have no foreign keys.
const char* const kStep1[] = {
    R"(CREATE TABLE QXProperties (
         Name  TEXT NOT NULL {NOCASE} PRIMARY KEY,
         Value TEXT))",
    R"(CREATE TABLE Workspace (
         WID           INTEGER NOT NULL PRIMARY KEY CHECK (WID BETWEEN 1 AND 32767),
         ParentWID     INTEGER REFERENCES Workspace(WID),
         Name          TEXT NOT NULL,
         Path          TEXT,
         Baseline      INTEGER NOT NULL DEFAULT 0,
         CreatedBy     TEXT,
         Description   TEXT,
         ReadOnly      INTEGER NOT NULL DEFAULT 0,
         WorkingCopyOf INTEGER REFERENCES Workspace(WID),
         Created       TEXT))",
    R"(CREATE INDEX Workspace_Parent ON Workspace(ParentWID))",
    // One row per program instance that has the encyclopedia open for writing; item locks
    // name the session that holds them.
    R"(CREATE TABLE EngineSession (
         SessionId  TEXT NOT NULL PRIMARY KEY,
         AuditId    TEXT,
         Host       TEXT,
         Pid        INTEGER,
         BackendPid INTEGER,
         Started    TEXT))",
    R"(CREATE TABLE Entity (
         ddId         INTEGER NOT NULL CHECK (ddId BETWEEN 1 AND 2147483647),
         WID          INTEGER NOT NULL REFERENCES Workspace(WID),
         Class        INTEGER NOT NULL CHECK (Class IN (1, 2, 3)),
         Type         INTEGER NOT NULL,
         Name         TEXT NOT NULL DEFAULT '' {NOCASE},
         NameKey      TEXT NOT NULL DEFAULT '',
         GUID         TEXT,
         AuditId      TEXT,
         UpdateDate   TEXT,
         UpdateTime   TEXT,
         Version      INTEGER NOT NULL DEFAULT 1,
         LockedBy     TEXT,
         FrozenBy     TEXT,
         CheckedOutBy TEXT,
         Deleted      INTEGER NOT NULL DEFAULT 0,
         DiagramId    INTEGER,
         ParentSymbol INTEGER,
         ChildDiagram INTEGER,
         ZOrder       INTEGER,
         PRIMARY KEY (ddId, WID)) {ROWLESS})",
    R"(CREATE INDEX Entity_Type ON Entity(WID, Class, Type, ddId))",
    // Diagrams and definitions are unique by type and name (compared case-folded).
    R"(CREATE UNIQUE INDEX Entity_Name ON Entity(WID, Class, Type, NameKey) WHERE Class <> 2)",
    R"(CREATE INDEX Entity_Diagram ON Entity(WID, DiagramId, ZOrder) WHERE Class = 2)",
    R"(CREATE INDEX Entity_Guid ON Entity(GUID))",
    R"(CREATE TABLE Properties (
         ddId  INTEGER NOT NULL,
         WID   INTEGER NOT NULL,
         Name  TEXT NOT NULL {NOCASE},
         Value TEXT,
         Seq   INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (ddId, WID, Name),
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE) {ROWLESS})",
    R"(CREATE TABLE Relationship (
         WID        INTEGER NOT NULL,
         RelType    INTEGER NOT NULL,
         Id1        INTEGER NOT NULL,
         Id2        INTEGER NOT NULL,
         Seq        INTEGER NOT NULL DEFAULT 0,
         ConnectPos INTEGER,
         PRIMARY KEY (WID, RelType, Id1, Id2),
         FOREIGN KEY (Id1, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE,
         FOREIGN KEY (Id2, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE) {ROWLESS})",
    R"(CREATE INDEX Relationship_Reverse ON Relationship(WID, Id2, RelType))",
    R"(CREATE INDEX Relationship_From ON Relationship(WID, Id1))",
    R"(CREATE TABLE DiagramData (
         ddId    INTEGER NOT NULL,
         WID     INTEGER NOT NULL,
         FieldId INTEGER NOT NULL,
         Value   TEXT,
         PRIMARY KEY (ddId, WID, FieldId),
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE) {ROWLESS})",
    R"(CREATE TABLE SymbolData (
         ddId            INTEGER NOT NULL,
         WID             INTEGER NOT NULL,
         X INTEGER, Y INTEGER, CX INTEGER, CY INTEGER,
         NameX INTEGER, NameY INTEGER, NameCX INTEGER, NameCY INTEGER,
         DescX INTEGER, DescY INTEGER, DescCX INTEGER, DescCY INTEGER,
         NatureFlags     INTEGER,
         FromArrow       INTEGER, ToArrow INTEGER, FromTunnel INTEGER, ToTunnel INTEGER,
         FromCardinality INTEGER, ToCardinality INTEGER,
         LineStyle       INTEGER,
         PenStyle        INTEGER,
         PenColor  INTEGER, PenColorOn  INTEGER,
         FillColor INTEGER, FillColorOn INTEGER,
         FontColor INTEGER, FontColorOn INTEGER,
         FontFace      TEXT, FontHeight      INTEGER, FontFlags      INTEGER,
         NameFontFace  TEXT, NameFontHeight  INTEGER, NameFontFlags  INTEGER,
         GCFontFace    TEXT, GCFontHeight    INTEGER, GCFontFlags    INTEGER,
         OtherFontFace TEXT, OtherFontHeight INTEGER, OtherFontFlags INTEGER,
         TextStyle     INTEGER,
         TextDirection INTEGER,
         HasDspMode INTEGER, WDspMode INTEGER, DwDspMode INTEGER, DwDspMode2 INTEGER,
         Hidden     INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (ddId, WID),
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE) {ROWLESS})",
    R"(CREATE TABLE SymbolField (
         ddId    INTEGER NOT NULL,
         WID     INTEGER NOT NULL,
         FieldId INTEGER NOT NULL,
         Value   TEXT,
         PRIMARY KEY (ddId, WID, FieldId),
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE) {ROWLESS})",
    R"(CREATE TABLE LinePoint (
         ddId    INTEGER NOT NULL,
         WID     INTEGER NOT NULL,
         Seq     INTEGER NOT NULL,
         X       INTEGER NOT NULL,
         Y       INTEGER NOT NULL,
         SegType INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (ddId, WID, Seq),
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE) {ROWLESS})",
    R"(CREATE TABLE Files (
         Name     TEXT NOT NULL {NOCASE},
         WID      INTEGER NOT NULL,
         Data     {BLOB},
         Type     TEXT,
         Date     TEXT,
         Version  INTEGER NOT NULL DEFAULT 0,
         Activity TEXT,
         Time32   INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (WID, Name)))",
    R"(CREATE TABLE History (
         HistId     {AUTOID},
         ddId       INTEGER NOT NULL,
         WID        INTEGER NOT NULL,
         Class      INTEGER,
         Type       INTEGER,
         Name       TEXT,
         GUID       TEXT,
         Version    INTEGER,
         ChangeKind TEXT CHECK (ChangeKind IN ('C', 'D', 'A')),
         Date       TEXT,
         AuditId    TEXT,
         CR1 TEXT, CR2 TEXT, CR3 TEXT,
         Memo       TEXT))",
    R"(CREATE INDEX History_Item ON History(ddId, WID))",
    R"(CREATE INDEX History_Guid ON History(GUID, Version))",
    R"(CREATE TABLE Users (
         AuditId      TEXT NOT NULL {NOCASE} PRIMARY KEY,
         PasswordHash TEXT,
         Roles        TEXT,
         "Groups"     TEXT))",
    R"(CREATE TABLE Collection (
         Id          INTEGER NOT NULL PRIMARY KEY CHECK (Id >= 0),
         LongName    TEXT,
         ShortName   TEXT,
         HasDiagrams INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE CollectionType (
         Id    INTEGER NOT NULL REFERENCES Collection(Id) ON DELETE CASCADE,
         Class INTEGER NOT NULL,
         Type  INTEGER NOT NULL,
         "Key" TEXT,
         Depth INTEGER,
         Seq   INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (Id, Class, Type)))",
    R"(CREATE TABLE DisplayMode (
         Scope    INTEGER NOT NULL DEFAULT 0,
         DiagType INTEGER NOT NULL,
         SymType  INTEGER NOT NULL,
         HasMode  INTEGER,
         WMode    INTEGER,
         DwMode   INTEGER,
         DwMode2  INTEGER,
         PRIMARY KEY (Scope, DiagType, SymType)))",
    R"(CREATE TABLE MetaData (
         Class      INTEGER NOT NULL,
         Type       INTEGER NOT NULL,
         ConnTuples TEXT,
         ZWMetaItem TEXT,
         PRIMARY KEY (Class, Type)))",
    // The encyclopedia's own metamodel: the validated metamodel document it was made from.
    R"(CREATE TABLE MetaModel (
         Id      INTEGER NOT NULL PRIMARY KEY CHECK (Id = 1),
         Name    TEXT,
         Source  TEXT,
         Loaded  TEXT,
         Xml     TEXT NOT NULL))",
    R"(CREATE TABLE QX_LOG (
         MessageID {AUTOID},
         Date      TEXT,
         UserId    TEXT,
         Version   TEXT,
         Message   TEXT))",
};

// Step 2: where each workspace came from (its parent, or the original of a clone) and the
// last history row its content had when it was copied. Existing workspaces get their parent
// and the last row dated at or before their creation.
const char* const kStep2[] = {
    R"(ALTER TABLE Workspace ADD COLUMN OriginWID INTEGER)",
    R"(ALTER TABLE Workspace ADD COLUMN OriginHistId INTEGER NOT NULL DEFAULT 0)",
    R"(UPDATE Workspace SET OriginWID = ParentWID,
         OriginHistId = COALESCE((SELECT MAX(h.HistId) FROM History h WHERE h.Date <= Workspace.Created), 0)
       WHERE ParentWID IS NOT NULL)",
};

// Step 3: the name index of diagrams and definitions also carries the name as shown, so that a
// type's items are read in name order from the index alone (the explorers read long types a
// page at a time; a look-up in the table for every row cost as much again as the page).
const char* const kStep3[] = {
    R"(CREATE INDEX IF NOT EXISTS Entity_NameShown ON Entity(WID, Class, Type, NameKey, Name) WHERE Class <> 2)",
};

// A server database keeps the marks that an SQLite file keeps in its header.
const char* const kStoreInfo =
    R"(CREATE TABLE StoreInfo (
         Name  TEXT NOT NULL PRIMARY KEY,
         Value INTEGER NOT NULL))";

struct Step {
  const char* const* begin;
  const char* const* end;
};

// Step i (from 1) brings a database from version i-1 to version i. Append, never edit old steps.
const std::vector<Step>& steps() {
  static const std::vector<Step> list = {
      {std::begin(kStep1), std::end(kStep1)},
      {std::begin(kStep2), std::end(kStep2)},
      {std::begin(kStep3), std::end(kStep3)},
  };
  return list;
}

bool setVersion(EncyConnection& c, int version, Error* err) {
  if (c.dialect().kind() == SqlDialect::SQLite)  // pragmas take no bound parameters
    return c.run(QStringLiteral("PRAGMA user_version = %1").arg(version), err);
  return c.exec(QStringLiteral("UPDATE StoreInfo SET Value = ? WHERE Name = 'SchemaVersion'"), {version}, err);
}

bool runSteps(EncyConnection& c, int from, Error* err) {
  const auto& list = steps();
  for (int v = from; v < int(list.size()); ++v) {
    for (auto s = list[v].begin; s != list[v].end; ++s) {
      if (!c.run(c.dialect().ddl(*s), err)) {
        if (err) err->message = QStringLiteral("Schema step %1 failed: %2").arg(v + 1).arg(err->message);
        return false;
      }
    }
  }
  return setVersion(c, int(list.size()), err);
}

// Application id and version of the database; false with err set when it is not one of ours.
bool readMarks(EncyConnection& c, qint64* appId, int* version, Error* err) {
  const QString where = c.path();
  Error e;
  if (c.dialect().kind() == SqlDialect::SQLite) {
    // The first read of the file header: a file that is not an SQLite database fails here.
    const QVariant id = c.value(QStringLiteral("PRAGMA application_id"), {}, &e);
    if (!id.isValid()) {
      if (e.code == ErrorCode::NotAnEncyclopedia)
        return fail(err, e.code, notADatabaseMessage(where));
      return fail(err, e.code == ErrorCode::None ? ErrorCode::Database : e.code,
                  QStringLiteral("Cannot read \"%1\": %2").arg(where, e.message));
    }
    const QVariant v = c.value(QStringLiteral("PRAGMA user_version"), {}, &e);
    if (!v.isValid()) return fail(err, ErrorCode::Database, QStringLiteral("Cannot read \"%1\": %2").arg(where, e.message));
    *appId = id.toLongLong();
    *version = v.toInt();
    return true;
  }
  const QVariant exists = c.value(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                 "WHERE table_schema = current_schema() AND table_name = 'storeinfo'"),
                                  {}, &e);
  if (!exists.isValid()) return fail(err, ErrorCode::Database, QStringLiteral("Cannot read \"%1\": %2").arg(where, e.message));
  if (exists.toInt() == 0) {
    *appId = 0;
    *version = 0;
    return true;
  }
  const QVariant id = c.value(QStringLiteral("SELECT Value FROM StoreInfo WHERE Name = 'ApplicationId'"), {}, &e);
  const QVariant v = c.value(QStringLiteral("SELECT Value FROM StoreInfo WHERE Name = 'SchemaVersion'"), {}, &e);
  *appId = id.isValid() ? id.toLongLong() : 0;
  *version = v.isValid() ? v.toInt() : 0;
  return true;
}

}  // namespace

int currentVersion() { return int(steps().size()); }

QString notADatabaseMessage(const QString& where) {
  return QStringLiteral("\"%1\" is not an encyclopedia (not an SQLite database).").arg(where);
}

bool create(EncyConnection& c, Error* err) {
  if (c.dialect().kind() == SqlDialect::SQLite) {
    // The journal mode is kept in the file; it cannot change inside a transaction.
    if (!c.run(QStringLiteral("PRAGMA journal_mode = WAL"), err)) return false;
  }
  EncyTransaction tx(c);
  if (!tx.ok(err)) return false;
  if (c.dialect().kind() == SqlDialect::SQLite) {
    if (!c.run(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), err)) return false;
  } else {
    for (const QString& s : serverPrelude())
      if (!c.run(s, err)) return false;
    if (!c.run(QString::fromUtf8(kStoreInfo), err) ||
        !c.exec(QStringLiteral("INSERT INTO StoreInfo (Name, Value) VALUES ('ApplicationId', ?), ('SchemaVersion', 0)"),
                {kApplicationId}, err))
      return false;
  }
  if (!runSteps(c, 0, err)) return false;
  if (c.dialect().kind() != SqlDialect::SQLite) {
    for (const QString& s : serverObjects())
      if (!c.run(s, err)) return false;
  }
  return tx.commit(err);
}

int checkAndUpgrade(EncyConnection& c, bool upgrade, Error* err) {
  const QString where = c.path();
  qint64 appId = 0;
  int version = 0;
  if (!readMarks(c, &appId, &version, err)) return 0;
  if (appId != kApplicationId) {
    fail(err, ErrorCode::NotAnEncyclopedia,
         QStringLiteral("\"%1\" is a database of another application, not an encyclopedia.").arg(where));
    return 0;
  }
  if (version > currentVersion()) {
    fail(err, ErrorCode::NewerSchema,
         QStringLiteral("\"%1\" was written by a newer version of this program (schema %2; this version knows up to %3).")
             .arg(where)
             .arg(version)
             .arg(currentVersion()));
    return 0;
  }
  if (version < 1) {
    fail(err, ErrorCode::NotAnEncyclopedia, QStringLiteral("\"%1\" has no encyclopedia schema.").arg(where));
    return 0;
  }
  if (version < currentVersion()) {
    if (!upgrade) {
      fail(err, ErrorCode::ReadOnly,
           QStringLiteral("\"%1\" has an older schema (%2) that must be brought up to date, which a read-only open cannot do.")
               .arg(where)
               .arg(version));
      return 0;
    }
    EncyTransaction tx(c);
    if (!tx.ok(err) || !runSteps(c, version, err) || !tx.commit(err)) return 0;
  }
  return currentVersion();
}

}  // namespace qx::engine::schema
