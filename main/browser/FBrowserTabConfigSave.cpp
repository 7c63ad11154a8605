// The browser tab dialog's save and application: the OK handler that writes the model into the
// configuration document and applies it to the engine, the start-up save, the re-application of
// an override file, and the resets of one tab or all tabs.
#include "main/browser/FBrowserTabConfig.h"
#include "main/metamodel/MetaCalls.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/objectmodel/QXCollection.h"

#include "main/browser/BrowserCalls.h"
#include "main/browser/BrowserState.h"
#include "main/browser/BrowserTabFiles.h"
#include "main/browser/FBrowserTabReset.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/TabStrip.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/xml/NamedNodeMap.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTreeWidget>

#include <optional>

namespace qx::main {
namespace {

// Metaclass numbers with two uses: they pick the class in the metamodel's MetaClasses, and they
// are the `major` of the tab types in the model, so both sides must keep the same values.
constexpr qint32 kDiagramClass = 1;
constexpr qint32 kDefinitionClass = 3;
// Numbers of localised texts, looked up with LocalString. The QUILL tab and the tab that is never
// applied are recognised by these texts, so the names depend on the language in use.
constexpr qint32 kQuillTab = 56187;
constexpr qint32 kNeverApplied = 45611;
constexpr qint32 kStartUpNotRead = 250;
constexpr qint32 kNoStartUpTab = 251;
// Length of the blank buffer handed to the engine for the display name. The same value is passed
// as the length argument, so the two cannot drift apart.
constexpr qint32 kDisplayNameSize = 256;

constexpr qint32 kSaveFailed = 257;

QString tabName(const char16_t* name) { return QString::fromUtf16(name); }

// The number at the start of the text as a Long; none when it does not fit one.
std::optional<qint32> LeadingNumber(const QString& text) {
  // Val reads the number and CLng narrows it to 32 bits. A number such as 3000000000 is over the
  // Long limit of 2147483647, so CLng raises an error, which becomes "no number" here.
  try {
    return qx::vb::CLng(qx::vb::Val(text));
  } catch (const qx::com::ComError&) {
    return std::nullopt;
  }
}

// Returns true when the file holds the document's text afterwards, whether or not it had to be
// written. On false, `failure` receives the reason if the caller passed a string for it.
bool SaveTabsDocument(const qx::xml::Document& doc, const QString& path, QString* failure) {
  if (path.isEmpty()) {
    if (failure) *failure = QStringLiteral("no file name");
    return false;
  }
  // Written at every start: a file that already holds the same text is not replaced (and synced).
  return doc.saveUnlessSame(qx::win::resolvePathCase(qx::win::toDiskPath(path)), failure);
}


// Runs one step; a failing step is logged and the next one runs.
template <class F>
void step(const char* what, F&& body) {
  // Only ComError is caught; any other exception leaves the caller's method. What the body did
  // before it failed stays done, so variables set inside a step keep their earlier value when the
  // step breaks off.
  try {
    body();
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("Browser tab save, %1: %2 %3").arg(QLatin1String(what)).arg(e.number()).arg(e.description()));
  }
}

// Type name (any case) to type number of one metamodel class, the first of two equal names kept.
using TypeMap = QHash<QString, qint32>;

// Builds the map from the application's metamodel. Keys are lower case, so a lookup must lower its
// name too, as cmdOK_Click does.
TypeMap objectModelTypeMap(qint32 itemClass) {
  TypeMap map;
  const QVariant metaClass = requireApplicationMetaModel().MetaClasses()->Item(itemClass);
  const qx::com::Ptr<QXCollection> items = objectAs<MetaClass>(metaClass).MetaItems();
  const qint32 count = items->Count();
  // The collection counts from 1, so the last item is at `count` itself.
  for (qint32 i = 1; i <= count; ++i) {
    const MetaItem& item = metaItemOf(items->Item(i));
    const QString key = item.TypeName().toLower();
    // QHash's insert would overwrite an equal key; the test keeps the first item's number instead.
    if (!map.contains(key)) map.insert(key, item.TypeNumber());
  }
  return map;
}

// The encyclopedia's display name and its property file's time, as the default file records them.
void propertyFileStamp(QString* name, QString* time) {
  // GetLocale fills this variable by reference. Its text becomes the middle of the property file's
  // name, between "QXPrp" and ".bin".
  QVariant locale = QString();
  qx::com::call(ResourceObject(), "GetLocale", {qx::com::byRef(locale)});
  // The second element is an output: the engine puts the file time there, and it is read back from
  // index 1 after the call.
  QVariantList timeArgs{QStringLiteral("QXPrp") + locale.toString() + QStringLiteral(".bin"), 0};
  qx::com::call(state().gImfEngine, "QXFileTime", timeArgs);
  *time = QString::number(qx::vb::CLng(timeArgs[1]));
  // The engine writes the name into a buffer of 256 blanks. What follows the NUL and the padding
  // around the name are cut off afterwards.
  QVariantList nameArgs{QString(kDisplayNameSize, u' '), kDisplayNameSize};
  qx::com::call(state().gImfEngine, "QXGetEncyclopediaDisplayName", nameArgs);
  *name = CutAtNul(nameArgs[0].toString()).trimmed();
}

// A source installed in typeMapSource takes the place of the metamodel completely; the two are not
// merged.
TypeMap typeMap(qint32 itemClass) {
  return FBrowserTabConfig::typeMapSource ? FBrowserTabConfig::typeMapSource(itemClass) : objectModelTypeMap(itemClass);
}

}  // namespace

