// The BPMN road through the real program: the sample's business-process diagram exported as a
// BPMN archive through the views explorer's pop-up, the archive imported through the same pop-up
// into a fresh encyclopedia, and the two compared item by item: the diagram, its symbols and the
// definitions they depict with every property.
#include "main/browser/FViewBrowser.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/startup/ProcessEntry.h"
#include "main/tests/ProgramFixture.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/engine/controls/QXViewBrowser.h"
#include "platform/ui/WindowHandles.h"
#include "testsupport/TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <map>
#include <memory>

namespace qx::main::test {
namespace {

constexpr qint32 kDiagramClass = 1;
constexpr qint32 kBusinessProcess = 1;
constexpr qint32 kDefinedBy = 20;

class ProgramBpmnRoadTest : public ProgramFixture {
 protected:
  // The control of the first views explorer, opened from the View menu when none is.
  engine::QXViewBrowser* viewsExplorer(QMainWindow* window) {
    for (int tries = 0;
         tries < 10 && (!commandBarsState().gViewsExplorers || commandBarsState().gViewsExplorers->Count() == 0);
         ++tries) {
      // The pane opens when the main window's timer next looks at the request.
      if (tries == 0) {
        QAction* open = menuAction(window, "View", "Views Explorer");
        EXPECT_NE(open, nullptr) << menuDump(window);
        if (open) open->trigger();
      }
      settle(200);
    }
    if (!commandBarsState().gViewsExplorers || commandBarsState().gViewsExplorers->Count() == 0) return nullptr;
    // (After another encyclopedia was opened the list may still name the closed one's form.)
    FViewBrowser* explorer = nullptr;
    for (qint32 i = 1; i <= commandBarsState().gViewsExplorers->Count() && !explorer; ++i)
      explorer = qobject_cast<FViewBrowser*>(qx::ui::widgetFromVariant(commandBarsState().gViewsExplorers->Item(i)));
    return explorer ? dynamic_cast<engine::QXViewBrowser*>(explorer->control()) : nullptr;
  }

  // The entry of the explorer's pop-up for its selection, by its text.
  static QAction* popupEntry(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  }

  // What the diagram shows, one line per symbol: its type and name, and the type, name and
  // properties of the definition it depicts (in name order), sorted.
  static QStringList contentOf(engine::ModelStore& store, qint32 diagram) {
    QStringList lines;
    for (qint32 symbol : store.symbolsOf(diagram)) {
      engine::ItemRecord s;
      if (!store.read(symbol, &s)) continue;
      QString line = QStringLiteral("%1 \"%2\"").arg(s.item.type).arg(s.item.name);
      for (qint32 definition : store.related(kDefinedBy, symbol)) {
        engine::ItemRecord d;
        if (!store.read(definition, &d)) continue;
        QStringList properties;
        for (const auto& p : d.properties.entries())
          if (!engine::ModelStore::isItemProperty(p.name) && !p.value.isEmpty()) properties << p.name + u'=' + p.value;
        properties.sort();
        line += QStringLiteral(" -> %1 \"%2\" {%3}").arg(d.item.type).arg(d.item.name, properties.join(u"; "));
      }
      lines << line;
    }
    lines.sort();
    return lines;
  }
};

TEST_F(ProgramBpmnRoadTest, TheProcessDiagramGoesOutAsBpmnAndComesBackWithItsDefinitionsProperties) {
  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1200, 800);
  window->show();
  settle();
  const QString work = qx::test::testRoot() + QStringLiteral("/bpmn-road/");
  QDir(work).removeRecursively();
  QDir().mkpath(work + "work");
  const QString archive = work + "Order to Cash.zip";

  engine::ModelStore& sampleStore = engine::EngineState::instance().encyclopedia()->store();
  const QList<qint32> processes = sampleStore.find(engine::ItemFilter{kDiagramClass, kBusinessProcess, {}, 0});
  ASSERT_FALSE(processes.isEmpty());
  const qint32 process = processes.first();
  engine::ItemRecord processRecord;
  ASSERT_TRUE(sampleStore.read(process, &processRecord));
  const QStringList before = contentOf(sampleStore, process);
  ASSERT_FALSE(before.isEmpty());
  ASSERT_TRUE(before.join(u'\n').contains(QStringLiteral("Task Type=User"))) << before.join(u'\n').toStdString();
  ASSERT_TRUE(before.join(u'\n').contains(QStringLiteral("Trigger=Message"))) << before.join(u'\n').toStdString();

