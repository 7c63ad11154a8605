/*
 * Joins the control kit's command bars to the program's own tools and bands. Kit events arrive
 * through connectToolBar; a control is matched by name to its QXToolbarTool, and executions,
 * opening pop-ups and bar visibility go out as signals with the tool or band. State flows back in
 * onUpdate, which copies a tool's texts and states to the controls, either in a forced pass
 * requested by setUpdate or for controls in pop-ups. Tools() and Bands() work on the catalogue of
 * the same command bars, so bindCollections runs after the designer file is loaded. Colour pickers
 * and temporary pop-ups are built from the same tools.
 */
#include "main/commandbars/QXToolbar.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolBarExtensions.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellHelpers.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "platform/ui/StdFont.h"
#include "platform/ui/Timer.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSet>

namespace qx::main {

using qx::com::ComError;
using qx::com::ObjectRef;
using qx::com::Ptr;
using qx::ui::CommandBar;
using qx::ui::CommandBarControl;

namespace {

// Options of the command bars set at set-up (their meaning is the control kit's).
constexpr qint32 kSetUpOptionValue = 5;
// setUpdate(true) selects the short period to get a forced pass going; onUpdate returns to the
// long one when the pass has been through the bars.
constexpr qint32 kFastUpdatePeriod = 100;
constexpr qint32 kIdleUpdatePeriod = 600000;

// The hide-command entry of context pop-ups, and the catalogue entries of the toolbar pop-up.
constexpr qint32 kHideCommandId = 505;
constexpr qint32 kHideCommandText = 372;
constexpr qint32 kResetToolbarsId = 10009;
constexpr qint32 kCustomizeToolId = 10008;
// The workspace tab pop-up.
constexpr qint32 kSaveCommandId = 157;
constexpr qint32 kCloseCommandId = 259;
constexpr qint32 kSaveText = 377;
constexpr qint32 kCloseText = 378;
constexpr qint32 kCloseWindowText = 379;
// The colour pickers.
constexpr qint32 kColorCategoryText = 426;
constexpr qint32 kAutomaticText = 373;
constexpr qint32 kAutomaticDescription = 374;
constexpr qint32 kMoreColorsText = 375;
constexpr qint32 kMoreColorsDescription = 376;
constexpr qint32 kColorEntryUpdateFlags = 256 | 64;
constexpr qint32 kTearOffWidth = 135;
constexpr qint32 kSwatchSize = 16;
// The work-reference combo of the main window.
const char* const kWorkReferenceTool = "QXIDM_10055";
// Folder kind of the install folder (QX_File_GetFolderLocation).
constexpr qint32 kPopupPosition = qx::ui::PositionPopup;

// Control types of the command bars, as the notifications test them.
constexpr int kButton = qx::ui::ControlButton;
constexpr int kButtonPopup = qx::ui::ControlButtonPopup;
constexpr int kCombo = qx::ui::ControlComboBox;
constexpr int kEdit = qx::ui::ControlEdit;

constexpr QRgb kSwatchFrame = qRgb(92, 92, 92);

// A colour as the colour table keeps it: red + 256 x green + 65536 x blue.
constexpr qint32 rgbValue(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Undoes rgbValue: 13209 is 153 + 256 x 51, so the low byte gives red 153, the next one green 51,
// and blue is 0.
QColor colourOf(qint32 value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// The picture of a colour swatch: the colour in a grey frame, with a dark inner frame.
QImage DrawColorSwatch(qint32 colour) {
  QImage image(kSwatchSize, kSwatchSize, QImage::Format_RGB32);
  image.fill(colourOf(colour));
  QPainter painter(&image);
  painter.setPen(QColor(kSwatchFrame));
  painter.setBrush(colourOf(colour));
  // With a one-pixel pen drawRect reaches one pixel beyond the given size, so size 15 outlines the
  // full 16 by 16 picture. The inner frame starts at 1 with size 14 and also ends at pixel 15,
  // covering the right and bottom edges of the grey one.
  painter.drawRect(0, 0, kSwatchSize - 1, kSwatchSize - 1);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QApplication::palette().color(QPalette::Shadow));
  painter.drawRect(1, 1, kSwatchSize - 2, kSwatchSize - 2);
  return image;
}

// A picture object of an image, made by the utilities library as every picture of ours is.
QVariant pictureOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return qx::com::call(QXUtilitiesObject(), "QX_Util_PictureFromByteArray", {bytes});
}

// Whether a window handle belongs to a diagram window (the reduced shell has none).
bool IsDiagramWindowHandle(qint32 handle) {
  if (reducedShell()) return false;
  const QString windowClass = qx::ui::windowClassName(qx::ui::HWND(handle));
  return windowClass == QLatin1String("FQXDgmWnd") || windowClass == QLatin1String("FQXDgmWnd2");
}

}  // namespace

// ---- set-up ---------------------------------------------------------------------------------

QXToolbar::QXToolbar(qx::ui::CommandBars* commandBars) {
  // m_toolBar has to be set before setUp, which loads the designer file into it and binds the
  // collections to its catalogue.
  setToolBar(commandBars);
  setUp();
}

QXToolbar::~QXToolbar() = default;

void QXToolbar::setUp() {
  // Until the pool is seeded it gives no ids, and AddColorPicker then stops building its entries.
  m_toolIds.setCounter(ToolIdPool::kNotSeeded);
  if (m_toolBar) {
    qx::ui::CommandBarsOptions* options = m_toolBar->Options();
    options->setAnimationType(kSetUpOptionValue);
    options->setKeyboardCues(qint16(kSetUpOptionValue));
    m_toolBar->ShowTabWorkspace(true);
    // The initial designer file is optional: without it the toolbar-file load builds
    // everything.
    const QString initial = GetAppPath() + QStringLiteral("/initial.xcb");
    if (QFileInfo::exists(initial)) m_toolBar->LoadDesignerBars(initial);
  }
  // After the load, so that Tools() and Bands() are bound to the menu bar and catalogue as the
  // designer file left them. Without command bars it still runs and passes null.
  bindCollections();
  if (m_toolBar) setKitResourceFile();
}

void QXToolbar::setKitResourceFile() {
  try {
    QVariant locale = QString();
    qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                  {QStringLiteral("Locale"), qx::com::byRef(locale), 255, MainSection()});
    // The first three characters of the setting count, and an empty setting gives 409, hence
    // SuitePro.Resource409.dll in the install folder. An error on the way leaves the resource file
    // as it was.
    QString code = qx::vb::CStr(locale).left(3);
    if (code.isEmpty()) code = QStringLiteral("409");
    // The main window's handle does not choose the folder; 0 stands for it.
    const QString folder = qx::vb::CStr(qx::com::call(
        FileUtilsObject(), "QX_File_AddSlashIfNeeded",
        {qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_QXModelerInstallPath, false})}));
    m_toolBar->GlobalSettings()->m_resourceFile =
        folder + QStringLiteral("SuitePro.Resource") + code + QStringLiteral(".dll");
  } catch (const ComError&) {
    if (commandLineOptions().gQAReporting)
      ShowMessage(QStringLiteral("Unable to set the requested language for the menu system"));
  }
}

