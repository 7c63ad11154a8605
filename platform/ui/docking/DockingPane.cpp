/*
 * Keeps a pane's own values and passes whatever touches the layout or other panes on to its
 * control. Title, icon and option setters report only a real change. The control is held through a
 * QPointer, so each use tests it first.
 */
#include "platform/ui/docking/DockingPane.h"

#include "platform/ui/docking/DockingControl.h"

#include <QWidget>

namespace qx::ui {

DockingPaneSize::DockingPaneSize(DockingControl* control) : m_control(control) {}

void DockingPaneSize::SetSize(int Width, int Height) {
  // Negative input becomes 0, which means no limit.
  m_width = std::max(0, Width);
  m_height = std::max(0, Height);
  if (m_control && m_control->observer()) m_control->observer()->dockingChanged();
}

void DockingPaneSize::setWidth(int width) { SetSize(width, m_height); }
void DockingPaneSize::setHeight(int height) { SetSize(m_width, height); }

DockingPane::DockingPane(DockingControl* control, int id)
    : m_control(control), m_id(id), m_maxTrackSize(qx::com::makePtr<DockingPaneSize>(control)) {}

DockingPane::~DockingPane() = default;

void DockingPane::changed() const {
  if (m_control) m_control->changed();
}

// m_window clears itself when the hosted window is destroyed, so the number left in m_handle is no
// longer reported.
int DockingPane::Handle() const { return m_window ? m_handle : 0; }

void DockingPane::setHandle(int handle) {
  if (m_control) m_control->setWindow(this, handle);
}

void DockingPane::Park(int Handle) { setHandle(Handle); }

void DockingPane::setTitle(const QString& title) {
  if (title == m_title) return;
  m_title = title;
  changed();
}

void DockingPane::setIconId(int iconId) {
  if (iconId == m_iconId) return;
  m_iconId = iconId;
  changed();
}

void DockingPane::setSize(int width, int height) {
  if (!m_group || !m_control) return;
  // The size belongs to the group, so it changes for all panes sharing the tabs; zero or a
  // negative side is skipped.
  if (width > 0) m_group->size.setWidth(width);
  if (height > 0) m_group->size.setHeight(height);
  // Reported apart from changed(), so the view can resize docks without a full pass.
  if (DockingObserver* observer = m_control->observer()) observer->dockingSizesSet();
}

QSize DockingPane::size() const { return m_group ? m_group->size : QSize(); }

void DockingPane::setOptions(int options) {
  if (options == m_options) return;
  m_options = options;
  changed();
}

void DockingPane::setClosed(bool closed) {
  if (m_control)
    m_control->setPaneClosed(this, closed);
  else
    m_closed = closed;
}

void DockingPane::setAutoHidden(bool autoHidden) {
  if (m_control) m_control->setPaneAutoHidden(this, autoHidden);
}

bool DockingPane::Selected() const {
  if (!m_control || !m_group || m_closed) return false;
  // An auto-hidden pane has no tab in its group, so it counts as selected while it is slid out.
  return m_autoHidden ? m_control->slidOutPane() == this : m_group->selected == this;
}

bool DockingPane::Floating() const {
  if (!m_control || !m_group) return false;
  const DockFrame* frame = m_control->layout().frameOf(m_group);
  return frame && frame->floating;
}

void DockingPane::Hide() {
  if (m_control) m_control->hidePane(this);
}

void DockingPane::Close() {
  if (m_control) m_control->closePane(this);
}

void DockingPane::Select() {
  if (m_control) m_control->selectPane(this);
}

}  // namespace qx::ui
