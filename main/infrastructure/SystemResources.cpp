/*
 * Decides from a free-resource percentage whether a command may go on. Readings pass through
 * readMeter, which prefers an installed meter and otherwise calls the library function.
 * CheckSystemResources compares the reading with thresholds in the start-up settings, so
 * LoadSettings has to run before the first check.
 */
#include "main/infrastructure/SystemResources.h"

#include "main/infrastructure/ShutdownCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/StartupSettingsState.h"

#include "platform/com/ComError.h"
#include "platform/win/Library.h"

#include <QString>

namespace qx::main {
namespace {

// The legacy meter, bound by name on first use as a declared library function is.
qint16 libraryMeter(qint16 kind) {
  using MeterFunction = qint16 (*)(qint16);
  static MeterFunction function = nullptr;
  // Only a successful binding is remembered; after a failure the pointer is still null and the
  // next call tries again. The library is not released, so the stored address stays valid.
  if (!function) {
    QString error;
    const qx::win::HMODULE library = qx::win::LoadLibrary(QStringLiteral("rsrc32.dll"), &error);
    if (!library) qx::com::raiseError(53, QStringLiteral("File not found: rsrc32"), QStringLiteral("rsrc32"));
    function = reinterpret_cast<MeterFunction>(qx::win::GetProcAddress(library, "MyGetFreeSystemResources32"));
    if (!function) qx::com::raiseError(453, {}, QStringLiteral("rsrc32"));
  }
  return function(kind);
}

ResourceMeter& meter() {
  static ResourceMeter m;
  return m;
}

qint16 readMeter(qint16 kind) { return meter() ? meter()(kind) : libraryMeter(kind); }

}  // namespace

void setResourceMeter(ResourceMeter m) { meter() = std::move(m); }

qint32 GetGuiResourceCount(qint32) {
  // The system keeps no per-process count of GUI objects here: the call is unavailable.
  return 0;
}

// A result of 0 can mean either nothing free or no reading, so it does not suit a threshold test.
qint32 GetFreeSystemResources(qint16 kind) {
  try {
    return readMeter(kind);
  } catch (const qx::com::ComError&) {
    return 0;
  }
}

bool CheckSystemResources() {
  qint16 free = 0;
  try {
    // Reads the meter directly, because GetFreeSystemResources would turn a failure into 0, which
    // falls below the default exit threshold and would end the program.
    free = readMeter(0);
  } catch (const qx::com::ComError&) {
    return true;  // no meter: no check
  }
  const StartupSettingsState& s = startupSettings();
  const QString inUse = FormatLocalString(LocalString(34), {QString::number(100 - free)});
  const QString lineBreak = QStringLiteral("\r\n");
  // The lowest threshold is tested first, since a low reading meets the later conditions too. With
  // 1, 5 and 10, a reading of 1 unloads the window, 5 refuses the command, 10 warns and 11 passes
  // silently.
  if (free <= s.gSystemResourcesExit) {
    ShowMessage(LocalString(33) + lineBreak + inUse + lineBreak +
                    FormatLocalString(LocalString(349), {LocalString(55022)}),
                16);
    shutdownCalls().UnloadMainForm();
    return false;
  }
  if (free <= s.gSystemResourcesCritical) {
    ShowMessage(LocalString(33) + lineBreak + inUse, 16);
    return false;
  }
  if (free <= s.gSystemResourcesLow) ShowMessage(LocalString(35) + lineBreak + inUse, 48);
  return true;
}

}  // namespace qx::main
