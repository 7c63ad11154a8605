// libFuzzer target of ApplyDiagramXML on an open diagram of a copy of the sample encyclopedia:
// any text is either applied whole (result code 0) or refused with a result code that leaves
// the open diagram as it was (the same export before and after).
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/params/ParamBag.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::engine;

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

qint32 handle = 0;

// A fresh copy of the sample in the engine with its diagram "Order to Cash" open and locked;
// a fresh one now and then, so that applied inputs do not pile up.
void openFresh() {
  static QTemporaryDir folder;
  static int count = 0;
  EngineState& state = EngineState::instance();
  if (handle > 0) state.closeDiagram(handle);
  const QString file = folder.path() + QStringLiteral("/Fuzz%1.qxe").arg(++count);
  if (!QFile::copy(sampleEncyclopediaPath(), file)) fail("the sample encyclopedia cannot be copied");
  QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  Error err;
  auto ency = Encyclopedia::open(file, {}, &err);
  if (!ency || !state.adoptEncyclopedia(std::move(ency), &err)) fail(qPrintable(err.message));
  if (count > 1) QFile::remove(folder.path() + QStringLiteral("/Fuzz%1.qxe").arg(count - 1));
  const qint32 id =
      state.encyclopedia()->store().findNext(ItemFilter{kDiagramClass, 0, QStringLiteral("Order to Cash"), 0}, 0);
  handle = state.openDiagram(id, true, 0, &err);
  if (handle <= 0) fail(qPrintable(err.message));
}

QString exported() {
  ParamBag bag;
  QString xml;
  if (bag.ExportDiagramXML(handle, xml, -1) != IME_OK) fail("the open diagram does not export");
  return xml;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  openFresh();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int applied = 0;
  if (size == 0) return 0;
  // The first byte chooses the member: ApplyDiagramXML, or ApplyDiagramXML2 with or without
  // saving.
  const int member = data[0] % 3;
  QString edited = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QString before = exported();
  ParamBag bag;
  const qint32 rc = member == 0 ? bag.ApplyDiagramXML(edited, before, handle)
                                : bag.ApplyDiagramXML2(edited, before, handle, member == 2);
  if (rc != IME_OK) {
    if (exported() != before) fail("a refused diagram text changed the open diagram");
  } else if (++applied % 100 == 0) {
    openFresh();
  }
  return 0;
}
