/*
 * Holds the list that binds key and modifier flags to command ids, and translates between
 * virtual-key codes and Qt keys. Add admits only codes that qtKeyFromVirtualKey can translate, so
 * a listed binding yields a usable key sequence. Lookups scan the list in order and compare flags
 * through significant, which makes a key with given modifiers unique in it. Changes to the list
 * are passed to the owning CommandBars through bindingsChanged.
 */
#include "platform/ui/commandbars/KeyBindings.h"

#include "platform/ui/commandbars/CommandBars.h"

#include "platform/com/ComError.h"

#include <QHash>

namespace qx::ui {

using qx::com::ComError;

namespace {

// Virtual keys that are not letters, digits or function keys.
const QHash<int, int>& virtualToQt() {
  // Some Qt keys appear twice, for the number pad and the main keys: 109 and 189 are both
  // Key_Minus, 110 and 190 Key_Period, 111 and 191 Key_Slash. virtualKeyFromQtKey has to choose
  // between them.
  static const QHash<int, int> map = {
      {8, Qt::Key_Backspace},   {9, Qt::Key_Tab},         {13, Qt::Key_Return},     {19, Qt::Key_Pause},
      {20, Qt::Key_CapsLock},   {27, Qt::Key_Escape},     {32, Qt::Key_Space},      {33, Qt::Key_PageUp},
      {34, Qt::Key_PageDown},   {35, Qt::Key_End},        {36, Qt::Key_Home},       {37, Qt::Key_Left},
      {38, Qt::Key_Up},         {39, Qt::Key_Right},      {40, Qt::Key_Down},       {44, Qt::Key_Print},
      {45, Qt::Key_Insert},     {46, Qt::Key_Delete},     {47, Qt::Key_Help},       {93, Qt::Key_Menu},
      {106, Qt::Key_Asterisk},  {107, Qt::Key_Plus},      {109, Qt::Key_Minus},     {110, Qt::Key_Period},
      {111, Qt::Key_Slash},     {144, Qt::Key_NumLock},   {145, Qt::Key_ScrollLock}, {186, Qt::Key_Semicolon},
      {187, Qt::Key_Equal},     {188, Qt::Key_Comma},     {189, Qt::Key_Minus},     {190, Qt::Key_Period},
      {191, Qt::Key_Slash},     {192, Qt::Key_QuoteLeft}, {219, Qt::Key_BracketLeft}, {220, Qt::Key_Backslash},
      {221, Qt::Key_BracketRight}, {222, Qt::Key_Apostrophe},
  };
  return map;
}

}  // namespace

// Ranges are computed and the rest is looked up: 113 gives Key_F1 + 1, which is F2, and 98 gives
// Key_2. A result of 0 means the code has no Qt key, and callers test for it.
int qtKeyFromVirtualKey(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;  // Qt uses the same codes
  if (vk >= 112 && vk <= 135) return Qt::Key_F1 + (vk - 112);             // F1..F24
  if (vk >= 96 && vk <= 105) return Qt::Key_0 + (vk - 96);                // the number pad's digits
  return virtualToQt().value(vk, 0);
}

// Not an exact inverse: the pad digit 98 becomes Key_2, which comes back as 50, the main digit.
int virtualKeyFromQtKey(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  const auto& map = virtualToQt();
  // QHash has no defined order, so skipping 106 to 111 is what makes Key_Minus give 189 every time
  // rather than sometimes 109. The second pass is for keys found only in that range, such as
  // Key_Asterisk (106) and Key_Plus (107).
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    if (it.value() == qtKey && (it.key() < 106 || it.key() > 111)) return it.key();  // prefer the main keys
  for (auto it = map.cbegin(); it != map.cend(); ++it)
    if (it.value() == qtKey) return it.key();
  return 0;
}

// Bits other than Shift, Ctrl and Alt are dropped, so flags 9 and 8 both give Ctrl alone.
Qt::KeyboardModifiers modifiersFromFlags(int flags) {
  Qt::KeyboardModifiers m;
  if (flags & KeyShift) m |= Qt::ShiftModifier;
  if (flags & KeyControl) m |= Qt::ControlModifier;
  if (flags & KeyAlt) m |= Qt::AltModifier;
  return m;
}

int flagsFromModifiers(Qt::KeyboardModifiers m) {
  int flags = 0;
  if (m & Qt::ShiftModifier) flags |= KeyShift;
  if (m & Qt::ControlModifier) flags |= KeyControl;
  if (m & Qt::AltModifier) flags |= KeyAlt;
  return flags;
}

QKeySequence keySequence(int flags, int vk) {
  const int key = qtKeyFromVirtualKey(vk);
  if (!key) return QKeySequence();
  return QKeySequence(QKeyCombination(modifiersFromFlags(flags), Qt::Key(key)));
}

QKeySequence KeyBinding::sequence() const { return keySequence(m_flags, m_key); }

KeyBindings::KeyBindings(CommandBars* root) : m_root(root) {}

void KeyBindings::changed() {
  // m_root is a QPointer, so it turns null when the command bars are destroyed and the list can
  // still be edited by whoever holds it.
  if (m_root) m_root->bindingsChanged();
}

KeyBinding* KeyBindings::Item(qint32 index) const {
  if (index < 1 || index > m_items.size()) throw ComError(qx::com::SubscriptOutOfRange);
  return m_items[index - 1].get();
}

namespace {
// The modifier bits that matter for matching (the virtual-key flag does not).
int significant(int flags) { return flags & (KeyShift | KeyControl | KeyAlt); }
}  // namespace

KeyBinding* KeyBindings::Add(qint32 flags, qint32 key, qint32 command) {
  // Checked before the list is touched, so a refused key leaves the existing bindings as they
  // were.
  if (!qtKeyFromVirtualKey(key))
    throw ComError(qx::com::InvalidProcedureCall, QStringLiteral("The virtual key %1 has no key here").arg(key),
                   QStringLiteral("KeyBindings"));
  qx::com::Ptr<KeyBinding> b(new KeyBinding(flags, key, command));
  // The loop variable is a reference so that the assignment replaces the list's own element. The
  // new binding takes the old one's position, which matters to sequenceFor. Flags 9 and 8 with key
  // 83 count as the same binding, since both reduce to 8.
  for (auto& existing : m_items)
    if (significant(existing->FVirt()) == significant(flags) && existing->Key() == key) {
      existing = b;
      changed();
      return b.get();
    }
  m_items.append(b);
  changed();
  return b.get();
}

// A binding whose command id is 0 cannot be told apart from no binding here.
qint32 KeyBindings::FindCommand(qint32 flags, qint32 key) const {
  for (const auto& b : m_items)
    if (significant(b->FVirt()) == significant(flags) && b->Key() == key) return b->Command();
  return 0;
}

void KeyBindings::Remove(qint32 flags, qint32 key) {
  const qsizetype before = m_items.size();
  // Matches as Add does, so a binding added with flags 9 is also removed with flags 8.
  m_items.removeIf([&](const auto& b) { return significant(b->FVirt()) == significant(flags) && b->Key() == key; });
  if (m_items.size() != before) changed();
}

void KeyBindings::RemoveAll() {
  if (m_items.isEmpty()) return;
  m_items.clear();
  changed();
}

QVariantList KeyBindings::enumerate() const {
  QVariantList out;
  for (const auto& b : m_items) out << qx::com::toVariant(b);
  return out;
}

// List order decides: if a command was bound to Ctrl+S and later to F2, menus show Ctrl+S until
// that binding is removed or given to another command.
QKeySequence KeyBindings::sequenceFor(qint32 command) const {
  for (const auto& b : m_items)
    if (b->Command() == command) return b->sequence();
  return QKeySequence();
}

}  // namespace qx::ui
