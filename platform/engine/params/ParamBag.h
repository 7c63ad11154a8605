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
  // The value an option was given (for the import).
  QVariant option(const QString& name) const;

 private:
  QVariantHash options_;
};

}  // namespace qx::engine
