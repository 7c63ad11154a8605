#pragma once
// The main window's docking system (its public object Dock): the one service through which the
// program hosts a form in a docking pane. It wraps the main window's docking control, hands out
// pane ids, remembers which form lives in which pane, keeps an empty placeholder pane per pane
// type so that a pane reopens where the user left it, asks a hosted form before its pane
// closes, keeps the pane flags and the related tools in step when panes close or become
// active, and saves and restores the layout and the special panes (explorers, properties,
// preview, referenced-by, picture browser, framework viewers, menu browser).
//
//   auto dock = qx::com::makePtr<QXDockSystem>(mainWindow, commandBars, imageManager);
//   dock->Init(qx::ui::DockingView::install(mainWindow));
//   dock->SetState(layoutTextFromToolbarFile);
//   qint32 id = dock->Dock(form, QXDOCKState_Right, PaneTypeProperties, caption, nullptr, true,
//                          false, 0);
//   ...
//   dock->CloseDockSystem();  QString layout = dock->GetState();
//
// Pane forms: see PaneForm.h. The openers the special panes are restored with, the product
// font and the macro runner: DockServices.h. Requests on tools and the main window's
// updating flag go through ToolCalls.h. Members ignore run-time errors and answer nothing, 0 or
// False, except GetFormByPaneId (a missing key raises 5) and Save (file errors raise).
//
// A pane's tag holds its type in the low 15 bits and kPaneInUse while a form is hosted in it.
// Pane ids run from 1 to 32766. When no fresh id is left and none was released, the id of an
// empty pane is taken (its pane is removed); a pane that hosts a form is never given up, and
// without an empty pane the new pane is refused (Dock gives 0).
#include "platform/ui/docking/DockingControl.h"
#include "platform/com/Object.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QWidget>

namespace qx::ui {
class CommandBars;
class ImageManager;
}  // namespace qx::ui

namespace qx::main {

// Positions of a docked form (the type library's QXDockStates).
enum QXDockStates : qint32 {
  QXDOCKState_Top = 1,
  QXDOCKState_Bottom = 2,
  QXDOCKState_Left = 4,
  QXDOCKState_Right = 8,
  QXDOCKState_Float = 16,
  QXDOCKState_MDIChild = 32
};

// Pane types: the low 15 bits of a pane's tag.
enum PaneType : qint32 {
  PaneTypeProperties = 1,
  PaneTypeClassicExplorer = 2,
  PaneTypeOutput = 3,
  PaneTypeFrameworkViewer = 4,
  PaneTypeBrowserCollection = 5,
  PaneTypeMatrixBrowser = 6,
  PaneTypeFrameworkEditor = 7,
  PaneTypeMenuBrowser = 8,
  PaneTypePictureBrowser = 9,
  PaneTypeViewsExplorer = 10,
  PaneTypeObjectHistory = 11,
  PaneTypeHeatMapHost = 12,
  PaneTypePreview = 13,
  PaneTypeReferencedBy = 14,
  PaneTypeFurtherReferencedBy = 15,
  PaneTypeUserControl = 100,
  PaneTypeUserControlGroup = 5000  // plus the group number, at most 19999
};

// The tag bit of a pane that hosts a form.
inline constexpr qint32 kPaneInUse = 0x10000;
// The highest pane id.
inline constexpr qint32 kLastPaneId = 32766;
// DockingArea answers.
inline constexpr qint32 kDockingAreaFloating = 16;
inline constexpr qint32 kDockingAreaDocked = 64;
inline constexpr qint32 kDockingAreaNone = 128;
// Settings section of the layout and special-pane settings.
inline constexpr const char* kUserInterfaceSection = "User Interface";

class QXDockSystem : public qx::com::Object {
  Q_OBJECT

 public:
  // The main window (its size and position, its handle), its command-bar control and its
  // image manager, which Init links the docking control to.
  QXDockSystem(QWidget* mainWindow, qx::ui::CommandBars* commandBars, qx::ui::ImageManager* imageManager);
  ~QXDockSystem() override;

