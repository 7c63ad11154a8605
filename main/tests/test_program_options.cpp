// The Tools commands of the glossary, the options, locks and spelling in the real program, in
// this process: the tools are clicked as the user's click reaches them, the dialogs worked by
// their widgets' names, and what came of it read in the written file, the program's settings,
// the encyclopedia's file through a second connection, and the diagram.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/startup/BrowserActions.h"
#include "main/tests/ProgramFixture.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/engine/imf/options/OptionsWork.h"
#include "platform/ui/commandbars/CommandBarControl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

namespace qx::main::test {
namespace {

// The sample's "Sales Data Model": its symbols depict entities with descriptions (Customer among
// them) and relations without.
constexpr qint32 kDiagram = 60;

class ProgramOptionsTest : public ProgramFixture {
 protected:
  // The program started with the sample and the diagram open in its window.
  engine::Encyclopedia* start() {
    if (!startWithSample()) return nullptr;
    EXPECT_TRUE(OpenItemFromBrowser(kItemKindDiagram, 0, kDiagram, false, true, 0));
    settle(300);
    QTest::qWaitFor([] { return engine::EngineState::instance().currentDiagram() != 0; }, 5000);
    return engine::EngineState::instance().encyclopedia();
  }

  engine::OpenDiagram* diagram() {
    engine::EngineState& s = engine::EngineState::instance();
    return s.diagram(s.currentDiagram());
  }

  // The tool clicked as the user's click reaches it; false when it is missing or off (with why).
  ::testing::AssertionResult clickTool(qint32 command) {
    const qx::com::Ptr<QXToolbarTool> tool =
        state().gMainForm->ATB()->Tools()->item(QStringLiteral("QXIDM_") + QString::number(command));
    if (!tool) return ::testing::AssertionFailure() << "no tool " << command;
    settle();
    if (!tool->Enabled()) return ::testing::AssertionFailure() << command << " is off: " << tool->DisabledReason().toStdString();
    tool->Control()->Execute();
    settle(100);
    return ::testing::AssertionSuccess();
  }

  // Selects the symbol that depicts the definition of that name; its handle, or 0.
  qint32 selectDepicting(const QString& name) {
    engine::OpenDiagram* d = diagram();
    if (!d) return 0;
    for (const engine::DiagramSymbol& s : d->document.symbols()) {
      engine::Item def;
      if (s.definitionId && engine::EngineState::instance().encyclopedia()->store().read(s.definitionId, &def) &&
          def.name == name) {
        engine::DiagramOps::setSelection(d->handle, {s.handle});
        settle();
        return s.handle;
      }
    }
    return 0;
  }

