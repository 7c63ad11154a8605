#pragma once
// The workspace changes of the open encyclopedia that the engine library's exports and the
// workspace component's manage dialog both make: one way each, with the engine's result codes
// and, on a failure, the reason in words.
#include "platform/engine/EngineError.h"

#include <QtGlobal>

namespace qx::engine {

// The two refusals of a baseline change.
inline constexpr qint32 kBaselineInUse = -5;
inline constexpr qint32 kBaselineNotChangeable = -6;

// A workspace made a baseline (make) or its mark taken back. 0 on success; -5 when another
// live session holds items of it locked or someone has checked items out; -6 when the
// encyclopedia is open read-only or the workspace is a working copy; else the engine's code.
qint32 setBaseline(qint32 wsId, bool make, Error* err = nullptr);
// Deletes a workspace; the current one first gives way to its parent (the shell hears of the
// switch). The top workspace, one with children or with items in use stays. 0 on success.
qint32 removeWorkspace(qint32 wsId, Error* err = nullptr);
// The engine's code of a failed workspace call.
qint32 workspaceCode(const Error& err);

}  // namespace qx::engine
