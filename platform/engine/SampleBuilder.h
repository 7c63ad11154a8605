#pragma once
// Builds an encyclopedia from a sample source document (data/sample/sample.xml, checked
// against data/sample/sample.xsd beside it): workspaces with definitions, diagrams with
// symbols and lines, relations and stored files, all through the model store. The target is
// written whole or not at all (built beside it, then moved into place).
#include "platform/engine/EngineError.h"

#include <QString>

namespace qx::engine {

bool buildSampleEncyclopedia(const QString& sourcePath, const QString& targetPath, Error* err = nullptr);
// The same into a location that holds no encyclopedia yet (a server database, which is made
// when the server has none of that name; see Encyclopedia::create). A build that fails after
// the encyclopedia was made leaves it empty: the caller removes the database.
bool buildEncyclopediaAt(const QString& sourcePath, const QString& location, Error* err = nullptr);

}  // namespace qx::engine
