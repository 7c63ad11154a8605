// Every command a user can click, in the real program: with the sample open, a diagram active and
// two of its symbols selected (clicked, then Ctrl+clicked), each tool of every band of the shipped
// menus and toolbars and each command of the engine's menus is clicked in turn, and what came of
// it must be what the command's row of data/command_walk.tsv expects: a change of the model, its
// dialog, a window, a message, a file written (checked by its content), the clipboard, the view, a
// program opened outside, or, for a command whose work is only that, the active pane, the focus or
// the status line; a disabled one must be off for the reason its row gives. A change of the focus,
// of the active pane or of the status line alone is no work done unless the row says it is that
// command's work. The commands that end the session are checked apart, last. The table of
// commands and outcomes is written to the test's output after the walk, below the failures (so
// that a log cut short after the test's first lines still shows them); QX_WALK_WRITE names a file
// the walk writes the table of expectations to, as it found them.
#include "main/tests/ProgramFixture.h"
#include "platform/engine/diagram/DiagramOps.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/startup/BrowserActions.h"
#include "main/commands/SearchCommand.h"
#include "main/infrastructure/Statline.h"

#include "platform/engine/imf/EngineMenus.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/win/Menus.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPointer>
#include <QMdiSubWindow>
#include <QUndoStack>
#include <QDockWidget>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <map>
#include <set>

namespace qx::main::test {
namespace {

// Commands being built elsewhere that are let through here until they are carried out; empty
// when every command of the bars is built.
const std::set<QString> kPendingCommands = {};

// The commands that end the session, checked apart after the walk: closing the encyclopedia and
// leaving the program.
const QString kCloseEncyclopedia = QStringLiteral("QXIDM_155");
const QString kExit = QStringLiteral("QXIDM_251");

// Edit > Copy.
const QString kCopy = QStringLiteral("QXIDM_84");

// The modes of the view: Rubber-Band Select, Connect Mode, Pan, Format Painter.
const QStringList kViewModes{QStringLiteral("QXIDM_240"), QStringLiteral("QXIDM_183"), QStringLiteral("QXIDM_351"),
                             QStringLiteral("QXIDM_27")};

// Two of the search scopes: all items and definitions.
const QString kScopeAll = QStringLiteral("QXIDM_10038");
const QString kScopeDefinitions = QStringLiteral("QXIDM_10040");

// The zoom the diagram is shown at when a command starts: none of the zoom commands leaves it
// as it is.
constexpr qint32 kStartZoom = 90;

class ProgramCommandsTest : public ProgramFixture {
 protected:
  // What a user can see of the program, taken before and after a click.
  struct Picture {
    QByteArray view;          // the drawing area and the panes, as shown
    QByteArray store;         // the encyclopedia's file and its write-ahead log
    QByteArray clipboard;     // what the clipboard holds
    QSet<QWidget*> windows;   // the windows shown
    qsizetype messages = 0;   // message boxes so far
    qsizetype dialogs = 0;    // modal dialogs so far
    QString status;           // the status line
    QByteArray marks;         // the tools' check marks and the lengths of their lists
    QMap<QString, QString> texts;  // what the lists and boxes of the tools show
    QWidget* focus = nullptr; // the widget with the keyboard focus
    QWidget* pane = nullptr;  // the active pane
    qsizetype changes = 0;    // changes recorded for undo in the active diagram
    QByteArray document;      // the active diagram's fields and whether it has unsaved changes
    const void* drawing = nullptr;  // the diagram window those two are of
  };

  QString statusLine() const {
    QString text;
    for (QLabel* panel : mainWindow()->statusBar()->findChildren<QLabel*>()) text += panel->text() + u'|';
    return text;
  }

  // The drawing area and the panes, as shown.
  QByteArray viewPicture() const {
    QCryptographicHash view(QCryptographicHash::Sha1);
    const auto add = [&view](QWidget* w) {
      if (!w || !w->isVisible()) return;
      const QImage image = w->grab().toImage();
      view.addData(QByteArray::number(w->width()) + 'x' + QByteArray::number(w->height()));
      view.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    };
    QMainWindow* window = mainWindow();
    add(window->centralWidget());
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) add(dock);
    return view.result();
  }

  Picture picture() {
    Picture p;
    QMainWindow* window = mainWindow();
    p.view = viewPicture();
    // The store writes ahead into its log before its file: both are what it holds.
    p.store = fileHash(sample) + fileHash(sample + QStringLiteral("-wal"));
    if (const QMimeData* data = QApplication::clipboard()->mimeData()) {
      QCryptographicHash clip(QCryptographicHash::Sha1);
      for (const QString& format : data->formats()) clip.addData(format.toUtf8() + data->data(format));
      p.clipboard = clip.result();
    }
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != window) p.windows << w;
    p.messages = messages.size();
    p.dialogs = dialogs.size();
    p.status = statusLine();
    QXToolbarTools* tools = toolbar()->Tools();
    for (qint32 i = 0; i < tools->Count(); ++i)
      if (const auto tool = tools->itemAt(i)) {
        p.marks += tool->Checked() ? '1' : '0';
        // Whether it is shown (an entry of a list menu, such as a recent link, comes and goes).
        p.marks += tool->Visible() ? 'v' : 'h';
        // A list tool's entries (a work reference is kept in its list).
        if (tool->ControlType() == 2 && tool->Control()) p.marks += QByteArray::number(tool->Control()->ListCount());
        // What a list or a box shows (the style tools show the style of the selection).
        if (tool->ControlType() == 2 || tool->ControlType() == 3) p.texts[tool->name()] = tool->Text();
      }
    p.focus = QApplication::focusWidget();
    if (QXDockSystem* dock = state().gMainForm->Dock()) p.pane = dock->GetActiveForm();
    if (engine::DiagramView* drawing = activeDrawing(); drawing && drawing->undoStack()) {
      p.drawing = drawing;
      p.changes = drawing->undoStack()->count();
      // The diagram's own fields (its level number, its lock), kept with it when it is saved.
      const engine::DiagramDocument& document = drawing->diagram()->document;
      QCryptographicHash fields(QCryptographicHash::Sha1);
      fields.addData(QByteArray(document.isDirty() ? "dirty" : "saved"));
      for (auto it = document.fields().cbegin(); it != document.fields().cend(); ++it)
        fields.addData(QByteArray::number(it.key()) + '=' + it.value().toUtf8() + '\n');
      p.document = fields.result();
    }
    return p;
  }

