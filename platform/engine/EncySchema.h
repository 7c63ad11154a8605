#pragma once
// The encyclopedia's schema, written once for every backend (the dialect spells the column
// types). Our databases carry an application id and their schema version: an SQLite file in
// its header (PRAGMA application_id, user_version), a server database in table StoreInfo. A
// list of steps brings a database from any older version to the current one.
#include "platform/engine/EncyConnection.h"

namespace qx::engine::schema {

// "QXME": marks a database as an encyclopedia of this program.
inline constexpr qint32 kApplicationId = 0x51584D45;

// The version this build writes and the newest it can open.
int currentVersion();

// Makes the whole current schema in a new, empty database and marks it (one transaction).
bool create(EncyConnection& connection, Error* err = nullptr);

// Checks that an open database is an encyclopedia this build can use; with upgrade, brings an
// older one up to date (one transaction). Reads nothing else and writes nothing when the
// database is foreign, damaged or newer. Returns the version now in the database, or 0 with
// err set.
int checkAndUpgrade(EncyConnection& connection, bool upgrade, Error* err = nullptr);

// What a user is told of a file that is not an SQLite database at all.
QString notADatabaseMessage(const QString& where);

}  // namespace qx::engine::schema
