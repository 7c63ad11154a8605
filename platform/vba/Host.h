#pragma once
// The interpreter's macro host (qx::vba::Host): the object the program embeds to hold macro
// projects, open and save their files (storages), run their procedures and show the macro
// editor. Every class here is a qx::com::Object, so the program and the macros reach the
// members by name as well.
//
//   auto host = qx::com::makePtr<qx::vba::Host>();
//   host->Start(0, "Modeler", app);                      // app: each macro's Application
//   auto st = qx::vba::storages()->OpenStorage(path, 8, false);
//   VBProject* p = host->projects()->Open(0, st, {});    // the .mac file's project
//   QVariant args = QVariant::fromValue(qx::com::SafeArray({1, 2})), result;
//   p->Run("Module1", "Compute", args, result);          // args written back by reference
//
// Names of projects and modules are identifiers (a letter, then letters, digits and "_", at
// most 31), so no name carries a path. Errors are ComErrors: 9 for a missing project, module
// or procedure entry, 5 for a name that is no identifier, NameConflict for a name that is
// taken, 53 for a missing file, 70 for a storage that is locked or a project whose macros
// are disabled, 75 for a write to a read-only storage, 321 for a project file that is not
// one (the text names the file and the fault), CompileFailed for text that does not compile.
#include "platform/com/Object.h"
#include "platform/vba/Vba.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

namespace qx::vba {

class Host;
class VBProject;
class ProjectItem;
class MacroEditor;

inline constexpr int NameConflict = 32813;    // "Name conflicts with existing module or project"
inline constexpr int CompileFailed = 40000;   // "Compile error": the text names module and line
inline constexpr int InvalidFileFormat = 321;

// Module kinds (ProjectItem.Kind).
inline constexpr int StandardModule = 0;
inline constexpr int ClassModule = 1;
inline constexpr int FormModule = 2;
// Project flags.
inline constexpr int HiddenProject = 1;
// Storage flags.
inline constexpr int StorageRead = 2;
inline constexpr int StorageReadWrite = 8;
inline constexpr int StorageExclusive = 128;

// True for a name a project or module may take.
bool isIdentifier(const QString& name);

// ---- storages: the project files

class Storage : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QVariant Name READ Name WRITE setName)
 public:
  Storage(QString path, int flags, bool readOnly, std::unique_ptr<QLockFile> lock);
  ~Storage() override;

  QVariant Name() const { return m_name; }
  void setName(const QVariant& name) { m_name = name.toString(); }

  const QString& path() const { return m_path; }
  int flags() const { return m_flags; }
  bool writable() const { return !m_readOnly && (m_flags & StorageReadWrite); }
  // Lets go of the exclusive lock (when the project is closed).
  void unlock();

 private:
  QString m_path;
  QString m_name;
  int m_flags;
  bool m_readOnly;
  std::unique_ptr<QLockFile> m_lock;
};

class StorageFactory : public qx::com::Object {
  Q_OBJECT
 public:
  // An existing project file (53 when there is none). Flag 8 allows writes unless readOnly;
  // flag 128 takes a lock file beside it (70 while another exclusive open holds it).
  Q_INVOKABLE qx::com::ObjectRef OpenStorage(const QString& path, int flags, bool readOnly);
  // A storage for a file still to be written: writable, not locked.
  Q_INVOKABLE qx::com::ObjectRef CreateStorage(const QString& path, int flags = 0);

  qx::com::Ptr<Storage> open(const QString& path, int flags, bool readOnly);
  qx::com::Ptr<Storage> create(const QString& path);
};

// The one storage factory of the process.
StorageFactory* storages();

// ---- procedures, items, projects

class VBProcedure : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name)
  Q_PROPERTY(qx::com::ObjectRef Parent READ Parent)
  Q_PROPERTY(int FirstCode READ FirstCode)
  Q_PROPERTY(int KindCode READ KindCode)
 public:
  VBProcedure(ProjectItem* item, const ProcedureInfo& info);
  QString Name() const { return m_info.name; }
  qx::com::ObjectRef Parent() const;
  // 0 public, 1 private.
  int FirstCode() const { return m_info.isPublic ? 0 : 1; }
  // 4 Sub or Function, 1 Property Get, 2 Property Let, 3 Property Set.
  int KindCode() const;

  const ProcedureInfo& info() const { return m_info; }
  void setInfo(const ProcedureInfo& info) { m_info = info; }
  void detach() { m_item = nullptr; }

 private:
  ProjectItem* m_item;
  ProcedureInfo m_info;
};

