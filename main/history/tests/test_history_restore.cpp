// The Restore command of the object-history pane in the program: the pane opened by View > Item
// History on the real main window, over a copy of the sample whose history the test makes in
// the store, the user's answers scripted through the message-box service. Each outcome is read
// back from the store and the log window's text compared.
#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/display/DisplayCalls.h"
#include "main/display/QXDisplay.h"
#include "main/display/frmDisplay.h"
#include "main/display/frmPropCompare.h"
#include "main/display/vsfGroup.h"
#include "main/history/HistoryColumnLayout.h"
#include "main/history/frmObjectHistory.h"
#include "main/history/frmObjectHistorySearchPane.h"
#include "main/history/tests/HistoryPaneFixture.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/startup/ProgramCommandHandlers.h"
#include "main/startup/ProgramDisplayCalls.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/richtext/RichText.h"
#include "platform/ui/grid/Grid.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/NodeList.h"
#include "testsupport/SampleEncyclopedia.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::win::MessageBoxService;
using qx::win::vbCancel;
using qx::win::vbNo;
using qx::win::vbYes;

// Type numbers as the store and the pane take them: kEntity is the default type of define(),
// kAttribute serves the qualified names in TheHelpersTables, where an Entity key goes in front of
// the name.
constexpr qint32 kEntity = 30, kAttribute = 31;

// A services engine whose history answer the test writes; it keeps the filters it was given.
class HistoryAnswer : public qx::com::Object {
  Q_OBJECT
 public:
  // Handed out exactly as set, so a test can also give text that is not XML.
  QString answer;
  // Grows by one entry per call; a test that wants the filter of its own call has to clear the
  // list first and then read entry 0.
  QStringList filters;
  // Q_INVOKABLE puts the method in Qt's meta-object, where it can be called by name on a plain
  // Object pointer such as gServicesEngine. Both the return value and rc report success, so what
  // goes wrong in a test lies in the answer's text alone.
  Q_INVOKABLE qint32 GetHistoryAsXML(const QString& filter, QString& history, qint32& rc) {
    filters << filter;
    history = answer;
    rc = 0;
    return 0;
  }
};

// The version reader's control block of no open encyclopedia: nothing can be read.
class NoControlBlock : public PropCompareCalls {
 public:
  qint32 ControlBlock() override { return -5; }
};

// Each test makes versions with define() and change(), picks history rows with search(), rowOf()
// and select(), runs the command with restore() and reads the outcome with stored(). Answers to
// the message boxes must be queued before restore(), because the command asks its questions while
// that call runs.
class HistoryRestoreTest : public HistoryPaneFixture {
 protected:
  HistoryRestoreTest() : HistoryPaneFixture(QStringLiteral("SampleHistoryRestore.qxe")) {}
  void SetUp() override {
    HistoryPaneFixture::SetUp();
    // Comes after the base set-up, so that boxes recorded while the window and sample were opened
    // do not turn up in asked().
    MessageBoxService::reset();
  }
  void releaseNeighbours() override {
    // Cleared before the base class lets go of its objects, so that a fault still set cannot
    // strike during teardown. This also covers tests that leave early through a failed ASSERT and
    // the one that never clears its fault itself.
    qx::engine::FaultInjector::instance().clear();
    MessageBoxService::reset();
    HistoryPaneFixture::releaseNeighbours();
  }

  // Fetched anew at each call from the engine's open encyclopedia, so it works only while one is
  // open.
  static qx::engine::ModelStore& store() { return qx::engine::EngineState::instance().encyclopedia()->store(); }

  // A definition stored with properties; its id.
  static qint32 define(const QString& name, const QList<QPair<QString, QString>>& properties, qint32 type = kEntity) {
    // The checks here are EXPECT and not ASSERT because a fatal gtest assertion needs a function
    // returning void. After a failure the function still goes on and returns whatever id the
    // record has.
    qx::engine::ItemRecord rec;
    qx::engine::Error err;
    // Class 3 is the definition class, the same number that findByName and the history records'
    // class column use below. The first save makes version 1.
    EXPECT_TRUE(store().prepareNew(3, type, name, &rec, &err)) << err.message.toStdString();
    for (const auto& p : properties) rec.properties.set(p.first, p.second);
    EXPECT_TRUE(store().save(rec, &err)) << err.message.toStdString();
    return rec.item.ddId;
  }
  // A new version of a definition: properties changed, and renamed when a name is given.
  static void change(qint32 id, const QList<QPair<QString, QString>>& properties, const QString& name = QString()) {
    // Reads the whole record, alters it and saves it, so properties not listed keep their values.
    // Each call adds one version: after define() gave v1, one change() gives v2, and a call with
    // an empty list and a name is a version that only renames.
    qx::engine::ItemRecord rec;
    qx::engine::Error err;
    // A failed ASSERT returns from this helper only; the calling test carries on, marked as
    // failed.
    ASSERT_TRUE(store().read(id, &rec, &err)) << err.message.toStdString();
    for (const auto& p : properties) rec.properties.set(p.first, p.second);
    if (!name.isEmpty()) rec.item.name = name;
    ASSERT_TRUE(store().save(rec, &err)) << err.message.toStdString();
  }
  // What the store holds of a definition: "name vN Description=... Expected Rows=...", or
  // "gone".
  static QString stored(qint32 id) {
    qx::engine::ItemRecord rec;
    if (!store().read(id, &rec)) return QStringLiteral("gone");
    // A property the record does not have reads as empty text, so an emptied or never set Expected
    // Rows ends the string with "Expected Rows=". Both property values go in through one arg call,
    // so a percent sequence in the first is not taken for a place marker.
    return QStringLiteral("%1 v%2 Description=%3 Expected Rows=%4")
        .arg(rec.item.name)
        .arg(rec.item.version)
        .arg(rec.properties.value(QStringLiteral("Description")), rec.properties.value(QStringLiteral("Expected Rows")));
  }

