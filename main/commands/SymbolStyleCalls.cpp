/*
 * Holds the replaceable implementation behind the Symbol Style combo fillers; while none is set,
 * calls land on a base-class object with empty bodies, so the fillers need no null check.
 */
#include "main/commands/SymbolStyleCalls.h"

#include <utility>

namespace qx::main {
namespace {

std::shared_ptr<SymbolStyleCalls>& installed() {
  static std::shared_ptr<SymbolStyleCalls> calls;
  return calls;
}

}  // namespace

void SymbolStyleCalls::LoadRecentFonts(QXToolbar*) {}
void SymbolStyleCalls::SetColorToolState(QXToolbar*, const QString&, bool, qint32, bool) {}
void SymbolStyleCalls::SelectPen(QXToolbar*, QXToolbarTool*) {}
void SymbolStyleCalls::ClearSymbolStyleTools(QXToolbar*) {}
void SymbolStyleCalls::UpdateSymbolStyleToolStates(bool, const QString&) {}
QString SymbolStyleCalls::BuildStyleText(const QString&, qint16, qint32, qint32, qint32, qint32, qint32&) {
  return {};
}
void SymbolStyleCalls::StoreNamedStyle(QXToolbar*, QXToolbarTool*, const QString&, const QString&) {}

SymbolStyleCalls& symbolStyleCalls() {
  static SymbolStyleCalls none;
  return installed() ? *installed() : none;
}

// Handing back the former pointer lets a caller restore it later; dropping the result may destroy
// that implementation and leave references to it dangling.
std::shared_ptr<SymbolStyleCalls> setSymbolStyleCalls(std::shared_ptr<SymbolStyleCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

}  // namespace qx::main
