/*
 * Runs the macro editor window: a tree of the host's projects, a code view with line numbers and
 * coloring, and a pane for messages. One module is open at a time, and its edited text goes back
 * to it through commit() before another is opened, before running, compiling, saving, renaming or
 * exporting, and when the code view loses focus. Exceptions from these steps end in reportError(),
 * which prints them to the pane, with module and line where known. A double click on such a line
 * leads through jumpTo() back to the code.
 */
#include "platform/vba/MacroEditor.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/vba/Errors.h"
#include "platform/vba/Host.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSplitter>
#include <QTextBlock>
#include <QToolBar>
#include <QTreeWidget>

namespace qx::vba {

namespace {

// A file chosen in the program's file dialog over the editor: an existing one to open, or any
// to save (asking before one is replaced); "" when the user cancelled.
QString chooseFile(QWidget* owner, QFileDialog::AcceptMode mode, const QString& title, const QString& name,
                   const QString& filter) {
  QFileDialog dialog(owner, title, QString(), filter);
  qx::ui::setUpFileDialog(&dialog);
  dialog.setObjectName(mode == QFileDialog::AcceptOpen ? QStringLiteral("dlgImportModule")
                                                       : QStringLiteral("dlgExportModule"));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!name.isEmpty()) dialog.selectFile(name);
  if (qx::ui::showModal(&dialog, owner) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

// Serves the coloring alone. Entries are in lower case because highlightBlock() lower-cases each
// word before the lookup. Type words such as "string" and "variant" are here although the lexer
// does not reserve them.
const QSet<QString>& keywords() {
  static const QSet<QString> words = [] {
    QSet<QString> s;
    for (const char* w :
         {"and",     "as",       "boolean", "byref",    "byte",    "byval",   "call",     "case",   "const",
          "currency", "date",    "debug",   "dim",      "do",      "double",  "each",     "else",   "elseif",
          "end",     "enum",     "erase",   "error",    "event",   "exit",    "explicit", "false",  "for",
          "friend",  "function", "get",     "global",   "gosub",   "goto",    "if",       "implements", "in",
          "integer", "is",       "let",     "like",     "long",    "loop",    "me",       "mod",    "new",
          "next",    "not",      "nothing", "object",   "on",      "option",  "optional", "or",     "paramarray",
          "preserve", "private", "property", "public",  "raiseevent", "redim", "resume",  "select", "set",
          "single",  "static",   "step",    "stop",     "string",  "sub",     "then",     "to",     "true",
          "type",    "until",    "variant", "wend",     "while",   "with",    "withevents", "xor"})
      s.insert(QString::fromLatin1(w));
    return s;
  }();
  return words;
}

// The strip beside the text that shows line numbers. Painting goes back to CodeEdit because the
// block positions it needs come from protected members of QPlainTextEdit.
class Margin : public QWidget {
 public:
  explicit Margin(CodeEdit* edit) : QWidget(edit), m_edit(edit) {}
  QSize sizeHint() const override { return {m_edit->marginWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { m_edit->paintMargin(event); }

 private:
  CodeEdit* m_edit;
};

const QRegularExpression& errorLinePattern() {
  // Matches what reportError() prints, as in "Module1:12: Type mismatch (13)": capture 1 is the
  // module, capture 2 the line. "Error 13: ..." does not match, since a space follows the first
  // word.
  static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*):(\\d+):"));
  return re;
}

}  // namespace

// ---- VbHighlighter

VbHighlighter::VbHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

// Colors one line on its own, from left to right. A string is passed over as a whole, so an
// apostrophe inside it does not start a comment.
void VbHighlighter::highlightBlock(const QString& text) {
  static const QColor keyword(0, 0, 160), comment(0, 128, 0), string(128, 0, 96);
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\'')) {
      setFormat(int(i), int(n - i), comment);
      return;
    }
    if (c == QLatin1Char('"')) {
      qsizetype j = i + 1;
      while (j < n) {
        if (text.at(j) == QLatin1Char('"')) {
          if (j + 1 < n && text.at(j + 1) == QLatin1Char('"')) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // In an unclosed string j stops at n, so qMin cuts the length: for a lone quote followed by
      // ab, n and j are both 3 and 3 characters are colored.
      setFormat(int(i), int(qMin(j + 1, n) - i), string);
      i = j + 1;
      continue;
    }
    if (c.isLetter()) {
      qsizetype j = i + 1;
      while (j < n && (text.at(j).isLetterOrNumber() || text.at(j) == QLatin1Char('_'))) ++j;
      const QString word = text.mid(i, j - i).toLower();
      if (word == QLatin1String("rem") && (i == 0 || text.left(i).trimmed().isEmpty())) {
        setFormat(int(i), int(n - i), comment);
        return;
      }
      if (keywords().contains(word)) setFormat(int(i), int(j - i), keyword);
      i = j;
      continue;
    }
    ++i;
  }
}

// ---- CodeEdit

CodeEdit::CodeEdit(QWidget* parent) : QPlainTextEdit(parent), m_margin(new Margin(this)) {
  setObjectName(QStringLiteral("codeView"));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont f(QStringLiteral("Monospace"));
  f.setStyleHint(QFont::TypeWriter);
  setFont(f);
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(marginWidth(), 0, 0, 0); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    // A nonzero dy is a vertical scroll, where shifting the strip's pixels by the same distance
    // keeps it level with the text; otherwise rect names an area to repaint.
    if (dy)
      m_margin->scroll(0, dy);
    else
      m_margin->update(0, rect.y(), m_margin->width(), rect.height());
  });
  setViewportMargins(marginWidth(), 0, 0, 0);
}