void QXToolbar::setToolBar(qx::ui::CommandBars* commandBars) {
  if (m_toolBar.get() == commandBars) return;
  // The old command bars must stop reporting to this object, or their events would be handled
  // against the new ones. A bar still being tracked belongs to the old set and is dropped without
  // reading its texts.
  if (m_toolBar) QObject::disconnect(m_toolBar.get(), nullptr, this, nullptr);
  m_toolBar = commandBars;
  m_trackedBar.reset();
  if (m_toolBar) connectToolBar();
}

void QXToolbar::connectToolBar() {
  using qx::ui::CommandBars;
  CommandBars* bars = m_toolBar.get();
  qx::com::connectEvent(bars, &CommandBars::Execute, this,
                        [this](ObjectRef c) { onExecute(c.as<CommandBarControl>()); });
  qx::com::connectEvent(bars, &CommandBars::Update, this, [this](ObjectRef c) { onUpdate(c.as<CommandBarControl>()); });
  qx::com::connectEvent(bars, &CommandBars::UpdateRequest, this, [this] { setUpdate(true); });
  qx::com::connectEvent(bars, &CommandBars::ControlSelected, this,
                        [this](ObjectRef c) { onControlSelected(c.as<CommandBarControl>()); });
  qx::com::connectEvent(bars, &CommandBars::InitCommandsPopup, this,
                        [this](ObjectRef b) { onPopupOpening(b.as<CommandBar>()); });
  qx::com::connectEvent(bars, &CommandBars::ToolBarVisibleChanged, this,
                        [this](ObjectRef b) { onVisibleChanged(b.as<CommandBar>()); });
  qx::com::connectEvent(bars, &CommandBars::ContextMenu, this, [this](ObjectRef info) {
    if (auto* i = info.as<qx::ui::ContextMenuInfo>()) onContextMenu(i->bar());
  });
  qx::com::connectEvent(bars, &CommandBars::TrackingModeChanged, this,
                        [this](ObjectRef b, bool mode) { onTrackingModeChanged(b.as<CommandBar>(), mode); });
  qx::com::connectEvent(bars, &CommandBars::CustomizePopupBuilt, this,
                        [this](ObjectRef, ObjectRef popup) { onCustomizePopupBuilt(popup.as<CommandBar>()); });
}

QXToolbarBands* QXToolbar::Bands() const {
  if (!m_bands) {
    m_bands = qx::com::makePtr<QXToolbarBands>();
    m_bands->setToolbar(const_cast<QXToolbar*>(this));
  }
  return m_bands.get();
}

QXToolbarTools* QXToolbar::Tools() const {
  if (!m_tools) {
    m_tools = qx::com::makePtr<QXToolbarTools>();
    m_tools->setToolbar(const_cast<QXToolbar*>(this));
    m_tools->Init(QString(), m_toolBar ? m_toolBar->DesignerControls() : static_cast<qx::ui::CommandBarControls*>(nullptr));
  }
  return m_tools.get();
}

QXToolBarExtensions* QXToolbar::ExtensionTools() const {
  if (!m_extensions) m_extensions = qx::com::makePtr<QXToolBarExtensions>();
  return m_extensions.get();
}

void QXToolbar::bindCollections() {
  qx::ui::CommandBarControls* catalogue = m_toolBar ? m_toolBar->DesignerControls() : nullptr;
  Tools()->Init(QString(), catalogue);
  Bands()->Init(m_toolBar ? m_toolBar->ActiveMenuBar() : nullptr, m_toolBar.get(), catalogue);
}

qx::ui::ImageManagerIcons* QXToolbar::iconCollection() const { return m_toolBar ? m_toolBar->Icons() : nullptr; }