  QXToolbar* toolbar() const { return state().gMainForm->ATB(); }

  // Each command starts from the same place: the sample open, its diagram shown as it is stored
  // (what an earlier command changed in it is dropped) at a zoom no command of the walk starts
  // from, the first of the same two symbols copied and both selected.
  void ensureContext() {
    engine::EngineState& engine = engine::EngineState::instance();
    if (!engine.encyclopedia()) {
      ASSERT_TRUE(fileOpen(sample, kPassword));
    }
    settle();
    ASSERT_NE(engine.encyclopedia(), nullptr) << "the sample did not open again";
    // The drawing area shown again when a command hid it.
    if (const auto hide = toolbar()->Tools()->item(QStringLiteral("QXIDM_503")); hide && hide->Checked())
      state().gMainForm->Dock()->HideWorkspace();
    // The panes shown again when a command auto-hid them all, as the user clicks the tool again.
    if (const auto autoHide = toolbar()->Tools()->item(QStringLiteral("QXIDM_500")); autoHide && autoHide->Checked()) {
      autoHide->Control()->Execute();
      settle();
      ApplyPendingToolUpdates();
      ASSERT_FALSE(autoHide->Checked()) << "Auto-Hide All Panes stays on";
    }
    engine::DiagramView* view = activeDrawing();
    if (view && view->diagram()->document.ddId() == diagramId) {
      // What the last command changed is undone; a diagram that still differs from the store
      // is closed without saving and read again.
      while (view->undoStack()->canUndo()) view->undo();
      if (view->diagram()->document.isDirty()) {
        closeDiscarding(view);
        view = nullptr;
      } else {
        view->undoStack()->clear();
      }
    }
    if (!view || view->diagram()->document.ddId() != diagramId) {
      openDiagram();
      view = activeDrawing();
    }
    ASSERT_NE(view, nullptr) << "no diagram window is active; windows: "
                             << mainWindow()->findChild<QMdiArea*>()->subWindowList().size();
    ASSERT_FALSE(view->diagram()->document.isDirty()) << "the diagram was not read afresh";
    // Back to selecting when a draw tool was chosen.
    if (view->diagram()->drawTool) {
      QTest::keyClick(view->viewport(), Qt::Key_Escape);
      settle();
    }
    // The modes of the view a command turned on (a click in them bands, connects, pans or
    // paints) clicked off again, as the user clicks their tools.
    for (const QString& mode : kViewModes)
      if (const auto tool = toolbar()->Tools()->item(mode); tool && tool->Checked()) {
        tool->Control()->Execute();
        settle();
        ApplyPendingToolUpdates();
        ASSERT_FALSE(tool->Checked()) << mode.toStdString() << " stays on";
      }
    if (view->zoom() != kStartZoom) view->setZoom(kStartZoom);
    const QList<qint32> pair = chosenPair(view->diagram()->document);
    ASSERT_EQ(pair.size(), 2) << "the diagram has fewer than two symbols";
    focusDiagram();
    if (HasFatalFailure()) return;
    // The first of the two symbols clicked and copied with the copy key: the clipboard holds it,
    // so that Paste has something to place and Copy and Cut of both change what it holds.
    clickSymbol(view, pair[0], {});
    if (HasFatalFailure()) return;
    ASSERT_EQ(view->diagram()->selection, QList<qint32>{pair[0]}) << "a click did not select the symbol alone";
    QApplication::clipboard()->clear();
    // As a user's key comes a moment after the click: the menus' tick has caught up with the
    // selection and Copy is on.
    const auto copy = toolbar()->Tools()->item(kCopy);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(QTest::qWaitFor([&copy] { return copy->Enabled(); }, 5000)) << "Copy stays off with a symbol selected";
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const bool copied = QTest::qWaitFor(
        [] { return QApplication::clipboard()->mimeData() && !QApplication::clipboard()->mimeData()->formats().isEmpty(); }, 5000);
    ASSERT_TRUE(copied) << "Ctrl+C did not copy the clicked symbol";
    // The second added by a Ctrl+click: both are selected and shown so.
    clickSymbol(view, pair[1], Qt::ControlModifier);
    if (HasFatalFailure()) return;
    ASSERT_EQ(view->diagram()->selection, pair) << "a Ctrl+click did not add the second symbol";
    for (const qint32 symbol : pair)
      ASSERT_TRUE(view->item(symbol) && view->item(symbol)->isMarked()) << "a selected symbol is not shown selected";
    ApplyPendingToolUpdates();
    focusDiagram();
  }

