/*
 * Makes and keeps the wrappers that clients use for definitions and diagrams. A request by id
 * first looks in the matching cache and only on a miss creates a wrapper, opens it and files it
 * under a key. The key's letter comes from the opening mode, which both the read-only switch and
 * the read lock feed, or from the diagram itself, so one id can have an "R" and a "W" wrapper.
 * InitEncyclopedia must run before wrappers can be filed. ResetCaches and CloseEncyclopedia detach
 * the live wrappers before they drop the entries.
 */
#include "main/objectmodel/Encyclopedia.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/Statline.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/MetaModelCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

#include <cstdint>

namespace qx::main {

namespace {

constexpr qint32 kClassDiagram = 1;
constexpr qint32 kClassDefinition = 3;
constexpr qint32 kNetId = 9500;
constexpr qint32 DIAGFLD_BREADONLY = 12;
constexpr qint32 DIAGFLD_QXIDENTITY = 14;
constexpr qint32 kDiagramFieldMax = 81;
// Descriptions put before a failure's own when a lookup cannot open its item.
constexpr qint32 kDefinitionOpenFailedText = 72;
constexpr qint32 kDiagramOpenFailedText = 76;
constexpr qint32 kMetaModelCheckStatus = 450;
// The collection's error for a key already present, and for a collection that is gone.
constexpr int kDuplicateKey = 457;
constexpr int kNoObject = 91;

const char* const kDiagramProgId = "QXModeler.Diagram";
const char* const kMetaModelProgId = "QXModeler.MetaModel";

QString cacheKey(const QString& letter, qint32 id) { return letter + QString::number(id); }

// The definition cache's entry for a key as cacheKey makes it ("R" or "W" and the id).
qint64 definitionEntry(bool readOnly, qint32 id) { return (qint64(readOnly) << 32) | quint32(id); }
// Reverses cacheKey: the letter gives the high half, the rest the low half. "R4711" becomes
// 4294967296 + 4711 = 4294972007, and "W4711" becomes plain 4711. The quint32 cast in the other
// overload keeps a negative id's sign bits out of the high half.
qint64 definitionEntry(const QString& key) { return definitionEntry(key.startsWith(u'R'), QStringView(key).mid(1).toInt()); }

// A diagram field as text; the engine's result in *rc.
QString diagramField(qint32 hDgm, qint32 field, qint32* rc) {
  // The engine writes its answer into args[2], so the text goes in already sized: 82 blanks, one
  // more than the 81 characters allowed by the last argument.
  QVariantList args{hDgm, field, QString(82, u' '), kDiagramFieldMax};
  *rc = ImfCall("QXGetDiagramField", args);
  return args[2].toString();
}

using LockFn = int32_t (*)(int32_t, int32_t);
using CommitFn = int32_t (*)(int32_t, int32_t, int32_t);

}  // namespace

Encyclopedia::Encyclopedia() = default;
Encyclopedia::~Encyclopedia() = default;

// ---- lookups ----------------------------------------------------------------------------

qx::com::Ptr<Definition> Encyclopedia::FindCachedDefinition(qint32 ddId) const {
  if (!m_colDefinitions) return {};
  // Only the current mode is searched. A wrapper cached as "W4711" is not found while the
  // encyclopedia opens read-only.
  const auto it = m_colDefinitions->constFind(definitionEntry(IsOpeningReadOnly(), ddId));
  // lock gives null for a wrapper that has ended or is ending, which callers treat like a missing
  // entry.
  return it == m_colDefinitions->cend() ? qx::com::Ptr<Definition>() : it->lock();
}

// An open window outranks the opening mode. When the engine finds a window for the id, its handle
// arrives in args[1] and that window's read-only field picks the letter; without a window the
// current mode does.
qx::com::Ptr<qx::com::Object> Encyclopedia::FindCachedDiagram(qint32 ddId) const {
  try {
    if (!m_colDiagrams) return {};
    QString letter = GetKeySuffix();
    QVariantList args{ddId, 0};
    if (ImfCall("QXFindWindowById", args) == 0) {
      qint32 rc = 0;
      const QString readOnly = diagramField(args[1].toInt(), DIAGFLD_BREADONLY, &rc);
      // A field that cannot be read raises here and ends in the catch below, so the lookup reports
      // a miss rather than trying a doubtful letter.
      CheckImfResult(rc);
      letter = IsTrueText(readOnly) ? QStringLiteral("R") : QStringLiteral("W");
    }
    const auto it = m_colDiagrams->constFind(cacheKey(letter, ddId));
    return it == m_colDiagrams->cend() ? qx::com::Ptr<qx::com::Object>() : it->lock();
  } catch (const qx::com::ComError&) {
    // A lookup never fails: an engine that cannot answer means no cached diagram.
    return {};
  }
}

// On a miss the new wrapper gets its id, class and encyclopedia before OpenDefinition runs. It
// enters the cache only after a successful opening, so a failed one leaves no entry behind.
qx::com::ObjectRef Encyclopedia::GetDefinitionById(qint32& Id) {
  if (qx::com::Ptr<Definition> cached = FindCachedDefinition(Id)) return cached;
  qx::com::Ptr<Definition> def = qx::com::makePtr<Definition>();
  def->SetDdId(Id);
  def->SetQXClass(kClassDefinition);
  def->SetEncyclopedia(this);
  try {
    def->OpenDefinition();
  } catch (const qx::com::ComError& e) {
    // The wrapper goes uncached; it is detached first so that its end makes no engine call
    // for a definition it never opened.
    def->SetEncyclopedia(nullptr);
    def.reset();
    // The number of the original error is kept, so callers can still test for it; only the text
    // gains a lead.
    RaiseError(e.number(), QStringLiteral("Encyclopedia.GetDefinitionById"),
               LocalString(kDefinitionOpenFailedText) + e.description());
  }
  try {
    // Class 3 was provisional. The major type can be read only now that the definition is open,
    // and it replaces the 3 when the engine delivers it.
    def->SetQXClass(qx::vb::CLng(def->GetField(DEFNFLD_QXMAJORTYPENUMBER)));
  } catch (const qx::com::ComError&) {
    // The class stays 3 when the engine cannot tell the major type.
  }
  // The key is stored on the wrapper as well as in the cache, because removal later finds the
  // entry through the wrapper's stored key.
  def->SetCacheKey(cacheKey(GetKeySuffix(), Id));
  addDefinition(def->GetCacheKey(), def.get());
  return def;
}

qx::com::ObjectRef Encyclopedia::GetDiagramById(qint32& Id) {
  if (qx::com::Ptr<qx::com::Object> cached = FindCachedDiagram(Id)) return cached;
  qx::com::Ptr<qx::com::Object> dgm;
  try {
    dgm = qx::com::createObject(QString::fromLatin1(kDiagramProgId));
    DiagramWrappers& wrappers = diagramWrappers();
    wrappers.SetDdId(*dgm, Id);
    wrappers.SetQXClass(*dgm, kClassDiagram);
    wrappers.SetEncyclopedia(*dgm, this);
    wrappers.OpenDiagram(*dgm);
  } catch (const qx::com::ComError& e) {
    // dgm is still null when the creation by ProgID was what failed; then there is nothing to
    // detach.
    if (dgm) {
      try {
        diagramWrappers().SetEncyclopedia(*dgm, nullptr);
      } catch (const qx::com::ComError&) {
        // Dropping the wrapper goes on regardless.
      }
    }
    dgm.reset();
    RaiseError(e.number(), QStringLiteral("Encyclopedia.GetDiagramById"),
               LocalString(kDiagramOpenFailedText) + e.description());
  }
  // The letter comes from the opened diagram, not from the encyclopedia's mode as it does for
  // definitions. It must therefore be asked for after OpenDiagram.
  const QString key = cacheKey(diagramWrappers().GetKeySuffix(*dgm), Id);
  diagramWrappers().SetCacheKey(*dgm, key);
  addDiagram(key, dgm.get());
  return dgm;
}

// ---- cache entries ----------------------------------------------------------------------

void Encyclopedia::addDefinition(const QString& key, Definition* def) {
  if (!m_colDefinitions) qx::com::raiseError(kNoObject);
  const qint64 entry = definitionEntry(key);
  const auto it = m_colDefinitions->constFind(entry);
  // An entry of a wrapper that is ending counts as gone: it removes itself right after.
  if (it != m_colDefinitions->cend() && it->lock()) qx::com::raiseError(kDuplicateKey);
  // insert replaces a dead entry under the same key, so a wrapper that has ended but not yet
  // removed itself does not block its successor.
  m_colDefinitions->insert(entry, def);
}

void Encyclopedia::addDiagram(const QString& key, qx::com::Object* dgm) {
  if (!m_colDiagrams) qx::com::raiseError(kNoObject);
  const auto it = m_colDiagrams->constFind(key);
  if (it != m_colDiagrams->cend() && it->lock()) qx::com::raiseError(kDuplicateKey);
  // As with definitions, this overwrites an entry whose wrapper is gone; a live one has already
  // raised 457.
  m_colDiagrams->insert(key, dgm);
}

void Encyclopedia::AddDefinitionToCollection(Definition* def) {
  // The wrapper carries the key even when addDefinition then raises 457. Its later removal does no
  // harm to the holder of that key, since RemoveDefinitionFromCollection compares the wrapper as
  // well as the key.
  def->SetCacheKey(cacheKey(def->GetKeySuffix(), def->ddId()));
  addDefinition(def->GetCacheKey(), def);
}

// Moves a wrapper to another id. With oldId 10 and newId 25 a writable wrapper loses "W10" and
// gains "W25". An oldId of 0 means that there is no former entry to remove.
void Encyclopedia::RekeyDefinition(qint32 oldId, qint32 newId, Definition* def) {
  if (oldId != 0) {
    def->SetDdId(oldId);
    RemoveDefinitionFromCollection(def);
    def->SetDdId(newId);
  }
  // A newId of 0 leaves the wrapper out of the cache, after its old entry has gone.
  if (newId == 0) return;
  def->SetCacheKey(cacheKey(def->GetKeySuffix(), newId));
  addDefinition(def->GetCacheKey(), def);
}

void Encyclopedia::RemoveDefinitionFromCollection(const Definition* def) {
  if (!m_colDefinitions || !def || def->GetCacheKey().isEmpty()) return;
  // The entry is compared through get, not lock, so that a wrapper which is just ending can still
  // recognise and remove its own entry. Dead entries found under the key go too.
  const auto it = m_colDefinitions->find(definitionEntry(def->GetCacheKey()));
  // Only the wrapper's own entry: another wrapper may have taken the key since.
  if (it != m_colDefinitions->end() && (it->get() == def || !it->get())) m_colDefinitions->erase(it);
}

void Encyclopedia::AddDiagramToCollection(qx::com::Object* dgm) {
  DiagramWrappers& wrappers = diagramWrappers();
  const QString key = cacheKey(wrappers.GetKeySuffix(*dgm), wrappers.DdId(*dgm));
  wrappers.SetCacheKey(*dgm, key);
  addDiagram(wrappers.GetCacheKey(*dgm), dgm);
}

void Encyclopedia::RekeyDiagram(qint32 oldId, qint32 newId, qx::com::Object* dgm) {
  DiagramWrappers& wrappers = diagramWrappers();
  if (oldId != 0) {
    wrappers.SetDdId(*dgm, oldId);
    RemoveDiagramFromCollection(dgm);
    wrappers.SetDdId(*dgm, newId);
  }
  // The read-only state is read anew and put on the wrapper before the key is built. This happens
  // for a newId of 0 as well, although no key follows then.
  const QString readOnly = wrappers.GetField(*dgm, DIAGFLD_BREADONLY);
  wrappers.SetReadOnly(*dgm, IsTrueText(readOnly));
  if (newId == 0) return;
  // The id is taken from the wrapper, not from newId. With an oldId of 0 nothing here sets it, so
  // the caller must have done so beforehand.
  const QString key = cacheKey(wrappers.GetKeySuffix(*dgm), wrappers.DdId(*dgm));
  wrappers.SetCacheKey(*dgm, key);
  addDiagram(key, dgm);
}

void Encyclopedia::RemoveDiagramFromCollection(qx::com::Object* dgm) {
  try {
    if (!m_colDiagrams || !dgm) return;
    const auto it = m_colDiagrams->find(diagramWrappers().GetCacheKey(*dgm));
    if (it != m_colDiagrams->end() && (it->get() == dgm || !it->get())) m_colDiagrams->erase(it);
  } catch (const qx::com::ComError&) {
    // Removal never fails.
  }
}

// Counts entries, not live wrappers: one that has ended but whose entry is still there is
// included. Without a cache the answer is 0.
qint32 Encyclopedia::DefinitionCount() const { return m_colDefinitions ? qint32(m_colDefinitions->size()) : 0; }
qint32 Encyclopedia::DiagramCount() const { return m_colDiagrams ? qint32(m_colDiagrams->size()) : 0; }

// ---- locks ------------------------------------------------------------------------------

bool Encyclopedia::OpenLock(qint32& LockMode) {
  try {
    if (engineLibraryFunction<LockFn>("OpenLockEncyclopediaExt")(LockMode, kNetId) != 0) return false;
  } catch (const qx::com::ComError&) {
    // A lock member answers only by its result.
    return false;
  }
  // Only a read lock taken while no other is held turns the opening mode read-only. Mode 2
  // followed by mode 1 leaves the flag off with a count of 2.
  if (LockMode == NETOPENREAD && m_lngLockCount == 0) m_blnReadLocked = true;
  ++m_lngLockCount;
  return true;
}

namespace {
// Lowers the count after a successful release; the read lock goes with the last one.
void countRelease(qint32& count, bool& readLocked) {
  // After a read lock and then an update lock the count is 2. The first release, whichever mode it
  // names, brings it to 1 and keeps the flag; the second reaches 0 and clears it.
  if (--count == 0) readLocked = false;
}
}  // namespace

bool Encyclopedia::CloseUnLock(qint32& LockMode) {
  try {
    // A refusal leaves the count and the read flag as they were, since the lock is still held.
    if (engineLibraryFunction<LockFn>("CloseUnlockEncyclopediaExt")(LockMode, kNetId) != 0) return true;
  } catch (const qx::com::ComError&) {
    return true;
  }
  countRelease(m_lngLockCount, m_blnReadLocked);
  return false;
}

bool Encyclopedia::CloseUnLockCommit(qint32& LockMode, bool& bCommit) {
  try {
    if (engineLibraryFunction<CommitFn>("CloseUnlockCommitEncyclopediaExt")(LockMode, kNetId, bCommit ? 1 : 0) != 0)
      return true;
  } catch (const qx::com::ComError&) {
    return true;
  }
  countRelease(m_lngLockCount, m_blnReadLocked);
  return false;
}

// ---- life -------------------------------------------------------------------------------

qx::com::ObjectRef Encyclopedia::application() const { return qx::com::ObjectRef(m_application.lock()); }

void Encyclopedia::SetMetaModel(qx::com::Ptr<qx::com::Object> metaModel) { m_objMetaModel = std::move(metaModel); }

void Encyclopedia::InitEncyclopedia() {
  m_colDefinitions.emplace();
  m_colDiagrams.emplace();
  // The metamodel classes live in a higher area and are made by ProgID; without them the
  // encyclopedia works on, with no MetaModel.
  qx::com::Ptr<qx::com::Object> metaModel;
  try {
    metaModel = qx::com::tryCreateObject(QString::fromLatin1(kMetaModelProgId));
    if (metaModel) {
      // The parent is set before InitMetaModel, so that the metamodel already knows its
      // encyclopedia when it initialises.
      metaModelCalls().SetParentEncyclopedia(*metaModel, this);
      metaModelCalls().InitMetaModel(*metaModel);
    }
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("Encyclopedia: the metamodel could not be made: %1 - %2").arg(e.number()).arg(e.description()));
  }
  // Must come before RegenerateMetaModelCache, which passes on whatever metaModel() returns.
  SetMetaModel(metaModel);
  m_blnOpenObjectsAsReadOnly = false;
  m_strAuditID.clear();
  m_objTempFiles = FileUtilsObject();
  // The True or False is dropped here, but an error raised inside still reaches the caller of
  // InitEncyclopedia.
  RegenerateMetaModelCache();
}

