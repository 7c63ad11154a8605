/*
 * Finds stored procedures, either in the catalogue of PostgreSQL or among suppliers registered at
 * run time, and calls those of the engine. describeProcedure and suppliedProcedure both yield a
 * ProcedureInfo; callProcedure takes one with the input values, builds a CALL or a SELECT and
 * reads the outputs or leaves the rows on the caller's query. The order of info.arguments matters
 * throughout, since inputs are consumed and outputs read by position. callProcedure does not look
 * at info.body, so running a supplied body is up to the caller.
 */
#include "platform/ado/Procedure.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlTypes.h"
#include "platform/com/Variant.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace qx::ado {
namespace {

// "name", "schema.name", with [brackets] or "quotes" around either part; "dbo" is the default
// schema of the SQL Server dialect and means the search path.
void splitName(const QString& full, QString* schema, QString* name) {
  // Only the last two parts count: "sales.dbo.[GetItem]" gives the name GetItem and the schema
  // dbo, which is then cleared.
  QStringList parts;
  for (QString p : full.trimmed().split(QLatin1Char('.'))) {
    p = p.trimmed();
    if (p.size() >= 2 && ((p.front() == QLatin1Char('[') && p.back() == QLatin1Char(']')) ||
                          (p.front() == QLatin1Char('"') && p.back() == QLatin1Char('"'))))
      p = p.mid(1, p.size() - 2);
    parts << p;
  }
  *name = parts.value(parts.size() - 1);
  *schema = parts.size() >= 2 ? parts.value(parts.size() - 2) : QString();
  // An empty schema makes the lookup in describeProcedure follow the search path instead of one
  // fixed schema.
  if (schema->compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0) schema->clear();
}

struct SupplierEntry {
  int id;
  ProcedureSupplier supplier;
};

// The list is built on first use, so a supplier registered while another file's statics are being
// initialised finds it ready.
QList<SupplierEntry>& suppliers() {
  static QList<SupplierEntry> list;
  return list;
}

[[noreturn]] void notFound(Connection& connection, const QString& fullName) {
  throw com::ComError(provider::DB_E_ERRORSINCOMMAND,
                      QStringLiteral("Could not find stored procedure '%1'.").arg(fullName),
                      connection.dataSource().providerName());
}

}  // namespace

int addProcedureSupplier(ProcedureSupplier supplier) {
  // Ids start at 1 and are not handed out again after a removal, so an old id cannot remove a
  // later supplier.
  static int next = 0;
  const int id = ++next;
  suppliers().push_back({id, std::move(supplier)});
  return id;
}

void removeProcedureSupplier(int id) {
  suppliers().removeIf([id](const SupplierEntry& e) { return e.id == id; });
}

ProcedureInfo suppliedProcedure(Connection& connection, const QString& fullName) {
  const QList<SupplierEntry> list = suppliers();  // a copy: a supplier may remove itself
  for (const SupplierEntry& e : list)
    if (std::optional<ProcedureInfo> info = e.supplier(connection, fullName)) {
      // An answer without a body is passed over and the next supplier is asked, so the returned
      // description can be run.
      if (info->body) return *info;
    }
  notFound(connection, fullName);
}

ProcedureInfo describeProcedure(Connection& connection, const QString& fullName) {
  QString schema, name;
  splitName(fullName, &schema, &name);
  QSqlQuery q(connection.database());
  // The schema is bound twice, once to test for an empty string and once to compare. Among several
  // matches the schema earliest in the search path wins, then the lowest oid, so of overloaded
  // functions just one is described.
  const Statement lookup{
      QStringLiteral(
          "SELECT n.nspname, p.proname, p.prokind, p.proretset, p.prorettype, "
          "array_to_string(COALESCE(p.proallargtypes, CAST(p.proargtypes AS oid[])), ','), "
          "array_to_string(p.proargmodes, ','), array_to_string(p.proargnames, chr(31), '') "
          "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
          "WHERE lower(p.proname) = lower(?) AND ((? = '' AND n.nspname = ANY (current_schemas(false))) OR "
          "lower(n.nspname) = lower(?)) "
          "ORDER BY array_position(current_schemas(false), n.nspname), p.oid LIMIT 1"),
      {name, schema, schema},
      nullptr};
  connection.runNative(q, lookup);
  if (!q.next()) notFound(connection, fullName);
  ProcedureInfo info;
  info.schema = q.value(0).toString();
  info.name = q.value(1).toString();
  info.isProcedure = q.value(2).toString() == QLatin1String("p");
  info.returnsSet = q.value(3).toBool();
  const int returnOid = q.value(4).toInt();
  // A procedure without arguments gives an empty string here, which split would otherwise turn
  // into one empty type.
  const QStringList types = q.value(5).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
  // The catalogue holds no modes when all arguments are inputs; the empty list then makes each
  // lookup below fall back to "i".
  const QStringList modes = q.isNull(6) ? QStringList() : q.value(6).toString().split(QLatin1Char(','));
  // Joined with character 31 because a quoted name may contain a comma. Unnamed arguments stay as
  // empty entries, so positions still match the types.
  const QStringList names = q.isNull(7) ? QStringList() : q.value(7).toString().split(QChar(31));
  bool outputs = false;
  for (qsizetype i = 0; i < types.size(); ++i) {
    const QString mode = modes.value(i, QStringLiteral("i"));
    if (mode == QLatin1String("t")) continue;  // a column of a RETURNS TABLE result, not an argument
    ProcedureArgument arg;
    arg.name = names.value(i);
    if (arg.name.isEmpty()) arg.name = QStringLiteral("p%1").arg(i + 1);
    arg.type = typeOfPgOid(types[i].toInt());
    arg.direction = mode == QLatin1String("o")   ? adParamOutput
                    : mode == QLatin1String("b") ? adParamInputOutput
                                                 : adParamInput;
    // With output arguments the return type of the function only repeats them (a single OUT
    // integer gives integer), so it is left out below.
    outputs = outputs || arg.direction != adParamInput;
    info.arguments << arg;
  }
  // void (2278) and record (2249) results carry no return value of their own.
  info.returnType = returnOid == 2278 || returnOid == 2249 || outputs ? adEmpty : typeOfPgOid(returnOid);
  return info;
}

