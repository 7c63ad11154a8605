#pragma once
// A small fake of the macro host (host, projects, modules, procedures, storages and the
// editor's export road) with faults to switch on, and a macro runner that records its calls.
#include "main/commands/ToolStates.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/MacroProject.h"
#include "main/macros/MacroRunner.h"
#include "main/macros/MacroState.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/vba/ProjectFile.h"

#include <QFile>
#include <QPointer>
#include <QSet>
#include <QStringList>

namespace qx::main::macros::test {

// The services engine's command states as the macro tests want them: commands shown and
// enabled; macros allowed unless their key is in *refused (read at each query).
inline void answerCommandStates(qx::engine::RecordingServicesEngine& services, const QStringList* refused) {
  services.answer("QueryCommandState", [refused](QVariantList& a) {
    if (a.value(0).toInt() == kQueryMacro)
      a[2] = refused->contains(a.value(1).toString()) ? 0 : kCommandStateMacroEnabled;
    else
      a[2] = kCommandStateShown | kCommandStateEnabled;
    return 0;
  });
}

// Macros run in the program's macro host (with its runner) as the main window's start opens
// it: command states answered (answerCommandStates), QXUI served by the test process, the
// auto macros blocked, and the project file written with its modules and named in the settings
// as a temporary auto-loaded active project, macros enabled. The caller loads the window.
inline void prepareMacroProject(qx::engine::RecordingServicesEngine& services, const QStringList* refused,
                                const QString& path, const QString& name, const QList<qx::vba::ModuleData>& modules) {
  answerCommandStates(services, refused);
  installProgramMacroHost();  // with the program's runner: the procedures get their tools
  macroState().gHostContainer = {};
  // The program serves QXUI; here the test process does.
  qx::com::registerClass<QXUI>(QStringLiteral("qxmodeler.QXUI"));
  // The project's start-up macro stays out of the runs the tests count.
  hostContainer()->bBlockAutoMacros = true;
  qx::vba::ProjectData data;
  data.name = name;
  data.modules = modules;
  qx::vba::writeFileAtomically(path, qx::vba::writeProjectDocument(data));
  WriteIni(QStringLiteral("Macros"), QStringLiteral("TemporaryAutoLoad1"),
           path + QStringLiteral("|vxReadWrite|vxExclusive|bProjectActive"));
  WriteIni(QStringLiteral("Macros"), QStringLiteral("SecurityLevel"), QStringLiteral("1"));  // macros enabled
  WriteIni(QStringLiteral("Macros"), QStringLiteral("BlockAutoMacros"), QStringLiteral("T"));
}

using qx::com::ObjectRef;

// The calls of every fake, in order ("Save 0", "OpenStorage /f 8 0", ...).
inline QStringList& fakeLog() {
  static QStringList log;
  return log;
}
// Member names that raise (error 70) when called or read.
inline QSet<QString>& fakeFaults() {
  static QSet<QString> faults;
  return faults;
}
inline void fault(const char* member) {
  if (fakeFaults().contains(QString::fromLatin1(member)))
    throw qx::com::ComError(70, QStringLiteral("%1 refused").arg(QString::fromLatin1(member)));
}

class FakeProject;

class FakeProcedure : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name MEMBER name)
  Q_PROPERTY(qx::com::ObjectRef Parent READ Parent)
  Q_PROPERTY(int FirstCode MEMBER firstCode)
  Q_PROPERTY(int KindCode MEMBER kindCode)
 public:
  ObjectRef Parent() const { return ObjectRef(parent.data()); }
  QString name;
  QPointer<QObject> parent;  // not counted: the parent holds its children
  int firstCode = 0;
  int kindCode = 4;
};

class FakeItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(int Kind MEMBER kind)
  Q_PROPERTY(QString Name MEMBER name)
  Q_PROPERTY(qx::com::ObjectRef Procedures MEMBER procedures)
  Q_PROPERTY(qx::com::ObjectRef Parent READ Parent)
 public:
  ObjectRef Parent() const { return ObjectRef(parent.data()); }
  int kind = 0;
  QString name;
  ObjectRef procedures = ObjectRef(new qx::com::Collection);
  QPointer<QObject> parent;
  FakeProcedure* add(const QString& procName, int firstCode = 0, int kindCode = 4) {
    auto* p = new FakeProcedure;
    p->name = procName;
    p->parent = this;
    p->firstCode = firstCode;
    p->kindCode = kindCode;
    qobject_cast<qx::com::Collection*>(procedures.get())->Add(qx::com::toVariant(ObjectRef(p)));
    return p;
  }
};

class FakeStorage : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QVariant Name MEMBER name)
 public:
  QVariant name;
};

