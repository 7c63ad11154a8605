/*
 * Shows the modal windows for signing in, choosing an encyclopedia, choosing a workspace, setting
 * up a merge and settling its conflicts. Each method builds its dialog on the stack from the
 * caller's values, checks the input in the callback given to okCancel, and blocks in showModal.
 * Results travel back through the reference or pointer arguments, and the return value tells
 * whether the user accepted. The callbacks capture local variables by reference, which holds
 * because the dialog never outlives the method. Opening an encyclopedia is the most involved: it
 * may answer without a window, and its callback also writes connection files.
 */
#include "platform/engine/components/WindowedConnectionDialogs.h"

#include "platform/engine/components/DialogParts.h"

#include "platform/engine/components/OpenLocation.h"

#include "platform/com/ComError.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ado/ConnectString.h"
#include "platform/ado/DataLink.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace qx::engine {
namespace {

// Tells a connection file from an encyclopedia file by its extension alone, ignoring case; the
// file is not opened.
bool isDataLinkFile(const QString& path) {
  return path.endsWith(QLatin1String(".udl"), Qt::CaseInsensitive) ||
         path.endsWith(QLatin1String(".qxr"), Qt::CaseInsensitive);
}

}  // namespace

// Fills the request only when the user accepts; after a cancel it is as the caller passed it.
bool WindowedConnectionDialogs::login(LoginDialogRequest& request) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmLogin"));
  dialog.setWindowTitle(QStringLiteral("Log In"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  QLineEdit* auditId = lineEdit("auditId", request.auditId);
  // A known audit ID is locked unless the caller asks for one. An empty ID stays editable in
  // either case, since OK insists on it.
  auditId->setReadOnly(!request.auditIdRequired && !request.auditId.isEmpty());
  QLineEdit* password = lineEdit("password");
  password->setEchoMode(QLineEdit::Password);
  auto* change = new QCheckBox(QStringLiteral("Set a new password"));
  change->setObjectName(QStringLiteral("changePassword"));
  QLineEdit* newPassword = lineEdit("newPassword");
  QLineEdit* confirm = lineEdit("confirmPassword");
  for (QLineEdit* e : {newPassword, confirm}) {
    e->setEchoMode(QLineEdit::Password);
    e->setEnabled(false);
    // The checkbox drives both fields, so a new password can be typed only while the change is
    // ticked.
    QObject::connect(change, &QCheckBox::toggled, e, &QLineEdit::setEnabled);
  }
  form->addRow(QStringLiteral("Audit ID:"), auditId);
  form->addRow(QStringLiteral("Password:"), password);
  form->addRow(QString(), change);
  form->addRow(QStringLiteral("New password:"), newPassword);
  form->addRow(QStringLiteral("Confirm new password:"), confirm);
  layout->addLayout(form);
  QLabel* message = messageLabel();
  layout->addWidget(message);
  // Runs the checks in order and stops at the first that fails, putting its reason in the message
  // label. The audit ID is judged after trimming, the passwords as typed.
  layout->addWidget(okCancel(&dialog, [&] {
    if (auditId->text().trimmed().isEmpty()) {
      message->setText(QStringLiteral("Enter your audit ID."));
      return false;
    }
    // Ticking the password change lets an empty current password through, even when the request
    // requires one.
    if (request.passwordRequired && password->text().isEmpty() && !change->isChecked()) {
      message->setText(QStringLiteral("Enter your password."));
      return false;
    }
    // An empty new password is refused even if both fields match, because an empty newPassword in
    // the request means that no change was asked for.
    if (change->isChecked() && (newPassword->text().isEmpty() || newPassword->text() != confirm->text())) {
      message->setText(QStringLiteral("The new password and its confirmation differ."));
      return false;
    }
    return true;
  }));
  if (request.auditId.isEmpty() || !request.auditIdRequired) password->setFocus();
  const bool ok = qx::ui::showModal(&dialog, dialogOwner()) == QDialog::Accepted;
  if (ok) {
    request.auditId = auditId->text().trimmed();
    request.password = password->text();
    request.newPassword = change->isChecked() ? newPassword->text() : QString();
  }
  // The password texts do not outlive the dialog.
  for (QLineEdit* e : {password, newPassword, confirm}) e->clear();
  return ok;
}

// Settles the location and version of the encyclopedia to open or create and answers one of the
// kOpenEncy codes. The initial location is resolved first and decides what the window offers; the
// OK callback then fills the request from the chosen side, file or server.
qint32 WindowedConnectionDialogs::openEncyclopedia(OpenEncyDialogRequest& request) {
  QString initialSpec, notNamed;
  qint32 initialVersion = 0;
  const bool named = spec::resolve(request.initialLocation, &initialSpec, &initialVersion, &notNamed);
  // A location that resolves is accepted without a window unless the caller set kOpenEncyAskUser.
  // On this path updateSettings is not touched.
  if (named && !(request.flags & kOpenEncyAskUser)) {
    request.location = initialSpec;
    request.version = initialVersion;
    return kOpenEncyExisting;
  }

  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmOpenEncyclopedia"));
  dialog.setWindowTitle(QStringLiteral("Open Encyclopedia"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* kinds = new QButtonGroup(&dialog);

  auto* optFile = new QRadioButton(QStringLiteral("Encyclopedia file"));
  optFile->setObjectName(QStringLiteral("optFile"));
  kinds->addButton(optFile);
  layout->addWidget(optFile);
  auto* fileRow = new QHBoxLayout;
  QLineEdit* filePath = lineEdit("filePath");
  auto* browse = new QPushButton(QStringLiteral("Browse..."));
  browse->setObjectName(QStringLiteral("cmdBrowse"));
  fileRow->addWidget(filePath);
  fileRow->addWidget(browse);
  layout->addLayout(fileRow);

  auto* optServer = new QRadioButton(QStringLiteral("Database server"));
  optServer->setObjectName(QStringLiteral("optServer"));
  kinds->addButton(optServer);
  layout->addWidget(optServer);
  auto* form = new QFormLayout;
  auto* connections = new QComboBox;
  connections->setObjectName(QStringLiteral("connections"));
  // Each file is read in its own try block, so one unreadable file does not keep the others off
  // the list.
  for (const QString& file : spec::connectionFiles()) {
    try {
      const QString cs = ado::DataLink::read(file).connectionString;
      // Only connections of kind 512 are listed, the same number the server branch of the OK
      // callback puts in request.version. The item's data holds the path of its connection file.
      if (spec::kindOf(cs) == 512) connections->addItem(spec::displayNameOf(cs), file);
    } catch (const com::ComError&) {
      // A connection file that cannot be read is not offered.
    }
  }
  // The empty data marks this entry as the one without a file; update and the OK callback both
  // test for it.
  connections->addItem(QStringLiteral("New connection"), QString());
  QLineEdit* server = lineEdit("server");
  QLineEdit* database = lineEdit("database");
  auto* osAuth = new QCheckBox(QStringLiteral("Sign in with my operating-system account"));
  osAuth->setObjectName(QStringLiteral("osAuthentication"));
  osAuth->setChecked(true);
  QLineEdit* userId = lineEdit("userId");
  QLineEdit* password = lineEdit("password");
  password->setEchoMode(QLineEdit::Password);
  form->addRow(QStringLiteral("Connection:"), connections);
  form->addRow(QStringLiteral("Server:"), server);
  form->addRow(QStringLiteral("Database:"), database);
  form->addRow(QString(), osAuth);
  form->addRow(QStringLiteral("User ID:"), userId);
  form->addRow(QStringLiteral("Password:"), password);
  layout->addLayout(form);

  auto* createNew = new QCheckBox(QStringLiteral("Create a new encyclopedia"));
  createNew->setObjectName(QStringLiteral("createNew"));
  layout->addWidget(createNew);
  QLabel* message = messageLabel();
  layout->addWidget(message);

  // Recomputes every enabled state from the current choices, so it can run after any change and in
  // any order. Server and database can be edited only for a new connection, because an existing
  // file already names them. User ID and password need the operating-system sign-in to be off.
  auto update = [&] {
    const bool isFile = optFile->isChecked();
    filePath->setEnabled(isFile);
    browse->setEnabled(isFile);
    const bool isNew = connections->currentData().toString().isEmpty();
    connections->setEnabled(!isFile);
    server->setEnabled(!isFile && isNew);
    database->setEnabled(!isFile && isNew);
    osAuth->setEnabled(!isFile);
    userId->setEnabled(!isFile && !osAuth->isChecked());
    password->setEnabled(!isFile && !osAuth->isChecked());
  };
  QObject::connect(optFile, &QRadioButton::toggled, &dialog, update);
  QObject::connect(osAuth, &QCheckBox::toggled, &dialog, update);
  QObject::connect(connections, &QComboBox::currentIndexChanged, &dialog, update);

  QString startFolder;
  const spec::Parts parts = spec::parse(initialSpec);
  // The server side is preselected only for a connection file that leads to a server; a connection
  // file for a file encyclopedia goes to the branch below.
  if (named && isDataLinkFile(parts.source) && spec::kindOf(parts.connectionString) == 512) {
    optServer->setChecked(true);
    int index = connections->findData(parts.source);
    // A connection file from outside the listed ones is added at the front, so the caller's choice
    // is still offered and "New connection" stays last.
    if (index < 0) {
      connections->insertItem(0, spec::displayNameOf(parts.connectionString), parts.source);
      index = 0;
    }
    connections->setCurrentIndex(index);
    ado::ConnectString cs;
    // A user name under any of the four spellings means the connection does not use the
    // operating-system account. The password is not filled in, so the user has to type it.
    if (ado::ConnectString::tryParse(parts.connectionString, &cs) &&
        cs.value({u"User ID", u"UID", u"User", u"User Name"}).size() > 0) {
      osAuth->setChecked(false);
      userId->setText(cs.value({u"User ID", u"UID", u"User", u"User Name"}));
    }
  } else {
    optFile->setChecked(true);
    if (named) {
      ado::ConnectString cs;
      // Shows the file named by the connection string's Data Source, or the source itself when
      // that string cannot be parsed.
      filePath->setText(ado::ConnectString::tryParse(parts.connectionString, &cs) ? cs.value(u"Data Source")
                                                                                 : parts.source);
    } else if (QFileInfo(request.initialLocation).isDir()) {
      // A folder names no encyclopedia, so the path field stays empty and the folder only tells
      // Browse where to start.
      startFolder = request.initialLocation;
    } else if (const QString given = request.initialLocation.trimmed(); given.contains(u'=')) {
      // A connection string is no file: said without its password.
      message->setText(QStringLiteral("\"%1\" is not an encyclopedia.").arg(ado::ConnectString::withoutPassword(given)));
    } else if (!given.isEmpty()) {
      // A file given that is no encyclopedia: the window shows it and says why, as its OK
      // button does.
      filePath->setText(given);
      // For an existing file the reason is the one spec::resolve gave.
      message->setText(QFileInfo::exists(given) ? notNamed : QStringLiteral("%1 does not exist.").arg(given));
    }
  }
  // Needed even though the signals are connected: checking optServer while optFile was never
  // checked does not toggle optFile, so no signal need have set the initial states.
  update();

  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    QFileDialog files(&dialog, QStringLiteral("Encyclopedia File"));
    qx::ui::setUpFileDialog(&files);
    files.setObjectName(QStringLiteral("frmEncyclopediaFile"));
    files.setNameFilter(QStringLiteral("Encyclopedias (*.qxe);;All files (*)"));
    // AnyFile allows a name that does not exist yet, which a new encyclopedia needs; opening takes
    // existing files only.
    files.setFileMode(createNew->isChecked() ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QString current = filePath->text().trimmed();
    // Starts in the folder of the path already typed, and uses the caller's folder only while the
    // field is empty.
    files.setDirectory(!current.isEmpty() ? QFileInfo(current).absolutePath() : startFolder);
    if (qx::ui::showModal(&files, &dialog) == QDialog::Accepted && !files.selectedFiles().isEmpty())
      filePath->setText(files.selectedFiles().first());
  });

  // The callback sets this while the dialog is still open; it is returned only if the dialog is
  // then accepted.
  qint32 result = kOpenEncyCancel;
  layout->addWidget(okCancel(&dialog, [&] {
    const bool create = createNew->isChecked();
    QString why;
    if (optFile->isChecked()) {
      const QString file = filePath->text().trimmed();
      if (file.isEmpty()) {
        message->setText(QStringLiteral("Name the encyclopedia file."));
        return false;
      }
      const QFileInfo info(file);
      // One comparison covers both refusals: creating (true) over an existing file (true), and
      // opening (false) a missing file (false). The message then depends on create alone.
      if (create == info.exists()) {
        message->setText(create ? QStringLiteral("%1 exists already.").arg(file)
                                : QStringLiteral("%1 does not exist.").arg(file));
        return false;
      }
      request.version = 2;
      if (!create) {
        request.location = spec::forFile(file);
        result = kOpenEncyExisting;
        return true;
      }
      // Every new encyclopedia gets its connection file: a failed creation takes it back.
      const QString cs = spec::fileConnectionString(file);
      const QString link = spec::addConnectionFile(cs, &why);
      // Without a connection file the creation goes on with the plain file location; the server
      // branch below has no such fallback and refuses.
      request.location = link.isEmpty() ? spec::forFile(file) : spec::forDataLink(link, cs);
      result = kOpenEncyCreate;
      return true;
    }
    QString link = connections->currentData().toString();
    ado::ConnectString cs;
    if (!link.isEmpty()) {
      try {
        // The file is read again on OK, since it may have changed or gone since the list was
        // filled; a failure is shown and the window stays open.
        cs = ado::ConnectString::parse(ado::DataLink::read(link).connectionString);
      } catch (const com::ComError& e) {
        message->setText(e.description());
        return false;
      }
    } else {
      if (server->text().trimmed().isEmpty() || database->text().trimmed().isEmpty()) {
        message->setText(QStringLiteral("Name the server and the database."));
        return false;
      }
      cs.set(QStringLiteral("Provider"), QStringLiteral("PostgreSQL"));
      cs.set(QStringLiteral("Data Source"), server->text().trimmed());
      cs.set(QStringLiteral("Initial Catalog"), database->text().trimmed());
    }
    // Clears every spelling of the sign-in keys, because a string read from a file may use any of
    // them. Otherwise an old user or password could stand beside the sign-in chosen in the window.
    for (const auto* key : {u"Integrated Security", u"Trusted_Connection", u"User ID", u"UID", u"User", u"User Name",
                            u"Password", u"PWD"})
      cs.remove(key);
    if (osAuth->isChecked()) {
      cs.set(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"));
    } else {
      if (userId->text().trimmed().isEmpty() || password->text().isEmpty()) {
        message->setText(QStringLiteral("Enter the user ID and the password for the server."));
        return false;
      }
      cs.set(QStringLiteral("User ID"), userId->text().trimmed());
    }
    // The connection file never holds the password; the location carries it for this
    // open only.
    if (link.isEmpty() || create) link = spec::addConnectionFile(cs.toString(), &why);
    // Empty here means that addConnectionFile failed and left its reason in why. Opening through
    // an existing link skips that call, so a sign-in changed in the window reaches the location
    // but not the file.
    if (link.isEmpty()) {
      message->setText(why);
      return false;
    }
    // Has to stay after addConnectionFile, which was given the string while it still had no
    // password.
    if (!osAuth->isChecked()) cs.set(QStringLiteral("Password"), password->text());
    request.location = spec::forDataLink(link, cs.toString(), spec::displayNameOf(cs.toString()));
    request.version = 512;
    result = create ? kOpenEncyCreate : kOpenEncyExisting;
    return true;
  }));
  dialog.resize(520, 0);
  // Any ending other than acceptance overrides whatever the callback stored in result.
  if (qx::ui::showModal(&dialog, dialogOwner()) != QDialog::Accepted) result = kOpenEncyCancel;
  // What the user chose here is kept as the encyclopedia to reopen at the next start.
  else request.updateSettings = 1;
  password->clear();
  return result;
}

// On entry workspaceId holds the workspace to offer, and on success the chosen one; a cancel
// leaves it unchanged.
bool WindowedConnectionDialogs::chooseWorkspace(const QString& auditId, const QList<Workspace>& workspaces,
                                                qint32* workspaceId) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmChooseWorkspace"));
  dialog.setWindowTitle(auditId.isEmpty() ? QStringLiteral("Choose a Workspace")
                                          : QStringLiteral("Choose a Workspace for %1").arg(auditId));
  auto* layout = new QVBoxLayout(&dialog);
  auto* tree = new QTreeWidget;
  const QHash<qint32, QTreeWidgetItem*> items = fillWorkspaceTree(tree, workspaces);
  // The lookup gives null for an ID that is not in the tree, and then nothing is preselected here.
  if (QTreeWidgetItem* offered = items.value(*workspaceId)) tree->setCurrentItem(offered);
  layout->addWidget(tree);
  layout->addWidget(okCancel(&dialog, [&] { return tree->currentItem() != nullptr; }));
  // A double click accepts the dialog directly, without passing through the OK callback.
  QObject::connect(tree, &QTreeWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  // The current item is checked again because of that second way out, before its ID is read from
  // column 0.
  if (qx::ui::showModal(&dialog, dialogOwner()) != QDialog::Accepted || !tree->currentItem()) return false;
  *workspaceId = tree->currentItem()->data(0, Qt::UserRole).toInt();
  return true;
}

// The request supplies the initial choices and receives the final ones, but only on acceptance.
bool WindowedConnectionDialogs::chooseMerge(const QList<Workspace>& workspaces, MergeDialogRequest& request) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmWorkspaceMerge"));
  // The caller's caption is a question or a sentence: it stands in the dialog, where it can be
  // read whole, not in the title bar.
  dialog.setWindowTitle(QStringLiteral("Merge Workspaces"));
  auto* form = new QFormLayout(&dialog);
  if (!request.caption.isEmpty()) {
    auto* question = new QLabel(request.caption);
    question->setObjectName(QStringLiteral("question"));
    question->setWordWrap(true);
    form->addRow(question);
  }
  // Each entry shows the workspace's path, or its name if it has no path, and carries the ID as
  // data. If the offered ID is not among the workspaces, the box stays on its first entry, which
  // Qt selects by itself.
  const auto workspaceBox = [&](const char* name, qint32 offered) {
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    for (const Workspace& w : workspaces) {
      box->addItem(w.path.isEmpty() ? w.name : w.path, w.id);
      // The entry just added is the last one: after the third workspace count() is 3 and its index
      // 2.
      if (w.id == offered) box->setCurrentIndex(box->count() - 1);
    }
    return box;
  };
  QComboBox* a = workspaceBox("workspaceA", request.workspaceA);
  QComboBox* b = workspaceBox("workspaceB", request.workspaceB);
  auto* name = new QLineEdit(request.mergeName);
  name->setObjectName(QStringLiteral("mergeName"));
  auto* clones = new QCheckBox(QStringLiteral("Work on clones that take the places of both workspaces"));
  clones->setObjectName(QStringLiteral("cloneMode"));
  clones->setChecked(request.cloneMode);
  auto* switchTo = new QCheckBox(QStringLiteral("Open the target workspace after the merge"));
  switchTo->setObjectName(QStringLiteral("switchToB"));
  switchTo->setChecked(request.switchToB);
  form->addRow(QStringLiteral("Merge the changes of:"), a);
  form->addRow(QStringLiteral("Into:"), b);
  if (request.offerOptions) {
    form->addRow(QStringLiteral("Merge name:"), name);
    form->addRow(clones);
    form->addRow(switchTo);
  } else {
    // Kept by the dialog, out of sight.
    for (QWidget* w : std::initializer_list<QWidget*>{name, clones, switchTo}) {
      // These widgets join no layout, so nothing else would give them a parent to delete them.
      // They are still read after OK, so the name (trimmed) and both settings return to the caller
      // as they came in.
      w->setParent(&dialog);
      w->hide();
    }
  }
  form->addRow(okCancel(&dialog, [&] {
    // Requires a source, a target that differs from it and, where the options are shown, a merge
    // name. With a single workspace both boxes hold the same ID, so OK cannot succeed.
    return a->currentIndex() >= 0 && b->currentData() != a->currentData() &&
           (!request.offerOptions || !name->text().trimmed().isEmpty());
  }));
  if (qx::ui::showModal(&dialog, dialogOwner()) != QDialog::Accepted) return false;
  request.workspaceA = a->currentData().toInt();
  request.workspaceB = b->currentData().toInt();
  request.mergeName = name->text().trimmed();
  request.cloneMode = clones->isChecked();
  request.switchToB = switchTo->isChecked();
  return true;
}

// Shows one top-level row per conflict with a box for the side to keep, and below it the differing
// values of both sides. The choices are stored in keepA only when the user accepts.
bool WindowedConnectionDialogs::resolveConflicts(const QString& nameA, const QString& nameB,
                                                 QList<MergeConflict>& conflicts) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmMergeConflicts"));
  dialog.setWindowTitle(QStringLiteral("Merge Conflicts"));
  auto* layout = new QVBoxLayout(&dialog);
  // Both names go in through one arg call, so a workspace name that itself contains "%2" is not
  // filled in a second time.
  auto* intro = new QLabel(QStringLiteral("These items were changed in both \"%1\" and \"%2\". For each, choose the side "
                                          "that \"%2\" keeps after the merge.")
                               .arg(nameA, nameB));
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* tree = new QTreeWidget;
  tree->setObjectName(QStringLiteral("conflicts"));
  tree->setColumnCount(4);
  tree->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value"), QStringLiteral("In \"%1\"").arg(nameA),
                         QStringLiteral("In \"%1\"").arg(nameB)});
  QList<QComboBox*> choices;
  for (const MergeConflict& c : std::as_const(conflicts)) {
    auto* item = new QTreeWidgetItem(tree, {QStringLiteral("%1 \"%2\"").arg(c.typeName, c.name)});
    item->setData(0, Qt::UserRole, c.ddId);
    auto* keep = new QComboBox;
    keep->setObjectName(QStringLiteral("keep"));
    // The item data is the future value of keepA: false for B at index 0, true for A at index 1.
    // The initial index below relies on this order.
    keep->addItem(QStringLiteral("Keep \"%1\"'s").arg(nameB), false);
    keep->addItem(QStringLiteral("Take \"%1\"'s").arg(nameA), true);
    keep->setCurrentIndex(c.keepA ? 1 : 0);
    tree->setItemWidget(item, 1, keep);
    // One box per conflict, appended in list order, so choices[i] belongs to conflicts[i] when the
    // answers are read back.
    choices << keep;
    const auto present = [](bool deleted) { return deleted ? QStringLiteral("(deleted)") : QStringLiteral("(present)"); };
    // A deletion on either side gets its own row showing the state on both sides, since the
    // property values alone would not tell it.
    if (c.deletedInA || c.deletedInB)
      new QTreeWidgetItem(item, {QString(), QStringLiteral("The item"), present(c.deletedInA), present(c.deletedInB)});
    for (const MergeConflict::Value& v : c.values) new QTreeWidgetItem(item, {QString(), v.property, v.inA, v.inB});
    item->setExpanded(true);
  }
  // Done after all rows are in, because the widths are taken from the contents.
  for (int col = 0; col < 4; ++col) tree->resizeColumnToContents(col);
  layout->addWidget(tree);
  // There is nothing to check: every box starts on one of its two entries, so each conflict has an
  // answer.
  layout->addWidget(okCancel(&dialog, [] { return true; }));
  dialog.resize(720, 420);
  if (qx::ui::showModal(&dialog, dialogOwner()) != QDialog::Accepted) return false;
  // Pairs boxes and conflicts by position, which holds because the list is not changed while the
  // dialog is open.
  for (qsizetype i = 0; i < conflicts.size(); ++i) conflicts[i].keepA = choices[i]->currentData().toBool();
  return true;
}

}  // namespace qx::engine
