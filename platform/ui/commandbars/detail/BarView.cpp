#include "platform/ui/commandbars/detail/BarView.h"

#include "platform/gfx/ShownText.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/commandbars/CommandBarsFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <utility>

namespace qx::ui::detail {

using qx::com::Ptr;

namespace {

QString plainCaption(QString caption) {
  // "&File" shows as "File"; "&&" is a literal ampersand.
  caption.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return caption;
}

constexpr int kDefaultBoxWidth = 100;

// Holds the widget of a custom control while the view shows it; when the view goes, the
// widget goes back, hidden, to the parent it had, which owns it.
class HostFrame : public QWidget {
 public:
  explicit HostFrame(QWidget* hosted) : m_hosted(hosted), m_owner(hosted->parentWidget()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(hosted);
    hosted->show();
  }
  ~HostFrame() override {
    if (m_hosted && m_hosted->parentWidget() == this) {
      m_hosted->hide();
      m_hosted->setParent(m_owner);
    }
  }

 private:
  QPointer<QWidget> m_hosted;
  QPointer<QWidget> m_owner;
};

// KeyDown for a key press: the virtual-key code and the shift state (1 Shift, 2 Ctrl, 4 Alt).
void raiseKeyDown(CommandBars* root, const QKeyEvent* key) {
  if (!root) return;
  const int vk = virtualKeyFromQtKey(key->key());
  if (vk == 0) return;
  const Qt::KeyboardModifiers m = key->modifiers();
  const qint32 shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
  root->raiseKeyDown(vk, shift);
}

}  // namespace

// Filters the events of a box widget for its item (focus: keyboard tracking).
class ItemContext : public QObject {
 public:
  explicit ItemContext(BarView::Item* item) : m_item(item) {}
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BarView::Item* m_item;
};

class BarView::Item : public ControlObserver {
 public:
  BarView* view() const { return m_view; }
  CommandBars* root() const { return m_view->m_root; }

  Item(BarView* view, const Ptr<CommandBarControl>& control) : m_view(view), m_control(control), m_context(this) {
    control->addObserver(this);
    create();
  }
  ~Item() {
    m_control->removeObserver(this);
    if (QWidget* host = m_view->host()) {
      if (m_separator) host->removeAction(m_separator);
      if (m_action) host->removeAction(m_action);
    }
    // The action may be the one whose signal is running: delete it from the event loop. A
    // view whose window is ending has let go of its host: the actions and the list are the
    // host's children and go with the window's widgets (thousands of later deletions, each a
    // wake-up of the event loop and a search of its queue, would only be taken back then).
    if (!m_view->m_hostReleased) {
      if (m_separator) m_separator->deleteLater();
      if (m_action) m_action->deleteLater();
      if (m_list) m_list->deleteLater();
    }
    if (m_submenu) {
      QWidget* menu = m_submenu->host();
      m_submenu.reset();
      if (menu) menu->deleteLater();
    }
  }

  CommandBarControl* control() const { return m_control.get(); }
  QAction* action() const { return m_action; }
  QAction* separator() const { return m_separator; }
  QWidget* box() const { return m_box.data(); }
  BarView* submenu() const { return m_submenu.get(); }

  void controlChanged(CommandBarControl*, unsigned changes) override { apply(changes); }

  void apply(unsigned changes) {
    CommandBarControl* c = m_control.get();
    if (changes & ChangeEnabled) m_action->setEnabled(c->Enabled());
    if (changes & ChangeChecked) {
      if (m_view->kind() != HostKind::ToolBar) m_action->setCheckable(c->Checked());
      m_action->setChecked(c->Checked());
    }
    if (changes & (ChangeVisible | ChangeGroup)) {
      m_action->setVisible(c->Visible() && !m_view->hidesCommand(c));
      updateSeparator();
    }
    if (changes & (ChangeCaption | ChangeShortcut)) applyText();
    if (changes & (ChangeTooltip | ChangeCaption | ChangeEnabled)) applyTooltip();
    if (changes & (ChangeIcon | ChangeCaption)) applyIcon();
    if (changes & ChangeWidth) applyWidth();
    if (changes & (ChangeList | ChangeText)) applyBox(changes);
    if (changes & ChangeActivate) openList();
  }

