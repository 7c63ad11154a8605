// The services engine: the metamodel's connection rules of line symbol types and the draw
// commands of diagram types.
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/MetamodelLoader.h"

namespace qx::engine {

using namespace services;

qint16 ServicesEngine::impl_ValidConnections(qint16 lineSymType, qint16 ruleIndex, qint32& t1, qint32& t2, qint32& t3,
                                             qint32& when) {
  static std::shared_ptr<const Metamodel> fallback = MetamodelLoader::defaultMetamodel();
  const Metamodel* mm = metamodel() ? metamodel() : fallback.get();
  const MetaType* t = mm ? mm->type(kSymbolClass, lineSymType) : nullptr;
  if (!t || ruleIndex < 0 || ruleIndex >= t->rules.size()) return 1;  // no more rules
  const MetaConnectionRule& r = t->rules[ruleIndex];
  t1 = r.t1;
  t2 = r.t2;
  t3 = r.t3;
  when = r.when;
  return 0;
}

// The diagram-type XML of a diagram type (the text kept with its draw menu); rc
// IME_INVALIDVALUE and "" for a number that names no diagram type.
qint32 ServicesEngine::impl_GetDrawMenuXML(qint32 diagType, QString& text, qint32& rc) {
  text = EngineMenus::instance().diagramTypeXml(diagType);
  rc = text.isEmpty() ? IME_INVALIDVALUE : IME_OK;
  return rc;
}

}  // namespace qx::engine
