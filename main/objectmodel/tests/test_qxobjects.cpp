// QXObjects over the engine: reading on demand (one find call per item, the end-of-list error
// once), reading in one batch (no item opened twice, live wrappers reused, the read-only
// rules, the engine's failures and the recovery that leaves the list complete), a batch read
// after a partial one, and Remove.
#include "main/objectmodel/tests/QXObjectsFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include <functional>

namespace qx::main::test {
namespace {

constexpr qint32 kBase = qx::com::vbObjectError;

}  // namespace

// A Symbol and its Diagram as far as a list of the diagram's symbols uses them.
class Symbol : public WrapperStandIn {
  Q_OBJECT
 public:
  qint32 id = 0;
  qint32 DdId() override { return id; }
  // The suffix goes in front of the id to form the key in a list, so the symbol with id 2 is found
  // as "W2".
  QString GetKeySuffix() override { return QStringLiteral("W"); }
};

class SymbolOwner : public WrapperStandIn {
  Q_OBJECT
 public:
  // The scripted find call answers only for this number, so a list that passed on some other
  // handle would come out empty.
  qint32 handle = 33;
  bool dgx = false;
  // Holds a reference to each symbol handed out, so they stay alive whatever the list does with
  // its own references.
  QList<qx::com::Ptr<Symbol>> made;
  qint32 Handle() override { return handle; }
  bool DGXMode() override { return dgx; }
  // A new symbol is made on each call; there is no cache that could hide a symbol being asked for
  // twice.
  qx::com::ObjectRef GetSymbolById(qint32 id) override {
    auto s = qx::com::makePtr<Symbol>();
    s->id = id;
    made << s;
    return s;
  }
};

namespace {

// A number of 0 means that no object error was raised.
struct Raised {
  qint32 number = 0;
  QString description;
};
Raised raisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const qx::com::ComError& e) {
    return {e.number(), e.description()};
  }
  return {};
}

qint32 idAt(const qx::com::Ptr<QXObjects>& list, int position) {
  return qx::com::get(list->Item(position), "ddId").toInt();
}

// Goes through NewEnum, which covers just the items read so far, so asking for the ids does not
// make the list read on.
QList<qint32> idsIn(const qx::com::Ptr<QXObjects>& list) {
  QList<qint32> out;
  for (const QVariant& v : list->NewEnum()) out << qx::com::get(v, "ddId").toInt();
  return out;
}

// ---- reading on demand ----------------------------------------------------------------------

