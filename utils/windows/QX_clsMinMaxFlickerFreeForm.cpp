/*
 * Applies minimum and maximum sizes to a window found by its handle and puts the window's earlier
 * limits back on destruction. Init records the requested limits as window properties, saves the
 * window's own limits once, and then lets applyLimits work out the widget's sizes. The saved list
 * doubles as the mark that the window is held, so it has to be stored before applyLimits runs.
 */
#include "utils/windows/QX_clsMinMaxFlickerFreeForm.h"

#include "platform/ui/WindowHandles.h"

#include "platform/com/ClassRegistry.h"

#include <QWidget>

namespace qx::utils {
namespace {

const QString kOldProc = QStringLiteral("OldProc");

// Zero and negative values become 0, which stands for no window.
qx::ui::HWND handleOf(qint32 value) { return value > 0 ? qx::ui::HWND(value) : 0; }

// The window's own limits, as they were before ours: min width, min height, max width, max height.
QVariantList ownLimits(const QWidget* w) {
  return {w->minimumWidth(), w->minimumHeight(), w->maximumWidth(), w->maximumHeight()};
}

// Only a list counts as installed. The destructor writes the integer 0 over it, so a released
// window can be taken up again.
bool installed(qx::ui::HWND h) { return qx::ui::windowProperty(h, kOldProc).typeId() == QMetaType::QVariantList; }

}  // namespace

QX_clsMinMaxFlickerFreeForm::QX_clsMinMaxFlickerFreeForm(QObject* parent) : Object(parent) {}

QX_clsMinMaxFlickerFreeForm::~QX_clsMinMaxFlickerFreeForm() {
  const qx::ui::HWND h = handleOf(m_lngHwnd);
  const QVariant old = qx::ui::windowProperty(h, kOldProc);
  // Without a saved list there is nothing to give back, as when Init was never called.
  if (old.typeId() != QMetaType::QVariantList) return;
  if (QWidget* w = qx::ui::windowFromHandle(h)) {
    const QVariantList l = old.toList();
    // The indexes follow the order of ownLimits: 0 and 1 are the minimum size, 2 and 3 the
    // maximum.
    w->setMinimumSize(l.at(0).toInt(), l.at(1).toInt());
    w->setMaximumSize(l.at(2).toInt(), l.at(3).toInt());
  }
  qx::ui::setWindowProperty(h, kOldProc, 0);
}

void QX_clsMinMaxFlickerFreeForm::Init(qint32 v_lngHwnd, qint32 v_lngMinWidthPixels, qint32 v_lngMaxWidthPixels,
                                       qint32 v_lngMinHeightPixels, qint32 v_lngMaxHeightPixels) {
  m_lngHwnd = v_lngHwnd;
  m_lngMinWidth = v_lngMinWidthPixels;
  m_lngMaxWidth = v_lngMaxWidthPixels;
  m_lngMinHeight = v_lngMinHeightPixels;
  m_lngMaxHeight = v_lngMaxHeightPixels;
  const qx::ui::HWND h = handleOf(v_lngHwnd);
  qx::ui::setWindowProperty(h, QStringLiteral("MinWidth"), m_lngMinWidth);
  qx::ui::setWindowProperty(h, QStringLiteral("MaxWidth"), m_lngMaxWidth);
  qx::ui::setWindowProperty(h, QStringLiteral("MinHeight"), m_lngMinHeight);
  qx::ui::setWindowProperty(h, QStringLiteral("MaxHeight"), m_lngMaxHeight);
  // A window that is not ours (or gone) is passed over, as installing on it would fail.
  QWidget* w = qx::ui::windowFromHandle(h);
  if (!w) return;
  if (!installed(h)) qx::ui::setWindowProperty(h, kOldProc, ownLimits(w));
  applyLimits();
}

void QX_clsMinMaxFlickerFreeForm::applyLimits() {
  const qx::ui::HWND h = handleOf(m_lngHwnd);
  QWidget* w = qx::ui::windowFromHandle(h);
  if (!w) return;
  const QVariantList own = qx::ui::windowProperty(h, kOldProc).toList();
  // The limits are the window's outer size; the widget's own limits are its inner size.
  const QSize frame = w->isWindow() ? w->frameGeometry().size() - w->size() : QSize(0, 0);
  // The limits are read back from the window's properties and not from the members.
  const auto limit = [h](const char* name) { return qx::ui::windowProperty(h, QString::fromLatin1(name)).toInt(); };
  const int minW = limit("MinWidth"), minH = limit("MinHeight"), maxW = limit("MaxWidth"), maxH = limit("MaxHeight");
  // With a frame 16 pixels wide, a minimum width of 400 becomes 384 for the widget, and one of 10
  // is held at 0. A limit of 0 or less falls back to the window's saved value.
  w->setMinimumSize(minW > 0 ? std::max(minW - frame.width(), 0) : own.at(0).toInt(),
                    minH > 0 ? std::max(minH - frame.height(), 0) : own.at(1).toInt());
  w->setMaximumSize(maxW > 0 ? std::max(maxW - frame.width(), 0) : own.at(2).toInt(),
                    maxH > 0 ? std::max(maxH - frame.height(), 0) : own.at(3).toInt());
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QX_clsMinMaxFlickerFreeForm, "QXUtils.QX_clsMinMaxFlickerFreeForm",
                  "{4AE6FFC0-DB9D-4BF7-9251-75F3D913B954}")
