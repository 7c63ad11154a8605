// QX_ADO_Utilities: repository tables read for the user: a stored file copied out, a log
// table as an aligned text report, the server's users, a workspace's path.
#include "utils/ado/AdoToolSupport.h"
#include "utils/ado/BlobCode.h"
#include "utils/ado/ConnectionStringItems.h"
#include "utils/general/ProjectGlobals.h"
#include "utils/ado/QX_ADO_Utilities.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Format.h"
#include "platform/com/Variant.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/Field.h"
#include "platform/ado/SqlDialect.h"

#include <QDateTime>
#include <QFile>

#include <optional>

namespace qx::utils {

using namespace adotools;
using qx::ado::Connection;
using qx::ado::Recordset;
using qx::com::Ptr;

namespace {

const QString kExportSource = QStringLiteral("QXUtils - QX_ADO_ExportLogFile");

constexpr qint32 kFileNotFoundText = 41127;
constexpr qint32 kConnectionText = 41128;
constexpr qint32 kCreateFileText = 41129;
constexpr qint32 kUnknownLogText = 41130;
constexpr qint32 kEmptyLogText = 41131;
constexpr qint32 kLogName = 55070;

constexpr qint32 kPiece = 16384;

// An export error waiting for the clean-up.
struct PendingError {
  // The description is already the final text for the user; number is the code the caller will
  // get. It is kept here instead of being raised at once because the recordset and connection must
  // be closed first.
  qint32 number;
  QString description;
};

// Fetches the text by id and lets the resource object merge the one argument into it, so the
// wording stays in the string table.
QString formatted(qint32 textId, const QString& argument) {
  return qx::com::call(g_objResource(), "FormatLocalString", {adoLocalString(textId), argument})
      .toString();
}

// The connection string as an error message may show it: without its password items.
QString withoutPasswords(const QString& connectString) {
  // Works on a copy and tries two keywords, the localized password key and PWD. The inner loop
  // repeats because an item may occur more than once: with "PWD=a;X=1;PWD=b;" the first pass takes
  // one PWD item and the next pass the other. It ends when removeItem finds nothing or leaves the
  // text unchanged.
  QString cs = connectString;
  for (const QString& key : {adoLocalString(55055), QStringLiteral("PWD")})
    for (;;) {
      const QString before = cs;
      if (!adoitems::removeItem(key, cs)) break;
      if (cs == before) {  // an unterminated value: everything from its keyword goes
        if (const auto span = adoitems::findItem(key, cs)) cs.truncate(span->keyStart);
        break;
      }
    }
  return cs;
}

// Creates the file or cuts an existing one to zero length. The error raised here carries no useful
// text; QX_ADO_ExportFile catches it and puts its own message with the path in its place.
void createEmptyFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qx::com::raiseError(75, QString(), QStringLiteral("QXUtils"));
}

// Goes through CDate first, so a date held as text and a real date value come out in the same
// form.
QString generalDate(const QVariant& value) { return qx::vb::Format(qx::vb::CDate(value), QStringLiteral("General Date")); }

// Right-aligned in width characters; a longer value is written whole (nothing is cut off).
QString rightAligned(const QString& text, qsizetype width) {
  // With width 10, "42" gets eight spaces in front. A 12-character text comes back as it is and
  // pushes the rest of its line to the right.
  return text.size() >= width ? text : QString(width - text.size(), u' ') + text;
}

}  // namespace

