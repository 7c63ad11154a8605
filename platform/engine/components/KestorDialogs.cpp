/*
 * Keeps one program-wide dialog set in a function-local static; installing swaps it and hands back
 * the previous one, and an empty holder falls back to the quiet set.
 */
#include "platform/engine/components/KestorDialogs.h"

#include <utility>

namespace qx::engine {
namespace {

std::shared_ptr<KestorDialogs>& installed() {
  static std::shared_ptr<KestorDialogs> dialogs;
  return dialogs;
}

}  // namespace

std::shared_ptr<KestorDialogs> setKestorDialogs(std::shared_ptr<KestorDialogs> dialogs) {
  return std::exchange(installed(), std::move(dialogs));
}

KestorDialogs& kestorDialogs() {
  static QuietKestorDialogs quiet;
  return installed() ? *installed() : quiet;
}

}  // namespace qx::engine
