// The macro editor window and the macros dialog, driven offscreen as a user would.
#include "platform/ui/ModalDialogs.h"
#include "platform/vba/MacroEditor.h"
#include "platform/vba/MacrosDialog.h"
#include "platform/vba/tests/HostTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

using namespace qx::vba;
using namespace qx::vba::test;

namespace {

// Return follows each line, the last one too, so the caret ends on a fresh line below the text.
// Three lines typed into an empty module leave it with an empty fourth.
void typeLines(QWidget* w, const QStringList& lines) {
  for (const QString& line : lines) {
    QTest::keyClicks(w, line);
    QTest::keyClick(w, Qt::Key_Return);
  }
}

// Matches the whole text at any depth of the tree and takes the first hit. It returns null when
// there is none, which the tests also use to check that an entry is absent.
QTreeWidgetItem* treeItem(QTreeWidget* tree, const QString& text) {
  const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

// The click goes to the viewport because visualItemRect gives viewport coordinates. A failed
// assertion leaves this helper only; the calling test goes on.
void clickTreeItem(QTreeWidget* tree, const QString& text) {
  QTreeWidgetItem* it = treeItem(tree, text);
  ASSERT_NE(it, nullptr) << text.toStdString();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(it).center());
}

// Finds the action by its object name, so the tests don't depend on captions or on where a toolbar
// button sits. Renaming an action in the editor breaks them here.
void trigger(MacroEditor* e, const char* name) {
  auto* a = e->findChild<QAction*>(QString::fromLatin1(name));
  ASSERT_NE(a, nullptr) << name;
  a->trigger();
}

}  // namespace

TEST(MacroEditorWindow, TypeSwitchRunAndSeeASyntaxErrorsLine) {
  HostFixture f;
  VBProject* p = f.open(f.writeProject(QStringLiteral("p.mac"), QStringLiteral("Tools"),
                                       {{QStringLiteral("Module1"), 0, QString()}, {QStringLiteral("Module2"), 0, QString()}}));
  // A hidden project must stay out of the editor's tree, while Tools, opened the ordinary way,
  // must be in it.
  f.host->projects()->add(HiddenProject, QStringLiteral("Secret"));
  f.record(p);
  // The window is shown through the late-bound object model, as a host program would do it, and
  // only then driven through its widgets.
  const QVariant window = qx::com::get(f.host->Editor(), "MainWindow");
  EXPECT_FALSE(qx::com::get(window, "Visible").toBool());
  qx::com::put(window, "Visible", true);
  EXPECT_TRUE(qx::com::get(window, "Visible").toBool());
  MacroEditor* e = f.host->editor();
  // The clicks below are aimed at item positions, so the window has to be up first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(e));
  EXPECT_NE(treeItem(e->projectTree(), QStringLiteral("Tools")), nullptr);
  EXPECT_EQ(treeItem(e->projectTree(), QStringLiteral("Secret")), nullptr);

  clickTreeItem(e->projectTree(), QStringLiteral("Module1"));
  ASSERT_EQ(e->currentModule(), p->item(QStringLiteral("Module1")));
  typeLines(e->codeView(), {QStringLiteral("Public Sub Hello()"), QStringLiteral("Debug.Print \"hi from \" & 6 * 7"),
                            QStringLiteral("End Sub")});
  EXPECT_TRUE(f.events.isEmpty());  // nothing is read while typing
  // Leaving the module is what makes the editor read the typed text, so the event for Hello
  // arrives with this click and not with the keystrokes.
  clickTreeItem(e->projectTree(), QStringLiteral("Module2"));
  EXPECT_EQ(f.events, QStringList{QStringLiteral("ProcedureAdd(Hello)")});

  clickTreeItem(e->projectTree(), QStringLiteral("Module1"));
  e->codeView()->goToLine(2);
  trigger(e, "actionRun");
  EXPECT_EQ(e->immediatePane()->toPlainText(), QStringLiteral("hi from 42"));

  // A fault on line 3: Compile shows it as module:line, double-clicking opens it there.
  e->codeView()->goToLine(3);
  typeLines(e->codeView(), {QStringLiteral("x = = 1")});
  trigger(e, "actionCompile");
  EXPECT_FALSE(p->Compiled());
  // Only the last block is looked at, so output that the pane may still hold from the run above
  // doesn't matter.
  const QString last = e->immediatePane()->document()->lastBlock().text();
  EXPECT_TRUE(last.startsWith(QStringLiteral("Module1:3:"))) << last.toStdString();

  // The picture goes to the folder named by the environment variable, or to the temporary folder
  // when it is not set. Reading it back shows that a real image was written.
  const QString dir = qEnvironmentVariable("QX_SCREENSHOT_DIR", QDir::tempPath());
  const QString shot = QDir(dir).filePath(QStringLiteral("macro-editor.png"));
  ASSERT_TRUE(qx::ui::saveScreenshot(e, shot));
  EXPECT_FALSE(QImage(shot).isNull());

  // Switches away first; otherwise Module1 would still be current and the check after the
  // double-click would prove nothing.
  clickTreeItem(e->projectTree(), QStringLiteral("Module2"));
  QPlainTextEdit* pane = e->immediatePane();
  const QTextBlock block = pane->document()->lastBlock();
  // cursorRect is in viewport coordinates too, and a cursor made from the block stands at its
  // start, so the double-click lands on the message's own line.
  const QRect r = pane->cursorRect(QTextCursor(block));
  QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(e->currentModule(), p->item(QStringLiteral("Module1")));
  EXPECT_EQ(e->codeView()->currentLine(), 3);
}

