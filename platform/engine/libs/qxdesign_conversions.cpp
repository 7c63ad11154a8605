// The steps of the repository conversions that qxdesign carries out: every definition saved
// again, and the SVG pictures of the diagrams kept among the encyclopedia's files.
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EncyTransaction.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramExport.h"
#include "platform/engine/imf/ImfSupport.h"

using namespace qx::engine;
using namespace qx::engine::imf;

namespace {

int32_t updateAllDefinitions() {
  Encyclopedia* e = ency();
  if (!e || !e->isWorkspaceWritable()) return 0;
  ModelStore& store = e->store();
  QList<ItemRecord> records;
  ItemFilter definitions;
  definitions.itemClass = kDefinitionClass;
  if (!store.readAll(definitions, &records)) return 0;
  return store.saveAll(records) ? 1 : 0;
}

}  // namespace

int32_t bUpdateAllDefinition(int32_t reserved1, int32_t reserved2) {
  Q_UNUSED(reserved1);
  Q_UNUSED(reserved2);
  return updateAllDefinitions();
}

int32_t bUpdateAllDefinitionWorkSpace(int32_t reserved1, int32_t reserved2) {
  Q_UNUSED(reserved1);
  Q_UNUSED(reserved2);
  return updateAllDefinitions();
}

int32_t bZWReaderSaveSVG() {
  Encyclopedia* e = ency();
  if (!e || !e->isWorkspaceWritable()) return 0;
  ModelStore& store = e->store();
  ItemFilter diagrams;
  diagrams.itemClass = kDiagramClass;
  Error err;
  const QList<qint32> ids = store.find(diagrams, &err);
  if (err.code != ErrorCode::None) return 0;
  // One bracket: a picture that cannot be stored takes the others back with it.
  EncyTransaction tx(e->connection());
  if (!tx.ok()) return 0;
  for (qint32 ddId : ids) {
    DiagramDocument document;
    if (!document.load(store, ddId)) return 0;
    const QByteArray svg = DiagramExport(document, e->metamodel()).svg();
    if (svg.isEmpty() || !e->files().write(QStringLiteral("ZWReader\\%1.svg").arg(ddId), svg)) return 0;
  }
  return tx.commit() ? 1 : 0;
}
