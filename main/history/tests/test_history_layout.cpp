// The history grid's column-layout file in the test's own home: the loader's table of files,
// the save and its failures; the history pane told about the selection through a real docking
// system with recording forms; the image-column captions over the real string table and over
// string tables that count or fail.
#include "main/history/HistoryColumnLayout.h"
#include "main/history/HistoryPaneCalls.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/display/DisplayCalls.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/docking/DockingControl.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>

namespace qx::main::test {
namespace {

// A string table that answers the real texts except for the ids it overrides (shipped ids),
// counts the lookups and raises for the ids it is told to fail, once each.
class TestStrings : public qx::com::Object {
  Q_OBJECT
 public:
  // Answers the ids without an override, so it has to be set before the first lookup reaches this
  // table.
  qx::com::Ptr<qx::com::Object> real;
  QHash<qint32, QString> overrides;
  // An id leaves this set at the moment it raises, so a second lookup of the same id gives its
  // text.
  QSet<qint32> failOnce;
  int lookups = 0;
  Q_INVOKABLE QString GetLocalString(qint32 id) {
    // Counted before the failure check, so a lookup that raises is in the count too.
    ++lookups;
    if (failOnce.remove(id)) qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("no text"), QStringLiteral("TestStrings"));
    return overrides.contains(id) ? overrides[id] : qx::com::call(real, "GetLocalString", {id}).toString();
  }
  // Goes through GetLocalString, so the overrides, the count and the one-time failures hold for
  // the English texts as well.
  Q_INVOKABLE QString GetUSEnglishString(qint32 id) { return GetLocalString(id); }
};

// Puts one object behind the string table's class name. The old registration goes first, and the
// factory captures the pointer, so it hands out this same object each time and keeps it alive
// until the next unregistering.
void registerStrings(const qx::com::Ptr<qx::com::Object>& strings) {
  qx::com::unregisterClass(QStringLiteral("QXXRes.Resource"));
  qx::com::registerClass(QStringLiteral("QXXRes.Resource"), [strings] { return strings; }, {},
                         qx::com::Instancing::GlobalMultiUse);
}

// Fixture for the layout file and the caption tests. Both depend on state that outlives a test,
// namely a file on disk, the registered string table and the captions kept for the process, so
// SetUp and TearDown bring these back to a known start.
class LayoutTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    // Taken before a test can register its own table, so that TearDown has the real one to put
    // back.
    real = ResourceObject();
    file = ObjectHistoryColumnsFile();
    // Each test starts without a layout file; one that needs a file writes or saves it itself.
    QFile::remove(file);
    // Captions fetched by an earlier test would otherwise still be there, and the lookup counts
    // would come out too low.
    ResetHistoryColumnCaptionsForTesting();
  }
  void TearDown() override {
    // The pointer is set only by useTestStrings, so a test that kept the real table skips the new
    // registration.
    if (strings) registerStrings(real);
    ResetHistoryColumnCaptionsForTesting();
    // A test that stops at a failed ASSERT while the folder is read-only would leave it that way,
    // so the owner's rights are given back here in every case.
    QFile(QFileInfo(file).path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    MainTest::TearDown();
  }
  // The test's string table from here on.
  TestStrings& useTestStrings() {
    strings = qx::com::makePtr<TestStrings>();
    // Set before the registration, because from then on a lookup may arrive and be passed to the
    // real table.
    strings->real = real;
    registerStrings(strings);
    return *strings;
  }
  void write(const QByteArray& text) {
    QFile f(file);
    // A failed ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  QByteArray onDisk() const {
    QFile f(file);
    // The marker text keeps a file that is missing or cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
  }
  static qx::xml::Document parse(const QString& text) {
    qx::xml::Document document = qx::xml::Document::create();
    // The outcome of loading is not passed on, so a caller that needs a root has to check for it
    // itself.
    document.loadXML(text);
    return document;
  }

  qx::com::Ptr<qx::com::Object> real;
  qx::com::Ptr<TestStrings> strings;
  QString file;
};

