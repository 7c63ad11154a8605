#pragma once
// Files the engine ships in the program's data folder (the folder "data" beside the engine
// library): the default metamodel and the schema that every metamodel must satisfy.
#include <QString>

namespace qx::engine {

// The program's data folder, without a trailing separator.
QString engineDataFolder();
QString defaultMetamodelPath();
QString metamodelSchemaPath();
// The sample encyclopedia built with the program, and the source it is built from.
QString sampleEncyclopediaPath();
QString sampleSourcePath();

}  // namespace qx::engine