  // A search by name, as the user types it and presses Search.
  static void search(frmObjectHistory* pane, const QString& pattern) {
    // The field is set directly and the filter run by hand, so the grid can be read as soon as
    // this returns. A trailing * in the pattern finds an item under both its old and its new name.
    pane->searchPane()->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(pattern);
    pane->searchPane()->UpdateFilter();
  }
  static QString property(frmObjectHistory* pane, const qx::xml::Node& record, const QString& name,
                          bool raw = false) {
    const HistoryNames& n = pane->names();
    // The name stands between single quotes in the XPath, so it must not contain an apostrophe
    // itself.
    const qx::xml::Node p = record.selectSingleNode(QStringLiteral("./%1[@%2='%3']").arg(n.column, n.name, name));
    return p.getAttribute(raw ? n.internalValue : n.value);
  }
  // The grid row of an item's version (its first record of that version).
  static qint32 rowOf(frmObjectHistory* pane, qint32 id, qint32 version) {
    // Row 0 is the heading and has no record. Items are matched by id, not by name, since a rename
    // changes the name between versions and another object may have taken the old one.
    for (qint32 row = 1; row < pane->grid()->rows(); ++row) {
      const qx::xml::Node record = pane->HistoryRecordOfRow(row);
      if (record.isNull()) continue;
      if (property(pane, record, pane->names().id) == QString::number(id) &&
          property(pane, record, LocalString(56375)) == QString::number(version))
        return row;
    }
    // A caller that passes -1 on to select() ends up with no row selected, which is why some tests
    // assert the row number first.
    return -1;
  }
  static void select(frmObjectHistory* pane, const QList<qint32>& rows) {
    qx::ui::Grid* g = pane->grid()->grid();
    g->setSelectionMode(3);
    // Every row is written, selected or not, so nothing of an earlier selection stays. An empty
    // list clears the selection.
    for (qint32 row = 0; row < g->Rows(); ++row) g->put_IsSelected(row, rows.contains(row));
  }
  // Runs the command and answers the log window's text (line breaks as "\n").
  QString restore(frmObjectHistory* pane) {
    // Log windows of earlier restores may still be open, so the ones present now are noted and the
    // window of this run is the one that is not among them.
    QSet<QWidget*> before;
    for (QWidget* w : QApplication::allWidgets())
      if (qobject_cast<frmDisplay*>(w)) before << w;
    pane->RestoreSelectedVersions();
    // Lets events the command has posted run before the windows are looked through.
    QApplication::processEvents();
    for (QWidget* w : QApplication::allWidgets())
      if (auto* d = qobject_cast<frmDisplay*>(w); d && !before.contains(w)) return d->RTFBox()->Text();
    // Differs from an empty log on purpose: the tests of skipped rows expect an empty string,
    // which means a log window did open but nothing was written in it.
    return QStringLiteral("<no log window>");
  }
  static QStringList asked() {
    // Holds the texts since the last reset(), in the order asked, so comparing the whole list also
    // proves that no further question came up.
    QStringList texts;
    for (const qx::win::MessageBoxRecord& r : MessageBoxService::recorded()) texts << r.request.text;
    return texts;
  }
  // Expected texts are built from the program's own string table, so the tests check which text is
  // used and with which values, not its wording.
  static QString F(qint32 id, const QVariantList& values = {}) { return FormatLocalString(LocalString(id), values); }
  // The heading of an object in the log.
  static QString heading(const QString& name, const QString& type = QStringLiteral("Entity")) {
    // The name goes in as given. The log shows it in quotes once the old version has been read,
    // and bare where that reading failed, as in the Odd Probe cases.
    return F(837, {type, name}) + LocalString(836) + QStringLiteral(" ");
  }
};