// The column elements' attributes as "Width Visible Sort Type Name" value rows.
QStringList columnRows(const qx::xml::Document& document) {
  QStringList rows;
  // Takes the Column children of the root whatever the root is called, in document order. Since
  // the attributes are joined in their order too, comparing rows also checks both orders.
  const qx::xml::NodeList columns = document.selectNodes(QStringLiteral("/*/Column"));
  for (int i = 0; i < columns.length(); ++i) {
    const qx::xml::NamedNodeMap attributes = columns.item(i).attributes();
    QStringList row;
    for (int a = 0; a < attributes.length(); ++a)
      row << attributes.item(a).nodeName() + u'=' + attributes.item(a).nodeValue();
    rows << row.join(u' ');
  }
  return rows;
}

// The positions matter as well: the save test removes Date, Name and ID by their indexes 6, 3 and
// 0.
const QStringList kDefaultRows = {
    "Width=1000 Visible=0 Sort=0 Type=3 Name=ID",
    "Width=1500 Visible=1 Sort=0 Type=8 Name=Class",
    "Width=1500 Visible=1 Sort=0 Type=8 Name=Type",
    "Width=2000 Visible=1 Sort=0 Type=8 Name=Name",
    "Width=1500 Visible=1 Sort=0 Type=3 Name=Version",
    "Width=1500 Visible=1 Sort=0 Type=8 Name=AuditID",
    "Width=2000 Visible=1 Sort=1 Type=7 Name=Date",
    "Width=1500 Visible=1 Sort=0 Type=8 Name=ChangeKind",
    "Width=1500 Visible=1 Sort=0 Type=8 Name=ChangeRequestName",
    "Width=1500 Visible=0 Sort=0 Type=8 Name=ChangeRequestLink",
    "Width=1500 Visible=0 Sort=0 Type=8 Name=ChangeRequestID",
    "Width=2000 Visible=1 Sort=0 Type=8 Name=Workspace",
    "Width=1500 Visible=0 Sort=0 Type=3 Name=MergeChange0",
    "Width=1500 Visible=0 Sort=0 Type=3 Name=MergeChange1",
    "Width=1500 Visible=0 Sort=0 Type=3 Name=MergeOption",
    "Width=1500 Visible=0 Sort=0 Type=3 Name=QXGUID",
};

TEST_F(LayoutTest, WithoutAFileTheDefaultLayoutIsGivenAndNoFileIsMade) {
  const QString text = LoadObjectHistoryColumns();
  EXPECT_FALSE(QFileInfo::exists(file));
  const qx::xml::Document document = parse(text);
  const qx::xml::Node root = document.childNodes().item(0);
  // Stops here on a text that did not parse, since the checks below all go through the root.
  ASSERT_FALSE(root.isNull()) << text.toStdString();
  EXPECT_EQ(root.nodeName(), "ObjectHistoryColumns") << "no declaration: the root comes first";
  EXPECT_EQ(root.attributes().length(), 0);
  const qx::xml::NodeList children = root.childNodes();
  // One comment, one LayoutVersion and the 16 columns make 18.
  ASSERT_EQ(children.length(), 18);
  EXPECT_EQ(children.item(0).nodeType(), qx::xml::NodeType::Comment);
  EXPECT_EQ(children.item(0).nodeValue(), "Object history column layout");
  EXPECT_EQ(children.item(1).xml(), "<LayoutVersion Value=\"5\"/>");
  EXPECT_EQ(columnRows(document), kDefaultRows);
  EXPECT_EQ(document.selectNodes("/*/Column[@Visible='1']").length(), 9);
  EXPECT_EQ(LoadObjectHistoryColumns(), text) << "the same text on every load";
}

