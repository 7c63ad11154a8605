#pragma once
// Helpers the IMF engine object's area files share: the engine state, the open
// encyclopedia, text results cut to the caller's maximum, result codes of store errors and
// the checks most members start with.
#include "platform/engine/imf/EngineSession.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <QString>

namespace qx::engine::imf {

inline EngineState& state() { return EngineState::instance(); }
inline EngineSession& session() { return EngineSession::instance(); }
inline Encyclopedia* ency() { return EngineState::instance().encyclopedia(); }

// The result code of calls that need an open encyclopedia when none is open.
inline constexpr qint32 kNoEncyclopedia = IME_ENCYOPENFAILED;

// Writes a text result: at most max UTF-16 units (never half of a surrogate pair); nothing
// for a maximum of 0 or less.
void setText(QString& out, const QString& value, qint32 max);

// Engine flags as the engine writes them: 1 or 0.
inline qint32 flag(bool on) { return on ? 1 : 0; }

// Store errors as result codes (the one mapping of ImfCodes.h).
inline qint32 code(const Error& e, qint32 notFound = IME_DEFFINDFAILED, qint32 failed = IME_ERROR) {
  return imfResult(e, notFound, failed);
}

// The definition open under a handle, or nullptr (the caller answers IME_DEFBADHANDLE).
inline OpenDefinition* definitionOf(qint32 handle) { return state().definition(handle); }

// The metamodel of the open encyclopedia, or nullptr.
inline const Metamodel* metamodel() { return ency() ? &ency()->metamodel() : nullptr; }

// A name that arrived quoted ("a b") without its quotes.
QString unquoted(const QString& name);

// Tells the shell of items created, deleted or re-keyed through the engine (the browsers
// follow), then the views explorers' refresh.
void notifyNewObject(qint32 ddId);
void notifyDeletedObject(qint32 ddId);
void notifyRekeyedObject(qint32 oldId, qint32 newId);

// The key of a value stored by peek and poke.
inline quint64 pokeKey(qint32 object, qint32 id) { return (quint64(quint32(object)) << 32) | quint32(id); }

}  // namespace qx::engine::imf
