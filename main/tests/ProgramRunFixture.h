#pragma once
// A run of the real program in the test's own process on a fresh copy of the sample
// encyclopedia: the build registered as installed, the program's services, message boxes
// answered with their default button (and kept in `messages`), every modal dialog handed to
// the case's armDialogs. After the case no window outlives the run, as after the process
// entry's event loop, and the dialog scripts that refer to the fixture go with it.
#include "main/Registration.h"
#include "main/startup/ProcessEntry.h"
#include "main/startup/ProgramServices.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <iostream>

namespace qx::main::test {

class ProgramRunTest : public ::testing::Test {
 protected:
  // The built program file and the built sample encyclopedia.
  ProgramRunTest(const char* program, const char* sampleSource) : program_(program), sampleSource_(sampleSource) {}

  void SetUp() override {
    const QStringList failures = registerInstallation(QString::fromUtf8(program_), UiMarkers::Full);
    ASSERT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    QFile::remove(sample);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(sampleSource_), sample));
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallProgramServices();
    qx::win::MessageBoxService::setPresenter([this](const qx::win::MessageBoxRequest& r) {
      messages << r.text;
      std::cerr << "message box: " << r.text.toStdString() << std::endl;
      return qx::win::messageBoxDefaultAnswer(r.style);
    });
    armDialogs();
  }
  void TearDown() override {
    qx::ui::clearModalHandlers();
    ReleaseWindowsBeforeExit();
    qx::win::MessageBoxService::setPresenter({});
  }
  // Hands the next modal dialog to the case (and arms itself again for the one after).
  virtual void armDialogs() = 0;

  QString sample;
  QStringList messages;

 private:
  const char* program_;
  const char* sampleSource_;
};

}  // namespace qx::main::test
