/*
 * Lets a test watch both directions of notification: what the object model asks of the user
 * interface shell, and which events its Application instances raise. The shell overrides turn
 * their calls into text and pass it to step, which records it and can fail on demand; values to be
 * returned come from public fields that the test sets beforehand. EventTest installs the shell
 * around the Application fixture and gathers the events of all recorded instances in one list, so
 * their relative order can be checked.
 */
#pragma once
// The event tests' fixture: the Application fixture with a recording NotificationShell, a main
// Application and helpers that record the events each instance receives.
#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/tests/ApplicationFixture.h"

#include "platform/com/Events.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>

namespace qx::main::test {

// Records every call as its name (with arguments where they matter); a step named in `failing`
// raises error 5 instead.
class RecordingNotificationShell : public NotificationShell {
 public:
  QStringList calls;
  // Holds bare member names, compared with the first word of the recorded text: "CloseAllWindows"
  // also fails a call recorded as "CloseAllWindows 1 0".
  std::set<QString> failing;
  // The answer of CloseAllWindows; set to true, it reports that the windows were not closed.
  bool closeRefused = false;
  bool doNotSaveToolbar = false;
  QString settingAnswer = QStringLiteral("T");

  void UpdateMainCaption() override { step("UpdateMainCaption"); }
  bool CloseAllWindows(bool save, bool active) override {
    step(QStringLiteral("CloseAllWindows %1 %2").arg(save).arg(active));
    return closeRefused;
  }
  void CloseClassicExplorer() override { step("CloseClassicExplorer"); }
  void ClosePropertiesPane() override { step("ClosePropertiesPane"); }
  void CloseReferencedByPane() override { step("CloseReferencedByPane"); }
  void ClearPanesForDeletedObject() override { step("ClearPanesForDeletedObject"); }
  void RefreshAllBrowsers() override { step("RefreshAllBrowsers"); }
  void UpdateTool10048State() override { step("UpdateTool10048State"); }
  // Unlike the other overrides it bypasses step, so it leaves no entry in calls and cannot be made
  // to fail.
  bool DoNotSaveToolbar() override { return doNotSaveToolbar; }
  void RefreshPropertyEditor() override { step("RefreshPropertyEditor"); }
  void ViewBrowsersCloseEncy() override { step("ViewBrowsersCloseEncy"); }
  void ShowMatrixBrowserOnOpen() override { step("ShowMatrixBrowserOnOpen"); }
  void UpdateReadOnlyToolStates() override { step("UpdateReadOnlyToolStates"); }
  void UpdateSymbolStyleToolStates(bool open, const QString& band) override {
    step(QStringLiteral("UpdateSymbolStyleToolStates %1 %2").arg(open).arg(band));
  }
  void BackupBand(const QString& band) override { step("BackupBand " + band); }
  void ClearDrawMenuTools() override { step("ClearDrawMenuTools"); }
  void ClearDrawMenuCache() override { step("ClearDrawMenuCache"); }
  void UpdateWorkspaceTools() override { step("UpdateWorkspaceTools"); }
  void HideBandTools(bool keep) override { step(QStringLiteral("HideBandTools %1").arg(keep)); }
  void InitSymbolStyleBand() override { step("InitSymbolStyleBand"); }
  void ShowObjectIdentifier(qint32 d, qint32 s, qint32 e) override {
    step(QStringLiteral("ShowObjectIdentifier %1 %2 %3").arg(d).arg(s).arg(e));
  }
  void ShowZoomPercentage(qint32 d) override { step(QStringLiteral("ShowZoomPercentage %1").arg(d)); }
  void UpdateModesMenu() override { step("UpdateModesMenu"); }
  void SetEncyOpenStatus(bool open) override { step(QStringLiteral("SetEncyOpenStatus %1").arg(open)); }
  // Gives settingAnswer for any key and does not return def, which only shows up in the recorded
  // text. The first argument is not recorded. Passing key and def to one arg call keeps a percent
  // sign in the key from being taken as a placeholder.
  QString ReadSetting(const QString&, const QString& key, const QString& def) override {
    step(QStringLiteral("ReadSetting %1 %2").arg(key, def));
    return settingAnswer;
  }
  void ReleaseConnTuplesCache() override { step("ReleaseConnTuplesCache"); }
  void WriteHeatMapLog(const QString& text) override { step("WriteHeatMapLog " + text); }
  void CloseHeatMapManager() override { step("CloseHeatMapManager"); }
  void LoadOSLCSession() override { step("LoadOSLCSession"); }
  void SaveOSLCSession() override { step("SaveOSLCSession"); }

  // The calls whose names start with one of the prefixes, in order.
  QStringList only(const QStringList& prefixes) const;

 private:
  // Each text starts with the member's name, followed by a space and any arguments; both failing
  // and the prefixes given to only depend on that form.
  void step(const QString& name);
};

class EventTest : public ApplicationTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Records every event an instance receives as "<who>:<Event>" in `events`; answer (when
  // set) may change the by-reference arguments.
  using Answer = std::function<void(const QString& event, QVariantList& args)>;
  // An instance recorded as "main" that raises an event Opened adds "main:Opened". Without an
  // answer the arguments stay as they were sent.
  void record(Application& app, const QString& who, Answer answer = {});

  // Shared with the installed seam, so the test can set failing or read calls while the object
  // model uses the same shell.
  std::shared_ptr<RecordingNotificationShell> shell = std::make_shared<RecordingNotificationShell>();
  QStringList events;
  // Passed along with each handler that record connects, and destroyed by TearDown before the base
  // fixture is taken down.
  std::unique_ptr<QObject> sinks = std::make_unique<QObject>();
};

}  // namespace qx::main::test
