/*
 * Keeps a catalogue of database servers in an XML file and serves it through small objects that
 * callers walk from the catalogue to a server or a repository. readEnterpriseCatalogue turns the
 * file into one CatalogueData, which the objects share by pointer, so a change made through one is
 * seen by the others. They refer to a server by its index in that data, so servers must not be
 * removed or reordered while such an object lives; the code here adds servers only while reading.
 * Changes are made in memory first, then the whole file is rewritten, and a failed write is raised
 * as a ComError.
 */
#include "platform/engine/imf/EnterpriseCatalogue.h"

#include "platform/ado/ConnectString.h"
#include "platform/com/ComError.h"
#include "platform/win/Folders.h"
#include "platform/win/OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qx::engine {

namespace {

const QString kSource = QStringLiteral("EnterpriseCatalogue");

// Applied wherever a connection is read, compared, registered, written or quoted in an error, so a
// password reaches neither the file nor a message.
QString noPassword(const QString& connection) { return qx::ado::ConnectString::withoutPassword(connection); }

// The one rule of equality for server, user, encyclopedia and catalogue names and for connections:
// "Sales" and "SALES" are the same.
bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Every error raised through here has the same number, so callers can tell them apart only by the
// description.
[[noreturn]] void raise(const QString& description) {
  throw qx::com::ComError(qx::com::vbObjectError + 1, description, kSource);
}

// Leaves the data in memory as it is when the write fails; undoing a change is up to the caller.
void saveOrRaise(const CatalogueData& data) {
  QString why;
  if (!data.save(&why)) raise(QStringLiteral("The catalogue cannot be written: %1").arg(why));
}

// The server name and kind of a connection; false when it names no data source.
bool serverOfConnection(const QString& connection, QString* name, qint32* kind) {
  qx::ado::ConnectString cs;
  // Text that does not parse is answered with false, so serversOf returns an empty list for it
  // instead of raising.
  if (!qx::ado::ConnectString::tryParse(catalogueConnection(connection), &cs)) return false;
  *name = cs.value({u"Data Source", u"Server", u"Address", u"Addr", u"Network Address", u"Host"}).trimmed();
  *kind = cs.value(u"Provider").trimmed().startsWith(QLatin1String("OraOLEDB"), Qt::CaseInsensitive) ? 2 : 1;
  // The name and kind have been set by now even when the answer is false, so they count only after
  // a true result. A provider starting with OraOLEDB gives kind 2; any other, or none, gives 1.
  return !name->isEmpty();
}

// The name a repository is listed by: its database, or for a file repository the file's base
// name.
QString repositoryName(const QString& connection) {
  // Parsed without a check because OpenRepository calls this only after serversOf has parsed the
  // same connection and found its server.
  const qx::ado::ConnectString cs = qx::ado::ConnectString::parse(catalogueConnection(connection));
  const QString database = cs.value({u"Initial Catalog", u"Database"}).trimmed();
  if (!database.isEmpty()) return database;
  QString file = cs.value({u"Data Source", u"Server", u"Address", u"Addr", u"Network Address", u"Host"}).trimmed();
  // QFileInfo takes a backslash for a separator only on Windows, so the path is turned to slashes
  // first. Only the last suffix goes: C:\data\Sales.v2.mdb gives "Sales.v2".
  return QFileInfo(file.replace(u'\\', u'/')).completeBaseName();
}

// Two connections that differ only in prefix, password, letter case or outer spaces count as one
// repository.
bool sameConnection(const QString& a, const QString& b) {
  return same(noPassword(catalogueConnection(a)).trimmed(), noPassword(catalogueConnection(b)).trimmed());
}

}  // namespace

QString catalogueConnection(const QString& connection) {
  const qsizetype bar = connection.indexOf(u'|');
  // Cuts at the first bar only: "2|Server=db1" has it at 1 and gives "Server=db1", while a later
  // bar stays part of the connection.
  return bar < 0 ? connection : connection.mid(bar + 1);
}

QList<qsizetype> CatalogueData::serversOf(const QString& connection) const {
  QList<qsizetype> found;
  QString name;
  qint32 kind = 1;
  if (!serverOfConnection(connection, &name, &kind)) return found;
  // Name and kind must both match, since an Oracle server and another may share a name. The loop
  // goes on after a match, so a server listed twice is returned twice, in file order.
  for (qsizetype i = 0; i < servers.size(); ++i)
    if (same(servers[i].name, name) && servers[i].kind == kind) found << i;
  return found;
}

