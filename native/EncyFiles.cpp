#include "EncyFiles.h"

namespace qx::native {

// The repository binding is not built yet: nothing is stored, so no copy is ever made and
// the "///Encyclopedia" locations are passed over.

std::int32_t EncyFileExists(const QString&) { return 0; }

QString GetEncyFileCopy(const QString&, bool, bool) { return QString(); }

void CloseAllEncyFileCopies() {}

}  // namespace qx::native