  // Opens a combo box's list: its own box's list, or where the view shows no box (a menu
  // bar, a menu) a menu of the items under the control's entry.
  void openList() {
    if (auto* combo = qobject_cast<QComboBox*>(m_box.data())) {
      if (!combo->isVisible()) return;
      combo->setFocus(Qt::OtherFocusReason);
      combo->showPopup();
      return;
    }
    if (m_control->Type() != ControlComboBox || !m_action || !m_action->isVisible()) return;
    QWidget* host = m_view->host();
    if (!host || !host->isVisible()) return;
    // One list at a time: a list opened before goes (it may be the one whose signal runs).
    if (m_list) {
      m_list->close();
      m_list->deleteLater();
    }
    m_list = new QMenu(host);
    m_list->setObjectName(QStringLiteral("comboList"));
    const QStringList& items = m_control->items();
    for (qsizetype i = 0; i < items.size(); ++i) {
      QAction* a = m_list->addAction(items[i]);
      a->setCheckable(true);
      a->setChecked(m_control->ListIndex() == i + 1);
      QObject::connect(a, &QAction::triggered, &m_context, [this, i] {
        Ptr<CommandBarControl> keep = m_control;
        if (i >= keep->items().size()) return;  // the list changed while the menu was open
        keep->setTextFromView(keep->items().value(i), qint32(i + 1));
        if (CommandBars* root = m_view->m_root) root->raiseExecute(keep.get());
      });
    }
    QPoint at = host->mapToGlobal(QPoint(0, host->height()));
    if (auto* menuBar = qobject_cast<QMenuBar*>(host)) at = host->mapToGlobal(menuBar->actionGeometry(m_action).bottomLeft());
    else if (auto* menu = qobject_cast<QMenu*>(host)) at = host->mapToGlobal(menu->actionGeometry(m_action).topRight());
    m_list->popup(at);
  }

  void updateSeparator() {
    if (!m_separator) return;
    m_separator->setVisible(m_control->Visible() && m_control->BeginGroup() && m_control->Index() > 1);
  }

  void triggered() {
    Ptr<CommandBarControl> keep = m_control;
    // A combo box shown as a plain entry (no box on a menu bar) opens its list.
    if (keep->Type() == ControlComboBox && !m_box) {
      openList();
      return;
    }
    // A checkable action flips itself: the control's state is the truth.
    if (m_action->isCheckable()) m_action->setChecked(keep->Checked());
    if (CommandBars* root = m_view->m_root) root->raiseExecute(keep.get());
  }

  void boxFocus(bool in) {
    CommandBars* root = m_view->m_root;
    CommandBar* bar = m_view->bar();
    if (!root || !bar) return;
    if (in) {
      bar->setSelectedControl(m_control.get());
      root->setTrackingBar(bar);
      root->raiseControlSelected(m_control.get());
    } else if (root->trackingBar() == bar) {
      root->setTrackingBar(nullptr);
    }
  }

