#pragma once
// The one service for the small prompt dialogs of the dialog component: a text the user types
// (the input dialog) and an entry the user picks from a list (the list dialog).
//
// Like the message-box service: without a presenter (the default: tests and quiet runs) every
// call is recorded and answered from a script of queued answers, or, when none is queued, as
// cancelled (Escape), so that a loop that asks again never spins on an empty answer. The GUI
// installs a presenter that shows a Qt dialog (installPromptDialogs()); the dialogs are shown
// through showModal, so tests can also work them with onNextModalDialog.
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace qx::ui {

struct PromptRequest {
  enum Kind { Input, List };
  Kind kind = Input;
  QString caption;
  QString prompt;
  QString initial;  // the text the field starts with; for a list, the entry chosen at first
  // Input: the texts of the OK and Cancel buttons (empty: the standard ones).
  // List: the same, given by the caller.
  QString okText;
  QString cancelText;
  // List: the entries with the numbers that come back when one is chosen.
  QList<QPair<QString, qint32>> items;
};

struct PromptAnswer {
  bool confirmed = false;
  QString text;        // Input: the typed text; List: the chosen entry's text
  qint32 number = 0;   // List: the chosen entry's number
};

struct PromptRecord {
  PromptRequest request;
  PromptAnswer answer;
};

class PromptService {
 public:
  using Presenter = std::function<PromptAnswer(const PromptRequest&)>;

  // The GUI's dialogs; an empty presenter switches back to recording.
  static void setPresenter(Presenter presenter);
  static bool hasPresenter();

  // Answers for the next recorded calls, used in order.
  static void queueAnswer(const PromptAnswer& answer);
  // Confirmed with a typed text; confirmed with a list entry; cancelled.
  static void queueTyped(const QString& text) { queueAnswer({true, text, 0}); }
  static void queueChosen(const QString& text, qint32 number) { queueAnswer({true, text, number}); }
  static void queueCancel() { queueAnswer({}); }
  // Every recorded call with its answer, oldest first.
  static QList<PromptRecord> recorded();
  // Forgets the record and any answers still queued.
  static void reset();

  static PromptAnswer show(const PromptRequest& request);
};

// The Qt dialogs: "dlgPromptInput" (label lblPrompt, line edit txtInput) and "dlgPromptList"
// (label lblPrompt, list lstItems), each with the buttons cmdOK and cmdCancel. A list dialog
// confirmed with no entry selected answers as cancelled.
PromptAnswer showPromptDialog(const PromptRequest& request);
void installPromptDialogs();

}  // namespace qx::ui
