/*
 * Fetches OSLC resources over HTTP, either waiting in a nested event loop (get) or in the
 * background (getLater). Both paths go through start(), which ties a Fetch to the network reply;
 * the Fetch gathers the body, enforces size and time, and hands one HttpAnswer to its done
 * callback. Waiting requests run inside a Work object, created by the outermost Operation and
 * dropped with it, which holds the shared deadline, the waiting indication and the abort hook used
 * by cancel(). Credentials are kept in memory by origin and realm and are supplied when the
 * network manager asks for them.
 */
#include "platform/engine/components/oslc/OslcHttp.h"

#include "platform/engine/components/oslc/OslcDialogs.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QLocale>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <limits>

namespace qx::oslc {
namespace {

// What the reply may hold before the consumer takes it out (and the most taken at once).
constexpr qint64 kReadChunk = 256 * 1024;

// Redirects followed at most per request.
constexpr int kMaxRedirects = 10;

// A time as a user says it: "30 seconds", "1.5 seconds", "1 second".
QString duration(int ms) {
  if (ms == 1000) return QStringLiteral("1 second");
  // Three significant digits at most: 30000 ms gives "30", 1500 ms gives "1.5" and 1234 ms gives
  // "1.23", in the user's number format.
  return QStringLiteral("%1 seconds").arg(QLocale().toString(ms / 1000.0, 'g', 3));
}

// A size as a user says it: "8 MB", "256 KB".
QString dataSize(qint64 bytes) {
  const QLocale locale;
  // Only whole multiples get the short form: 8388608 bytes is 8 << 20 and reads "8 MB", while 1536
  // bytes is a multiple of neither unit and falls through to the rounded form.
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return QStringLiteral("%1 MB").arg(locale.toString(bytes >> 20));
  if (bytes >= 1024 && bytes % 1024 == 0) return QStringLiteral("%1 KB").arg(locale.toString(bytes >> 10));
  return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString notAnswered(const QUrl& url, const HttpLimits& limits) {
  return QStringLiteral("%1 did not answer within %2.").arg(url.toDisplayString(), duration(limits.timeoutMs));
}

QString overallTimeout(const HttpLimits& limits) {
  return QStringLiteral("The lifecycle-link providers did not finish answering within %1 altogether; the work was stopped.")
      .arg(duration(limits.overallMs));
}

bool isLoopback(const QUrl& url) {
  const QString host = url.host();
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

QString origin(const QUrl& url) {
  return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
      .toString();
}

}  // namespace

const QString& cancelledReason() {
  static const QString reason = QStringLiteral("Cancelled by the user.");
  return reason;
}

bool isFetchableUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool mayUseBasic(const QUrl& url) {
  return url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 || isLoopback(url);
}

// One request under way: its reply, its deadline and what went wrong so far. It belongs to the
// reply (destroyed with it) and hands the answer to done exactly once.
class HttpClient::Fetch : public QObject {
 public:
  Fetch(HttpClient& client, QNetworkReply* reply, const QUrl& url, bool mayAsk)
      : QObject(reply), client(client), reply(reply), url(url), mayAsk(mayAsk) {}
  // Runs when the reply is destroyed, also before it has finished, as when the manager is reset.
  // The failed answer sent here is what ends the loop in wait() in that case. The client's
  // m_fetches must still exist at this point.
  ~Fetch() override {
    client.m_fetches.remove(reply);
    if (!delivered && done) {
      HttpAnswer answer;
      answer.url = url;
      answer.reason = QStringLiteral("The request to %1 was cancelled.").arg(url.toDisplayString());
      done(answer);
    }
  }

  void fail(const QString& reason) {
    // The first reason wins. It must be recorded before abort(), because aborting makes the reply
    // emit finished, and finish() would otherwise report a time-out.
    if (failure.isEmpty()) failure = reason;
    reply->abort();
  }
  void tooLarge() {
    fail(QStringLiteral("The answer of %1 is larger than %2, the most the program reads from a provider.")
             .arg(url.toDisplayString(), dataSize(client.m_limits.maxBytes)));
  }
  // Takes what has arrived out of the reply and counts it: the answer never holds more than the
  // limit, whatever the provider says (or does not say) of its length.
  void take();
  void finish();

  HttpClient& client;
  QNetworkReply* reply;
  QUrl url;
  bool mayAsk;
  bool askedOnce = false;
  int asks = 0;  // a provider that refuses every answer is not asked forever
  bool delivered = false;
  QString failure;
  QByteArray body;
  qint64 received = 0;
  QTimer deadline;
  bool lastOfOverall = false;  // the deadline is the operation's, not the request's
  std::function<void(const HttpAnswer&)> done;
};

void HttpClient::Fetch::take() {
  const qint64 maxBytes = client.m_limits.maxBytes;
  while (failure.isEmpty() && reply->bytesAvailable() > 0) {
    const QByteArray chunk = reply->read(kReadChunk);
    if (chunk.isEmpty()) break;
    received += chunk.size();
    // An answer of exactly maxBytes passes; one byte more drops the body and ends the request.
    // With the default 8 MB that is 32 full chunks of 256 KB and then anything further.
    if (received > maxBytes) {
      body.clear();
      tooLarge();
      return;
    }
    body += chunk;
  }
}

// Turns the state of the reply into the one HttpAnswer. A reason already in failure (cancel,
// deadline, size, refused password) goes before whatever error the reply itself reports.
void HttpClient::Fetch::finish() {
  deadline.stop();
  HttpAnswer answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.url = reply->url();
  if (failure.isEmpty() && reply->error() == QNetworkReply::NoError) {
    // Fetches what is still buffered. This can set failure when the rest exceeds the limit, so the
    // checks below must come after it.
    take();
    answer.body = std::move(body);
  }
  body.clear();
  if (failure.isEmpty()) {
    // The order of the cases matters: specific errors come before the general status test. A
    // cancelled reply without a recorded reason comes from the transfer time-out, since fail()
    // always records one. A status of 500 is reported with its phrase, status 0 with an error
    // means no HTTP answer came, and a 200 whose transfer broke off reaches the last case.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
      failure = notAnswered(url, client.m_limits);
    else if (reply->error() == QNetworkReply::TooManyRedirectsError)
      failure = QStringLiteral("%1 redirects the request too often (more than %2 times), perhaps in a loop; "
                               "the provider's address or its setup needs to be checked.")
                    .arg(url.toDisplayString())
                    .arg(kMaxRedirects);
    else if (reply->error() == QNetworkReply::InsecureRedirectError)
      failure = QStringLiteral("%1 redirects the request to an address that is not encrypted; it is not followed.")
                    .arg(url.toDisplayString());
    else if (answer.status == 401 || reply->error() == QNetworkReply::AuthenticationRequiredError)
      failure = QStringLiteral("%1 refused the request: a valid name and password are needed.").arg(url.toDisplayString());
    else if (answer.status >= 300 || (answer.status == 0 && reply->error() != QNetworkReply::NoError))
      failure = answer.status ? QStringLiteral("%1 answered %2 %3.")
                                    .arg(url.toDisplayString())
                                    .arg(answer.status)
                                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                              : QStringLiteral("%1 cannot be reached: %2").arg(url.toDisplayString(), reply->errorString());
    else if (reply->error() != QNetworkReply::NoError)
      failure = QStringLiteral("%1: %2").arg(url.toDisplayString(), reply->errorString());
  }
  if (!failure.isEmpty()) {
    answer.body.clear();
    answer.reason = failure;
  } else {
    answer.ok = true;
  }
  // Set before done is called, so that the destructor does not deliver a second answer.
  delivered = true;
  // Deferred, because this code runs inside a signal of the reply and this object is the reply's
  // child.
  reply->deleteLater();
  if (done) done(answer);
}

// The operation under way: its deadline, its waiting indication, the fetch to abort on Cancel and
// the main windows whose closing waits for its end.
struct HttpClient::Work : QObject {
  // The overall time starts here, with the limits as they are now; a later setLimits does not move
  // this deadline. The filter sits on the application so that it sees the close events of every
  // main window.
  explicit Work(HttpClient& client) : client(client), deadline(client.m_limits.overallMs) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  }
  ~Work() override {
    // The filter goes first, then the indication; the closes are queued, so they run from the
    // event loop after this object is gone.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    indication.reset();
    // The windows closed meanwhile close now, once the work has unwound.
    for (const QPointer<QWidget>& w : closeLater)
      if (w) QMetaObject::invokeMethod(w.data(), &QWidget::close, Qt::QueuedConnection);
  }
  // Milliseconds left, 0 once the time is up, capped because the timer counts in 64 bits and
  // QTimer is given an int.
  int left() const { return int(qMin<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max())); }

