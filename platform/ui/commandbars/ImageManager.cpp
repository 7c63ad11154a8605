/*
 * Keeps pictures in sets by id and hands them out as icons of a requested size. Values and files
 * are both turned into QImage and end in addImage, which files the image in m_sets and reports the
 * id through changed. icon reads the same sets on demand and stores no scaled result, so a caller
 * that keeps a QIcon has to ask again after a notification.
 */
#include "platform/ui/commandbars/ImageManager.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>

namespace qx::ui {

using qx::com::ComError;

namespace {

// The function-local static is built on first use, so a reader can be installed even while other
// statics are still being initialised. It stays empty until setPictureReader is called.
ImageManagerIcons::PictureReader& pictureReader() {
  static ImageManagerIcons::PictureReader reader;
  return reader;
}

}  // namespace

void ImageManagerIcons::setPictureReader(PictureReader reader) { pictureReader() = std::move(reader); }

QImage ImageManagerIcons::pictureImage(const QVariant& picture) {
  if (picture.metaType() == QMetaType::fromType<QImage>()) return picture.value<QImage>();
  if (picture.metaType() == QMetaType::fromType<QPixmap>()) return picture.value<QPixmap>().toImage();
  if (picture.metaType() == QMetaType::fromType<QIcon>()) {
    const QIcon icon = picture.value<QIcon>();
    const QList<QSize> sizes = icon.availableSizes();
    // An icon that lists no sizes is rendered at 16x16; otherwise the last listed size is used.
    return icon.pixmap(sizes.isEmpty() ? QSize(16, 16) : sizes.last()).toImage();
  }
  // The installed reader goes before the "Image" member. A null image from it is no error: the
  // search goes on, and AddBitmap raises 13 only when every way has failed.
  if (pictureReader()) {
    const QImage image = pictureReader()(picture);
    if (!image.isNull()) return image;
  }
  if (QObject* obj = qx::com::toObjectRef(picture).get(); obj && qx::com::hasMember(obj, "Image")) {
    const QVariant v = qx::com::get(obj, "Image");
    if (v.metaType() == QMetaType::fromType<QImage>()) return v.value<QImage>();
  }
  return QImage();
}

void ImageManagerIcons::addImage(qint32 id, const QImage& image, int state) {
  // Must come before m_sets[id], which creates an empty set for a new id that Count and HasIcon
  // would then report.
  if (image.isNull()) return;
  QList<Entry>& set = m_sets[id];
  const QImage converted = image.convertToFormat(QImage::Format_ARGB32);
  // An image is replaced only when state, width and height all match, so 16x16 and 16x12 of one
  // state are both kept.
  for (Entry& e : set)
    if (e.state == state && e.image.size() == converted.size()) {
      e.image = converted;
      changed(id);
      return;
    }
  set.append(Entry{state, converted});
  // Narrowest first; the stable sort keeps images of equal width in the order they were added.
  std::stable_sort(set.begin(), set.end(), [](const Entry& a, const Entry& b) { return a.image.width() < b.image.width(); });
  changed(id);
}

void ImageManagerIcons::AddBitmap(const QVariant& picture, qint32 id, qint32 state, bool /*alpha*/) {
  const QImage image = pictureImage(picture);
  if (image.isNull())
    throw ComError(qx::com::TypeMismatch, QStringLiteral("The value holds no picture"), QStringLiteral("ImageManagerIcons"));
  addImage(id, image, state);
}

void ImageManagerIcons::AddIcon(const QVariant& picture, qint32 id, qint32 state) { AddBitmap(picture, id, state, true); }

void ImageManagerIcons::LoadBitmap(const QString& path, qint32 id, qint32 state) {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!QFileInfo(p).isFile())
    throw ComError(53, QStringLiteral("File not found: %1").arg(path), QStringLiteral("ImageManagerIcons"));
  QImageReader reader(p);
  bool any = false;
  // An icon file may hold several sizes: take every image.
  do {
    // The first unreadable image ends the loop, but those already added stay, and 481 is raised
    // only if there were none. Listeners are called once per image, so a file with three sizes
    // notifies three times.
    const QImage image = reader.read();
    if (image.isNull()) break;
    addImage(id, image, state);
    any = true;
  } while (reader.jumpToNextImage());
  if (!any)
    throw ComError(481, QStringLiteral("Invalid picture: %1 (%2)").arg(path, reader.errorString()),
                   QStringLiteral("ImageManagerIcons"));
}

void ImageManagerIcons::LoadIcon(const QString& path, qint32 id, qint32 state) { LoadBitmap(path, id, state); }

void ImageManagerIcons::RemoveIcon(qint32 id) {
  if (m_sets.remove(id)) changed(id);
}

void ImageManagerIcons::RemoveAll() {
  if (m_sets.isEmpty()) return;
  m_sets.clear();
  changed(-1);
}

QIcon ImageManagerIcons::icon(qint32 id, int size) const {
  const auto it = m_sets.constFind(id);
  if (it == m_sets.cend() || it->isEmpty()) return QIcon();
  // The normal image nearest to the size, at least as wide when there is one.
  const Entry* best = nullptr;
  // With widths 16, 24 and 32, size 20 moves from 16 to 24 and stays there, as 32 is no closer;
  // size 48 climbs to 32, which is then scaled up.
  for (const Entry& e : *it) {
    if (e.state != 0) continue;
    if (!best || (best->image.width() < size && e.image.width() > best->image.width()) ||
        (e.image.width() >= size && e.image.width() < best->image.width()))
      best = &e;
  }
  // A set without a state 0 image gives its narrowest image, whatever the state.
  if (!best) best = &it->first();
  QImage image = best->image;
  // The aspect ratio is kept, so a 32x16 image asked for at 16 becomes 16x8, not a square.
  if (image.width() != size || image.height() != size)
    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return QIcon(QPixmap::fromImage(image));
}

void ImageManagerIcons::addListener(QObject* context, std::function<void(qint32)> fn) {
  m_listeners.append(Listener{context, std::move(fn)});
}

void ImageManagerIcons::changed(qint32 id) {
  m_listeners.removeIf([](const Listener& l) { return l.context.isNull(); });
  // Iterating over a copy lets a callback add listeners or change the icons again without
  // disturbing this loop.
  const auto listeners = m_listeners;
  for (const Listener& l : listeners)
    if (l.context) l.fn(id);
}

}  // namespace qx::ui
