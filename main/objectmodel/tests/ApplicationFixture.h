#pragma once
// The Application tests' fixture: the main program's test fixture (registered libraries,
// cleared program state, recording engine and status bar) with logging on, fake IQXImf objects
// for every new instance and fake encyclopedia opens; instances are made by ProgID, as clients
// make them.
#include "main/objectmodel/Application.h"
#include "main/tests/MainTestSupport.h"
#include "main/objectmodel/tests/ObjectModelFakes.h"

#include "platform/com/Object.h"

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
  QList<QPointer<FakeImf>> imfs;  // every fake made, in order
};

}  // namespace qx::main::test