  void show(const QUrl& url) {
    const QString text = QStringLiteral("Waiting for the lifecycle-link provider at %1…").arg(url.host());
    // One indication serves the whole operation; each further request only changes its text.
    if (indication) {
      indication->setText(text);
      return;
    }
    // The button's callback may be held longer than this object lives, so it checks before it
    // cancels.
    QPointer<Work> self(this);
    indication = dialogs().showWaiting(text, [self] {
      if (self) self->client.cancel();
    });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only a close during a wait is held back: the event is swallowed, the window noted once and
    // the operation cancelled. Between requests the window closes normally.
    if (waiting && event->type() == QEvent::Close) {
      auto* window = qobject_cast<QMainWindow*>(watched);
      if (window && window->isWindow()) {
        event->ignore();
        if (!closeLater.contains(window)) closeLater.append(window);
        client.cancel();
        return true;
      }
    }
    return false;
  }

  HttpClient& client;
  QDeadlineTimer deadline;
  bool waiting = false;
  std::function<void()> abort;
  std::unique_ptr<WaitingIndication> indication;
  QList<QPointer<QWidget>> closeLater;
};

HttpClient::Operation::Operation(HttpClient& client) : m_client(client) { m_client.beginWork(); }
HttpClient::Operation::~Operation() { m_client.endWork(); }

void HttpClient::beginWork() {
  // Only the outermost operation creates the work and clears the cancelled flag, so a cancel also
  // holds for the requests that follow within the same operation.
  if (m_depth++ > 0) return;
  m_cancelled = false;
  m_work = std::make_unique<Work>(*this);
}

void HttpClient::endWork() {
  // A get() inside an outer operation takes the depth from 1 to 2 and back to 1, which leaves the
  // work and its deadline in place; only 0 ends them.
  if (--m_depth > 0) return;
  m_work.reset();
}

void HttpClient::cancel() {
  if (!m_work) return;
  // The flag covers the time between two requests, when there is nothing to abort: the next wait()
  // then returns the cancelled reason at once.
  m_cancelled = true;
  if (m_work->abort) m_work->abort();
}

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() {
  m_work.reset();
  // Destroys the replies and with them their Fetch objects, which still reach into m_fetches and
  // the limits; hence the explicit reset while the members are alive.
  m_manager.reset();
}

QNetworkAccessManager& HttpClient::manager() {
  if (!m_manager) {
    m_manager = std::make_unique<QNetworkAccessManager>();
    // Redirects from http to https are followed, those from https to http end with
    // InsecureRedirectError, for which finish() has its own message.
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QObject::connect(m_manager.get(), &QNetworkAccessManager::authenticationRequired, m_manager.get(),
                     [this](QNetworkReply* r, QAuthenticator* authenticator) {
                       if (Fetch* f = m_fetches.value(r)) authenticate(*f, authenticator);
                     });
  }
  return *m_manager;
}

// Answers the manager's demand for credentials. Returning without setting a user leaves the
// request to end with the 401. The address checked is the one the reply has reached, which after a
// redirect can differ from the one requested.
void HttpClient::authenticate(Fetch& f, QAuthenticator* authenticator) {
  const QUrl at = f.reply->url();
  const QByteArray scheme = f.reply->rawHeader("WWW-Authenticate").trimmed().split(' ').value(0).toLower();
  if (scheme == "basic" && !mayUseBasic(at)) {
    // Set directly and not through fail(): the request ends by itself, and finish() keeps this
    // reason instead of its general one for 401.
    f.failure = QStringLiteral("%1 asks for a password over an unencrypted connection; it is not sent.").arg(origin(at));
    return;  // no credentials: the request ends with the provider's 401
  }
  const QString key = origin(at) + u'\n' + authenticator->realm();
  auto known = m_credentials.constFind(key);
  // Remembered credentials are tried once per request. If the provider asks again, they were
  // refused and the user is asked instead.
  if (known != m_credentials.constEnd() && !f.askedOnce) {
    f.askedOnce = true;
    authenticator->setUser(known->user);
    authenticator->setPassword(known->password);
    return;
  }
  // At most three dialogs per request: the fourth demand makes asks 4 and gives up. Requests from
  // getLater have mayAsk false and stop here without a dialog.
  if (!f.mayAsk || ++f.asks > 3) return;
  CredentialRequest ask;
  ask.site = origin(at);
  ask.realm = authenticator->realm();
  if (!dialogs().askCredentials(ask)) return;
  f.askedOnce = true;
  // Stored before the provider has accepted them. A wrong pair is replaced under the same key when
  // the user is asked again.
  m_credentials.insert(key, Credential{ask.user, ask.password});
  authenticator->setUser(ask.user);
  authenticator->setPassword(ask.password);
}

void HttpClient::clearSession() {
  m_credentials.clear();
  m_configurationContext.clear();
  // The manager keeps its own cache of credentials and connections: a new one starts clean.
  m_manager.reset();
}

HttpClient::Fetch* HttpClient::start(const QUrl& url, const QByteArray& accept, bool mayAsk) {
  QNetworkRequest request(url);
  request.setRawHeader("OSLC-Core-Version", "2.0");
  request.setRawHeader("Accept", accept);
  if (!m_configurationContext.isEmpty()) request.setRawHeader("Configuration-Context", m_configurationContext.toUtf8());
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setTransferTimeout(m_limits.timeoutMs);
  request.setMaximumRedirectsAllowed(kMaxRedirects);

  QNetworkReply* reply = manager().get(request);
  auto* f = new Fetch(*this, reply, url, mayAsk);
  // Lets the manager's authentication signal, which carries only the reply, find its Fetch.
  m_fetches.insert(reply, f);
  QObject::connect(reply, &QNetworkReply::finished, f, [f] { f->finish(); });
  // The reply buffers little: the transfer waits while the buffer is full, and each part is
  // counted as it is taken.
  reply->setReadBufferSize(kReadChunk);
  QObject::connect(reply, &QNetworkReply::readyRead, f, [f] { f->take(); });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, f, [f] {
    // A length announced above the limit ends the request before the body is read; an answer
    // without a length is caught by take().
    const QVariant length = f->reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > f->client.m_limits.maxBytes) f->tooLarge();
  });
  // The transfer time-out covers a stalled transfer; this one covers the whole request, and no
  // more than what is left of the operation's time.
  int timeoutMs = m_limits.timeoutMs;
  // With 30 s per request and 12 s left of the operation, the timer gets 12000 ms and the overall
  // reason. This applies to a getLater request started during an operation too.
  if (m_work && m_work->left() < timeoutMs) {
    timeoutMs = m_work->left();
    f->lastOfOverall = true;
  }
  f->deadline.setSingleShot(true);
  QObject::connect(&f->deadline, &QTimer::timeout, f, [f] {
    f->fail(f->lastOfOverall ? overallTimeout(f->client.m_limits) : notAnswered(f->url, f->client.m_limits));
  });
  f->deadline.start(timeoutMs);
  return f;
}

