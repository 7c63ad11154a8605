#pragma once
// Errors of the ado layer. Every failure is a qx::com::ComError with the number ADO raises:
// its own small numbers (3021, 3704, 3709, ...; COM sees them as 0x800A0xxx) for misuse of the
// objects, and the provider's HRESULT (0x80040E14 for a failed statement, 0x80004005 for a
// connection that cannot be made, ...) with the database's own message for database failures.
// Sources are "ADODB.<Class>" for the object's own errors and the provider's name for
// database errors.
#include "platform/com/ComError.h"

#include <QString>

class QSqlError;

namespace qx::ado {

// ADO's own errors (ErrorValueEnum).
enum AdoError : int {
  adErrProviderFailed = 3000,
  adErrInvalidArgument = 3001,
  adErrOpeningFile = 3002,
  adErrReadFile = 3003,
  adErrWriteFile = 3004,
  adErrNoCurrentRecord = 3021,
  adErrIllegalOperation = 3219,
  adErrInTransaction = 3246,
  adErrFeatureNotAvailable = 3251,
  adErrItemNotFound = 3265,
  adErrObjectInCollection = 3367,
  adErrObjectNotSet = 3420,
  adErrDataConversion = 3421,
  adErrObjectClosed = 3704,
  adErrObjectOpen = 3705,
  adErrProviderNotFound = 3706,
  adErrBoundToCommand = 3707,
  adErrInvalidParamInfo = 3708,
  adErrInvalidConnection = 3709,
};

// Provider HRESULTs (as the int that Err.Number shows).
namespace provider {
inline constexpr int E_FAIL_ = int(0x80004005u);               // general failure, connection refused
inline constexpr int DB_E_ERRORSINCOMMAND = int(0x80040E14u);  // the statement failed
inline constexpr int DB_E_PARAMNOTOPTIONAL = int(0x80040E10u); // no value for a required parameter
inline constexpr int DB_E_CANTFETCHBACKWARDS = int(0x80040E24u);
inline constexpr int DB_E_INTEGRITYVIOLATION = int(0x80040E2Fu);
inline constexpr int DB_E_CANTUPDATEROW = int(0x80040E38u);    // row cannot be located for updating
inline constexpr int DB_SEC_E_AUTH_FAILED = int(0x80040E4Du);  // login failed
inline constexpr int DB_E_BADINITSTRING = int(0x80040E73u);    // malformed connection string
inline constexpr int XACT_E_NOTRANSACTION = int(0x8004D00Eu);
inline constexpr int XACT_E_XTIONEXISTS = int(0x8004D013u);
}  // namespace provider

// ADO's standard text for one of its own numbers.
QString adoDescription(int number);

// Raises ADO error `number` with its standard text (or `detail` appended to it) and the source
// "ADODB.<className>".
[[noreturn]] void raiseAdo(int number, const char* className, const QString& detail = {});

// The ComError for a database failure: number from the kind of failure, description the
// database's own message, source the provider name.
com::ComError providerError(const QSqlError& error, const QString& providerName, int defaultNumber);

}  // namespace qx::ado
