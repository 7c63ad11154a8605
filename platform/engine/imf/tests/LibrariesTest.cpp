// The engine libraries loaded by name as their callers load them, over the engine state.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/win/Library.h"
#include "platform/win/MessageBox.h"
#include "platform/engine/QxDbio.h"

#include <cstring>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// Resolves exports of the qxdesign, qxdbio, qxadoio and qxedit libraries by name and calls them
// through bare function pointers, so the export names, argument lists and return codes are all
// under test. The helper casts the address to whatever pointer type the call names, and nothing
// checks that type against the export, so the two must be kept in step by hand. Effects are read
// back through EngineState, the store and the recording host, which the exports share with the
// tests. That state outlives a single call, so counts are compared with earlier values and
// settings are put back.
template <class F>
F proc(const char* library, const char* name) {
  const qx::win::HMODULE module = qx::win::LoadLibrary(QString::fromLatin1(library));
  EXPECT_NE(module, 0u) << library;
  auto p = reinterpret_cast<F>(qx::win::GetProcAddress(module, name));
  EXPECT_NE(p, nullptr) << library << "!" << name;
  return p;
}

}  // namespace

TEST_F(EngineTest, QxDesignLocksSelectionAndMetamodel) {
  auto lockCount = proc<int32_t (*)()>("qxdesign.dll", "GetEncyLockCount");
  auto lock = proc<int32_t (*)(int32_t, int32_t)>("qxdesign.dll", "OpenLockEncyclopediaExt");
  auto unlock = proc<int32_t (*)(int32_t, int32_t)>("qxdesign.dll", "CloseUnlockEncyclopediaExt");
  // Compared with the count found here, so the test does not rely on the engine starting with no
  // locks.
  const int32_t before = lockCount();
  EXPECT_EQ(lock(2, 9500), 0);
  EXPECT_EQ(lockCount(), before + 1);
  EXPECT_EQ(unlock(2, 9500), 0);
  EXPECT_EQ(unlock(2, 9500), 0);  // unmatched: the count never goes below
  EXPECT_EQ(lockCount(), before);
  EXPECT_NE(lock(7, 9500), 0);

  // The result is 32 bits wide, so 65535 stays positive and a comparison with -1 would fail.
  EXPECT_EQ(proc<int32_t (*)()>("qxdesign.dll", "xpGetFirstSelect")(), 65535);
  EXPECT_EQ(proc<int32_t (*)(int32_t)>("qxdesign.dll", "iGetSelectedType")(3), 0);
  // These int16_t answers use -1 for true and 0 for false, so a comparison with 1 would fail.
  EXPECT_EQ(proc<int16_t (*)(int32_t)>("qxdesign.dll", "bEntTypeIsLine")(41), -1);
  EXPECT_EQ(proc<int16_t (*)(int32_t)>("qxdesign.dll", "bEntTypeIsLine")(40), 0);
  EXPECT_EQ(proc<int32_t (*)(int32_t)>("qxdesign.dll", "SymbolRepresentsRepConType")(41), 2);
  EXPECT_EQ(proc<int32_t (*)(int32_t)>("qxdesign.dll", "FirstSymbolRepresentsDefinition")(40), 30);

  // One attribute as text, cut at the caller's buffer (never half a character).
  auto info4 = proc<int16_t (*)(int32_t, int32_t, int32_t, int16_t, char*, int16_t)>("qxdesign.dll",
                                                                                    "GetMetaItemInformation4");
  char buffer[12];
  // Filled with nonzero bytes, so "T" matches only if the call writes its own terminator.
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_EQ(info4(2, 40, 0, 13, buffer, 12), 0);
  EXPECT_STREQ(buffer, "T");
  EXPECT_NE(info4(2, 40, 0, 99, buffer, 12), 0);

  // The standard field types reach the shell one by one.
  host.clear();
  proc<void (*)(int32_t)>("qxdesign.dll", "bReportInitialFieldInfoInner")(1);
  // Without this check the loop below would pass on an empty list of calls.
  EXPECT_GT(host.calls().size(), 0);
  for (const auto& c : host.calls()) EXPECT_EQ(c.member, "CallbackBuildStdTypes");
}

