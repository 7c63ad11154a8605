#include "platform/ui/PromptDialogs.h"

#include "platform/ui/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPushButton>
#include <QQueue>
#include <QVBoxLayout>

namespace qx::ui {
namespace {

struct State {
  QMutex mutex;
  PromptService::Presenter presenter;
  QQueue<PromptAnswer> script;
  QList<PromptRecord> record;
};

// Never destroyed: teardowns that run from the exit handlers may still ask.
State& state() {
  static State& s = *new State;
  return s;
}

}  // namespace

void PromptService::setPresenter(Presenter presenter) {
  QMutexLocker lock(&state().mutex);
  state().presenter = std::move(presenter);
}

bool PromptService::hasPresenter() {
  QMutexLocker lock(&state().mutex);
  return bool(state().presenter);
}

void PromptService::queueAnswer(const PromptAnswer& answer) {
  QMutexLocker lock(&state().mutex);
  state().script.enqueue(answer);
}

QList<PromptRecord> PromptService::recorded() {
  QMutexLocker lock(&state().mutex);
  return state().record;
}

void PromptService::reset() {
  QMutexLocker lock(&state().mutex);
  state().script.clear();
  state().record.clear();
}

PromptAnswer PromptService::show(const PromptRequest& request) {
  Presenter presenter;
  {
    QMutexLocker lock(&state().mutex);
    presenter = state().presenter;
    if (!presenter) {
      const PromptAnswer answer = state().script.isEmpty() ? PromptAnswer{} : state().script.dequeue();
      state().record.append(PromptRecord{request, answer});
      return answer;
    }
  }
  // The dialog runs without the lock: it is modal and may lead to further prompts.
  return presenter(request);
}

PromptAnswer showPromptDialog(const PromptRequest& request) {
  const bool list = request.kind == PromptRequest::List;
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(list ? QStringLiteral("dlgPromptList") : QStringLiteral("dlgPromptInput"));
  dialog.setWindowTitle(request.caption.isEmpty() ? QCoreApplication::applicationName() : request.caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(request.prompt, &dialog);
  prompt->setObjectName(QStringLiteral("lblPrompt"));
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
  if (items) QObject::connect(items, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(buttons);

  PromptAnswer answer;
  if (showModal(&dialog, QApplication::activeWindow()) != QDialog::Accepted) return answer;
  if (items) {
    const QListWidgetItem* chosen = items->currentItem();
    if (!chosen || !chosen->isSelected()) return answer;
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
