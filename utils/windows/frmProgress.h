#pragma once
// The progress window behind QX_Progress: a bar with its percentage, a Cancel button and a
// timer that keeps it in front. The form object outlives its window: closing the window
// unloads it (the next use loads a fresh one with the designed values) while the cancelled
// and debug flags stay. The bar keeps its values as single-precision floats and refuses a
// minimum not below its maximum, a maximum not above its minimum and a value outside the
// range; the five members pass over such refusals.
#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qx::ui {
class Timer;
}

namespace qx::utils {

class frmProgressWindow;

class frmProgress {
 public:
  frmProgress();
  ~frmProgress();
  frmProgress(const frmProgress&) = delete;
  frmProgress& operator=(const frmProgress&) = delete;

  bool blnInDebug = false;
  bool blnCancelled = false;

  void GetRange(qint32& r_lngMin, qint32& r_lngMax);
  // A range with v_lngMin below v_lngMax is taken whole, whatever the current range.
  void SetRange(qint32 v_lngMin, qint32 v_lngMax);
  qint32 GetProgress();
  void SetProgress(qint32 v_lngValue);
  void SetCaption(const QString& v_strCaption);

  // Shows the window modeless without an owner (centred on the screen when it is loaded).
  void Show();
  void Hide();
  // Unloads the window (it is loaded again on the next use).
  void Unload();

  // The window, loaded when needed.
  frmProgressWindow* window();
  bool isLoaded() const { return !m_window.isNull(); }

 private:
  friend class frmProgressWindow;
  void cancel();

  QPointer<frmProgressWindow> m_window;
};

// The window of the form and its controls.
class frmProgressWindow : public QDialog {
  Q_OBJECT
 public:
  frmProgressWindow(frmProgress& form);
  ~frmProgressWindow() override;

  // The bar's values.
  float minimum() const { return m_min; }
  float maximum() const { return m_max; }
  float value() const { return m_value; }
  // False when the bar refuses the value.
  bool setMinimum(float v);
  bool setMaximum(float v);
  bool setValue(float v);

  QLabel* lblProgress;
  QProgressBar* prgProgress;
  QPushButton* cmdCancel;
  qx::ui::Timer* tmr;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void showBar();
  void tmr_Timer();

  frmProgress& m_form;
  float m_min = 0, m_max = 100, m_value = 0;
};

}  // namespace qx::utils