int CodeEdit::marginWidth() const {
  int digits = 1;
  // Counts decimal digits: 1000 goes through 100, 10 and 1 and gives 4. The minimum of 3 below
  // keeps the width steady up to 999 lines.
  for (int n = qMax(1, blockCount()); n >= 10; n /= 10) ++digits;
  return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(digits, 3);
}

void CodeEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect r = contentsRect();
  m_margin->setGeometry(QRect(r.left(), r.top(), marginWidth(), r.height()));
}

void CodeEdit::paintMargin(QPaintEvent* event) {
  QPainter painter(m_margin);
  painter.fillRect(event->rect(), QColor(240, 240, 240));
  painter.setPen(Qt::gray);
  QTextBlock block = firstVisibleBlock();
  // Block geometry is in document coordinates; contentOffset() turns it into viewport ones, which
  // match the strip vertically because the top viewport margin is 0.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  const int h = fontMetrics().height();
  // Walks from the first visible block and stops below the area to repaint, so the cost depends on
  // what is on screen, not on the length of the module.
  while (block.isValid() && top <= event->rect().bottom()) {
    if (block.isVisible())
      painter.drawText(0, top, m_margin->width() - 4, h, Qt::AlignRight, QString::number(block.blockNumber() + 1));
    top += qRound(blockBoundingRect(block).height());
    block = block.next();
  }
}

void CodeEdit::goToLine(int line) {
  // Lines count from 1, blocks from 0. Zero and negative lines go to the first block; a line past
  // the end leaves the cursor where it is.
  const QTextBlock block = document()->findBlockByNumber(qMax(0, line - 1));
  if (!block.isValid()) return;
  QTextCursor c(block);
  setTextCursor(c);
  centerCursor();
}

int CodeEdit::currentLine() const { return textCursor().blockNumber() + 1; }

// ---- MacroEditor

