// The selection commands and property sets against the real engine on a copy of the sample
// encyclopedia, and the explorer macros on the real main window with the real macro host, used
// the way the views explorer uses them.
#include "main/browser/ViewsExplorerCalls.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/PropertySets.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/MacroProject.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/macros/tests/MacroFakes.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/FQXMain.h"
#include "main/shell/tests/MainWindowFixture.h"
#include "main/startup/ProgramViewsExplorerCalls.h"
#include "main/startup/SelectionCommands.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineHost.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/Login.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Timer.h"
#include "platform/vba/ProjectFile.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace qx::main::test {

// Gives the reopen a fixed connection string and workspace, so it has something to reopen without
// a real second login.
class ReopenEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  QString ConnectString() override { return QStringLiteral("2|Provider=SQLite;Data Source=/data/ency.qxe"); }
  qint16 GetWorkspaceID() override { return 1; }
};

// The Application's encyclopedia opens, recorded.
class ReopenApplication : public qx::main::Application {
  Q_OBJECT
 public:
  ReopenApplication() : qx::main::Application(nullptr) {}

  qx::com::Ptr<ReopenEncyclopedia> ency = qx::com::makePtr<ReopenEncyclopedia>();
  // Both ways of opening append here, so the count is the number of reopens whichever of the two
  // the program takes.
  QStringList opens;
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
  void OpenEncyclopediaUsingConnectionString(const QString& connect) override { opens << connect; }
  void OpenEncyclopediaUsingConnectionStringAndWorkspace(const QString& connect, qint32) override {
    opens << connect;
  }
};

namespace {

using qx::engine::EngineState;

// The engine's save-file question answers with a path ("" cancels).
class ScriptedSaveDialogs : public qx::engine::EngineDialogs {
 public:
  // An empty path is the user's cancel, and it is also the initial state: a test that expects a
  // file must set the path first. The other questions are answered with cancel.
  QString path;
  QStringList titles;
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  Answer saveFile(const QString& title, const QString&, const QString&, QString* chosen) override {
    titles << title;
    // On cancel `chosen` is left untouched.
    if (path.isEmpty()) return Answer::Cancel;
    *chosen = path;
    return Answer::Ok;
  }
};

// The save question of property sets answers with a path; everything else is the program's.
class ChosenPropertySetFile : public PropertySetCalls {
 public:
  // Overrides the question alone, so the settings and the reopen go through the program's own
  // code.
  QString path;
  QString AskPropertySetFile() override { return path; }
};

// The fields of CSV text (RFC 4180: quoted fields, doubled quotes, line breaks inside quotes).
QList<QStringList> parseCsv(const QString& text) {
  // A row is added just when its closing CR LF is met outside quotes. Text after the last line
  // break yields no row, so the row count in the test also checks that the last line is
  // terminated.
  QList<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one. The written field "Orders, ""open"" ones"
      // reads as Orders, "open" ones: the comma is kept because `quoted` is set, and each pair
      // adds one quote while the extra step skips its second half.
      if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
        field += u'"';
        ++i;
      } else if (c == u'"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u',') {
      row << field;
      field.clear();
    } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      row << field;
      rows << row;
      row.clear();
      field.clear();
      // Steps over the line feed, which would otherwise become the first character of the next
      // row's first field.
      ++i;
    } else {
      field += c;
    }
  }
  return rows;
}

// The name stays empty, which is enough for items that are looked up by id, such as the missing
// 999999.
qx::engine::Item itemOf(qint32 id, qint32 itemClass, qint32 type) {
  qx::engine::Item item;
  item.ddId = id;
  item.itemClass = itemClass;
  item.type = type;
  return item;
}

qx::com::Ptr<qx::engine::BrowserSelection> selectionOf(const QList<qx::engine::Item>& items) {
  auto sel = qx::com::makePtr<qx::engine::BrowserSelection>();
  for (const qx::engine::Item& i : items)
    sel->Add(i.name, i.ddId, i.itemClass, i.type, QString::number(i.ddId));
  return sel;
}

