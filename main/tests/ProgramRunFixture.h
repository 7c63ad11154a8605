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

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace qx::main::test {

inline QString plain(QString text) { return text.section(u'\t', 0, 0).remove(u'&'); }

// The action at a path of the menu bar's menus, by the texts shown (without "&" and shortcut):
// {"Diagram", "Align", "Align Left"}; null when there is none.
inline QAction* menuItem(QMainWindow* window, const QStringList& path) {
  QList<QAction*> actions = window->menuBar()->actions();
  QAction* found = nullptr;
  for (const QString& text : path) {
    found = nullptr;
    for (QAction* a : actions)
      if (plain(a->text()) == text) found = a;
    if (!found) return nullptr;
    if (QMenu* menu = found->menu()) {
      emit menu->aboutToShow();  // popups are brought up to date as they open
      actions = menu->actions();
    }
  }
  return found;
}

// The action of a menu of the menu bar, by the texts shown (without "&" and shortcut).
inline QAction* menuAction(QMainWindow* window, const QString& menuTitle, const QString& text) {
  for (QAction* top : window->menuBar()->actions()) {
    if (plain(top->text()) != menuTitle || !top->menu()) continue;
    emit top->menu()->aboutToShow();  // popups are brought up to date as they open
    for (QAction* a : top->menu()->actions())
      if (plain(a->text()) == text) return a;
  }
  return nullptr;
}

inline void settle(int ms = 50) {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(ms / 5);
  }
}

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
