// The browsers' selection commands over a recording engine library, a stand-in dialog
// component and a fake macro host (projects, modules of several kinds, procedures), with the
// real list selector answered as a user would; property-set generation over recording calls.
#include "main/infrastructure/EncyLogin.h"
#include "main/macros/MacroState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/PropertySets.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/QXUI.h"
#include "main/startup/SelectionCommands.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qx::main::test {

// ---- fakes ---------------------------------------------------------------------------------

// A browser item, a project, a module or a procedure of the fake host: whatever it is asked.
class FakeThing : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 Id MEMBER id)
  Q_PROPERTY(qint32 Class MEMBER itemClass)
  Q_PROPERTY(qint32 Type MEMBER type)
  Q_PROPERTY(QString Name MEMBER name)
  Q_PROPERTY(qint32 Kind MEMBER kind)
  Q_PROPERTY(qx::com::ObjectRef ProjectItems MEMBER items)
  Q_PROPERTY(qx::com::ObjectRef Procedures MEMBER procedures)
  Q_PROPERTY(qx::com::ObjectRef VBProjects MEMBER projects)
 public:
  // The zero defaults matter: a thing made without a kind counts as kind 0, one of the kinds whose
  // procedures the pick lists offer.
  qint32 id = 0, itemClass = 0, type = 0, kind = 0;
  QString name;
  // One class plays each level, so just the link that fits the level gets filled: `projects` on
  // the host object, `items` on a project, `procedures` on a module.
  qx::com::ObjectRef items, procedures, projects;
};

// The dialog component's item query: the answers by id; raises for an id in `raiseFor`.
class FakeEncyDialogs : public qx::com::Object {
  Q_OBJECT
 public:
  // Static, because the command under test gets its own instance through the class registry and
  // the test holds no pointer to it. The case loop must therefore set all three again before each
  // run.
  static inline QList<qint32> asked;
  static inline QHash<qint32, qint32> answers;
  // -1 matches none of the ids the cases use, so by default no query raises.
  static inline qint32 raiseFor = -1;
  Q_INVOKABLE qint32 EncyDialogsItemQuery(qint32 Id) {
    // Recorded before the raise, so an id whose query fails still shows up in `asked`.
    asked << Id;
    if (Id == raiseFor) qx::com::raiseError(qx::com::E_FAIL);
    // An id without a scripted answer is allowed (1); a case needs to list just the refused ids,
    // with 0.
    return answers.value(Id, 1);
  }
};

// The generator of property sets: records its calls and answers the scripted codes.
class FakeGenerator : public qx::com::Object {
  Q_OBJECT
 public:
  // Static for the same reason as in FakeEncyDialogs: the command creates the generator itself.
  // The values survive from one test to the next, so the fixture's SetUp resets them.
  static inline QStringList calls;
  static inline qint32 generateCode = 0, writeCode = 0;
  static inline bool raise = false;
  Q_INVOKABLE qint32 GeneratePropertySet(qint32 ItemId, qint32 ItemClass, QString& Text, const QString& XmlPath) {
    // Recorded before the raise, so a failing call counts too; the error test relies on that when
    // it expects one call in total.
    calls << QStringLiteral("Generate %1 %2 %3").arg(ItemId).arg(ItemClass).arg(XmlPath);
    if (raise) qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("The generator broke."));
    // The text goes back through the reference parameter. Its reappearance in the recorded Write
    // call proves that the command hands the generated text on to the writer unchanged.
    Text = QStringLiteral("set text");
    return generateCode;
  }
  Q_INVOKABLE qint32 WritePropertySetFile(const QString& TextPath, const QString& Text) {
    calls << QStringLiteral("Write %1 %2").arg(TextPath, Text);
    return writeCode;
  }
};

namespace {

// The engine library: records what each call got and answers `answer` (or raises).
class RecordingDesign : public QxdesignCalls {
 public:
  QStringList calls;
  // The default -1 is a Basic True. The cases also expect 1 and 2 to count as success and 0 as a
  // refusal.
  qint16 answer = -1;
  bool raise = false;

