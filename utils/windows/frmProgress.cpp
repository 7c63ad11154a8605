#include "utils/windows/frmProgress.h"

#include "utils/windows/UiResources.h"

#include "platform/gfx/ShownText.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>

namespace qx::utils {

frmProgress::frmProgress() = default;

frmProgress::~frmProgress() { Unload(); }

frmProgressWindow* frmProgress::window() {
  if (!m_window) {
    m_window = new frmProgressWindow(*this);
    qx::ui::centreOnOwner(m_window, nullptr);
  }
  return m_window.data();
}

void frmProgress::Unload() {
  // A window that went with the application object is not deleted again.
  if (m_window && QCoreApplication::instance()) {
    m_window->hide();
    delete m_window.data();
  }
}

void frmProgress::GetRange(qint32& r_lngMin, qint32& r_lngMax) {
  // Rounded half to even; a value beyond 32 bits is passed over like every error here.
  const frmProgressWindow* w = window();
  try {
    r_lngMin = qx::vb::CLng(double(w->minimum()));
  } catch (const qx::com::ComError&) {
  }
  try {
    r_lngMax = qx::vb::CLng(double(w->maximum()));
  } catch (const qx::com::ComError&) {
  }
}

void frmProgress::SetRange(qint32 v_lngMin, qint32 v_lngMax) {
  frmProgressWindow* w = window();
  // A valid range is taken whole: when the new minimum is not below the current maximum, the
  // maximum goes first (minimum first would refuse the minimum and leave a range nobody asked
  // for). Otherwise the minimum goes first and the bar refuses what does not fit.
  if (v_lngMin < v_lngMax && !(float(v_lngMin) < w->maximum())) {
    w->setMaximum(float(v_lngMax));
    w->setMinimum(float(v_lngMin));
  } else {
    w->setMinimum(float(v_lngMin));
    w->setMaximum(float(v_lngMax));
  }
}

qint32 frmProgress::GetProgress() {
  try {
    return qx::vb::CLng(double(window()->value()));
  } catch (const qx::com::ComError&) {
    return 0;
  }
}

void frmProgress::SetProgress(qint32 v_lngValue) {
  frmProgressWindow* w = window();
  w->setValue(float(v_lngValue));
  // The percentage of the requested value, also when the bar refused it; "0%" when it cannot
  // be computed or does not fit in 16 bits.
  qint16 percent = 0;
  const double width = double(w->maximum()) - double(w->minimum());
  if (width != 0) {
    const double p = (double(v_lngValue) - double(w->minimum())) / width * 100.0;
    try {
      percent = qx::vb::CInt(p);
    } catch (const qx::com::ComError&) {
    }
  }
  w->lblProgress->setText(QString::number(percent) + QLatin1Char('%'));
}

void frmProgress::SetCaption(const QString& v_strCaption) { window()->setWindowTitle(qx::gfx::shownText(v_strCaption)); }

void frmProgress::Show() {
  frmProgressWindow* w = window();
  w->show();
}

void frmProgress::Hide() { window()->hide(); }

void frmProgress::cancel() {
  blnCancelled = true;
  if (m_window) m_window->hide();
  QCoreApplication::processEvents();
}

frmProgressWindow::frmProgressWindow(frmProgress& form) : QDialog(nullptr), m_form(form) {
  setObjectName(QStringLiteral("frmProgress"));
  setWindowTitle(QStringLiteral("Progress"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(qx::ui::pixelsX(4710), qx::ui::pixelsY(1290));

  lblProgress = new QLabel(QStringLiteral("0%"), this);
  lblProgress->setObjectName(QStringLiteral("lblProgress"));
  qx::ui::setTwipsGeometry(lblProgress, 120, 120, 4455, 255);
  prgProgress = new QProgressBar(this);
  prgProgress->setObjectName(QStringLiteral("prgProgress"));
  prgProgress->setTextVisible(false);
  qx::ui::setTwipsGeometry(prgProgress, 120, 360, 4455, 375);
  cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  qx::ui::setTwipsGeometry(cmdCancel, 1680, 840, 1200, 350);
  connect(cmdCancel, &QPushButton::clicked, this, [this] { m_form.cancel(); });
  tmr = new qx::ui::Timer(this);
  connect(tmr, &qx::ui::Timer::timeout, this, [this] { tmr_Timer(); });
  tmr->start(1000);
  showBar();

  // Load: the Cancel button's localised caption. Without the resource library the designed
  // caption stays, as the members that load the form pass over every error.
  try {
    cmdCancel->setText(localString(41156));
  } catch (const qx::com::ComError&) {
  }
}

frmProgressWindow::~frmProgressWindow() = default;

bool frmProgressWindow::setMinimum(float v) {
  if (!(v < m_max)) return false;
  m_min = v;
  m_value = std::max(m_value, m_min);  // the value stays within the range
  showBar();
  return true;
}

bool frmProgressWindow::setMaximum(float v) {
  if (!(v > m_min)) return false;
  m_max = v;
  m_value = std::min(m_value, m_max);
  showBar();
  return true;
}

bool frmProgressWindow::setValue(float v) {
  if (v < m_min || v > m_max) return false;
  m_value = v;
  showBar();
  return true;
}

void frmProgressWindow::showBar() {
  // The bar widget counts in whole numbers within 32 bits.
  const auto toInt = [](float v) { return int(std::clamp(std::round(double(v)), -2147483648.0, 2147483647.0)); };
  prgProgress->setRange(toInt(m_min), toInt(m_max));
  prgProgress->setValue(toInt(m_value));
}

void frmProgressWindow::closeEvent(QCloseEvent* e) {
  // Closing from the title bar: as Cancel, and the window unloads afterwards.
  m_form.cancel();
  e->accept();
  m_form.m_window = nullptr;
  deleteLater();
}

void frmProgressWindow::reject() {
  // The window has no Escape key of its own: Cancel and the close box end it.
}

void frmProgressWindow::tmr_Timer() {
  if (isVisible() && !m_form.blnCancelled && !m_form.blnInDebug) qx::ui::bringToFront(this);
}

}  // namespace qx::utils
