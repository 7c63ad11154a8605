/*
 * Loads a main window around recording doubles and reads its state back as short text. SetUp puts
 * the neighbours and the engine in place before the window loads, so the load already runs against
 * them; TearDown removes the windows and forms before it uninstalls the neighbours. The readers go
 * through the live window or the shared form journal, so they hold only between the two.
 */
#include "main/startup/tests/PaneTestFixture.h"

#include "platform/ui/docking/tests/DockingTestSupport.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/win/MessageBox.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>

namespace qx::main::test {

void PaneTest::SetUp() {
  MainWindowTest::SetUp();
  formJournal().clear();
  setPaneNeighbours(panes);
  imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  state().gImfEngine = imf;
  encyclopediaOpen(true);
  loadWindow();
  // A fatal failure leaves SetUp here and skips the test body, but TearDown still runs and must
  // cope with a window that was never shown.
  ASSERT_FALSE(form->loadEnded());
  form->show();
  startupSettings().gEnableClassicExplorer = true;
  commandLineOptions().gUniformSelection = true;
  qx::win::MessageBoxService::reset();
}

void PaneTest::TearDown() {
  // MDI children go while the main window is whole: it follows the active child.
  if (form && form->mdiArea())
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList()) delete sub;
  panes->deleteForms();
  setPaneNeighbours(nullptr);
  MainWindowTest::TearDown();
}

void PaneTest::encyclopediaOpen(bool open) {
  // The flag is captured by value because the handler runs after this call has returned.
  imf->answer("QXGetEncyclopediaDisplayName", [open](QVariantList& a) {
    if (!open) return 1;
    a[0] = QStringLiteral("Sample");
    return 0;
  });
}

QXDockSystem& PaneTest::dock() const { return *form->Dock(); }

qx::ui::DockingPane* PaneTest::paneOfType(qint32 type) const {
  return dock().GetPaneByID(dock().FindLastPaneByType(type));
}

QString PaneTest::layout() const { return qx::ui::test::describe(*form->ctlDockingPane()); }

QString PaneTest::sideOf(qint32 paneId) const {
  // The characters on both sides stop partial matches: for pane 2 the pattern finds "right:[2]"
  // but neither [12] nor [21], and the text before the colon then gives "right".
  const QRegularExpression pane(QStringLiteral("[\\[,]%1[\\],*]").arg(paneId));
  for (const QString& frame : layout().split(u' '))
    if (frame.contains(pane)) return frame.section(u':', 0, 0);
  return {};
}

QString PaneTest::uiSetting(const char* key) const {
  return GetIni(QString::fromLatin1(kUserInterfaceSection), QLatin1String(key));
}

QStringList PaneTest::journal(const QString& prefix) {
  QStringList result;
  for (const QString& e : formJournal())
    if (e.startsWith(prefix)) result << e;
  return result;
}

}  // namespace qx::main::test
