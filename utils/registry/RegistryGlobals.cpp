/*
 * Hands out one registry object and one XML helper per thread, each made at its first request. The
 * slots are thread-local, so creation needs no lock, and callers on different threads get
 * different objects.
 */
#include "utils/registry/RegistryGlobals.h"

#include "utils/registry/QX_Registry.h"
#include "utils/xml/QX_XMLHelper.h"

namespace qx::utils {
namespace {

struct ThreadGlobals {
  qx::com::Ptr<QX_Registry> registry;
  qx::com::Ptr<QX_XMLHelper> xmlHelper;
};

ThreadGlobals& threadGlobals() {
  thread_local ThreadGlobals globals;
  return globals;
}

}  // namespace

qx::com::Ptr<QX_Registry> g_objRegistry() {
  ThreadGlobals& g = threadGlobals();
  if (!g.registry) g.registry = qx::com::makePtr<QX_Registry>();
  return g.registry;
}

qx::com::Ptr<QX_XMLHelper> g_objXMLHelper() {
  ThreadGlobals& g = threadGlobals();
  if (!g.xmlHelper) g.xmlHelper = qx::com::makePtr<QX_XMLHelper>();
  return g.xmlHelper;
}

}  // namespace qx::utils
