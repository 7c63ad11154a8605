// The Definition wrapper over the engine's own objects and a fresh copy of the sample: the
// members on open, closed and detached wrappers, properties, metrics, the lock flag, freezing
// and check-out, locks held by another session, the edit-dialog refusal, and creation, saving
// and deletion with their errors.
#include "main/objectmodel/tests/EncyclopediaFixture.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include <functional>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

// Expected errors are written as offsets from this base. vbObjectError is -2147221504, so kBase +
// 8194 is -2147213310 and the sums used here stay negative, which keeps them apart from the small
// positive numbers of ordinary run-time errors.
constexpr qint32 kBase = qx::com::vbObjectError;

// The number, source and description of the error fn raises (number 0 when none).
struct Raised {
  qint32 number = 0;
  QString source, description;
};
// Only ComError is caught, so an exception of another type escapes and fails the test by itself.
// When fn returns normally the result is number 0 with empty texts, and callers test for success
// by comparing the number with 0.
Raised raisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const qx::com::ComError& e) {
    return {e.number(), e.source(), e.description()};
  }
  return {};
}

// The description a raise with this text carries (a string the table lacks leaves the
// standard text of the number).
QString describedAs(qint32 number, const QString& text) { return qx::com::ComError(number, text).description(); }

// Closed is reached by CloseDefinition on the wrapper itself, Detached by ResetCaches on the
// encyclopedia that handed it out. Failure messages print the value as a number: 0 open, 1 closed,
// 2 detached.
enum class State { Open, Closed, Detached };

