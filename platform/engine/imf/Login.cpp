#include "platform/engine/imf/Login.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/imf/EngineSession.h"

#include <dlfcn.h>
#include <sodium.h>

namespace qx::engine {
namespace {

QByteArray utf8(const QString& s) { return s.toUtf8(); }

void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
  bytes.clear();
}

// The test programs export qx_test_light_password_hashing (testsupport/test_main.cpp): new
// passwords are then hashed with the same algorithm at its lowest cost: at the interactive cost
// each hash takes 64 MB and a tenth of a second, and a test that sets users and logs them in makes
// several. A program built for use has no such symbol; checking a password always follows the
// cost written in its hash.
bool lightPasswordHashing() {
  static const bool light = [] {
    using Hook = int (*)();
    const auto hook = reinterpret_cast<Hook>(dlsym(RTLD_DEFAULT, "qx_test_light_password_hashing"));
    return hook && hook() != 0;
  }();
  return light;
}

LoginReply refused(qint32 error, const QString& text) { return LoginReply{error, text}; }

LoginReply wrongLogin() {
  return refused(kLoginRefused, QStringLiteral("The audit id or the password is not right for this encyclopedia."));
}

}  // namespace

Login& Login::instance() {
  static Login* login = new Login;
  return *login;
}

Login::Login() {
  if (sodium_init() < 0) qFatal("The password library cannot start.");
}

QString Login::hashPassword(const QString& password) {
  QByteArray pw = utf8(password);
  char out[crypto_pwhash_STRBYTES];
  const bool light = lightPasswordHashing();
  const int rc = crypto_pwhash_str_alg(out, pw.constData(), quint64(pw.size()),
                                       light ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       light ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                                       crypto_pwhash_ALG_DEFAULT);
  wipe(pw);
  return rc == 0 ? QString::fromLatin1(out) : QString();
}

namespace {
quint64 passwordsVerified = 0;
}

bool Login::verifyPassword(const QString& hash, const QString& password) {
  if (hash.isEmpty()) return false;
  ++passwordsVerified;
  QByteArray pw = utf8(password);
  const QByteArray h = hash.toLatin1();
  const bool ok = crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
  wipe(pw);
  return ok;
}

quint64 Login::passwordsVerifiedCount() { return passwordsVerified; }

QString Login::keyOf(const Encyclopedia& ency, const QString& auditId) {
  return ency.path() + QLatin1Char('\n') + auditId.toCaseFolded();
}

bool Login::isAdmitted(const Encyclopedia& ency, const QString& auditId) const {
  return admitted_.contains(keyOf(ency, auditId));
}

void Login::forgetPending() {
  pending_ = false;
  pendingAuditId_.clear();
  wipe(pendingPassword_);
  wipe(pendingNewPassword_);
  pendingVerifiedKey_.clear();
  pendingVerifiedHash_.clear();
}

void Login::reset() {
  forgetPending();
  admitted_.clear();
}

LoginReply Login::check(Encyclopedia& ency, const QString& auditId, const QByteArray& password,
                        const QByteArray& newPassword, const QString& verifiedHash) {
  Error err;
  std::optional<User> user = ency.user(auditId, &err);
  if (err.code != ErrorCode::None) return refused(kLoginRefused, err.message);
  if (!user) {
    // An encyclopedia without users takes its first user at the first login.
    const QVariant count = ency.connection().value(QStringLiteral("SELECT COUNT(*) FROM Users"), {}, &err);
    if (!count.isValid() || count.toLongLong() != 0) return wrongLogin();
    user = User{auditId, QString(), QString(), QString()};
  }
  const QByteArray& chosen = newPassword.isEmpty() ? password : newPassword;
  if (user->passwordHash.isEmpty()) {
    // The first login of a user without a password sets it.
    if (chosen.isEmpty())
      return refused(kLoginNewPasswordRequired,
                     QStringLiteral("%1 has no password yet: enter a new password to set one.").arg(auditId));
    if (ency.isReadOnly())
      return refused(kLoginRefused, QStringLiteral("%1 has no password yet, and this encyclopedia is open read-only.").arg(auditId));
    user->passwordHash = hashPassword(QString::fromUtf8(chosen));
    if (user->passwordHash.isEmpty() || !ency.setUser(*user, &err)) return refused(kLoginRefused, err.message);
    return {};
  }
  // A hash this same login's password was already checked against (wouldAdmit) is not checked
  // again; any other stored hash (a password changed meanwhile) is.
  const bool verified = !verifiedHash.isEmpty() && verifiedHash == user->passwordHash;
  if (!verified && !verifyPassword(user->passwordHash, QString::fromUtf8(password))) return wrongLogin();
  if (!newPassword.isEmpty()) {
    user->passwordHash = hashPassword(QString::fromUtf8(newPassword));
    if (user->passwordHash.isEmpty() || !ency.setUser(*user, &err)) return refused(kLoginRefused, err.message);
  }
  return {};
}

