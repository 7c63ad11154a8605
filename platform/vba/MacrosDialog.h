#pragma once
// The host's macros dialog: the public Subs and Functions of the projects and module kinds
// the caller added, under the caller's caption, with Run (runs the chosen one), Edit (opens
// it in the editor) and Cancel.
//
//   Set d = Host.MacrosDialog()
//   d.AddProject Host.VBProjects("Tools"), 0    ' kinds: a number or an array of numbers
//   d.Caption = "Macros"
//   d.Show                                      ' the macro run or edited, "" for Cancel
#include "platform/com/Object.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class QListWidget;

namespace qx::vba {

class Host;
class VBProject;

class MacrosDialog : public QDialog {
  Q_OBJECT
 public:
  // entries: "Project.Module.Procedure"
  MacrosDialog(const QString& caption, const QStringList& entries, QWidget* parent = nullptr);
  QString chosen() const;
  enum Choice { Cancelled, RunChosen, EditChosen };
  Choice choice() const { return m_choice; }
  QListWidget* list() const { return m_list; }

 private:
  QListWidget* m_list;
  Choice m_choice = Cancelled;
};

class MacrosDialogObject : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
 public:
  explicit MacrosDialogObject(Host* host) : m_host(host) {}
  QString Caption() const { return m_caption; }
  void setCaption(const QString& caption) { m_caption = caption; }
  Q_INVOKABLE void AddProject(const qx::com::ObjectRef& project, const QVariant& kinds = QVariant());
  // Shows the dialog modally; what it ran or opened ("Project.Module.Procedure"), or "".
  Q_INVOKABLE QString Show();
  // Shows the dialog as Show does but runs nothing: for a run, toRun is the project of the
  // chosen "Project.Module.Procedure" that the caller runs (null after an edit or a cancel).
  QString choose(VBProject*& toRun);
  QStringList entries() const;

 private:
  QPointer<Host> m_host;
  QString m_caption;
  struct Entry {
    qx::com::Ptr<VBProject> project;
    QList<int> kinds;
  };
  QList<Entry> m_entries;
};

}  // namespace qx::vba