  void saveFileAs(const QString& path) {
    script[QStringLiteral("frmSaveFile")] = [path](QDialog* d) {
      auto* files = qobject_cast<QFileDialog*>(d);
      ASSERT_NE(files, nullptr);
      files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save)->click();
    };
  }
};

// The glossary made from the diagram, with the glossary options changed in their dialog: the
// option is kept in the program's settings and used by the next Create; the CSV export holds
// every term with its text, a text that a spreadsheet would run as a formula kept as text; the
// HTML export escapes it.
TEST_F(ProgramOptionsTest, TheGlossaryIsMadeKeptAndExportedWithTheOptionsOfItsDialog) {
  engine::Encyclopedia* ency = start();
  ASSERT_NE(ency, nullptr);
  // One definition's text starts like a formula; another has none.
  engine::ItemRecord r;
  QList<qint32> defs;
  for (const engine::DiagramSymbol& s : diagram()->document.symbols())
    if (s.definitionId && !defs.contains(s.definitionId)) defs << s.definitionId;
  ASSERT_GE(defs.size(), 3);
  ASSERT_TRUE(ency->store().read(defs[0], &r));
  const QString formulaTerm = r.item.name;
  r.properties.set(QStringLiteral("Description"), QStringLiteral("=HYPERLINK(\"http://x\",\"<b>go</b>\")"));
  ASSERT_TRUE(ency->store().save(r));
  ASSERT_TRUE(ency->store().read(defs[1], &r));
  const QString emptyTerm = r.item.name;
  r.properties.set(QStringLiteral("Description"), QString());
  ASSERT_TRUE(ency->store().save(r));

  // Glossary Options: take in definitions without a text.
  script[QStringLiteral("frmOptions")] = [](QDialog* d) {
    auto* box = d->findChild<QCheckBox*>(QStringLiteral("opt:IncludeEmpty"));
    ASSERT_NE(box, nullptr);
    box->setChecked(true);
    d->findChild<QAbstractButton*>(QStringLiteral("cmdOK"))->click();
  };
  ASSERT_TRUE(clickTool(353));
  EXPECT_TRUE(GetIniBool(QStringLiteral("Glossary"), QStringLiteral("IncludeEmpty"), QStringLiteral("F")))
      << "the option was not kept in the program's settings";

  // Create Glossary: the editor offers the diagram's terms; OK keeps them.
  int offered = 0;
  script[QStringLiteral("frmGlossary")] = [&offered](QDialog* d) {
    offered = d->findChild<QTableWidget*>(QStringLiteral("grdGlossary"))->rowCount();
    d->findChild<QAbstractButton*>(QStringLiteral("cmdOK"))->click();
  };
  ASSERT_TRUE(clickTool(121));
  EXPECT_EQ(offered, defs.size()) << "every definition of the diagram, the one without a text too";
  const QList<engine::options::GlossaryEntry> kept = engine::options::readGlossary();
  ASSERT_EQ(kept.size(), defs.size());

  // Export: CSV by content.
  const QString csv = qx::test::testRoot() + QStringLiteral("/glossary.csv");
  saveFileAs(csv);
  ASSERT_TRUE(clickTool(154));
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no file; messages: " << messages.join(" | ").toStdString();
  const QString text = QString::fromUtf8(file.readAll());
  const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  EXPECT_EQ(lines.value(0), QStringLiteral("Term,Definition"));
  EXPECT_EQ(lines.size(), defs.size() + 1);
  EXPECT_TRUE(text.contains(formulaTerm + QStringLiteral(",\"'=HYPERLINK(\"\"http://x\"\",\"\"<b>go</b>\"\")\"")))
      << text.toStdString();
  EXPECT_TRUE(lines.contains(emptyTerm + u',')) << text.toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("Invoice,The bill for an order."))) << text.toStdString();

  // Export: HTML, the same text escaped.
  const QString html = qx::test::testRoot() + QStringLiteral("/glossary.html");
  saveFileAs(html);
  ASSERT_TRUE(clickTool(154));
  QFile page(html);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString markup = QString::fromUtf8(page.readAll());
  EXPECT_TRUE(markup.contains(QStringLiteral("&lt;b&gt;go&lt;/b&gt;"))) << markup.toStdString();
  EXPECT_FALSE(markup.contains(QStringLiteral("<b>go</b>")));
}

// Lock Item on a selected symbol locks its definition for this session: a second connection to
// the encyclopedia, as another user, sees who holds it and may not change it; Unlock Item lets
// it. Freeze holds it for every writer until Unfreeze.
TEST_F(ProgramOptionsTest, ALockedItemIsHeldAgainstASecondUserUntilItIsUnlocked) {
  engine::Encyclopedia* ency = start();
  ASSERT_NE(ency, nullptr);
  const qint32 symbol = selectDepicting(QStringLiteral("Customer"));
  ASSERT_NE(symbol, 0) << "no symbol of Customer on the diagram";
  const qint32 customer = diagram()->document.symbol(symbol)->definitionId;
  ASSERT_TRUE(clickTool(507));

  engine::Error err;
  engine::OpenOptions other;
  other.auditId = QStringLiteral("OTHER");
  std::unique_ptr<engine::Encyclopedia> second = engine::Encyclopedia::open(sample, other, &err);
  ASSERT_NE(second, nullptr) << err.message.toStdString();
  EXPECT_EQ(second->store().lockHolder(customer), QStringLiteral("SAMPLE"));
  engine::ItemRecord r;
  ASSERT_TRUE(second->store().read(customer, &r));
  r.properties.set(QStringLiteral("Description"), QStringLiteral("changed by another user"));
  EXPECT_FALSE(second->store().save(r, &err));
  EXPECT_EQ(err.code, engine::ErrorCode::Locked) << err.message.toStdString();

  // Unlock Item: the other user's change goes through.
  ASSERT_TRUE(clickTool(332));
  EXPECT_EQ(second->store().lockHolder(customer), QString());
  ASSERT_TRUE(second->store().read(customer, &r));
  r.properties.set(QStringLiteral("Description"), QStringLiteral("changed by another user"));
  EXPECT_TRUE(second->store().save(r, &err)) << err.message.toStdString();

  // Freeze: no writer changes it, this user's neither, until Unfreeze.
  ASSERT_TRUE(clickTool(363));
  ASSERT_TRUE(second->store().read(customer, &r));
  r.properties.set(QStringLiteral("Description"), QStringLiteral("again"));
  EXPECT_FALSE(second->store().save(r, &err));
  EXPECT_EQ(err.code, engine::ErrorCode::ReadOnly) << err.message.toStdString();
  ASSERT_TRUE(clickTool(426));
  ASSERT_TRUE(second->store().read(customer, &r));
  r.properties.set(QStringLiteral("Description"), QStringLiteral("again"));
  EXPECT_TRUE(second->store().save(r, &err)) << err.message.toStdString();
}