FBrowserTabConfig::TypeMapSource FBrowserTabConfig::typeMapSource;

// `key` is the tab's index as decimal text, so "3" asks about tab 3. A text in another form, such
// as "03", matches no type and the tab counts as empty.
bool FBrowserTabConfig::IsTabEmpty(const QString& key) const {
  for (const TabType& t : m_astrTabTypes)
    if (QString::number(t.tab) == key) return false;
  return true;
}

// Clears both mode flags so that cmdOK_Click takes its full path: it asks for the target file,
// saves, applies to the engine and records the stamp.
void FBrowserTabConfig::ForceSaveProcessing() {
  m_blnStartUpSave = false;
  m_blnRedo = false;
  cmdOK_Click();
}

// Runs in three modes. A plain OK asks for the target, saves, applies and records. With
// m_blnStartUpSave it only writes the file; with m_blnRedo it only applies the document to the
// engine. The flags must be set before the call. The document is rebuilt from the model in each
// mode, and most stages are separate steps, so one that fails does not stop those after it.
void FBrowserTabConfig::cmdOK_Click() {
  bool viewsExplorerOpen = false;
  step("views explorers", [&] {
    // Noted before the engine's collections are rebuilt; the answer is used after the apply, to
    // reopen the explorers only if some were open.
    viewsExplorerOpen = commandBarsState().gViewsExplorers && commandBarsState().gViewsExplorers->Count() > 0;
  });
  if (!m_blnStartUpSave && !m_blnRedo) {
    bool chosen = false;
    step("save target", [&] { chosen = ChooseSaveTarget(); });
    // Without a target nothing has been changed in the model yet, and the dialog is not unloaded
    // here.
    if (!chosen) return;
  }
  if (browserState().gBrowserTabsDoc.isNull()) {
    unload();
    return;
  }
  TypeMap diagrams, definitions;
  step("type maps", [&] {
    diagrams = typeMap(kDiagramClass);
    definitions = typeMap(kDefinitionClass);
  });
  // The old BrowserTab elements go first, because the tabs are written again from the model and
  // would otherwise appear twice. Other children of the root are kept.
  step("remove tabs", [&] {
    qx::xml::Node root = browserState().gBrowserTabsDoc.selectSingleNode(QStringLiteral("//BrowserTabs"));
    if (root.isNull()) return;
    for (const qx::xml::Node& child : root.childNodes())
      if (child.nodeType() == qx::xml::NodeType::Element && child.nodeName() == u"BrowserTab") root.removeChild(child);
  });
  // The last entry of the name list is not a tab to write: with 6 entries the loops below cover
  // tabs 0 to 4.
  const qint32 tabs = qint32(m_astrTabName.size()) - 1;
  // Must run before the tabs are written: a tab without types gets the deleted tab's name, and the
  // writing step leaves out tabs of that name.
  step("empty tabs", [&] {
    for (qint32 i = 0; i < tabs; ++i)
      if (IsTabEmpty(QString::number(i))) m_astrTabName[i] = tabName(kDeletedTabName);
  });
  step("write tabs", [&] {
    qx::xml::Node root = browserState().gBrowserTabsDoc.selectSingleNode(QStringLiteral("//BrowserTabs"));
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (qint32 i = 0; i < tabs; ++i) {
      if (m_astrTabName[i] == tabName(kDeletedTabName)) continue;
      // Anything but "T", an empty text included, becomes "F", so the file holds just these two
      // values.
      if (m_astrModelBased[i] != u"T") m_astrModelBased[i] = QStringLiteral("F");
      if (m_astrPackageBased[i] != u"T") m_astrPackageBased[i] = QStringLiteral("F");
      qx::xml::Node tab = browserState().gBrowserTabsDoc.createElement(QStringLiteral("BrowserTab"));
      root.appendChild(tab);
      tab.setAttribute(QStringLiteral("Name"), m_astrTabName[i]);
      tab.setAttribute(QStringLiteral("ShortName"), m_astrTabShortName[i]);
      tab.setAttribute(QStringLiteral("ModelBased"), m_astrModelBased[i]);
      tab.setAttribute(QStringLiteral("PackageBased"), m_astrPackageBased[i]);
      // The start-up save leaves the time out. With it the text would differ at each start, and
      // saveUnlessSame could not recognise an unchanged file.
      if (!m_blnStartUpSave) tab.setAttribute(QStringLiteral("DateChanged"), now);
      // Two passes over the types put a tab's diagrams before its definitions, whatever their
      // order in the model.
      for (const qint32 major : {kDiagramClass, kDefinitionClass}) {
        const TypeMap& map = major == kDiagramClass ? diagrams : definitions;
        for (const TabType& t : m_astrTabTypes) {
          if (t.tab != i || t.major != major) continue;
          const auto found = map.constFind(t.name.toLower());
          if (found == map.constEnd()) continue;  // a type the metamodel no longer knows
          qx::xml::Node type = browserState().gBrowserTabsDoc.createElement(
              major == kDiagramClass ? QStringLiteral("Diagram") : QStringLiteral("Definition"));
          tab.appendChild(type);
          // The number comes from the current metamodel and the name from the model, in its own
          // spelling. A type numbered 12 and named Process gives "12=Process", and
          // ReadBrowserTabsFile takes the 12 back out.
          type.setAttribute(QStringLiteral("TypeAndName"), QString::number(*found) + u'=' + t.name);
        }
      }
    }
  });
  // Comes after the model's tabs are written, since they have just replaced the old elements; this
  // puts the QUILL tab last.
  step("QUILL tab", [&] { AddQUILLTabs(browserState().gBrowserTabsDoc); });
  // The dialog is unloaded only once the model has been copied into the document; from here on the
  // work uses the document and the shared state.
  unload();
  // A redo applies a document that was read from an override file, so that file is not written
  // back.
  if (!m_blnRedo) {
    QString failure;
    if (!SaveTabsDocument(browserState().gBrowserTabsDoc, browserState().gBrowserTabsFile, &failure)) {
      // A failed write is reported (the start-up save only logs it), and nothing records the
      // file as saved.
      const QString text = FormatLocalString(LocalString(kSaveFailed), {browserState().gBrowserTabsFile, failure});
      if (m_blnStartUpSave) WriteLog(text);
      else ShowMessage(text, qx::win::vbExclamation, LocalString(kBrowserTabsCaption));
      // Remembered for the rest of this call: it holds back the import and the record below. The
      // apply still runs, as it reads the document in memory. The flag is cleared at the end.
      m_blnSaveFailed = true;
    }
  }
  if (!m_blnStartUpSave) {
    step("apply", [&] { ReadBrowserTabsFile(); });
    step("import", [&] {
      // Imports only when the file just saved is the encyclopedia's temporary file. The test for
      // an empty name is needed because two empty names would compare equal. After the import, the
      // looked-up mark is cleared.
      if (!objectModelState().gEncyTabsTempFile.isEmpty() &&
          browserState().gBrowserTabsFile == objectModelState().gEncyTabsTempFile && !m_blnSaveFailed) {
        qxdesign().Slct5ImportFromBrowserTabsTempFile(objectModelState().gEncyTabsTempFile.toUtf8());
        browserState().gEncyTabsLookedUp = false;
      }
    });
    step("views explorers", [&] {
      if (viewsExplorerOpen) browserCalls().ReopenViewsExplorers();
    });
    if (commandBarsState().gClassicExplorerLoaded) browserState().gBrowserTabsChanged = true;
  }
  // Records which encyclopedia and property file time this save belongs to.
  // BrowserTabsStartUpConfigSave compares them at the next start and leaves the default file alone
  // while both still match.
  if (!m_blnStartUpSave && !m_blnRedo && !m_blnSaveFailed) {
    step("record", [&] {
      QString name, time;
      propertyFileStamp(&name, &time);
      WriteBrowserTabSetting(QStringLiteral("BrowserTabsOverrideEncyForDefault"), name);
      WriteBrowserTabSetting(QStringLiteral("BrowserTabsOverrideEncyPropsDate2"), time);
    });
  }
  m_blnSaveFailed = false;
  // The document is dropped so that the next use reads its file again, unless the user has opened
  // a file of his own.
  if (!gUserSelectedHisOwnOverrideFile) browserState().gBrowserTabsDoc = qx::xml::Document();
}

