#include "XmlFolderSeam.h"

#include "FolderService.h"

namespace qx::native {

void touchLocalTempFolder() { GetSpecialFolderPath(QXSF_QXLocalAppDataTemp, false); }

}  // namespace qx::native
