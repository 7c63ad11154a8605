#include "platform/engine/components/oslc/OslcHttp.h"

#include "platform/engine/components/oslc/OslcDialogs.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace qx::oslc {
namespace {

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

bool isFetchableUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

bool mayUseBasic(const QUrl& url) {
  return url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0 || isLoopback(url);
}

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

QNetworkAccessManager& HttpClient::manager() {
  if (!m_manager) {
    m_manager = std::make_unique<QNetworkAccessManager>();
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
  }
  return *m_manager;
}

void HttpClient::clearSession() {
  m_credentials.clear();
  // The manager keeps its own cache of credentials and connections: a new one starts clean.
  m_manager.reset();
}

HttpAnswer HttpClient::get(const QUrl& url) {
  HttpAnswer answer;
  answer.url = url;
  if (!isFetchableUrl(url)) {
    answer.reason = QStringLiteral("Only http and https addresses can be used: %1").arg(url.toDisplayString());
    return answer;
  }
  QNetworkRequest request(url);
  request.setRawHeader("OSLC-Core-Version", "2.0");
  request.setRawHeader("Accept", "application/rdf+xml");
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setTransferTimeout(m_limits.timeoutMs);

  QNetworkAccessManager& nam = manager();
  QNetworkReply* reply = nam.get(request);
  QEventLoop loop;
  QString failure;
  bool askedOnce = false;
  int asks = 0;  // a provider that refuses every answer is not asked forever
  auto fail = [&](const QString& reason) {
    if (failure.isEmpty()) failure = reason;
    reply->abort();
  };
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  auto checkSize = [&] {
    if (reply->bytesAvailable() > m_limits.maxBytes)
      fail(QStringLiteral("The answer of %1 is larger than %2 bytes.").arg(url.toDisplayString()).arg(m_limits.maxBytes));
  };
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, checkSize);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limits.maxBytes)
      fail(QStringLiteral("The answer of %1 is larger than %2 bytes.").arg(url.toDisplayString()).arg(m_limits.maxBytes));
  });
  const QMetaObject::Connection auth = QObject::connect(
      &nam, &QNetworkAccessManager::authenticationRequired, &loop,
      [&](QNetworkReply* r, QAuthenticator* authenticator) {
        if (r != reply) return;
        const QUrl at = r->url();
        const QByteArray scheme = r->rawHeader("WWW-Authenticate").trimmed().split(' ').value(0).toLower();
        if (scheme == "basic" && !mayUseBasic(at)) {
          failure = QStringLiteral("%1 asks for a password over an unencrypted connection; it is not sent.")
                        .arg(origin(at));
          return;  // no credentials: the request ends with the provider's 401
        }
        const QString key = origin(at) + u'\n' + authenticator->realm();
        auto known = m_credentials.constFind(key);
        if (known != m_credentials.constEnd() && !askedOnce) {
          askedOnce = true;
          authenticator->setUser(known->user);
          authenticator->setPassword(known->password);
          return;
        }
        if (++asks > 3) return;
        CredentialRequest ask;
        ask.site = origin(at);
        ask.realm = authenticator->realm();
        if (!dialogs().askCredentials(ask)) return;
        askedOnce = true;
        m_credentials.insert(key, Credential{ask.user, ask.password});
        authenticator->setUser(ask.user);
        authenticator->setPassword(ask.password);
      });
  // The transfer time-out covers a stalled transfer; this one covers the whole request.
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
    fail(QStringLiteral("%1 did not answer within %2 ms.").arg(url.toDisplayString()).arg(m_limits.timeoutMs));
  });
  deadline.start(m_limits.timeoutMs);
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  deadline.stop();
  QObject::disconnect(auth);

  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.url = reply->url();
  if (failure.isEmpty() && reply->error() == QNetworkReply::NoError) {
    answer.body = reply->readAll();
    if (answer.body.size() > m_limits.maxBytes)
      failure = QStringLiteral("The answer of %1 is larger than %2 bytes.").arg(url.toDisplayString()).arg(m_limits.maxBytes);
  }
  if (failure.isEmpty()) {
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
      failure = QStringLiteral("%1 did not answer within %2 ms.").arg(url.toDisplayString()).arg(m_limits.timeoutMs);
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
  reply->deleteLater();
  if (!failure.isEmpty()) {
    answer.body.clear();
    answer.reason = failure;
    return answer;
  }
  answer.ok = true;
  return answer;
}

}  // namespace qx::oslc
