#pragma once
// The toolbar and menu system of the main window (its ATB): the program's model of the user
// interface beside the main window's command-bar control. It holds the main tool collection
// (every tool by name, band name MAINTOOLS), the bands, the add-ins' extension tools and the
// pool of ids for the tools made at run time; it answers lookups by tool name and id, turns
// the control's notifications into its own events (Click drives the command dispatcher) and
// keeps the controls in step with the tools. The tools register their pictures in the command
// bars' icon collection, which the main window shares with its image manager.
//
// There is one instance, made by the main window with its command-bar control; creation runs
// the set-up (options, tabbed workspace, the initial designer file "initial.xcb" of the
// program folder, the tools and bands bound to the control, the control kit's resource file):
//   auto atb = qx::com::makePtr<QXToolbar>(commandBars.get());
//   qx::com::connectEvent(atb.get(), &QXToolbar::Click, form, [](qx::com::ObjectRef tool) {...});
//   atb->Tools()->add(1201, "QXIDM_1201");
//   atb->Bands()->Add("Standard", 0)->Tools()->add(1201, "QXIDM_1201");
//
// Events, each with one argument (declared in this order): BandHide(band), BandShow(band),
// PopupBandOpen(band), ComboSelChange, Error, ToolLostFocus(tool), Click(tool or Nothing),
// Reset(text); ComboSelChange, Error, ToolLostFocus and Reset are never raised.
//
// What the notifications of the command bars do:
//   Execute(control)              records gExecutedMenuPopupName and gExecutedToolName; the
//                                 hide-command entry (id 505) hides the command the context
//                                 pop-up was for; otherwise the text of an edit or combo box
//                                 goes into its tool (gMenusDirty) and Click is raised
//   Update(control)               copies the tool's states into the control: controls of
//                                 pop-up menus always, every control during a forced pass
//                                 (Update True); nothing while gMenuUpdateBusy is set
//   UpdateRequest()               Update := True
//   ControlSelected(control)      gCurrentMenuPopupName := the outermost shell pop-up above it
//   InitCommandsPopup(bar)        PopupBandOpen for the band of the bar's title
//   ToolBarVisibleChanged(bar)    BandHide / BandShow for the band of the bar's title
//   ContextMenu(info)             Update := True; appends the hide-command entry
//   TrackingModeChanged(bar, on)  harvests what was typed into the boxes of the bar left; the
//                                 work-reference combo (QXIDM_10055) tells the main window
//   CustomizePopupBuilt(bar, pop) appends the reset entry (10009) and replaces the control
//                                 kit's Customize entry (35001) by the program's (10008)
#include "platform/com/Object.h"
#include "main/commandbars/ToolIdPool.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace qx::ui {
class CommandBar;
class CommandBarControl;
class CommandBars;
class ImageManager;
class ImageManagerIcons;
class PersistOptions;
class TabWorkspace;
class TabWorkspaceItem;
class Timer;
}  // namespace qx::ui

namespace qx::xml {
class Document;
class Node;
}  // namespace qx::xml

namespace qx::main {

class QXToolBarExtensions;
class QXToolbarBand;
class QXToolbarBands;
class QXToolbarTool;
class QXToolbarTools;

class QXToolbar : public qx::com::Object {
  Q_OBJECT
  Q_MOC_INCLUDE("main/commandbars/QXToolBarExtensions.h")
  Q_MOC_INCLUDE("main/commandbars/QXToolbarBands.h")
  Q_MOC_INCLUDE("main/commandbars/QXToolbarTool.h")
  Q_MOC_INCLUDE("main/commandbars/QXToolbarTools.h")
  Q_MOC_INCLUDE("platform/ui/commandbars/CommandBars.h")
  Q_PROPERTY(qx::ui::CommandBars* m_objToolBar READ m_objToolBar WRITE setToolBar)
  Q_PROPERTY(qx::main::QXToolbarBands* Bands READ Bands)
  Q_PROPERTY(qx::main::QXToolbarTools* Tools READ Tools)
  Q_PROPERTY(qx::main::QXToolBarExtensions* ExtensionTools READ ExtensionTools)
  Q_PROPERTY(qx::main::QXToolbarTool* ActiveTool READ ActiveTool)
  Q_PROPERTY(bool AllowRecalc READ AllowRecalc WRITE setAllowRecalc)
  Q_PROPERTY(bool Update READ Update WRITE setUpdate)
  Q_PROPERTY(qx::ui::TabWorkspace* m_objWorkspace READ m_objWorkspace WRITE setWorkspace)

