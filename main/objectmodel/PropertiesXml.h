#pragma once
// The one reader of the properties document that definitions, symbols and diagrams apply
// (SetDataAsXML): a root element (QXEdit, as GetDataAsXML writes it) whose QXProperty children
// each name a property (QXPrpName), a value (QXPrpValue) and, for a change of a relational
// property's list, a modification (QXPrpModification).
#include "platform/com/Object.h"

#include <QString>

#include <functional>
#include <utility>

namespace qx::main {

class Encyclopedia;

// The item a properties document is applied to.
struct PropertiesXmlTarget {
  // Sets one property (the item's SetProperty).
  std::function<void(const QString& name, const QString& value)> setProperty;
  // The list of a relational property (the item's GetPropertyAsCollection).
  std::function<qx::com::ObjectRef(const QString& name)> propertyAsCollection;
  // The encyclopedia that opens the items of a list change; raises when there is none. Asked
  // only when an element changes a list.
  std::function<qx::com::Ptr<Encyclopedia>()> encyclopedia;
};

// The target of an item with the members SetProperty and GetPropertyAsCollection.
template <class Item>
PropertiesXmlTarget propertiesXmlTarget(Item* item, std::function<qx::com::Ptr<Encyclopedia>()> encyclopedia) {
  return {[item](const QString& name, const QString& value) { item->SetProperty(name, value); },
          [item](const QString& name) { return item->GetPropertyAsCollection(name); }, std::move(encyclopedia)};
}

// How the reader meets an element that fails.
enum class PropertiesXmlFailures {
  // Definitions and symbols: the element is marked with ExceptionMessage and ExceptionCode, the
  // others still apply, and strData receives the marked document. An element without QXPrpName
  // fails (94). Only object errors are caught; the answer is True.
  MarkEachAndGoOn,
  // Diagrams: the first failure of any kind ends the run with False, and strData is never
  // rewritten. An element without QXPrpName is passed over like one with an empty name.
  StopAtFirst,
};

// Applies the QXProperty children of the document's root, in order:
// - without QXPrpModification: setProperty with the value's line feeds as CR LF;
// - "AddDDID" / "RemoveDDID": the property's list gains the definition with that ddId (nothing
//   when the encyclopedia has none) or loses the first item with it, and is written back; the
//   encyclopedia opens items read-only meanwhile (its mode is put back however the run ends);
// - any other modification, or an empty QXPrpName: passed over.
// A missing QXPrpValue, a ddId that is no number and a failing call fail the element.
// False, with strData unchanged, for a text that is not XML.
bool ApplyPropertiesXml(QString& strData, const PropertiesXmlTarget& target, PropertiesXmlFailures failures);

}  // namespace qx::main