  // A click on the symbol where the view shows it: the view scrolled to it first, as a user
  // scrolls to what is out of sight, and the mouse on a point of it that no other symbol covers.
  void clickSymbol(engine::DiagramView* view, qint32 symbol, Qt::KeyboardModifiers modifiers) {
    const engine::DiagramItem* item = view->item(symbol);
    ASSERT_NE(item, nullptr) << "the symbol is not shown";
    // The point of it nearest its centre that no symbol on top of it covers (the lanes of a
    // pool cover all of it but its header), on a grid over it.
    const QRectF rect = item->rect();
    const qreal step = std::max<qreal>(2, std::min(rect.width(), rect.height()) / 40);
    const auto own = [view, symbol](const QPointF& p) {
      return view->symbolAt(view->mapFromScene(p)) == symbol;
    };
    QPointF target = rect.center();
    qreal nearest = -1;
    for (qreal x = rect.left() + step / 2; x < rect.right(); x += step)
      for (qreal y = rect.top() + step / 2; y < rect.bottom(); y += step)
        if (const qreal d = QLineF(QPointF(x, y), rect.center()).length(); (nearest < 0 || d < nearest) && own({x, y})) {
          nearest = d;
          target = QPointF(x, y);
        }
    // Scrolled to it when out of sight, as a user scrolls there.
    if (!view->viewport()->rect().adjusted(4, 4, -4, -4).contains(view->mapFromScene(target))) view->centerOn(target);
    settle();
    const QPoint at = view->mapFromScene(target);
    ASSERT_EQ(view->symbolAt(at), symbol) << "no point of the symbol is its own to click";
    ASSERT_TRUE(view->viewport()->rect().contains(at)) << "the symbol is out of sight";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
    settle();
  }

