/*
 * Runs a modal folder chooser whose client knows the dialog by handle and the folders by number.
 * The constructor builds the widgets and ties the tree's current-item change to selectionChanged,
 * which turns the path into a number kept in m_items and hands it to the callback. The client
 * turns that number back into a path with pathFromItem and steers the open dialog through
 * sendMessage. The first show event calls the client before a default selection is made, so a
 * selection set by the client stands.
 */
#include "utils/dialogs/BrowseForFolderDialog.h"

#include "utils/general/QXEnums.h"

#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qx::utils {

BrowseForFolderDialog::BrowseForFolderDialog(const QString& instruction, qint32 flags, Callback callback,
                                             QWidget* parent)
    : QDialog(parent), m_callback(std::move(callback)) {
  setObjectName(QStringLiteral("dlgBrowseForFolder"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);

  m_message = new QLabel(instruction, this);
  m_message->setObjectName(QStringLiteral("lblInstruction"));
  // Shows markup characters in the client's text literally; a label left on automatic detection
  // could render them as rich text.
  m_message->setTextFormat(Qt::PlainText);
  m_message->setProperty(qx::ui::kWindowClassProperty, QStringLiteral("Static"));
  m_message->setWordWrap(true);
  layout->addWidget(m_message);

  m_model = new QFileSystemModel(this);
  qx::ui::setUpFileSystemModel(m_model);
  QDir::Filters filter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
  // With files listed, a file can become the current item, so currentPath and the numbered items
  // may then name a file.
  if (flags & QXEnums::QX_BIF_BROWSEINCLUDEFILES) filter |= QDir::Files;
  m_model->setFilter(filter);
  m_model->setRootPath(QString());
  m_tree = new QTreeView(this);
  m_tree->setObjectName(QStringLiteral("tvwFolders"));
  m_tree->setModel(m_model);
  m_tree->setHeaderHidden(true);
  // Column 0 holds the name; the model's further columns, such as size and date, are hidden.
  for (int column = 1; column < m_model->columnCount(); ++column) m_tree->hideColumn(column);
  m_tree->setMinimumSize(320, 260);
  layout->addWidget(m_tree, 1);

  // The classic dialog has a status line; the new style has none.
  if ((flags & QXEnums::QX_BIF_STATUSTEXT) && !(flags & QXEnums::QX_BIF_NEWDIALOGSTYLE)) {
    // Without this label m_status stays null, which setStatusText tests for.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setTextFormat(Qt::PlainText);  // folder names
    m_status->setProperty(qx::ui::kWindowClassProperty, QStringLiteral("Static"));
    layout->addWidget(m_status);
  }

  m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_buttons->setObjectName(QStringLiteral("buttonBox"));
  layout->addWidget(m_buttons);
  connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // setModel gives the view a new selection model, so this connection must come after it. By now
  // the buttons and the status line exist too, so a callback may already use them.
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { selectionChanged(); });
}

BrowseForFolderDialog::~BrowseForFolderDialog() = default;

// The dialog lives on this stack frame, so its handle and item numbers end with the call. OK
// pressed with no current item gives an empty string, which callers must tell apart from nullopt.
std::optional<QString> BrowseForFolderDialog::browse(qx::ui::HWND owner, const QString& instruction, qint32 flags,
                                                     Callback callback) {
  QWidget* ownerWidget = qx::ui::windowFromHandle(owner);
  BrowseForFolderDialog dialog(instruction, flags, std::move(callback));
  if (qx::ui::showModal(&dialog, ownerWidget) != QDialog::Accepted) return std::nullopt;
  return dialog.currentPath();
}

// The cast gives null for a missing window and for one of another class, so a stale or foreign
// handle ends in an empty string.
QString BrowseForFolderDialog::pathFromItem(qx::ui::HWND dialog, qint32 item) {
  auto* d = qobject_cast<BrowseForFolderDialog*>(qx::ui::windowFromHandle(dialog));
  return d ? d->m_items.value(item) : QString();
}

qint32 BrowseForFolderDialog::sendMessage(qx::ui::HWND dialog, qint32 message, qint32 /*wParam*/, qint32 lParam,
                                          const QString& text) {
  auto* d = qobject_cast<BrowseForFolderDialog*>(qx::ui::windowFromHandle(dialog));
  if (!d) return 0;
  switch (message) {
    case BFFM_SETSTATUSTEXTA:
      // The answer is 1 even when there is no status line and the text is dropped.
      d->setStatusText(text);
      return 1;
    case BFFM_ENABLEOK:
      d->enableOk(lParam != 0);
      return 1;
    case BFFM_SETSELECTIONA:
      // If the current item changes, the callback gets BFFM_SELCHANGED before this returns, so a
      // client sending the message from its callback is re-entered.
      return d->setSelection(text) ? 1 : 0;
    default:
      return 0;
  }
}

void BrowseForFolderDialog::setStatusText(const QString& text) {
  if (m_status) m_status->setText(text);
}

void BrowseForFolderDialog::enableOk(bool enabled) { m_buttons->button(QDialogButtonBox::Ok)->setEnabled(enabled); }

bool BrowseForFolderDialog::setSelection(const QString& path) {
  QString p = path;
  // cleanPath works on forward slashes, so they are put in first: "C:\Data\..\Logs" becomes
  // "C:/Data/../Logs" and then "C:/Logs".
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QModelIndex index = m_model->index(QDir::cleanPath(p));
  // A path the model does not find leaves the present selection as it was.
  if (!index.isValid()) return false;
  m_tree->setCurrentIndex(index);
  m_tree->scrollTo(index);
  return true;
}

QString BrowseForFolderDialog::currentPath() const {
  const QModelIndex index = m_tree->currentIndex();
  return index.isValid() ? m_model->filePath(index) : QString();
}

void BrowseForFolderDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The flag is set before the callback runs, so neither a nested nor a later show event sends
  // BFFM_INITIALIZED again.
  if (m_initialised) return;
  m_initialised = true;
  if (m_callback) m_callback(qx::ui::handleOf(this), BFFM_INITIALIZED, 0);
  // As the shell's dialog does, start with an item selected: the top of the tree.
  if (!m_tree->currentIndex().isValid()) setSelection(QDir::rootPath());
}

// Item 0 stands for no selection, which is why itemFor starts its numbers at 1.
void BrowseForFolderDialog::selectionChanged() {
  const QString path = currentPath();
  const qint32 item = path.isEmpty() ? 0 : itemFor(path);
  if (m_callback) m_callback(qx::ui::handleOf(this), BFFM_SELCHANGED, item);
}

// Searches by value so that a folder visited again keeps its number. Entries are not removed, so
// size + 1 is unused: two new folders get 1 and 2, and going back to the first gives 1 again.
qint32 BrowseForFolderDialog::itemFor(const QString& path) {
  for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
    if (it.value() == path) return it.key();
  const qint32 item = qint32(m_items.size()) + 1;
  m_items.insert(item, path);
  return item;
}

}  // namespace qx::utils
