// The object-history pane's menus and pictures: the grid's row popup, the column chooser, the
// pictures of the pane's commands and the grid helpers for image columns and grouping.
#include "main/history/frmObjectHistory.h"

#include "main/display/vsfGroup.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ShellHelpers.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBarControls.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/ImageManager.h"

#include <exception>

namespace qx::main {
namespace {

constexpr qint32 kPopupPosition = qx::ui::BarPopup + 3;  // a pop-up bar
// The picture id of a command is its id plus this offset: command 84 loads picture 1084.
constexpr qint32 kPictureOffset = 1000;
constexpr qint32 kIconPicture = 1, kBitmapPicture = 0;

// Runs one building step; a failing step is skipped.
template <typename F>
void step(F&& f) {
  // What the step assigned before it threw keeps its value, so callers set a default first and
  // read that after a failure.
  try {
    f();
  } catch (const std::exception&) {
  }
}

}  // namespace

// Adds the entries top to bottom, each in its own step, so one that fails is missing while the
// rest still show.
void frmObjectHistory::ShowGridPopupMenu() {
  vsfGroup& g = *VSFlexGrid1;
  bool anyRows = false;
  qint32 count = 0;
  step([&] {
    // Counting stops at 3, enough to tell one, two and more rows apart: 50 selected rows give 3.
    // Row 0 holds the headings and is not counted.
    for (qint32 i = 0; i < g.SelectedRows() && count <= 2; ++i)
      if (g.SelectedRow(i) > 0) ++count;
    anyRows = count > 0;
  });
  // Row 0 is the heading row, so data starts with a second row.
  const bool hasData = g.rows() > 1;
  qx::com::Ptr<qx::ui::CommandBar> popup;
  step([&] { popup = qx::com::Ptr<qx::ui::CommandBar>(m_bars->Add(QStringLiteral("Popup"), kPopupPosition)); });
  if (!popup) return;
  qx::ui::CommandBarControls* controls = popup->Controls();
  // A tip of 0 means no tooltip. The new control is returned so that the caller can set its state
  // in the same step.
  const auto add = [&](qint32 type, qint32 id, qint32 caption, qint32 tip, qx::ui::CommandBarControls* into) {
    qx::ui::CommandBarControl* c = into->Add(type, id, LocalString(caption));
    if (tip) c->setTooltipText(LocalString(tip));
    return c;
  };
  step([&] {
    qx::ui::CommandBarControl* columns = add(qx::ui::ControlButtonPopup, 0, 692, 0, controls);
    FillColumnChooser(columns->popupBar()->Controls());
  });
  bool objects = false;
  step([&] { objects = SelectionHasObjects(); });
  if (objects) {
    step([&] { add(qx::ui::ControlButton, CmdVersionProperties, 688, 689, controls)->setEnabled(anyRows); });
    step([&] { add(qx::ui::ControlButton, CmdOpen, 506, 510, controls)->setEnabled(anyRows); });
  }
  step([&] { add(qx::ui::ControlButton, CmdRefresh, 508, 511, controls); });
  step([&] {
    qx::ui::CommandBarControl* c = add(qx::ui::ControlButton, CmdExport, 507, 512, controls);
    c->setBeginGroup(true);
    c->setEnabled(hasData);
  });
  step([&] { add(qx::ui::ControlButton, CmdPrint, 509, 513, controls)->setEnabled(hasData); });
  // Cleared again so that a query that throws counts as no objects instead of leaving the earlier
  // answer.
  objects = false;
  step([&] { objects = SelectionHasObjects(); });
  if (objects) {
    const bool oneOrTwo = count == 1 || count == 2;
    step([&] {
      // With a workspace tree and a history entity, compare becomes a submenu of two commands;
      // otherwise CmdCompare is itself the button.
      if (!m_wsTree.isNull() && m_historyEntity) {
        qx::ui::CommandBarControl* compare = add(qx::ui::ControlButtonPopup, CmdCompare, 669, 693, controls);
        compare->setEnabled(oneOrTwo);
        qx::ui::CommandBarControls* inside = compare->popupBar()->Controls();
        add(qx::ui::ControlButton, CmdCompareVersions, 669, 693, inside)->setEnabled(oneOrTwo);
        // This comparison needs exactly one selected row, while the one above also takes two.
        add(qx::ui::ControlButton, CmdCompareEntity, 743, 744, inside)->setEnabled(count == 1);
      } else {
        add(qx::ui::ControlButton, CmdCompare, 669, 693, controls)->setEnabled(oneOrTwo);
      }
    });
  }
  bool restore = false;
  step([&] { restore = CanRestoreSelection(); });
  // Restore is left out when it does not apply, not shown disabled.
  if (restore) step([&] { add(qx::ui::ControlButton, CmdRestore, 819, 820, controls); });
  step([&] { popup->ShowPopup(); });
  // Built anew at every right click: the bar goes once it has closed.
  step([&] { popup->Delete(); });
}

// Serves both the submenu of the row popup and the stand-alone chooser. Each entry takes its
// column index as control id, so an id is valid only for the column order at the time of filling.
void frmObjectHistory::FillColumnChooser(qx::ui::CommandBarControls* controls) {
  if (!controls) return;
  vsfGroup& g = *VSFlexGrid1;
  const QStringList internal{m_names.mergeChange0, m_names.mergeChange1, m_names.mergeOption, m_names.recordNumber};
  const bool grouped = g.GroupCount() > 0;
  qint32 shown = 0;
  for (qint32 i = 0; i < g.Cols(); ++i)
    step([&] {
      // Grouped columns are left out of the count even when they are not hidden.
      if (!g.ColHidden(i) && !(grouped && g.IsGroup(g.ColKey(i)))) ++shown;
    });
  for (qint32 i = 0; i < g.Cols(); ++i) {
    QString caption, key;
    step([&] {
      caption = g.TextMatrix(0, i);
      key = g.ColKey(i);
    });
    if (internal.contains(key)) continue;
    qx::ui::CommandBarControl* entry = nullptr;
    step([&] { entry = controls->Add(qx::ui::ControlButton, i, caption); });
    if (!entry) continue;
    step([&] {
      entry->setChecked(!g.ColHidden(i));
      // A ticked column can be switched off only while more than one is counted. With three
      // visible columns, one of them grouped, shown is 2: the two ungrouped entries are enabled
      // and the grouped one is not. At 1, the remaining ticked entry is disabled too.
      bool enabled = !entry->Checked() || shown > 1;
      if (enabled && grouped) enabled = !g.IsGroup(key);
      entry->setEnabled(enabled);
    });
  }
}

void frmObjectHistory::ShowColumnChooser() {
  qx::com::Ptr<qx::ui::CommandBar> popup;
  step([&] { popup = qx::com::Ptr<qx::ui::CommandBar>(m_bars->Add(QStringLiteral("Popup"), kPopupPosition)); });
  if (!popup) return;
  step([&] { FillColumnChooser(popup->Controls()); });
  step([&] { popup->ShowPopup(); });
  // A step of its own, so the temporary bar is removed even when showing it failed.
  step([&] { popup->Delete(); });
}

void frmObjectHistory::LoadCommandImages() {
  // Created on the first call and reused later.
  if (!m_ctlImageMgr) m_ctlImageMgr = qx::com::makePtr<qx::ui::ImageManager>();
  for (qint32 id : std::initializer_list<qint32>{CmdOpen, CmdVersionProperties, CmdExport, CmdPrint, qint32(84), CmdCompare, CmdRefresh, CmdMergeRun,
                    CmdMergeInclude, CmdMergeExclude, CmdFilterBySelection, CmdFilterExclude, CmdFilterRemove})
    AddCommandImage(id);
  if (m_bars) m_bars->setIcons(m_ctlImageMgr->Icons());
}

void frmObjectHistory::AddCommandImage(qint32 commandId) {
  step([&] {
    qx::ui::ImageManagerIcons* icons = m_ctlImageMgr->Icons();
    // The icon is preferred and the bitmap is tried only when no icon comes back. The return
    // leaves just the step; without either picture the command gets none.
    if (qx::com::ObjectRef icon = LoadIconSetPicture(commandId + kPictureOffset, kIconPicture)) {
      icons->AddIcon(qx::com::toVariant(icon), commandId, 0);
      return;
    }
    if (qx::com::ObjectRef bitmap = LoadIconSetPicture(commandId + kPictureOffset, kBitmapPicture))
      icons->AddBitmap(qx::com::toVariant(bitmap), commandId, 0, false);
  });
}

// ConfigureMergeControls passes the merge mode here for the option column, and to
// SetMergeChangeColumn for the two change columns.
void frmObjectHistory::SetOptionButtonColumn(qint32 col, bool on) { VSFlexGrid1->put_ColImageList_OptionButtons(col, on); }

void frmObjectHistory::SetMergeChangeColumn(qint32 col, bool on) { VSFlexGrid1->put_ColImageList_MergeChanges(col, on); }

void frmObjectHistory::RegroupGrid(bool keepState) { VSFlexGrid1->Update(keepState); }

// The button on the menu bar and the entry inside its popup share one id, so the search takes two
// stages: the button first, then its popup bar. Null means either was not found; m_bars must exist
// before the call.
qx::ui::CommandBarControl* frmObjectHistory::mergeToggleEntry() const {
  qx::ui::CommandBarControl* button = m_bars->ActiveMenuBar()->FindControl(QVariant(), CmdMergeToggle);
  if (!button || !button->popupBar()) return nullptr;
  return button->popupBar()->FindControl(QVariant(), CmdMergeToggle);
}

}  // namespace qx::main
