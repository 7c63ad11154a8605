#include "platform/com/OnDemandLibrary.h"

#include <dlfcn.h>

namespace qx::com {

OnDemandLibrary::OnDemandLibrary(const char* soname) : m_soname(QString::fromUtf8(soname)) {
  // Never closed: the function tables filled from it live as long as the process.
  m_handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
  if (!m_handle)
    m_error = QStringLiteral("The library %1 cannot be loaded: %2").arg(m_soname, QString::fromLocal8Bit(dlerror()));
}

void* OnDemandLibrary::symbol(const char* name) {
  if (!m_handle) return nullptr;
  void* found = dlsym(m_handle, name);
  if (!found && m_error.isEmpty())
    m_error = QStringLiteral("The library %1 has no function %2.").arg(m_soname, QString::fromUtf8(name));
  return found;
}

}  // namespace qx::com