  // The main window active and the keyboard in the diagram, as after the user's clicks on its
  // symbols (what the last command opened or closed may have taken them; a command clicked
  // while the program is not the active one would find no active diagram window).
  void focusDiagram() {
    engine::DiagramView* view = activeDrawing();
    ASSERT_NE(view, nullptr) << "no diagram window is active";
    mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow(), 10000)) << "the main window is not active";
    // On a busy machine the focus may take a while to arrive: asked again until it does.
    QDeadlineTimer deadline(10000);
    while (QApplication::focusWidget() != view && !deadline.hasExpired()) {
      for (QWidget* w = view; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) sub->mdiArea()->setActiveSubWindow(sub);
      view->setFocus(Qt::MouseFocusReason);
      QTest::qWaitFor([view] { return QApplication::focusWidget() == view; }, 200);
    }
    ASSERT_EQ(QApplication::focusWidget(), view)
        << "the diagram does not have the keyboard: "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
  }

  // The diagram's window closed without keeping its changes.
  void closeDiscarding(engine::DiagramView* view) {
    qx::win::MessageBoxService::setPresenter([](const qx::win::MessageBoxRequest& r) {
      return (r.style & 0xF) == qx::win::vbYesNoCancel || (r.style & 0xF) == qx::win::vbYesNo
                 ? qx::win::vbNo
                 : qx::win::messageBoxDefaultAnswer(r.style);
    });
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
        sub->close();
        break;
      }
    settle(100);
    qx::win::MessageBoxService::setPresenter([this](const qx::win::MessageBoxRequest& r) {
      messages << r.text;
      std::cerr << "message box: " << r.text.toStdString() << std::endl;
      return qx::win::messageBoxDefaultAnswer(r.style);
    });
  }

  // The two symbols every command works on, the same in every run: the first two nodes (in the
  // diagram's order) that every arranging and selecting command changes something of: they
  // share no edge, centre or size, a third node has the type of one of them, and a line joins
  // one of them to a third node. The first two nodes when no pair is that different.
  static QList<qint32> chosenPair(const engine::DiagramDocument& document) {
    QList<const engine::DiagramSymbol*> nodes;
    for (const engine::DiagramSymbol& s : document.symbols())
      if (!s.isLine()) nodes << &s;
    if (nodes.size() < 2) return {};
    const auto apart = [](const engine::SymbolData& a, const engine::SymbolData& b) {
      return a.x != b.x && a.y != b.y && a.x + a.cx != b.x + b.cx && a.y + a.cy != b.y + b.cy &&
             2 * a.x + a.cx != 2 * b.x + b.cx && 2 * a.y + a.cy != 2 * b.y + b.cy && a.cx != b.cx && a.cy != b.cy;
    };
    const auto others = [&](const engine::DiagramSymbol* a, const engine::DiagramSymbol* b) {
      bool sameType = false, joined = false;
      for (const engine::DiagramSymbol* n : nodes)
        if (n != a && n != b && (n->type() == a->type() || n->type() == b->type())) sameType = true;
      for (const engine::DiagramSymbol& l : document.symbols()) {
        if (!l.isLine() || !l.fromSymbol || !l.toSymbol) continue;
        const bool fromPair = l.fromSymbol == a->ddId() || l.fromSymbol == b->ddId();
        const bool toPair = l.toSymbol == a->ddId() || l.toSymbol == b->ddId();
        if (fromPair != toPair) joined = true;
      }
      return sameType && joined;
    };
    for (qsizetype i = 0; i < nodes.size(); ++i)
      for (qsizetype j = i + 1; j < nodes.size(); ++j)
        if (apart(nodes[i]->data, nodes[j]->data) && others(nodes[i], nodes[j]))
          return {nodes[i]->handle, nodes[j]->handle};
    return {nodes[0]->handle, nodes[1]->handle};
  }

  engine::DiagramView* activeDrawing() const {
    QMdiArea* area = mainWindow()->findChild<QMdiArea*>();
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    if (!sub) return nullptr;
    for (engine::DiagramView* v : sub->findChildren<engine::DiagramView*>())
      if (v->isVisible() && v->diagram()) return v;
    return nullptr;
  }

  // The diagram opened as the explorers open an item (what the explorer shows changes with
  // the walk's commands).
  void openDiagram() {
    ASSERT_TRUE(OpenItemFromBrowser(kItemKindDiagram, 0, diagramId, false, true, 0)) << diagramName.toStdString();
    settle(300);
    // Its window made the active one (a window opened while none is active may not become it).
    QMdiArea* area = mainWindow()->findChild<QMdiArea*>();
    QTest::qWaitFor(
        [this, area] {
          for (QMdiSubWindow* sub : area->subWindowList())
            for (engine::DiagramView* v : sub->findChildren<engine::DiagramView*>())
              if (v->diagram() && v->diagram()->document.ddId() == diagramId) return true;
          return false;
        },
        10000);
    for (QMdiSubWindow* sub : area->subWindowList())
      for (engine::DiagramView* v : sub->findChildren<engine::DiagramView*>())
        if (v->diagram() && v->diagram()->document.ddId() == diagramId && area->activeSubWindow() != sub)
          area->setActiveSubWindow(sub);
    if (QMdiSubWindow* sub = area->activeSubWindow()) sub->showMaximized();
    settle(100);
  }

  // A modal window that does not go through the program's modal display (a message box of Qt,
  // a print or file dialog) is noted and closed while a command runs.
  void closeStrayModals() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      dialogs << QStringLiteral("popup menu");
      popup->close();
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    dialogs << (modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className()) : modal->objectName());
    if (auto* d = qobject_cast<QDialog*>(modal))
      d->reject();
    else
      modal->close();
  }

  static bool changed(const Picture& before, const Picture& after) {
    return after.store != before.store || after.changes != before.changes || after.document != before.document ||
           after.dialogs != before.dialogs ||
           after.windows != before.windows || after.messages != before.messages || after.view != before.view ||
           after.marks != before.marks || after.focus != before.focus || after.pane != before.pane ||
           after.clipboard != before.clipboard || after.status != before.status;
  }

  // Clicks the tool as the user's click reaches it (its control raises Execute) and says what
  // came of it: its kind and what shows which (a dialog's name, a message's or the status
  // line's text, a file's type); "" when nothing did.
  QString click(QXToolbarTool* tool) {
    // Every modal dialog goes to the fixture's scripts (a dialog shown by a command's own
    // nested loop may have used the handler up).
    if (qx::ui::pendingModalHandlers() == 0) armDialogs();
    focusDiagram();
    if (::testing::Test::HasFatalFailure()) return QStringLiteral("FAIL no context");
    // The status line emptied: what a command says there is its own, even when an earlier one
    // said the same.
    SetStatusPanelText(1, QString());
    settle();
    savedFile.clear();
    Picture before = picture();
    QTimer stray;
    QObject::connect(&stray, &QTimer::timeout, [this] { closeStrayModals(); });
    stray.start(100);
    // A list offers its next entry, a box takes a text: choosing what is chosen already changes
    // nothing.
    qx::ui::CommandBarControl* control = tool->Control();
    // A search scope that is the current one already: another scope is chosen first, as the
    // user's earlier choice.
    if (tool->Checked() && IsSearchContextTool(tool->name())) {
      const QString other = tool->name() == kScopeDefinitions ? kScopeAll : kScopeDefinitions;
      if (const auto scope = toolbar()->Tools()->item(other)) scope->Control()->Execute();
      settle();
      before = picture();
    }
    if (tool->ControlType() == 2 && control->ListCount() > 1)
      control->setListIndex(control->ListIndex() % control->ListCount() + 1);
    else if (tool->ControlType() == 2 || tool->ControlType() == 3)
      control->setText(control->Text() + QStringLiteral("1"));
    control->Execute();
    settle(100);
    ApplyPendingToolUpdates();
    Picture after = picture();
    // What a command shows after a timer or a queued call may be late on a busy machine: the
    // picture is taken again for a while before the command counts as having done nothing.
    for (QDeadlineTimer late(3000); !changed(before, after) && !QFile::exists(openedMark) && !late.hasExpired();) {
      settle(100);
      ApplyPendingToolUpdates();
      after = picture();
    }
    stray.stop();
    // The windows it opened are closed again.
    for (QWidget* w : after.windows - before.windows) w->close();
    settle();

    const QStringList refused{LocalString(57010), LocalString(57011), LocalString(57012).section(u'{', 0, 0)};
    const auto refusal = [&refused](const QString& text) {
      for (const QString& r : refused)
        if (!r.isEmpty() && text.contains(r)) return true;
      return false;
    };
    for (const QString& m : messages.mid(before.messages))
      if (refusal(m)) return QStringLiteral("FAIL engine code: ") + m;
    // A program of the desktop started (a web page opened): the stand-in opener leaves a mark.
    if (QFile::exists(openedMark)) {
      QFile::remove(openedMark);
      return QStringLiteral("opened");
    }
    const QString status = statusChange(before.status, after.status);
    if (!status.isEmpty() && refusal(status)) return QStringLiteral("FAIL engine code: ") + status;
    // A file written where its save dialog was told: what it holds is checked.
    if (!savedFile.isEmpty() && QFileInfo(savedFile).size() > 0) {
      const QString fault = fileFault(savedFile);
      const QString kind = QStringLiteral("file ") + QFileInfo(savedFile).suffix();
      return fault.isEmpty() ? kind : QStringLiteral("FAIL ") + kind + QStringLiteral(": ") + fault;
    }
    // The diagram's history and fields when it is the same diagram window (one closed or hidden
    // is a change of the view).
    const bool sameDrawing = after.drawing == before.drawing;
    if (after.store != before.store || (sameDrawing && (after.changes != before.changes || after.document != before.document)))
      return QStringLiteral("model");
    if (after.dialogs != before.dialogs) return QStringLiteral("dialog ") + dialogs.mid(before.dialogs).join(u',');
    if (after.windows != before.windows) return QStringLiteral("window");
    if (after.messages != before.messages) return QStringLiteral("message ") + messages.mid(before.messages).join(u' ');
    if (after.clipboard != before.clipboard) return QStringLiteral("clipboard");
    if (after.marks != before.marks) return QStringLiteral("view");
    // Another tool shows something else (what the clicked one shows is the walk's own choice).
    before.texts.remove(tool->name());
    after.texts.remove(tool->name());
    if (after.texts != before.texts) return QStringLiteral("view");
    const bool focusMoved = after.focus != before.focus, paneMoved = after.pane != before.pane;
    if (after.view != before.view) {
      // What the panes show changes with the keyboard's focus (the marked item of a tree): with
      // the focus back in the diagram, a picture that is the one from before was no more than
      // that.
      if (!focusMoved && !paneMoved) return QStringLiteral("view");
      focusDiagram();
      settle();
      if (viewPicture() != before.view) return QStringLiteral("view");
    }
    if (paneMoved) return QStringLiteral("pane");
    if (focusMoved) return QStringLiteral("focus");
    if (!status.isEmpty()) return QStringLiteral("status ") + status;
    return {};
  }

  // The panels of the status line that a command changed, with their new text.
  static QString statusChange(const QString& before, const QString& after) {
    const QStringList was = before.split(u'|'), is = after.split(u'|');
    QStringList changed;
    for (qsizetype i = 0; i < is.size(); ++i)
      if ((i >= was.size() || was[i] != is[i]) && !is[i].isEmpty()) changed << is[i];
    return changed.join(QStringLiteral(" | "));
  }

  // What is wrong with a file a command wrote; "" when it is sound: a PDF holds the words of the
  // names of the diagram's symbols as text, a picture is not of one colour, a drawing is SVG,
  // and any other file is not empty.
  QString fileFault(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"pdf") {
      const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
      if (pdftotext.isEmpty()) return QStringLiteral("pdftotext is missing (scripts/setup installs poppler-utils)");
      QProcess text;
      text.start(pdftotext, {path, QStringLiteral("-")});
      if (!text.waitForFinished(30000) || text.exitCode() != 0)
        return QStringLiteral("pdftotext could not read it: ") + QString::fromUtf8(text.readAllStandardError());
      const QStringList words = QString::fromUtf8(text.readAllStandardOutput())
                                    .normalized(QString::NormalizationForm_KC)
                                    .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
      const QSet<QString> printed(words.cbegin(), words.cend());
      const engine::DiagramView* view = activeDrawing();
      if (!view) return QStringLiteral("no diagram to compare it with");
      qsizetype names = 0;
      for (const engine::DiagramSymbol& s : view->diagram()->document.symbols()) {
        if (s.data.hidden || s.record.item.name.trimmed().isEmpty()) continue;
        ++names;
        for (const QString& word : s.record.item.name.split(u' ', Qt::SkipEmptyParts))
          if (!printed.contains(word)) return QStringLiteral("its text lacks \"%1\" of the name \"%2\"").arg(word, s.record.item.name);
      }
      return names > 0 ? QString() : QStringLiteral("the diagram has no named symbol to look for");
    }
    if (suffix == u"svg") {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) && file.readAll().contains("<svg") ? QString() : QStringLiteral("no SVG drawing");
    }
    if (suffix == u"png" || suffix == u"jpg" || suffix == u"jpeg" || suffix == u"bmp") {
      const QImage image(path);
      if (image.isNull()) return QStringLiteral("not a picture");
      // Blank: every pixel the colour of the first one (give or take a JPEG's noise).
      const QColor first = image.pixelColor(0, 0);
      qsizetype other = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (std::abs(c.red() - first.red()) + std::abs(c.green() - first.green()) + std::abs(c.blue() - first.blue()) > 48) ++other;
        }
      return other > 0 ? QString() : QStringLiteral("the picture is blank");
    }
    return {};
  }

  // The desktop's opener of files and web pages, as a program that only leaves a mark, first on
  // the path.
  void standInOpener() {
    const QString folder = qx::test::testRoot() + QStringLiteral("/opener");
    QDir().mkpath(folder);
    openedMark = folder + QStringLiteral("/opened");
    QFile script(folder + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\necho \"$1\" > '" + openedMark.toUtf8() + "'\n"));
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", folder.toUtf8() + ':' + qgetenv("PATH"));
  }

  QString diagramName;
  qint32 diagramId = 0;
  QString openedMark;
  // The file the last save dialog was told to write, and how many it was told so far.
  QString savedFile;
  int savedFiles = 0;
};

