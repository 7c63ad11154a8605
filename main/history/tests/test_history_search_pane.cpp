// The history search pane hosted in a plain window, the test playing the object-history pane:
// a real HistoryFilter, the real main window, services and IMF engines over a copy of the
// sample encyclopedia, and the real workspace component, whose dialogs the test answers as a
// user would.
#include "main/history/HistoryFilter.h"
#include "main/history/HistoryFilterTemplate.h"
#include "main/history/frmObjectHistorySearchPane.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/components/ConnectionDialogs.h"
#include "platform/engine/components/WindowedConnectionDialogs.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Twips.h"
#include "platform/ui/taskpanel/TaskPanel.h"
#include "platform/vb/DateTime.h"
#include "platform/xml/Document.h"
#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace qx::main::test {
namespace {

using qx::ui::TaskPanelGroup;

// The sample's encyclopedia with a workspace tree of its top workspace alone.
class OneWorkspaceEncyclopedia : public Encyclopedia {
  Q_OBJECT
 public:
  // One workspace without children leaves no second one to compare with. The rest of the
  // encyclopedia behaves as the base class does, so the pane differs only in what it derives from
  // this tree.
  QString GetWorkspaceTree() override { return QStringLiteral("<Workspace ID=\"1\" Name=\"Master\"/>"); }
};

// Holds one pane at a time inside a host window. A test prepares the encyclopedia and the options,
// calls load(), and then works the pane's controls by their object names while reading the results
// from the filter it shares with the pane. The window owns the pane through Qt's parent relation.
class SearchPaneTest : public RealMainWindowTest {
 protected:
  // Publishes the encyclopedia globally before any pane exists. The pane's groups depend on the
  // workspace switch and the stored change configuration, so tests that alter these do it before
  // they call load().
  void SetUp() override {
    RealMainWindowTest::SetUp();
    commandLineOptions().gWorkspacesOn = true;
    state().gAppRunning = true;
    setCommandHandlers(std::make_shared<ProgramCommandHandlers>());
    ASSERT_TRUE(qx::test::openSampleCopy("SampleSearchPane.qxe"));
    ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = qx::com::makePtr<Application>(nullptr);
  }
  // The host goes first, and the pane with it, while the encyclopedia and dialogs it works with
  // still exist. Clearing the modal handlers keeps an answer that was not used up from being given
  // to a dialog of the next test.
  void releaseNeighbours() override {
    host.reset();
    qx::engine::setConnectionDialogs(nullptr);
    qx::ui::clearModalHandlers();
    setCommandHandlers(nullptr);
    objectModelState().gApplication.reset();
    objectModelState().gEncyclopedia.reset();
    qx::engine::EngineState::instance().reset();
  }

  // Loads a pane into a new host window, as the object-history pane does.
  frmObjectHistorySearchPane* load() {
    // Assigning a new host deletes the earlier one together with its pane. Control pointers
    // fetched before a second load() are dangling afterwards and have to be fetched again.
    host = std::make_unique<QWidget>();
    host->resize(320, 760);
    pane = new frmObjectHistorySearchPane(host.get());
    pane->setGeometry(0, 0, 320, 760);
    host->show();
    return pane;
  }
  template <class T>
  T* child(const char* name) const {
    // Looks up a control by object name and type through all levels below the pane. findChild
    // gives null when either does not match, and the tests use the result without checking it.
    return pane->findChild<T*>(QLatin1String(name));
  }
  QRadioButton* option(const char* group, int i) const {
    // Joins the group name and the index to the object name: "optWhen" and 5 give "optWhen5".
    return child<QRadioButton>(QStringLiteral("%1%2").arg(QLatin1String(group)).arg(i).toLatin1().constData());
  }
  QString attr(const QString& filterName, const QString& attribute) const {
    qx::xml::Document document = qx::xml::Document::create();
    if (!document.loadXML(pane->Filter()->xml())) return QStringLiteral("<no document>");
    return document.selectSingleNode(QStringLiteral("//Filter[@Name='%1']").arg(filterName)).getAttribute(attribute);
  }
  // The pane and the test hold the same filter object, so what a search writes can be read
  // directly from the returned pointer.
  qx::com::Ptr<HistoryFilter> newFilter() {
    auto filter = qx::com::makePtr<HistoryFilter>();
    pane->setFilter(filter);
    return filter;
  }
  // Parses the encyclopedia's tree at the time of the call, so workspaces created shortly before
  // are in it.
  qx::xml::Document freshTree() const {
    qx::xml::Document tree = NewHistoryFilterDocument();
    tree.loadXML(ency->GetWorkspaceTree());
    return tree;
  }
  // Uses EXPECT, as ASSERT can only stand in a function that returns void. If creation fails the
  // test goes on with whatever id was set, 0 at the start.
  qint32 newWorkspace(qint32 parent, const QString& name) {
    qint32 id = 0;
    EXPECT_EQ(ency->CreateWorkspace(parent, name, QStringLiteral("ALICE"), QString(), id), 0);
    return id;
  }

