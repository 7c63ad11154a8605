/*
 * Implements the recording side of the event tests: shell calls and received events are appended
 * to lists in the order they happen.
 */
#include "main/objectmodel/tests/EventFixture.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"

namespace qx::main::test {

QStringList RecordingNotificationShell::only(const QStringList& prefixes) const {
  QStringList out;
  for (const QString& c : calls)
    for (const QString& p : prefixes)
      if (c.startsWith(p)) {
        out << c;
        // A call that matches several prefixes is listed once.
        break;
      }
  return out;
}

void RecordingNotificationShell::step(const QString& name) {
  // Recorded before the failure check, so a failing step still appears in calls.
  calls << name;
  const QString word = name.section(u' ', 0, 0);
  if (failing.count(word)) qx::com::raiseError(5, word + QStringLiteral(" failed on purpose"));
}

void EventTest::SetUp() {
  ApplicationTest::SetUp();
  // Installed before the main application is made, so shell calls during its creation are recorded
  // too.
  setNotificationShell(shell);
  makeMainApplication();
}

void EventTest::TearDown() {
  sinks.reset();
  objectModelState().gEncyclopedia = nullptr;
  setNotificationShell(nullptr);
  ApplicationTest::TearDown();
}

void EventTest::record(Application& app, const QString& who, Answer answer) {
  qx::com::connectEventHandler(&app, sinks.get(), [this, who, answer](const QString& event, QVariantList& args) {
    // Logged before answer runs, so the entry is there even if answer throws.
    events << who + u':' + event;
    if (answer) answer(event, args);
  });
}

}  // namespace qx::main::test
