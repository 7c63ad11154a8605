#pragma once
// The encyclopedia's SQLite schema. Our files carry an application id (PRAGMA application_id)
// and their schema version (PRAGMA user_version); a list of steps brings a file from any older
// version to the current one, each step adding tables or columns without reshaping old ones.
#include "EncyConnection.h"

namespace qx::engine::schema {

// "QXME": marks an SQLite file as an encyclopedia of this program.
inline constexpr qint32 kApplicationId = 0x51584D45;

// The version this build writes and the newest it can open.
int currentVersion();

// Makes the whole current schema in a new, empty database and marks it (one transaction).
bool create(EncyConnection& connection, Error* err = nullptr);

// Checks that an open database is an encyclopedia this build can use and upgrades an older
// one (one transaction). Returns the version now in the file, or 0 with err set.
int checkAndUpgrade(EncyConnection& connection, Error* err = nullptr);

}  // namespace qx::engine::schema