// Runs the commands against the real engine. A test calls openSample first, since store() and
// someItems work on the encyclopedia it opens; loadWindow is needed just where the main window
// takes part.
class SelectionRoadTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Time stands still until a test advances it, so a timer of the window cannot fire in the
    // middle of a check.
    clock = std::make_unique<qx::ui::ManualClock>();
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    // Null selects the program's own engine calls, where test_selection_commands.cpp puts in a
    // recording library.
    setQxdesignCalls(nullptr);
    qx::engine::setEngineDialogs(dialogs);
    // The engine keeps a plain pointer to this member, so TearDown resets the engine state while
    // the fixture still exists.
    EngineState::instance().setHost(&engineHost);
  }
  void TearDown() override {
    qx::ui::clearModalHandlers();
    qx::engine::setEngineDialogs(nullptr);
    setPropertySetCalls(nullptr);
    setViewsExplorerCalls(nullptr);
    // The tests that never call loadWindow have no form.
    if (form) form->close();
    MainWindowTest::TearDown();
    // Comes after the window's teardown, so the window does not lose the engine's state while it
    // is still closing. The clock goes last, because the window's timers run on it.
    EngineState::instance().reset();
    clock.reset();
  }
  // A copy of the sample, open in the engine.
  void openSample() {
    // The tests lock items, rename one and save, so they work on a copy and leave the sample as it
    // was.
    ency = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), ency));
    // QFile::copy takes over the permissions of the source. A read-only sample would give a
    // read-only copy, and saving into it would fail.
    QFile::setPermissions(ency, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(qx::engine::Login::instance()
                    .submit(QStringLiteral("SAMPLE"), QStringLiteral("sample-password-1"), QString())
                    .ok());
    imf = qx::com::makePtr<qx::engine::ImfEngine>();
    // 0 is the success code. The check after it makes sure that the engine now holds an open
    // encyclopedia, which store() dereferences without a test of its own.
    ASSERT_EQ(qx::com::call(imf, "qxSetEncyclopediaPath", {ency}).toInt(), 0);
    ASSERT_NE(EngineState::instance().encyclopedia(), nullptr);
  }
  static qx::engine::ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  // Returns at most `count` items; mid() simply gives fewer when the class has fewer, so callers
  // check the size before they index.
  static QList<qx::engine::Item> someItems(qint32 itemClass, qsizetype count) {
    QList<qx::engine::Item> items;
    qx::engine::ItemFilter filter;
    filter.itemClass = itemClass;
    // An EXPECT, because an ASSERT can be used only in a function that returns void.
    EXPECT_TRUE(store().readItems(filter, &items));
    return items.mid(0, count);
  }

  std::unique_ptr<qx::ui::ManualClock> clock;
  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
  qx::com::Ptr<qx::com::Object> imf;
  std::shared_ptr<ScriptedSaveDialogs> dialogs = std::make_shared<ScriptedSaveDialogs>();
  qx::engine::RecordingEngineHost engineHost;
  QString ency;
};

TEST_F(SelectionRoadTest, TheItemQueryRefusesMissingItemsAndItemsLockedByAnotherSession) {
  openSample();
  // Two items are needed, one to be locked by each session.
  const QList<qx::engine::Item> defs = someItems(qx::engine::kDefinitionClass, 2);
  ASSERT_EQ(defs.size(), 2);
  // Hides the fixture's `dialogs`: here it is the real component, created by the same class id
  // that CheckBrowserItems uses.
  const qx::com::Ptr<qx::com::Object> dialogs = qx::com::createObject(QLatin1String(kEncyDialogsClass));
  auto query = [&](qint32 id) { return qx::com::call(dialogs, "EncyDialogsItemQuery", {id}).toInt(); };
  ASSERT_TRUE(store().lock(defs[0].ddId));
  qx::engine::Error err;
  qx::engine::OpenOptions options;
  // A different audit id makes the second opening of the same file count as another session. With
  // the same one, the lock below could not stand for somebody else's.
  options.auditId = QStringLiteral("OTHER");
  // Kept in a variable until the end of the test, so the other session stays open while the
  // queries run.
  auto other = qx::engine::Encyclopedia::open(ency, options, &err);
  ASSERT_NE(other, nullptr) << err.message.toStdString();
  ASSERT_TRUE(other->store().lock(defs[1].ddId, &err)) << err.message.toStdString();
  EXPECT_EQ(query(defs[0].ddId), 1);  // this session's own lock
  EXPECT_EQ(query(defs[1].ddId), 0);  // another session's
  EXPECT_EQ(query(999999), 0);        // no such item

  // The walk of the selection stops at the refused item.
  bool stop = false;
  // Class 3 and type 798 are set by hand, whatever the sample's items really are, because the walk
  // asks about that kind alone. The first item passes with its own lock, and the second sets
  // `stop`.
  CheckBrowserItems(qx::com::toVariant(selectionOf({itemOf(defs[0].ddId, 3, 798),
                                                    itemOf(defs[1].ddId, 3, 798)})),
                    stop);
  EXPECT_TRUE(stop);
}

