// Application: macros and add-ins change the main window's menus. Tool states are marked as
// pending updates of the tools (the main window applies them on its next tick); the macro
// items go to the macro host's menu routines; extension tools are found in the toolbar's
// extension records; ExecuteMenubyName runs a tool as a click on it.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/MenuToolStates.h"

#include "main/commandbars/QXToolBarExtension.h"
#include "main/commandbars/QXToolBarExtensions.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace qx::main {
namespace {

// Raised by RunToolByName when no tool has the given id. The number below is the id of the
// LocalString text that goes with it, not a second error number.
constexpr qint32 QXERR_MENUTOOLNOTFOUND = 8211;
constexpr qint32 kMenuToolNotFoundText = 365;

// The main window's tool of that id; null when there is none (or no main window).
qx::com::Ptr<QXToolbarTool> toolById(const QString& id) { return MainTool(id); }

// Macro tools and add-in tools; the prefix is compared exactly.
bool isMacroOrExtension(const QString& id) {
  return id.startsWith(QLatin1String("MAC_")) || id.startsWith(QLatin1String("EXT_"));
}

// Raises instead of returning null, so callers can dereference the result at once. The
// extension-tool members go through here, so without a main toolbar they end in an error, whereas
// the tool-state functions answer false when the tool is not found.
QXToolbar& mainToolbar() {
  QXToolbar* atb = MainToolbar();
  if (!atb) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("Application"));
  return *atb;
}

}  // namespace

// ---- tool states ----------------------------------------------------------------------------

bool ShowMenuTool(const QString& id, bool visible) {
  const qx::com::Ptr<QXToolbarTool> tool = toolById(id);
  if (!tool) return false;
  // MainToolbar() is passed on without a null check. This leans on the lookup above, which finds
  // no tool when there is no main window, so the function has already returned by then.
  ShowTool(MainToolbar(), tool.get(), visible);
  // Showing a macro or add-in tool (or the framework tool) also enables it; hiding disables it.
  if (isMacroOrExtension(id) || id == QLatin1String("id_ShowFramework")) EnableTool(tool.get(), visible);
  // True says that the tool was found and its state handed on, not that the window already shows
  // the change.
  return true;
}

// Unlike ShowMenuTool, this turns away an id without the MAC_ or EXT_ prefix before any lookup, so
// macros cannot enable or disable the built-in tools. The caller gets the same false for a refused
// id and for an unknown tool.
bool EnableMenuTool(const QString& id, bool enabled) {
  if (!isMacroOrExtension(id)) return false;
  const qx::com::Ptr<QXToolbarTool> tool = toolById(id);
  if (!tool) return false;
  EnableTool(tool.get(), enabled);
  return true;
}

bool CheckMenuTool(const QString& id, bool checked) {
  if (!isMacroOrExtension(id)) return false;
  const qx::com::Ptr<QXToolbarTool> tool = toolById(id);
  if (!tool) return false;
  CheckTool(tool.get(), checked);
  return true;
}

// False has three meanings here: the id lacks the prefix, no such tool exists, or the tool is
// there but unchecked. The null test must stay ahead of Checked().
bool MenuToolIsChecked(const QString& id) {
  if (!isMacroOrExtension(id)) return false;
  const qx::com::Ptr<QXToolbarTool> tool = toolById(id);
  return tool && tool->Checked();
}

// The toolbar is fetched first, so a missing one raises before the lookup. The tool id may come as
// a Variant and is turned into a long, because the extension records are searched by GUID and
// number.
qx::com::ObjectRef ExtensionToolOf(const QString& extensionGuid, const QVariant& toolId) {
  return qx::com::ObjectRef(mainToolbar().ExtensionTools()->ItemByExtensionID(extensionGuid, qx::vb::CLng(toolId)));
}

bool Application::ShowMenu(const QString& v_strMenuID, bool v_blnVisible) { return ShowMenuTool(v_strMenuID, v_blnVisible); }
bool Application::EnableMenu(const QString& v_strMenuID, bool v_blnEnabled) {
  return EnableMenuTool(v_strMenuID, v_blnEnabled);
}
bool Application::CheckMenu(const QString& v_strMenuID, bool v_blnChecked) {
  return CheckMenuTool(v_strMenuID, v_blnChecked);
}
bool Application::CheckMenuIsChecked(const QString& v_strMenuID) { return MenuToolIsChecked(v_strMenuID); }

// ---- macro items ------------------------------------------------------------------------------

qint32 Application::InsertMacroItemInMenu(const QString& MacroName, const QString& MacroItemCaption,
                                          const QString& InMenuTitleCaption, const QString& BeforeMenuItemCaption) {
  // The short form is the Ex form with an empty tag and no separator, so both share one path to
  // the macro host.
  return InsertMacroItemInMenuEx(MacroName, MacroItemCaption, InMenuTitleCaption, BeforeMenuItemCaption, QString(),
                                 false);
}