namespace {
HttpAnswer refused(const QUrl& url) {
  HttpAnswer answer;
  answer.url = url;
  answer.reason = QStringLiteral("Only http and https addresses can be used: %1").arg(url.toDisplayString());
  return answer;
}
}  // namespace

HttpAnswer HttpClient::get(const QUrl& url, const QByteArray& accept) {
  if (!isFetchableUrl(url)) return refused(url);
  if (m_work && m_work->waiting) {
    // Asked from an event while another request waits: it would run inside that one's wait.
    HttpAnswer answer;
    answer.url = url;
    answer.reason = QStringLiteral("The lifecycle-link providers are still being asked. Wait until that has ended, or cancel it.");
    return answer;
  }
  // Joins an operation already under way or starts one for this request alone, so wait() can rely
  // on m_work.
  Operation own(*this);
  return wait(url, accept);
}

HttpAnswer HttpClient::wait(const QUrl& url, const QByteArray& accept) {
  HttpAnswer answer;
  answer.url = url;
  // Checked before anything is sent, so the remaining requests of a cancelled or expired operation
  // fail without network traffic.
  if (m_cancelled) {
    answer.reason = cancelledReason();
    return answer;
  }
  if (m_work->left() <= 0) {
    answer.reason = overallTimeout(m_limits);
    return answer;
  }
  bool finished = false;
  QEventLoop loop;
  Fetch* f = start(url, accept, true);
  // The Fetch goes with its reply, so the abort hook must not hold a bare pointer.
  QPointer<Fetch> current(f);
  f->done = [&](const HttpAnswer& a) {
    answer = a;
    finished = true;
    loop.quit();
  };
  m_work->abort = [current] {
    if (current) current->fail(cancelledReason());
  };
  m_work->show(url);
  m_work->waiting = true;
  // If the answer has already come, quit() had no running loop to stop, and exec() would wait for
  // an event that is past.
  if (!finished) loop.exec();
  if (m_work) {
    // From here a cancel only sets the flag, and a main window closes without delay.
    m_work->waiting = false;
    m_work->abort = {};
  }
  return answer;
}

void HttpClient::getLater(const QUrl& url, const QByteArray& accept, QObject* context,
                          std::function<void(const HttpAnswer&)> done) {
  QPointer<QObject> guard(context);
  auto deliver = [guard, done = std::move(done)](const HttpAnswer& a) {
    // The context is checked twice: when the answer arrives and again when the queued call runs,
    // since it may be destroyed in between.
    if (!guard) return;
    // Always later, never inside the caller's own call.
    QMetaObject::invokeMethod(guard.data(), [guard, done, a] { if (guard) done(a); }, Qt::QueuedConnection);
  };
  if (!isFetchableUrl(url)) {
    deliver(refused(url));
    return;
  }
  start(url, accept, false)->done = std::move(deliver);
}

}  // namespace qx::oslc