// Three versions are made: v1 has only a Description, v2 adds Expected Rows, v3 renames. Restoring
// v1 then takes two saves, the rename back as v4 and the properties as v5, and Expected Rows,
// which v1 lacked, must end up empty.
TEST_F(HistoryRestoreTest, YesOverwritesRenamingBackFirstAndEmptyingWhatTheOldVersionDidNotHave) {
  const qint32 id = define(QStringLiteral("Restore Probe"), {{"Description", "first"}});
  change(id, {{"Description", "second"}, {"Expected Rows", "120"}});
  change(id, {}, QStringLiteral("Restore Probe Now"));
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Restore Probe*"));
  const qint32 row = rowOf(pane, id, 1);
  ASSERT_GT(row, 0) << pane->historyDocument().xml().toStdString();
  select(pane, {row});
  EXPECT_TRUE(pane->CanRestoreSelection());

  MessageBoxService::queueAnswers({vbYes});
  const QString log = restore(pane);
  // Since the name has changed, the question is text 830 with the current name; an unchanged name
  // gets text 821, as the next test shows.
  EXPECT_EQ(asked(), QStringList({F(830, {"Entity", "\"Restore Probe Now\""})}));
  EXPECT_EQ(stored(id), QStringLiteral("Restore Probe v5 Description=first Expected Rows="));
  // The heading carries the name of the old version, while the rename line below it names the
  // object as it was called before the restore.
  EXPECT_EQ(log, heading("\"Restore Probe\"") + "\n " + F(832, {"Entity", "\"Restore Probe Now\""}) + LocalString(836) + " " +
                     LocalString(823) + "\n");
}

TEST_F(HistoryRestoreTest, TheSameNameAndTypeAskTheShortQuestionsAndNoToBothLeavesTheObject) {
  const qint32 id = define(QStringLiteral("Same Probe"), {{"Description", "first"}});
  change(id, {{"Description", "second"}});
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Same Probe"));
  select(pane, {rowOf(pane, id, 1)});

  // A read-only test of the type that fails counts as not read-only.
  qx::engine::FaultInjector::instance().failCall(QStringLiteral("QXIsClassTypeReadOnly"), 190);
  // The first No declines the overwrite, the second the copy that is offered instead. Both
  // questions must come although the read-only test fails, since a type taken as read-only would
  // not be offered the overwrite.
  MessageBoxService::queueAnswers({vbNo, vbNo});
  const QString log = restore(pane);
  EXPECT_EQ(asked(), QStringList({F(821, {"Entity", "\"Same Probe\""}), F(824, {"Entity", "\"Same Probe\""})}));
  // Still v2, so declining wrote no version at all.
  EXPECT_EQ(stored(id), QStringLiteral("Same Probe v2 Description=second Expected Rows="));
  EXPECT_EQ(log, heading("\"Same Probe\"") + LocalString(826) + "\n");
}

TEST_F(HistoryRestoreTest, ANameTakenByAnotherObjectIsLoggedAndTheOverwriteKeepsTheCurrentName) {
  const qint32 id = define(QStringLiteral("Clash A"), {{"Description", "first"}});
  change(id, {{"Description", "second"}}, QStringLiteral("Clash B"));
  // Takes the name that the first object gave up, so renaming that one back must collide.
  const qint32 other = define(QStringLiteral("Clash A"), {{"Description", "the other"}});
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Clash*"));
  select(pane, {rowOf(pane, id, 1)});

  MessageBoxService::queueAnswers({vbYes});
  const QString log = restore(pane);
  EXPECT_EQ(asked(), QStringList({F(830, {"Entity", "\"Clash B\""})}));
  // One version more and not two: the refused rename writes nothing, and only the save of the
  // properties turns v2 into v3.
  EXPECT_EQ(stored(id), QStringLiteral("Clash B v3 Description=first Expected Rows="));
  EXPECT_EQ(stored(other), QStringLiteral("Clash A v1 Description=the other Expected Rows="));
  // Two lines are expected: the failed rename, which names the wanted "Clash A" and then the
  // overwrite, which names "Clash B" because that name stays.
  EXPECT_EQ(log, heading("\"Clash A\"") + "\n " + F(832, {"Entity", "\"Clash A\""}) + LocalString(836) + " \n " +
                     F(832, {"Entity", "\"Clash B\""}) + LocalString(836) + " " + LocalString(833) + "\n");
}

