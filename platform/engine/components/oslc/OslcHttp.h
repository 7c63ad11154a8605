#pragma once
// The consumer's HTTP road to OSLC providers. Every answer is outside input, so:
// - only http and https URLs are fetched (redirects no less safe than the request);
// - TLS errors are never ignored;
// - each request has a time-out and a size limit; the requests of one piece of work (an
//   Operation: a discovery, a query over the providers) share an overall deadline;
// - a request waits with the event loop running, user input included: windows answer, a waiting
//   indication with a Cancel button appears (OslcDialogs), Cancel ends the work at once, and
//   closing a main window cancels the work and closes the window as soon as it has ended. A
//   request asked for from an event while another waits is refused, not nested;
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
  // Every request of one operation together.
  int overallMs = 60000;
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

// The reason of every request of an operation the user cancelled: it needs no message.
const QString& cancelledReason();
// True when the URL may be fetched at all (http or https with a host).
bool isFetchableUrl(const QUrl& url);
// True when Basic credentials may be sent to the URL: https, or plain http to loopback.
bool mayUseBasic(const QUrl& url);

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();

  // One piece of network work the user waits for: its requests share the overall deadline, one
  // waiting indication and one Cancel. An operation begun inside another belongs to it; a
  // request outside any is an operation of its own.
  class Operation {
   public:
    explicit Operation(HttpClient& client);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

   private:
    HttpClient& m_client;
  };
  // Cancels the operation under way (as the Cancel button does).
  void cancel();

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
  struct Work;
  void beginWork();
  void endWork();
  HttpAnswer wait(const QUrl& url, const QByteArray& accept);
  QNetworkAccessManager& manager();
  Fetch* start(const QUrl& url, const QByteArray& accept, bool mayAsk);
  void authenticate(Fetch& fetch, QAuthenticator* authenticator);

  HttpLimits m_limits;
  QHash<QNetworkReply*, Fetch*> m_fetches;
  std::unique_ptr<QNetworkAccessManager> m_manager;
  QHash<QString, Credential> m_credentials;  // by origin and realm
  QString m_configurationContext;
  std::unique_ptr<Work> m_work;  // the operation under way
  int m_depth = 0;               // operations begun and not ended
  bool m_cancelled = false;
};

}  // namespace qx::oslc
