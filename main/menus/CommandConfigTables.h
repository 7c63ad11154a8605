#pragma once
// The rows of the four command configuration tables (see CommandConfig.h), in table order.
#include <QtGlobal>

namespace qx::main::config {

struct ConfigRow {
  const char* key;
  qint32 stringId;  // the main program's numbering (LocalString maps it)
};

extern const ConfigRow kBandCaptions[];
extern const int kBandCaptionsCount;
extern const ConfigRow kCategoryCaptions[];
extern const int kCategoryCaptionsCount;
extern const ConfigRow kToolCaptions[];
extern const int kToolCaptionsCount;
extern const ConfigRow kToolDescriptions[];
extern const int kToolDescriptionsCount;

}  // namespace qx::main::config
