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
// least. The map is built from the IMF members that read symbols, relations and diagrams; the
// reader says how they are reached: by name through an IQXImf object (a client, perhaps in
// another process), or directly inside the engine that holds the diagram (QXWriteHotspotMap).
#include "platform/com/Object.h"

#include <QString>

namespace qx::engine {

// The IMF members the map reads, with their arguments and result codes (0 = success).
class HotspotReader {
 public:
  virtual ~HotspotReader() = default;
  virtual qint32 findSymbol(qint32 handle, qint32 previous, qint32& found) = 0;
  virtual qint32 openSymbol(qint32 handle, qint32 id, qint32& symbol) = 0;
  virtual qint32 openSymbolById(qint32 handle, qint32 id, qint32& symbol) = 0;
  virtual qint32 symbolField(qint32 handle, qint32 symbol, qint32 field, QString& value, qint32 max) = 0;
  virtual qint32 closeSymbol(qint32 handle, qint32 symbol) = 0;
  virtual qint32 findRelatedId(qint32 previous, qint32 relation, qint32 id, qint32& found) = 0;
  virtual qint32 openDiagram(qint32 id, qint32& diagram) = 0;
  virtual qint32 diagramField(qint32 diagram, qint32 field, QString& value, qint32 max) = 0;
  virtual qint32 closeDiagram(qint32 diagram) = 0;
};

// Reads through an IQXImf object by member name, every argument by reference.
class ImfHotspotReader : public HotspotReader {
 public:
  explicit ImfHotspotReader(qx::com::ObjectRef imf) : m_imf(std::move(imf)) {}
  qint32 findSymbol(qint32 handle, qint32 previous, qint32& found) override;
  qint32 openSymbol(qint32 handle, qint32 id, qint32& symbol) override;
  qint32 openSymbolById(qint32 handle, qint32 id, qint32& symbol) override;
  qint32 symbolField(qint32 handle, qint32 symbol, qint32 field, QString& value, qint32 max) override;
  qint32 closeSymbol(qint32 handle, qint32 symbol) override;
  qint32 findRelatedId(qint32 previous, qint32 relation, qint32 id, qint32& found) override;
  qint32 openDiagram(qint32 id, qint32& diagram) override;
  qint32 diagramField(qint32 diagram, qint32 field, QString& value, qint32 max) override;
  qint32 closeDiagram(qint32 diagram) override;

 private:
  qint32 call(const char* member, QVariantList& args) const;
  qx::com::ObjectRef m_imf;
};

// Builds the map of the open diagram (engine handle) for a bitmap rendered with the extent
// origin (left, top) and the scale, and saves it as fileName. False when an element could not
// be made or the file not written (nothing is saved after a failure).
bool writeHotspotMapFile(HotspotReader& reader, qint32 handle, qint32 left, qint32 top, double scale,
                         const QString& fileName);

// The text before (first) or after the first separator; the whole text when there is none.
QString splitPair(const QString& text, const QString& separator, bool first);

// Name of the fault point that makes the creation of a map element fail (tests arm it through
// FaultInjector).
inline constexpr const char* kHotspotElementFault = "HotspotMap.createElement";

}  // namespace qx::engine
