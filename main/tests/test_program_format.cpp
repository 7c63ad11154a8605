// Formatting symbols from the real program's tools: the sample open, a diagram opened from the
// explorer, symbols selected in its window, the format commands clicked and their dialogs
// answered as a user does. What they did is read on screen (the items' look), in the undo
// history and, after a save, in the diagram read back from the encyclopedia's file; format
// files are checked by their content, and bad ones must change nothing.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/startup/BrowserActions.h"
#include "main/tests/ProgramFixture.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/SymbolFormat.h"
#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "testsupport/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QUndoStack>

#include <deque>

namespace qx::main::test {
namespace {

using engine::DiagramDocument;
using engine::DiagramSymbol;

class ProgramFormatTest : public ProgramFixture {
 protected:
  // Diagrams of the sample with their node types: {diagram id, {type: node count}}.
  static QList<std::pair<qint32, QMap<qint32, int>>> sampleDiagrams() {
    QList<std::pair<qint32, QMap<qint32, int>>> out;
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    if (!ency) return out;
    for (const qint32 d : ency->store().find(engine::ItemFilter{1, 0, {}, 0})) {
      DiagramDocument document;
      if (!document.load(ency->store(), d)) continue;
      QMap<qint32, int> types;
      for (const DiagramSymbol& s : document.symbols())
        if (!s.isLine()) ++types[s.type()];
      out.append({d, types});
    }
    return out;
  }

  // The diagram as the encyclopedia's file holds it now.
  static DiagramDocument stored(qint32 diagramId) {
    DiagramDocument document;
    engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
    EXPECT_TRUE(ency && document.load(ency->store(), diagramId));
    return document;
  }

  void start() {
    scriptOpen(sample, kPassword);
    const EntryOutcome run = Main({});
    ASSERT_FALSE(run.endNow) << "exit code " << run.exitCode;
    ASSERT_NE(mainWindow(), nullptr);
    mainWindow()->resize(1400, 900);
    mainWindow()->show();
    settle();
  }

  // Opens the diagram from the explorer with a double-click, maximised; its view.
  engine::DiagramView* open(qint32 diagramId) { return openDiagramFromExplorer(diagramId); }

  qx::com::Ptr<QXToolbarTool> tool(qint32 command) {
    return state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_") + QString::number(command));
  }
  // A tool clicked as the user's click reaches it; false when the tool is missing or off.
  bool clickTool(qint32 command) {
    settle(120);  // the tools follow the selection at the main window's tick
    const qx::com::Ptr<QXToolbarTool> t = tool(command);
    if (!t || !t->Enabled()) {
      std::cerr << "QXIDM_" << command << (t ? " is off: " + t->ToolTipText().toStdString() : std::string(" is missing")) << std::endl;
      return false;
    }
    t->Control()->Execute();
    settle(120);
    return true;
  }

  // Selects the symbols in the window as the user does: a click, then Ctrl+clicks.
  static void select(engine::DiagramView* view, const QList<qint32>& symbols) {
    engine::DiagramOps::clearSelection(view->diagramHandle());
    settle();
    for (qsizetype i = 0; i < symbols.size(); ++i)
      QTest::mouseClick(view->viewport(), Qt::LeftButton, i ? Qt::ControlModifier : Qt::KeyboardModifiers{},
                        view->symbolViewRect(symbols[i]).center());
    settle();
  }

  // Nodes a click on their middle selects, and a line, of the diagram in the view.
  static QList<qint32> clickableNodes(engine::DiagramView* view) {
    QList<qint32> nodes;
    for (const DiagramSymbol& s : view->diagram()->document.symbols())
      if (!s.isLine() && view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle) nodes << s.handle;
    return nodes;
  }

  // A file dialog answered with the path.
  void answerFileDialog(const char* name, const QString& path) {
    script[QLatin1String(name)] = [path](QDialog* d) {
      auto* files = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(files, nullptr);
      files->selectFile(path);
      files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      QDialogButtonBox* box = files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      (box->button(QDialogButtonBox::Save) ? box->button(QDialogButtonBox::Save) : box->button(QDialogButtonBox::Open))->click();
    };
  }

  void saveDiagram() {
    QAction* save = menuAction(mainWindow(), "File", "Save Diagram");
    ASSERT_TRUE(save && save->isEnabled());
    save->trigger();
    settle(200);
  }

