#pragma once
// The interpreter behind Project: module state, frames, name binding, evaluation and the
// class-module objects. Internal to platform/vba.
#include "platform/com/Object.h"
#include "platform/vba/Ast.h"
#include "platform/vba/Runtime.h"
#include "platform/vba/Vba.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qx::vba {

class ClassInstance;

struct ModuleState {
  std::unique_ptr<Module> ast;
  std::vector<QVariant> vars;  // standard modules: the module-level variables
  std::vector<QVariant> constValues;
  bool initialized = false;
};

struct Frame {
  const Procedure* proc = nullptr;
  ModuleState* mod = nullptr;
  ClassInstance* me = nullptr;
  QVarLengthArray<QVariant, 8> storage;
  QVarLengthArray<QVariant*, 8> refs;
  QVarLengthArray<QVariant, 4> temps;
  QVarLengthArray<QVariant*, 4> withRefs;  // With on a variable holding a Type's value: the variable
  int pc = 0;
  int line = 0;
  int onError = 0;  // 0 none, 1 Resume Next, 2 GoTo handler
  int handler = -1;
  bool handling = false;
  int errPc = -1;
};

// Raised by End: unwinds every macro.
struct EndSignal {};

class Interpreter : public std::enable_shared_from_this<Interpreter> {
 public:
  Interpreter();
  ~Interpreter();

  std::vector<std::unique_ptr<ModuleState>> modules;
  std::vector<std::unique_ptr<ModuleState>> removed;  // kept while instances may use them
  std::vector<QVariant> globals;
  std::unordered_map<QString, int, NameHash> globalIndex;  // lower-case name -> index in globals
  // The lower-case names declared at the level of any standard module, and those modules' own
  // names: a name outside it needs no search through the other modules. Built on the first
  // lookup, dropped when the modules change (unbindAll).
  // Every unresolved name is looked up here (NameHash: cheaper than Qt's string hash).
  std::unordered_set<QString, NameHash> moduleLevelNames;
  bool moduleLevelNamesBuilt = false;
  // The Enums of every module by lower-case name, built on the first lookup and dropped with
  // the modules' bindings; when it is built, the declarations of an Enum's type become Long.
  struct EnumRef {
    ModuleState* module;
    int index;  // into the module's enums
  };
  QMultiHash<QString, EnumRef> enumTypes;
  bool enumTypesBuilt = false;
  // The Enum of that lower-case name that code of module `from` sees, or null.
  const EnumRef* findEnum(const QString& key, const ModuleState& from);
  std::deque<QVariant> constants;  // values bound to constant names
  std::function<void(const QString&)> printHandler;
  std::function<QString(const QString&, const QString&, const QString&)> inputHandler;
  std::function<void()> yieldHandler;
  QString messageTitle;  // MsgBox's title when the macro gives none (empty: the application's name)
  std::atomic<bool> breakRequested{false};
  std::atomic<bool> endRequested{false};  // breakRequested stays set until the runs have ended
  int depth = 0;
  int running = 0;
  unsigned ticks = 0;
  QElapsedTimer sinceYield;
  QString pendingPrint;
  qx::com::Ptr<qx::com::Object> errObject;

  // The text files of Open ... As #n.
  struct OpenFile {
    std::unique_ptr<QFile> file;
    int mode = 0;  // 0 Input, 1 Output, 2 Append
    QString line;  // Input #: the rest of the line being read
    bool haveLine = false;
  };
  std::map<int, OpenFile> files;
  OpenFile& file(int number, bool forOutput);
  // Dir's pending matches.
  QStringList dirMatches;

  ModuleState* findModule(const QString& name) const;
  const Procedure* findProcedure(const ModuleState& m, const QString& name, int kinds) const;
  void unbindAll();
  void bind(const Procedure& p, ModuleState& m);
  void initModule(ModuleState& m);

  // A procedure called with arguments already matched to its parameters (null: left out);
  // paramArray holds what a ParamArray parameter gathers.
  QVariant invoke(const Procedure& p, ModuleState& m, ClassInstance* me, QVariant* const* argv,
                  const qx::com::SafeArray* paramArray);
  // The same from a late-bound call: positional arguments, an optional value for Let/Set.
  QVariant invokeLateBound(const Procedure& p, ModuleState& m, ClassInstance* me, QVariant* const* argv, int argc,
                           const QVariant* value);

  qx::com::Ptr<ClassInstance> newInstance(ModuleState& m);
  QVariant createNew(const QString& className);
  void yieldNow();
  void doEvents();
  void print(const QString& text, bool newline);

 private:
  friend class Exec;
};

class ClassInstance : public qx::com::Object {
 public:
  ClassInstance(std::shared_ptr<Interpreter> in, ModuleState* mod);
  ~ClassInstance() override;

  std::shared_ptr<Interpreter> in;
  ModuleState* mod;
  std::vector<QVariant> vars;
  // Sinks of this object's events: the instance and the variable's name (var_Event).
  struct Listener {
    qx::com::WeakPtr<ClassInstance> sink;
    QString variable;
  };
  std::vector<Listener> listeners;

  bool invokeDynamic(const QString& name, qx::com::CallKind kind, QVariant* const* argv, int argc,
                     const QVariant* value, QVariant& result) override;
  bool hasDynamicMember(const QString& name) const override;
  QString dynamicClassName() const override { return mod->ast->name; }
};

}  // namespace qx::vba
