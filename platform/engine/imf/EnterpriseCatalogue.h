#pragma once
// The enterprise-manager catalogue: a small file kept beside the machine's settings
// ($QX_MACHINE_ROOT/catalogue/enterprise-catalogue.xml) that lists database servers by name and
// kind (1 a server of this system's kinds, 2 an Oracle one), each with the audit id its catalogue
// users work under, its encyclopedias by name and connection, and per user and encyclopedia a
// document the companion programs keep there. Never a password: connection texts lose their
// password items when read and when written.
//
//   <EnterpriseCatalogue>
//     <Server name="db1" kind="1" auditId="SAMPLE">
//       <Login catalogUser="admin" auditId="ADMIN"/>
//       <Encyclopedia name="Sales" connection="Provider=...;Server=db1;Database=sales"/>
//       <UserDocument user="SAMPLE" encyclopedia="Sales">text</UserDocument>
//     </Server>
//   </EnterpriseCatalogue>
//
// The IMF engine hands callers the catalogue object (QXGetZWEnterpriseManagerReference):
// Servers -> FindServer(name, kind) -> the entry's AuditId, Encyclopedias (names) and
// GetUserEncyXML(user, ency) / SetUserEncyXML(user, ency, xml). No file: no catalogue object.
// Asked for one repository's connection (QXGetEnterpriseManagerReference), the same object also
// answers Entries (the servers of the catalogue that serve that connection, each with its UserID)
// and registers repositories: OpenRepository(connection, CatalogName) lists the repository under
// its server and hands back the repository, whose DeleteZWReaderViews drops the reader's
// per-user documents of it. The server of a connection is its data source (Server, Data Source
// or a synonym; for a file repository the file), of kind 2 when the provider is an Oracle one.
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace qx::engine {

struct CatalogueServer {
  QString name;
  qint32 kind = 1;
  QString auditId;
  QList<std::pair<QString, QString>> logins;        // catalogue user, audit id
  QList<std::pair<QString, QString>> encyclopedias;  // name, connection (no password)
  struct Document {
    QString user, encyclopedia, text;
  };
  QList<Document> documents;
};

struct CatalogueData {
  QString path;
  QList<CatalogueServer> servers;
  // Writes the catalogue back to its file (whole or not at all); false with *why.
  bool save(QString* why) const;
  // The indexes of the servers that serve a connection (a "kind|" prefix is skipped).
  QList<qsizetype> serversOf(const QString& connection) const;
};

// The connection part of a repository's connection text, without a "kind|" or "file|" prefix.
QString catalogueConnection(const QString& connection);

// Where the catalogue lives.
QString enterpriseCataloguePath();
// The largest catalogue file read (servers, repositories and the users' reader views).
inline constexpr qint64 kMaxCatalogueBytes = 16 * 1024 * 1024;
// Reads the catalogue file; null when there is none, or it cannot be read (*why says so): only
// a regular file of at most kMaxCatalogueBytes is read.
std::shared_ptr<CatalogueData> readEnterpriseCatalogue(const QString& path, QString* why);

class EnterpriseCatalogue : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QVariant Servers READ servers)
  Q_PROPERTY(QVariant Entries READ entries)
  Q_PROPERTY(QString CatalogName READ catalogName)
 public:
  EnterpriseCatalogue(std::shared_ptr<CatalogueData> data, QString catalogUser, QString connection = {});
  QVariant servers() const;
  // The servers that serve the connection the object was asked for.
  QVariant entries() const;
  // The catalogue's name: its file's base name.
  QString catalogName() const;
  // Lists the repository of the connection under its server (once; the catalogue file is written
  // at once) and returns it. Raises when the catalogue name is not this one's, the catalogue
  // lists no server for the connection, or the file cannot be written.
  Q_INVOKABLE QVariant OpenRepository(const QString& connection, const QString& catalog);

 private:
  std::shared_ptr<CatalogueData> data_;
  QString catalogUser_;
  QString connection_;
};

class EnterpriseCatalogueEntries : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Count READ count)
 public:
  EnterpriseCatalogueEntries(std::shared_ptr<CatalogueData> data, QList<qsizetype> servers, QString catalogUser);
  qint32 count() const;
  // The entry at a 1-based index; the second argument (what the caller reads of it) is taken
  // and not needed: the entry answers every member. Raises 9 outside the list.
  Q_INVOKABLE QVariant Item(qint32 index, const QVariant& what = {}) const;

 private:
  std::shared_ptr<CatalogueData> data_;
  QList<qsizetype> servers_;
  QString catalogUser_;
};

// A repository listed in the catalogue.
class EnterpriseCatalogueRepository : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name READ name)
 public:
  EnterpriseCatalogueRepository(std::shared_ptr<CatalogueData> data, qsizetype server, QString name);
  QString name() const { return name_; }
  // Drops every user's reader document of the repository, which a changed repository makes
  // stale; the catalogue file is written at once (a failed write raises).
  Q_INVOKABLE void DeleteZWReaderViews();

 private:
  std::shared_ptr<CatalogueData> data_;
  qsizetype server_ = 0;
  QString name_;
};

class EnterpriseCatalogueServers : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Count READ count)
 public:
  EnterpriseCatalogueServers(std::shared_ptr<CatalogueData> data, QString catalogUser);
  qint32 count() const;
  // The entry of the server of that name (ignoring case) and kind, or Nothing.
  Q_INVOKABLE QVariant FindServer(const QString& name, qint32 kind) const;

 private:
  std::shared_ptr<CatalogueData> data_;
  QString catalogUser_;
};

class EnterpriseCatalogueEntry : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name READ name)
  Q_PROPERTY(QString AuditId READ auditId)
  Q_PROPERTY(QString UserID READ auditId)
  Q_PROPERTY(QVariant Encyclopedias READ encyclopedias)
 public:
  EnterpriseCatalogueEntry(std::shared_ptr<CatalogueData> data, qsizetype index, QString catalogUser);
  QString name() const;
  // The audit id recorded for the catalogue user, else the server's own.
  QString auditId() const;
  // The names of the server's encyclopedias, in the catalogue's order.
  QVariant encyclopedias() const;
  // The document of the user and encyclopedia ("" when none); a missing user is the catalogue
  // user.
  Q_INVOKABLE QString GetUserEncyXML(const QVariant& user = {}, const QVariant& ency = {}) const;
  // Keeps the document in the catalogue file at once; a failed write raises.
  Q_INVOKABLE void SetUserEncyXML(const QVariant& user, const QVariant& ency, const QString& xml);

 private:
  QString userOf(const QVariant& user) const;
  std::shared_ptr<CatalogueData> data_;
  qsizetype index_ = 0;
  QString catalogUser_;
};

}  // namespace qx::engine