// Runs a table of members, used by name through the dispatch layer, against a wrapper in each
// state and compares the error number, source and text with the table row.
TEST_F(EncyclopediaTest, MembersOnOpenClosedAndDetachedWrappers) {
  const qint32 id = idOf("Process", "Order to Cash");
  struct Member {
    const char* name;
    std::function<QVariant(const qx::com::Ptr<Definition>&)> use;
    const char* source;  // member whose source the 8194 names; nullptr: answers in every state
    // Set for a member that still answers on a closed wrapper and fails only once the encyclopedia
    // link is gone.
    bool needsEncyclopediaOnly = false;
  };
  using P = const qx::com::Ptr<Definition>&;
  // The source column names the member that raises, which need not be the member called: AuditID
  // and Locked fail inside GetField, TypeName inside MetaItem, and UpdateDate and UpdateTime
  // inside GetProperty. Moving one of these to another inner member changes the source callers
  // see.
  const QList<Member> members = {
      {"ddId", [](P d) { return qx::com::get(d, "ddId"); }, nullptr},
      {"Handle", [](P d) { return qx::com::get(d, "Handle"); }, nullptr},
      {"QXClass", [](P d) { return qx::com::get(d, "QXClass"); }, nullptr},
      {"Encyclopedia", [](P d) { return qx::com::get(d, "Encyclopedia"); }, "Definition.Encyclopedia", true},
      {"AuditID", [](P d) { return qx::com::get(d, "AuditID"); }, "Definition.GetField"},
      {"Locked", [](P d) { return qx::com::get(d, "Locked"); }, "Definition.GetField"},
      {"MetaItem", [](P d) { return qx::com::get(d, "MetaItem"); }, "Definition.MetaItem"},
      {"name", [](P d) { return qx::com::get(d, "name"); }, "Definition.Name"},
      {"ReadOnly", [](P d) { return qx::com::get(d, "ReadOnly"); }, "Definition.ReadOnly"},
      {"Frozen", [](P d) { return qx::com::get(d, "Frozen"); }, "Definition.Frozen"},
      {"CheckedOut", [](P d) { return qx::com::get(d, "CheckedOut"); }, "Definition.CheckedOut"},
      {"QXType", [](P d) { return qx::com::get(d, "QXType"); }, "Definition.QXType"},
      {"TypeName", [](P d) { return qx::com::get(d, "TypeName"); }, "Definition.MetaItem"},
      {"UpdateDate", [](P d) { return qx::com::get(d, "UpdateDate"); }, "Definition.GetProperty"},
      {"UpdateTime", [](P d) { return qx::com::get(d, "UpdateTime"); }, "Definition.GetProperty"},
      {"GetField", [](P d) { return qx::com::call(d, "GetField", {qint32(DEFNFLD_QXNAME)}); }, "Definition.GetField"},
      {"GetMetric", [](P d) { return qx::com::call(d, "GetMetric", {12}); }, "Definition.GetMetric"},
      {"GetProperty", [](P d) { return qx::com::call(d, "GetProperty", {"Description"}); }, "Definition.GetProperty"},
  };
  // Members that change the item are refused before any engine call on closed and detached
  // wrappers.
  const QList<Member> writers = {
      {"SetField", [](P d) { return qx::com::call(d, "SetField", {qint32(DEFNFLD_QXNAME), "x"}); }, "Definition.SetField"},
      {"SetProperty", [](P d) { return qx::com::call(d, "SetProperty", {"Description", "x"}); }, "Definition.SetProperty"},
      {"Save", [](P d) { return qx::com::call(d, "Save"); }, "Definition.Save"},
      {"Delete", [](P d) { return qx::com::call(d, "Delete"); }, "Definition.Delete"},
  };
  // Each state starts from its own lookup, because the pass before may have left its wrapper
  // closed or detached.
  for (const State state : {State::Open, State::Closed, State::Detached}) {
    qx::com::Ptr<Definition> def = lookup(id);
    if (state == State::Closed) def->CloseDefinition();
    if (state == State::Detached) ency->ResetCaches();
    // The writers are added only for the closed and detached passes. On an open wrapper they would
    // really run, and Delete would remove the sample item that the later passes look up.
    for (const Member& m : state == State::Open ? members : members + writers) {
      const Raised r = raisedBy([&] { m.use(def); });
      // Encyclopedia shows the three-way choice: it answers when open and when closed, and raises
      // 8194 when detached. ddId has no source and so must answer in each state.
      const bool answers = state == State::Open || !m.source || (m.needsEncyclopediaOnly && state == State::Closed);
      if (answers) {
        EXPECT_EQ(r.number, 0) << m.name << " in state " << int(state) << ": " << r.description.toStdString();
      } else {
        EXPECT_EQ(r.number, kBase + 8194) << m.name << " in state " << int(state);
        // Only the tail is compared, with the dot in front of it, so the source must carry some
        // prefix before "Definition.Name" and the like.
        EXPECT_TRUE(r.source.endsWith(QLatin1String(".") + QLatin1String(m.source))) << m.name << ": " << r.source.toStdString();
        EXPECT_EQ(r.description, describedAs(r.number, LocalString(49))) << m.name;
      }
    }
    if (state == State::Open) {
      EXPECT_EQ(def->ddId(), id);
      EXPECT_EQ(qx::com::get(def, "TypeName").toString(), "Process");
      EXPECT_EQ(qx::com::get(def, "name").toString(), "Order to Cash");
    }
  }
}