TEST_F(SelectionRoadTest, ACsvOfSampleItemsReadsBackFieldByField) {
  openSample();
  // Definitions and a diagram together, so the class column and the type names do not all come
  // from one class.
  QList<qx::engine::Item> items = someItems(qx::engine::kDefinitionClass, 2) + someItems(qx::engine::kDiagramClass, 1);
  ASSERT_EQ(items.size(), 3);
  // A name with a comma and quotes stays one field.
  qx::engine::ItemRecord record;
  ASSERT_TRUE(store().read(items[0].ddId, &record));
  record.item.name = QStringLiteral("Orders, \"open\" ones");
  qx::engine::Error err;
  ASSERT_TRUE(store().save(record, &err)) << err.message.toStdString();
  // The selection and the expected row are both built from this local copy, so it has to follow
  // the name saved in the store.
  items[0].name = record.item.name;

  const QString csv = QDir(qx::test::testRoot()).filePath(QStringLiteral("selection.csv"));
  dialogs->path = csv;
  bool result = false;
  ExportSelectionToCsv(qx::com::toVariant(selectionOf(items)), result);
  ASSERT_TRUE(result);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QStringList> rows = parseCsv(QString::fromUtf8(file.readAll()));
  // The header and one row for each of the three items.
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[0], QStringList({"Id", "Class", "Type", "Type Name", "Name"}));
  const qx::engine::Metamodel& mm = store().metamodel();
  for (qsizetype i = 0; i < items.size(); ++i) {
    const qx::engine::Item& it = items[i];
    // The selection carries no type name, so the expected one is looked up in the metamodel by
    // class and type together.
    EXPECT_EQ(rows[i + 1], QStringList({QString::number(it.ddId), QString::number(it.itemClass),
                                        QString::number(it.type), mm.type(it.itemClass, it.type)->name, it.name}))
        << i;
  }

  // Cancelled, or an item that is not there: no file, False.
  struct Case {
    const char* name;
    QString path;
    qint32 extraId;
  };
  // The missing item comes after three good ones, so an export that wrote rows as it went would
  // leave a partial file behind. The check on the ".2" path rules that out.
  const Case cases[] = {{"cancelled", "", 0}, {"missing item", csv + ".2", 999999}};
  for (const Case& c : cases) {
    dialogs->path = c.path;
    QList<qx::engine::Item> asked = items;
    if (c.extraId) asked << itemOf(c.extraId, 3, 30);
    // Starts True, so the False must come from the command.
    result = true;
    ExportSelectionToCsv(qx::com::toVariant(selectionOf(asked)), result);
    EXPECT_FALSE(result) << c.name;
    EXPECT_FALSE(QFile::exists(csv + ".2")) << c.name;
  }
}

