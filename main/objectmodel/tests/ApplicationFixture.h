#pragma once
// The Application tests' fixture: the main program's test fixture (registered libraries,
// cleared program state, recording engine and status bar) with logging on, for every new
// instance a real IQXImf object over a recording IMF engine of its own, and fake encyclopedia
// opens; instances are made by ProgID, as clients make them.
#include "main/objectmodel/Application.h"
#include "main/tests/MainTestSupport.h"
#include "main/objectmodel/tests/ObjectModelFakes.h"

#include "platform/com/Object.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include <QList>
#include <QPointer>

#include <memory>

namespace qx::main::test {

class ApplicationTest : public MainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new instance, as a client creates it.
  static qx::com::Ptr<Application> newApplication();
  // Start-up's creation of the main Application into gApplication.
  void makeMainApplication();
  // The main program's log so far.
  static QString log();

  std::shared_ptr<FakeOpens> opens = std::make_shared<FakeOpens>();
  // Every IQXImf object made, in order, and the IMF engine behind each. An engine names the
  // program file programFile (at the time it is asked), followed by the NULs the engine leaves in
  // the buffer, and records every call; its other answers are 0 unless a test scripts them.
  QList<QPointer<IQXImf>> imfs;
  QList<qx::com::Ptr<qx::engine::RecordingImfEngine>> imfEngines;
  QString programFile = QStringLiteral("/opt/modelhall/bin/qxmodeler");
};

}  // namespace qx::main::test