// Replaces the QUILL tab rather than adding a second one: an element with that name is removed,
// then a new one with two fixed definition types is appended to the root. Repeated calls therefore
// leave one such tab.
void FBrowserTabConfig::AddQUILLTabs(qx::xml::Document& doc) {
  const QString quill = LocalString(kQuillTab);
  // Found by comparing the names in code: the localised text never becomes part of an XPath.
  for (const qx::xml::Node& tab : doc.getElementsByTagName(QStringLiteral("BrowserTab"))) {
    if (tab.getAttribute(QStringLiteral("Name")) == quill) {
      tab.parentNode().removeChild(tab);
      // Leaving the loop right after the removal also avoids walking on through a list whose
      // element has just been taken out.
      break;
    }
  }
  qx::xml::Node tab = doc.createElement(QStringLiteral("BrowserTab"));
  tab.setAttribute(QStringLiteral("Name"), quill);
  tab.setAttribute(QStringLiteral("ShortName"), quill);
  tab.setAttribute(QStringLiteral("ModelBased"), QStringLiteral("F"));
  tab.setAttribute(QStringLiteral("PackageBased"), QStringLiteral("F"));
  for (const char* typeAndName : {"803=QUILL Object", "802=QUILL Transfer Unit"}) {
    qx::xml::Node type = doc.createElement(QStringLiteral("Definition"));
    type.setAttribute(QStringLiteral("TypeAndName"), QString::fromLatin1(typeAndName));
    tab.appendChild(type);
  }
  doc.documentElement().appendChild(tab);
}

