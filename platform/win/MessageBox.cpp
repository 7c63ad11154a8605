#include "platform/win/MessageBox.h"

#include <QMutex>
#include <QQueue>

namespace qx::win {
namespace {

struct State {
  QMutex mutex;
  MessageBoxService::Presenter presenter;
  QQueue<int> script;
  QList<MessageBoxRecord> record;
};

// Never destroyed: teardowns that run from the exit handlers may still ask.
State& state() {
  static State& s = *new State;
  return s;
}

}  // namespace

QList<int> messageBoxButtons(int style) {
  switch (style & MB_TYPEMASK) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
  }
}

int messageBoxDefaultAnswer(int style) {
  const QList<int> buttons = messageBoxButtons(style);
  const int index = (style & MB_DEFMASK) >> 8;
  return buttons.value(index < buttons.size() ? index : 0);
}

void MessageBoxService::setPresenter(Presenter presenter) {
  QMutexLocker lock(&state().mutex);
  state().presenter = std::move(presenter);
}

bool MessageBoxService::hasPresenter() {
  QMutexLocker lock(&state().mutex);
  return bool(state().presenter);
}

void MessageBoxService::queueAnswer(int answer) {
  QMutexLocker lock(&state().mutex);
  state().script.enqueue(answer);
}

void MessageBoxService::queueAnswers(const QList<int>& answers) {
  QMutexLocker lock(&state().mutex);
  for (int a : answers) state().script.enqueue(a);
}

QList<MessageBoxRecord> MessageBoxService::recorded() {
  QMutexLocker lock(&state().mutex);
  return state().record;
}

void MessageBoxService::reset() {
  QMutexLocker lock(&state().mutex);
  state().script.clear();
  state().record.clear();
}

int MessageBoxService::show(const MessageBoxRequest& request) {
  Presenter presenter;
  {
    QMutexLocker lock(&state().mutex);
    presenter = state().presenter;
    if (!presenter) {
      const int answer = state().script.isEmpty() ? messageBoxDefaultAnswer(request.style)
                                                  : state().script.dequeue();
      state().record.append(MessageBoxRecord{request, answer});
      return answer;
    }
  }
  // The dialog runs without the lock: it is modal and may lead to further boxes.
  return presenter(request);
}

int MsgBox(const QString& prompt, int buttons, const QString& title, const QString& helpFile,
           int helpContext) {
  MessageBoxRequest r;
  r.text = prompt;
  r.style = buttons;
  r.title = title;
  r.helpFile = helpFile;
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