TEST_F(QXObjectsTest, ReadsOneItemPerFindCallAndReportsTheEndOnce) {
  useMainStrings({{103, QStringLiteral("The object does not exist.")}});
  qx::com::Ptr<QXObjects> list = fiveDefinitions();
  ASSERT_TRUE(list);
  // Making the list asks the engine for no item yet: the count is 0 although five definitions
  // match, and Complete stays false until the end has been met.
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->Complete());
  EXPECT_TRUE(list->NewEnum().isEmpty());
  EXPECT_EQ(qx::com::toObjectRef(qx::com::get(list, "Encyclopedia")).get(), ency.get());

  // To answer whether there is more than 0 items the list needs one item, so it makes one find
  // call and stops there.
  QStringList calls = engineCallsDuring([&] { EXPECT_TRUE(list->IsMoreThan(0)); });
  EXPECT_EQ(countOf(calls, "QXFindDefinition"), 1) << calls.join(' ').toStdString();
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->NewEnum().size(), 1) << "NewEnum covers only what was read";
  const QString key = QStringLiteral("W%1").arg(ids[0]);
  EXPECT_EQ(list->Item(key).get(), list->Item(1).get());
  // The letter in the key is part of the match. The item was opened for writing and is stored
  // under "W" and its id, so the "R" key with the same id finds nothing.
  EXPECT_TRUE(list->Item(QStringLiteral("R%1").arg(ids[0])).isNothing());
  calls = engineCallsDuring([&] { EXPECT_TRUE(list->Item(QStringLiteral("W%1").arg(ids[1])).isNothing()); });
  EXPECT_EQ(countOf(calls, "QXFindDefinition"), 0) << "a key of an item not read reads nothing";

  // Position 10 of five: the rest is read, one find call each and one that ends the list.
  Raised r;
  // One item is already read, so four calls bring items 2 to 5 and a fifth meets the end, which
  // makes five. The error is raised after that, with the list already complete.
  calls = engineCallsDuring([&] { r = raisedBy([&] { list->Item(10); }); });
  EXPECT_EQ(r.number, kBase + 8197);
  EXPECT_EQ(r.description, LocalString(103));
  EXPECT_EQ(countOf(calls, "QXFindDefinition"), 5);
  EXPECT_EQ(list->Count(), 5);
  EXPECT_TRUE(list->Complete());
  EXPECT_EQ(idsIn(list), ids);

  // The same position again now gives Nothing, with no error and no engine call, because the list
  // knows that it is complete.
  calls = engineCallsDuring([&] {
    r = raisedBy([&] { EXPECT_TRUE(list->Item(10).isNothing()); });
  });
  EXPECT_EQ(r.number, 0) << "the end is reported once";
  EXPECT_TRUE(calls.isEmpty()) << calls.join(' ').toStdString();
  EXPECT_FALSE(list->IsMoreThan(5));
  // Positions below 1 give Nothing instead of an error.
  EXPECT_TRUE(list->Item(0).isNothing());
  EXPECT_TRUE(list->Item(-1).isNothing());
}

TEST_F(QXObjectsTest, ItemReadsExactlyOneFurtherItemAndKeysFollowTheOpeningMode) {
  // The mode is set before any item is read, since it decides how items are opened and so whether
  // their keys begin with "R" or "W".
  ency->setOpenObjectsAsReadOnly(true);
  qx::com::Ptr<QXObjects> list = fiveDefinitions();
  ASSERT_FALSE(list->Item(1).isNothing());
  QStringList calls = engineCallsDuring([&] { EXPECT_FALSE(list->Item(2).isNothing()); });
  EXPECT_EQ(countOf(calls, "QXFindDefinition"), 1);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_FALSE(list->Item(QStringLiteral("R%1").arg(ids[1])).isNothing());
  EXPECT_TRUE(list->Item(QStringLiteral("W%1").arg(ids[1])).isNothing());
  EXPECT_TRUE(ency->openObjectsAsReadOnly());
}

TEST_F(QXObjectsTest, AQueryThatMatchesNothingIsCompleteAtOnce) {
  QString none = QStringLiteral("No such item");
  qx::com::Ptr<QXObjects> list = ency->GetFilteredDefinitions(none, type).ptr<QXObjects>();
  // The first attempt to read meets the end, so the list is complete with a count of 0, and no
  // error is raised.
  EXPECT_FALSE(list->IsMoreThan(0));
  EXPECT_TRUE(list->Complete());
  EXPECT_EQ(list->Count(), 0);
}

// ---- reading in one batch ------------------------------------------------------------------

