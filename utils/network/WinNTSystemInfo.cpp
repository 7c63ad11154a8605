/*
 * Reads the domain from the network platform layer on each call and registers the class for
 * creation by name.
 */
#include "utils/network/WinNTSystemInfo.h"

#include "utils/network/NetworkPlatform.h"

#include "platform/com/ClassRegistry.h"

namespace qx::utils {

QString WinNTSystemInfo::DomainName() const { return net::systemDomainName(); }

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::WinNTSystemInfo, "WinNTSystemInfo")
