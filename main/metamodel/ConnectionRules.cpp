/*
 * Turns the connection rules of one line symbol type into XML. GetConnectionTuplesXML asks the
 * line type for its rules by index, and each rule's flags decide whether its numbers mean two
 * symbol types, an owning definition with one of its properties, or two definitions joined by a
 * relationship. Symbol rules become elements directly. Definition rules are matched against the
 * symbol types held in Builder, so they add nothing when there is no diagram. Failures are caught
 * per element, per symbol and per rule, so the rest of the document survives them.
 */
#include "main/metamodel/ConnectionRules.h"

#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaProperty.h"
#include "main/metamodel/MetaRefType.h"
#include "main/metamodel/MetaRepresents.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"

#include <QCoreApplication>

#include <exception>
#include <utility>

namespace qx::main {

namespace {

// Bits of a rule's `when` value, which may be combined: 8 + 16 = 24 takes the explicit branch and
// 8 + 32 = 40 the implicit one. With all three set (56) the implicit branch wins because it is
// tested first; without 8 the other two are not looked at.
constexpr qint32 kWhenDef = 8;
constexpr qint32 kWhenExplicit = 16;
constexpr qint32 kWhenImplicit = 32;

using ItemPtr = qx::com::Ptr<MetaItem>;

// The number goes in as an integer, so itemByKey takes it as a position (5 is type 5) and not as a
// name.
ItemPtr itemOfClass(MetaClass& metaClass, qint32 type) { return ItemPtr(&metaClass.itemByKey(type)); }

template <class T>
QList<qx::com::Ptr<T>> itemsOf(const qx::com::Ptr<QXCollection>& collection) {
  QList<qx::com::Ptr<T>> items;
  const qint32 n = collection->Count();
  for (qint32 i = 1; i <= n; ++i) items << qx::com::Ptr<T>(&wrapperOf<T>(collection->Item(i)));
  return items;
}

// The class and type number of what a representation lists: a type, or a property of one.
std::pair<qint32, qint32> classAndType(const QVariant& listed) {
  const qx::com::ObjectRef object = qx::com::toObjectRef(listed);
  if (auto* type = object.as<MetaItem>()) return {type->Class(), type->TypeNumber()};
  // Whatever is not a MetaItem is taken to be a property, which answers with the numbers of its
  // type.
  const MetaProperty& property = wrapperOf<MetaProperty>(object);
  return {property.Class(), property.TypeNumber()};
}

// Compares numbers, not addresses, because the same type can exist as several MetaItem objects:
// diagram types make their own symbol items.
bool matches(const MetaItem& a, const MetaItem& b) { return a.Class() == b.Class() && a.TypeNumber() == b.TypeNumber(); }

// The definition types a symbol type draws: its defining type, else what its node
// representation lists.
QList<ItemPtr> depictedDefinitions(MetaItem& symbol) {
  const qx::com::ObjectRef definedBy = symbol.definedByMetaItem();
  if (!definedBy.isNothing()) return {ItemPtr(&wrapperOf<MetaItem>(definedBy))};
  const qx::com::Ptr<MetaRepresents> represents = symbol.Represents();
  if (!represents) return {};
  if (represents->RepresentationalType() != enuQXSYM_NODE) return {};
  return itemsOf<MetaItem>(represents->MetaObjects());
}

// Appends one "Connection" element to the document's root; the definition types and the
// relationship may be null (left out), subTypeIndex -1 leaves the index out. A failure drops
// the element.
void addConnectionElement(qx::xml::Document& document, const MetaItem& fromSymbol, const MetaItem& toSymbol,
                          const MetaItem* fromDefinition, const MetaItem* toDefinition, const MetaItem* relationship,
                          qint16 subTypeIndex) {
  try {
    qx::xml::Node element = document.createElement(QStringLiteral("Connection"));
    // Writes two attributes per type: the prefix "fromSym" gives fromSymTypeNum and
    // fromSymTypeName.
    const auto pair = [&element](const char* prefix, const MetaItem& type) {
      element.setAttribute(QLatin1String(prefix) + QStringLiteral("TypeNum"), QString::number(type.TypeNumber()));
      element.setAttribute(QLatin1String(prefix) + QStringLiteral("TypeName"), type.TypeName());
    };
    pair("fromSym", fromSymbol);
    pair("toSym", toSymbol);
    if (fromDefinition) pair("fromDef", *fromDefinition);
    if (toDefinition) pair("toDef", *toDefinition);
    if (relationship) pair("explicitDef", *relationship);
    if (subTypeIndex != -1) element.setAttribute(QStringLiteral("explicitSubTypeIndex"), QString::number(subTypeIndex));
    // Attached last, so a failure while setting attributes leaves no half-filled element in the
    // tree.
    document.documentElement().appendChild(element);
  } catch (const std::exception&) {
    // The element is dropped.
  }
}

// Refers to the caller's document, which must outlive it. The two definition methods search
// diagramSymbols; symbolPair does not use it.
struct Builder {
  qx::xml::Document& document;
  QList<ItemPtr> diagramSymbols;

