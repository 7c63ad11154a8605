#include "EncySchema.h"

#include "EncyTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace qx::engine::schema {
namespace {

// Step 1: every persistent table of the model store. Tables the shell reads itself through
// the ado layer (QXProperties, Entity, Properties, Relationship, Files, MetaData, QX_LOG)
// keep the names and columns it uses. WID 0 is the encyclopedia without workspaces; real
// workspaces are 1..32767. History rows outlive their items, so they have no foreign keys.
const char* const kStep1[] = {
    R"(CREATE TABLE QXProperties (
         Name  TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
         Value TEXT))",
    R"(CREATE TABLE Workspace (
         WID           INTEGER PRIMARY KEY CHECK (WID BETWEEN 1 AND 32767),
         ParentWID     INTEGER REFERENCES Workspace(WID),
         Name          TEXT NOT NULL,
         Path          TEXT,
         Baseline      INTEGER NOT NULL DEFAULT 0,
         CreatedBy     TEXT,
         Description   TEXT,
         ReadOnly      INTEGER NOT NULL DEFAULT 0,
         WorkingCopyOf INTEGER REFERENCES Workspace(WID)))",
    R"(CREATE INDEX Workspace_Parent ON Workspace(ParentWID))",
    R"(CREATE TABLE Entity (
         ddId         INTEGER NOT NULL CHECK (ddId BETWEEN 1 AND 2147483647),
         WID          INTEGER NOT NULL DEFAULT 0,
         Class        INTEGER NOT NULL CHECK (Class IN (1, 2, 3)),
         Type         INTEGER NOT NULL,
         Name         TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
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
         PRIMARY KEY (ddId, WID)))",
    R"(CREATE INDEX Entity_Find ON Entity(WID, Class, Type, Name))",
    R"(CREATE INDEX Entity_Guid ON Entity(GUID))",
    R"(CREATE INDEX Entity_Diagram ON Entity(WID, DiagramId, ZOrder))",
    R"(CREATE TABLE Properties (
         ddId  INTEGER NOT NULL,
         WID   INTEGER NOT NULL,
         Name  TEXT NOT NULL COLLATE NOCASE,
         Value TEXT,
         Seq   INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (ddId, WID, Name),
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE))",
    R"(CREATE TABLE Relationship (
         WID        INTEGER NOT NULL,
         RelType    INTEGER NOT NULL,
         Id1        INTEGER NOT NULL,
         Id2        INTEGER NOT NULL,
         Seq        INTEGER NOT NULL DEFAULT 0,
         ConnectPos INTEGER,
         PRIMARY KEY (WID, RelType, Id1, Id2),
         FOREIGN KEY (Id1, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE,
         FOREIGN KEY (Id2, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE))",
    R"(CREATE INDEX Relationship_Reverse ON Relationship(WID, Id2, RelType))",
    R"(CREATE TABLE DiagramData (
         ddId    INTEGER NOT NULL,
         WID     INTEGER NOT NULL,
         FieldId INTEGER NOT NULL,
         Value   TEXT,
         PRIMARY KEY (ddId, WID, FieldId),
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE))",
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
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE))",
    R"(CREATE TABLE SymbolField (
         ddId    INTEGER NOT NULL,
         WID     INTEGER NOT NULL,
         FieldId INTEGER NOT NULL,
         Value   TEXT,
         PRIMARY KEY (ddId, WID, FieldId),
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE))",
    R"(CREATE TABLE LinePoint (
         ddId    INTEGER NOT NULL,
         WID     INTEGER NOT NULL,
         Seq     INTEGER NOT NULL,
         X       INTEGER NOT NULL,
         Y       INTEGER NOT NULL,
         SegType INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (ddId, WID, Seq),
         FOREIGN KEY (ddId, WID) REFERENCES Entity(ddId, WID) ON DELETE CASCADE))",
    R"(CREATE TABLE Files (
         Name     TEXT NOT NULL COLLATE NOCASE,
         WID      INTEGER NOT NULL DEFAULT 0,
         Data     BLOB,
         Type     TEXT,
         Date     TEXT,
         Version  INTEGER NOT NULL DEFAULT 0,
         Activity TEXT,
         Time32   INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (WID, Name)))",
    R"(CREATE TABLE History (
         HistId     INTEGER PRIMARY KEY AUTOINCREMENT,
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
         AuditId      TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,
         PasswordHash TEXT,
         Roles        TEXT,
         "Groups"     TEXT))",
    R"(CREATE TABLE Collection (
         Id          INTEGER PRIMARY KEY CHECK (Id >= 0),
         LongName    TEXT,
         ShortName   TEXT,
         HasDiagrams INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE CollectionType (
         Id    INTEGER NOT NULL REFERENCES Collection(Id) ON DELETE CASCADE,
         Class INTEGER NOT NULL,
         Type  INTEGER NOT NULL,
         "Key" TEXT,
         Depth INTEGER,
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
    R"(CREATE TABLE QX_LOG (
         MessageID INTEGER PRIMARY KEY AUTOINCREMENT,
         Date      TEXT,
         UserId    TEXT,
         Version   TEXT,
         Message   TEXT))",
};

