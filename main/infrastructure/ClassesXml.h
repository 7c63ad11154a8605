#pragma once
// The XML module's classes XML: the items of a browser selection written as classes XML files
// (one file for the selection, or one file per item), XML files dropped on the program imported
// into the open encyclopedia, and the selected matrices opened in the matrix browser.
//
// A classes XML file: the declaration <?xml version="1.0" encoding="E" ?> and CR LF, <Classes>
// and CR LF, then per item whose class XML is not empty <Class>, CR LF, the class XML as the XML
// component gave it, CR LF, </Class>, CR LF; last </Classes> with no line end. E is "UTF-16"
// (UTF-16 little-endian with byte-order mark) unless the setting "XML_Encoding" begins with an
// upper-case "A": then "EUC-KR" for the engine's Korean build, else "iso-8859-1", and the file is
// written in that character set, a character it lacks as a numeric character reference.
//
// The work goes through the program's objects: the main Application (status panel 1, the
// Encyclopedia, BrowserRefresh) through its seam (ApplicationCalls.h), the IMF engine
// (QXIsKoreanVersion, QXFindDiagram) and the XML component qxxmlx (ExportItemXml) by member
// name, and the matrix windows through theirs (MatrixWindowCalls.h).
#include "platform/com/Object.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

namespace qx::main {

// Writes the classes XML of the selected items (a BrowserSelection; the companion diagrams of
// AddPairedDiagrams are added to it first). singleFile: one file at path (".xml" appended when
// the path does not end in it, any case; the caller sees the new path); otherwise one file per
// item named path, the item's name cleaned by SanitiseFileName with "_", its id and ".xml",
// and none for an item whose class XML is empty. itemOption goes to the XML component; the
// fifth argument is not read. False when an item failed (the export stops there; a single file
// then lacks its </Classes>) or any other error occurred; the status panel and the pointer are
// reset on every way out.
bool ExportClassesXml(const qx::com::ObjectRef& selection, QString& path, bool& singleFile, bool& itemOption,
                      bool unused = false);

// Adds to the selection the diagram of type 71 named as each selected diagram of type 70, and
// of type 70 for type 71, when the engine finds one; an item already selected is not added
// again. False after an error other than a refused add.
bool AddPairedDiagrams(const qx::com::ObjectRef& selection);

// Removes every member of the collection (position 1 as many times as it had members).
void EmptyCollection(const qx::com::ObjectRef& collection);

// Imports the files in order into the main Application's encyclopedia (SetXMLEx with the three
// arguments) and stops at the first that fails; the browsers are refreshed (BrowserRefresh)
// when every file was imported. False when one failed or an error occurred; a message box
// then names the file that was not imported (with the error's text, when there was one).
bool ImportDroppedXmlFiles(const QStringList& paths, qint32 collision, bool fromFile, bool validate);

// The browser's matrix-viewer event: every selected matrix (class 3, type 350) is shown in the
// matrix browser (QXUI.ShowMatrix) while the encyclopedia is locked (lock mode 1). handled is
// False when nothing is selected that is a matrix or the lock was refused; True otherwise, also
// after an error (the lock is released; matrices after the failing one are not opened).
void OpenSelectedMatrices(const qx::com::ObjectRef& selection, bool& handled, bool blankLoad);

// The matrix-load element of a matrix id: <QXFile QXMatrixDDID = 'id' /> or, with blankLoad,
// <QXFile QXMatrixDDID = 'id' QXMatrixLoadBlank='1' />. False when the element was built.
bool BuildMatrixLoadXml(qint32& matrixId, QString& element, bool blankLoad);

// The number of characters per write: the setting's value, 100000 for a text that is no whole
// number or a number below 1.
qint32 ClassesXmlChunkSize(const QString& setting);

// ---- the export's output -----------------------------------------------------------------

// A classes XML file being written: each Write is one write of a piece of text, encoded as
// the declaration says. Failures raise.
class ClassesXmlWriter {
 public:
  virtual ~ClassesXmlWriter() = default;
  virtual void Write(QStringView text) = 0;
  virtual void Close() = 0;
};

// Creates (overwriting) the file at path for the encoding named in the declaration ("UTF-16",
// "iso-8859-1" or "EUC-KR"); raises 75 when it cannot be created.
std::unique_ptr<ClassesXmlWriter> CreateClassesXmlWriter(const QString& path, const QString& encoding);

// The road by which the export makes its files (CreateClassesXmlWriter unless replaced, e.g. by
// a test that counts the writes). Returns the one installed before; null restores the default.
using ClassesXmlWriterFactory = std::function<std::unique_ptr<ClassesXmlWriter>(const QString&, const QString&)>;
ClassesXmlWriterFactory SetClassesXmlWriterFactory(ClassesXmlWriterFactory factory);

}  // namespace qx::main
