/*
 * Holds the one process-wide pointer to the diagram services, null until an implementation is
 * installed.
 */
#include "platform/engine/diagram/DiagramServices.h"

namespace qx::engine {

namespace {
DiagramServices* installed = nullptr;
}  // namespace

void setDiagramServices(DiagramServices* services) { installed = services; }
DiagramServices* diagramServices() { return installed; }

}  // namespace qx::engine
