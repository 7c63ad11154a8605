/*
 * Serves OSLC documents on the loopback interface from maps held in memory, and plays servers that
 * stall, redirect without end or send an endless-looking answer. In the provider, a routed request
 * passes through one method that records it, checks credentials, applies the scripted failure and
 * only then picks a document builder by name. Resources and configurations are keyed by their full
 * URL, port included, so start() has to come before anything is added. The two socket-level
 * servers listen from construction on and work below HTTP: one never writes, the other writes its
 * response text by hand.
 */
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace qx::oslc {
namespace {

// Shared opening of the RDF/XML documents. It leaves rdf:RDF open, so a builder that starts with
// it must end with kRdfTail to stay well-formed.
const QByteArray kRdfHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
    " xmlns:rdfs=\"http://www.w3.org/2000/01/rdf-schema#\""
    " xmlns:dcterms=\"http://purl.org/dc/terms/\""
    " xmlns:oslc=\"http://open-services.net/ns/core#\">\n";
const QByteArray kRdfTail = "</rdf:RDF>\n";

// Escapes the angle brackets, the ampersand and the double quote, which covers element text as
// well as the double-quoted attributes used below.
QByteArray escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

// RM has no test of its own: a domain other than AM, CM or GC gets the requirements namespace.
QString domainUri(const QString& domain) {
  if (domain == u"AM") return QStringLiteral("http://open-services.net/ns/am#");
  if (domain == u"CM") return QStringLiteral("http://open-services.net/ns/cm#");
  if (domain == u"GC") return QStringLiteral("http://open-services.net/ns/config#");
  return QStringLiteral("http://open-services.net/ns/rm#");
}

}  // namespace

OslcTestProvider::OslcTestProvider() : m_server(std::make_unique<QHttpServer>()) {
  // The placeholder takes a single path segment, so every document name has to be flat, such as
  // "query-am", with no slash in it.
  m_server->route("/oslc/<arg>", [this](const QString& name, const QHttpServerRequest& request) {
    return answer(name, request);
  });
}

OslcTestProvider::~OslcTestProvider() = default;

bool OslcTestProvider::start(quint16 port) {
  // Port 0 lets the system choose a free port. listen() gives back the port really bound, or 0 on
  // failure, and url() builds on that value.
  m_port = m_server->listen(QHostAddress::LocalHost, port);
  return m_port != 0;
}

QUrl OslcTestProvider::url(const QString& path) const {
  // The path is filled in last, so percent sequences inside it are not mistaken for placeholders.
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QString OslcTestProvider::addResource(const QString& domain, const QString& title, const QString& configuration) {
  // One counter numbers resources of all domains and configurations alike. After three AM items
  // the first CM item becomes resource-cm-4 with the identifier CM-4, and a configuration added
  // next gets number 5.
  const int n = ++m_next;
  const QString u = url(QStringLiteral("/oslc/resource-%1-%2").arg(domain.toLower()).arg(n)).toString();
  m_resources.insert(u, Resource{domain, title, {}, QStringLiteral("%1-%2").arg(domain).arg(n), configuration});
  return u;
}

QString OslcTestProvider::addConfiguration(const QString& title) {
  const QString u = url(QStringLiteral("/oslc/configuration-%1").arg(++m_next)).toString();
  m_configurations.insert(u, title);
  return u;
}

QStringList OslcTestProvider::domains() const {
  QStringList out = {QStringLiteral("AM"), QStringLiteral("CM"), QStringLiteral("RM")};
  // GC appears only once a configuration exists. As answer() walks this list too, provider-gc and
  // query-gc give 404 until then.
  if (!m_configurations.isEmpty()) out.append(QStringLiteral("GC"));
  return out;
}

void OslcTestProvider::addReference(const QString& resourceUrl, const QString& uri) {
  // A URL that addResource() did not return is ignored without a report.
  auto it = m_resources.find(resourceUrl);
  if (it != m_resources.end()) it->references.append(uri);
}

void OslcTestProvider::setCredentials(const QString& user, const QString& password) {
  // Keeps the complete header value, so answer() needs only a byte comparison: user "a" with
  // password "b" gives "Basic YTpi". An empty user switches the check off.
  m_authorization = user.isEmpty() ? QByteArray() : "Basic " + (user + u':' + password).toUtf8().toBase64();
}

// The order of the steps matters: the journal comes first, so refused and failed requests are
// recorded too; credentials come before the scripted failure; documents are looked up last.
QHttpServerResponse OslcTestProvider::answer(const QString& name, const QHttpServerRequest& request) {
  Request r;
  r.path = request.url().path();
  r.query = request.query().toString(QUrl::FullyDecoded);
  r.oslcVersion = request.value("OSLC-Core-Version");
  r.accept = request.value("Accept");
  const QByteArray authorization = request.value("Authorization");
  // Says only that the header was sent. It is true for wrong credentials as well.
  r.authorized = !authorization.isEmpty();
  r.configurationContext = request.value("Configuration-Context");
  m_journal.append(r);

  const QByteArray rdf = "application/rdf+xml";
  if (!m_authorization.isEmpty() && authorization != m_authorization) {
    QHttpServerResponse denied(QByteArray("text/plain"), QByteArray("login needed"),
                               QHttpServerResponse::StatusCode::Unauthorized);
    denied.setHeader("WWW-Authenticate", "Basic realm=\"qx-oslc\"");
    return denied;
  }
  // A scripted failure replaces the answer for every name under the route, the icon and compact
  // representations included, until setFailure() sets None again.
  switch (m_failure) {
    case Failure::None: break;
    case Failure::Unauthorized: {
      QHttpServerResponse denied(QByteArray("text/plain"), QByteArray("login needed"),
                                 QHttpServerResponse::StatusCode::Unauthorized);
      denied.setHeader("WWW-Authenticate", "Basic realm=\"qx-oslc\"");
      return denied;
    }
    case Failure::ServerError:
      return QHttpServerResponse(QByteArray("text/plain"), QByteArray("broken"),
                                 QHttpServerResponse::StatusCode::InternalServerError);
    // Neither the catalog element nor rdf:RDF is closed, so a parser meets the end of the input
    // inside two open elements.
    case Failure::Malformed:
      return QHttpServerResponse(rdf, kRdfHead + "<oslc:ServiceProviderCatalog rdf:about=\"x\">");
    // Builds nested entities in which each level names the one before ten times: e1 stands for 10
    // copies of a, e2 for 100 and e9 for 10^9. The document itself stays small; only a parser that
    // expands the title's single reference pays for it.
    case Failure::EntityExpansion: {
      QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE rdf:RDF [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n";
      QByteArray previous = "a";
      for (int level = 1; level <= 9; ++level) {
        const QByteArray entity = "e" + QByteArray::number(level);
        QByteArray text;
        for (int i = 0; i < 10; ++i) text += "&" + previous + ";";
        doc += "<!ENTITY " + entity + " \"" + text + "\">\n";
        previous = entity;
      }
      // The XML declaration was already written in front of the DOCTYPE and may occur only once,
      // so the shared head is used from its rdf:RDF element on.
      doc += "]>\n" + kRdfHead.mid(kRdfHead.indexOf("<rdf:RDF")) +
             "<oslc:ServiceProviderCatalog rdf:about=\"x\"><dcterms:title>&" + previous +
             ";</dcterms:title></oslc:ServiceProviderCatalog>" + kRdfTail;
      return QHttpServerResponse(rdf, doc);
    }
    // Well-formed RDF/XML in which only the size is unusual. m_oversize counts the padding alone,
    // so the body is slightly longer than that.
    case Failure::Oversize: {
      QByteArray doc = kRdfHead + "<rdf:Description rdf:about=\"x\"><dcterms:description>";
      doc += QByteArray(m_oversize, 'x');
      doc += "</dcterms:description></rdf:Description>" + kRdfTail;
      return QHttpServerResponse(rdf, doc);
    }
  }

  if (name == u"catalog") return QHttpServerResponse(rdf, catalog());
  // With no icon set, the name falls through the remaining tests and ends as 404.
  if (name == u"icon" && !m_icon.isEmpty()) return QHttpServerResponse(QByteArray("image/png"), m_icon);
  for (const QString& domain : domains()) {
    // Document names carry the domain in lower case, as catalog() and provider() write them in
    // their links.
    if (name == QStringLiteral("provider-") + domain.toLower()) return QHttpServerResponse(rdf, provider(domain));
    if (name == QStringLiteral("query-") + domain.toLower())
      return QHttpServerResponse(rdf, query(domain, request.query().queryItemValue(QStringLiteral("oslc.where"), QUrl::FullyDecoded),
                                            request.query().queryItemValue(QStringLiteral("oslc.searchTerms"), QUrl::FullyDecoded),
                                            QString::fromUtf8(r.configurationContext)));
  }
  // Rebuilds the map key from the path alone, so a query string or another spelling of the host in
  // the request does not hide a resource.
  const QString full = url(r.path).toString();
  // Has to come before the plain resource answer, which takes any Accept header. While held, the
  // handler stays here and runs the event loop in short turns, so release() can be called from a
  // timer or another event, and other requests get their answers meanwhile.
  if (m_resources.contains(full) && r.accept.contains("application/x-oslc-compact+xml")) {
    while (m_hold) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return QHttpServerResponse(QByteArray("application/x-oslc-compact+xml"), compact(full));
  }
  if (m_resources.contains(full)) return QHttpServerResponse(rdf, resource(full));
  return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
}

// Lists exactly the domains that answer() will serve, since both ask domains().
QByteArray OslcTestProvider::catalog() const {
  QByteArray doc = kRdfHead + "<oslc:ServiceProviderCatalog rdf:about=\"" + catalogUrl().toEncoded() +
                   "\">\n<dcterms:title>Loopback lifecycle tools</dcterms:title>\n";
  for (const QString& domain : domains())
    doc += "<oslc:serviceProvider rdf:resource=\"" + url(QStringLiteral("/oslc/provider-") + domain.toLower()).toEncoded() +
           "\"/>\n";
  return doc + "</oslc:ServiceProviderCatalog>\n" + kRdfTail;
}

// Unlike the catalog, this uses addresses relative to the host, which a client must resolve
// against the document's own URL. The query capability is a typed node and the creation factory an
// rdf:parseType="Resource" one, so a reader meets both RDF/XML forms.
QByteArray OslcTestProvider::provider(const QString& domain) const {
  const QByteArray d = domain.toLower().toUtf8();
  return kRdfHead + "<oslc:ServiceProvider rdf:about=\"/oslc/provider-" + d + "\">\n<dcterms:title>" +
         domain.toUtf8() + " tool</dcterms:title>\n<oslc:service><oslc:Service>\n<oslc:domain rdf:resource=\"" +
         domainUri(domain).toUtf8() +
         "\"/>\n<oslc:queryCapability><oslc:QueryCapability>\n<dcterms:title>" + domain.toUtf8() +
         " query</dcterms:title>\n<oslc:queryBase rdf:resource=\"/oslc/query-" + d +
         "\"/>\n</oslc:QueryCapability></oslc:queryCapability>\n"
         "<oslc:creationFactory rdf:parseType=\"Resource\">\n<dcterms:title>" +
         domain.toUtf8() + " creation</dcterms:title>\n<oslc:creation rdf:resource=\"/oslc/create-" + d +
         "\"/>\n</oslc:creationFactory>\n</oslc:Service></oslc:service>\n</oslc:ServiceProvider>\n" + kRdfTail;
}

// The filters add up: a resource is listed only if it passes domain, search terms, reference and
// context. An empty filter lets everything through.
QByteArray OslcTestProvider::query(const QString& domain, const QString& where, const QString& terms,
                                   const QString& context) const {
  // oslc.where: only dcterms:references=<uri> is understood.
  QString reference;
  if (!where.isEmpty()) {
    const QString prefix = QStringLiteral("dcterms:references=<");
    // Any other condition yields an empty graph, without even the container description, rather
    // than an unfiltered list.
    if (!where.startsWith(prefix) || !where.endsWith(u'>')) return kRdfHead + kRdfTail;
    // Cuts out what stands between the brackets. The prefix has 20 characters, so for the URI
    // urn:a the condition is 26 long and 26 - 20 - 1 = 5 characters are taken.
    reference = where.mid(prefix.size(), where.size() - prefix.size() - 1);
  }
  const QByteArray base = url(QStringLiteral("/oslc/query-") + domain.toLower()).toEncoded();
  QByteArray doc = kRdfHead + "<rdf:Description rdf:about=\"" + base + "\">\n";
  if (domain == u"GC") {
    // Search terms, reference and context do not narrow the configurations; they act on the
    // resource loop below.
    for (auto it = m_configurations.constBegin(); it != m_configurations.constEnd(); ++it)
      doc += "<rdfs:member><rdf:Description rdf:about=\"" + escaped(it.key()) + "\"><dcterms:title>" +
             escaped(it.value()) + "</dcterms:title></rdf:Description></rdfs:member>\n";
  }
  // The map is sorted by URL as text, so number 11 of a domain is listed before number 2.
  for (auto it = m_resources.constBegin(); it != m_resources.constEnd(); ++it) {
    if (it->domain != domain) continue;
    // The terms are matched as one piece of text, not word by word.
    if (!terms.isEmpty() && !it->title.contains(terms, Qt::CaseInsensitive)) continue;
    if (!reference.isEmpty() && !it->references.contains(reference)) continue;
    // Without a context every configuration answers; in one, only its own resources and shared ones.
    if (!context.isEmpty() && !it->configuration.isEmpty() && it->configuration != context) continue;
    doc += "<rdfs:member><rdf:Description rdf:about=\"" + escaped(it.key()) + "\"><dcterms:title>" +
           escaped(it->title) + "</dcterms:title><dcterms:identifier>" + escaped(it->identifier) +
           "</dcterms:identifier></rdf:Description></rdfs:member>\n";
  }
  return doc + "</rdf:Description>\n<oslc:ResponseInfo rdf:about=\"" + base + "\"/>\n" + kRdfTail;
}

QByteArray OslcTestProvider::resource(const QString& u) const {
  // On a const map this operator returns a copy, which the reference keeps alive to the end of the
  // method. An unknown URL would give an empty resource, so answer() checks contains() first.
  const Resource& r = m_resources[u];
  QByteArray doc = kRdfHead + "<rdf:Description rdf:about=\"" + escaped(u) + "\">\n<dcterms:title>" +
                   escaped(r.title) + "</dcterms:title>\n<dcterms:identifier>" + escaped(r.identifier) +
                   "</dcterms:identifier>\n";
  for (const QString& ref : r.references) doc += "<dcterms:references rdf:resource=\"" + escaped(ref) + "\"/>\n";
  return doc + "</rdf:Description>\n" + kRdfTail;
}

QByteArray OslcTestProvider::compact(const QString& u) const {
  const Resource& r = m_resources[u];
  QByteArray doc = kRdfHead + "<oslc:Compact rdf:about=\"" + escaped(u) + "\">\n<dcterms:title>" + escaped(r.title) +
                   "</dcterms:title>\n<oslc:shortTitle>" + escaped(r.identifier) + "</oslc:shortTitle>\n";
  // An address from setIconUrl() wins over image data from setIcon(). With neither, the icon
  // element is left out.
  const QString icon = !m_iconUrl.isEmpty() ? m_iconUrl : m_icon.isEmpty() ? QString() : url(QStringLiteral("/oslc/icon")).toString();
  if (!icon.isEmpty()) doc += "<oslc:icon rdf:resource=\"" + escaped(icon) + "\"/>\n";
  return doc + "</oslc:Compact>\n" + kRdfTail;
}

SilentServer::SilentServer() : m_server(std::make_unique<QTcpServer>()) {
  m_server->listen(QHostAddress::LocalHost, 0);
  // Connections are taken and kept open, and never answered.
  QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
    while (QTcpSocket* s = m_server->nextPendingConnection()) s->setParent(m_server.get());
  });
}

SilentServer::~SilentServer() = default;

QUrl SilentServer::url() const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1/oslc/catalog").arg(m_server->serverPort()));
}

