#include "XmlFolderSeam.h"

namespace qx::native {

// The special-folder lookup of the library answers this; until it is linked in here there is
// nothing to look up, and the transformation does not depend on the folder.
void touchLocalTempFolder() {}

}  // namespace qx::native