bool Encyclopedia::RegenerateMetaModelCache() {
  // Only encyclopedias of the LibNet format keep a metamodel cache for the services engine.
  if (!encyStatusChecks().IsEncyStatusBit4Set()) return true;
  SetStatusPanelText(1, LocalString(kMetaModelCheckStatus));
  bool handed = false;
  try {
    handed = HandMetaModelCacheToEngine(metaModel(), true);
  } catch (...) {
    // The status text is cleared on this path too; otherwise the check message would stay in the
    // panel after a failure.
    SetStatusPanelText(1, QString());
    throw;
  }
  SetStatusPanelText(1, QString());
  return handed;
}

void Encyclopedia::ReleaseAllObjects() {
  if (m_colDefinitions) {
    // The loop runs over a copy, because a detached wrapper may end and remove its own entry,
    // which would upset iterators over the live hash. The same holds for the diagrams below.
    const DefinitionCache entries = *m_colDefinitions;
    for (const auto& entry : entries)
      if (qx::com::Ptr<Definition> def = entry.lock()) def->SetEncyclopedia(nullptr);
  }
  if (m_colDiagrams) {
    const DiagramCache entries = *m_colDiagrams;
    for (const auto& entry : entries) {
      qx::com::Ptr<qx::com::Object> dgm = entry.lock();
      if (!dgm) continue;
      try {
        diagramWrappers().ReleaseDiagram(*dgm);
        diagramWrappers().SetEncyclopedia(*dgm, nullptr);
      } catch (const qx::com::ComError& e) {
        // One diagram that fails is logged and the loop goes on, so the remaining ones are still
        // released.
        WriteLog(QStringLiteral("Encyclopedia: releasing a diagram failed: %1 - %2").arg(e.number()).arg(e.description()));
      }
    }
  }
}

