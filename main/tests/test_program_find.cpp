// Finding, copying and keeping addresses in the real program: the sample open, a diagram opened
// from the explorer, symbols selected in its window and the engine's commands clicked on the
// main command bars. What they did is read on screen, in the files written and, after a save,
// in the encyclopedia's file.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/menus/PendingToolUpdates.h"
#include "main/tests/ProgramFixture.h"

#include "platform/engine/ItemLink.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QUndoStack>

namespace qx::main::test {
namespace {

using engine::DiagramView;

constexpr qint32 kAddressField = 1500;

class ProgramFindTest : public ProgramFixture {
 protected:
  // The program started with the sample and the diagram with most nodes opened from the
  // explorer with a double-click; its view, or null with a failure recorded.
  DiagramView* openDiagram() {
    scriptOpen(sample, kPassword);
    const EntryOutcome start = Main({});
    EXPECT_FALSE(start.endNow) << "exit code " << start.exitCode;
    QMainWindow* window = mainWindow();
    if (!window) return nullptr;
    window->resize(1400, 900);
    window->show();
    settle();
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    if (!ency) return nullptr;
    qsizetype most = 0;
    for (const qint32 d : ency->store().find(engine::ItemFilter{1, 0, {}, 0}))
      if (const qsizetype n = ency->store().symbolsOf(d).size(); n > most) most = n, diagramId = d;
    diagramName = readStore(sample, QStringLiteral("SELECT Name FROM Entity WHERE ddId = %1").arg(diagramId));
    // The engine's questions take the answers each case queues (offscreen the program would
    // answer them as cancelled).
    qx::ui::PromptService::setPresenter({});
    qx::ui::PromptService::reset();
    return openFromExplorer();
  }

  DiagramView* openFromExplorer() {
    engine::QXTreeBrowser* tree = shownExplorerTree();
    if (!tree) return nullptr;
    const QModelIndex item = findItem(tree, 1, diagramName);
    EXPECT_TRUE(item.isValid()) << diagramName.toStdString();
    if (!item.isValid()) return nullptr;
    tree->view()->scrollTo(item);
    const QPoint at = tree->view()->visualRect(item).center();
    QTest::mouseClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->view()->viewport(), Qt::LeftButton, {}, at);
    settle(300);
    return activeView();
  }

  DiagramView* activeView() const {
    QMdiSubWindow* w = mainWindow()->findChild<QMdiArea*>()->activeSubWindow();
    return w ? w->findChild<DiagramView*>() : nullptr;
  }

  // The diagram's window closed; its changes are dropped when the program asks.
  void closeWindow(DiagramView* view) {
    for (QWidget* w = view; w; w = w->parentWidget())
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
        sub->close();
        break;
      }
    settle(200);
  }

  // A tool of the main command bars clicked as the user's click reaches it, with the diagram's
  // window focused; false when the tool is missing or off (its reason in *why).
  bool clickTool(qint32 command, QString* why = nullptr) {
    ApplyPendingToolUpdates();
    const qx::com::Ptr<QXToolbarTool> tool =
        state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_") + QString::number(command));
    if (!tool) return false;
    if (DiagramView* view = activeView()) {
      mainWindow()->activateWindow();
      view->setFocus(Qt::MouseFocusReason);
      settle(50);
      ApplyPendingToolUpdates();
    }
    if (!tool->Enabled()) {
      if (why) *why = tool->DisabledReason();
      else std::cerr << "QXIDM_" << command << " is off: " << tool->DisabledReason().toStdString() << " current "
                     << engine::EngineState::instance().currentDiagram() << " view " << (activeView() ? activeView()->diagramHandle() : -1)
                     << " focus " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << std::endl;
      return false;
    }
    tool->Control()->Execute();
    settle(150);
    return true;
  }