  static void ok(QDialog* d) { d->findChild<QAbstractButton*>("cmdOK")->click(); }
};

TEST_F(ProgramFormatTest, FormatCommandsChangeTheSelectionAsOneStepAndAreKept) {
  start();
  qint32 diagramId = 0;
  for (const auto& [id, types] : sampleDiagrams()) {
    int nodes = 0;
    for (int n : types) nodes += n;
    if (nodes >= 3) {
      diagramId = id;
      break;
    }
  }
  ASSERT_NE(diagramId, 0);
  engine::DiagramView* view = open(diagramId);
  ASSERT_NE(view, nullptr);
  const DiagramDocument& document = view->diagram()->document;
  const QList<qint32> nodes = clickableNodes(view);
  ASSERT_GE(nodes.size(), 2);
  const qint32 a = nodes[0], b = nodes[1];
  qint32 line = 0;
  for (const DiagramSymbol& s : document.symbols())
    if (s.isLine() && s.points.size() >= 2 && view->symbolAt(view->symbolViewRect(s.handle).center()) == s.handle) line = s.handle;
  auto sym = [&](qint32 h) { return document.symbol(h); };
  QUndoStack* undo = view->undoStack();

  // Nothing selected: the commands are off with their reason.
  engine::DiagramOps::clearSelection(view->diagramHandle());
  settle(150);
  EXPECT_FALSE(clickTool(24));

  // Font... over both nodes: the font dialog starts from their common font.
  select(view, {a, b});
  ASSERT_EQ(view->diagram()->selection.size(), 2);
  QFont chosen;
  script[QStringLiteral("frmFont")] = [&](QDialog* d) {
    auto* fonts = qobject_cast<QFontDialog*>(d);
    ASSERT_NE(fonts, nullptr);
    chosen = fonts->currentFont();
    chosen.setPointSize(14);
    fonts->setCurrentFont(chosen);
    fonts->accept();
  };
  int steps = undo->count();
  ASSERT_TRUE(clickTool(24));
  EXPECT_TRUE(dialogs.contains("frmFont"));
  for (qint32 h : {a, b}) {
    EXPECT_EQ(sym(h)->data.allFont.height, 140);
    EXPECT_EQ(view->item(h)->look().font.pointSize(), 14);  // drawn at once
  }
  EXPECT_EQ(undo->count(), steps + 1);
  EXPECT_EQ(undo->undoText(), "Font");
  // Bold toggles on for both and shows checked for their common font; so does Italic.
  ASSERT_TRUE(clickTool(15));
  EXPECT_TRUE(sym(a)->data.allFont.flags & 2);
  EXPECT_TRUE(sym(b)->data.allFont.flags & 2);
  settle(150);
  EXPECT_TRUE(tool(15)->Checked());
  ASSERT_TRUE(clickTool(16));
  EXPECT_TRUE(sym(a)->data.allFont.flags & 4);
  EXPECT_TRUE(sym(b)->data.allFont.flags & 4);

  // Fill...: a gradient over both nodes.
  script[QStringLiteral("frmFill")] = [&](QDialog* d) {
    d->findChild<QComboBox*>("fillKind")->setCurrentIndex(1);
    d->findChild<QLineEdit*>("fillColour")->setText("#336699");
    d->findChild<QLineEdit*>("fillColour2")->setText("#ffffff");
    ok(d);
  };
  steps = undo->count();
  ASSERT_TRUE(clickTool(33));
  EXPECT_EQ(undo->count(), steps + 1);
  for (qint32 h : {a, b}) {
    EXPECT_EQ(sym(h)->data.fill, (engine::SymbolColour{true, 0x996633}));
    EXPECT_EQ(sym(h)->fields.value(engine::kFmtFldFillKind), "gradient");
    EXPECT_NE(view->item(h)->look().brush.gradient(), nullptr);
  }

  // Line Style...: a red, dashed pen three wide on a node and a line, an arrowhead at its end.
  select(view, line ? QList<qint32>{a, line} : QList<qint32>{a});
  script[QStringLiteral("frmLineStyle")] = [&](QDialog* d) {
    d->findChild<QLineEdit*>("penColour")->setText("#ff0000");
    d->findChild<QSpinBox*>("penWidth")->setValue(3);
    d->findChild<QComboBox*>("penDash")->setCurrentIndex(1);
    d->findChild<QCheckBox*>("endArrow")->setChecked(true);
    ok(d);
  };
  ASSERT_TRUE(clickTool(32));
  EXPECT_EQ(sym(a)->data.pen, (engine::SymbolColour{true, 0x0000FF}));
  EXPECT_EQ(sym(a)->data.penStyle, engine::penStyleOf(1, 3));
  EXPECT_EQ(view->item(a)->look().pen.widthF(), 3);
  if (line) EXPECT_TRUE(sym(line)->data.toArrow);

  // Rotate, Shadow and Flip on node a; Size... on b.
  select(view, {a});
  const QRect before = engine::symbolRect(sym(a)->data);
  ASSERT_TRUE(clickTool(398));
  const QRect turned = engine::symbolRect(sym(a)->data);
  EXPECT_EQ(turned.size(), before.size().transposed());
  EXPECT_EQ(turned.center(), before.center());
  EXPECT_EQ(sym(a)->fields.value(engine::kFmtFldRotation), "90");
  EXPECT_EQ(view->item(a)->look().rotation, 90);
  ASSERT_TRUE(clickTool(31));
  EXPECT_TRUE(view->item(a)->look().shadow);
  settle(150);
  EXPECT_TRUE(tool(31)->Checked());
  ASSERT_TRUE(clickTool(58));
  EXPECT_EQ(sym(a)->fields.value(engine::kFmtFldFlip), "h");
  // Undo takes the flip back alone; redo gives it again.
  undo->undo();
  settle();
  EXPECT_FALSE(sym(a)->fields.contains(engine::kFmtFldFlip));
  EXPECT_TRUE(sym(a)->fields.contains(engine::kFmtFldShadow));
  undo->redo();
  settle();
  EXPECT_EQ(sym(a)->fields.value(engine::kFmtFldFlip), "h");

  select(view, {b});
  script[QStringLiteral("frmSize")] = [&](QDialog* d) {
    d->findChild<QSpinBox*>("width")->setValue(150);
    d->findChild<QSpinBox*>("height")->setValue(70);
    ok(d);
  };
  ASSERT_TRUE(clickTool(106));
  EXPECT_EQ(engine::symbolRect(sym(b)->data).size(), QSize(150, 70));
  script[QStringLiteral("frmTextPosition")] = [&](QDialog* d) {
    d->findChild<QComboBox*>("labelPlace")->setCurrentIndex(3);  // below
    d->findChild<QComboBox*>("labelAlign")->setCurrentIndex(1);  // left
    ok(d);
  };
  ASSERT_TRUE(clickTool(25));
  EXPECT_EQ(sym(b)->fields.value(engine::kFmtFldLabelPlace), "below");
  EXPECT_GT(view->item(b)->labelRect().top(), engine::symbolRect(sym(b)->data).bottom());

  // Copy Style from a, Apply Colours to b: b takes a's pen.
  select(view, {a});
  ASSERT_TRUE(clickTool(571));
  select(view, {b});
  ASSERT_TRUE(clickTool(574));
  EXPECT_EQ(sym(b)->data.pen, sym(a)->data.pen);

  // Saved and read back from the file: font, fill, line style, rotation and the rest.
  saveDiagram();
  const DiagramDocument back = stored(diagramId);
  const DiagramSymbol* sa = back.symbolById(sym(a)->ddId());
  const DiagramSymbol* sb = back.symbolById(sym(b)->ddId());
  ASSERT_TRUE(sa && sb);
  EXPECT_EQ(sa->data.allFont.height, 140);
  EXPECT_EQ(sa->data.allFont.flags & 6, 6);
  EXPECT_EQ(sa->data.fill, (engine::SymbolColour{true, 0x996633}));
  EXPECT_EQ(sa->fields.value(engine::kFmtFldFillKind), "gradient");
  EXPECT_EQ(sa->data.pen, (engine::SymbolColour{true, 0x0000FF}));
  EXPECT_EQ(sa->data.penStyle, engine::penStyleOf(1, 3));
  EXPECT_EQ(sa->fields.value(engine::kFmtFldRotation), "90");
  EXPECT_EQ(engine::symbolRect(sa->data).size(), before.size().transposed());
  EXPECT_EQ(sa->fields.value(engine::kFmtFldShadow), "1");
  EXPECT_EQ(sa->fields.value(engine::kFmtFldFlip), "h");
  EXPECT_EQ(engine::symbolRect(sb->data).size(), QSize(150, 70));
  EXPECT_EQ(sb->fields.value(engine::kFmtFldLabelPlace), "below");
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT FontHeight FROM SymbolData WHERE ddId = %1").arg(sym(a)->ddId())), "140");
  if (line) {
    const DiagramSymbol* sl = back.symbolById(sym(line)->ddId());
    ASSERT_TRUE(sl);
    EXPECT_TRUE(sl->data.toArrow);
  }

  // Reset Format: a's look is its type's again.
  select(view, {a});
  ASSERT_TRUE(clickTool(417));
  const engine::MetaType* type = engine::EngineState::instance().encyclopedia()->metamodel().type(engine::kSymbolClass, sym(a)->type());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(engine::formatOf(*sym(a)), engine::typeFormat(*type));
  EXPECT_FALSE(sym(a)->fields.contains(engine::kFmtFldRotation));

  // Format Painter: b's format, given to a by the next click on it (its size stays its own).
  select(view, {b});
  ASSERT_TRUE(clickTool(27));
  settle(150);
  EXPECT_TRUE(tool(27)->Checked());
  const QSize sizeOfA = engine::symbolRect(sym(a)->data).size();
  steps = undo->count();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->symbolViewRect(a).center());
  settle(200);
  EXPECT_EQ(sym(a)->fields.value(engine::kFmtFldLabelPlace), "below");
  EXPECT_EQ(sym(a)->data.pen, sym(b)->data.pen);
  EXPECT_EQ(sym(a)->data.fill, sym(b)->data.fill);
  EXPECT_EQ(engine::symbolRect(sym(a)->data).size(), sizeOfA);
  EXPECT_EQ(undo->count(), steps + 1);
  EXPECT_EQ(undo->undoText(), "Format Painter");
  settle(150);
  EXPECT_FALSE(tool(27)->Checked()) << "the painter gives its format once";
}

TEST_F(ProgramFormatTest, AFormatFileSavedFromOneDiagramGivesAnotherItsLook) {
  start();
  // The first diagram of the sample with a node, and a second diagram of its type, new and
  // empty but for a node of the same type.
  engine::Encyclopedia* ency = engine::EngineState::instance().encyclopedia();
  qint32 first = 0, shared = 0;
  for (const auto& [id, types] : sampleDiagrams())
    if (!types.isEmpty()) {
      first = id;
      shared = types.firstKey();
      break;
    }
  ASSERT_NE(first, 0);
  engine::ItemRecord firstRecord;
  ASSERT_TRUE(ency->store().read(first, &firstRecord));
  qint32 second = 0;
  {
    engine::DiagramDocument fresh;
    engine::Error err;
    ASSERT_TRUE(fresh.create(ency->store(), firstRecord.item.type, "Formatted like the first", &err)) << err.message.toStdString();
    ASSERT_TRUE(fresh.save(ency->store(), &err)) << err.message.toStdString();
    second = fresh.ddId();
  }

  engine::DiagramView* view = open(first);
  ASSERT_NE(view, nullptr);
  qint32 node = 0;
  for (qint32 h : clickableNodes(view))
    if (view->diagram()->document.symbol(h)->type() == shared) node = h;
  ASSERT_NE(node, 0);
  select(view, {node});
  script[QStringLiteral("frmFill")] = [&](QDialog* d) {
    d->findChild<QComboBox*>("fillKind")->setCurrentIndex(0);
    d->findChild<QLineEdit*>("fillColour")->setText("#123456");
    ok(d);
  };
  ASSERT_TRUE(clickTool(33));
  ASSERT_TRUE(clickTool(10018));  // Grow Font
  const engine::SymbolFormat look = engine::formatOf(*view->diagram()->document.symbol(node));

  const QString path = qx::test::testRoot() + QStringLiteral("/look.qxf");
  answerFileDialog("frmSaveFile", path);
  ASSERT_TRUE(clickTool(23));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << dialogs.join(",").toStdString();
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("<formats version=\"1\">"));
  EXPECT_TRUE(text.contains(QStringLiteral("type=\"%1\"").arg(shared).toUtf8()));
  EXPECT_TRUE(text.contains("colour=\"#123456\""));