  qx::com::Ptr<Encyclopedia> ency;
  std::unique_ptr<QWidget> host;
  // Null until load() runs and replaced by the next load(). The host owns it, so it must not be
  // deleted here.
  frmObjectHistorySearchPane* pane = nullptr;
};

TEST_F(SearchPaneTest, AfterLoadTheFiveGroupsStandInOrderWithOnlySearchOpen) {
  load();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  qx::ui::TaskPanel& panel = *pane->taskPanel();
  ASSERT_EQ(panel.groupCount(), 5);
  const qint32 captions[] = {657, 661, 662, 664, 665};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(panel.group(i)->id(), i);
    EXPECT_EQ(panel.group(i)->caption(), LocalString(captions[i]));
    EXPECT_EQ(panel.group(i)->expanded(), i == 0) << i;
  }
  EXPECT_FALSE(panel.group(0)->canCollapse());
  auto* search = child<QPushButton>("cmdSearch");
  auto* cancel = child<QWidget>("panelSearch")->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
  EXPECT_TRUE(search->isVisible() && search->isEnabled());
  EXPECT_TRUE(cancel->isHidden());
  EXPECT_FALSE(cancel->isEnabled());
  // Search and Cancel share one place and take turns in it: EnableSearchButton hides one and shows
  // the other.
  EXPECT_EQ(cancel->geometry(), search->geometry());
  auto* type = child<QComboBox>("cboType");
  EXPECT_EQ(type->count(), 1);
  EXPECT_EQ(type->itemText(0), LocalString(666));
  // Until a class is chosen there is nothing to pick from, so the single entry stands in a
  // disabled list.
  EXPECT_FALSE(type->isEnabled());
  EXPECT_EQ(child<QComboBox>("cboClass")->count(), 3);
  EXPECT_FALSE(pane->Filter());
  EXPECT_EQ(option("optWhen", 5)->text(), LocalString(678));

  // The sample stores no change configuration: no Why, no active-change-request context.
  EXPECT_FALSE(panel.findGroup(2)->enabled());
  EXPECT_TRUE(panel.findGroup(2)->visible());
  EXPECT_FALSE(option("optContext", 2)->isEnabled());
  // The sample has two workspaces.
  EXPECT_TRUE(panel.findGroup(3)->visible());
  EXPECT_TRUE(panel.findGroup(3)->enabled());

  for (int i = 0; i < 5; ++i) panel.group(i)->setExpanded(true);
  // Lets the event loop run for 50 ms, so that the five expansions are laid out and painted before
  // the picture is taken.
  QTest::qWait(50);
  // The pane with every group open, as a picture in the test's folder: the picture read back is
  // the pane's.
  const QString shot = qx::test::testRoot() + QStringLiteral("/shots/search_pane.png");
  ASSERT_TRUE(qx::ui::saveScreenshot(host.get(), shot));
  const QImage picture(shot);
  ASSERT_FALSE(picture.isNull());
  // Compared with a new grab and not with 320 by 760, because on a scaled display a grab has more
  // pixels than the widget's logical size.
  EXPECT_EQ(picture.size(), host->grab().size());
}

