/*
 * Surrounds Application objects with recording engines and fake opens, then takes these away
 * again. The factory set in SetUp runs once for each IQXImf requested and files the engine and the
 * object in parallel lists, so the same index in both belongs together.
 */
#include "main/objectmodel/tests/ApplicationFixture.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/EceptionHandling.h"
#include "main/infrastructure/ProgramState.h"
#include "main/imf/tests/IQXImfTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace qx::main::test {

void ApplicationTest::SetUp() {
  MainTest::SetUp();
  state().gAppLogging = true;  // the log goes to the registered program folder
  setIQXImfFactory([this] {
    auto engine = qx::com::makePtr<qx::engine::RecordingImfEngine>();
    engine->answer("QXGetQXFileName", [this](QVariantList& a) {
      a[0] = programFile + QString(8, QChar(0));
      return 0;
    });
    qx::com::Ptr<IQXImf> imf = iqximfOver(engine);
    imfEngines << engine;
    // Only a QPointer is kept, so the list does not prolong the object's life; the entry turns
    // null once it is destroyed.
    imfs << imf.get();
    return imf;
  });
  setApplicationOpens(opens);
}

void ApplicationTest::TearDown() {
  // The main Application is let go first, while the fakes are still installed.
  objectModelState().gApplication = nullptr;
  RemoveExceptionHandling();
  setApplicationOpens(nullptr);
  setIQXImfFactory(nullptr);
  MainTest::TearDown();
}

qx::com::Ptr<Application> ApplicationTest::newApplication() {
  return qx::com::createObject<Application>(QStringLiteral("QXModeler.Application"));
}

void ApplicationTest::makeMainApplication() {
  ObjectModelState& s = objectModelState();
  // Raised just around this creation; a direct newApplication() does not touch the flag.
  s.gCreatingMainApplication = true;
  objectModelState().gApplication = newApplication();
  s.gCreatingMainApplication = false;
}

QString ApplicationTest::log() { return readFile(logFileIn(installFolder())); }

}  // namespace qx::main::test
