/*
 * Gives Qt widgets integer handles and serves window-style calls on them: lookup, listing, text,
 * user data, properties, placement and messages. handleOf enters a widget in one registry on first
 * request; calls that take a handle resolve it there and answer null, empty, zero or false when it
 * no longer leads to a widget. What is stored with a handle goes when its widget is destroyed. The
 * registry has no lock, so calls belong on the GUI thread, like the widgets themselves.
 */
#include "platform/ui/WindowHandles.h"

#include "platform/com/HandleTable.h"
#include "platform/com/Object.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace qx::ui {
namespace {

struct Entry {
  QPointer<QWidget> widget;
  qint32 userData = 0;
  QHash<QString, QVariant> properties;  // names ignore case, as window property names do
};

// The two maps must change together. byWidget is keyed by bare address, so a key left behind could
// give a new widget at the same address the old handle.
struct Registry {
  qx::com::HandleTable<Entry> entries{qx::com::HandleRanges::Window};
  QHash<const QWidget*, HWND> byWidget;
};

Registry& registry() {
  static Registry r;
  return r;
}

Entry* entryOf(HWND handle) {
  Entry* e = registry().entries.find(handle);
  return e && !e->widget.isNull() ? e : nullptr;
}

}  // namespace

HWND handleOf(QWidget* widget) {
  if (!widget) return 0;
  Registry& r = registry();
  // A widget keeps one handle for life, so callers may compare handles.
  if (const HWND h = r.byWidget.value(widget, 0)) return h;
  Entry entry;
  entry.widget = widget;
  const HWND h = r.entries.add(std::move(entry));
  if (h == 0) return 0;
  r.byWidget.insert(widget, h);
  // By the time destroyed is emitted the QWidget part is gone, so the lambda uses the pointer as a
  // key and does not dereference it.
  QObject::connect(widget, &QObject::destroyed, [h, widget] {
    Registry& reg = registry();
    reg.entries.remove(h);
    reg.byWidget.remove(widget);
  });
  return h;
}

QWidget* windowFromHandle(HWND handle) {
  const Entry* e = entryOf(handle);
  return e ? e->widget.data() : nullptr;
}

QWidget* widgetFromVariant(const QVariant& value) {
  if (qx::com::isObject(value)) return qx::com::toObjectRef(value).as<QWidget>();
  bool ok = false;
  const qint64 number = value.toLongLong(&ok);
  if (!ok || number <= 0 || number > 0x7FFFFFFF) return nullptr;
  // toLongLong also converts text, so the type decides: the number 12 is looked up as a handle,
  // the string "12" gives null.
  switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return windowFromHandle(HWND(number));
    default:
      return nullptr;
  }
}

QList<HWND> topLevelWindows() {
  QList<HWND> handles;
  for (QWidget* w : QApplication::topLevelWidgets()) handles.append(handleOf(w));
  // Qt promises no order for topLevelWidgets; sorting by handle makes the list repeatable, but it
  // is not the stacking order.
  std::sort(handles.begin(), handles.end());
  return handles;
}

QList<HWND> childWindows(HWND parent) {
  if (parent == 0) return topLevelWindows();
  QList<HWND> handles;
  QWidget* w = windowFromHandle(parent);
  if (!w) return handles;
  for (QObject* child : w->children()) {
    auto* cw = qobject_cast<QWidget*>(child);
    // A dialog with a parent is a QObject child yet a window of its own, so it is listed by
    // topLevelWindows instead.
    if (cw && !cw->isWindow()) handles.append(handleOf(cw));
  }
  return handles;
}

QString windowClassName(HWND handle) {
  QWidget* w = windowFromHandle(handle);
  if (!w) return QString();
  const QVariant own = w->property(kWindowClassProperty);
  if (own.isValid()) return own.toString();
  const QString name = QString::fromLatin1(w->metaObject()->className());
  // "qx::ui::VoxEditor" has its last "::" at 6, so mid(8) gives "VoxEditor"; "QLabel" gives
  // mid(-1), the whole name.
  return name.mid(name.lastIndexOf(QLatin1String("::")) + (name.contains(QLatin1String("::")) ? 2 : 0));
}

