#pragma once
// The activity pane of the heat-map manager (frmActivity): a read-only running text of what the
// manager does. Its own context menu (Copy, Select All, Clear) replaces the text box's standard
// one. The pane is open for writing (bActClosed false) from its creation until it is closed.
#include <QWidget>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace qx::main::heatmaps {

class frmActivity : public QWidget {
  Q_OBJECT

 public:
  explicit frmActivity(QWidget* parent = nullptr);
  ~frmActivity() override;

  Q_INVOKABLE void ResetMessage();
  // Adds a line: the text alone in an empty box, else a line break and the text at the end.
  Q_INVOKABLE void SetMessage(const QString& text);

  QPlainTextEdit* txtMessages() const { return m_text; }
  QMenu* mnuTextBoxContext() const { return m_menu; }
  QAction* mnuCopy() const { return m_copy; }
  QAction* mnuSelectAll() const { return m_selectAll; }
  QAction* mnuClear() const { return m_clear; }
  // The context menu at a point of the text box, as a right click shows it (tests call it).
  void showContextMenu(const QPoint& at);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateContextMenuState();
  void copySelection();
  void selectAll();
  void clear();

  QPlainTextEdit* m_text = nullptr;
  QMenu* m_menu = nullptr;
  QAction* m_copy = nullptr;
  QAction* m_selectAll = nullptr;
  QAction* m_clear = nullptr;
};

}  // namespace qx::main::heatmaps
