/*
 * Builds the two modal dialogs for exporting or publishing items and for importing files or a
 * stored asset, and carries the user's answers back in the caller's request. Each method fills its
 * widgets from the request, hands okCancel a handler that checks the input, and returns true only
 * when the dialog was accepted. The handler puts the reason for a refusal in the message line and
 * returns false, and otherwise writes the answers into the request. The handlers capture the
 * method's locals by reference, which works because showModal runs while those locals are still
 * alive. The path fields of both dialogs share the browse helper and the path splitting.
 */
#include "platform/engine/components/WindowedKestorDialogs.h"

#include "platform/engine/components/DialogParts.h"
#include "platform/engine/components/KestorAssetStore.h"

#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qx::engine {
namespace {

// Any class outside 1 to 3 reads as "Item", so a row in the publish list gets a kind text whatever
// its class.
QString itemKind(qint32 itemClass) {
  switch (itemClass) {
    case 1: return QStringLiteral("Diagram");
    case 2: return QStringLiteral("Symbol");
    case 3: return QStringLiteral("Definition");
    default: return QStringLiteral("Item");
  }
}

// Splits the text of a path field at ";" and trims each part. Parts that are empty or only blanks
// are dropped, so "a.xml; ;b.xml" gives the two paths a.xml and b.xml, and a blank field gives an
// empty list, which callers treat as nothing entered.
QStringList splitPaths(const QString& text) {
  QStringList paths;
  for (const QString& part : text.split(u';', Qt::SkipEmptyParts))
    if (!part.trimmed().isEmpty()) paths << part.trimmed();
  return paths;
}

// The line edit with a "..." button beside it that picks its path in a file dialog: files to
// write, existing files (several joined by ";") or a folder, as mode says.
QWidget* withBrowse(QLineEdit* edit, QFileDialog::FileMode mode, const QString& filter, const char* dialogName) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit);
  auto* browse = new QPushButton(QStringLiteral("..."));
  // The button's name is derived from the edit's, for example "browse_targetPath", so the edit
  // must have its object name before it is passed in.
  browse->setObjectName(QStringLiteral("browse_") + edit->objectName());
  browse->setMaximumWidth(32);
  layout->addWidget(browse);
  // The edit is the context object, so the connection ends with it. The lambda keeps dialogName as
  // a bare pointer and reads it on each click, so callers must pass a string that lives long
  // enough, such as a literal.
  QObject::connect(browse, &QPushButton::clicked, edit, [edit, mode, filter, dialogName] {
    QFileDialog files(edit->window());
    qx::ui::setUpFileDialog(&files);
    files.setObjectName(QLatin1String(dialogName));
    files.setFileMode(mode);
    // AnyFile stands for a file to write, which may not exist yet, so the dialog asks as a save
    // dialog. The other modes keep the open form and need something that exists.
    if (mode == QFileDialog::AnyFile) files.setAcceptMode(QFileDialog::AcceptSave);
    if (mode == QFileDialog::Directory) files.setOption(QFileDialog::ShowDirsOnly);
    else files.setNameFilter(filter);
    // Only the first path decides where the dialog starts, and value(0) gives an empty string when
    // there is none. With "/data/in/a.xml;/tmp/b.xml" it opens in /data/in; a path that is itself
    // a folder is opened directly.
    const QString current = splitPaths(edit->text()).value(0);
    if (!current.isEmpty()) files.setDirectory(QFileInfo(current).isDir() ? current : QFileInfo(current).absolutePath());
    if (qx::ui::showModal(&files, edit->window()) == QDialog::Accepted && !files.selectedFiles().isEmpty())
      edit->setText(files.selectedFiles().join(u';'));
  });
  return row;
}

}  // namespace