void Encyclopedia::ResetCaches() {
  // Must precede the new caches: the wrappers to detach are known only through the old entries.
  ReleaseAllObjects();
  m_colDefinitions.emplace();
  m_colDiagrams.emplace();
}

void Encyclopedia::OnWorkspaceOpen() {
  if (m_objMetaModel) metaModelCalls().RefreshUpdateStatus(*m_objMetaModel);
}

namespace {
void notifyDiagram(Encyclopedia& ency, qint32 hDgm, bool opened) {
  qint32 rc = 0;
  const QString identity = diagramField(hDgm, DIAGFLD_QXIDENTITY, &rc);
  if (rc != 0) return;
  try {
    // Val reads the leading number of the text and gives 0 when there is none.
    const qint32 ddId = qint32(qx::vb::Val(identity));
    if (qx::com::Ptr<qx::com::Object> dgm = ency.FindCachedDiagram(ddId)) {
      if (opened)
        diagramWrappers().AfterDiagramOpened(*dgm, hDgm);
      else
        diagramWrappers().AfterDiagramClosed(*dgm);
    }
  } catch (const qx::com::ComError&) {
    // The notification changes nothing when the wrapper cannot follow.
  }
}
}  // namespace

void Encyclopedia::OnDiagramOpen(qint32 hDgm) { notifyDiagram(*this, hDgm, true); }
void Encyclopedia::OnDiagramClose(qint32 hDgm) { notifyDiagram(*this, hDgm, false); }

void Encyclopedia::CloseEncyclopedia() {
  // The wrappers are detached while the caches still list them. After the resets below, lookups
  // find nothing and filing a wrapper raises 91.
  ReleaseAllObjects();
  m_colDefinitions.reset();
  m_colDiagrams.reset();
  SetMetaModel(nullptr);
  m_objTempFiles.reset();
  m_metaDataSession.reset();
}

}  // namespace qx::main
