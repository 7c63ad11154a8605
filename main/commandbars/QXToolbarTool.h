#pragma once
// One tool of the user interface (a menu item, a toolbar button, a pop-up that opens a sub-band,
// a combo box or an edit box) as the program sees it: its name, id, states, combo list, pending
// updates and macro argument, over the command-bar control that shows it, to which the visible
// properties are forwarded.
//
// A main tool is the one object the toolbar's main collection (Tools) holds for a name; its
// control is the catalogue's control. A band copy is made afresh by a band's collection for a
// control on the band's bar each time it is asked for; whatever must outlive it (sub-band,
// command id, update flags, draw-menu mark, check propagation) is kept on the main tool of the
// same name and reached through the toolbar (the tool's owner).
//
// Tool types, and the control types behind them (both directions):
//   tool 0 = control 1 (and every type not listed), plain command
//   tool 1 = control 4, pop-up of the second kind
//   tool 2 = control 5, combo box (list operations, CBWidth, CBHwnd, Text selects the item)
//   tool 3 = control 6, edit box (EditWidth)
//   tool 4 = control 8, nothing special
//   tool 5 = control 3, pop-up that carries a sub-band
// Creation kinds are the tool types 0 to 5, plus kind 6, which makes control type 4 as kind 1.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::ui {
class CommandBarControl;
class ImageManagerIcons;
}  // namespace qx::ui

namespace qx::main {

class QXToolbar;
class QXToolbarBand;

// The control type a creation kind makes, and the tool type a control type reads as.
qint32 ControlTypeForKind(qint32 kind);
qint32 ToolTypeForControlType(qint32 controlType);

class QXToolbarTool : public qx::com::Object {
  Q_OBJECT
  Q_MOC_INCLUDE("main/commandbars/QXToolbarBand.h")
  Q_MOC_INCLUDE("platform/ui/commandbars/CommandBarControl.h")
  Q_PROPERTY(QString MacroArgument READ MacroArgument WRITE setMacroArgument)
  Q_PROPERTY(qint32 Alignment READ Alignment WRITE setAlignment)
  Q_PROPERTY(bool BeginGroup READ BeginGroup WRITE setBeginGroup)
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(QString name READ name WRITE setName)
  Q_PROPERTY(QString SubBandName READ SubBandName)
  Q_PROPERTY(qx::main::QXToolbarBand* SubBand READ SubBand WRITE setSubBand)
  Q_PROPERTY(QString Category READ Category WRITE setCategory)
  Q_PROPERTY(QString Description READ Description WRITE setDescription)
  Q_PROPERTY(qint32 HelpContextID READ HelpContextID WRITE setHelpContextID)
  Q_PROPERTY(qint32 Style READ Style WRITE setStyle)
  Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(bool Checked READ Checked WRITE setChecked)
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE setToolTipText)
  Q_PROPERTY(QString DisabledReason READ DisabledReason WRITE setDisabledReason)
  Q_PROPERTY(QString ExecCommandID READ ExecCommandID WRITE setExecCommandID)
  Q_PROPERTY(qint32 UpdateFlags READ UpdateFlags WRITE setUpdateFlags)
  Q_PROPERTY(qint32 iconID READ iconID WRITE setIconID)
  Q_PROPERTY(qint32 toolID READ toolID WRITE setToolID)
  Q_PROPERTY(qint32 ControlType READ ControlType WRITE setControlType)
  Q_PROPERTY(qint32 CBListCount READ CBListCount)
  Q_PROPERTY(qint32 CBListIndex READ CBListIndex WRITE setCBListIndex)
  Q_PROPERTY(qint32 CBWidth READ CBWidth WRITE setCBWidth)
  Q_PROPERTY(qint32 EditWidth READ EditWidth WRITE setEditWidth)
  Q_PROPERTY(qint32 ROState READ ROState WRITE setROState)
  Q_PROPERTY(bool DropDownListStyle READ DropDownListStyle WRITE setDropDownListStyle)
  Q_PROPERTY(bool IsDrawMenuPopup READ IsDrawMenuPopup WRITE setIsDrawMenuPopup)
  Q_PROPERTY(qint32 CBHwnd READ CBHwnd)

 public:
  QXToolbarTool();
  ~QXToolbarTool() override;

  // Combo box: True when text is not in the list.
  Q_INVOKABLE bool CanItemBeAdded(const QString& text) const;
  // Combo box: moves the item equal to text to the top of the list; the list index follows
  // the items it pointed at (0 becomes 1).
  Q_INVOKABLE void MoveItemToTop(const QString& text);

