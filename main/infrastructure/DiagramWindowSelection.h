#pragma once
// What the program asks of a diagram window (FQXDgmWnd, FQXDgmWnd2) about its selection: the
// collection of the selected symbols that the window's command handlers keep. Reached through
// paneOf<DiagramWindowSelection>(form) (PaneInterfaces.h).
#include <QVariant>

namespace qx::main {

class DiagramWindowSelection {
 public:
  virtual ~DiagramWindowSelection() = default;
  // The collection as a Variant (Nothing when the window has none).
  virtual QVariant selectedSymbols() const = 0;
};

}  // namespace qx::main
