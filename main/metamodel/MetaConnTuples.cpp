// MetaItem.GetXmlOfConnTuples: the connection rules of a diagram or symbol type, looked up in
// the process-wide cache (diagram types), then in the MetaData table (ConnTuples, then a
// one-time take-over from ZWMetaItem), and last built from the metamodel and stored.
#include "main/metamodel/ConnectionRules.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"

#include "platform/ado/ConnectString.h"
#include "platform/ado/Connection.h"
#include "platform/ado/SqlTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace qx::main {

// The connection the connection rules keep to the MetaData table while the encyclopedia is
// open, with the string it was opened on, and the statements run on it: each is prepared at
// its first use and run again with new values. The statements are plain SQL that every store
// takes as written. A statement is finished as soon as its rows are read, so that no read or
// lock stays open between look-ups.
//
// A session without a connection stands for an open of its string that failed: the look-ups
// that follow soon after build the rules without trying to open the table again.
class MetaDataSession {
 public:
  // How long after a failed open the table is tried again.
  static constexpr qint64 kRetryOpenAfterMs = 5000;

  MetaDataSession(qx::com::Ptr<qx::ado::Connection> connection, QString connectString)
      : m_connection(std::move(connection)), m_connectString(std::move(connectString)) {}
  // The open of connectString failed now.
  explicit MetaDataSession(QString connectString) : m_connectString(std::move(connectString)) { m_failed.start(); }
  MetaDataSession(const MetaDataSession&) = delete;
  MetaDataSession& operator=(const MetaDataSession&) = delete;
  ~MetaDataSession() { close(); }

  const QString& connectString() const { return m_connectString; }
  bool isOpen() const { return m_connection && m_connection->isOpen(); }
  // The open failed a moment ago: not tried again yet.
  bool openFailedLately() const { return !m_connection && m_failed.isValid() && !m_failed.hasExpired(kRetryOpenAfterMs); }
  qx::ado::Connection& connection() { return *m_connection; }

  // Runs sql with values bound to its "?" markers; raises the store's error. The caller reads
  // the rows and finishes the query.
  QSqlQuery& run(const QString& sql, const QVariantList& values) {
    std::unique_ptr<QSqlQuery>& query = m_statements[sql];
    if (!query) {
      auto prepared = std::make_unique<QSqlQuery>(m_connection->database());
      prepared->setForwardOnly(true);
      if (!prepared->prepare(sql)) throw std::runtime_error(prepared->lastError().text().toStdString());
      query = std::move(prepared);
    }
    for (qsizetype i = 0; i < values.size(); ++i) query->bindValue(int(i), qx::ado::toBindValue(values[i]));
    if (!query->exec()) {
      const QString error = query->lastError().text();
      query->finish();
      throw std::runtime_error(error.toStdString());
    }
    return *query;
  }

  // The statements end before the connection they belong to; an open transaction is undone.
  void close() {
    m_statements.clear();
    if (!isOpen()) return;
    qx::com::ignoreAnyError([&] {
      if (m_connection->inTransaction()) m_connection->RollbackTrans();
      m_connection->Close();
    });
  }

 private:
  qx::com::Ptr<qx::ado::Connection> m_connection;
  QString m_connectString;
  std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
  QElapsedTimer m_failed;
};

