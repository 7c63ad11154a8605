/*
 * Lets the user edit the browser tabs in a modal dialog: their long and short names and the
 * diagram and definition types each one lists. Activation chooses a configuration file, loads it
 * into the shared gBrowserTabsDoc and builds the model from it, or from the qxdesign engine when
 * the document has no usable tab. The model is a group of lists indexed by tab plus two flat
 * lists, the available types and the chosen ones, from which the tree is refilled whenever a page
 * is shown. Edits change the model and set gBrowserTabsEdited. Page 0 shows the engine's first
 * collection and is locked against editing.
 */
#include "main/browser/FBrowserTabConfig.h"

#include "main/browser/BrowserState.h"
#include "main/browser/BrowserTabFiles.h"
#include "main/browser/FBrowserTabRename.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Paths.h"
#include "platform/xml/NamedNodeMap.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <functional>

namespace qx::main {

// Set by cmdOpen_Click. While it is true, BrowserTabOverridesExist asks for the file opened in the
// dialog instead of the stored setting. Being static, it is shared by all instances and outlives
// each of them.
bool FBrowserTabConfig::gUserSelectedHisOwnOverrideFile = false;

namespace {

// The node kind that names a type; nodes of other kinds merely group and are not listed.
constexpr qint32 kTypeNode = 6;
// Class numbers, met as `major` in engine nodes and type lists and as the digit in the tree keys
// "D1" and "D3".
constexpr qint32 kDiagramClass = 1;
constexpr qint32 kDefinitionClass = 3;
// Minor numbers that, on a definition node at the top level of a collection, mark the tab as model
// based or package based.
constexpr qint32 kModelType = 265;
constexpr qint32 kPackageType = 426;
constexpr qint32 kNodeNameSize = 256;
// The length told to QXGetMinorTypeName2. The buffer passed with it has kNodeNameSize characters,
// 256, and so is longer than this limit.
constexpr qint32 kTypeNameMax = 129;
constexpr qint32 kEncyNameSize = 80;
constexpr qint32 kFileLabelMax = 70;  // characters of the compacted path, with the NUL
constexpr double kRowHeight = 325;    // twips of one row of tab captions
constexpr double kRowIndent = 110;    // twips the tree gives up per row when there are several
constexpr double kMinTreeHeight = 1000;
// At two tabs to a row, 20 tabs make 10 rows of 325 twips. They take 3250 of the strip's 4500 and
// leave the tree 1250, still above kMinTreeHeight; an eleventh row would leave 925. Change these
// constants together.
constexpr qint32 kMaxTabs = 20;
constexpr qint32 kUnsavedEdits = 252;

// String ids of the dialog.
constexpr qint32 kTypeReadFailed = 245;
constexpr qint32 kRepositoryFile = 244;
constexpr qint32 kAvailableTypes = 241;
constexpr qint32 kEngineTypes = 246;
constexpr qint32 kFirstPage = 240;

QString node(const char* name) { return QString::fromLatin1(name); }

// The name the engine gives a node, as UTF-8 in a buffer the caller owns.
QString nodeName(const char* buffer) { return CutAtNul(QString::fromUtf8(buffer)); }

// Calls the walk's body for each child of a tree handle or node.
template <class F>
void forEachChild(qint32 parent, F&& body) {
  // The next sibling is asked for after body has run, so body must leave the current node in
  // place. A parent without children gives 0 at once and body is not called.
  for (qint32 n = qxdesign().Slct5GetFirstChild(parent); n != 0; n = qxdesign().Slct5GetNext(n)) body(n);
}

// One engine node: `kind` tells whether it names a type, `major` is its class and `minor` its
// number.
struct NodeData {
  qint32 kind = 0, major = 0, minor = 0;
  QString name;
};

NodeData nodeData(qint32 n) {
  NodeData d;
  // Zero-filled, so a call that writes nothing leaves an empty name and kind 0, which is not a
  // type node.
  char name[kNodeNameSize] = {};
  qxdesign().Slct5GetNodeData(n, &d.kind, &d.major, &d.minor, name, kNodeNameSize);
  d.name = nodeName(name);
  return d;
}

// The repository's name from the IMF engine, or nothing when it cannot tell.
bool encyName(QString* name) {
  if (!state().gImfEngine) return false;
  try {
    // The engine writes the name into a buffer of 80 spaces, and it is read back from args[0], so
    // the list has to be a named variable. Cutting at the NUL and trimming remove what is left of
    // the spaces. On failure *name is not touched.
    QVariantList args{QString(kEncyNameSize, u' '), kEncyNameSize};
    if (qx::com::call(state().gImfEngine, "QXGetEncyName", args).toInt() != 0) return false;
    *name = CutAtNul(args[0].toString()).trimmed();
    return true;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

}  // namespace

FBrowserTabConfig::FBrowserTabConfig(QWidget* parent) : QDialog(parent) {
  setProperty(qx::ui::kWindowClassProperty, node("FBrowserTabConfig"));
  setObjectName(node("FBrowserTabConfig"));
  auto button = [](QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // A QDialog lets a focused auto-default button take over the Enter key; with this off, Enter
    // stays with cmdOK, the default button.
    b->setAutoDefault(false);
    return b;
  };
  fraTabFileOptions = new QGroupBox(this);
  fraTabFileOptions->setObjectName(node("fraTabFileOptions"));
  cmdOpen = button(fraTabFileOptions, "cmdOpen");
  cmdResetAll = button(fraTabFileOptions, "cmdResetAll");
  lblFileLocation = new QLabel(fraTabFileOptions);
  lblFileLocation->setTextFormat(Qt::PlainText);  // the encyclopedia's name
  lblFileLocation->setObjectName(node("lblFileLocation"));
  fraConfigureOneTab = new QGroupBox(this);
  fraConfigureOneTab->setObjectName(node("fraConfigureOneTab"));
  cmdResetTab = button(fraConfigureOneTab, "cmdResetTab");
  cmdRenameTab = button(fraConfigureOneTab, "cmdRenameTab");
  cmdDeleteTab = button(fraConfigureOneTab, "cmdDeleteTab");
  cmdAddNewTab = button(fraConfigureOneTab, "cmdAddNewTab");
  lblAvailableDgmsAndDefs = new QLabel(fraConfigureOneTab);
  lblAvailableDgmsAndDefs->setObjectName(node("lblAvailableDgmsAndDefs"));
  SSTab1 = new qx::ui::TabStrip(fraConfigureOneTab);
  SSTab1->setObjectName(node("SSTab1"));
  // ArrangeTabs works out the number of rows from this same 2, so the two must change together.
  SSTab1->setTabsPerRow(2);
  SSTab1->setTabHeight(kRowHeight);
  tvTreeView = new QTreeWidget(fraConfigureOneTab);
  tvTreeView->setObjectName(node("tvTreeView"));
  tvTreeView->setHeaderHidden(true);
  cmdOK = button(this, "cmdOK");
  cmdCancel = button(this, "cmdCancel");
  cmdOK->setDefault(true);

  // Places, in twips.
  qx::ui::setTwipsGeometry(fraTabFileOptions, 120, 60, 7440, 1080);
  qx::ui::setTwipsGeometry(cmdOpen, 120, 300, 1800, 375);
  qx::ui::setTwipsGeometry(cmdResetAll, 2040, 300, 1800, 375);
  qx::ui::setTwipsGeometry(lblFileLocation, 120, 750, 7200, 255);
  qx::ui::setTwipsGeometry(fraConfigureOneTab, 120, 1200, 7440, 5700);
  qx::ui::setTwipsGeometry(cmdResetTab, 120, 300, 1740, 375);
  qx::ui::setTwipsGeometry(cmdRenameTab, 1920, 300, 1740, 375);
  qx::ui::setTwipsGeometry(cmdDeleteTab, 3720, 300, 1740, 375);
  qx::ui::setTwipsGeometry(cmdAddNewTab, 5520, 300, 1740, 375);
  qx::ui::setTwipsGeometry(lblAvailableDgmsAndDefs, 120, 780, 7200, 255);
  qx::ui::setTwipsGeometry(SSTab1, 120, 1080, 7200, 4500);
  // The place for a single row of captions: top at 1405, height 4175. ArrangeTabs moves the tree
  // when there are more rows.
  qx::ui::setTwipsGeometry(tvTreeView, 120, 1080 + kRowHeight, 7200, 4500 - kRowHeight);
  qx::ui::setTwipsGeometry(cmdOK, 4560, 7020, 1440, 375);
  qx::ui::setTwipsGeometry(cmdCancel, 6120, 7020, 1440, 375);
  setFixedSize(qx::ui::pixelsX(7680), qx::ui::pixelsY(7560));

  connect(SSTab1, &qx::ui::TabStrip::Click, this, [this](qint32 previous) { SSTab1_Click(previous); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdAddNewTab, &QPushButton::clicked, this, [this] { cmdAddNewTab_Click(); });
  connect(cmdDeleteTab, &QPushButton::clicked, this, [this] { cmdDeleteTab_Click(); });
  connect(cmdRenameTab, &QPushButton::clicked, this, [this] { cmdRenameTab_Click(); });
  connect(cmdResetTab, &QPushButton::clicked, this, [this] { cmdResetTab_Click(); });
  connect(cmdResetAll, &QPushButton::clicked, this, [this] { cmdResetAll_Click(); });
  connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
  // A check box changed by mouse or keyboard is applied as the tree's MouseUp applies it.
  connect(tvTreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
    // Filling the tree changes items too. Without the flag each check box set by SSTab1_Click
    // would be taken for an edit by the user.
    if (!m_fillingTree) tvTreeView_MouseUp();
  });
  // Comes last because it puts texts on the controls created above.
  Form_Load();
}

FBrowserTabConfig::~FBrowserTabConfig() = default;

void FBrowserTabConfig::ShowModal(QWidget* owner) {
  // Each showing starts afresh: the show event that follows runs Form_Activate again.
  m_blnActivated = false;
  qx::ui::showModal(this, owner);
}

void FBrowserTabConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Further show events during the same run find the flag set, so the edits made so far are not
  // loaded over.
  if (!m_blnActivated) Form_Activate();
}

// The window frame's close is Cancel.
void FBrowserTabConfig::reject() { cmdCancel_Click(); }

void FBrowserTabConfig::unload() {
  // done() is called directly because reject() is overridden to run cmdCancel_Click, which itself
  // ends here.
  if (isVisible()) done(QDialog::Rejected);
}

void FBrowserTabConfig::Form_Load() {
  m_blnActivated = false;
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The dialog keeps the font it has.
  }
  FBrowserTabConfig_ConfigureForLocalisation();
}

void FBrowserTabConfig::FBrowserTabConfig_ConfigureForLocalisation() {
  setWindowTitle(LocalString(kBrowserTabsCaption));
  fraTabFileOptions->setTitle(LocalString(230));
  cmdOpen->setText(LocalString(231));
  cmdResetAll->setText(LocalString(232));
  cmdOK->setText(LocalString(45613));
  fraConfigureOneTab->setTitle(LocalString(234));
  cmdResetTab->setText(LocalString(235));
  cmdRenameTab->setText(LocalString(236));
  cmdDeleteTab->setText(LocalString(237));
  cmdAddNewTab->setText(LocalString(238));
  cmdCancel->setText(LocalString(45614));
  SSTab1->put_TabCaption(0, LocalString(kFirstPage));
  lblAvailableDgmsAndDefs->setText(LocalString(kAvailableTypes));
  QString name;
  if (encyName(&name)) lblFileLocation->setText(LocalString(kRepositoryFile) + name);
}

void FBrowserTabConfig::Form_Activate() {
  if (m_blnActivated) return;
  BrowserState& s = browserState();
  QString overrideFile;
  // This call does more than look: it also writes back the override settings that match the file
  // it found.
  m_strConfigFile = BrowserTabOverridesExist(overrideFile) ? overrideFile : GetDefaultConfigFileName();
  // The shared document is reused only when it came from the same file and no edit is marked. A
  // mark left by a dialog that was cancelled forces a fresh read.
  if (s.gBrowserTabsDoc.isNull() || s.gBrowserTabsFile != m_strConfigFile || s.gBrowserTabsEdited) {
    s.gBrowserTabsDoc = LoadTabsDocument(m_strConfigFile, &m_blnFileLoaded);
    s.gBrowserTabsFile = m_strConfigFile;
    // A failed load leaves an empty document. The placeholder tab put in it makes HasBrowserTabs
    // answer false, so the engine's collections are used.
    if (!m_blnFileLoaded) MakePlaceholderDocument(s.gBrowserTabsDoc);
  }
  s.gBrowserTabsEdited = false;
  if (HasBrowserTabs()) LoadFromXml();
  else LoadFromEngine();
  // A tab past the last page leaves page 0 (the tab control ignores it).
  SSTab1->setTab(s.gCurrentBrowserTab);
  QString name;
  // The setting comes back padded, so just its first character is compared. For "2" the file in
  // use is a temporary copy whose path would tell the user nothing; the encyclopedia's name is
  // shown instead.
  if (ReadBrowserTabSetting(QStringLiteral("BrowserTabsOverrideOption"), 10).left(1) == u"2" && encyName(&name))
    lblFileLocation->setText(LocalString(kRepositoryFile) + name);
  else ShowFileLocation();
  m_blnActivated = true;
}

void FBrowserTabConfig::ShowFileLocation() {
  QString compact;
  // The limit includes the NUL, so at most 69 characters are shown; a longer path has a part
  // replaced by dots.
  qx::win::PathCompactPathEx(&compact, browserState().gBrowserTabsFile, kFileLabelMax, 0);
  lblFileLocation->setText(compact);
}

bool FBrowserTabConfig::HasBrowserTabs() const {
  const qx::xml::Document& doc = browserState().gBrowserTabsDoc;
  if (doc.isNull()) return false;
  const qx::xml::NodeList tabs = doc.getElementsByTagName(QStringLiteral("BrowserTab"));
  if (tabs.length() == 0) return false;
  if (tabs.length() > 1) return true;
  const qx::xml::NamedNodeMap attributes = tabs.item(0).attributes();
  // A single tab counts unless the value of its first attribute is the placeholder name. The
  // attribute is taken by position, so the name has to be written first. A tab without attributes
  // counts as real.
  return !(attributes.length() > 0 && attributes.item(0).nodeValue() == QString::fromUtf16(kPlaceholderTabName));
}

void FBrowserTabConfig::setTabCount(qint32 count) {
  m_lngTabCount = count;
  // Changing the number of pages may move the current one. A click raised now would fill the tree
  // from arrays that do not have their new size yet.
  const QSignalBlocker quiet(SSTab1);
  // The strip keeps one page even when the model has no tabs, so Tabs() and m_lngTabCount can
  // differ.
  SSTab1->setTabs(qMax(1, count));
}

void FBrowserTabConfig::resizeTabArrays() {
  // One entry more than there are tabs: three tabs give the indexes 0 to 3. Resizing keeps the
  // entries that stay, and new ones start as empty strings or false.
  const qsizetype size = m_lngTabCount + 1;
  m_astrTabName.resize(size);
  m_astrTabShortName.resize(size);
  m_astrModelBased.resize(size);
  m_astrPackageBased.resize(size);
  m_ablnAllDiagrams.resize(size);
  m_ablnAllDefinitions.resize(size);
}

void FBrowserTabConfig::LoadFromEngine() {
  qint32 count = 0;
  for (;;) {
    // The engine gives no count, so collections are asked for by number until one is refused; the
    // refused number equals the count.
    const char* longName = nullptr;
    const char* shortName = nullptr;
    if (qxdesign().Slct5GetCollectionData(count, &longName, &shortName) == 0) break;
    ++count;
  }
  setTabCount(count);
  // Cleared first, because resizing alone would carry names and flags of the former model into the
  // new one.
  m_astrTabName.clear();
  m_astrTabShortName.clear();
  m_astrModelBased.clear();
  m_astrPackageBased.clear();
  m_ablnAllDiagrams.clear();
  m_ablnAllDefinitions.clear();
  resizeTabArrays();
  LoadAvailableTypes();
  m_astrTabTypes.clear();
  for (qint32 i = 0; i < m_lngTabCount; ++i) LoadTabTypesFromEngine(i);
  // Comes after both type lists are complete, since it fills the tree of page 0 from them.
  ArrangeTabs();
}

void FBrowserTabConfig::LoadAvailableTypes() {
  m_astrAvailableTypes.clear();
  // Collection 0 supplies the available types: the type nodes exactly two levels down. Without a
  // handle the list stays empty, and the tree then offers just the types a tab already has.
  const qint32 handle = qxdesign().StartSlct5Collection(0);
  if (handle == 0) return;
  forEachChild(handle, [&](qint32 top) {
    forEachChild(top, [&](qint32 n) {
      const NodeData d = nodeData(n);
      if (d.kind == kTypeNode) m_astrAvailableTypes << AvailableType{d.major, d.name};
    });
  });
}

void FBrowserTabConfig::LoadTabTypesFromEngine(qint32 tab) {
  const char* longName = nullptr;
  const char* shortName = nullptr;
  qxdesign().Slct5GetCollectionData(tab, &longName, &shortName);
  // The arrays must have been sized by resizeTabArrays before; a tab beyond them is left out.
  if (tab >= m_astrTabName.size()) return;
  // For page 0 LoadFromXml calls this after reading the file, so the engine's names replace those
  // from the file. A null name becomes an empty string.
  m_astrTabName[tab] = longName ? nodeName(longName) : QString();
  SSTab1->put_TabCaption(tab, m_astrTabName[tab]);
  m_astrTabShortName[tab] = shortName ? nodeName(shortName) : QString();

  const QString key = QString::number(tab);
  // Depth first, each node before its children, four levels deep.
  std::function<void(qint32, int)> walk = [&](qint32 parent, int depth) {
    forEachChild(parent, [&](qint32 n) {
      const NodeData d = nodeData(n);
      AddTabType(key, d.major, d.name, d.kind);
      // The two marks are taken from top-level nodes alone; the same minor number deeper in the
      // collection is just listed as a type.
      if (depth == 1 && d.major == kDefinitionClass) {
        if (d.minor == kModelType) m_astrModelBased[tab] = QStringLiteral("T");
        if (d.minor == kPackageType) m_astrPackageBased[tab] = QStringLiteral("T");
      }
      if (depth < 4) walk(n, depth + 1);
    });
  };
  const qint32 handle = qxdesign().StartSlct5Collection(tab);
  if (handle != 0) walk(handle, 1);
}

void FBrowserTabConfig::AddTabType(const QString& tabKey, qint32 major, const QString& typeName, qint32 nodeKind) {
  // The filter sits here so that the walk can pass in every node it meets, whatever its kind.
  if (nodeKind != kTypeNode) return;
  m_astrTabTypes << TabType{tabKey.toInt(), major, typeName};
}

void FBrowserTabConfig::RemoveTabTypes(qint32 tab) {
  // Leaves the numbers of the other tabs as they are; a caller that deletes a page has to close
  // the gap itself.
  m_astrTabTypes.removeIf([tab](const TabType& t) { return t.tab == tab; });
}

QList<FBrowserTabConfig::TabType> FBrowserTabConfig::typesOf(qint32 tab) const {
  QList<TabType> out;
  for (const TabType& t : m_astrTabTypes)
    if (t.tab == tab) out << t;
  return out;
}

void FBrowserTabConfig::LoadFromXml() {
  qx::xml::Document& doc = browserState().gBrowserTabsDoc;
  for (const qx::xml::Node& tab : doc.getElementsByTagName(QStringLiteral("BrowserTab")))
    if (!tab.hasChildNodes()) tab.parentNode().removeChild(tab);
  // The childless tabs were taken out of the shared document itself, and the list is fetched again
  // after that. Tab k of the model is therefore BrowserTab k of the document, which LoadTabTypes
  // relies on when it looks a tab up by position.
  const qx::xml::NodeList tabs = doc.getElementsByTagName(QStringLiteral("BrowserTab"));
  if (tabs.length() == 0) {
    // Every tab was empty: the tab control needs at least one page, so the engine's
    // collections make the model.
    LoadFromEngine();
    return;
  }
  setTabCount(tabs.length());
  m_astrTabName.clear();
  m_astrTabShortName.clear();
  m_astrModelBased.clear();
  m_astrPackageBased.clear();
  m_ablnAllDiagrams.clear();
  m_ablnAllDefinitions.clear();
  resizeTabArrays();
  for (qint32 k = 0; k < m_lngTabCount; ++k) {
    // By position: Name, ShortName, ModelBased, PackageBased; missing ones read as empty.
    const qx::xml::NamedNodeMap attributes = tabs.item(k).attributes();
    auto value = [&](int i) { return i < attributes.length() ? attributes.item(i).nodeValue() : QString(); };
    m_astrTabName[k] = value(0);
    m_astrTabShortName[k] = value(1);
    m_astrModelBased[k] = value(2);
    m_astrPackageBased[k] = value(3);
    SSTab1->put_TabCaption(k, m_astrTabName[k]);
  }
  LoadAvailableTypes();
  m_astrTabTypes.clear();
  // Page 0 gets its types from the engine and not from the file; the file's own types are read
  // from tab 1 on.
  LoadTabTypesFromEngine(0);
  for (qint32 k = 1; k < m_lngTabCount; ++k) LoadTabTypes(k);
  ArrangeTabs();
}

bool FBrowserTabConfig::LoadTabTypes(qint32 tab) {
  try {
    const qx::xml::Document& doc = browserState().gBrowserTabsDoc;
    if (doc.isNull()) return false;
    const qx::xml::NodeList tabs = doc.getElementsByTagName(QStringLiteral("BrowserTab"));
    if (tab < 0 || tab >= tabs.length()) return false;
    const qx::xml::Node element = tabs.item(tab);
    // Returning false here shows no message; the user is told only about errors raised while types
    // are read.
    if (!element.hasChildNodes()) return false;
    for (const qx::xml::Node& child : element.childNodes()) {
      if (child.nodeType() != qx::xml::NodeType::Element) continue;
      const qint32 major = child.nodeName() == u"Diagram" ? kDiagramClass
                           : child.nodeName() == u"Definition" ? kDefinitionClass
                                                                : 0;
      // Only the two kinds of type element name types.
      if (major == 0) continue;
      const QString typeAndName = child.getAttribute(QStringLiteral("TypeAndName"));
      // Only the number before the equals sign is used: "5=Abc" gives 5. The name is asked from
      // the engine, so a name in the file that differs has no effect.
      const qint32 number = qx::vb::CLng(typeAndName.section(u'=', 0, 0));
      QVariantList args{major, number, QString(kNodeNameSize, u' '), kTypeNameMax};
      CheckImfResult(qx::com::call(state().gImfEngine, "QXGetMinorTypeName2", args).toInt());
      // The name comes back in args[2], padded like the buffer it was written to. Types appended
      // before a later one fails stay in the list.
      m_astrTabTypes << TabType{tab, major, CutAtNul(args[2].toString())};
    }
    return true;
  } catch (const qx::com::ComError& e) {
    if (e.number() != 0)
      ShowMessage(e.description() + QStringLiteral("\r\n\r\n") + LocalString(kTypeReadFailed) +
                      QString::number(e.number()),
                  qx::win::vbExclamation, LocalString(kBrowserTabsCaption));
    return false;
  }
}

void FBrowserTabConfig::ArrangeTabs() {
  // Rounded up: 5 tabs make 3 rows. Their captions take 975 twips of a 4500 high strip, so the
  // tree gets 3525, and its width drops from 7200 by 3 times 110 to 6870.
  const qint32 rows = (m_lngTabCount + 1) / 2;
  {
    // Page 0 is selected silently and SSTab1_Click is then called by hand, so the tree is filled
    // once, whether or not the page changed.
    const QSignalBlocker quiet(SSTab1);
    SSTab1->setTab(0);
  }
  SSTab1_Click(0);
  cmdDeleteTab->setEnabled(false);
  cmdRenameTab->setEnabled(false);
  const QRect strip = SSTab1->geometry();
  const double stripLeft = qx::ui::twipsX(strip.left());
  const double stripTop = qx::ui::twipsY(strip.top());
  const double stripWidth = qx::ui::twipsX(strip.width());
  const double stripHeight = qx::ui::twipsY(strip.height());
  treeLeft = stripLeft;
  treeTop = stripTop;
  treeHeight = stripHeight - kRowHeight * rows;
  treeWidth = rows <= 1 ? stripWidth : stripWidth - kRowIndent * rows;
  // The tree stands below the rows of captions, so that they stay visible.
  qx::ui::setTwipsGeometry(tvTreeView, treeLeft, treeTop + kRowHeight * rows, qMax(0.0, treeWidth),
                           qMax(0.0, treeHeight));
  // Strip and tree are siblings that overlap, so the tree has to lie on top to be seen and
  // clicked.
  tvTreeView->raise();
}

// Adds the root of one class with the tab's chosen types first, then the available types it lacks.
// With A, B and C available and B chosen, the children are B checked, then A and C unchecked; the
// root is unchecked and allChecked[tab] becomes false. A chosen type that is not available is
// still shown.
void FBrowserTabConfig::fillTreeClass(qint32 tab, qint32 major, const QString& key, const QString& text,
                                      QList<bool>& allChecked) {
  // Items of page 0 get no check state at all, so they have no box and SSTab1_Click does not count
  // them.
  const bool checkable = tab != 0;
  auto* root = new QTreeWidgetItem(tvTreeView, QStringList{text});
  root->setData(0, Qt::UserRole, key);
  QList<bool> present(m_astrAvailableTypes.size(), false);
  bool anyUnchecked = false;
  auto addChild = [&](const QString& name, bool checked) {
    auto* child = new QTreeWidgetItem(root, QStringList{name});
    // The root's key is the start of each child's key, "D1" and then "D1" plus the name.
    // tvTreeView_MouseUp finds the children by that start and reads the class from the digit.
    child->setData(0, Qt::UserRole, key + name);
    if (checkable) child->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  };
  for (const TabType& t : m_astrTabTypes) {
    if (t.tab != tab || t.major != major) continue;
    addChild(t.name, true);
    for (qsizetype a = 0; a < m_astrAvailableTypes.size(); ++a)
      if (m_astrAvailableTypes[a].major == major && m_astrAvailableTypes[a].name == t.name) present[a] = true;
  }
  for (qsizetype a = 0; a < m_astrAvailableTypes.size(); ++a) {
    if (present[a] || m_astrAvailableTypes[a].major != major) continue;
    addChild(m_astrAvailableTypes[a].name, false);
    anyUnchecked = true;
  }
  if (checkable) root->setCheckState(0, anyUnchecked ? Qt::Unchecked : Qt::Checked);
  root->setExpanded(true);
  // Kept so that tvTreeView_MouseUp can tell a root the user has toggled from one that is as it
  // was filled.
  if (tab < allChecked.size()) allChecked[tab] = !anyUnchecked;
}

void FBrowserTabConfig::SSTab1_Click(qint32 /*previousTab*/) {
  const qint32 c = SSTab1->Tab();
  lblAvailableDgmsAndDefs->setText(LocalString(c == 0 ? kEngineTypes : kAvailableTypes));
  // Page 0 and a page with the deleted caption can be neither renamed, reset nor deleted.
  const bool locked = c == 0 || SSTab1->TabCaption(c) == QString::fromUtf16(kDeletedTabName);
  cmdDeleteTab->setEnabled(!locked);
  cmdRenameTab->setEnabled(!locked);
  cmdResetTab->setEnabled(!locked);
  // Another row of captions would take a further 325 twips from a tree that is already too low.
  if (qx::ui::twipsY(tvTreeView->height()) < kMinTreeHeight) cmdAddNewTab->setEnabled(false);
  m_fillingTree = true;
  // Drops the flag on every way out, including the early return for a deleted page. If it stayed
  // set, later ticks by the user would be ignored.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_fillingTree};
  tvTreeView->clear();
  // Reset before the early return, so a deleted page starts from a count of zero.
  m_lngCheckedCount = 0;
  if (SSTab1->TabCaption(c) == QString::fromUtf16(kDeletedTabName)) return;
  fillTreeClass(c, kDiagramClass, QStringLiteral("D1"), QStringLiteral("Diagrams"), m_ablnAllDiagrams);
  fillTreeClass(c, kDefinitionClass, QStringLiteral("D3"), QStringLiteral("Definitions"), m_ablnAllDefinitions);
  // The total, roots included, that tvTreeView_MouseUp compares with to see whether anything
  // changed.
  for (QTreeWidgetItemIterator it(tvTreeView); *it; ++it)
    if ((*it)->data(0, Qt::CheckStateRole).isValid() && (*it)->checkState(0) == Qt::Checked) ++m_lngCheckedCount;
}

void FBrowserTabConfig::cmdCancel_Click() {
  if (browserState().gBrowserTabsEdited &&
      ShowMessageForced(LocalString(kUnsavedEdits), qx::win::vbYesNo | qx::win::vbExclamation | qx::win::vbDefaultButton2, LocalString(kBrowserTabsCaption)) == qx::win::vbYes) {
    cmdOK_Click();
    return;
  }
  // After a No the edit mark stays set, so the next Form_Activate reads the file again and the
  // abandoned edits are not picked up.
  unload();
}

// ---- editing -------------------------------------------------------------------------------------

void FBrowserTabConfig::tvTreeView_KeyUp() { tvTreeView_MouseUp(); }

void FBrowserTabConfig::tvTreeView_MouseUp() {
  BrowserState& s = browserState();
  m_intCurrentTab = SSTab1->Tab();
  if (SSTab1->TabCaption(m_intCurrentTab) == QString::fromUtf16(kDeletedTabName) || m_intCurrentTab == 0) return;
  // The boxes set below would raise itemChanged and enter this method again halfway through.
  const QSignalBlocker quiet(tvTreeView);
  auto applyRoot = [&](const QString& key, QList<bool>& all) {
    QTreeWidgetItem* root = nullptr;
    for (int i = 0; i < tvTreeView->topLevelItemCount(); ++i)
      if (tvTreeView->topLevelItem(i)->data(0, Qt::UserRole).toString() == key) root = tvTreeView->topLevelItem(i);
    if (!root || m_intCurrentTab >= all.size()) return;
    const bool checked = root->checkState(0) == Qt::Checked;
    // Only a root that differs from its remembered state passes its state on to its children.
    // Unticking one child under a ticked root leaves the root alone, so its other children keep
    // their ticks.
    if (checked == all[m_intCurrentTab]) return;
    all[m_intCurrentTab] = checked;
    for (QTreeWidgetItemIterator it(tvTreeView); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toString().startsWith(key)) (*it)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  };
  applyRoot(QStringLiteral("D1"), m_ablnAllDiagrams);
  applyRoot(QStringLiteral("D3"), m_ablnAllDefinitions);
  qint32 count = 0;
  for (QTreeWidgetItemIterator it(tvTreeView); *it; ++it)
    if ((*it)->checkState(0) == Qt::Checked) ++count;
  // A toggled box changes the total, so an equal total means a click or key that altered nothing,
  // and the edit mark is not set.
  if (count == m_lngCheckedCount) return;
  s.gBrowserTabsEdited = true;
  QList<bool> keep(m_astrAvailableTypes.size(), false);
  for (QTreeWidgetItemIterator it(tvTreeView); *it; ++it) {
    if ((*it)->checkState(0) != Qt::Checked) continue;
    // The digit after the D is the class: "D3Abc" gives 3. The class is compared along with the
    // text because a diagram and a definition type may share a name.
    const qint32 major = (*it)->data(0, Qt::UserRole).toString().mid(1, 1).toInt();
    for (qsizetype a = 0; a < m_astrAvailableTypes.size(); ++a)
      if (m_astrAvailableTypes[a].major == major && m_astrAvailableTypes[a].name == (*it)->text(0)) keep[a] = true;
  }
  // The tab's entries are dropped and written anew, so no old ones remain beside them. Afterwards
  // its types stand in the order of the available list.
  RemoveTabTypes(m_intCurrentTab);
  for (qsizetype a = 0; a < m_astrAvailableTypes.size(); ++a)
    if (keep[a]) AddTabType(QString::number(m_intCurrentTab), m_astrAvailableTypes[a].major, m_astrAvailableTypes[a].name, 6);
  m_lngCheckedCount = count;
}

void FBrowserTabConfig::cmdAddNewTab_Click() {
  browserState().gBrowserTabsEdited = true;
  setTabCount(SSTab1->Tabs() + 1);
  resizeTabArrays();
  // With 4 pages before, the count is now 5, the new index 4, and both names end in 5. The tab has
  // no types yet, so its tree shows the available ones unchecked.
  const qint32 n = m_lngTabCount - 1;
  m_astrTabName[n] = LocalString(247) + QString::number(m_lngTabCount);
  m_astrTabShortName[n] = LocalString(248) + QString::number(m_lngTabCount);
  SSTab1->put_TabCaption(n, m_astrTabName[n]);
  // The new page may need another row of captions, so the tree is placed again. This also selects
  // page 0, which is why the new page is chosen after it.
  ArrangeTabs();
  SSTab1->setTab(n);
  if (SSTab1->Tabs() >= kMaxTabs) cmdAddNewTab->setEnabled(false);
}

void FBrowserTabConfig::cmdDeleteTab_Click() {
  const qint32 d = SSTab1->Tab();
  m_intCurrentTab = d;
  if (ShowMessageForced(FormatLocalString(LocalString(249), {SSTab1->TabCaption(d)}), qx::win::vbYesNo | qx::win::vbExclamation,
                        LocalString(kBrowserTabsCaption)) == qx::win::vbNo)
    return;
  browserState().gBrowserTabsEdited = true;
  // Captions move one place left before the strip is shortened, because shortening drops the last
  // page. When page 2 of 5 goes, caption 3 moves to 2 and 4 to 3, and page 4 is cut off.
  for (qint32 i = d + 1; i < m_lngTabCount; ++i) SSTab1->put_TabCaption(i - 1, SSTab1->TabCaption(i));
  for (auto* list : {&m_astrTabName, &m_astrTabShortName, &m_astrModelBased, &m_astrPackageBased})
    if (d < list->size()) list->removeAt(d);
  for (auto* list : {&m_ablnAllDiagrams, &m_ablnAllDefinitions})
    if (d < list->size()) list->removeAt(d);
  setTabCount(m_lngTabCount - 1);
  resizeTabArrays();
  // Must come before the renumbering: once the types of page d + 1 carry the number d, this call
  // would remove them as well.
  RemoveTabTypes(d);
  for (TabType& t : m_astrTabTypes)
    if (t.tab > d) --t.tab;
  {
    const QSignalBlocker quiet(SSTab1);
    SSTab1->setTab(0);
  }
  SSTab1_Click(0);
}

void FBrowserTabConfig::cmdRenameTab_Click() {
  const qint32 r = SSTab1->Tab();
  m_intCurrentTab = r;
  if (SSTab1->TabCaption(r) == QString::fromUtf16(kDeletedTabName)) return;
  // The rename dialog takes its start values from static members and leaves its answer there, so
  // the answer can still be read after the dialog object is gone.
  FBrowserTabRename::TabLongName = SSTab1->TabCaption(r);
  FBrowserTabRename::TabShortName = m_astrTabShortName.value(r);
  {
    FBrowserTabRename question(this);
    question.ShowModal(this);
  }
  if (FBrowserTabRename::CancelPressed) return;
  // OK without a change is not an edit, so it causes no question about unsaved work on Cancel.
  if (FBrowserTabRename::TabLongName == m_astrTabName.value(r) && FBrowserTabRename::TabShortName == m_astrTabShortName.value(r))
    return;
  browserState().gBrowserTabsEdited = true;
  SSTab1->put_TabCaption(r, FBrowserTabRename::TabLongName);
  m_astrTabName[r] = FBrowserTabRename::TabLongName;
  m_astrTabShortName[r] = FBrowserTabRename::TabShortName;
}

void FBrowserTabConfig::cmdOpen_Click() {
  // Any failure, and Cancel in the file dialog, leaves everything as it is.
  try {
    QString start;
    // When nothing overrides, the call has emptied `start`, and the dialog opens at the default
    // file.
    if (!BrowserTabOverridesExist(start)) start = GetDefaultConfigFileName();
    const QString disk = qx::win::toDiskPath(start);
    // Divides the path into folder and name: "/a/b/Tabs.xml" gives "/a/b/" to start in and
    // "Tabs.xml" to preselect. Without a slash the whole text is the name.
    const qsizetype slash = disk.lastIndexOf(u'/');
    QFileDialog dialog(this, LocalString(242), slash < 0 ? QString() : disk.left(slash + 1));
    qx::ui::setUpFileDialog(&dialog);
    dialog.setObjectName(QStringLiteral("cDlg"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("XML"));
    // "Text|pattern|Text|pattern" as the file dialog's filters.
    const QStringList parts = LocalString(243).split(u'|');
    QStringList filters;
    // Takes every other part, the texts, since Qt reads the pattern from parentheses inside the
    // text: "XML (*.xml)|*.xml" gives the one filter "XML (*.xml)". An unpaired last part is
    // ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    dialog.selectFile(slash < 0 ? disk : disk.mid(slash + 1));
    if (qx::ui::showModal(&dialog, this) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    m_strOpenedFile = dialog.selectedFiles().first();
    // Path and flag are both set before the rebuild, because BrowserTabOverridesExist passes the
    // two together to GetOverrideFileName.
    gUserSelectedHisOwnOverrideFile = true;
    RedoBrowserTabsUsingOverrides(m_strOpenedFile);
  } catch (const qx::com::ComError&) {
  }
}

void FBrowserTabConfig::cmdResetTab_Click() { ResetBrowserTabs(false); }
void FBrowserTabConfig::cmdResetAll_Click() { ResetBrowserTabs(true); }


// Finds the file that replaces the start-up configuration and records the choice. Option "1"
// stands for the default file, "2" for the encyclopedia's and "3" for the user's. A stored "1"
// tries the default alone, "2" the encyclopedia and then the default, and anything else, an empty
// value included, tries all three from the user's file down. When none applies, the name is
// emptied and the result is false.
bool FBrowserTabConfig::BrowserTabOverridesExist(QString& OverrideFileNameRet) {
  const QString optionRead = ReadBrowserTabSetting(QStringLiteral("BrowserTabsOverrideOption"), 10).left(1);
  QString found;
  QString option;
  auto tryOverride = [&] {
    const QString file = GetOverrideFileName(gUserSelectedHisOwnOverrideFile, m_strOpenedFile);
    if (!file.isEmpty() && CanOpenTabFile(file)) {
      found = file;
      option = QStringLiteral("3");
      return true;
    }
    return false;
  };
  auto tryEncyclopedia = [&] {
    if (!GetEncyConfigFileName().isEmpty()) {
      // The lookup yields the plain file name; the file to read is the temporary copy, so its path
      // is returned.
      found = objectModelState().gEncyTabsTempFile;
      option = QStringLiteral("2");
      return true;
    }
    return false;
  };
  auto tryDefault = [&] {
    const QString file = GetDefaultConfigFileName();
    // The default file counts as an override only when it differs from the start-up file. A
    // start-up file that cannot be opened counts as different.
    if (!file.isEmpty() && CanOpenTabFile(file) && !IsDefaultSameAsStartUp()) {
      found = file;
      option = QStringLiteral("1");
      return true;
    }
    return false;
  };
  if (optionRead == u"1") tryDefault();
  else if (optionRead == u"2") tryEncyclopedia() || tryDefault();
  else tryOverride() || tryEncyclopedia() || tryDefault();

  OverrideFileNameRet = found;
  // The file name is stored for the user's own file and cleared in the other cases, so a file that
  // can no longer be opened is forgotten.
  WriteBrowserTabSetting(QStringLiteral("BrowserTabsOverrideFileName"), option == u"3" ? found : QString());
  // A stored "2" is kept even when the default file had to stand in, so an encyclopedia with its
  // own tab file is still preferred at a later call. Other values are replaced by what was found:
  // "3" with the user's file gone and only a differing default left becomes "1".
  if (optionRead != u"2") WriteBrowserTabSetting(QStringLiteral("BrowserTabsOverrideOption"), option);
  return !found.isEmpty() || !option.isEmpty();
}

}  // namespace qx::main
