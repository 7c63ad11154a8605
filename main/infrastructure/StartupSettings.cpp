/*
 * Fills the process-wide settings state from the settings store and writes part of it back.
 * LoadSettings reads key by key, giving a default text with the keys that need one; numbers pass
 * through a helper that falls back to that default, while flags go through GetIniBool. Two slots,
 * filled from outside, connect the settings to the auto-macro switches and the tip check box. In
 * the full shell the switches have to be installed before either routine runs, whereas the check
 * box setter may be absent. SaveSettings writes whatever the state holds at that moment, so
 * LoadSettings has to come first or the zero defaults would replace the stored window position.
 */
#include "main/infrastructure/StartupSettings.h"
#include "main/infrastructure/ShellVariant.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/StartupSettingsState.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

#include <QSet>

#include <utility>

namespace qx::main {
namespace {

const QString kInitial = QStringLiteral("Initial");
const QString kMacros = QStringLiteral("Macros");

// The slot is a function-local static, created on first use, so installing does not depend on the
// order in which global objects are constructed. It shares ownership and keeps the switches alive
// until they are exchanged.
std::shared_ptr<AutoMacroSwitches>& installedSwitches() {
  static std::shared_ptr<AutoMacroSwitches> switches;
  return switches;
}

// Turns an empty slot into a raised error instead of a null dereference. Use the reference at once
// and do not store it: a later setAutoMacroSwitches may release the last owner.
AutoMacroSwitches& autoMacroSwitches() {
  if (!installedSwitches()) qx::com::raiseError(qx::com::CantCreateObject, {}, QStringLiteral("HostContainer"));
  return *installedSwitches();
}

// Starts as an empty function. LoadSettings tests it before the call, because calling an empty
// std::function throws std::bad_function_call, which the ComError handlers here would not catch.
TipCheckBoxSetter& tipCheckBoxSetter() {
  static TipCheckBoxSetter setter;
  return setter;
}

// The number at the start of the value, rounded half to even (0 when there is none). A value
// that does not fit the type (or does not convert at all) counts as missing: the default is
// taken and the value is logged once per key and run, so that no stored value can stop the
// program from starting.
template <class Convert>
auto iniNumber(const QString& section, const QString& key, const QString& defaultValue, Convert convert) {
  const QString value = GetIni(section, key, defaultValue);
  try {
    return convert(qx::vb::Val(value));
  } catch (const qx::com::ComError& e) {
    // Each instantiation of the template has its own set, so the 16-bit and the 32-bit reader
    // remember their logged keys separately.
    static QSet<QString> logged;
    // The section is part of the name, for example "[Initial] Left", so equal keys in different
    // sections are logged independently.
    const QString name = u'[' + section + QStringLiteral("] ") + key;
    if (!logged.contains(name)) {
      logged.insert(name);
      // The three texts go into one arg call, which fills the placeholders in a single pass: a
      // "%2" inside a stored value is not expanded again. Cutting the value to 64 characters
      // bounds the length of the line.
      WriteLogLine(QStringLiteral("The setting %1=%2 cannot be used (%3): the default is taken")
                       .arg(name, value.left(64), e.description()));
    }
    // This conversion stands outside the try, so a default that does not fit its type would raise
    // to the caller. Keep defaults within the range of the reader used.
    return convert(qx::vb::Val(defaultValue));
  }
}
// Accepts -32768 to 32767 after rounding: "2.5" gives 2 and "3.5" gives 4. A stored "40000" is too
// large, so SystemResourcesLow would become its default 10.
qint16 getIni16(const QString& section, const QString& key, const QString& defaultValue = QString()) {
  return iniNumber(section, key, defaultValue, [](const QVariant& v) { return qx::vb::CInt(v); });
}
qint32 getIni32(const QString& section, const QString& key, const QString& defaultValue = QString()) {
  return iniNumber(section, key, defaultValue, [](const QVariant& v) { return qx::vb::CLng(v); });
}

}  // namespace

void LoadSettings() {
  StartupSettingsState& s = startupSettings();
  const QString main = MainSection();
  s.gIconBase = GetIni(main, QStringLiteral("IconBase"), QStringLiteral("BLU"));
  s.gBrowserUserFilters = GetIniBool(main, QStringLiteral("BrowserUserFilters"), QStringLiteral("N"));
  s.gEnableClassicExplorer = GetIniBool(main, QStringLiteral("EnableClassicExplorer"), QStringLiteral("Y"));
  s.gShowPicturesInOpenDialog = GetIniBool(main, QStringLiteral("ShowPicturesInOpenDialog"), QStringLiteral("Y"));
  s.gCheckEncyLocks = GetIniBool(main, QStringLiteral("CheckEncyLocks"), QStringLiteral("N"));
  // CheckSystemResources tests these three in the order exit, critical, low, so they take effect
  // as separate stages only when they rise in that order, as the defaults 1, 5 and 10 do.
  s.gSystemResourcesExit = getIni16(main, QStringLiteral("SystemResourcesExit"), QStringLiteral("1"));
  s.gSystemResourcesCritical = getIni16(main, QStringLiteral("SystemResourcesCritical"), QStringLiteral("5"));
  s.gSystemResourcesLow = getIni16(main, QStringLiteral("SystemResourcesLow"), QStringLiteral("10"));
  s.gInitialWindowPos.left = getIni32(kInitial, QStringLiteral("Left"));
  s.gInitialWindowPos.top = getIni32(kInitial, QStringLiteral("Top"));
  s.gInitialWindowPos.width = getIni32(kInitial, QStringLiteral("Width"));
  s.gInitialWindowPos.height = getIni32(kInitial, QStringLiteral("Height"));
  // The four position values default to 0, so without stored settings the placement has no usable
  // size; the default state 2 (maximised) covers that case.
  s.gInitialWindowPos.windowState = getIni32(kInitial, QStringLiteral("WindowState"), QStringLiteral("2"));
  s.gLastMacroPath = GetIni(kMacros, QStringLiteral("LastMacroPath"));
  s.gOpenMacrosReadOnly = GetIniBool(kMacros, QStringLiteral("OpenReadOnly"), QStringLiteral("T"));
  // The reduced shell has no macro host and no tips: it reads neither's settings.
  if (!reducedShell()) {
    // The three flags are not kept in the settings state. They are all read before the single call
    // that hands them over, so the switches change together.
    const bool runTemporary = GetIniBool(kMacros, QStringLiteral("RunTemporaryAutoMacros"), QStringLiteral("T"));
    const bool runPermanent = GetIniBool(kMacros, QStringLiteral("RunPermanentAutoMacros"), QStringLiteral("T"));
    const bool block = GetIniBool(kMacros, QStringLiteral("BlockAutoMacros"), QStringLiteral("F"));
    // Raises when no switches are installed. Everything below, from MaxSymbolSelectStyle to the
    // hover key, then stays unread.
    autoMacroSwitches().SetAutoMacroSwitches(runTemporary, runPermanent, block);
  }
  s.gMaxSymbolSelectStyle = getIni32(QStringLiteral("Toolbox"), QStringLiteral("MaxSymbolSelectStyle"), QStringLiteral("50"));
  if (!reducedShell()) {
    s.gQTEnabled = GetIniBool(main, QStringLiteral("QTEnabled"), QStringLiteral("T"));
    if (const TipCheckBoxSetter& setter = tipCheckBoxSetter()) setter(s.gQTEnabled ? 1 : 0);
    s.gQTNextLine = getIni32(main, QStringLiteral("QTNextLine"), QStringLiteral("1"));
  }
  s.gIncludeJPEGinKestor = GetIniBool(main, QStringLiteral("IncludeJPEGinKestor"), QStringLiteral("Y"));
  s.gBPMNTempFolder = GetIni(QStringLiteral("QX BPMN"), QStringLiteral("BPMNTempFolder"));
  // An empty setting is replaced by the temporary folder that the file utilities object reports.
  // The answer lives only in memory: SaveSettings does not write it, so the folder is asked for
  // again at the next start.
  if (s.gBPMNTempFolder.isEmpty())
    s.gBPMNTempFolder = qx::vb::CStr(
        qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_TemporaryFolder, false}));
  s.gOSLCHoverEnabled = GetIniBool(main, LocalString(56480), QStringLiteral("Y"));
}