  // A left click on a symbol alone (a click on an empty spot first), or added with Ctrl.
  static void click(DiagramView* view, qint32 symbol, Qt::KeyboardModifiers keys = {}) {
    if (!keys) {
      QPoint empty;
      for (int y = 5; y < view->viewport()->height() && empty.isNull(); y += 10)
        for (int x = 5; x < view->viewport()->width() && empty.isNull(); x += 10)
          if (!view->symbolAt(QPoint(x, y))) empty = QPoint(x, y);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, empty);
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, keys, view->symbolViewRect(symbol).center());
    settle();
  }

  // The nodes depicting definitions shown whole and on top in the window, smallest first.
  static QList<qint32> visibleNodes(DiagramView* view) {
    const engine::DiagramDocument& doc = view->diagram()->document;
    QList<qint32> nodes;
    for (const engine::DiagramSymbol& s : doc.symbols())
      if (!s.isLine() && s.definitionId && !s.record.item.name.isEmpty() &&
          view->viewport()->rect().contains(view->symbolViewRect(s.handle)) &&
          view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle)
        nodes << s.handle;
    std::sort(nodes.begin(), nodes.end(), [&](qint32 l, qint32 r) {
      const QRect a = engine::symbolRect(doc.symbol(l)->data), b = engine::symbolRect(doc.symbol(r)->data);
      return a.width() * a.height() < b.width() * b.height();
    });
    return nodes;
  }

  int storedCount(const QString& sql) const { return readStore(sample, sql).toInt(); }

  // The definition a symbol depicts, as the store holds it.
  struct ItemRecordName {
    qint32 id = 0;
    QString name;
  };
  ItemRecordName definitionOf(DiagramView* view, qint32 symbol) const {
    const qint32 id = view->diagram()->document.symbol(symbol)->definitionId;
    return {id, readStore(sample, QStringLiteral("SELECT Name FROM Entity WHERE ddId = %1").arg(id))};
  }

  // The desktop's opener as a program that only notes what it was given, first on the path.
  QString standInOpener() {
    const QString folder = qx::test::testRoot() + QStringLiteral("/opener");
    QDir().mkpath(folder);
    const QString mark = folder + QStringLiteral("/opened");
    QFile script(folder + QStringLiteral("/xdg-open"));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + mark.toUtf8() + "'\n"));
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", folder.toUtf8() + ':' + qgetenv("PATH"));
    return mark;
  }

  // The file the next save dialog is given.
  void saveAs(const QString& path) {
    script[QStringLiteral("frmSaveFile")] = [path](QDialog* d) {
      auto* files = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(files, nullptr);
      files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    };
  }

  qint32 diagramId = 0;
  QString diagramName;
};

