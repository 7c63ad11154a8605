#pragma once
// The rows of the four command configuration tables (see CommandConfig.h), in table order.
// Their ids share the block 45854 to 47625: each id of it stands in at most one row, ids ascend
// within a table, and a tool's description id is its caption id + 1. The 579 ids of the block
// that no row names (328 captions, 251 descriptions) are kept for the tools and popups of
// add-in macro projects; no such project ships, so they stay unassigned and have no text.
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