TEST_F(EncyclopediaTest, PropertiesAndMetrics) {
  qx::com::Ptr<Definition> def = lookup(idOf("Process", "Order to Cash"));
  const QString nameProperty = LocalString(55375);
  // Property names are matched without regard to case: the spelling from the string table, all
  // capitals and all small letters must read the same value.
  for (const QString& spelling : {nameProperty, nameProperty.toUpper(), nameProperty.toLower()})
    EXPECT_EQ(def->GetProperty(spelling), "Order to Cash") << spelling.toStdString();
  EXPECT_EQ(def->GetProperty("Owner"), "Head of Sales");
  EXPECT_EQ(def->GetProperty("No Such Property"), "") << "a property the item lacks reads as empty";
  def->SetProperty("Owner", "Finance");
  EXPECT_EQ(def->GetProperty("Owner"), "Finance");

  // NbrChars 0 or left out: 4000 goes to the engine and back to the caller.
  for (const QVariant& given : {QVariant(0), QVariant(), QVariant(25)}) {
    // A copy goes by reference because GetMetric writes the count back into it, while given keeps
    // the value the result is compared with.
    QVariant chars = given;
    const QStringList calls = engineCallsDuring([&] {
      if (given.isValid())
        qx::com::call(def, "GetMetric", {12, 65, qx::com::byRef(chars)});
      else
        qx::com::call(def, "GetMetric", {12});
    });
    // The whole list is compared, so a second engine call for one metric would fail here. The
    // ASSERT also stops the test before a count from a call that was not made is checked.
    ASSERT_EQ(calls, QStringList{"QXGetEntityMetricValue"});
    if (given.isValid()) {
      // A count of 0 comes back as 4000, while 25 is passed through and comes back as 25.
      EXPECT_EQ(chars.toInt(), given.toInt() == 0 ? 4000 : 25);
    }
  }
  QVariant chars = 0;
  // With 0 as the fourth argument the returned text must not begin with a blank, and the zero
  // count is still replaced by 4000.
  EXPECT_FALSE(qx::com::call(def, "GetMetric", {12, 65, qx::com::byRef(chars), 0}).toString().startsWith(u' '));
  EXPECT_EQ(chars.toInt(), 4000);
}

// A scripted engine replaces the real one, so the lock field can return texts the sample would not
// supply. The comparison is exact: "T" counts as locked, "t" does not.
TEST_F(EncyclopediaTest, LockedIsTrueOnlyForTheEnginesTruthTexts) {
  auto imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
  state().gImfEngine = imf;
  qx::com::Ptr<Definition> def = qx::com::makePtr<Definition>();
  def->SetEncyclopedia(ency.get());
  // No definition stands behind 77. The number only gives the wrapper a nonzero handle to work
  // with, since a closed wrapper would raise 8194 before asking for the field.
  def->SetHandle(77);
  const std::pair<const char*, bool> cases[] = {{"T", true}, {"1", true}, {"-1", true}, {"t", false}, {"0", false}};
  for (const auto& [text, locked] : cases) {
    const QString fieldText = QString::fromLatin1(text);
    // The field number arrives in a[1] and the text goes out through a[2]. Return code 0 is given
    // for the lock field alone, so reading another field would look like an engine failure. The
    // text is captured by value because the engine object keeps the callback after this loop pass
    // ends.
    imf->answer("QXGetDefinitionField", [fieldText](QVariantList& a) {
      a[2] = fieldText;
      return a[1].toInt() == DEFNFLD_QXLOCK ? 0 : 1;
    });
    EXPECT_EQ(def->Locked(), locked) << text;
  }
  // The wrapper still carries handle 77 when it goes out of scope, so a close call made at that
  // point finds a success code waiting.
  imf->answer("QXCloseDefinition", 0);
}