MacroEditor::MacroEditor(Host* host, QWidget* parent)
    : QMainWindow(parent),
      m_host(host),
      m_tree(new QTreeWidget),
      m_treeDock(new QDockWidget(QStringLiteral("Projects"), this)),
      m_code(new CodeEdit),
      m_immediate(new QPlainTextEdit) {
  setObjectName(QStringLiteral("macroEditor"));
  setWindowTitle(host->Name().isEmpty() ? QStringLiteral("Macro editor")
                                        : QStringLiteral("Macro editor - %1").arg(host->Name()));
  m_highlighter = new VbHighlighter(m_code->document());
  m_tree->setObjectName(QStringLiteral("projectTree"));
  m_tree->setHeaderHidden(true);
  m_treeDock->setObjectName(QStringLiteral("projectDock"));
  m_treeDock->setWidget(m_tree);
  addDockWidget(Qt::LeftDockWidgetArea, m_treeDock);
  m_immediate->setObjectName(QStringLiteral("immediatePane"));
  m_immediate->setReadOnly(true);
  // Mouse events of a scroll area arrive at its viewport, so the filter for double clicks sits
  // there and not on the pane itself.
  m_immediate->viewport()->installEventFilter(this);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(m_code);
  split->addWidget(m_immediate);
  split->setStretchFactor(0, 4);
  split->setStretchFactor(1, 1);
  setCentralWidget(split);
  m_code->setEnabled(false);
  // Lets eventFilter() see the code view lose focus, which is when typed text is stored.
  m_code->installEventFilter(this);

  QToolBar* bar = addToolBar(QStringLiteral("Macro editor"));
  bar->setObjectName(QStringLiteral("editorToolBar"));
  auto action = [&](const char* name, const QString& text, auto fn) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, fn);
    return a;
  };
  action("actionRun", QStringLiteral("Run"), [this] { runCurrent(); });
  action("actionStop", QStringLiteral("Stop"), [this] { stop(); });
  action("actionCompile", QStringLiteral("Compile"), [this] { compile(); });
  action("actionSave", QStringLiteral("Save"), [this] { save(); });
  bar->addSeparator();
  action("actionAddModule", QStringLiteral("Add module"), [this] { addModule(StandardModule); });
  action("actionAddClass", QStringLiteral("Add class"), [this] { addModule(ClassModule); });
  action("actionRemove", QStringLiteral("Remove"), [this] { removeModule(); });
  action("actionRename", QStringLiteral("Rename"), [this] {
    if (!m_current) return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("Rename"), QStringLiteral("Module name:"),
                                               QLineEdit::Normal, m_current->Name(), &ok);
    if (ok) renameModule(name);
  });
  action("actionImport", QStringLiteral("Import"), [this] {
    const QString path = chooseFile(this, QFileDialog::AcceptOpen, QStringLiteral("Import module"), QString(),
                                    QStringLiteral("Modules (*.bas *.cls *.frm)"));
    if (!path.isEmpty()) importModule(path);
  });
  action("actionExport", QStringLiteral("Export"), [this] {
    if (!m_current) return;
    const QString ext = m_current->Kind() == ClassModule  ? QStringLiteral(".cls")
                        : m_current->Kind() == FormModule ? QStringLiteral(".frm")
                                                          : QStringLiteral(".bas");
    const QString path =
        chooseFile(this, QFileDialog::AcceptSave, QStringLiteral("Export module"), m_current->Name() + ext, QString());
    if (!path.isEmpty()) exportModule(path);
  });

  // One user action may raise both signals; the second call finds the module already open and just
  // sets the focus again.
  connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) { treeItemActivated(it); });
  connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* it) { treeItemActivated(it); });
  resize(900, 640);
  refresh();
}

MacroEditor::~MacroEditor() = default;

void MacroEditor::refresh() {
  m_tree->clear();
  for (const auto& p : m_host->projectList()) {
    // Since refresh() runs repeatedly, each round would add another connection without
    // UniqueConnection and multiply later refreshes. Hidden projects are connected too, before
    // they are skipped for the tree.
    connect(p.get(), &VBProject::structureChanged, this, &MacroEditor::refresh, Qt::UniqueConnection);
    if (p->Flags() & HiddenProject) continue;
    auto* top = new QTreeWidgetItem(m_tree, {p->Name()});
    // Each row carries its object. treeItemActivated() casts it to ProjectItem, so activating a
    // project's row opens nothing.
    top->setData(0, Qt::UserRole, QVariant::fromValue<QObject*>(p.get()));
    for (const auto& i : p->items()) {
      auto* child = new QTreeWidgetItem(top, {i->Name()});
      child->setData(0, Qt::UserRole, QVariant::fromValue<QObject*>(i.get()));
      if (i.get() == m_current) m_tree->setCurrentItem(child);
    }
    top->setExpanded(true);
  }
  if (m_current && (!m_current->project() || m_current->project()->isClosed())) {
    // The open module has lost its project, or the project is closed. m_current goes first:
    // disabling a focused view sends FocusOut, which calls commit(), and that must find no module
    // to write the emptied text to. m_loading marks text changes made by the program.
    m_current.clear();
    m_loading = true;
    m_code->clear();
    m_loading = false;
    m_code->setEnabled(false);
  }
}

