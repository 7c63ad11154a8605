#include "platform/ui/FileDialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QMimeDatabase>
#include <QObject>

namespace qx::ui {
namespace {

// Icons and type names from the entry's name: drives and folders get the style's icons, files
// the theme's icon for the type their name tells (the style's file icon when the theme has
// none). Only the folder's listing (its entries' status) is looked at; no file is opened.
class NameOnlyIconProvider final : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;

  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    if (info.isDir()) return icon(Folder);
    const QMimeType type = typeByName(info);
    QIcon themed = QIcon::fromTheme(type.iconName());
    if (themed.isNull()) themed = QIcon::fromTheme(type.genericIconName());
    return themed.isNull() ? icon(File) : themed;
  }

  QString type(const QFileInfo& info) const override {
    if (info.isFile()) {
      const QMimeType type = typeByName(info);
      return type.comment().isEmpty() ? type.name() : type.comment();
    }
    // Drives, folders, links and the rest are named from their status alone.
    return QFileIconProvider::type(info);
  }

 private:
  QMimeType typeByName(const QFileInfo& info) const {
    return m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  }

  QMimeDatabase m_types;
};

// Holds a model's provider as the model's child: it goes when the model is deleted, after the
// model has stopped asking it.
class ProviderOwner final : public QObject {
 public:
  explicit ProviderOwner(QObject* model) : QObject(model) {}
  NameOnlyIconProvider provider;
};

}  // namespace

void setUpFileDialog(QFileDialog* dialog) {
  // Qt's own dialog, whose listing is set up here (and which tests can answer as a user would).
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  auto* model = dialog->findChild<QFileSystemModel*>();
  if (!model) return;
  dialog->setIconProvider(&(new ProviderOwner(model))->provider);
}

void setUpFileSystemModel(QFileSystemModel* model) { model->setIconProvider(&(new ProviderOwner(model))->provider); }

}  // namespace qx::ui