// Replaces the engine's additional collections with the tabs of the document. A document without
// tabs returns before anything is destroyed, so the engine keeps what it has. Each collection is
// framed by a Start and an End call with the same number, and its types are added in between.
void FBrowserTabConfig::ReadBrowserTabsFile() {
  const qx::xml::NodeList tabs = browserState().gBrowserTabsDoc.getElementsByTagName(QStringLiteral("BrowserTab"));
  if (tabs.length() == 0) return;
  // Destroys collections 1, 2, 3 and so on until the engine answers 0; the loop needs no body.
  for (qint32 id = 1; qxdesign().AdditionalCollectionDestroy(id) != 0; ++id) {
  }
  const QString neverApplied = LocalString(kNeverApplied);
  QString name, shortName;
  bool modelBased = false, packageBased = false;
  qint32 n = 0;
  for (const qx::xml::Node& tab : tabs) {
    name.clear();
    shortName.clear();
    const qx::xml::NamedNodeMap attributes = tab.attributes();
    for (int a = 0; a < attributes.length(); ++a) {
      const qx::xml::Node attribute = attributes.item(a);
      const QString key = attribute.nodeName(), value = attribute.nodeValue();
      if (key == u"Name") name = value;
      else if (key == u"ShortName") shortName = value;
      else if (key == u"ModelBased") modelBased = value == u"T";
      else if (key == u"PackageBased") packageBased = value == u"T";
    }
    // Skipped before the count goes up, so the collections are numbered without gaps: if the
    // second of three tabs is skipped, the third becomes collection 2.
    if (name == neverApplied || name == u"All Methods") continue;
    ++n;
    QByteArray name8 = name.toUtf8(), short8 = shortName.toUtf8();
    // True is passed as -1, the value it has in Visual Basic.
    qxdesign().AdditionalCollectionStart(name8, short8, modelBased ? -1 : 0, packageBased ? -1 : 0, n);
    bool added = false;
    for (const qx::xml::Node& child : tab.childNodes()) {
      const QString typeAndName =
          child.nodeType() == qx::xml::NodeType::Element ? child.getAttribute(QStringLiteral("TypeAndName")) : QString();
      // Takes the part before the first equals sign: "803=QUILL Object" gives 803. A text without
      // the sign gives no type.
      const std::optional<qint32> type =
          typeAndName.contains(u'=') ? LeadingNumber(typeAndName.section(u'=', 0, 0)) : std::nullopt;
      if (!type) {
        // A child that names no type (or a number no type has) stops the reading; the
        // collection started is ended.
        qxdesign().AdditionalCollectionEnd(n);
        WriteLog(QStringLiteral("Browser tab \"%1\": reading stopped at a child that names no type").arg(name));
        return;
      }
      // An element with a valid number but another name than Diagram or Definition is passed over
      // and does not stop the reading.
      const qint32 number = *type;
      if (child.nodeName() == u"Diagram") {
        qxdesign().AdditionalCollectionDiagram(number, -1);
        added = true;
      } else if (child.nodeName() == u"Definition") {
        qxdesign().AdditionalCollectionDefinition(number, -1);
        added = true;
      }
    }
    // A collection that received no type is given definition type 1, so none is ended empty.
    if (!added) qxdesign().AdditionalCollectionDefinition(1, -1);
    qxdesign().AdditionalCollectionEnd(n);
  }
}


