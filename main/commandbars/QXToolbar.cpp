#include "QXToolbar.h"

#include "QXToolbarBands.h"
#include "QXToolbarTools.h"

#include "commandbars/CommandBars.h"

namespace qx::main {

QXToolbar::QXToolbar(qx::ui::CommandBars* commandBars) : m_toolBar(commandBars) { bindCollections(); }

QXToolbar::~QXToolbar() = default;

void QXToolbar::setToolBar(qx::ui::CommandBars* commandBars) { m_toolBar = commandBars; }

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

void QXToolbar::bindCollections() {
  qx::ui::CommandBarControls* catalogue = m_toolBar ? m_toolBar->DesignerControls() : nullptr;
  Tools()->Init(QString(), catalogue);
  Bands()->Init(m_toolBar ? m_toolBar->ActiveMenuBar() : nullptr, m_toolBar.get(), catalogue);
}

qx::ui::ImageManagerIcons* QXToolbar::iconCollection() const { return m_toolBar ? m_toolBar->Icons() : nullptr; }

qint32 QXToolbar::GetNextInternalToolID() { return m_toolIds.next(); }

}  // namespace qx::main
