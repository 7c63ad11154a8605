// MetaItem.GetXmlOfConnTuples: the connection rules of a diagram or symbol type, looked up in
// the process-wide cache (diagram types), then in the MetaData table (ConnTuples, then a
// one-time take-over from ZWMetaItem), and last built from the metamodel and stored.
#include "main/metamodel/ConnectionRules.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"

#include "platform/ado/ConnectString.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

#include <QCoreApplication>

#include <exception>

namespace qx::main {

namespace {

// The table's connection string: the part after the first "|" of the encyclopedia's.
QString metaDataConnectString() {
  return qx::ado::connectPartAfterBar(requireApplicationEncyclopedia().ConnectString());
}

// The SELECT of one row; the column is one of the program's own names and the numbers decimal.
QString selectText(const QString& column, qint32 itemClass, qint32 type) {
  return QStringLiteral("SELECT %1 FROM MetaData WHERE Class = %2 AND Type = %3").arg(column).arg(itemClass).arg(type);
}

// The SELECT the writer updates through: the row's key comes along, so that the provider can
// find the row again and a new row gets its class and type.
QString selectForUpdateText(const QString& column, qint32 itemClass, qint32 type) {
  return QStringLiteral("SELECT Class, Type, %1 FROM MetaData WHERE Class = %2 AND Type = %3")
      .arg(column)
      .arg(itemClass)
      .arg(type);
}

bool isOpen(const qx::com::Ptr<qx::ado::Recordset>& rs) { return rs && rs->State() != 0; }

bool parses(const QString& text) {
  if (text.isEmpty()) return false;
  qx::xml::Document document = qx::xml::Document::create();
  return document.loadXML(text);
}

void writeStatus(const QString& text) {
  QString shown = text;
  requireMainApplication().WriteStatusLine(shown);
}

bool hasCurrentDiagram() {
  return !requireApplicationEncyclopedia().GetCurrentDiagram().isNothing();
}

}  // namespace

namespace {

// The MetaData table for one look-up: a connection opened at its first use and kept for the
// reads and the write-back that follow (each open reads the database's schema anew). An open
// that failed is not tried again; every step then finds nothing and writes nothing.
class MetaDataTable {
 public:
  MetaDataTable() = default;
  MetaDataTable(const MetaDataTable&) = delete;
  MetaDataTable& operator=(const MetaDataTable&) = delete;
  ~MetaDataTable() {
    if (m_connection) qx::com::ignoreAnyError([&] { if (m_connection->State() != 0) m_connection->Close(); });
  }

  QString read(qint32 itemClass, qint32 type, const QString& column, const QString& element);
  void write(qint32 itemClass, qint32 type, const QString& column, const QString& element, const QString& newXml,
             bool remove);

 private:
  // The open connection, or null.
  const qx::com::Ptr<qx::ado::Connection>& connection();

