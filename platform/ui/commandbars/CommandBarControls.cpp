/*
 * A 1-based collection over the control list that a CommandBar holds: counting, reading, adding
 * and clearing go straight to the bar, and nothing is cached here. The bar is only watched, not
 * owned. Once it is gone, counting, searching and enumerating give empty results, while Item and
 * Add raise an error.
 */
#include "platform/ui/commandbars/CommandBarControls.h"

#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBars.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

namespace qx::ui {

using qx::com::ComError;

CommandBarControls::CommandBarControls(CommandBar* bar) : m_bar(bar) {}

qint32 CommandBarControls::Count() const { return m_bar ? qint32(m_bar->controls().size()) : 0; }

CommandBarControl* CommandBarControls::Item(qint32 index) const {
  if (!m_bar || index < 1 || index > m_bar->controls().size()) throw ComError(qx::com::SubscriptOutOfRange);
  return m_bar->controls()[index - 1].get();
}

CommandBarControl* CommandBarControls::Add(qint32 type, qint32 id, const QString& caption, const QVariant& before,
                                           const QVariant& /*temporary*/) {
  if (!m_bar) throw ComError(qx::com::ObjectVariableNotSet);
  if (!isKnownControlType(type))
    throw ComError(qx::com::InvalidProcedureCall, QStringLiteral("Unknown control type %1").arg(type),
                   QStringLiteral("CommandBarControls"));
  qx::com::Ptr<CommandBarControl> c(new CommandBarControl(type, id, caption));
  // The pop-up bar is made and tied to its control before insertion, so the control is complete
  // when the bar takes it in. On a bar without a root no pop-up bar is made and m_popup stays
  // null.
  if (isPopupType(type) && m_bar->root()) {
    c->m_popup = m_bar->root()->createPopupBar(caption);
    c->m_popup->setParentControl(c.get());
  }
  // -1 stands for the end. With three controls, before = 1 gives pos 0 and before = 4 stays at -1.
  qsizetype pos = -1;
  if (before.isValid() && !qx::com::isMissing(before)) {
    const qint32 b = before.toInt();
    if (b >= 1 && b <= m_bar->controls().size()) pos = b - 1;
  }
  return m_bar->insertControl(c, pos);
}

CommandBarControl* CommandBarControls::Find(const QVariant& type, const QVariant& id, const QVariant& visible,
                                            const QVariant& recursive) const {
  if (!m_bar) return nullptr;
  return findControlIn({m_bar.data()}, type, id, visible, recursive);
}

void CommandBarControls::DeleteAll() {
  if (m_bar) m_bar->clearControls();
}

QVariantList CommandBarControls::enumerate() const {
  QVariantList out;
  if (!m_bar) return out;
  for (const auto& c : m_bar->controls()) out << qx::com::toVariant(c);
  return out;
}

}  // namespace qx::ui