void MacroEditor::showProjectTree() { m_treeDock->show(); }

void MacroEditor::treeItemActivated(QTreeWidgetItem* it) {
  if (auto* item = qobject_cast<ProjectItem*>(it->data(0, Qt::UserRole).value<QObject*>())) openModule(item);
}

ProjectItem* MacroEditor::currentModule() const { return m_current; }
VBProject* MacroEditor::currentProject() const { return m_current ? m_current->project() : nullptr; }

// Failures are printed, not thrown, so callers carry on either way. Without an open module, or
// once it has left its project, nothing is stored.
void MacroEditor::commit() {
  if (!m_current || !m_current->project()) return;
  const QString text = m_code->toPlainText();
  try {
    m_current->setCode(text);
  } catch (const std::exception& e) {
    reportError(e);
  }
}

// A null item leaves the view empty and disabled. A module that is already open is not loaded
// again, so typing not yet stored survives and at most the cursor moves.
void MacroEditor::openModule(ProjectItem* item, int line) {
  if (item != m_current) {
    // Must come before m_current changes, or the old module's text would be written into the new
    // one.
    commit();
    m_current = item;
    m_loading = true;
    m_code->setPlainText(item ? item->Code() : QString());
    m_loading = false;
    m_code->setEnabled(item != nullptr);
    m_code->document()->setModified(false);
    setWindowFilePath(item ? item->Name() : QString());
  }
  if (item && line > 0) m_code->goToLine(line);
  if (item) m_code->setFocus();
}

void MacroEditor::reportError(const std::exception& e) {
  // ScriptError derives from ComError, so it has to be tested first; otherwise run-time errors
  // would print without their module and line.
  if (const auto* s = dynamic_cast<const ScriptError*>(&e)) {
    appendOutput(QStringLiteral("%1:%2: %3 (%4)").arg(s->module()).arg(s->line()).arg(s->description()).arg(s->number()));
  } else if (const auto* c = dynamic_cast<const qx::com::ComError*>(&e)) {
    VBProject* p = currentProject();
    // The place of a compile error is read from the open module's project, not from the exception.
    // Without a known line the plain form with the error number is used.
    if (c->number() == CompileFailed && p && p->CompileErrorLine() > 0)
      appendOutput(QStringLiteral("%1:%2: Compile error: %3")
                       .arg(p->CompileErrorModule())
                       .arg(p->CompileErrorLine())
                       .arg(p->CompileErrorText()));
    else
      appendOutput(QStringLiteral("Error %1: %2").arg(c->number()).arg(c->description()));
  } else {
    appendOutput(QString::fromUtf8(e.what()));
  }
}

bool MacroEditor::runCurrent() {
  if (!m_current) return false;
  commit();
  VBProject* project = m_current->project();
  if (!project) return false;
  const int line = m_code->currentLine();
  QString name;
  int best = 0;
  for (const auto& p : m_current->procedures())
    if (p->info().line <= line && p->info().line > best && p->info().kind <= ProcedureInfo::Function) {
      best = p->info().line;
      name = p->Name();
    }
  // With no such procedure, as when the cursor is above the first one, the first public Sub
  // without required parameters is taken.
  if (name.isEmpty())
    for (const auto& p : m_current->procedures())
      if (p->info().isPublic && p->info().kind == ProcedureInfo::Sub && p->info().requiredParameters == 0) {
        name = p->Name();
        break;
      }
  if (name.isEmpty()) {
    appendOutput(QStringLiteral("No procedure to run in %1").arg(m_current->Name()));
    return false;
  }
  QVariant args, result;
  try {
    project->Run(m_current->Name(), name, args, result);
  } catch (const std::exception& e) {
    reportError(e);
    return false;
  }
  return true;
}

void MacroEditor::stop() {
  if (VBProject* p = currentProject()) m_host->breakRunningMacros(p);
}

