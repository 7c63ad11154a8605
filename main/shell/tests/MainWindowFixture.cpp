#include "main/shell/tests/MainWindowFixture.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/EngineCalls.h"
#include "main/commands/ToolbarFileHelpers.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"

#include "platform/com/ComError.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/WindowHandles.h"
#include "platform/com/Object.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace qx::main::test {

// The window class is passed in as a property, so one fake type can stand for different diagram
// windows. The control belongs to the form as its child.
FakeDiagramForm::FakeDiagramForm(const QString& windowClass) : m_control(new QWidget(this)) {
  setProperty(qx::ui::kWindowClassProperty, windowClass);
}

qint16 RecordingNeighbours::RefreshPopupBandTools(QXToolbarBand* band, bool stopAtFirst) {
  // Journalled with the flag as 1 or 0; a null band leaves the name empty.
  record(QStringLiteral("RefreshPopupBandTools %1 %2").arg(band ? band->BandName() : QString()).arg(stopAtFirst));
  return 0;
}

// Keeps the journal's order. Matching is by prefix, so "Show" also finds "ShowHistory"; with no
// prefixes the result is empty.
QStringList RecordingNeighbours::only(const QStringList& prefixes) const {
  QStringList result;
  for (const QString& call : journal)
    for (const QString& prefix : prefixes)
      if (call.startsWith(prefix)) {
        result << call;
        // Adds a call once even if several prefixes match it.
        break;
      }
  return result;
}

// The same filter over tickJournal, which record does not write to.
QStringList RecordingNeighbours::tickOnly(const QStringList& prefixes) const {
  QStringList result;
  for (const QString& call : tickJournal)
    for (const QString& prefix : prefixes)
      if (call.startsWith(prefix)) {
        result << call;
        break;
      }
  return result;
}

// The order matters: a call set to fail is journalled and passed to onCall before the error is
// raised. The failing list holds first words, so "RefreshPopupBandTools" fails that call whatever
// its arguments.
void RecordingNeighbours::record(const QString& call) {
  journal << call;
  if (onCall) onCall(call);
  if (failing.contains(call.section(u' ', 0, 0)))
    qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("%1 failed").arg(call), QStringLiteral("Test"));
}

void MainWindowTest::SetUp() {
  MainTest::SetUp();
  engine = shell;
  setEngineCalls(shell);
  setMainWindowServices(neighbours);
  setToolCheckHooks(neighbours);
  state().gAppLogging = true;  // the log goes to the registered program folder
  // The installed program: its toolbar definition file and the pictures of its tools.
  const QString program = installFolder();
  // QFile::copy does not overwrite, so the old definition file has to go first.
  QFile::remove(program + QStringLiteral("/qxmodeler.tbf"));
  // The one copy that is asserted: if it fails, SetUp ends here and the test body does not run.
  ASSERT_TRUE(QFile::copy(binFolder() + QStringLiteral("/qxmodeler.tbf"), definitionFile()));
  QFile::copy(binFolder() + QStringLiteral("/MenuExtension.xsd"), program + QStringLiteral("/MenuExtension.xsd"));
  QFile::remove(userToolbarFile());  // each test starts as a first run of the program
  const QString pictures = program + QStringLiteral("/data/resources");
  QDir().mkpath(pictures);
  for (const QFileInfo& f : QDir(binFolder() + QStringLiteral("/data/resources")).entryInfoList(QDir::Files))
    QFile::copy(f.filePath(), pictures + u'/' + f.fileName());
}

void MainWindowTest::TearDown() {
  // Deleted while the hooks and services are still registered, in case closing down the window
  // calls them.
  delete form.data();
  setToolCheckHooks(nullptr);
  setMainWindowServices(nullptr);
  MainTest::TearDown();
}

FQXMain* MainWindowTest::makeWindow() {
  // The previous window goes first, so two main windows never exist side by side. Pointers from an
  // earlier call are invalid afterwards.
  delete form.data();
  form = new FQXMain;
  state().gMainForm = form.data();
  return form.data();
}

FQXMain* MainWindowTest::loadWindow() {
  // Load is a separate step, so a test can use makeWindow and prepare state before loading.
  makeWindow()->Load();
  return form.data();
}

void MainWindowTest::startedWithEncyclopedia() {
  state().gStartupDone = true;
  objectModelState().gEncyclopedia = qx::com::makePtr<Encyclopedia>();
}

// False when the window refused to close. A window must have been made first.
bool MainWindowTest::closeWindow() { return form->close(); }

QString MainWindowTest::definitionFile() const { return installFolder() + QStringLiteral("/qxmodeler.tbf"); }
QString MainWindowTest::userToolbarFile() const { return GetUserToolbarFile(); }

QStringList MainWindowTest::messages() {
  QStringList texts;
  for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
  return texts;
}

QString MainWindowTest::log() { return readFile(logFileIn(installFolder())); }

void MainWindowTest::saveShot(QWidget* w, const QString& name) { saveShot(w->grab().toImage(), name); }

void MainWindowTest::saveShot(const QImage& shot, const QString& name) {
  shot.save(qx::test::testRoot() + u'/' + name);
  // A second copy goes to the folder named by QX_SCREENSHOTS when that is set; the suffix of the
  // name decides the image format.
  const QByteArray folder = qgetenv("QX_SCREENSHOTS");
  if (!folder.isEmpty()) shot.save(QString::fromLocal8Bit(folder) + u'/' + name);
}

}  // namespace qx::main::test