  // Load Format in the other diagram: its nodes of that type look like the first one's.
  ASSERT_TRUE(OpenItemFromBrowser(kItemKindDiagram, 0, second, false, true, 0));
  settle(300);
  engine::DiagramView* other = nullptr;
  for (engine::DiagramView* v : mainWindow()->findChildren<engine::DiagramView*>())
    if (v->diagram() && v->diagram()->document.ddId() == second) other = v;
  ASSERT_NE(other, nullptr);
  bool hasType = false;
  for (const DiagramSymbol& s : other->diagram()->document.symbols()) hasType |= s.type() == shared;
  if (!hasType) {
    engine::Error err;
    ASSERT_NE(engine::DiagramOps::createSymbol(other->diagramHandle(), shared, "Formatted", QRect(), &err), 0)
        << err.message.toStdString();
    other->undoStack()->clear();
  }
  answerFileDialog("frmOpenFile", path);
  const int steps = other->undoStack()->count();
  ASSERT_TRUE(clickTool(21));
  EXPECT_EQ(other->undoStack()->count(), steps + 1) << "dialogs: " << dialogs.join(",").toStdString()
                                                     << "; messages: " << messages.join(" | ").toStdString();
  saveDiagram();
  const DiagramDocument back = stored(second);
  int checkedNodes = 0;
  for (const DiagramSymbol& s : back.symbols()) {
    if (s.type() != shared) continue;
    ++checkedNodes;
    const engine::SymbolFormat f = engine::formatOf(s);
    EXPECT_EQ(f.fill, look.fill);
    EXPECT_EQ(f.font, look.font);
    EXPECT_EQ(f.pen, look.pen);
    EXPECT_EQ(f.width, look.width);
  }
  EXPECT_GT(checkedNodes, 0);
  EXPECT_FALSE(back.fields().value(engine::kFmtFldFormat).isEmpty());