// Copies the Data field of one Files row to v_strTargetFile. The work runs as a chain of steps:
// open the connection, create the target, find the row, write the data. A failing step fills
// pending, which makes the later steps skip themselves, so the first failure is the one reported.
// It returns true or raises; it does not return false.
bool QX_ADO_Utilities::QX_ADO_ExportFile(const QString& v_strFileName, const QString& v_strConnect,
                                         const QString& v_strTargetFile) {
  std::optional<PendingError> pending;
  Ptr<Connection> connection;
  Ptr<Recordset> rs;
  try {
    connection = openConnection(v_strConnect);
  } catch (const qx::com::ComError&) {
    pending = PendingError{enuUnableToOpenConnection, formatted(kConnectionText, withoutPasswords(v_strConnect))};
  }
  if (!pending) {
    try {
      // Creating the target before the query gives an unusable path its own error number, ahead of
      // any search for the record.
      createEmptyFile(v_strTargetFile);
    } catch (const qx::com::ComError&) {
      pending = PendingError{enuUnableToCreateFile, formatted(kCreateFileText, v_strTargetFile)};
    }
  }
  if (!pending) {
    try {
      // For the Oracle provider the name is looked up in upper case, so "Report.doc" is searched
      // as "REPORT.DOC". The error text still shows the name as the caller gave it.
      const QString provider = adoitems::readItem(adoLocalString(kProviderKey), v_strConnect);
      const QString name = provider == adoLocalString(kOracleProvider) ? v_strFileName.toUpper() : v_strFileName;
      // The name is a bound value: whatever it holds, it names a file and nothing else.
      rs = connection->execute(QStringLiteral("SELECT * FROM Files WHERE Name = ?"), {name});
      // No row and a failing query are reported alike, as a record that was not found.
      if (rs->isEOF()) pending = PendingError{enuUnableToFindRecord, formatted(kFileNotFoundText, v_strFileName)};
    } catch (const qx::com::ComError&) {
      pending = PendingError{enuUnableToFindRecord, formatted(kFileNotFoundText, v_strFileName)};
    }
  }
  if (!pending) {
    try {
      // The field is fetched by name through a late-bound call, so its type has to be checked. A
      // null pointer raises TypeMismatch, which the catch below turns into the create-file error.
      const Ptr<qx::ado::Field> data = qx::com::toPtr<qx::ado::Field>(qx::com::call(rs.get(), "Fields", {QStringLiteral("Data")}));
      if (!data) qx::com::raiseError(qx::com::TypeMismatch);
      qint32 size = data->ActualSize();
      qint32 chunk = kPiece;
      BlobToFile(*data, v_strTargetFile, size, chunk);
    } catch (const qx::com::ComError&) {
      pending = PendingError{enuUnableToCreateFile, formatted(kCreateFileText, v_strTargetFile)};
    }
  }
  // Both closes run on the success path and on the failure path, before the raise. Either pointer
  // may still be null here when an early step failed.
  closeQuietly(rs);
  closeQuietly(connection);
  if (pending) qx::com::raiseError(pending->number, pending->description, kExportSource);
  return true;
}

