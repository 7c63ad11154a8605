// The main window's commands that start outside programs and components: the diagram layout
// program, the HTML publisher, the diagram comparison, the requirements link, the planning tool,
// the web page, the wizard, the reporting portal and help; and which of those components (and
// of the routines of other modules that tools hand over to) this installation lacks.
#include "main/shell/FQXMain.h"
#include "main/shell/ShellState.h"
#include "main/shell/LodestarIntegration.h"

#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Process.h"
#include "platform/ui/WindowHandles.h"

#include <QSet>

#include <bitset>

namespace qx::main {

using qx::com::Object;
using qx::com::Ptr;

namespace {

const QString kHtmlPublisherClass = QStringLiteral("QXHtml.clsHtml");
const QString kDiffEngineClass = QStringLiteral("QXDiffEngine.Application");
// The workspace merge component, by its class id.
const QString kMergeComponentClass = QStringLiteral("{6DBAC344-0B54-4585-95F4-30913ADD7351}");
const QString kRequirementsLinkClass = QStringLiteral("VavuZerER.clsInit_COM");
const QString kLayoutClass = QStringLiteral("QXDgmLayout.Application");

constexpr qint32 kStringWebPageFailed = 321;
constexpr qint32 kStringWizardFailed = 322;
constexpr qint32 kStringNoPortal = 805;
constexpr qint32 kStringWebAddress = 55902;

}  // namespace

CommandTable FQXMain::outsideProgramCommands() {
  using C = CommandClick;
  static constexpr CommandRow rows[] = {
      {"QXIDM_77",
       [](C& c) {
         // The outside layout program first, where it is installed; then the engine's layout.
         if (qx::com::isRegistered(kLayoutClass))
           qx::com::call(qx::com::createObject(kLayoutClass), "Run", {QString::number(qint64(qx::ui::handleOf(c.window)))});
         commandHandlers().ExecuteMenuCommand(77);
       }},
      {"QXIDM_257",
       [](C&) {
         qx::com::ignoreComError([] {
           const Ptr<Object> publisher = qx::com::createObject(kHtmlPublisherClass);
           qx::com::put(publisher, "ShowMessages", true);
           qx::com::call(publisher, "Launch");
         });
       }},
      {"QXIDM_228", [](C&) { qx::com::call(qx::com::createObject(kDiffEngineClass), "Run", {QStringLiteral("2")}); }},
      {"QXIDM_229", [](C&) { qx::com::call(qx::com::createObject(kDiffEngineClass), "Run", {QStringLiteral("3")}); }},
      {"QXIDM_230",
       [](C&) {
         qx::com::call(qx::com::createObject(kDiffEngineClass), "Run", {QStringLiteral("5 ") + GetAppPath()});
       }},
      {"QXIDM_818",
       [](C&) {
         qx::com::ignoreComError([] { qx::com::call(qx::com::createObject(kRequirementsLinkClass), "Launch"); });
       }},
      {"QXIDM_817",
       [](C&) { commandHandlers().RunRoutine(QStringLiteral("ShowLodestarIntegration"), {true, 0, 0}); }},
      {"QXIDM_824", [](C&) { ImportSapProject(); }},
      {"QXIDM_283",
       [](C& c) {
         const int result = qx::win::ShellExecute(qx::ui::handleOf(c.window), QStringLiteral("open"),
                                                  LocalString(kStringWebAddress), QString(), QString(), 5);
         if (result <= 32) ShowMessage(LocalString(kStringWebPageFailed), qx::win::vbCritical);
       }},
      {"QXIDM_286",
       [](C& c) {
         int result = 0;
         qx::com::ignoreComError([&] {
           result = qx::win::ShellExecute(qx::ui::handleOf(c.window), shellState().gShellVerb,
                                          GetAppPath() + QStringLiteral("/QXWizard.exe"),
                                          QStringLiteral("LaunchedFromQX"), QString(), 1);
         });
         if (result <= 32) ShowMessage(LocalString(kStringWizardFailed), 0);
       }},
      {"QXIDM_821",
       [](C&) {
         const QString address = commandHandlers().OpenKorvanePortal();
         if (address.isEmpty())
           ShowMessage(LocalString(kStringNoPortal), qx::win::vbInformation);
         else
           commandHandlers().RunRoutine(QStringLiteral("OpenURL"), {address});
       }},
      // Help.
      {"QXIDM_173", [](C&) { commandHandlers().ExecuteMenuCommand(173); }},
  };
  return rows;
}

namespace {

// The commands that are the work of an outside program's component (the HTML publisher, the
// diagram comparison, the requirements link, the planning tool and the SAP bridge), by the
// component's ProgID.
const QHash<QString, QString>& componentTools() {
  static const QHash<QString, QString> components{{QStringLiteral("QXIDM_257"), kHtmlPublisherClass},
                                                  {QStringLiteral("QXIDM_228"), kDiffEngineClass},
                                                  {QStringLiteral("QXIDM_229"), kDiffEngineClass},
                                                  {QStringLiteral("QXIDM_230"), kDiffEngineClass},
                                                  {QStringLiteral("QXIDM_818"), kRequirementsLinkClass},
                                                  {QStringLiteral("QXIDM_817"), QLatin1String(kLodestarDialogClass)},
                                                  {QStringLiteral("QXIDM_824"), QLatin1String(kSapBridgeClass)}};
  return components;
}

// Tools carried out by a routine of another module under another name than their own.
const QHash<QString, QString>& otherModuleRoutines() {
  static const QHash<QString, QString> routines{{QStringLiteral("QXIDM_10048"), QStringLiteral("LoadHeatMapManager")},
                                                {QStringLiteral("QXIDM_10053"), QStringLiteral("SetActiveChangeRequest")},
                                                {QStringLiteral("QXIDM_10055"), QStringLiteral("SetActiveChangeRequest")}};
  return routines;
}

// The tools MissingComponentOf judges one by one (each has its case there).
const QStringList kNamedComponentChecks{QStringLiteral("QXIDM_731"),
                                        QStringLiteral("QXIDM_422"), QStringLiteral("QXIDM_423"),
                                        QStringLiteral("QXIDM_421")};

// Every tool name MissingComponentOf judges: one look-up tells the other tools apart (it is asked
// for every tool a marking or a pass looks at).
const QSet<QString>& judgedTools() {
  static const QSet<QString> names = [] {
    QSet<QString> all(kNamedComponentChecks.cbegin(), kNamedComponentChecks.cend());
    for (const auto* table : {&componentTools(), &otherModuleRoutines()})
      for (auto it = table->keyBegin(); it != table->keyEnd(); ++it) all.insert(*it);
    return all;
  }();
  return names;
}

// A quick first test by a name's last two characters, so that most tools are told apart
// without hashing their name: false only for a name that is not judged.
size_t tailKey(const QString& name) {
  const qsizetype n = name.size();
  if (n < 2) return size_t(n);
  return (size_t(name[n - 1].unicode() & 31u) << 5) | size_t(name[n - 2].unicode() & 31u);
}

// What the class registry says of a component, kept while the registry stays as it is (its
// generation moves at every registration, removal or server mapping): the tool-state pass asks
// it for the same few tools at every pass.
struct RegistryAnswers {
  quint64 generation = 0;
  bool valid = false;
  QHash<QString, bool> registered;
  QHash<QString, bool> members;  // "class/member": an object of the class has the member
  void follow() {
    const quint64 now = qx::com::registrationGeneration();
    if (valid && generation == now) return;
    registered.clear();
    members.clear();
    generation = now;
    valid = true;
  }
};

RegistryAnswers& registryAnswers() {
  static RegistryAnswers answers;
  answers.follow();
  return answers;
}

bool componentRegistered(const QString& progId) {
  RegistryAnswers& answers = registryAnswers();
  const auto it = answers.registered.constFind(progId);
  if (it != answers.registered.cend()) return *it;
  const bool registered = qx::com::isRegistered(progId);
  answers.registered.insert(progId, registered);
  return registered;
}

// Whether an object of the class (created for the question) has the member; false when none
// can be created.
bool componentHasMember(const QString& progId, const char* member) {
  RegistryAnswers& answers = registryAnswers();
  const QString key = progId + u'/' + QLatin1String(member);
  const auto it = answers.members.constFind(key);
  if (it != answers.members.cend()) return *it;
  bool present = false;
  qx::com::ignoreComError([&] {
    const Ptr<Object> object = qx::com::createObject(progId);
    present = object && qx::com::hasMember(object.get(), member);
  });
  // Creating the object may have loaded its server and registered classes: kept under the
  // generation that holds now.
  registryAnswers().members.insert(key, present);
  return present;
}

bool mayBeJudged(const QString& name) {
  static const std::bitset<1024> tails = [] {
    std::bitset<1024> set;
    for (const QString& judged : judgedTools()) set.set(tailKey(judged));
    return set;
  }();
  return tails.test(tailKey(name));
}

}  // namespace

QString FQXMain::MissingComponentOf(const QString& toolName) {
  if (!mayBeJudged(toolName) || !judgedTools().contains(toolName)) return {};
  const QString component = componentTools().value(toolName);
  if (!component.isEmpty()) return componentRegistered(component) ? QString() : component;
  // The encyclopedia manager is a member of the repository dialogs component, which this build's
  // may not publish.
  if (toolName == u"QXIDM_731") {
    const bool present = componentHasMember(QLatin1String(kEncyDialogsClass), "ShowEncyclopediaDialog");
    return present ? QString() : QStringLiteral("ShowEncyclopediaDialog");
  }
  // Merging and comparing workspaces outside a started merge: members of the merge component.
  if (toolName == u"QXIDM_422" || toolName == u"QXIDM_423") {
    const char* member = toolName == u"QXIDM_422" ? "MergeCommand2" : "MergeCommand3";
    return componentHasMember(kMergeComponentClass, member) ? QString() : QString::fromLatin1(member);
  }
  // Merging workspaces starts with the engine library's merge preparation.
  if (toolName == u"QXIDM_421") {
    return EngineLibraryHasFunction("MergeExtractPreparation") ? QString() : QStringLiteral("MergeExtractPreparation");
  }
  // A command carried out by a routine of a module this build does not have.
  const QString routine = otherModuleRoutines().value(toolName);
  return routine.isEmpty() || commandHandlers().HasRoutine(routine) ? QString() : routine;
}

QString FQXMain::MissingComponentReason(const QString& toolName) {
  // The planning tools and partition visualisation are outside programs' work: without them
  // installed, the tool says which.
  static const QHash<QString, QString> reasons{
      {QStringLiteral("QXIDM_817"), QStringLiteral("Planning integration needs the project-planning link (%1), which is not installed.")},
      {QStringLiteral("QXIDM_824"), QStringLiteral("Importing a project plan needs the planning bridge (%1), which is not installed.")},
      {QStringLiteral("QXIDM_818"), QStringLiteral("Partition visualisation needs the requirements link (%1), which is not installed.")}};
  const auto it = reasons.constFind(toolName);
  if (it == reasons.cend()) return {};
  const QString component = MissingComponentOf(toolName);
  return component.isEmpty() ? QString() : it->arg(component);
}

QMap<QString, QString> FQXMain::MissingComponents() {
  // The answer is kept while what it rests on stays: the class registry (its generation), the
  // installed handlers' word on the routines; the engine library's functions do not change once
  // it is loaded. Every tool-state pass asks for it.
  struct Kept {
    bool valid = false;
    quint64 generation = 0;
    QList<bool> routines;
    QMap<QString, QString> missing;
  };
  static Kept kept;
  const quint64 generation = qx::com::registrationGeneration();
  QList<bool> routines;
  routines.reserve(otherModuleRoutines().size());
  for (const QString& routine : otherModuleRoutines()) routines << commandHandlers().HasRoutine(routine);
  if (kept.valid && kept.generation == generation && kept.routines == routines) return kept.missing;
  // Every name MissingComponentOf answers for: the outside components' tools, its named cases
  // and the tools carried out by routines.
  QMap<QString, QString> missing;  // a few entries: no table of spans to allocate per pass
  const auto check = [&missing](const QString& name) {
    if (QString component = MissingComponentOf(name); !component.isEmpty()) missing.insert(name, std::move(component));
  };
  for (const auto* names : {&componentTools(), &otherModuleRoutines()})
    for (auto it = names->keyBegin(); it != names->keyEnd(); ++it) check(*it);
  for (const QString& name : kNamedComponentChecks) check(name);
  // Working the answer out may load a component's server (a new generation): kept under the
  // generation that holds now.
  kept = {true, qx::com::registrationGeneration(), std::move(routines), missing};
  return missing;
}

}  // namespace qx::main
