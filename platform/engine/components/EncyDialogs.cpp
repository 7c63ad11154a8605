#include "platform/engine/components/EncyDialogs.h"

#include "platform/engine/components/ConnectionDialogs.h"

#include "platform/com/ClassRegistry.h"

namespace qx::engine {

QX_REGISTER_CLASS(EncyDialogs, "", "{B486D752-F711-47E8-9D32-7D8B03D8F063}")

bool EncyDialogs::LoginDialog(bool bAuditIDRequired, bool bPasswordRequired, QString& AuditID, QString& Password,
                              QString& NewPassword) {
  LoginDialogRequest request;
  request.auditIdRequired = bAuditIDRequired;
  request.passwordRequired = bPasswordRequired;
  request.auditId = AuditID;
  if (!connectionDialogs().login(request)) return false;
  AuditID = request.auditId;
  Password = request.password;
  NewPassword = request.newPassword;
  return true;
}

qint32 EncyDialogs::OpenEncyDialog(qint32, const QString& InitialSpec, QString& Spec, qint32& UpdateSettings,
                                   qint32& NewPublicEnterprise, qint32& Version, qint32 Flags) {
  OpenEncyDialogRequest request;
  request.initialLocation = InitialSpec;
  request.flags = Flags;
  request.version = Version;
  const qint32 result = connectionDialogs().openEncyclopedia(request);
  if (result != kOpenEncyExisting && result != kOpenEncyCreate) return kOpenEncyCancel;
  Spec = request.location;
  UpdateSettings = request.updateSettings;
  NewPublicEnterprise = request.newPublicEnterprise;
  Version = request.version;
  return result;
}

qint32 EncyDialogs::SelectRepository(qint32, const QString&, QString& Connect, QVariant&, QVariant&, QVariant&,
                                     qint32 Flags) {
  OpenEncyDialogRequest request;
  request.flags = Flags;
  if (connectionDialogs().openEncyclopedia(request) != kOpenEncyExisting) return kOpenEncyCancel;
  Connect = request.location;
  return kOpenEncyExisting;
}

}  // namespace qx::engine
