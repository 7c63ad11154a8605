// The services engine: items created, opened for editing, deleted, copied and instanced for
// the shell's browsers, the items referring to one, choice lists and the editor's notices.
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/PropertyText.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

#include "platform/xml/Document.h"

namespace qx::engine {

using namespace services;

namespace {

// The instance relation between a new instance and its origin ("is a").
constexpr qint32 kRelIsA = 24;

// A new definition like another: its properties, and a name of its own.
qint32 copyDefinition(qint32 originId, qint32 type, const QString& name, qint32* newId) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  ItemRecord origin;
  Error err;
  if (!e->store().read(originId, &origin, &err)) return code(err);
  QString newName = name;
  if (newName.isEmpty()) {
    // "Copy of X", "Copy (2) of X", ...: the first name not taken.
    for (int n = 1; n < 1000 && newName.isEmpty(); ++n) {
      const QString candidate = (n == 1 ? QStringLiteral("Copy of %1") : QStringLiteral("Copy (%2) of %1").arg(n))
                                    .arg(origin.item.name)
                                    .left(kMaxItemNameLength);
      if (!e->store().findByName(kDefinitionClass, type, candidate)) newName = candidate;
    }
  }
  const qint32 h = state().createDefinition(newName, type, &err);
  if (h <= 0) return code(err, IME_DEFFINDFAILED, IME_DEFCREATEFAILED);
  OpenDefinition* d = state().definition(h);
  for (const PropertyBag::Entry& p : origin.properties.entries()) d->record.properties.set(p.name, p.value);
  qint32 id = 0;
  const bool saved = state().saveDefinition(h, &id, &err);
  state().closeDefinition(h);
  if (!saved) return code(err, IME_DEFFINDFAILED, IME_DEFSAVEFAILED);
  *newId = id;
  notifyNewObject(id);
  return IME_OK;
}

}  // namespace

qint32 ServicesEngine::impl_CreateNewDefinition(qint32& type, QString& name, qint32& n) {
  qint32 id = 0;
  const qint32 rc = createAndEditDefinition(type, name, &id);
  if (id) n = id;
  return rc;
}

// A new diagram in a new window of the shell; it is stored at its first save, so there is no
// id to hand back in n yet. A diagram needs a name: an empty one is asked for as a
// definition's is.
qint32 ServicesEngine::impl_CreateNewDiagram(qint32& type, QString& name, qint32& n) {
  Q_UNUSED(n);
  if (!ency()) return kNoEncyclopedia;
  QString diagramName = name;
  if (diagramName.trimmed().isEmpty() &&
      engineDialogs().newItemName(kDiagramClass, type, &diagramName) == EngineDialogs::Answer::Cancel)
    return IME_CREATENULLNAME;
  Error err;
  if (!DiagramWindows::create(diagramName, type, 0, &err)) return code(err, IME_DIAGFINDFAILED, IME_DIAGCREATEFAILED);
  name = diagramName;
  return IME_OK;
}

// A stored diagram in a window (an open one is activated), read-only when asked; n is the
// caller's option (0 or 2) and is not changed.
qint32 ServicesEngine::impl_OpenDiagramById(qint32& id, qint32 readOnly, qint32& n) {
  Q_UNUSED(n);
  if (!ency()) return kNoEncyclopedia;
  Error err;
  const qint32 mode = readOnly != 0 ? DiagramWindows::kReadOnly : DiagramWindows::kEditable;
  return DiagramWindows::open(id, mode, 0, &err) ? IME_OK : code(err, IME_DIAGFINDFAILED, IME_DIAGOPENFAILED);
}

qint32 ServicesEngine::impl_CreateDefinitionInstance(qint32& type, const QString& name, qint32& originId, qint32& n) {
  qint32 id = 0;
  qint32 rc = copyDefinition(originId, type, name, &id);
  if (rc != IME_OK) return rc;
  Error err;
  if (!ency()->store().addRelation(kRelIsA, id, originId, &err)) return code(err, IME_DEFFINDFAILED, IME_ADDRELFAILED);
  n = id;
  return editDefinition(id, false, 0);
}

qint32 ServicesEngine::impl_OpenDefinitionById(qint32& id, qint32 readOnly, qint32& n) {
  Q_UNUSED(n);
  return editDefinition(id, readOnly != 0, 0);
}

