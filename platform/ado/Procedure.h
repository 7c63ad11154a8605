#pragma once
// Stored procedures and functions of PostgreSQL as ADO sees them: the description that
// Parameters.Refresh turns into Parameter objects, and the call that Command.Execute makes.
// SQLite has none of its own: a layer above may supply procedures there (addProcedureSupplier),
// described and answered as the server's are.
#include "platform/ado/AdoEnums.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QSqlQuery;

namespace qx::ado {

class Connection;

struct ProcedureArgument {
  QString name;
  DataType type = adVarWChar;
  ParameterDirection direction = adParamInput;
};

struct ProcedureCall;
struct ProcedureResult;
// The body of a supplied procedure: runs it on the connection with the call's inputs.
using ProcedureBody = std::function<ProcedureResult(Connection&, const ProcedureCall&)>;

struct ProcedureInfo {
  QString schema;
  QString name;
  bool isProcedure = false;  // CALL rather than SELECT
  bool returnsSet = false;
  DataType returnType = adEmpty;  // adEmpty for void and for record results of OUT arguments
  QList<ProcedureArgument> arguments;
  ProcedureBody body;  // set for a supplied procedure: run instead of a call on the engine
};

// Looks a procedure up by name ("name" or "schema.name", without case; the search path
// decides between schemas). Raises the provider's "could not find" error when there is none.
ProcedureInfo describeProcedure(Connection& connection, const QString& name);

struct ProcedureCall {
  QVariantList inputs;  // values of the input and input-output arguments, in order
};

struct ProcedureResult {
  QVariantList outputs;  // values of the output and input-output arguments, in order
  QVariant returnValue;  // a scalar result, or 0
};

// A supplier answers the name of a procedure (as the caller wrote it, e.g. "dbo.name") on a
// SQLite connection with its description and body, or nullopt when it has none of that name.
using ProcedureSupplier = std::function<std::optional<ProcedureInfo>(Connection&, const QString& name)>;
// Registers a supplier (process-wide, UI thread); returns an id for removeProcedureSupplier.
int addProcedureSupplier(ProcedureSupplier supplier);
void removeProcedureSupplier(int id);
// The supplied procedure of that name (the first supplier that answers); raises the
// provider's "could not find" error when none does.
ProcedureInfo suppliedProcedure(Connection& connection, const QString& name);

// Runs the procedure on query. When it returns a set (and has no output arguments) the query
// is left on its rows and rowsLeft is true; otherwise the outputs are read.
ProcedureResult callProcedure(Connection& connection, const ProcedureInfo& info, const ProcedureCall& call,
                              QSqlQuery& query, bool* rowsLeft);

}  // namespace qx::ado
