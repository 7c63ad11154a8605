#include "main/heatmaps/HeatMapLog.h"

#include "main/infrastructure/ShellCalls.h"

#include <utility>

namespace qx::main::heatmaps {
namespace {

HeatMapLogSink& sink() {
  static HeatMapLogSink s;
  return s;
}

}  // namespace

void WriteHeatMapLog(const QString& text) {
  if (sink())
    sink()(text);
  else
    shellCalls().WriteHeatMapLog(text);
}

HeatMapLogSink setHeatMapLogSink(HeatMapLogSink s) { return std::exchange(sink(), std::move(s)); }

}  // namespace qx::main::heatmaps