qint32 Application::InsertMacroItemInMenuEx(const QString& MacroName, const QString& MacroItemCaption,
                                            const QString& InMenuTitleCaption, const QString& BeforeMenuItemCaption,
                                            const QString& Tag, bool bAfterSeparator) {
  // The macro host works on local copies, so nothing it does to its arguments can reach the
  // caller's strings. The other macro-item members below do the same.
  QString name = MacroName, caption = MacroItemCaption, menu = InMenuTitleCaption, before = BeforeMenuItemCaption,
          tag = Tag;
  // popup is false for every item inserted this way; popup menus go through
  // InsertPopupMenuItemInMenuEx.
  bool separator = bAfterSeparator, popup = false;
  return macroHost().InsertMacroItemInMenu(name, caption, menu, before, tag, separator, popup);
}

qint32 Application::RemoveItemFromMenu(const QString& ItemCaption, const QString& FromMenuTitleCaption) {
  QString caption = ItemCaption, menu = FromMenuTitleCaption;
  return macroHost().RemoveItemFromMenu(caption, menu);
}

qint32 Application::CreatePopUpMenu(const QString& PopUpName, const QString& BmpFileName) {
  QString name = PopUpName, bitmap = BmpFileName;
  return macroHost().CreatePopUpMenu(name, bitmap);
}

qint32 Application::RemovePopUpMenu(const QString& PopUpName) {
  QString name = PopUpName;
  return macroHost().RemovePopUpMenu(name);
}

qint32 Application::InsertPopupMenuItemInMenu(const QString& PopUpName, const QString& InMenuTitleCaption,
                                              const QString& BeforeMenuItemCaption) {
  return InsertPopupMenuItemInMenuEx(PopUpName, InMenuTitleCaption, BeforeMenuItemCaption, false);
}

qint32 Application::InsertPopupMenuItemInMenuEx(const QString& PopUpName, const QString& InMenuTitleCaption,
                                                const QString& BeforeMenuItemCaption, bool bAfterSeparator) {
  QString name = PopUpName, menu = InMenuTitleCaption, before = BeforeMenuItemCaption;
  bool separator = bAfterSeparator;
  return macroHost().InsertPopupMenuItemInMenu(name, menu, before, separator);
}

qint32 Application::SetSeparatorBefore(const QString& ItemCaption, const QString& FromMenuTitleCaption,
                                       const QVariant& bHasSeparator) {
  QString caption = ItemCaption, menu = FromMenuTitleCaption;
  // The flag stays a Variant: it is copied but not converted, so its reading as true or false is
  // left to the macro host.
  QVariant flag = bHasSeparator;
  return macroHost().SetSeparatorBefore(caption, menu, flag);
}

qint32 Application::AssignBMPtoMacroItem(const QString& MacroName, const QString& BmpFileName) {
  QString name = MacroName, bitmap = BmpFileName;
  return macroHost().AssignBitmapToMacroTool(name, bitmap);
}

qint32 Application::AssignHelpIDtoMacroItem(const QString& MacroName, qint32 HelpId) {
  return AssignHelpIDtoMacroItemEx(MacroName, HelpId, QString());
}

qint32 Application::AssignHelpIDtoMacroItemEx(const QString& MacroName, qint32 HelpId, const QString& Caption) {
  QString name = MacroName, caption = Caption;
  qint32 help = HelpId;
  return macroHost().AssignHelpIdToMacroTool(name, help, caption);
}

// ---- extension tools --------------------------------------------------------------------------

void Application::RegisterExtensionMacroEventHandler(const QString& v_strExtensionGUID,
                                                     const QString& v_strExtensionEventHandler) {
  // The prefix is added without looking for one already there: "OnRun" is registered as
  // "MAC_OnRun", but "MAC_OnRun" would become "MAC_MAC_OnRun". Callers must pass the bare macro
  // name.
  mainToolbar().ExtensionTools()->RegisterExtensionMacroEventHandler(
      v_strExtensionGUID, QStringLiteral("MAC_") + v_strExtensionEventHandler);
}

qx::com::ObjectRef Application::GetToolBarExtensionTool(const QString& v_strExtensionGUID,
                                                        const QVariant& v_lngExtensionToolID) {
  return ExtensionToolOf(v_strExtensionGUID, v_lngExtensionToolID);
}

QString Application::GetToolBarExtensionToolName(const QString& v_strExtensionGUID,
                                                 const QVariant& v_lngExtensionToolID) {
  // The name comes from GetExtensionToolKey and not from the tool object, so this member does not
  // itself ask for the main toolbar.
  return GetExtensionToolKey(v_strExtensionGUID, qx::vb::CLng(v_lngExtensionToolID));
}

// ---- running a tool ---------------------------------------------------------------------------

void Application::ExecuteMenubyName(QString& strName) {
  RunToolByName(strName, QStringLiteral("Application.ExecuteMenubyName"));
}

// Takes any tool id, built-in ones included, since no prefix is checked. The source text only
// labels the error, so other callers can name themselves.
void Application::RunToolByName(QString& name, const QString& source) {
  const qx::com::Ptr<QXToolbarTool> tool = toolById(name);
  // RaiseError must not return, because the click below would otherwise get a null tool. The name
  // is joined directly to the text, so any space between them has to come from the text itself.
  if (!tool) RaiseError(QXERR_MENUTOOLNOTFOUND, source, LocalString(kMenuToolNotFoundText) + name);
  mainToolbarCalls().ClickTool(tool.get());
}

}  // namespace qx::main
