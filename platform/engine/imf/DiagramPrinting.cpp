/*
 * Prints, previews and sets up the page of an open diagram. Each entry point checks the handle,
 * prepares a QPrinter with the kept page layout and shows a dialog; printing and preview then both
 * draw through paintDiagramPage. The diagram is passed on by handle and looked up again after a
 * dialog, since a pointer taken before it may no longer be valid.
 */
#include "platform/engine/imf/DiagramPrinting.h"

#include "platform/engine/diagram/DiagramExport.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/win/MessageBox.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace qx::engine {

using namespace imf;

namespace {

const QString kPageLayout = QStringLiteral("PageLayout");

// A printer for the diagram: its name as the document's, the page layout kept with its view;
// without a printer on the machine, one that writes PDF.
void prepare(QPrinter& printer, const OpenDiagram& d) {
  printer.setDocName(d.document.record().item.name);
  if (QPrinterInfo::availablePrinters().isEmpty()) printer.setOutputFormat(QPrinter::PdfFormat);
  const QVariant kept = d.view.value(kPageLayout);
  // With no layout kept yet the value does not convert, and the printer's default layout stays.
  if (kept.canConvert<QPageLayout>()) printer.setPageLayout(kept.value<QPageLayout>());
}

void tell(const QString& text) { state().callHost(QStringLiteral("StatusTextCallback"), {1, text}); }

}  // namespace

// Returns false, with nothing drawn, for an unknown handle, a missing metamodel, a null printer or
// a painter that cannot start.
bool paintDiagramPage(qint32 diagramHandle, QPrinter* printer) {
  const OpenDiagram* d = state().diagram(diagramHandle);
  const Metamodel* mm = metamodel();
  if (!d || !mm || !printer) return false;
  QPainter painter;
  if (!painter.begin(printer)) return false;
  DiagramExport drawing(d->document, *mm);
  drawing.forPaper();
  const QRect area = drawing.pageArea();
  const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
  // Engine units are screen pixels at 100 %: the drawing keeps that size unless the page is smaller.
  const double natural = printer->resolution() / 96.0;
  // The smallest factor wins. At 600 dpi natural is 6.25; a 1600 x 800 drawing on a 4800 x 6600
  // page gives 3 and 8.25, so the scale is 3. The lower bound of 1 avoids dividing by zero for an
  // empty drawing.
  const double scale = std::min({natural, page.width() / std::max(area.width(), 1), page.height() / std::max(area.height(), 1)});
  const QRectF target(0, 0, area.width() * scale, area.height() * scale);
  drawing.render(painter, target, area);
  return painter.end();
}

qint32 printDiagram(qint32 diagramHandle) {
  const OpenDiagram* d = state().diagram(diagramHandle);
  if (!d) return IME_DIAGBADHANDLE;
  // Copied before the dialogs run, because the messages below need the name when d may be gone.
  const QString name = d->document.record().item.name;
  QPrinter printer(QPrinter::HighResolution);
  prepare(printer, *d);
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    QString file;
    if (engineDialogs().saveFile(QStringLiteral("Print Diagram to PDF"), QStringLiteral("PDF files (*.pdf)"),
                                 QStringLiteral("pdf"), &file) != EngineDialogs::Answer::Ok)
      return IME_OK;
    printer.setOutputFileName(file);
  } else if (engineDialogs().choosePrinter(&printer) != EngineDialogs::Answer::Ok) {
    return IME_OK;
  }
  const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
  // A missing or empty output file counts as a failure too, even when the painter reports success.
  if (!paintDiagramPage(diagramHandle, &printer) ||
      (!printer.outputFileName().isEmpty() && QFileInfo(printer.outputFileName()).size() == 0)) {
    qx::win::MsgBox(QStringLiteral("The diagram \"%1\" could not be printed to %2.").arg(name, target),
                    qx::win::vbExclamation, QStringLiteral("Print"));
    return IME_OK;
  }
  tell(QStringLiteral("The diagram \"%1\" was printed to %2.").arg(name, target));
  return IME_OK;
}

qint32 previewDiagram(qint32 diagramHandle) {
  const OpenDiagram* d = state().diagram(diagramHandle);
  if (!d) return IME_DIAGBADHANDLE;
  QPrinter printer(QPrinter::HighResolution);
  prepare(printer, *d);
  // The callback captures the handle, so if the diagram has closed the paint call draws nothing.
  engineDialogs().printPreview(&printer, [diagramHandle](QPrinter* p) { paintDiagramPage(diagramHandle, p); });
  return IME_OK;
}

qint32 setUpDiagramPage(qint32 diagramHandle) {
  const OpenDiagram* d = state().diagram(diagramHandle);
  if (!d) return IME_DIAGBADHANDLE;
  QPrinter printer(QPrinter::HighResolution);
  prepare(printer, *d);
  // A cancel leaves the layout kept earlier unchanged.
  if (engineDialogs().pageSetup(&printer) != EngineDialogs::Answer::Ok) return IME_OK;
  // Looked up again: the dialog's events may have closed the diagram.
  if (OpenDiagram* open = state().diagram(diagramHandle)) open->view.insert(kPageLayout, QVariant::fromValue(printer.pageLayout()));
  return IME_OK;
}

}  // namespace qx::engine