// One row of the table of expectations: what came of the command's click (its kind, then what
// shows which, or the start of it) and, in a few words, what the command does.
struct Expectation {
  QString outcome;
  QString does;
};

// The kinds of outcome a row may expect.
const QSet<QString> kOutcomeKinds{QStringLiteral("model"),   QStringLiteral("dialog"),  QStringLiteral("window"),
                                  QStringLiteral("message"), QStringLiteral("file"),    QStringLiteral("clipboard"),
                                  QStringLiteral("view"),    QStringLiteral("opened"),  QStringLiteral("pane"),
                                  QStringLiteral("focus"),   QStringLiteral("status"),  QStringLiteral("disabled"),
                                  QStringLiteral("popup"),   QStringLiteral("hidden")};

// The table of expectations: a row a line, "command<TAB>outcome<TAB>what it does"; empty lines
// and lines starting with # are left out. A malformed row is a fault of the table.
std::map<QString, Expectation> readExpectations(const QString& path, QStringList* faults) {
  std::map<QString, Expectation> rows;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *faults << QStringLiteral("the table of expectations cannot be read: ") + path;
    return rows;
  }
  qsizetype number = 0;
  for (const QByteArray& bytes : file.readAll().split('\n')) {
    ++number;
    const QString line = QString::fromUtf8(bytes).trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = line.split(u'\t');
    const QString where = QStringLiteral("line %1: ").arg(number);
    if (fields.size() != 3 || fields[2].trimmed().isEmpty())
      *faults << where + QStringLiteral("a row is a command, its outcome and what it does, apart by tabs");
    else if (const QStringList alternatives = fields[1].split(QStringLiteral(" | "));
             std::any_of(alternatives.begin(), alternatives.end(),
                         [](const QString& a) { return !kOutcomeKinds.contains(a.section(u' ', 0, 0)); }))
      *faults << where + QStringLiteral("no such outcome: ") + fields[1];
    else if (!rows.emplace(fields[0], Expectation{fields[1], fields[2]}).second)
      *faults << where + QStringLiteral("a second row of ") + fields[0];
  }
  return rows;
}

