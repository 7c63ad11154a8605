#pragma once
// The fixture of the special-pane, selection, closing and tool-state tests: a loaded main
// window (with its docking system) as start-up makes it, the test pane forms, and a recording
// IMF engine that answers an open encyclopedia named "Sample".
#include "main/shell/tests/MainWindowFixture.h"
#include "main/startup/tests/PaneTestForms.h"

#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include <memory>

namespace qx::ui {
class DockingPane;
}

namespace qx::main::test {

class PaneTest : public MainWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The IMF engine answers the display name with rc (0: an encyclopedia is open).
  void encyclopediaOpen(bool open);
  QXDockSystem& dock() const;
  // The pane of the last pane of a type (null when none).
  qx::ui::DockingPane* paneOfType(qint32 type) const;
  // The docking control's layout as a short text ("right:[2]").
  QString layout() const;
  // The side ("left", "right", "top", "bottom") of the frame that holds the pane; "" when none.
  QString sideOf(qint32 paneId) const;
  QString uiSetting(const char* key) const;
  // The form journal's entries that start with the prefix.
  static QStringList journal(const QString& prefix = QString());

  std::shared_ptr<TestPaneNeighbours> panes = std::make_shared<TestPaneNeighbours>();
  qx::com::Ptr<qx::engine::RecordingImfEngine> imf;
};

}  // namespace qx::main::test
