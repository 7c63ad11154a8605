/*
 * Keeps the bands in a collection keyed by name, and creates, finds, removes and arranges them.
 * Init supplies the menu bar, the command bars and the control catalogue from which new bands get
 * their bars. Add and AddFromFile first return a band already stored under the name; otherwise
 * they choose a bar by kind, bind the band to it and store it. Callers count positions from 0,
 * while the underlying collection counts from 1. The default layout works on the command bars
 * directly, without going through the bands.
 */
#include "main/commandbars/QXToolbarBands.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commandbars/ToolCheckHooks.h"

#include "platform/com/Err.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/ui/commandbars/CommandBars.h"

namespace qx::main {

using qx::com::ComError;
using qx::com::Ptr;

namespace {

// Used both for the bandType argument of Add and for comparing with a band's TypeX.
constexpr qint32 kPopupBand = 2;
constexpr qint32 kMenuBarBand = 1;
// String id of the main menu band's name.
constexpr qint32 kMainMenuName = 55910;

// The bars docked side by side by ConfigureDefaultBandLayout: each first bar (by the string id
// of its US-English title) goes to the right of the second.
struct SideBySide {
  qint32 bar;
  qint32 rightOf;
};
// Order matters, because each step measures the neighbour where earlier steps left it: 47539 is
// placed before 47540 docks beside it, and 47540 before 47542. Both 47542 and later 47565 dock at
// the right edge of 47540.
constexpr SideBySide kDefaultLayout[] = {
    {47539, 47537},  // Diagram right of Standard
    {47540, 47539},  // Edit right of Diagram
    {47542, 47540},  // Zoom right of Edit
    {47551, 47542},  // Search right of Zoom
    {47553, 47552},  // Symbol Align right of Symbol Style
    {47564, 47553},  // Symbol Select right of Symbol Align
    {47565, 47540},  // the macros bar right of Edit
};

}  // namespace

QXToolbarBands::QXToolbarBands() : m_bands(qx::com::makePtr<qx::com::Collection>()) {}
QXToolbarBands::~QXToolbarBands() = default;

// Affects bands made from now on; bands already stored keep the toolbar that newBand gave them.
void QXToolbarBands::setToolbar(QXToolbar* toolbar) { m_toolbar = toolbar; }

void QXToolbarBands::Init(qx::ui::CommandBar* menuBar, qx::ui::CommandBars* commandBars,
                          qx::ui::CommandBarControls* catalogue) {
  m_menuBar = menuBar;
  m_commandBars = commandBars;
  m_catalogue = catalogue;
}

qint32 QXToolbarBands::Count() const { return m_bands->Count(); }

QVariantList QXToolbarBands::enumerate() const { return m_bands->items(); }

// The toolbar is set before Init, so the tool collection that Init creates has it from the start.
Ptr<QXToolbarBand> QXToolbarBands::newBand() const {
  Ptr<QXToolbarBand> band = qx::com::makePtr<QXToolbarBand>();
  band->setToolbar(m_toolbar.get());
  return band;
}

// The collection's reference keeps the band alive after the caller's own pointer goes, which makes
// the returned raw pointer usable. Both callers check the name with find beforehand.
QXToolbarBand* QXToolbarBands::store(const Ptr<QXToolbarBand>& band, const QString& name) {
  m_bands->Add(qx::com::toVariant(band), name);
  return band.get();
}

QXToolbarBand* QXToolbarBands::find(const QString& name) const {
  // One look-up of the key, the item read in place (each tool-state pass finds bands by name).
  const QVariant* band = m_bands->find(name);
  return band ? qx::com::toPtr<QXToolbarBand>(*band).get() : nullptr;
}

// Quiet counterpart of Item: a position out of range, a missing name or a failed conversion gives
// null. With five bands, positions 0 to 4 map to collection items 1 to 5, and 5 gives null.
QXToolbarBand* QXToolbarBands::lookup(const QVariant& index) const {
  try {
    if (IsPositionIndex(index)) {
      const qint32 position = qx::vb::CLng(index);
      if (position < 0 || position >= m_bands->Count()) return nullptr;
      return qx::com::toPtr<QXToolbarBand>(m_bands->Item(position + 1)).get();
    }
    return find(qx::vb::CStr(index));
  } catch (const ComError&) {
    return nullptr;
  }
}

// Matches the control's Parameter, not its caption, and takes the first pop-up or split-button
// pop-up that fits.
qx::ui::CommandBarControl* QXToolbarBands::popupControl(const QString& name) const {
  if (!m_catalogue || !m_catalogue->bar()) return nullptr;
  for (const auto& c : m_catalogue->bar()->controls())
    if ((c->Type() == qx::ui::ControlButtonPopup || c->Type() == qx::ui::ControlSplitButtonPopup) &&
        c->Parameter() == name)
      return c.get();
  return nullptr;
}

QXToolbarBand* QXToolbarBands::Item(const QVariant& index) const {
  if (IsPositionIndex(index)) return qx::com::toPtr<QXToolbarBand>(m_bands->Item(qx::vb::CLng(index) + 1)).get();
  return qx::com::toPtr<QXToolbarBand>(m_bands->Item(qx::vb::CStr(index))).get();
}

// A band without a bar is found by its name here, because that is what its Caption answers.
QXToolbarBand* QXToolbarBands::GetBandFromCommandBarTitle(const QString& title) const {
  for (const QVariant& v : m_bands->items()) {
    QXToolbarBand* band = qx::com::toPtr<QXToolbarBand>(v).get();
    if (band && band->Caption() == title) return band;
  }
  return nullptr;
}

QXToolbarBand* QXToolbarBands::Add(const QString& name, qint32 bandType, qint32 toolID, qint32 popupKind) {
  // Checked before the look-up, so a pop-up request with tool id 0 gives null even if the band
  // exists.
  if (bandType == kPopupBand && toolID == 0) {
    if (commandLineOptions().gQAReporting)
      ShowMessage(QStringLiteral("Toolbar error - MUST SPECIFY A TOOL ID FOR POPUPS"));
    return nullptr;
  }
  // The existing band comes back unchanged; type, tool id and pop-up kind are not compared.
  if (QXToolbarBand* existing = find(name)) return existing;

  Ptr<QXToolbarBand> band = newBand();
  if (bandType == kPopupBand) {
    // A pop-up band that cannot get its control stays a band without a bar: the menu
    // building goes on.
    try {
      // A control already in the catalogue is reused, and toolID and popupKind then have no
      // effect.
      qx::ui::CommandBarControl* control = popupControl(name);
      if (!control) {
        // Caught below, so a missing catalogue leads to a band without a bar rather than an error
        // for the caller.
        if (!m_catalogue) throw ComError(qx::com::ObjectVariableNotSet);
        control = m_catalogue->Add(popupKind == 1 ? qx::ui::ControlSplitButtonPopup : qx::ui::ControlButtonPopup,
                                   toolID, name);
      }
      band->Init(name, control->popupBar());
      if (commandLineOptions().gToolCheck) {
        ToolCalls& calls = toolCalls();
        const qint32 id = control->Id();
        if (!calls.IsInternalToolID(id) && !calls.IsNonCommandToolID(id) && !calls.IsColorTool(name))
          toolCheckHooks().ToolCheckAddBand(band.get());
      }
    } catch (const ComError&) {
    }
    // An empty name means Init did not finish, so the band is bound again without a bar. An error
    // raised after Init leaves the name set, and the band keeps its bar.
    if (band->BandName().isEmpty()) band->Init(name, nullptr);
  } else if (bandType == kMenuBarBand && name == LocalString(kMainMenuName)) {
    band->Init(name, m_menuBar.get());
  } else {
    // Outside the try block, so this error reaches the caller and no band is stored.
    if (!m_commandBars) throw ComError(qx::com::ObjectVariableNotSet);
    band->Init(name, m_commandBars->Add(name, bandType));
  }
  return store(band, name);
}

// Binds only to what is already there: unlike Add, it creates neither a pop-up control nor a
// command bar. A band already stored is returned without applying the caption.
QXToolbarBand* QXToolbarBands::AddFromFile(const QString& name, const QString& caption, bool isPopup) {
  if (QXToolbarBand* existing = find(name)) return existing;
  Ptr<QXToolbarBand> band = newBand();
  if (isPopup) {
    qx::ui::CommandBarControl* control = popupControl(name);
    if (!control) {
      if (commandLineOptions().gQAReporting)
        ShowMessage(QStringLiteral("A popup band is being added which has no tool - it may be empty\r\n") + name);
      return nullptr;
    }
    band->Init(name, control->popupBar());
  } else if (name == LocalString(kMainMenuName)) {
    band->Init(name, m_menuBar.get());
  } else {
    qx::ui::CommandBar* bar = nullptr;
    // Bars are matched by the caption, not by the band name; the first match wins.
    if (m_commandBars)
      for (const auto& b : m_commandBars->bars())
        if (b->Title() == caption) {
          bar = b.get();
          break;
        }
    band->Init(name, bar);  // no bar of that title: a band without a bar
  }
  store(band, name);
  // Has to follow Init, since setCaption writes to the bar and does nothing without one.
  band->setCaption(caption);
  return band.get();
}

void QXToolbarBands::Remove(const QVariant& index, bool deleteBar) {
  Ptr<QXToolbarBand> band(lookup(index));
  if (!band) return;
  // In the reduced shell an error after the look-up ends the removal quietly.
  if (reducedShell()) {
    qx::com::ignoreComError([&] { removeBand(band.get(), deleteBar); });
    return;
  }
  removeBand(band.get(), deleteBar);
}

void QXToolbarBands::removeBand(QXToolbarBand* bandArg, bool deleteBar) {
  // Removal from the collection may release the last other reference, and the band is still used
  // afterwards.
  Ptr<QXToolbarBand> band(bandArg);
  const auto removeFromCollection = [&] {
    const QVariantList items = m_bands->items();
    for (qsizetype i = 0; i < items.size(); ++i)
      if (qx::com::toPtr<QXToolbarBand>(items[i]) == band) {
        m_bands->Remove(qint32(i + 1));
        return;
      }
  };
  // A pop-up band loses its control and leaves the collection whatever deleteBar says. Another
  // band leaves only with deleteBar true; with false it stays stored.
  if (band->TypeX() == kPopupBand) {
    if (qx::ui::CommandBarControl* control = popupControl(band->BandName())) control->Delete();
    removeFromCollection();
  } else if (deleteBar) {
    removeFromCollection();
  }
  if (deleteBar && band->Band()) {
    if (reducedShell())
      qx::com::ignoreComError([&] { band->Band()->Delete(); });
    else
      band->Band()->Delete();
  }
}

void QXToolbarBands::ConfigureDefaultBandLayout() {
  if (!m_commandBars) return;
  const auto barTitled = [&](qint32 stringId) -> qx::ui::CommandBar* {
    const QString title = USEnglishString(stringId);
    // Without this check an empty title would match a bar that has none.
    if (title.isEmpty()) return nullptr;
    for (const auto& b : m_commandBars->bars())
      if (b->Title() == title) return b.get();
    return nullptr;
  };
  for (const SideBySide& step : kDefaultLayout) {
    // A bar that is missing (or a step that fails) leaves that pair as it is.
    try {
      qx::ui::CommandBar* bar = barTitled(step.bar);
      qx::ui::CommandBar* neighbour = barTitled(step.rightOf);
      if (!bar || !neighbour) continue;
      // Brings the layout up to date first, so that the rectangle read next reflects the previous
      // docking.
      m_commandBars->RecalcLayout();
      QVariant left, top, right, bottom;
      neighbour->GetWindowRect(left, top, right, bottom);
      // The vertical middle of the neighbour: top 100 and bottom 126 give 113. The bar is docked
      // at that height, at the neighbour's right edge and in its docking position.
      const qint32 y = qint32(qx::vb::Round((qx::vb::CDbl(top) + qx::vb::CDbl(bottom)) / 2.0));
      m_commandBars->DockToolBar(bar, qx::vb::CLng(right), y, neighbour->Position());
    } catch (const ComError&) {
    }
  }
}

}  // namespace qx::main
