/*
 * Puts the consumer's questions to the user in Qt windows and chooses which set of dialogs
 * answers. Callers go through dialogs(), which prefers an installed set, then the windows when the
 * program can show them, and otherwise the quiet answers. The modal dialogs are built on the
 * stack, run with exec() and write into the caller's request only when accepted. The waiting
 * indication is the exception: it does not block, and it lasts as long as the object the caller
 * holds.
 */
#include "platform/engine/components/oslc/OslcDialogs.h"

#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::oslc {
namespace {

// A progress window without a measure (a provider tells nothing of how long it takes) that
// appears only when the wait lasts, over the active window, and leaves every window usable.
class WaitingWindow : public WaitingIndication {
 public:
  WaitingWindow(const QString& text, std::function<void()> cancel) : m_dialog(new QProgressDialog(QApplication::activeWindow())) {
    m_dialog->setObjectName(QStringLiteral("OSLCWaiting"));
    m_dialog->setWindowTitle(QStringLiteral("Lifecycle Links"));
    m_dialog->setWindowModality(Qt::NonModal);
    m_dialog->setRange(0, 0);
    m_dialog->setMinimumDuration(kShowAfterMs);
    // With the range 0 to 0, the value 0 set below already equals the maximum, at which an
    // auto-resetting progress dialog resets itself. Both switches must be off before setValue, or
    // the window would end its wait at once.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setLabelText(text);
    // The dialog is also the context object, so the connection, and the callback it owns, go when
    // the dialog goes. Closing the window emits canceled as well, so it ends the wait just as the
    // button does.
    QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [cancel = std::move(cancel)] { cancel(); });
    m_dialog->setValue(0);  // starts the time until it shows
  }
  ~WaitingWindow() override { delete m_dialog.data(); }
  void setText(const QString& text) override {
    // The dialog may already be gone, see m_dialog.
    if (m_dialog) m_dialog->setLabelText(text);
  }
  static constexpr int kShowAfterMs = 400;

 private:
  // The dialog is a child of the window that was active at the start, and Qt deletes children with
  // their parent. The guarded pointer turns null then, so setText does nothing and the destructor
  // does not delete twice.
  QPointer<QProgressDialog> m_dialog;
};

class WindowedOslcDialogs : public OslcDialogs {
 public:
  std::unique_ptr<WaitingIndication> showWaiting(const QString& text, std::function<void()> cancel) override {
    return std::make_unique<WaitingWindow>(text, std::move(cancel));
  }

  // On a cancel the request is left untouched, so user and password are written only together and
  // only after OK.
  bool askCredentials(CredentialRequest& request) override {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Log in to %1").arg(request.site));
    auto* form = new QFormLayout(&dialog);
    form->addRow(new QLabel(request.realm.toHtmlEscaped()));
    auto* user = new QLineEdit;
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Name:"), user);
    form->addRow(QStringLiteral("Password:"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    request.user = user->text();
    request.password = password->text();
    return true;
  }

  // Each button acts on the provider form at once; Close merely ends the dialog and undoes
  // nothing. The lambdas hold references to locals of this method, which works because exec()
  // returns only after the dialog is finished.
  void configureProviders(ProviderForm& providers) override {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("OSLC Providers"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget;
    auto* url = new QLineEdit;
    url->setPlaceholderText(QStringLiteral("Catalog URL"));
    auto* status = new QLabel;
    status->setWordWrap(true);
    auto* add = new QPushButton(QStringLiteral("Add"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    auto* test = new QPushButton(QStringLiteral("Test"));
    auto* row = new QHBoxLayout;
    row->addWidget(url, 1);
    row->addWidget(add);
    row->addWidget(remove);
    row->addWidget(test);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
    layout->addWidget(list);
    layout->addLayout(row);
    layout->addWidget(status);
    layout->addWidget(close);
    auto refill = [&] {
      list->clear();
      list->addItems(providers.catalogs());
    };
    // The form answers "" for success, so an empty reason shows the done text and anything else is
    // shown as the failure.
    auto show = [&](const QString& reason, const QString& done) { status->setText(reason.isEmpty() ? done : reason); };
    // Selecting a catalog copies its address into the edit field, and that field is what Remove
    // and Test work on.
    QObject::connect(list, &QListWidget::currentTextChanged, url, &QLineEdit::setText);
    QObject::connect(add, &QPushButton::clicked, &dialog, [&] {
      show(providers.addCatalog(url->text().trimmed()), QStringLiteral("Added."));
      refill();
    });
    QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
      show(providers.removeCatalog(url->text().trimmed()), QStringLiteral("Removed."));
      refill();
    });
    QObject::connect(test, &QPushButton::clicked, &dialog,
                     [&] { show(providers.testCatalog(url->text().trimmed()), QStringLiteral("The provider answers.")); });
    // The Close button has the reject role, so its click arrives as rejected.
    QObject::connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    refill();
    dialog.exec();
  }

  bool pick(PickRequest& request) override {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(request.caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget;
    list->setSelectionMode(request.multiple ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    for (const QString& title : request.titles) list->addItem(title);  // items show plain text
    // Marks the earlier choice; item() gives null for an index outside the list, so such an index
    // is skipped.
    for (int i : request.selected)
      if (QListWidgetItem* item = list->item(i)) item->setSelected(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click settles a single choice. In a multiple choice, clicks toggle rows, so only OK
    // may finish it.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&] {
      if (!request.multiple) dialog.accept();
    });
    if (!request.note.isEmpty()) {
      auto* note = new QLabel(request.note);
      note->setTextFormat(Qt::PlainText);
      note->setWordWrap(true);
      layout->addWidget(note);
    }
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Reached only after OK, so a cancel keeps the earlier selection. The list is not sorted, so
    // row numbers are indexes into request.titles, and they come out ascending whatever the order
    // of the clicks: rows 2 and then 0 give {0, 2}.
    request.selected.clear();
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) request.selected.append(i);
    return true;
  }
};

// Holds the installed dialogs, empty until installDialogs is called. It returns a reference so
// that installDialogs can replace the content, and the local static is created at first use,
// whatever the order of static initialization.
std::unique_ptr<OslcDialogs>& installed() {
  static std::unique_ptr<OslcDialogs> dialogs;
  return dialogs;
}

}  // namespace

// Decides anew at each call, so a presenter that appears later switches from quiet to windows.
// Both conditions are needed: widgets require a QApplication, and the presenter marks a program
// that shows windows.
OslcDialogs& dialogs() {
  if (installed()) return *installed();
  static QuietOslcDialogs quiet;
  static WindowedOslcDialogs windowed;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) && qx::win::MessageBoxService::hasPresenter())
    return windowed;
  return quiet;
}

// Takes ownership and destroys the set installed before, so a reference obtained from dialogs()
// must not be kept across this call.
void installDialogs(std::unique_ptr<OslcDialogs> dialogs) { installed() = std::move(dialogs); }

}  // namespace qx::oslc