 private:
  void create() {
    CommandBarControl* c = m_control.get();
    QWidget* host = m_view->host();
    const HostKind kind = m_view->kind();
    {
      // Every control gets its separator (hidden unless it begins a group), so that
      // BeginGroup can change later.
      m_separator = new QAction(host);
      m_separator->setSeparator(true);
    }
    const bool inMenuBar = kind == HostKind::MenuBar;
    if ((c->Type() == ControlComboBox || c->Type() == ControlEdit || (c->Type() == ControlCustom && !inMenuBar)) &&
        kind != HostKind::MenuBar) {
      auto* wa = new QWidgetAction(host);
      QWidget* w = nullptr;
      if (c->Type() == ControlComboBox) {
        auto* combo = new QComboBox;
        w = combo;
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), &m_context, [this, combo](int i) {
          Ptr<CommandBarControl> keep = m_control;
          if (combo->isEditable())
            keep->setTextFromView(combo->currentText(), i >= 0 ? i + 1 : 0);
          else
            keep->setTextFromView(i >= 0 ? keep->items().value(i) : QString(), i >= 0 ? i + 1 : 0);
          if (CommandBars* root = m_view->m_root) root->raiseExecute(keep.get());
        });
      } else if (c->Type() == ControlEdit) {
        auto* edit = new QLineEdit;
        w = edit;
        QObject::connect(edit, &QLineEdit::textEdited, &m_context,
                         [this](const QString& text) { m_control->setTextFromView(text, 0); });
        QObject::connect(edit, &QLineEdit::returnPressed, &m_context, [this, edit] {
          Ptr<CommandBarControl> keep = m_control;
          keep->setTextFromView(edit->text(), 0);
          if (CommandBars* root = m_view->m_root) root->raiseExecute(keep.get());
        });
      } else if (QWidget* own = c->customWidget()) {
        w = new HostFrame(own);
      } else {
        auto* label = new QLabel;
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(4, 0, 4, 0);
        w = label;
      }
      // A box takes the focus when clicked, not when the window opens.
      w->setFocusPolicy(Qt::ClickFocus);
      w->installEventFilter(&m_context);
      wa->setDefaultWidget(w);
      m_box = w;
      c->addBoxWidget(w);
      m_action = wa;
    } else {
      m_action = new QAction(host);
    }
    if (isPopupType(c->Type()) && c->popupBar()) {
      auto* menu = new QMenu(host);
      m_submenu = std::make_unique<BarView>(m_view->m_root, c->popupBar(), menu, HostKind::Menu);
      m_submenu->m_ownsHost = true;
      m_submenu->setOpenedFrom(c);
      m_action->setMenu(menu);
    }
    if (kind == HostKind::ToolBar && c->Type() == ControlButton) m_action->setCheckable(true);
    QObject::connect(m_action, &QAction::triggered, &m_context, [this] { triggered(); });
    QObject::connect(m_action, &QAction::hovered, &m_context, [this] {
      if (CommandBars* root = m_view->m_root) root->raiseControlSelected(m_control.get());
    });
    apply(kChangeAllState);
  }

  void applyText() {
    CommandBarControl* c = m_control.get();
    QString text = c->Caption();
    if (m_view->kind() == HostKind::Menu) {
      if (CommandBars* root = m_view->m_root) {
        const QKeySequence seq = root->KeyBindings()->sequenceFor(c->Id());
        if (!seq.isEmpty()) text += QLatin1Char('\t') + seq.toString(QKeySequence::NativeText);
      }
    }
    m_action->setText(text);
    if (m_view->kind() == HostKind::ToolBar) m_action->setIconText(plainCaption(c->Caption()));
    if (auto* label = qobject_cast<QLabel*>(m_box.data())) label->setText(plainCaption(c->Caption()));
    if (m_submenu && m_submenu->host()) m_submenu->host()->setWindowTitle(plainCaption(c->Caption()));
  }

  void applyTooltip() {
    CommandBarControl* c = m_control.get();
    const bool why = !c->Enabled() && !c->DisabledReason().isEmpty();
    const QString tip = why ? c->DisabledReason()
                            : c->TooltipText().isEmpty() ? plainCaption(c->Caption()) : c->TooltipText();
    // A tip may carry the model's text (a search, a change request): never read as rich text.
    // A menu entry's tip is only the reason it is off or a tip of its own: its caption is shown.
    const bool menuEntry = m_view->kind() == HostKind::Menu;
    m_action->setToolTip(qx::gfx::toolTipText(menuEntry && !why ? c->TooltipText() : tip));
    // The status line shows the description, else the tool tip, while the pointer is on it; a
    // disabled control says why it is off.
    m_action->setStatusTip(qx::gfx::shownText(why || c->DescriptionText().isEmpty() ? tip : c->DescriptionText()));
    if (m_box) m_box->setToolTip(qx::gfx::toolTipText(tip));
  }

  void applyIcon() {
    CommandBarControl* c = m_control.get();
    CommandBars* root = m_view->m_root;
    const HostKind kind = m_view->kind();
    QIcon icon;
    if (root && kind != HostKind::MenuBar && c->Style() != 1) {
      const int size = kind == HostKind::ToolBar ? root->Options()->currentToolBarIconSize()
                                                 : root->Options()->PopupIconSize();
      icon = root->Icons()->icon(c->effectiveIconId(), size);
    }
    m_action->setIcon(icon);
    if (kind == HostKind::ToolBar) {
      auto* toolbar = qobject_cast<QToolBar*>(m_view->host());
      if (auto* button = toolbar ? qobject_cast<QToolButton*>(toolbar->widgetForAction(m_action)) : nullptr) {
        Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly;
        if (c->Style() == 3 && !icon.isNull())
          style = Qt::ToolButtonTextBesideIcon;
        else if (c->Style() != 1 && !icon.isNull())
          style = Qt::ToolButtonIconOnly;
        button->setToolButtonStyle(style);
        if (c->Type() == ControlSplitButtonPopup)
          button->setPopupMode(QToolButton::MenuButtonPopup);
        else if (isPopupType(c->Type()))
          button->setPopupMode(QToolButton::InstantPopup);
      }
    }
  }

  void applyWidth() {
    if (m_box && (m_control->Type() == ControlComboBox || m_control->Type() == ControlEdit))
      m_box->setFixedWidth(m_control->Width() > 0 ? m_control->Width() : kDefaultBoxWidth);
  }

  void applyBox(unsigned changes) {
    CommandBarControl* c = m_control.get();
    if (auto* combo = qobject_cast<QComboBox*>(m_box.data())) {
      const QSignalBlocker block(combo);
      if (changes & ChangeList) {
        combo->setEditable(c->DropDownListStyle());
        combo->clear();
        combo->addItems(c->items());
      }
      combo->setCurrentIndex(c->ListIndex() - 1);
      if (combo->isEditable() && combo->currentText() != c->Text()) combo->setEditText(c->Text());
    } else if (auto* edit = qobject_cast<QLineEdit*>(m_box.data())) {
      if (edit->text() != c->Text()) {
        const QSignalBlocker block(edit);
        edit->setText(c->Text());
      }
    }
  }

  BarView* m_view;
  Ptr<CommandBarControl> m_control;
  ItemContext m_context;
  QAction* m_action = nullptr;
  QAction* m_separator = nullptr;
  QPointer<QWidget> m_box;
  QPointer<QMenu> m_list;  // the open list of a combo box without a box
  std::unique_ptr<BarView> m_submenu;
};