  qx::com::Ptr<qx::ado::Connection> m_connection;
  bool m_tried = false;
  bool m_relaxed = false;
};

const qx::com::Ptr<qx::ado::Connection>& MetaDataTable::connection() {
  if (!m_tried) {
    m_tried = true;
    auto connection = qx::com::makePtr<qx::ado::Connection>();
    qx::com::ignoreAnyError([&] {
      connection->setConnectionString(metaDataConnectString());
      // The write-back waits for a busy table as long as it takes.
      connection->setCommandTimeout(0);
      connection->Open(QVariant(), QString(), QString(), -1);
    });
    if (connection->State() != 0) m_connection = connection;
  }
  return m_connection;
}

QString MetaDataTable::read(qint32 itemClass, qint32 type, const QString& column, const QString& element) {
  QString result;
  const qx::com::Ptr<qx::ado::Connection>& connection = this->connection();
  if (!connection) return result;
  auto rs = qx::com::makePtr<qx::ado::Recordset>();
  qx::com::ignoreAnyError([&] {
    rs->Open(selectText(column, itemClass, type), qx::com::toVariant(connection), 0,
             1, -1);
  });
  try {
    if (isOpen(rs)) {
      qx::com::ignoreAnyError([&] { rs->MoveFirst(); });
      if (!rs->isBOF() && !rs->isEOF()) {
        const QVariant value = qx::com::get(qx::com::call(qx::com::get(qx::com::toVariant(rs), "Fields"), "Item", {column}), "Value");
        if (!value.isNull() && value.isValid()) {
          qx::xml::Document document = qx::xml::Document::create();
          document.loadXML(value.toString());
          const qx::xml::Node node = document.selectSingleNode(QStringLiteral("//") + element);
          if (!node.isNull()) result = node.xml();
        }
      }
    }
  } catch (const std::exception&) {
  }
  qx::com::ignoreAnyError([&] { if (isOpen(rs)) rs->Close(); });
  return result;
}

void MetaDataTable::write(qint32 itemClass, qint32 type, const QString& column, const QString& element,
                          const QString& newXml, bool remove) {
  const qx::com::Ptr<qx::ado::Connection>& connection = this->connection();
  if (!connection) return;
  // What is written here is built again when it is missing: where the store allows it, the
  // commit does not wait for the disk.
  if (!m_relaxed) {
    m_relaxed = true;
    qx::com::ignoreAnyError([&] { connection->relaxCommitSync(); });
  }
  qx::xml::Document row = qx::xml::Document::create();
  qx::xml::Document fresh = qx::xml::Document::create();
  auto rs = qx::com::makePtr<qx::ado::Recordset>();
  qx::com::ignoreAnyError([&] {
    rs->Open(selectForUpdateText(column, itemClass, type),
             qx::com::toVariant(connection), 3, 3, -1);
  });
  try {
    if (isOpen(rs)) {
      qx::com::ignoreAnyError([&] { rs->MoveFirst(); });
      const QVariant fields = qx::com::get(qx::com::toVariant(rs), "Fields");
      if (rs->isBOF() || rs->isEOF()) {
        // A new row carries its class and type too, so that the reader finds it and the
        // table's key is satisfied.
        rs->AddNew();
        rs->put_Fields(QStringLiteral("Class"), itemClass);
        rs->put_Fields(QStringLiteral("Type"), type);
      }
      const QVariant value = qx::com::get(qx::com::call(fields, "Item", {column}), "Value");
      if (value.isValid() && !value.isNull()) row.loadXML(value.toString());
      qx::xml::Node node = row.selectSingleNode(QStringLiteral("//") + element);
      if (node.isNull() && !remove) {
        node = row.createElement(element);
        row.appendChild(node);
      }
      if (remove) {
        if (!node.isNull() && !node.parentNode().isNull()) node.parentNode().removeChild(node);
      } else if (fresh.loadXML(newXml)) {
        const qx::xml::Node found = fresh.selectSingleNode(QStringLiteral("//") + element);
        if (!found.isNull()) {
          const qx::xml::Node copy = row.importNode(found, true);
          if (node.parentNode().isNull()) row.setDocumentElement(copy);
          else node.parentNode().replaceChild(copy, node);
        }
      }
      const QString text = row.xml();
      rs->put_Fields(column, text.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(text));
      rs->Update();
      rs->Close();
    }
  } catch (const std::exception&) {
  }
  qx::com::ignoreAnyError([&] { if (isOpen(rs)) rs->CancelUpdate(); });
}

}  // namespace

QString MetaItem::ReadConnTuplesFromMetaData(qint32 itemClass, qint32 type, const QString& column,
                                             const QString& element) {
  MetaDataTable table;
  return table.read(itemClass, type, column, element);
}

void MetaItem::WriteConnTuplesToMetaData(qint32 itemClass, qint32 type, const QString& column, const QString& element,
                                         const QString& newXml, bool remove) {
  MetaDataTable table;
  table.write(itemClass, type, column, element, newXml, remove);
}

bool MetaItem::GetXmlOfConnTuples(QString& strXML, const QVariant& r_Dgm) {
  if (!strXML.isEmpty()) {
    objectModelState().gConnTuplesPrefix = strXML;
    strXML.clear();
  }
  const qint32 c = Class();
  const qint32 t = TypeNumber();
  MetaDataTable table;
  if (c == 1) {
    const QString key = QString::number(t) + QLatin1Char('_');
    qx::com::ignoreAnyError([&] {
      if (!objectModelState().gConnTuplesCache)
        objectModelState().gConnTuplesCache = qx::com::makePtr<qx::com::Collection>();
    });
    QString cached;
    qx::com::ignoreAnyError([&] { cached = objectModelState().gConnTuplesCache->Item(key).toString(); });
    if (!cached.isEmpty()) {
      strXML = cached;
      return true;
    }
    const auto cache = [&key](const QString& text) {
      qx::com::ignoreAnyError([&] {
        if (hasCurrentDiagram()) objectModelState().gConnTuplesCache->Add(text, key);
      });
    };
    QString text;
    qx::com::ignoreAnyError([&] { text = table.read(c, t, QStringLiteral("ConnTuples"), QStringLiteral("Connections")); });
    if (parses(text)) {
      strXML = text;
      cache(text);
      return true;
    }
    text.clear();
    qx::com::ignoreAnyError([&] { text = table.read(c, t, QStringLiteral("ZWMetaItem"), QStringLiteral("Connections")); });
    if (parses(text)) {
      strXML = text;
      cache(text);
      // The take-over reads element Connections but removes element ConnTuples from the
      // column, as the table's earlier writers left it; kept exactly so.
      qx::com::ignoreAnyError([&] { table.write(c, t, QStringLiteral("ZWMetaItem"), QStringLiteral("ConnTuples"), QString(), true); });
      qx::com::ignoreAnyError([&] { table.write(c, t, QStringLiteral("ConnTuples"), QStringLiteral("Connections"), text, false); });
      return true;
    }
    qx::xml::Document document = qx::xml::Document::create();
    qx::com::ignoreAnyError([&] {
      document.loadXML(QStringLiteral("<Connections/>"));
      document.documentElement().setAttribute(QStringLiteral("dgmTypeNum"), QString::number(t));
      document.documentElement().setAttribute(QStringLiteral("dgmTypeName"), TypeName());
    });
    qx::com::ignoreAnyError([&] {
      const qx::com::Ptr<QXCollection> supported = SupportedMetaItems();
      const qint32 n = supported->Count();
      for (qint32 i = 1; i <= n; ++i) {
        qx::com::ignoreAnyError([&] {
          const QVariant symbol = supported->Item(i);
          writeStatus(objectModelState().gConnTuplesPrefix +
                      QString::number(static_cast<qint64>(qx::vb::Round(100.0 * i / n))) + QStringLiteral("%"));
          QCoreApplication::processEvents();
          qx::xml::Document rules =
              GetConnectionTuplesXML(static_cast<qint16>(metaItemOf(symbol).TypeNumber()), r_Dgm);
          qx::xml::Node root = rules.documentElement();
          if (!root.isNull() && root.hasChildNodes()) {
            root.setAttribute(QStringLiteral("symTypeName"), metaItemOf(symbol).TypeName());
            document.documentElement().appendChild(document.importNode(root, true));
          }
        });
      }
    });
    qx::com::ignoreAnyError([&] { writeStatus(QString()); });
    QCoreApplication::processEvents();
    const QString built = document.documentElement().xml();
    strXML = built;
    cache(built);
    qx::com::ignoreAnyError([&] { table.write(c, t, QStringLiteral("ConnTuples"), QStringLiteral("Connections"), built, false); });
    return true;
  }
  if (c == 2) {
    QString text;
    qx::com::ignoreAnyError([&] { text = table.read(c, t, QStringLiteral("ConnTuples"), QStringLiteral("Connections")); });
    if (parses(text)) {
      strXML = text;
      return true;
    }
    qx::com::ignoreAnyError([&] {
      qx::xml::Document rules = GetConnectionTuplesXML(static_cast<qint16>(t), r_Dgm);
      rules.documentElement().setAttribute(QStringLiteral("symTypeName"), TypeName());
      strXML = rules.documentElement().xml();
      table.write(c, t, QStringLiteral("ConnTuples"), QStringLiteral("Connections"), strXML, false);
    });
    return true;
  }
  return false;
}

}  // namespace qx::main
