/*
 * Keeps the installed query in a function-local static and forwards each question to it, without
 * caching the handle.
 */
#include "main/commands/DiagramWindowCalls.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

ActiveDiagramWindowQuery& activeDiagramWindowQuery() {
  static ActiveDiagramWindowQuery query;
  return query;
}

}  // namespace

qint32 ActiveDiagramWindowHandle() {
  const ActiveDiagramWindowQuery& query = activeDiagramWindowQuery();
  // Checked first because calling an empty std::function would throw std::bad_function_call
  // instead of a ComError.
  if (!query) throw qx::com::ComError(qx::com::CantCreateObject, {}, QStringLiteral("qxmodeler.QXUI"));
  return query();
}

ActiveDiagramWindowQuery setActiveDiagramWindowQuery(ActiveDiagramWindowQuery query) {
  return std::exchange(activeDiagramWindowQuery(), std::move(query));
}

}  // namespace qx::main
