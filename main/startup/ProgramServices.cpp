// The program's services, installed by the process entry before the start-up runs.
#include "main/startup/ProgramServices.h"

#include "main/commands/CompareToolState.h"
#include "main/commands/Menusubs.h"
#include "main/commands/SearchHistory.h"
#include "main/commands/SymbolStyleHandlers.h"
#include "main/infrastructure/ProgramState.h"
#include "main/links/FConversion.h"
#include "main/links/LibNet.h"
#include "main/links/OSLCUpdate.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/startup/CloseSignals.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramBrowserCalls.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramDisplayCalls.h"
#include "main/startup/ProgramDockServices.h"
#include "main/startup/ProgramEngineCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/startup/ProgramSeams.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/startup/StartApplication.h"
#include "main/shell/LodestarIntegration.h"

#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxDialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

namespace qx::main {

// Message boxes are dialogs on a display. Offscreen nobody can answer one: its text goes to
// the standard error stream and its default button answers.
void InstallMessageBoxes() {
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    qx::win::installMessageBoxDialog();
    qx::ui::installPromptDialogs();
    return;
  }
  // The prompt dialogs answer as cancelled.
  qx::ui::PromptService::setPresenter([](const qx::ui::PromptRequest& r) {
    QTextStream(stderr) << "qxmodeler: prompt: " << r.caption << ": " << r.prompt << '\n';
    return qx::ui::PromptAnswer{};
  });
  qx::win::MessageBoxService::setPresenter([](const qx::win::MessageBoxRequest& r) {
    // A box without a title of its own bears the program's name, as the dialog does.
    const QString title = r.title.isEmpty() ? QCoreApplication::applicationName() : r.title;
    QTextStream(stderr) << "qxmodeler: message box: " << title << ": " << r.text << '\n';
    return qx::win::messageBoxDefaultAnswer(r.style);
  });
}

void ChooseWindowSystem() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

void InstallProgramServices() {
  InstallProgramSeams();
  InstallMessageBoxes();
  setEngineCalls(std::make_shared<ProgramEngineCalls>());
  qx::main::macros::installProgramMacroHost();
  setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
  setMainWindowServices(std::make_shared<ProgramMainWindowServices>());
  setLaterStartupPhases(RunLaterStartupPhases);
  setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
  setDockServices(std::make_shared<ProgramDockServices>());
  setBrowserCalls(std::make_shared<ProgramBrowserCalls>());
  setViewsExplorerCalls(std::make_shared<ProgramViewsExplorerCalls>());
  setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
  setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
  setDisplayCalls(std::make_shared<ProgramDisplayCalls>());
  setActiveChildToolRefresh(&RefreshActiveChildTools);
  InstallSearchHistory();
  InstallSymbolStyleHandlers();
  // The open of a new repository asks the conversion module for its status bits; the
  // Encyclopedia's conversions show its dialogs.
  InstallEncyStatusChecks();
  InstallConversionDialogs();
  // One lifecycle-link consumer: the caption and the planning-tool components use the facade's.
  setOSLCConsumerProvider([] { return oslc::EnsureOSLCConsumer(); });
  // A logout or `kill` closes the program through its normal shutdown.
  InstallCloseSignals();
}

}  // namespace qx::main
