/*
 * Runs a command text against a connection as SQL, a table name or a stored procedure, and hands
 * the rows to a Recordset. The public Execute overloads unpack their Variants and go through
 * execute(), while openRecordset() serves a Recordset that exists already; both end in the private
 * open(), which branches on the command type. Input values come from the call first and from the
 * Parameters collection for the rest, and a procedure's outputs are written back into that
 * collection. A connection must be set and open before any of these run.
 */
#include "platform/ado/Command.h"

#include "platform/com/ClassRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Variant.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Parameter.h"
#include "platform/ado/Procedure.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/RowSource.h"
#include "platform/ado/SqlDialect.h"
#include "platform/ado/SqlTypes.h"

#include <QSqlQuery>

namespace qx::ado {

QX_REGISTER_CLASS(Command, "ADODB.Command", "{00000507-0000-0010-8000-00AA006D2EA4}")

namespace {

constexpr char kClass[] = "Command";
// The bits are 1 + 2 + 4 + 8 + 512 = 527. adCmdFile (256) is not among them, so in an options
// value it selects no type.
constexpr qint32 kTypeMask = adCmdText | adCmdTable | adCmdStoredProc | adCmdUnknown | adCmdTableDirect;

// Null still counts as given, which is why callers that cannot use Null test for it separately.
bool given(const QVariant& v) { return !com::isEmpty(v) && !com::isMissing(v); }

// A parameter whose direction was left unknown is sent as an input.
bool isInput(qint32 direction) {
  return direction == adParamInput || direction == adParamInputOutput || direction == adParamUnknown;
}

// A single value becomes a list of one, so a caller may pass 5 instead of an array holding 5.
QVariantList arrayValues(const QVariant& v) {
  if (com::isArray(v)) return v.value<com::SafeArray>().values;
  if (v.metaType().id() == QMetaType::QVariantList) return v.toList();
  return {v};
}

// The parameters that stand for the procedure's arguments, in order (the return value left out).
QList<com::Ptr<Parameter>> argumentParameters(const QList<com::Ptr<Parameter>>& all) {
  // Dropping the return value makes index i here match info.arguments[i]. refreshParameters puts
  // RETURN_VALUE first, so without this step each argument would be paired with its neighbour's
  // parameter.
  QList<com::Ptr<Parameter>> out;
  for (const auto& p : all)
    if (p->Direction() != adParamReturnValue) out << p;
  return out;
}

// Two counters run here: i pairs arguments with parameters, next counts inputs only. For arguments
// a (in), b (out), c (in) and overrides {1, 2}, a takes 1, b is skipped without using an override,
// and c takes 2. An override is converted to the parameter's type, or to the argument's declared
// type if the parameter has none. An input with neither override nor parameter is sent as Null.
QVariantList procedureInputs(const ProcedureInfo& info, const QList<com::Ptr<Parameter>>& all,
                             const QVariantList& overrides) {
  const QList<com::Ptr<Parameter>> params = argumentParameters(all);
  QVariantList inputs;
  qsizetype next = 0;
  for (qsizetype i = 0; i < info.arguments.size(); ++i) {
    const ProcedureArgument& arg = info.arguments[i];
    if (arg.direction != adParamInput && arg.direction != adParamInputOutput) continue;
    const com::Ptr<Parameter> p = params.value(i);
    QVariant v;
    if (next < overrides.size())
      v = coerce(overrides[next], p && p->Type() != adEmpty ? DataType(p->Type()) : arg.type, "Parameter");
    else if (p)
      v = p->Type() != adEmpty ? p->boundValue() : coerce(p->Value(), arg.type, "Parameter");
    else
      v = com::null();
    ++next;
    inputs << v;
  }
  return inputs;
}

// r.outputs holds values for output and input/output arguments only, so next moves on even when no
// parameter exists to receive one; otherwise later outputs would land in the wrong place. A value
// that is absent is stored as Null, an absent return value as 0.
void assignOutputs(const ProcedureInfo& info, const QList<com::Ptr<Parameter>>& all, const ProcedureResult& r) {
  const QList<com::Ptr<Parameter>> params = argumentParameters(all);
  qsizetype next = 0;
  for (qsizetype i = 0; i < info.arguments.size(); ++i) {
    const ProcedureArgument& arg = info.arguments[i];
    if (arg.direction != adParamOutput && arg.direction != adParamInputOutput) continue;
    const QVariant v = r.outputs.value(next++, com::null());
    if (const com::Ptr<Parameter> p = params.value(i)) p->setValue(v);
  }
  for (const auto& p : all)
    if (p->Direction() == adParamReturnValue) p->setValue(r.returnValue.isValid() ? r.returnValue : QVariant(0));
}

}  // namespace

Command::Command(QObject* parent) : Object(parent), m_parameters(com::makePtr<ado::Parameters>(this)) {}

// Only a connection this command opened from a string is closed here; one handed in as an object
// belongs to the caller. The catch matters because an exception leaving a destructor ends the
// program.
Command::~Command() {
  if (m_ownsConnection && m_conn && m_conn->isOpen()) {
    try {
      m_conn->Close();
    } catch (const com::ComError&) {
      // The command's own connection: nothing else uses it and it goes right after.
    }
  }
}

QVariant Command::ActiveConnection() const { return m_conn ? com::toVariant(m_conn) : com::nothing(); }

// Accepts a Connection object, a connection string, or Nothing, Empty or Null to detach. Only the
// string form makes the command the owner. If the value is refused or the new connection fails to
// open, the exception leaves before m_conn changes, so the old connection stays in use.
void Command::setActiveConnection(const QVariant& value) {
  com::Ptr<Connection> previous = m_conn;
  const bool owned = m_ownsConnection;
  if (com::isObject(value)) {
    com::Ptr<Connection> c = com::toPtr<Connection>(value);
    if (!c && !com::isNothing(value)) raiseAdo(adErrInvalidArgument, kClass);
    m_conn = c;
    m_ownsConnection = false;
  } else if (!given(value) || com::isNull(value)) {
    m_conn.reset();
    m_ownsConnection = false;
  } else {
    m_conn = Connection::open(vb::CStr(value));
    m_ownsConnection = true;
  }
  // The old connection is closed last, once its replacement is in place, and not at all when the
  // same object was assigned again.
  if (owned && previous && previous != m_conn && previous->isOpen()) {
    try {
      previous->Close();
    } catch (const com::ComError&) {
      // As in the destructor: the command's own connection.
    }
  }
}

void Command::setConnection(com::Ptr<Connection> connection) {
  m_conn = std::move(connection);
  m_ownsConnection = false;
}

void Command::setCommandType(qint32 type) {
  if (type != adCmdText && type != adCmdTable && type != adCmdStoredProc && type != adCmdUnknown &&
      type != adCmdTableDirect && type != adOptionUnspecified)
    raiseAdo(adErrInvalidArgument, kClass);
  // Unspecified and unknown are stored as text, so open() needs no branch for them.
  m_type = type == adOptionUnspecified || type == adCmdUnknown ? adCmdText : type;
}

void Command::setCommandTimeout(qint32 seconds) {
  if (seconds < 0) raiseAdo(adErrInvalidArgument, kClass);
  m_timeout = seconds;
}

com::ObjectRef Command::Parameters() const { return m_parameters; }

com::ObjectRef Command::Execute() {
  QVariant affected;
  return Execute(affected, com::missing(), com::missing());
}

com::ObjectRef Command::Execute(QVariant& RecordsAffected) {
  return Execute(RecordsAffected, com::missing(), com::missing());
}

com::ObjectRef Command::Execute(QVariant& RecordsAffected, const QVariant& Parameters) {
  return Execute(RecordsAffected, Parameters, com::missing());
}

com::ObjectRef Command::Execute(QVariant& RecordsAffected, const QVariant& Parameters, const QVariant& Options) {
  const QVariantList values = given(Parameters) ? arrayValues(Parameters) : QVariantList();
  const qint32 options = given(Options) && !com::isNull(Options) ? vb::CLng(Options) : adOptionUnspecified;
  qint64 affected = -1;
  com::Ptr<Recordset> rs = execute(values, &affected, options);
  // Reached only if execution succeeded; on an error the caller's variable keeps its old value. A
  // stored procedure reports -1, meaning no count.
  RecordsAffected = qint32(affected);
  return rs ? com::ObjectRef(rs) : com::ObjectRef();
}

// The new parameter is not added to the collection; the caller has to append it. Null is skipped
// for name, type, direction and size, but is a real value for Value.
com::ObjectRef Command::CreateParameter(const QVariant& Name, const QVariant& Type, const QVariant& Direction,
                                        const QVariant& Size, const QVariant& Value) {
  auto p = com::makePtr<Parameter>();
  if (given(Name) && !com::isNull(Name)) p->setName(vb::CStr(Name));
  if (given(Type) && !com::isNull(Type)) p->setType(vb::CLng(Type));
  if (given(Direction) && !com::isNull(Direction)) p->setDirection(vb::CLng(Direction));
  if (given(Size) && !com::isNull(Size)) p->setSize(vb::CLng(Size));
  if (given(Value)) p->setValue(Value);
  return p;
}

com::Ptr<Recordset> Command::execute(const QVariantList& values, qint64* recordsAffected, qint32 options) {
  if (!m_conn) raiseAdo(adErrInvalidConnection, kClass);
  m_conn->requireOpen(kClass);
  const bool unspecified = options == adOptionUnspecified;
  // Options may override the stored type for this call: 132 & 527 = 4 runs a stored procedure,
  // while 128 alone gives 0 and keeps m_type. The -1 test comes first because its bits would match
  // everything, adExecuteNoRecords included.
  const qint32 type = !unspecified && (options & kTypeMask) && !(options & adCmdUnknown) ? options & kTypeMask : m_type;
  auto rs = com::makePtr<Recordset>();
  Connection::TimeoutScope timeout(*m_conn, m_timeout);
  open(rs.get(), adOpenForwardOnly, adLockReadOnly, values, recordsAffected, type);
  // The statement has already run and its count is written; only the rows are dropped.
  if (!unspecified && (options & adExecuteNoRecords)) {
    rs->closeQuietly();
    return {};
  }
  return rs;
}

void Command::openRecordset(Recordset* rs, qint32 cursorType, qint32 lockType) {
  // Checked here because the next line dereferences m_conn; a closed connection is caught in
  // open().
  if (!m_conn) raiseAdo(adErrInvalidConnection, kClass);
  Connection::TimeoutScope timeout(*m_conn, m_timeout);
  open(rs, cursorType, lockType, {}, nullptr, m_type);
}

// Overrides are matched by position to the input parameters. With inputs A and C around an output
// B, overrides {7} give 7 for A and C's own value.
QVariantList Command::inputValues(const QVariantList& overrides) const {
  QVariantList inputs;
  qsizetype next = 0;
  for (const auto& p : m_parameters->list()) {
    if (!isInput(p->Direction())) continue;
    inputs << (next < overrides.size() ? coerce(overrides[next], DataType(p->Type()), "Parameter") : p->boundValue());
    ++next;
  }
  // Surplus overrides pass through unconverted, so a command with no parameters defined can still
  // be run with an array of values.
  for (; next < overrides.size(); ++next) inputs << overrides[next];
  return inputs;
}

// Callers must have checked m_conn for null. The type is passed in rather than read from m_type
// because options may have replaced it.
void Command::open(Recordset* rs, qint32 cursorType, qint32 lockType, const QVariantList& values, qint64* affected,
                   qint32 type) {
  m_conn->requireOpen(kClass);
  if (m_text.trimmed().isEmpty())
    throw com::ComError(int(0x80040E0Cu), QStringLiteral("Command text was not set for the command object."),
                        m_conn->dataSource().providerName());

  if (type & adCmdStoredProc) {
    const ProcedureInfo info = m_conn->procedure(m_text);
    // An empty collection is filled so that outputs and the return value have somewhere to go;
    // parameters the caller defined are kept.
    if (m_parameters->list().isEmpty()) refreshParameters();
    // The function given to the Recordset holds this reference, so the command and its parameters
    // outlive the caller's own reference. It reads the parameters when it runs, whereas info and
    // values are copies taken now.
    com::Ptr<Command> self(this);
    Connection* c = m_conn.get();
    rs->openWith(
        m_conn,
        [self, c, info, values](qint64* aff, bool) -> std::unique_ptr<RowSource> {
          ProcedureCall call;
          call.inputs = procedureInputs(info, self->m_parameters->list(), values);
          if (info.body) {  // a supplied procedure: outputs only, no rows
            assignOutputs(info, self->m_parameters->list(), info.body(*c, call));
            if (aff) *aff = -1;
            return nullptr;
          }
          // On the heap because a row source takes the query over when there are rows; without
          // rows it is released on return.
          auto q = std::make_unique<QSqlQuery>(c->database());
          bool rows = false;
          const ProcedureResult r = callProcedure(*c, info, call, *q, &rows);
          assignOutputs(info, self->m_parameters->list(), r);
          if (aff) *aff = -1;
          if (!rows) return nullptr;
          return rowsOfQuery(*c, std::move(q));
        },
        m_text, cursorType, lockType, affected);
    return;
  }

  if (type & (adCmdTable | adCmdTableDirect)) {
    rs->openStatement(m_conn, Statement{QStringLiteral("SELECT * FROM ") + tableReference(m_text), {}, nullptr},
                      cursorType, lockType, affected);
    return;
  }
  const QVariantList inputs = inputValues(values);
  // Values and markers must match exactly. For two markers, one value raises the provider's error
  // and three raise 3001 with both counts in the text.
  const int markers = countMarkers(m_text, m_conn->dialect());
  if (inputs.size() < markers)
    throw com::ComError(provider::DB_E_PARAMNOTOPTIONAL,
                        QStringLiteral("No value given for one or more required parameters."),
                        m_conn->dataSource().providerName());
  if (inputs.size() > markers)
    raiseAdo(adErrInvalidArgument, kClass,
             QStringLiteral("(%1 parameter values for %2 markers)").arg(inputs.size()).arg(markers));
  rs->openStatement(m_conn, Statement{m_text, inputs, nullptr}, cursorType, lockType, affected);
}

// Tests the same three conditions refreshParameters raises on, so a true result means those checks
// will pass.
bool Command::fillsParametersOnDemand() const {
  return m_type == adCmdStoredProc && m_conn && m_conn->isOpen();
}

// The list is built in full before it replaces the collection, so a failed lookup leaves the
// existing parameters untouched.
void Command::refreshParameters() {
  if (!m_conn) raiseAdo(adErrInvalidConnection, kClass);
  m_conn->requireOpen(kClass);
  if (m_type != adCmdStoredProc)
    raiseAdo(adErrFeatureNotAvailable, kClass, QStringLiteral("(only a stored procedure's parameters can be read)"));
  const ProcedureInfo& info = m_conn->procedure(m_text);
  // Supplied procedures (SQLite) stand in for the SQL Server's: described in its form.
  const bool sqlServer = m_conn->dialect() == Dialect::SqlServer || m_conn->providerKind() == ProviderKind::SQLite;
  QList<com::Ptr<Parameter>> list;
  auto make = [&](const QString& name, DataType type, ParameterDirection direction) {
    auto p = com::makePtr<Parameter>();
    p->setName(sqlServer ? QLatin1Char('@') + name : name);
    p->setType(type);
    p->setDirection(direction);
    list << p;
  };
  // For arguments id and total the SQL Server form yields @RETURN_VALUE, @id, @total; other
  // dialects get id and total only. A procedure without a declared return type is described as
  // returning an integer.
  if (sqlServer)
    make(QStringLiteral("RETURN_VALUE"), info.returnType == adEmpty ? adInteger : info.returnType, adParamReturnValue);
  for (const ProcedureArgument& arg : info.arguments) make(arg.name, arg.type, arg.direction);
  m_parameters->replace(list);
}

}  // namespace qx::ado
