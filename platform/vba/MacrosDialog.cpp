/*
 * Turns the procedures of the added projects into a pick list and runs or opens the one the user
 * takes. AddProject stores a project with its module kinds and has to come before the showing,
 * since entries() builds the "Project.Module.Procedure" texts from what is stored at that moment.
 * choose() shows the dialog, splits the picked text at its dots and looks the parts up again by
 * name. It opens an edit itself but only reports a run through toRun, which Show() then carries
 * out.
 */
#include "platform/vba/MacrosDialog.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/vba/Host.h"
#include "platform/vba/MacroEditor.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::vba {

MacrosDialog::MacrosDialog(const QString& caption, const QStringList& entries, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget) {
  setObjectName(QStringLiteral("macrosDialog"));
  setWindowTitle(caption);
  m_list->setObjectName(QStringLiteral("macroList"));
  m_list->addItems(entries);
  if (!entries.isEmpty()) m_list->setCurrentRow(0);
  auto* buttons = new QDialogButtonBox;
  QPushButton* run = buttons->addButton(QStringLiteral("Run"), QDialogButtonBox::AcceptRole);
  QPushButton* edit = buttons->addButton(QStringLiteral("Edit"), QDialogButtonBox::ActionRole);
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  run->setObjectName(QStringLiteral("cmdRun"));
  edit->setObjectName(QStringLiteral("cmdEdit"));
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  run->setEnabled(!entries.isEmpty());
  edit->setEnabled(!entries.isEmpty());
  connect(run, &QPushButton::clicked, this, [this] {
    // Set before accept(), because choose() tells Run from Edit by this field once the dialog has
    // closed.
    m_choice = RunChosen;
    accept();
  });
  connect(edit, &QPushButton::clicked, this, [this] {
    m_choice = EditChosen;
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Goes through the button's click, so a double-click also records RunChosen.
  connect(m_list, &QListWidget::itemDoubleClicked, run, &QPushButton::click);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list);
  layout->addWidget(buttons);
}

QString MacrosDialog::chosen() const { return m_list->currentItem() ? m_list->currentItem()->text() : QString(); }

void MacrosDialogObject::AddProject(const qx::com::ObjectRef& project, const QVariant& kinds) {
  auto p = project.ptr<VBProject>();
  if (!p) qx::com::raiseError(qx::com::ObjectRequired);
  Entry e{p, {}};
  // An array adds each of its numbers, a single value adds itself, and an omitted or Empty
  // argument means standard modules only.
  if (qx::com::isArray(kinds)) {
    for (const QVariant& k : kinds.value<qx::com::SafeArray>().values) e.kinds << k.toInt();
  } else if (kinds.isValid() && !qx::com::isMissing(kinds)) {
    e.kinds << kinds.toInt();
  } else {
    e.kinds << StandardModule;
  }
  m_entries << e;
}

QStringList MacrosDialogObject::entries() const {
  QStringList out;
  for (const Entry& e : m_entries) {
    // A project may have been closed since AddProject stored it.
    if (e.project->isClosed()) continue;
    for (const auto& item : e.project->items()) {
      if (!e.kinds.contains(item->Kind())) continue;
      for (const auto& proc : item->procedures())
        if (proc->FirstCode() == 0 && proc->KindCode() == 4)
          out << e.project->Name() + QLatin1Char('.') + item->Name() + QLatin1Char('.') + proc->Name();
    }
  }
  return out;
}

QString MacrosDialogObject::Show() {
  VBProject* project = nullptr;
  const QString name = choose(project);
  // An edit returns its name with a null project, so it ends here without running anything.
  if (name.isEmpty() || !project) return name;
  QVariant args, result;
  project->Run(name.section(QLatin1Char('.'), 1, 1), name.section(QLatin1Char('.'), 2, 2), args, result);
  return name;
}

QString MacrosDialogObject::choose(VBProject*& toRun) {
  // Cleared first, so that a cancel, an edit or a raised error leaves the caller no project to
  // run.
  toRun = nullptr;
  if (!m_host) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  MacrosDialog dialog(m_caption, entries());
  qx::ui::showModal(&dialog, m_host->hasEditor() && m_host->editor()->isVisible() ? m_host->editor() : nullptr);
  if (dialog.result() != QDialog::Accepted) return QString();
  const QString name = dialog.chosen();
  const QStringList parts = name.split(QLatin1Char('.'));
  if (parts.size() != 3) return QString();
  VBProject* project = m_host->projects()->find(parts[0]);
  if (!project) qx::com::raiseError(qx::com::SubscriptOutOfRange);
  if (dialog.choice() == MacrosDialog::EditChosen) {
    m_host->ShowEditor();
    if (ProjectItem* item = project->item(parts[1])) {
      // Stays 0, openModule's own default, when no procedure of that name is left in the module.
      int line = 0;
      for (const auto& p : item->procedures())
        if (p->Name().compare(parts[2], Qt::CaseInsensitive) == 0) line = p->info().line;
      m_host->editor()->openModule(item, line);
    }
    return name;
  }
  toRun = project;
  return name;
}

}  // namespace qx::vba