struct Step {
  const char* const* begin;
  const char* const* end;
};

// Step i (from 1) brings a file from version i-1 to version i. Append, never edit old steps.
const std::vector<Step>& steps() {
  static const std::vector<Step> list = {
      {std::begin(kStep1), std::end(kStep1)},
  };
  return list;
}

bool runSteps(EncyConnection& c, int from, Error* err) {
  const auto& list = steps();
  for (int v = from; v < int(list.size()); ++v) {
    for (auto s = list[v].begin; s != list[v].end; ++s) {
      if (!c.run(QString::fromUtf8(*s), err)) {
        if (err) err->message = QStringLiteral("Schema step %1 failed: %2").arg(v + 1).arg(err->message);
        return false;
      }
    }
  }
  // Version numbers are our own constants; pragmas take no bound parameters.
  return c.run(QStringLiteral("PRAGMA user_version = %1").arg(list.size()), err);
}

}  // namespace

int currentVersion() { return int(steps().size()); }

bool create(EncyConnection& c, Error* err) {
  EncyTransaction tx(c);
  if (!tx.ok(err)) return false;
  if (!c.run(QStringLiteral("PRAGMA application_id = %1").arg(kApplicationId), err)) return false;
  if (!runSteps(c, 0, err)) return false;
  return tx.commit(err);
}

int checkAndUpgrade(EncyConnection& c, Error* err) {
  const QString path = c.path();
  QSqlQuery q(c.database());
  // The first read of the file header: a file that is not an SQLite database fails here.
  if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next()) {
    const QString native = q.lastError().nativeErrorCode();
    const bool notDb = native == QLatin1String("26") || native == QLatin1String("11");
    fail(err, notDb ? ErrorCode::NotAnEncyclopedia : ErrorCode::Database,
         notDb ? QStringLiteral("\"%1\" is not an encyclopedia (not an SQLite database).").arg(path)
               : QStringLiteral("Cannot read \"%1\": %2").arg(path, sqlErrorText(q)));
    return 0;
  }
  const qint64 appId = q.value(0).toLongLong();
  if (appId != kApplicationId) {
    fail(err, ErrorCode::NotAnEncyclopedia,
         QStringLiteral("\"%1\" is an SQLite database of another application, not an encyclopedia.").arg(path));
    return 0;
  }
  Error readErr;
  const QVariant v = c.value(QStringLiteral("PRAGMA user_version"), {}, &readErr);
  if (!v.isValid()) {
    fail(err, ErrorCode::Database, readErr.message);
    return 0;
  }
  const int version = v.toInt();
  if (version > currentVersion()) {
    fail(err, ErrorCode::NewerSchema,
         QStringLiteral("\"%1\" was written by a newer version of this program (schema %2; this version knows up to %3).")
             .arg(path)
             .arg(version)
             .arg(currentVersion()));
    return 0;
  }
  if (version < 1) {
    fail(err, ErrorCode::NotAnEncyclopedia, QStringLiteral("\"%1\" has no encyclopedia schema.").arg(path));
    return 0;
  }
  if (version < currentVersion()) {
    EncyTransaction tx(c);
    if (!tx.ok(err) || !runSteps(c, version, err) || !tx.commit(err)) return 0;
  }
  return currentVersion();
}

}  // namespace qx::engine::schema
