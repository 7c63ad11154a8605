/*
 * Registers the sort item under its ProgID, for creation by name.
 */
#include "utils/general/clsSortData.h"

#include "platform/com/ClassRegistry.h"

QX_REGISTER_CLASS(qx::utils::clsSortData, "QXUtils.clsSortData", "{1E252467-F4C9-407D-ABC5-91436055E26E}")