TEST_F(EncyclopediaTest, FreezeAndCheckOutReopenTheWrapper) {
  const qint32 id = idOf("Process", "Order to Cash");
  qx::com::Ptr<Definition> def = lookup(id);
  ASSERT_FALSE(def->Frozen());
  const qint32 handle = def->Handle();
  // Putting the value the item already has must do nothing: no freeze call, no close and the same
  // handle. A needless reopen would invalidate a handle the caller may have read earlier.
  QStringList calls = engineCallsDuring([&] { qx::com::put(def, "Frozen", false); });
  EXPECT_FALSE(calls.contains("QXFreezeOrCheckOut")) << calls.join(' ').toStdString();
  EXPECT_FALSE(calls.contains("QXCloseDefinition"));
  EXPECT_EQ(def->Handle(), handle);

  qx::com::put(def, "Frozen", true);
  EXPECT_TRUE(def->Frozen());
  // The state change closes and reopens the item, so the handle has to be valid again afterwards,
  // though it need not equal the earlier one.
  EXPECT_NE(def->Handle(), 0);
  EXPECT_TRUE(def->ReadOnly()) << "a frozen definition reopens read-only";
  qx::com::put(def, "Frozen", false);
  EXPECT_FALSE(def->Frozen());
  EXPECT_FALSE(def->ReadOnly());

  // Set before the check-out, so that the reopening it causes already runs with the option on.
  commandLineOptions().gNoOMStatusChecks = true;
  qx::com::put(def, "CheckedOut", true);
  EXPECT_TRUE(def->CheckedOut());
  EXPECT_FALSE(def->ReadOnly()) << "-NoOMStatusChecks leaves it writable";
  qx::com::put(def, "CheckedOut", false);
  EXPECT_FALSE(def->CheckedOut());
}

TEST_F(EncyclopediaTest, LockedBySomeoneElseOrBeingEdited) {
  const qint32 id = idOf("Process", "Order to Cash");
  qx::engine::OpenOptions options;
  options.auditId = QStringLiteral("OTHER");
  qx::engine::Error err;
  // A second session on the same sample under another audit id. It takes the lock straight through
  // its store, so the wrapper layer under test has no part in it.
  std::unique_ptr<qx::engine::Encyclopedia> other = qx::engine::Encyclopedia::open(sample, options, &err);
  ASSERT_TRUE(other) << err.message.toStdString();
  ASSERT_TRUE(other->store().lock(id, &err)) << err.message.toStdString();

  qint32 lookupId = id;
  Raised r = raisedBy([&] { ency->GetDefinitionById(lookupId); });
  EXPECT_EQ(r.number, kBase + 8205);
  EXPECT_TRUE(r.description.startsWith(LocalString(72)));
  EXPECT_TRUE(r.description.contains("OTHER")) << r.description.toStdString();
  // A refused lookup must not leave a half-opened wrapper in the cache, where a later lookup would
  // find it.
  EXPECT_EQ(ency->DefinitionCount(), 0);
  // Dropped so that the next refusal comes from the injected failure and not from this session's
  // lock.
  other.reset();

  // The engine refusing without a message: string 51.
  qx::engine::FaultInjector::instance().failCall(QStringLiteral("OpenLockDefinitionInheritInner"), 61);
  r = raisedBy([&] { ency->GetDefinitionById(lookupId); });
  EXPECT_EQ(r.number, kBase + 8205);
  EXPECT_EQ(r.description, describedAs(r.number, LocalString(72) + LocalString(51)));

  // Open in an edit dialog: refused before the engine is asked to open it.
  struct EditingDialogs : qx::engine::EngineDialogs {
    // Runs from inside editDefinition, the only moment at which the engine regards the item as
    // being edited. Cancel is then returned so that the dialog changes nothing.
    std::function<void()> whileOpen;
    Answer editDefinition(qint32, bool, qint32) override {
      whileOpen();
      return Answer::Cancel;
    }
    Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
    Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  };
  auto dialogs = std::make_shared<EditingDialogs>();
  QStringList calls;
  // Stored now and run later: the QXEditDefinition call below enters the dialog, which runs this
  // lookup. The inner raisedBy keeps the error from passing up through the engine, and the outer
  // recorder sees only the calls of the lookup.
  dialogs->whileOpen = [&] { calls = engineCallsDuring([&] { r = raisedBy([&] { ency->GetDefinitionById(lookupId); }); }); };
  // The earlier dialogs are put back after the call because this handler refers to local variables
  // of the test.
  auto before = qx::engine::setEngineDialogs(dialogs);
  qx::com::call(state().gImfEngine, "QXEditDefinition", {id, 0});
  qx::engine::setEngineDialogs(before);
  EXPECT_EQ(r.number, kBase + 8213);
  EXPECT_EQ(r.description, describedAs(r.number, LocalString(72) + LocalString(453)));
  EXPECT_TRUE(calls.isEmpty()) << calls.join(' ').toStdString();
}