  // 1. The user selects the diagram in the views explorer and picks Export BPMN... of its pop-up.
  engine::QXViewBrowser* explorer = viewsExplorer(window);
  ASSERT_NE(explorer, nullptr);
  engine::TreeBrowserModel* model = explorer->model();
  const QModelIndex type = model->typeIndex(kDiagramClass, kBusinessProcess);
  ASSERT_TRUE(type.isValid());
  explorer->view()->expand(model->parent(type));
  explorer->view()->expand(type);
  settle();
  while (model->canFetchMore(type)) model->fetchMore(type);
  const QModelIndex row = model->itemIndex(process);
  ASSERT_TRUE(row.isValid());
  explorer->select(row);
  settle();
  script[QStringLiteral("frmPublish")] = [&](QDialog* d) {
    d->findChild<QLineEdit*>("targetPath")->setText(archive);
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  {
    std::unique_ptr<QMenu> popup(explorer->buildContextMenu());
    ASSERT_TRUE(popup);
    QAction* exportBpmn = popupEntry(popup.get(), "Export BPMN...");
    ASSERT_TRUE(exportBpmn && exportBpmn->isEnabled());
    messages.clear();
    exportBpmn->trigger();
  }
  settle();
  ASSERT_TRUE(QFileInfo(archive).isFile()) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages.contains(FormatLocalString(LocalString(148), {archive}))) << messages.join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(work + "Order to Cash.xml")) << "the intermediate XML is gone";

  // 2. A fresh encyclopedia, opened as the user opens one.
  const QString fresh = qx::test::testRoot() + QStringLiteral("/FreshBpmn.qxe");
  QFile::remove(fresh);
  {
    engine::Error err;
    engine::CreateOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    ASSERT_TRUE(engine::Encyclopedia::create(fresh, options, &err)) << err.message.toStdString();
  }
  ASSERT_TRUE(fileOpen(fresh, kPassword));
  settle(200);
  engine::ModelStore& freshStore = engine::EngineState::instance().encyclopedia()->store();
  ASSERT_TRUE(freshStore.find(engine::ItemFilter{kDiagramClass, 0, {}, 0}).isEmpty()) << "the fresh one is open";