// Whether an outcome is the one a row expects: the same kind, and what shows which starting with
// the row's text (a dialog's name, the start of a reason or of a message); a row that lists
// alternatives (" | ") is met by any of them.
bool meets(const QString& outcome, const QString& expected) {
  const QStringList alternatives = expected.split(QStringLiteral(" | "));
  return std::any_of(alternatives.begin(), alternatives.end(), [&outcome](const QString& e) {
    return outcome.section(u' ', 0, 0) == e.section(u' ', 0, 0) &&
           outcome.section(u' ', 1).simplified().startsWith(e.section(u' ', 1));
  });
}

// An outcome as a row expects it: a dialog by its first name, a text by its start.
QString expectationOf(const QString& outcome) {
  const QString kind = outcome.section(u' ', 0, 0);
  QString detail = outcome.section(u' ', 1);
  if (kind == u"dialog") detail = detail.section(u',', 0, 0);
  detail = detail.simplified().left(60).trimmed();
  return detail.isEmpty() ? kind : kind + u' ' + detail;
}

// Qt's note that the offscreen platform cannot pass on size hints comes with every dialog: left
// out of the output, which stays short enough to show what failed.
QtMessageHandler gPreviousHandler = nullptr;
void withoutSizeHintNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QLatin1String("propagateSizeHints"))) return;
  if (gPreviousHandler) gPreviousHandler(type, context, text);
}

