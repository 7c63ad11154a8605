/*
 * Keeps one replaceable editor function; EditInternalReport passes its arguments and answer
 * straight through to it.
 */
#include "main/commands/ReportEditorCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

ReportEditor& reportEditor() {
  static ReportEditor editor;
  return editor;
}

}  // namespace

qint32 EditInternalReport(qint32 type, qint32 callType, qint32 ddId, const QString& currentValue, QString& newValue,
                          qint32 maxLength) {
  const ReportEditor& editor = reportEditor();
  // Calling an empty std::function would throw std::bad_function_call, which a handler for
  // ComError does not catch.
  if (!editor) throw qx::com::ComError(qx::com::CantCreateObject, {}, QStringLiteral("qxmodeler.QXUI"));
  return editor(type, callType, ddId, currentValue, newValue, maxLength);
}

ReportEditor setReportEditor(ReportEditor editor) { return std::exchange(reportEditor(), std::move(editor)); }

}  // namespace qx::main
