#pragma once
// What the output windows need of the main window, the main module and the object model: the
// docking system, the main window (owner of modal logs), the main window's icon set, the
// pending selection, the IMF interface's language build, a new Application for opening a
// result row's object, and one pass of the message loop. The default reaches the real ones
// (ShellCalls, NotificationShell, IQXImf, the class registry); tests install their own.
#include "platform/com/Object.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class QWidget;

namespace qx::ui {
class ImageManagerIcons;
}

namespace qx::main {

class Application;
class QXDockSystem;

class DisplayCalls {
 public:
  virtual ~DisplayCalls() = default;
  // The main window's docking system; raises 91 without a main window.
  virtual QXDockSystem* Dock();
  // The main window, or none.
  virtual QWidget* MainWindow();
  // The icon collection of the main window's command bars, or none.
  virtual qx::ui::ImageManagerIcons* MainIcons();
  virtual void SetPendingSelection(qint32 major, qint32 minor, qint32 id);
  virtual void SetPendingRefBy(qint32 id);
  // IQXImf.QXIsDoubleByteVersion of a new IQXImf: the version it reports.
  virtual qint32 DoubleByteVersion();
  // A new Application object (as a client gets by ProgID "QXModeler.Application").
  virtual qx::com::Ptr<Application> NewApplication();
  // The main Application object's WriteStatusLine (nothing without one).
  virtual void WriteStatusLine(const QString& text);
  // The captions the history module gives the values of its image columns (option-button
  // states and kinds of merge change) for the grouping grid's header rows.
  virtual QString OptionButtonColumnCaption(qint32 value);
  virtual QString MergeChangeColumnCaption(qint32 value);
  // Lets pending window messages run once.
  virtual void DoEvents();
};

DisplayCalls& displayCalls();
// Installs an implementation (null: the default); returns the one installed before.
std::shared_ptr<DisplayCalls> setDisplayCalls(std::shared_ptr<DisplayCalls> calls);

}  // namespace qx::main
