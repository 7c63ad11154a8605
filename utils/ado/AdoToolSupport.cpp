/*
 * Gives the repository tools their small steps around ado: opening connections, taking apart and
 * building Oracle schema text, and cleaning up. The open functions let a ComError pass to the
 * caller, while closeQuietly swallows it and so fits clean-up after a failure.
 */
#include "utils/ado/AdoToolSupport.h"

#include "platform/com/ComError.h"
#include "platform/ado/Properties.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace qx::utils::adotools {

Hourglass::Hourglass() {
  // The cast is null without an application or with a console one, where setting a cursor is not
  // possible.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_set = true;
  }
}

Hourglass::~Hourglass() {
  // Qt stacks override cursors, so exactly the one pushed here is popped, and nested objects work.
  if (m_set) QGuiApplication::restoreOverrideCursor();
}

qx::com::Ptr<qx::ado::Connection> openPlain(const QString& connectString) {
  auto connection = qx::com::makePtr<qx::ado::Connection>();
  connection->setConnectionString(connectString);
  connection->Open();
  return connection;
}

qx::com::Ptr<qx::ado::Connection> openUnpooled(const QString& connectString) {
  auto connection = qx::com::makePtr<qx::ado::Connection>();
  connection->setConnectionString(connectString);
  // Must be set before Open, because the services are chosen when the connection is opened.
  connection->Properties().ptr<qx::ado::Properties>()->set(QStringLiteral("OLE DB Services"), -2);
  connection->Open();
  return connection;
}

void doEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

SchemaSplit exactSchemaSplit(const QString& connectString, const QString& keyword) {
  SchemaSplit split{QString(), connectString};
  // An empty keyword would match at position 0 and take the first item for the schema.
  const qsizetype p = keyword.isEmpty() ? -1 : connectString.indexOf(keyword);
  if (p < 0) return split;
  const qsizetype v = p + keyword.size();
  const qsizetype end = connectString.indexOf(u';', v);
  // With keyword "S=", "A=1;S=bob;B=2" has p 4, v 6 and end 9, which gives "bob" and "A=1;B=2".
  split.schema = connectString.mid(v, end < 0 ? -1 : end - v);
  split.reduced = connectString.left(p) + (end < 0 ? QString() : connectString.mid(end + 1));
  return split;
}

bool givesRow(const qx::com::Ptr<qx::ado::Recordset>& rs) {
  return rs && rs->isOpen() && !rs->isBOF() && !rs->isEOF();
}

void closeQuietly(const qx::com::Ptr<qx::ado::Recordset>& rs) {
  try {
    if (rs && rs->isOpen()) rs->Close();
  } catch (const qx::com::ComError&) {
  }
}

void closeQuietly(const qx::com::Ptr<qx::ado::Connection>& connection) {
  try {
    if (connection && connection->isOpen()) connection->Close();
  } catch (const qx::com::ComError&) {
  }
}

QString schemaSwitch(const QString& lead, const QString& schema) {
  QString quoted = schema;
  // The schema a"b comes out as "a""b".
  quoted.replace(u'"', QLatin1String("\"\""));
  return lead + u'"' + quoted + u'"';
}

}  // namespace qx::utils::adotools