  // Records the mode as the engine receives it, which may differ from the one the caller gave: a
  // caller's mode 5 arrives as 1.
  qint16 VerifyEncySelectedItems(qint16 mode, const qint32* ids) override {
    return give(QStringLiteral("Verify %1 ").arg(mode) + idText(ids));
  }
  qint16 AssertRelsForSelectedItems(const qint32* ids) override { return give(QStringLiteral("Assert ") + idText(ids)); }
  qint16 ExportCSVForSelectedItems(const char* const* lines) override {
    QStringList texts;
    // The lines end with an empty string, not a null pointer. The terminator is recorded too, so
    // one line "7,3,798" becomes the list {"7,3,798", ""} and joins to "7,3,798|". A selection
    // passed without its terminator would send this loop past the array.
    for (const char* const* l = lines;; ++l) {
      texts << QString::fromUtf8(*l);
      if (!**l) break;
    }
    return give(QStringLiteral("Export ") + texts.join(u'|'));
  }

 private:
  // The ids end with a 0, which is written out before the loop stops. Items 11, 12 and 13
  // therefore read "11 12 13 0" and an empty selection reads "0", so the expected texts check the
  // terminator as well as the ids.
  static QString idText(const qint32* ids) {
    QStringList texts;
    for (const qint32* id = ids;; ++id) {
      texts << QString::number(*id);
      if (*id == 0) break;
    }
    return texts.join(u' ');
  }
  // Shared end of the three engine calls. The call is recorded first and raises afterwards, so a
  // case that raises can still check what the engine was handed.
  qint16 give(const QString& call) {
    calls << call;
    if (raise) qx::com::raiseError(453);
    return answer;
  }
};

// The macro host: records the macro runs QXUI asks for, with their arguments.
class RunRecordingHost : public RecordingMacroHost {
 public:
  QStringList runs;
  // Turns a run into one line of text. An array argument gives a bracket per element, so an empty
  // element stays visible as "[]"; a single value follows the name after a space; a null argument
  // leaves the bare name.
  bool ExecuteMacro(const QString& toolName, QVariant* argument) override {
    QString text = toolName;
    if (argument && qx::com::isArray(*argument)) {
      // The cast holds only because isArray has just confirmed what the variant carries.
      for (const QVariant& v : static_cast<qx::com::SafeArray*>(argument->data())->values)
        text += QStringLiteral(" [") + v.toString() + u']';
    } else if (argument) {
      text += u' ' + argument->toString();
    }
    runs << text;
    // Reports success for each run, so a False result in a test comes from the command and not
    // from the host.
    return true;
  }
};

// Used for projects, modules and procedures alike; the kind is passed just for modules.
qx::com::Ptr<FakeThing> thing(const QString& name, qint32 kind = 0) {
  auto t = qx::com::makePtr<FakeThing>();
  t->name = name;
  t->kind = kind;
  return t;
}

// Each triple is id, class and type, in that order. The CSV case shows the same order on the other
// side: {7, 3, 798} is exported as "7,3,798".
QVariant itemsOf(const QList<std::array<qint32, 3>>& items) {
  auto list = qx::com::makePtr<qx::com::Collection>();
  for (const auto& i : items) {
    auto item = qx::com::makePtr<FakeThing>();
    item->id = i[0];
    item->itemClass = i[1];
    item->type = i[2];
    list->Add(qx::com::toVariant(qx::com::ObjectRef(item)));
  }
  return qx::com::toVariant(qx::com::ObjectRef(list));
}

// Answers the next list selector: the entries it showed and its caption land in the outputs;
// it picks `choice` ("" cancels).
void answerPickList(const QString& choice, QStringList* shown, QString* caption) {
  // Must be called before the command, because the dialog is modal and the command does not return
  // until it closes. The lambda captures by value since it runs after this function has returned;
  // the two output pointers must still be valid then.
  qx::ui::onNextModalDialog([=](QDialog* d) {
    auto* list = d->findChild<QTreeWidget*>(QStringLiteral("lstValues"));
    // A failed ASSERT leaves just this handler, not the test that queued it.
    ASSERT_NE(list, nullptr);
    *caption = d->windowTitle();
    for (int i = 0; i < list->topLevelItemCount(); ++i) *shown << list->topLevelItem(i)->text(0);
    if (choice.isEmpty()) {
      d->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
      return;
    }
    // Drops whatever the dialog preselected, so that OK returns the wanted entry alone. A choice
    // that is not in the list would leave nothing selected.
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == choice) list->topLevelItem(i)->setSelected(true);
    d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  });
}