TEST_F(HistoryRestoreTest, ACopyTakesTheFirstFreeSuffix) {
  const qint32 id = define(QStringLiteral("Copy Probe"), {{"Description", "first"}});
  change(id, {{"Description", "second"}});
  // With suffixes 2 and 3 taken, the copy must become "Copy Probe4". "Copy Probe1" is free as
  // well, so the result also shows that counting does not begin at 1.
  define(QStringLiteral("Copy Probe2"), {});
  define(QStringLiteral("Copy Probe3"), {});
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Copy Probe"));
  select(pane, {rowOf(pane, id, 1)});

  // No to the overwrite, Yes to the copy.
  MessageBoxService::queueAnswers({vbNo, vbYes});
  const QString log = restore(pane);
  const qint32 copy = store().findByName(3, kEntity, QStringLiteral("Copy Probe4"));
  ASSERT_GT(copy, 0);
  EXPECT_EQ(stored(copy), QStringLiteral("Copy Probe4 v2 Description=first Expected Rows="));  // created, then saved
  EXPECT_EQ(stored(id), QStringLiteral("Copy Probe v2 Description=second Expected Rows="));
  EXPECT_EQ(log, heading("\"Copy Probe\"") + F(825, {"\"Copy Probe4\""}) + "\n");
}

TEST_F(HistoryRestoreTest, CancelOnTheFirstOfSeveralRowsTouchesNothingMore) {
  QList<qint32> ids;
  for (const char* name : {"Cancel One", "Cancel Two", "Cancel Three"}) {
    ids << define(QString::fromLatin1(name), {{"Description", "first"}});
    change(ids.last(), {{"Description", "second"}});
  }
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Cancel*"));
  QList<qint32> rows;
  for (qint32 id : ids) rows << rowOf(pane, id, 1);
  select(pane, rows);

  // The three Yes answers are bait: if the command went on after Cancel, the next rows would be
  // overwritten and stored() would show it.
  MessageBoxService::queueAnswers({vbCancel, vbYes, vbYes, vbYes});
  const QString log = restore(pane);
  EXPECT_EQ(asked().size(), 1);
  for (qint32 id : ids) EXPECT_TRUE(stored(id).contains(QStringLiteral("v2 Description=second"))) << stored(id).toStdString();
  // Only the end of the log is compared, because the heading before it depends on which of the
  // three rows the grid lists first.
  EXPECT_TRUE(log.endsWith(QStringLiteral("\n") + LocalString(822) + QStringLiteral("\n"))) << log.toStdString();
}

TEST_F(HistoryRestoreTest, ADeletedObjectIsPutBackWithTheNextVersionAndShowsInTheHistoryAgain) {
  const qint32 id = define(QStringLiteral("Gone Probe"), {{"Description", "kept"}});
  change(id, {{"Description", "later"}, {"Expected Rows", "7"}});
  // The object is deleted at v2, but its history rows stay and can still be found and selected.
  ASSERT_TRUE(store().deleteDeep(id));
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Gone Probe"));
  const qint32 rowsBefore = pane->grid()->rows();
  select(pane, {rowOf(pane, id, 1)});

  const QString log = restore(pane);
  // With no current object there is nothing to overwrite, so the command asks nothing.
  EXPECT_TRUE(asked().isEmpty()) << asked().join('|').toStdString();
  // The content is that of v1, yet the number goes on from the highest version in the history: 2 +
  // 1 = 3.
  EXPECT_EQ(stored(id), QStringLiteral("Gone Probe v3 Description=kept Expected Rows="));
  EXPECT_EQ(log, heading("\"Gone Probe\"") + LocalString(827) + "\n");
  const QList<qx::engine::HistoryEntry> rows = store().history(id);
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.last().changeKind, QStringLiteral("A"));
  EXPECT_EQ(rows.last().version, 3);
  // The search has to run again to bring in the new history. Exactly one more row is expected, the
  // entry of kind "A" for v3.
  search(pane, QStringLiteral("Gone Probe"));
  EXPECT_EQ(pane->grid()->rows(), rowsBefore + 1);
}

