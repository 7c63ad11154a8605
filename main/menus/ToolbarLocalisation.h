#pragma once
// Localising the command bars built from the toolbar definition file: every band gets its
// caption, every tool its caption, tool tip and category in the user's language from the
// command configuration tables (CommandConfig.h), in place of the texts of the file. Command
// bars from the user's own toolbar file keep the texts stored there, so the main window calls
// this only for the definition file. Neither catches errors: those of the command bars and of
// the string table reach the caller.
#include <QString>

namespace qx::main {

class QXToolbar;

// Each band by position (LocaliseBand), then every tool of the main collection by its plain
// name (never a band-qualified key).
void LocaliseToolbar(QXToolbar* toolbar);

// The band held under that key: its caption (the band name when the table has none), and for
// each of its tools the caption and tool tip (band-qualified key first, then the tool name)
// and the category; a text that is not found leaves the value as it is. No band: no change.
void LocaliseBand(QXToolbar* toolbar, const QString& bandKey);

}  // namespace qx::main
