#include "main/imf/IQXImf.h"
#include "main/imf/ImfBusyCalls.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/EngineInterface.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

namespace qx::main {
namespace {

constexpr qint32 QXERR_QXNOTRUNNING = 1024;
constexpr qint32 QXISBUSY_PROCESSINGOBJMODELDGMOPEN = 7;
constexpr qint32 QXISBUSY_DONEPROCESSINGOBJMODELDGMOPEN = 9;

// Runs an engine call between QXUI's busy notifications 7 and 9, on a QXUI object made for
// this call. The 9 is sent also when the call fails; the failure then passes on.
template <class EngineCall>
qint32 busyBracket(EngineCall&& engineCall) {
  const ImfBusyNotifier busy = newImfBusyNotifier();
  busy(QXISBUSY_PROCESSINGOBJMODELDGMOPEN);
  qint32 result = 0;
  try {
    result = engineCall();
  } catch (...) {
    // The engine's failure is what the client must see: a failing notification may not replace it.
    try {
      busy(QXISBUSY_DONEPROCESSINGOBJMODELDGMOPEN);
    } catch (...) {
    }
    throw;
  }
  busy(QXISBUSY_DONEPROCESSINGOBJMODELDGMOPEN);
  return result;
}

}  // namespace

IQXImf::IQXImf() : engineObject_(NewImfEngine()), engine_(imfInterfaceOf(engineObject_.get())) {
  if (!engine_) throw qx::com::ComError(qx::com::TypeMismatch, {}, QString::fromLatin1(kImfEngineClassId));
}

IQXImf::~IQXImf() = default;

bool IQXImf::CheckRunning() const {
  if (!state().gAppRunning) RaiseError(QXERR_QXNOTRUNNING, QStringLiteral("Application.CheckRunning"), LocalString(101));
  return true;
}

qint32 IQXImf::QXCreateDiagram(const QString& bsDiagramName, qint32 wDiagramType, qint32& lphDiagramHandleRet) {
  CheckRunning();
  return busyBracket([&] { return engine_->QXCreateDiagram(bsDiagramName, wDiagramType, lphDiagramHandleRet); });
}

qint32 IQXImf::QXOpenDiagram(qint32& lpidDiagram, qint32& lphDiagramHandleRet) {
  CheckRunning();
  return busyBracket([&] { return engine_->QXOpenDiagram(lpidDiagram, lphDiagramHandleRet); });
}

qint32 IQXImf::QXShowDiagram(qint32& lphDiagramHandle, qint32 wShow) {
  CheckRunning();
  return busyBracket([&] { return engine_->QXShowDiagram(lphDiagramHandle, wShow); });
}

qx::com::Ptr<IQXImf> CreateIQXImf() { return qx::com::makePtr<IQXImf>(); }

}  // namespace qx::main
