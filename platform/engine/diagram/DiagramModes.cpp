/*
 * Works out from the metamodel which drawing modes a diagram type has and which one a diagram is
 * in, and switches open diagrams between them. The look-ups build on each other: the mode property
 * leads to its value list, the list gives the mode texts, and a mode text gives the word that
 * symbol types are compared with. They keep nothing between calls. Only setMode changes anything:
 * the document's property, then the selection, then the view.
 */
#include "platform/engine/diagram/DiagramModes.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/diagram/DiagramOps.h"

namespace qx::engine {

namespace {

const MetaValueList* modeList(const Metamodel& mm, const MetaProperty* p) {
  return p && !p->valueList.isEmpty() ? mm.valueList(p->valueList) : nullptr;
}

// The word that names a mode to the symbol types; empty for a mode the type does not have.
QString modeWord(const Metamodel& mm, qint32 diagramType, const QString& mode) {
  // The empty result matters to shows(), which takes it as "no restriction". An item "Draft"
  // without a mode word gives "draft".
  const MetaValueList* list = modeList(mm, DiagramModes::modeProperty(mm, diagramType));
  if (!list) return {};
  for (const MetaValueItem& item : list->items)
    if (item.text.compare(mode, Qt::CaseInsensitive) == 0)
      return item.mode.isEmpty() ? item.text.toLower() : item.mode;
  return {};
}

}  // namespace

const MetaProperty* DiagramModes::modeProperty(const Metamodel& mm, qint32 diagramType) {
  const MetaType* t = mm.type(kDiagramClass, diagramType);
  if (!t) return nullptr;
  // The first property with a mode number decides. If its value list cannot be found the type has
  // no modes, even if a later property is marked too.
  for (const MetaProperty& p : t->properties)
    if (p.modeNumber != 0) return modeList(mm, &p) ? &p : nullptr;
  return nullptr;
}

QStringList DiagramModes::modes(const Metamodel& mm, qint32 diagramType) {
  QStringList texts;
  if (const MetaValueList* list = modeList(mm, modeProperty(mm, diagramType)))
    for (const MetaValueItem& item : list->items) texts << item.text;
  return texts;
}

QString DiagramModes::modeOf(const Metamodel& mm, const DiagramDocument& diagram) {
  const MetaProperty* p = modeProperty(mm, diagram.type());
  const QStringList all = modes(mm, diagram.type());
  if (!p || all.isEmpty()) return {};
  // The stored value is tried before the default. What is returned is the list's own spelling, so
  // a stored " detail" gives "Detail".
  for (const QString& candidate : {diagram.record().properties.value(p->name), p->defaultValue})
    for (const QString& mode : all)
      if (!candidate.isEmpty() && mode.compare(candidate.trimmed(), Qt::CaseInsensitive) == 0) return mode;
  return all.first();
}

bool DiagramModes::shows(const Metamodel& mm, qint32 diagramType, const QString& mode, qint32 symbolType) {
  const MetaType* s = mm.type(kSymbolClass, symbolType);
  if (!s || s->mode.isEmpty()) return true;
  const QString word = modeWord(mm, diagramType, mode);
  return word.isEmpty() || s->mode.compare(word, Qt::CaseInsensitive) == 0;
}

bool DiagramModes::setMode(qint32 dgm, const QString& mode, Error* err) {
  OpenDiagram* d = DiagramOps::diagram(dgm, err);
  if (!d) return false;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) return fail(err, ErrorCode::NoEncyclopedia, QStringLiteral("No encyclopedia is open."));
  const Metamodel& mm = ency->metamodel();
  const MetaProperty* p = modeProperty(mm, d->document.type());
  QString chosen;
  // Takes the list's spelling, not the caller's, so that the stored value and the comparisons
  // below are exact.
  for (const QString& m : modes(mm, d->document.type()))
    if (m.compare(mode.trimmed(), Qt::CaseInsensitive) == 0) chosen = m;
  if (!p || chosen.isEmpty())
    return fail(err, ErrorCode::InvalidValue, QStringLiteral("\"%1\" is no mode of the diagram's type.").arg(mode));
  if (d->viewOnly && !d->view.value(QStringLiteral("EditOverride")).toBool())
    return fail(err, ErrorCode::ReadOnly, QStringLiteral("The diagram is open read-only."));
  if (d->document.record().properties.value(p->name) == chosen) return true;
  d->document.record().properties.set(p->name, chosen);
  d->document.markDirty();
  // Symbols of types the mode does not show are no longer selected.
  QList<qint32> kept;
  for (qint32 h : d->selection)
    if (const DiagramSymbol* s = d->document.symbol(h); s && shows(mm, d->document.type(), chosen, s->type())) kept << h;
  if (kept != d->selection) DiagramOps::setSelection(dgm, kept);
  // Goes by the handle and looks the diagram up itself, as the selection change above has already
  // called out to the shell and the observers.
  DiagramOps::changedAll(dgm);
  return true;
}

}  // namespace qx::engine