// Puts the recording library, the recording macro host and the fake project tree in place of the
// program's own. A test then fills the tree with addProject, queues the dialog's answer, runs one
// command and compares the records.
class SelectionCommandsTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    setQxdesignCalls(design);
    setMacroHost(host);
    // The chosen macro is run through a QXUI object, so the class has to be registered for the
    // macro commands to reach `host`.
    qx::com::registerClass<QXUI>(QStringLiteral("qxmodeler.QXUI"));
    macroState().gHostContainer = container;
    container->setHost(qx::com::ObjectRef(hostObject));
    // The host object refers to the same collection that addProject fills, so projects added after
    // SetUp are visible to the commands.
    hostObject->projects = qx::com::ObjectRef(projects);
  }
  void TearDown() override {
    // A handler left over from a test whose dialog never opened would otherwise answer a dialog of
    // the next test.
    qx::ui::clearModalHandlers();
    qx::com::unregisterClass(QStringLiteral("qxmodeler.QXUI"));
    setQxdesignCalls(nullptr);
    MainTest::TearDown();
  }
  // A project of the fake host: modules as (name, kind, procedures).
  void addProject(const QString& name, const QList<std::tuple<QString, qint32, QStringList>>& modules) {
    auto project = thing(name);
    auto items = qx::com::makePtr<qx::com::Collection>();
    for (const auto& [module, kind, procedures] : modules) {
      auto m = thing(module, kind);
      auto procs = qx::com::makePtr<qx::com::Collection>();
      // Procedures are added in the given order, and the pick list tests expect them shown in that
      // order.
      for (const QString& p : procedures) procs->Add(qx::com::toVariant(qx::com::ObjectRef(thing(p))));
      m->procedures = qx::com::ObjectRef(procs);
      items->Add(qx::com::toVariant(qx::com::ObjectRef(m)));
    }
    project->items = qx::com::ObjectRef(items);
    projects->Add(qx::com::toVariant(qx::com::ObjectRef(project)), name);
  }

  // Google Test builds a new fixture object for each test, so these records start empty without a
  // reset.
  std::shared_ptr<RecordingDesign> design = std::make_shared<RecordingDesign>();
  std::shared_ptr<RunRecordingHost> host = std::make_shared<RunRecordingHost>();
  qx::com::Ptr<macros::HostContainer> container = qx::com::makePtr<macros::HostContainer>();
  qx::com::Ptr<FakeThing> hostObject = qx::com::makePtr<FakeThing>();
  qx::com::Ptr<qx::com::Collection> projects = qx::com::makePtr<qx::com::Collection>();
};

// ---- the engine's selection calls ------------------------------------------------------------

