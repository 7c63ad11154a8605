#include "WinNTSystemInfo.h"

#include "NetworkPlatform.h"

#include "ClassRegistry.h"

namespace qx::utils {

QString WinNTSystemInfo::DomainName() const { return net::systemDomainName(); }

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::WinNTSystemInfo, "WinNTSystemInfo")
