#pragma once
// The tooltip window of QXShowToolTip: a small borderless window with the tip text that
// appears beside the mouse pointer once the pointer has rested for 800 ms, and goes when the
// pointer moves more than 10 pixels, a mouse button is pressed or 5 seconds pass. A tip does
// not come back while the pointer rests where the previous tip of the thread was considered.
#include <QString>
#include <QWidget>

class QLabel;

namespace qx::ui {
class Timer;
}

namespace qx::utils {

class frmTooltip : public QWidget {
  Q_OBJECT

 public:
  // Loads the form (localised font); raises when the font library is missing.
  frmTooltip();
  ~frmTooltip() override;

  QString m_strTipText;       // shown as a label caption: "&&" gives "&"
  qint32 m_lngTargetHwnd = 0;  // set by the client; not used by the window
  qint32 m_lngStartX = 0, m_lngStartY = 0;  // pointer at the last Display(true), in twips

  // true: wait for the pointer to rest; false: close the window.
  void Display(bool show);

  QLabel* lblCaption;
  qx::ui::Timer* tmrTimer;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  bool StillUnderCursor();
  bool MovedSinceLastCheck();
  void tmrTimer_Timer();
  void hideTip();
};

// A label caption as the label shows it: "&&" is one "&", a single "&" marks an access key.
QString captionText(const QString& caption);

}  // namespace qx::utils