// Writes the log table as UTF-8 text lines ending in CR LF: a title, a blank line, the column
// headings, then one line per row. Errors from opening the connection pass through unchanged,
// while a failure to open the file or read the table gets a number and text from this method.
bool QX_ADO_Utilities::QX_ADO_ExportLogFile(qint32 v_lngLogFile, const QString& v_strConnect,
                                            const QString& v_strTargetFile) {
  // An unknown log number is refused before anything is opened, so there is nothing to release at
  // this point.
  if (v_lngLogFile != QXLF_NetworkLog && v_lngLogFile != QXLF_ErrorLog)
    qx::com::raiseError(enuErrorUnknownLogFile, adoLocalString(kUnknownLogText), kExportSource);
  const QString logName = adoLocalString(kLogName);

  // The provider's own error reaches the caller.
  const Ptr<Connection> connection = openPlain(v_strConnect);
  std::optional<PendingError> pending;
  Ptr<Recordset> rs;
  QFile file(v_strTargetFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    closeQuietly(connection);
    qx::com::raiseError(enuUnableToCreateFile, formatted(kCreateFileText, v_strTargetFile), kExportSource);
  }
  // A short write counts as a failure: the byte count of the encoded line, not its character
  // count, is compared with what the file accepted.
  const auto writeLine = [&](const QString& line) {
    const QByteArray bytes = (line + QStringLiteral("\r\n")).toUtf8();
    if (file.write(bytes) != bytes.size()) qx::com::raiseError(61, QString(), QStringLiteral("QXUtils"));
  };

  try {
    // The date column is as wide as a formatted sample date, so the width follows the format in
    // use. The headings and the rows share this value.
    const qsizetype width = generalDate(QStringLiteral("01/01/01 01:01:01")).size();
    writeLine(QStringLiteral("Modelhall ") + logName + QStringLiteral(". ") +
              qx::vb::Format(QDateTime::currentDateTime(), QStringLiteral("General Date")));
    writeLine(QString());
    // The padding repeats the row widths used below: "Message ID" fills 10, "Date" plus width - 4
    // spaces fills width, 9 spaces plus "User ID" make 16, and 1 space plus "Version" makes 8.
    // Change a width here and in the row loop together.
    writeLine(QStringLiteral("Message ID | ") + QString(qMax<qsizetype>(width - 4, 0), u' ') + QStringLiteral("Date | ") +
              QString(9, u' ') + QStringLiteral("User ID | ") + QString(1, u' ') + QStringLiteral("Version | ") +
              QStringLiteral("Message"));

    try {
      // The table name is the log name up to its first dot plus "_LOG", so a name such as
      // "Abc.txt" gives "Abc_LOG". Without a dot no name can be formed, and the error raised joins
      // the other failures of this block.
      const qsizetype dot = logName.indexOf(u'.');
      if (dot < 0) qx::com::raiseError(qx::com::InvalidProcedureCall);
      const QString table = logName.left(dot) + QStringLiteral("_LOG");
      rs = connection->execute(QStringLiteral("SELECT * FROM ") + qx::ado::tableReference(table));
      if (rs->isEOF()) {
        writeLine(QString());
        writeLine(adoLocalString(kEmptyLogText));
      } else {
        // The date column has another name in Oracle repositories, where DATE is a reserved word.
        const QString dateColumn =
            adoitems::readItem(adoLocalString(kProviderKey), v_strConnect) == adoLocalString(kOracleProvider)
                ? QStringLiteral("QXDate")
                : QStringLiteral("Date");
        for (; !rs->isEOF(); rs->MoveNext()) {
          // Message may be null in the table. It is tested before conversion and written as an
          // empty last column.
          const QVariant message = rs->value(u"Message");
          writeLine(rightAligned(qx::vb::CStr(rs->value(u"MessageID")), 10) + QStringLiteral(" | ") +
                    rightAligned(generalDate(rs->value(dateColumn)), width) + QStringLiteral(" | ") +
                    rightAligned(qx::vb::CStr(rs->value(u"UserId")), 16) + QStringLiteral(" | ") +
                    rightAligned(qx::vb::CStr(rs->value(u"Version")), 8) + QStringLiteral(" | ") +
                    (qx::com::isNull(message) ? QString() : qx::vb::CStr(message)));
        }
      }
    } catch (const qx::com::ComError&) {
      // Held back so that the recordset, file and connection are closed in the normal way first.
      // Lines already written stay in the file.
      pending = PendingError{enuUnableToFindRecord, formatted(kFileNotFoundText, logName)};
    }
  } catch (...) {
    // Reached by errors outside the inner block, such as a failing title line, and by exceptions
    // that are not a ComError. They go on to the caller unchanged after the clean-up.
    closeQuietly(rs);
    file.close();
    closeQuietly(connection);
    throw;
  }
  closeQuietly(rs);
  file.close();
  closeQuietly(connection);
  if (pending) qx::com::raiseError(pending->number, pending->description, kExportSource);
  return true;
}