// Spelling: a misspelt name is offered with suggestions; Change puts the chosen one in its place
// on the diagram (one undo step).
TEST_F(ProgramOptionsTest, SpellingSuggestsTheWordForAMisspeltNameAndChangesIt) {
  bool dictionary = false;
  engine::options::spellingSuggestions(QStringLiteral("word"), nullptr, &dictionary);
  if (!dictionary) GTEST_SKIP() << "needs hunspell-en-us (scripts/setup installs it)";
  engine::Encyclopedia* ency = start();
  ASSERT_NE(ency, nullptr);
  engine::OpenDiagram* d = diagram();
  ASSERT_NE(d, nullptr);
  const qint32 symbol = selectDepicting(QStringLiteral("Customer"));
  ASSERT_NE(symbol, 0);
  engine::Error err;
  ASSERT_TRUE(engine::DiagramOps::rename(d->handle, symbol, QStringLiteral("Custmer"), &err)) << err.message.toStdString();
  settle();

  QStringList offered;
  script[QStringLiteral("frmSpelling")] = [&offered](QDialog* d) {
    const QString word = d->findChild<QLineEdit*>(QStringLiteral("txtWord"))->text();
    auto* list = d->findChild<QListWidget*>(QStringLiteral("lstSuggestions"));
    if (word != u"Custmer") {  // another word of the diagram: left as it is
      d->findChild<QAbstractButton*>(QStringLiteral("cmdIgnore"))->click();
      return;
    }
    for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
    const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("Customer"), Qt::MatchExactly);
    if (!found.isEmpty()) list->setCurrentItem(found.first());
    d->findChild<QAbstractButton*>(QStringLiteral("cmdChange"))->click();
  };
  ASSERT_TRUE(clickTool(798));
  EXPECT_TRUE(offered.contains(QStringLiteral("Customer"))) << offered.join(u',').toStdString();
  d = diagram();
  ASSERT_NE(d, nullptr);
  const engine::DiagramSymbol* s = d->document.symbol(symbol);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->record.item.name, QStringLiteral("Customer"));
}

