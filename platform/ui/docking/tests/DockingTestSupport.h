#pragma once
// Helpers of the docking tests: the layout as a short text, and a recorder of the events.
//   "right:v([1,3*],[2])"  the right side holds, top to bottom, a group of panes 1 and 3 (3 is
//   the shown tab) and a group of pane 2; "float(700,250,250x180):[4]" a floating frame.
#include "platform/ui/docking/DockingControl.h"
#include "platform/com/Events.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace qx::ui::test {

inline QString describe(const DockNode* n) {
  if (!n->split) {
    QStringList ids;
    for (const DockingPane* p : n->panes)
      ids << QString::number(p->Id()) + (n->panes.size() > 1 && n->selected == p ? QStringLiteral("*") : QString());
    return QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
  }
  QStringList parts;
  for (const auto& c : n->children) parts << describe(c.get());
  return (n->orientation == Qt::Horizontal ? QStringLiteral("h(") : QStringLiteral("v(")) + parts.join(QLatin1Char(',')) +
         QLatin1Char(')');
}

inline QString describe(const DockingControl& control) {
  static const char* const sides[] = {"left", "right", "top", "bottom"};
  QStringList frames;
  for (const auto& f : control.layout().frames()) {
    const QString where = f->floating ? QStringLiteral("float(%1,%2,%3x%4)")
                                            .arg(f->rect.left())
                                            .arg(f->rect.top())
                                            .arg(f->rect.width())
                                            .arg(f->rect.height())
                                      : QString::fromLatin1(sides[int(f->side)]);
    frames << where + QLatin1Char(':') + describe(f->node.get());
  }
  return frames.join(QStringLiteral(" "));
}

// Records the control's events as "action code:pane id" and "attach:pane id"; an optional
// answer decides the cancel flag and what happens on each event.
struct EventLog {
  QStringList events;
  std::function<bool(int code, DockingPane* pane)> cancel;
  std::function<void(DockingPane* pane)> onAttach;
  std::function<void(int code, DockingPane* pane)> after;
  std::unique_ptr<QObject> context = std::make_unique<QObject>();

  explicit EventLog(DockingControl* control) {
    qx::com::connectEvent(control, &DockingControl::Action, context.get(),
                          [this](int code, qx::com::ObjectRef ref, QVariant& cancelFlag) {
                            auto* pane = ref.as<DockingPane>();
                            events << QStringLiteral("%1:%2").arg(code).arg(pane ? pane->Id() : -1);
                            if (cancel && cancel(code, pane)) cancelFlag = true;
                            if (after) after(code, pane);
                          });
    qx::com::connectEvent(control, &DockingControl::AttachRequest, context.get(), [this](qx::com::ObjectRef ref) {
      auto* pane = ref.as<DockingPane>();
      events << QStringLiteral("attach:%1").arg(pane ? pane->Id() : -1);
      if (onAttach) onAttach(pane);
    });
  }
  QString take() {
    const QString s = events.join(QLatin1Char(' '));
    events.clear();
    return s;
  }
};

}  // namespace qx::ui::test