  // Binds the docking control and sets it up; the next new id is -1 until SetState.
  Q_INVOKABLE QVariant Init(qx::ui::DockingControl* control);

  // ---- layout and special panes
  // Reads the text Save wrote (a missing file gives the empty text) and applies it.
  Q_INVOKABLE void Load(const QString& path);
  // Applies a layout text: the control's panes become the text's empty panes, numbered 1..n
  // in control order; the maps and the released ids are emptied; theme and font applied.
  Q_INVOKABLE void SetState(const QString& layout);
  // Writes GetState's text and a line break; file errors raise.
  Q_INVOKABLE void Save(const QString& path);
  Q_INVOKABLE QString GetState();
  // The number of panes of the special types.
  Q_INVOKABLE qint16 GetSpecialPanesCount();
  // 0 reopen the special panes that were open, 1 reselect, 2 reactivate the active pane,
  // 3 reopen the picture browser, 4 reopen the views explorers. Nothing with the option of a
  // minimal start.
  Q_INVOKABLE void LoadSpecialPanesState(qint16 mode);
  Q_INVOKABLE void SaveSpecialPanesState(bool saveActive);

  // ---- panes
  // Destroys or parks every pane, from the last to the first, keeping the extra framework
  // viewers and views explorers as placeholders.
  Q_INVOKABLE void CloseDockSystem();
  Q_INVOKABLE bool IsDocked(QWidget* form);
  Q_INVOKABLE bool IsPaneDocked(qint32 paneId);
  // kDockingAreaFloating, kDockingAreaDocked or kDockingAreaNone.
  Q_INVOKABLE qint32 DockingArea(QWidget* form);
  Q_INVOKABLE qx::ui::DockingPane* GetPaneByID(qint32 paneId);
  Q_INVOKABLE qint32 GetPaneIDByhWnd(qint32 hWnd);
  Q_INVOKABLE qx::ui::DockingPane* GetPaneByhWnd(qint32 hWnd);
  // Limits the panes' sizes after the main window resized.
  Q_INVOKABLE void Resize();
  Q_INVOKABLE void AttachPane(qint32 paneId, qint32 targetPaneId);
  // Hosts the form in a pane: its own pane, the given or last pane of its type when that is
  // an empty placeholder, else a new pane (attached to the in-use pane of the type with
  // attachToPrevious). Returns the pane id; 0 when no pane could be had.
  Q_INVOKABLE qint32 Dock(QWidget* form, qint32 position, qint32 paneType, const QString& caption,
                          QWidget* neighbourForm, bool show, bool attachToPrevious, qint32 paneId);
  Q_INVOKABLE void ShowPane(qint32 paneId);
  Q_INVOKABLE void HidePane(qint32 paneId);
  Q_INVOKABLE void ClosePane(qint32 paneId);
  Q_INVOKABLE void SelectPane(qint32 paneId);
  Q_INVOKABLE bool IsPaneVisible(qint32 paneId);
  Q_INVOKABLE bool IsPaneDisplayingContent(qint32 paneId);
  // Unloads the pane's form, then destroys the pane (its id is released) or, when it is the
  // last of its type, parks it as the type's empty placeholder.
  Q_INVOKABLE void DestroyPaneByPane(qx::ui::DockingPane* pane);
  Q_INVOKABLE void DestroyPaneByID(qint32 paneId);
  Q_INVOKABLE void DestroyPaneByhWnd(qint32 hWnd);
  Q_INVOKABLE void AutoHideAllPanes(bool hide);
  Q_INVOKABLE void CloseActivePane();
  Q_INVOKABLE bool IsActivePane();
  Q_INVOKABLE void HideActivePane();
  Q_INVOKABLE void FloatActivePane();
  // Toggles the main window's workspace and the check mark of tool QXIDM_503.
  Q_INVOKABLE void HideWorkspace();
  Q_INVOKABLE qint32 GetNextAvailableDockID();
  Q_INVOKABLE QVariant FreeDockId(qint32 paneId);
  Q_INVOKABLE qint32 FindLastPaneByType(qint32 paneType);
  Q_INVOKABLE qint32 FindFirstClosedPaneByType(qint32 paneType);
  Q_INVOKABLE void SetFocusToNextPane();
  // Whether a pane is open that SetFocusToNextPane can go to (one neither closed nor auto-hidden).
  bool HasOpenPane();
  Q_INVOKABLE qint32 GetTagID(qint32 tag) { return tag & 0x7FFF; }
  Q_INVOKABLE QWidget* GetActiveForm();
  // The form under the key (decimal pane id followed by "ID"); a missing key raises 5.
  Q_INVOKABLE QWidget* GetFormByPaneId(const QString& key);

