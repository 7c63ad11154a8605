#pragma once
// The hotspot map beside an exported diagram bitmap: an XML file that lists, for every line and
// node symbol of the diagram, its identity, name, type number and rectangle in the bitmap's
// pixels, with a small marker rectangle for each child diagram of the symbol:
//
//   <Hotspotmap>
//     <Symbol DDID="12" Name="Order" TypeNumber="3" Left="80" Top="45" Right="130" Bottom="70">
//       <Diagram DDID="40" Name="Order detail" TypeNumber="1" Left="86" Top="33" Right="96" Bottom="43"/>
//     </Symbol>
//   </Hotspotmap>
//
// Lines come first in the engine's order, then the nodes from the most deeply embedded to the
// least. The symbols are read through the running program's IQXImf object by member name.
#include "platform/com/Object.h"

#include <QString>

namespace qx::utils {

// The map's file for a bitmap: the name without the part from its last "." on, then ".hsp".
QString hotspotMapName(const QString& bitmapFile);

// The text before (first) or after the first separator; the whole text when there is none.
QString SplitPair(const QString& text, const QString& separator, bool first);

// Writes the map of the open diagram (engine handle) for the bitmap, with the extent origin
// (left, top) and the scale that the bitmap was rendered with; right and bottom are carried
// only. 0 when the file was saved, 1 otherwise (nothing is saved after any failure).
// imf: the IQXImf object to read through; Nothing creates "QXModeler.Application" for it.
qint32 WriteHotspotMap(qint32 handle, const QString& bitmapFile, qint32 left, qint32 top, qint32 right,
                       qint32 bottom, double scale, const qx::com::ObjectRef& imf = {});

// Name of the fault point that makes the creation of a map element fail (tests arm it through
// qx::engine::FaultInjector).
inline constexpr const char* kHotspotElementFault = "HotspotMap.createElement";

}  // namespace qx::utils
