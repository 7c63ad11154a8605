/*
 * Shows a tip after the pointer has rested and takes it away again, with one timer serving both
 * waits. Display(true) notes the pointer position and starts the first wait; when it ends,
 * tmrTimer_Timer checks the pointer, places and shows the window and switches the timer to the
 * display time. While visible, the window holds the mouse capture, so moves and clicks elsewhere
 * reach it and end the tip. Positions are kept in twips, and the place of the last tip is shared
 * by the tooltip windows of a thread.
 */
#include "utils/windows/frmTooltip.h"

#include "utils/windows/Dlgs.h"

#include "platform/ui/Pointer.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <cstdlib>

namespace qx::utils {
namespace {

constexpr int kTolerancePixels = 10;
constexpr int kDelayMs = 800;
constexpr int kShowMs = 5000;

// Where the thread's last tip was considered, in twips.
struct LastTip {
  qint32 x = 0, y = 0;
};
LastTip& lastTip() {
  thread_local LastTip last;
  return last;
}

// At 15 twips per pixel the tolerance is 150 twips.
qint32 toleranceX() { return qint32(kTolerancePixels * qx::ui::twipsPerPixelX()); }
qint32 toleranceY() { return qint32(kTolerancePixels * qx::ui::twipsPerPixelY()); }

QPoint pointerTwips() {
  const QPoint p = qx::ui::cursorPosition();
  return QPoint(qint32(p.x() * qx::ui::twipsPerPixelX()), qint32(p.y() * qx::ui::twipsPerPixelY()));
}

}  // namespace

// A pair is consumed as one step and a lone marker is dropped, also at the end of the text: "Save
// && &Close" gives "Save & Close", and "&&&x" gives "&x".
QString captionText(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption.at(i) == QLatin1Char('&')) {
      if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
        shown += QLatin1Char('&');
        ++i;
      }
      continue;  // an access-key marker
    }
    shown += caption.at(i);
  }
  return shown;
}

frmTooltip::frmTooltip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("frmTooltip"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMouseTracking(true);  // the captured pointer is followed without a button held
  setAutoFillBackground(true);
  setPalette(QPalette(QPalette().color(QPalette::ToolTipBase)));
  lblCaption = new QLabel(this);
  lblCaption->setObjectName(QStringLiteral("lblCaption"));
  lblCaption->setTextFormat(Qt::PlainText);
  // Without this the label, which covers most of the window, would take the mouse events meant for
  // the handlers below.
  lblCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
  tmrTimer = new qx::ui::Timer(this);
  connect(tmrTimer, &qx::ui::Timer::timeout, this, [this] { tmrTimer_Timer(); });
  // Load.
  FormLanguageSetUp(static_cast<QWidget*>(this));
}

frmTooltip::~frmTooltip() { qx::ui::releaseCapture(); }

void frmTooltip::hideTip() {
  // Releases the capture just when this window holds it, so that a capture taken by another window
  // is not broken.
  if (qx::ui::captureWindow() == this) qx::ui::releaseCapture();
  hide();
}

// A repeated Display(true) drops a visible tip and starts the wait anew from the current pointer
// position.
void frmTooltip::Display(bool show) {
  tmrTimer->stop();
  if (isVisible()) hideTip();
  if (show) {
    const QPoint start = pointerTwips();
    m_lngStartX = start.x();
    m_lngStartY = start.y();
    tmrTimer->start(kDelayMs);
  } else {
    // Unloaded: nothing runs until the next Display(true).
    hideTip();
  }
}

// Compares with the position at Display(true), not with the last move, so slow drift adds up. From
// a start of 1500 with a tolerance of 150, 1650 still counts as resting and 1665 does not. Leaving
// the tolerance also hides the tip and stops the timer; a pressed button merely returns false.
bool frmTooltip::StillUnderCursor() {
  if (qx::ui::leftButtonDown() || qx::ui::rightButtonDown()) return false;
  const QPoint p = pointerTwips();
  if (std::abs(p.x() - m_lngStartX) <= toleranceX() && std::abs(p.y() - m_lngStartY) <= toleranceY()) return true;
  if (isVisible()) hideTip();
  tmrTimer->stop();
  return false;
}

bool frmTooltip::MovedSinceLastCheck() {
  const QPoint p = pointerTwips();
  LastTip& last = lastTip();
  const bool moved = std::abs(p.x() - last.x) > toleranceX() || std::abs(p.y() - last.y) > toleranceY();
  // Remembers the start of this wait, not the pointer's present place, for the next comparison.
  last.x = m_lngStartX;
  last.y = m_lngStartY;
  return moved;
}

void frmTooltip::tmrTimer_Timer() {
  if (isVisible()) {
    tmrTimer->stop();
    hideTip();
    return;
  }
  // The order matters: MovedSinceLastCheck overwrites the thread's last position, so it must run
  // only once the pointer is known to have rested.
  if (!(StillUnderCursor() && MovedSinceLastCheck())) return;

  lblCaption->setText(captionText(m_strTipText));
  lblCaption->adjustSize();
  lblCaption->move(qx::ui::pixelsX(50), qx::ui::pixelsY(30));
  // Twice the label's offset of 50 and 30 twips, which gives equal margins on opposite sides.
  const int width = lblCaption->width() + qx::ui::pixelsX(100);
  const int height = lblCaption->height() + qx::ui::pixelsY(60);
  resize(width, height);

  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
  const double screenWidth = qx::ui::twipsX(screen.width());
  const double screenHeight = qx::ui::twipsY(screen.height());
  // The tip goes towards the middle of the screen. On a screen 28800 twips wide, a start of 3000
  // puts its left edge at 3200; a start of 20000 with a tip 1500 wide puts it at 18400, ending 100
  // twips before the pointer.
  const double left = m_lngStartX < screenWidth / 2 ? m_lngStartX + 200.0
                                                    : m_lngStartX - qx::ui::twipsX(width) - 100.0;
  const double top = m_lngStartY < screenHeight / 2 ? m_lngStartY + 100.0 : m_lngStartY - 200.0;
  move(qx::ui::pixelsX(left), qx::ui::pixelsY(top));
  show();
  repaint();
  qx::ui::setCapture(this);
  // The next timeout finds the window visible and closes it.
  tmrTimer->setInterval(kShowMs);
}

void frmTooltip::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  // A one-pixel frame: light at the top and left, dark shadow at the right and bottom.
  QPainter p(this);
  const int w = width(), h = height();
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(0, 0, w, 0);
  p.drawLine(0, 0, 0, h);
  p.setPen(palette().color(QPalette::Shadow));
  // Pixels run from 0 to w - 1, so a line at w would fall outside. Drawn second, the dark lines
  // win the corners they share with the light ones.
  p.drawLine(w - 1, 0, w - 1, h);
  p.drawLine(0, h - 1, w, h - 1);
}

void frmTooltip::mousePressEvent(QMouseEvent*) {
  tmrTimer->stop();
  hideTip();
}

void frmTooltip::mouseReleaseEvent(QMouseEvent*) {
  tmrTimer->stop();
  hideTip();
}

// Called for its side effect of hiding the tip once the pointer has left the tolerance; the result
// is not needed.
void frmTooltip::mouseMoveEvent(QMouseEvent*) { StillUnderCursor(); }

}  // namespace qx::utils