// Row numbers in the list are positions in request.items, because one row is added per item in the
// same order. The handler returns those positions in request.chosen, so the rows must not be
// sorted or filtered without also storing the position.
bool WindowedKestorDialogs::publish(PublishDialogRequest& request) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmPublish"));
  dialog.setWindowTitle(request.bpmn ? QStringLiteral("Export to BPMN") : QStringLiteral("Export and Publish"));
  auto* layout = new QVBoxLayout(&dialog);

  layout->addWidget(new QLabel(QStringLiteral("Items to export:")));
  auto* items = new QListWidget;
  items->setObjectName(QStringLiteral("items"));
  for (const PublishItem& item : request.items) {
    auto* row = new QListWidgetItem(QStringLiteral("%1  (%2 %3)").arg(item.name, itemKind(item.itemClass)).arg(item.id), items);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Checked);
  }
  layout->addWidget(items);

  auto* single = new QRadioButton(QStringLiteral("One file for all items"));
  single->setObjectName(QStringLiteral("optSingleFile"));
  auto* perItem = new QRadioButton(QStringLiteral("One file per item"));
  perItem->setObjectName(QStringLiteral("optFilePerItem"));
  (request.bpmn || request.singleFile ? single : perItem)->setChecked(true);
  // A BPMN export goes into one archive, so this choice is locked and the single-file button is
  // the one checked above.
  perItem->setEnabled(!request.bpmn);
  layout->addWidget(single);
  layout->addWidget(perItem);

  auto* form = new QFormLayout;
  QLineEdit* target = lineEdit("targetPath", request.targetPath);
  form->addRow(request.bpmn ? QStringLiteral("Archive file:") : QStringLiteral("Target file:"),
               withBrowse(target, QFileDialog::AnyFile,
                          request.bpmn ? QStringLiteral("BPMN archives (*.zip);;All files (*)")
                                       : QStringLiteral("XML files (*.xml);;All files (*)"),
                          "frmExportFile"));
  layout->addLayout(form);
  auto* itemOption = new QCheckBox(QStringLiteral("Write the item option into the export"));
  itemOption->setObjectName(QStringLiteral("itemOption"));
  itemOption->setChecked(request.itemOption);
  layout->addWidget(itemOption);

  auto* toKestor = new QCheckBox(QStringLiteral("Publish as an asset of the asset store"));
  toKestor->setObjectName(QStringLiteral("toKestor"));
  // A request that already carries an asset also starts with publishing switched on, even if
  // toKestor is not set.
  toKestor->setChecked(request.toKestor || request.hasAsset);
  layout->addWidget(toKestor);
  auto* assetBox = new QGroupBox(QStringLiteral("Asset"));
  auto* assetForm = new QFormLayout(assetBox);
  QLineEdit* name = lineEdit("assetName", request.asset.name);
  QLineEdit* type = lineEdit("assetType", request.asset.type);
  QLineEdit* community = lineEdit("assetCommunity", request.asset.community);
  QLineEdit* shortDesc = lineEdit("assetShortDesc", request.asset.shortDesc);
  assetForm->addRow(QStringLiteral("Name:"), name);
  assetForm->addRow(QStringLiteral("Type:"), type);
  assetForm->addRow(QStringLiteral("Community:"), community);
  assetForm->addRow(QStringLiteral("Description:"), shortDesc);
  layout->addWidget(assetBox);
  const auto update = [&] { assetBox->setEnabled(toKestor->isChecked()); };
  QObject::connect(toKestor, &QCheckBox::toggled, &dialog, update);
  // The check box got its state before the signal was connected, so no toggled signal reports it.
  // Without this call the asset fields would start enabled even when publishing is off.
  update();

  QLabel* message = messageLabel();
  layout->addWidget(message);
  // The checks run in order and the first failure gives the message. The target path changes
  // meaning with the check box: without publishing it is the file to write and must be filled in,
  // with publishing it is a working folder. So "/tmp/out.xml" is refused when publishing unless it
  // is a folder, while an empty target is accepted. The request is not touched until all checks
  // have passed.
  layout->addWidget(okCancel(&dialog, [&] {
    QList<qsizetype> chosen;
    for (int i = 0; i < items->count(); ++i)
      if (items->item(i)->checkState() == Qt::Checked) chosen << i;
    const bool publishing = toKestor->isChecked();
    QString why;
    if (chosen.isEmpty())
      why = QStringLiteral("Choose at least one item.");
    else if (!publishing && target->text().trimmed().isEmpty())
      why = QStringLiteral("Enter the file to write.");
    else if (publishing && name->text().trimmed().isEmpty())
      why = QStringLiteral("Enter the asset's name.");
    else if (publishing && !target->text().trimmed().isEmpty() && !QFileInfo(target->text().trimmed()).isDir())
      why = QStringLiteral("When publishing, the target is the folder to work in.");
    message->setText(why);
    if (!why.isEmpty()) return false;
    request.chosen = chosen;
    request.singleFile = request.bpmn || single->isChecked();
    request.itemOption = itemOption->isChecked();
    request.toKestor = publishing;
    request.targetPath = target->text().trimmed();
    if (publishing) {
      // The checks let an empty target through only when publishing; the system's temporary folder
      // then becomes the folder to work in.
      if (request.targetPath.isEmpty()) request.targetPath = QDir::tempPath();
      request.hasAsset = true;
      // Only the four fields shown in the dialog are overwritten. The others, such as the GUID,
      // keep what the caller passed in.
      request.asset.name = name->text().trimmed();
      request.asset.type = type->text().trimmed();
      request.asset.community = community->text().trimmed();
      request.asset.shortDesc = shortDesc->text().trimmed();
    }
    return true;
  }));
  return qx::ui::showModal(&dialog, dialogOwner()) == QDialog::Accepted;
}