namespace {

// The table's connection string: the part after the first "|" of the encyclopedia's.
QString metaDataConnectString() {
  return qx::ado::connectPartAfterBar(requireApplicationEncyclopedia().ConnectString());
}

// The SELECT of columns of one row; the columns are the program's own names, the class and
// type are bound. The rules' two columns, read at every look-up, have their text made once.
QString selectText(const QStringList& columns) {
  static const QStringList both{QStringLiteral("ConnTuples"), QStringLiteral("ZWMetaItem")};
  static const QString selectBoth =
      QStringLiteral("SELECT ConnTuples, ZWMetaItem FROM MetaData WHERE Class = ? AND Type = ?");
  if (columns == both) return selectBoth;
  return QStringLiteral("SELECT %1 FROM MetaData WHERE Class = ? AND Type = ?").arg(columns.join(QStringLiteral(", ")));
}

QString updateText(const QString& column) {
  return QStringLiteral("UPDATE MetaData SET %1 = ? WHERE Class = ? AND Type = ?").arg(column);
}

// The same, made only while the column still holds the text it held (bound last), or Null.
QString updateIfUnchangedText(const QString& column, bool wasNull) {
  return updateText(column) + (wasNull ? QStringLiteral(" AND %1 IS NULL").arg(column)
                                       : QStringLiteral(" AND %1 = ?").arg(column));
}

// A new row carries its class and type too, so that the reader finds it and the table's key is
// satisfied.
QString insertText(const QString& column) {
  return QStringLiteral("INSERT INTO MetaData (Class, Type, %1) VALUES (?, ?, ?)").arg(column);
}

// How long the build of a diagram type's rules runs at most without handling pending events.
constexpr qint64 kEventsEveryMs = 10;

bool isNullValue(const QVariant& value) { return !value.isValid() || qx::com::isNull(value); }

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

// Sessions still open when the application object ends are closed then: Qt's registry of
// database connections ends before static objects do (an encyclopedia object that a client
// still holds at exit).
QList<std::weak_ptr<MetaDataSession>>& openSessions() {
  static QList<std::weak_ptr<MetaDataSession>> list;
  return list;
}

void closeOpenSessions() {
  const QList<std::weak_ptr<MetaDataSession>> list = std::exchange(openSessions(), {});
  for (const std::weak_ptr<MetaDataSession>& s : list)
    if (const std::shared_ptr<MetaDataSession> session = s.lock()) session->close();
}

void closeAtExit(const std::shared_ptr<MetaDataSession>& session) {
  static const bool registered = [] {
    qAddPostRoutine(closeOpenSessions);
    return true;
  }();
  (void)registered;
  openSessions().removeIf([](const std::weak_ptr<MetaDataSession>& s) { return s.expired(); });
  openSessions().append(session);
}

// The MetaData table for one look-up, through the session the open encyclopedia keeps for it:
// opened at the first look-up (each open reads the database's schema anew) and used again
// while the encyclopedia's connection string stays the same. An open that failed is not tried
// again within the look-up, nor by the look-ups of the next seconds on the same string; every
// step then finds nothing and writes nothing. A kept session
// that fails (the server ended it) is dropped, and the step is tried once on a new one.
//
// The row's columns of the connection rules are read in one go and kept for the look-up; a
// change of one column is then written in one statement, made only while the row still holds
// what was read (else, as for the changes of several columns, the row is read again and
// written in one transaction).
class MetaDataTable {
 public:
  // One change of a column of the row: element replaced by the one in newXml, or removed.
  // source, when given, is newXml's document element, already parsed. elementText: newXml is
  // the text of one element of that name as the serializer writes it, so that an empty column
  // takes it as it stands.
  struct Change {
    QString column;
    QString element;
    QString newXml;
    bool remove = false;
    qx::xml::Node source = {};
    bool elementText = false;
  };

  MetaDataTable() = default;
  MetaDataTable(const MetaDataTable&) = delete;
  MetaDataTable& operator=(const MetaDataTable&) = delete;

  QString read(qint32 itemClass, qint32 type, const QString& column, const QString& element);
  // The changes are made in one transaction: all of them, or none when one fails.
  void write(qint32 itemClass, qint32 type, const QList<Change>& changes);

 private:
  // What the look-up read of one row: whether it exists, the values of the columns read.
  struct Row {
    qint32 itemClass = 0;
    qint32 type = 0;
    bool exists = false;
    QHash<QString, QVariant> values;
  };

