#pragma once
// The toolbar's tests: a toolbar over command bars with no window, against the real resource
// and utilities libraries of the test's own tree, with the recording engine installed.
#include "main/tests/MainTestSupport.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commandbars/ToolCheckHooks.h"

#include "platform/win/MessageBox.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <QStringList>

#include <functional>

namespace qx::main::test {

// Records what the toolbar tells the tool check.
class RecordingToolCheck : public ToolCheckHooks {
 public:
  QStringList calls;
  void ToolCheckUpdateTool(QXToolbarTool* tool) override;
  void ToolCheckAddBand(QXToolbarBand* band) override;
  void ToolCheckAddToolToBand(QXToolbarTools* bandTools, QXToolbarTool* tool, const QString& caption) override;
};

class ToolbarTest : public MainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  QXToolbarTools* tools() const { return atb->Tools(); }
  QXToolbarBands* bands() const { return atb->Bands(); }
  // A main tool made as the toolbar-file reader makes them (a caption, no picture resource).
  qx::com::Ptr<QXToolbarTool> mainTool(qint32 id, const QString& name, qint32 kind = 0,
                                       const QString& caption = QString());
  // A toolbar band with the named main tools on it, in order.
  QXToolbarBand* toolbarBand(const QString& name, const QStringList& toolNames);
  // Texts of the message boxes shown so far.
  static QStringList messages();
  // Writes a picture resource of the program (data/resources/<name>) filled with a colour.
  static void writeResource(const QString& name, const QColor& colour, const char* format = "BMP");

  qx::com::Ptr<qx::ui::CommandBars> bars = qx::com::makePtr<qx::ui::CommandBars>();
  qx::com::Ptr<QXToolbar> atb;
  std::shared_ptr<RecordingToolCheck> toolCheck = std::make_shared<RecordingToolCheck>();
};

// The error number a call raises; 0 when it raises none.
int errorOf(const std::function<void()>& f);

}  // namespace qx::main::test
