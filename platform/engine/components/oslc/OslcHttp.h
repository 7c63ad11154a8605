#pragma once
// The consumer's HTTP road to OSLC providers. Every answer is outside input, so:
// - only http and https URLs are fetched (redirects no less safe than the request);
// - TLS errors are never ignored;
// - each request has a time-out and a size limit, and waits with the event loop running (timers
//   keep ticking and windows repaint; user input waits);
// - on 401 the user is asked for a name and password (OslcDialogs), which are kept in memory
//   for the session only (clearSession drops them), never written anywhere;
// - Basic authentication is refused over plain http except to the loopback address;
// - a chosen global configuration goes as the Configuration-Context header on every request.
// A failure gives ok false and a reason for the user; it never raises.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QAuthenticator;
class QObject;

namespace qx::oslc {

struct HttpLimits {
  int timeoutMs = 30000;
  // What one answer may hold: a provider's lists beyond it would cost far more memory to read
  // than they are worth to the user.
  qint64 maxBytes = 8 * 1024 * 1024;
};

struct HttpAnswer {
  bool ok = false;
  int status = 0;
  QByteArray body;
  QUrl url;        // where the answer came from (after redirects)
  QString reason;  // why it failed
};

// True when the URL may be fetched at all (http or https with a host).
bool isFetchableUrl(const QUrl& url);
// True when Basic credentials may be sent to the URL: https, or plain http to loopback.
bool mayUseBasic(const QUrl& url);

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();

  void setLimits(const HttpLimits& limits) { m_limits = limits; }
  const HttpLimits& limits() const { return m_limits; }

  // GET with the OSLC headers (OSLC-Core-Version 2.0, Accept as given); ok only for a 2xx
  // answer within the limits. Waits with the event loop running; asks for credentials on 401.
  HttpAnswer get(const QUrl& url, const QByteArray& accept = "application/rdf+xml");
  // The same without waiting: done runs later with the answer, unless context is gone first.
  // Never asks the user: only credentials already known this session are sent.
  void getLater(const QUrl& url, const QByteArray& accept, QObject* context, std::function<void(const HttpAnswer&)> done);

  // The Configuration-Context header of every later request ("" for none).
  void setConfigurationContext(const QString& uri) { m_configurationContext = uri; }
  QString configurationContext() const { return m_configurationContext; }

  // Forgets every credential of the session; requests under way end unanswered.
  void clearSession();

 private:
  struct Credential {
    QString user;
    QString password;
  };
  class Fetch;
  QNetworkAccessManager& manager();
  Fetch* start(const QUrl& url, const QByteArray& accept, bool mayAsk);
  void authenticate(Fetch& fetch, QAuthenticator* authenticator);

  HttpLimits m_limits;
  QHash<QNetworkReply*, Fetch*> m_fetches;
  std::unique_ptr<QNetworkAccessManager> m_manager;
  QHash<QString, Credential> m_credentials;  // by origin and realm
  QString m_configurationContext;
};

}  // namespace qx::oslc