ScriptedServer::ScriptedServer(Mode mode) : m_mode(mode), m_server(std::make_unique<QTcpServer>()) {
  m_server->listen(QHostAddress::LocalHost, 0);
  QObject::connect(m_server.get(), &QTcpServer::newConnection, m_server.get(), [this] {
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
      s->setParent(m_server.get());
      QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      // Each request is answered once its head is complete (a connection may carry several).
      auto head = std::make_shared<QByteArray>();
      // The buffer is shared with the lambda and lives as long as the connection. A head split
      // over several reads waits here, while two heads in one read are served one after the other.
      // Bytes after the blank line count as the next head, so requests must have no body.
      QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, head] {
        *head += s->readAll();
        qsizetype end;
        while ((end = head->indexOf("\r\n\r\n")) >= 0) {
          head->remove(0, end + 4);
          serve(s);
        }
      });
    }
  });
}

ScriptedServer::~ScriptedServer() = default;

QUrl ScriptedServer::url(const QString& path) const {
  return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path));
}

void ScriptedServer::serve(QTcpSocket* socket) {
  ++m_requests;
  switch (m_mode) {
    case Mode::RedirectLoop:
      // The target alternates: the first request is sent to again-1, the second to again-0, the
      // third to again-1. A client following along never gets redirected to the address it has
      // just asked for.
      socket->write("HTTP/1.1 302 Found\r\nLocation: " + url(QStringLiteral("/oslc/again-%1").arg(m_requests % 2)).toEncoded() +
                    "\r\nContent-Length: 0\r\n\r\n");
      return;
    case Mode::Slow: {
      QPointer<QTcpSocket> guard(socket);
      // With the socket as context, the timer is dropped when the socket is deleted. The delay is
      // read now, but the body only when the timer fires, so setBody() still works in between.
      QTimer::singleShot(m_delayMs, socket, [this, guard] {
        if (!guard) return;
        guard->write("HTTP/1.1 200 OK\r\nContent-Type: application/rdf+xml\r\nContent-Length: " +
                     QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
      });
      return;
    }
    case Mode::Stream:
      // No length and no chunks: the answer ends when the connection closes.
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/rdf+xml\r\nConnection: close\r\n\r\n" + kRdfHead +
                    "<rdf:Description rdf:about=\"x\"><dcterms:description>");
      // Each write that drains to the network calls feed() again, so the client's reading speed
      // drives the stream. The direct call below starts it.
      QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { feed(socket); });
      feed(socket);
      return;
  }
}

void ScriptedServer::feed(QTcpSocket* socket) {
  // A little ahead of the client at a time, so that the stream costs the server no memory.
  static const QByteArray chunk(64 * 1024, 'x');
  // Tops the socket's buffer up to about 4 * 64 KiB = 256 KiB. Whole chunks are sent, so a limit
  // of 100000 bytes gives two chunks, 131072 bytes. m_streamed grows as padding is queued.
  while (socket->bytesToWrite() < 4 * chunk.size() && m_streamed < m_streamBytes) {
    socket->write(chunk);
    m_streamed += chunk.size();
  }
  // The tail waits until the buffer is empty. Writing it triggers feed() once more, and the state
  // test then prevents a second tail, because disconnectFromHost() has already left the connected
  // state.
  if (m_streamed >= m_streamBytes && socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState) {
    socket->write("</dcterms:description></rdf:Description>" + kRdfTail);
    socket->disconnectFromHost();
  }
}

// Lets the system pick a free port and gives it up at once. Nothing reserves it afterwards, so the
// URL is meant for prompt use.
QUrl closedLoopbackUrl() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QUrl(QStringLiteral("http://127.0.0.1:%1/oslc/catalog").arg(port));
}

}  // namespace qx::oslc
