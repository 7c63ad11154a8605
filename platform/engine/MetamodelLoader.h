#pragma once
// Reads a metamodel document: checks it against the metamodel schema (data/metamodel/
// metamodel.xsd), then checks what a schema cannot (references between types, inheritance
// without cycles, property names unique in a type) and builds the Metamodel. A document that
// fails any check gives no metamodel at all, and an error that says where: the line and
// column of a schema failure, or the class, type and attribute of a broken reference.
#include "platform/engine/EngineError.h"
#include "platform/engine/Metamodel.h"

#include <memory>

namespace qx::engine {

class MetamodelLoader {
 public:
  // From a file (the default metamodel, or another one a user gives).
  static std::shared_ptr<const Metamodel> loadFile(const QString& path, Error* err = nullptr);
  // From the text of a document (the copy an encyclopedia keeps); source names it in errors.
  static std::shared_ptr<const Metamodel> loadText(const QString& xml, const QString& source, Error* err = nullptr);
  // The default metamodel of the program's data folder, loaded once per process.
  static std::shared_ptr<const Metamodel> defaultMetamodel(Error* err = nullptr);
};

}  // namespace qx::engine
