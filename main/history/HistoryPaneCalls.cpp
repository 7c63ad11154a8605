#include "main/history/HistoryPaneCalls.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/display/DisplayCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/PaneInterfaces.h"

#include <QWidget>

#include <array>

namespace qx::main {
namespace {

constexpr qint32 kHistoryPaneType = 11;

// The four texts of one image column's values, fetched on first use and kept for the process.
struct CaptionCache {
  qint32 firstId;
  bool filled = false;
  std::array<QString, 4> texts;

  const std::array<QString, 4>& get() {
    if (!filled) {
      // Marked filled only once all four are in: a failing lookup is tried again next time.
      std::array<QString, 4> fetched;
      for (int i = 0; i < 4; ++i) fetched[i] = LocalString(firstId + i);
      texts = fetched;
      filled = true;
    }
    return texts;
  }
};

CaptionCache& mergeChangeCaptions() {
  static CaptionCache cache{758};
  return cache;
}

CaptionCache& optionButtonCaptions() {
  static CaptionCache cache{762};
  return cache;
}

}  // namespace

void NotifyHistoryPaneSelection(qint32 id) {
  if (!commandBarsState().gObjectHistoryPaneOpen) return;
  QXDockSystem* dock = displayCalls().Dock();
  // The docking system keys its forms by the pane id followed by "ID".
  const qint32 paneId = dock->FindLastPaneByType(kHistoryPaneType);
  QWidget* form = dock->GetFormByPaneId(QString::number(paneId) + QStringLiteral("ID"));
  paneOf<HistorySelectionPane>(form).SelectedItemChanged(id);
}

QString GetMergeChangeColumnCaption(qint32 value) {
  const auto& texts = mergeChangeCaptions().get();  // 758, 759, 760 for 1 to 3; 761 otherwise
  return value >= 1 && value <= 3 ? texts[value - 1] : texts[3];
}

QString GetOptionButtonColumnCaption(qint32 value) {
  const auto& texts = optionButtonCaptions().get();  // 763, 764, 765 for 1 to 3; 762 otherwise
  return value >= 1 && value <= 3 ? texts[value] : texts[0];
}

void ResetHistoryColumnCaptionsForTesting() {
  for (CaptionCache* cache : {&mergeChangeCaptions(), &optionButtonCaptions()}) {
    cache->filled = false;
    cache->texts = {};
  }
}

}  // namespace qx::main