TEST_F(SearchPaneTest, TheStoredChangeConfigurationAndTheWorkspacesDecideTheGroups) {
  // The first four flags set up the case, the last three are what the pane must show for it.
  // whereEnabled counts only when whereShown is true.
  struct Case {
    const char* name;
    bool text, property, workspacesOn, oneWorkspace;
    bool whyEnabled, whereShown, whereEnabled;
  };
  // Either a stored text or a property is enough to enable Why. For the workspaces, the first case
  // has the switch on but a tree of one, so the group shows and is disabled; the third has the
  // switch off, so the group is not shown at all.
  const Case cases[] = {
      {"a stored text", true, false, true, true, true, true, false},
      {"a property", false, true, true, false, true, true, true},
      {"neither, workspaces off", false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one encyclopedia. Both places are written each time, so that a value stored
    // by the case before cannot enable Why in this one.
    ency->WriteTextFile(QStringLiteral("ChangeConfig"), c.text ? QStringLiteral("<Config/>") : QString());
    ency->SetProperty(QStringLiteral("ChangeConfig"), c.property ? QStringLiteral("CR") : QString());
    qx::com::Ptr<Encyclopedia> shown = ency;
    if (c.oneWorkspace) {
      // A second object over the same open sample: it sees the change configuration written
      // through ency and differs in its workspace tree.
      shown = qx::com::makePtr<OneWorkspaceEncyclopedia>();
      shown->InitEncyclopedia();
    }
    objectModelState().gEncyclopedia = shown;
    commandLineOptions().gWorkspacesOn = c.workspacesOn;
    // Loads a new pane for the case, after the encyclopedia and the switch are in place.
    load();
    TaskPanelGroup* why = pane->taskPanel()->findGroup(2);
    TaskPanelGroup* where = pane->taskPanel()->findGroup(3);
    EXPECT_EQ(why->enabled(), c.whyEnabled);
    EXPECT_EQ(option("optContext", 2)->isEnabled(), c.whyEnabled);
    EXPECT_EQ(where->visible(), c.whereShown);
    if (c.whereShown) EXPECT_EQ(where->enabled(), c.whereEnabled);
    commandLineOptions().gWorkspacesOn = true;
  }
}

TEST_F(SearchPaneTest, TheNameBoxSearchesOnEnterWithThePatternRules) {
  load();
  const auto filter = newFilter();
  QSignalSpy updated(pane, &frmObjectHistorySearchPane::FilterUpdated);
  auto* name = child<QLineEdit>("txtName");
  QTest::keyClicks(name, QStringLiteral("abc"));
  // None of these keys may start a search. Key_A also types a letter into the box, which is why
  // the text is set again before Return is pressed.
  for (Qt::Key key : {Qt::Key_A, Qt::Key_Tab, Qt::Key_Escape, Qt::Key_F5}) QTest::keyClick(name, key);
  EXPECT_EQ(updated.count(), 0);
  name->setText(QStringLiteral("abc"));
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(updated.count(), 1);
  // A plain word is searched for anywhere in a name, so abc becomes *abc*.
  EXPECT_EQ(filter->name(), QStringLiteral("*abc*"));

  struct Case {
    QString typed, expected;
  };
  // Quotes around a word ask for exactly that word: they are removed and no asterisks are added.
  // An asterisk in the text takes precedence, so 'a*c' is kept as typed, quotes included. An empty
  // box empties the name.
  const Case cases[] = {
      {QStringLiteral("'abc'"), QStringLiteral("abc")},
      {QStringLiteral("\"abc\""), QStringLiteral("abc")},
      {QStringLiteral("a*c"), QStringLiteral("a*c")},
      {QStringLiteral("'a*c'"), QStringLiteral("'a*c'")},
      {QString(), QString()},
      // A lone quote stops the update before the name: the name stays, the host still hears.
      {QStringLiteral("'"), QStringLiteral("kept")},
      {QStringLiteral("\""), QStringLiteral("kept")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // Starts from a known name, so that a name left alone can be told from one that was emptied.
    filter->setName(QStringLiteral("kept"));
    name->setText(c.typed);
    updated.clear();
    child<QPushButton>("cmdSearch")->click();
    EXPECT_EQ(filter->name(), c.expected);
    EXPECT_EQ(updated.count(), 1);
  }
}

TEST_F(SearchPaneTest, TheClassListFillsSortedTypesAndTheSearchWritesClassAndType) {
  load();
  const auto filter = newFilter();
  auto* cls = child<QComboBox>("cboClass");
  auto* type = child<QComboBox>("cboType");
  // List positions are not class numbers: entry 2 is class 3, as the definitions read below and
  // the MajorType after the search show.
  cls->setCurrentIndex(2);
  ASSERT_GT(type->count(), 2);
  EXPECT_TRUE(type->isEnabled());
  QStringList names;
  // Starts at 1 because entry 0 is not one of the sorted types.
  for (int i = 1; i < type->count(); ++i) names << type->itemText(i);
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(names, sorted);
  // The type number of the last item of that name.
  type->setCurrentIndex(1);
  qint32 expected = 0;
  const qx::com::Ptr<MetaClass> definitions = requireApplicationMetaModel().metaClass(3);
  // Objects that are no MetaItem are passed over, since qobject_cast gives null for them. The loop
  // does not stop at a match, so of two items with the same name the later number remains.
  for (const QVariant& v : definitions->MetaItems()->NewEnum())
    if (auto* item = qobject_cast<MetaItem*>(qx::com::toObjectRef(v).get()); item && item->TypeName() == names[0])
      expected = item->TypeNumber();
  child<QPushButton>("cmdSearch")->click();
  EXPECT_EQ(filter->MajorType().toInt(), 3);
  EXPECT_EQ(filter->MinorType().toInt(), expected);

  // Shown again from the filter: class 3 is entry 2, the type its name.
  cls->setCurrentIndex(0);
  EXPECT_FALSE(type->isEnabled());
  pane->UpdateControls();
  EXPECT_EQ(cls->currentIndex(), 2);
  EXPECT_EQ(type->currentText(), names[0]);

  // Class 2 (symbols) has no entry of its own: it shows as any class.
  filter->setMajorType(2);
  pane->UpdateControls();
  EXPECT_EQ(cls->currentIndex(), 0);
  EXPECT_EQ(type->count(), 1);

  // Picks a class and a type and returns to any class before searching. The zeros expected below
  // show that neither the picked type nor the class 2 set in the filter above is left.
  cls->setCurrentIndex(2);
  type->setCurrentIndex(1);
  cls->setCurrentIndex(0);
  child<QPushButton>("cmdSearch")->click();
  EXPECT_EQ(filter->MajorType().toInt(), 0);
  EXPECT_EQ(filter->MinorType().toInt(), 0);
}

TEST_F(SearchPaneTest, DatesAreOrderedAndTheBetweenOptionFollowsTypingAndThePicker) {
  load();
  const auto filter = newFilter();
  auto* from = child<QLineEdit>("txtWhenFrom");
  auto* to = child<QLineEdit>("txtWhenTo");
  struct Case {
    const char* name;
    QString a, b;
    qint32 when;
    QString fromText, toText;
  };
  // The earlier date starts at 00:00:00 and the later one ends at 23:59:59, whichever box holds
  // it: 3/10 and 3/5 become 5 March to 10 March. A single readable date serves as both ends and
  // covers that one day. With none, When falls back to 0 and both dates are empty.
  const Case cases[] = {
      {"swapped", QStringLiteral("3/10/2024"), QStringLiteral("3/5/2024"), 5, QStringLiteral("2024/03/05 00:00:00"),
       QStringLiteral("2024/03/10 23:59:59")},
      {"in order", QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05"), 5, QStringLiteral("2024/03/05 00:00:00"),
       QStringLiteral("2024/03/05 23:59:59")},
      {"only the first", QStringLiteral("3/5/2024"), QStringLiteral("soon"), 5, QStringLiteral("2024/03/05 00:00:00"),
       QStringLiteral("2024/03/05 23:59:59")},
      {"only the second", QString(), QStringLiteral("3/7/2024"), 5, QStringLiteral("2024/03/07 00:00:00"),
       QStringLiteral("2024/03/07 23:59:59")},
      {"none", QStringLiteral("x"), QStringLiteral("y"), 0, QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes back to option 0 before each box is filled, so that each has to switch to option 5 by
    // itself. QLineEdit signals a change only when the text differs, so a new case needs texts
    // other than those of the case before.
    option("optWhen", 0)->setChecked(true);
    from->setText(c.a);
    EXPECT_TRUE(option("optWhen", 5)->isChecked());
    option("optWhen", 0)->setChecked(true);
    to->setText(c.b);
    EXPECT_TRUE(option("optWhen", 5)->isChecked());
    child<QPushButton>("cmdSearch")->click();
    EXPECT_EQ(filter->When(), c.when);
    EXPECT_EQ(filter->WhenFrom(), c.fromText);
    EXPECT_EQ(filter->WhenTo(), c.toText);
  }

  // The picker opens on the box's date; the date confirmed goes into the box as a short date.
  option("optWhen", 2)->setChecked(true);
  to->setText(QStringLiteral("3/5/2024"));
  // Setting the text has already switched to option 5. Choosing option 2 again makes the check
  // after the dialog show that the picker switches it as well.
  option("optWhen", 2)->setChecked(true);
  QDate shown;
  // Registered before the button is clicked, because the click runs the dialog and returns only
  // when it has closed. For the same reason the handler may capture shown by reference.
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* picker = static_cast<qx::ui::DatePicker*>(d);
    shown = picker->shownDate();
    // The date is clicked from a zero timer, so it arrives through the event loop after the
    // handler has returned.
    QTimer::singleShot(0, picker, [picker] { emit picker->calendar()->clicked(QDate(2024, 3, 12)); });
  });
  child<QPushButton>("cmdWhenTo")->click();
  EXPECT_EQ(shown, QDate(2024, 3, 5));
  EXPECT_EQ(to->text(), QStringLiteral("3/12/2024"));
  EXPECT_TRUE(option("optWhen", 5)->isChecked());
  // Cancelled: the box keeps its text.
  qx::ui::onNextModalDialog([](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); });
  child<QPushButton>("cmdWhenFrom")->click();
  EXPECT_EQ(to->text(), QStringLiteral("3/12/2024"));

  // A filter's dates show as short dates, the form they are typed in, and a search keeps them.
  auto dated = qx::com::makePtr<HistoryFilter>();
  // The filter keeps dates with a time, the boxes show the day alone. The search below adds the
  // start and end of the day again, so the same range comes back.
  dated->WhenSet(5, QStringLiteral("2024/03/05 00:00:00"), QStringLiteral("2024/03/10 23:59:59"));
  pane->setFilter(dated);
  EXPECT_EQ(from->text(), QStringLiteral("3/5/2024"));
  EXPECT_EQ(to->text(), QStringLiteral("3/10/2024"));
  EXPECT_TRUE(option("optWhen", 5)->isChecked());
  child<QPushButton>("cmdSearch")->click();
  EXPECT_EQ(dated->WhenFrom(), QStringLiteral("2024/03/05 00:00:00"));
  EXPECT_EQ(dated->WhenTo(), QStringLiteral("2024/03/10 23:59:59"));
  EXPECT_EQ(from->text(), QStringLiteral("3/5/2024"));

  // A filter with empty dates shows today in both boxes while When follows the filter.
  qx::vb::setClockForTesting([] { return QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)); });
  auto plain = qx::com::makePtr<HistoryFilter>();
  pane->setFilter(plain);
  EXPECT_EQ(from->text(), QStringLiteral("1/2/2031"));
  EXPECT_EQ(to->text(), QStringLiteral("1/2/2031"));
  // Putting a date into a box elsewhere switches to option 5. Here the filter's When of 0 has to
  // win although both boxes were just filled.
  EXPECT_TRUE(option("optWhen", 0)->isChecked());
  // releaseNeighbours leaves this clock alone, so the test puts it back itself.
  qx::vb::setClockForTesting({});
}

