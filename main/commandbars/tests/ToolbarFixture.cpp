/*
 * Builds the toolbar a test works on and gives short ways to make tools and bands, read shown
 * messages and catch errors. SetUp creates the toolbar over the fixture's command bars and then
 * installs the recording hooks; TearDown undoes this in reverse before the base class cleans up.
 * The hooks turn a call into one line of text, so a test can compare whole sequences.
 */
#include "main/commandbars/tests/ToolbarFixture.h"

#include "main/infrastructure/ShellHelpers.h"

#include "platform/com/ComError.h"

#include <QColor>
#include <QDir>
#include <QImage>

namespace qx::main::test {

void RecordingToolCheck::ToolCheckUpdateTool(QXToolbarTool* tool) { calls << "UpdateTool " + tool->name(); }

void RecordingToolCheck::ToolCheckAddBand(QXToolbarBand* band) { calls << "AddBand " + band->BandName(); }

void RecordingToolCheck::ToolCheckAddToolToBand(QXToolbarTools* bandTools, QXToolbarTool* tool,
                                                const QString& caption) {
  calls << QStringLiteral("AddToolToBand %1 %2 '%3'").arg(bandTools->BandName(), tool->name(), caption);
}

void ToolbarTest::SetUp() {
  MainTest::SetUp();
  atb = qx::com::makePtr<QXToolbar>(bars.get());
  setToolCheckHooks(toolCheck);
}

void ToolbarTest::TearDown() {
  // SetUp does not touch the override; it is cleared here so that a value set by one test does not
  // reach the next.
  setScreenColourDepthOverride(0);
  setToolCheckHooks(nullptr);
  atb.reset();
  MainTest::TearDown();
}

qx::com::Ptr<QXToolbarTool> ToolbarTest::mainTool(qint32 id, const QString& name, qint32 kind, const QString& caption) {
  qx::com::Ptr<QXToolbarTool> tool = tools()->AddWithCaption(id, name, caption.isEmpty() ? name : caption, kind);
  EXPECT_TRUE(tool) << name.toStdString();
  return tool;
}

QXToolbarBand* ToolbarTest::toolbarBand(const QString& name, const QStringList& toolNames) {
  QXToolbarBand* band = bands()->Add(name, 0);
  for (const QString& tool : toolNames) EXPECT_TRUE(band->Tools()->add(0, tool)) << tool.toStdString();
  return band;
}

QStringList ToolbarTest::messages() {
  QStringList texts;
  for (const qx::win::MessageBoxRecord& r : qx::win::MessageBoxService::recorded()) texts << r.request.text;
  return texts;
}

void ToolbarTest::writeResource(const QString& name, const QColor& colour, const char* format) {
  QDir().mkpath(installFolder() + "/data/resources");
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(colour);
  // A failed ASSERT_TRUE leaves only this function, so the calling test runs on without the
  // picture.
  ASSERT_TRUE(image.save(installFolder() + "/data/resources/" + name, format));
}

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace qx::main::test
