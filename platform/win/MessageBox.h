#pragma once
// The one message-box service, with the VB/Windows shape: a text, a style (buttons + icon
// + default button + modality flags) and a title; the answer is the code of the button.
//
// Without a presenter (the default: tests and quiet runs) every call is recorded and
// answered from a script of queued answers, or, when none is queued, with the button that
// is the box's default (what pressing Enter would give). Tests read the record to see what
// a user would have been shown. The GUI installs a presenter that shows a dialog
// (installMessageBoxDialog() of qxplatform_wingui).
#include "platform/win/WinTypes.h"

#include <QList>
#include <QString>

#include <functional>

namespace qx::win {

// Button sets.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbOKCancel = 1;
inline constexpr int vbAbortRetryIgnore = 2;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbRetryCancel = 5;
// Icons.
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbExclamation = 48;
inline constexpr int vbInformation = 64;
// Default button.
inline constexpr int vbDefaultButton1 = 0;
inline constexpr int vbDefaultButton2 = 256;
inline constexpr int vbDefaultButton3 = 512;
// Modality.
inline constexpr int vbApplicationModal = 0;
inline constexpr int vbSystemModal = 4096;
inline constexpr int MB_TASKMODAL = 8192;
// Masks of the style's parts.
inline constexpr int MB_TYPEMASK = 0xF;
inline constexpr int MB_ICONMASK = 0xF0;
inline constexpr int MB_DEFMASK = 0xF00;

// Answers.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbAbort = 3;
inline constexpr int vbRetry = 4;
inline constexpr int vbIgnore = 5;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

struct MessageBoxRequest {
  QString text;
  QString title;
  int style = vbOKOnly;
  QString helpFile;  // passed on only when not empty
  int helpContext = 0;
  HWND owner = 0;
};

struct MessageBoxRecord {
  MessageBoxRequest request;
  int answer = 0;
};

// Shows (or records) a box and returns the button's code.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString(),
           const QString& helpFile = QString(), int helpContext = 0);
// The Windows call's shape, through the same service.
int MessageBox(HWND owner, const QString& text, const QString& caption, UINT type);

// The button codes a style offers, in order (the first is default button 1).
QList<int> messageBoxButtons(int style);
// The code of the style's default button.
int messageBoxDefaultAnswer(int style);

class MessageBoxService {
 public:
  using Presenter = std::function<int(const MessageBoxRequest&)>;

  // The GUI's dialog; an empty presenter switches back to recording.
  static void setPresenter(Presenter presenter);
  static bool hasPresenter();

  // Answers for the next recorded calls, used in order.
  static void queueAnswer(int answer);
  static void queueAnswers(const QList<int>& answers);
  // Every recorded call with its answer, oldest first.
  static QList<MessageBoxRecord> recorded();
  // Forgets the record and any answers still queued.
  static void reset();

  static int show(const MessageBoxRequest& request);
};

}  // namespace qx::win
