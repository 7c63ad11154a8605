#pragma once
// Key bindings of the command bars: a command id bound to a key with modifier flags (4 Shift,
// 8 Ctrl, 16 Alt; the flag 1 of virtual keys is accepted and ignored) and a virtual-key code
// (65..90 the letters, 48..57 the digits, 112..123 F1..F12, 46 Delete, ...). An attached view
// turns each binding into a Qt shortcut that executes the command.
#include "platform/com/Object.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QVariant>

namespace qx::ui {

class CommandBars;

class KeyBinding : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 FVirt READ FVirt)
  Q_PROPERTY(qint32 Key READ Key)
  Q_PROPERTY(qint32 Command READ Command)

 public:
  KeyBinding(int flags, int key, int command) : m_flags(flags), m_key(key), m_command(command) {}
  qint32 FVirt() const { return m_flags; }
  qint32 Key() const { return m_key; }
  qint32 Command() const { return m_command; }
  QKeySequence sequence() const;

 private:
  int m_flags, m_key, m_command;
};

class KeyBindings : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qint32 Count READ Count)

 public:
  explicit KeyBindings(CommandBars* root);

  qint32 Count() const { return qint32(m_items.size()); }
  // The binding at the 1-based index; error 9 out of range.
  Q_INVOKABLE qx::ui::KeyBinding* Item(qint32 index) const;
  // Binds the key to the command id; a binding of the same flags and key is replaced. A key
  // that has no Qt key raises 5.
  Q_INVOKABLE qx::ui::KeyBinding* Add(qint32 flags, qint32 key, qint32 command);
  // The command bound to the key, 0 when none.
  Q_INVOKABLE qint32 FindCommand(qint32 flags, qint32 key) const;
  Q_INVOKABLE void Remove(qint32 flags, qint32 key);
  Q_INVOKABLE void RemoveAll();
  QVariantList enumerate() const override;

  const QList<qx::com::Ptr<KeyBinding>>& items() const { return m_items; }
  // The first binding of a command, for the text menus show beside it.
  QKeySequence sequenceFor(qint32 command) const;

 private:
  void changed();
  QPointer<CommandBars> m_root;
  QList<qx::com::Ptr<KeyBinding>> m_items;
};

// Virtual-key codes and Qt keys. qtKeyFromVirtualKey gives 0 for codes without a Qt key.
int qtKeyFromVirtualKey(int vk);
int virtualKeyFromQtKey(int qtKey);
Qt::KeyboardModifiers modifiersFromFlags(int flags);
int flagsFromModifiers(Qt::KeyboardModifiers modifiers);
// The Qt key sequence of a binding; empty when the key has no Qt key.
QKeySequence keySequence(int flags, int vk);

}  // namespace qx::ui