TEST_F(QXObjectsTest, BatchReadOpensEachItemOnceAndClosesTheExtraHandleOfALiveWrapper) {
  qint32 second = ids[1];
  // This wrapper is held through the whole test, so the batch read finds it alive and has to reuse
  // it.
  qx::com::Ptr<Definition> live = lookup(second);
  ASSERT_TRUE(live);
  qx::com::Ptr<QXObjects> list = fiveDefinitions();
  const QStringList calls = engineCallsDuring([&] { list->ReadAll(); });
  EXPECT_EQ(countOf(calls, "QXOpenDefinitionList"), 1) << calls.join(' ').toStdString();
  EXPECT_EQ(countOf(calls, "QXExtractDefinitionListItem"), 5);
  EXPECT_EQ(countOf(calls, "QXCloseDefinitionList"), 1);
  EXPECT_EQ(countOf(calls, "QXOpenDefinition") + countOf(calls, "QXOpenLockDefinition"), 0) << "no item opened twice";
  // The batch read gets a handle with each of the five items. Four go into new wrappers; the live
  // wrapper of ids[1] already has its own, so the fifth would leak if it were not closed.
  EXPECT_EQ(countOf(calls, "QXCloseDefinition"), 1) << "the live wrapper's extra handle";
  EXPECT_TRUE(list->Complete());
  EXPECT_EQ(idsIn(list), ids);
  EXPECT_EQ(list->Item(2).get(), live.get());
  // Every new wrapper holds its listed handle, is writable and is cached.
  for (int i = 1; i <= 5; ++i) {
    auto def = qx::com::toPtr<Definition>(qx::com::toVariant(list->Item(i)));
    ASSERT_TRUE(def);
    EXPECT_NE(def->Handle(), 0);
    EXPECT_FALSE(def->ReadOnly());
    EXPECT_FALSE(list->Item(QStringLiteral("W%1").arg(def->ddId())).isNothing());
    EXPECT_EQ(ency->FindCachedDefinition(def->ddId()).get(), def.get());
  }
  EXPECT_FALSE(ency->openObjectsAsReadOnly());
}

TEST_F(QXObjectsTest, BatchReadAfterAPartialReadListsEveryItemOnce) {
  qx::com::Ptr<QXObjects> list = fiveDefinitions();
  // Two items are read one by one first. If the batch read appended to them, the list would hold
  // seven entries with the first two ids twice.
  ASSERT_TRUE(list->IsMoreThan(1));
  ASSERT_EQ(list->Count(), 2);
  const Raised r = raisedBy([&] { list->ReadAll(); });
  EXPECT_EQ(r.number, 0) << r.description.toStdString();
  EXPECT_TRUE(list->Complete());
  EXPECT_EQ(idsIn(list), ids);
}

TEST_F(QXObjectsTest, BatchReadWhileOpeningReadOnlyReusesAWritableWrapper) {
  // Made while the encyclopedia still opens for writing and held to the end, so it is alive and
  // writable when the read-only batch comes to its item.
  qx::com::Ptr<Definition> writable = lookup(ids[0]);
  ency->setOpenObjectsAsReadOnly(true);
  qx::com::Ptr<QXObjects> list = fiveDefinitions();
  list->ReadAll();
  ASSERT_EQ(list->Count(), 5);
  EXPECT_EQ(list->Item(1).get(), writable.get());
  // The key follows the wrapper, not the current mode: the reused one is writable and keeps "W",
  // while the four new ones are read-only and get "R".
  EXPECT_FALSE(list->Item(QStringLiteral("W%1").arg(ids[0])).isNothing());
  for (int i = 2; i <= 5; ++i) {
    auto def = qx::com::toPtr<Definition>(qx::com::toVariant(list->Item(i)));
    EXPECT_TRUE(def->ReadOnly());
    EXPECT_FALSE(list->Item(QStringLiteral("R%1").arg(def->ddId())).isNothing());
  }
  EXPECT_TRUE(ency->openObjectsAsReadOnly());
}