 public:
  // Binds the command-bar control (may be null: no set-up of the control) and runs the
  // set-up; the tool-id pool is not seeded.
  explicit QXToolbar(qx::ui::CommandBars* commandBars = nullptr);
  ~QXToolbar() override;

  qx::ui::CommandBars* m_objToolBar() const { return m_toolBar.get(); }
  // Binds the control and its notifications (those of the control bound before end).
  void setToolBar(qx::ui::CommandBars* commandBars);
  // All bands, the main tools and the extension tools; each is made on first use and the
  // same afterwards.
  QXToolbarBands* Bands() const;
  QXToolbarTools* Tools() const;
  QXToolBarExtensions* ExtensionTools() const;

  // ---- lookups (absence is reported by the result, not by an error)
  // The control type of the keyboard-tracking bar's selected control as a number: button 0,
  // button pop-up 5, combo box 2, edit box 3, custom control 8; -1 otherwise.
  Q_INVOKABLE qint32 GetCurrentSelectedToolType();
  // The tool of the keyboard-tracking bar's selected control; nothing when none.
  Q_INVOKABLE qx::main::QXToolbarTool* GetCurrentSelectedTool();
  // True when the catalogue of designed controls has a control with that id.
  Q_INVOKABLE bool IsTool(qint32 ToolID);
  // True while the command bars take the key presses: a bar tracks the keyboard and its
  // selected control (if any) is no combo, edit or custom control.
  Q_INVOKABLE bool IsEatingKeypresses();
  // The id of the first catalogue control whose Parameter is Name (exact); 0 when none.
  Q_INVOKABLE qint32 GetIDFromName(const QString& Name);
  // That catalogue control; nothing when none.
  Q_INVOKABLE qx::ui::CommandBarControl* GetToolFromName(const QString& Name);
  // The tool whose control is selected (the tracking bar's, else the first bar's with one).
  QXToolbarTool* ActiveTool();
  // True when the command bars came from the user toolbar file.
  Q_INVOKABLE bool IsUserTBFile() const { return m_userFileLoaded; }
  // The docking layout taken from the toolbar file, or stored by UpdateLastLoadedState.
  Q_INVOKABLE QString GetDockState() const { return m_lastDockState; }
  Q_INVOKABLE void UpdateLastLoadedState(const QString& DockState) { m_lastDockState = DockState; }
  // Lays the command bars and the tabbed workspace out again, unless AllowRecalc is False.
  Q_INVOKABLE void RecalcLayout();
  // RecalcLayout at the next turn of the event loop, before anything is painted: the requests
  // made until then make one layout (as Qt coalesces a widget's layout requests).
  void RecalcLayoutSoon();
  bool AllowRecalc() const { return !m_noRecalc; }
  void setAllowRecalc(bool on) { m_noRecalc = !on; }
  // Has no effect.
  Q_INVOKABLE void Localise() {}

  // ---- refresh
  // A forced refresh of every control is requested; setting it makes the control's update
  // period 100 ms (True) or ten minutes (False).
  bool Update() const { return m_update; }
  void setUpdate(bool on);

  // ---- colour pickers, tool ids
  // The colour picker of that name, built first (tool, pop-up band, fifteen swatches, the
  // automatic and the more-colours entries; eighteen ids of the pool) when there is none.
  Q_INVOKABLE qx::main::QXToolbarTool* AddColorPicker(qint32 toolID, const QString& toolName, const QString& caption);
  // The next free id of the tool-id pool; -1 when the pool is not seeded or has run out.
  Q_INVOKABLE qint32 GetNextInternalToolID();

