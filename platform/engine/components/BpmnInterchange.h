#pragma once
// QXBPMNXMLInterchange.QXBPMNXMLInterchange: business-process diagrams between the classes XML
// of the repository (a Classes document of Class elements, each holding the QXExport of one
// item; a diagram's QXItem with its QXSymbol elements) and BPMN 2.0 files with diagram
// interchange, one file per business-process diagram.
//
// Export: symbol types 20-38 become their BPMN elements (pools are the participants of a
// collaboration, each with its own process; lanes and the nodes in them follow from where
// they lie), names, "Description", "Task Type" and "Trigger" come from the symbol's definition
// when the document holds it; every node gets a shape, every line an edge. checkBpmn is the
// structural check the tests hold every written file to.
// Import: every ".bpmn" file of a folder becomes one diagram (with the definitions its named
// nodes need) in one classes XML file; elements without a symbol type here are skipped and
// named in the program log. BPMN files are outside input: parsed by the xml layer (no DTD, no
// network), ids serve only as keys between the elements.
// A failure says why through the message-box service before the member answers False.
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qx::engine::bpmn {

struct BpmnFile {
  QString fileName;  // a file name without folder
  QString text;
};

// The BPMN files of every business-process diagram of a classes XML document; false with the
// reason in *error for a document that is no classes XML.
bool bpmnFromClassesXml(const QString& classesXml, QList<BpmnFile>* files, QString* error);

// The structural check of a written BPMN text: the subset schema (four namespaces) through
// the xml layer's schema cache, then the references: ids unique; every sourceRef, targetRef,
// bpmnElement, processRef and flowNodeRef resolves; each node has a shape and each flow an
// edge of two or more waypoints; incoming and outgoing agree with the flows. "" when it
// passes, else the first fault.
QString checkBpmn(const QString& text);

// One classes XML document (UTF-8 text) for the BPMN files given (name, text); the names of
// skipped elements go into *skipped. False with the reason in *error when a file cannot be
// read as BPMN.
bool classesXmlFromBpmn(const QList<BpmnFile>& files, QString* classesXml, QStringList* skipped, QString* error);

}  // namespace qx::engine::bpmn

namespace qx::engine {

class BpmnInterchange : public qx::com::Object {
  Q_OBJECT
 public:
  // Writes one ".bpmn" file per business-process diagram of the classes XML file into the
  // existing target folder. True when every file was written and checked.
  Q_INVOKABLE bool ExportToBPMN(const QString& xmlFile, const QString& targetFolder);
  // Turns the ".bpmn" files of the folder into one classes XML file written there, whose path
  // goes into xmlFile. True when it was written.
  Q_INVOKABLE bool ImportFromBPMN(const QString& sourceFolder, QString& xmlFile);
};

}  // namespace qx::engine
