/*
 * Wraps the engine's definition calls in typed functions. Each call packs its arguments into a
 * QVariantList, and the engine's answers come back in slots of that same list, so the slot order
 * is part of the contract. The name helpers at the end build the quoted names by which analytic
 * parameters are found.
 */
#include "main/heatmaps/HeatMapDefinitions.h"

#include "main/infrastructure/AppObjects.h"
#include "main/objectmodel/ImfCall.h"

#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

namespace qx::main::heatmaps {

qint32 FindDefinitionId(const QString& name, qint32 type, qint32* id) {
  QVariantList args{0, name, type, 0};
  const qint32 rc = ImfCall("QXFindDefinition", args);
  *id = args[3].toInt();
  return rc;
}

// Folds a failed search and an empty one into 0, so callers can test the id alone.
qint32 FoundDefinitionId(const QString& name, qint32 type) {
  qint32 id = 0;
  return FindDefinitionId(name, type, &id) == 0 ? id : 0;
}

qint32 OpenDefinition(qint32 id, qint32* handle) {
  QVariantList args{id, 0};
  const qint32 rc = ImfCall("QXOpenDefinition", args);
  *handle = args[1].toInt();
  return rc;
}

qint32 OpenLockDefinition(bool lock, qint32 id, qint32* handle) {
  // The lock flag goes over as -1 or 0. The handle slot starts at -1, so a call that leaves it
  // untouched still reads as a failed open.
  QVariantList args{lock ? -1 : 0, id, -1};
  const qint32 rc = ImfCall("QXOpenLockDefinition", args);
  *handle = args[2].toInt();
  return rc;
}

qint32 CloseDefinition(qint32 handle) {
  QVariantList args{handle};
  return ImfCall("QXCloseDefinition", args);
}

qint32 GetAttribute(qint32 handle, const QString& name, qint32 maxLength, QString* value) {
  QVariantList args{handle, name, QString(), maxLength};
  const qint32 rc = ImfCall("QXGetAttribute", args);
  *value = args[2].toString();
  return rc;
}

qint32 SetAttribute(qint32 handle, const QString& name, const QString& value) {
  QVariantList args{handle, name, value};
  return ImfCall("QXSetAttribute", args);
}

qint32 SaveDefinition(qint32 handle, qint32* id) {
  QVariantList args{handle, *id};
  const qint32 rc = ImfCall("QXSaveDefinition", args);
  // After a failed save the caller's id keeps its old value.
  if (rc == 0) *id = args[1].toInt();
  return rc;
}

qint32 GetDefinitionName(qint32 handle, qint32 maxLength, QString* name) {
  QVariantList args{handle, QString(), maxLength};
  const qint32 rc = ImfCall("QXGetDefinitionName", args);
  *name = args[1].toString();
  return rc;
}

QString QuoteName(const QString& name) {
  return qx::vb::CStr(qx::com::call(QXUtilitiesObject(), "QXQuoteIfNeeded", {name, true}));
}

QString AnalyticParameterName(const QString& analytic, const QString& parameter) {
  return QuoteName(analytic) + u'.' + QuoteName(parameter);
}

qint32 FindAnalyticParameter(const QString& analytic, const QString& parameter) {
  // The form with the analytic always in quotes is tried first, for example "Sales".Color, then
  // the form quoted only where needed.
  if (const qint32 id = FoundDefinitionId(u'"' + analytic + QStringLiteral("\".") + parameter, kAnalyticParameterType))
    return id;
  return FoundDefinitionId(AnalyticParameterName(analytic, parameter), kAnalyticParameterType);
}

}  // namespace qx::main::heatmaps
