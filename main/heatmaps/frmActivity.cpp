/*
 * Shows the manager's running messages in a read-only text box with a context menu of its own.
 * Messages come in through SetMessage, and right clicks are caught by an event filter before the
 * text box sees them. The constructor and destructor switch the shared bActClosed flag, which
 * writers such as frmHMMgr test before they send text. The menu's enabled states are derived anew
 * from the text and selection whenever either changes.
 */
#include "main/heatmaps/frmActivity.h"

#include "main/heatmaps/HeatMapManager.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"

#include "platform/win/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qx::main::heatmaps {

frmActivity::frmActivity(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmActivity"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_text = new QPlainTextEdit(this);
  m_text->setObjectName(QStringLiteral("txtMessages"));
  m_text->setReadOnly(true);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(m_text);
  ApplyLocalisedFont(this);

  m_menu = new QMenu(this);
  m_menu->setObjectName(QStringLiteral("mnuTextBoxContext"));
  // The captions are the form's own, the same in every locale.
  m_copy = m_menu->addAction(QStringLiteral("&Copy"), this, &frmActivity::copySelection);
  m_selectAll = m_menu->addAction(QStringLiteral("Select &All"), this, &frmActivity::selectAll);
  m_clear = m_menu->addAction(QStringLiteral("C&lear"), this, &frmActivity::clear);

  // The text box's own context menu never shows: its context-menu events stop here.
  m_text->setContextMenuPolicy(Qt::PreventContextMenu);
  // Mouse presses in a scroll area arrive at its viewport, not at the text box itself, so the
  // filter has to sit there.
  m_text->viewport()->installEventFilter(this);
  connect(m_text, &QPlainTextEdit::textChanged, this, &frmActivity::UpdateContextMenuState);
  connect(m_text, &QPlainTextEdit::selectionChanged, this, &frmActivity::UpdateContextMenuState);
  UpdateContextMenuState();
  // Set last, when the text box and menu exist and messages can be taken.
  heatMapManagerState().bActClosed = false;
}

// Stops frmHMMgr from writing to a pane that is going away.
frmActivity::~frmActivity() { heatMapManagerState().bActClosed = true; }

// Empties the box without asking, unlike the menu's Clear, which wants a confirmation.
void frmActivity::ResetMessage() { m_text->clear(); }

void frmActivity::SetMessage(const QString& text) {
  // The whole text is set anew, which also drops any selection and undo history. "a" followed by
  // "b" gives two lines; an empty message into an empty box leaves it empty, so the next one gets
  // no leading break.
  const QString old = m_text->toPlainText();
  m_text->setPlainText(old.isEmpty() ? text : old + u'\n' + text);
}

bool frmActivity::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      showContextMenu(mouse->globalPosition().toPoint());
      // The press counts as handled and does not reach the text box; other buttons fall through to
      // the base class, so selecting with the left button still works.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmActivity::showContextMenu(const QPoint& at) {
  UpdateContextMenuState();
  // Blocks until the menu is closed; a chosen action runs its slot from here.
  m_menu->exec(at);
}

void frmActivity::UpdateContextMenuState() {
  const bool hasText = !m_text->document()->isEmpty();
  m_copy->setEnabled(m_text->textCursor().hasSelection());
  m_selectAll->setEnabled(hasText);
  m_clear->setEnabled(hasText);
}

void frmActivity::copySelection() {
  const QString selected = m_text->textCursor().selectedText();
  // Leaves before the clipboard is touched, so copying without a selection keeps what was there.
  if (selected.isEmpty()) return;
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  // The document's paragraph separators become line breaks on the clipboard.
  clipboard->setText(QString(selected).replace(QChar::ParagraphSeparator, QStringLiteral("\r\n")));
}

void frmActivity::selectAll() {
  m_text->selectAll();
  UpdateContextMenuState();
}

void frmActivity::clear() {
  // Any answer but Yes, including closing the box where that is possible, keeps the text.
  if (ShowMessage(LocalString(812), qx::win::vbYesNo | qx::win::vbExclamation) != qx::win::vbYes) return;
  m_text->clear();
  UpdateContextMenuState();
}

}  // namespace qx::main::heatmaps
