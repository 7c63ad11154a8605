#include "main/infrastructure/ProgramState.h"

#include <QWidget>

#include "platform/com/ComError.h"

namespace qx::main {
namespace {

HostContainerFactory& hostContainerFactory() {
  static HostContainerFactory factory;
  return factory;
}

}  // namespace

ProgramState& state() {
  static ProgramState s;
  return s;
}

void resetProgramState() { state() = ProgramState{}; }

void SeenForm::set(QWidget* w) {
  form = w;
  held = w != nullptr;
}

QWidget* SeenForm::get() const { return form.data(); }

bool SeenForm::same(const QWidget* w) const { return held ? !form.isNull() && form.data() == w : w == nullptr; }

qx::com::Ptr<qx::com::Object> EnsureHostContainer() {
  ProgramState& s = state();
  if (!s.gHostContainer) {
    if (!hostContainerFactory())
      qx::com::raiseError(qx::com::CantCreateObject, {}, QStringLiteral("HostContainer"));
    s.gHostContainer = hostContainerFactory()();
    if (!s.gHostContainer) qx::com::raiseError(qx::com::CantCreateObject, {}, QStringLiteral("HostContainer"));
  }
  return s.gHostContainer;
}

void setHostContainerFactory(HostContainerFactory factory) { hostContainerFactory() = std::move(factory); }

}  // namespace qx::main