TEST_F(EncyclopediaTest, CreateSaveAndDelete) {
  const qint32 type = typeNumber(3, "Process");
  // One property for each outcome: Name is a key whose default must not replace the given name,
  // Description takes its default, and Owner has no default and blocks the first Save while it is
  // empty.
  FakeMetaModel::properties() = {{"Name", 8, true, "Default Name"},
                                 {"Description", 8, false, "From the metamodel"},
                                 {"Owner", 1024, false, {}}};
  qx::com::Ptr<Definition> def = qx::com::makePtr<Definition>();
  // Class and encyclopedia have to be set before CreateDefinition, which raises 8194 on a wrapper
  // without an encyclopedia.
  def->SetQXClass(3);
  def->SetEncyclopedia(ency.get());
  def->CreateDefinition("Returns Handling", type);
  // A created but unsaved item is open, with a nonzero handle, yet has id 0 until Save succeeds.
  EXPECT_EQ(def->ddId(), 0);
  EXPECT_NE(def->Handle(), 0);
  EXPECT_EQ(def->name(), "Returns Handling") << "a key property keeps its value";
  EXPECT_EQ(def->GetProperty("Description"), "From the metamodel");
  // The critical region entered for the creation must be left again, or the count would stay above
  // 0.
  EXPECT_EQ(EngineState::instance().criticalRegionCount(8301), 0);

  // The refused Save names the empty property in quotes and must leave the item unsaved, so that
  // it can be completed and saved again below.
  Raised r = raisedBy([&] { def->Save(); });
  EXPECT_EQ(r.number, kBase + 8192);
  EXPECT_EQ(r.description, describedAs(r.number, LocalString(173) + "\"Owner\""));
  EXPECT_EQ(def->ddId(), 0);

  def->SetProperty("Owner", "Returns Desk");
  def->Save();
  const qint32 newId = def->ddId();
  EXPECT_GT(newId, 0);
  // The cache key is the letter W followed by the id, so id 512 gives "W512". Saving enters the
  // wrapper in the cache, and a lookup by id then returns this very object, not a second wrapper.
  EXPECT_EQ(def->GetCacheKey(), "W" + QString::number(newId));
  EXPECT_EQ(ency->FindCachedDefinition(newId), def);
  qint32 lookupId = newId;
  EXPECT_EQ(ency->GetDefinitionById(lookupId).object(), def.get());

  // Delete clears the handle, takes the wrapper out of the cache and cuts its encyclopedia link,
  // hence the 8194. The last check asks the engine's store itself, since the wrapper could look
  // deleted while the item remained.
  def->Delete();
  EXPECT_EQ(def->Handle(), 0);
  EXPECT_EQ(ency->DefinitionCount(), 0);
  EXPECT_EQ(raisedBy([&] { qx::com::get(def, "Encyclopedia"); }).number, kBase + 8194);
  EXPECT_FALSE(EngineState::instance().encyclopedia()->store().exists(newId));
}

TEST_F(EncyclopediaTest, ReadOnlyWrappersRefuseSaveAndDelete) {
  // Set before the lookup, because the wrapper gets its access mode when it is opened.
  ency->setOpenObjectsAsReadOnly(true);
  qx::com::Ptr<Definition> def = lookup(idOf("Process", "Order to Cash"));
  // Both refusals share number 8206 and differ only in text: string 53 for Save, string 50 for
  // Delete.
  const Raised save = raisedBy([&] { def->Save(); });
  const Raised del = raisedBy([&] { def->Delete(); });
  EXPECT_EQ(save.number, kBase + 8206);
  EXPECT_EQ(del.number, kBase + 8206);
  EXPECT_EQ(save.description, describedAs(save.number, LocalString(53)));
  EXPECT_EQ(del.description, describedAs(del.number, LocalString(50)));
}

