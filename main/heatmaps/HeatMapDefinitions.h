#pragma once
// The repository calls of the heat-map routines: finding, opening, reading and writing
// definitions through the program's IMF engine object, each giving the engine's result code.
#include <QString>

namespace qx::main::heatmaps {

// Definition types of heat maps, analytics and analytic parameters.
inline constexpr qint32 kHeatMapType = 1266;
inline constexpr qint32 kAnalyticType = 798;
inline constexpr qint32 kAnalyticParameterType = 799;

// The first definition of that name and type (searched from id 0); *id is 0 when there is none.
qint32 FindDefinitionId(const QString& name, qint32 type, qint32* id);
// The id of the definition when the engine found one (result 0 and an id), else 0.
qint32 FoundDefinitionId(const QString& name, qint32 type);
qint32 OpenDefinition(qint32 id, qint32* handle);
// Opened for writing when lock; the handle is negative when the open failed.
qint32 OpenLockDefinition(bool lock, qint32 id, qint32* handle);
qint32 CloseDefinition(qint32 handle);
qint32 GetAttribute(qint32 handle, const QString& name, qint32 maxLength, QString* value);
qint32 SetAttribute(qint32 handle, const QString& name, const QString& value);
qint32 SaveDefinition(qint32 handle, qint32* id);
qint32 GetDefinitionName(qint32 handle, qint32 maxLength, QString* name);

// The name quoted when it needs quotes, an empty name as "".
QString QuoteName(const QString& name);
// The name of an analytic parameter's definition: the analytic's and the parameter's names,
// each quoted when it needs it (an empty name as ""), joined by a point.
QString AnalyticParameterName(const QString& analytic, const QString& parameter);
// The id of an analytic parameter's definition, 0 when there is none. Definitions named
// "analytic".parameter by earlier releases are found too.
qint32 FindAnalyticParameter(const QString& analytic, const QString& parameter);

}  // namespace qx::main::heatmaps
