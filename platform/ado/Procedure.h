#pragma once
// Stored procedures and functions of PostgreSQL as ADO sees them: the description that
// Parameters.Refresh turns into Parameter objects, and the call that Command.Execute makes.
#include "platform/ado/AdoEnums.h"

#include <QList>
#include <QString>
#include <QVariant>

class QSqlQuery;

namespace qx::ado {

class Connection;

struct ProcedureArgument {
  QString name;
  DataType type = adVarWChar;
  ParameterDirection direction = adParamInput;
};

struct ProcedureInfo {
  QString schema;
  QString name;
  bool isProcedure = false;  // CALL rather than SELECT
  bool returnsSet = false;
  DataType returnType = adEmpty;  // adEmpty for void and for record results of OUT arguments
  QList<ProcedureArgument> arguments;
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

// Runs the procedure on query. When it returns a set (and has no output arguments) the query
// is left on its rows and rowsLeft is true; otherwise the outputs are read.
ProcedureResult callProcedure(Connection& connection, const ProcedureInfo& info, const ProcedureCall& call,
                              QSqlQuery& query, bool* rowsLeft);

}  // namespace qx::ado