TEST_F(ProgramCommandsTest, EveryCommandDoesItsWorkOrSaysWhyItIsOff) {
  gPreviousHandler = qInstallMessageHandler(withoutSizeHintNotes);
  const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(gPreviousHandler); });
  standInOpener();
  // A command that asks for a value is given one the view does not have yet (a zoom of 150%,
  // a text with one more letter, the last entry of a list); the question counts as its dialog.
  qx::ui::PromptService::setPresenter([this](const qx::ui::PromptRequest& r) {
    dialogs << QStringLiteral("prompt ") + r.caption;
    if (r.kind == qx::ui::PromptRequest::List)
      return r.items.isEmpty() ? qx::ui::PromptAnswer{} : qx::ui::PromptAnswer{true, r.items.last().first, r.items.last().second};
    bool number = false;
    r.initial.toInt(&number);
    return qx::ui::PromptAnswer{true, number ? QStringLiteral("150") : r.initial + u'1', 0};
  });
  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1400, 900);
  window->show();
  settle();
  diagramId = diagramWithSymbols();
  ASSERT_NE(diagramId, 0);
  {
    engine::ItemRecord r;
    ASSERT_TRUE(engine::EngineState::instance().encyclopedia()->store().read(diagramId, &r));
    diagramName = r.item.name;
  }
  // A command that opens the encyclopedia opens the sample again.
  script[QStringLiteral("frmOpenEncyclopedia")] = [this](QDialog* d) {
    d->findChild<QAbstractButton*>("optFile")->click();
    d->findChild<QLineEdit*>("filePath")->setText(sample);
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  // A command that writes a file is given one in the test's folder, of the type its dialog
  // offers first; what the command wrote there is checked by its content.
  const QString files = qx::test::testRoot() + QStringLiteral("/written");
  ASSERT_TRUE(QDir().mkpath(files));
  script[QStringLiteral("frmSaveFile")] = [this, files](QDialog* d) {
    auto* dialog = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(dialog, nullptr);
    const QString suffix = dialog->defaultSuffix().isEmpty() ? QStringLiteral("out") : dialog->defaultSuffix();
    savedFile = files + QStringLiteral("/file%1.").arg(++savedFiles) + suffix;
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(savedFile);
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
  };
  ensureContext();
  if (HasFatalFailure()) return;

  // The tools to click: those of every band (the shipped toolbar file's and the engine's menus
  // mirrored on the command bars), then the engine's own menu commands by their tools.
  QStringList names;
  QMap<QString, QString> shownIn;  // the band a tool was found in, by its caption
  QXToolbar* atb = toolbar();
  for (qint32 b = 0; b < atb->Bands()->Count(); ++b) {
    QXToolbarBand* band = atb->Bands()->Item(b);
    for (qint32 t = 0; t < band->Tools()->Count(); ++t)
      if (const auto tool = band->Tools()->itemAt(t); tool && !names.contains(tool->name())) {
        names << tool->name();
        shownIn[tool->name()] = plain(band->Caption()).remove(QRegularExpression(QStringLiteral("^id_")));
      }
  }
  QList<qx::win::HMENU> menus{engine::EngineMenus::instance().mainMenu()};
  for (const char* context : {"SYMCONTEXT", "DGMCONTEXT"}) menus << engine::EngineMenus::instance().popup(context);
  QStringList engineCommands;
  for (qsizetype m = 0; m < menus.size(); ++m)
    for (int pos = 0; menus[m] && pos < qx::win::GetMenuItemCount(menus[m]); ++pos) {
      if (const qx::win::HMENU sub = qx::win::GetSubMenu(menus[m], pos)) {
        menus << sub;
        continue;
      }
      const qx::win::UINT id = qx::win::GetMenuItemID(menus[m], pos);
      if (id == 0 || id == qx::win::UINT(-1)) continue;
      const QString name = QStringLiteral("QXIDM_") + QString::number(id & 0xFFFF);
      engineCommands << name;
      if (!names.contains(name)) names << name;
    }

  // What each command is expected to do.
  QStringList tableFaults;
  const std::map<QString, Expectation> expected = readExpectations(QString::fromUtf8(QX_WALK_TABLE), &tableFaults);
  EXPECT_TRUE(tableFaults.isEmpty()) << tableFaults.join(u'\n').toStdString();

  std::map<QString, QStringList> outcomes;  // kind -> commands
  QStringList failures;
  QStringList table{QStringLiteral("command\tcaption\toutcome")};
  QStringList written;  // the table of expectations as the walk found it
  QSet<QString> walked;
  // QX_WALK_COMMANDS (names, comma-separated) walks only those, to look into one by hand.
  const QStringList only = qEnvironmentVariable("QX_WALK_COMMANDS").split(u',', Qt::SkipEmptyParts);
  for (const QString& name : names) {
    if (name == kExit || name == kCloseEncyclopedia) continue;
    if (!only.isEmpty() && !only.contains(name)) continue;
    walked << name;
    ensureContext();
    if (HasFatalFailure()) return;
    const qx::com::Ptr<QXToolbarTool> tool = atb->Tools()->item(name);
    QString outcome;
    if (!tool) {
      outcome = engineCommands.contains(name) ? QStringLiteral("FAIL engine command without a tool")
                                              : QStringLiteral("FAIL not a tool");
    } else if (tool->SubBand() || tool->ControlType() == 1 || tool->ControlType() == 5) {
      outcome = QStringLiteral("popup");
    } else if (!tool->Visible()) {
      outcome = QStringLiteral("hidden");
    } else if (!tool->Enabled()) {
      outcome = tool->DisabledReason().isEmpty() ? QStringLiteral("FAIL disabled without a reason")
                                                 : QStringLiteral("disabled ") + tool->DisabledReason();
    } else {
      outcome = click(tool.get());
      if (outcome.isEmpty()) outcome = QStringLiteral("FAIL did nothing");
    }
    if (outcome.startsWith(u"FAIL") && kPendingCommands.count(name)) outcome = QStringLiteral("pending ") + outcome;
    const QString caption = tool ? plain(tool->Caption()) : QString();
    table << name + u'\t' + caption + u'\t' + outcome;
    outcomes[outcome.section(u' ', 0, 0)] << name;
    const auto row = expected.find(name);
    if (outcome.startsWith(u"FAIL"))
      failures << name + u' ' + caption + QStringLiteral(": ") + outcome;
    else if (row == expected.end())
      failures << name + u' ' + caption + QStringLiteral(": no row in the table; it came to ") + outcome;
    else if (!meets(outcome, row->second.outcome))
      failures << name + u' ' + caption + QStringLiteral(": expected ") + row->second.outcome + QStringLiteral(", came to ") + outcome;
    // A new row says where the command is and what it is called, until someone says more.
    const QString where = shownIn.value(name, QStringLiteral("engine menu"));
    written << name + u'\t' + expectationOf(outcome) + u'\t' +
                   (row != expected.end() ? row->second.does : (where.isEmpty() ? QString() : where + QStringLiteral(" > ")) + caption);
  }
  // A row whose command the walk no longer finds is a command gone from the menus.
  if (only.isEmpty())
    for (const auto& [name, row] : expected)
      if (!walked.contains(name)) failures << name + QStringLiteral(": a row of the table, but no tool of the menus");
  EXPECT_TRUE(failures.isEmpty()) << failures.size() << " commands:\n" << failures.join(u'\n').toStdString();
  std::cout << table.join(u'\n').toStdString() << std::endl;
  std::cout << "summary:";
  for (const auto& [kind, list] : outcomes) std::cout << ' ' << kind.toStdString() << '=' << list.size();
  std::cout << std::endl;
  if (const QString file = qEnvironmentVariable("QX_WALK_WRITE"); !file.isEmpty()) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    out.write((written.join(u'\n') + u'\n').toUtf8());
  }
  // Every pending command is still one: an entry the work has caught up with goes from the list.
  for (const QString& pending : kPendingCommands)
    EXPECT_TRUE(outcomes[QStringLiteral("pending")].contains(pending)) << pending.toStdString() << " works now";

  // Apart: closing the encyclopedia closes it; leaving the program ends it.
  ensureContext();
  if (HasFatalFailure()) return;
  const qx::com::Ptr<QXToolbarTool> close = atb->Tools()->item(kCloseEncyclopedia);
  ASSERT_TRUE(close && close->Enabled());
  close->Control()->Execute();
  settle(200);
  EXPECT_EQ(engine::EngineState::instance().encyclopedia(), nullptr) << "the encyclopedia is still open";
  const qx::com::Ptr<QXToolbarTool> exit = atb->Tools()->item(kExit);
  ASSERT_TRUE(exit && exit->Enabled());
  exit->Control()->Execute();
  settle(200);
  EXPECT_TRUE(state().processEnding) << "the program goes on after Exit";
}

