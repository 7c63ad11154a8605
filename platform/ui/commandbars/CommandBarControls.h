#pragma once
// The controls of one bar, 1-based, as a collection: Count, Item (the default member), Add,
// Find, DeleteAll and For Each. The catalogue of designed controls is such a collection too.
#include "platform/ui/commandbars/CommandBarControl.h"

#include "platform/com/Object.h"

#include <QPointer>
#include <QVariant>

namespace qx::ui {

class CommandBar;

class CommandBarControls : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_MOC_INCLUDE("platform/ui/commandbars/CommandBar.h")
  Q_PROPERTY(qint32 Count READ Count)
  Q_PROPERTY(qx::ui::CommandBar* Parent READ bar)

 public:
  explicit CommandBarControls(CommandBar* bar);

  qint32 Count() const;
  CommandBar* bar() const { return m_bar.data(); }
  // The control at the 1-based index; error 9 out of range.
  Q_INVOKABLE qx::ui::CommandBarControl* Item(qint32 index) const;
  // A new control of the type, id and caption, before the 1-based position `before`
  // (missing, 0 or past the end: at the end). temporary is accepted and unused. An unknown
  // type raises 5. Pop-up types get their own empty pop-up bar.
  Q_INVOKABLE qx::ui::CommandBarControl* Add(qint32 type, qint32 id, const QString& caption = QString(),
                                             const QVariant& before = QVariant(),
                                             const QVariant& temporary = QVariant());
  // The first control of that type (ControlAny or missing: any) and id, visible only when
  // visible is True, searching pop-up bars too when recursive is True; Nothing when none.
  Q_INVOKABLE qx::ui::CommandBarControl* Find(const QVariant& type = QVariant(), const QVariant& id = QVariant(),
                                              const QVariant& visible = QVariant(),
                                              const QVariant& recursive = QVariant()) const;
  Q_INVOKABLE void DeleteAll();
  QVariantList enumerate() const override;

 private:
  QPointer<CommandBar> m_bar;
};

}  // namespace qx::ui
