#pragma once
// Who works through the engine, and which encyclopedias they may open. Users and their
// password hashes live in each encyclopedia's Users table; a hash is Argon2id with a random
// salt (libsodium's password-hash string). There is no built-in user, and no empty password.
//
// A login (the services engine's SubmitLogin) names the user and carries the password:
//   - with an encyclopedia open, it is checked against that encyclopedia at once;
//   - the password is also kept in memory for the next encyclopedia open, which checks it
//     against the encyclopedia being opened and then forgets it;
//   - an empty password counts only as "the login already given" for the same audit id
//     while that login waits for its open; otherwise it is refused, so that the shell asks.
// A user without a password hash sets one at the first login (the new password, or the
// password given); an encyclopedia whose Users table is empty takes its first user the same
// way. An encyclopedia that admitted a user opens again for that user during the run without
// asking again.
#include <QByteArray>
#include <QSet>
#include <QString>

namespace qx::engine {

class Encyclopedia;

// Error numbers of a refused login (the reply's "ErrorNumber"); 0 is a login.
enum LoginError : qint32 {
  kLoginOk = 0,
  kLoginCancelled = 43708,
  kLoginRefused = 43709,           // unknown audit id or wrong password
  kLoginPasswordRequired = 43710,  // no password given
  kLoginNewPasswordRequired = 43711,
  kLoginAuditIdRequired = 43712,
};

struct LoginReply {
  qint32 error = kLoginOk;
  QString text;  // for the user
  bool ok() const { return error == kLoginOk; }
};

class Login {
 public:
  static Login& instance();

  // A login as SubmitLogin hands it over. On success the engine's audit id is the user's and
  // the shell hears AuditIDChanged.
  LoginReply submit(const QString& auditId, const QString& password, const QString& newPassword);
  // Whether the logged-in user may open the encyclopedia (not yet adopted by the engine):
  // checks the waiting login against it, or a login it admitted earlier in the run.
  LoginReply admit(Encyclopedia& encyclopedia);
  // Whether the user was admitted to that encyclopedia.
  bool isAdmitted(const Encyclopedia& encyclopedia, const QString& auditId) const;
  // Whether admit would let the logged-in user in: the waiting login checked against the
  // encyclopedia without using it up or writing anything. What an encyclopedia holds is shown
  // before its open (its workspaces) only then.
  bool wouldAdmit(Encyclopedia& encyclopedia);

  // Forgets the waiting login and the encyclopedias admitted (tests).
  void reset();

  // Argon2id hash string of a password; empty when hashing fails.
  static QString hashPassword(const QString& password);
  static bool verifyPassword(const QString& hash, const QString& password);
  // How many passwords verifyPassword has checked in this run (each one an Argon2id hash).
  static quint64 passwordsVerifiedCount();

 private:
  Login();
  LoginReply check(Encyclopedia& ency, const QString& auditId, const QByteArray& password,
                   const QByteArray& newPassword, const QString& verifiedHash = QString());
  void forgetPending();
  static QString keyOf(const Encyclopedia& ency, const QString& auditId);

  bool pending_ = false;
  QString pendingAuditId_;
  QByteArray pendingPassword_, pendingNewPassword_;  // UTF-8, wiped when forgotten
  // The encyclopedia and user (keyOf) and the stored hash that wouldAdmit found the waiting
  // password right for; admit takes it instead of checking the password again.
  QString pendingVerifiedKey_, pendingVerifiedHash_;
  QSet<QString> admitted_;
};

}  // namespace qx::engine
