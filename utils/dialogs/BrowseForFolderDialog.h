#pragma once
// The folder-selection dialog behind the folder picker, in the shape of the shell's
// browse-for-folder dialog: a message label above a tree of the file system's folders, a status
// line (only in the classic style: status-text flag without the new-dialog-style flag), OK and
// Cancel. It tells its client through a callback when it has been initialised and whenever the
// selection changes, and takes the client's messages (status text, OK on or off, selection).
// Items are the selected folders, known by a non-zero number for as long as the dialog lives.
#include "platform/ui/WindowHandles.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

namespace qx::utils {

class BrowseForFolderDialog : public QDialog {
  Q_OBJECT

 public:
  enum Message : qint32 {
    BFFM_INITIALIZED = 1,
    BFFM_SELCHANGED = 2,
    BFFM_SETSTATUSTEXTA = 1124,
    BFFM_ENABLEOK = 1125,
    BFFM_SETSELECTIONA = 1126,
  };
  // Called with the dialog's handle, the message and the item (BFFM_SELCHANGED; 0 otherwise).
  using Callback = std::function<qint32(qx::ui::HWND dialog, qint32 message, qint32 item)>;

  BrowseForFolderDialog(const QString& instruction, qint32 flags, Callback callback, QWidget* parent = nullptr);
  ~BrowseForFolderDialog() override;

  // Shows the dialog modally over the owner and returns the chosen folder's path, or nothing
  // when the user cancelled.
  static std::optional<QString> browse(qx::ui::HWND owner, const QString& instruction, qint32 flags,
                                       Callback callback);
  // The path of an item of the dialog; "" for an unknown item or dialog.
  static QString pathFromItem(qx::ui::HWND dialog, qint32 item);
  // A message to the dialog: BFFM_SETSTATUSTEXTA (text), BFFM_ENABLEOK (wParam 0, lParam
  // non-zero = enabled), BFFM_SETSELECTIONA (text: the folder's path). 0 for others.
  static qint32 sendMessage(qx::ui::HWND dialog, qint32 message, qint32 wParam, qint32 lParam,
                            const QString& text = QString());

  void setStatusText(const QString& text);
  void enableOk(bool enabled);
  bool setSelection(const QString& path);
  QString currentPath() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void selectionChanged();
  qint32 itemFor(const QString& path);

  Callback m_callback;
  QLabel* m_message = nullptr;
  QLabel* m_status = nullptr;
  QTreeView* m_tree = nullptr;
  QFileSystemModel* m_model = nullptr;
  QDialogButtonBox* m_buttons = nullptr;
  QHash<qint32, QString> m_items;
  bool m_initialised = false;
};

}  // namespace qx::utils