  // ---- C++ side
  qx::ui::DockingControl* control() const { return m_control.data(); }
  // The pane the control last reported as activated (0: none yet).
  qint32 activePaneId() const { return m_activePaneId; }
  // The released ids, oldest first.
  QList<qint32> freeIds() const { return m_freeIds; }

 signals:
  // A pane has closed.
  void PaneClose(qint32 PaneId);

 private:
  struct SpecialPane {
    qx::com::Ptr<qx::ui::DockingPane> pane;
    qint32 type = 0;
    QString key;
    bool firstOfType = false;
  };

  void onAction(int action, qx::com::ObjectRef paneRef, QVariant& cancel);
  void onAttachRequest(qx::com::ObjectRef paneRef);
  void paneClosed(qx::ui::DockingPane* pane);
  void updateBrowserTool();
  void SetKitResourceFile();
  qint32 NextIdAfterRenumber();
  void RenumberPanes();
  qint32 CountPanesByType(qint32 paneType);
  void SetPaneIcon(qx::ui::DockingPane* pane, qint32 paneType);
  qint32 FindNextOpenPaneIndex(qint32 start);
  void ApplyDockTheme();
  // The id of an empty pane given up when no id is left; 0 when there is none.
  qint32 takeIdOfEmptyPane();
  // The special panes with their setting keys, in control order (none without an encyclopedia).
  QList<SpecialPane> specialPanes(qint32* viewsExplorers, qint32* frameworkViewers);
  void refreshAfterRestore();
  void refreshControl(int calls);

  QWidget* formById(qint32 paneId) const;
  qx::ui::DockingPane* paneForWindow(const QString& key) const;
  void removeWindowEntry(const QString& key);

  // The size a newly docked pane starts with (Dock).
  QSize startingSize(QSize formSize, qint32 position) const;
  // The last open (not closed, not auto-hidden) pane docked at the side, or null.
  qx::ui::DockingPane* shownPaneAtSide(qx::ui::DockSide side) const;
  static constexpr int kSmallestStartingPane = 160;
  QPointer<QWidget> m_mainWindow;
  QPointer<qx::ui::CommandBars> m_commandBars;
  QPointer<qx::ui::ImageManager> m_imageManager;
  QPointer<qx::ui::DockingControl> m_control;
  QList<QMetaObject::Connection> m_connections;
  // Pane-by-window map in the order of adding ("1234hWnd" -> pane).
  QList<QPair<QString, qx::com::Ptr<qx::ui::DockingPane>>> m_paneByWindow;
  // Form-by-id map ("5ID" -> form).
  QMap<QString, QPointer<QWidget>> m_formById;
  QList<qint32> m_freeIds;  // first in, first out; each id once
  qint32 m_nextNewId = -1;
  qint32 m_activePaneId = 0;
  bool m_closingAll = false;
  bool m_destroying = false;
  bool m_floatCloseGuard = false;
  qint64 m_floatCloseTick = 0;
};

}  // namespace qx::main