  // Default Format brings back the metamodel's look.
  ASSERT_TRUE(clickTool(357));
  const engine::MetaType* type = engine::EngineState::instance().encyclopedia()->metamodel().type(engine::kSymbolClass, shared);
  for (const DiagramSymbol& s : other->diagram()->document.symbols())
    if (s.type() == shared) EXPECT_EQ(engine::formatOf(s), engine::typeFormat(*type));
}

TEST_F(ProgramFormatTest, MalformedHugeOrHostileFormatFilesAreRefusedWithTheirReasonAndChangeNothing) {
  start();
  qint32 diagramId = 0, type = 0;
  for (const auto& [id, types] : sampleDiagrams())
    if (!types.isEmpty()) {
      diagramId = id;
      type = types.firstKey();
      break;
    }
  engine::DiagramView* view = open(diagramId);
  ASSERT_NE(view, nullptr);
  const QList<qint32> nodes = clickableNodes(view);
  ASSERT_FALSE(nodes.isEmpty());
  const QByteArray t = QByteArray::number(type);
  const QByteArray head = "<formats version=\"1\"><symbol type=\"" + t + "\">";
  const QByteArray tail = "</symbol></formats>";
  struct Case {
    const char* what;
    QByteArray text;
    const char* reason;
  };
  const QList<Case> cases{
      {"not XML", "this is not a format file", "Line 1:"},
      {"empty", "", "empty"},
      {"entities", "<?xml version=\"1.0\"?><!DOCTYPE formats [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                   "<formats version=\"1\">&b;</formats>", "document type"},
      {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE formats SYSTEM \"file:///etc/passwd\"><formats version=\"1\"/>",
       "document type"},
      {"huge", head + QByteArray(300 * 1024, ' ') + tail, "larger than 256 KB"},
      {"unknown version", "<formats version=\"2\"/>", "version 1"},
      {"unknown type", "<formats version=\"1\"><symbol type=\"64999\"/></formats>", "no symbol type 64999"},
      {"type twice", head + tail.left(9) + "<symbol type=\"" + t + "\"/></formats>", "given twice"},
      {"bad colour", head + "<fill colour=\"#zzzzzz\"/>" + tail, "#rrggbb"},
      {"font too large", head + "<font size=\"5000\"/>" + tail, "1 to 200 points"},
      {"size zero", head + "<size width=\"0\" height=\"10\"/>" + tail, "from 1 to 10000"},
      {"pen width", head + "<pen width=\"99\"/>" + tail, "from 1 to 4"},
      {"dash word", head + "<pen dash=\"wavy\"/>" + tail, "dash must be one of"},
      {"unknown part", head + "<script/>" + tail, "not part of a symbol's format"},
      {"nested part", head + "<font><font/></font>" + tail, "holds no elements"},
      {"unclosed", head, "Line"},
  };
  const qint32 h = view->diagramHandle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = qx::test::testRoot() + QStringLiteral("/bad-%1.qxf").arg(QString::fromLatin1(c.what).replace(u' ', u'-'));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.text);
    out.close();
    select(view, {nodes.first()});
    const std::deque<DiagramSymbol> before = engine::EngineState::instance().diagram(h)->document.symbols();
    const int steps = view->undoStack()->count();
    messages.clear();
    answerFileDialog("frmOpenFile", path);
    ASSERT_TRUE(clickTool(22));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QLatin1String(c.reason))) << messages.last().toStdString();
    EXPECT_EQ(view->undoStack()->count(), steps);
    const std::deque<DiagramSymbol>& after = engine::EngineState::instance().diagram(h)->document.symbols();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].data, before[i].data);
      EXPECT_EQ(after[i].fields, before[i].fields);
    }
  }
}

}  // namespace
}  // namespace qx::main::test