  QString MacroArgument() const { return m_macroArgument; }
  void setMacroArgument(const QString& value);
  // Always 4; a new value is ignored.
  qint32 Alignment() const { return 4; }
  void setAlignment(qint32) {}
  bool BeginGroup() const;
  void setBeginGroup(bool on);
  QString Caption() const;
  void setCaption(const QString& caption);
  // The tool name, kept in the control's Parameter.
  QString name() const;
  void setName(const QString& name);
  // The name of the band the pop-up opens; "" when it opens none.
  QString SubBandName() const;
  QXToolbarBand* SubBand() const;
  void setSubBand(QXToolbarBand* band);
  QString Category() const;
  void setCategory(const QString& category);
  QString Description() const;
  void setDescription(const QString& text);
  qint32 HelpContextID() const { return m_helpContextID; }
  void setHelpContextID(qint32 id) { m_helpContextID = id; }
  // The button style of plain buttons and pop-up buttons: 1 caption only, 2 and 3 with the
  // picture; 0 for anything else and for other tool types (which ignore a new value).
  qint32 Style() const;
  void setStyle(qint32 style);
  bool Enabled() const;
  void setEnabled(bool on);
  bool Visible() const;
  void setVisible(bool on);
  bool Checked() const;
  void setChecked(bool on);
  // With propagate on a band copy: the main tool's check mark; otherwise this control's.
  Q_INVOKABLE void Checked2(const QVariant& value, bool propagate);
  // The tool's text; on a combo box setting it selects the equal item (0: none).
  QString Text() const { return m_text; }
  void setText(const QString& text);
  QString ToolTipText() const;
  void setToolTipText(const QString& text);
  // Why the tool is disabled, its tip and status text while it is ("": none).
  QString DisabledReason() const;
  void setDisabledReason(const QString& text);
  // Kept on the main tool; a band copy reads and writes its main tool's.
  QString ExecCommandID() const;
  void setExecCommandID(const QString& id);
  qint32 UpdateFlags() const;
  void setUpdateFlags(qint32 flags);
  bool IsDrawMenuPopup() const;
  void setIsDrawMenuPopup(bool on);
  // The picture id from the toolbar file; 0 = none.
  qint32 iconID() const { return m_iconID; }
  void setIconID(qint32 id) { m_iconID = id; }
  // The control's id; it can be set only while it is 0.
  qint32 toolID() const;
  void setToolID(qint32 id);
  // The tool type (see above); it cannot be changed.
  qint32 ControlType() const;
  void setControlType(qint32) {}

  // Binds a control: Create also gives it the picture of its resource (id + 1000), Init
  // marks the tool as main tool or band copy.
  Q_INVOKABLE void Create(qx::ui::CommandBarControl* control);
  Q_INVOKABLE void Init(qx::ui::CommandBarControl* control, bool isMain);
  // Removes the picture registered under the tool id and shows that id's picture again.
  Q_INVOKABLE void ClearPicture();
  // Shows the picture of a tool that shows one (style 2 or 3), in its style.
  Q_INVOKABLE void CopyPicture(qx::main::QXToolbarTool* source);
  // Gives the tool a picture: a picture object, the id of a registered picture (this
  // tool's own id loads its resource), or a picture file; without an argument the tool's
  // iconID, else its id. Style 2 when a picture was set, else 1. Failures are ignored.
  Q_INVOKABLE void SetPicture(const QVariant& picture = QVariant());

  // Combo boxes (do nothing, or give 0 or "", for other tools). Positions are 1-based,
  // except the index of CBListItem, which counts from 0.
  Q_INVOKABLE void CBListAddItem(const QString& text);
  Q_INVOKABLE void CBListRemoveItem(qint32 index);
  Q_INVOKABLE void CBListRemoveLastItem();
  Q_INVOKABLE void CBListAddItemAtTop(const QString& text);
  Q_INVOKABLE void CBListClear();
  qint32 CBListCount() const;
  Q_INVOKABLE QString CBListItem(qint32 index) const;
  // The selected item (0: none); setting it on a combo box sets Text to that item.
  qint32 CBListIndex() const { return m_listIndex; }
  void setCBListIndex(qint32 index);
  Q_INVOKABLE qint32 CBListFindItem(const QString& text) const;
  qint32 CBWidth() const;
  void setCBWidth(qint32 width);
  qint32 EditWidth() const;
  void setEditWidth(qint32 width);
  // How the tool behaves while the workspace is read-only (the command handlers read it).
  qint32 ROState() const { return m_roState; }
  void setROState(qint32 state) { m_roState = state; }
  bool DropDownListStyle() const;
  void setDropDownListStyle(bool on);
  // The window of the combo box; 0 when it has none.
  qint32 CBHwnd() const;

  // ---- program only ---------------------------------------------------------------------
  bool IsExtensionTool() const { return m_isExtensionTool; }
  void setIsExtensionTool(bool on) { m_isExtensionTool = on; }
  // False: the toolbar copies what the user typed into the control back into Text.
  bool IgnoreControlText() const { return m_ignoreControlText; }
  void setIgnoreControlText(bool on) { m_ignoreControlText = on; }
  qx::ui::CommandBarControl* Control() const { return m_control.get(); }
  bool isMain() const { return m_isMain; }
  // The toolbar the tool belongs to (set by the collection that makes it).
  QXToolbar* toolbar() const { return m_toolbar.get(); }
  void setToolbar(QXToolbar* toolbar);
  // The main tool of this tool's name: itself for a main tool; null when the main
  // collection has none.
  qx::com::Ptr<QXToolbarTool> mainTool() const;

 private:
  // The control; raises 91 when there is none.
  qx::ui::CommandBarControl* control() const;
  // The main tool of a band copy; raises 91 when there is none.
  QXToolbarTool* requireMainTool() const;
  bool isCombo() const;
  qx::ui::ImageManagerIcons* icons() const;
  // Registers a picture under the control's icon id; true when that worked.
  bool registerPicture(const QVariant& picture, bool asIcon);
  void recordChange();

  qx::com::Ptr<qx::ui::CommandBarControl> m_control;
  qx::com::WeakPtr<QXToolbar> m_toolbar;
  bool m_isMain = false;
  qx::com::Ptr<QXToolbarBand> m_subBand;
  QString m_execCommandID;
  qint32 m_updateFlags = 0;
  bool m_isDrawMenuPopup = false;
  qint32 m_helpContextID = 0;
  QString m_macroArgument;
  qint32 m_iconID = 0;
  qint32 m_listIndex = 0;
  QString m_text;
  qint32 m_roState = 0;
  bool m_isExtensionTool = false;
  bool m_ignoreControlText = true;
};

}  // namespace qx::main
