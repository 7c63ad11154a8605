#pragma once
// The legend the heat-map engine keeps on a diagram: a frame symbol named "Legend" and, inside
// it, one row per applied analytic (a text symbol with the analytic's name, optionally an icon
// at its left edge) with a small sample symbol left of the text that shows the analytic's fill
// colour, font and pen. The legend is made of ordinary symbols of the diagram: it is found
// again by name, type and the property "LegendFromHeatMap".
//
// Geometry as the routines use it: a symbol spans XPos - XSize .. XPos and YPos - YSize .. YPos.
#include "main/heatmaps/modHeatMap.h"

#include "platform/com/Object.h"

#include <QString>

namespace qx::main {
class Diagram;
class Symbol;
}  // namespace qx::main

namespace qx::main::heatmaps {

// Legend names, types and sizes.
inline constexpr qint32 kLegendRowType = 1;
inline constexpr qint32 kLegendFrameType = 2;  // also the type of the samples
inline constexpr qint32 kLegendNameLength = 80;
inline constexpr qint32 kLegendSampleSize = 34;

// Finds or makes the frame on the diagram and fills the analytic's row. Mask 16 (select
// symbols only) makes nothing. The encyclopedia opens objects read-only meanwhile and is set
// back on every way out; failures end it quietly (written to the heat-map log).
void CreateHeatMapLegend(Diagram& diagram, const QString& analyticName, const Depictions& depictions, qint32 mask);
// Writes or updates the row and sample of one analytic and fits the frame around them. The
// engine's duplicate check is switched off meanwhile when it is on, and on again on every way
// out. Mask 16 or 0 does nothing; failures end it quietly.
void FillHeatMapLegend(Diagram& diagram, qx::com::Ptr<Symbol>& frame, const Depictions& depictions,
                       const QString& analyticName, qint32 mask);
// Removes the analytic's row and sample from the current diagram.
void RemoveHeatMapLegend(const QString& analyticName);
// The removal itself (the frame is not used): the first row named by the analytic's first 80
// characters, then its sample; nothing without a row.
void DeleteLegendRow(const qx::com::Ptr<Symbol>& frame, const QString& analyticName);
// Deletes the frame of the current diagram.
void DeleteHeatMapLegend();
// Whether a symbol other than the frame and the samples lies within the current diagram's frame.
// Failures are raised.
bool LegendHasContents();
// Whether inner lies within outer and differs from it in name and type. Failures are raised.
bool IsSymbolWithin(Symbol& outer, Symbol& inner);
// The first symbol of type 2 whose "LegendFromHeatMap" is the value (case counts), or null.
// Leaves the encyclopedia opening objects read-only.
qx::com::Ptr<Symbol> FindLegendSample(Diagram& diagram, const QString& value);
// The sample of the row: the one there, else a new one at x with its middle on the row's
// (y - height / 2). Failures are raised.
qx::com::Ptr<Symbol> CreateLegendSample(Diagram& diagram, const QString& rowName, qint32 x, qint32 y, double width,
                                        double height);
// The font depiction on the symbol: face, height in tenths of a point, flags and colour in its
// fields 14, 15, 16 and FontColor, the letter "A" as its text. True.
bool ApplyFontDepiction(Symbol& symbol, const Depictions& depictions);
// The pen depiction: PenColor and PenStyle, each when above 0. True.
bool ApplyPenDepiction(Symbol& symbol, const Depictions& depictions);

}  // namespace qx::main::heatmaps