qint32 QXToolbar::GetNextInternalToolID() { return m_toolIds.next(); }

// ---- lookups --------------------------------------------------------------------------------

Ptr<QXToolbarTool> QXToolbar::FindToolForControl(CommandBarControl* control) const {
  // A control without its tool gives nothing: lookups of tools are quiet.
  try {
    if (!control) return {};
    QString name = control->Parameter();
    // A control may have no name of its own. The catalogue control of the same type and id then
    // supplies it, since Tools() is searched by name.
    if (name.isEmpty()) {
      if (!m_toolBar) return {};
      CommandBarControl* designed = m_toolBar->DesignerControls()->Find(control->Type(), control->Id());
      if (!designed) return {};
      name = designed->Parameter();
    }
    return Tools()->item(name);
  } catch (const ComError&) {
    return {};
  }
}

// Translates the kit's control type to the program's own numbers, in which 2 is a combo and 3 an
// edit box, as in QXToolBarExtension. No selection, another type or an error gives -1, which
// cannot be confused with 0 for a button.
qint32 QXToolbar::GetCurrentSelectedToolType() {
  try {
    CommandBar* bar = m_toolBar ? m_toolBar->trackingBar() : nullptr;
    CommandBarControl* selected = bar ? bar->selectedControl() : nullptr;
    if (!selected) return -1;
    switch (selected->Type()) {
      case qx::ui::ControlButton:
        return 0;
      case qx::ui::ControlButtonPopup:
        return 5;
      case qx::ui::ControlComboBox:
        return 2;
      case qx::ui::ControlEdit:
        return 3;
      case qx::ui::ControlCustom:
        return 8;
      default:
        return -1;
    }
  } catch (const ComError&) {
    return -1;
  }
}

QXToolbarTool* QXToolbar::GetCurrentSelectedTool() {
  CommandBar* bar = m_toolBar ? m_toolBar->trackingBar() : nullptr;
  CommandBarControl* selected = bar ? bar->selectedControl() : nullptr;
  if (!selected) return nullptr;
  return FindToolForControl(selected).get();
}

bool QXToolbar::IsTool(qint32 ToolID) {
  try {
    return m_toolBar && m_toolBar->DesignerControls()->Find(qx::ui::ControlAny, ToolID) != nullptr;
  } catch (const ComError&) {
    return false;
  }
}

// True while a bar is being tracked and the keys go to it, as in an open menu. A tracked bar with
// no selection still counts; without a tracked bar the answer is false.
bool QXToolbar::IsEatingKeypresses() {
  if (!m_toolBar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  CommandBar* bar = m_toolBar->trackingBar();
  if (!bar) return false;
  CommandBarControl* selected = bar->selectedControl();
  if (!selected) return true;
  // Boxes and custom controls take the keys in their own windows.
  const int type = selected->Type();
  return type != qx::ui::ControlComboBox && type != qx::ui::ControlEdit && type != qx::ui::ControlCustom;
}

qint32 QXToolbar::GetIDFromName(const QString& Name) {
  CommandBarControl* designed = GetToolFromName(Name);
  return designed ? designed->Id() : 0;
}

CommandBarControl* QXToolbar::GetToolFromName(const QString& Name) {
  if (!m_toolBar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // Exact, case-sensitive comparison over the catalogue; the first match wins. GetIDFromName turns
  // a miss into id 0.
  for (const auto& c : m_toolBar->catalogue()->controls())
    if (c->Parameter() == Name) return c.get();
  return nullptr;
}

QXToolbarTool* QXToolbar::ActiveTool() {
  try {
    // While a menu takes the keys, its selected tool is the active one. Otherwise the first bar
    // with a selected control decides, which covers a combo or edit box in use. Missing command
    // bars raise inside IsEatingKeypresses and come out as null.
    if (IsEatingKeypresses()) return GetCurrentSelectedTool();
    for (const auto& bar : m_toolBar->bars())
      if (CommandBarControl* selected = bar->selectedControl()) return FindToolForControl(selected).get();
  } catch (const ComError&) {
  }
  return nullptr;
}

void QXToolbar::RecalcLayout() {
  if (m_noRecalc || !m_toolBar) return;
  try {
    m_toolBar->RecalcLayout();
    if (qx::ui::TabWorkspace* workspace = m_toolBar->TabWorkspace()) workspace->Refresh();
  } catch (const ComError&) {
    // A layout that cannot be made now is made at the next recalculation.
  }
}

void QXToolbar::RecalcLayoutSoon() {
  // Any number of requests before the queued call runs leads to one layout. The flag is cleared
  // before RecalcLayout, so a request made during the layout queues another instead of being lost.
  if (m_layoutSoon) return;
  m_layoutSoon = true;
  // A queued call runs before the low-priority paint requests of the same turn.
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_layoutSoon = false;
        RecalcLayout();
      },
      Qt::QueuedConnection);
}

// ---- refresh --------------------------------------------------------------------------------

void QXToolbar::setUpdate(bool on) {
  // m_update is a request, not the pass itself: onUpdate turns it into m_forcedPass when it meets
  // a control with index 1. Switching it off withdraws the request and restores the long period,
  // but a pass under way keeps m_forcedPass.
  m_update = on;
  if (m_toolBar) m_toolBar->Options()->setUpdatePeriod(on ? kFastUpdatePeriod : kIdleUpdatePeriod);
  if (on) updateSoon();
}