// Brings the start-up file up to date from the engine, then renews the default file from it when
// the encyclopedia or its property file has changed. An installed override file that can be opened
// is used as it is.
void FBrowserTabConfig::BrowserTabsStartUpConfigSave(const QString& /*CurrentEncyPath*/) {
  BrowserState& s = browserState();
  const bool installed =
      ReadBrowserTabSetting(QStringLiteral("BrowserTabsOverrideFileInstalled"), 2).left(1).toUpper() == u"Y";
  if (!(installed && CanOpenTabFile(GetStartUpConfigFileName()))) {
    MakePlaceholderDocument(s.gBrowserTabsDoc);
    LoadFromEngine();
    const QString remembered = s.gBrowserTabsFile;
    // cmdOK_Click saves to gBrowserTabsFile, so the start-up file's name is put there for the call
    // and the remembered name is restored afterwards.
    s.gBrowserTabsFile = GetStartUpConfigFileName();
    m_blnStartUpSave = true;
    cmdOK_Click();
    m_blnStartUpSave = false;
    s.gBrowserTabsFile = remembered;
  }
  QString name, time;
  step("stamp", [&] { propertyFileStamp(&name, &time); });
  const QString defaults = GetDefaultConfigFileName();
  // The default file is kept when it can be opened and both recorded values match, ignoring case.
  // A different name or time is enough to renew it.
  if (CanOpenTabFile(defaults)) {
    const QString recordedName = TextBeforeNul(ReadBrowserTabSetting(QStringLiteral("BrowserTabsOverrideEncyForDefault"), 255));
    const QString recordedTime = TextBeforeNul(ReadBrowserTabSetting(QStringLiteral("BrowserTabsOverrideEncyPropsDate2"), 64));
    if (name.compare(recordedName, Qt::CaseInsensitive) == 0 && time.compare(recordedTime, Qt::CaseInsensitive) == 0)
      return;
  }
  {
    // A failing copy is ignored; the settings are written all the same.
    const QString target = qx::win::resolvePathCase(qx::win::toDiskPath(defaults));
    // QFile::copy does not overwrite an existing file, so the old default has to go first.
    QFile::remove(target);
    QFile::copy(ExistingTabFilePath(GetStartUpConfigFileName()), target);
  }
  WriteBrowserTabSetting(QStringLiteral("BrowserTabsOverrideEncyForDefault"), name);
  WriteBrowserTabSetting(QStringLiteral("BrowserTabsOverrideEncyPropsDate2"), time);
  if (installed) {
    // Only an empty option is set to "1"; a choice already stored is kept.
    if (TextBeforeNul(ReadBrowserTabSetting(QStringLiteral("BrowserTabsOverrideOption"), 10)).isEmpty())
      WriteBrowserTabSetting(QStringLiteral("BrowserTabsOverrideOption"), QStringLiteral("1"));
    QFile file(ExistingTabFilePath(defaults));
    if (file.open(QIODevice::Append)) file.write(" \r\n");
  }
}

