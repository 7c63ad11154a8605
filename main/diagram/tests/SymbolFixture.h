#pragma once
// The Symbol tests' fixture: the Diagram fixture's recording engine and encyclopedia, with one
// engine symbol (its fields, colours and attributes in small tables) that open, create,
// field, colour and mode calls reach, and helpers that bring a wrapper into each of its states.
#include "main/diagram/Symbol.h"
#include "main/diagram/tests/DiagramFixture.h"
#include "main/diagram/SymbolCoding.h"

#include <QMap>

namespace qx::main::test {

class SymbolTest : public DiagramTest {
 protected:
  enum State { New, Bound, Open, Defined, Closed, Detached, StateCount };
  static const char* stateName(State s);

  void SetUp() override;
  void TearDown() override;

  // A wrapper in a state; its diagram (windowed, or closed for Defined) is kept in `dgm`.
  qx::com::Ptr<Symbol> inState(State state);
  // A wrapper bound to the diagram as the Diagram binds one.
  qx::com::Ptr<Symbol> boundTo(const qx::com::Ptr<Diagram>& diagram);

  static constexpr qint32 kOpenDiagram = 10;     // ddId of the diagram open in a window
  static constexpr qint32 kClosedDiagram = 11;   // ddId of a diagram that is not open
  static constexpr qint32 kDiagramHandle = 300;  // the window's handle
  static constexpr qint32 kSymbolId = 5;
  static constexpr qint32 kSymbolHandle = 42;

  // The engine's symbol.
  QMap<qint32, QString> symbolFields;
  QMap<QString, symbolcoding::Colour> colours;  // "Fill", "Pen", "Font"
  QMap<QString, QString> symbolAttributes;
  qint32 imfMode = 0x40;
  qint32 openSymbolResult = 0;
  qint32 createSymbolResult = 0;
  qint32 createdSymbolHandle = 55;
  qint32 getColourResult = 0;
  qint32 setColourResult = 0;

  qx::com::Ptr<Diagram> dgm;
};

}  // namespace qx::main::test