void QXToolbar::updateSoon() {
  // The forced refresh runs on the next turn of the event loop, not a whole update period
  // later: the tools that a click changed show with the click's own repaint. One still
  // refused then (a tool-state pass running) is left to the period.
  if (!m_toolBar) return;
  if (!m_updateSoon) {
    m_updateSoon = new qx::ui::Timer(this);
    connect(m_updateSoon, &qx::ui::Timer::timeout, this, [this] {
      m_updateSoon->stop();
      // The periodic update may have begun the pass in the meantime, which clears m_update; there
      // is then nothing left to start.
      if (m_update && m_toolBar) m_toolBar->runUpdatePass();
    });
  }
  if (!m_updateSoon->isActive()) m_updateSoon->start(0);
}

void QXToolbar::onUpdate(CommandBarControl* control) {
  // A forced pass is followed by each control's index within its bar: an index lower than the last
  // one means another bar has begun. With two bars of three and two controls the indexes run 1, 2,
  // 3, 1, 2, 1. The first drop is the second bar; the second drop reaches Count() and ends the
  // pass before that control is refreshed again. While gMenuUpdateBusy is set nothing is counted
  // or refreshed, and a request stays waiting.
  if (!control || commandBarsState().gMenuUpdateBusy) return;
  if (m_update || m_forcedPass) {
    if (m_update) {
      m_lastControlIndex = 0;
      m_indexDrops = 0;
    }
    const qint32 position = control->Index();
    if (m_lastControlIndex != 0 && position < m_lastControlIndex) {
      // The pass went on to the next bar; once it has gone through every bar it ends.
      if (++m_indexDrops >= m_toolBar->Count()) {
        m_forcedPass = false;
        m_lastControlIndex = 0;
        m_indexDrops = 0;
        m_toolBar->Options()->setUpdatePeriod(kIdleUpdatePeriod);
        return;
      }
    }
    // A pass begins at index 1. Controls that arrive before it are left out, so that the count of
    // drops starts at the beginning of a bar.
    if (m_lastControlIndex == 0) {
      if (position != 1) return;
      m_forcedPass = true;
      m_update = false;
    }
    m_lastControlIndex = position;
  }
  if (!m_forcedPass) {
    // Outside a forced pass only the controls of pop-up menus are refreshed.
    CommandBar* bar = control->parentBar();
    if (!bar || !bar->parentControl()) return;
  }

  Ptr<QXToolbarTool> tool;
  try {
    tool = Tools()->item(control->Parameter());
    if (tool) {
      switch (control->Type()) {
        case kButton:
          control->setChecked(tool->Checked());
          break;
        case kCombo: {
          // A copy on a bar without a list shows the tool's: the program fills the list of the
          // tool (the zoom list), and an older toolbar file may have kept none for the copy. A
          // copy filled on its own (the text-part selector) keeps its list.
          if (CommandBarControl* own = tool->Control();
              own && own != control && control->ListCount() == 0 && own->ListCount() > 0) {
            for (const QString& item : own->items()) control->AddItem(item);
          }
          const QString text = tool->Text();
          // In drop-down-list style a non-empty text is set directly, and an empty one falls back
          // to the tool's index. In the other style the text is looked up in the control's list
          // and the entry is chosen by its index.
          if (control->DropDownListStyle()) {
            if (!text.isEmpty())
              control->setText(text);
            else
              control->setListIndex(tool->CBListIndex());
          } else {
            control->setListIndex(text.isEmpty() ? tool->CBListIndex() : control->FindItem(text));
          }
          break;
        }
        case kEdit:
          control->setText(tool->Text());
          break;
        default:
          break;
      }
      control->setTooltipText(tool->ToolTipText());
      control->setCaption(tool->Caption());
    }
  } catch (const ComError&) {
    // A control whose tool cannot give its texts keeps the ones it shows.
  }
  // Without a tool nothing more is changed. If only the texts failed, the tool is still set and
  // its enabled, checked and visible states are applied below.
  if (!tool) return;
  control->setEnabled(tool->Enabled());
  control->setDisabledReason(tool->DisabledReason());
  control->setChecked(tool->Checked());
  control->setVisible(tool->Visible());
  const qint32 iconId = control->IconId();
  // Going through 0 makes the second call a change of value, unless the id was 0 to begin with;
  // the control ends with the icon it had.
  control->setIconId(0);
  control->setIconId(iconId);
}

// ---- notifications ----------------------------------------------------------------------------

void QXToolbar::onExecute(CommandBarControl* control) {
  if (!control) return;
  CommandBarsState& s = commandBarsState();
  // Recorded before the later returns, so the names also describe commands that have no tool. The
  // pop-up name was worked out by onControlSelected.
  s.gExecutedMenuPopupName = s.gCurrentMenuPopupName;
  s.gExecutedToolName = control->Parameter();
  // The entry that onContextMenu adds. It puts the command bars' current control among the hidden
  // commands and raises no Click.
  if (control->Id() == kHideCommandId) {
    if (CommandBarControl* current = m_toolBar->currentControl())
      m_toolBar->Options()->AddHiddenCommand(current->Id());
    return;
  }
  Ptr<QXToolbarTool> tool = FindToolForControl(control);
  if (!tool) return;
  if (control->Type() == kEdit || control->Type() == kCombo) {
    // The tool takes the control's text before Click is raised, so that a handler reading the tool
    // finds the new value.
    tool->setText(control->Text());
    s.gMenusDirty = true;
  }
  emit Click(ObjectRef(tool));
}