bool ItemContext::eventFilter(QObject* watched, QEvent* event) {
  // Keys in a box of a pop-up reach the pop-up's own filter as well: reported there once.
  if (event->type() == QEvent::KeyPress && m_item->view()->kind() != HostKind::Menu)
    raiseKeyDown(m_item->root(), static_cast<QKeyEvent*>(event));
  if (event->type() == QEvent::FocusIn)
    m_item->boxFocus(true);
  else if (event->type() == QEvent::FocusOut)
    m_item->boxFocus(false);
  return QObject::eventFilter(watched, event);
}

// ---- the bar's view ---------------------------------------------------------------------

BarView::BarView(CommandBars* root, CommandBar* bar, QWidget* host, HostKind kind)
    : m_root(root), m_bar(bar), m_host(host), m_kind(kind) {
  bar->addObserver(this);
  if (auto* menu = qobject_cast<QMenu*>(host)) {
    menu->setTitle(bar->Title());
    QObject::connect(menu, &QMenu::aboutToShow, this, [this] { menuAboutToShow(); });
    QObject::connect(menu, &QMenu::aboutToHide, this, [this] { menuAboutToHide(); });
    // A disabled entry's tip says why it is off.
    menu->setToolTipsVisible(true);
    menu->installEventFilter(this);
    if (bar->isTearOff()) {
      menu->setTearOffEnabled(true);
      menu->setWindowTitle(bar->tearOffCaption());
    }
  }
}

BarView::~BarView() {
  if (m_open && m_root) m_root->popupClosed(m_bar.get());
  m_bar->removeObserver(this);
  clear();
  if (m_ownsHost && m_host) m_host->deleteLater();
}

void BarView::releaseHost() {
  for (const auto& item : m_items)
    if (item->submenu()) item->submenu()->releaseHost();
  m_host = nullptr;
  m_hostReleased = true;
  m_ownsHost = false;
  m_expandAction = nullptr;
}

