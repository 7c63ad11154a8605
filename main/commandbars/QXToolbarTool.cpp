/*
 * Presents one command-bar control as a tool: most properties read and write the bound control,
 * while the text, list index, macro argument and similar values live in the tool object itself.
 * Create or Init must bind a control first, because most accessors raise an error without one.
 * Sub-band, command id, update flags and the draw-menu mark belong to the main tool; a band copy
 * finds it by passing its control's Parameter to the toolbar's Tools(), so it needs setToolbar
 * before those are used. Pictures go through the toolbar's icon collection, and the button style
 * then decides whether the picture or just the caption shows.
 */
#include "main/commandbars/QXToolbarTool.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/commandbars/ToolCheckHooks.h"

#include "platform/com/Err.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Variant.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/ImageManager.h"

#include <QMetaType>

namespace qx::main {

using qx::com::ComError;
using qx::ui::CommandBarControl;

namespace {

// These are tool types as ToolTypeForControlType returns them, not control types, so they must
// change together with that function.
constexpr qint32 kComboTool = 2;
constexpr qint32 kEditTool = 3;
// Picture resources of a tool are numbered from its id plus this.
constexpr qint32 kResourceOffset = 1000;
// Kinds of LoadIconSetPicture.
constexpr qint32 kBitmap = 0;
constexpr qint32 kIcon = 1;

bool isMissingArgument(const QVariant& v) { return !v.isValid() || qx::com::isMissing(v); }

// Text made of digits is not a number here, so SetPicture treats the string "57" as a file path
// and the integer 57 as a picture id.
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Kinds 1 and 6 share a control type, so the mapping does not reverse fully: a control made with
// kind 6 reads back as tool type 1. Kind 0 and unknown kinds give a plain button.
qint32 ControlTypeForKind(qint32 kind) {
  switch (kind) {
    case 1:
    case 6:
      return qx::ui::ControlSplitButtonPopup;
    case 2:
      return qx::ui::ControlComboBox;
    case 3:
      return qx::ui::ControlEdit;
    case 4:
      return qx::ui::ControlCustom;
    case 5:
      return qx::ui::ControlButtonPopup;
    default:
      return qx::ui::ControlButton;
  }
}

qint32 ToolTypeForControlType(qint32 controlType) {
  switch (controlType) {
    case qx::ui::ControlSplitButtonPopup:
      return 1;
    case qx::ui::ControlComboBox:
      return 2;
    case qx::ui::ControlEdit:
      return 3;
    case qx::ui::ControlCustom:
      return 4;
    case qx::ui::ControlButtonPopup:
      return 5;
    default:
      return 0;
  }
}

QXToolbarTool::QXToolbarTool() = default;
QXToolbarTool::~QXToolbarTool() = default;

// ---- binding ------------------------------------------------------------------------------

CommandBarControl* QXToolbarTool::control() const {
  // Methods call control() first for this check and may then use m_control directly.
  if (!m_control) throw ComError(qx::com::ObjectVariableNotSet);
  return m_control.get();
}

// The toolbar is held weakly: a tool does not keep it alive, and lookups through it must cope with
// null.
void QXToolbarTool::setToolbar(QXToolbar* toolbar) { m_toolbar = toolbar; }

// The lookup key is the control's current Parameter, so it is repeated on each call and nothing is
// cached. An unbound band copy, or one whose toolbar is gone, gives null instead of an error.
qx::com::Ptr<QXToolbarTool> QXToolbarTool::mainTool() const {
  if (m_isMain) return qx::com::Ptr<QXToolbarTool>(const_cast<QXToolbarTool*>(this));
  QXToolbar* tb = m_toolbar.get();
  if (!tb || !m_control) return {};
  return tb->Tools()->item(m_control->Parameter());
}

// Turns the null of mainTool() into an error, so that a band copy's forwarded getter fails visibly
// and does not return a default value as if it were the stored one.
QXToolbarTool* QXToolbarTool::requireMainTool() const {
  qx::com::Ptr<QXToolbarTool> main = mainTool();
  if (!main) throw ComError(qx::com::ObjectVariableNotSet);
  return main.get();  // the main collection keeps it
}

// An unbound tool counts as no combo box, which is why the list methods do nothing on it where the
// plain properties raise an error.
bool QXToolbarTool::isCombo() const { return m_control && ToolTypeForControlType(m_control->Type()) == kComboTool; }

// Raises when the toolbar is gone or has no icon collection. Create, registerPicture and
// SetPicture catch that; ClearPicture lets it reach its caller.
qx::ui::ImageManagerIcons* QXToolbarTool::icons() const {
  QXToolbar* tb = m_toolbar.get();
  qx::ui::ImageManagerIcons* icons = tb ? tb->iconCollection() : nullptr;
  if (!icons) throw ComError(qx::com::ObjectVariableNotSet);
  return icons;
}

void QXToolbarTool::recordChange() {
  if (commandLineOptions().gToolCheck) toolCheckHooks().ToolCheckUpdateTool(this);
}

// Leaves the picture and style alone. isMain decides where shared state lives: tools in the main
// collection must get true, since with false a forwarded call would look up the same tool again
// without end.
void QXToolbarTool::Init(CommandBarControl* control, bool isMain) {
  m_control = control;
  m_isMain = isMain;
}

void QXToolbarTool::Create(CommandBarControl* control) {
  m_control = control;
  // A tool without a picture resource (or whose picture cannot be registered) shows its
  // caption: picture problems never stop the tool from being made.
  try {
    // The resource number is offset but the registration below uses the plain id: control id 42
    // loads resource 1042 and registers it as 42.
    const qx::com::ObjectRef picture = LoadIconSetPicture(control->Id() + kResourceOffset, kBitmap);
    if (!picture) {
      setStyle(1);
      return;
    }
    icons()->AddBitmap(qx::com::toVariant(picture), control->Id(), 0, false);
    // Reached only once the bitmap is registered; if that raised, the style stays as it was
    // before.
    setStyle(2);
  } catch (const ComError&) {
  }
}

// ---- plain properties of the control -------------------------------------------------------

bool QXToolbarTool::BeginGroup() const { return control()->BeginGroup(); }
void QXToolbarTool::setBeginGroup(bool on) { control()->setBeginGroup(on); }

QString QXToolbarTool::Caption() const { return control()->Caption(); }
void QXToolbarTool::setCaption(const QString& caption) {
  // An equal caption ends here, so neither the control nor the tool-check hook sees a change.
  if (control()->Caption() == caption) return;
  m_control->setCaption(caption);
  recordChange();
}

QString QXToolbarTool::name() const { return control()->Parameter(); }
// On a band copy this also changes which main tool the copy resolves to from now on.
void QXToolbarTool::setName(const QString& name) { control()->setParameter(name); }

QString QXToolbarTool::Category() const { return control()->Category(); }
void QXToolbarTool::setCategory(const QString& category) { control()->setCategory(category); }

QString QXToolbarTool::Description() const { return control()->DescriptionText(); }
void QXToolbarTool::setDescription(const QString& text) { control()->setDescriptionText(text); }

bool QXToolbarTool::Enabled() const { return control()->Enabled(); }
void QXToolbarTool::setEnabled(bool on) { control()->setEnabled(on); }
bool QXToolbarTool::Visible() const { return control()->Visible(); }
void QXToolbarTool::setVisible(bool on) { control()->setVisible(on); }
bool QXToolbarTool::Checked() const { return control()->Checked(); }
void QXToolbarTool::setChecked(bool on) { control()->setChecked(on); }

void QXToolbarTool::Checked2(const QVariant& value, bool propagate) {
  // The band copy's own control is not written on this path; the value goes to the main tool's
  // control. A main tool asked to propagate falls through and sets itself.
  if (propagate && !m_isMain) {
    // The reduced shell skips a name its main collection lacks.
    if (reducedShell())
      qx::com::ignoreComError([&] { requireMainTool()->Checked2(value, false); });
    else
      requireMainTool()->Checked2(value, false);
    return;
  }
  control()->setChecked(qx::vb::CBool(value));
}

QString QXToolbarTool::DisabledReason() const { return control()->DisabledReason(); }
void QXToolbarTool::setDisabledReason(const QString& text) { control()->setDisabledReason(text); }

QString QXToolbarTool::ToolTipText() const { return control()->TooltipText(); }
void QXToolbarTool::setToolTipText(const QString& text) {
  // Read before the write, since afterwards the old text is gone. The control is written even when
  // the text is equal; just the change record depends on the comparison.
  const QString previous = control()->TooltipText();
  m_control->setTooltipText(text);
  if (previous != text) recordChange();
}

void QXToolbarTool::setMacroArgument(const QString& value) {
  // Kept on this object without forwarding, so a value set on a band copy does not reach the main
  // tool.
  if (value == m_macroArgument) return;
  m_macroArgument = value;
  recordChange();
}

// Split-button pop-ups (tool type 1) read 0 here, as combo and edit boxes do; setStyle ignores the
// same types.
qint32 QXToolbarTool::Style() const {
  const qint32 type = control()->Type();
  if (type != qx::ui::ControlButton && type != qx::ui::ControlButtonPopup) return 0;
  const qint32 style = m_control->Style();
  return style >= 1 && style <= 3 ? style : 0;
}

void QXToolbarTool::setStyle(qint32 style) {
  const qint32 type = control()->Type();
  if (type != qx::ui::ControlButton && type != qx::ui::ControlButtonPopup) return;
  // Values outside 1 to 3 are stored as 0, for example 7 becomes 0.
  m_control->setStyle(style >= 1 && style <= 3 ? style : 0);
}

qint32 QXToolbarTool::toolID() const { return control()->Id(); }
void QXToolbarTool::setToolID(qint32 id) {
  // Ids identify commands: once a control has one it keeps it.
  if (control()->Id() == 0) m_control->setId(id);
}

qint32 QXToolbarTool::ControlType() const { return ToolTypeForControlType(control()->Type()); }

// ---- state kept on the main tool -----------------------------------------------------------

QString QXToolbarTool::SubBandName() const {
  if (!m_isMain) return requireMainTool()->SubBandName();
  return m_subBand ? m_subBand->BandName() : QString();
}

QXToolbarBand* QXToolbarTool::SubBand() const {
  if (!m_isMain) return requireMainTool()->SubBand();
  return m_subBand.get();
}

// The band is stored before the control type is checked, so a control that is no pop-up still gets
// its sub-band; the check merely reports it. The tool holds a counted reference to the band, and
// null releases it.
void QXToolbarTool::setSubBand(QXToolbarBand* band) {
  if (!m_isMain) {
    requireMainTool()->setSubBand(band);
    return;
  }
  m_subBand = band;
  if (!qx::ui::isPopupType(control()->Type()) && commandLineOptions().gQAReporting)
    ShowMessage(QStringLiteral("Error in toolbar file - Unable to convert tool to Popup - ") + Caption() +
                QStringLiteral(" - ") + name() + QStringLiteral(" OBJ = ") + QString::number(m_control->Type()));
}

// A new band copy starts with an empty id, flags 0 and the mark off, so reading its own members
// would hide what was set on the main tool. The two properties below follow the same pattern.
QString QXToolbarTool::ExecCommandID() const { return m_isMain ? m_execCommandID : requireMainTool()->ExecCommandID(); }
void QXToolbarTool::setExecCommandID(const QString& id) {
  if (m_isMain)
    m_execCommandID = id;
  else
    requireMainTool()->setExecCommandID(id);
}

qint32 QXToolbarTool::UpdateFlags() const { return m_isMain ? m_updateFlags : requireMainTool()->UpdateFlags(); }
void QXToolbarTool::setUpdateFlags(qint32 flags) {
  if (m_isMain)
    m_updateFlags = flags;
  else
    requireMainTool()->setUpdateFlags(flags);
}

bool QXToolbarTool::IsDrawMenuPopup() const { return m_isMain ? m_isDrawMenuPopup : requireMainTool()->IsDrawMenuPopup(); }
void QXToolbarTool::setIsDrawMenuPopup(bool on) {
  if (m_isMain)
    m_isDrawMenuPopup = on;
  else
    requireMainTool()->setIsDrawMenuPopup(on);
}

// ---- pictures ------------------------------------------------------------------------------

bool QXToolbarTool::registerPicture(const QVariant& picture, bool asIcon) {
  try {
    // Inside the try so that an unbound control also ends in false. The picture goes under the
    // icon id the control reports, which need not be the tool id.
    const qint32 iconId = control()->effectiveIconId();
    if (asIcon)
      icons()->AddIcon(picture, iconId, 0);
    else
      icons()->AddBitmap(picture, iconId, 0, false);
    return true;
  } catch (const ComError&) {
    return false;  // the tool keeps showing its caption
  }
}

// Also undoes sharing: a control pointed at another id's picture by CopyPicture or SetPicture
// returns to its own id, and that other picture stays registered.
void QXToolbarTool::ClearPicture() {
  const qint32 id = toolID();
  icons()->RemoveIcon(id);
  m_control->setIconId(id);
}

void QXToolbarTool::CopyPicture(QXToolbarTool* source) {
  if (!source) return;
  const qint32 style = source->Style();
  if (style != 2 && style != 3) return;
  // Only the icon id is copied, no image is registered; both controls then refer to the same
  // picture.
  control()->setIconId(source->Control()->effectiveIconId());
  setStyle(style);
}

void QXToolbarTool::SetPicture(const QVariant& argument) {
  // Caption-only comes first so that each early return below leaves a valid state; the paths that
  // set a picture raise the style to 2.
  setStyle(1);
  QVariant picture = argument;
  // With iconID 12 and tool id 57 this gives 12, and the picture registered as 12 is shared. With
  // iconID 0 it gives 57, the tool's own id, so resource 1057 is loaded.
  if (isMissingArgument(picture)) picture = m_iconID != 0 ? m_iconID : toolID();

  if (qx::com::isObject(picture)) {
    if (registerPicture(picture, false)) setStyle(2);
    return;
  }
  if (isNumber(picture)) {
    qint32 n = 0;
    try {
      n = qx::vb::CLng(picture);
    } catch (const ComError&) {
      return;  // not a usable id: no picture
    }
    // A tool with neither an iconID nor an id arrives here with 0 and keeps its caption.
    if (n <= 0) return;
    if (n != toolID()) {
      // Share the picture registered under another id.
      m_control->setIconId(n);
      setStyle(2);
      return;
    }
    bool isIcon = true;
    // The icon is preferred and the bitmap of the same number is the fallback. isIcon must match
    // the one that loaded, because it selects AddIcon or AddBitmap.
    qx::com::ObjectRef loaded = LoadIconSetPicture(n + kResourceOffset, kIcon);
    if (!loaded) {
      isIcon = false;
      loaded = LoadIconSetPicture(n + kResourceOffset, kBitmap);
    }
    if (loaded && registerPicture(qx::com::toVariant(loaded), isIcon)) setStyle(2);
    return;
  }
  QString path;
  try {
    path = qx::vb::CStr(picture);
  } catch (const ComError&) {
    return;
  }
  if (path.isEmpty()) return;
  try {
    icons()->LoadBitmap(path, control()->effectiveIconId(), 0);
    setStyle(2);
  } catch (const ComError&) {
    // A missing or unreadable picture file leaves the caption.
  }
}

// ---- combo and edit boxes ------------------------------------------------------------------

bool QXToolbarTool::CanItemBeAdded(const QString& text) const { return isCombo() && m_control->FindItem(text) == 0; }

// The item is removed before it is inserted at position 1, so items formerly above it move down by
// one and those below keep their place. In A, B, C, D, moving C (position 3) turns list index 3
// into 1 and 1 into 2, while 4 stays 4.
void QXToolbarTool::MoveItemToTop(const QString& text) {
  if (!isCombo()) return;
  const qint32 p = m_control->FindItem(text);
  if (p == 0) return;
  m_control->RemoveItem(p);
  m_control->AddItem(text, 1);
  if (m_listIndex == p)
    m_listIndex = 1;
  else if (m_listIndex < p)
    ++m_listIndex;
}

void QXToolbarTool::setText(const QString& text) {
  m_text = text;
  // Sets the index directly: going through setCBListIndex would blank m_text whenever the text is
  // not in the list and the index is 0.
  if (isCombo()) m_listIndex = CBListFindItem(text);
}

// This and the other CBList methods that add, remove or clear change the control's list alone;
// m_listIndex and m_text keep their values.
void QXToolbarTool::CBListAddItem(const QString& text) {
  if (isCombo()) m_control->AddItem(text);
}

void QXToolbarTool::CBListRemoveItem(qint32 index) {
  if (isCombo()) m_control->RemoveItem(index);
}

void QXToolbarTool::CBListRemoveLastItem() {
  // Positions start at 1, so the count is also the last item's position.
  if (isCombo()) m_control->RemoveItem(m_control->ListCount());
}

void QXToolbarTool::CBListAddItemAtTop(const QString& text) {
  if (isCombo()) m_control->AddItem(text, 1);
}

void QXToolbarTool::CBListClear() {
  if (isCombo()) m_control->Clear();
}

qint32 QXToolbarTool::CBListCount() const { return isCombo() ? m_control->ListCount() : 0; }

// The shift applies here but not in setCBListIndex: to select the item that CBListItem(0)
// returned, pass 1 there.
QString QXToolbarTool::CBListItem(qint32 index) const { return isCombo() ? m_control->List(index + 1) : QString(); }

// The index is stored for other tool types too, but the text follows it only on a combo box, where
// values below 1 clear it.
void QXToolbarTool::setCBListIndex(qint32 index) {
  m_listIndex = index;
  if (isCombo()) m_text = index < 1 ? QString() : m_control->List(index);
}

qint32 QXToolbarTool::CBListFindItem(const QString& text) const { return isCombo() ? m_control->FindItem(text) : 0; }

qint32 QXToolbarTool::CBWidth() const { return isCombo() ? m_control->Width() : 0; }
void QXToolbarTool::setCBWidth(qint32 width) {
  if (isCombo()) m_control->setWidth(width);
}

// A combo box gives 0 here, just as an edit box gives 0 from CBWidth.
qint32 QXToolbarTool::EditWidth() const {
  return m_control && ToolTypeForControlType(m_control->Type()) == kEditTool ? m_control->Width() : 0;
}
void QXToolbarTool::setEditWidth(qint32 width) {
  if (m_control && ToolTypeForControlType(m_control->Type()) == kEditTool) m_control->setWidth(width);
}

bool QXToolbarTool::DropDownListStyle() const { return control()->DropDownListStyle(); }
void QXToolbarTool::setDropDownListStyle(bool on) { control()->setDropDownListStyle(on); }

// Not limited to combo boxes: a bound control of another type returns its own hWnd().
qint32 QXToolbarTool::CBHwnd() const { return m_control ? m_control->hWnd() : 0; }

}  // namespace qx::main