void QXToolbar::onControlSelected(CommandBarControl* control) {
  if (!control) return;
  CommandBarsState& s = commandBarsState();
  s.gCurrentMenuPopupName.clear();
  ToolCalls& calls = toolCalls();
  // Up through the shell's own pop-ups; the draw menus end the walk. The bound keeps a
  // pop-up that opens itself from looping.
  CommandBarControl* last = control;
  // An internal item in pop-up A, which sits in pop-up B on the menu bar, moves last to A and then
  // to B, whose bar has no parent control; B's name is kept if both pop-ups have internal ids. A
  // pop-up directly under a draw menu ends the walk itself and is the one named.
  for (int depth = 0; depth < 64; ++depth) {
    CommandBar* bar = last->parentBar();
    CommandBarControl* parent = bar ? bar->parentControl() : nullptr;
    if (!parent || !calls.IsInternalToolID(last->Id())) break;
    if (parent->Parameter() == QLatin1String("id_Draw") || parent->Parameter() == QLatin1String("Draw")) break;
    last = parent;
  }
  if (last->Type() == kButtonPopup && calls.IsInternalToolID(last->Id())) s.gCurrentMenuPopupName = last->Parameter();
}

QXToolbarBand* QXToolbar::bandForBar(CommandBar* bar) const {
  if (!bar) return nullptr;
  try {
    // Bars and bands are matched by title. A failed lookup gives null, and the handlers then raise
    // no signal.
    return Bands()->GetBandFromCommandBarTitle(bar->Title());
  } catch (const ComError&) {
    return nullptr;
  }
}

void QXToolbar::onPopupOpening(CommandBar* bar) {
  if (QXToolbarBand* band = bandForBar(bar)) emit PopupBandOpen(ObjectRef(band));
}

void QXToolbar::onVisibleChanged(CommandBar* bar) {
  QXToolbarBand* band = bandForBar(bar);
  if (!band) return;
  if (!bar->Visible())
    emit BandHide(ObjectRef(band));
  else
    emit BandShow(ObjectRef(band));
}

void QXToolbar::onContextMenu(CommandBar* popup) {
  setUpdate(true);
  if (popup) popup->Controls()->Add(kButton, kHideCommandId, LocalString(kHideCommandText));
}

void QXToolbar::onTrackingModeChanged(CommandBar* bar, bool mode) {
  // Tracking starts: the selected tool's name is kept for the end of tracking. Texts of a bar
  // still held from before are read now, because m_trackedBar is about to be replaced.
  if (mode) {
    if (CommandBarControl* current = bar ? bar->selectedControl() : nullptr)
      if (Ptr<QXToolbarTool> tool = FindToolForControl(current)) m_trackedToolName = tool->name();
    ReadTextsFromTrackedBar();
    m_trackedBar = bar;
    return;
  }
  // Tracking ends: the texts go to their tools first, so that OSLCCR2_Change runs with the tool
  // already holding the new work reference.
  ReadTextsFromTrackedBar();
  if (!reducedShell() && m_trackedToolName == QLatin1String(kWorkReferenceTool)) windowCalls().OSLCCR2_Change();
}

void QXToolbar::ReadTextsFromTrackedBar() {
  if (!m_trackedBar) return;
  // The bar is moved out of the member first, so that a call coming in while the tools are being
  // set does not read it again. The control list is copied too, so the loop does not depend on the
  // bar's own list staying unchanged.
  const Ptr<CommandBar> bar = std::move(m_trackedBar);
  const auto controls = bar->controls();
  for (const auto& control : controls) {
    const int type = control->Type();
    if (type != kEdit && type != kCombo) continue;
    Ptr<QXToolbarTool> tool = FindToolForControl(control.get());
    // Equal texts are skipped, so that merely passing over a bar does not mark the menus as
    // changed.
    if (!tool || tool->IgnoreControlText() || control->Text() == tool->Text()) continue;
    // The list index first: on a combo tool it also sets the text, which would otherwise
    // replace what the user typed.
    if (type == kCombo) tool->setCBListIndex(control->ListIndex());
    tool->setText(control->Text());
    commandBarsState().gMenusDirty = true;
  }
}

void QXToolbar::onCustomizePopupBuilt(CommandBar* popup) {
  if (!popup || !m_toolBar) return;
  qx::ui::CommandBarControls* catalogue = m_toolBar->DesignerControls();
  if (CommandBarControl* reset = catalogue->Find(qx::ui::ControlAny, kResetToolbarsId)) {
    reset->setBeginGroup(true);
    reset->Copy(popup);
  }
  if (CommandBarControl* kitCustomize = popup->Controls()->Find(qx::ui::ControlAny, qx::ui::CustomizeCommandId)) {
    // The kit's own entry is hidden rather than removed, and the catalogue's entry takes its
    // place. Group mark and enabled state are set before Copy, because the copy takes the state
    // the entry has at that moment.
    kitCustomize->setVisible(false);
    if (CommandBarControl* customize = catalogue->Find(qx::ui::ControlAny, kCustomizeToolId)) {
      customize->setBeginGroup(true);
      // The reduced shell's entry is enabled as well (its copy in the popup takes the state).
      if (reducedShell()) customize->setEnabled(true);
      customize->Copy(popup);
      customize->setVisible(true);
    }
  } else if (commandLineOptions().gQAReporting) {
    ShowMessage(QStringLiteral("The Customize tool of the command bars was not found"));
  }
}

// ---- colour pickers -------------------------------------------------------------------------

