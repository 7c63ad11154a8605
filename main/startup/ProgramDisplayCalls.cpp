/*
 * Hands each caption request, with its value unchanged, to the matching Get… function and returns
 * the text it gives.
 */
#include "main/startup/ProgramDisplayCalls.h"

#include "main/history/HistoryPaneCalls.h"

namespace qx::main {

QString ProgramDisplayCalls::OptionButtonColumnCaption(qint32 value) { return GetOptionButtonColumnCaption(value); }

QString ProgramDisplayCalls::MergeChangeColumnCaption(qint32 value) { return GetMergeChangeColumnCaption(value); }

}  // namespace qx::main
