#pragma once
// User controls by ProgID: the controls a form adds at run time (Controls.Add(progId, name)),
// such as the controls of the add-in panes and the program's own browser controls. A control is
// a widget whose members are called by name (Dispatch.h) and whose events are Qt signals
// (Events.h).
//
//   registerUserControl("qxmodeler.qxbrowser", [](QWidget* parent) { return new QXBrowser(parent); });
//   QWidget* c = addUserControl(form, "qxmodeler.qxbrowser", "QXAddinControl");
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace qx::ui {

using UserControlFactory = std::function<QWidget*(QWidget* parent)>;

// Registers (or replaces) the control of a ProgID (any case); answers the factory it replaced
// (empty when none), so that a replacement can be undone.
UserControlFactory registerUserControl(const QString& progId, UserControlFactory factory);
void unregisterUserControl(const QString& progId);
bool isUserControlRegistered(const QString& progId);

// A new control of that ProgID on the form, named (objectName) as given, hidden until shown;
// 429 (with the ProgID as its source) when no control of that ProgID is registered or its
// factory makes none.
QWidget* addUserControl(QWidget* form, const QString& progId, const QString& name);

// The object a control stands for (the extender's Object): its "object" property when it holds
// one, else the control itself; null for none.
QObject* userControlObject(QObject* control);

}  // namespace qx::ui
