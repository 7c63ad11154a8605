// Symbol: the data envelope of its properties, written and applied.
#include "main/infrastructure/DataEnvelope.h"
#include "main/diagram/Symbol.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"

#include "main/objectmodel/PropertiesXml.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

namespace qx::main {

// Reads the heading values one by one into locals, which fixes their order; as call arguments they
// could be evaluated in any order. The properties follow in metamodel order, and one that yields
// no XML adds nothing.
QString Symbol::GetDataAsXML() {
  const qx::com::ObjectRef metaItem = MetaItem();
  const qint32 id = ddId();
  const QString itemName = name();
  const qint32 qxClass = QXClass();
  const qint32 type = QXType();
  const QString typeName = TypeName();
  QString out = dataEnvelopeStart(id, itemName, qxClass, type, typeName);
  for (const qx::com::Ptr<MetaProperty>& prop : wrapperOf<qx::main::MetaItem>(metaItem).propertyList())
    out += GetPropertyAsXMLInner(prop->name());
  return out + QStringLiteral("</QXEdit>");
}

bool Symbol::SetDataAsXML(QString& strData) {
  encyclopedia();  // 8194 when the symbol has no encyclopedia: the caller hears it
  // The strong reference keeps the encyclopedia alive while the properties are applied. The lambda
  // captures this local by reference, so it must not be called after the function returns.
  const qx::com::Ptr<Encyclopedia> ency = m_ency.lock();
  return ApplyPropertiesXml(strData, propertiesXmlTarget(this, [&] { return ency; }),
                            PropertiesXmlFailures::MarkEachAndGoOn);
}

}  // namespace qx::main
