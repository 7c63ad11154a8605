// Symbol: the data envelope of its properties, written and applied.
#include "main/infrastructure/DataEnvelope.h"
#include "main/diagram/Symbol.h"

#include "main/objectmodel/OfCollection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

#include <QScopeGuard>

namespace qx::main {

QString Symbol::GetDataAsXML() {
  const qx::com::ObjectRef metaItem = MetaItem();
  const qint32 id = ddId();
  const QString itemName = name();
  const qint32 qxClass = QXClass();
  const qint32 type = QXType();
  const QString typeName = TypeName();
  QString out = dataEnvelopeStart(id, itemName, qxClass, type, typeName);
  for (const QVariant& prop : qx::com::enumerate(qx::com::get(metaItem, "MetaProperties")))
    out += GetPropertyAsXMLInner(qx::com::get(prop, "name").toString());
  return out + QStringLiteral("</QXEdit>");
}

bool Symbol::SetDataAsXML(QString& strData) {
  encyclopedia();  // 8194 when the symbol has no encyclopedia: the caller hears it
  const qx::com::Ptr<Encyclopedia> ency = m_ency.lock();
  const bool readOnlyBefore = ency->openObjectsAsReadOnly();
  // The mode an element switches on is put back on every way out.
  const auto restore = qScopeGuard([&] { ency->setOpenObjectsAsReadOnly(readOnlyBefore); });

  qx::xml::Document doc = qx::xml::Document::create();
  // A text that does not parse applies nothing; the caller hears of it by a False answer and
  // keeps its text.
  if (!doc.loadXML(strData)) return false;
  qx::xml::NodeList elements;
  try {
    elements = doc.selectNodes(QStringLiteral("*/QXProperty"));
  } catch (const std::exception&) {
    return true;
  }
  bool annotated = false;
  for (const qx::xml::Node& element : elements) {
    try {
      const QString propName = requiredDataAttribute(element, QStringLiteral("QXPrpName"));
      if (propName.isEmpty()) continue;
      const QString value = requiredDataAttribute(element, QStringLiteral("QXPrpValue"));
      const QString modification = element.getAttribute(QStringLiteral("QXPrpModification"));
      const bool add = modification == QLatin1String("AddDDID");
      const bool remove = modification == QLatin1String("RemoveDDID");
      if (modification.isEmpty()) {
        SetProperty(propName, NormaliseLineBreaks(value));
      } else if (add || remove) {
        ency->setOpenObjectsAsReadOnly(true);
        const qx::com::ObjectRef listRef = GetPropertyAsCollection(propName);
        if (auto* list = qobject_cast<OfCollection*>(listRef.get())) {
          qint32 id = qx::vb::CLng(QVariant(value));
          if (add) {
            const qx::com::ObjectRef def = ency->GetDefinitionById(id);
            if (!def.isNothing()) {
              QVariant item = QVariant::fromValue(def);
              list->Add(item);
              list->SetProperty();
            }
          } else {
            for (qint32 i = 1; i <= list->Count(); ++i) {
              if (qx::vb::CLng(qx::com::get(list->Item(i), "ddId")) != id) continue;
              list->Remove(i);
              list->SetProperty();
              break;
            }
          }
        }
        ency->setOpenObjectsAsReadOnly(readOnlyBefore);
      }
    } catch (const qx::com::ComError& e) {
      try {
        qx::xml::Node target = element;
        target.setAttribute(QStringLiteral("ExceptionMessage"), e.description());
        target.setAttribute(QStringLiteral("ExceptionCode"), QString::number(e.number()));
      } catch (...) {
        // A note that cannot be written is left out; the element still counts as failed.
      }
      annotated = true;
    }
  }
  if (annotated) strData = doc.xml();
  return true;
}

}  // namespace qx::main
