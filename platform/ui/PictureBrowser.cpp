/*
 * Fills an icon list with thumbnails of a folder's picture files and lets them be dragged out as
 * file URLs. The constructor builds the widgets and then calls showFolder, which decodes a small
 * image per file and stores the file's absolute path in the item; the list's mimeData turns those
 * paths into URLs when a drag starts. The folder button leads through chooseFolder back into
 * showFolder, so the list, the remembered folder and the note above the list change together.
 */
#include "platform/ui/PictureBrowser.h"

#include "platform/ui/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace qx::ui {
namespace {

constexpr int kThumbnail = 96;

// The list's drag carries the picture's file, which diagrams and other programs take.
class PictureList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QListWidgetItem* item : items) urls << QUrl::fromLocalFile(item->data(Qt::UserRole).toString());
    data->setUrls(urls);
    return data;
  }
};

// The picture at thumbnail size, decoded at that size; a null image when it cannot be read.
QImage thumbnail(const QString& file) {
  // Checked before the file is opened for decoding: a file of exactly the limit passes, one byte
  // more gives a null image.
  if (QFileInfo(file).size() > kMostPictureFileBytes) return {};
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return {};
  // A 4000 x 3000 picture becomes 96 x 72. One of 5000 x 20 would scale to 96 x 0, and expandedTo
  // raises that to 96 x 1, so the size asked for is never empty.
  reader.setScaledSize(size.scaled(kThumbnail, kThumbnail, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  return reader.read();
}

}  // namespace

PictureBrowser::PictureBrowser(QWidget* parent) : StandInUserControl(QLatin1String(kPictureBrowserProgId), parent) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  m_note = new QLabel(this);
  m_note->setObjectName(QStringLiteral("lblPictureFolder"));
  m_note->setWordWrap(true);
  auto* choose = new QPushButton(tr("Folder..."), this);
  choose->setObjectName(QStringLiteral("cmdPictureFolder"));
  top->addWidget(m_note, 1);
  top->addWidget(choose);
  layout->addLayout(top);
  m_list = new PictureList(this);
  m_list->setObjectName(QStringLiteral("lstPictures"));
  m_list->setViewMode(QListView::IconMode);
  m_list->setIconSize(QSize(kThumbnail, kThumbnail));
  m_list->setResizeMode(QListView::Adjust);
  m_list->setMovement(QListView::Static);
  m_list->setDragEnabled(true);
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  layout->addWidget(m_list, 1);
  connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(); });
  const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
  // showFolder writes to m_note and m_list, so it comes after both exist.
  showFolder(pictures.isEmpty() ? QDir::homePath() : pictures.first());
}

void PictureBrowser::showFolder(const QString& folder) {
  m_folder = folder;
  m_list->clear();
  const QFileInfoList files =
      QDir(folder).entryInfoList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                  QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.svg")},
                                 QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  QStringList unreadable;
  for (const QFileInfo& file : files) {
    // Counts listed pictures, not files: unreadable ones do not use up the limit, so more than
    // kMostPictures files may be tried.
    if (m_list->count() == kMostPictures) break;
    if (!file.isFile()) continue;  // a link to something else than a file
    const QImage image = thumbnail(file.filePath());
    if (image.isNull()) {
      unreadable << file.fileName();
      continue;
    }
    // Passing the list as parent appends the item, which keeps the name order of the directory
    // listing.
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), file.fileName(), m_list);
    item->setData(Qt::UserRole, file.absoluteFilePath());
    // The size is read from the file again, because the decoded image has only the thumbnail's
    // size.
    item->setToolTip(QStringLiteral("%1 (%2 x %3)").arg(file.fileName()).arg(QImageReader(file.filePath()).size().width())
                         .arg(QImageReader(file.filePath()).size().height()));
  }
  QString note = m_list->count() ? tr("Pictures in %1").arg(QDir::toNativeSeparators(folder))
                                 : tr("No pictures in %1").arg(QDir::toNativeSeparators(folder));
  if (files.size() > kMostPictures && m_list->count() == kMostPictures)
    note += tr(" (the first %1 are shown)").arg(kMostPictures);
  if (!unreadable.isEmpty()) note += tr("; not readable: %1").arg(unreadable.join(QStringLiteral(", ")));
  m_note->setText(note);
}

void PictureBrowser::chooseFolder() {
  QFileDialog dialog(this, tr("Pictures Folder"), m_folder);
  dialog.setObjectName(QStringLiteral("dlgPictureFolder"));
  setUpFileDialog(&dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Cancelling leaves the folder and the list as they were.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) showFolder(dialog.selectedFiles().first());
}

}  // namespace qx::ui