TEST_F(LayoutTest, AFileIsTakenFromVersionFiveOnAndReplacedByTheDefaultOtherwise) {
  // SetUp removed the file, so this load gives the built-in layout to compare the rejected files
  // with.
  const QString defaultText = LoadObjectHistoryColumns();
  // Width 99 occurs in no default row, so a layout taken from the file cannot be mistaken for the
  // default.
  const QString one = QStringLiteral("<Column Width=\"99\" Visible=\"1\" Sort=\"0\" Type=\"8\" Name=\"Name\"/>");
  // The version counts as its rounded leading number and has to reach 5: 4.5 goes to the even 4
  // and is refused, 4.6 goes to 5 and is taken, and "5 beta" reads as 5. A missing, unreadable or
  // too large value leads to the default.
  const struct {
    const char* name;
    QString text;
    bool taken;
  } cases[] = {
      {"version 4", "<ObjectHistoryColumns><LayoutVersion Value=\"4\"/>" + one + "</ObjectHistoryColumns>", false},
      {"no version element", "<ObjectHistoryColumns>" + one + "</ObjectHistoryColumns>", false},
      {"no Value", "<ObjectHistoryColumns><LayoutVersion/>" + one + "</ObjectHistoryColumns>", false},
      {"unparsable", "<ObjectHistoryColumns><LayoutVersion Value=\"6\">", false},
      {"4.5 rounds to 4", "<ObjectHistoryColumns><LayoutVersion Value=\"4.5\"/>" + one + "</ObjectHistoryColumns>", false},
      {"a number too large", "<ObjectHistoryColumns><LayoutVersion Value=\"9e99\"/>" + one + "</ObjectHistoryColumns>", false},
      {"version 6", "<ObjectHistoryColumns><LayoutVersion Value=\"6\"/>" + one + "</ObjectHistoryColumns>", true},
      {"version 5 and text", "<ObjectHistoryColumns><LayoutVersion Value=\"5 beta\"/>" + one + "</ObjectHistoryColumns>", true},
      {"4.6 rounds to 5", "<ObjectHistoryColumns><LayoutVersion Value=\"4.6\"/></ObjectHistoryColumns>", true},
      {"version element anywhere, columns not checked",
       "<Other><!--x--><Deep><LayoutVersion Value=\"7\"/></Deep><Column Odd=\"yes\"/></Other>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(c.text.toUtf8());
    const QString loaded = LoadObjectHistoryColumns();
    // The expected text goes through the parser as well, because the loader returns the document's
    // own serialised form and not the bytes of the file.
    if (c.taken)
      EXPECT_EQ(loaded, parse(c.text).xml());
    else
      EXPECT_EQ(loaded, defaultText);
    EXPECT_EQ(onDisk(), c.text.toUtf8()) << "loading leaves the file as it is";
  }
}

TEST_F(LayoutTest, AFileWrittenUnderAnotherVersionNameCountsAsVersionZero) {
  // Version 6 would be taken under the usual element name; only the renamed element below makes
  // the loader miss it.
  write("<ObjectHistoryColumns><LayoutVersion Value=\"6\"/><Column Name=\"Name\"/></ObjectHistoryColumns>");
  useTestStrings().overrides.insert(shipId(kLayoutVersionName), QStringLiteral("LayoutRevision"));
  const qx::xml::Document document = parse(LoadObjectHistoryColumns());
  // The default is built with names from the string table, so the new name shows up in it. Item 0
  // is the comment, item 1 the version element.
  EXPECT_EQ(document.childNodes().item(0).childNodes().item(1).xml(), "<LayoutRevision Value=\"5\"/>");
  EXPECT_EQ(columnRows(document), kDefaultRows);
}

TEST_F(LayoutTest, ADefaultWhoseNamesDoNotParseGivesAnEmptyTextAndAFailingLookupRaises) {
  TestStrings& table = useTestStrings();
  // A space inside an attribute name makes the built text ill-formed XML. The loader answers with
  // an empty text here and does not raise.
  table.overrides.insert(shipId(kLayoutWidthName), QStringLiteral("Column Width"));
  EXPECT_EQ(LoadObjectHistoryColumns(), QString());
  // The width name is valid again, so the comment's lookup is the only thing left to fail.
  table.overrides.clear();
  table.failOnce.insert(shipId(kLayoutComment));
  try {
    LoadObjectHistoryColumns();
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    // The table's own description arrives unchanged, so the loader lets the error through.
    EXPECT_EQ(e.description(), "no text");
  }
}

TEST_F(LayoutTest, SavedLayoutLoadsBackAndKeepsColumnsTheGridDoesNotShowFirst) {
  qx::xml::Document document = parse(LoadObjectHistoryColumns());
  SaveObjectHistoryColumns(document);
  EXPECT_EQ(LoadObjectHistoryColumns(), document.xml());

  // The pane's save: the grid's columns in grid order get their width and visibility and move
  // to the end; the grid shows only Date, Name and ID here.
  const QStringList grid = {"Date", "Name", "ID"};
  qx::xml::Node root = document.childNodes().item(0);
  for (const QString& key : grid) {
    qx::xml::Node column = document.selectSingleNode(QStringLiteral("/*/Column[@Name='%1']").arg(key));
    column.setAttribute(QStringLiteral("Width"), QStringLiteral("1234"));
    column.setAttribute(QStringLiteral("Visible"), key == u"ID" ? QStringLiteral("0") : QStringLiteral("1"));
    // Appending a node that is already in the tree moves it. After the loop Date, Name and ID
    // stand last in that order, and the other 13 columns keep their order before them.
    root.appendChild(column);
  }
  SaveObjectHistoryColumns(document);
  const qx::xml::Document loaded = parse(LoadObjectHistoryColumns());
  // The moved columns go behind the others, so the version element keeps its place right after the
  // comment.
  EXPECT_EQ(loaded.childNodes().item(0).childNodes().item(1).nodeName(), "LayoutVersion");
  QStringList expected = kDefaultRows;
  // Removed from the highest index down, so that the lower positions 3 and 0 still point at Name
  // and ID.
  expected.removeAt(6);
  expected.removeAt(3);
  expected.removeAt(0);
  // Only Width and Visible were set, so Date still carries Sort=1 and each column its old Type.
  expected << "Width=1234 Visible=1 Sort=1 Type=7 Name=Date" << "Width=1234 Visible=1 Sort=0 Type=8 Name=Name"
           << "Width=1234 Visible=0 Sort=0 Type=3 Name=ID";
  EXPECT_EQ(columnRows(loaded), expected);
}

TEST_F(LayoutTest, ASaveThatFailsRaisesAndLeavesTheDiskAsItWas) {
  write("<ObjectHistoryColumns><LayoutVersion Value=\"6\"/></ObjectHistoryColumns>");
  const QByteArray before = onDisk();
  qx::xml::Document document = parse(LoadObjectHistoryColumns());
  // The extra column makes the document differ from the file, so a save that got through in part
  // would show in the comparison with the earlier bytes.
  document.childNodes().item(0).appendChild(document.createElement(QStringLiteral("Column")));

  // No document at all.
  EXPECT_THROW(SaveObjectHistoryColumns(qx::xml::Document()), qx::com::ComError);
  EXPECT_EQ(onDisk(), before);
  // Called once more to read the error number; that the call raises at all was checked just above.
  try {
    SaveObjectHistoryColumns(qx::xml::Document());
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::ObjectVariableNotSet);
  }

  // A folder that takes no new file (the file is replaced through a new one beside it). The
  // owner's permissions do not hold back the superuser.
  const QString folder = QFileInfo(file).path();
  if (geteuid() != 0) {
    // Without the write right the folder can still be read and entered, but no new entry can be
    // made in it.
    ASSERT_TRUE(QFile(folder).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_THROW(SaveObjectHistoryColumns(document), qx::com::ComError);
    EXPECT_EQ(onDisk(), before);
    // The steps below remove the file and create a folder here, which needs the write right back.
    QFile(folder).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // A folder in the file's place.
  ASSERT_TRUE(QFile::remove(file));
  // The subfolder makes the folder in the file's place non-empty, and it would be gone if the save
  // cleared the way by deleting that folder.
  ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/kept")));
  EXPECT_THROW(SaveObjectHistoryColumns(document), qx::com::ComError);
  EXPECT_TRUE(QFileInfo(file + QStringLiteral("/kept")).isDir());
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList()) << "no half-written file is left";
}

// ---- the history pane told about the selection ----------------------------------------------

QStringList& journal() {
  // Shared by all the forms so that the order of calls across them is kept; SetUp empties it for
  // each test.
  static QStringList calls;
  return calls;
}

// A history pane form that records what it is told, with its name.
class HistoryForm : public QWidget, public HistorySelectionPane {
  Q_OBJECT
 public:
  explicit HistoryForm(const QString& name) { setObjectName(name); }
  void SelectedItemChanged(qint32 id) override { journal() << QStringLiteral("%1 %2").arg(objectName()).arg(id); }
};

// The main window's docking system as the history module reaches it, counted.
class DockCalls : public DisplayCalls {
 public:
  // Not owned: the fixture holds the docking system and sets this once it is initialised.
  QXDockSystem* dock = nullptr;
  int asked = 0;
  QXDockSystem* Dock() override {
    // Counted even when there is no docking system to return, so a test can tell that it was not
    // asked at all.
    ++asked;
    return dock;
  }
};

// Fixture with a real docking system in a window that is not shown. The history code reaches it
// through the replaced display calls, and the forms docked in it write what they are told to the
// journal.
class NotifyTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    journal().clear();
    // The calls in place before are kept, because they are process-wide and TearDown has to put
    // them back.
    previous = setDisplayCalls(calls);
    window.resize(1000, 700);
    control = qx::com::makePtr<qx::ui::DockingControl>();
    dock = qx::com::makePtr<QXDockSystem>(&window, bars.get(), images.get());
    dock->Init(control.get());
    dock->SetState(QString());
    calls->dock = dock.get();
  }
  void TearDown() override {
    // The docking system is closed while its forms, control and window still exist; the forms are
    // deleted only afterwards.
    dock->CloseDockSystem();
    // A form that was already destroyed has left a null pointer here, and deleting null does
    // nothing.
    for (const QPointer<QWidget>& f : forms) delete f.data();
    dock.reset();
    control.reset();
    setDisplayCalls(previous);
    // The flag is shared state outside the fixture, so a test that set it must not leave it on for
    // the next one.
    commandBarsState().gObjectHistoryPaneOpen = false;
    MainTest::TearDown();
  }
  // Docks a new recording form on the right and returns the number the docking system gives its
  // pane. The form is also listed for TearDown to delete.
  qint32 dockForm(const QString& name, qint32 paneType) {
    auto* form = new HistoryForm(name);
    forms << form;
    return dock->Dock(form, QXDOCKState_Right, paneType, name, nullptr, true, false, 0);
  }

  QMainWindow window;
  qx::com::Ptr<qx::ui::CommandBars> bars = qx::com::makePtr<qx::ui::CommandBars>();
  qx::com::Ptr<qx::ui::ImageManager> images = qx::com::makePtr<qx::ui::ImageManager>();
  qx::com::Ptr<qx::ui::DockingControl> control;
  qx::com::Ptr<QXDockSystem> dock;
  std::shared_ptr<DockCalls> calls = std::make_shared<DockCalls>();
  std::shared_ptr<DisplayCalls> previous;
  // Guarded pointers, because a form may be destroyed with its pane before TearDown comes to it.
  QList<QPointer<QWidget>> forms;
};

