/*
 * Connects the diagram services interface to the exporter and the layout code. Each export call
 * builds a new DiagramExport over the document and the metamodel of the encyclopedia open at that
 * moment, so nothing is kept between calls. With no encyclopedia the extent is an empty rectangle
 * and the writers answer IME_ENCYOPENFAILED; placing and routing do without the metamodel.
 */
#include "platform/engine/diagram/DiagramServicesImpl.h"

#include "platform/engine/diagram/DiagramExport.h"
#include "platform/engine/diagram/DiagramLayout.h"
#include "platform/engine/diagram/DiagramServices.h"
#include "platform/engine/EngineState.h"

namespace qx::engine {

namespace {

const Metamodel* metamodel() {
  Encyclopedia* e = EngineState::instance().encyclopedia();
  return e ? &e->metamodel() : nullptr;
}

class Services : public DiagramServices {
 public:
  QRect extent(const DiagramDocument& doc) override {
    const Metamodel* mm = metamodel();
    return mm ? DiagramExport(doc, *mm).extent() : QRect();
  }
  qint32 writeImage(const DiagramDocument& doc, const QRect& area, const QSize& size, const QString& file,
                    const QByteArray& format) override {
    const Metamodel* mm = metamodel();
    return mm ? DiagramExport(doc, *mm).writeImage(file, area, size, format) : IME_ENCYOPENFAILED;
  }
  qint32 writeSvg(const DiagramDocument& doc, const QString& file) override {
    const Metamodel* mm = metamodel();
    return mm ? DiagramExport(doc, *mm).writeSvg(file) : IME_ENCYOPENFAILED;
  }
  qint32 writePicture(const DiagramDocument& doc, qint32 percent, const QString& file) override {
    const Metamodel* mm = metamodel();
    return mm ? DiagramExport(doc, *mm).writePicture(file, percent) : IME_ENCYOPENFAILED;
  }
  qint32 metafile(const DiagramDocument& doc, qint32* handle, qint32* w, qint32* h) override {
    const Metamodel* mm = metamodel();
    return mm ? DiagramExport(doc, *mm).metafile(handle, w, h) : IME_ENCYOPENFAILED;
  }
  bool place(const DiagramDocument& doc, qint32 algorithm, DiagramArrangement* result, Error* err) override {
    return DiagramLayout::place(doc, algorithm, result, err);
  }
  bool route(const DiagramDocument& doc, DiagramArrangement* result, Error* err) override {
    return DiagramLayout::route(doc, result, err);
  }
};

// Has to stay above autoInstalled: objects of one file are initialised in the order of their
// definition.
Services services;

// Installed when the library is loaded, unless something else was installed first.
const bool autoInstalled = [] {
  // Works in whatever order the files are initialised, since the pointer tested starts as a
  // constant null.
  if (!diagramServices()) setDiagramServices(&services);
  return true;
}();

}  // namespace

// Unlike the installation at load, this replaces whatever is installed.
void installDiagramServices() { setDiagramServices(&services); }

}  // namespace qx::engine
