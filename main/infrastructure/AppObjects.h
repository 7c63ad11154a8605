#pragma once
// The application-wide objects of the libraries that the main program uses: Resource of
// QXXRes (texts by string id), and QXUtilities, QXDUtilsVB (the settings forwarder),
// QX_File_Utils, QX_ADO_Utilities (connection strings) and QX_XMLHelper of QXUtils. Each is
// the library's default instance, created by ProgID on first use and kept for the run; the
// main program calls their members by name.
// Creation failures raise (429 when a library is not registered).
#include "platform/com/Object.h"

namespace qx::main {

qx::com::Ptr<qx::com::Object> ResourceObject();
qx::com::Ptr<qx::com::Object> QXUtilitiesObject();
qx::com::Ptr<qx::com::Object> QXDUtilsVBObject();
qx::com::Ptr<qx::com::Object> FileUtilsObject();
qx::com::Ptr<qx::com::Object> ADOUtilitiesObject();
qx::com::Ptr<qx::com::Object> XMLHelperObject();

}  // namespace qx::main
