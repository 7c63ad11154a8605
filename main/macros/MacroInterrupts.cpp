/*
 * Keeps a list of the MacroRun objects now alive and ends their macros on request. A run enters
 * itself in the list when constructed, noting the client the installed lookup names, and leaves it
 * when destroyed. The two ending functions walk that list, mark runs as ended and then ask the
 * host or the run's interpreter to stop.
 */
#include "main/macros/MacroInterrupts.h"
#include "main/macros/MacroState.h"

#include "main/infrastructure/Logging.h"
#include "main/macros/MacroProject.h"

#include "platform/vba/Host.h"


#include <algorithm>
#include <vector>

namespace qx::main::macros {
namespace {

std::vector<MacroRun*>& runs() {
  static std::vector<MacroRun*> list;
  return list;
}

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
  for (MacroRun* run : runs()) run->m_ended = true;
  host->endRunningMacros();
}

void EndMacrosRunFor(const QString& client) {
  // A run with no client carries an empty name, so without this return an empty argument would end
  // those runs too.
  if (client.isEmpty()) return;
  for (MacroRun* run : runs()) {
    // A run already marked is passed over, so its end is logged and requested once.
    if (run->m_client != client || run->m_ended) continue;
    WriteLog(QStringLiteral("The client %1 has gone: the macro run for it is ended").arg(client));
    run->m_ended = true;
    run->m_project->interpreter().requestEnd();
  }
}

void setMacroCallerLookup(std::function<QString()> lookup) { callerLookup() = std::move(lookup); }

MacroRun::MacroRun(qx::vba::VBProject* project)
    : m_project(project), m_client(callerLookup() ? callerLookup()() : QString()) {
  runs().push_back(this);
}

MacroRun::~MacroRun() {
  auto& list = runs();
  // Removed by its own address rather than from the end, so runs may be destroyed in any order.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

}  // namespace qx::main::macros
