// Encyclopedias named by connection strings: server databases, and files named the way the
// shell names them ("kind|connection string", or "data-link file|connection string" as an
// open location carries them).
#include "platform/engine/Encyclopedia.h"

#include "platform/com/ComError.h"
#include "platform/engine/EncySchema.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DataSource.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlDialect.h"
#include "platform/engine/sql/PgBackend.h"

namespace qx::engine {
namespace {

// Whether text is a connection string that names a provider.
bool namesProvider(const QString& text) {
  ado::ConnectString cs;
  return ado::ConnectString::tryParse(text, &cs) && cs.contains(u"Provider");
}

// The connection string of a location: the text after the first "|" when what stands before
// it is a kind number, or when what follows names a provider (what stands before it is then
// the data-link file or the kind word the string came with); else the whole text.
QString connectionPart(const QString& location, bool* hadPrefix = nullptr) {
  const qsizetype bar = location.indexOf(QLatin1Char('|'));
  bool prefixed = false;
  if (bar > 0) {
    bool numeric = false;
    location.left(bar).trimmed().toInt(&numeric);
    prefixed = numeric || namesProvider(location.mid(bar + 1));
  }
  if (hadPrefix) *hadPrefix = prefixed;
  return prefixed ? location.mid(bar + 1) : location;
}

// What a connection string names; false with err set when it is malformed or names no
// provider the ado layer knows.
bool resolve(const QString& connectionString, ado::DataSource* source, Error* err) {
  ado::ConnectString cs;
  QString why;
  if (!ado::ConnectString::tryParse(connectionString, &cs, &why))
    return fail(err, ErrorCode::InvalidValue, QStringLiteral("The connection string cannot be read: %1").arg(why));
  try {
    *source = ado::DataSource::resolve(cs);
  } catch (const com::ComError& e) {
    return fail(err, ErrorCode::InvalidValue, QStringLiteral("The connection string cannot be used: %1").arg(e.description()));
  }
  return true;
}

// Makes the server database a new encyclopedia is to go into when the server has none of that
// name: through the server's maintenance database, as the signed-in user. The name is a plain
// identifier, quoted, never text put into the statement as it came. Databases named with the
// Oracle dialect (a schema of an existing database) are left to the server's administrator.
bool ensureServerDatabase(const QString& connectionString, const ado::DataSource& source, Error* err) {
  if (source.dialect == ado::Dialect::Oracle || source.database.isEmpty()) return true;
  if (!ado::isPlainIdentifier(source.database))
    return fail(err, ErrorCode::InvalidValue,
                QStringLiteral("\"%1\" cannot be the name of a new encyclopedia database.").arg(source.database.left(70)));
  ado::ConnectString maintenance = ado::ConnectString::parse(connectionString);
  maintenance.set(QStringLiteral("Provider"), QStringLiteral("PostgreSQL"));
  maintenance.remove(u"Database");
  maintenance.set(QStringLiteral("Initial Catalog"), QStringLiteral("postgres"));
  try {
    auto c = ado::Connection::open(maintenance.toString());
    if (c->execute(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {source.database})->isEOF())
      c->execute(QStringLiteral("CREATE DATABASE ") + ado::quoteIdentifier(source.database));
  } catch (const com::ComError& e) {
    return fail(err, ErrorCode::Io, QStringLiteral("The database \"%1\" cannot be made: %2").arg(source.database, e.description()));
  }
  return true;
}

}  // namespace

bool Encyclopedia::isConnectionString(const QString& location) {
  bool hadPrefix = false;
  const QString text = connectionPart(location, &hadPrefix);
  if (hadPrefix) return true;
  ado::ConnectString cs;
  return ado::ConnectString::tryParse(text, &cs) && cs.contains(u"Provider") &&
         cs.containsAny({u"Data Source", u"Server", u"Address", u"Addr", u"Network Address", u"Host"});
}

QString Encyclopedia::connectionString() const {
  if (!connection_.isOpen()) return QString();
  return QString::number(kind_) + QLatin1Char('|') + connection_.backend()->connectionString();
}

std::unique_ptr<Encyclopedia> Encyclopedia::openAt(const QString& location, const OpenOptions& options, Error* err) {
  const QString text = connectionPart(location);
  ado::DataSource source;
  if (!resolve(text, &source, err)) return nullptr;
  if (source.kind == ado::ProviderKind::SQLite) {
    OpenOptions opts = options;
    opts.readOnly = options.readOnly || source.readOnly;
    return open(source.file, opts, err);
  }
  auto backend = PgBackend::open(text, options.readOnly, err);
  if (!backend) return nullptr;
  return openBackend(std::move(backend), options, false, {}, err);
}

std::unique_ptr<Encyclopedia> Encyclopedia::createAt(const QString& location, const CreateOptions& options, Error* err) {
  const QString text = connectionPart(location);
  ado::DataSource source;
  if (!resolve(text, &source, err)) return nullptr;
  if (source.kind == ado::ProviderKind::SQLite) return create(source.file, options, err);

  if (!ensureServerDatabase(text, source, err)) return nullptr;
  auto backend = PgBackend::open(text, false, err);
  if (!backend) return nullptr;
  std::unique_ptr<Encyclopedia> ency(new Encyclopedia);
  ency->connection_.attach(std::move(backend));
  ency->kind_ = kEncyKindServer;
  EncyConnection& c = ency->connection_;
  const QVariant ours = c.value(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                               "WHERE table_schema = current_schema() AND table_name = 'storeinfo'"),
                                {}, err);
  if (!ours.isValid()) return nullptr;
  if (ours.toInt() > 0) {
    fail(err, ErrorCode::FileExists, QStringLiteral("\"%1\" already holds an encyclopedia.").arg(c.path()));
    return nullptr;
  }
  CreateOptions opts = options;
  if (opts.displayName.isEmpty()) opts.displayName = source.database;
  {
    // Schema, metamodel and first content as one change: all of it or nothing.
    EncyTransaction tx(c);
    if (!tx.ok(err) || !schema::create(c, err) || !ency->initialise(opts, err) || !tx.commit(err)) return nullptr;
  }
  ency->schemaVersion_ = schema::currentVersion();
  OpenOptions open;
  open.auditId = opts.auditId;
  if (!ency->startSession(open, err)) return nullptr;
  return ency;
}

}  // namespace qx::engine