// Takes the version from the program state and the other values from the settings state or the
// switches. Settings that are only read, such as the resource thresholds, are not written, so a
// value edited by hand during a run survives the save.
void SaveSettings() {
  const ProgramState& s = state();
  const StartupSettingsState& settings = startupSettings();
  const QString main = MainSection();
  WriteIni(main, ProductName() + QStringLiteral(" version"), s.gVersionText);
  WriteIni(kInitial, QStringLiteral("Left"), QString::number(settings.gInitialWindowPos.left));
  WriteIni(kInitial, QStringLiteral("Top"), QString::number(settings.gInitialWindowPos.top));
  WriteIni(kInitial, QStringLiteral("Width"), QString::number(settings.gInitialWindowPos.width));
  WriteIni(kInitial, QStringLiteral("Height"), QString::number(settings.gInitialWindowPos.height));
  WriteIni(kInitial, QStringLiteral("WindowState"), QString::number(settings.gInitialWindowPos.windowState));
  // Asks the switches rather than the state, since the value may have changed there during the
  // run. If none are installed the error leaves the keys below unwritten, while the version and
  // window position are already stored.
  if (!reducedShell())
    WriteIniBool(kMacros, QStringLiteral("RunTemporaryAutoMacros"), autoMacroSwitches().RunTemporaryAutoMacros());
  WriteIniBool(kMacros, QStringLiteral("OpenReadOnly"), settings.gOpenMacrosReadOnly);
  WriteIni(kMacros, QStringLiteral("LastMacroPath"), settings.gLastMacroPath);
  WriteIni(main, QStringLiteral("XML_Encoding"), QStringLiteral("Unicode"));
  WriteIniBool(main, QStringLiteral("QTEnabled"), settings.gQTEnabled);
  WriteIni(main, QStringLiteral("QTNextLine"), QString::number(settings.gQTNextLine));
}

void setTipCheckBoxSetter(TipCheckBoxSetter setter) { tipCheckBoxSetter() = std::move(setter); }

// The exchange moves the new switches in and hands the old ones out in one step. A caller can keep
// the result to restore it later; dropping it gives up the slot's share of ownership.
std::shared_ptr<AutoMacroSwitches> setAutoMacroSwitches(std::shared_ptr<AutoMacroSwitches> switches) {
  return std::exchange(installedSwitches(), std::move(switches));
}

}  // namespace qx::main
