/*
 * Holds one factory for the whole process, empty until set: each request gets a fresh notifier
 * from it or raises CantCreateObject, and a swap returns the old factory so the caller can restore
 * it.
 */
#include "main/imf/ImfBusyCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

ImfBusyNotifierFactory& imfBusyNotifierFactory() {
  static ImfBusyNotifierFactory factory;
  return factory;
}

}  // namespace

ImfBusyNotifier newImfBusyNotifier() {
  const ImfBusyNotifierFactory& factory = imfBusyNotifierFactory();
  if (!factory) throw qx::com::ComError(qx::com::CantCreateObject, {}, QStringLiteral("qxmodeler.QXUI"));
  return factory();
}

ImfBusyNotifierFactory setImfBusyNotifierFactory(ImfBusyNotifierFactory factory) {
  return std::exchange(imfBusyNotifierFactory(), std::move(factory));
}

}  // namespace qx::main
