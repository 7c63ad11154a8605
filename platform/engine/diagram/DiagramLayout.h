#pragma once
// Automatic placement of a diagram's nodes and routing of its lines, worked out by
// Graphviz's layout library (cgraph graphs laid out by gvc). A symbol that holds embedded
// symbols (a pool, a lane) is placed as one block with its content, and is no obstacle for
// the lines inside it. The result is a set of new rectangles and line points that the
// caller applies through DiagramOps::arrange, as one change.
#include "platform/engine/diagram/DiagramServices.h"

namespace qx::engine {

class DiagramLayout {
 public:
  // Placement algorithms of QXPlaceDiagramNodes.
  enum Algorithm : qint32 {
    kLeftToRight = 0,  // layered, flow from left to right
    kTopToBottom = 1,  // layered, flow from top to bottom
    kSpring = 2,       // spring model
    kForce = 3,        // force directed
    kCircular = 4,     // on circles
  };

  // New places for the nodes (and the routes of the lines between them); InvalidValue for an
  // unknown algorithm. The drawing starts at (40, 40).
  static bool place(const DiagramDocument& document, qint32 algorithm, DiagramArrangement* result, Error* err = nullptr);
  // New routes for the lines around the nodes, which stay where they are.
  static bool route(const DiagramDocument& document, DiagramArrangement* result, Error* err = nullptr);
};

}  // namespace qx::engine