void BarView::clear() {
  m_items.clear();
  if (m_expandAction) {
    if (m_host) m_host->removeAction(m_expandAction);
    m_expandAction->deleteLater();
    m_expandAction = nullptr;
  }
}

void BarView::sync() {
  if (!m_dirty || !m_host) return;
  m_dirty = false;
  // Keep the items of controls that are still there (their actions, widgets and open
  // sub-menus), make the new ones and put everything in the bar's order.
  std::vector<std::unique_ptr<Item>> old = std::move(m_items);
  m_items.clear();
  for (const auto& c : m_bar->controls()) {
    auto it = std::find_if(old.begin(), old.end(), [&](const auto& i) { return i && i->control() == c.get(); });
    if (it != old.end()) {
      m_items.push_back(std::move(*it));
    } else {
      m_items.push_back(std::make_unique<Item>(this, c));
    }
  }
  old.clear();  // controls that left the bar
  QList<QAction*> actions;
  for (const auto& item : m_items) {
    if (item->separator()) actions << item->separator();
    actions << item->action();
  }
  // Re-seat the actions in order (a no-op for those already in place).
  const QList<QAction*> current = m_host->actions();
  // Compared element by element: QList's own comparison hands two empty lists' data pointers,
  // one of them null, to memcmp.
  if (current.size() != actions.size() || !std::equal(current.cbegin(), current.cend(), actions.cbegin())) {
    for (QAction* a : current)
      if (a != m_expandAction) m_host->removeAction(a);
    m_host->addActions(actions);
  }
  for (const auto& item : m_items) item->apply(kChangeAllState);
  updateExpandAction();
}

void BarView::updateExpandAction() {
  if (m_kind != HostKind::Menu || !m_host) return;
  bool anyHidden = false;
  for (const auto& item : m_items) anyHidden |= item->control()->Visible() && hidesCommand(item->control());
  if (anyHidden && !m_expandAction) {
    m_expandAction = new QAction(QStringLiteral("\u00BB"), m_host);
    m_expandAction->setToolTip(QObject::tr("Show all commands"));
    QObject::connect(m_expandAction, &QAction::triggered, this, [this] { expandHidden(); });
  }
  if (m_expandAction) {
    m_host->removeAction(m_expandAction);
    if (anyHidden) m_host->addAction(m_expandAction);
  }
}

void BarView::refreshAll() {
  if (m_dirty) {
    sync();
    return;
  }
  for (const auto& item : m_items) {
    item->apply(kChangeAllState);
    if (item->submenu()) item->submenu()->refreshAll();
  }
  updateExpandAction();
}

void BarView::refreshIcons(int id) {
  for (const auto& item : m_items) {
    if (id < 0 || item->control()->effectiveIconId() == id) item->apply(ChangeIcon);
    if (item->submenu()) item->submenu()->refreshIcons(id);
  }
}

QAction* BarView::actionFor(const CommandBarControl* control) const {
  for (const auto& item : m_items)
    if (item->control() == control) return item->action();
  return nullptr;
}

QWidget* BarView::boxWidgetFor(const CommandBarControl* control) const {
  for (const auto& item : m_items)
    if (item->control() == control) return item->box();
  return nullptr;
}

QMenu* BarView::menuFor(const CommandBarControl* control) const {
  for (const auto& item : m_items)
    if (item->control() == control && item->submenu()) return qobject_cast<QMenu*>(item->submenu()->host());
  return nullptr;
}

