#pragma once
// A new encyclopedia for a benchmark, in its own folder, holding one saved diagram of nodes of
// one symbol type (named "<prefix> <i>" and placed by rectOf(i)); `addRecords`, if given, saves
// further records in it before it becomes the open encyclopedia of the engine state. Returns the
// diagram's id (a failure ends the run).
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"

#include <QTemporaryDir>

#include <functional>

namespace qx::bench {

inline qint32 openDiagramOfNodes(const QTemporaryDir& dir, qint32 diagramType, const QString& diagramName,
                                 qint32 symbolType, int count, const QString& prefix,
                                 const std::function<QRect(int)>& rectOf,
                                 const std::function<void(qx::engine::Encyclopedia&)>& addRecords = {}) {
  using namespace qx::engine;
  CreateOptions options;
  options.auditId = "BENCH";
  Error err;
  auto ency = Encyclopedia::create(dir.filePath("bench.qxe"), options, &err);
  if (!ency) qFatal("%s", qPrintable(err.message));
  DiagramDocument doc;
  doc.create(ency->store(), diagramType, diagramName, &err);
  for (int i = 0; i < count; ++i) {
    DiagramSymbol* s = doc.addSymbol(ency->store(), symbolType, QStringLiteral("%1 %2").arg(prefix).arg(i), &err);
    if (!s) qFatal("%s", qPrintable(err.message));
    setSymbolRect(s->data, rectOf(i));
  }
  if (!doc.save(ency->store(), &err)) qFatal("%s", qPrintable(err.message));
  if (addRecords) addRecords(*ency);
  EngineState::instance().adoptEncyclopedia(std::move(ency), &err);
  return doc.ddId();
}

}  // namespace qx::bench
