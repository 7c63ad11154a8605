#pragma once
// The tabbed MDI workspace of the command bars: one item per MDI child window (its handle,
// caption and selection), kept in step with the main window's MDI area by the view. The
// right-click on a tab raises RClick(item); choosing another tab raises SelectedChanged(item).
#include "platform/com/Object.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace qx::ui {

class TabWorkspace;

class TabWorkspaceItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Handle READ Handle)
  Q_PROPERTY(QString Caption READ Caption)
  Q_PROPERTY(bool Selected READ Selected WRITE setSelected)
  Q_PROPERTY(qint32 Index READ Index)

 public:
  TabWorkspaceItem(TabWorkspace* workspace, qint32 handle, const QString& caption)
      : m_workspace(workspace), m_handle(handle), m_caption(caption) {}

  qint32 Handle() const { return m_handle; }
  QString Caption() const { return m_caption; }
  void setCaption(const QString& caption) { m_caption = caption; }
  bool Selected() const;
  // Selecting activates the item's window (and raises SelectedChanged).
  void setSelected(bool on);
  qint32 Index() const;

 private:
  QPointer<TabWorkspace> m_workspace;
  qint32 m_handle;
  QString m_caption;
};

class TabWorkspace : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qint32 ItemCount READ ItemCount)
  Q_PROPERTY(qx::ui::TabWorkspaceItem* Selected READ selectedItem)
  // Appearance number and tab colouring, kept as given (the Qt tab bar has one look).
  Q_PROPERTY(qint32 Appearance MEMBER m_appearance)
  Q_PROPERTY(qint32 Color MEMBER m_color)
  Q_PROPERTY(bool ShowIcons READ ShowIcons WRITE setShowIcons)
  Q_PROPERTY(QVariant Font READ Font WRITE setFont)
  Q_PROPERTY(bool Enabled READ Enabled)

 public:
  TabWorkspace() = default;

  qint32 ItemCount() const { return qint32(m_items.size()); }
  TabWorkspaceItem* selectedItem() const { return m_selected.get(); }
  bool ShowIcons() const { return m_showIcons; }
  void setShowIcons(bool on);
  QVariant Font() const;
  void setFont(const QVariant& font);
  bool Enabled() const { return m_enabled; }

  // The item at the 1-based index; error 9 out of range.
  Q_INVOKABLE qx::ui::TabWorkspaceItem* Item(qint32 index) const;
  // The item of a window handle; Nothing when none.
  Q_INVOKABLE qx::ui::TabWorkspaceItem* FindItem(qint32 handle) const;
  // Size of the tab pictures in pixels.
  Q_INVOKABLE void SetIconSize(qint32 width, qint32 height);
  // Brings the tabs in step with the windows and redraws them.
  Q_INVOKABLE void Refresh();
  QVariantList enumerate() const override;

  // ---- C++ only (the view, and tests without one) ---------------------------------------
  TabWorkspaceItem* addItem(qint32 handle, const QString& caption);
  void removeItem(qint32 handle);
  // Marks the item selected; raises SelectedChanged when the selection changes.
  void selectItem(TabWorkspaceItem* item);
  void raiseRClick(TabWorkspaceItem* item);
  void setEnabled(bool on);
  const QList<qx::com::Ptr<TabWorkspaceItem>>& items() const { return m_items; }
  int iconWidth() const { return m_iconWidth; }
  int iconHeight() const { return m_iconHeight; }
  bool hasFont() const { return m_hasFont; }
  QFont qfont() const { return m_font; }
  // The view hears of changes (refresh, selection from code, settings).
  void addListener(QObject* context, std::function<void()> fn);

 signals:
  void RClick(qx::com::ObjectRef Item);
  void SelectedChanged(qx::com::ObjectRef Item);

 private:
  void changed();
  QList<qx::com::Ptr<TabWorkspaceItem>> m_items;
  qx::com::WeakPtr<TabWorkspaceItem> m_selected;
  qint32 m_appearance = 0;
  qint32 m_color = 0;
  bool m_showIcons = true;
  bool m_enabled = false;
  bool m_hasFont = false;
  QFont m_font;
  int m_iconWidth = 16;
  int m_iconHeight = 16;
  struct Listener {
    QPointer<QObject> context;
    std::function<void()> fn;
  };
  QList<Listener> m_listeners;
};

}  // namespace qx::ui