// Duplicate places the selection again as one undo step, Find Symbol selects a symbol by name,
// and Save Diagram As stores a copy that takes the diagram's place.
TEST_F(ProgramFindTest, DuplicateFindAndSaveAsWorkOnTheDiagramAndTheStore) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const engine::DiagramDocument& doc = view->diagram()->document;
  const QList<qint32> nodes = visibleNodes(view);
  ASSERT_GE(nodes.size(), 2);
  const qsizetype before = doc.symbols().size();
  const QString storedSymbols = QStringLiteral("SELECT COUNT(*) FROM Entity WHERE Class = 2 AND Deleted = 0 AND DiagramId = %1");
  const int storedBefore = storedCount(storedSymbols.arg(diagramId));

  // Nothing selected: Duplicate is off and says why.
  engine::DiagramOps::clearSelection(view->diagramHandle());
  settle();
  QString why;
  EXPECT_FALSE(clickTool(170, &why));
  EXPECT_FALSE(why.isEmpty());

  click(view, nodes[0]);
  const engine::DiagramSymbol original = *doc.symbol(nodes[0]);
  ASSERT_TRUE(clickTool(170));
  ASSERT_EQ(qsizetype(doc.symbols().size()), before + 1);
  ASSERT_EQ(view->diagram()->selection.size(), 1);
  const engine::DiagramSymbol* copy = doc.symbol(view->diagram()->selection.first());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->handle, original.handle);
  EXPECT_EQ(copy->definitionId, original.definitionId) << "the duplicate depicts the same definition";
  EXPECT_EQ(copy->record.item.name, original.record.item.name);
  EXPECT_EQ(engine::symbolRect(copy->data), engine::symbolRect(original.data).translated(20, 20));
  EXPECT_NE(view->item(copy->handle), nullptr) << "the duplicate is not drawn";
  view->undo();
  settle();
  EXPECT_EQ(qsizetype(doc.symbols().size()), before) << "one undo takes the duplicate back";
  view->redo();
  settle();
  EXPECT_EQ(qsizetype(doc.symbols().size()), before + 1);

  // Find Symbol: the name typed, any type; the symbol of that name is selected and in view.
  const QString wanted = doc.symbol(nodes[1])->record.item.name;
  engine::DiagramOps::clearSelection(view->diagramHandle());
  qx::ui::PromptService::queueTyped(wanted);
  qx::ui::PromptService::queueChosen(QStringLiteral("Any type"), 0);
  ASSERT_TRUE(clickTool(137));
  ASSERT_EQ(view->diagram()->selection.size(), 1);
  EXPECT_EQ(doc.symbol(view->diagram()->selection.first())->record.item.name, wanted);
  EXPECT_TRUE(view->viewport()->rect().intersects(view->symbolViewRect(view->diagram()->selection.first())));
  // A name no symbol has: told so, the selection stays.
  messages.clear();
  qx::ui::PromptService::queueTyped(QStringLiteral("no symbol is called this"));
  qx::ui::PromptService::queueChosen(QStringLiteral("Any type"), 0);
  ASSERT_TRUE(clickTool(137));
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(view->diagram()->selection.size(), 1);

  // Save Diagram As: the copy is stored with every symbol (the duplicate among them) and opened
  // in the diagram's place; the diagram itself keeps what was last saved.
  const QString copyName = QStringLiteral("Copy made by Save As");
  qx::ui::PromptService::queueTyped(copyName);
  ASSERT_TRUE(clickTool(72));
  settle(300);
  const qint32 copyId = readStore(sample, QStringLiteral("SELECT ddId FROM Entity WHERE Class = 1 AND Deleted = 0 AND Name = '%1'").arg(copyName)).toInt();
  ASSERT_GT(copyId, 0) << "no stored copy; messages: " << messages.join(" | ").toStdString();
  EXPECT_EQ(storedCount(storedSymbols.arg(copyId)), int(before + 1));
  EXPECT_EQ(storedCount(storedSymbols.arg(diagramId)), storedBefore) << "the diagram itself changed in the store";
  DiagramView* shown = activeView();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->diagram()->document.ddId(), copyId);
  EXPECT_EQ(engine::EngineState::instance().findDiagramWindow(diagramId), 0) << "the diagram is still open beside its copy";
  // The same name again is refused with its reason; nothing more is stored.
  messages.clear();
  qx::ui::PromptService::queueTyped(copyName);
  ASSERT_TRUE(clickTool(72));
  EXPECT_EQ(messages.size(), 1);
  EXPECT_EQ(storedCount(QStringLiteral("SELECT COUNT(*) FROM Entity WHERE Class = 1 AND Deleted = 0 AND Name = '%1'").arg(copyName)), 1);
}

