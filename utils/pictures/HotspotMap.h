#pragma once
// The hotspot map beside an exported diagram bitmap (its format: platform/engine/HotspotMapFile.h),
// named like the bitmap with the extension ".hsp". The engine that holds the diagram writes it in
// one call (IQXImf's QXWriteHotspotMap), so that a caller in another process makes one round
// trip; an IQXImf object without that member is read field by field.
#include "platform/engine/HotspotMapFile.h"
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
inline constexpr const char* kHotspotElementFault = qx::engine::kHotspotElementFault;

}  // namespace qx::utils
