#pragma once
// The internal report editor as the program's QXUI opens it (its EditInternalReportExt, handed
// on to the services engine), which stands on the object model's floor above this one: the
// object model fills this seam (main/objectmodel/QXUI.cpp, with a QXUI made for each edit).
#include <QString>
#include <QtGlobal>

#include <functional>

namespace qx::main {

// The editor's answer (1: OK); the edited text comes back in newValue.
using ReportEditor = std::function<qint32(qint32 type, qint32 callType, qint32 ddId, const QString& currentValue,
                                          QString& newValue, qint32 maxLength)>;

// Opens the editor. Until the seam is filled there is no QXUI to open it: 429, as the creation
// of a class that nobody registered.
qint32 EditInternalReport(qint32 type, qint32 callType, qint32 ddId, const QString& currentValue, QString& newValue,
                          qint32 maxLength);
// Installs the editor (null: none); returns the one installed before.
ReportEditor setReportEditor(ReportEditor editor);

}  // namespace qx::main
