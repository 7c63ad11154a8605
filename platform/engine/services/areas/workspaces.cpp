// The services engine: workspaces of the open encyclopedia.
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

#include "platform/xml/Document.h"

namespace qx::engine {

using namespace services;

// Answers 0 with or without an open encyclopedia; only the flag tells the two apart.
qint32 ServicesEngine::impl_IsEncyWorkspaceEnabled(qint32& flag) {
  flag = imf::flag(ency() != nullptr);  // every encyclopedia has workspaces
  return 0;
}

// Without an encyclopedia the id is 0 and the result kNoEncyclopedia, so callers check the result
// first.
qint32 ServicesEngine::impl_GetWorkspaceID(qint16& id) {
  id = ency() ? qint16(ency()->currentWorkspace()) : 0;
  return ency() ? 0 : kNoEncyclopedia;
}

// The outcome goes out twice, in ret and as the result, both cut to 16 bits.
qint32 ServicesEngine::impl_SetWorkspaceID(qint16 id, qint16& ret) {
  Error err;
  if (!ency())
    ret = qint16(kNoEncyclopedia);
  else if (state().setWorkspace(id, &err))
    ret = 0;
  else
    ret = qint16(err.code == ErrorCode::NoSuchWorkspace ? IME_UNKNOWNOBJECT : code(err));
  return ret;
}

qint32 ServicesEngine::impl_GetWorkspaceTree(QString& xml) {
  xml.clear();
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  const QList<Workspace> all = e->workspaces(&err);
  // The error is read from err, so a failed read is not taken for an empty list.
  if (err.code != ErrorCode::None) return code(err);
  qx::xml::Document doc = qx::xml::Document::create();
  qx::xml::Node root = doc.createElement(QStringLiteral("Workspaces"));
  doc.appendChild(root);
  // Each workspace under its parent; the top one (no parent) first.
  std::function<void(qx::xml::Node&, qint32)> addChildren = [&](qx::xml::Node& parent, qint32 parentId) {
    // Each call scans the whole list, so siblings keep its order. With parents 1→0, 2→1 and 3→1,
    // the call for 0 adds 1, whose own call adds 2 and 3. A workspace whose parent is not listed
    // is left out.
    for (const Workspace& w : all) {
      if (w.parentId != parentId) continue;
      qx::xml::Node n = doc.createElement(QStringLiteral("Workspace"));
      n.setAttribute(QStringLiteral("ID"), QString::number(w.id));
      n.setAttribute(QStringLiteral("Name"), w.name);
      n.setAttribute(QStringLiteral("Path"), w.path);
      n.setAttribute(QStringLiteral("Baseline"), QString::number(w.baseline));
      parent.appendChild(n);
      addChildren(n, w.id);
    }
  };
  addChildren(root, 0);
  xml = root.xml();
  return 0;
}

qint32 ServicesEngine::impl_GetWorkspaceName(QString& name) {
  name.clear();
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  const std::optional<Workspace> w = e->workspace(e->currentWorkspace(), &err);
  // err is read only when no workspace came back; name stays empty then.
  if (!w) return code(err);
  name = w->name;
  return 0;
}

// With no encyclopedia the flag is that of false, so only the result shows that nothing was
// checked.
qint32 ServicesEngine::impl_IsWorkspaceReadOnly(qint32& flag) {
  flag = imf::flag(ency() && !ency()->isWorkspaceWritable());
  return ency() ? 0 : kNoEncyclopedia;
}

}  // namespace qx::engine