TEST_F(HistoryRestoreTest, RowsThatCannotBeRestoredSayWhyOrAreSkipped) {
  const qint32 id = define(QStringLiteral("Odd Probe"), {{"Description", "first"}});
  change(id, {{"Description", "second"}});
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Odd Probe"));
  const qint32 first = rowOf(pane, id, 1), second = rowOf(pane, id, 2);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  const HistoryNames& n = pane->names();
  // The pane's history document, changed in place as a stale or odd answer would have it.
  qx::xml::Node record = pane->HistoryRecordOfRow(first);
  // Writes to the pane's history document and not to the grid, so the row still leads to the
  // record while the record says something else. The column must exist in the record.
  auto setProperty = [&](const qx::xml::Node& r, const QString& name, const QString& attribute, const QString& value) {
    r.selectSingleNode(QStringLiteral("./%1[@%2='%3']").arg(n.column, n.name, name)).setAttribute(attribute, value);
  };

  // The cases run in order on one and the same record, and most arrange steps first undo what the
  // case before changed. Moving or removing one means adapting its neighbour.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString log;
    QStringList asked;
  };
  // The true version value, kept because the first case overwrites it with 99 and the second has
  // to put it back.
  const QString stamp = property(pane, record, LocalString(56375));
  const Case cases[] = {
      {"a version the history lacks",
       [&] { setProperty(record, LocalString(56375), n.value, QStringLiteral("99")); },
       heading("Odd Probe") + LocalString(742) + "\n",
       {}},
      {"a type the definition class does not support",
       [&] {
         setProperty(record, LocalString(56375), n.value, stamp);
         setProperty(record, n.type, n.internalValue, QStringLiteral("9999"));
       },
       F(837, {QString(), "Odd Probe"}) + LocalString(836) + " " + LocalString(829) + "\n", {}},
      {"a record of type 0 is skipped", [&] { setProperty(record, n.type, n.internalValue, QStringLiteral("0")); },
       QString(), {}},
      {"a diagram record is skipped",
       [&] {
         // The type is valid again here, so the class number alone causes the skip: 1 marks a
         // diagram, 3 a definition.
         setProperty(record, n.type, n.internalValue, QString::number(kEntity));
         setProperty(record, n.className, n.internalValue, QStringLiteral("1"));
       },
       QString(), {}},
      {"a record without id is skipped",
       [&] {
         setProperty(record, n.className, n.internalValue, QStringLiteral("3"));
         setProperty(record, n.id, n.value, QStringLiteral("0"));
       },
       QString(), {}},
      {"a row without record number",
       [&] {
         setProperty(record, n.id, n.value, QString::number(id));
         // Empties the cell that links the row to its record. The command then cannot find the
         // record and says so in a message box, text 524, while the log stays empty.
         pane->grid()->put_TextMatrix(first, pane->grid()->ColIndex(n.recordNumber), QString());
       },
       QString(),
       {F(524, {pane->grid()->TextMatrix(first, pane->grid()->ColIndex(n.className)).toLower(), "Odd Probe"})}},
  };
  for (const Case& c : cases) {
    c.arrange();
    select(pane, {first});
    // Drops the boxes of the previous case, so that asked() holds only those of this one.
    MessageBoxService::reset();
    const QString log = restore(pane);
    EXPECT_EQ(log, c.log) << c.what;
    EXPECT_EQ(asked(), c.asked) << c.what;
    EXPECT_EQ(stored(id), QStringLiteral("Odd Probe v2 Description=second Expected Rows=")) << c.what;
  }
  EXPECT_FALSE(pane->CanRestoreSelection()) << "a row without record";

  // A version reader that cannot read at all: text 621.
  const auto previous = setPropCompareCalls(std::make_shared<NoControlBlock>());
  // The second version's row is used because the first row lost its record number in the last case
  // above.
  select(pane, {second});
  EXPECT_EQ(restore(pane), heading("Odd Probe") + LocalString(621) + "\n");
  // The calls are shared beyond this test, so the previous ones go back. The check before is an
  // EXPECT, which does not leave the test early.
  setPropCompareCalls(previous);
}

TEST_F(HistoryRestoreTest, AReadOnlyObjectIsNotOverwrittenOnlyCopied) {
  const qint32 id = define(QStringLiteral("Frozen Probe"), {{"Description", "first"}});
  change(id, {{"Description", "second"}});
  ASSERT_TRUE(store().freezeOrCheckOut(id, qx::engine::kActionFreeze));
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Frozen Probe"));
  select(pane, {rowOf(pane, id, 1)});

  // One answer is enough: for a frozen object the overwrite is not offered, text 835 goes to the
  // log instead, and the only question is the one about a copy.
  MessageBoxService::queueAnswers({vbNo});
  const QString log = restore(pane);
  EXPECT_EQ(asked(), QStringList({F(824, {"Entity", "\"Frozen Probe\""})}));
  EXPECT_EQ(log, heading("\"Frozen Probe\"") + "\n " + LocalString(835) + "\n " + LocalString(826) + "\n");
  // The version number is left out of this comparison; what counts is that the old Description was
  // not written.
  EXPECT_TRUE(stored(id).contains(QStringLiteral("Description=second")));
}

TEST_F(HistoryRestoreTest, AFailingSaveLeavesTheTargetAsItWasAndIsLogged) {
  const qint32 id = define(QStringLiteral("Save Probe"), {{"Description", "first"}});
  change(id, {{"Description", "second"}, {"Expected Rows", "9"}}, QStringLiteral("Save Probe Now"));
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Save Probe*"));
  select(pane, {rowOf(pane, id, 1)});

  // The rename back to the old name passes, the save after it fails.
  qx::engine::FaultInjector::instance().failCall(QStringLiteral("ModelStore.save"), 65, 1);
  MessageBoxService::queueAnswers({vbYes});
  const QString log = restore(pane);
  qx::engine::FaultInjector::instance().clear();
  // Renamed and renamed back (two versions); the properties as they were.
  EXPECT_EQ(stored(id), QStringLiteral("Save Probe Now v4 Description=second Expected Rows=9"));
  EXPECT_TRUE(log.startsWith(heading("\"Save Probe\"") + "\n " + F(832, {"Entity", "\"Save Probe Now\""}) + LocalString(836) + " "))
      << log.toStdString();
  // The injected code 65 must reach the user, in brackets behind text 352.
  EXPECT_EQ(log, heading("\"Save Probe\"") + "\n " + F(832, {"Entity", "\"Save Probe Now\""}) + LocalString(836) + " " +
                     LocalString(352) + " (65)\n");
  // The lock went back: a second restore takes it again.
  MessageBoxService::reset();
  MessageBoxService::queueAnswers({vbYes});
  restore(pane);
  // From v4 the usual two steps follow, v5 for the rename and v6 for the properties.
  EXPECT_EQ(stored(id), QStringLiteral("Save Probe v6 Description=first Expected Rows="));
}