TEST_F(NotifyTest, OnlyTheLastHistoryPaneIsToldAndOnlyWhileThePaneIsOpen) {
  // Two panes of the same type 11 and one of another type docked after them, so "last" means the
  // last of type 11 and not the last one docked.
  const qint32 first = dockForm(QStringLiteral("first"), 11);
  const qint32 last = dockForm(QStringLiteral("last"), 11);
  dockForm(QStringLiteral("properties"), PaneTypeProperties);
  ASSERT_LT(first, last);

  // Set after the docking, so the closed state holds whatever the docking did to the flag.
  commandBarsState().gObjectHistoryPaneOpen = false;
  NotifyHistoryPaneSelection(42);
  EXPECT_EQ(calls->asked, 0) << "the docking system is not asked";
  EXPECT_EQ(journal(), QStringList());

  commandBarsState().gObjectHistoryPaneOpen = true;
  NotifyHistoryPaneSelection(42);
  // An id of -1 is passed on like any other; the notification does not filter it.
  NotifyHistoryPaneSelection(-1);
  EXPECT_EQ(journal(), QStringList({"last 42", "last -1"}));
}

TEST_F(NotifyTest, AnOpenFlagWithoutAHistoryPaneRaisesFive) {
  // The only pane is of another type, so the search for a history pane finds none although the
  // flag says it is open.
  dockForm(QStringLiteral("properties"), PaneTypeProperties);
  commandBarsState().gObjectHistoryPaneOpen = true;
  try {
    NotifyHistoryPaneSelection(7);
    ADD_FAILURE() << "no error";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::InvalidProcedureCall);
  }
  EXPECT_EQ(journal(), QStringList());
}

