#pragma once
// The program's macro projects. A MacroProject wraps one project of the macro host: it opens
// or creates the project file, keeps the macro tools of the project's public procedures in
// step while the project is loaded (active), asks to save changes before the project closes,
// saves it and, with -ExportMacro, exports its modules as files. An inactive project keeps its
// file name, name and flags and can be activated again. The one HostContainer of the process
// holds the host and the open projects (keyed by the lower-case path of the project file).
//
// The host is reached by name (SecurityLevel, VBProjects.Open/Add, VBE, the projects' and
// modules' members) and its events by name, so any object with those members serves.
#include "main/infrastructure/MacroHostCalls.h"

#include "platform/com/Events.h"
#include "platform/com/Object.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qx::vba {
class Host;
}

namespace qx::main::macros {

// Storage flag bits.
inline constexpr qint16 vxRead = 2;
inline constexpr qint16 vxReadWrite = 8;

class MacroProject : public qx::com::Object, public qx::main::MacroProject {
  Q_OBJECT
  Q_PROPERTY(qint16 Flags_Storage READ Flags_Storage WRITE setFlags_Storage)
  Q_PROPERTY(bool bKeepToolsOnTerminate READ bKeepToolsOnTerminate WRITE setKeepToolsOnTerminate)
  Q_PROPERTY(qx::com::ObjectRef TheProjectReference READ TheProjectReference)
  Q_PROPERTY(bool ProjectIsActive READ ProjectIsActive)
  Q_PROPERTY(bool IsReadOnly READ IsReadOnly)
  Q_PROPERTY(bool IsHidden READ IsHidden)
  Q_PROPERTY(QString StorageName READ StorageName)
  Q_PROPERTY(QString ProjectName READ ProjectName)
  Q_PROPERTY(qint32 ProjectFlags READ ProjectFlags)
 public:
  MacroProject();
  // Deactivates the project without a question (its tools go unless kept).
  ~MacroProject() override;

  qint16 Flags_Storage() const override { return m_flagsStorage; }
  void setFlags_Storage(qint16 flags) { m_flagsStorage = flags; }
  bool bKeepToolsOnTerminate() const override { return m_keepTools; }
  void setKeepToolsOnTerminate(bool keep) override { m_keepTools = keep; }
  qx::com::ObjectRef TheProjectReference() const { return m_project; }
  bool ProjectIsActive() const override { return !m_project.isNothing(); }
  // Bit 8 (read-write) of the storage flags is clear.
  bool IsReadOnly() const { return !(m_flagsStorage & vxReadWrite); }
  bool IsHidden() const { return ProjectFlags() & 1; }
  QString StorageName() const override { return m_storageName; }
  QString ProjectName() const;
  qint32 ProjectFlags() const;

  Q_INVOKABLE void SaveProject();
  Q_INVOKABLE void SaveProjectAs(const qx::com::ObjectRef& Storage);
  Q_INVOKABLE bool ChangeProjectName(const QString& NewName);
  Q_INVOKABLE void SetActive();
  Q_INVOKABLE void SetInActive(const QVariant& bQueryClose = true);
  Q_INVOKABLE bool QueryTerminate() override;
  Q_INVOKABLE bool Initialize(QString& MacroFileName, qint16& StorageFlags, qint16& ProjectFlags, bool& ShowErrors,
                              bool& bProjectActive, bool& bNewProject);
  Q_INVOKABLE bool Initialize(QString& MacroFileName, qint16& StorageFlags, qint16& ProjectFlags, bool& ShowErrors,
                              bool& bProjectActive);
  Q_INVOKABLE void DestroyPublicProcTools();

  // The tool names this project made, in the order they were made.
  const QStringList& toolNames() const { return m_toolNames; }

 private:
  void CreatePublicProcTools();
  void addToolFor(const qx::com::ObjectRef& procedure);
  void setProject(const qx::com::ObjectRef& project);
  void onProjectEvent(const QString& event, QVariantList& args);
  void ProjectReference_Save();
  void exportModules();

  qint16 m_flagsStorage = 0;
  bool m_keepTools = false;
  QString m_storageName;
  QString m_cachedName;
  qint32 m_cachedFlags = 0;
  QStringList m_toolNames;
  qx::com::ObjectRef m_project;
  qx::com::EventConnection m_events;
};

class HostContainer : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MacroProjects READ MacroProjects WRITE setMacroProjects)
  Q_PROPERTY(bool bRunTemporaryAutoMacros MEMBER bRunTemporaryAutoMacros)
  Q_PROPERTY(bool bRunPermanentAutoMacros MEMBER bRunPermanentAutoMacros)
  Q_PROPERTY(bool bBlockAutoMacros MEMBER bBlockAutoMacros)
  Q_PROPERTY(qx::com::ObjectRef Host READ Host WRITE setHost)
 public:
  HostContainer();
  ~HostContainer() override;

  // A Collection, made empty on first use.
  qx::com::ObjectRef MacroProjects();
  void setMacroProjects(const qx::com::ObjectRef& projects) { m_projects = projects; }
  qx::com::ObjectRef Host() const { return m_host; }
  // The new host's NameChange event reaches this container.
  void setHost(const qx::com::ObjectRef& host);
  // The projects already made, without making the collection.
  bool hasMacroProjects() const { return !m_projects.isNothing(); }

  bool bRunTemporaryAutoMacros = false;
  bool bRunPermanentAutoMacros = false;
  bool bBlockAutoMacros = false;

 private:
  void Host_NameChange(const qx::com::ObjectRef& project);

  qx::com::ObjectRef m_projects;
  qx::com::ObjectRef m_host;
  qx::com::EventConnection m_events;
};

// The process's container (EnsureHostContainer of MacroState.h).
HostContainer* hostContainer();
// The host object of the container; raises 91 when there is none.
qx::com::ObjectRef containerHost();
// The container's host as the macro language's host; raises 91 when there is none or it is
// another kind of object.
qx::vba::Host& vbaHost();

// The storage factory of the host (OpenStorage, CreateStorage): the macro host's own unless
// another was set (null: the host's again).
qx::com::ObjectRef storageFactory();
void setStorageFactory(const qx::com::ObjectRef& factory);

}  // namespace qx::main::macros
