// Diagram: the detached wrapper, the members of identity, state and fields over the four ways
// of being open, the field map of a closed diagram, cache keys and the symbol cache, creation,
// and the engine's open and close notifications.
#include "main/diagram/tests/DiagramFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/objectmodel/Definition.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QTimer>

#include <functional>

namespace qx::main::test {
namespace {


// Without an encyclopedia the wrapper can only give back what was set on it; the other members
// checked here raise 8194 on top of kBase.
TEST_F(DiagramTest, DetachedWrapperAnswersOnlyItsStoredFields) {
  auto dgm = qx::com::makePtr<Diagram>();
  dgm->SetDdId(9);
  dgm->SetQXClass(1);
  dgm->SetHandle(3);
  EXPECT_EQ(qx::com::get(dgm, "ddId").toInt(), 9);
  EXPECT_EQ(qx::com::get(dgm, "Handle").toInt(), 3);
  EXPECT_EQ(qx::com::get(dgm, "QXClass").toInt(), 1);
  const struct {
    const char* member;
    const char* source;
  } checked[] = {{"Hidden", "Diagram.Hidden"},   {"DGXMode", "Diagram.Hidden"},  {"Encyclopedia", "Diagram.Encyclopedia"},
                 {"name", "Diagram.Name"},       {"ReadOnly", "Diagram.ReadOnly"}, {"QXType", "Diagram.QXType"},
                 {"MetaItem", "Diagram.MetaItem"}, {"AuditID", "Diagram.GetField"}};
  // The source names the member that raised, which is not always the one read: DGXMode fails under
  // Diagram.Hidden and AuditID under Diagram.GetField.
  for (const auto& c : checked) {
    const Raised r = raisedBy([&] { qx::com::get(dgm, c.member); });
    EXPECT_EQ(r.number, kBase + 8194) << c.member;
    EXPECT_TRUE(r.source.endsWith(QLatin1String(".") + QLatin1String(c.source))) << c.member << ": " << r.source.toStdString();
    EXPECT_EQ(r.description, describedAs(kBase + 8194, LocalString(56))) << c.member;
  }
  // A released encyclopedia is never reached.
  auto other = qx::com::makePtr<Encyclopedia>();
  // The wrapper does not keep its encyclopedia alive. While `other` lives, Hidden answers false;
  // once that last reference is dropped, the same read raises 8194 as if no encyclopedia had been
  // set.
  dgm->SetEncyclopedia(qx::com::ObjectRef(other));
  EXPECT_FALSE(qx::com::get(dgm, "Hidden").toBool());
  other.reset();
  EXPECT_EQ(raisedBy([&] { qx::com::get(dgm, "Hidden"); }).number, kBase + 8194);
  EXPECT_EQ(raisedBy([&] { qx::com::get(dgm, "Encyclopedia"); }).number, kBase + 8194);
}

// Indexes both the wrappers in d[] and the four expectations of each row, so a row's initialisers
// must follow this order.
enum Path { Closed, Windowed, Quiet, Vox, PathCount };

// Runs each member on four wrappers: one closed, one open in a window, one opened quietly through
// the DGX calls, and one of a Vox type. The table gives the value or error for each and the engine
// call that should serve it. The Vox wrapper has a handle but is still served through its
// definition, like the closed one.
TEST_F(DiagramTest, MembersOverTheFourAccessPaths) {
  // Only ddId 11 gets a window, with handle 31, so bound(10) stays closed and bound(11) is open.
  windows[11] = 31;
  diagramFields = {{12, "F"}, {14, "12"}, {18, "Open name"}, {21, "4"}, {30, "thirty"}};
  definitionFields = {{7, "Def name"}};
  qx::com::Ptr<Diagram> d[PathCount];
  d[Closed] = bound(10);
  d[Windowed] = bound(11);
  d[Quiet] = qx::com::makePtr<Diagram>();
  d[Quiet]->SetQXClass(1);
  d[Quiet]->SetEncyclopedia(qx::com::ObjectRef(ency));
  d[Quiet]->CreateQuiet(QStringLiteral("Quiet"), 4);
  voxTypes = {4};
  d[Vox] = bound(13);
  // Gives the Vox wrapper handle 41 directly, which shows that a handle alone does not move it to
  // the diagram field calls.
  d[Vox]->AfterDiagramOpened(41);
  ASSERT_EQ(d[Quiet]->ddId(), 12);
  ASSERT_EQ(d[Vox]->Handle(), 41);
  ASSERT_TRUE(d[Vox]->definitionObject());
  voxTypes.clear();
  voxTypes = {4};
  // Only the Vox wrapper's own type counts as Vox: the others hold no definition or are closed.

  struct Expect {
    QVariant value;        // result when no error
    qint32 error = 0;      // error number (without the base for member errors)
    // Compared with the last field call made, so earlier helper reads are allowed. An empty name
    // demands that no such call was made, which also holds for the refused fields.
    QString engine;        // the engine member the call reaches ("" for none)
  };
  struct Row {
    const char* name;
    std::function<QVariant(Diagram*)> use;
    Expect at[PathCount];
  };
  const QString fieldWords = QStringLiteral("DiagramField DefinitionField DefinitionName DefinitionType");
  // The two reads of the name stand before SetField 18, so they see the values set up above. Field
  // 18 has a counterpart in the definition and works on all four paths; 30 and 12 have none here
  // and raise 8198 on the Closed and Vox paths. SetField 18 returns isModified, as only a write to
  // an open diagram sets that flag.
  const QList<Row> rows = {
      {"name", [](Diagram* g) { return QVariant(g->name()); },
       {{"Closed name", 0, "QXGetDefinitionName"}, {"Open name", 0, "QXGetDiagramField"},
        {"Open name", 0, "QXGetDiagramFieldDGX"}, {"Closed name", 0, "QXGetDefinitionName"}}},
      {"GetField 30", [](Diagram* g) { return QVariant(g->GetField(30)); },
       {{{}, 8198, ""}, {"thirty", 0, "QXGetDiagramField"}, {"thirty", 0, "QXGetDiagramFieldDGX"}, {{}, 8198, ""}}},
      {"GetField 18", [](Diagram* g) { return QVariant(g->GetField(18)); },
       {{"Def name", 0, "QXGetDefinitionField"}, {"Open name", 0, "QXGetDiagramField"},
        {"Open name", 0, "QXGetDiagramFieldDGX"}, {"Def name", 0, "QXGetDefinitionField"}}},
      {"SetField 18", [](Diagram* g) { g->SetField(18, QStringLiteral("x")); return QVariant(g->isModified()); },
       {{false, 0, "QXSetDefinitionField"}, {true, 0, "QXSetDiagramField"}, {true, 0, "QXSetDiagramFieldDGX"},
        {false, 0, "QXSetDefinitionField"}}},
      {"SetField 12", [](Diagram* g) { g->SetField(12, QStringLiteral("T")); return QVariant(); },
       {{{}, 8198, ""}, {{}, 0, "QXSetDiagramField"}, {{}, 0, "QXSetDiagramFieldDGX"}, {{}, 8198, ""}}},
      {"QXType", [](Diagram* g) { return QVariant(g->QXType()); },
       {{4, 0, "QXGetDefinitionType"}, {4, 0, "QXGetDiagramField"}, {4, 0, "QXGetDiagramFieldDGX"},
        {4, 0, "QXGetDefinitionType"}}},
      {"Hidden", [](Diagram* g) { return QVariant(g->Hidden()); },
       {{true, 0, ""}, {false, 0, ""}, {false, 0, ""}, {false, 0, ""}}},
      {"DGXMode", [](Diagram* g) { return QVariant(g->DGXMode()); },
       {{false, 0, ""}, {false, 0, ""}, {true, 0, ""}, {false, 0, ""}}},
  };
  for (const Row& row : rows) {
    for (int p = 0; p < PathCount; ++p) {
      const Expect& e = row.at[p];
      // Drops the calls of the previous cell, so that `reached` belongs to this member and path
      // alone.
      imf->clear();
      QVariant got;
      const Raised r = raisedBy([&] { got = row.use(d[p].get()); });
      const std::string where = std::string(row.name) + " on path " + std::to_string(p);
      if (e.error) {
        EXPECT_EQ(r.number, kBase + e.error) << where;
        // The first letter is enough to pick the source: the rows that expect an error are
        // GetField 30 and SetField 12.
        EXPECT_TRUE(r.source.endsWith(row.name[0] == 'S' ? ".Diagram.SetField" : ".Diagram.GetField")) << where;
        EXPECT_EQ(r.description, describedAs(kBase + e.error, LocalString(58))) << where;
      } else {
        EXPECT_EQ(r.number, 0) << where << ": " << r.description.toStdString();
        // SetField 12 returns no value, so its row leaves this invalid and only the error and the
        // engine call are checked.
        if (e.value.isValid()) {
          EXPECT_EQ(got.toString(), e.value.toString()) << where;
        }
      }
      QStringList reached = called(fieldWords.split(' '));
      // The Vox test reads the definition's type on every member.
      if (p == Vox && QLatin1String(row.name) != QLatin1String("QXType")) reached.removeAll(QStringLiteral("QXGetDefinitionType"));
      if (e.engine.isEmpty())
        EXPECT_TRUE(reached.isEmpty()) << where << ": " << reached.join(' ').toStdString();
      else
        EXPECT_EQ(reached.value(reached.size() - 1), e.engine) << where << ": " << reached.join(' ').toStdString();
    }
  }
}

// Tries fields 0 to 49 on a closed diagram and checks which are passed on to the definition, and
// to which definition field. A field outside the map must raise 8198 for both reading and writing,
// except 12, which can be read but not written.
TEST_F(DiagramTest, FieldMapWhileClosed) {
  // Each definition field holds its own number, so the text read back shows which one was used.
  for (qint32 f = 0; f < 12; ++f) definitionFields[f] = QStringLiteral("def%1").arg(f);
  auto dgm = bound(10);
  ASSERT_EQ(dgm->Handle(), 0);
  // Diagram field to definition field: GetField(18) reads definition field 7 and gives "def7". No
  // two entries share a target, so the "v" written for one field cannot spoil the read of a later
  // one.
  const QMap<qint32, qint32> served = {{13, 3}, {14, 4}, {15, 5}, {16, 6}, {17, 1}, {18, 7},
                                       {20, 8}, {21, 9}, {22, 10}, {23, 11}};
  for (qint32 f = 0; f <= 49; ++f) {
    imf->clear();
    QString got;
    const Raised get = raisedBy([&] { got = dgm->GetField(f); });
    if (served.contains(f)) EXPECT_EQ(got, QStringLiteral("def%1").arg(served.value(f))) << f;
    const Raised set = raisedBy([&] { dgm->SetField(f, QStringLiteral("v")); });
    if (served.contains(f)) {
      EXPECT_EQ(get.number, 0) << f;
      EXPECT_EQ(set.number, 0) << f;
      const auto& calls = imf->calls();
      ASSERT_FALSE(calls.isEmpty());
      // The set ran after the get, so the last call is the write, and its argument 1 is the
      // definition field.
      EXPECT_EQ(calls.last().arguments.value(1).toInt(), served.value(f)) << "definition field of " << f;
    } else if (f == 12) {
      EXPECT_EQ(get.number, 0);
      EXPECT_EQ(set.number, kBase + 8198);
    } else {
      EXPECT_EQ(get.number, kBase + 8198) << f;
      EXPECT_EQ(set.number, kBase + 8198) << f;
    }
  }
  // The encyclopedia opens read-only here; the flag reads as "T".
  EXPECT_EQ(dgm->GetField(12), "T");
  // The writes above went to the definition, so the diagram itself does not count as modified.
  EXPECT_FALSE(dgm->isModified());
}

// Follows the cache keys of diagrams and symbols: W for a writable object and R for a read-only
// one, then an id. A closed diagram is cached under R, here R10, and an open one whose field 12 is
// "F" under W, here W11.
TEST_F(DiagramTest, CacheKeysAndSymbolCache) {
  windows[11] = 31;
  diagramFields = {{12, "F"}};
  qint32 id = 11;
  auto cachedOpen = qx::com::toPtr<Diagram>(QVariant::fromValue(ency->GetDiagramById(id)));
  ASSERT_TRUE(cachedOpen);
  EXPECT_EQ(cachedOpen->GetCacheKey(), "W11");
  id = 10;
  auto cachedClosed = qx::com::toPtr<Diagram>(QVariant::fromValue(ency->GetDiagramById(id)));
  EXPECT_EQ(cachedClosed->GetCacheKey(), "R10");

  // Open diagram: keyed by the symbol's suffix and the hex form of its handle.
  auto sym = qx::com::makePtr<FakeSymbol>();
  sym->handle = 42;
  sym->id = 7;
  cachedOpen->AddSymbolToCollection(qx::com::ObjectRef(sym));
  // The low word is the handle and the high word is FFFF: 42 is hex 2A, which gives FFFF002A. As a
  // signed id that is -65494, and FindSymbolById accepts it as well as the symbol's own ddId, 7.
  EXPECT_EQ(sym->cacheKey, "WFFFF002A");
  EXPECT_EQ(cachedOpen->FindSymbolById(qint32(0xFFFF002A)).get(), sym.get());
  EXPECT_EQ(cachedOpen->FindSymbolById(7).get(), sym.get()) << "by its ddId field";
  EXPECT_EQ(cachedOpen->FindSymbolByHandle(42).get(), sym.get());
  EXPECT_FALSE(cachedOpen->FindSymbolById(8));
  EXPECT_FALSE(cachedOpen->FindSymbolByHandle(43));
  // A second symbol with the same key fails with the collection's error.
  auto twin = qx::com::makePtr<FakeSymbol>();
  twin->handle = 42;
  // 457 is compared without kBase: the collection's own error comes through unchanged, and the
  // first symbol keeps its entry.
  EXPECT_EQ(raisedBy([&] { cachedOpen->AddSymbolToCollection(qx::com::ObjectRef(twin)); }).number, 457);
  EXPECT_EQ(cachedOpen->FindSymbolByHandle(42).get(), sym.get());

  // Closed diagram: keyed by the symbol's suffix and its ddId; found only under "R".
  auto closedSym = qx::com::makePtr<FakeSymbol>();
  closedSym->id = 5;
  closedSym->readOnly = true;
  cachedClosed->AddSymbolToCollection(qx::com::ObjectRef(closedSym));
  EXPECT_EQ(closedSym->cacheKey, "R5");
  EXPECT_EQ(cachedClosed->FindSymbolById(5).get(), closedSym.get());
  EXPECT_FALSE(cachedClosed->FindSymbolByHandle(0)) << "a closed diagram finds nothing by handle";
  // Left writable, so it is stored under W6 while the closed diagram's lookup asks for R6.
  auto writable = qx::com::makePtr<FakeSymbol>();
  writable->id = 6;
  cachedClosed->AddSymbolToCollection(qx::com::ObjectRef(writable));
  EXPECT_FALSE(cachedClosed->FindSymbolById(6)) << "W6 is not looked for";

  // An ended symbol is never reached; removal by address leaves the others.
  twin.reset();
  writable.reset();
  EXPECT_FALSE(cachedClosed->FindSymbolById(6));
  cachedOpen->RemoveSymbolFromCollection(qx::com::ObjectRef(sym));
  EXPECT_FALSE(cachedOpen->FindSymbolById(7));
  cachedOpen->RemoveSymbolFromCollection(qx::com::ObjectRef(sym));  // not there: ignored

  // A change of open state detaches the cached symbols.
  cachedClosed->AfterDiagramOpened(55);
  // The order matters: the symbol is released while it still has its encyclopedia and diagram, and
  // loses them afterwards.
  EXPECT_EQ(closedSym->calls, QStringList({"ReleaseSymbol", "SetEncyclopedia Nothing", "SetDiagram Nothing"}));
  EXPECT_EQ(cachedClosed->symbolCount(), 0);

  // Lookups never raise: detached, or a Vox diagram.
  auto detached = qx::com::makePtr<Diagram>();
  EXPECT_FALSE(detached->FindSymbolById(5));
  EXPECT_FALSE(detached->FindSymbolByHandle(5));
  voxTypes = {4};
  auto vox = bound(13);
  auto voxSym = qx::com::makePtr<FakeSymbol>();
  voxSym->id = 3;
  voxSym->readOnly = true;
  // The lookup hides the Vox refusal and returns nothing, while adding a symbol to the same
  // diagram raises it.
  EXPECT_FALSE(vox->FindSymbolById(3));
  const Raised r = raisedBy([&] { vox->AddSymbolToCollection(qx::com::ObjectRef(voxSym)); });
  EXPECT_EQ(r.number, kBase + 8194);
  EXPECT_TRUE(r.source.endsWith(".Diagram.AddSymbolToCollection"));
  EXPECT_EQ(r.description, describedAs(kBase + 8194, LocalString(452)));
}

// Creates a diagram, has it closed again from inside the create, and checks that defaults,
// identity and the unsaved mark survive. Reopening it and dropping the wrapper must then delete
// the diagram in the engine.
TEST_F(DiagramTest, CreateSetsDefaultsReadsIdentityAndDeletesWhenUnsaved) {
  // Read-only, so that the definition bound at the close opens through the recording engine.
  diagramFields = {{12, "T"}, {14, "12"}, {21, "4"}};
  attributes = {{"Filled key", "x"}};
  struct P {
    const char* name;
    qint32 flags;
    bool key;
  };
  QList<qx::com::Ptr<MetaProperty>> properties;
  // Only properties with the 8 bit get a default. "Empty key" is read first and then set; "Filled
  // key" has 8 | 1 = 9, so it is read too, but it already holds "x" and is left alone. "Plain" is
  // no key and is set without a read, and "Unflagged" is skipped.
  for (const P& p : {P{"Empty key", 8, true}, P{"Filled key", 8 | 1, true}, P{"Plain", 8, false}, P{"Unflagged", 1, true}})
    properties << property(QString::fromLatin1(p.name), p.flags, p.key, QStringLiteral("dflt"));
  setMetaProperties(properties);
  auto dgm = qx::com::makePtr<Diagram>();
  dgm->SetQXClass(1);
  dgm->SetEncyclopedia(qx::com::ObjectRef(ency));
  auto sym = qx::com::makePtr<FakeSymbol>();
  sym->id = 1;
  bool closedDuringPump = false;
  // A close notification that arrives while the create lets messages run.
  QTimer::singleShot(0, [&] {
    // The zero timer fires only when messages are processed, so this runs inside CreateDiagram.
    // The symbol is added just before the close to show that the close detaches it.
    dgm->AddSymbolToCollection(qx::com::ObjectRef(sym));
    dgm->AfterDiagramClosed();
    closedDuringPump = true;
  });
  imf->clear();
  dgm->CreateDiagram(QStringLiteral("New"), 4);
  EXPECT_TRUE(closedDuringPump);

  QStringList attributeCalls;
  for (const auto& c : imf->calls()) {
    // Each entry is the member, the attribute's name, and then argument 3 of a get or argument 2
    // of a set, so both the order and the values are compared.
    if (c.member.contains("DiagramAttribute"))
      attributeCalls << c.member + " " + c.arguments.value(1).toString() +
                            (c.member.startsWith("QXGet") ? " " + c.arguments.value(3).toString()
                                                          : " " + c.arguments.value(2).toString());
  }
  EXPECT_EQ(attributeCalls, QStringList({"QXGetDiagramAttribute Empty key 2", "QXSetDiagramAttribute Empty key dflt",
                                         "QXGetDiagramAttribute Filled key 2", "QXSetDiagramAttribute Plain dflt"}));
  EXPECT_EQ(imf->members().first(), "QXCreateDiagram");
  EXPECT_EQ(dgm->ddId(), 12) << "kept through the close";
  EXPECT_EQ(dgm->GetCacheKey(), "R12");
  EXPECT_TRUE(dgm->isNewUnsaved());
  EXPECT_EQ(dgm->Handle(), 0) << "closed during the pump";
  EXPECT_EQ(sym->calls, QStringList({"ReleaseSymbol", "SetEncyclopedia Nothing", "SetDiagram Nothing"}));
  EXPECT_TRUE(ency->openObjectsAsReadOnly());

  // Reopened and released without Save: the diagram goes again.
  dgm->AfterDiagramOpened(88);
  // Cleared here so that a delete found below can only come from the release of the wrapper.
  imf->clear();
  dgm.reset();
  const auto& calls = imf->calls();
  bool deleted = false;
  // The delete is addressed by the new handle, 88, and not by the ddId, 12.
  for (const auto& c : calls) deleted |= c.member == "QXDeleteDiagram" && c.arguments.value(0).toInt() == 88;
  EXPECT_TRUE(deleted) << imf->members().join(' ').toStdString();
}

// An engine result is raised as kBase + 4096 plus the result, so 9 becomes kBase + 4105. For a Vox
// type the handle returned by the create serves as the ddId, and the wrapper itself keeps no
// handle.
TEST_F(DiagramTest, CreateFailureAndVoxCreate) {
  createResult = 9;
  auto dgm = qx::com::makePtr<Diagram>();
  dgm->SetEncyclopedia(qx::com::ObjectRef(ency));
  EXPECT_EQ(raisedBy([&] { dgm->CreateDiagram(QStringLiteral("New"), 4); }).number, kBase + 4096 + 9);

  createResult = 0;
  voxTypes = {6};
  definitionType = 6;
  createdHandle = 120;
  auto vox = qx::com::makePtr<Diagram>();
  vox->SetQXClass(1);
  vox->SetEncyclopedia(qx::com::ObjectRef(ency));
  // The error is dropped on purpose: the identity and the definition must already be in place when
  // opening the editor fails.
  raisedBy([&] { vox->CreateDiagram(QStringLiteral("Vox"), 6); });  // the Vox editor is not here
  EXPECT_EQ(vox->ddId(), 120) << "the engine's handle is the new ddId";
  EXPECT_EQ(vox->Handle(), 0);
  ASSERT_TRUE(vox->definitionObject());
  EXPECT_EQ(vox->definitionObject()->ddId(), 120);
  EXPECT_EQ(vox->GetCacheKey(), "R120");
}

// Covers a close notification that finds no ddId, one that reaches a deleted wrapper, and one
// whose definition cannot be opened.
TEST_F(DiagramTest, Notifications) {
  // ddId 0: 8195 under "Diagram.Hide".
  auto noId = qx::com::makePtr<Diagram>();
  noId->SetEncyclopedia(qx::com::ObjectRef(ency));
  noId->SetHandle(5);
  // Handle 5 is set but the ddId is still 0. The error carries Hide as its source although
  // AfterDiagramClosed was called.
  const Raised r = raisedBy([&] { noId->AfterDiagramClosed(); });
  EXPECT_EQ(r.number, kBase + 8195);
  EXPECT_TRUE(r.source.endsWith(".Diagram.Hide"));
  EXPECT_EQ(r.description, describedAs(kBase + 8195, "DDIdent" + LocalString(59)));

  // A deleted wrapper ignores the close.
  windows[11] = 31;
  diagramFields = {{12, "F"}};
  auto deleted = bound(11);
  deleted->setDeleted(true);
  imf->clear();
  deleted->AfterDiagramClosed();
  EXPECT_EQ(deleted->Handle(), 31);
  EXPECT_TRUE(imf->members().isEmpty());

  // A failing definition open leaves the encyclopedia's opening mode as it was.
  auto open = bound(11);
  imf->answer("QXOpenDefinition", 61);
  // The handle is already gone when the definition open fails, so the wrapper ends up closed in
  // spite of the error.
  EXPECT_NE(raisedBy([&] { open->AfterDiagramClosed(); }).number, 0);
  EXPECT_TRUE(ency->openObjectsAsReadOnly());
  EXPECT_EQ(open->Handle(), 0);
}

// Picture needs only the ddId, which goes to the engine as argument 0. A call that succeeds
// without giving a metafile raises 8197; a failing one raises the engine's result, here 5, as
// kBase + 4101.
TEST_F(DiagramTest, PictureWithoutAMetafileIsRefusedEvenOnADetachedWrapper) {
  auto dgm = qx::com::makePtr<Diagram>();
  dgm->SetDdId(14);
  imf->answer("QXGetDiagramMetaFile", 0);  // no metafile handle
  const Raised none = raisedBy([&] { dgm->Picture(); });
  EXPECT_EQ(none.number, kBase + 8197);
  EXPECT_TRUE(none.source.endsWith(".Diagram.Picture"));
  EXPECT_EQ(none.description, describedAs(kBase + 8197, LocalString(55)));
  ASSERT_FALSE(imf->calls().isEmpty());
  EXPECT_EQ(imf->calls().last().arguments.value(0).toInt(), 14);
  imf->answer("QXGetDiagramMetaFile", 5);
  EXPECT_EQ(raisedBy([&] { dgm->Picture(); }).number, kBase + 4096 + 5);
}

// Two wrappers stand for diagram 11: one from the cache and one opened directly on handle 31. The
// end of the second must not remove the first one's entry.
TEST_F(DiagramTest, WrapperOpenedAsCurrentStaysOutOfTheCache) {
  windows[11] = 31;
  diagramFields = {{12, "F"}};
  qint32 id = 11;
  auto cached = qx::com::toPtr<Diagram>(QVariant::fromValue(ency->GetDiagramById(id)));
  {
    auto current = qx::com::makePtr<Diagram>();
    current->SetDdId(11);
    current->SetQXClass(1);
    current->SetEncyclopedia(qx::com::ObjectRef(ency));
    current->OpenDiagram(31);
    EXPECT_TRUE(current->openedAsCurrent());
    EXPECT_FALSE(current->ReadOnly());
  }
  // `current` has ended by now, and the entry for 11 still leads to the first wrapper.
  EXPECT_EQ(ency->FindCachedDiagram(11).get(), cached.get());
  // Copied before the reset, because the failure message below needs the key after the wrapper is
  // gone.
  const QString key = cached->GetCacheKey();
  cached.reset();
  EXPECT_FALSE(ency->FindCachedDiagram(11)) << "a cached wrapper removes its own entry (" << key.toStdString() << ")";
}

}  // namespace
}  // namespace qx::main::test
