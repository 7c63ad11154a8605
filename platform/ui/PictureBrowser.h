#pragma once
// The picture browser docked by QXUI.ShowGeneric ("Pictures"): the picture files of a folder as
// thumbnails, to look at and drag onto a diagram or another program (a drag carries the file).
// It starts in the user's pictures folder; "Folder..." chooses another. Only files named as
// pictures are read (PNG, JPEG, BMP, GIF, SVG), each at most kMostPictureFileBytes, shown as a
// thumbnail decoded at thumbnail size; the first kMostPictures of a folder are listed and the
// line above them says so when there are more, and which files could not be read.
#include "platform/ui/StandInControls.h"

class QLabel;
class QListWidget;

namespace qx::ui {

inline constexpr qint64 kMostPictureFileBytes = 32 * 1024 * 1024;
inline constexpr int kMostPictures = 500;

class PictureBrowser : public StandInUserControl {
  Q_OBJECT

 public:
  explicit PictureBrowser(QWidget* parent);

  // Lists the pictures of the folder.
  void showFolder(const QString& folder);
  QString folder() const { return m_folder; }

 private:
  void chooseFolder();

  QString m_folder;
  QLabel* m_note = nullptr;
  QListWidget* m_list = nullptr;
};

}  // namespace qx::ui
