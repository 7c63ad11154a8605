#pragma once
// Shared pieces of the docking and status-bar tests: pane forms that answer the docking
// system's calls and record them, pane openers and product fonts that record their calls
// (and may dock a form), and the fixture DockTest: a main window with its command bars and
// image manager, a docking control without a view, and the docking system bound to it.
#include "main/commandbars/DockServices.h"
#include "main/commandbars/PaneForm.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/commandbars/QXDockSystem.h"

#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace qx::main::test {

// The browser control of a classic explorer form: records CheckMenu calls as "8 0".
class FakeBrowseControl : public QObject, public ClassicBrowseControl {
  Q_OBJECT
 public:
  QStringList checks;
  void CheckMenu(qint16& command, bool& checked) override {
    checks << QStringLiteral("%1 %2").arg(command).arg(checked ? 1 : 0);
  }
  void MenuActivated(qint16) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void SetFocusToBrowserTree() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

// A pane form: refuses to unload when asked to, counts the calls the docking system makes.
// It plays the classic explorer (its browser control) and a views explorer (the tree's focus);
// the other members of those panes raise 438, as a member the form lacks.
class TestForm : public QWidget, public ClassicExplorerPane, public ViewsExplorerPane, public ChildFramesHost {
  Q_OBJECT

 public:
  explicit TestForm(const QString& caption, int width = 240, int height = 320);

  bool refuseUnload = false;
  int queries = 0;
  QVariant lastUnloadMode;
  int unloads = 0;
  int focusCalls = 0;
  int resizeCalls = 0;
  FakeBrowseControl browse;
  // Runs in the form's unload handler (closeEvent).
  std::function<void()> onUnload;

  Q_INVOKABLE void QueryUnload(QVariant& Cancel, QVariant& UnloadMode);
  void SetFocusToBrowserTree() override { ++focusCalls; }
  void ResizeChildFrames() override { ++resizeCalls; }
  QObject* ctlBrowse() const override { return const_cast<FakeBrowseControl*>(&browse); }
  void NewRequested(qint32&) override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshAllTabs() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshDetail() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  QObject* uctViewBrowserctl() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshViewBrowser() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void AutoRefreshViewBrowser() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void Force_FocusChangeEvent() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// A form that publishes none of the optional members.
class PlainForm : public QWidget {
  Q_OBJECT
 public:
  explicit PlainForm(const QString& caption) { setWindowTitle(caption); resize(200, 200); }
};

// Pane openers, macro runner, explorer focus and product font that record their calls, e.g.
// "OpenViewsExplorer 5", "ExecuteMacro MAC_X [a|b]", "ExecuteMacro MAC_Y -" (no arguments).
class FakeDockServices : public DockServices {
 public:
  QStringList calls;
  // Called after each recorded call (an opener may dock a form here).
  std::function<void(const QString& call)> onCall;
  // Runs for ExecuteMacro and may change the arguments.
  std::function<void(const QString& name, QVariantList* args)> macro;
  // The product font CreateProductFont hands out (Nothing when null).
  qx::com::Ptr<qx::com::Object> font;
  int paneFontCalls = 0;

  void OpenPropertiesPane() override { record(QStringLiteral("OpenPropertiesPane")); }
  void OpenClassicExplorer(bool force) override { record(QStringLiteral("OpenClassicExplorer %1").arg(force ? 1 : 0)); }
  void OpenViewsExplorer(qint32 paneId) override { record(QStringLiteral("OpenViewsExplorer %1").arg(paneId)); }
  void OpenPictureBrowser() override { record(QStringLiteral("OpenPictureBrowser")); }
  void OpenPreviewPane() override { record(QStringLiteral("OpenPreviewPane")); }
  void OpenReferencedByPane() override { record(QStringLiteral("OpenReferencedByPane")); }
  void ExecuteMacro(const QString& macroName, QVariantList* arguments) override;
  void ForceFocusOnExplorer() override { record(QStringLiteral("ForceFocusOnExplorer")); }
  qx::com::ObjectRef CreateProductFont() override { return qx::com::ObjectRef(font.get()); }
  void ApplyPaneFont(qx::ui::DockingControl*) override { ++paneFontCalls; }

  QString take() {
    const QString s = calls.join(QStringLiteral("; "));
    calls.clear();
    return s;
  }

 private:
  void record(const QString& call) {
    calls << call;
    if (onCall) onCall(call);
  }
};

class DockTest : public MainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fresh control and docking system (Init, then SetState with the layout).
  void rebuild(const QString& layout = QString());
  // A layout text with one empty pane per tag (ids 1..n), each docked at the right.
  static QString layoutWith(const QList<qint32>& tags);
  TestForm* form(const QString& caption, int width = 240, int height = 320);
  qx::ui::DockingPane* pane(qint32 id) const { return control->paneById(id); }
  // The form hosted in a pane (through its window handle).
  QWidget* hosted(qint32 id) const;

  QMainWindow window;
  qx::com::Ptr<qx::ui::CommandBars> bars;
  qx::com::Ptr<qx::ui::ImageManager> images;
  qx::com::Ptr<qx::ui::DockingControl> control;
  qx::com::Ptr<QXDockSystem> dock;
  std::shared_ptr<FakeDockServices> services = std::make_shared<FakeDockServices>();
  QList<QPointer<QWidget>> forms;
};

}  // namespace qx::main::test