LoginReply Login::submit(const QString& auditIdIn, const QString& password, const QString& newPassword) {
  const QString auditId = auditIdIn.trimmed();
  if (auditId.isEmpty()) return refused(kLoginAuditIdRequired, QStringLiteral("Enter an audit id."));
  EngineState& state = EngineState::instance();
  // An unattended (quiet) run has no one to ask: its login before any encyclopedia is open
  // waits for the open like any other, where a user without a password is still refused.
  const bool quietWithoutEncyclopedia = EngineSession::instance().quietMode && !state.encyclopedia();
  if (password.isEmpty() && newPassword.isEmpty() && !quietWithoutEncyclopedia) {
    // The login already given, waiting for its encyclopedia.
    if (!(pending_ && pendingAuditId_.compare(auditId, Qt::CaseInsensitive) == 0))
      return refused(kLoginPasswordRequired, QStringLiteral("Enter the password of %1.").arg(auditId));
  } else {
    forgetPending();
    pending_ = true;
    pendingAuditId_ = auditId;
    pendingPassword_ = utf8(password);
    pendingNewPassword_ = utf8(newPassword);
    if (Encyclopedia* ency = state.encyclopedia()) {
      const LoginReply reply = check(*ency, auditId, pendingPassword_, pendingNewPassword_);
      if (!reply.ok()) {
        forgetPending();
        return reply;
      }
      admitted_.insert(keyOf(*ency, auditId));
      wipe(pendingNewPassword_);  // set now: the next open checks the new one
      if (!newPassword.isEmpty()) pendingPassword_ = utf8(newPassword);
    }
  }
  state.setAuditId(auditId);
  state.callHost(QStringLiteral("AuditIDChanged"), {auditId});
  return {};
}

LoginReply Login::admit(Encyclopedia& ency) {
  EngineState& state = EngineState::instance();
  const QString auditId = state.auditId();
  if (auditId.isEmpty()) return refused(kLoginAuditIdRequired, QStringLiteral("Log in before opening an encyclopedia."));
  if (pending_ && pendingAuditId_.compare(auditId, Qt::CaseInsensitive) == 0) {
    const QString verifiedHash =
        pendingVerifiedKey_ == keyOf(ency, auditId) ? pendingVerifiedHash_ : QString();
    const LoginReply reply = check(ency, auditId, pendingPassword_, pendingNewPassword_, verifiedHash);
    forgetPending();
    if (reply.ok()) admitted_.insert(keyOf(ency, auditId));
    return reply;
  }
  if (isAdmitted(ency, auditId)) return {};
  return refused(kLoginPasswordRequired, QStringLiteral("Enter the password of %1.").arg(auditId));
}

bool Login::wouldAdmit(Encyclopedia& ency) {
  const QString auditId = EngineState::instance().auditId();
  if (auditId.isEmpty()) return false;
  // As admit: a waiting login is what is checked, before an admission earlier in the run.
  if (!pending_ || pendingAuditId_.compare(auditId, Qt::CaseInsensitive) != 0) return isAdmitted(ency, auditId);
  Error err;
  const std::optional<User> user = ency.user(auditId, &err);
  if (err.code != ErrorCode::None) return false;
  if (!user) {
    // Only an encyclopedia without users takes an unknown user (its first).
    const QVariant count = ency.connection().value(QStringLiteral("SELECT COUNT(*) FROM Users"), {}, &err);
    return count.isValid() && count.toLongLong() == 0;
  }
  // A user without a password sets one at this login.
  if (user->passwordHash.isEmpty()) return !pendingPassword_.isEmpty() || !pendingNewPassword_.isEmpty();
  if (!verifyPassword(user->passwordHash, QString::fromUtf8(pendingPassword_))) return false;
  // The open that follows admits this login without hashing its password a second time: the
  // mark belongs to the waiting login and goes with it.
  pendingVerifiedKey_ = keyOf(ency, auditId);
  pendingVerifiedHash_ = user->passwordHash;
  return true;
}

}  // namespace qx::engine
