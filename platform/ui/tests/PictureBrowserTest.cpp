// The picture browser: the pictures of a folder as thumbnails, files that are no pictures or
// cannot be read named and left out, a drag that carries the picture's file, and the user
// control made by its ProgID.
#include "platform/ui/PictureBrowser.h"
#include "platform/ui/UserControls.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(PictureBrowser, ListsThePicturesOfTheFolderAndNamesWhatItCannotRead) {
  QTemporaryDir folder;
  QImage red(400, 200, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(folder.filePath("b-wide.png")));
  QImage blue(10, 10, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  ASSERT_TRUE(blue.save(folder.filePath("a-small.jpg")));
  writeFile(folder.filePath("broken.png"), "not a picture at all");
  writeFile(folder.filePath("notes.txt"), "a text");

  PictureBrowser browser(nullptr);
  browser.showFolder(folder.path());
  auto* list = browser.findChild<QListWidget*>(QStringLiteral("lstPictures"));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("a-small.jpg"));
  EXPECT_EQ(list->item(1)->text(), QStringLiteral("b-wide.png"));
  // The thumbnail keeps the picture's shape and colour.
  const QImage thumb = list->item(1)->icon().pixmap(96, 96).toImage();
  EXPECT_EQ(thumb.width(), 2 * thumb.height());
  EXPECT_EQ(QColor(thumb.pixel(thumb.width() / 2, thumb.height() / 2)), QColor(Qt::red));
  const QString note = browser.findChild<QLabel*>(QStringLiteral("lblPictureFolder"))->text();
  EXPECT_TRUE(note.contains(QStringLiteral("not readable: broken.png"))) << note.toStdString();
  EXPECT_FALSE(note.contains(QStringLiteral("notes.txt")));

  // A drag of a picture carries its file.
  std::unique_ptr<QMimeData> data(list->model()->mimeData({list->model()->index(1, 0)}));
  ASSERT_TRUE(data);
  ASSERT_EQ(data->urls().size(), 1);
  EXPECT_EQ(data->urls().first().toLocalFile(), folder.filePath("b-wide.png"));

  // A folder without pictures says so.
  QTemporaryDir empty;
  browser.showFolder(empty.path());
  EXPECT_EQ(list->count(), 0);
  EXPECT_TRUE(browser.findChild<QLabel*>(QStringLiteral("lblPictureFolder"))->text().startsWith(QStringLiteral("No pictures")));
}

TEST(PictureBrowser, IsTheControlOfItsProgId) {
  QWidget form;
  QWidget* control = addUserControl(&form, QLatin1String(kPictureBrowserProgId), QStringLiteral("Pictures"));
  ASSERT_NE(control, nullptr);
  EXPECT_NE(qobject_cast<PictureBrowser*>(control), nullptr);
  EXPECT_EQ(control->property("ProgID").toString(), QLatin1String(kPictureBrowserProgId));
}

}  // namespace
