#pragma once
// The main window's status bar (its public object Statusbar): the status bar of the main
// window's command bars with six panes, made at creation in this order:
//   1  text, stretched over the remaining width, product font      shown
//   5  the main window's progress bar                               hidden
//   6  the main window's Cancel button (no borders)                 hidden
//   2, 3  texts                                                     hidden
//   4  text, product font                                           shown
// Setters for a pane's text, visibility, colours and font by its id; clicks on a pane raise
// Click and DblClick with the pane's id. It is the status line's target (Statline.h): the main
// window installs it with setStatusBar. Members ignore a pane id that no pane has and every
// error of the control.
#include "platform/com/Object.h"
#include "main/infrastructure/Statline.h"

#include <QPointer>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QWidget;

namespace qx::ui {
class CommandBars;
class StatusBar;
class StatusBarPane;
}  // namespace qx::ui

namespace qx::main {

class QXStatusBar : public qx::com::Object, public StatusBarTarget {
  Q_OBJECT

 public:
  // Pane ids.
  enum Pane : qint32 { PaneMessage = 1, PaneText2 = 2, PaneText3 = 3, PaneText4 = 4, PaneProgress = 5, PaneCancel = 6 };

  // Makes the panes on the command bars' status bar; the progress bar and the Cancel button are
  // the main window's (either may be null: its pane then shows text).
  QXStatusBar(qx::ui::CommandBars* commandBars, QWidget* progressBar, QAbstractButton* cancelButton);
  ~QXStatusBar() override;

  // Text, then width 0 (the pane takes the width of its text).
  Q_INVOKABLE void SetText(qint32 PaneId, const QString& Text) override;
  // Visibility; for the Cancel pane, showing it enables the Cancel button, and either way the
  // cancel request (gCancelRequested) is cleared.
  Q_INVOKABLE void SetState(qint32 PaneId, bool Visible) override;
  Q_INVOKABLE bool GetState(qint32 PaneId);
  Q_INVOKABLE void SetTextColor(qint32 PaneId, qint32 Colour) override;
  Q_INVOKABLE void SetBackgroundColor(qint32 PaneId, qint32 Colour) override;
  Q_INVOKABLE void SetFont(qint32 PaneId, const QVariant& Font);

  qx::ui::StatusBar* statusBar() const;

 signals:
  void DblClick(qint32 PaneId);
  void Click(qint32 PaneId);

 private:
  qx::ui::StatusBarPane* findPane(qint32 paneId) const;

  QPointer<qx::ui::StatusBar> m_objStatusBar;
  QPointer<QAbstractButton> m_cancelButton;
};

}  // namespace qx::main