TEST(MacroEditorWindow, ToolbarEditsModulesAndSaves) {
  HostFixture f;
  const QString file = f.writeProject(QStringLiteral("p.mac"), QStringLiteral("Tools"), {{QStringLiteral("Module1"), 0, {}}});
  VBProject* p = f.open(file);
  // Recording also connects a sink to the project's Save, which changes what the Save action does
  // further down.
  f.record(p);
  f.host->ShowEditor();
  MacroEditor* e = f.host->editor();
  clickTreeItem(e->projectTree(), QStringLiteral("Module1"));
  typeLines(e->codeView(), {QStringLiteral("Sub A()"), QStringLiteral("End Sub")});

  // The new module becomes the current one, so the rename below needs only the new name. Leaving
  // Module1 also gets the typed Sub A read.
  ProjectItem* added = e->addModule(ClassModule);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Name(), QStringLiteral("Class1"));
  EXPECT_NE(treeItem(e->projectTree(), QStringLiteral("Class1")), nullptr);
  EXPECT_TRUE(e->renameModule(QStringLiteral("Counter")));
  // A refused name comes back as false with a message in the immediate pane, and the module stays
  // Counter.
  EXPECT_FALSE(e->renameModule(QStringLiteral("bad/name")));
  EXPECT_TRUE(e->immediatePane()->toPlainText().contains(QStringLiteral("no valid module name")));
  EXPECT_NE(treeItem(e->projectTree(), QStringLiteral("Counter")), nullptr);

  // Export and removal act on the current module, so Module1 has to be selected again. The export
  // must come before the removal, as the import below reads that file.
  clickTreeItem(e->projectTree(), QStringLiteral("Module1"));
  const QString exported = f.path(QStringLiteral("Module1.bas"));
  EXPECT_TRUE(e->exportModule(exported));
  e->removeModule();
  EXPECT_EQ(p->item(QStringLiteral("Module1")), nullptr);
  EXPECT_EQ(treeItem(e->projectTree(), QStringLiteral("Module1")), nullptr);
  // With Counter current, the check after the import shows that importing selects the new module.
  clickTreeItem(e->projectTree(), QStringLiteral("Counter"));
  EXPECT_TRUE(e->importModule(exported));
  EXPECT_EQ(e->currentModule(), p->item(QStringLiteral("Module1")));

  // The recorder is a sink of Save: the editor leaves the saving to it.
  trigger(e, "actionSave");
  // A is added twice: once when the typed code is read and once by the import. The removal between
  // them reports the module alone, with no separate event for its procedure.
  EXPECT_EQ(f.events, (QStringList{QStringLiteral("ProcedureAdd(A)"), QStringLiteral("ProjectItemDelete(Module1)"),
                                   QStringLiteral("ProcedureAdd(A)"), QStringLiteral("Save()")}));
  EXPECT_TRUE(p->Modified());
  // The file still holds the one module it was written with, since the sink did not save. The
  // direct Save then writes Counter and the imported Module1, which makes two.
  EXPECT_EQ(readProjectFile(file).modules.size(), 1);
  p->Save(false);
  EXPECT_EQ(readProjectFile(file).modules.size(), 2);
}