// The procedures of one module: Item(name or 1-based index), Count, For Each.
class ProcedureList : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(int Count READ Count)
 public:
  explicit ProcedureList(ProjectItem* item) : m_item(item) {}
  Q_INVOKABLE qx::com::ObjectRef Item(const QVariant& index) const;
  int Count() const;
  QVariantList enumerate() const override;
  void detach() { m_item = nullptr; }

 private:
  ProjectItem* m_item;
};

class ProjectItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(int Kind READ Kind)
  Q_PROPERTY(int Type READ Kind)
  Q_PROPERTY(QString Name READ Name WRITE setName)
  Q_PROPERTY(QString Code READ Code WRITE setCode)
  Q_PROPERTY(qx::com::ObjectRef Procedures READ Procedures)
  Q_PROPERTY(qx::com::ObjectRef Parent READ Parent)
 public:
  ProjectItem(VBProject* project, QString name, int kind, QString code);
  ~ProjectItem() override;

  int Kind() const { return m_kind; }
  QString Name() const { return m_name; }
  // A new name: an identifier no other module of the project has. The procedures' macro
  // names change with it: ProcedureDelete for each under the old name, ProcedureAdd after.
  void setName(const QString& name);
  QString Code() const { return m_code; }
  // New text: read again at once (ProcedureAdd / ProcedureDelete for the differences).
  void setCode(const QString& code);
  qx::com::ObjectRef Procedures() const;
  qx::com::ObjectRef Parent() const;

  // Writes the module as a .bas / .cls / .frm file (header lines, CR LF).
  Q_INVOKABLE void Export(const QString& path) const;
  // Forms are kept as text only: showing one is not supported (438).
  Q_INVOKABLE void Show();

  VBProject* project() const { return m_project; }
  const QList<qx::com::Ptr<VBProcedure>>& procedures() const { return m_procs; }
  // The text's fault after the last reading (none: line 0).
  int errorLine() const { return m_errorLine; }
  const QString& errorText() const { return m_errorText; }
  // The module's file text.
  QString exportText() const;
  void detach();

 private:
  friend class VBProject;
  VBProject* m_project;
  QString m_name;
  int m_kind;
  QString m_code;
  QList<qx::com::Ptr<VBProcedure>> m_procs;
  qx::com::Ptr<ProcedureList> m_list;
  int m_errorLine = 0;
  QString m_errorText;
};

// The modules of a project: Item(name or index) (9 when missing), Count, For Each, Add(kind,
// [name]), Remove(item), Import(path).
class ProjectItems : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(int Count READ Count)
  Q_PROPERTY(qx::com::ObjectRef Parent READ Parent)
 public:
  explicit ProjectItems(VBProject* project) : m_project(project) {}
  Q_INVOKABLE qx::com::ObjectRef Item(const QVariant& index) const;
  Q_INVOKABLE qx::com::ObjectRef Add(int kind, const QVariant& name = QVariant());
  Q_INVOKABLE void Remove(const QVariant& item);
  Q_INVOKABLE qx::com::ObjectRef Import(const QString& path);
  int Count() const;
  qx::com::ObjectRef Parent() const;
  QVariantList enumerate() const override;
  void detach() { m_project = nullptr; }

 private:
  VBProject* m_project;
};