TEST_F(SelectionCommandsTest, EngineCallsGetTheSelectionAndSetTheResultFromTheAnswer) {
  // The three items differ in id, class and type, while the expected Verify and Assert texts hold
  // ids alone: class and type do not travel with those calls. The CSV call does carry all three.
  const QVariant three = itemsOf({{{11, 3, 30}}, {{12, 1, 5}}, {{13, 2, 7}}});
  const QVariant one = itemsOf({{{7, 3, 798}}});
  using Run = std::function<void(bool&)>;
  struct Case {
    const char* name;
    Run run;
    qint16 answer;
    bool raise;
    QString call;
    bool result;
  };
  // Mode 1 and the unknown mode 5 both reach the engine as 1, and 0 stays 0. Answers -1, 1 and 2
  // give True, 0 gives False. A raise gives False even though the scripted answer is -1. An empty
  // selection still asks the engine, with nothing but the terminator.
  const Case cases[] = {
      {"verify mode 1", [&](bool& r) { VerifySelectedItems(three, 1, r); }, -1, false, "Verify 1 11 12 13 0", true},
      {"verify mode 0", [&](bool& r) { VerifySelectedItems(three, 0, r); }, 1, false, "Verify 0 11 12 13 0", true},
      {"verify other mode", [&](bool& r) { VerifySelectedItems(three, 5, r); }, 0, false, "Verify 1 11 12 13 0", false},
      {"assert", [&](bool& r) { AssertRelationsOfSelection(three, r); }, 2, false, "Assert 11 12 13 0", true},
      {"assert refused", [&](bool& r) { AssertRelationsOfSelection(three, r); }, 0, false, "Assert 11 12 13 0", false},
      {"csv", [&](bool& r) { ExportSelectionToCsv(one, r); }, -1, false, "Export 7,3,798|", true},
      {"csv refused", [&](bool& r) { ExportSelectionToCsv(one, r); }, 0, false, "Export 7,3,798|", false},
      {"csv raises", [&](bool& r) { ExportSelectionToCsv(one, r); }, -1, true, "Export 7,3,798|", false},
      {"verify raises", [&](bool& r) { VerifySelectedItems(three, 1, r); }, -1, true, "Verify 1 11 12 13 0", false},
      {"empty selection", [&](bool& r) { AssertRelationsOfSelection(itemsOf({}), r); }, -1, false, "Assert 0", true},
  };
  for (const Case& c : cases) {
    // Each case runs from both start values, so a command that left the caller's flag untouched
    // would fail one of the two runs.
    for (bool start : {false, true}) {
      design->calls.clear();
      design->answer = c.answer;
      design->raise = c.raise;
      bool result = start;
      c.run(result);
      // Compares the whole list, so a second call, for instance a retry after a raise, would fail
      // here too.
      EXPECT_EQ(design->calls, QStringList{c.call}) << c.name;
      EXPECT_EQ(result, c.result) << c.name << " from " << start;
    }
  }
  // A selection that is no collection never reaches the engine.
  design->calls.clear();
  // Starts True, so the False below must have been set by the command.
  bool result = true;
  ExportSelectionToCsv(QVariant(5), result);
  EXPECT_FALSE(result);
  EXPECT_TRUE(design->calls.isEmpty());
}

TEST_F(SelectionCommandsTest, CheckBrowserItemsAsksOnlyAboutItsKindAndStopsAtARefusal) {
  const QUuid clsid(QString::fromLatin1(kEncyDialogsClass));
  // The name is the test's own but the class id is the real one. The command asks for the
  // component by class id and so gets the fake.
  qx::com::registerClass<FakeEncyDialogs>(QStringLiteral("Test.EncyDialogs"), clsid);
  struct Case {
    const char* name;
    QList<std::array<qint32, 3>> items;
    QHash<qint32, qint32> answers;
    qint32 raiseFor;
    bool start;
    QList<qint32> asked;
    bool stop;
  };
  // Just class 3 with type 798 and a positive id is asked about: 5 has the wrong type, 6 the wrong
  // class, and 0 and -4 are skipped by id. With 6 refused, 7 is never asked. When 5 raises, the
  // walk ends before 6, and the flag keeps the value the caller gave.
  const Case cases[] = {
      {"other kinds and id 0 are not asked", {{{5, 3, 797}}, {{6, 2, 798}}, {{0, 3, 798}}, {{-4, 3, 798}}}, {}, -1,
       false, {}, false},
      {"all allowed", {{{5, 3, 798}}, {{6, 3, 798}}}, {}, -1, false, {5, 6}, false},
      {"a refusal stops the walk", {{{5, 3, 798}}, {{6, 3, 798}}, {{7, 3, 798}}}, {{6, 0}}, -1, false, {5, 6}, true},
      {"an error keeps False", {{{5, 3, 798}}, {{6, 3, 798}}}, {{6, 0}}, 5, false, {5}, false},
      {"an error keeps True", {{{5, 3, 798}}}, {}, 5, true, {5}, true},
  };
  for (const Case& c : cases) {
    FakeEncyDialogs::asked.clear();
    FakeEncyDialogs::answers = c.answers;
    FakeEncyDialogs::raiseFor = c.raiseFor;
    bool stop = c.start;
    CheckBrowserItems(itemsOf(c.items), stop);
    EXPECT_EQ(FakeEncyDialogs::asked, c.asked) << c.name;
    EXPECT_EQ(stop, c.stop) << c.name;
  }
  // The loop uses EXPECT checks, which do not end the test, so this line is reached after a
  // mismatch as well and the fake does not stay registered.
  qx::com::unregisterClass(QStringLiteral("Test.EncyDialogs"));
}