TEST_F(SelectionRoadTest, ASampleDefinitionsPropertySetIsWrittenAndTheEncyclopediaReopensOnce) {
  openSample();
  auto rec = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  // Replaces just the engine object the program talks to. The sample opened above stays in
  // EngineState, and the property set is still generated from it.
  state().gImfEngine = rec;
  // The path goes back through the first argument and 0 reports success. It is the same path that
  // ReopenEncyclopedia's connection string names.
  rec->answer("QXGetEncyclopediaPath", [](QVariantList& a) {
    a[0] = QStringLiteral("/data/ency.qxe");
    return 0;
  });
  auto app = qx::com::makePtr<ReopenApplication>();
  objectModelState().gApplication = app;
  loadWindow();
  form->show();
  QApplication::processEvents();
  // Written to the real settings, since ChosenPropertySetFile does not override the reading of
  // them. This value is what makes the command start the reopen timer.
  WriteIni(MainSection(), QStringLiteral("AlwaysLoadGeneratedUserProps"), QStringLiteral("Y"));

  const QList<qx::engine::Item> defs = someItems(qx::engine::kDefinitionClass, 2);
  ASSERT_EQ(defs.size(), 2);
  auto calls = std::make_shared<ChosenPropertySetFile>();
  // The dot in the folder name brings the dot rule into play: no ".txt" is added, so the text file
  // is exactly this path and the companion is the path plus ".xml".
  calls->path = QDir(qx::test::testRoot()).filePath(QStringLiteral("My.Sets/props"));
  QDir(qx::test::testRoot()).mkpath(QStringLiteral("My.Sets"));
  setPropertySetCalls(calls);
  // As the views explorer's GenerateUserProp hands it on.
  GeneratePropertySet(qx::com::toVariant(selectionOf(defs)));
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());

  QFile text(calls->path);
  ASSERT_TRUE(text.open(QIODevice::ReadOnly));
  const QString body = QString::fromUtf8(text.readAll());
  EXPECT_TRUE(body.contains(defs[0].name)) << body.toStdString();
  // Two definitions were selected, but the set describes the first one alone.
  EXPECT_FALSE(body.contains(defs[1].name));
  QFile xmlFile(calls->path + QStringLiteral(".xml"));
  ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
  // The companion parsed: the set's attributes and its properties in order.
  QXmlStreamReader xml(xmlFile.readAll());
  QXmlStreamAttributes root;
  QList<std::pair<QXmlStreamAttributes, QString>> props;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"PropertySet") {
      root = xml.attributes();
    } else if (xml.name() == u"Property") {
      // The attributes are copied before readElementText, which moves the reader on to the closing
      // tag, where they can no longer be read.
      const QXmlStreamAttributes a = xml.attributes();
      props.append({a, xml.readElementText()});
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(root.value("Id").toInt(), defs[0].ddId);
  EXPECT_EQ(root.value("Name").toString(), defs[0].name);
  const qx::engine::MetaType* type = store().metamodel().type(defs[0].itemClass, defs[0].type);
  ASSERT_NE(type, nullptr);
  // An ASSERT, because the loop below uses one index for both lists.
  ASSERT_EQ(props.size(), type->properties.size());
  qx::engine::ItemRecord record;
  ASSERT_TRUE(store().read(defs[0].ddId, &record));
  for (qsizetype i = 0; i < props.size(); ++i) {
    const auto& [a, content] = props[i];
    const qx::engine::MetaProperty& mp = type->properties[i];
    EXPECT_EQ(a.value("Name").toString(), mp.name);
    EXPECT_EQ(a.value("Edit").toString(), mp.editTypeName);
    EXPECT_EQ(a.value("Length").toInt(), mp.editLength);
    QString value;
    // The expected value is read from the store by property name, so the companion is compared
    // with the data itself and not with the text file.
    store().propertyValue(record, mp.name, &value);
    EXPECT_EQ(content, value) << mp.name.toStdString();
    // The text file describes a property as name, edit type and length separated by tabs.
    EXPECT_TRUE(body.contains(mp.name + u'\t' + mp.editTypeName + u'\t' + QString::number(mp.editLength)));
  }

  // The timer reopens once.
  EXPECT_TRUE(form->ReopenEncy()->isActive());
  // Far enough for the timer to fire. It must then be inactive, and the single open recorded shows
  // that it did not fire again within the same advance.
  clock->advance(5000);
  EXPECT_FALSE(form->ReopenEncy()->isActive());
  EXPECT_EQ(app->opens.size(), 1);
}

// ---- the explorer macros as a user runs them -------------------------------------------------