class VBProject : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE setName)
  Q_PROPERTY(bool Modified READ Modified)
  Q_PROPERTY(bool Saved READ Saved)
  Q_PROPERTY(int Flags READ Flags)
  Q_PROPERTY(bool Compiled READ Compiled)
  Q_PROPERTY(bool MacrosEnabled READ MacrosEnabled)
  Q_PROPERTY(int CompileErrorLine READ CompileErrorLine)
  Q_PROPERTY(QString CompileErrorModule READ CompileErrorModule)
  Q_PROPERTY(QString CompileErrorText READ CompileErrorText)
  Q_PROPERTY(QString FileName READ FileName)
  Q_PROPERTY(QStringList References READ References)
  Q_PROPERTY(qx::com::ObjectRef ProjectItems READ Items)
  Q_PROPERTY(qx::com::ObjectRef VBComponents READ Items)
  Q_PROPERTY(qx::com::ObjectRef Host READ HostRef)
  Q_PROPERTY(qx::com::ObjectRef Storage READ StorageRef)
 public:
  VBProject(Host* host, QString name, int flags);
  ~VBProject() override;

  QString Name() const { return m_name; }
  void setName(const QString& name);
  bool Modified() const { return m_modified; }
  bool Saved() const { return !m_modified; }
  int Flags() const { return m_flags; }
  bool Compiled() const { return m_compiled; }
  bool MacrosEnabled() const { return m_enabled; }
  int CompileErrorLine() const { return m_errorLine; }
  QString CompileErrorModule() const { return m_errorModule; }
  // The fault's own text ("Expected: expression").
  QString CompileErrorText() const { return m_errorText; }
  QString FileName() const;
  QStringList References() const { return m_references; }
  qx::com::ObjectRef Items() const;
  qx::com::ObjectRef HostRef() const;
  qx::com::ObjectRef StorageRef() const;

  // Writes the project to its storage (75 when it is read-only).
  Q_INVOKABLE void Save(bool askUser);
  // Writes the project to that storage, which becomes the project's.
  Q_INVOKABLE void SaveToStorage(const qx::com::ObjectRef& storage);
  // The host lets go of the project: it leaves the host's collection, its storage's lock is
  // given up, changes not saved are dropped. Either call does it; the second does nothing.
  Q_INVOKABLE void Close(bool askUser = false);
  Q_INVOKABLE void Release(bool askUser = false);
  // Runs module.procedure with the elements of args (a VB array, or Empty for none; at most
  // 20) by reference; the procedure's value goes to result. Run-time errors come out as
  // ScriptErrors (with the line), text that does not compile as CompileFailed, disabled
  // macros as 70.
  Q_INVOKABLE void Run(const QString& module, const QString& procedure, QVariant& args, QVariant& result);
  // Reads every module again and checks the names; CompileFailed names the first fault.
  Q_INVOKABLE void Compile();
  // A type library file to keep with the project; it is recorded only, never loaded.
  Q_INVOKABLE void AddReference(const QString& file);
  // Reads a .bas / .cls / .frm file as a new module (name: the given one, else its
  // VB_Name, else the file's base name).
  Q_INVOKABLE qx::com::ObjectRef ImportComponent(const QString& file, const QVariant& name = QVariant());

  // ---- C++ side
  Host* host() const { return m_host; }
  Storage* storage() const { return m_storage.get(); }
  Project& interpreter() { return *m_interp; }
  const QList<qx::com::Ptr<ProjectItem>>& items() const { return m_items; }
  ProjectItem* item(const QString& name) const;
  ProjectItem* addItem(const QString& name, int kind, const QString& code, bool raiseEvents);
  void removeItem(ProjectItem* item);
  // The project as its file holds it (the .mac document).
  QByteArray serialize() const;
  void setStorage(qx::com::Ptr<Storage> storage) { m_storage = std::move(storage); }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  void setModified(bool modified) { m_modified = modified; }
  bool isClosed() const { return m_closed; }
  // Raises the Save event; with no sink the project saves itself. (The editor's Save.)
  void requestSave();
  // Hands a module's new text to the interpreter and raises the procedure events.
  void reread(ProjectItem* item);

 signals:
  void NameChange(const QString& OldName);
  void ProcedureAdd(const qx::com::ObjectRef& Procedure);
  void ProcedureDelete(const qx::com::ObjectRef& ProjectItem, const QString& Name, int Kind);
  void ProjectItemDelete(const qx::com::ObjectRef& ProjectItem);
  void Save();
  // C++ only: the set of modules or their names changed (the editor's tree follows).
  void structureChanged();

 private:
  void checkOpen() const;
  QString compileErrorText() const;
  void compileAll(bool raise);
  void writeTo(Storage* storage);

  Host* m_host;
  QString m_name;
  int m_flags;
  bool m_modified = false;
  bool m_compiled = false;
  bool m_enabled = true;
  bool m_closed = false;
  int m_errorLine = 0;
  QString m_errorModule;
  QString m_errorText;
  QStringList m_references;
  QList<qx::com::Ptr<ProjectItem>> m_items;
  qx::com::Ptr<ProjectItems> m_itemList;
  qx::com::Ptr<Storage> m_storage;
  std::unique_ptr<Project> m_interp;
};

// The host's projects: Item(name or 1-based index) (9 when missing), Count, For Each,
// Open(flags, storage, Nothing), Add(flags, name).
class VBProjects : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_PROPERTY(int Count READ Count)
 public:
  explicit VBProjects(Host* host) : m_host(host) {}
  Q_INVOKABLE qx::com::ObjectRef Item(const QVariant& index) const;
  Q_INVOKABLE qx::com::ObjectRef Open(int flags, const qx::com::ObjectRef& storage,
                                      const QVariant& reserved = QVariant());
  Q_INVOKABLE qx::com::ObjectRef Add(int flags, const QString& name);
  int Count() const;
  QVariantList enumerate() const override;

  VBProject* open(int flags, Storage* storage);
  VBProject* add(int flags, const QString& name);
  VBProject* find(const QString& name) const;
  void detach() { m_host = nullptr; }

 private:
  Host* m_host;
};

class VBEWindow : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
 public:
  explicit VBEWindow(Host* host) : m_host(host) {}
  bool Visible() const;
  void setVisible(bool visible);
  void detach() { m_host = nullptr; }

 private:
  Host* m_host;
};

