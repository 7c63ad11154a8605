/*
 * Notes user input through an application-wide event filter and, when the event loop is about to
 * block, asks the main window for an early tick if tool marks are ready.
 */
#include "main/shell/PromptToolPass.h"

#include "main/menus/PendingToolUpdates.h"
#include "main/shell/FQXMain.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace qx::main {
namespace {

class PromptToolPass : public QObject {
 public:
  explicit PromptToolPass(FQXMain* main) : QObject(main), main_(main) {
    setObjectName(QStringLiteral("PromptToolPass"));
    // Installed on the application object, so input to any of its windows is seen, not just to the
    // main window.
    qApp->installEventFilter(this);
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread()))
      connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &PromptToolPass::idle);
  }
  ~PromptToolPass() override {
    // The application object may already be gone when the window is destroyed.
    if (qApp) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
        input_ = true;
        break;
      default:
        break;
    }
    // The event is only observed; returning true would keep it from its receiver.
    return false;
  }

 private:
  // The loop has nothing more to do: a pass the input left waiting runs on the next turn.
  void idle() {
    // While the marks are not ready input_ stays set, so a later idle moment can still start the
    // pass.
    if (!input_ || !main_ || !MarksReadyForPromptPass()) return;
    input_ = false;
    main_->TickSoon();
  }

  QPointer<FQXMain> main_;
  bool input_ = false;
};

}  // namespace

void InstallPromptToolPass(FQXMain* main) {
  // The object name set in the constructor is what prevents a second watcher; the window owns the
  // new one as its parent.
  if (main && !main->findChild<QObject*>(QStringLiteral("PromptToolPass"), Qt::FindDirectChildrenOnly)) new PromptToolPass(main);
}

}  // namespace qx::main