bool QXToolbar::InitColorTable() {
  // The table is shared state and is filled once; a later call returns false and leaves it as it
  // is. AddColorPicker makes one swatch for each colour in it, so the table has to be filled
  // before a picker is built.
  if (m_colorTableFilled) return false;
  m_colorTableFilled = true;
  commandBarsState().gColorTable = {
      rgbValue(0, 0, 0),       rgbValue(153, 51, 0),    rgbValue(0, 128, 0),     rgbValue(0, 0, 255),
      rgbValue(255, 0, 0),     rgbValue(128, 0, 128),   rgbValue(255, 0, 255),   rgbValue(255, 204, 0),
      rgbValue(255, 255, 0),   rgbValue(192, 192, 192), rgbValue(255, 153, 204), rgbValue(255, 204, 153),
      rgbValue(204, 255, 204), rgbValue(204, 255, 255), rgbValue(255, 255, 255),
  };
  return true;
}

Ptr<QXToolbarTool> QXToolbar::addColorEntry(const QString& name) {
  // A negative id means the pool has none, which is answered with an empty pointer so that the
  // caller can stop. A tool that cannot be added is an error instead.
  const qint32 id = GetNextInternalToolID();
  if (id < 0) return {};
  Ptr<QXToolbarTool> tool = Tools()->add(id, name);
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, name);
  tool->setUpdateFlags(kColorEntryUpdateFlags);
  tool->setCategory(LocalString(kColorCategoryText));
  tool->setEnabled(true);
  tool->setVisible(true);
  return tool;
}

QXToolbarTool* QXToolbar::AddColorPicker(qint32 toolID, const QString& toolName, const QString& caption) {
  try {
    if (Ptr<QXToolbarTool> existing = Tools()->item(toolName)) return existing.get();
  } catch (const ComError&) {
  }
  // The reduced shell builds no colour popup: the tool stays a plain one of that id, name and
  // caption, so that the toolbar files that hold colour pickers still load.
  if (reducedShell()) return Tools()->AddWithCaption(toolID, toolName, caption, 0).get();
  Ptr<QXToolbarTool> picker = Tools()->AddWithCaption(toolID, toolName, caption, 6);
  if (!picker) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, toolName);
  QXToolbarBand* band = Bands()->Add(toolName, 2, toolID, 5);
  if (!band) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, toolName);

  // Once the first swatch has its category, a failure ends the building: the picker keeps
  // the entries made so far. So does a tool-id pool without ids (not seeded, or used up):
  // the entries would otherwise take ids of engine commands.
  bool guarded = false;
  try {
    const auto& table = commandBarsState().gColorTable;
    // With the 15 colours of InitColorTable, a picker X gets entries named X_0 to X_14, captioned
    // with the same number. That number is the colour's place in gColorTable and so links an entry
    // to its colour.
    for (qsizetype k = 0; k < qsizetype(table.size()); ++k) {
      const QImage swatch = DrawColorSwatch(table[k]);
      Ptr<QXToolbarTool> tool = addColorEntry(toolName + QStringLiteral("_") + QString::number(k));
      if (!tool) return picker.get();
      // From here the catch below swallows errors; one raised while the first entry is being made
      // goes to the caller.
      guarded = true;
      tool->setCaption(caption + QStringLiteral(" ") + QString::number(k));
      tool->setStyle(2);
      tool->SetPicture(pictureOf(swatch));
      band->Tools()->Insert(-1, tool.get());
    }

    // The torn-off bar needs an id from the same pool. Without one the picker is returned with its
    // swatches but without the automatic and more-colours entries.
    const qint32 floatingBarId = GetNextInternalToolID();
    if (floatingBarId < 0) return picker.get();
    if (CommandBar* popup = picker->Control()->popupBar()) popup->SetTearOffPopup(caption, floatingBarId, kTearOffWidth);
    const auto& bars = m_toolBar->bars();
    for (qsizetype i = bars.size() - 1; i >= 0; --i)
      if (bars[i]->BarID() == floatingBarId) bars[i]->setCustomizable(false);

    const struct {
      const char* suffix;
      qint32 caption;
      qint32 description;
    } entries[] = {{"_AUTOMATIC", kAutomaticText, kAutomaticDescription},
                   {"_MORECOLOR", kMoreColorsText, kMoreColorsDescription}};
    Ptr<QXToolbarTool> automatic;
    for (const auto& e : entries) {
      Ptr<QXToolbarTool> tool = addColorEntry(toolName + QLatin1String(e.suffix));
      if (!tool) return picker.get();
      tool->setCaption(LocalString(e.caption));
      tool->setDescription(LocalString(e.description));
      tool->setStyle(1);
      tool->setAlignment(4);
      band->Tools()->Insert(-1, tool.get());
      // Holds on to the first entry made, _AUTOMATIC, which is checked once both exist: a new
      // picker starts on the automatic colour.
      if (!automatic) automatic = tool;
    }
    automatic->setChecked(true);
    band->setIsCustomizable(false);
  } catch (const ComError&) {
    if (!guarded) throw;
  }
  return picker.get();
}

// ---- pop-ups, customising, theme -------------------------------------------------------------

void QXToolbar::ExecuteToolID(qint32 ToolID) {
  CommandBarControl* control = nullptr;
  try {
    if (m_toolBar) control = m_toolBar->DesignerControls()->Find(qx::ui::ControlAny, ToolID);
  } catch (const ComError&) {
  }
  // An id the catalogue does not know still raises Click, with an empty reference, so receivers
  // must expect one without a tool. An error in the tool lookup is not caught and ends the call
  // before the signal.
  Ptr<QXToolbarTool> tool;
  if (control) tool = Tools()->item(control->Parameter());
  emit Click(ObjectRef(tool));
}