// Answers the next workspace dialog: the workspaces of those ids are picked (one selected in
// the chooser, or checked in the check-box tree), then OK; none: Cancel.
void answerWorkspaces(QList<qint32> ids) {
  // Must be called before the click that opens the dialog. The ids are captured by value, as the
  // handler runs after this function has returned.
  qx::ui::onNextModalDialog([ids](QDialog* d) {
    if (ids.isEmpty()) {
      d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
      return;
    }
    auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("workspaces"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if (!ids.contains((*it)->data(0, Qt::UserRole).toInt())) continue;
      // The check-box tree can take several ids at once. The other dialog has one current item, so
      // with several ids the last one found in the tree would stay selected.
      if (d->objectName() == QLatin1String("frmSelectWorkspaces")) (*it)->setCheckState(0, Qt::Checked);
      else tree->setCurrentItem(*it);
    }
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
}

TEST_F(SearchPaneTest, TheWorkspacePickersKeepToBelowFromAndReadNamesFromTheHostsTree) {
  // Puts in dialogs that open as real windows, which the handlers can then answer.
  // releaseNeighbours takes them out again.
  qx::engine::setConnectionDialogs(std::make_shared<qx::engine::WindowedConnectionDialogs>());
  // Builds a small tree before the pane is loaded: Branch A and Branch B below the current
  // workspace, and Leaf A1 below Branch A.
  const qint32 top = ency->GetWorkspaceID();
  const qint32 a = newWorkspace(top, QStringLiteral("Branch A"));
  const qint32 b = newWorkspace(top, QStringLiteral("Branch B"));
  const qint32 a1 = newWorkspace(a, QStringLiteral("Leaf A1"));
  load();
  const auto filter = newFilter();
  // The host hands over a fresh tree each time a workspace is picked; before that it has none.
  int refreshed = 0;
  // The slot runs within the emit, so the pane has the new tree before it goes on to look up the
  // name of the picked workspace.
  QObject::connect(pane, &frmObjectHistorySearchPane::RefreshWorkspaceTree, pane, [&] {
    ++refreshed;
    pane->setWSDom(freshTree());
  });
  auto* fromName = child<QLabel>("lblWhereFromText");
  auto* toName = child<QLabel>("lblWhereToText");
  auto* toButton = child<QPushButton>("cmdWhereTo");
  EXPECT_FALSE(toButton->isEnabled());

  // Cancelled: only the option changes.
  answerWorkspaces({});
  // The click itself selects the option for a chosen workspace, before the dialog is answered. The
  // cancelled dialog then leaves the ids, the names and the To button as they were.
  child<QPushButton>("cmdWhereFrom")->click();
  EXPECT_TRUE(option("optWhere", 2)->isChecked());
  EXPECT_EQ(pane->fromWorkspaceId(), 0);
  EXPECT_EQ(refreshed, 0);
  EXPECT_FALSE(toButton->isEnabled());

  answerWorkspaces({a});
  child<QPushButton>("cmdWhereFrom")->click();
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(pane->fromWorkspaceId(), a);
  // No To had been chosen yet, so it follows From. This also gives the To button a starting point,
  // and it becomes enabled.
  EXPECT_EQ(pane->toWorkspaceId(), a);
  EXPECT_EQ(fromName->text(), QStringLiteral("Branch A"));
  EXPECT_EQ(toName->text(), QStringLiteral("Branch A"));
  EXPECT_TRUE(toButton->isEnabled());

  // The To dialog offers A and what lies below it; one checked is taken, two are not.
  QStringList offered;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("workspaces"));
    for (QTreeWidgetItemIterator it(tree); *it; ++it) offered << (*it)->text(0);
    d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
  });
  toButton->click();
  EXPECT_EQ(offered, (QStringList{QStringLiteral("Branch A"), QStringLiteral("Leaf A1")}));
  // With A and Leaf A1 both checked there is no single answer, so To stays at A although the
  // dialog ended with OK.
  answerWorkspaces({a, a1});
  toButton->click();
  EXPECT_EQ(pane->toWorkspaceId(), a);
  answerWorkspaces({a1});
  toButton->click();
  EXPECT_EQ(pane->toWorkspaceId(), a1);
  EXPECT_EQ(toName->text(), QStringLiteral("Leaf A1"));
  // The tree is asked for again when a pick is accepted: once for Branch A and once for Leaf A1.
  // The cancelled dialog and the one with two checked workspaces leave the count alone.
  EXPECT_EQ(refreshed, 2);

  // An ancestor of To as From keeps To; another workspace resets To to From.
  answerWorkspaces({top});
  // Leaf A1 lies below the new From by way of Branch A, so the range is still valid and To may
  // stay.
  child<QPushButton>("cmdWhereFrom")->click();
  EXPECT_EQ(pane->fromWorkspaceId(), top);
  EXPECT_EQ(pane->toWorkspaceId(), a1);
  EXPECT_EQ(toName->text(), QStringLiteral("Leaf A1"));
  // Leaf A1 does not lie below Branch B, so keeping it would give a range outside From; To becomes
  // Branch B as well.
  answerWorkspaces({b});
  child<QPushButton>("cmdWhereFrom")->click();
  EXPECT_EQ(pane->toWorkspaceId(), b);
  EXPECT_EQ(toName->text(), QStringLiteral("Branch B"));

  // The search writes the two ids (the filter makes its range of them).
  child<QPushButton>("cmdSearch")->click();
  EXPECT_EQ(filter->Where(), 2);
  EXPECT_EQ(filter->WhereFrom(), QString::number(b));

  // A From the component does not know leaves nothing to choose (result 2): only the option.
  qx::xml::Document doc = NewHistoryFilterDocument();
  // The range is written straight into the filter's XML, since a workspace that does not exist
  // cannot be picked in a dialog. UpdateControls is then needed to bring the changed ids into the
  // pane.
  ASSERT_TRUE(doc.loadXML(filter->xml()));
  qx::xml::Node where = doc.selectSingleNode(QStringLiteral("//Filter[@Name='Where']"));
  where.setAttribute(QStringLiteral("FromWorkspace"), QStringLiteral("9999"));
  where.setAttribute(QStringLiteral("ToWorkspace"), QString::number(b));
  where.setAttribute(QStringLiteral("ToWorkspace2"), QString());
  filter->setXml(doc.xml());
  pane->UpdateControls();
  EXPECT_EQ(pane->fromWorkspaceId(), 9999);
  option("optWhere", 0)->setChecked(true);
  toButton->click();
  // No answer was registered for this click. Zero pending handlers also shows that each answer
  // given earlier in the test met its dialog.
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  EXPECT_TRUE(option("optWhere", 2)->isChecked());
  EXPECT_EQ(pane->toWorkspaceId(), b);
  // The picks of the top workspace and of Branch B made it 3 and 4; the click with the unknown
  // workspace adds nothing.
  EXPECT_EQ(refreshed, 4);
}

