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
};

// Where the catalogue lives.
QString enterpriseCataloguePath();
// Reads the catalogue file; null when there is none, or it cannot be read (*why says so).
std::shared_ptr<CatalogueData> readEnterpriseCatalogue(const QString& path, QString* why);

class EnterpriseCatalogue : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QVariant Servers READ servers)
 public:
  EnterpriseCatalogue(std::shared_ptr<CatalogueData> data, QString catalogUser);
  QVariant servers() const;

 private:
  std::shared_ptr<CatalogueData> data_;
  QString catalogUser_;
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
