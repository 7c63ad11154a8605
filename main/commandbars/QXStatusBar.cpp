/*
 * Builds the panes of the main window's status bar once, in the constructor, and afterwards
 * changes them one at a time. Each setter looks its pane up by id through findPane, does nothing
 * when there is none, and makes the change inside ignoreComError so that an error of the control
 * does not reach the caller. Clicks travel the other way: the control's pane events become signals
 * that carry the pane id. The Cancel pane is also tied to the shared flag gCancelRequested, which
 * SetState clears.
 */
#include "main/commandbars/QXStatusBar.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/DockServices.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/com/Err.h"
#include "platform/com/Events.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <QAbstractButton>

namespace qx::main {

using qx::ui::StatusBarPane;

namespace {

constexpr qint32 kStretch = 0x8000000;
constexpr qint32 kNoBorders = 0x100;

constexpr qint32 kStringReady = 367;
constexpr qint32 kStringProgressDescription = 368;
constexpr qint32 kStringPane2Description = 369;
constexpr qint32 kStringPane3Description = 370;
constexpr qint32 kStringPane4Description = 371;
constexpr qint32 kStringCancel = 45614;

}  // namespace

QXStatusBar::QXStatusBar(qx::ui::CommandBars* commandBars, QWidget* progressBar, QAbstractButton* cancelButton)
    : m_cancelButton(cancelButton) {
  QVariant font;
  // If the product font cannot be made, font stays invalid, and the message pane and pane 4 keep
  // the font the control gives them.
  qx::com::ignoreComError([&] {
    const qx::com::ObjectRef productFont = dockServices().CreateProductFont();
    if (productFont) font = QVariant::fromValue(productFont);
  });
  // Without command bars there is nothing to build on, so the constructor raises here, before any
  // pane exists.
  if (!commandBars) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("QXStatusBar"));
  m_objStatusBar = commandBars->StatusBar();
  qx::ui::StatusBar* bar = m_objStatusBar.data();
  bar->Options()->m_style = 1;

  StatusBarPane* pane = bar->AddPane(PaneMessage);
  pane->setText(LocalString(kStringReady));
  pane->setWidth(75);
  pane->setStyle(kStretch);
  if (font.isValid()) pane->setFont(font);

  pane = bar->AddPane(PaneProgress);
  pane->setDescriptionText(LocalString(kStringProgressDescription));
  pane->setWidth(100);
  if (progressBar) pane->setHandle(qint32(qx::ui::handleOf(progressBar)));
  pane->setVisible(false);

  pane = bar->AddPane(PaneCancel);
  // The reduced shell's button reads "Cancel" in every language.
  const QString cancel = reducedShell() ? QStringLiteral("Cancel") : LocalString(kStringCancel);
  pane->setText(cancel);
  if (cancelButton) {
    pane->setHandle(qint32(qx::ui::handleOf(cancelButton)));
    cancelButton->setText(cancel);
  }
  // The pane's text gets a space on each side, while the button above keeps the plain word; with
  // width 0 the pane then takes the width of the padded text.
  pane->setText(QStringLiteral(" ") + cancel + QStringLiteral(" "));
  pane->setStyle(kNoBorders);
  pane->setWidth(0);
  pane->setVisible(false);

  const struct {
    qint32 id;
    qint32 description;
    qint16 width;
    bool shown;
  } texts[] = {{PaneText2, kStringPane2Description, 100, false},
               {PaneText3, kStringPane3Description, 100, false},
               {PaneText4, kStringPane4Description, 75, true}};
  // These follow the progress and Cancel panes, so the order of creation is 1, 5, 6, 2, 3, 4.
  for (const auto& t : texts) {
    pane = bar->AddPane(t.id);
    if (t.id == PaneText4) pane->setText(QString());
    pane->setDescriptionText(LocalString(t.description));
    pane->setWidth(t.width);
    pane->setVisible(t.shown);
    if (t.id == PaneText4 && font.isValid()) pane->setFont(font);
  }
  bar->setVisible(true);

  qx::com::connectEvent(bar, &qx::ui::StatusBar::PaneClick, this, [this](qx::com::ObjectRef p) {
    if (auto* clicked = p.as<StatusBarPane>()) emit Click(clicked->Id());
  });
  qx::com::connectEvent(bar, &qx::ui::StatusBar::PaneDblClick, this, [this](qx::com::ObjectRef p) {
    if (auto* clicked = p.as<StatusBarPane>()) emit DblClick(clicked->Id());
  });
}

QXStatusBar::~QXStatusBar() = default;

qx::ui::StatusBar* QXStatusBar::statusBar() const { return m_objStatusBar.data(); }

// The bar is held in a QPointer, which turns null when the control is destroyed; from then on each
// lookup gives null and the setters do nothing.
StatusBarPane* QXStatusBar::findPane(qint32 paneId) const {
  return m_objStatusBar ? m_objStatusBar->FindPane(paneId) : nullptr;
}

void QXStatusBar::SetText(qint32 PaneId, const QString& Text) {
  if (StatusBarPane* pane = findPane(PaneId))
    qx::com::ignoreComError([&] {
      // The message pane is never blank: cleared, it says the program is ready again.
      pane->setText(PaneId == PaneMessage && Text.isEmpty() ? LocalString(kStringReady) : Text);
      pane->setWidth(0);
    });
}

void QXStatusBar::SetState(qint32 PaneId, bool Visible) {
  StatusBarPane* pane = findPane(PaneId);
  if (!pane) return;
  qx::com::ignoreComError([&] { pane->setVisible(Visible); });
  // Reached even when setVisible failed, since its error was swallowed above, so the request is
  // cleared whichever way that call went. A missing Cancel pane returns earlier and leaves the
  // flag alone.
  if (PaneId == PaneCancel) {
    if (Visible && m_cancelButton) m_cancelButton->setEnabled(true);
    commandBarsState().gCancelRequested = false;
  }
}

bool QXStatusBar::GetState(qint32 PaneId) {
  StatusBarPane* pane = findPane(PaneId);
  // An absent pane reads as hidden.
  return pane && pane->Visible();
}

void QXStatusBar::SetTextColor(qint32 PaneId, qint32 Colour) {
  if (StatusBarPane* pane = findPane(PaneId)) qx::com::ignoreComError([&] { pane->setForeColor(Colour); });
}

void QXStatusBar::SetBackgroundColor(qint32 PaneId, qint32 Colour) {
  if (StatusBarPane* pane = findPane(PaneId)) qx::com::ignoreComError([&] { pane->setBackColor(Colour); });
}

void QXStatusBar::SetFont(qint32 PaneId, const QVariant& Font) {
  if (StatusBarPane* pane = findPane(PaneId)) qx::com::ignoreComError([&] { pane->setFont(Font); });
}

}  // namespace qx::main
