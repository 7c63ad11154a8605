#include "platform/engine/imf/DesignQueries.h"

#include "platform/engine/DiagramDocument.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/MetamodelLoader.h"

namespace qx::engine::design {

using namespace imf;

namespace {

const Metamodel* mm() {
  if (const Metamodel* m = metamodel()) return m;
  static std::shared_ptr<const Metamodel> fallback = MetamodelLoader::defaultMetamodel();
  return fallback.get();
}

const OpenDiagram* activeDiagram() {
  const qint32 h = state().currentDiagram();
  return h ? state().diagram(h) : nullptr;
}

}  // namespace

// The walk starts at the most recently selected symbol and goes back in the order of selection
// (the selection list holds the oldest first).
qint32 firstSelected() {
  const OpenDiagram* d = activeDiagram();
  return d && !d->selection.isEmpty() ? d->selection.last() : kNoSymbolHandle;
}

qint32 nextSelected(qint32 following) {
  const OpenDiagram* d = activeDiagram();
  if (!d) return kNoSymbolHandle;
  const qsizetype i = d->selection.indexOf(following);
  return i > 0 ? d->selection[i - 1] : kNoSymbolHandle;
}

qint32 selectedType(qint32 entry) {
  OpenDiagram* d = state().currentDiagram() ? state().diagram(state().currentDiagram()) : nullptr;
  if (!d || !d->selection.contains(entry)) return 0;
  const DiagramSymbol* s = d->document.symbol(entry);
  return s ? s->type() : 0;
}

qint32 metaItemInformation(qint32 diagramType, qint32 symbolType, ItemInformation* info) {
  Q_UNUSED(diagramType);  // a symbol type looks the same on every diagram type
  const MetaType* t = mm() ? mm()->type(kSymbolClass, symbolType) : nullptr;
  if (!t) return IME_UNKNOWNOBJECT;
  const MetaDrawing& d = t->drawing;
  info->isArrow = flag(d.arrowFrom || d.arrowTo);
  info->isHierarchyNode = flag(d.hierarchyNode);
  info->width = d.width;
  info->height = d.height;
  for (int i = 0; i < 3; ++i) {
    info->fontFlags[i] = d.fontFlags;
    info->fontHeight[i] = d.fontHeight;
    info->fontColor[i] = d.fontColor;
    info->fontName[i] = d.fontFace;
  }
  info->penStyle = d.penStyle;
  info->textDrawFlags = d.textDrawFlags;
  info->styleFlags = d.styleFlags;
  info->penColor = d.penColor;
  info->fillColor = d.fillColor;
  return IME_OK;
}

qint16 metaItemAttribute(qint32 itemClass, qint32 type, qint32 owningType, qint32 attribute, QString* text) {
  Q_UNUSED(owningType);  // attributes do not depend on the owning type
  text->clear();
  const Metamodel* m = mm();
  if (!m || attribute < 1 || attribute > 16) return qint16(IME_INVALIDVALUE);
  // Type 0 asks for the class's defaults: those of its first type.
  const MetaType* t = type ? m->type(itemClass, type) : (m->types(itemClass).isEmpty() ? nullptr : m->types(itemClass).first());
  if (!t) return qint16(IME_UNKNOWNOBJECT);
  *text = t->information.value(attribute);
  return 0;
}

}  // namespace qx::engine::design