TEST_F(EngineTest, QxDesignIdentityCannotBeTakenOver) {
  auto setAuditId = proc<int32_t (*)(char*)>("qxdesign.dll", "QXSetAuditId");
  char same[] = "sample";
  EXPECT_EQ(setAuditId(same), 0);
  // A writable array, because the export writes the current audit id back over the text it was
  // given.
  char other[] = "ADMINISTRATOR";
  EXPECT_NE(setAuditId(other), 0);
  EXPECT_STREQ(other, "SAMPLE");  // the logged-in user's audit id comes back
  EXPECT_EQ(EngineState::instance().auditId(), "SAMPLE");
}

TEST_F(EngineTest, QxDesignLockOpenByAnotherSession) {
  OpenOptions other;
  other.auditId = QStringLiteral("OTHER");
  // Opened on the same path as the fixture's encyclopedia but under another audit id, so the two
  // sessions compete for one item.
  auto second = Encyclopedia::open(ency, other);
  ASSERT_TRUE(second);
  int32_t id = idOf(kDefinitionClass, QStringLiteral("Customer"));
  ASSERT_TRUE(second->store().lock(id));
  auto openLock = proc<int32_t (*)(int32_t, int32_t*, int32_t*, int32_t, int32_t, char*, int32_t)>(
      "qxdesign.dll", "OpenLockDefinitionInheritInner");
  // Starts at 0, so the -1 expected after the refusal can only have been written by the call.
  int32_t handle = 0;
  char message[200];
  EXPECT_EQ(openLock(1, &id, &handle, 1, 1, message, sizeof message), IME_DEFOPENFAILED);
  EXPECT_EQ(handle, -1);
  EXPECT_TRUE(QString::fromUtf8(message).contains("OTHER")) << message;
}