TEST_F(EncyclopediaTest, RefusedDeleteCarriesTheDeleteFailure) {
  const qint32 id = idOf("Process", "Order to Cash");
  qx::com::Ptr<Definition> def = lookup(id);
  const QString prefix = "\r\n";
  struct Case {
    qint32 rc;
    std::function<QString(const QString& message)> description;
  };
  // Code 74 is followed by a blank line and the engine's message. For 192 the text ends in the
  // code itself and the message is not used.
  const QList<Case> cases = {
      {74, [&](const QString& message) {
         return prefix + LocalString(170) + QString::number(id) + " - '" + "Order to Cash" + "\r\n\r\n" + message;
       }},
      {192, [&](const QString&) {
         return prefix + LocalString(171) + QString::number(id) + " - '" + "Order to Cash" + LocalString(172) + "192";
       }},
  };
  for (const Case& c : cases) {
    qx::engine::FaultInjector::instance().failCall(QStringLiteral("QXDeleteDefinitionDeep"), c.rc);
    const Raised r = raisedBy([&] { def->Delete(); });
    // The number is built from 74 whichever code the engine returned, so 192 also arrives as kBase
    // + 4170. Only the description tells the two apart.
    EXPECT_EQ(r.number, kBase + 4096 + 74) << c.rc;
    EXPECT_EQ(r.source, "QX Object Model");
    // The expected text is built with an empty message, so the fixed part is compared and the
    // engine's own wording after it is left open.
    EXPECT_TRUE(r.description.startsWith(c.description(QString()))) << r.description.toStdString();
    EXPECT_NE(def->Handle(), 0) << "a refused delete keeps the wrapper";
    // Number 0 shows that the wrapper is still attached. The second pass depends on this, as it
    // deletes through the same wrapper.
    EXPECT_FALSE(raisedBy([&] { qx::com::get(def, "Encyclopedia"); }).number);
  }
}

TEST_F(EncyclopediaTest, FailedCreationLeavesLocksAndRegionsAsTheyWere) {
  const qint32 type = typeNumber(3, "Process");
  // Each engine call that creation depends on fails in turn. Whichever step breaks, the lock and
  // region counts must return to the values read at the start of the pass.
  for (const char* failing : {"QXCreateDefinition", "QXSaveDefinition", "QXOpenLockDefinition", "QXCriticalRegion"}) {
    const int locks = EngineState::instance().encyclopediaLockCount();
    const int regions = EngineState::instance().criticalRegionCount(8301);
    qx::engine::FaultInjector::instance().failCall(QString::fromLatin1(failing), 211);
    qx::com::Ptr<Definition> def = qx::com::makePtr<Definition>();
    def->SetQXClass(3);
    def->SetEncyclopedia(ency.get());
    const Raised r = raisedBy([&] { def->CreateDefinition(QStringLiteral("Failing %1").arg(failing), type); });
    // Engine codes are reported as kBase + 4096 + code, here kBase + 4307 for 211.
    EXPECT_EQ(r.number, kBase + 4096 + 211) << failing;
    EXPECT_EQ(EngineState::instance().encyclopediaLockCount(), locks) << failing;
    EXPECT_EQ(EngineState::instance().criticalRegionCount(8301), regions) << failing;
    // Removes the injected failure so that it cannot reach the next pass or the detached case
    // below.
    qx::engine::FaultInjector::instance().clear();
  }
  // Without an encyclopedia nothing reaches the engine.
  qx::com::Ptr<Definition> detached = qx::com::makePtr<Definition>();
  QStringList calls;
  Raised r;
  calls = engineCallsDuring([&] { r = raisedBy([&] { detached->CreateDefinition("x", type); }); });
  EXPECT_EQ(r.number, kBase + 8194);
  EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
}  // namespace qx::main::test
