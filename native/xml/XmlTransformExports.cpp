// The QXDUtilsXML_l* exports that save documents, apply XSLT style sheets and check that a
// style sheet can be used. They run on the library's own XML and XSLT services: style sheets
// load into documents, compile into templates, and a processor writes the output bytes as the
// style sheet's output method produces them, leaving no file when there is no output.
#include "native/xml/XmlExports.h"

#include "native/xml/XmlExportSupport.h"
#include "native/xml/XmlFolderSeam.h"
#include "native/xml/XmlHandles.h"

#include "platform/xml/Document.h"
#include "platform/xml/XslProcessor.h"
#include "platform/xml/XslTemplate.h"

using namespace qx::native::xmlexport;
namespace xml = qx::xml;
namespace H = qx::native::XmlHandles;

namespace {

// The result of a file-to-file transformation done by the library's own path.
constexpr int32_t kDoneByLibrary = 2;

bool missing(const char* text) { return !text || !*text; }

// A document loaded from a file; empty when it does not load.
xml::Document loaded(const char* path) {
  xml::Document d = xml::Document::create();
  if (!d.load(fromCaller(path))) return {};
  return d;
}

// Transforms the source with the style sheet; false when the transformation reports failure.
bool transform(const xml::Document& source, const xml::Document& styleSheet, xml::XslProcessor& processor) {
  processor = xml::XslTemplate::compile(styleSheet).createProcessor();
  processor.setInput(source);
  return processor.transform();
}

}  // namespace

extern "C" {

int32_t QXDUtilsXML_lSaveDocument(QXXmlHandle doc, const char* path) {
  return guarded([&] {
    if (doc == 0) return kFailed;
    return H::document(doc).save(fromCaller(path)) ? kOk : kFailed;
  });
}

int32_t QXDUtilsXML_lTransformDocument(QXXmlHandle doc, const char* styleSheetPath, uint16_t** result) {
  return guarded([&] {
    if (doc == 0 || !styleSheetPath || !result) return kFailed;
    const xml::Document source = H::document(doc);
    const xml::Document styleSheet = loaded(styleSheetPath);
    if (styleSheet.isNull()) return kFailed;
    *result = newComString(source.transformNode(styleSheet));
    return kOk;
  });
}

int32_t QXDUtilsXML_lTransformAndSaveDocument(QXXmlHandle doc, const char* styleSheetPath, const char* outputPath) {
  return guarded([&] {
    if (doc == 0 || !styleSheetPath) return kFailed;
    const xml::Document source = H::document(doc);
    const xml::Document styleSheet = loaded(styleSheetPath);
    if (styleSheet.isNull()) return kFailed;
    xml::XslProcessor processor;
    // A transformation that reports failure or writes nothing leaves no file and is no error.
    if (transform(source, styleSheet, processor) && !processor.outputBytes().isEmpty())
      processor.saveOutput(fromCaller(outputPath));  // raises when the file cannot be written
    return kOk;
  });
}

int32_t QXDUtilsXML_lTransformXML(const char* sourcePath, const char* styleSheetPath, const char* outputPath) {
  return guarded([&] {
    if (missing(sourcePath) || missing(styleSheetPath) || missing(outputPath)) return kFailed;
    qx::native::touchLocalTempFolder();
    const xml::Document source = loaded(sourcePath);
    if (source.isNull()) return kFailed;
    const xml::Document styleSheet = loaded(styleSheetPath);
    if (styleSheet.isNull()) return kFailed;
    xml::XslProcessor processor;
    if (!transform(source, styleSheet, processor)) return kFailed;
    if (!processor.outputBytes().isEmpty()) processor.saveOutput(fromCaller(outputPath));
    return kDoneByLibrary;
  });
}

// The stage tells how far the check got: 0 the style sheet is usable, 2 it does not load,
// 4 it does not compile; 1 and 3 (with the result 1) mean that the check itself could not
// be done.
int32_t QXDUtilsXML_lVerifyStyleSheetXML(const char* styleSheetPath, int16_t* stage) {
  if (!stage) return kFailed;
  *stage = 1;
  try {
    xml::Document styleSheet = xml::Document::create();
    *stage = 2;
    if (!styleSheet.load(fromCaller(styleSheetPath))) return kOk;
    *stage = 3;
    *stage = 4;
    xml::XslTemplate::compile(styleSheet.documentElement());
    *stage = 0;
    return kOk;
  } catch (...) {
    return *stage == 1 || *stage == 3 ? kFailed : kOk;
  }
}

}  // extern "C"
