#pragma once
// Installs the drawing library's diagram services (images, SVG, pictures, layout) for the
// engine calls. Loading the library installs them already; calling this makes sure.
namespace qx::engine {
void installDiagramServices();
}  // namespace qx::engine