// An object another user holds locked is not restored, and the log names who holds it.
TEST_F(HistoryRestoreTest, AnObjectLockedByAnotherUserNamesTheHolder) {
  const qint32 id = define(QStringLiteral("Lock Probe"), {{"Description", "first"}});
  change(id, {{"Description", "second"}});
  qx::engine::OpenOptions other;
  other.auditId = QStringLiteral("BOB");
  qx::engine::Error err;
  // A second opening of the same file under another audit id acts as the other user. The handle
  // stays in scope to the end of the test, so that session is still open while the restore runs.
  auto bob = qx::engine::Encyclopedia::open(qx::engine::EngineState::instance().encyclopedia()->path(), other, &err);
  ASSERT_TRUE(bob) << err.message.toStdString();
  ASSERT_TRUE(bob->store().lock(id, &err)) << err.message.toStdString();
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Lock Probe"));
  select(pane, {rowOf(pane, id, 1)});
  MessageBoxService::queueAnswers({vbYes});
  const QString log = restore(pane);
  EXPECT_TRUE(log.contains(QStringLiteral("BOB"))) << log.toStdString();
  // The overwrite was answered with Yes, so it is the lock alone that keeps the object at v2.
  EXPECT_EQ(stored(id), QStringLiteral("Lock Probe v2 Description=second Expected Rows="));
}

// An object another user holds locked and renamed since the version: the rename that the
// overwrite begins with is refused, and the log names who holds it (not the engine's bare code).
TEST_F(HistoryRestoreTest, ALockedObjectRenamedSinceTheVersionNamesTheHolder) {
  const qint32 id = define(QStringLiteral("Held Probe"), {{"Description", "first"}});
  // The new name makes the rename the first step to meet the lock, where the test above meets it
  // without a rename.
  change(id, {{"Description", "second"}}, QStringLiteral("Held Probe Now"));
  qx::engine::OpenOptions other;
  other.auditId = QStringLiteral("BOB");
  qx::engine::Error err;
  auto bob = qx::engine::Encyclopedia::open(qx::engine::EngineState::instance().encyclopedia()->path(), other, &err);
  ASSERT_TRUE(bob) << err.message.toStdString();
  ASSERT_TRUE(bob->store().lock(id, &err)) << err.message.toStdString();
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Held Probe*"));
  select(pane, {rowOf(pane, id, 1)});
  MessageBoxService::queueAnswers({vbYes});
  const QString log = restore(pane);
  EXPECT_TRUE(log.contains(QStringLiteral("BOB"))) << log.toStdString();
  // Text 352 is the line that carries a bare code, as in
  // AFailingSaveLeavesTheTargetAsItWasAndIsLogged; it must not appear when the holder can be
  // named.
  EXPECT_FALSE(log.contains(LocalString(352))) << log.toStdString();
  EXPECT_EQ(stored(id), QStringLiteral("Held Probe Now v2 Description=second Expected Rows="));
}

TEST_F(HistoryRestoreTest, AFailedPutBackLogsAFailureLineAndNothingIsRestored) {
  const qint32 id = define(QStringLiteral("Fail Probe"), {{"Description", "kept"}});
  ASSERT_TRUE(store().deleteDeep(id));
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);
  search(pane, QStringLiteral("Fail Probe"));
  const qint32 row = rowOf(pane, id, 1);

  struct Case {
    const char* call;
    qint32 rc;
  };
  // Two steps of putting back a deleted object are made to fail in turn. Either way the log shows
  // text 57161 with the very code injected, and the object stays gone, so the same row serves
  // again for the next attempt.
  for (const Case& c : {Case{"QXCriticalRegion", 100}, Case{"iDBRestoreObject", 63}}) {
    qx::engine::FaultInjector::instance().failCall(QString::fromLatin1(c.call), c.rc);
    select(pane, {row});
    EXPECT_EQ(restore(pane), heading("\"Fail Probe\"") + F(57161, {c.rc}) + "\n") << c.call;
    EXPECT_EQ(stored(id), QStringLiteral("gone")) << c.call;
    qx::engine::FaultInjector::instance().clear();
  }

  // A history the services engine cannot answer gives no version number: nothing is put back.
  auto answer = qx::com::makePtr<HistoryAnswer>();
  answer->answer = QStringLiteral("<not xml");
  // The real engine is kept and put back right after the restore, before the checks, so the
  // following steps use the true history.
  const qx::com::Ptr<qx::com::Object> engine = state().gServicesEngine;
  state().gServicesEngine = answer;
  select(pane, {row});
  const QString log = restore(pane);
  state().gServicesEngine = engine;
  EXPECT_EQ(log, heading("\"Fail Probe\"") + LocalString(57162) + "\n");
  EXPECT_EQ(stored(id), QStringLiteral("gone"));

  // The same row with all faults removed now succeeds, which shows that the failures above came
  // from the faults and not from the row. Deleted at v1, the object returns as v2.
  select(pane, {row});
  EXPECT_EQ(restore(pane), heading("\"Fail Probe\"") + LocalString(827) + "\n");
  EXPECT_EQ(stored(id), QStringLiteral("Fail Probe v2 Description=kept Expected Rows="));
}