// Export > Picture writes the selection (or the whole diagram) as the chosen kind of file.
TEST_F(ProgramFindTest, ExportPictureWritesTheSelectionAsPngAndTheDiagramAsSvg) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const engine::DiagramDocument& doc = view->diagram()->document;
  const QList<qint32> nodes = visibleNodes(view);
  ASSERT_GE(nodes.size(), 1);

  // The one selected node as PNG: a picture about its size, with its drawing on white.
  click(view, nodes[0]);
  const QString png = qx::test::testRoot() + QStringLiteral("/selection.png");
  saveAs(png);
  ASSERT_TRUE(clickTool(341));
  QImage picture(png);
  ASSERT_FALSE(picture.isNull()) << "no PNG; messages: " << messages.join(" | ").toStdString();
  const QRect node = engine::symbolRect(doc.symbol(nodes[0])->data);
  EXPECT_GE(picture.width(), node.width());
  EXPECT_LE(picture.width(), node.width() + 200) << "more than the selected symbol";
  int drawn = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y) != Qt::white) ++drawn;
  EXPECT_GT(drawn, 50) << "the picture is blank";

  // Nothing selected, as SVG: one symbol group per symbol of the diagram.
  engine::DiagramOps::clearSelection(view->diagramHandle());
  const QString svg = qx::test::testRoot() + QStringLiteral("/diagram.svg");
  saveAs(svg);
  ASSERT_TRUE(clickTool(341));
  QFile file(svg);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto shown = std::count_if(doc.symbols().begin(), doc.symbols().end(), [](const engine::DiagramSymbol& s) { return !s.data.hidden; });
  EXPECT_EQ(file.readAll().count("class=\"qx-symbol\""), qsizetype(shown));

  // Export > Definitions: the selected symbol's definition as a classes XML file (UTF-16).
  click(view, nodes[0]);
  ItemRecordName definition = definitionOf(view, nodes[0]);
  const QString xml = qx::test::testRoot() + QStringLiteral("/definitions.xml");
  saveAs(xml);
  ASSERT_TRUE(clickTool(340));
  QFile classes(xml);
  ASSERT_TRUE(classes.open(QIODevice::ReadOnly)) << "no XML; messages: " << messages.join(" | ").toStdString();
  const QByteArray bytes = classes.readAll();
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  const QString classesText = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  EXPECT_TRUE(classesText.contains(QStringLiteral("<Classes>")));
  EXPECT_EQ(classesText.count(QStringLiteral("<Class>")), 1);
  EXPECT_TRUE(classesText.contains(definition.name)) << definition.name.toStdString();
  engine::DiagramOps::clearSelection(view->diagramHandle());

  // A file kind the export does not write is refused with the reason; no file is made.
  messages.clear();
  const QString text = qx::test::testRoot() + QStringLiteral("/diagram.txt");
  saveAs(text);
  ASSERT_TRUE(clickTool(341));
  EXPECT_EQ(messages.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(text));
}

// Paste Special places the copied symbol as a symbol of the same definition, or of a new
// definition of its own stored under a free name.
TEST_F(ProgramFindTest, PasteSpecialMakesSymbolsOfTheSameOrOfNewDefinitions) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const engine::DiagramDocument& doc = view->diagram()->document;
  const QList<qint32> nodes = visibleNodes(view);
  ASSERT_GE(nodes.size(), 1);
  click(view, nodes[0]);
  const ItemRecordName original = definitionOf(view, nodes[0]);
  ASSERT_TRUE(view->copySelection());
  const qsizetype before = doc.symbols().size();
  const QString sameName = QStringLiteral("SELECT COUNT(*) FROM Entity WHERE Class = 3 AND Deleted = 0 AND Name = '%1'");
  const int originalRows = storedCount(sameName.arg(original.name));

  qx::ui::PromptService::queueChosen(QStringLiteral("Symbols of the same definitions"), 1);
  ASSERT_TRUE(clickTool(80));
  ASSERT_EQ(qsizetype(doc.symbols().size()), before + 1);
  EXPECT_EQ(doc.symbol(view->diagram()->selection.first())->definitionId, original.id);

  qx::ui::PromptService::queueChosen(QStringLiteral("Symbols with new definitions"), 2);
  ASSERT_TRUE(clickTool(80));
  ASSERT_EQ(qsizetype(doc.symbols().size()), before + 2);
  const engine::DiagramSymbol* fresh = doc.symbol(view->diagram()->selection.first());
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->definitionId, original.id);
  const QString freshName = readStore(sample, QStringLiteral("SELECT Name FROM Entity WHERE ddId = %1").arg(fresh->definitionId));
  EXPECT_EQ(freshName, original.name + QStringLiteral(" 2"));
  EXPECT_EQ(fresh->record.item.name, freshName) << "the symbol shows its new definition's name";
  EXPECT_EQ(storedCount(sameName.arg(original.name)), originalRows) << "the original definition is left as it was";

  // Undo takes the paste back as one step.
  view->undo();
  settle();
  EXPECT_EQ(qsizetype(doc.symbols().size()), before + 1);
}

