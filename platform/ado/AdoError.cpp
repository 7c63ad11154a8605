/*
 * Turns error numbers and database failures into the ComError that callers of the ado layer catch.
 * raiseAdo throws at once, taking its text from adoDescription; providerError only builds the
 * exception from a QSqlError, so its caller has to throw it. Nothing here keeps state between
 * calls.
 */
#include "platform/ado/AdoError.h"

#include <QSqlError>

namespace qx::ado {

QString adoDescription(int number) {
  switch (number) {
    case adErrProviderFailed: return QStringLiteral("Provider failed to perform the requested operation.");
    case adErrInvalidArgument:
      return QStringLiteral(
          "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.");
    case adErrOpeningFile: return QStringLiteral("File could not be opened.");
    case adErrReadFile: return QStringLiteral("File could not be read.");
    case adErrWriteFile: return QStringLiteral("Write to file failed.");
    case adErrNoCurrentRecord:
      return QStringLiteral(
          "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a "
          "current record.");
    case adErrIllegalOperation: return QStringLiteral("Operation is not allowed in this context.");
    case adErrInTransaction:
      return QStringLiteral("Connection object cannot be explicitly closed while in a transaction.");
    case adErrFeatureNotAvailable:
      return QStringLiteral("Object or provider is not capable of performing requested operation.");
    case adErrItemNotFound:
      return QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    case adErrObjectInCollection: return QStringLiteral("Object is already in collection. Cannot append.");
    case adErrObjectNotSet: return QStringLiteral("Object is no longer valid.");
    case adErrDataConversion:
      return QStringLiteral("Application uses a value of the wrong type for the current operation.");
    case adErrObjectClosed: return QStringLiteral("Operation is not allowed when the object is closed.");
    case adErrObjectOpen: return QStringLiteral("Operation is not allowed when the object is open.");
    case adErrProviderNotFound: return QStringLiteral("Provider cannot be found. It may not be properly installed.");
    case adErrBoundToCommand:
      return QStringLiteral(
          "Cannot change the ActiveConnection property of a Recordset object which has a Command object as its "
          "source.");
    case adErrInvalidParamInfo:
      return QStringLiteral(
          "Parameter object is improperly defined. Inconsistent or incomplete information was provided.");
    case adErrInvalidConnection:
      return QStringLiteral(
          "The connection cannot be used to perform this operation. It is either closed or invalid in this "
          "context.");
    // Numbers not listed above get the com layer's text, so the function can be called with any
    // number.
    default: return com::standardDescription(number);
  }
}

// Never returns, and callers lean on that: Command::execute dereferences m_conn right after
// raising on a null one. Number 3001 with class Command and detail "(3 parameter values for 2
// markers)" gives the standard sentence, a space, then the detail, with source ADODB.Command.
void raiseAdo(int number, const char* className, const QString& detail) {
  QString text = adoDescription(number);
  if (!detail.isEmpty()) text += QLatin1Char(' ') + detail;
  throw com::ComError(number, text, QStringLiteral("ADODB.") + QLatin1String(className));
}

com::ComError providerError(const QSqlError& error, const QString& providerName, int defaultNumber) {
  // The database's message is preferred, then the driver's, then a fixed sentence, so the
  // description does not end up empty.
  QString text = error.databaseText().trimmed();
  if (text.isEmpty()) text = error.driverText().trimmed();
  if (text.isEmpty()) text = QStringLiteral("The provider reported a failure without a message.");
  const QString code = error.nativeErrorCode();
  int number = defaultNumber;
  // A login failure is tested first and wins over defaultNumber. The message test works even where
  // the native code is empty; the two codes catch a login failure whose message is worded
  // otherwise.
  if (text.contains(QLatin1String("authentication failed"), Qt::CaseInsensitive) || code == QLatin1String("28P01") ||
      code == QLatin1String("28000"))
    number = provider::DB_SEC_E_AUTH_FAILED;
  else if (!code.isEmpty()) {
    // PostgreSQL reports a five-character SQLSTATE (class 23: integrity constraint violation);
    // SQLite its numeric (extended) result code, whose low byte 19 is SQLITE_CONSTRAINT.
    bool numeric = false;
    const int value = code.toInt(&numeric);
    // The length picks the reading: 23505 has five characters and is matched by its prefix, while
    // 2067 is read as a number, and 2067 & 0xFF = 19 is a violation too. A code of another length
    // that is not a number leaves defaultNumber in place.
    const bool integrity =
        code.size() == 5 ? code.startsWith(QLatin1String("23")) : numeric && (value & 0xFF) == 19;
    if (integrity) number = provider::DB_E_INTEGRITYVIOLATION;
  }
  return com::ComError(number, text, providerName);
}

}  // namespace qx::ado
