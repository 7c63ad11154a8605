/*
 * Presents one command bar as a named band and lets callers search, copy and uncheck the tools on
 * it. Init ties name, bar and tool collection together; until then the collection is made on
 * demand and has no bar. The property methods convert between the bar's values and the band's
 * numbers, and most fall back to defaults without a bar. Search and unchecking both recurse
 * through the sub-bands of tools; the unchecking shares one collection across the levels, which
 * the outermost call works through at the end.
 */
#include "main/commandbars/QXToolbarBand.h"

#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"

#include "platform/com/Err.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <algorithm>
#include <iterator>

namespace qx::main {

using qx::com::ComError;
using qx::com::Ptr;

namespace {

// Tools that ReplaceTools leaves out.
constexpr qint32 kNotReplacedIds[] = {9400, 9401};

}  // namespace

// The switch compares whole values, so flags are not combined: in the reverse function 6 (2 + 4)
// matches no case and gives top, as 0 does.
qint32 DockingAreaForPosition(qint32 position) {
  switch (position) {
    case qx::ui::PositionBottom:
      return 2;
    case qx::ui::PositionLeft:
      return 4;
    case qx::ui::PositionRight:
      return 8;
    case qx::ui::PositionFloating:
      return 16;
    case qx::ui::PositionPopup:
      return 32;
    default:
      return 1;
  }
}

qint32 PositionForDockingArea(qint32 area) {
  switch (area) {
    case 2:
      return qx::ui::PositionBottom;
    case 4:
      return qx::ui::PositionLeft;
    case 8:
      return qx::ui::PositionRight;
    case 16:
      return qx::ui::PositionFloating;
    case 32:
      return qx::ui::PositionPopup;
    default:
      return qx::ui::PositionTop;
  }
}

qint32 BandTypeForBarType(qint32 barType) {
  switch (barType) {
    case qx::ui::BarMenuBar:
      return 1;
    case qx::ui::BarPopup:
      return 2;
    default:
      return 0;
  }
}

QXToolbarBand::QXToolbarBand() = default;
QXToolbarBand::~QXToolbarBand() = default;

// Only a collection that already exists needs the new toolbar here; one made later takes it from
// m_toolbar in Tools. The pointer is weak, so the band does not keep its toolbar alive.
void QXToolbarBand::setToolbar(QXToolbar* toolbar) {
  m_toolbar = toolbar;
  if (m_tools) m_tools->setToolbar(toolbar);
}

QXToolbarTools* QXToolbarBand::Tools() const {
  if (!m_tools) {
    m_tools = qx::com::makePtr<QXToolbarTools>();
    m_tools->setToolbar(m_toolbar.get());
    // Until the band is bound, its collection is that of a band without a bar.
    m_tools->initBand(m_bandName, nullptr);
  }
  return m_tools.get();
}

// The name is stored last on purpose or not, but callers depend on it: if a step before it throws,
// BandName stays as it was, and QXToolbarBands::Add reads an empty name as a binding that did not
// finish.
void QXToolbarBand::Init(const QString& name, qx::ui::CommandBar* bar) {
  Tools()->initBand(name, bar);
  m_bar = bar;
  qx::ui::CommandBarsGlobalSettings::instance()->setProperty("BandName", name);
  m_bandName = name;
}

// ---- properties of the bar -----------------------------------------------------------------

bool QXToolbarBand::IsCustomizable() const { return m_bar ? m_bar->Customizable() : false; }
void QXToolbarBand::setIsCustomizable(bool on) {
  if (m_bar) m_bar->setCustomizable(on);
}

// The fallback of 2 matters beyond display: QXToolbarBands::removeBand takes a band without a bar
// down its pop-up path.
qint32 QXToolbarBand::TypeX() const { return m_bar ? BandTypeForBarType(m_bar->Type()) : 2; }

bool QXToolbarBand::Visible() const { return m_bar ? m_bar->Visible() : true; }
void QXToolbarBand::setVisible(bool on) {
  if (m_bar) m_bar->setVisible(on);
}

// Unlike IsCustomizable, which reads the same flag but answers false without a bar, this pair
// raises an error.
bool QXToolbarBand::Customizable() const {
  if (!m_bar) throw ComError(qx::com::ObjectVariableNotSet);
  return m_bar->Customizable();
}
void QXToolbarBand::setCustomizable(bool on) {
  if (!m_bar) throw ComError(qx::com::ObjectVariableNotSet);
  m_bar->setCustomizable(on);
}

bool QXToolbarBand::Closeable() const { return m_bar ? m_bar->Closeable() : false; }
void QXToolbarBand::setCloseable(bool on) {
  if (!m_bar) return;
  // The reduced shell ignores a command bar that refuses the setting.
  if (reducedShell())
    qx::com::ignoreComError([&] { m_bar->setCloseable(on); });
  else
    m_bar->setCloseable(on);
}

QString QXToolbarBand::Caption() const { return m_bar ? m_bar->Title() : m_bandName; }
// Without a bar the text is dropped, and Caption goes on answering the band name.
void QXToolbarBand::setCaption(const QString& caption) {
  if (m_bar) m_bar->setTitle(caption);
}

qint32 QXToolbarBand::DockingArea() const { return m_bar ? DockingAreaForPosition(m_bar->Position()) : 32; }
void QXToolbarBand::setDockingArea(qint32 area) {
  if (m_bar) m_bar->setPosition(PositionForDockingArea(area));
}

void QXToolbarBand::Refresh() {
  if (m_bar) m_bar->Refresh();
}

qint32 QXToolbarBand::BarID() const { return m_bar ? m_bar->BarID() : 0; }

// ---- tools below the band ------------------------------------------------------------------

Ptr<QXToolbarTool> QXToolbarBand::findToolInSubBands(const QString& name, Ptr<QXToolbarTool>* parentTool,
                                                     bool nested) {
  // Cleared at the outermost level only; parentTool may be null when the caller does not want it.
  if (!nested && parentTool) *parentTool = nullptr;
  QXToolbarTools* tools = Tools();
  // The band's own tools come first, so a direct tool wins over one of the same name in a
  // sub-band.
  if (Ptr<QXToolbarTool> hit = tools->item(name)) return hit;
  const qint32 count = tools->Count();
  for (qint32 i = 0; i < count; ++i) {
    Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (!tool) continue;
    QXToolbarBand* sub = tool->SubBand();
    if (!sub) continue;
    // Deeper levels run with nested true and leave parentTool alone. If this band holds P, P's
    // band holds Q and Q's band holds the hit, the parent reported is P, not Q.
    if (Ptr<QXToolbarTool> hit = sub->findToolInSubBands(name, parentTool, true)) {
      if (!nested && parentTool) *parentTool = tool;
      return hit;
    }
  }
  return {};
}

qx::com::ObjectRef QXToolbarBand::FindToolInSubBands(const QString& name, QVariant& parentTool, bool nested) {
  Ptr<QXToolbarTool> parent = qx::com::toPtr<QXToolbarTool>(parentTool);
  Ptr<QXToolbarTool> hit = findToolInSubBands(name, &parent, nested);
  // Written back even without a hit; with nested false it is then Nothing.
  parentTool = qx::com::toVariant(parent);
  return hit;
}

void QXToolbarBand::ReplaceTools(QXToolbarBand* other) {
  if (!other) return;
  // Keeps the other band alive during the copy, in case RemoveAll releases the last other
  // reference to it.
  Ptr<QXToolbarBand> keepOther(other);
  QXToolbarTools* mine = Tools();
  mine->RemoveAll();
  QXToolbarTools* theirs = other->Tools();
  const qint32 count = theirs->Count();
  for (qint32 i = 0; i < count; ++i) {
    Ptr<QXToolbarTool> old = theirs->itemAt(i);
    if (!old) continue;
    const qint32 id = old->toolID();
    // The reduced shell copies those too.
    if (!reducedShell() &&
        std::find(std::begin(kNotReplacedIds), std::end(kNotReplacedIds), id) != std::end(kNotReplacedIds))
      continue;
    Ptr<QXToolbarTool> added = mine->add(id, old->name(), !old->SubBandName().isEmpty(), false, false, -1);
    // A tool the main collection lacks was reported by the adding; the others still come.
    if (!added) continue;
    // The add call receives neither picture nor style, so both are carried over afterwards.
    added->Control()->setIconId(old->Control()->IconId());
    added->setStyle(old->Style());
  }
}

// Only the outermost call, recognised by the missing collection, swallows errors. Nested calls let
// them pass, so an error deep down ends the whole walk and the final unchecking of the gathered
// tools is skipped.
void QXToolbarBand::UncheckAll(qint32 reserved, bool firstOnly, qint32 mode, QVariant& collected) {
  // In the reduced shell an error ends the whole walk quietly.
  if (reducedShell() && !qx::com::toPtr<qx::com::Collection>(collected)) {
    qx::com::ignoreComError([&] { uncheckAll(reserved, firstOnly, mode, collected); });
    return;
  }
  uncheckAll(reserved, firstOnly, mode, collected);
}

// Bit 1 of mode selects how a tool is handled: set, it is unchecked at once by name through
// toolCalls; clear, it is gathered for the end. With mode 2 the tools of this band are gathered,
// while those of its sub-bands are unchecked during the walk.
void QXToolbarBand::uncheckAll(qint32 reserved, bool firstOnly, qint32 mode, QVariant& collected) {
  Ptr<qx::com::Collection> list = qx::com::toPtr<qx::com::Collection>(collected);
  const bool outermost = !list;
  if (outermost) {
    list = qx::com::makePtr<qx::com::Collection>();
    // Handing the list back through the caller's variable is what tells the recursive calls that
    // they are nested.
    collected = qx::com::toVariant(list);
  }
  QXToolbarTools* tools = Tools();
  const qint32 count = tools->Count();
  for (qint32 i = 0; i < count; ++i) {
    Ptr<QXToolbarTool> tool;
    if ((mode & 1) && !tools->isMain()) {
      // The main tool by the band control's name, without a band tool object in between.
      QXToolbar* toolbar = tools->toolbar();
      const QString name = tools->nameAt(i);
      if (toolbar && !name.isEmpty()) tool = toolbar->Tools()->item(name);
    } else {
      tool = tools->itemAt(i);
      if (tool && (mode & 1)) tool = tool->mainTool();
    }
    if (tool) {
      if (mode & 1)
        toolCalls().CheckTool(tool->name(), false);
      else
        list->Add(qx::com::toVariant(tool));
      // Sub-bands get mode 1 whatever the mode here.
      if (QXToolbarBand* sub = tool->SubBand()) sub->UncheckAll(reserved, firstOnly, 1, collected);
      // Reached only for an entry that yielded a tool, so empty entries do not count as the first.
      if (firstOnly) break;
    }
  }
  if (!outermost) return;
  // Empty when the outermost call had bit 1 set, since nothing was gathered then.
  for (const QVariant& v : list->items()) {
    Ptr<QXToolbarTool> tool = qx::com::toPtr<QXToolbarTool>(v);
    if (!tool) continue;
    tool->setChecked(false);
    tool->Checked2(false, true);
  }
}

}  // namespace qx::main