// The batch read against a scripted engine: one list of three definitions with handles
// 501..503, each answer scripted by the test.
class QXObjectsScriptedTest : public EncyclopediaTest {
 protected:
  // The answers read the fixture's fields when the engine is called, not when they are installed
  // here, so a test may change the fields between two reads.
  void SetUp() override {
    EncyclopediaTest::SetUp();
    imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
    state().gImfEngine = imf;
    imf->answer("QXOpenDefinitionList", [this](QVariantList& a) {
      a[6] = listMessage;
      a[8] = 3;
      a[9] = 77;
      return openResult;
    });
    // Item numbers start at 0: item 2 gets id 103 and handle 503. The id and handle are filled in
    // even for the failing item; only the result tells that it failed.
    imf->answer("QXExtractDefinitionListItem", [this](QVariantList& a) {
      const int i = a[1].toInt();
      a[2] = 101 + i;
      a[3] = 501 + i;
      return i == failingItem ? failingResult : 0;
    });
    imf->answer("QXGetDefinitionField", [this](QVariantList& a) {
      // The handle is turned back into the item number, so handle 502 looks up entry 1. Items
      // beyond the end of the list answer "T".
      a[2] = lockedByMe.value(a[0].toInt() - 501, QStringLiteral("T"));
      return 0;
    });
    // Here 0 means frozen or checked out and 1 means neither, the reverse of what the member's
    // name suggests.
    imf->answer("QXFrozenOrCheckedOut", [this](QVariantList& a) { return frozen.contains(a[0].toInt() - 501) ? 0 : 1; });
  }
  // The list and the cached wrappers go first, before the base TearDown takes away what they
  // depend on.
  void TearDown() override {
    list.reset();
    ency->ResetCaches();
    EncyclopediaTest::TearDown();
  }
  QStringList membersCalled() const { return imf->members(); }
  // Starts a new list each time, so a test can read twice with different answers. The error is
  // kept in raised instead of leaving the helper, which lets the test look at the list after a
  // failure.
  void read() {
    list = qx::com::makePtr<QXObjects>();
    list->SetEncyclopedia(ency.get());
    list->Init(QXObjects::KindDefinitions, 0, nullptr, 0, QString());
    raised = raisedBy([&] { list->ReadAll(); });
  }

  qx::com::Ptr<qx::engine::RecordingImfEngine> imf;
  qx::com::Ptr<QXObjects> list;
  qint32 openResult = 0;
  QString listMessage;
  // The value -1 matches no item number, so no extract call fails unless a test sets this.
  int failingItem = -1;
  qint32 failingResult = 0;
  QStringList lockedByMe;  // field 13 per item ("T" when not given)
  QList<int> frozen;       // items the engine reports frozen or checked out
  Raised raised;
};

TEST_F(QXObjectsScriptedTest, ReadOnlyWhenNotLockedByMeOrFrozenOrCheckedOut) {
  // Item 0 is read-only because its field says "F". Item 1 says "T" and is not frozen, so it is
  // writable. Item 2 says "T" too, but is listed as frozen, so it is read-only: either reason is
  // enough.
  lockedByMe = {QStringLiteral("F"), QStringLiteral("T"), QStringLiteral("T")};
  frozen = {2};
  read();
  ASSERT_EQ(raised.number, 0) << raised.description.toStdString();
  ASSERT_EQ(list->Count(), 3);
  const bool expected[] = {true, false, true};
  for (int i = 0; i < 3; ++i) {
    auto def = qx::com::toPtr<Definition>(qx::com::toVariant(list->Item(i + 1)));
    EXPECT_EQ(def->Handle(), 501 + i);
    EXPECT_EQ(def->ReadOnly(), expected[i]) << i;
    EXPECT_EQ(def->GetKeySuffix(), expected[i] ? "R" : "W");
  }
  // Opening for writing: the list is locked and asked quietly with room for a message.
  const QVariantList open = imf->calls().first().arguments;
  EXPECT_EQ(open[3].toInt(), 1);
  EXPECT_EQ(open[5].toInt(), 1);
  EXPECT_EQ(open[7].toInt(), 200);
}

