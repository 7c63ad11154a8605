#pragma once
// Shared pieces of the login and encyclopedia-open tests: dialogs that answer from a script, a
// services engine whose login answers are scripted, and the fixture EncyTest, which puts the
// engine's own objects (services engine, IMF engine) into the program state over a fresh copy
// of the sample encyclopedia, with the Application's open exchange going to that engine.
#include "main/tests/MainTestSupport.h"

#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qx::main::test {

// Login dialogs answer in turn (nullopt: cancel; none left: cancel); open dialogs answer in
// turn (none left: cancel). Every request is kept.
class ScriptedDialogs : public qx::engine::ConnectionDialogs {
 public:
  struct LoginAnswer {
    QString auditId;
    QString password;
  };
  struct OpenAnswer {
    qint32 result;
    QString location;
    qint32 version = 2;
  };
  QList<std::optional<LoginAnswer>> logins;
  QList<qx::engine::LoginDialogRequest> loginRequests;
  QList<OpenAnswer> opens;
  QList<qx::engine::OpenEncyDialogRequest> openRequests;

  bool login(qx::engine::LoginDialogRequest& request) override;
  qint32 openEncyclopedia(qx::engine::OpenEncyDialogRequest& request) override;
  bool chooseWorkspace(const QString&, const QList<qx::engine::Workspace>&, qint32*) override { return true; }
};

// A services engine for the login alone: GetLoginParameters answers params (with paramsRc);
// SubmitLogin answers the error numbers of replies in turn (the last one again when they are
// used up; none: 0), and records "auditId" or "auditId+" (a password was given) per login.
class FakeLoginServices : public qx::com::Object {
  Q_OBJECT
 public:
  QString params;
  qint32 paramsRc = 0;
  qint32 submitRc = 0;
  QList<qint32> replies;
  QStringList submitted;

  Q_INVOKABLE qint32 GetLoginParameters(QString& paramText);
  Q_INVOKABLE qint32 SubmitLogin(const QString& login, QString& replyText);
};

// A parameter text of key/value pairs.
QString paramText(const QList<QPair<QString, QString>>& keys);

class EncyTest : public MainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The message boxes shown so far, by text.
  QStringList messages() const;

  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  QString sample;  // the copy of the sample encyclopedia
};

}  // namespace qx::main::test
