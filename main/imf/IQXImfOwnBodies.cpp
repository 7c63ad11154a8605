// The IQXImf members that do more than forward: the network lock called by name, command 164
// kept from the engine, the exported file's times, the enterprise-manager object forms and the
// view browser's delete. The rest of the class is generated (IQXImfClass.h) or in IQXImf.cpp.
#include "main/imf/IQXImf.h"

#include "main/infrastructure/MainModuleCalls.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/generated/ImfInterface.h"
#include "platform/vb/Conversions.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace qx::main {
namespace {

// The menu command that opens an encyclopedia: the shell's dialog runs it, not the engine.
constexpr qint32 kOpenEncyclopediaCommand = 164;

// Sets the last-access and last-write times of an existing file to now; nothing when the file
// is missing or the times cannot be set (the export has succeeded either way). Linux keeps no
// settable creation time, so that one is left as the file system has it.
void stampFileTimes(const QString& path) {
  if (path.isEmpty()) return;
  const struct timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
  (void)::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), now, 0);
}

// The object form's end: after result 0 and a number other than 0, the client's variable gets
// the engine's object of that number, with a reference of its own. An unknown number leaves it
// alone and answers IME_UNKNOWNOBJECT; any other outcome leaves it alone with the result.
qint32 takeObject(qint32 result, qint32 number, QVariant& objectRet) {
  if (result != qx::engine::IME_OK || number == 0) return result;
  const qx::com::Ptr<qx::com::Object> object = qx::engine::EngineState::instance().objectOf(number);
  if (!object) return qx::engine::IME_UNKNOWNOBJECT;
  objectRet = qx::com::toVariant(object);
  return result;
}

}  // namespace

qint32 IQXImf::QXNetworkLock(const QString& bsPath, qint32 bLock, qint32 iNetMode, qint32 iNetID,
                             const QString& bsAuditId, qint32& lplTimeRet, qint32& lpwErrorRet, qint32& lpWRet) {
  CheckRunning();
  // Every argument by reference, by name: the flag, mode and id as copies (the engine's writes
  // there stay here), the three outputs as the client's own variables.
  QVariantList args{bsPath, bLock, iNetMode, iNetID, bsAuditId, lplTimeRet, lpwErrorRet, lpWRet};
  const QVariant result = qx::com::call(engineObject_, "QXNetworkLock", args);
  lplTimeRet = qx::vb::CLng(args[5]);
  lpwErrorRet = qx::vb::CLng(args[6]);
  lpWRet = qx::vb::CLng(args[7]);
  return qx::vb::CLng(result);
}

qint32 IQXImf::QXExecuteMenuCommand(qint32 iCommand) {
  CheckRunning();
  if (iCommand == kOpenEncyclopediaCommand) {
    mainModuleCalls().OpenEncyclopediaCommand();
    return qx::engine::IME_OK;
  }
  return engine_->QXExecuteMenuCommand(iCommand);
}

qint32 IQXImf::QXFileExport(const QString& bsFileName, const QString& bsOutputFilePathName) {
  CheckRunning();
  const qint32 result = engine_->QXFileExport(bsFileName, bsOutputFilePathName);
  if (result == qx::engine::IME_OK) stampFileTimes(bsOutputFilePathName);
  return result;
}

qint32 IQXImf::QXGetEnterpriseManagerReference(const QString& v_strConnectionString, QVariant& r_objEMEnt) {
  qint32 number = 0;
  const qint32 result = QXGetEnterpriseManagerReferenceAsLong(v_strConnectionString, number);
  return takeObject(result, number, r_objEMEnt);
}

qint32 IQXImf::QXGetEnterpriseManagerReferenceEx(const QString& v_strConnectionString, const QVariant& v_bReloadCatalog,
                                                 QVariant& r_objEMEnt) {
  qint32 number = 0;
  const qint32 result =
      QXGetEnterpriseManagerReferenceExAsLong(v_strConnectionString, qx::vb::CLng(v_bReloadCatalog), number);
  return takeObject(result, number, r_objEMEnt);
}

qint32 IQXImf::QXGetZWEnterpriseManagerReference(const QString& v_strConnectionString, const QString& v_strCatalogUser,
                                                 QVariant& r_objEMEnt) {
  qint32 number = 0;
  const qint32 result = QXGetZWEnterpriseManagerReferenceAsLong(v_strConnectionString, v_strCatalogUser, number);
  return takeObject(result, number, r_objEMEnt);
}

qint32 IQXImf::QXViewBrowserDeleteObject(qint32 iMajorType, qint32 iMinorType, qint32 ddId, const QString& lpszName,
                                         qint32& plFlags) {
  CheckRunning();
  const qint32 result = engine_->QXViewBrowserDeleteObject(iMajorType, iMinorType, ddId, lpszName, plFlags);
  // The panes still show the item that is gone: clear them.
  if (result == qx::engine::IME_OK && ddId == state().gPendingSelection.Id) mainModuleCalls().ClearPanesForDeletedObject();
  return result;
}

}  // namespace qx::main