// The editor's object model: VBProjects(n).VBComponents(m).Export(path), MainWindow.Visible.
class VBE : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef VBProjects READ Projects)
  Q_PROPERTY(qx::com::ObjectRef MainWindow READ MainWindow)
 public:
  explicit VBE(Host* host);
  qx::com::ObjectRef Projects() const;
  qx::com::ObjectRef MainWindow() const { return m_window; }
  void detach();

 private:
  Host* m_host;
  qx::com::Ptr<VBEWindow> m_window;
};

class MacrosDialogObject;

class Host : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(int SecurityLevel READ SecurityLevel WRITE setSecurityLevel)
  Q_PROPERTY(qx::com::ObjectRef VBProjects READ Projects)
  Q_PROPERTY(qx::com::ObjectRef VBE READ Editor)
  Q_PROPERTY(QString Name READ Name)
 public:
  Host();
  ~Host() override;

  // The host's owner window handle, its name and the object each macro sees as Application.
  Q_INVOKABLE void Start(int ownerWindow, const QString& name, const qx::com::ObjectRef& application);
  // Closes the editor and lets go of every project.
  Q_INVOKABLE void End();
  // 1 runs every project's macros; 2 asks once for each project from outside the program
  // folder; 3 runs those of program-folder projects only. Others: 5.
  int SecurityLevel() const { return m_level; }
  void setSecurityLevel(int level);
  qx::com::ObjectRef Projects() const;
  qx::com::ObjectRef Editor() const;
  QString Name() const { return m_name; }
  Q_INVOKABLE void ShowEditor();
  Q_INVOKABLE void ShowProjectExplorer();
  // A macros dialog to fill with AddProject(project, kinds) and show.
  Q_INVOKABLE qx::com::ObjectRef MacrosDialog();

  // ---- C++ side
  VBProjects* projects() const { return m_projects.get(); }
  const QList<qx::com::Ptr<VBProject>>& projectList() const { return m_list; }
  qx::com::ObjectRef application() const { return m_application; }
  int ownerWindow() const { return m_owner; }
  // The folder whose projects are trusted (default: the program's folder).
  void setProgramFolder(const QString& folder) { m_programFolder = folder; }
  QString programFolder() const;
  // Asked at level 2 for a project from outside the program folder: true runs its macros.
  // Without an answerer (none set and no message-box dialog installed) the macros stay off.
  using TrustQuestion = std::function<std::optional<bool>(const QString& project, const QString& file)>;
  void setTrustQuestion(TrustQuestion question) { m_trust = std::move(question); }
  // The host's own question about such a project (a message box, No by default); nothing when
  // no message-box dialog is installed to ask it.
  std::optional<bool> askTrust(const QString& projectName, const QString& file) const;
  // Where Debug.Print lines of every project go besides the editor's immediate pane.
  void setPrintHandler(std::function<void(const QString&)> handler) { m_print = std::move(handler); }
  // The editor window (made on first use).
  MacroEditor* editor();
  bool hasEditor() const;

  // The user stops the running macros of the host's projects (of that project only when one is
  // given): error 18 ("Execution interrupted") at the next statement, which On Error may take.
  // While a macro runs (VBProject::Run), Ctrl+Break anywhere in the application (the Break key,
  // or Pause with Ctrl) and Escape in the owner window do this, as does the editor's Stop.
  void breakRunningMacros(VBProject* only = nullptr);
  // Counts the user's stops that reached a running macro: a run whose error 18 came while the
  // count changed was stopped by the user (not by its own Stop statement).
  quint64 userStops() const { return m_userStops; }
  // Ends every running macro of the host's projects for good (Project::requestEnd).
  void endRunningMacros();
  // True while a macro of one of the host's projects runs.
  bool macroRunning() const;

  // Used by the projects.
  void adopt(VBProject* project);
  // A run begins and ends (the break keys are watched while any runs).
  void runStarted();
  void runEnded();
  void forget(VBProject* project);
  bool trusted(const QString& projectName, const QString& file);
  void print(const QString& line);
  void projectRenamed(VBProject* project, const QString& oldName);

 signals:
  void NameChange(const qx::com::ObjectRef& Project, const QString& OldName);

 private:
  int m_level = 1;
  int m_owner = 0;
  QString m_name;
  QString m_programFolder;
  qx::com::ObjectRef m_application;
  QList<qx::com::Ptr<VBProject>> m_list;
  qx::com::Ptr<VBProjects> m_projects;
  qx::com::Ptr<VBE> m_vbe;
  TrustQuestion m_trust;
  std::function<void(const QString&)> m_print;
  QPointer<MacroEditor> m_editor;
  int m_runs = 0;
  quint64 m_userStops = 0;
  QPointer<QObject> m_breakKeys;  // the application's event filter while runs are under way
};

}  // namespace qx::vba
