// The Encyclopedia's identity caches over the engine's own objects and a fresh copy of the
// sample encyclopedia: one live wrapper per key, the read-only letter from the public flag and
// from the read lock, the lock members' results, uncounted entries, the workspace reset and the
// close, and the diagram cache's letter taken from the engine.
#include "main/objectmodel/tests/EncyclopediaFixture.h"

#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/FaultInjection.h"

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

constexpr qint32 kInvalidObject = qx::com::vbObjectError + 8194;

TEST_F(EncyclopediaTest, OneLiveWrapperPerKeyAndOpeningMode) {
  const qint32 id = idOf("Process", "Order to Cash");
  ASSERT_GT(id, 0);
  const QString n = QString::number(id);

  qx::com::Ptr<Definition> w = lookup(id);
  QVariant idArg = id;  // as a client asks, by name with the id by reference
  QVariant again = qx::com::call(ency, "GetDefinitionById", {qx::com::byRef(idArg)});
  EXPECT_EQ(qx::com::toObjectRef(again).object(), w.get());
  EXPECT_EQ(w->GetCacheKey(), "W" + n);
  EXPECT_FALSE(w->ReadOnly());
  EXPECT_EQ(w->QXClass(), qx::com::call(w, "GetField", {qint32(DEFNFLD_QXMAJORTYPENUMBER)}).toInt());

  ency->setOpenObjectsAsReadOnly(true);
  qx::com::Ptr<Definition> r = lookup(id);
  EXPECT_NE(r, w);
  EXPECT_EQ(r->GetCacheKey(), "R" + n);
  EXPECT_TRUE(r->ReadOnly());
  EXPECT_EQ(lookup(id), r);
  ency->setOpenObjectsAsReadOnly(false);
  EXPECT_EQ(lookup(id), w) << "the writable wrapper stays cached under its key";
  EXPECT_EQ(w->GetCacheKey(), "W" + n);
  EXPECT_EQ(ency->DefinitionCount(), 2);
  EXPECT_EQ(EngineState::instance().openDefinitions().size(), 2);

  // The caches hold no counts: dropping the client's references ends the wrappers, which
  // close their definitions in the engine and leave the cache.
  again.clear();
  idArg.clear();
  w.reset();
  EXPECT_EQ(ency->DefinitionCount(), 1);
  r.reset();
  EXPECT_EQ(ency->DefinitionCount(), 0);
  EXPECT_TRUE(EngineState::instance().openDefinitions().isEmpty());
}

TEST_F(EncyclopediaTest, ReadLockMakesLookupsReadOnlyUntilTheCountIsBackAtZero) {
  const qint32 id = idOf("Process", "Order to Cash");
  qint32 read = NETOPENREAD, update = NETOPENUPDATE;
  bool commit = true;

  ASSERT_TRUE(ency->OpenLock(read));
  EXPECT_EQ(ency->GetKeySuffix(), "R");
  ASSERT_TRUE(ency->OpenLock(update));
  qx::com::Ptr<Definition> def = lookup(id);
  EXPECT_EQ(def->GetCacheKey(), "R" + QString::number(id));
  EXPECT_TRUE(def->ReadOnly());
  EXPECT_FALSE(ency->CloseUnLock(update)) << "False is success";
  EXPECT_EQ(ency->GetKeySuffix(), "R") << "one lock is still held";
  EXPECT_FALSE(ency->CloseUnLockCommit(read, commit));
  EXPECT_EQ(ency->GetKeySuffix(), "W");

  // A read lock taken while another lock is held does not make lookups read-only.
  ASSERT_TRUE(ency->OpenLock(update));
  ASSERT_TRUE(ency->OpenLock(read));
  EXPECT_EQ(ency->GetKeySuffix(), "W");
  EXPECT_FALSE(ency->CloseUnLock(read));
  EXPECT_FALSE(ency->CloseUnLock(update));

  // Refusals answer through the results only and change nothing.
  qint32 unknownMode = 4;
  EXPECT_FALSE(ency->OpenLock(unknownMode));
  EXPECT_EQ(ency->GetKeySuffix(), "W");
  ASSERT_TRUE(ency->OpenLock(read));
  qx::engine::FaultInjector::instance().failCall(QStringLiteral("CloseUnlockEncyclopediaExt"), 131);
  EXPECT_TRUE(ency->CloseUnLock(read)) << "True is a refusal";
  EXPECT_EQ(ency->GetKeySuffix(), "R");
  EXPECT_FALSE(ency->CloseUnLock(read));
  EXPECT_EQ(ency->GetKeySuffix(), "W");
}

