#pragma once
// The per-thread shared instances of the registry and XML helper classes (made on first use,
// kept until the thread ends), beside those of ProjectGlobals.h.
#include "platform/com/Object.h"

namespace qx::utils {

class QX_Registry;
class QX_XMLHelper;

qx::com::Ptr<QX_Registry> g_objRegistry();
qx::com::Ptr<QX_XMLHelper> g_objXMLHelper();

}  // namespace qx::utils