TEST_F(SearchPaneTest, WhyAndContextFollowTheActiveChangeRequest) {
  // Stored before load(), since the pane enables the option for the active change request from
  // this when it is loaded.
  ency->SetProperty(QStringLiteral("ChangeConfig"), QStringLiteral("CR"));
  load();
  ASSERT_TRUE(option("optContext", 2)->isEnabled());
  auto* why = child<QLineEdit>("txtWhy");
  // Without a filter the Why box makes the default one first.
  why->setText(QStringLiteral("CR-1"));
  // An ASSERT, because the next line reads through the pointer.
  ASSERT_TRUE(pane->Filter());
  EXPECT_EQ(pane->Filter()->Why(), QStringLiteral("CR-1"));

  QVariant rc = 0;
  qx::com::call(state().gServicesEngine, "SetActiveCR", {QStringLiteral("CR-7"), qx::com::byRef(rc)});
  // Filling the box from the engine must not count as typing: the text becomes CR-7 and the
  // context stays 2.
  option("optContext", 2)->click();
  EXPECT_EQ(pane->Filter()->CONTEXT(), 2);
  EXPECT_EQ(why->text(), QStringLiteral("CR-7"));
  // The key adds 8 to CR-7. CR-78 is not the active change request, so the filter takes the new
  // text and the context returns to 0, in the filter as well as in the option buttons.
  QTest::keyClick(why, Qt::Key_8);
  EXPECT_EQ(pane->Filter()->Why(), QStringLiteral("CR-78"));
  EXPECT_EQ(pane->Filter()->CONTEXT(), 0);
  EXPECT_TRUE(option("optContext", 0)->isChecked());

  // A filter of the active change request whose Why is no longer the active one, shown while
  // the box holds another text: filling the box switches the context back to all items.
  auto stale = qx::com::makePtr<HistoryFilter>();
  // Takes CR-7 while that is still the active one. The next call makes CR-9 active, which leaves
  // the filter with context 2 and an outdated Why.
  EXPECT_EQ(stale->ContextSet(2), LocalString(649));
  qx::com::call(state().gServicesEngine, "SetActiveCR", {QStringLiteral("CR-9"), qx::com::byRef(rc)});
  // This goes to the pane's earlier filter, not to stale. The text has to differ from CR-7, as
  // QLineEdit signals no change when the same text is set again.
  why->setText(QStringLiteral("other"));
  pane->setFilter(stale);
  EXPECT_EQ(why->text(), QStringLiteral("CR-7"));
  EXPECT_EQ(stale->CONTEXT(), 0);
  EXPECT_TRUE(option("optContext", 0)->isChecked());
}

