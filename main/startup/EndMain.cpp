#include "main/startup/EndMain.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/Logging.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/PreviousInstance.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/StartupSettings.h"
#include "main/infrastructure/Statline.h"
#include "main/objectmodel/AutomationServer.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QCoreApplication>

#include <exception>

namespace qx::main {
namespace {

// A line of the end routine: to the log when that works, else by the short writer.
void logLine(const QString& message) {
  try {
    WriteLog(message);
  } catch (...) {
    WriteLogLine(message);
  }
}

// One step of the end routine: a failure is logged and the routine goes on.
void step(const QString& name, const std::function<void()>& action) {
  try {
    action();
  } catch (const qx::com::ComError& e) {
    logLine(QStringLiteral("EndMain: %1 failed: %2 - %3").arg(name).arg(e.number()).arg(e.description()));
  } catch (const std::exception& e) {
    logLine(QStringLiteral("EndMain: %1 failed: %2").arg(name, QString::fromLocal8Bit(e.what())));
  }
}

// The slots of gHookHandles in the order the hooks were installed.
constexpr int kHookSlotOrder[] = {0, 2, 1, 3, 4, 5};

}  // namespace

namespace {

// The body of the ground floor's UnloadMainForm (main/infrastructure/Shutdown.h).
void unloadMainForm() {
  if (MainWindowHost* host = mainWindowHost(); host && !state().gMainForm.isNull()) {
    host->UnloadMainForm();
    return;
  }
  if (QueryUnloadDecision() != UnloadDecision::Cancel) EndMain();
}

}  // namespace

void InstallEndMainUnload() { setUnloadMainFormRoutine(unloadMainForm); }

UnloadDecision QueryUnloadDecision() {
  ProgramState& s = state();
  if (!s.gStartupDone) {
    if (s.gStartupAborted) return UnloadDecision::Unload;
    s.gShutdownDuringStartup = true;
    WriteLog(QStringLiteral("QueryUnload - shutdown request during startup"));
    return UnloadDecision::Cancel;
  }
  if (s.gHoldBackUI) {
    s.gShutdownRequested = true;
    return UnloadDecision::Cancel;
  }
  return UnloadDecision::NormalClose;
}

void EndMain() {
  ProgramState& s = state();
  step(QStringLiteral("log"), [] { WriteLog(QStringLiteral("Entering EndMain")); });
  // The events of the end reach clients that may hang: the end waits on them a short time only.
  step(QStringLiteral("LimitClientWaitsForClose"), [] { LimitClientWaitsForClose(); });
  if (s.gStartupDone) {
    step(QStringLiteral("SetOpenDiagramWindowCallback"),
         [&] { qx::com::call(s.gServicesEngine, "SetOpenDiagramWindowCallback", {qint64(0)}); });
    step(QStringLiteral("UnregisterStatusCallback"), [] { UnregisterStatusCallback(); });
    step(QStringLiteral("log"), [] { WriteLog(QStringLiteral("Calling QXDesign.QXObjEnd")); });
    step(QStringLiteral("QXObjEnd"), [&] { qx::com::call(s.gServicesEngine, "QXObjEnd"); });
    step(QStringLiteral("log"), [] { WriteLog(QStringLiteral("Called QXDesign.QXObjEnd")); });
  }
  if (s.gHooksInstalled) {
    for (int slot : kHookSlotOrder) {
      const qint32 handle = s.gHookHandles[slot];
      if (handle == 0) continue;
      step(QStringLiteral("removing hook %1").arg(slot), [handle] {
        if (threadHookRemover()) threadHookRemover()(handle);
      });
    }
    s.gHooksInstalled = false;
  }
  if (s.gStartupDone) step(QStringLiteral("SaveSettings"), [] { SaveSettings(); });
  // Each release may run the object's termination code.
  step(QStringLiteral("releasing the Application object"), [&] { objectModelState().gApplication = nullptr; });
  step(QStringLiteral("releasing the IMF engine"), [&] { s.gImfEngine = nullptr; });
  step(QStringLiteral("releasing the services engine"), [&] { s.gServicesEngine = nullptr; });
  // The asset-manager credentials stay in memory only as long as the run needs them.
  s.gKestorServerURL.clear();
  s.gKestorUserID.clear();
  s.gKestorPassword.clear();
  step(QStringLiteral("giving up the bus name"), [] { ReleaseInstanceName(); });
  step(QStringLiteral("log"), [] { WriteLog(QStringLiteral("Closedown complete")); });
  EndProcess(s.endExitCode);
}

void SetEndExitCode(int code) {
  ProgramState& s = state();
  if (s.endExitCode == kExitDone) s.endExitCode = code;
}

void EndProcess(int code) {
  ProgramState& s = state();
  if (s.processEnding) return;
  s.processEnding = true;
  s.processExitCode = code;
  if (QCoreApplication::instance()) QCoreApplication::exit(code);
}

}  // namespace qx::main
