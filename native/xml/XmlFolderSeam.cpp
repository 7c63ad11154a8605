/*
 * Lets the transformation exports touch the folder without including the folder service's header.
 */
#include "native/xml/XmlFolderSeam.h"

#include "native/files/FolderService.h"

namespace qx::native {

void touchLocalTempFolder() { GetSpecialFolderPath(QXSF_QXLocalAppDataTemp, false); }

}  // namespace qx::native
