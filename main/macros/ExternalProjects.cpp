/*
 * Creates COM add-in objects by ProgID and keeps them in process-wide dictionaries, so that later
 * code can fetch them by name in any letter case. Loading files each object under a lower-case key
 * as permanent or temporary, and lookup and unloading lower-case their argument to meet the same
 * key. The remaining functions only answer questions about names: whether one counts as a standard
 * add-in, how an alternative spelling maps to the listed one, and whether the host holds a project
 * of that name. The standard add-in test also reads the temporary dictionary, so its answer can
 * change after a load or unload.
 */
#include "main/macros/ExternalProjects.h"

#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/macros/MacroProject.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <array>

namespace qx::main::macros {

namespace {

using qx::com::ComError;
using qx::com::Dictionary;
using qx::com::ObjectRef;

constexpr qint32 kStringProjectNotLoaded = 136;
const QString kCrLf = QStringLiteral("\r\n");
const QString kTemporaryList = QStringLiteral("TemporaryAutoLoad");

// The five dictionaries of the process, each made on first use.
enum Registry { Permanent, Temporary, TemporaryFiles, Libraries, Classes, RegistryCount };

// A filled slot is never reset, so a returned reference stays usable while the process runs.
Dictionary& dictionary(Registry which) {
  static std::array<qx::com::Ptr<Dictionary>, RegistryCount> dictionaries;
  qx::com::Ptr<Dictionary>& slot = dictionaries[which];
  if (!slot) slot = qx::com::makePtr<Dictionary>();
  return *slot;
}

// The add-ins also known under another form: that form (compared ignoring case), the list's
// form and the capitalised form.
struct AlternativeName {
  QString alternative, listed, capitalised;
};

// Each alternative must be written in lower case, because NormaliseAddInProjectName reads an exact
// match as the lower-case spelling.
const QList<AlternativeName>& alternativeNames() {
  static const QList<AlternativeName> names = {
      {QStringLiteral("doc publisher"), QStringLiteral("docpublisher"), QStringLiteral("DocPublisher")},
      {QStringLiteral("meta-data-export"), QStringLiteral("metadataexport"), QStringLiteral("METADATAEXPORT")},
  };
  return names;
}

}  // namespace

// These accessors hand out the live dictionaries, so code that adds entries directly must use
// lower-case keys or the lookups below will miss them.
Dictionary& PermanentExternalProjects() { return dictionary(Permanent); }
Dictionary& TemporaryExternalProjects() { return dictionary(Temporary); }
Dictionary& TemporaryExternalProjectFiles() { return dictionary(TemporaryFiles); }
Dictionary& ExternalProjectLibraries() { return dictionary(Libraries); }
Dictionary& ExternalProjectClasses() { return dictionary(Classes); }

void LoadExternalProject(const QString& name, const QString& library, const QString& className, const QString& file,
                         const QString& listKind) {
  if (state().gNoExtProjects) return;
  WriteLog(QStringLiteral("LoadExternalProject ") + name + u',' + library + u',' + className + u',' + file + u',' +
           listKind);
  // Declared outside the try block so that the error message can name the ProgID that failed.
  QString progId;
  try {
    QString key;
    qx::com::Ptr<qx::com::Object> object;
    // Only classes the registry knows are created: the entry's file text is never loaded.
    if (!className.isEmpty()) {
      // The key comes from the library, not from the name: library "Foo" with class "Bar" creates
      // "Foo.Bar" and is later found as "foo". In this branch the name only reaches the log.
      key = library.toLower();
      progId = library + u'.' + className;
      object = qx::com::createObject(progId);
      ExternalProjectLibraries().Add(key, library);
      ExternalProjectClasses().Add(key, className);
    } else {
      // Without a class name, the project name doubles as the library: "Foo" creates "Foo.clsMain"
      // under the key "foo".
      key = name.toLower();
      progId = name + QStringLiteral(".clsMain");
      object = qx::com::createObject(progId);
    }
    // An empty result is only logged, whereas a ComError brings up the message box below.
    if (!object) {
      WriteLog(QStringLiteral("- unsuccessful"));
      return;
    }
    WriteLog(QStringLiteral("- successful"));
    const QVariant item = qx::com::toVariant(object);
    // The match is exact and case-sensitive; every other list kind, including an empty one, makes
    // the entry permanent.
    if (listKind == kTemporaryList) {
      TemporaryExternalProjects().Add(key, item);
      TemporaryExternalProjectFiles().Add(key, file);
    } else {
      PermanentExternalProjects().Add(key, item);
    }
  } catch (const ComError& e) {
    // The error ends here, so a caller learns of a failed load only by looking the project up
    // afterwards.
    ShowMessage(LocalString(kStringProjectNotLoaded) + kCrLf + progId + kCrLf + QStringLiteral("Number: ") +
                    QString::number(e.number()) + kCrLf + QStringLiteral("Description: ") + e.description() + kCrLf +
                    QStringLiteral("Source: ") + e.source(),
                qx::win::vbCritical, ProductTitle());
  }
}

// Returns true if the key was in either object dictionary. Both are checked, so a key present in
// both is removed from both.
bool UnloadExternalProject(const QString& key) {
  const QString k = key.toLower();
  bool found = false;
  if (PermanentExternalProjects().Exists(k)) {
    PermanentExternalProjects().Remove(k);
    found = true;
  }
  if (TemporaryExternalProjects().Exists(k)) {
    TemporaryExternalProjects().Remove(k);
    // The side entries are tested one by one because a project loaded without a class name has no
    // class or library entry.
    if (TemporaryExternalProjectFiles().Exists(k)) TemporaryExternalProjectFiles().Remove(k);
    if (ExternalProjectClasses().Exists(k)) ExternalProjectClasses().Remove(k);
    if (ExternalProjectLibraries().Exists(k)) ExternalProjectLibraries().Remove(k);
    found = true;
  }
  return found;
}

// The permanent dictionary is searched first and wins when both hold the key. An entry without a
// live object is passed over, and an empty reference means nothing was found.
ObjectRef ExternalProject(const QString& name) {
  const QString key = name.toLower();
  for (Dictionary* d : {&PermanentExternalProjects(), &TemporaryExternalProjects()}) {
    const QVariant item = d->value(key);
    if (qx::com::isObject(item)) {
      const ObjectRef object = qx::com::toObjectRef(item);
      if (!object.isNothing()) return object;
    }
  }
  return ObjectRef();
}

// Tests only for the key, so it can be true where ExternalProject returns an empty reference.
bool IsExternalProject(const QString& name) {
  const QString key = name.toLower();
  return PermanentExternalProjects().Exists(key) || TemporaryExternalProjects().Exists(key);
}

// Order matters: IsStandardAddInProject treats the last two entries as conditional, so new
// unconditional names belong before them. Entries must be lower case, since a lower-cased name is
// compared with them exactly.
const QStringList& StandardAddInProjects() {
  static const QStringList names = {
      QStringLiteral("docpublisher"),   QStringLiteral("metadataexport"), QStringLiteral("reportwriter"),
      QStringLiteral("modelcompare"),   QStringLiteral("modelmerge"),     QStringLiteral("xmlimport"),
      QStringLiteral("xmlexport"),      QStringLiteral("simulation"),     QStringLiteral("requirementslink"),
      QStringLiteral("macrotools"),     QStringLiteral("macro_tools"),
  };
  return names;
}

bool IsStandardAddInProject(const QString& name) {
  const QStringList& list = StandardAddInProjects();
  // The list's names are lower-case ASCII: an ASCII name is compared ignoring case, without
  // a lower-case copy (which every macro run would make); any other name is lower-cased.
  const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
  const QString lower = ascii ? QString() : name.toLower();
  const auto listed = [&](const QString& entry) {
    return ascii ? entry.compare(name, Qt::CaseInsensitive) == 0 : entry == lower;
  };
  // A name that is not listed gives an index equal to the list size.
  const qsizetype index = std::find_if(list.cbegin(), list.cend(), listed) - list.cbegin();
  // With eleven entries, indexes 0 to 8 are accepted outright, 9 and 10 depend on the macro host
  // and gMacroGen, and 11 means not listed.
  if (index < list.size() - 2) return true;
  // This answer is final for the last two names; the temporary dictionary is not consulted for
  // them.
  if (index < list.size()) return !mainWindowCalls().MacroHostPresent() || state().gMacroGen;
  const Dictionary& temporary = TemporaryExternalProjects();
  // Testing the count first spares an ASCII name its lower-case copy while no temporary project is
  // loaded.
  return temporary.Count() > 0 && temporary.Exists(ascii ? name.toLower() : lower);
}

// The result follows the caller's casing: "doc publisher" gives "docpublisher", while "Doc
// Publisher" gives "DocPublisher". A name matching no alternative comes back unchanged.
QString NormaliseAddInProjectName(const QString& name) {
  for (const AlternativeName& a : alternativeNames()) {
    if (name.compare(a.alternative, Qt::CaseInsensitive) != 0) continue;
    return name == a.alternative ? a.listed : a.capitalised;
  }
  return name;
}

// Returns 0 when the host holds the project and -1 when it does not, so the result must not be
// tested as a boolean.
qint32 IsMacroProjectLoaded(const QString& name) {
  try {
    const ObjectRef project =
        qx::com::toObjectRef(qx::com::call(qx::com::get(containerHost(), "VBProjects"), "Item", {name}));
    return project.isNothing() ? -1 : 0;
  } catch (const ComError& e) {
    // The host's collection answers a name it does not hold with 9.
    if (e.number() == qx::com::SubscriptOutOfRange) return -1;
    // Other errors go to the caller, so that a failing host is not mistaken for an absent project.
    throw;
  }
}

}  // namespace qx::main::macros