class FakeProject : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE setName)
  Q_PROPERTY(bool Modified READ Modified)
  Q_PROPERTY(int Flags READ Flags)
  Q_PROPERTY(qx::com::ObjectRef ProjectItems MEMBER items)
  Q_PROPERTY(qx::com::ObjectRef Host MEMBER host)
  Q_PROPERTY(qx::com::ObjectRef Storage MEMBER storage)
 public:
  QString Name() const {
    fault("Name");
    return name;
  }
  void setName(const QString& n) {
    fault("put Name");
    const QString old = name;
    name = n;
    emit NameChange(old);
  }
  bool Modified() const { return modified; }
  int Flags() const {
    fault("Flags");
    return flags;
  }
  Q_INVOKABLE void Save(bool ask) {
    fakeLog() << QStringLiteral("Save %1").arg(int(ask));
    modified = false;
  }
  Q_INVOKABLE void SaveToStorage(const qx::com::ObjectRef& s) {
    fakeLog() << QStringLiteral("SaveToStorage ") + qobject_cast<FakeStorage*>(s.get())->name.toString();
    storage = s;
  }
  Q_INVOKABLE void Close(bool ask) {
    fault("Close");
    fakeLog() << QStringLiteral("Close %1").arg(int(ask));
  }
  Q_INVOKABLE void Release(bool ask) { fakeLog() << QStringLiteral("Release %1").arg(int(ask)); }

  FakeItem* add(const QString& itemName, int kind = 0) {
    auto* item = new FakeItem;
    item->name = itemName;
    item->kind = kind;
    item->parent = this;
    qobject_cast<qx::com::Collection*>(items.get())->Add(qx::com::toVariant(ObjectRef(item)));
    return item;
  }

  QString name = QStringLiteral("Tools");
  bool modified = false;
  int flags = 0;
  ObjectRef items = ObjectRef(new qx::com::Collection);
  ObjectRef host;
  ObjectRef storage;

 signals:
  void NameChange(const QString& OldName);
  void ProcedureAdd(const qx::com::ObjectRef& Procedure);
  void ProcedureDelete(const qx::com::ObjectRef& ProjectItem, const QString& Name, int Kind);
  void ProjectItemDelete(const qx::com::ObjectRef& ProjectItem);
  void Save();
};

// The host's project collection: Open hands out `next` (a new project when it is null), Add a
// new project with that name.
class FakeProjects : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qx::com::ObjectRef Open(int flags, const qx::com::ObjectRef& storage, const QVariant&) {
    fault("Open");
    fakeLog() << QStringLiteral("Open %1 ").arg(flags) + qobject_cast<FakeStorage*>(storage.get())->name.toString();
    FakeProject* p = next ? next.get() : new FakeProject;
    next = {};
    p->flags = flags;
    p->storage = storage;
    p->host = ObjectRef(host.data());
    last = p;
    return ObjectRef(p);
  }
  Q_INVOKABLE qx::com::ObjectRef Add(int flags, const QString& name) {
    fault("Add");
    fakeLog() << QStringLiteral("Add %1 ").arg(flags) + name;
    auto* p = new FakeProject;
    p->flags = flags;
    p->name = name;
    p->host = ObjectRef(host.data());
    last = p;
    return ObjectRef(p);
  }
  qx::com::Ptr<FakeProject> next;
  // Not counted: the host holds this collection, and the projects hold the host.
  QPointer<FakeProject> last;
  QPointer<QObject> host;
};

// The editor's export road: VBE.VBProjects(name).VBComponents(name).Export(path) writes the
// file (its text names the module).
class FakeExporter : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(qx::com::ObjectRef VBProjects READ self)
  Q_PROPERTY(qx::com::ObjectRef VBComponents READ self)
 public:
  explicit FakeExporter(QString path = {}) : m_path(std::move(path)) {}
  ObjectRef self() const { return ObjectRef(const_cast<FakeExporter*>(this)); }
  Q_INVOKABLE qx::com::ObjectRef Item(const QString& name) {
    return ObjectRef(new FakeExporter(m_path.isEmpty() ? name : m_path + u'.' + name));
  }
  Q_INVOKABLE void Export(const QString& file) {
    fault("Export");
    fakeLog() << QStringLiteral("Export ") + m_path;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) throw qx::com::ComError(75);
    f.write(m_path.toUtf8());
  }

 private:
  QString m_path;
};

class FakeHost : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(int SecurityLevel READ SecurityLevel WRITE setSecurityLevel)
  Q_PROPERTY(qx::com::ObjectRef VBProjects READ VBProjects)
  Q_PROPERTY(qx::com::ObjectRef VBE MEMBER vbe)
 public:
  FakeHost() { projects->host = this; }
  int SecurityLevel() const { return level; }
  void setSecurityLevel(int l) {
    levels << l;
    level = l;
  }
  ObjectRef VBProjects() const { return ObjectRef(projects); }

  int level = 3;
  QList<int> levels;  // every level set
  qx::com::Ptr<FakeProjects> projects = qx::com::makePtr<FakeProjects>();
  ObjectRef vbe = ObjectRef(new FakeExporter);

 signals:
  void NameChange(const qx::com::ObjectRef& Project, const QString& OldName);
};

class FakeStorageFactory : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE qx::com::ObjectRef OpenStorage(const QString& path, int flags, bool readOnly) {
    fakeLog() << QStringLiteral("OpenStorage %1 %2 %3").arg(path).arg(flags).arg(int(readOnly));
    fault("OpenStorage");
    return ObjectRef(new FakeStorage);
  }
  Q_INVOKABLE qx::com::ObjectRef CreateStorage(const QString& path, int flags) {
    fakeLog() << QStringLiteral("CreateStorage %1 %2").arg(path).arg(flags);
    return ObjectRef(new FakeStorage);
  }
};

// Tools are named "MAC_" and the procedure's name; every call is recorded.
class RecordingRunner : public MacroRunner {
 public:
  QString AddMacroTool(const qx::com::ObjectRef& procedure) override {
    const ObjectRef item = qx::com::toObjectRef(qx::com::get(procedure, "Parent"));
    const ObjectRef project = qx::com::toObjectRef(qx::com::get(item, "Parent"));
    const QString tool = MacroToolNameForProc(qx::com::get(project, "Name").toString(),
                                              qx::com::get(item, "Name").toString(),
                                              qx::com::get(procedure, "Name").toString(), QString());
    calls << QStringLiteral("Add ") + tool;
    return tool;
  }
  void DeleteMacroTool(const QString& toolName, bool procedureDeleted) override {
    calls << QStringLiteral("Delete %1 %2").arg(toolName).arg(int(procedureDeleted));
  }
  void RunProjectStartupMacro(MacroProject&) override { calls << QStringLiteral("Startup"); }
  QStringList calls;
};

}  // namespace qx::main::macros::test