// Returns a Collection of names in which each name is also its own key. The query depends on the
// provider; for a provider that is neither the configured SQL one nor Oracle the collection comes
// back empty.
qx::com::ObjectRef QX_ADO_Utilities::QX_ADO_ListUsersOnServer(const QString& v_strConnectionString) {
  auto users = qx::com::makePtr<qx::com::Collection>();
  const Ptr<Connection> connection = openConnection(v_strConnectionString);
  if (!connection) return qx::com::ObjectRef(users);
  // The key test drops repeats before Add, so a name that turns up twice is listed once.
  const auto addUnique = [&](const QString& name) {
    if (!users->containsKey(name)) users->Add(name, name);
  };
  const QString provider = adoitems::readItem(adoLocalString(kProviderKey), v_strConnectionString);
  if (provider == QX_ADO_GetConnectionStringProviderTagValueForSQL()) {
    const Ptr<Recordset> rs = connection->execute(QStringLiteral("EXEC sp_helplogins"));
    try {
      for (; !rs->isEOF(); rs->MoveNext()) addUnique(qx::vb::CStr(rs->value(u"LoginName")));
    } catch (const qx::com::ComError&) {
      // What was added is kept.
    }
    closeQuietly(rs);
  } else if (provider == adoLocalString(kOracleProvider)) {
    // OPS$ is Oracle's default prefix for accounts signed in by the operating system. It stands
    // unless the server's own parameter row gives another value.
    QString prefix = QStringLiteral("OPS$");
    Ptr<Recordset> rs =
        connection->execute(QStringLiteral("select name, value from v$parameter where name = 'os_authent_prefix'"));
    if (!rs->isEOF()) prefix = qx::vb::CStr(rs->value(u"Value"));
    closeQuietly(rs);
    rs = connection->execute(QStringLiteral(
        "select username, default_tablespace from dba_users where default_tablespace = 'USERS' order by username"));
    try {
      for (; !rs->isEOF(); rs->MoveNext()) {
        QString name = qx::vb::CStr(rs->value(u"UserName"));
        // With the prefix OPS$, "OPS$ANNA" is listed as "ANNA". If a plain "ANNA" account exists
        // too, addUnique keeps a single entry.
        if (!prefix.isEmpty() && name.startsWith(prefix)) name = name.mid(prefix.size());
        addUnique(name);
      }
    } catch (const qx::com::ComError&) {
    }
    closeQuietly(rs);
  }
  closeQuietly(connection);
  return qx::com::ObjectRef(users);
}

// Joins the names returned for workspace v_WID into one text. A ComError while connecting or
// querying gives an empty path instead of an error.
QString QX_ADO_Utilities::QX_ADO_GetWSPathAsString(qint32 v_WID, const QString& v_connstr) {
  QString cs = qx::ado::connectPartAfterBar(v_connstr);
  QString path;
  Ptr<Connection> connection;
  Ptr<Recordset> rs;
  try {
    const QString provider = adoitems::readItem(adoLocalString(kProviderKey), cs);
    if (provider == adoLocalString(kOracleProvider)) {
      const QString keyword = adoLocalString(kInitialCatalogKey);
      const QString schema = adoitems::readItem(keyword, cs);
      // The schema is taken out before openConnection sees the string, so that method makes no
      // switch of its own. The switch below uses the schema as written, whereas openConnection
      // would turn it to upper case.
      adoitems::removeItem(keyword, cs);
      connection = openConnection(cs);
      connection->execute(schemaSwitch(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA="), schema));
      // No path is read for Oracle repositories.
    } else {
      connection = openConnection(cs);
      rs = connection->execute(QStringLiteral("SELECT * FROM dbo.qxsf_wspathastable(?)"), {v_WID});
    }
  } catch (const qx::com::ComError&) {
    closeQuietly(rs);
    closeQuietly(connection);
    return path;
  }
  // rs is null on the Oracle branch, which therefore falls through to the close and returns the
  // empty path.
  if (rs && rs->isOpen()) {
    for (; !rs->isEOF(); rs->MoveNext()) {
      if (!path.isEmpty()) path += QStringLiteral(" \\ ");
      path += qx::vb::CStr(rs->value(u"Name"));
    }
    closeQuietly(rs);
  }
  closeQuietly(connection);
  return path;
}

}  // namespace qx::utils