  // ---- toolbar files (ToolbarFileLoad.cpp, ToolbarFileSave.cpp)
  // Builds the command bars: from the user toolbar file when it exists, is XML and passes the
  // version rules (written by this program's version or an older one, format 5 or later, the
  // current locale); otherwise from the definition file and the menu extension files (".tbx")
  // of its folder, taking from a rejected user file only its docking layout and key bindings.
  // A user file written by a newer program, or with a version it cannot read, is first copied
  // beside itself. Adds the three version controls and applies the look. An error of the
  // definition file ends the load (shown with -QAReporting); an error of an extension file is
  // logged (string 457) and that file skipped. A user file the command bars refuse ends the
  // program after a message (and, without -QAReporting, the file is deleted).
  Q_INVOKABLE void Load(const QString& DefinitionFile, const QString& UserFile);
  // Writes the user toolbar file: the command bars' designer state without hide flags, wide
  // icons, unnamed catalogue controls and empty pop-ups, with the program's tags on the
  // catalogue controls and bars, and the docking layout. Errors reach the caller; a state
  // that is not XML writes nothing.
  Q_INVOKABLE void Save(const QString& UserFile, const QString& DockState);

  // ---- pop-ups, customising, theme
  // Raises Click for the tool of the catalogue control with that id (Nothing when none).
  Q_INVOKABLE void ExecuteToolID(qint32 ToolID);
  // Opens the control kit's Customize dialog through its catalogue control 35001 (raises
  // when there is none), after the menus' entries took the catalogue's visibility.
  Q_INVOKABLE void ShowCustomizeToolbarsDialog();
  // Shows the band's enabled and visible tools as a pop-up menu at the cursor; True when it
  // had entries and was shown. False at once while a pop-up of this kind is open.
  Q_INVOKABLE bool ShowBandAsPopup(const QString& bandName);
  // The name, size (rounded) and character set of the command bars' font.
  Q_INVOKABLE void GetComboBoxFont(QString& r_strName, qint32& r_lSize, qint16& r_lCharset);
  qx::ui::TabWorkspace* m_objWorkspace() const { return m_workspace.get(); }
  // Binds the tabbed workspace and its right-click and selection notifications.
  void setWorkspace(qx::ui::TabWorkspace* workspace);

  // ---- program only ---------------------------------------------------------------------
  // Binds the main tools (emptied) to the control's catalogue and the bands to its menu bar,
  // the control and the catalogue: done at set-up and again at each toolbar-file load.
  void bindCollections();
  // The collection in which the tools' pictures are registered: the command bars' icons.
  qx::ui::ImageManagerIcons* iconCollection() const;
  ToolIdPool& toolIdPool() { return m_toolIds; }
  // The tool of a control: by its Parameter, or, with an empty one, by the Parameter of the
  // catalogue control of the same type and id; null when none. Errors are ignored.
  qx::com::Ptr<QXToolbarTool> FindToolForControl(qx::ui::CommandBarControl* control) const;
  // For the toolbar-file loader: the colour table filled on the first call for this object
  // (True), nothing changed afterwards (False); the visual theme from the settings; the
  // source of the command bars.
  bool InitColorTable();
  void ApplyToolbarTheme();
  void setUserFileLoaded(bool on) { m_userFileLoaded = on; }
  // The names the tracking notifications keep (for tests and the tool check).
  QString trackedToolName() const { return m_trackedToolName; }
  // The main window's image manager, whose icons the command bars take at each load.
  void setImageManager(qx::ui::ImageManager* imageManager);

 signals:
  void BandHide(qx::com::ObjectRef Band);
  void BandShow(qx::com::ObjectRef Band);
  void PopupBandOpen(qx::com::ObjectRef Band);
  void ComboSelChange();
  void Error();
  void ToolLostFocus(qx::com::ObjectRef Tool);
  void Click(qx::com::ObjectRef Tool);
  void Reset(const QString& BandName);

