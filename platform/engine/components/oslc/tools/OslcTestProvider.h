#pragma once
// A small OSLC provider on 127.0.0.1 (a free port): a service provider catalog with AM, CM
// and RM service providers, each with a query capability (oslc.where on dcterms:references,
// oslc.searchTerms on the title) and a creation factory, RDF/XML resources with identifiers and
// compact representations, a global-configuration provider once a configuration is added
// (resources of a configuration answer only in its context, given by the Configuration-Context
// header), a journal of the requests it got, optional Basic authentication and scripted
// failures. For the consumer's tests and for people who want to try the consumer against
// something real.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QTcpServer;
class QTcpSocket;

namespace qx::oslc {

class OslcTestProvider {
 public:
  enum class Failure { None, Unauthorized, ServerError, Malformed, EntityExpansion, Oversize };

  struct Request {
    QString path;
    QString query;  // decoded
    QByteArray oslcVersion;
    QByteArray accept;
    bool authorized = false;  // carried an Authorization header
    QByteArray configurationContext;
  };

  OslcTestProvider();
  ~OslcTestProvider();

  // Listens on 127.0.0.1; false when no port could be had.
  bool start(quint16 port = 0);
  quint16 port() const { return m_port; }
  QUrl url(const QString& path) const;
  QUrl catalogUrl() const { return url(QStringLiteral("/oslc/catalog")); }

  // Resources of a domain ("AM", "CM", "RM"), of one configuration or of all; returns the new
  // resource's URL. Its identifier is the domain and a number ("CM-4").
  QString addResource(const QString& domain, const QString& title, const QString& configuration = {});
  // A configuration of the global-configuration provider; returns its URL.
  QString addConfiguration(const QString& title);
  // The icon of the compact representations: served at /oslc/icon, or named at another address.
  void setIcon(const QByteArray& png) { m_icon = png; }
  void setIconUrl(const QString& url) { m_iconUrl = url; }
  // While held, compact representations are answered only after release() (the provider keeps
  // serving the event loop meanwhile).
  void holdCompact(bool hold) { m_hold = hold; }
  void release() { m_hold = false; }
  // The resource names the given URI through dcterms:references (a back-reference).
  void addReference(const QString& resourceUrl, const QString& uri);

  void setFailure(Failure failure) { m_failure = failure; }
  // With a user set, every request needs Basic authentication with these credentials.
  void setCredentials(const QString& user, const QString& password);
  // The size of the padding of an oversize answer.
  void setOversize(qint64 bytes) { m_oversize = bytes; }

  QList<Request> journal() const { return m_journal; }
  void clearJournal() { m_journal.clear(); }

 private:
  struct Resource {
    QString domain;
    QString title;
    QStringList references;
    QString identifier;
    QString configuration;
  };
  QHttpServerResponse answer(const QString& name, const QHttpServerRequest& request);
  QByteArray catalog() const;
  QByteArray provider(const QString& domain) const;
  QByteArray query(const QString& domain, const QString& where, const QString& terms, const QString& context) const;
  QByteArray resource(const QString& url) const;
  QByteArray compact(const QString& url) const;
  QStringList domains() const;

  std::unique_ptr<QHttpServer> m_server;
  quint16 m_port = 0;
  QMap<QString, Resource> m_resources;  // by URL
  int m_next = 0;
  Failure m_failure = Failure::None;
  QByteArray m_authorization;
  qint64 m_oversize = 4 * 1024 * 1024;
  QList<Request> m_journal;
  QMap<QString, QString> m_configurations;  // URL -> title
  QByteArray m_icon;
  QString m_iconUrl;
  bool m_hold = false;
};

// A port on 127.0.0.1 that accepts connections and never answers.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  QUrl url() const;

 private:
  std::unique_ptr<QTcpServer> m_server;
};

// A port on 127.0.0.1 that answers every request in one scripted way, for the consumer's
// limits: an RDF/XML answer without a length that goes on until it has sent the given number of
// bytes (or the client goes), an answer only after a delay, or a redirect to itself.
class ScriptedServer {
 public:
  enum class Mode { Stream, Slow, RedirectLoop };
  explicit ScriptedServer(Mode mode);
  ~ScriptedServer();
  void setStreamBytes(qint64 bytes) { m_streamBytes = bytes; }
  void setDelayMs(int ms) { m_delayMs = ms; }
  // What a slow answer finally holds (200, RDF/XML).
  void setBody(const QByteArray& body) { m_body = body; }
  QUrl url(const QString& path = QStringLiteral("/oslc/catalog")) const;
  int requests() const { return m_requests; }
  // The bytes of the stream the client took before it went or the stream ended.
  qint64 streamed() const { return m_streamed; }

 private:
  void serve(QTcpSocket* socket);
  void feed(QTcpSocket* socket);

  Mode m_mode;
  std::unique_ptr<QTcpServer> m_server;
  qint64 m_streamBytes = 64 * 1024 * 1024;
  int m_delayMs = 60000;
  QByteArray m_body;
  int m_requests = 0;
  qint64 m_streamed = 0;
};

// The URL of a port on 127.0.0.1 where nothing listens.
QUrl closedLoopbackUrl();

}  // namespace qx::oslc
