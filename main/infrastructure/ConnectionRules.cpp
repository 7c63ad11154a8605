/*
 * Asks a line type for its connection rules, one index at a time, and turns those it can resolve
 * into elements of one XML document. GetConnectionTuplesXML sorts a rule by its flag word. A rule
 * about symbols goes straight to symbolPair; a rule about definitions is first resolved to a start
 * and an end definition, for which definitionPair then searches the diagram's symbol types. Both
 * paths end in AddConnectionElement. The diagram's symbol types must be loaded before the loop,
 * because the definition rules find their symbols only there.
 */
#include "main/infrastructure/ConnectionRules.h"
#include "main/infrastructure/ObjectModelAccess.h"

#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/com/Dispatch.h"

#include <QCoreApplication>

#include <exception>

namespace qx::main {

namespace {

// Bits of the flag word that ValidConnections hands back last. Without 8 a rule names symbol
// types. With 8 it names definitions, and 32 is tested before 16: 40 (8 + 32) takes the implicit
// branch, 24 (8 + 16) the explicit one, and 8 alone adds nothing.
constexpr qint32 kWhenDef = 8;
constexpr qint32 kWhenExplicit = 16;
constexpr qint32 kWhenImplicit = 32;

using qx::com::call;
using qx::com::get;

QVariant itemOfClass(const QVariant& metaClass, qint32 type) { return call(get(metaClass, "MetaItems"), "Item", {type}); }

// The collection counts from 1, the returned list from 0.
QList<QVariant> itemsOf(const QVariant& collection) {
  QList<QVariant> items;
  const qint32 n = get(collection, "Count").toInt();
  for (qint32 i = 1; i <= n; ++i) items << call(collection, "Item", {i});
  return items;
}

// Class and number are compared together, so equal type numbers in different classes do not match.
bool matches(const QVariant& a, const QVariant& b) {
  return get(a, "Class").toInt() == get(b, "Class").toInt() && get(a, "TypeNumber").toInt() == get(b, "TypeNumber").toInt();
}

// The definition types a symbol type draws: its defining type, else what its node
// representation lists.
QList<QVariant> depictedDefinitions(const QVariant& symbol) {
  // A defining type wins, and Represents is then not read. An invalid variant and Nothing both
  // count as absent; the empty list that results makes a caller's loop do nothing.
  const QVariant definedBy = get(symbol, "DefinedByMetaItem");
  if (!qx::com::isNothing(definedBy) && definedBy.isValid()) return {definedBy};
  const QVariant represents = get(symbol, "Represents");
  if (qx::com::isNothing(represents) || !represents.isValid()) return {};
  if (get(represents, "RepresentationalType").toInt() != 1) return {};
  return itemsOf(get(represents, "MetaObjects"));
}

// Keeps a reference to the caller's document, so it must not outlive it.
struct Builder {
  qx::xml::Document& document;
  QList<QVariant> diagramSymbols;

  void connectionsToDefinition(const QVariant& start, const QVariant& endDef, const QVariant& startDef,
                               const QVariant& relationship, qint16 index) {
    for (const QVariant& end : diagramSymbols) {
      // Failures are caught per end symbol and again per depicted definition, so one unreadable
      // metamodel object costs only its own connection and the search goes on.
      try {
        for (const QVariant& depicted : depictedDefinitions(end)) {
          try {
            if (matches(depicted, endDef))
              AddConnectionElement(document, start, end, startDef, endDef, relationship, index);
          } catch (const std::exception&) {
          }
        }
      } catch (const std::exception&) {
      }
    }
  }

  // Finds the start symbols and leaves the end side to connectionsToDefinition. With two symbols
  // drawing startDef and three drawing endDef, once each, six elements result.
  void definitionPair(const QVariant& startDef, const QVariant& endDef, const QVariant& relationship, qint16 index) {
    for (const QVariant& start : diagramSymbols) {
      try {
        for (const QVariant& depicted : depictedDefinitions(start)) {
          if (matches(depicted, startDef)) {
            connectionsToDefinition(start, endDef, startDef, relationship, index);
            // One match is enough: going on would add the same connections again for a start
            // symbol that lists the definition twice.
            break;
          }
        }
      } catch (const std::exception&) {
      }
    }
  }

