#pragma once
// Steps of the main window whose errors go no further than the log: the handlers of window
// events (nothing may unwind through Qt's event delivery) and the steps of a close, which
// always completes.
#include "main/infrastructure/Logging.h"

#include "platform/com/ComError.h"

#include <QString>

#include <exception>

namespace qx::main {

template <class F>
void runGuarded(const char* step, F&& f) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("FQXMain %1 - error %2: %3").arg(QLatin1String(step)).arg(e.number()).arg(e.description()));
  } catch (const std::exception& e) {
    WriteLog(QStringLiteral("FQXMain %1 - error: %2").arg(QLatin1String(step), QString::fromLocal8Bit(e.what())));
  }
}

}  // namespace qx::main
