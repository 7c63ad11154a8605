#pragma once
// The engine commands of fixed ids, each run by the function of its row. Each concern keeps its
// own table in its own file (the session, editing the active diagram, arranging, viewing and
// printing diagrams); EngineMenus runs a command through them. Adding such a command is one row
// in its concern's table, with its state rule there or in the metamodel's menus.
#include "platform/engine/EncyConnection.h"

#include <QString>
#include <QtGlobal>

#include <span>

namespace qx::engine {

struct EngineCommandRow {
  qint32 command;
  // Runs the command (given its id, for rows that share a function): an IME_ code.
  qint32 (*run)(qint32 command);
  // The needs of its state rule, as the metamodel's menus write them ("diagram writable
  // selection"), for a command the menus do not name; the menus' rule holds where they do.
  const char* rule = nullptr;
  // Beyond the rule: why the command cannot run now ("" when it can), e.g. Ungroup without a
  // group among the selection.
  QString (*offReason)(qint32 command) = nullptr;
  // A toggle: whether it is on now (the menus and bars show it checked).
  bool (*checked)(qint32 command) = nullptr;
};

using EngineCommandTable = std::span<const EngineCommandRow>;

// One pass over the commands' states (the menus' and bars' pass after a change, or one question
// for a list of commands or for one command): its number while it runs, 0 outside a pass.
quint64 currentStatePass();

// A value the state rules of one pass share (the items the lock commands act on, the subject of
// the navigation commands): worked out when a rule of the pass first asks for it and kept to the
// end of the pass; outside a pass it is worked out at each ask. Nothing a rule reads changes
// while a pass runs.
template <class T>
class PassShared {
 public:
  template <class Make>
  const T& get(Make&& make) {
    const quint64 pass = currentStatePass();
    if (!pass || pass != pass_) {
      value_ = make();
      pass_ = pass;
    }
    return value_;
  }

 private:
  quint64 pass_ = 0;
  T value_{};
};

// The open encyclopedia's store mark with its current workspace, as the current pass sees it
// (taken once per pass); not valid() outside a pass, with no encyclopedia, or for a store
// without a change mark.
struct PassStoreMark {
  StoreMark store;
  qint32 workspace = 0;
  bool valid() const { return store.valid(); }
  bool operator==(const PassStoreMark&) const = default;
};
PassStoreMark passStoreMark();

// What a state rule read from the store, kept from one pass to the next while the store's mark
// and the rule's other inputs (its Key: the diagram, the items, ...) stay the same. A store
// without a mark keeps nothing: the rule reads at each ask. The value may be added to (a table
// of answers filled as they are asked) until the mark moves.
template <class T, class Key = int>
class StoreKept {
 public:
  template <class Make>
  T& get(const Key& key, Make&& make) {
    const PassStoreMark mark = passStoreMark();
    if (!mark.valid() || !kept_ || !(mark == mark_) || !(key == key_)) {
      value_ = make();
      kept_ = mark.valid();
      mark_ = mark;
      key_ = key;
    }
    return value_;
  }

 private:
  bool kept_ = false;
  PassStoreMark mark_;
  Key key_{};
  T value_{};
};

// The encyclopedia and its diagrams as a whole: About, open and close the encyclopedia, save the
// current or every diagram, lay out, draw again (EngineSessionCommands.cpp).
EngineCommandTable engineSessionCommands();
// Undo, redo, cut, copy, paste, delete and select all in the active diagram's window
// (EngineEditCommands.cpp).
EngineCommandTable diagramEditCommands();
// Aligning, distributing, restacking and sizing the selection, the zoom, selecting, the grid,
// printing, deleting the diagram and renaming a symbol (EngineDiagramCommands.cpp).
EngineCommandTable diagramCommands();
// Formatting the selected symbols: fonts, line styles, fills, text position, size, shadow, the diagram's background and grid settings, rotating and flipping, resetting the format, styles, the format painter and format files. (EngineFormatCommands.cpp).
EngineCommandTable formatCommands();
// Pictures on symbols, symbol depictions, groups and the free drawing objects of a diagram (the drawing tools). (EngineDrawingCommands.cpp).
EngineCommandTable drawingCommands();
// Layers of the diagram, hiding and showing symbols, highlighting, panning and locking positions and the diagram. (EngineLayerCommands.cpp).
EngineCommandTable layerCommands();
// Line routing, line jumps and bend points, tidying and arranging the whole diagram. (EngineLineCommands.cpp).
EngineCommandTable lineCommands();
// Saving a diagram under a new name, duplicating, pasting specially, copying links, exporting pictures and definitions, finding symbols, properties and counts, the engine's windows and addresses on items. (EngineFindCommands.cpp).
EngineCommandTable findCommands();
// Opening and navigating: definitions, the explorer, the navigator, back and forward, where-used and related lists, impact analysis, child diagrams and making diagrams from the selection. (EngineNavigationCommands.cpp).
EngineCommandTable navigationCommands();
// A diagram opened in a window: a place Navigate Back and Forward return to
// (EngineNavigationCommands.cpp).
void noteDiagramVisited(qint32 diagramHandle);
// Item history and versions, merge, heat maps, lifecycle links, the enterprise catalogue, reports, checks, bulk edits and comparisons. (EngineToolsCommands.cpp).
EngineCommandTable toolsCommands();
// The glossary, options, user-defined properties, locks and check-outs, the encyclopedia manager, spelling, help, and the commands that cannot work here with their reasons. (EngineOptionsCommands.cpp).
EngineCommandTable optionsCommands();

}  // namespace qx::engine