// Window > Open Windows lists the open windows as the Window menu opens, in the order they were
// opened, the active one marked; choosing one brings it to the front.
TEST_F(ProgramCommandsTest, OpenWindowsListsTheWindowsAndActivatesTheChosenOne) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
  const QList<qint32> diagrams = ency->store().find(engine::ItemFilter{1, 0, {}, 0});
  ASSERT_GE(diagrams.size(), 2) << "the sample has fewer than two diagrams";
  for (const qint32 id : diagrams.mid(0, 2)) {
    ASSERT_TRUE(OpenItemFromBrowser(kItemKindDiagram, 0, id, false, true, 0));
    settle(300);
  }
  QMdiArea* area = window->findChild<QMdiArea*>();
  const QList<QMdiSubWindow*> open = area->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(open.size(), 2);
  ASSERT_EQ(area->activeSubWindow(), open[1]);

  QAction* list = menuAction(window, "Window", "Open Windows");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isEnabled()) << "Open Windows is off with two windows open";
  ASSERT_NE(list->menu(), nullptr);
  emit list->menu()->aboutToShow();
  QList<QAction*> entries;
  QStringList captions;
  for (QAction* a : list->menu()->actions())
    if (a->isVisible() && !a->isSeparator()) {
      entries << a;
      captions << plain(a->text());
    }
  EXPECT_EQ(captions, QStringList({QStringLiteral("1 ") + open[0]->windowTitle(), QStringLiteral("2 ") + open[1]->windowTitle()}));
  ASSERT_EQ(entries.size(), 2);
  EXPECT_FALSE(entries[0]->isChecked());
  EXPECT_TRUE(entries[1]->isChecked()) << "the active window is not marked";
  entries[0]->trigger();
  settle(100);
  EXPECT_EQ(area->activeSubWindow(), open[0]) << "the chosen window is not in front";

  // A window closed since: the list follows it the next time the menu opens.
  open[1]->close();
  settle(200);
  list = menuAction(window, "Window", "Open Windows");
  ASSERT_TRUE(list && list->menu());
  emit list->menu()->aboutToShow();
  captions.clear();
  for (QAction* a : list->menu()->actions())
    if (a->isVisible() && !a->isSeparator()) captions << plain(a->text());
  EXPECT_EQ(captions, QStringList({QStringLiteral("1 ") + open[0]->windowTitle()}));
}

// Window > Next Pane gives the focus to the open panes in turn, round the end, as the user clicks
// it; while Auto-Hide All Panes keeps every pane hidden there is none to go to and it is off with
// its reason, and on again once the same command shows the panes.
TEST_F(ProgramCommandsTest, NextPaneGoesRoundTheOpenPanesAndIsOffWhileEveryPaneIsAutoHidden) {
  QMainWindow* window = startWithSample();
  ASSERT_NE(window, nullptr);
  qx::ui::DockingControl* control = state().gMainForm->Dock()->control();
  ASSERT_NE(control, nullptr);
  auto openPanes = [control] {
    QList<qx::ui::DockingPane*> open;
    for (qx::ui::DockingPane* p : control->panes())
      if (!p->AutoHidden() && !p->Closed()) open << p;
    return open;
  };
  const QList<qx::ui::DockingPane*> open = openPanes();
  ASSERT_GE(open.size(), 2) << "the sample opens with fewer than two panes";
  auto next = [window] { return menuAction(window, "Window", "Next Pane"); };
  QList<qx::ui::DockingPane*> visited;
  for (qsizetype i = 0; i <= open.size(); ++i) {
    QAction* action = next();
    ASSERT_TRUE(action && action->isEnabled()) << "Next Pane is off with panes open";
    action->trigger();
    settle();
    ASSERT_NE(control->activePane(), nullptr) << "Next Pane left no pane active";
    if (!visited.isEmpty()) EXPECT_NE(control->activePane(), visited.last()) << "the focus stayed on its pane";
    visited << control->activePane();
  }
  // Once round every open pane, then back to the first.
  EXPECT_EQ(QSet<qx::ui::DockingPane*>(visited.begin(), visited.end() - 1), QSet<qx::ui::DockingPane*>(open.begin(), open.end()));
  EXPECT_EQ(visited.last(), visited.first());

  QAction* autoHide = menuAction(window, "Window", "Auto-Hide All Panes");
  ASSERT_NE(autoHide, nullptr);
  autoHide->trigger();
  settle();
  ASSERT_TRUE(openPanes().isEmpty()) << "a pane is still shown after Auto-Hide All Panes";
  QAction* off = next();
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->isEnabled()) << "Next Pane is on with every pane hidden";
  const qx::com::Ptr<QXToolbarTool> tool = toolbar()->Tools()->item(QStringLiteral("QXIDM_504"));
  ASSERT_TRUE(tool);
  EXPECT_FALSE(tool->DisabledReason().isEmpty());

  menuAction(window, "Window", "Auto-Hide All Panes")->trigger();
  settle();
  EXPECT_EQ(openPanes().size(), open.size()) << "Auto-Hide All Panes clicked again did not show the panes";
  QAction* on = next();
  ASSERT_NE(on, nullptr);
  EXPECT_TRUE(on->isEnabled()) << "Next Pane stays off with the panes shown again";
}

}  // namespace
}  // namespace qx::main::test
