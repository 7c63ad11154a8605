/*
 * Turns message-box calls of two shapes into one request and passes it to a shared dialog service,
 * which returns the code of a button. MsgBox() and MessageBox() only fill the request and go
 * through MessageBoxService::show(). The presenter, queued answers and record live in the one
 * object behind dialogs(), so they are process-wide and carry over from one test to the next
 * unless reset or replaced.
 */
#include "platform/win/MessageBox.h"

#include "platform/win/ScriptedDialogs.h"

namespace qx::win {
namespace {

using Dialogs = ScriptedDialogs<MessageBoxRequest, int, MessageBoxRecord>;

// Never destroyed: teardowns that run from the exit handlers may still ask.
Dialogs& dialogs() {
  static Dialogs& d = *new Dialogs;
  return d;
}

}  // namespace

QList<int> messageBoxButtons(int style) {
  switch (style & MB_TYPEMASK) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    // vbOKOnly and the values 6 to 15 land here, so the list is never empty and there is a first
    // button to fall back on.
    default: return {vbOK};
  }
}

int messageBoxDefaultAnswer(int style) {
  const QList<int> buttons = messageBoxButtons(style);
  // Yes/No/Cancel with button 2 is 3 + 256 = 259, which gives index 1, vbNo. Yes/No with button 3
  // gives index 2, past its two buttons, so the first, vbYes, is taken.
  const int index = (style & MB_DEFMASK) >> 8;
  return buttons.value(index < buttons.size() ? index : 0);
}

void MessageBoxService::setPresenter(Presenter presenter) { dialogs().setPresenter(std::move(presenter)); }

bool MessageBoxService::hasPresenter() { return dialogs().hasPresenter(); }

void MessageBoxService::queueAnswer(int answer) { dialogs().queueAnswer(answer); }

void MessageBoxService::queueAnswers(const QList<int>& answers) {
  for (int a : answers) dialogs().queueAnswer(a);
}

QList<MessageBoxRecord> MessageBoxService::recorded() { return dialogs().recorded(); }

void MessageBoxService::reset() { dialogs().reset(); }

// Unattended, a box answers with its default button (what pressing Enter would give).
int MessageBoxService::show(const MessageBoxRequest& request) {
  return dialogs().show(request, [](const MessageBoxRequest& r) { return messageBoxDefaultAnswer(r.style); });
}

int MsgBox(const QString& prompt, int buttons, const QString& title, const QString& helpFile,
           int helpContext) {
  MessageBoxRequest r;
  r.text = prompt;
  r.style = buttons;
  r.title = title;
  r.helpFile = helpFile;
  // A context number has no use without a help file, so it is dropped.
  r.helpContext = helpFile.isEmpty() ? 0 : helpContext;
  return MessageBoxService::show(r);
}

int MessageBox(HWND owner, const QString& text, const QString& caption, UINT type) {
  MessageBoxRequest r;
  r.text = text;
  r.title = caption;
  r.style = int(type);
  r.owner = owner;
  return MessageBoxService::show(r);
}

}  // namespace qx::win