QString windowText(HWND handle) {
  QWidget* w = windowFromHandle(handle);
  if (!w) return QString();
  // Tested first, so even a label shown as a window answers with its title.
  if (w->isWindow()) return w->windowTitle();
  if (auto* x = qobject_cast<QLabel*>(w)) return x->text();
  if (auto* x = qobject_cast<QAbstractButton*>(w)) return x->text();
  if (auto* x = qobject_cast<QLineEdit*>(w)) return x->text();
  if (auto* x = qobject_cast<QPlainTextEdit*>(w)) return x->toPlainText();
  if (auto* x = qobject_cast<QTextEdit*>(w)) return x->toPlainText();
  if (auto* x = qobject_cast<QGroupBox*>(w)) return x->title();
  if (auto* x = qobject_cast<QComboBox*>(w)) return x->currentText();
  return w->windowTitle();
}

bool setWindowText(HWND handle, const QString& text) {
  QWidget* w = windowFromHandle(handle);
  if (!w) return false;
  if (w->isWindow())
    w->setWindowTitle(text);
  else if (auto* x = qobject_cast<QLabel*>(w))
    x->setText(text);
  else if (auto* x = qobject_cast<QAbstractButton*>(w))
    x->setText(text);
  else if (auto* x = qobject_cast<QLineEdit*>(w))
    x->setText(text);
  else if (auto* x = qobject_cast<QPlainTextEdit*>(w))
    x->setPlainText(text);
  else if (auto* x = qobject_cast<QTextEdit*>(w))
    x->setPlainText(text);
  else if (auto* x = qobject_cast<QGroupBox*>(w))
    x->setTitle(text);
  else if (auto* x = qobject_cast<QComboBox*>(w); x && x->isEditable())
    x->setEditText(text);
  else
    w->setWindowTitle(text);
  return true;
}

qint32 windowUserData(HWND handle) {
  const Entry* e = entryOf(handle);
  return e ? e->userData : 0;
}

qint32 setWindowUserData(HWND handle, qint32 value) {
  Entry* e = entryOf(handle);
  if (!e) return 0;
  // Returns the previous value; 0 can also mean that none was set or the handle is unknown.
  return std::exchange(e->userData, value);
}

QVariant windowProperty(HWND handle, const QString& name) {
  const Entry* e = entryOf(handle);
  return e ? e->properties.value(name.toLower()) : QVariant();
}

bool setWindowProperty(HWND handle, const QString& name, const QVariant& value) {
  Entry* e = entryOf(handle);
  if (!e) return false;
  // Lower-casing here and in the lookups makes "Owner" and "OWNER" one property; a second set
  // replaces the first.
  e->properties.insert(name.toLower(), value);
  return true;
}

QVariant removeWindowProperty(HWND handle, const QString& name) {
  Entry* e = entryOf(handle);
  return e ? e->properties.take(name.toLower()) : QVariant();
}

HWND foregroundWindow() { return handleOf(QApplication::activeWindow()); }

bool bringToFront(HWND handle) {
  QWidget* w = windowFromHandle(handle);
  if (!w) return false;
  bringToFront(w);
  return true;
}

void bringToFront(QWidget* window) {
  // A child widget raises its whole top-level window; raise alone does not give it keyboard focus.
  if (window) window->window()->raise();
}

void centreOnOwner(QWidget* window, QWidget* owner) {
  if (!window) return;
  QRect area;
  if (owner) {
    area = owner->window()->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isEmpty()) return;
  QRect frame = window->frameGeometry();
  // With an owner frame of 800x600 at 0,0 the centre is 399,299, so a 200x100 window lands at
  // 300,250.
  frame.moveCenter(area.center());
  window->move(frame.topLeft());
}

qint64 sendMessage(HWND handle, quint32 message, qint64 wParam, qint64 lParam) {
  QWidget* w = windowFromHandle(handle);
  if (!w) return 0;
  qint64 result = 0;
  // The widget's class must declare windowMessage as a slot or invokable with these exact types.
  // The direct call fills result before returning; without such a method the answer is 0.
  if (!QMetaObject::invokeMethod(w, "windowMessage", Qt::DirectConnection, Q_RETURN_ARG(qint64, result),
                                 Q_ARG(quint32, message), Q_ARG(qint64, wParam), Q_ARG(qint64, lParam)))
    return 0;
  return result;
}

}  // namespace qx::ui
