/*
 * Turns a parsed connection string into a DataSource that says which engine to open and how.
 * resolve() first classifies the provider, since the resulting kind and dialect decide how the
 * later keys are read. SQLite needs a path and two flags and returns early. PostgreSQL goes on
 * through host, port, database and sign-in, with splitServer() taking server names apart. Numbers
 * that do not parse or are out of range leave the defaults in place, while an unknown provider
 * raises.
 */
#include "platform/ado/DataSource.h"

#include "platform/ado/AdoError.h"

namespace qx::ado {
namespace {

// Accepts the spellings of "on" in any letter case, with "-1" being Visual Basic's True as a
// number. Anything else, an empty or absent value included, counts as false.
bool isTrue(const QString& v) {
  const QString s = v.trimmed();
  return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
         s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
         s.compare(QLatin1String("sspi"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") ||
         s == QLatin1String("-1") || s.compare(QLatin1String("mandatory"), Qt::CaseInsensitive) == 0;
}

// "host,port" / "host:port" / "host\instance" -> host and port.
void splitServer(QString server, QString* host, int* port) {
  // Traced for "tcp:db1\SQL2,1444": the prefix goes, the instance is cut out to give "db1,1444",
  // and the comma then splits it into host "db1" and port 1444.
  if (server.startsWith(QLatin1String("tcp:"), Qt::CaseInsensitive)) server = server.mid(4);
  // "host\instance,port": the port follows the instance.
  const qsizetype slash = server.indexOf(QLatin1Char('\\'));
  if (slash >= 0) {
    const qsizetype comma = server.indexOf(QLatin1Char(','), slash);
    server = server.left(slash) + (comma >= 0 ? server.mid(comma) : QString());
  }
  qsizetype sep = server.lastIndexOf(QLatin1Char(','));
  // A colon separates a port only when it is the single one, so an IPv6 address such as "fe80::1"
  // stays whole.
  if (sep < 0 && server.count(QLatin1Char(':')) == 1) sep = server.indexOf(QLatin1Char(':'));
  if (sep >= 0) {
    bool ok = false;
    const int p = server.mid(sep + 1).trimmed().toInt(&ok);
    // A port outside 1 to 65535, or one that is not a number, leaves *port alone, yet the text
    // after the separator is still cut from the host.
    if (ok && p > 0 && p < 65536) *port = p;
    server.truncate(sep);
  }
  *host = server.trimmed();
}

}  // namespace

bool classifyProvider(const QString& provider, ProviderKind* kind, Dialect* dialect) {
  const QString p = provider.trimmed();
  // Only the part before the first dot is compared, so "SQLOLEDB.1" is matched as "SQLOLEDB".
  const QString base = p.section(QLatin1Char('.'), 0, 0).toUpper();
  if (p.isEmpty() || base == QLatin1String("SQLITE")) {
    *kind = ProviderKind::SQLite;
    *dialect = Dialect::Native;
    return true;
  }
  *kind = ProviderKind::PostgreSQL;
  if (base == QLatin1String("POSTGRESQL")) {
    *dialect = Dialect::Native;
    return true;
  }
  // These are prefix tests because the version can also be part of the name itself, as in
  // "SQLNCLI11.1", whose base is "SQLNCLI11".
  if (base.startsWith(QLatin1String("SQLOLEDB")) || base.startsWith(QLatin1String("SQLNCLI")) ||
      base.startsWith(QLatin1String("MSOLEDBSQL")) || base == QLatin1String("MSDASQL")) {
    *dialect = Dialect::SqlServer;
    return true;
  }
  if (base.startsWith(QLatin1String("ORAOLEDB")) || base == QLatin1String("MSDAORA")) {
    *dialect = Dialect::Oracle;
    return true;
  }
  // By now *kind has been set to PostgreSQL while *dialect is untouched, so callers may use the
  // two outputs only when the result is true.
  return false;
}

DataSource DataSource::resolve(const ConnectString& cs, const QString& userId, const QString& password) {
  DataSource ds;
  ds.provider = cs.value(u"Provider");
  if (!classifyProvider(ds.provider, &ds.kind, &ds.dialect))
    raiseAdo(adErrProviderNotFound, "Connection", QStringLiteral("(\"%1\")").arg(ds.provider.left(60)));

  const QString source = cs.value({u"Data Source", u"Server", u"Address", u"Addr", u"Network Address", u"Host"}).trimmed();
  const QString catalog = cs.value({u"Initial Catalog", u"Database"}).trimmed();
  const QString timeout = cs.value({u"Connect Timeout", u"Connection Timeout", u"Timeout"});
  bool ok = false;
  const int t = timeout.toInt(&ok);
  // An absent or unreadable timeout keeps the default of 15, and 0 is accepted as given.
  if (ok && t >= 0) ds.connectTimeout = t;

  if (ds.kind == ProviderKind::SQLite) {
    ds.file = source;
    if (ds.file != QLatin1String(":memory:")) ds.file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    ds.create = isTrue(cs.value(u"Create"));
    const QString mode = cs.value(u"Mode").trimmed();
    // The whole word must match, so "ReadWrite" does not make the file read-only.
    ds.readOnly = mode.compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0 || mode == QLatin1String("1");
    return ds;
  }

  // An absolute path is taken whole and never reaches splitServer(), so a comma or colon in a
  // folder name is not mistaken for a port.
  if (source.startsWith(QLatin1Char('/'))) {
    ds.host = source;
  } else if (source.isEmpty() || source == QLatin1String("(local)") || source == QLatin1String(".")) {
    ds.host.clear();
  } else {
    QString server = source;
    if (ds.dialect == Dialect::Oracle) {
      // The database is cut off before the host is split: "db1:1521/sales" gives database "sales"
      // and leaves "db1:1521" for splitServer().
      const qsizetype slash = server.indexOf(QLatin1Char('/'));
      if (slash >= 0) {
        ds.database = server.mid(slash + 1).trimmed();
        server.truncate(slash);
      }
    }
    splitServer(server, &ds.host, &ds.port);
    // Tested again after the split because ".\EXPRESS" or "(local),5433" shows its local name only
    // now. The port found with it is kept.
    if (ds.host == QLatin1String("(local)") || ds.host == QLatin1String(".")) ds.host.clear();
  }
  // Read after the data source, so a valid Port item replaces a port written behind the host name.
  const QString port = cs.value(u"Port").trimmed();
  if (!port.isEmpty()) {
    const int p = port.toInt(&ok);
    if (ok && p > 0 && p < 65536) ds.port = p;
  }

  if (ds.dialect == Dialect::Oracle) {
    ds.schema = cs.value(u"Initial Catalog").trimmed();
    const QString database = cs.value(u"Database").trimmed();
    // A "Database" item wins over the "/database" part, which stays when the item is empty.
    if (!database.isEmpty()) ds.database = database;
  } else {
    ds.database = catalog;
  }
  if (ds.database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0) ds.database = QStringLiteral("postgres");

  ds.integratedSecurity = isTrue(cs.value(u"Integrated Security")) || isTrue(cs.value(u"Trusted_Connection")) ||
                          isTrue(cs.value(u"OSAuthent"));
  // With integrated security both fields stay empty, even if Open was given arguments. Otherwise
  // user and password are chosen separately, so one can come from the argument and the other from
  // the string.
  if (!ds.integratedSecurity) {
    // Open's own arguments win over the string's items, as ADO has it.
    ds.user = userId.isEmpty() ? cs.value({u"User ID", u"UID", u"User", u"User Name"}) : userId;
    ds.password = password.isEmpty() ? cs.value({u"Password", u"PWD"}) : password;
  }
  ds.encrypt = isTrue(cs.value(u"Encrypt")) || isTrue(cs.value(u"Use Encryption for Data"));
  ds.applicationName = cs.value({u"Application Name", u"App"});
  return ds;
}

QString DataSource::providerName() const {
  return kind == ProviderKind::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

}  // namespace qx::ado