// Find Next and Find Previous look for the search box's last search in the diagram, from the
// selected symbol on.
TEST_F(ProgramFindTest, FindNextAndPreviousFollowTheSearchBoxsLastSearch) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const engine::DiagramDocument& doc = view->diagram()->document;
  const QList<qint32> nodes = visibleNodes(view);
  ASSERT_GE(nodes.size(), 1);
  const QString name = doc.symbol(nodes[0])->record.item.name;
  QList<qint32> named;  // the symbols with that text in their name, in drawing order
  for (const engine::DiagramSymbol& s : doc.symbols())
    if (s.record.item.name.contains(name, Qt::CaseInsensitive)) named << s.handle;

  const qx::com::Ptr<QXToolbarTool> box = state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_10036"));
  ASSERT_TRUE(box);
  box->Control()->setText(name);
  box->Control()->Execute();
  settle(300);
  // The output window of the search may have taken the focus; a click back on the diagram.
  click(view, nodes[0]);
  engine::DiagramOps::clearSelection(view->diagramHandle());
  settle();
  ASSERT_TRUE(clickTool(816)) << "Find Next is off after a search";
  ASSERT_EQ(view->diagram()->selection.size(), 1);
  EXPECT_EQ(view->diagram()->selection.first(), named.first());
  ASSERT_TRUE(clickTool(841));
  EXPECT_EQ(view->diagram()->selection.first(), named.last()) << "Find Previous goes round to the last";
}

// An address kept with a symbol survives save and reopen, opens through the desktop's opener
// and is refused when it is not a web, mail or file address.
TEST_F(ProgramFindTest, AnAddressIsKeptAfterSaveAndReopenAndOpensOnlyWhatIsSafe) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  const QString opened = standInOpener();
  const QList<qint32> nodes = visibleNodes(view);
  ASSERT_GE(nodes.size(), 1);
  click(view, nodes[0]);
  const qint32 symbolId = view->diagram()->document.symbol(nodes[0])->ddId();
  QString why;
  EXPECT_FALSE(clickTool(161, &why)) << "Open Address without an address";
  EXPECT_TRUE(why.endsWith(QStringLiteral("has no address."))) << why.toStdString();

  // A scheme that would run something is refused; nothing is kept.
  messages.clear();
  qx::ui::PromptService::queueTyped(QStringLiteral("javascript:alert(1)"));
  ASSERT_TRUE(clickTool(2000));
  EXPECT_EQ(messages.size(), 1);
  EXPECT_FALSE(view->diagram()->document.symbol(nodes[0])->fields.contains(kAddressField));

  const QString address = QStringLiteral("https://example.org/orders?id=7");
  qx::ui::PromptService::queueTyped(address);
  ASSERT_TRUE(clickTool(2000));
  EXPECT_EQ(view->diagram()->document.symbol(nodes[0])->fields.value(kAddressField), address);
  ASSERT_TRUE(clickTool(157)) << "Save Diagram";
  closeWindow(view);
  view = openFromExplorer();
  ASSERT_NE(view, nullptr);
  const engine::DiagramSymbol* again = view->diagram()->document.symbolById(symbolId);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->fields.value(kAddressField), address) << "the address was not kept";

  // Open Address hands the address to the desktop's opener as it is.
  click(view, again->handle);
  QFile::remove(opened);
  ASSERT_TRUE(clickTool(161));
  QFile mark(opened);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(opened); }, 5000)) << "the opener was not started";
  ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(mark.readAll()), address);

  // Copy Address puts it on the clipboard; Remove Address takes it away.
  ASSERT_TRUE(clickTool(197));
  EXPECT_EQ(QApplication::clipboard()->text(), address);
  ASSERT_TRUE(clickTool(282));
  EXPECT_FALSE(view->diagram()->document.symbol(again->handle)->fields.contains(kAddressField));

  // A file that is not there, or a name the opener would read as its option, is not handed to
  // the opener; the user is told why.
  for (const QString& address : {qx::test::testRoot() + QStringLiteral("/missing.pdf"), QStringLiteral("--help")}) {
    qx::ui::PromptService::queueTyped(address);
    ASSERT_TRUE(clickTool(view->diagram()->document.symbol(again->handle)->fields.contains(kAddressField) ? 191 : 2000));
    ASSERT_EQ(view->diagram()->document.symbol(again->handle)->fields.value(kAddressField), address);
    QFile::remove(opened);
    messages.clear();
    ASSERT_TRUE(clickTool(161));
    settle(300);
    EXPECT_EQ(messages.size(), 1) << address.toStdString();
    EXPECT_FALSE(QFileInfo::exists(opened)) << address.toStdString();
  }

  // Send Mail: the desktop's mail composer, to the symbol's mail address, about the item, with
  // its link in the message.
  qx::ui::PromptService::queueTyped(QStringLiteral("orders@example.org"));
  ASSERT_TRUE(clickTool(191));
  QFile::remove(opened);
  ASSERT_TRUE(clickTool(129));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(opened); }, 5000)) << "no mail composer was started";
  QFile mail(opened);
  ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
  const QString url = QString::fromUtf8(mail.readAll());
  EXPECT_TRUE(url.startsWith(QStringLiteral("mailto:orders@example.org?subject="))) << url.toStdString();
  EXPECT_TRUE(url.contains(QStringLiteral("qxmodeler%3Aitem"))) << url.toStdString();
}