  // 3. Import BPMN... of the explorer's pop-up brings the archive in.
  explorer = viewsExplorer(window);
  ASSERT_NE(explorer, nullptr);
  script[QStringLiteral("frmImport")] = [&](QDialog* d) {
    d->findChild<QLineEdit*>("files")->setText(archive);
    d->findChild<QLineEdit*>("workFolder")->setText(work + "work");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  {
    std::unique_ptr<QMenu> popup(explorer->buildContextMenu());
    ASSERT_TRUE(popup);
    QAction* importBpmn = popupEntry(popup.get(), "Import BPMN...");
    ASSERT_TRUE(importBpmn && importBpmn->isEnabled());
    messages.clear();
    importBpmn->trigger();
  }
  settle();
  EXPECT_TRUE(messages.contains(FormatLocalString(LocalString(144), {archive}))) << messages.join('\n').toStdString();
  EXPECT_EQ(QDir(work + "work").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << "nothing left";

  // 4. Item by item: the diagram, each symbol, each definition with its properties.
  const qint32 back = freshStore.findByName(kDiagramClass, kBusinessProcess, processRecord.item.name);
  ASSERT_NE(back, 0) << "the process diagram is back";
  const QStringList after = contentOf(freshStore, back);
  EXPECT_EQ(after.join(u'\n').toStdString(), before.join(u'\n').toStdString());
}

// A BPMN archive whose process has one task more than a diagram can hold: File > Import > BPMN...
// refuses it before anything is stored, and the box names the archive the user chose (never the
// intermediate file) and the limit in words.
TEST_F(ProgramBpmnRoadTest, AProcessWithMoreTasksThanADiagramHoldsIsRefusedWithTheLimitInWords) {
  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  settle();
  const QString work = qx::test::testRoot() + QStringLiteral("/bpmn-many/");
  QDir(work).removeRecursively();
  QDir().mkpath(work + "source");
  QDir().mkpath(work + "work");
  constexpr int kTasks = 65535;
  QString text = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<definitions xmlns=\"http://www.omg.org/spec/BPMN/20100524/MODEL\" "
      "xmlns:bpmndi=\"http://www.omg.org/spec/BPMN/20100524/DI\" xmlns:dc=\"http://www.omg.org/spec/DD/20100524/DC\" "
      "xmlns:di=\"http://www.omg.org/spec/DD/20100524/DI\" id=\"defs\" targetNamespace=\"http://example.org/many\">\n"
      "<process id=\"proc\" name=\"Many Tasks\" isExecutable=\"false\">\n");
  for (int i = 1; i <= kTasks; ++i) text += QStringLiteral("<task id=\"t%1\" name=\"Task %1\"/>\n").arg(i);
  text += QStringLiteral("</process>\n<bpmndi:BPMNDiagram id=\"d1\"><bpmndi:BPMNPlane id=\"plane\" bpmnElement=\"proc\">\n");
  for (int i = 1; i <= kTasks; ++i)
    text += QStringLiteral("<bpmndi:BPMNShape id=\"s%1\" bpmnElement=\"t%1\"><dc:Bounds x=\"%2\" y=\"%3\" width=\"100\" "
                           "height=\"80\"/></bpmndi:BPMNShape>\n")
                .arg(i)
                .arg((i % 256) * 120)
                .arg((i / 256) * 100);
  text += QStringLiteral("</bpmndi:BPMNPlane></bpmndi:BPMNDiagram>\n</definitions>\n");
  {
    QFile f(work + "source/many.bpmn");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  const QString archive = work + "many.zip";
  const qx::com::Ptr<qx::com::Object> zip = qx::com::createObject(QStringLiteral("QX.NET.Utils.ZipUtils"));
  qx::com::call(zip, "CreateZipFile", {work + "source", archive});
  ASSERT_EQ(qx::com::get(zip, "errorMessage").toString(), QString());

  script[QStringLiteral("frmImport")] = [&](QDialog* d) {
    d->findChild<QLineEdit*>("files")->setText(archive);
    d->findChild<QLineEdit*>("workFolder")->setText(work + "work");
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  QAction* importBpmn = menuItem(window, {"File", "Import", "BPMN..."});
  ASSERT_TRUE(importBpmn && importBpmn->isEnabled()) << menuDump(window);
  messages.clear();
  importBpmn->trigger();
  settle();
  ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
  EXPECT_TRUE(messages[0].startsWith(FormatLocalString(LocalString(146), {archive}) + "\r\n")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains(QStringLiteral("more than 65,534 symbols"))) << messages[0].toStdString();
  EXPECT_FALSE(messages[0].contains(QStringLiteral("bpmn-import.xml"))) << messages[0].toStdString();
  engine::ModelStore& store = engine::EngineState::instance().encyclopedia()->store();
  EXPECT_EQ(store.findByName(kDiagramClass, kBusinessProcess, QStringLiteral("Many Tasks")), 0) << "nothing stored";
  EXPECT_EQ(QDir(work + "work").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << "nothing left";
}

// File > Import and File > Export offer XML and BPMN with the encyclopedia open: the imports open
// their dialogs, an export with nothing chosen says what to choose, and the BPMN export of the
// views explorer's selection writes the archive.
TEST_F(ProgramBpmnRoadTest, TheFileMenuImportsAndExportsXmlAndBpmn) {
  scriptOpen(sample, kPassword);
  const EntryOutcome start = Main({});
  ASSERT_FALSE(start.endNow) << "exit code " << start.exitCode;
  QMainWindow* window = mainWindow();
  ASSERT_NE(window, nullptr);
  window->resize(1200, 800);
  window->show();
  settle();

  struct Case {
    QStringList path;
    const char* dialogTitle;
  };
  const Case imports[] = {
      {{"File", "Import", "XML..."}, "Import and Retrieve"},
      {{"File", "Import", "BPMN..."}, "Import from BPMN"},
  };
  for (const Case& c : imports) {
    SCOPED_TRACE(c.path.join(u'>').toStdString());
    QAction* action = menuItem(window, c.path);
    ASSERT_TRUE(action && action->isEnabled()) << menuDump(window);
    QString title;
    script[QStringLiteral("frmImport")] = [&](QDialog* d) {
      title = d->windowTitle();
      d->reject();
    };
    action->trigger();
    settle();
    EXPECT_EQ(title, QLatin1String(c.dialogTitle));
  }

  // The classic explorer's export hands its selected item to the export dialog.
  engine::QXTreeBrowser* tree = shownExplorerTree();
  ASSERT_NE(tree, nullptr);
  const QModelIndex diagram = findItem(tree, kDiagramClass);
  ASSERT_TRUE(diagram.isValid());
  tree->selectIndex(diagram);
  settle();
  const QString xmlFile = qx::test::testRoot() + QStringLiteral("/classic-export.xml");
  QFile::remove(xmlFile);
  QStringList offered;
  script[QStringLiteral("frmPublish")] = [&](QDialog* d) {
    auto* items = d->findChild<QListWidget*>("items");
    for (int i = 0; items && i < items->count(); ++i) offered << items->item(i)->text();
    d->findChild<QLineEdit*>("targetPath")->setText(xmlFile);
    d->findChild<QAbstractButton*>("cmdOK")->click();
  };
  qint16 exportCode = 35;
  ASSERT_EQ(tree->GetMenuText(exportCode), QStringLiteral("Export or Publish..."));
  messages.clear();
  tree->RunCommand(exportCode);
  settle();
  ASSERT_EQ(offered.size(), 1);
  EXPECT_TRUE(offered.first().startsWith(tree->model()->node(diagram)->name)) << offered.first().toStdString();
  EXPECT_TRUE(QFileInfo(xmlFile).isFile());
  EXPECT_TRUE(messages.contains(FormatLocalString(LocalString(148), {xmlFile}))) << messages.join('\n').toStdString();

  // Nothing chosen: the export says what to choose.
  QAction* exportBpmn = menuItem(window, {"File", "Export", "BPMN..."});
  ASSERT_TRUE(exportBpmn && exportBpmn->isEnabled()) << menuDump(window);
  messages.clear();
  exportBpmn->trigger();
  settle();
  EXPECT_EQ(messages, QStringList{LocalString(8241)});
}

}  // namespace
}  // namespace qx::main::test
