#pragma once
// Upkeep when the program runs from another installation folder than last time (a new
// installation, an upgrade into a new folder, or the first run): a dated copy of the settings
// file of the product's local application-data folder is kept, five settings that must not
// survive such a change are emptied, and the folder is recorded. Runs once, early in start-up.
#include <QtGlobal>

namespace qx::main {

// Compares the installation folder (product folder 260) with the one recorded under the key of
// string 56383 in the main section; when they differ (exactly: case counts), copies the file of
// string 55832 in folder 267 to the name of string 55833 ({0} day, {1} month, {2} year of
// today; an existing copy is replaced, a failing copy ignored), empties the keys of strings
// 55114, 55104, 55106, 55107 and 55185, and records the folder. Errors of the settings or the
// folder queries reach the caller.
void HandleInstallationChange();

// Empties the main-section setting whose key is the text of string `keyId`, when it holds a
// value; an empty or missing setting is not written.
void ClearSettingIfSet(qint32 keyId);

}  // namespace qx::main
