/*
 * Routes a prompt either to an installed presenter or to a script of queued answers, and supplies
 * the Qt dialog that serves as presenter. The PromptService calls pass to one shared
 * ScriptedDialogs object, so presenter, queue and record hold for the whole process. After
 * installPromptDialogs, show leads to showPromptDialog, which builds a line edit or a list from
 * the request, runs it through showModal and turns the result into a PromptAnswer.
 */
#include "platform/ui/PromptDialogs.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/win/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::ui {
namespace {

using Dialogs = qx::win::ScriptedDialogs<PromptRequest, PromptAnswer, PromptRecord>;

// Never destroyed: teardowns that run from the exit handlers may still ask.
Dialogs& dialogs() {
  static Dialogs& d = *new Dialogs;
  return d;
}

}  // namespace

void PromptService::setPresenter(Presenter presenter) { dialogs().setPresenter(std::move(presenter)); }

bool PromptService::hasPresenter() { return dialogs().hasPresenter(); }

void PromptService::queueAnswer(const PromptAnswer& answer) { dialogs().queueAnswer(answer); }

QList<PromptRecord> PromptService::recorded() { return dialogs().recorded(); }

void PromptService::reset() { dialogs().reset(); }

// Unattended, a prompt is cancelled (Escape), so that a loop that asks again never spins.
PromptAnswer PromptService::show(const PromptRequest& request) {
  // A default PromptAnswer has confirmed false, no text and number 0, the same answer that
  // queueCancel queues.
  return dialogs().show(request, [](const PromptRequest&) { return PromptAnswer{}; });
}

PromptAnswer showPromptDialog(const PromptRequest& request) {
  const bool list = request.kind == PromptRequest::List;
  // On the stack: the widgets parented to it go with it, so the answer is copied out of them
  // before returning.
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(list ? QStringLiteral("dlgPromptList") : QStringLiteral("dlgPromptInput"));
  dialog.setWindowTitle(request.caption.isEmpty() ? QCoreApplication::applicationName() : request.caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(request.prompt, &dialog);
  prompt->setObjectName(QStringLiteral("lblPrompt"));
  prompt->setTextFormat(Qt::PlainText);  // prompts name items and users
  prompt->setWordWrap(true);
  layout->addWidget(prompt);

  QLineEdit* input = nullptr;
  QListWidget* items = nullptr;
  if (list) {
    items = new QListWidget(&dialog);
    items->setObjectName(QStringLiteral("lstItems"));
    for (const auto& [text, number] : request.items) {
      auto* item = new QListWidgetItem(text, items);
      item->setData(Qt::UserRole, number);
      // With equal texts the first entry wins; when none matches, this loop preselects nothing.
      if (text == request.initial && !items->currentItem()) items->setCurrentItem(item);
    }
    prompt->setBuddy(items);
    layout->addWidget(items);
  } else {
    input = new QLineEdit(request.initial, &dialog);
    input->setObjectName(QStringLiteral("txtInput"));
    input->setMinimumWidth(260);
    prompt->setBuddy(input);
    layout->addWidget(input);
  }

  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("cmdOK"));
  if (!request.okText.isEmpty()) ok->setText(request.okText);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  if (!request.cancelText.isEmpty()) cancel->setText(request.cancelText);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A double click on an entry confirms as OK does.
  if (items) QObject::connect(items, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(buttons);

  // Starts as cancelled; confirmed is set only at the very end, so the early returns below carry
  // neither text nor number.
  PromptAnswer answer;
  if (showModal(&dialog, QApplication::activeWindow()) != QDialog::Accepted) return answer;
  if (items) {
    const QListWidgetItem* chosen = items->currentItem();
    // A list can have a current entry that is not selected, so currentItem() alone does not prove
    // a choice.
    if (!chosen || !chosen->isSelected()) return answer;
    // With the entry ("Blue", 7) chosen, the answer has the text "Blue" and the number 7.
    answer.text = chosen->text();
    answer.number = chosen->data(Qt::UserRole).toInt();
  } else {
    answer.text = input->text();
  }
  answer.confirmed = true;
  return answer;
}

void installPromptDialogs() { PromptService::setPresenter(showPromptDialog); }

}  // namespace qx::ui
