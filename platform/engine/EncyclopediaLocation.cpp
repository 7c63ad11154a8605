// Encyclopedias named by connection strings: server databases, and files named the way the
// shell names them ("kind|connection string").
#include "Encyclopedia.h"

#include "ComError.h"
#include "EncySchema.h"
#include "EncyTransaction.h"
#include "ado/ConnectString.h"
#include "ado/DataSource.h"
#include "sql/PgBackend.h"

namespace qx::engine {
namespace {

// The connection string of a location: the text after "kind|", or the whole text.
QString connectionPart(const QString& location, bool* hadKind = nullptr) {
  const qsizetype bar = location.indexOf(QLatin1Char('|'));
  bool numeric = false;
  if (bar > 0) location.left(bar).trimmed().toInt(&numeric);
  if (hadKind) *hadKind = numeric;
  return numeric ? location.mid(bar + 1) : location;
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

}  // namespace

bool Encyclopedia::isConnectionString(const QString& location) {
  bool hadKind = false;
  const QString text = connectionPart(location, &hadKind);
  if (hadKind) return true;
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
