#pragma once
// What the repository database tools of QX_ADO_Utilities share: the string ids they use, the
// hourglass while a list is fetched, and small steps on ado connections.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QString>

namespace qx::utils::adotools {

inline constexpr qint32 kDataSourceKey = 55046;
inline constexpr qint32 kInitialCatalogKey = 55047;
inline constexpr qint32 kProviderKey = 55054;
inline constexpr qint32 kDefaultSqlProvider = 55056;
inline constexpr qint32 kOracleProvider = 55057;

// Shows the busy pointer while it lives (only where there is a screen).
class Hourglass {
 public:
  Hourglass();
  ~Hourglass();
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  bool m_set = false;
};

// A new connection opened on the string (credentials from the string).
qx::com::Ptr<qx::ado::Connection> openPlain(const QString& connectString);
// The same with resource pooling off ("OLE DB Services" -2).
qx::com::Ptr<qx::ado::Connection> openUnpooled(const QString& connectString);

// Lets pending window messages run once.
void doEvents();

// Oracle's schema cut out of a string by the exact (case-sensitive) keyword: the schema, and
// the string without the keyword, the schema and the ";" after it.
struct SchemaSplit {
  QString schema;
  QString reduced;
};
SchemaSplit exactSchemaSplit(const QString& connectString, const QString& keyword);

// A statement gives a row when its recordset is neither at BOF nor at EOF.
bool givesRow(const qx::com::Ptr<qx::ado::Recordset>& rs);

// Closes a recordset / connection when open, ignoring failures.
void closeQuietly(const qx::com::Ptr<qx::ado::Recordset>& rs);
void closeQuietly(const qx::com::Ptr<qx::ado::Connection>& connection);

// The statement that sets Oracle's current schema (the schema in double quotes, inner quotes
// doubled so that the name cannot end early).
QString schemaSwitch(const QString& lead, const QString& schema);

}  // namespace qx::utils::adotools