TEST_F(SearchPaneTest, TheHostsMembersByNameAndTheLayoutRules) {
  load();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
  // Wraps the pane so that its members are reached by name, the way a late-bound host calls them.
  const qx::com::ObjectRef byName(static_cast<QObject*>(pane));
  const QVariant ref = qx::com::toVariant(byName);
  TaskPanelGroup* where = pane->taskPanel()->findGroup(3);
  // Merge mode takes the workspace choice away. Leaving it enables the group without looking at
  // the number of workspaces again.
  qx::com::put(ref, "MergeMode", true);
  EXPECT_TRUE(qx::com::get(ref, "MergeMode").toBool());
  EXPECT_FALSE(where->enabled());
  qx::com::put(ref, "MergeMode", false);
  EXPECT_TRUE(where->enabled());  // even with a single workspace

  auto* search = child<QPushButton>("cmdSearch");
  auto* cancel = child<QWidget>("panelSearch")->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
  qx::com::call(ref, "EnableSearchButton", {false});
  EXPECT_TRUE(search->isHidden());
  EXPECT_FALSE(search->isEnabled());
  EXPECT_TRUE(cancel->isVisible() && cancel->isEnabled());
  cancel->click();
  EXPECT_TRUE(qx::com::get(ref, "Cancel").toBool());
  // Search must be shown again before it can be clicked. The new search clears the Cancel flag,
  // which would otherwise still report the earlier cancel.
  qx::com::call(ref, "EnableSearchButton", {true});
  search->click();
  EXPECT_FALSE(qx::com::get(ref, "Cancel").toBool());

  auto filter = qx::com::makePtr<HistoryFilter>();
  qx::com::put(ref, "Filter", qx::com::toVariant(qx::com::ObjectRef(filter)));
  EXPECT_EQ(pane->Filter(), filter);

  // Search sits 1505 twips from the panel's right edge at any width; the option panels keep
  // their layout under 2000 twips.
  auto* panelSearch = child<QWidget>("panelSearch");
  auto* panelModified = child<QWidget>("panelModified");
  pane->taskPanel()->findGroup(1)->setExpanded(true);
  auto* firstWhen = option("optWhen", 0);
  auto* whenButton = child<QPushButton>("cmdWhenFrom");
  // At 15 twips to the pixel, a panel 120 pixels wide has 1800 twips. Search then lies at (1800 -
  // 1505) / 15, about 20 pixels, while the options, being under the 2000 limit, do not move. At
  // 300 pixels there are 4500 twips and both rules apply.
  for (int width : {400, 300, 120}) {
    SCOPED_TRACE(width);
    // Taken anew in each round, so the narrow width is compared with the layout left by the round
    // before it.
    const QRect before = firstWhen->geometry();
    const QRect buttonBefore = whenButton->geometry();
    pane->resize(width, 700);
    qx::com::call(ref, "ResizePane");
    const double w = qx::ui::twipsX(panelSearch->width());
    // One pixel of tolerance allows for the rounding between twips and pixels.
    EXPECT_NEAR(search->x(), qx::ui::pixelsX(w - 1505), 1);
    EXPECT_EQ(cancel->x(), search->x());
    const double wm = qx::ui::twipsX(panelModified->width());
    if (wm < 2000) {
      EXPECT_EQ(firstWhen->geometry(), before);
      EXPECT_EQ(whenButton->geometry(), buttonBefore);
    } else {
      EXPECT_NEAR(firstWhen->width(), qx::ui::pixelsX(wm - 30), 1);
      EXPECT_NEAR(whenButton->x(), qx::ui::pixelsX(wm - 405), 1);
    }
  }
}

}  // namespace
}  // namespace qx::main::test

#include "test_history_search_pane.moc"