// ---- image-column captions ------------------------------------------------------------------

TEST_F(LayoutTest, CaptionsOfEveryValueComeFromTheirStringIds) {
  // Values 0 to 3 have their own captions, and a value outside that range gets the captions of 0:
  // both 4 and -1 give 761 and 762.
  const struct {
    qint32 value;
    qint32 mergeId;
    qint32 optionId;
  } cases[] = {{0, 761, 762}, {1, 758, 763}, {2, 759, 764}, {3, 760, 765}, {4, 761, 762}, {-1, 761, 762}};
  QSet<QString> texts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(GetMergeChangeColumnCaption(c.value), LocalString(c.mergeId));
    EXPECT_EQ(GetOptionButtonColumnCaption(c.value), LocalString(c.optionId));
    texts << LocalString(c.mergeId) << LocalString(c.optionId);
  }
  // Four merge and four option texts. The repeated ids of 4 and -1 add nothing to the set, and two
  // equal texts would bring the size below eight.
  EXPECT_EQ(texts.size(), 8) << "eight texts of their own";
  EXPECT_FALSE(texts.contains(QString()));
}

TEST_F(LayoutTest, CaptionsAreFetchedOnceAndAFailedFetchIsTriedAgain) {
  TestStrings& table = useTestStrings();
  table.overrides.insert(758, QStringLiteral("first"));
  EXPECT_EQ(GetMergeChangeColumnCaption(1), "first");
  // The first request fetches all four merge captions at once, not just the one asked for.
  EXPECT_EQ(table.lookups, 4);
  table.overrides.insert(758, QStringLiteral("later"));
  EXPECT_EQ(GetMergeChangeColumnCaption(1), "first") << "kept for the process";
  // The value 5 is out of range and gets the kept caption of 0 without a lookup; the comparison
  // text is looked up in the table and brings the count from 4 to 5.
  EXPECT_EQ(GetMergeChangeColumnCaption(5), LocalString(761));
  EXPECT_EQ(table.lookups, 5) << "only the LocalString of the test itself";

  // The option-button captions keep their own texts: a failing lookup raises, and the next
  // call fetches all four again.
  table.lookups = 0;
  // The third option caption fails once, after two have already been fetched.
  table.failOnce.insert(764);
  EXPECT_THROW(GetOptionButtonColumnCaption(1), qx::com::ComError);
  EXPECT_EQ(table.lookups, 3) << "762 and 763, then 764 failed";
  const QString third = GetOptionButtonColumnCaption(3);
  // The failed attempt kept nothing, so its 3 lookups are followed by a full 4. By now 764 has
  // left the failing set and gives its text.
  EXPECT_EQ(table.lookups, 7) << "all four fetched again";
  EXPECT_EQ(third, LocalString(765));
  EXPECT_EQ(GetOptionButtonColumnCaption(2), LocalString(764));
  EXPECT_FALSE(GetOptionButtonColumnCaption(2).isEmpty());
}

}  // namespace
}  // namespace qx::main::test

#include "test_history_layout.moc"