void QXToolbar::SyncPopupVisibility(CommandBarControl* control) {
  CommandBar* popup = nullptr;
  try {
    popup = control ? control->popupBar() : nullptr;
  } catch (const ComError&) {
  }
  if (!popup) return;
  qx::ui::CommandBarControls* catalogue = m_toolBar->DesignerControls();
  const auto controls = popup->controls();
  for (const auto& c : controls) {
    // Controls are matched to the catalogue by id alone, and one the catalogue lacks keeps its own
    // visibility. Nested pop-ups are handled in the same way.
    if (CommandBarControl* designed = catalogue->Find(qx::ui::ControlAny, c->Id())) c->setVisible(designed->Visible());
    if (c->Type() == qx::ui::ControlPopup || c->Type() == qx::ui::ControlButtonPopup) SyncPopupVisibility(c.get());
  }
}

void QXToolbar::SyncMenuBarVisibility() {
  const auto controls = m_toolBar->Item(1)->controls();
  for (const auto& c : controls) SyncPopupVisibility(c.get());
}

// Opens the dialog by executing a temporary copy of the kit's Customize command on the first bar.
// The contents of the menu pop-ups are matched to the catalogue first, so that the dialog starts
// from the current visibility.
void QXToolbar::ShowCustomizeToolbarsDialog() {
  if (!m_toolBar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  SyncMenuBarVisibility();
  CommandBarControl* designed = m_toolBar->DesignerControls()->Find(qx::ui::ControlAny, qx::ui::CustomizeCommandId);
  if (!designed) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("ShowCustomizeToolbarsDialog"));
  designed->setVisible(false);
  CommandBar* first = m_toolBar->Item(1);
  designed->Copy(first);
  Ptr<CommandBarControl> copy(first->FindControl(qx::ui::ControlAny, qx::ui::CustomizeCommandId));
  if (!copy) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("ShowCustomizeToolbarsDialog"));
  copy->Execute();
  // Left in place, the copy would stay on the first bar and each opening would add another.
  copy->Delete();
}

bool QXToolbar::ShowBandAsPopup(const QString& bandName) {
  // A call that comes in while an earlier pop-up is still being filled or shown is refused with
  // false. The flag is cleared below after a normal end and after a caught error.
  if (m_popupShowing) return false;
  m_popupShowing = true;
  bool shown = false;
  try {
    if (!bandName.isEmpty() && m_toolBar) {
      Ptr<CommandBar> popup(m_toolBar->Add(QStringLiteral("Popup"), kPopupPosition));
      try {
        if (FillPopupFromBand(popup.get(), bandName)) {
          popup->ShowPopup();
          shown = true;
        }
      } catch (const ComError&) {
        // The temporary bar is deleted on this path too, before the outer catch turns the error
        // into the result false.
        popup->Delete();
        throw;
      }
      popup->Delete();
    }
  } catch (const ComError&) {
    // A pop-up that cannot be shown is reported by the result only.
  }
  m_popupShowing = false;
  return shown;
}

bool QXToolbar::FillPopupFromBand(CommandBar* bar, const QString& bandName) {
  // A band that (through its pop-up tools) holds itself is shown once, not without end.
  const QString key = bandName.toLower();
  // The set holds the bands being filled at this moment. If band A has a tool that opens B, and B
  // one that opens A, the calls fill A, then B, and stop at the second A with false.
  if (m_fillingBands.contains(key)) return false;

  QXToolbarBand* band = nullptr;
  try {
    band = Bands()->find(bandName);
  } catch (const ComError&) {
  }
  if (!band) return false;

  m_fillingBands.insert(key);
  bool result = false;
  bool pendingSeparator = false;
  try {
    QXToolbarTools* tools = band->Tools();
    for (qint32 i = 0; i < tools->Count(); ++i) {
      Ptr<QXToolbarTool> tool = tools->itemAt(i);
      if (!tool) continue;
      // A separator goes to the next entry that is really shown. With tools P, Q and R, where Q
      // begins a group but is hidden, the mark is carried over and R gets it.
      pendingSeparator = pendingSeparator || tool->BeginGroup();
      Ptr<QXToolbarTool> main;
      try {
        // The band's own tool gives the caption and the control; the tool of the same name in the
        // main collection decides on state and sub-band. Without a main tool nothing is added.
        main = Tools()->item(tool->name());
      } catch (const ComError&) {
      }
      const QString subBandName = main ? main->SubBandName() : QString();
      if (!subBandName.isEmpty()) {
        CommandBarControl* own = tool->Control();
        CommandBarControl* entry = bar->Controls()->Add(kButtonPopup, tool->toolID(), tool->Caption());
        entry->setDescriptionText(own->DescriptionText());
        entry->setIconId(own->IconId());
        entry->setParameter(own->Parameter());
        entry->setTooltipText(own->TooltipText());
        entry->setCategory(own->Category());
        if (FillPopupFromBand(entry->popupBar(), subBandName)) {
          // A sub-band with at least one entry shows its pop-up tool, even if the main tool was
          // disabled or hidden until now.
          main->setEnabled(true);
          main->setVisible(true);
          entry->setCaption(tool->Caption());
          entry->setVisible(true);
          entry->setEnabled(true);
          entry->setBeginGroup(pendingSeparator);
          pendingSeparator = false;
          result = true;
        } else {
          // Nothing to show inside, so the entry goes again; a waiting separator stays for the
          // next one.
          entry->Delete();
        }
      } else if (main && main->Enabled() && main->Visible()) {
        CommandBarControl* copy = tool->Control()->Copy(bar);
        copy->setCaption(tool->Caption());
        copy->setVisible(true);
        copy->setEnabled(true);
        copy->setBeginGroup(pendingSeparator);
        pendingSeparator = false;
        result = true;
      }
    }
  } catch (const ComError&) {
    // The entries made so far are shown.
  }
  // Taken out again so that the same band can appear twice side by side; only nesting in itself is
  // refused.
  m_fillingBands.remove(key);
  return result;
}