QString enterpriseCataloguePath() {
  return qx::win::machineRoot() + QStringLiteral("/catalogue/enterprise-catalogue.xml");
}

std::shared_ptr<CatalogueData> readEnterpriseCatalogue(const QString& path, QString* why) {
  // A missing file is no error: *why stays untouched, which tells this null from that of a failed
  // read.
  if (!QFile::exists(path)) return nullptr;
  // Only a regular file of a sane size is read: opening a FIFO would wait for a writer, a
  // device never ends, a huge file would be held whole.
  QByteArray bytes;
  if (const int error = qx::win::readOutsideFile(path, &bytes, kMaxCatalogueBytes)) {
    *why = QStringLiteral("The catalogue %1 cannot be read: %2.").arg(path, qx::win::outsideFileRefusal(error, kMaxCatalogueBytes));
    return nullptr;
  }
  auto data = std::make_shared<CatalogueData>();
  data->path = path;
  QXmlStreamReader xml(bytes);
  // Points at the server that the following Login, Encyclopedia and UserDocument elements belong
  // to. It points into the list, and an append can move the list's items, so it is taken anew
  // after each one.
  CatalogueServer* server = nullptr;
  bool root = false;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    const QStringView tag = xml.name();
    if (!root) {
      if (tag != u"EnterpriseCatalogue") xml.raiseError(QStringLiteral("the root is not EnterpriseCatalogue"));
      // Set even after a wrong root, so the message at the end gives the parser's error and not
      // "it is empty".
      root = true;
    } else if (tag == u"Server") {
      CatalogueServer s;
      s.name = a.value(QLatin1String("name")).toString().trimmed();
      bool ok = true;
      // A missing kind means 1, but one that is present and not a number, even an empty one,
      // refuses the file.
      s.kind = a.hasAttribute(QLatin1String("kind")) ? a.value(QLatin1String("kind")).toInt(&ok) : 1;
      // raiseError does not leave the loop body: the server is still appended, then the loop ends
      // and the data is dropped with the null returned below.
      if (!ok || s.name.isEmpty()) xml.raiseError(QStringLiteral("a server needs a name and a numeric kind"));
      s.auditId = a.value(QLatin1String("auditId")).toString();
      data->servers.append(s);
      server = &data->servers.last();
    } else if (!server) {
      xml.raiseError(QStringLiteral("<%1> outside a server").arg(tag));
    } else if (tag == u"Login") {
      server->logins.append({a.value(QLatin1String("catalogUser")).toString(), a.value(QLatin1String("auditId")).toString()});
    } else if (tag == u"Encyclopedia") {
      server->encyclopedias.append({a.value(QLatin1String("name")).toString(), noPassword(a.value(QLatin1String("connection")).toString())});
    } else if (tag == u"UserDocument") {
      const QString user = a.value(QLatin1String("user")).toString(), ency = a.value(QLatin1String("encyclopedia")).toString();
      // Accepts text only; a child element is an error. A document that is itself XML must
      // therefore stand escaped in the file, as save writes it.
      server->documents.append({user, ency, xml.readElementText()});
    } else {
      // Refuses the file rather than skipping the element, which the next save would drop because
      // it writes only what CatalogueData holds.
      xml.raiseError(QStringLiteral("unknown element <%1>").arg(tag));
    }
  }
  if (xml.hasError() || !root) {
    *why = QStringLiteral("The catalogue %1 is not well-formed (line %2): %3")
               .arg(path)
               .arg(xml.lineNumber())
               .arg(root ? xml.errorString() : QStringLiteral("it is empty"));
    return nullptr;
  }
  return data;
}

