/*
 * Lets the login and encyclopedia-open tests run without a user or a live login. A test fills the
 * scripted answers, the code under test calls the dialogs or the login services, and the test then
 * reads back the recorded requests. The fixture hands its dialogs to the engine and puts real
 * engine objects into the program state, both shared by the whole process, so its teardown has to
 * take them out again.
 */
#include "main/startup/tests/EncyTestSupport.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/engine/EngineState.h"
#include "platform/win/MessageBox.h"
#include "platform/engine/params/ParamText.h"

#include "testsupport/TestEnvironment.h"

#include <QFile>

namespace qx::main::test {

using qx::engine::ParamText;

// The request is stored before the answer is written into it, so loginRequests shows what the
// caller had filled in.
bool ScriptedDialogs::login(qx::engine::LoginDialogRequest& request) {
  loginRequests << request;
  if (logins.isEmpty()) return false;
  const std::optional<LoginAnswer> answer = logins.takeFirst();
  if (!answer) return false;
  request.auditId = answer->auditId;
  request.password = answer->password;
  return true;
}

qint32 ScriptedDialogs::openEncyclopedia(qx::engine::OpenEncyDialogRequest& request) {
  openRequests << request;
  if (opens.isEmpty()) return qx::engine::kOpenEncyCancel;
  const OpenAnswer answer = opens.takeFirst();
  request.location = answer.location;
  request.version = answer.version;
  return answer.result;
}

qint32 FakeLoginServices::GetLoginParameters(QString& text) {
  text = params;
  return paramsRc;
}

// The last reply is read without being removed: replies {5, 0} refuse the first login with
// "Refused 5" and accept every later one. submitRc is returned independently of that number.
qint32 FakeLoginServices::SubmitLogin(const QString& login, QString& replyText) {
  QString auditId, password;
  ParamText::get(login, QStringLiteral("AuditID"), &auditId);
  ParamText::get(login, QStringLiteral("Password"), &password);
  submitted << auditId + (password.isEmpty() ? QString() : QStringLiteral("+"));
  const qint32 number = replies.size() > 1 ? replies.takeFirst() : replies.value(0);
  replyText.clear();
  ParamText::set(QStringLiteral("ErrorNumber"), QString::number(number), &replyText);
  if (number != 0) ParamText::set(QStringLiteral("UserErrorString"), QStringLiteral("Refused %1").arg(number), &replyText);
  return submitRc;
}

QString paramText(const QList<QPair<QString, QString>>& keys) {
  QString text;
  for (const auto& [key, value] : keys) ParamText::set(key, value, &text);
  return text;
}

void EncyTest::SetUp() {
  MainTest::SetUp();
  qx::engine::resetEngineObjects();
  qx::engine::setConnectionDialogs(dialogs);
  sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
  QFile::remove(sample);
  // QFile::copy does not overwrite, hence the removal above; it also carries permissions over, so
  // write access is granted afterwards.
  ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
  QFile(sample).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  state().gServicesEngine = NewServicesEngine();
  state().gImfEngine = NewImfEngine();
  engine->browseOpenInner = BrowseOpenEncyInnerThroughServices;
  engine->hasEncyclopedia = [] { return qx::engine::EngineState::instance().encyclopedia() != nullptr; };
}

// The program state lets go of its engine objects before the engine resets its own.
void EncyTest::TearDown() {
  state().gServicesEngine.reset();
  state().gImfEngine.reset();
  qx::engine::setConnectionDialogs(nullptr);
  qx::engine::resetEngineObjects();
  MainTest::TearDown();
}

QStringList EncyTest::messages() const {
  QStringList texts;
  for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
  return texts;
}

}  // namespace qx::main::test