// Customize User Properties for definitions names a property that the definition editor then
// offers and the store keeps; an imported file with a bad line is refused as a whole.
TEST_F(ProgramOptionsTest, AUserPropertyIsOfferedByTheDefinitionEditorAndABadFileImportsNothing) {
  engine::Encyclopedia* ency = start();
  ASSERT_NE(ency, nullptr);
  script[QStringLiteral("frmUserProperties")] = [](QDialog* d) {
    d->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Reviewer"));
    d->findChild<QAbstractButton*>(QStringLiteral("cmdAdd"))->click();
    d->findChild<QAbstractButton*>(QStringLiteral("cmdOK"))->click();
  };
  ASSERT_TRUE(clickTool(115));
  EXPECT_EQ(engine::options::userPropertyNames(3), QStringList{QStringLiteral("Reviewer")});

  const qint32 symbol = selectDepicting(QStringLiteral("Customer"));
  ASSERT_NE(symbol, 0);
  const qint32 customer = diagram()->document.symbol(symbol)->definitionId;
  bool offered = false;
  script[QStringLiteral("frmEditDefinition")] = [&offered](QDialog* d) {
    auto* line = d->findChild<QLineEdit*>(QStringLiteral("property:Reviewer"));
    offered = line != nullptr;
    if (line) line->setText(QStringLiteral("Ann"));
    d->findChild<QAbstractButton*>(QStringLiteral("cmdOK"))->click();
  };
  EXPECT_EQ(engine::editDefinition(customer, false, 0), 0);
  EXPECT_TRUE(offered) << "the editor does not offer the user property";
  EXPECT_EQ(readStore(sample, QStringLiteral("SELECT Value FROM Properties WHERE ddId = %1 AND Name = 'Reviewer'").arg(customer)),
            QStringLiteral("Ann"));

  // A file whose second line has no tab: nothing of it is taken, and the message names the line.
  const QString file = qx::test::testRoot() + QStringLiteral("/properties.txt");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("Symbol\tChecked by\nDefinition Owner\n");
  out.close();
  script[QStringLiteral("frmImportUserProperties")] = [file](QDialog* d) {
    auto* files = qobject_cast<QFileDialog*>(d);
    ASSERT_NE(files, nullptr);
    files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
    files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
  };
  ASSERT_TRUE(clickTool(249));
  EXPECT_TRUE(engine::options::userPropertyNames(2).isEmpty());
  EXPECT_EQ(messages.filter(QStringLiteral("Line 2")).size(), 1) << messages.join(" | ").toStdString();
}

// The encyclopedia manager over the open encyclopedia's folder: a name that reaches out of the
// folder is refused and makes nothing; a plain one makes a new encyclopedia there, which is then
// copied and deleted; the open one is not deleted.
TEST_F(ProgramOptionsTest, TheEncyclopediaManagerWorksOnlyOnFilesOfItsFolder) {
  ASSERT_NE(start(), nullptr);
  const QString folder = QFileInfo(sample).absolutePath();
  QStringList names{QStringLiteral("../Outside"), QStringLiteral("Second"), QStringLiteral("Second copy")};
  qx::ui::PromptService::setPresenter([&names](const qx::ui::PromptRequest&) {
    return names.isEmpty() ? qx::ui::PromptAnswer{} : qx::ui::PromptAnswer{true, names.takeFirst(), 0};
  });
  const auto restore = qScopeGuard([] { qx::ui::PromptService::setPresenter({}); });
  QStringList listed;
  script[QStringLiteral("frmEncyclopediaManager")] = [&](QDialog* d) {
    auto* list = d->findChild<QListWidget*>(QStringLiteral("lstFiles"));
    const auto press = [d](const char* name) { d->findChild<QAbstractButton*>(QString::fromLatin1(name))->click(); };
    const auto choose = [list](const QString& file) {
      for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(file + QStringLiteral("  "))) list->setCurrentRow(i);
    };
    press("cmdCreate");  // "../Outside": refused
    press("cmdCreate");  // "Second"
    choose(QStringLiteral("Second.qxe"));
    press("cmdCopy");  // "Second copy"
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text().section(QStringLiteral("  "), 0, 0);
    choose(QStringLiteral("Second.qxe"));
    press("cmdDelete");  // confirmed with the default button: No
    choose(QStringLiteral("Sample.qxe"));
    press("cmdDelete");  // the open one: refused
    press("cmdClose");
  };
  ASSERT_TRUE(clickTool(731));
  EXPECT_EQ(listed, QStringList({QStringLiteral("Sample.qxe"), QStringLiteral("Second copy.qxe"), QStringLiteral("Second.qxe")}));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder + QStringLiteral("/../Outside.qxe")).absoluteFilePath()));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Second.qxe"))) << "deleted without the user's yes";
  EXPECT_TRUE(QFileInfo::exists(sample));
  engine::Error err;
  EXPECT_NE(engine::Encyclopedia::open(folder + QStringLiteral("/Second copy.qxe"), {}, &err), nullptr) << err.message.toStdString();
  EXPECT_TRUE(messages.filter(QStringLiteral("without folders")).size() == 1) << messages.join(" | ").toStdString();
  EXPECT_TRUE(messages.filter(QStringLiteral("open encyclopedia cannot be deleted")).size() == 1) << messages.join(" | ").toStdString();
}

}  // namespace
}  // namespace qx::main::test
