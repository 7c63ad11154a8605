#pragma once
// The status bar of the command bars: panes by numeric id, in the order they were added, each
// with a text, a width (0: as wide as its text), a style (PaneStretch takes the remaining width,
// PaneNoBorders draws no frame), visibility, a hosted window (by handle), a description shown
// as its tooltip, a font and colours. Clicks on a pane raise PaneClick and PaneDblClick.
#include "platform/com/Object.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace qx::ui {

class StatusBar;

class StatusBarPane : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(qint16 Width READ Width WRITE setWidth)
  Q_PROPERTY(qint32 Style READ Style WRITE setStyle)
  Q_PROPERTY(qint32 Id READ Id)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(qint32 Handle READ Handle WRITE setHandle)
  Q_PROPERTY(QString DescriptionText READ DescriptionText WRITE setDescriptionText)
  Q_PROPERTY(QVariant Font READ Font WRITE setFont)
  // OLE colours (red in the low byte); -1 or a system colour (top bit set) is the default.
  Q_PROPERTY(qint32 ForeColor READ ForeColor WRITE setForeColor)
  Q_PROPERTY(qint32 BackColor READ BackColor WRITE setBackColor)
  Q_PROPERTY(qint32 Index READ Index)

 public:
  StatusBarPane(StatusBar* bar, qint32 id) : m_bar(bar), m_id(id) {}

  QString Text() const { return m_text; }
  void setText(const QString& text);
  qint16 Width() const { return m_width; }
  void setWidth(qint16 width);
  qint32 Style() const { return m_style; }
  void setStyle(qint32 style);
  qint32 Id() const { return m_id; }
  bool Visible() const { return m_visible; }
  void setVisible(bool on);
  // The window shown in the pane (0: the pane shows its text); a handle of no window raises 5.
  qint32 Handle() const { return m_handle; }
  void setHandle(qint32 handle);
  QString DescriptionText() const { return m_description; }
  void setDescriptionText(const QString& text);
  QVariant Font() const;
  void setFont(const QVariant& font);
  qint32 ForeColor() const { return m_foreColor; }
  void setForeColor(qint32 colour);
  qint32 BackColor() const { return m_backColor; }
  void setBackColor(qint32 colour);
  qint32 Index() const;

  bool hasFont() const { return m_hasFont; }
  QFont qfont() const { return m_font; }
  StatusBar* statusBar() const { return m_bar.data(); }

 private:
  void changed();
  QPointer<StatusBar> m_bar;
  qint32 m_id;
  QString m_text, m_description;
  qint16 m_width = 0;
  qint32 m_style = 0;
  bool m_visible = true;
  qint32 m_handle = 0;
  bool m_hasFont = false;
  QFont m_font;
  qint32 m_foreColor = -1;
  qint32 m_backColor = -1;
};

// Settings of the status bar kept as given (they change nothing in the Qt view).
class StatusBarOptions : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Style MEMBER m_style)

 public:
  qint32 m_style = 0;
};

class StatusBar : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(qint32 PaneCount READ PaneCount)
  Q_PROPERTY(qx::ui::StatusBarOptions* Options READ Options)

 public:
  StatusBar();

  bool Visible() const { return m_visible; }
  void setVisible(bool on);
  qint32 PaneCount() const { return qint32(m_panes.size()); }
  StatusBarOptions* Options() const { return m_options.get(); }

  // A new pane with that id at the end; an id already in use raises 5.
  Q_INVOKABLE qx::ui::StatusBarPane* AddPane(qint32 id);
  // The pane of that id; Nothing when none.
  Q_INVOKABLE qx::ui::StatusBarPane* FindPane(qint32 id) const;
  // The pane at the 1-based index; error 9 out of range.
  Q_INVOKABLE qx::ui::StatusBarPane* GetPane(qint32 index) const;
  Q_INVOKABLE void RemovePane(qint32 id);
  Q_INVOKABLE void RemoveAll();

  const QList<qx::com::Ptr<StatusBarPane>>& panes() const { return m_panes; }
  // Raised by the view.
  void raisePaneClick(StatusBarPane* pane, bool doubleClick);
  // The view hears of every change: a pane (null: the list of panes or the bar itself).
  void addListener(QObject* context, std::function<void(StatusBarPane*)> fn);

 signals:
  void PaneClick(qx::com::ObjectRef Pane);
  void PaneDblClick(qx::com::ObjectRef Pane);

 private:
  friend class StatusBarPane;
  void changed(StatusBarPane* pane);
  struct Listener {
    QPointer<QObject> context;
    std::function<void(StatusBarPane*)> fn;
  };
  QList<Listener> m_listeners;
  bool m_visible = true;
  QList<qx::com::Ptr<StatusBarPane>> m_panes;
  qx::com::Ptr<StatusBarOptions> m_options;
};

}  // namespace qx::ui