TEST_F(EngineTest, QxDesignCloseAllWindowsAsksBeforeClosingUnsavedDiagrams) {
  // The user's answer to "save the changes?": Yes saves and closes, No drops the changes and
  // closes, Cancel keeps the window and refuses the close; an unattended run asks no one and
  // keeps it. A clean window closes in every case.
  struct Case {
    const char* what;
    bool quiet;
    // 0 means that no answer is queued.
    int answer;
    // Expected both of the export's result and of the unsaved window.
    bool closed;
    bool saved;
  };
  const Case cases[] = {
      {"yes", false, qx::win::vbYes, true, true},
      {"no", false, qx::win::vbNo, true, false},
      {"cancel", false, qx::win::vbCancel, false, false},
      {"quiet", true, 0, false, false},
  };
  auto closeAll = proc<int16_t (*)(int16_t)>("qxdesign.dll", "bCloseAllWindowsInner");
  EngineState& st = EngineState::instance();
  // Looked up once before the loop: the "yes" case saves a new name, after which a search for the
  // old one would no longer find the diagram.
  const qint32 dirtyId = idOf(kDiagramClass, QStringLiteral("Sales Data Model"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qx::win::MessageBoxService::reset();
    if (c.answer) qx::win::MessageBoxService::queueAnswer(c.answer);
    EngineSession::instance().quietMode = c.quiet;
    const qint32 clean = st.openDiagram(idOf(kDiagramClass, QStringLiteral("Order to Cash")), false, 0x7001);
    const qint32 dirty = st.openDiagram(dirtyId, true, 0x7002);
    ASSERT_TRUE(clean && dirty);
    // The name differs in each case, so the stored one tells which round wrote it: after "yes"
    // saves "Sales Data Model yes", the "no" round must not leave "Sales Data Model no" in the
    // store.
    const QString renamed = QStringLiteral("Sales Data Model %1").arg(QLatin1String(c.what));
    st.diagram(dirty)->document.record().item.name = renamed;
    st.diagram(dirty)->document.markDirty();
    EXPECT_EQ(closeAll(-1) != 0, c.closed);
    EXPECT_EQ(st.diagram(clean), nullptr);
    EXPECT_EQ(st.diagram(dirty) == nullptr, c.closed);
    // Two diagrams are open but at most one box appears, since the clean one raises no question.
    EXPECT_EQ(qx::win::MessageBoxService::recorded().size(), c.quiet ? 0 : 1);
    Item stored;
    ASSERT_TRUE(st.encyclopedia()->store().read(dirtyId, &stored));
    EXPECT_EQ(stored.name == renamed, c.saved) << stored.name.toStdString();
    // The refused close leaves the window open, so it is closed here under the number it was
    // opened with, before the next round opens the diagram again.
    if (!c.closed) st.closeDiagram(0x7002);
  }
  // The session is a singleton and the last case leaves it quiet, which would carry over into
  // later tests.
  EngineSession::instance().quietMode = false;
  qx::win::MessageBoxService::reset();
  ASSERT_TRUE(host.members().contains("DiagramClose"));
}

TEST_F(EngineTest, QxDbioAndQxAdoioByControlBlock) {
  auto controlBlock = proc<int32_t (*)()>("qxdbio.dll", "QXDBIO_GetControlBlock");
  auto exists = proc<int32_t (*)(int32_t, const char*, int32_t*)>("qxdbio.dll", "QXDBIO_EncyFileExists_Where");
  const int32_t cb = controlBlock();
  ASSERT_NE(cb, 0);
  int32_t where = 0;
  EXPECT_NE(exists(cb, "notes\\readme.txt", &where), 0);
  EXPECT_NE(where, 0);

  auto status = proc<int32_t (*)(int32_t, int32_t*)>("qxadoio.dll", "ADO_GetEncyStatus");
  auto libnet = proc<int32_t (*)(int32_t)>("qxadoio.dll", "ADO_SetLibNetEncySchema");
  auto execute = proc<int32_t (*)(int32_t, const char*)>("qxadoio.dll", "QXADOIO_ExecuteSQL");
  // With -1 every bit is set, so the test of bit 4 below passes only if the call really writes the
  // word.
  int32_t word = -1;
  EXPECT_EQ(status(cb, &word), 0);
  EXPECT_EQ(word & 4, 0);
  EXPECT_EQ(libnet(cb), 0);
  EXPECT_EQ(status(cb, &word), 0);
  // The same bit was clear before ADO_SetLibNetEncySchema ran, so the change comes from that call.
  EXPECT_EQ(word & 4, 4);
  EXPECT_EQ(execute(cb, "exec SP_QX_AddPropertiesXMLColumn"), 0);
  EXPECT_EQ(execute(cb, "exec QXSP_DeleteZWReaderViews 1,'','',''"), 0);
  // Any other text is refused and never run.
  EXPECT_NE(execute(cb, "DELETE FROM Entity"), 0);
  // The refusal code alone would not prove that the statement did not run; an entity that can
  // still be found does.
  EXPECT_NE(idOf(kDefinitionClass, QStringLiteral("Customer")), 0);
  EXPECT_NE(status(cb + 1, &word), 0);

  EngineState::instance().closeEncyclopedia();
  // The control block exists only while an encyclopedia is open, and 0 stands for none.
  EXPECT_EQ(controlBlock(), 0);
  EXPECT_NE(status(cb, &word), 0);  // a stale control block
}

namespace {

// An editor that asks qxedit about the item while it is open.
class AskingDialogs : public EngineDialogs {
 public:
  // Called by the engine in the middle of the edit, the one moment when the item counts as being
  // edited. An unknown handle asks about id 0 instead of reading through a null pointer.
  Answer editDefinition(qint32 handle, bool, qint32) override {
    const OpenDefinition* d = EngineState::instance().definition(handle);
    duringEdit = ask(d ? d->record.item.ddId : 0);
    return Answer::Cancel;
  }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  int16_t (*ask)(int32_t) = nullptr;
  // Starts at the "no" answer, so -1 afterwards proves both that the editor was called and that
  // the export said yes.
  int16_t duringEdit = 0;
};

}  // namespace

TEST_F(EngineTest, QxEditTellsWhileAnItemIsEdited) {
  auto beingEdited = proc<int16_t (*)(int32_t)>("qxedit.dll", "bIsItemBeingEdited");
  auto dialogs = std::make_shared<AskingDialogs>();
  dialogs->ask = beingEdited;
  // Must be installed before the run below, which is what opens the editor.
  setEngineDialogs(dialogs);
  const qint32 id = idOf(kDefinitionClass, QStringLiteral("Customer"));
  run({{"QXEditDefinition", {id, 0}, 0}});
  EXPECT_EQ(dialogs->duringEdit, -1);
  EXPECT_EQ(beingEdited(id), 0);
}