  // The inner half of definitionPair: the start symbol is fixed and each diagram symbol is tried
  // as the end. A symbol that fails is passed over and the search goes on.
  void connectionsToDefinition(MetaItem& start, const MetaItem& endDef, const MetaItem& startDef,
                               const MetaItem* relationship, qint16 index) {
    for (const ItemPtr& end : diagramSymbols) {
      try {
        for (const ItemPtr& depicted : depictedDefinitions(*end)) {
          if (matches(*depicted, endDef))
            addConnectionElement(document, start, *end, &startDef, &endDef, relationship, index);
        }
      } catch (const std::exception&) {
      }
    }
  }

  void definitionPair(const MetaItem& startDef, const MetaItem& endDef, const MetaItem* relationship, qint16 index) {
    for (const ItemPtr& start : diagramSymbols) {
      try {
        for (const ItemPtr& depicted : depictedDefinitions(*start)) {
          if (matches(*depicted, startDef)) {
            connectionsToDefinition(*start, endDef, startDef, relationship, index);
            // One match is enough for a start symbol; going on could write its connections again.
            break;
          }
        }
      } catch (const std::exception&) {
      }
    }
  }

  // Writes every combination: two definitions behind the start and three behind the end give six
  // elements, and none if either side depicts nothing. Errors from reading the definitions end the
  // whole rule.
  void symbolPair(MetaItem& start, MetaItem& end) {
    for (const ItemPtr& from : depictedDefinitions(start))
      for (const ItemPtr& to : depictedDefinitions(end))
        addConnectionElement(document, start, end, from.get(), to.get(), nullptr, -1);
  }
};

}  // namespace

qx::xml::Document GetConnectionTuplesXML(qint16 lineType, const QVariant& diagramIn) {
  qx::xml::Document document = qx::xml::Document::create();
  // The root is made before the checks, so a type that is no line still yields a well-formed,
  // empty Connections document.
  document.loadXML(QStringLiteral("<Connections symTypeNum=\"%1\"></Connections>").arg(lineType));
  if (lineType == 3819) return document;  // the engine's own connector type has no rules
  if (qxdesign().bEntTypeIsLine(lineType) == 0) return document;

  Encyclopedia& ency = requireApplicationEncyclopedia();
  if (diagramIn.isValid() && !qx::com::isObject(diagramIn)) qx::com::raiseError(qx::com::ObjectRequired);
  qx::com::ObjectRef diagram = qx::com::toObjectRef(diagramIn);
  if (diagram.isNothing()) diagram = ency.GetCurrentDiagram();
  const bool haveDiagram = !diagram.isNothing();

  MetaModel& model = requireApplicationMetaModel();
  MetaClass& symbols = model.classByKey(2);
  MetaClass& definitions = model.classByKey(3);
  const ItemPtr line = itemOfClass(symbols, lineType);

  Builder builder{document, {}};
  if (haveDiagram)
    builder.diagramSymbols = itemsOf<MetaItem>(wrapperOf<MetaItem>(itemMetaItem(diagram)).SupportedMetaItems());

  // The number of rules is not known beforehand; the first non-zero result ends the loop.
  for (qint16 i = 0;; ++i) {
    qint32 t1 = 0, t2 = 0, t3 = 0, when = 0;
    if (line->ValidConnections(i, t1, t2, t3, when) != 0) break;
    // Lets pending events run between rules, so a long list does not freeze the program.
    QCoreApplication::processEvents();
    try {
      if ((when & kWhenDef) == 0) {
        builder.symbolPair(*itemOfClass(symbols, t1), *itemOfClass(symbols, t2));
      } else if (when & kWhenImplicit) {
        if (!haveDiagram || itemGetField(diagram, 42) != QStringLiteral("0")) continue;
        const ItemPtr owner = itemOfClass(definitions, t1);
        // The rule counts properties from 0 and the keys start at 1, so t2 = 0 means property 1.
        MetaProperty& property = owner->propertyByKey(t2 + 1);
        const qx::com::Ptr<QXCollection> refTypes = property.RefTypes();
        const qint32 minor = property.OfMinorType();
        // Without listed reference types the property's own major and minor type name the end
        // definition; a minor type of 0 names none.
        if (refTypes->Count() == 0 && minor != 0)
          builder.definitionPair(*owner, *itemOfClass(model.classByKey(property.OfMajorType()), minor), nullptr, -1);
        for (const qx::com::Ptr<MetaRefType>& ref : itemsOf<MetaRefType>(refTypes))
          builder.definitionPair(*owner, *itemOfClass(definitions, ref->RefType()), nullptr, -1);
      } else if (when & kWhenExplicit) {
        const ItemPtr relationship = itemOfClass(definitions, t3);
        const std::pair<qint32, qint32> wanted{relationship->Class(), relationship->TypeNumber()};
        // Ends as the zero-based place of the relationship among what the line represents: a match
        // at n = 3 gives 2.
        qint16 k = 0;
        const qx::com::Ptr<QXCollection> represented = wrapperOf<MetaRepresents>(line->represents()).MetaObjects();
        for (qint32 n = 1; n <= represented->Count(); ++n) {
          if (classAndType(represented->Item(n)) == wanted) break;
          ++k;
        }
        builder.definitionPair(*itemOfClass(definitions, t1), *itemOfClass(definitions, t2), relationship.get(), k);
      }
    } catch (const std::exception&) {
      // This rule is skipped.
    }
  }
  return document;
}

}  // namespace qx::main