TEST_F(QXObjectsScriptedTest, LockedItemRaises8205WithTheEnginesMessageAndLeavesTheListComplete) {
  useMainStrings({{51, QStringLiteral("The object is locked.")}});
  // The list opens with 222 and is still read: item 0 comes through, and item 1 then fails with
  // 61. That is why the count is 1 when the error is raised.
  openResult = 222;
  // The message ends at U+0000; the text after it is leftover buffer content and must not reach
  // the description.
  listMessage = QStringLiteral("Locked by OTHER") + QChar(0) + QStringLiteral("rest");
  failingItem = 1;
  failingResult = 61;
  ency->setOpenObjectsAsReadOnly(false);
  read();
  EXPECT_EQ(raised.number, kBase + 8205);
  EXPECT_EQ(raised.description, "Locked by OTHER");
  EXPECT_TRUE(list->Complete());
  // Complete is true although two of the three items are absent, so the list does not go on
  // reading after the failure.
  EXPECT_EQ(list->Count(), 1);
  EXPECT_TRUE(membersCalled().contains("QXCloseDefinitionList"));
  EXPECT_FALSE(ency->openObjectsAsReadOnly());
  // Without a message: string 51.
  listMessage.clear();
  read();
  EXPECT_EQ(raised.number, kBase + 8205);
  EXPECT_EQ(raised.description, LocalString(51));
}

TEST_F(QXObjectsScriptedTest, FailuresCloseTheListRestoreTheModeAndCompleteTheList) {
  useMainStrings({{110, QStringLiteral("The list could not be opened.")}});
  // A result of 25 raises its own number, and 3 raises nothing but leaves the list empty. In the
  // last case the third item fails, so two are kept and the number is the base plus 4096 plus 44.
  struct Case {
    const char* what;
    qint32 openResult;
    int failingItem;
    qint32 failingResult;
    qint32 number;
    qint32 count;
  } cases[] = {
      {"list cannot be opened", 25, -1, 0, kBase + 25, 0},
      {"other open result reads nothing", 3, -1, 0, 0, 0},
      {"extract fails", 0, 2, 44, kBase + 4096 + 44, 2},
  };
  for (const Case& c : cases) {
    openResult = c.openResult;
    failingItem = c.failingItem;
    failingResult = c.failingResult;
    ency->setOpenObjectsAsReadOnly(false);
    // Drops the calls recorded for the previous case, so that the count of close calls below
    // belongs to this case alone. The list is closed once even when opening it failed.
    imf->clear();
    read();
    EXPECT_EQ(raised.number, c.number) << c.what;
    if (c.openResult == 25) EXPECT_EQ(raised.description, LocalString(110)) << c.what;
    EXPECT_TRUE(list->Complete()) << c.what;
    EXPECT_EQ(list->Count(), c.count) << c.what;
    EXPECT_EQ(membersCalled().count("QXCloseDefinitionList"), 1) << c.what;
    EXPECT_FALSE(ency->openObjectsAsReadOnly()) << c.what;
    // The cases reuse ids 101 to 103. Without this, wrappers from one case could be found alive in
    // the cache by the next.
    list.reset();
    ency->ResetCaches();
  }
}

TEST_F(QXObjectsScriptedTest, OpeningReadOnlyAsksWithoutLockOrMessage) {
  ency->setOpenObjectsAsReadOnly(true);
  read();
  ASSERT_EQ(raised.number, 0);
  // The first call recorded is the one that opens the list. The three arguments that are 1, 1 and
  // 200 when opening for writing are all 0 here.
  const QVariantList open = imf->calls().first().arguments;
  EXPECT_EQ(open[3].toInt(), 0);
  EXPECT_EQ(open[5].toInt(), 0);
  EXPECT_EQ(open[7].toInt(), 0);
  EXPECT_FALSE(membersCalled().contains("QXGetDefinitionField")) << "field 13 is read only when opening writable";
  EXPECT_TRUE(ency->openObjectsAsReadOnly());
}

// ---- symbols of a diagram --------------------------------------------------------------------