TEST(MacrosDialogWindow, ListsThePublicProceduresOfTheKindsGivenAndRunsOne) {
  HostFixture f;
  QStringList printed;
  f.host->setPrintHandler([&](const QString& line) { printed << line; });
  VBProject* p = f.host->projects()->add(0, QStringLiteral("Tools"));
  p->addItem(QStringLiteral("M"), StandardModule,
             QStringLiteral("Public Sub Go()\n  Debug.Print \"went\"\nEnd Sub\nPrivate Sub Hidden()\nEnd Sub\n"
                            "Public Function F()\nEnd Function\nProperty Get V()\nEnd Property\n"),
             true);
  p->addItem(QStringLiteral("C"), ClassModule, QStringLiteral("Public Sub InClass()\nEnd Sub\n"), true);
  const QVariant dialog = qx::com::call(f.host.get(), "MacrosDialog");
  qx::com::call(dialog, "AddProject", {qx::com::toVariant(qx::com::Ptr<VBProject>(p)), 0});
  qx::com::put(dialog, "Caption", QStringLiteral("Macros"));
  auto* object = qx::com::toObjectRef(dialog).as<MacrosDialogObject>();
  // Private procedures, properties and the procedures of class modules are left out; the rest keep
  // their order in the source, each as project.module.procedure.
  EXPECT_EQ(object->entries(), (QStringList{QStringLiteral("Tools.M.Go"), QStringLiteral("Tools.M.F")}));

  QString caption;
  // The handler has to be in place before Show, which doesn't return until the dialog is closed.
  // No row is chosen here, so Run takes the first entry.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    caption = d->windowTitle();
    d->findChild<QPushButton*>(QStringLiteral("cmdRun"))->click();
  });
  EXPECT_EQ(qx::com::call(dialog, "Show").toString(), QStringLiteral("Tools.M.Go"));
  EXPECT_EQ(caption, QStringLiteral("Macros"));
  EXPECT_EQ(printed, QStringList{QStringLiteral("went")});

  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* list = d->findChild<QListWidget*>(QStringLiteral("macroList"));
    // Row 1 is the second entry, Tools.M.F. Edit returns its name as Run does, but opens the
    // editor at its first line instead of running it.
    list->setCurrentRow(1);
    d->findChild<QPushButton*>(QStringLiteral("cmdEdit"))->click();
  });
  EXPECT_EQ(qx::com::call(dialog, "Show").toString(), QStringLiteral("Tools.M.F"));
  ASSERT_TRUE(f.host->hasEditor());
  EXPECT_EQ(f.host->editor()->currentModule(), p->item(QStringLiteral("M")));
  EXPECT_EQ(f.host->editor()->codeView()->currentLine(), 6);

  qx::ui::onNextModalDialog([&](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
  EXPECT_EQ(qx::com::call(dialog, "Show").toString(), QString());
  // Still the one line from Go: neither Edit nor Cancel ran a macro.
  EXPECT_EQ(printed.size(), 1);
}
