// The workspace exports of qxdesign: making and taking back baselines, creating child
// workspaces, over the open encyclopedia's workspace table.
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/FaultInjection.h"
#include "platform/engine/imf/ImfSupport.h"

#include <cstring>
#include <optional>

using namespace qx::engine;
using namespace qx::engine::imf;

namespace {

std::optional<int32_t> injected(const char* name) {
  FaultInjector& f = FaultInjector::instance();
  if (!f.isArmed()) return std::nullopt;
  return f.check(QString::fromLatin1(name));
}

qint32 workspaceCode(const Error& err) {
  return err.code == ErrorCode::NoSuchWorkspace ? IME_UNKNOWNOBJECT : code(err);
}

}  // namespace

int32_t BaselineWorkspace(int32_t wsId, int16_t flag, const char* modifiedBy) {
  Q_UNUSED(modifiedBy);
  if (const std::optional<int32_t> rc = injected("BaselineWorkspace")) return *rc;
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  Error err;
  const std::optional<Workspace> w = e->workspace(wsId, &err);
  if (!w) return workspaceCode(err);
  if (flag == 0) return e->setWorkspaceBaseline(wsId, 0, &err) ? IME_OK : workspaceCode(err);
  if (w->baseline != 0) return IME_OK;  // already a baseline: it keeps its number
  // Baselines are numbered in the order they are made.
  qint32 next = 1;
  for (const Workspace& other : e->workspaces(&err)) next = qMax(next, other.baseline + 1);
  if (err.code != ErrorCode::None) return code(err);
  return e->setWorkspaceBaseline(wsId, next, &err) ? IME_OK : workspaceCode(err);
}

int32_t CreateWorkspace(int32_t parentId, char* name, const char* createdBy, const char* description,
                        int32_t* newId) {
  Q_UNUSED(createdBy);
  if (newId) *newId = 0;
  if (!name || !newId) return IME_BADPARAMETER;
  if (const std::optional<int32_t> rc = injected("CreateWorkspace")) return *rc;
  Encyclopedia* e = ency();
  if (!e) return kNoEncyclopedia;
  const QByteArray given(name);
  const QByteArray trimmed = given.trimmed();
  // Trimming only shortens: the caller's buffer has the room.
  std::memmove(name, trimmed.constData(), size_t(trimmed.size()));
  name[trimmed.size()] = '\0';
  Error err;
  const qint32 id = e->createWorkspace(parentId, QString::fromUtf8(trimmed),
                                       QString::fromUtf8(description ? description : ""), &err);
  if (id == 0) return err.code == ErrorCode::EmptyName ? IME_CREATENULLNAME : workspaceCode(err);
  *newId = id;
  return IME_OK;
}