class ExplorerMacroRoadTest : public SelectionRoadTest {
 protected:
  // The order counts: the macro project file has to lie in the install folder before LoadVBA looks
  // for it, and the window must exist because LoadVBA is called on it. The one module is of kind
  // 0, whose procedures are offered, and has two macros so that the user has a real choice.
  void SetUp() override {
    SelectionRoadTest::SetUp();
    macros::test::prepareMacroProject(
        *services, &refused, installFolder() + QStringLiteral("/ExplorerMacros.mac"), QStringLiteral("ExplorerMacros"),
        {qx::vba::ModuleData{QStringLiteral("Main"), 0,
                             QStringLiteral("Public Sub Mark(id)\n  MsgBox \"Mark \" & id\nEnd Sub\n"
                                            "Public Sub Count(id)\n  MsgBox \"Count \" & id\nEnd Sub\n")}});
    loadWindow();
    form->show();
    QApplication::processEvents();
    form->LoadVBA();
    // Stops here with the host's messages if the project did not load, rather than failing later
    // on an empty pick list.
    ASSERT_EQ(macroHost().MacroProjects().size(), 1) << messages().join("|").toStdString();
    // Installs the program's own calls, so the test enters where the views explorer does and not
    // at the command itself.
    setViewsExplorerCalls(std::make_shared<ProgramViewsExplorerCalls>());
  }
  void TearDown() override {
    // The runner and the QXUI class are global and would outlive this test, so both are removed
    // before the base closes the window.
    macros::setMacroRunner(nullptr);
    qx::com::unregisterClass(QStringLiteral("qxmodeler.QXUI"));
    SelectionRoadTest::TearDown();
  }
  // A member and not a local, because prepareMacroProject is given its address in SetUp.
  QStringList refused;
};

TEST_F(ExplorerMacroRoadTest, TheChosenMacroRunsOncePerSelectedItem) {
  const QPoint mouse = form->mapToGlobal(QPoint(300, 200));
  // Puts the pointer over the window, so that the position of the dialog can be compared with a
  // known place.
  QCursor::setPos(mouse);
  QStringList shown;
  QPoint at;
  // Capturing by reference is enough here: the dialog opens and closes within the RunExplorerMacro
  // call below, while the locals still exist.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    // Lets the pending show and move events run, so the position and the picture are those the
    // user would see.
    QApplication::processEvents();
    at = d->pos();
    saveShot(d, QStringLiteral("explorer-macros.png"));
    auto* list = d->findChild<QTreeWidget*>(QStringLiteral("lstValues"));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->topLevelItemCount(); ++i) shown << list->topLevelItem(i)->text(0);
    list->clearSelection();
    // Picks the second entry, Count. A command that ignored the selection and ran the first macro
    // would show "Mark 101" instead.
    list->topLevelItem(1)->setSelected(true);
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
  auto sel = qx::com::makePtr<qx::engine::BrowserSelection>();
  sel->Add(QStringLiteral("Customer"), 101, 3, 30, QStringLiteral("a"));
  sel->Add(QStringLiteral("Order"), 102, 3, 30, QStringLiteral("b"));
  bool result = true;
  // Clears boxes recorded during SetUp, since the runs are counted from this record.
  qx::win::MessageBoxService::reset();
  viewsExplorerCalls().RunExplorerMacro(qx::com::toVariant(sel), result);
  EXPECT_TRUE(result);
  EXPECT_EQ(shown, QStringList({"ExplorerMacros.Main.Mark", "ExplorerMacros.Main.Count"}));
  // The list opens next to the mouse pointer.
  const QPoint pointer = qx::ui::cursorPosition();
  // The Manhattan length is the horizontal plus the vertical distance, so an offset of 70 by 50
  // would just pass.
  EXPECT_LE((at - pointer).manhattanLength(), 120) << at.x() << "," << at.y() << " vs " << pointer.x() << ","
                                                   << pointer.y();
  // Each run's macro shows the id it was handed.
  QStringList runs;
  for (const auto& r : qx::win::MessageBoxService::recorded()) runs << r.request.text;
  // One box per item in selection order. The ids come from the macro's own MsgBox, which proves
  // that the argument travelled through the host into the running procedure.
  EXPECT_EQ(runs, QStringList({"Count 101", "Count 102"}));
}

}  // namespace
}  // namespace qx::main::test

#include "test_selection_road.moc"
