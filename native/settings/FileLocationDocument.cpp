/*
 * Turns static tables into an XML document of default file locations and reads such documents into
 * the list of file entries. LoadFileLocations sends the built-in document and then the install
 * folder's override through the same mergeDocument, so one parser serves both and the later
 * document wins. The defaults have to go first, because the two protected names are protected only
 * once they are in the list. XML errors raised while building, loading or reading the profile path
 * are caught here, and the caller gets null, a partly filled list or an empty string.
 */
#include "native/settings/FileLocationDocument.h"

#include "native/settings/FileLocationList.h"
#include "native/files/FolderService.h"

#include "platform/win/EventLog.h"
#include "platform/win/Paths.h"

#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <vector>

namespace qx::native {

using qx::xml::Document;
using qx::xml::Node;

namespace {

// Longer attribute values are cut to this length, not refused.
constexpr int kAttributeLength = 2047;
// Five characters hold "FALSE", the longer of the two texts that flag() writes. A longer value is
// cut and still does not equal "true".
constexpr int kFlagAttributeLength = 5;
const QString kOverrideFile = QStringLiteral("FilePaths.xml");

// One `Previous` or `Current` child of a `File` element. The location goes into the document as
// written here; a token such as "///Windows" becomes a real folder only when the element is
// parsed.
struct LocationSpec {
  bool current;  // Current, else Previous
  const char* location;
  const char* fileName;
  bool writeable;
  bool deletePrevious;
};

// One `File` element. A name ending in a backslash, such as "Framework\\", stands for a whole
// folder, and that ending is what later code tests to tell folders from files.
struct EntrySpec {
  const char* name;
  const char* comment;  // before the children, or null
  // When set, a writeable repository location is passed over as long as the repository does not
  // hold the file, and the search goes on to the next `Current` location.
  bool ignoreEncyWriteable;
  // The order is significant and survives parsing: the first usable writeable `Current` location
  // receives the file, and migration tries the `Previous` ones from first to last.
  std::vector<LocationSpec> locations;
};

// Values for LocationSpec::current in the table below: P yields a `Previous` element, C a
// `Current` one.
constexpr bool P = false;
constexpr bool C = true;

// Every location of "BrowserTabs..." and similar files that can live in the repository.
#define QX_REPOSITORY_FILE(name)                                                          \
  {name, nullptr, true,                                                                   \
   {{P, "///Windows", name, false, false},                                                \
    {P, "///QXInstall", name, false, false},                                              \
    {C, "///Encyclopedia", name, true, false},                                            \
    {C, "///QXLocalAppData", name, true, false}}}

// Reordering rows inside an entry changes where files are written or migrated from. For
// "qxmodeler.ini" the four .mst rows come before the writeable .ini row but are not writeable, so
// ResolveEntryLocation skips them and settles on "///QXLocalAppData". The first row of
// "Framework\\" is the only one here whose source is deleted after migration.
const EntrySpec kDefaultEntries[] = {
    {"FileLocations.ini",
     "NOTE: This file location cannot be changed by this external file.",
     false,
     {{P, "///QXInstall", "FileLocations.ini", false, false},
      {C, "///QXCommonAppData", "FileLocations.ini", false, false},
      {C, "///QXLocalAppData", "FileLocations.ini", true, false}}},
    {"qxmodeler.ini",
     nullptr,
     false,
     {{P, "///Windows", "qxmodeler.ini", false, false},
      {P, "///QXInstall", "qxmodeler.ini", false, false},
      {C, "///Encyclopedia", "qxmodeler.mst", false, false},
      {C, "///QXCommonAppData", "qxmodeler.mst", false, false},
      {C, "///QXLocalAppData", "qxmodeler.mst", false, false},
      {C, "///UserIniFileDefined", "qxmodeler.mst", false, false},
      {C, "///QXLocalAppData", "qxmodeler.ini", true, false},
      {C, "///Encyclopedia", "qxmodeler.def", false, false},
      {C, "///QXCommonAppData", "qxmodeler.def", false, false},
      {C, "///QXLocalAppData", "qxmodeler.def", false, false},
      {C, "///UserIniFileDefined", "qxmodeler.def", false, false}}},
    {"win.ini", nullptr, false, {{C, "///Windows", "win.ini", true, false}}},
    {"QXWizard.ini", nullptr, false, {{C, "///QXInstall", "QXWizard.ini", true, false}}},
    {"Framework\\",
     nullptr,
     false,
     {{P, "///AppDataPath", "Vantorin\\Framework\\", false, true},
      {P, "///QXInstall", "Framework\\", false, false},
      {C, "///QXLocalAppData", "Framework\\", true, false}}},
    {"UserData\\",
     nullptr,
     false,
     {{C, "///UserIniFileDefined", "", true, false}, {C, "///PersonalData", "", true, false}}},
    {"UsrMatrx.xml", nullptr, false, {{C, "///Encyclopedia", "UsrMatrx.xml", true, false}}},
    {"Matrix.xml", nullptr, false, {{C, "///QXInstall", "Matrix.xml", true, false}}},
    {"matrixdg.xml", nullptr, false, {{C, "///QXInstall", "matrixdg.xml", true, false}}},
    QX_REPOSITORY_FILE("BrowserTabsDefault.xml"),
    QX_REPOSITORY_FILE("BrowserTabsStartUpConfig.xml"),
    {"Qxframework.xml",
     nullptr,
     true,
     {{P, "///AppDataPath\\Framework", "Qxframework.xml", false, false},
      {P, "///QXInstall\\Framework", "Qxframework.xml", false, false},
      {C, "///Encyclopedia", "Qxframework.xml", true, false},
      {C, "///QXLocalAppData\\Framework", "Qxframework.xml", true, false}}},
    {"///Default",
     "NOTE: The default file location cannot be changed by this external file.",
     false,
     {{P, "///Windows", "", false, false},
      {P, "///QXInstall", "", false, false},
      {C, "///UserIniFileDefined", "", true, false},
      {C, "///QXLocalAppData", "", true, false}}},
};

#undef QX_REPOSITORY_FILE

// Joined with line breaks into a single comment inside the `ProfilePath` element.
const char* const kProfilePathComment[] = {
    "ProfilePath is the location user related settings are stored.",
    "QX uses 'UseRoamingProfile', this can be set to TRUE to allow for Windows roaming profiles.",
    "The default is FALSE, meaning QX will use Local profiles.",
    "QX will ALWAYS IGNORE the 'Location' setting.",
    "QXZW uses the 'Location' to store all user profiles, this is normally set to a fixed path.",
    "For QXZW the 'UseRoamingProfile' setting MUST be set to FALSE.",
    "NOTE: In all case users require read and write access to this location.",
};

const char kAugmentComment[] =
    "File locations can be augmented by modifying this file and copying it to either "
    "'Vantorin\\Modelhall\\' in the users 'Local Settings\\Application data\\' folder or the "
    "'All Users\\Application data\\' folder. The latter of these affects all users taking "
    "precidence over any settings found in the users 'Local Settings\\Application Folder'."
    "NOTE: The Encyclopedia location CANNOT be used for the profile path.";

// Feeds nothing but a comment in the document. Tokens are recognised by ExpandLocationToken from a
// table of its own, so adding a name here does not make it work as a location.
const char* const kSpecialFolderTokens[] = {
    "///QXInstall",      "///AppDataPath",     "///LocalAppData",        "///CommonAppData",
    "///QXAppDataPath",  "///QXLocalAppData",  "///QXCommonAppData",     "///Windows",
    "///UserIniFileDefined", "///Encyclopedia",
};

QString flag(bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// Only the word "true", in any case, counts. A missing attribute, "1" and "yes" all read as false.
bool isTrue(const QString& text) { return text.compare(u"true", Qt::CaseInsensitive) == 0; }

// A missing attribute comes back as an empty string, so callers need a single isEmpty() test for
// both missing and blank values.
QString attribute(const Node& element, const char* name, int maxLength = kAttributeLength) {
  const QString value = element.getAttribute(QString::fromLatin1(name));
  return value.isNull() ? QString() : value.left(maxLength);
}

// Merges the `File` elements of a document into the list: an entry of the same name is
// replaced, except "FileLocations.ini" and "///Default", which stay as they are.
void mergeDocument(FileLocationList& list, const Document& document) {
  const Node root = document.documentElement();
  if (root.isNull()) return;
  for (const Node& file : root.selectNodes(QStringLiteral("File"))) {
    const QString name = attribute(file, "Name");
    if (name.isEmpty()) continue;
    // Lookups lower-case the name they are given as well, so keys must be stored in lower case. An
    // override named "QXMODELER.INI" therefore replaces the built-in "qxmodeler.ini".
    const QString key = name.toLower();
    if (list.Lookup(key)) {
      // This protects entries that are already present. If the built-in document could not be
      // built, the override's own versions of these two are added like any others.
      if (key == u"filelocations.ini" || key == u"///default") continue;
      // The old entry goes as a whole and its locations are not combined with the new ones. An
      // override that gives a `File` element without a writeable `Current` child leaves that file
      // with no write location. Of two elements with one name in the same document, the later
      // wins.
      list.Remove(key);
    }
    if (auto entry = ParseFileLocationEntry(file)) list.Add(key, std::move(entry));
  }
}

// The install folder's "FilePaths.xml" loaded, or a null document when there is none or it
// does not load (that is logged).
Document loadOverride(const QString& folder) {
  // The file name is joined on directly, so the folder must already end in a separator.
  const QString path = qx::win::findExistingPath(folder + kOverrideFile);
  if (path.isEmpty()) return Document();
  Document document = Document::create();
  if (!document.load(path)) {
    const auto error = document.parseError();
    qx::win::LogEvent(QStringLiteral("File locations \"%1\" could not be read (line %2: %3); "
                                     "the built-in file locations stay in force.")
                          .arg(path)
                          .arg(error.line)
                          .arg(error.reason),
                      qx::win::EventType::Warning);
    return Document();
  }
  return document;
}

}  // namespace

// The tree is built in reading order: the profile element, two comments, then one `File` element
// for each table row. An XML error discards the unfinished document, is logged and gives null,
// which callers have to test for.
std::unique_ptr<Document> BuildDefaultFileLocations() {
  try {
    auto document = std::make_unique<Document>(Document::create());
    Node root = document->createElement(QStringLiteral("FileLocations"));
    document->appendChild(root);

    Node profile = document->createElement(QStringLiteral("ProfilePath"));
    profile.setAttribute(QStringLiteral("Location"), QString());
    profile.setAttribute(QStringLiteral("UseRoamingProfile"), flag(false));
    QStringList lines;
    for (const char* line : kProfilePathComment) lines.append(QString::fromLatin1(line));
    profile.appendChild(document->createComment(lines.join(u'\n')));
    root.appendChild(profile);

    root.appendChild(document->createComment(QString::fromLatin1(kAugmentComment)));
    QStringList tokens;
    for (const char* token : kSpecialFolderTokens) tokens.append(QString::fromLatin1(token));
    root.appendChild(document->createComment(QStringLiteral("Special Folder locations :- ") +
                                             tokens.join(QStringLiteral(", "))));

    for (const EntrySpec& spec : kDefaultEntries) {
      Node file = document->createElement(QStringLiteral("File"));
      file.setAttribute(QStringLiteral("Name"), QString::fromLatin1(spec.name));
      // Written only when set, since the parser reads a missing attribute as false. The spelling
      // of the attribute name must stay the same as in ParseFileLocationEntry; changing one side
      // alone would silently turn the flag off.
      if (spec.ignoreEncyWriteable)
        file.setAttribute(QStringLiteral("IgnoreEncyWritealbeIfNotFound"), flag(true));
      if (spec.comment) file.appendChild(document->createComment(QString::fromLatin1(spec.comment)));
      for (const LocationSpec& l : spec.locations) {
        Node location =
            document->createElement(l.current ? QStringLiteral("Current") : QStringLiteral("Previous"));
        location.setAttribute(QStringLiteral("Location"), QString::fromLatin1(l.location));
        location.setAttribute(QStringLiteral("FileName"), QString::fromLatin1(l.fileName));
        // Both flags are written on either kind of element, though the parser heeds `Writeable` on
        // `Current` and `DeletePreviousIfFound` on `Previous` only.
        location.setAttribute(QStringLiteral("Writeable"), flag(l.writeable));
        location.setAttribute(QStringLiteral("DeletePreviousIfFound"), flag(l.deletePrevious));
        file.appendChild(location);
      }
      root.appendChild(file);
    }
    return document;
  } catch (const qx::xml::Error& error) {
    qx::win::LogEvent(QStringLiteral("The built-in file locations could not be built: %1")
                          .arg(error.message()),
                      qx::win::EventType::Error);
    return nullptr;
  }
}

std::unique_ptr<FileEntry> ParseFileLocationEntry(const Node& file) {
  const QString name = attribute(file, "Name");
  if (name.isEmpty()) return nullptr;
  auto entry = std::make_unique<FileEntry>();
  entry->Name = name;
  entry->IgnoreEncyWriteableIfNotFound =
      isTrue(attribute(file, "IgnoreEncyWritealbeIfNotFound", kFlagAttributeLength));
  // Children are taken in document order, which becomes the order of preference within each of the
  // two lists.
  for (Node child = file.firstChild(); !child.isNull(); child = child.nextSibling()) {
    // Entries may carry comment nodes, as the built-in "FileLocations.ini" does.
    if (child.nodeType() != qx::xml::NodeType::Element) continue;
    const QString kind = child.nodeName();
    const bool current = kind == u"Current";
    // Element names are compared exactly, so "current" in lower case is ignored like any other
    // unknown element.
    if (!current && kind != u"Previous") continue;
    const QString location = attribute(child, "Location");
    const QString fileName = attribute(child, "FileName");
    // Only a Current location is writeable, only a Previous one is deleted after migration.
    const bool writeable = current && isTrue(attribute(child, "Writeable"));
    const bool deletePrevious = !current && isTrue(attribute(child, "DeletePreviousIfFound"));
    // Folder tokens are expanded at this point, so the record holds the folder as it was at load
    // time. The entry's name goes along because the user-defined folder is later looked up by it,
    // not by the file name.
    auto record = MakeLocationRecord(location, fileName, name, writeable, deletePrevious);
    (current ? entry->Current : entry->Previous).push_back(std::move(record));
  }
  return entry;
}

void LoadFileLocations(FileLocationList& list) {
  // Set before any work, so that a lookup made during loading does not start a second load. It
  // also means that a failed load is not tried again.
  list.loaded = true;
  try {
    // Built-in entries first, then the override. If an XML error breaks off either step, the
    // entries merged up to then remain in the list.
    if (const auto defaults = BuildDefaultFileLocations()) mergeDocument(list, *defaults);
    const Document overrides = loadOverride(GetSpecialFolderPath(QXSF_QXModelerInstallPath, true));
    if (!overrides.isNull()) mergeDocument(list, overrides);
  } catch (const qx::xml::Error& error) {
    qx::win::LogEvent(QStringLiteral("File locations could not be read completely: %1")
                          .arg(error.message()),
                      qx::win::EventType::Warning);
  }
}

// The saved file holds the built-in defaults alone; overrides merged into the list are not part of
// it.
bool WriteDefaultFileLocations(const QString& path) {
  const auto document = BuildDefaultFileLocations();
  if (!document) return false;
  return document->save(qx::win::toDiskPath(path));
}

// Loads the file afresh on each call and leaves the entry list untouched. The result is empty when
// the file is absent or does not load, when the root has another name, or when the element or
// attribute is missing.
QString ReadProfilePathFromInstallFolder(const QString& attributeName) {
  try {
    // The install folder as such: the folder service itself asks for this setting.
    const Document document = loadOverride(InstallFolder());
    if (document.isNull()) return QString();
    const Node root = document.documentElement();
    if (root.isNull() || root.nodeName() != u"FileLocations") return QString();
    const Node profile = root.selectSingleNode(QStringLiteral("ProfilePath"));
    if (profile.isNull()) return QString();
    const QString value = profile.getAttribute(attributeName);
    return value.isNull() ? QString() : value.left(kAttributeLength);
  } catch (const qx::xml::Error&) {
    return QString();  // an unreadable document gives ""
  }
}

}  // namespace qx::native