// Applies an override file without showing the dialog. The document in memory is reused only if it
// came from the same file and has no edits; otherwise the file is read again. If that fails, the
// engine's collections stay untouched.
void FBrowserTabConfig::RedoBrowserTabsUsingOverrides(const QString& OverrideFileName) {
  BrowserState& s = browserState();
  if (s.gBrowserTabsDoc.isNull() || s.gBrowserTabsFile != OverrideFileName || s.gBrowserTabsEdited) {
    s.gBrowserTabsDoc = LoadTabsDocument(OverrideFileName, &m_blnFileLoaded);
    s.gBrowserTabsFile = OverrideFileName;
    if (!m_blnFileLoaded) return;
  }
  LoadFromXml();
  // Must be set before the call: it keeps cmdOK_Click from asking for a target, writing the file
  // and recording the stamp.
  m_blnRedo = true;
  cmdOK_Click();
  m_blnRedo = false;
  if (!gUserSelectedHisOwnOverrideFile) s.gBrowserTabsDoc = qx::xml::Document();
}

// Asks how to reset, then reloads either the configuration file ("prior") or the start-up file.
// For all tabs the whole model is read again; for one tab just its types are replaced. The
// question's input and its answer travel through static members of FBrowserTabReset, which must be
// set before it is shown.
void FBrowserTabConfig::ResetBrowserTabs(bool allTabs) {
  BrowserState& s = browserState();
  m_intCurrentTab = SSTab1->Tab();
  const QString caption = SSTab1->TabCaption(m_intCurrentTab);
  if (caption == tabName(kDeletedTabName)) return;
  FBrowserTabReset::gCurrentTabLongName = caption;
  FBrowserTabReset::g_bResetAll = allTabs;
  {
    FBrowserTabReset question(this);
    question.ShowModal(this);
  }
  if (FBrowserTabReset::gCancelPressed) return;
  const QString option = FBrowserTabReset::gUserOption;
  s.gBrowserTabsEdited = true;
  const bool prior = option == u"ResetAllToPrior" || option == u"ResetOneToPrior";
  // Makes `file` the current document. If it cannot be read, a placeholder document and a model
  // built from the engine take its place, and m_blnFileLoaded tells the caller which of the two
  // happened.
  auto reload = [&](const QString& file) {
    s.gBrowserTabsDoc = LoadTabsDocument(file, &m_blnFileLoaded);
    s.gBrowserTabsFile = file;
    if (!m_blnFileLoaded) {
      MakePlaceholderDocument(s.gBrowserTabsDoc);
      LoadFromEngine();
    }
  };
  // m_blnFileLoaded still describes the earlier load here; inside the branches, after reload, it
  // describes the new one. A "prior" choice with no file loaded goes to the other branch.
  if (m_blnFileLoaded && prior) {
    reload(m_strConfigFile);
    if (option == u"ResetAllToPrior") {
      // A file that did not load leaves the model LoadFromEngine built.
      if (m_blnFileLoaded) LoadFromXml();
    } else {
      RemoveTabTypes(m_intCurrentTab);
      LoadTabTypes(m_intCurrentTab);
      SSTab1_Click(m_intCurrentTab);
    }
  } else {
    reload(GetStartUpConfigFileName());
    if (option == u"ResetAllToStartUp" || option == u"ResetAllToPrior") {
      if (m_blnFileLoaded) LoadFromXml();
      else ShowMessage(LocalString(kStartUpNotRead), qx::win::vbExclamation, LocalString(kBrowserTabsCaption));
    } else {
      RemoveTabTypes(m_intCurrentTab);
      // With no prior file, the engine's own collection stands in for the tab's earlier types.
      // Otherwise they come from the start-up file, and the message appears only if the tab lies
      // beyond it: with 5 tabs in the file, index 5 is reported but index 4 is not.
      if (option == u"ResetOneToPrior") LoadTabTypesFromEngine(m_intCurrentTab);
      else if (!LoadTabTypes(m_intCurrentTab) &&
               m_intCurrentTab >= s.gBrowserTabsDoc.getElementsByTagName(QStringLiteral("BrowserTab")).length())
        ShowMessage(LocalString(kNoStartUpTab), qx::win::vbInformation, LocalString(kBrowserTabsCaption));
      SSTab1_Click(m_intCurrentTab);
    }
  }
  update();
}