bool CatalogueData::save(QString* why) const {
  // QSaveFile does not create folders, so the first save on a machine needs this. If it fails, the
  // open below fails and gives the reason.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    *why = file.errorString();
    return false;
  }
  QXmlStreamWriter xml(&file);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement(QStringLiteral("EnterpriseCatalogue"));
  for (const CatalogueServer& s : servers) {
    xml.writeStartElement(QStringLiteral("Server"));
    xml.writeAttribute(QStringLiteral("name"), s.name);
    xml.writeAttribute(QStringLiteral("kind"), QString::number(s.kind));
    // Left out when empty; reading a missing attribute gives the empty text again, so nothing
    // changes on the way round.
    if (!s.auditId.isEmpty()) xml.writeAttribute(QStringLiteral("auditId"), s.auditId);
    for (const auto& [user, audit] : s.logins) {
      xml.writeEmptyElement(QStringLiteral("Login"));
      xml.writeAttribute(QStringLiteral("catalogUser"), user);
      xml.writeAttribute(QStringLiteral("auditId"), audit);
    }
    for (const auto& [name, connection] : s.encyclopedias) {
      xml.writeEmptyElement(QStringLiteral("Encyclopedia"));
      xml.writeAttribute(QStringLiteral("name"), name);
      xml.writeAttribute(QStringLiteral("connection"), noPassword(connection));
    }
    for (const CatalogueServer::Document& d : s.documents) {
      xml.writeStartElement(QStringLiteral("UserDocument"));
      xml.writeAttribute(QStringLiteral("user"), d.user);
      xml.writeAttribute(QStringLiteral("encyclopedia"), d.encyclopedia);
      // Escapes markup, so a document such as <a/> comes back from readElementText exactly as it
      // was given.
      xml.writeCharacters(d.text);
      xml.writeEndElement();
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  // The old file is replaced only by commit, which is not reached after a writer error. Until then
  // the output sits in a temporary file, so returning early leaves the catalogue as it was.
  if (xml.hasError() || !file.commit()) {
    *why = file.errorString();
    return false;
  }
  return true;
}

EnterpriseCatalogue::EnterpriseCatalogue(std::shared_ptr<CatalogueData> data, QString catalogUser, QString connection)
    : data_(std::move(data)), catalogUser_(std::move(catalogUser)), connection_(std::move(connection)) {}

QVariant EnterpriseCatalogue::servers() const {
  return qx::com::toVariant(qx::com::makePtr<EnterpriseCatalogueServers>(data_, catalogUser_));
}

QVariant EnterpriseCatalogue::entries() const {
  // The matching servers are looked up each time Entries is read. Without a connection the list is
  // empty.
  return qx::com::toVariant(qx::com::makePtr<EnterpriseCatalogueEntries>(data_, data_->serversOf(connection_), catalogUser_));
}

QString EnterpriseCatalogue::catalogName() const { return QFileInfo(data_->path).completeBaseName(); }

QVariant EnterpriseCatalogue::OpenRepository(const QString& connection, const QString& catalog) {
  if (!same(catalog.trimmed(), catalogName())) raise(QStringLiteral("There is no catalogue named \"%1\".").arg(catalog));
  const QList<qsizetype> found = data_->serversOf(connection);
  if (found.isEmpty())
    raise(QStringLiteral("The catalogue lists no server for the repository \"%1\".").arg(noPassword(catalogueConnection(connection))));
  // When several servers match, the repository belongs to the first. The reference stays valid
  // because nothing below adds a server.
  CatalogueServer& server = data_->servers[found.first()];
  // A connection already listed is answered without a write, under its listed name, which may
  // differ from the one the connection would give.
  for (const auto& [name, listed] : server.encyclopedias)
    if (sameConnection(listed, connection))
      return qx::com::toVariant(qx::com::makePtr<EnterpriseCatalogueRepository>(data_, found.first(), name));
  const QString name = repositoryName(connection);
  // Names must be unique within a server because user documents are found by encyclopedia name
  // alone; two repositories of one name would share them.
  for (const auto& e : server.encyclopedias)
    if (same(e.first, name))
      raise(QStringLiteral("The server \"%1\" already lists another repository named \"%2\".").arg(server.name, name));
  server.encyclopedias.append({name, noPassword(catalogueConnection(connection)).trimmed()});
  try {
    saveOrRaise(*data_);
  } catch (...) {
    server.encyclopedias.removeLast();  // the object answers as the file stands
    throw;
  }
  return qx::com::toVariant(qx::com::makePtr<EnterpriseCatalogueRepository>(data_, found.first(), name));
}

EnterpriseCatalogueEntries::EnterpriseCatalogueEntries(std::shared_ptr<CatalogueData> data, QList<qsizetype> servers,
                                                       QString catalogUser)
    : data_(std::move(data)), servers_(std::move(servers)), catalogUser_(std::move(catalogUser)) {}

qint32 EnterpriseCatalogueEntries::count() const { return qint32(servers_.size()); }

QVariant EnterpriseCatalogueEntries::Item(qint32 index, const QVariant& what) const {
  Q_UNUSED(what);
  // Indexes run from 1, and servers_ maps them to positions in the catalogue: if it holds 0 and 3,
  // Item(2) answers for the server at position 3, while Item(0) and Item(3) raise.
  if (index < 1 || index > servers_.size()) qx::com::raiseError(qx::com::SubscriptOutOfRange, {}, kSource);
  return qx::com::toVariant(qx::com::makePtr<EnterpriseCatalogueEntry>(data_, servers_[index - 1], catalogUser_));
}

EnterpriseCatalogueRepository::EnterpriseCatalogueRepository(std::shared_ptr<CatalogueData> data, qsizetype server,
                                                             QString name)
    : data_(std::move(data)), server_(server), name_(std::move(name)) {}

void EnterpriseCatalogueRepository::DeleteZWReaderViews() {
  QList<CatalogueServer::Document>& documents = data_->servers[server_].documents;
  // A copy to restore from if the write fails, so that memory and file still agree after the
  // error.
  const QList<CatalogueServer::Document> before = documents;
  documents.removeIf([this](const CatalogueServer::Document& d) { return same(d.encyclopedia, name_); });
  // Nothing was dropped, so the file is not rewritten.
  if (documents.size() == before.size()) return;
  try {
    saveOrRaise(*data_);
  } catch (...) {
    documents = before;
    throw;
  }
}

EnterpriseCatalogueServers::EnterpriseCatalogueServers(std::shared_ptr<CatalogueData> data, QString catalogUser)
    : data_(std::move(data)), catalogUser_(std::move(catalogUser)) {}

qint32 EnterpriseCatalogueServers::count() const { return qint32(data_->servers.size()); }

QVariant EnterpriseCatalogueServers::FindServer(const QString& name, qint32 kind) const {
  // Names were trimmed on reading, so trimming the argument is enough. The first match wins, and
  // no match gives Nothing rather than an error.
  for (qsizetype i = 0; i < data_->servers.size(); ++i)
    if (same(data_->servers[i].name, name.trimmed()) && data_->servers[i].kind == kind)
      return qx::com::toVariant(qx::com::makePtr<EnterpriseCatalogueEntry>(data_, i, catalogUser_));
  return qx::com::nothing();
}

EnterpriseCatalogueEntry::EnterpriseCatalogueEntry(std::shared_ptr<CatalogueData> data, qsizetype index,
                                                   QString catalogUser)
    : data_(std::move(data)), index_(index), catalogUser_(std::move(catalogUser)) {}

QString EnterpriseCatalogueEntry::name() const { return data_->servers[index_].name; }

QString EnterpriseCatalogueEntry::auditId() const {
  const CatalogueServer& s = data_->servers[index_];
  // With a login "admin" of audit id ADMIN on a server of SAMPLE, the user Admin gets ADMIN and
  // others get SAMPLE. A login whose audit id is empty still counts and gives the empty text.
  for (const auto& [user, audit] : s.logins)
    if (same(user, catalogUser_)) return audit;
  return s.auditId;
}

QVariant EnterpriseCatalogueEntry::encyclopedias() const {
  QVariantList names;
  for (const auto& e : data_->servers[index_].encyclopedias) names << e.first;
  return names;
}

QString EnterpriseCatalogueEntry::userOf(const QVariant& user) const {
  // A missing, null or blank user falls back to the catalogue user, for reading and writing alike,
  // so both find the same document.
  const QString given = user.isValid() && !user.isNull() ? user.toString().trimmed() : QString();
  return given.isEmpty() ? catalogUser_ : given;
}

QString EnterpriseCatalogueEntry::GetUserEncyXML(const QVariant& user, const QVariant& ency) const {
  // The encyclopedia has no such fallback: a missing one becomes the empty name and matches only a
  // document kept under that name.
  const QString who = userOf(user), which = ency.toString().trimmed();
  for (const CatalogueServer::Document& d : data_->servers[index_].documents)
    if (same(d.user, who) && same(d.encyclopedia, which)) return d.text;
  return {};
}

void EnterpriseCatalogueEntry::SetUserEncyXML(const QVariant& user, const QVariant& ency, const QString& xml) {
  const QString who = userOf(user), which = ency.toString().trimmed();
  CatalogueServer& s = data_->servers[index_];
  bool found = false;
  // Goes on after a match, so duplicates in the file all take the new text and GetUserEncyXML,
  // which stops at the first, cannot return an old one.
  for (CatalogueServer::Document& d : s.documents)
    if (same(d.user, who) && same(d.encyclopedia, which)) {
      d.text = xml;
      found = true;
    }
  // A new document keeps the user and encyclopedia as spelled here; later calls find it in any
  // letter case. An empty text is stored too, and reads the same as no document.
  if (!found) s.documents.append({who, which, xml});
  saveOrRaise(*data_);
}

}  // namespace qx::engine
