#pragma once
// Printing an open diagram through Qt's print support: the whole drawing on one page, scaled
// down to fit it (never up), under the page layout kept with the diagram's view. On a machine
// without a printer a print goes to a PDF file the user chooses. Each answers an IMF result
// code: IME_OK once the user has had the outcome (a cancel, the print, or a message box
// that says why the print could not be written).
#include <QtGlobal>

class QPrinter;

namespace qx::engine {

// Prints the diagram open under the handle.
qint32 printDiagram(qint32 diagramHandle);
// The print preview of the diagram (printing from it prints the diagram).
qint32 previewDiagram(qint32 diagramHandle);
// The page set-up of the diagram's prints: paper, orientation and margins, kept with the
// diagram's view while it is open.
qint32 setUpDiagramPage(qint32 diagramHandle);
// Draws the diagram on the printer's page (a started print of its own).
bool paintDiagramPage(qint32 diagramHandle, QPrinter* printer);

}  // namespace qx::engine