// ---- pick lists ------------------------------------------------------------------------------

TEST_F(SelectionCommandsTest, ExplorerMacroPickListRunsTheChoiceOncePerItem) {
  // One module of each kind from 0 to 3. The expected list holds the procedures of kinds 0 and 3;
  // those of kinds 1 and 2 must not be offered.
  addProject(QStringLiteral("ExplorerMacros"),
             {{"Main", 0, {"First", "Second"}}, {"Sheet", 1, {"Hidden"}}, {"Form", 2, {"AlsoHidden"}},
              {"Doc", 3, {"Third"}}});
  QStringList shown;
  QString caption;
  answerPickList(QStringLiteral("ExplorerMacros.Doc.Third"), &shown, &caption);
  bool result = true;
  // Two items but one queued answer: the list is shown once and the choice serves both runs. The
  // id -5 is handed to the macro as it is, unlike in CheckBrowserItems, which skips negative ids.
  RunExplorerMacro(itemsOf({{{21, 3, 30}}, {{-5, 1, 2}}}), result);
  EXPECT_EQ(shown, QStringList({"ExplorerMacros.Main.First", "ExplorerMacros.Main.Second", "ExplorerMacros.Doc.Third"}));
  EXPECT_EQ(caption, LocalString(846));
  // The list shows project.module.procedure; the tool name given to the host has "MAC_" in front
  // of it.
  EXPECT_EQ(host->runs, QStringList({"MAC_ExplorerMacros.Doc.Third 21", "MAC_ExplorerMacros.Doc.Third -5"}));
  EXPECT_TRUE(result);

  // Cancelled: nothing runs and the result stays as the caller gave it.
  host->runs.clear();
  for (bool start : {false, true}) {
    // The handler appends to `shown`, so without this the second round would count six entries
    // instead of three.
    shown.clear();
    answerPickList(QString(), &shown, &caption);
    result = start;
    RunExplorerMacro(itemsOf({{{21, 3, 30}}}), result);
    // Three entries prove that the list really opened and was cancelled, rather than never shown.
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(result, start);
  }
  EXPECT_TRUE(host->runs.isEmpty());
}

TEST_F(SelectionCommandsTest, SymbolMacroRunsOncePerArgumentWithTheDiagram) {
  addProject(QStringLiteral("SymbolMacros"), {{"Sym", 0, {"Paint"}}});
  QStringList shown;
  QString caption;
  answerPickList(QStringLiteral("SymbolMacros.Sym.Paint"), &shown, &caption);
  bool result = true;
  // The argument text is split at the comma, so "a,b" makes two runs with the same diagram.
  RunSymbolMacro(QStringLiteral("Diagram 9"), QStringLiteral("a,b"), result);
  EXPECT_EQ(caption, LocalString(849));
  EXPECT_EQ(shown, QStringList{"SymbolMacros.Sym.Paint"});
  // The first element is the result slot: the macro is handed the diagram and the part.
  EXPECT_EQ(host->runs, QStringList({"MAC_SymbolMacros.Sym.Paint [] [Diagram 9] [a]",
                                     "MAC_SymbolMacros.Sym.Paint [] [Diagram 9] [b]"}));
  EXPECT_TRUE(result);

  // An empty argument list shows nothing and runs nothing.
  host->runs.clear();
  // `result` is still True from the runs above, so the check below shows that an empty list does
  // not turn it into False. No answer is queued, since no dialog may open.
  RunSymbolMacro(QStringLiteral("Diagram 9"), QString(), result);
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0);
  EXPECT_TRUE(host->runs.isEmpty());
  EXPECT_TRUE(result);
}