  // The open session, or null.
  MetaDataSession* session();
  // Runs step on the session; a kept session that fails is replaced once.
  template <class F>
  void run(F&& step);
  // The row's columns, read from the table.
  static Row readRow(MetaDataSession& session, qint32 itemClass, qint32 type, const QStringList& columns);
  // The value of a column of the row this look-up read, read now when it was not.
  QVariant value(MetaDataSession& session, qint32 itemClass, qint32 type, const QString& column);
  // The write of one change in one statement, when the row holds what this look-up read of it.
  bool writeIfUnchanged(MetaDataSession& session, qint32 itemClass, qint32 type, const Change& change);
  void writeOn(MetaDataSession& session, qint32 itemClass, qint32 type, const QList<Change>& changes);

  std::shared_ptr<MetaDataSession> m_session;
  bool m_tried = false;
  // The session came from an earlier look-up (it may have gone stale since).
  bool m_kept = false;
  std::optional<Row> m_row;
};

// The column's text with the change made: the element replaced, added or removed. Empty when
// nothing is left (the column is then written Null).
QString changedText(const QVariant& value, const MetaDataTable::Change& change) {
  // An empty column gets a document of the one element: a document's text is its children's,
  // one to a line.
  if (change.elementText && !change.remove && isNullValue(value)) return change.newXml + QLatin1Char('\n');
  qx::xml::Document row = qx::xml::Document::create();
  qx::xml::Node node;
  // An empty row document has no such element: it is looked for only in a text that was loaded.
  if (!isNullValue(value)) {
    row.loadXML(value.toString());
    node = row.selectSingleNode(QStringLiteral("//") + change.element);
  }
  if (node.isNull() && !change.remove) {
    node = row.createElement(change.element);
    row.appendChild(node);
  }
  if (change.remove) {
    if (!node.isNull() && !node.parentNode().isNull()) node.parentNode().removeChild(node);
    return row.xml();
  }
  qx::xml::Document fresh = qx::xml::Document::create();
  qx::xml::Node found;
  if (!change.source.isNull()) {
    // The first element of that name in document order: the document element when it has it.
    found = change.source.nodeName() == change.element
                ? change.source
                : change.source.selectSingleNode(QStringLiteral("//") + change.element);
  } else if (fresh.loadXML(change.newXml)) {
    found = fresh.selectSingleNode(QStringLiteral("//") + change.element);
  }
  if (!found.isNull()) {
    const qx::xml::Node copy = row.importNode(found, true);
    if (node.parentNode().isNull()) row.setDocumentElement(copy);
    else node.parentNode().replaceChild(copy, node);
  }
  return row.xml();
}

QVariant storedValue(const QString& text) { return text.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(text); }

MetaDataSession* MetaDataTable::session() {
  if (m_tried) return m_session.get();
  m_tried = true;
  qx::com::ignoreAnyError([&] {
    std::shared_ptr<MetaDataSession>& kept = requireApplicationEncyclopedia().metaDataSession();
    const QString connectString = metaDataConnectString();
    if (kept && kept->connectString() == connectString) {
      if (kept->isOpen()) {
        m_session = kept;
        m_kept = true;
        return;
      }
      if (kept->openFailedLately()) return;
    }
    kept.reset();
    auto connection = qx::com::makePtr<qx::ado::Connection>();
    qx::com::ignoreAnyError([&] {
      connection->setConnectionString(connectString);
      // The write-back waits for a busy table as long as it takes.
      connection->setCommandTimeout(0);
      connection->Open(QVariant(), QString(), QString(), -1);
    });
    if (!connection->isOpen()) {
      kept = std::make_shared<MetaDataSession>(connectString);
      return;
    }
    // What is written here is built again when it is missing: where the store allows it, the
    // commit does not wait for the disk.
    qx::com::ignoreAnyError([&] { connection->relaxCommitSync(); });
    kept = std::make_shared<MetaDataSession>(connection, connectString);
    closeAtExit(kept);
    m_session = kept;
  });
  return m_session.get();
}

template <class F>
void MetaDataTable::run(F&& step) {
  MetaDataSession* session = this->session();
  if (!session) return;
  try {
    step(*session);
    return;
  } catch (const std::exception&) {
    if (!m_kept) return;
  }
  // The kept session failed: a new one is opened for this step and those that follow, and the
  // row is read again.
  qx::com::ignoreAnyError([&] {
    std::shared_ptr<MetaDataSession>& kept = requireApplicationEncyclopedia().metaDataSession();
    if (kept == m_session) kept.reset();
  });
  m_session.reset();
  m_row.reset();
  m_tried = false;
  m_kept = false;
  session = this->session();
  if (!session) return;
  qx::com::ignoreAnyError([&] { step(*session); });
}

MetaDataTable::Row MetaDataTable::readRow(MetaDataSession& session, qint32 itemClass, qint32 type,
                                          const QStringList& columns) {
  Row row{itemClass, type, false, {}};
  QSqlQuery& query = session.run(selectText(columns), {itemClass, type});
  row.exists = query.next();
  for (qsizetype i = 0; i < columns.size(); ++i) {
    const int at = int(i);
    row.values.insert(columns[i], !row.exists      ? QVariant()
                                  : query.isNull(at) ? QVariant::fromValue(nullptr)
                                                     : query.value(at));
  }
  query.finish();
  return row;
}

QVariant MetaDataTable::value(MetaDataSession& session, qint32 itemClass, qint32 type, const QString& column) {
  if (!m_row || m_row->itemClass != itemClass || m_row->type != type || !m_row->values.contains(column)) {
    // The rules' two columns come together: the take-over's column is read right after the other.
    static const QStringList both{QStringLiteral("ConnTuples"), QStringLiteral("ZWMetaItem")};
    m_row = readRow(session, itemClass, type, both.contains(column) ? both : QStringList{column});
  }
  return m_row->values.value(column);
}

QString MetaDataTable::read(qint32 itemClass, qint32 type, const QString& column, const QString& element) {
  QString result;
  run([&](MetaDataSession& session) {
    result.clear();
    const QVariant stored = value(session, itemClass, type, column);
    if (isNullValue(stored)) return;
    qx::xml::Document document = qx::xml::Document::create();
    document.loadXML(stored.toString());
    const qx::xml::Node node = document.selectSingleNode(QStringLiteral("//") + element);
    if (!node.isNull()) result = node.xml();
  });
  return result;
}

bool MetaDataTable::writeIfUnchanged(MetaDataSession& session, qint32 itemClass, qint32 type, const Change& change) {
  if (!m_row || m_row->itemClass != itemClass || m_row->type != type || !m_row->values.contains(change.column))
    return false;
  const QVariant before = m_row->values.value(change.column);
  const QVariant after = storedValue(changedText(before, change));
  int affected = 0;
  // A statement that fails here (the row made meanwhile) leaves the write to the transaction.
  const bool done = qx::com::ignoreAnyError([&] {
    QSqlQuery& query =
        !m_row->exists        ? session.run(insertText(change.column), {itemClass, type, after})
        : isNullValue(before) ? session.run(updateIfUnchangedText(change.column, true), {after, itemClass, type})
                              : session.run(updateIfUnchangedText(change.column, false),
                                            {after, itemClass, type, before});
    affected = query.numRowsAffected();
    query.finish();
  });
  if (!done || affected != 1) return false;
  m_row->exists = true;
  m_row->values.insert(change.column, after);
  return true;
}

void MetaDataTable::writeOn(MetaDataSession& session, qint32 itemClass, qint32 type, const QList<Change>& changes) {
  if (changes.size() == 1 && writeIfUnchanged(session, itemClass, type, changes.first())) return;
  m_row.reset();
  qx::ado::Connection& connection = session.connection();
  connection.BeginTrans();
  try {
    for (const Change& change : changes) {
      const Row row = readRow(session, itemClass, type, {change.column});
      const QVariant after = storedValue(changedText(row.values.value(change.column), change));
      QSqlQuery& query = row.exists ? session.run(updateText(change.column), {after, itemClass, type})
                                    : session.run(insertText(change.column), {itemClass, type, after});
      query.finish();
    }
  } catch (...) {
    qx::com::ignoreAnyError([&] { connection.RollbackTrans(); });
    throw;
  }
  connection.CommitTrans();
}

void MetaDataTable::write(qint32 itemClass, qint32 type, const QList<Change>& changes) {
  run([&](MetaDataSession& session) { writeOn(session, itemClass, type, changes); });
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
  table.write(itemClass, type, {{column, element, newXml, remove}});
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
    qx::com::ignoreAnyError([&] {
      if (const QVariant* found = objectModelState().gConnTuplesCache->find(key)) cached = found->toString();
    });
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
      qx::com::ignoreAnyError([&] {
        table.write(c, t, {{QStringLiteral("ZWMetaItem"), QStringLiteral("ConnTuples"), QString(), true},
                           {QStringLiteral("ConnTuples"), QStringLiteral("Connections"), text, false}});
      });
      return true;
    }
    qx::xml::Document document = qx::xml::Document::create();
    qx::com::ignoreAnyError([&] {
      document.loadXML(QStringLiteral("<Connections/>"));
      document.documentElement().setAttribute(QStringLiteral("dgmTypeNum"), QString::number(t));
      document.documentElement().setAttribute(QStringLiteral("dgmTypeName"), TypeName());
    });
    // The symbol types' rules are written as text after the document's start tag, as a copy of
    // each inside the document would be written.
    // Pending events are handled between symbol types at most every few milliseconds (the
    // rules of a line type handle them between its rules as well); the progress text is shown
    // for every symbol type.
    QString symbolRules;
    qx::com::ignoreAnyError([&] {
      const qx::com::Ptr<QXCollection> supported = SupportedMetaItems();
      const qint32 n = supported->Count();
      QElapsedTimer sinceEvents;
      sinceEvents.start();
      for (qint32 i = 1; i <= n; ++i) {
        qx::com::ignoreAnyError([&] {
          MetaItem& symbol = metaItemOf(supported->Item(i));
          writeStatus(objectModelState().gConnTuplesPrefix +
                      QString::number(static_cast<qint64>(qx::vb::Round(100.0 * i / n))) + QLatin1Char('%'));
          if (i == 1 || sinceEvents.hasExpired(kEventsEveryMs)) {
            QCoreApplication::processEvents();
            sinceEvents.start();
          }
          qx::xml::Document rules = GetConnectionTuplesXML(static_cast<qint16>(symbol.TypeNumber()), r_Dgm);
          qx::xml::Node root = rules.documentElement();
          if (!root.isNull() && root.hasChildNodes()) {
            root.setAttribute(QStringLiteral("symTypeName"), symbol.TypeName());
            symbolRules += root.xml();
          }
        });
      }
    });
    qx::com::ignoreAnyError([&] { writeStatus(QString()); });
    QCoreApplication::processEvents();
    // The element without children ends in "/>"; with them, its start tag, them and its end tag.
    QString built = document.documentElement().xml();
    if (!symbolRules.isEmpty() && built.endsWith(QLatin1String("/>"))) {
      built.chop(2);
      built.reserve(built.size() + 1 + symbolRules.size() + 14);
      built += QLatin1Char('>') + symbolRules + QLatin1String("</Connections>");
    }
    strXML = built;
    cache(built);
    qx::com::ignoreAnyError([&] {
      table.write(c, t, {{QStringLiteral("ConnTuples"), QStringLiteral("Connections"), built, false, {}, true}});
    });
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
      table.write(c, t, {{QStringLiteral("ConnTuples"), QStringLiteral("Connections"), strXML, false,
                          rules.documentElement(), true}});
    });
    return true;
  }
  return false;
}

}  // namespace qx::main
