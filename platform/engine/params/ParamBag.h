#pragma once
// The parameter-bag component (qxxmlx), created by class id: the object through which the
// shell builds and reads parameter texts (ParamText). The members are offered under every
// name the callers use.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::engine {

class ParamBag : public qx::com::Object {
  Q_OBJECT
  // Why the last import of this object was refused, in words (which item or symbol, what
  // limit); empty after an import that succeeded, or one refused without a reason (an
  // injected fault).
  Q_PROPERTY(QString ImportError READ ImportError)
 public:
  // True when the key is present; value receives its first value.
  Q_INVOKABLE bool GetParam(const QString& text, const QString& key, QString& value);
  Q_INVOKABLE bool GetParamValue(const QString& text, const QString& key, QString& value);
  Q_INVOKABLE bool GetValue(const QString& text, const QString& key, QString& value);
  // True when key = value was appended to text.
  Q_INVOKABLE bool SetParam(const QString& key, const QString& value, QString& text);
  Q_INVOKABLE bool SetParamValue(const QString& key, const QString& value, QString& text);
  Q_INVOKABLE bool SetValue(const QString& key, const QString& value, QString& text);
  // A value text as a Boolean; defaultValue when it is none.
  Q_INVOKABLE bool ParamToBool(const QString& value, bool& defaultValue);
  Q_INVOKABLE bool ToBoolean(const QString& value, bool& defaultValue);
  // Options of the repository XML import ("Import_Flags": 1 first pass, 2 second pass).
  Q_INVOKABLE void SetOption(const QString& name, qint16 value);
  // One item of the open encyclopedia as an export document: a QXExport root holding one
  // QXItem (DDID, Class, Type, TypeName, Name) with a QXProperty (Name, Value) per stored
  // property and a QXRelation (Relation, RelationName, DDID, Class, Type, Name) per relation.
  // 0 on success with the text in xml; an engine result code otherwise (xml then empty).
  Q_INVOKABLE qint32 ExportItemXML(qint32 ddId, qint32 itemClass, QString& xml, qint32 flags);
  // The same with a flag text (also called as ExportItemXml): a text longer than
  // temporaryFileThreshold() characters is handed over as a temporary UTF-16 file (little-endian,
  // with byte-order mark; the caller deletes it): xml then holds the file's path and flagText
  // "Y"; otherwise flagText is "". A flagText that is no text (0) takes the text inline always.
  // The item option changes nothing in this export form.
  Q_INVOKABLE qint32 ExportItemXML(qint32 ddId, qint32 itemClass, QString& xml, QVariant& flagText, bool itemOption);
  // Texts above this many characters go through a temporary file (1,048,576 unless set).
  static qsizetype temporaryFileThreshold();
  static void setTemporaryFileThreshold(qsizetype characters);
  // ---- the repository as XML (RepositoryXml.cpp) -------------------------------------------
  // Every definition and diagram of the open encyclopedia as one document: a QXRepository root
  // holding a QXItem (DDID, Class, Type, TypeName, Name) per item, with a QXProperty (Name,
  // Value) per stored property and a QXRelation (Relation, DDID) per relation to another
  // exported item. Into xmlOrFile, or into the disk file it names when toFile is True. result
  // 0 on success, else an engine result code (xmlOrFile then unchanged).
  Q_INVOKABLE void ExportXML(QString& xmlOrFile, bool& toFile, qint32& result);
  // Imports such a document (a QXExport of one item too, or a classes document: a Classes root
  // with a Class element holding the QXExport of each item), from the text or from the disk
  // file xmlOrFile names (decoded as its byte-order mark or declaration says). An item meets an existing one of the same class, type and name: collision
  // 1 overwrites its properties, any other value keeps it as it is; relations are added between
  // the imported items. All or nothing: result 0 when every item was stored, else the engine's
  // result code and the encyclopedia unchanged. validate first checks the whole document (known
  // types, names present). New items are reported to the browsers. A symbol whose box or
  // point lies outside the diagram's coordinate range (DiagramDocument.h) refuses the whole
  // document with IME_INVALIDVALUE, and the shell's log names the symbol; so does a diagram
  // with more symbols than a diagram can hold (DiagramDocument.h). ImportError says why a
  // document was refused.
  Q_INVOKABLE void ImportXML(QString& xmlOrFile, qint32& collision, bool& fromFile, bool& validate, qint32& result);
  // The same; the ids of the items stored (new or overwritten) are added to the collection ids.
  // The Kestor flag is kept for the exchange and changes nothing here.
  Q_INVOKABLE void ImportXMLForKestor(QString& xmlOrFile, qint32& collision, bool& fromFile, bool& validate,
                                      bool& kestor, QVariant& ids, qint32& result);
  Q_INVOKABLE void ImportXMLForBPMN(QString& xmlOrFile, qint32& collision, bool& fromFile, bool& validate,
                                    bool& kestor, QVariant& ids, qint32& result);

  // ---- diagrams as XML (DiagramXml.cpp) ------------------------------------------------------
  // ExportItemXML of a diagram also writes its symbols and lines (QXSymbol, see DiagramXml.h).
  // The diagram open under hDgm as such a document, symbols and lines as they are in memory
  // (saved or not). 0 with the text in xml; an engine result code otherwise (xml then empty).
  Q_INVOKABLE qint32 ExportDiagramXML(qint32 hDgm, QString& xml, qint32 flags);
  // Applies an edited export document to the diagram open under hDgm and saves the diagram.
  // Outside input: the document must be the export of this diagram; symbols are found by
  // DDID (DDID 0 adds a symbol); a symbol of the unedited document left out of the edited one
  // is removed. With the unedited document, only what differs from it is applied; without it
  // (""), everything in the edited one. Unknown ids, types, elements, attributes or
  // properties, and boxes or points outside the diagram's coordinate range, are refused with a
  // result code and leave the diagram as it was; the changes
  // are saved in one store transaction. On success, edited receives the diagram as applied
  // (ExportDiagramXML).
  Q_INVOKABLE qint32 ApplyDiagramXML(QString& edited, const QString& unedited, qint32 hDgm);
  // The same; with dontSave the changes stay in the open diagram until it is saved.
  Q_INVOKABLE qint32 ApplyDiagramXML2(QString& edited, const QString& unedited, qint32 hDgm, bool dontSave);

  // The value an option was given (for the import).
  QVariant option(const QString& name) const;
  QString ImportError() const { return importError_; }

 private:
  QVariantHash options_;
  QString importError_;
};

}  // namespace qx::engine
