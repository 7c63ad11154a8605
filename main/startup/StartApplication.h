#pragma once
// The start-up sequence StartApplication. Its first phase is built here: preparation (string
// tables, logging, banner, the check for a running instance), the IMF engine, the splash
// window, the settings and the options, then the main Application object, the services
// engine and the main window object. The later phases (main window, engine start and hooks;
// set-up wizard, macro host and encyclopedia; completion) plug in with setLaterStartupPhases
// and share the run's failed flag, its error handlers and its saved mouse pointer (StartupRun).
//
// Result: 0 started, 1 failed or stopped early, 2 stop at once. The failure roads show their
// message, unload what was shown and return 1; they never raise. Errors before the DDL check
// (steps 1 to 14) reach the process entry; from there to the main window object, handler H1
// is in force.
#include <QString>

#include <functional>

namespace qx::main {

inline constexpr qint32 kStartupStarted = 0;
inline constexpr qint32 kStartupFailed = 1;
inline constexpr qint32 kStartupStopAtOnce = 2;

// What the phases of one start-up share.
class StartupRun {
 public:
  // Set only by the handlers H1 and H2.
  bool failed = false;

  // Runs one statement under H1: an error 0x80040001 shows 55022 + 338, CR LF, 22 (not in
  // the quiet mode) and sets gShutdownDuringStartup; every error sets the failed flag; the
  // run goes on with the next statement. Returns false when the statement failed.
  bool underH1(const std::function<void()>& statement);
  // The same under H2 (the permission-map run): message 339 titled "-permmapgen" (not quiet),
  // gShutdownDuringStartup, the failed flag.
  bool underH2(const std::function<void()>& statement);

  // The screen's pointer: the hourglass from early in start-up; restore puts the one before
  // it back (once).
  void setHourglass();
  void restorePointer();

  // Unloads the splash window unless the run is quiet.
  void unloadSplash();

 private:
  bool m_pointerSaved = false;
};

// The later phases: they continue the run and return its result. Without them (this build
// has no main window yet), start-up ends after its first phase: the run is logged as aborted
// and the program closes through UnloadMainForm.
using LaterStartupPhases = std::function<qint32(StartupRun& run)>;
void setLaterStartupPhases(LaterStartupPhases phases);

// The folder of the string tables for a program folder: a folder whose path holds a folder
// named qxmodeler (any case), as in a development tree, takes the sibling win32/bin of that
// folder when its string tables are there; otherwise the program folder itself.
QString StringTableFolder(const QString& programFolder);

// What is missing of the program's data (data/ beside the string-table folder of the program
// folder: its string tables, without which every text is empty), with where it was looked
// for; "" when it is there.
QString MissingProgramData(const QString& programFolder);

qint32 StartApplication();

}  // namespace qx::main