// request.files has two meanings: with fromKestor its first entry is the folder to retrieve the
// asset into, otherwise it holds the files to import. The widgets are filled by that rule and the
// handler writes the answer back by the same rule, so both ends must change together.
bool WindowedKestorDialogs::import(ImportDialogRequest& request) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmImport"));
  dialog.setWindowTitle(request.bpmn ? QStringLiteral("Import from BPMN") : QStringLiteral("Import and Retrieve"));
  auto* layout = new QVBoxLayout(&dialog);

  auto* optFiles = new QRadioButton(request.bpmn ? QStringLiteral("A BPMN archive") : QStringLiteral("XML files"));
  optFiles->setObjectName(QStringLiteral("optFiles"));
  layout->addWidget(optFiles);
  QLineEdit* files = lineEdit("files", request.fromKestor ? QString() : request.files.join(u';'));
  files->setPlaceholderText(request.bpmn ? QStringLiteral("The archive's path")
                                         : QStringLiteral("Paths, separated by \";\""));
  layout->addWidget(withBrowse(files, request.bpmn ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles,
                               request.bpmn ? QStringLiteral("BPMN archives (*.zip);;All files (*)")
                                            : QStringLiteral("XML files (*.xml);;All files (*)"),
                               "frmImportFiles"));

  auto* optAsset = new QRadioButton(QStringLiteral("An asset of the asset store"));
  optAsset->setObjectName(QStringLiteral("optAsset"));
  layout->addWidget(optAsset);
  auto* assets = new QListWidget;
  assets->setObjectName(QStringLiteral("assets"));
  // The offered GUID may come with braces and in either letter case. The braces are removed here
  // and the comparison below ignores case, so "{AB12}" finds the entry "ab12" and preselects its
  // row.
  QString offered = request.asset.guid;
  offered.remove(u'{').remove(u'}');
  // Filled by the list call in the loop header, so the loop over the refused assets has to come
  // after that one.
  QList<KestorAssetStore::Refused> refused;
  for (const KestorAssetEntry& entry : KestorAssetStore::configured().list(&refused)) {
    auto* row = new QListWidgetItem(QStringLiteral("%1  (version %2, %3)").arg(entry.name, entry.version, entry.type), assets);
    row->setData(Qt::UserRole, entry.guid);
    if (request.hasAsset && entry.guid.compare(offered, Qt::CaseInsensitive) == 0)
      assets->setCurrentItem(row);
  }
  // Assets the store refuses are listed after them with the reason, and cannot be chosen.
  for (const KestorAssetStore::Refused& r : refused) {
    auto* row = new QListWidgetItem(QStringLiteral("%1  (refused: %2)").arg(r.guid, r.reason), assets);
    row->setFlags(Qt::NoItemFlags);
    row->setToolTip(r.reason);
  }
  layout->addWidget(assets);
  auto* form = new QFormLayout;
  QLineEdit* retrieveFolder = lineEdit("retrieveFolder", request.fromKestor && !request.files.isEmpty()
                                                             ? request.files.first()
                                                             : QDir::tempPath());
  form->addRow(QStringLiteral("Retrieve into:"), withBrowse(retrieveFolder, QFileDialog::Directory, {}, "frmRetrieveFolder"));
  auto* collision = new QComboBox;
  collision->setObjectName(QStringLiteral("collision"));
  collision->addItem(QStringLiteral("Overwrite existing items"), 1);
  collision->addItem(QStringLiteral("Keep existing items"), 0);
  // The index runs opposite to the item data: index 0 holds 1 for overwrite, index 1 holds 0 for
  // keep. Any request value other than 1 therefore starts as keep, the choice that leaves existing
  // items alone.
  collision->setCurrentIndex(request.collision == 1 ? 0 : 1);
  form->addRow(QStringLiteral("Existing items:"), collision);
  QLineEdit* workFolder = lineEdit("workFolder", request.workFolder);
  if (request.bpmn) {
    form->addRow(QStringLiteral("Work folder:"), withBrowse(workFolder, QFileDialog::Directory, {}, "frmWorkFolder"));
  } else {
    // Only a BPMN import asks for a work folder; the field still belongs to the dialog.
    workFolder->setParent(&dialog);
    // A child widget that sits in no layout would otherwise appear in the dialog's top left corner
    // when the dialog is shown.
    workFolder->hide();
  }
  layout->addLayout(form);
  (request.fromKestor || request.hasAsset ? optAsset : optFiles)->setChecked(true);

  QLabel* message = messageLabel();
  layout->addWidget(message);
  // The source chosen decides which fields count. Files need at least one path, and a BPMN import
  // exactly one, so "a.zip;b.zip" is refused there. An asset needs a selected row and an existing
  // folder to retrieve into. The work folder is checked only for a BPMN archive, since a BPMN
  // asset uses the retrieve folder instead.
  layout->addWidget(okCancel(&dialog, [&] {
    const bool fromStore = optAsset->isChecked();
    const QStringList paths = splitPaths(files->text());
    QString why;
    if (!fromStore && paths.isEmpty())
      why = request.bpmn ? QStringLiteral("Enter the archive to import.") : QStringLiteral("Enter the files to import.");
    else if (!fromStore && request.bpmn && paths.size() != 1)
      why = QStringLiteral("Enter one archive.");
    else if (fromStore && !assets->currentItem())
      why = QStringLiteral("Choose an asset.");
    else if (fromStore && !QFileInfo(retrieveFolder->text().trimmed()).isDir())
      why = QStringLiteral("Enter an existing folder to retrieve the asset into.");
    else if (request.bpmn && !fromStore && !QFileInfo(workFolder->text().trimmed()).isDir())
      why = QStringLiteral("Enter an existing work folder.");
    message->setText(why);
    if (!why.isEmpty()) return false;
    request.fromKestor = fromStore;
    request.collision = collision->currentData().toInt();
    if (fromStore) {
      request.files = QStringList{retrieveFolder->text().trimmed()};
      const QString guid = assets->currentItem()->data(Qt::UserRole).toString();
      // The row keeps only the GUID, so the asset's details are read from the store again on OK.
      // If that read fails, for instance because the asset has gone since the list was filled, the
      // store's error is shown and the handler returns false.
      KestorAssetStore store = KestorAssetStore::configured();
      KestorAssetEntry entry;
      QString error;
      if (!store.read(guid, &entry, &error)) {
        message->setText(error);
        return false;
      }
      request.hasAsset = true;
      // The values are matched by position, so their order must follow the asset type's own.
      request.asset = {store.url(), entry.name, entry.version, entry.type, entry.community, entry.shortDesc,
                       store.restUrl(guid), store.webUrl(guid), guid};
    } else {
      request.files = paths;
    }
    // Must come after request.files is set, because for an asset its first entry is now the
    // retrieve folder.
    if (request.bpmn) request.workFolder = fromStore ? request.files.first() : workFolder->text().trimmed();
    return true;
  }));
  return qx::ui::showModal(&dialog, dialogOwner()) == QDialog::Accepted;
}

}  // namespace qx::engine
