/*
 * Turns a message-box request into a modal Qt dialog, and the clicked button back into the code
 * the caller expects. The style picks the icon, the stacking and the list of button codes, and one
 * loop over those codes fills two maps that link codes and Qt buttons in both directions. Requests
 * arrive through MessageBoxService once the presenter is installed.
 */
#include "platform/win/MessageBoxDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>

namespace qx::win {
namespace {

QMessageBox::StandardButton standardButton(int code) {
  switch (code) {
    case vbOK: return QMessageBox::Ok;
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

// The icon is a number within the masked bits, not a set of flags: vbExclamation (48) holds the
// bits of both vbCritical (16) and vbQuestion (32), so the masked value is compared whole.
QMessageBox::Icon icon(int style) {
  switch (style & MB_ICONMASK) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int showMessageBoxDialog(const MessageBoxRequest& request) {
  QMessageBox box(QApplication::activeWindow());
  box.setIcon(icon(request.style));
  box.setWindowTitle(request.title.isEmpty() ? QCoreApplication::applicationName()
                                             : request.title);
  // Messages name items of the model, which come from other people's files: plain text.
  box.setTextFormat(Qt::PlainText);
  box.setText(request.text);
  // Set before exec shows the box, because changing a window flag hides a window that is already
  // visible.
  if (request.style & vbSystemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint);

  const QList<int> codes = messageBoxButtons(request.style);
  QHash<QAbstractButton*, int> codeOf;
  QHash<int, QPushButton*> buttonOf;
  for (int code : codes) {
    QPushButton* b = box.addButton(standardButton(code));
    codeOf.insert(b, code);
    buttonOf.insert(code, b);
  }
  box.setDefaultButton(buttonOf.value(messageBoxDefaultAnswer(request.style)));
  // Escape (and closing the box) answers Cancel where there is one, OK on an OK-only box.
  if (codes.contains(vbCancel))
    box.setEscapeButton(buttonOf.value(vbCancel));
  else if (codes.size() == 1)
    box.setEscapeButton(buttonOf.value(codes.first()));

  box.exec();
  // Zero marks a result that maps to no code; the default answer then takes its place.
  const int answer = codeOf.value(box.clickedButton(), 0);
  return answer ? answer : messageBoxDefaultAnswer(request.style);
}

void installMessageBoxDialog() { MessageBoxService::setPresenter(showMessageBoxDialog); }

}  // namespace qx::win
