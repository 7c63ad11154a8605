#pragma once
// The output windows' calls as the program answers them: the grouping grid's header rows of
// image columns get the history module's captions; every other call keeps its default.
//
//   setDisplayCalls(std::make_shared<ProgramDisplayCalls>());
#include "main/display/DisplayCalls.h"

namespace qx::main {

class ProgramDisplayCalls : public DisplayCalls {
 public:
  QString OptionButtonColumnCaption(qint32 value) override;
  QString MergeChangeColumnCaption(qint32 value) override;
};

}  // namespace qx::main