TEST_F(QXObjectsScriptedTest, SymbolsAreReadOneByOneThroughTheOwnersHandle) {
  for (const bool dgx : {false, true}) {
    auto owner = qx::com::makePtr<SymbolOwner>();
    owner->dgx = dgx;
    const char* find = dgx ? "QXFindSymbolDGX" : "QXFindSymbol";
    imf->clear();
    // The list passes the last id it found: 0 gives 1, 1 gives 2, 2 gives 3, and 3 gets the result
    // 27, which ends the list. Three symbols therefore take four calls.
    imf->answer(find, [](QVariantList& a) {
      const qint32 next = a[1].toInt() + 1;
      if (a[0].toInt() != 33 || next > 3) return 27;
      a[4] = next;
      return 0;
    });
    list = qx::com::makePtr<QXObjects>();
    list->SetEncyclopedia(ency.get());
    list->Init(QXObjects::KindSymbols, 0, owner, 0, QString());
    list->ReadAll();
    EXPECT_EQ(list->Count(), 3);
    EXPECT_TRUE(list->Complete());
    EXPECT_EQ(membersCalled(), QStringList({find, find, find, find})) << "one find call per symbol, one for the end";
    EXPECT_FALSE(list->Item(QStringLiteral("W2")).isNothing());
    // A symbol is removed by its key.
    list->Remove(qx::com::toVariant(list->Item(2)));
    EXPECT_EQ(list->Count(), 2);
    EXPECT_TRUE(list->Item(QStringLiteral("W2")).isNothing());
  }
}

// ---- removing ------------------------------------------------------------------------------

TEST_F(QXObjectsTest, RemoveTable) {
  // Integer values and objects select an entry. Positions 0 and -1, a text, a Double and an object
  // that is not in the list change nothing and raise nothing; a position past Count is the one
  // case with an error. The text is a valid key for Item, yet Remove ignores it.
  struct Case {
    const char* what;
    std::function<QVariant(const qx::com::Ptr<QXObjects>&)> index;
    qint32 error;
    QList<int> left;  // positions (1 to 5 of the full list) still held
  } cases[] = {
      {"Integer position", [](auto&) { return QVariant::fromValue(qint16(2)); }, 0, {1, 3, 4, 5}},
      {"Long position", [](auto&) { return QVariant(qint32(5)); }, 0, {1, 2, 3, 4}},
      {"position 0", [](auto&) { return QVariant(0); }, 0, {1, 2, 3, 4, 5}},
      {"position -1", [](auto&) { return QVariant(-1); }, 0, {1, 2, 3, 4, 5}},
      {"beyond Count", [](auto&) { return QVariant(6); }, 9, {1, 2, 3, 4, 5}},
      {"an object", [](auto& l) { return qx::com::toVariant(l->Item(3)); }, 0, {1, 2, 4, 5}},
      {"a text", [this](auto&) { return QVariant(QStringLiteral("W%1").arg(ids[0])); }, 0, {1, 2, 3, 4, 5}},
      {"a Double", [](auto&) { return QVariant(2.0); }, 0, {1, 2, 3, 4, 5}},
      {"another object", [this](auto&) { return qx::com::toVariant(ency); }, 0, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    qx::com::Ptr<QXObjects> list = fiveDefinitions();
    list->ReadAll();
    ASSERT_EQ(list->Count(), 5);
    const QVariantList held = list->NewEnum();  // the wrappers outlive their removal from the list
    // Worked out before the recording starts, because one case calls Item on the list and only the
    // calls made by Remove are to be counted.
    const QVariant index = c.index(list);
    QStringList calls;
    Raised r;
    calls = engineCallsDuring([&] { r = raisedBy([&] { list->Remove(index); }); });
    EXPECT_EQ(r.number, c.error) << c.what;
    EXPECT_TRUE(calls.isEmpty()) << c.what << ": " << calls.join(' ').toStdString();
    QList<qint32> expected;
    // Positions in the table count from 1 and ids from 0: {1, 3, 4, 5} stands for ids[0], ids[2],
    // ids[3] and ids[4], which is the list without its second item.
    for (int p : c.left) expected << ids[p - 1];
    EXPECT_EQ(idsIn(list), expected) << c.what;
    EXPECT_EQ(ency->DefinitionCount(), 5) << c.what << ": Remove leaves the caches alone";
  }
}

}  // namespace
}  // namespace qx::main::test

#include "test_qxobjects.moc"