bool MacroEditor::compile() {
  // Compile() works on the project, which does not have the view's latest text until commit()
  // hands it over. save() and exportModule() commit first for the same reason.
  commit();
  VBProject* p = currentProject();
  if (!p) return false;
  try {
    p->Compile();
  } catch (const std::exception& e) {
    reportError(e);
    return false;
  }
  return true;
}

bool MacroEditor::save() {
  commit();
  VBProject* p = currentProject();
  if (!p) return false;
  try {
    p->requestSave();
  } catch (const std::exception& e) {
    reportError(e);
    return false;
  }
  return true;
}

ProjectItem* MacroEditor::addModule(int kind) {
  // The new module joins the open module's project or, with none open, the first project that is
  // not hidden. The result is null if there is no such project or if adding throws.
  VBProject* p = currentProject();
  if (!p && !m_host->projectList().isEmpty()) {
    for (const auto& q : m_host->projectList())
      if (!(q->Flags() & HiddenProject)) {
        p = q.get();
        break;
      }
  }
  if (!p) return nullptr;
  try {
    auto* item = qobject_cast<ProjectItem*>(qx::com::call(p->Items(), "Add", {kind}).value<qx::com::ObjectRef>().get());
    openModule(item);
    return item;
  } catch (const std::exception& e) {
    reportError(e);
    return nullptr;
  }
}

void MacroEditor::removeModule() {
  if (!m_current || !m_current->project()) return;
  // Keeps hold of the module after m_current is cleared, since the removal below still needs it.
  qx::com::Ptr<ProjectItem> item(m_current.data());
  // Cleared before the view is emptied and disabled: the FocusOut this can cause would otherwise
  // make commit() overwrite the module with empty text.
  m_current.clear();
  m_loading = true;
  m_code->clear();
  m_loading = false;
  m_code->setEnabled(false);
  try {
    item->project()->removeItem(item.get());
  } catch (const std::exception& e) {
    reportError(e);
  }
}

bool MacroEditor::renameModule(const QString& name) {
  if (!m_current) return false;
  commit();
  try {
    m_current->setName(name);
  } catch (const std::exception& e) {
    reportError(e);
    return false;
  }
  return true;
}

bool MacroEditor::importModule(const QString& path) {
  // Imports go to the open module's project. Unlike addModule() there is no fallback to another
  // one, so with nothing open the result is false.
  VBProject* p = currentProject();
  if (!p) return false;
  try {
    auto* item = p->ImportComponent(path).as<ProjectItem>();
    openModule(item);
  } catch (const std::exception& e) {
    reportError(e);
    return false;
  }
  return true;
}

bool MacroEditor::exportModule(const QString& path) {
  if (!m_current) return false;
  commit();
  try {
    m_current->Export(path);
  } catch (const std::exception& e) {
    reportError(e);
    return false;
  }
  return true;
}

void MacroEditor::appendOutput(const QString& line) { m_immediate->appendPlainText(line); }

bool MacroEditor::jumpTo(const QString& text) {
  const auto match = errorLinePattern().match(text);
  if (!match.hasMatch()) return false;
  const QString module = match.captured(1);
  // A number too large for an int yields 0, and openModule() then opens the module without moving
  // the cursor.
  const int line = match.captured(2).toInt();
  ProjectItem* found = nullptr;
  // Module names can repeat between projects, so the open module's project is asked first, then
  // the visible ones in list order.
  if (VBProject* p = currentProject()) found = p->item(module);
  for (const auto& p : m_host->projectList()) {
    if (found) break;
    if (!(p->Flags() & HiddenProject)) found = p->item(module);
  }
  if (!found) return false;
  openModule(found, line);
  return true;
}

bool MacroEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_immediate->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* me = static_cast<QMouseEvent*>(event);
    const QTextCursor c = m_immediate->cursorForPosition(me->position().toPoint());
    // Returning true swallows the event, so a successful jump does not also select a word in the
    // pane. On lines that name no known module the double click keeps its normal effect.
    if (jumpTo(c.block().text())) return true;
  }
  if (watched == m_code && event->type() == QEvent::FocusOut) commit();
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace qx::vba