TEST_F(EncyclopediaTest, ResetCachesAndCloseDetachHeldWrappers) {
  const qint32 id = idOf("Process", "Order to Cash");
  qx::com::Ptr<Definition> held = lookup(id);
  const qint32 handle = held->Handle();
  ASSERT_NE(handle, 0);

  ency->ResetCaches();
  EXPECT_EQ(ency->DefinitionCount(), 0);
  EXPECT_EQ(held->ddId(), id);
  EXPECT_EQ(held->Handle(), handle);
  EXPECT_EQ(held->QXClass(), lookup(id)->QXClass());
  for (const char* member : {"name", "Encyclopedia"}) {
    try {
      qx::com::get(held, member);
      ADD_FAILURE() << member << " answered on a detached wrapper";
    } catch (const qx::com::ComError& e) {
      EXPECT_EQ(e.number(), kInvalidObject) << member;
      EXPECT_EQ(e.description(), qx::com::ComError(e.number(), LocalString(49)).description());
    }
  }
  EXPECT_THROW(held->GetField(DEFNFLD_QXNAME), qx::com::ComError);
  qx::com::Ptr<Definition> fresh = lookup(id);
  EXPECT_NE(fresh, held);
  EXPECT_EQ(ency->DefinitionCount(), 1);

  // Closing: the caches go, every wrapper is detached, lookups find nothing and a held wrapper
  // ends without engine calls.
  ency->CloseEncyclopedia();
  EXPECT_EQ(ency->DefinitionCount(), 0);
  EXPECT_FALSE(ency->FindCachedDefinition(id));
  EXPECT_TRUE(engineCallsDuring([&] { fresh.reset(); }).isEmpty());
  EXPECT_TRUE(engineCallsDuring([&] { held.reset(); }).isEmpty());
  EXPECT_TRUE(ency->metaModel().isNothing());
}

// A workspace switch in the engine drops every handle and lock of the old workspace itself,
// so the wrappers the reset detached leave nothing locked behind.
TEST_F(EncyclopediaTest, WorkspaceSwitchLeavesNoLockOfTheOldWrappers) {
  auto* engineEncyclopedia = EngineState::instance().encyclopedia();
  const QList<qx::engine::Workspace> workspaces = engineEncyclopedia->workspaces();
  qint32 other = 0;
  for (const qx::engine::Workspace& w : workspaces)
    if (w.id != engineEncyclopedia->currentWorkspace()) other = w.id;
  if (other == 0) GTEST_SKIP() << "the sample has a single workspace";
  const qint32 id = idOf("Process", "Order to Cash");
  qx::com::Ptr<Definition> held = lookup(id);
  ASSERT_GT(EngineState::instance().encyclopediaLockCount(), 0);

  ency->ResetCaches();
  qx::engine::Error err;
  ASSERT_TRUE(EngineState::instance().setWorkspace(other, &err)) << err.message.toStdString();
  ency->OnWorkspaceOpen();
  EXPECT_EQ(EngineState::instance().encyclopediaLockCount(), 0);
  EXPECT_TRUE(EngineState::instance().openDefinitions().isEmpty());
  EXPECT_TRUE(engineCallsDuring([&] { held.reset(); }).isEmpty());
  EXPECT_TRUE(FakeMetaModel::calls().contains("RefreshUpdateStatus"));
}

TEST_F(EncyclopediaTest, MetaModelIsMadeThroughTheClassRegistry) {
  EXPECT_EQ(FakeMetaModel::calls(), QStringList({"SetParentEncyclopedia Encyclopedia", "InitMetaModel"}));
  EXPECT_FALSE(ency->metaModel().isNothing());
  EXPECT_FALSE(ency->tempFilesObj().isNothing());
}

TEST_F(EncyclopediaTest, DiagramCacheTakesTheLetterFromTheEngine) {
  const QList<qint32> diagrams = EngineState::instance().encyclopedia()->store().find({1, 0, {}, 0});
  ASSERT_FALSE(diagrams.isEmpty());
  qint32 id = diagrams.first();

  ency->setOpenObjectsAsReadOnly(true);
  const qx::com::ObjectRef dgm = ency->GetDiagramById(id);
  ency->setOpenObjectsAsReadOnly(false);
  const qx::com::ObjectRef writable = ency->GetDiagramById(id);
  EXPECT_NE(writable.object(), dgm.object());
  EXPECT_EQ(ency->DiagramCount(), 2) << "a writable wrapper joined the read-only one";
  EXPECT_EQ(qx::com::call(dgm, "GetCacheKey").toString(), "R" + QString::number(id));

  // Not open in the engine: the public flag's letter.
  EXPECT_FALSE(ency->FindCachedDiagram(id) == dgm.object());
  // Open read-only in a window: the engine's letter, though the public flag says writable.
  qx::engine::Error err;
  const qint32 h = EngineState::instance().openDiagram(id, false, 0x7A01, &err);
  ASSERT_GT(h, 0) << err.message.toStdString();
  EngineState::instance().diagram(h)->viewOnly = true;
  EXPECT_EQ(ency->FindCachedDiagram(id).get(), dgm.object());

  ency->OnDiagramOpen(h);
  EXPECT_TRUE(FakeDiagram::calls().contains(QStringLiteral("AfterDiagramOpened %1 %2").arg(id).arg(h)));
  const QStringList before = FakeDiagram::calls();
  ency->OnDiagramClose(-5);  // no identity can be read: nothing happens
  EXPECT_EQ(FakeDiagram::calls(), before);

  ency->ResetCaches();
  EXPECT_TRUE(FakeDiagram::calls().contains(QStringLiteral("ReleaseDiagram %1").arg(id)));
  EXPECT_TRUE(FakeDiagram::calls().contains(QStringLiteral("SetEncyclopedia %1 Nothing").arg(id)));
  EXPECT_EQ(ency->DiagramCount(), 0);
}

}  // namespace
}  // namespace qx::main::test