// Copy Link puts a link to the diagram on the clipboard; dropped on the main window or typed in
// the search box it opens the diagram again.
TEST_F(ProgramFindTest, ACopiedLinkDroppedOrSearchedOpensTheItemAgain) {
  DiagramView* view = openDiagram();
  ASSERT_NE(view, nullptr);
  engine::DiagramOps::clearSelection(view->diagramHandle());
  settle();
  ASSERT_TRUE(clickTool(846));
  const QString link = QApplication::clipboard()->text();
  const std::optional<engine::ItemLink> parsed = engine::parseItemLink(link);
  ASSERT_TRUE(parsed.has_value()) << link.toStdString();
  EXPECT_EQ(parsed->id, diagramId);
  EXPECT_EQ(parsed->name, diagramName);

  // Dropped on the main window.
  closeWindow(view);
  ASSERT_EQ(engine::EngineState::instance().findDiagramWindow(diagramId), 0);
  {
    QMimeData data;
    data.setText(link);
    const QPoint at(200, 200);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(mainWindow(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(mainWindow(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(mainWindow(), &drop);
    settle(300);
    EXPECT_TRUE(drop.isAccepted());
  }
  EXPECT_NE(engine::EngineState::instance().findDiagramWindow(diagramId), 0) << "the dropped link did not open the diagram";

  // Typed into the search box.
  closeWindow(activeView());
  ASSERT_EQ(engine::EngineState::instance().findDiagramWindow(diagramId), 0);
  const qx::com::Ptr<QXToolbarTool> box = state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_10036"));
  ASSERT_TRUE(box);
  box->Control()->setText(link);
  box->Control()->Execute();
  settle(300);
  EXPECT_NE(engine::EngineState::instance().findDiagramWindow(diagramId), 0) << "the searched link did not open the diagram";

  // A link of another encyclopedia opens nothing and says so.
  closeWindow(activeView());
  messages.clear();
  engine::ItemLink other = *parsed;
  other.encyclopedia = QStringLiteral("Some Other Encyclopedia");
  box->Control()->setText(engine::itemLinkText(other));
  box->Control()->Execute();
  settle(300);
  EXPECT_EQ(engine::EngineState::instance().findDiagramWindow(diagramId), 0);
  EXPECT_EQ(messages.size(), 1);
}

}  // namespace
}  // namespace qx::main::test
