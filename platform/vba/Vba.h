#pragma once
// The macro language: modules of VB-style code (standard modules and class modules) in a
// project, run by an interpreter that calls the system's objects by member name through
// platform/com, with arguments by reference.
//
//   qx::vba::Project project;
//   project.addModule(text, "Module1");            // CompileError on bad text
//   for (const auto& p : project.procedures()) ... // what a host lists
//   QVariantList args{5, 0};
//   QVariant r = project.run("Module1.Compute", args);  // args[1] holds what Compute wrote
//
// Run-time errors that no On Error handler takes leave run() as ScriptError (a ComError with
// the module, procedure and line). Class modules ("VERSION 1.0 CLASS" header, or added as
// classes) make objects by New or createInstance(); C++ calls their public procedures by
// name through qx::com::call / get / put like any other object.
// Objects the macros see by name (Application, ...) are set with setGlobal.
// Nothing here loads native code: Declare and the like are compile errors.
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/vba/Errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace qx::vba {

struct ProcedureInfo {
  enum Kind { Sub, Function, PropertyGet, PropertyLet, PropertySet };
  QString module;
  QString name;
  Kind kind = Sub;
  bool isPublic = true;
  int line = 0;  // the line of its header
  QStringList parameters;
  int requiredParameters = 0;  // those not Optional and not ParamArray
};

class Project {
 public:
  Project();
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  // Reads a module (.bas or .cls text; a "VERSION ... CLASS" header or isClass makes it a
  // class module). Its name is the "Attribute VB_Name" of the text, else `name`. A module of
  // that name is replaced. Returns the module's name. Throws CompileError.
  QString addModule(const QString& text, const QString& name = QString(), bool isClass = false);
  void removeModule(const QString& name);
  QStringList modules() const;
  bool isClassModule(const QString& name) const;

  // Checks every procedure's names (Option Explicit, undefined procedures); CompileError.
  // run() does this for the procedures it reaches.
  void compile();

  // The procedures of one module (empty: all standard modules), in the order of the text.
  QList<ProcedureInfo> procedures(const QString& module = QString()) const;

  // Runs a Sub, Function or Property Get of a standard module, "Module.Name" or "Name"
  // (the first public one). Arguments are by reference: what the procedure writes to a ByRef
  // parameter lands in args. Named arguments are not taken here. Error 35 for an unknown
  // procedure; ScriptError for a run-time error no handler took; CompileError.
  QVariant run(const QString& procedure, QVariantList& args);
  QVariant run(const QString& procedure);

  // A new instance of a class module (its Class_Initialize has run); error 429 when the
  // project has no such class.
  qx::com::Ptr<qx::com::Object> createInstance(const QString& className);

  // A name the macros see (an object such as Application, or any value); an invalid value
  // removes it.
  void setGlobal(const QString& name, const QVariant& value);

  // Where Debug.Print writes (default: nowhere); the line without its end.
  void setPrintHandler(std::function<void(const QString&)> handler);
  // The answer of InputBox(prompt, title, default) (default: the default text).
  void setInputHandler(std::function<QString(const QString&, const QString&, const QString&)> handler);
  // The title of a MsgBox that gives none: the host program's name (empty: the application's).
  void setMessageTitle(const QString& title);
  // Called about every 100 ms while a macro runs, and by DoEvents (default: the application's
  // pending events are processed when there is a QCoreApplication).
  void setYieldHandler(std::function<void()> handler);
  // Asks the running macro to stop: error 18 ("Execution interrupted") at its next statement,
  // which On Error may take. Any thread may call it.
  void requestBreak();
  // Ends the running macros for good: error 18 at every statement they reach until the
  // outermost run has returned, so a handler cannot keep them going (a close of the program,
  // the caller gone). Called from the thread the macros run in (from a yield, an event, a
  // call of an object); it does nothing when no macro runs.
  void requestEnd();
  // True while a macro of this project runs.
  bool isRunning() const;

  // Calls deeper than this raise error 28 ("Out of stack space").
  static constexpr int maxCallDepth = 300;

  struct Impl;

 private:
  std::shared_ptr<Impl> d;
};

}  // namespace qx::vba
