#include "main/macros/MacroInterrupts.h"
#include "main/macros/MacroState.h"

#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/macros/MacroProject.h"

#include "platform/vba/Host.h"
#include "platform/win/MessageBox.h"


#include <algorithm>
#include <vector>

namespace qx::main::macros {
namespace {

std::vector<MacroRun*>& runs() {
  static std::vector<MacroRun*> list;
  return list;
}

// EndRunningMacros was called for the runs under way (cleared once none runs).
bool& endAsked() {
  static bool asked = false;
  return asked;
}

constexpr qint32 kStringStopMacroAndClose = 425;

std::function<QString()>& callerLookup() {
  static std::function<QString()> lookup;
  return lookup;
}

// The macro host when one has been made (none is made here).
qx::vba::Host* existingHost() {
  if (!macroState().gHostContainer) return nullptr;
  HostContainer* container = hostContainer();
  return container ? qobject_cast<qx::vba::Host*>(container->Host().get()) : nullptr;
}

}  // namespace

bool AnyMacroRunning() {
  const qx::vba::Host* host = existingHost();
  return host && host->macroRunning();
}

void EndRunningMacros() {
  qx::vba::Host* host = existingHost();
  if (!host || !host->macroRunning()) return;
  WriteLog(QStringLiteral("The running macros are ended"));
  endAsked() = true;
  for (MacroRun* run : runs()) run->m_ended = true;
  host->endRunningMacros();
}

bool MacroEndAsked() {
  if (!AnyMacroRunning()) endAsked() = false;
  return endAsked();
}

bool ConfirmCloseWhileMacroRuns() {
  if (ShowMessage(LocalString(kStringStopMacroAndClose), qx::win::vbYesNo | qx::win::vbQuestion, QString()) !=
      qx::win::vbYes)
    return false;
  WriteLog(QStringLiteral("The user closes the program: the running macro is ended first"));
  EndRunningMacros();
  return true;
}

void EndMacrosRunFor(const QString& client) {
  if (client.isEmpty()) return;
  for (MacroRun* run : runs()) {
    if (run->m_client != client || run->m_ended) continue;
    WriteLog(QStringLiteral("The client %1 has gone: the macro run for it is ended").arg(client));
    run->m_ended = true;
    run->m_project->interpreter().requestEnd();
  }
}

void setMacroCallerLookup(std::function<QString()> lookup) { callerLookup() = std::move(lookup); }

QString CurrentMacroCaller() { return callerLookup() ? callerLookup()() : QString(); }

MacroRun::MacroRun(qx::vba::VBProject* project) : m_project(project), m_client(CurrentMacroCaller()) {
  runs().push_back(this);
}

MacroRun::~MacroRun() {
  auto& list = runs();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (list.empty()) endAsked() = false;  // the ended runs are over: a new one runs as any other
}

}  // namespace qx::main::macros