TEST_F(SelectionCommandsTest, AMissingProjectOrOneWithoutProceduresGivesFalseWithoutAList) {
  // Main is of an offered kind but has no procedures, and Cls has one but is of kind 1, so there
  // is nothing to list.
  addProject(QStringLiteral("ExplorerMacros"), {{"Main", 0, {}}, {"Cls", 1, {"NotOffered"}}});
  struct Case {
    const char* name;
    std::function<void(bool&)> run;
  };
  // The second case needs no setup of its own: the fake host holds just ExplorerMacros, so looking
  // for the symbol project fails.
  const Case cases[] = {
      {"explorer project without procedures", [](bool& r) { RunExplorerMacro(itemsOf({{{1, 3, 30}}}), r); }},
      {"no symbol project", [](bool& r) { RunSymbolMacro(QStringLiteral("D"), QStringLiteral("x"), r); }},
  };
  for (const Case& c : cases) {
    bool result = true;
    c.run(result);
    EXPECT_FALSE(result) << c.name;
  }
  // No host at all.
  container->setHost({});
  bool result = true;
  RunExplorerMacro(itemsOf({{{1, 3, 30}}}), result);
  EXPECT_FALSE(result);
  EXPECT_TRUE(host->runs.isEmpty());
  // These failures are silent: the caller learns of them through the False result, not through a
  // message box.
  EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), 0);
}

// ---- property sets ---------------------------------------------------------------------------

class RecordingPropertySetCalls : public PropertySetCalls {
 public:
  QString chosen;
  QHash<QString, QString> settings;
  // Question, setting reads and reopen share one list, so the tests check their order as well as
  // their number.
  QStringList calls;
  QString AskPropertySetFile() override {
    calls << QStringLiteral("Ask");
    return chosen;
  }
  QString ReadSetting(const QString& item) override {
    calls << QStringLiteral("Read ") + item;
    // A setting that a case does not list reads as an empty string.
    return settings.value(item);
  }
  void EnableReopenEncy() override { calls << QStringLiteral("Reopen"); }
};

class PropertySetTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    setPropertySetCalls(calls);
    // Registered under the real class id, so the command's own request for the generator finds the
    // fake.
    qx::com::registerClass<FakeGenerator>(QStringLiteral("Test.UserPropGenerator"),
                                          QUuid(QString::fromLatin1(kUserPropGeneratorClass)));
    // The fake's fields are static and would otherwise carry calls and codes over from the
    // previous test.
    FakeGenerator::calls.clear();
    FakeGenerator::generateCode = FakeGenerator::writeCode = 0;
    FakeGenerator::raise = false;
  }
  void TearDown() override {
    qx::com::unregisterClass(QStringLiteral("Test.UserPropGenerator"));
    setPropertySetCalls(nullptr);
    MainTest::TearDown();
  }
  // Takes id, class and type in the same order as itemsOf.
  static QVariant selection(const QList<std::array<qint32, 3>>& items) {
    auto list = qx::com::makePtr<qx::com::Collection>();
    for (const auto& i : items) {
      auto item = qx::com::makePtr<FakeThing>();
      item->id = i[0];
      item->itemClass = i[1];
      item->type = i[2];
      list->Add(qx::com::toVariant(qx::com::ObjectRef(item)));
    }
    return qx::com::toVariant(qx::com::ObjectRef(list));
  }
  std::shared_ptr<RecordingPropertySetCalls> calls = std::make_shared<RecordingPropertySetCalls>();
};

TEST_F(PropertySetTest, FileNamesFollowTheDotRule) {
  struct Case {
    QString chosen, text, xml;
  };
  // A dot anywhere in the chosen path, even in a folder as in "/My.Sets/props", keeps the text
  // file's name as it is; without one ".txt" is added. The companion is the chosen path plus
  // ".xml" in each case, so "props.txt" leads to "props.txt.xml".
  const Case cases[] = {
      {"/sets/props", "/sets/props.txt", "/sets/props.xml"},
      {"/sets/props.txt", "/sets/props.txt", "/sets/props.txt.xml"},
      {"/My.Sets/props", "/My.Sets/props", "/My.Sets/props.xml"},
      {"props", "props.txt", "props.xml"},
  };
  for (const Case& c : cases) {
    const PropertySetFiles f = PropertySetFileNames(c.chosen);
    EXPECT_EQ(f.text, c.text) << c.chosen.toStdString();
    EXPECT_EQ(f.xml, c.xml) << c.chosen.toStdString();
  }
}