TEST_F(HistoryRestoreTest, TheHelpersTables) {
  frmObjectHistory* pane = openPane();
  ASSERT_NE(pane, nullptr);

  // BuildQualifiedName: key property values in metamodel order, then the name.
  struct Name {
    qint32 type;
    const char* name;
    // Memo text: a property name in triple square brackets on a line of its own, then its value on
    // the next line. An empty memo gives back the name unquoted, even with a blank in it.
    const char* data;
    QString expected;
  };
  // Only an attribute's Entity key adds to the name, and the key is matched with its case:
  // "entity" is ignored. Repeated keys add up in order, so Order and Line with Amount give
  // Order.Line.Amount. An entity has no key in front and stays as it is.
  const Name names[] = {
      {kAttribute, "Amount", "", "Amount"},
      {kAttribute, "Two words", "", "Two words"},
      {kAttribute, "Amount", "[[[Description]]]\r\nd\r\n", "Amount"},
      {kAttribute, "Amount", "[[[Entity]]]\r\nOrder\r\n[[[Description]]]\r\nd", "Order.Amount"},
      {kAttribute, "Amount", "[[[Entity]]]\r\nOrder\r\n[[[Entity]]]\r\nLine", "Order.Line.Amount"},
      {kAttribute, "Amount", "[[[entity]]]\r\nOrder\r\n", "Amount"},
      {kEntity, "Order", "[[[Description]]]\r\nd", "Order"},
  };
  for (const Name& c : names)
    EXPECT_EQ(pane->BuildQualifiedName(c.type, QString::fromUtf8(c.name), QString::fromUtf8(c.data)), c.expected)
        << c.name << " / " << c.data;
  // With data each part is quoted where it needs it; a name quoted already stays as it is.
  EXPECT_EQ(pane->BuildQualifiedName(kAttribute, QStringLiteral("Two words"), QStringLiteral("[[[Entity]]]\r\nBig Order")),
            QStringLiteral("\"Big Order\".\"Two words\""));
  EXPECT_EQ(pane->BuildQualifiedName(kEntity, QStringLiteral("\"As is\""), QStringLiteral("[[[Description]]]\r\nd")),
            QStringLiteral("\"As is\""));

  // ApplyPropertyMemo: GUID only when asked for, empty names skipped, the last one written.
  const qint32 id = define(QStringLiteral("Memo Probe"), {{"Description", "before"}});
  // Set before the definition is fetched, since it is to be changed and saved below.
  ency->setOpenObjectsAsReadOnly(false);
  qint32 lookup = id;
  // Keeps the object alive for as long as the reference taken from it is used.
  const qx::com::ObjectRef held = ency->GetDefinitionById(lookup);
  Definition& definition = wrapperOf<Definition>(held);
  auto log = qx::com::makePtr<QXDisplay>();
  qx::engine::ItemRecord rec;
  ASSERT_TRUE(store().read(id, &rec));
  // Noted beforehand to prove that the GUID in the memo was not taken over while the flag is
  // false.
  const QString guid = rec.item.guid;
  // Four entries: Description is written, "lost" belongs to an empty name and is dropped, the GUID
  // is passed over, and Expected Rows must be written although no line break follows its value.
  pane->ApplyPropertyMemo(*log, &definition,
                          QStringLiteral("[[[Description]]]\r\nafter\r\n[[[]]]\r\nlost\r\n[[[GUID]]]\r\n{00000000-0000-0000-"
                                         "0000-000000000001}\r\n[[[Expected Rows]]]\r\n42"),
                          false);
  // No definition and an empty memo must both pass without an effect; the values checked below are
  // those of the first call.
  pane->ApplyPropertyMemo(*log, nullptr, QStringLiteral("[[[Description]]]\r\nx"), true);
  pane->ApplyPropertyMemo(*log, &definition, QString(), true);
  definition.Save();
  ASSERT_TRUE(store().read(id, &rec));
  EXPECT_EQ(rec.properties.value(QStringLiteral("Description")), QStringLiteral("after"));
  EXPECT_EQ(rec.properties.value(QStringLiteral("Expected Rows")), QStringLiteral("42"));
  EXPECT_EQ(rec.item.guid, guid);

  // GetNextVersionNumber: the highest version of the answer plus one; the name arrives as it is.
  auto answer = qx::com::makePtr<HistoryAnswer>();
  const qx::com::Ptr<qx::com::Object> engine = state().gServicesEngine;
  state().gServicesEngine = answer;
  // Builds a history answer with one record per version text; a null pointer gives a record that
  // has no Version column.
  const auto records = [](std::initializer_list<const char*> versions) {
    QString xml = QStringLiteral("<History>");
    for (const char* v : versions)
      xml += v ? QStringLiteral("<Record><Column Name='Version' Value='%1'/></Record>").arg(QLatin1String(v))
               : QStringLiteral("<Record><Column Name='Name' Value='x'/></Record>");
    return xml + QStringLiteral("</History>");
  };
  struct Next {
    QString answer;
    qint32 expected;
  };
  // No records, or only records without a version, give 1. Otherwise it is the highest plus one:
  // 1, 2, 5 give 6, a missing version beside 3 gives 4, and blanks around the 7 do not matter,
  // giving 8.
  const Next nexts[] = {{records({}), 1}, {records({"1", "2", "5"}), 6}, {records({nullptr, nullptr}), 1},
                        {records({nullptr, "3"}), 4}, {records({" 7 "}), 8}};
  for (const Next& c : nexts) {
    answer->answer = c.answer;
    EXPECT_EQ(pane->GetNextVersionNumber(QStringLiteral("Probe"), 12), c.expected) << c.answer.toStdString();
  }
  // Quotes, ampersands and angle brackets would break or alter the filter's XML if they were put
  // in unescaped. The filter is therefore parsed again, and the name must come back unchanged
  // between the two asterisks.
  for (const QString& name : {QStringLiteral("Say \"hi\""), QStringLiteral("R&D"), QStringLiteral("a<b>c")}) {
    answer->answer = records({"2"});
    answer->filters.clear();
    EXPECT_EQ(pane->GetNextVersionNumber(name, 77), 3);
    qx::xml::Document filter = qx::xml::Document::create();
    ASSERT_TRUE(filter.loadXML(answer->filters.value(0))) << answer->filters.value(0).toStdString();
    EXPECT_EQ(filter.selectSingleNode(QStringLiteral("//Filter[@Name='Name']")).getAttribute(QStringLiteral("Value")),
              QStringLiteral("*") + name + QStringLiteral("*"));
    EXPECT_EQ(filter.selectSingleNode(QStringLiteral("//Filter[@Name='Context']")).getAttribute(QStringLiteral("ID")),
              QStringLiteral("77"));
  }
  answer->answer = QStringLiteral("<History><Record>");
  EXPECT_ANY_THROW(pane->GetNextVersionNumber(QStringLiteral("Probe"), 12)) << "a history that does not load";
  // Put back before the search below, which needs the pane's real history.
  state().gServicesEngine = engine;

  // The record lookup and the selection test over the pane's own history.
  change(id, {{"Description", "again"}});
  search(pane, QStringLiteral("Memo Probe"));
  const qint32 row = rowOf(pane, id, 1);
  ASSERT_GT(row, 0);
  // Starts at -1 so that a number left unset would be noticed.
  qint32 number = -1;
  EXPECT_FALSE(pane->HistoryRecordOfRow(row, &number).isNull());
  // Column 0 of the grid holds the record number that leads to the record.
  EXPECT_EQ(number, pane->grid()->TextMatrix(row, 0).toInt());
  EXPECT_TRUE(pane->HistoryRecordOfRow(0, &number).isNull());
  EXPECT_EQ(number, 0);
  EXPECT_TRUE(pane->HistoryRecordOfRow(-3).isNull());
  // A number with no record behind it: the lookup gives a null node but still reports the number
  // it read, unlike the heading row, which reports 0.
  pane->grid()->put_TextMatrix(row, 0, QStringLiteral("99999"));
  EXPECT_TRUE(pane->HistoryRecordOfRow(row, &number).isNull());
  EXPECT_EQ(number, 99999);
  select(pane, {});
  EXPECT_FALSE(pane->CanRestoreSelection()) << "no selection";
  select(pane, {row});
  EXPECT_FALSE(pane->CanRestoreSelection()) << "a row whose record is not in the document";
  // The first of the two rows still has the false number, so the second alone makes the command
  // available.
  select(pane, {row, rowOf(pane, id, 2)});
  EXPECT_TRUE(pane->CanRestoreSelection()) << "one restorable row is enough";
}

}  // namespace
}  // namespace qx::main::test

#include "test_history_restore.moc"
