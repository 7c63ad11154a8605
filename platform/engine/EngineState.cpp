#include "EngineState.h"

#include "Encyclopedia.h"

#include <QCoreApplication>

namespace qx::engine {

EngineState& EngineState::instance() {
  // Never destroyed at exit: the open encyclopedia is closed when the application object
  // goes away, while Qt Sql's connection registry still exists.
  static EngineState* state = [] {
    auto* s = new EngineState;
    qAddPostRoutine([] { EngineState::instance().closeEncyclopedia(); });
    return s;
  }();
  return *state;
}

EngineState::~EngineState() = default;

bool EngineState::openEncyclopedia(const QString& path, Error* err) {
  std::unique_ptr<Encyclopedia> ency = Encyclopedia::open(path, err);
  if (!ency) return false;
  closeEncyclopedia();
  encyclopedia_ = std::move(ency);
  controlBlock_ = controlBlocks_.add(encyclopedia_.get());
  return true;
}

void EngineState::closeEncyclopedia() {
  if (controlBlock_) controlBlocks_.remove(controlBlock_);
  controlBlock_ = 0;
  encyclopedia_.reset();
}

Encyclopedia* EngineState::encyclopediaOf(qint32 controlBlock) {
  Encyclopedia** ency = controlBlocks_.find(controlBlock);
  return ency ? *ency : nullptr;
}

}  // namespace qx::engine
