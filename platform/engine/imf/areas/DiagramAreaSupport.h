#pragma once
// What the diagram, symbol, line, colour, attribute, display-mode and image members of the
// IMF engine object share: their handles looked up (bad handles answer the family's code),
// text results cut at the caller's maximum, store errors mapped to result codes once.
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

namespace qx::engine::diagramarea {

inline EngineState& state() { return EngineState::instance(); }

inline ModelStore* store() {
  Encyclopedia* e = state().encyclopedia();
  return e ? &e->store() : nullptr;
}

inline const Metamodel* metamodel() {
  Encyclopedia* e = state().encyclopedia();
  return e ? &e->metamodel() : nullptr;
}

// A text result: at most max characters (nothing for a maximum of 0 or less).
inline void putText(QString& out, const QString& value, qint32 max) { out = max > 0 ? value.left(max) : QString(); }

// The open diagram of a handle (any road: window or engine handle).
inline OpenDiagram* diagramOf(qint32 handle) { return handle ? state().diagram(handle) : nullptr; }

inline DiagramSymbol* symbolOf(OpenDiagram* d, qint32 handle) { return d && handle ? d->document.symbol(handle) : nullptr; }

// Result codes of a failed operation on a diagram or a symbol.
inline qint32 diagramResult(const Error& e, qint32 failed = IME_ERROR) { return imfResult(e, IME_DIAGFINDFAILED, failed); }
inline qint32 symbolResult(const Error& e, qint32 failed = IME_ERROR) { return imfResult(e, IME_SYMFINDFAILED, failed); }

// Names in find calls: "*" stands for any run of characters, other characters for
// themselves, ignoring case; "" matches every name.
inline bool nameMatches(const QString& pattern, const QString& name) { return NamePattern(pattern).matches(name); }

// Diagram members shared by the windowed and the DGX forms (diagrams.cpp).
qint32 getField(qint32 handle, qint32 field, QString& value, qint32 max);
qint32 setField(qint32 handle, qint32 field, const QString& value);
qint32 getAttribute(qint32 handle, const QString& name, QString& value, qint32 max);
qint32 setAttribute(qint32 handle, const QString& name, const QString& value);
qint32 save(qint32 handle, qint32& id);
qint32 saveAs(qint32 handle, qint32 type, const QString& name, qint32& newHandle, qint32* newId);
qint32 remove(qint32 handle);
qint32 close(qint32 handle);
// A property of a symbol of the open diagram ("Name" renames it), as QXSetSymAttribute.
qint32 symbolSetAttribute(qint32 h, qint32 symbol, const QString& name, const QString& value);

}  // namespace qx::engine::diagramarea

// Looks up the diagram of a member's handle argument, or answers the bad-handle code.
#define QX_DIAGRAM_OR_RETURN(d, handle)                        \
  OpenDiagram* d = ::qx::engine::diagramarea::diagramOf(handle); \
  if (!d) return IME_DIAGBADHANDLE
// The same for a symbol of that diagram.
#define QX_SYMBOL_OR_RETURN(s, d, handle)                           \
  DiagramSymbol* s = ::qx::engine::diagramarea::symbolOf(d, handle); \
  if (!s) return IME_SYMBADHANDLE
