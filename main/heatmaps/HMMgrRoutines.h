#pragma once
// Routines of the heat-map manager form that read and write repository definitions for the
// rest of the manager: keeping an analytic's depiction parameter in step with its depiction,
// and the diagram filter of heat maps and reports.
#include "main/heatmaps/modHeatMap.h"

#include <QString>

namespace qx::main::heatmaps {

// The name of a single depiction kind ("Icon", "Color", "Font", "Pen", "Select"); empty for 0
// and for combined kinds.
QString DepictionKindName(qint32 mask);

// The name without its double quotes.
QString StripQuotes(const QString& name);

// Whether the name (without double quotes) is exactly one of the ";"-separated parts of list.
bool IsNameInList(const QString& name, const QString& list);

// Whether the filter of the definition open with that handle admits the current diagram:
// True without a filter, False after any failure (logged).
bool MatchesDiagramFilter(qint32 handle);

// Makes the analytic's parameter list (of the analytic open for writing with that handle) name
// its depiction kind, in place of a colour or icon parameter of the other kind and keeping the
// other parameters; creates the kind's parameter definition when missing and gives it the fill
// colour as its default value. mask 0: read the depiction first. Combined kinds change nothing.
// A failure before the parameter's default value is written closes the analytic (analyticOpen
// is cleared) and ends quietly; one after it passes to the caller.
void UpdateAnalyticParameters(const QString& analyticName, qint32& analyticId, qint32 analyticHandle, qint32 mask,
                              Depictions& depictions, bool& analyticOpen);

}  // namespace qx::main::heatmaps
