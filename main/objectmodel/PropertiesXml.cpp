#include "main/objectmodel/PropertiesXml.h"

#include "main/infrastructure/DataEnvelope.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/OfCollection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

#include <QScopeGuard>

namespace qx::main {

namespace {

// Adds the definition with the ddId to the list, or takes out the first item with it, and
// writes the list back.
void changeList(OfCollection& list, Encyclopedia& ency, bool add, const QString& value) {
  qint32 id = qx::vb::CLng(QVariant(value));
  if (add) {
    const qx::com::ObjectRef def = ency.GetDefinitionById(id);
    if (def.isNothing()) return;
    QVariant item = QVariant::fromValue(def);
    list.Add(item);
    list.SetProperty();
    return;
  }
  for (qint32 i = 1; i <= list.Count(); ++i) {
    if (itemDdId(list.Item(i)) != id) continue;
    list.Remove(i);
    list.SetProperty();
    return;
  }
}

}  // namespace

bool ApplyPropertiesXml(QString& strData, const PropertiesXmlTarget& target, PropertiesXmlFailures failures) {
  const bool stopAtFirst = failures == PropertiesXmlFailures::StopAtFirst;
  qx::com::Ptr<Encyclopedia> ency;
  bool readOnlyBefore = false;
  bool restorePending = false;
  // A switch that its element left on is undone on every way out.
  const auto restore = qScopeGuard([&] {
    if (restorePending) ency->setOpenObjectsAsReadOnly(readOnlyBefore);
  });

  qx::xml::Document doc = qx::xml::Document::create();
  // A text that does not parse applies nothing; the caller hears of it by a False answer and
  // keeps its text unchanged.
  if (!doc.loadXML(strData)) return false;
  qx::xml::NodeList elements;
  try {
    elements = doc.selectNodes(QStringLiteral("*/QXProperty"));
  } catch (const std::exception&) {
    return !stopAtFirst;
  }

  bool marked = false;
  for (const qx::xml::Node& element : elements) {
    try {
      const QString propName = stopAtFirst ? element.getAttribute(QStringLiteral("QXPrpName"))
                                           : requiredDataAttribute(element, QStringLiteral("QXPrpName"));
      if (propName.isEmpty()) continue;
      const QString value = requiredDataAttribute(element, QStringLiteral("QXPrpValue"));
      const QString modification = element.getAttribute(QStringLiteral("QXPrpModification"));
      const bool add = modification == QLatin1String("AddDDID");
      const bool remove = modification == QLatin1String("RemoveDDID");
      if (modification.isEmpty()) {
        target.setProperty(propName, NormaliseLineBreaks(value));
      } else if (add || remove) {
        if (!ency) {
          ency = target.encyclopedia();
          readOnlyBefore = ency->openObjectsAsReadOnly();
        }
        ency->setOpenObjectsAsReadOnly(true);
        restorePending = true;
        const qx::com::ObjectRef listRef = target.propertyAsCollection(propName);
        if (auto* list = qobject_cast<OfCollection*>(listRef.get())) changeList(*list, *ency, add, value);
        ency->setOpenObjectsAsReadOnly(readOnlyBefore);
        restorePending = false;
      }
    } catch (const qx::com::ComError& e) {
      if (stopAtFirst) return false;  // what was set before stays
      try {
        qx::xml::Node node = element;
        node.setAttribute(QStringLiteral("ExceptionMessage"), e.description());
        node.setAttribute(QStringLiteral("ExceptionCode"), QString::number(e.number()));
      } catch (...) {
        // A mark that cannot be written is left out; the element still counts as failed.
      }
      marked = true;
    } catch (const std::exception&) {
      if (stopAtFirst) return false;
      throw;
    }
  }
  if (marked) strData = doc.xml();
  return true;
}

}  // namespace qx::main
