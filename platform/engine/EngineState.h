#pragma once
// The process's one engine state: the encyclopedia open for the engine calls (one at a time)
// and the handle of its database control block. Every engine facade (the IMF engine objects,
// the services engine, the library functions) works on this one state.
#include "EngineError.h"
#include "EngineHandleTable.h"

#include <QString>

#include <memory>

namespace qx::engine {

class Encyclopedia;

class EngineState {
 public:
  static EngineState& instance();

  // Opens the encyclopedia at path for the engine calls. The one open before is closed only
  // when the new one opened; on failure it stays open and err says why.
  bool openEncyclopedia(const QString& path, Error* err = nullptr);
  // Closes the open encyclopedia and drops its control block (its handle becomes unknown).
  void closeEncyclopedia();

  // The open encyclopedia, or nullptr.
  Encyclopedia* encyclopedia() const { return encyclopedia_.get(); }
  // Handle of the open encyclopedia's database control block; 0 when none is open.
  qint32 controlBlock() const { return controlBlock_; }
  // The encyclopedia of a control-block handle; nullptr for 0 and for stale or unknown handles.
  Encyclopedia* encyclopediaOf(qint32 controlBlock);

 private:
  EngineState() = default;
  ~EngineState();

  std::unique_ptr<Encyclopedia> encyclopedia_;
  HandleTable<Encyclopedia*> controlBlocks_;
  qint32 controlBlock_ = 0;
};

}  // namespace qx::engine
