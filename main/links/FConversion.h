#pragma once
// The progress dialogs of the repository conversions, FLibNetConversion (seven LibNet steps)
// and FOraEntityXmlConversion (four Oracle entity-XML steps): one row a step, a task text beside
// its result, and one button that cancels while the steps run and closes the dialog afterwards.
// Shown without being modal, a dialog starts its run 500 ms after it is loaded; its opener waits
// for lResult (1: converted, -1: not) and reads strMessage.
//
// Every close sets lResult: after a run whose steps all succeeded, the stored conversion state
// is 2 and lResult 1; otherwise lResult is -1. A close request while the steps run counts as a
// cancel and is refused. A cancel that arrives after the last step succeeded changes nothing:
// the run is complete, state 2 is written when the run ends and the message stays empty.
#include "main/links/LibNet.h"
#include "main/objectmodel/ConversionDialogs.h"

#include "platform/com/Object.h"

#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <QString>

class QCloseEvent;
class QLabel;

namespace qx::ui {
class Timer;
}

namespace qx::main {

class FConversion : public qx::com::Object, public ConversionDialog, public ConversionStepDialog {
  Q_OBJECT
  Q_PROPERTY(bool bCancel MEMBER bCancel)
  Q_PROPERTY(QString strMessage MEMBER strMessage)
  Q_PROPERTY(qint32 lResult MEMBER lResult)
  Q_PROPERTY(qint32 hWnd READ hWnd)
  Q_PROPERTY(bool Visible READ Visible)

 public:
  ~FConversion() override;

  bool bCancel = false;
  QString strMessage;
  qint32 lResult = 0;

  // Shows the dialog (loading it first); the argument (modal) is not used: it never is modal.
  Q_INVOKABLE void Show(qint32 modal = 0);
  Q_INVOKABLE void Hide();
  // The text becomes the result text of the last step's row.
  Q_INVOKABLE void put_Status(const QString& text);
  qint32 hWnd();
  bool Visible();

  // As the Encyclopedia's conversions wait on it (ConversionDialogs.h) and as its steps see it
  // (LibNet.h).
  void ShowConversion() override { Show(0); }
  qint32 ConversionResult() override { return lResult; }
  QString ConversionMessage() override { return strMessage; }
  bool ConversionShown() override { return Visible(); }
  bool StepsCancelled() override { return bCancel; }
  QWidget* StepsWindow() override { return m_window; }

  // The window (null before the load), its button and rows, for tests and screenshots.
  QWidget* window() const { return m_window; }
  QPushButton* button() const { return m_btnClose; }
  QLabel* resultLabel(int row) const;
  QLabel* taskLabel(int row) const;

  static constexpr int kRows = 7;

  // What a conversion runs: its steps, caption and task texts, step routine and state function.
  struct Kind {
    int steps;
    qint32 captionText;
    qint32 taskTexts[kRows];  // 0: no text
    bool (*step)(qint32&, ConversionStepDialog&);
    qint32 (LibNetCalls::*writeState)(qint32, qint32);
  };

 protected:
  explicit FConversion(const Kind& kind);
  // Runs the steps.
  void run();

 private:
  friend class ConversionWindow;
  void load();
  void tick();
  void btnClose_Click();
  void requestCancel();
  void closeWindow(bool byButton);
  // Whether the window may close (a request while the steps run is a cancel instead).
  bool queryUnload();
  void finish();

  const Kind& m_kind;
  QPointer<QWidget> m_window;
  QPointer<QPushButton> m_btnClose;
  QLabel* m_lblResults[kRows] = {};
  QLabel* m_lblTasks[kRows] = {};
  qx::ui::Timer* m_timer = nullptr;
  bool m_running = false;
  bool m_succeeded = false;
  bool m_finished = false;  // the stored state and lResult are set
};

class FLibNetConversion : public FConversion {
  Q_OBJECT
 public:
  FLibNetConversion();
  Q_INVOKABLE void QXLibNetConversion() { run(); }
};

class FOraEntityXmlConversion : public FConversion {
  Q_OBJECT
 public:
  FOraEntityXmlConversion();
  Q_INVOKABLE void OraEntityXmlConversion() { run(); }
};

// Makes the Encyclopedia's conversions show these dialogs (setConversionDialogMaker). Part of
// the program's start-up (InstallProgramServices).
void InstallConversionDialogs();

}  // namespace qx::main