  // Pairs every definition of one symbol with every one of the other. If either symbol depicts
  // none, no element is added, not even one with the symbols alone. Exceptions pass to the rule
  // loop, and elements added before them stay.
  void symbolPair(const QVariant& start, const QVariant& end) {
    for (const QVariant& from : depictedDefinitions(start))
      for (const QVariant& to : depictedDefinitions(end))
        AddConnectionElement(document, start, end, from, to, QVariant(), -1);
  }
};

}  // namespace

void AddConnectionElement(qx::xml::Document& document, const QVariant& fromSymbol, const QVariant& toSymbol,
                          const QVariant& fromDefinition, const QVariant& toDefinition, const QVariant& relationship,
                          qint16 subTypeIndex) {
  try {
    // The element joins the root only after all its attributes are set, so a failure on the way
    // leaves the document as it was.
    qx::xml::Node element = document.createElement(QStringLiteral("Connection"));
    const auto pair = [&element](const char* prefix, const QVariant& type) {
      element.setAttribute(QLatin1String(prefix) + QStringLiteral("TypeNum"), get(type, "TypeNumber").toString());
      element.setAttribute(QLatin1String(prefix) + QStringLiteral("TypeName"), get(type, "TypeName").toString());
    };
    const auto given = [](const QVariant& v) { return v.isValid() && !qx::com::isNothing(v); };
    pair("fromSym", fromSymbol);
    pair("toSym", toSymbol);
    if (given(fromDefinition)) pair("fromDef", fromDefinition);
    if (given(toDefinition)) pair("toDef", toDefinition);
    if (given(relationship)) pair("explicitDef", relationship);
    if (subTypeIndex != -1) element.setAttribute(QStringLiteral("explicitSubTypeIndex"), QString::number(subTypeIndex));
    document.documentElement().appendChild(element);
  } catch (const std::exception&) {
    // The element is dropped.
  }
}

qx::xml::Document GetConnectionTuplesXML(qint16 lineType, const QVariant& diagramIn) {
  qx::xml::Document document = qx::xml::Document::create();
  // The root has to exist before the first element, since AddConnectionElement appends to
  // documentElement(). The early returns below hand back this root without children.
  document.loadXML(QStringLiteral("<Connections symTypeNum=\"%1\"></Connections>").arg(lineType));
  if (lineType == 3819) return document;  // the engine's own connector type has no rules
  if (qxdesign().bEntTypeIsLine(lineType) == 0) return document;

  const QVariant ency = get(mainApplicationObject(), "Encyclopedia");
  QVariant diagram = diagramIn;
  if (!diagram.isValid() || qx::com::isNothing(diagram)) diagram = call(ency, "GetCurrentDiagram");
  const bool haveDiagram = diagram.isValid() && !qx::com::isNothing(diagram);

  const QVariant classes = get(get(ency, "MetaModel"), "MetaClasses");
  const QVariant symbols = call(classes, "Item", {2});
  const QVariant definitions = call(classes, "Item", {3});
  const QVariant line = itemOfClass(symbols, lineType);

  Builder builder{document, {}};
  // Without a diagram the list stays empty: explicit definition rules then find no symbols, while
  // symbol rules still give elements.
  if (haveDiagram) builder.diagramSymbols = itemsOf(get(get(diagram, "MetaItem"), "SupportedMetaItems"));

  // The number of rules is not known beforehand; the first non-zero answer ends the loop. This
  // call is outside the try, so its failure reaches the caller.
  for (qint16 i = 0;; ++i) {
    QVariant t1 = 0, t2 = 0, t3 = 0, when = 0;
    const QVariant answer = call(line, "ValidConnections", {i, qx::com::byRef(t1), qx::com::byRef(t2),
                                                             qx::com::byRef(t3), qx::com::byRef(when)});
    if (answer.toInt() != 0) break;
    // Lets pending events run between rules, so other program code may run here before the loop
    // goes on.
    QCoreApplication::processEvents();
    try {
      const qint32 w = when.toInt();
      if ((w & kWhenDef) == 0) {
        builder.symbolPair(itemOfClass(symbols, t1.toInt()), itemOfClass(symbols, t2.toInt()));
      } else if (w & kWhenImplicit) {
        // Implicit rules need a diagram whose field 42 reads "0"; otherwise the loop moves on to
        // the next rule.
        if (!haveDiagram || call(diagram, "GetField", {42}).toString() != QStringLiteral("0")) continue;
        const QVariant owner = itemOfClass(definitions, t1.toInt());
        // The rule counts properties from 0, the collection from 1: a t2 of 0 reads Item 1.
        const QVariant property = call(get(owner, "MetaProperties"), "Item", {t2.toInt() + 1});
        const QVariant refTypes = get(property, "RefTypes");
        const qint32 minor = get(property, "OfMinorType").toInt();
        // A property without reference types falls back on its own major and minor type. The loop
        // below then has nothing to go through, so a property uses one source or the other.
        if (get(refTypes, "Count").toInt() == 0 && minor != 0) {
          const QVariant majorClass = call(classes, "Item", {get(property, "OfMajorType")});
          builder.definitionPair(owner, itemOfClass(majorClass, minor), QVariant(), -1);
        }
        for (const QVariant& ref : itemsOf(refTypes))
          builder.definitionPair(owner, itemOfClass(definitions, get(ref, "RefType").toInt()), QVariant(), -1);
      } else if (w & kWhenExplicit) {
        const QVariant relationship = itemOfClass(definitions, t3.toInt());
        // k becomes the zero-based place of the relationship among the objects the line
        // represents: a match on the third one gives 2. Without a match it ends as the number of
        // objects.
        qint16 k = 0;
        for (const QVariant& represented : itemsOf(get(get(line, "Represents"), "MetaObjects"))) {
          if (matches(represented, relationship)) break;
          ++k;
        }
        builder.definitionPair(itemOfClass(definitions, t1.toInt()), itemOfClass(definitions, t2.toInt()),
                               relationship, k);
      }
    } catch (const std::exception&) {
      // This rule is skipped.
    }
  }
  return document;
}

}  // namespace qx::main
