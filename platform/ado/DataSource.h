#pragma once
// What a connection string names: the database engine that answers (SQLite or PostgreSQL),
// the SQL dialect the caller writes (the engine's own, or that of the server products the
// strings name), and where and as whom to connect.
//
// Providers:
//   (none), "SQLite"                                  SQLite; Data Source is the database file
//   "PostgreSQL"                                      PostgreSQL, native dialect
//   "SQLOLEDB", "SQLNCLI…", "MSOLEDBSQL…", "MSDASQL"  PostgreSQL, SQL Server dialect
//   "OraOLEDB…", "MSDAORA"                            PostgreSQL, Oracle dialect
// A version suffix (".1") does not count; any other provider raises 3706.
//
// Keys (without case; synonyms in brackets):
//   Data Source [Server, Address, Addr, Network Address, Host]
//     SQLite: the database file ("\" and "/" both separate; ":memory:" for a private one).
//     PostgreSQL: an absolute folder is the Unix-socket folder of a local server; "(local)"
//     and "." are the default local server (the PGHOST variable or the system's socket
//     folder); otherwise a host name with an optional ",port" or ":port" (a "\instance" part
//     is dropped); with the Oracle dialect "host[:port]/database" also names the database.
//   Initial Catalog [Database]  the database ("master" is PostgreSQL's "postgres"); with the
//     Oracle dialect "Initial Catalog" is the schema, which becomes the search path, and the
//     database is named by "Database" or by the data source's "/database" part.
//   User ID [UID, User, User Name], Password [PWD]
//   Integrated Security=SSPI (or true/yes) [Trusted_Connection=yes, OSAuthent=1]: the
//     server's peer (operating-system) authentication; user and password are not sent.
//   Port, Connect Timeout [Connection Timeout, Timeout] in seconds, Application Name,
//   Encrypt=yes [Use Encryption for Data=True] (TLS required), Mode=Read (SQLite read-only),
//   Create=True (SQLite: create the file when it is missing; without it a missing file is an
//   error). Other keys are kept in the string and ignored.
#include "platform/ado/ConnectString.h"

#include <QString>

namespace qx::ado {

enum class ProviderKind { SQLite, PostgreSQL };
enum class Dialect { Native, SqlServer, Oracle };

struct DataSource {
  ProviderKind kind = ProviderKind::SQLite;
  Dialect dialect = Dialect::Native;
  QString provider;  // as written in the string ("" when none)

  // SQLite
  QString file;
  bool create = false;
  bool readOnly = false;

  // PostgreSQL
  QString host;  // "" = the default local server
  int port = -1;
  QString database;
  QString schema;  // Oracle dialect: the search path set after connecting
  QString user;
  QString password;
  bool integratedSecurity = false;
  bool encrypt = false;
  QString applicationName;
  int connectTimeout = 15;

  // Resolves a parsed connection string; userId and password (Open's arguments), when given,
  // win over the string's items. Raises 3706 for an unknown provider.
  static DataSource resolve(const ConnectString& cs, const QString& userId = {}, const QString& password = {});

  // "SQLite" or "PostgreSQL": the source of the provider's errors.
  QString providerName() const;
};

// Classifies a provider value; false when it is none of the known providers.
bool classifyProvider(const QString& provider, ProviderKind* kind, Dialect* dialect);

}  // namespace qx::ado
