/*
 * Lists the procedures of a macro project as "project.module.procedure", lets the user pick one
 * and runs the pick on symbol arguments. PickMacro takes its entries from MacroPickList, which
 * walks the host's project, modules and procedures by member name. RunSymbolMacro asks once and
 * then calls the macro for the comma parts in turn. It turns errors into a false result, while the
 * two list functions let them reach the caller.
 */
#include "main/macros/MacroPickLists.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/macros/MacroState.h"
#include "main/macros/ProgramMacroHost.h"
#include "main/macros/SymbolMacroCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"

#include <exception>

namespace qx::main {

namespace {

constexpr qint32 kStringSymbolMacros = 849;
constexpr auto kSymbolMacrosProject = "SymbolMacros";

}  // namespace

QString PickMacro(const QString& projectKey, qint32 captionId) {
  const QStringList entries = MacroPickList(projectKey);
  // The list must have an entry from here on, because first() below is undefined on an empty one.
  if (entries.isEmpty())
    qx::com::raiseError(qx::com::SubscriptOutOfRange,
                        QStringLiteral("The macro project %1 has no procedure.").arg(projectKey));
  return qx::vb::CStr(qx::com::call(QXUtilitiesObject(), "ShowListSelector",
                                    {LocalString(captionId), QVariant(QVariantList(entries.cbegin(), entries.cend())),
                                     entries.first(), false, true}));
}

QStringList MacroPickList(const QString& projectKey) {
  const qx::com::ObjectRef host = EnsureHostContainer()->Host();
  const QVariant project = qx::com::call(qx::com::get(host, "VBProjects"), "Item", {projectKey});
  const QString projectName = qx::vb::CStr(qx::com::get(project, "Name"));
  QStringList entries;
  for (const QVariant& module : qx::com::enumerate(qx::com::get(project, "ProjectItems"))) {
    const qint32 kind = qx::vb::CLng(qx::com::get(module, "Kind"));
    if (kind != 0 && kind != 3) continue;
    const QString moduleName = qx::vb::CStr(qx::com::get(module, "Name"));
    for (const QVariant& procedure : qx::com::enumerate(qx::com::get(module, "Procedures")))
      entries << projectName + u'.' + moduleName + u'.' + qx::vb::CStr(qx::com::get(procedure, "Name"));
  }
  return entries;
}

void RunSymbolMacro(const QString& diagram, const QString& arguments, bool& result) {
  // Without arguments no list is shown and result keeps the caller's value, as it does when the
  // pick is empty.
  if (arguments.isEmpty()) return;
  // Empty parts are kept: "a,,b" gives "a", "" and "b", so the macro runs three times.
  const QStringList parts = arguments.split(u',');
  try {
    const QString macro = PickMacro(QLatin1String(kSymbolMacrosProject), kStringSymbolMacros);
    if (macro.isEmpty()) return;
    const SymbolMacroRunner run = newSymbolMacroRunner();
    for (const QString& part : parts) {
      // The first element is the macro's result slot; the macro gets the diagram and the part.
      QVariant args = QVariant::fromValue(qx::com::SafeArray(QVariantList{QVariant(), diagram, part}, 0));
      run(macro, args);
    }
  } catch (const std::exception&) {
    // The first failing run ends the loop; parts after it are not run.
    result = false;
  }
}

}  // namespace qx::main

// The program's macro host runs symbol macros through the function above.
void qx::main::macros::ProgramMacroHost::RunSymbolMacro(const QString& diagram, const QString& argument, bool& ok) {
  // The qualified name is needed: a plain RunSymbolMacro would find this member and call itself
  // without end.
  qx::main::RunSymbolMacro(diagram, argument, ok);
}