void BarView::barChanged(CommandBar*, unsigned changes) {
  if (changes & BarDeleted) return;  // the frame drops the view
  if (changes & BarControlsChanged) {
    m_dirty = true;
    if (m_root && m_root->frame() && m_kind != HostKind::Menu) m_root->frame()->scheduleFlush();
    // An open menu shows the change at once.
    if (m_kind == HostKind::Menu && m_open) sync();
  }
  if ((changes & BarVisibleChanged) && m_kind != HostKind::Menu && m_host) m_host->setVisible(m_bar->Visible());
  if ((changes & BarPlacementChanged) && m_root && m_root->frame()) m_root->frame()->layoutChanged();
  if (changes & BarTitleChanged) {
    // A menu opened from a control shares the control's action, which shows the control's
    // caption; the bar's title must not replace it.
    if (auto* menu = qobject_cast<QMenu*>(m_host.data()); menu && !m_openedFrom.get()) menu->setTitle(m_bar->Title());
    if (auto* toolbar = qobject_cast<QToolBar*>(m_host.data())) toolbar->setWindowTitle(m_bar->Title());
  }
  if (changes & BarRefresh) {
    if (auto* menu = qobject_cast<QMenu*>(m_host.data()); menu && m_bar->isTearOff()) {
      menu->setTearOffEnabled(true);
      menu->setWindowTitle(m_bar->tearOffCaption());
    }
    if (m_host) m_host->update();
  }
}

bool BarView::hidesCommand(const CommandBarControl* c) const {
  if (m_kind != HostKind::Menu || m_expanded || !m_root) return false;
  const CommandBarsOptions* o = m_root->Options();
  return !o->AlwaysShowFullMenus() && o->IsHiddenCommand(c->Id());
}

void BarView::expandHidden() {
  m_expanded = true;
  for (const auto& item : m_items) item->apply(ChangeVisible);
  if (m_expandAction && m_host) m_host->removeAction(m_expandAction);
  // Opens again, now showing every command.
  if (auto* menu = qobject_cast<QMenu*>(m_host.data())) {
    const QPoint at = menu->pos();
    m_keepExpanded = true;
    QTimer::singleShot(0, menu, [menu, at] { menu->popup(at); });
  }
}

void BarView::menuAboutToShow() {
  if (!m_keepExpanded) m_expanded = false;
  m_keepExpanded = false;
  m_open = true;
  sync();
  if (!m_root) return;
  Ptr<CommandBar> keep = m_bar;
  if (CommandBarControl* from = m_openedFrom.get()) keep->setParentControl(from);
  m_root->raiseInitCommandsPopup(keep.get());
  sync();
  for (const auto& item : m_items) item->apply(ChangeVisible);
  updateExpandAction();
  m_root->updatePopup(keep.get());
  m_root->popupOpened(keep.get());
}

void BarView::menuAboutToHide() {
  m_open = false;
  if (m_root) m_root->popupClosed(m_bar.get());
}

void BarView::contextMenuAt(const QPoint& global, QAction* action) {
  if (!m_root) return;
  for (const auto& item : m_items) {
    if (item->action() != action) continue;
    Ptr<CommandBarControl> control(item->control());
    Ptr<CommandBar> popup = m_root->buildContextPopup(control.get());
    if (popup) CommandBarsFrame::execPopupMenu(m_root, popup.get(), global, m_host.data());
    return;
  }
}

bool BarView::eventFilter(QObject* watched, QEvent* event) {
  auto* menu = qobject_cast<QMenu*>(m_host.data());
  if (watched == menu && event->type() == QEvent::MouseMove && !m_inMouseMove) {
    // The menu does not highlight a disabled entry and clears the status line over it: the
    // move is handled first, then the entry's reason is shown.
    m_inMouseMove = true;
    QCoreApplication::sendEvent(menu, event);
    m_inMouseMove = false;
    QAction* a = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (a && !a->isEnabled() && !a->isSeparator() && !a->statusTip().isEmpty()) {
      // A status tip stops at a window: it goes to the bar the menu was opened from, whose
      // window shows it (as the menu does for an enabled entry).
      QWidget* from = menu->parentWidget();
      while (qobject_cast<QMenu*>(from)) from = from->parentWidget();
      a->showStatusText(from ? from : menu);
    }
    return true;
  }
  if (watched == menu && event->type() == QEvent::KeyPress) raiseKeyDown(m_root, static_cast<QKeyEvent*>(event));
  if (watched == menu && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() == Qt::RightButton) {
      if (event->type() == QEvent::MouseButtonPress) {
        m_rightPressed = true;
      } else if (std::exchange(m_rightPressed, false)) {
        if (QAction* a = menu->actionAt(me->position().toPoint())) contextMenuAt(me->globalPosition().toPoint(), a);
      }
      return true;  // a right-click does not run the entry
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace qx::ui::detail
