#pragma once
// The heat-map log: the one entry through which every heat-map routine writes its lines. The
// lines go to the sink set here; without one they go to the main window's heat-map log.
#include <QString>

#include <functional>

namespace qx::main::heatmaps {

using HeatMapLogSink = std::function<void(const QString&)>;

void WriteHeatMapLog(const QString& text);
// Sets the sink (empty: the main window's log again) and gives back the previous one.
HeatMapLogSink setHeatMapLogSink(HeatMapLogSink sink);

}  // namespace qx::main::heatmaps