ProcedureResult callProcedure(Connection& connection, const ProcedureInfo& info, const ProcedureCall& call,
                              QSqlQuery& q, bool* rowsLeft) {
  *rowsLeft = false;
  QSqlDriver* driver = connection.database().driver();
  // The catalogue's exact spelling is quoted, so a mixed-case name is found where folding to lower
  // case would miss it.
  const QString qualified = driver->escapeIdentifier(info.schema, QSqlDriver::TableName) + QLatin1Char('.') +
                            driver->escapeIdentifier(info.name, QSqlDriver::TableName);
  bool hasOutputs = false;
  for (const ProcedureArgument& a : info.arguments) hasOutputs = hasOutputs || a.direction != adParamInput;

  ProcedureResult result;
  if (info.isProcedure) {
    // CALL cannot be prepared: each value goes in as a literal formatted (and escaped) by the driver.
    QStringList args;
    // Moves on only for arguments that take an input: for (in a, out b, in c) and the inputs 1 and
    // 5 the call becomes (1, NULL, 5).
    qsizetype next = 0;
    for (const ProcedureArgument& a : info.arguments) {
      if (a.direction == adParamOutput) {
        args << QStringLiteral("NULL");
        continue;
      }
      const QVariant v = toBindValue(call.inputs.value(next++));
      // An invalid value has no type to give the field, so text is used; the field is null all the
      // same and is written as NULL.
      QSqlField f(QString(), v.isValid() ? v.metaType() : QMetaType::fromType<QString>());
      f.setValue(v);
      args << driver->formatValue(f);
    }
    const QString sql = QStringLiteral("CALL ") + qualified + QLatin1Char('(') + args.join(QLatin1String(", ")) +
                        QLatin1Char(')');
    q.setForwardOnly(true);
    if (!q.exec(sql)) connection.fail(q.lastError(), provider::DB_E_ERRORSINCOMMAND);
  } else {
    QStringList marks;
    // Output arguments get no mark, as a function call in PostgreSQL passes the inputs alone.
    for (qsizetype i = 0; i < call.inputs.size(); ++i) marks << QStringLiteral("?");
    const QString sql = QStringLiteral("SELECT * FROM ") + qualified + QLatin1Char('(') +
                        marks.join(QLatin1String(", ")) + QLatin1Char(')');
    // Already in the engine's own form: run without the dialect mapping.
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant& v : call.inputs) q.addBindValue(toBindValue(v));
    ok = ok && q.exec();
    if (!ok) connection.fail(q.lastError(), provider::DB_E_ERRORSINCOMMAND);
    if (info.returnsSet) {
      *rowsLeft = true;
      // No row has been fetched yet, so the caller's first next() gives the first row.
      return result;
    }
  }
  if (q.isSelect() && q.next()) {
    const int columns = q.record().count();
    if (hasOutputs) {
      // The result row has one column for each output: for (in a, out b, inout c) column 0 takes
      // the type of b and column 1 that of c.
      QList<DataType> types;
      for (const ProcedureArgument& a : info.arguments)
        if (a.direction != adParamInput) types << a.type;
      for (int i = 0; i < columns && i < types.size(); ++i)
        result.outputs << (q.isNull(i) ? com::null() : fromDatabase(q.value(i), types[i]));
    } else if (columns > 0 && info.returnType != adEmpty) {
      result.returnValue = q.isNull(0) ? com::null() : fromDatabase(q.value(0), info.returnType);
    }
  }
  return result;
}

}  // namespace qx::ado
