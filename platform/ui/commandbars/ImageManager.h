#pragma once
// Pictures by id for the command bars: an icon set per id holding one image per width (and
// image state). Bitmaps, icons and pictures are added from images (QImage, QPixmap, QIcon or
// a picture object that publishes its image, see pictureImage) or loaded from files. Every
// control whose icon id is the id shows the picture; command bars that share the icons of
// an image manager (Icons set by reference) see its changes at once.
#include "platform/com/Object.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>

namespace qx::ui {

class ImageManagerIcons : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Count READ Count)

 public:
  ImageManagerIcons() = default;

  // Number of icon sets.
  qint32 Count() const { return qint32(m_sets.size()); }
  // Registers the picture under the id (state 0 normal; other states are kept and saved).
  // The image is taken as it is: alpha only says whether the caller's bitmap carries an
  // alpha channel, and no colour is made transparent. A value that holds no image raises 13.
  Q_INVOKABLE void AddBitmap(const QVariant& picture, qint32 id, qint32 state = 0, bool alpha = false);
  Q_INVOKABLE void AddIcon(const QVariant& picture, qint32 id, qint32 state = 0);
  // Loads a picture file (BMP, ICO, PNG, JPEG, GIF, SVG ...); a file that is missing or holds
  // no picture raises 53 (file not found) or 481 (invalid picture).
  Q_INVOKABLE void LoadBitmap(const QString& path, qint32 id, qint32 state = 0);
  Q_INVOKABLE void LoadIcon(const QString& path, qint32 id, qint32 state = 0);
  Q_INVOKABLE void RemoveIcon(qint32 id);
  Q_INVOKABLE void RemoveAll();
  Q_INVOKABLE bool HasIcon(qint32 id) const { return m_sets.contains(id); }

  // ---- C++ only -------------------------------------------------------------------------
  // One image per (width, state) of an id, widest last.
  struct Entry {
    int state = 0;
    QImage image;
  };
  const QMap<qint32, QList<Entry>>& sets() const { return m_sets; }
  void addImage(qint32 id, const QImage& image, int state = 0);
  // The picture of an id for the given size (the nearest width, scaled); null when none.
  QIcon icon(qint32 id, int size) const;
  // Called with the id after every change (-1: everything changed).
  void addListener(QObject* context, std::function<void(qint32)> fn);

  // How a picture object (a value that is no QImage, QPixmap or QIcon) gives its image; the
  // default reads a published member "Image" holding a QImage. A library above this one
  // installs its own reader for its picture class.
  using PictureReader = std::function<QImage(const QVariant&)>;
  static void setPictureReader(PictureReader reader);
  static QImage pictureImage(const QVariant& picture);

 private:
  void changed(qint32 id);
  QMap<qint32, QList<Entry>> m_sets;
  struct Listener {
    QPointer<QObject> context;
    std::function<void(qint32)> fn;
  };
  QList<Listener> m_listeners;
};

// The image-manager control of a form: a holder of one icon collection.
class ImageManager : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::ui::ImageManagerIcons* Icons READ Icons)

 public:
  ImageManager() : m_icons(new ImageManagerIcons) {}
  ImageManagerIcons* Icons() const { return m_icons.get(); }

 private:
  qx::com::Ptr<ImageManagerIcons> m_icons;
};

}  // namespace qx::ui