qint32 ServicesEngine::impl_DeleteItem(qint32& itemClass, qint32& type, qint32& id, QString& name, qint32& flags) {
  Q_UNUSED(name);
  Q_UNUSED(flags);
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Item item;
  Error err;
  if (!e->store().read(id, &item, &err)) return code(err);
  if (item.itemClass != itemClass || item.type != type) return IME_BADOBJECTCLASS;
  if (state().findDiagramWindow(id)) return IME_DEFDELFAILED;  // open in a window
  if (!confirmDeleteOfDefinitionInUse(id)) return IME_NOPERMISSION;  // the user kept it
  const qint32 h = state().openDefinition(id, true, &err);
  if (h <= 0) return code(err);
  if (!state().deleteDefinitionDeep(h, &err)) {
    state().closeDefinition(h);
    return code(err, IME_DEFFINDFAILED, IME_DEFDELFAILED);
  }
  notifyDeletedObject(id);
  return IME_OK;
}

qint32 ServicesEngine::impl_CopyItem(qint32& itemClass, qint32& type, qint32& id, qint32& n) {
  if (itemClass != kDefinitionClass) return IME_BADOBJECTCLASS;
  qint32 copy = 0;
  const qint32 rc = copyDefinition(id, type, QString(), &copy);
  if (copy) n = copy;
  return rc;
}

qint32 ServicesEngine::impl_EditItem(qint32& itemClass, qint32& type, qint32& id, qint32& n) {
  Q_UNUSED(type);
  Q_UNUSED(n);
  if (itemClass != kDefinitionClass) return IME_BADOBJECTCLASS;
  return editDefinition(id, false, 0);
}

qint32 ServicesEngine::impl_CreateItemInstance(qint32& itemClass, qint32& type, QString& name, qint32& originId,
                                              qint32& n) {
  if (itemClass != kDefinitionClass) return IME_BADOBJECTCLASS;
  return impl_CreateDefinitionInstance(type, name, originId, n);
}

qint32 ServicesEngine::impl_GetRefByXml(qint32 ddId, QString& xml) {
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  if (!e->store().exists(ddId)) return IME_DEFFINDFAILED;
  // Every item related to this one, with the relation's name as seen from it.
  qx::xml::Document doc = qx::xml::Document::create();
  qx::xml::Node root = doc.createElement(QStringLiteral("QXReferencedBy"));
  root.setAttribute(QStringLiteral("DDID"), QString::number(ddId));
  doc.appendChild(root);
  qint32 type = 0, other = 0, relType = 0, id2 = 0;
  while (e->store().nextRelation(ddId, type, other, &relType, &id2)) {
    type = relType;
    other = id2;
    Item item;
    if (!e->store().read(id2, &item)) continue;
    const MetaRelationType* rt = e->metamodel().relationType(relType);
    qx::xml::Node r = doc.createElement(QStringLiteral("QXItem"));
    r.setAttribute(QStringLiteral("DDID"), QString::number(item.ddId));
    r.setAttribute(QStringLiteral("Class"), QString::number(item.itemClass));
    r.setAttribute(QStringLiteral("Type"), QString::number(item.type));
    r.setAttribute(QStringLiteral("Name"), item.name);
    r.setAttribute(QStringLiteral("Relation"), QString::number(relType));
    r.setAttribute(QStringLiteral("RelationName"), rt ? rt->name : QString());
    root.appendChild(r);
  }
  xml = root.xml();
  return IME_OK;
}

qint32 ServicesEngine::impl_GetChoicesListAsXML(qint32 ddId, qint32 major, qint32 minor, const QString& xml,
                                                const QString& name, const QString& prop, const QString& restriction,
                                                QString& out, qint32 max) {
  Q_UNUSED(ddId);
  Q_UNUSED(xml);
  Q_UNUSED(name);
  const Metamodel* mm = metamodel();
  const MetaProperty* p = mm ? mm->property(major, minor, prop) : nullptr;
  setText(out, p ? choicesXml(*ency(), *p, restriction) : QString(), max);
  if (!mm) return kNoEncyclopedia;
  return p ? IME_OK : IME_DEFNOSUCHATTR;
}

// The editor's notices after OK or Apply: the engine saved the item already.
qint32 ServicesEngine::impl_PostEditNotify1() { return 0; }
qint32 ServicesEngine::impl_PostEditNotify2() { return 0; }
qint32 ServicesEngine::impl_PostEditNotify3() { return 0; }

qint32 ServicesEngine::impl_EditDefinitionPostOK(qint32 itemClass, qint32 type, qint32 ddId) {
  Q_UNUSED(itemClass);
  Q_UNUSED(type);
  Q_UNUSED(ddId);
  return 0;
}

qint32 ServicesEngine::impl_EditDefinitionPostApply(qint32 itemClass, qint32 type, qint32 ddId) {
  Q_UNUSED(itemClass);
  Q_UNUSED(type);
  Q_UNUSED(ddId);
  return 0;
}

}  // namespace qx::engine