TEST_F(PropertySetTest, GenerationRunsOnTheFirstItemAndReopensWhenTheSettingsSaySo) {
  struct Case {
    const char* name;
    QString chosen;
    QHash<QString, QString> settings;
    qint32 generateCode, writeCode;
    QStringList generator, calls;
  };
  const QString always = QStringLiteral("AlwaysLoadGeneratedUserProps"), load = QStringLiteral("LoadGeneratedUserProps");
  // The second setting is read just when the first does not already decide for a reopen, so this
  // list belongs to the cases where the first is not a "Y".
  const QStringList bothRead{"Ask", "Read " + always, "Read " + load};
  // The selection holds items 41 and 42, but 42 appears nowhere: generation uses the first item
  // alone.
  const QStringList written{"Generate 41 3 /s/props.xml", "Write /s/props.txt set text"};
  // "Y" counts in either case, while "yes" does not, so that row falls through to the second
  // setting. A nonzero code from the generator skips the writer, and a nonzero code from either
  // skips the settings and the reopen.
  const Case cases[] = {
      {"cancelled: nothing, no setting read", "", {}, 0, 0, {}, {"Ask"}},
      {"no reload", "/s/props", {}, 0, 0, written, bothRead},
      {"always wins", "/s/props", {{always, "Y"}, {load, "N"}}, 0, 0, written, {"Ask", "Read " + always, "Reopen"}},
      {"always in lower case", "/s/props", {{always, "y"}}, 0, 0, written, {"Ask", "Read " + always, "Reopen"}},
      {"load alone", "/s/props", {{always, "yes"}, {load, "Y"}}, 0, 0, written, bothRead + QStringList{"Reopen"}},
      {"generator refuses", "/s/props", {{always, "Y"}}, 3, 0, {written[0]}, {"Ask"}},
      {"writer refuses", "/s/props", {{always, "Y"}}, 0, 4, written, {"Ask"}},
  };
  for (const Case& c : cases) {
    calls->calls.clear();
    calls->chosen = c.chosen;
    calls->settings = c.settings;
    FakeGenerator::calls.clear();
    FakeGenerator::generateCode = c.generateCode;
    FakeGenerator::writeCode = c.writeCode;
    GeneratePropertySet(selection({{{41, 3, 30}}, {{42, 1, 7}}}));
    EXPECT_EQ(FakeGenerator::calls, c.generator) << c.name;
    EXPECT_EQ(calls->calls, c.calls) << c.name;
    // A refusal by code is silent; a message box appears for a raised error.
    EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty()) << c.name;
  }
}

TEST_F(PropertySetTest, AnErrorIsShownWithItsDescriptionAndAnOkButton) {
  calls->chosen = QStringLiteral("/s/props");
  // The setting would allow a reopen, so the lone "Ask" expected below shows that the error itself
  // prevents it.
  calls->settings = {{QStringLiteral("AlwaysLoadGeneratedUserProps"), QStringLiteral("Y")}};
  FakeGenerator::raise = true;
  GeneratePropertySet(selection({{{41, 3, 30}}}));
  const QList<qx::win::MessageBoxRecord> boxes = qx::win::MessageBoxService::recorded();
  // An ASSERT, because the next line takes the first element and needs the list not to be empty.
  ASSERT_EQ(boxes.size(), 1);
  const auto& box = boxes.first().request;
  EXPECT_EQ(box.text, "The generator broke.");
  EXPECT_EQ(box.style & qx::win::MB_TYPEMASK, qx::win::vbOKOnly);
  EXPECT_TRUE(box.title.startsWith(ProductTitle()));
  EXPECT_EQ(calls->calls, QStringList{"Ask"});

  // An empty selection: the missing first item is reported the same way.
  qx::win::MessageBoxService::reset();
  FakeGenerator::raise = false;
  GeneratePropertySet(selection({}));
  EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
  // The fake's calls are not cleared in between. A total of one means the empty selection failed
  // before it reached the generator.
  EXPECT_TRUE(FakeGenerator::calls.size() == 1);  // only the raising call above
}

}  // namespace
}  // namespace qx::main::test

#include "test_selection_commands.moc"