// Lets the user pick the file to save to and stores the choice in the shared state and the
// settings. Returns false when he cancels or when a COM call fails; cmdOK_Click then stops.
bool FBrowserTabConfig::ChooseSaveTarget() {
  try {
    const QString option = ReadBrowserTabSetting(QStringLiteral("BrowserTabsOverrideOption"), 10).left(1);
    const QString defaults = GetDefaultConfigFileName();
    const QString encyFile = GetEncyConfigFileName();
    const QString overrideFile = GetOverrideFileName(gUserSelectedHisOwnOverrideFile, m_strOpenedFile);
    // Held in a QVariant because the dialog may change it by reference; the result is copied back
    // after the call, even if the user cancelled.
    QVariant tempFile = objectModelState().gEncyTabsTempFile;
    // Blank buffers for the dialog's answers, 4 characters for the option and 255 for the path.
    // Padding and anything after a NUL are removed before use.
    QVariant newOption = QString(4, u' ');
    QVariant chosen = QString(255, u' ');
    const qx::com::Ptr<qx::com::Object> dialogs =
        qx::com::createObject(QStringLiteral("{B486D752-F711-47E8-9D32-7D8B03D8F063}"));
    const bool confirmed = qx::com::call(dialogs, "ShowBrowserTabsFileDialog",
                                         {option, defaults, encyFile, overrideFile, qx::com::byRef(tempFile),
                                          QString::fromUtf16(kEncyTabsFileName), qx::com::byRef(newOption),
                                          qx::com::byRef(chosen)})
                               .toBool();
    objectModelState().gEncyTabsTempFile = tempFile.toString();
    // Cleared on confirm and cancel alike, but only after GetOverrideFileName has used it. After a
    // confirmed choice cmdOK_Click therefore drops the document at its end.
    gUserSelectedHisOwnOverrideFile = false;
    if (!confirmed) {
      browserState().gBrowserTabsDoc = qx::xml::Document();
      return false;
    }
    const QString file = CutAtNul(chosen.toString()).trimmed();
    const QString opt = CutAtNul(newOption.toString()).trimmed();
    browserState().gBrowserTabsFile = file;
    WriteBrowserTabSetting(QStringLiteral("BrowserTabsOverrideOption"), opt);
    // The path is stored for option "3" only; any other option clears the setting, so no old path
    // stays behind.
    WriteBrowserTabSetting(QStringLiteral("BrowserTabsOverrideFileName"), opt == u"3" ? file : QString());
    return true;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

}  // namespace qx::main
