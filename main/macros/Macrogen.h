#pragma once
// The -macrogen run: builds one macro project file per folder of exported module sources in
// "..\..\Macrogen\" beside the program folder (project file: the program folder + the folder's
// name + ".mac"), then asks for the end of the program. Module files (.cls, .bas, .frm) are
// imported under their upper-case base names; .ocx and .dll files are recorded as references
// (never loaded). Folders named like a standard add-in are not built; their project file, when
// it exists and no "PermanentAutoLoad<n>" setting names it, stays a temporary auto-load entry.
//
// A project that cannot be created or does not compile is reported and the run goes on; any
// other error is reported ("ERROR in Macrogen: Err = ...") and ends the run without the
// shutdown request. Each generated project stays open in the macro host, filed under the
// lower-case path of its file.
namespace qx::main::macros {

// True after a complete run (the shutdown is then requested).
bool RunMacrogen();

}  // namespace qx::main::macros