void QXToolbar::GetComboBoxFont(QString& r_strName, qint32& r_lSize, qint16& r_lCharset) {
  if (!m_toolBar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // Without a font of their own the command bars use the application's.
  QVariant font = m_toolBar->Options()->Font();
  if (qx::com::isNothing(font)) font = qx::com::toVariant(Ptr<qx::ui::StdFont>(new qx::ui::StdFont(QApplication::font())));
  r_strName = qx::vb::CStr(qx::com::get(font, "Name"));
  r_lSize = qx::vb::CLng(qx::com::get(font, "Size"));
  r_lCharset = qx::vb::CInt(qx::com::get(font, "Charset"));
}

void QXToolbar::ApplyToolbarTheme() {
  try {
    if (!m_toolBar) return;
    // At 256 colours or fewer theme 0 is used and the settings are not read.
    if (GetScreenColourDepth() <= 8) {
      m_toolBar->setVisualTheme(0);
      return;
    }
    const QString section = QString::fromLatin1(kUserInterfaceSection);
    // A missing setting reads as -1 and, like a stored -1, becomes theme 2; a stored 3 is used as
    // it is.
    qint32 theme = qx::vb::CLng(qx::vb::Val(GetIni(section, QStringLiteral("ToolbarTheme"), QStringLiteral("-1"))));
    if (theme == -1) theme = 2;
    m_toolBar->setVisualTheme(theme);
    m_toolBar->Options()->setLunaColors(GetIni(section, QStringLiteral("UseLuna"), QStringLiteral("T")) !=
                                        QLatin1String("F"));
  } catch (const ComError&) {
    // The command bars keep the look they have.
  }
}

void QXToolbar::setWorkspace(qx::ui::TabWorkspace* workspace) {
  // Setting the same workspace again does nothing, which keeps its events from being connected
  // twice. Passing null only disconnects the old one.
  if (m_workspace.get() == workspace) return;
  if (m_workspace) QObject::disconnect(m_workspace.get(), nullptr, this, nullptr);
  m_workspace = workspace;
  if (!m_workspace) return;
  using qx::ui::TabWorkspace;
  using qx::ui::TabWorkspaceItem;
  qx::com::connectEvent(m_workspace.get(), &TabWorkspace::RClick, this,
                        [this](ObjectRef item) { m_objWorkspace_RClick(item.as<TabWorkspaceItem>()); });
  qx::com::connectEvent(m_workspace.get(), &TabWorkspace::SelectedChanged, this,
                        [this](ObjectRef item) { m_objWorkspace_SelectedChanged(item.as<TabWorkspaceItem>()); });
}

void QXToolbar::m_objWorkspace_RClick(qx::ui::TabWorkspaceItem* item) {
  if (!item || !m_toolBar || !m_workspace) return;
  Ptr<qx::ui::TabWorkspaceItem> keep(item);
  item->setSelected(true);
  m_workspace->Refresh();
  Ptr<CommandBar> popup(m_toolBar->Add(QStringLiteral("Popup"), kPopupPosition));
  bool diagramEntries = false;
  if (IsDiagramWindowHandle(item->Handle())) {
    Ptr<QXToolbarTool> save = Tools()->item(QStringLiteral("QXIDM_157"));
    // Save is offered while the program's own save tool is enabled and visible; Close is offered
    // for each diagram window.
    if (save && save->Enabled() && save->Visible())
      popup->Controls()->Add(kButton, kSaveCommandId, LocalString(kSaveText));
    popup->Controls()->Add(kButton, kCloseCommandId, LocalString(kCloseText));
    diagramEntries = true;
  }
  popup->Controls()
      ->Add(kButton, qx::ui::CloseWorkspaceWindowId, LocalString(kCloseWindowText))
      ->setBeginGroup(true);
  // With a single tab that is not a diagram window, the pop-up is built but not shown.
  if (m_workspace->ItemCount() >= 2 || diagramEntries) {
    popup->ShowPopup();
    m_workspace->Refresh();
  }
  // The bar served this one pop-up: left in the command bars, every right-click would add a
  // bar that the user toolbar file then keeps.
  popup->Delete();
}

void QXToolbar::m_objWorkspace_SelectedChanged(qx::ui::TabWorkspaceItem* item) {
  if (!item) return;
  // Other windows on the workspace leave the active diagram as it is. In the reduced shell the
  // test is false for every window, so nothing is passed on there.
  if (!IsDiagramWindowHandle(item->Handle())) return;
  windowCalls().SetActiveDiagramForm(qx::ui::windowFromHandle(qx::ui::HWND(item->Handle())));
}

}  // namespace qx::main
