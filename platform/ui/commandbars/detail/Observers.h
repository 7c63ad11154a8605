#pragma once
// Internal: how the Qt views of the command bars hear about changes of the model objects.
// The model calls its observers synchronously; an observer removes itself before it dies.
#include <QVarLengthArray>

namespace qx::ui {
class CommandBar;
class CommandBarControl;
}  // namespace qx::ui

namespace qx::ui::detail {

enum ControlChange : unsigned {
  ChangeCaption = 1u << 0,
  ChangeEnabled = 1u << 1,
  ChangeVisible = 1u << 2,
  ChangeChecked = 1u << 3,
  ChangeIcon = 1u << 4,    // IconId or Style
  ChangeTooltip = 1u << 5,
  ChangeText = 1u << 6,    // Text or ListIndex
  ChangeList = 1u << 7,    // combo items
  ChangeWidth = 1u << 8,
  ChangeGroup = 1u << 9,   // BeginGroup
  ChangeShortcut = 1u << 10,
  ChangeActivate = 1u << 11,  // Activate: the views open the control's list
};

// What a view applies when it (re)builds an item: every state, but no request to open a list
// (that comes only from Activate).
constexpr unsigned kChangeAllState = ~0u & ~unsigned(ChangeActivate);

class ControlObserver {
 public:
  virtual void controlChanged(CommandBarControl* control, unsigned changes) = 0;

 protected:
  ~ControlObserver() = default;
};

enum BarChange : unsigned {
  BarControlsChanged = 1u << 0,  // controls added, removed or moved
  BarTitleChanged = 1u << 1,
  BarVisibleChanged = 1u << 2,
  BarPlacementChanged = 1u << 3,  // position, row or order
  BarRefresh = 1u << 4,
  BarDeleted = 1u << 5,
};

class BarObserver {
 public:
  virtual void barChanged(CommandBar* bar, unsigned changes) = 0;

 protected:
  ~BarObserver() = default;
};

// A small list of observers that tolerates removal while it is being walked.
template <class T>
class ObserverList {
 public:
  void add(T* o) {
    if (!m_list.contains(o)) m_list.append(o);
  }
  void remove(T* o) {
    const qsizetype i = m_list.indexOf(o);
    if (i >= 0) m_list[i] = nullptr, m_dirty = true;
    if (m_walking == 0) compact();
  }
  bool isEmpty() const { return m_list.isEmpty(); }
  template <class F>
  void forEach(F&& f) {
    if (m_list.isEmpty()) return;
    ++m_walking;
    for (qsizetype i = 0; i < m_list.size(); ++i)
      if (T* o = m_list[i]) f(o);
    if (--m_walking == 0) compact();
  }

 private:
  void compact() {
    if (!m_dirty) return;
    m_list.removeAll(nullptr);
    m_dirty = false;
  }
  QVarLengthArray<T*, 2> m_list;
  int m_walking = 0;
  bool m_dirty = false;
};

}  // namespace qx::ui::detail