 private:
  void setUp();
  void setKitResourceFile();
  void connectToolBar();
  // The command bars' notifications.
  void onExecute(qx::ui::CommandBarControl* control);
  void onUpdate(qx::ui::CommandBarControl* control);
  void updateSoon();
  void onControlSelected(qx::ui::CommandBarControl* control);
  void onPopupOpening(qx::ui::CommandBar* bar);
  void onVisibleChanged(qx::ui::CommandBar* bar);
  void onContextMenu(qx::ui::CommandBar* popup);
  void onTrackingModeChanged(qx::ui::CommandBar* bar, bool mode);
  void onCustomizePopupBuilt(qx::ui::CommandBar* popup);
  // Copies what was typed into the tracked bar's boxes into their tools, then forgets the bar.
  void ReadTextsFromTrackedBar();
  // The band whose Caption is the bar's title; null when none (errors ignored).
  QXToolbarBand* bandForBar(qx::ui::CommandBar* bar) const;
  // Adds the band's shown tools to the pop-up bar; True when it added any.
  bool FillPopupFromBand(qx::ui::CommandBar* bar, const QString& bandName);
  void SyncMenuBarVisibility();
  void SyncPopupVisibility(qx::ui::CommandBarControl* control);
  // The tabbed workspace's notifications.
  void m_objWorkspace_RClick(qx::ui::TabWorkspaceItem* item);
  void m_objWorkspace_SelectedChanged(qx::ui::TabWorkspaceItem* item);
  // A main tool for an entry of a colour picker's band (a swatch, automatic, more colours),
  // with a new id of the pool; null when the pool has none.
  qx::com::Ptr<QXToolbarTool> addColorEntry(const QString& name);

  // The toolbar files' readers and writer (ToolbarFileLoad.cpp, ToolbarFileSave.cpp).
  // The persistence options of the command bars, set for the toolbar files.
  qx::ui::PersistOptions* GetPersistenceOptions();
  // The three version rules on a loaded user file; False when the file is rejected (a newer
  // or unreadable version is copied aside first).
  bool PassesVersionRules(const qx::xml::Node& document, const QString& userFile, const QString& version,
                          const QString& locale);
  // A user file that does not parse: moved aside (".damaged") and said so once.
  void KeepDamagedUserFile(const QString& userFile);
  // The accepted user file into the command bars; False when the command bars refused it.
  bool LoadUserFile(qx::xml::Document& document);
  void LoadDefinitionFiles(qx::xml::Document& document, const QString& definitionFile);
  void ReadDefinitions(const qx::xml::Node& document, bool extensionFile);
  void ReadToolDefinition(const qx::xml::Node& element, bool extensionFile);
  qx::com::Ptr<QXToolbarTool> FindBandEntryTool(const QString& name, qint32 toolID, const qx::xml::Node& extension);
  void ReadBandDefinition(const qx::xml::Node& element, bool extensionFile);
  bool ParseShortcutKey(const qx::xml::Node& element, qint32& flags, qint32& key, qint32& toolID);
  void RestoreBandFromTags(const qx::xml::Node& bar);
  void RestoreToolFromTags(const QHash<QString, qx::xml::Node>& tagsByName, qx::ui::CommandBarControl* control);
  void LoadFromRejectedFile(const QString& path);
  void AddVersionControls(const QString& version, const QString& locale);
  void ApplyLook();

  qx::com::Ptr<qx::ui::CommandBars> m_toolBar;
  qx::com::Ptr<qx::ui::TabWorkspace> m_workspace;
  mutable qx::com::Ptr<QXToolbarBands> m_bands;
  mutable qx::com::Ptr<QXToolbarTools> m_tools;
  mutable qx::com::Ptr<QXToolBarExtensions> m_extensions;
  ToolIdPool m_toolIds;
  QString m_lastDockState;
  bool m_userFileLoaded = false;
  // A damaged user file that could not be moved aside: the save at exit leaves it alone.
  bool m_keepUserFile = false;
  bool m_noRecalc = false;
  bool m_update = false;
  qx::ui::Timer* m_updateSoon = nullptr;  // the forced refresh's turn (updateSoon)
  bool m_layoutSoon = false;              // a RecalcLayoutSoon waits for its turn
  // The forced refresh pass.
  bool m_forcedPass = false;
  qint32 m_lastControlIndex = 0;
  qint32 m_indexDrops = 0;
  // The keyboard tracking.
  qx::com::Ptr<qx::ui::CommandBar> m_trackedBar;
  QString m_trackedToolName;
  qx::com::Ptr<qx::ui::ImageManager> m_imageManager;
  bool m_colorTableFilled = false;
  bool m_popupShowing = false;
  QSet<QString> m_fillingBands;  // bands being filled into a pop-up, lower-case
};

}  // namespace qx::main
