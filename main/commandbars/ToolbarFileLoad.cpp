// QXToolbar::Load: the command bars from the user toolbar file, or from the toolbar definition
// file and the menu extension files beside it.
#include "main/commandbars/QXToolbar.h"

#include "main/infrastructure/AppObjects.h"
#include "main/commandbars/DockServices.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ShutdownCalls.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/commandbars/QXToolBarExtension.h"
#include "main/commandbars/QXToolBarExtensions.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/commandbars/ToolbarFileXml.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace qx::main {

using qx::com::ComError;
using qx::com::Ptr;
using qx::ui::CommandBarControl;
using qx::xml::Node;

namespace {

const QString kProfile = QStringLiteral("DesignerFile");
constexpr qint32 kFormatVersion = 5;
// Tool kinds of the definitions (QXToolbarTool.h), and what the readers make of them.
constexpr qint32 kPlainTool = 0;
constexpr qint32 kComboTool = 2;
constexpr qint32 kEditTool = 3;
constexpr qint32 kSubBandTool = 5;
constexpr qint32 kColorPickerTool = 7;
constexpr qint32 kPopupBandType = 2;
constexpr qint32 kPopupKind = 5;
// Update flags of a tool read from a definition: shown (visible tools only), placed in a band.
constexpr qint32 kShownFlag = 0x100;
constexpr qint32 kPlacedFlag = 0x40;
constexpr qint32 kF1 = 112;
// String ids of the load's messages.
constexpr qint32 kRefusedText = 442;
constexpr qint32 kMissingEntryText = 454;
constexpr qint32 kMissingSubBandText = 455;
constexpr qint32 kRefusedQAText = 456;
constexpr qint32 kExtensionFileText = 457;
constexpr qint32 kDamagedFileKeptText = 1466;
constexpr qint32 kDamagedFileNotKeptText = 1467;
// The error of a band entry for a tool that its menu extension file does not define.
constexpr qint32 kUnknownExtensionToolError = 8214;
// The settings keys of the three icon sizes (in the main section).
constexpr qint32 kToolBarIconSizeKey = 56499;
constexpr qint32 kLargeIconSizeKey = 56500;
constexpr qint32 kPopupIconSizeKey = 56501;
// The look of the tabbed workspace: the control kit's appearance values.
constexpr qint32 kWorkspaceAppearance = 2;
constexpr qint32 kWorkspaceColor = 1;
constexpr qint32 kTabIconSize = 16;
constexpr qint32 kToolTipStyle = 1;
constexpr qint32 kToolTipWidth = 400;
const QString kSchemaFile = QStringLiteral("MenuExtension.xsd");

// ---- reading attributes ---------------------------------------------------------------------

QString describe(const Node& element) {
  QString text = element.nodeName();
  const QString name = element.getAttribute(QStringLiteral("Name"));
  if (!name.isEmpty()) text += QStringLiteral(" \"%1\"").arg(name);
  return text;
}

// A required attribute: its absence is an error of the file.
QString requiredText(const Node& element, const QString& name) {
  if (!element.hasAttribute(name))
    throw ComError(qx::com::InvalidUseOfNull,
                   QStringLiteral("The attribute %1 of %2 is missing.").arg(name, describe(element)));
  return element.getAttribute(name);
}

qint32 requiredLong(const Node& element, const QString& name) { return qx::vb::CLng(requiredText(element, name)); }

// An optional attribute that converts: nothing when it is absent or does not convert.
std::optional<qint32> optionalLong(const Node& element, const QString& name) {
  if (!element.hasAttribute(name)) return std::nullopt;
  try {
    return qx::vb::CLng(element.getAttribute(name));
  } catch (const ComError&) {
    return std::nullopt;
  }
}

std::optional<bool> optionalBool(const Node& element, const QString& name) {
  if (!element.hasAttribute(name)) return std::nullopt;
  try {
    return qx::vb::CBool(element.getAttribute(name));
  } catch (const ComError&) {
    return std::nullopt;
  }
}

std::optional<QString> optionalText(const Node& element, const QString& name) {
  if (!element.hasAttribute(name)) return std::nullopt;
  return element.getAttribute(name);
}

// A number of the program's tags: 0 when absent or not a number.
qint32 tagNumber(const Node& tags, const QString& name) { return optionalLong(tags, name).value_or(0); }

// Runs a step whose errors the load ignores (the step's own comment says why).
template <class F>
void ignoringErrors(F&& f) {
  try {
    f();
  } catch (const ComError&) {
  } catch (const qx::xml::Error&) {
  }
}

void removeFromParent(const Node& node) {
  Node parent = node.parentNode();
  if (!parent.isNull()) parent.removeChild(node);
}

// The text of the first DockSystemState of the document, which is taken out of it.
QString takeDockState(const Node& document) {
  const Node state = document.selectSingleNode(QStringLiteral("//DockSystemState"));
  if (state.isNull()) throw ComError(qx::com::ObjectVariableNotSet);
  const QString text = state.text();
  removeFromParent(state);
  return text;
}

// The Caption of the catalogue control named like a version control.
QString versionCaption(const Node& document, const QString& name) {
  const Node control = FirstElementWhere(document, QStringLiteral("//CommandBar[@Title='Controls']/Controls/Control"),
                                         QStringLiteral("Parameter"), name);
  if (control.isNull()) throw ComError(qx::com::ObjectVariableNotSet, QStringLiteral("No %1 control.").arg(name));
  return requiredText(control, QStringLiteral("Caption"));
}

// The menu extension files of a folder ("*.tbx", any case), in name order.
QStringList menuExtensionFiles(const QString& definitionFile) {
  const QDir folder = QFileInfo(definitionFile).dir();
  QStringList files;
  for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
    if (f.fileName().endsWith(QStringLiteral(".tbx"), Qt::CaseInsensitive)) files << f.filePath();
  return files;
}

QString currentLocale() {
  QVariant locale = QString();
  qx::com::call(ResourceObject(), "GetLocale", {qx::com::byRef(locale)});
  return qx::vb::CStr(locale);
}

// A setting of the main section, "" when it is not there.
QString mainSetting(qint32 keyId, qint32 length) {
  QVariant value = QString();
  qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                {LocalString(keyId), qx::com::byRef(value), length, MainSection()});
  return qx::vb::CStr(value);
}

}  // namespace

void QXToolbar::setImageManager(qx::ui::ImageManager* imageManager) { m_imageManager = imageManager; }

// ---- Load -----------------------------------------------------------------------------------

void QXToolbar::Load(const QString& DefinitionFile, const QString& UserFile) {
  std::optional<ToolbarUpdateHold> hold;
  try {
    if (!m_toolBar) throw ComError(qx::com::ObjectVariableNotSet);
    // The options the load sets (the full menus, then the look) reach the bars once, at its end.
    const qx::ui::OptionsBatch options(m_toolBar.get());
    InitColorTable();
    m_userFileLoaded = true;
    const QString locale = currentLocale();
    m_lastDockState.clear();
    const QString version = ProgramVersionText();
    qx::xml::Document document = qx::xml::Document::create();
    document.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
    if (m_imageManager) m_toolBar->setIcons(m_imageManager->Icons());

    QString userFile = UserFile;
    if (!userFile.isEmpty() && !QFileInfo(userFile).isFile()) userFile.clear();
    hold.emplace();

    QString rejectedFile;
    if (!userFile.isEmpty()) {
      if (!document.load(userFile)) {
        KeepDamagedUserFile(userFile);
        userFile.clear();
      } else if (!PassesVersionRules(document, userFile, version, locale)) {
        rejectedFile = userFile;
        userFile.clear();
      }
    }

    if (!userFile.isEmpty()) {
      if (!LoadUserFile(document)) return;  // the program ends
    } else {
      LoadDefinitionFiles(document, DefinitionFile);
    }
    if (!rejectedFile.isEmpty()) LoadFromRejectedFile(rejectedFile);

    AddVersionControls(version, locale);
    hold->release();
    m_toolBar->RecalcLayout();
    ApplyLook();
  } catch (const std::exception& e) {
    // What was built so far stays; the version controls and the look are left out.
    if (commandLineOptions().gQAReporting)
      ShowMessage(
          QStringLiteral("There is a problem loading the toolbar file. QX may not function correctly.\r\n\r\n") +
          AsComError(e).description());
  }
}

void QXToolbar::KeepDamagedUserFile(const QString& userFile) {
  // The file is moved aside, so that the save at exit does not overwrite the user's
  // customisations and the next start does not meet (and report) it again.
  QString kept = userFile + QStringLiteral(".damaged");
  for (int n = 2; QFileInfo::exists(kept); ++n) kept = userFile + QStringLiteral(".damaged%1").arg(n);
  if (QFile::rename(userFile, kept)) {
    ShowMessage(FormatLocalString(LocalString(kDamagedFileKeptText), {userFile, QStringLiteral("\r\n"), kept}),
                qx::win::vbExclamation);
  } else {
    // It stays where it is and is not written over at exit.
    m_keepUserFile = true;
    ShowMessage(FormatLocalString(LocalString(kDamagedFileNotKeptText), {userFile, QStringLiteral("\r\n")}),
                qx::win::vbExclamation);
  }
}

bool QXToolbar::PassesVersionRules(const Node& document, const QString& userFile, const QString& version,
                                   const QString& locale) {
  bool accepted = true;

  // A file of a newer program, and one whose version cannot be read, is kept beside itself so
  // that the newer program finds it again; it is not used. Like a file copy, the copy replaces
  // an older one of its name; a copy that fails changes nothing else.
  QString caption;
  bool newer = true;
  try {
    caption = versionCaption(document, QStringLiteral("QXVersion"));
    newer = toolCalls().IsVersionGreater(version, caption);
  } catch (const std::exception&) {
  }
  if (newer) {
    const QString copy = RejectedCopyPath(userFile, caption);
    QFile::remove(copy);
    QFile::copy(userFile, copy);
    accepted = false;
  }

  // A format or locale that cannot be read fails its rule.
  try {
    if (qx::vb::CLng(versionCaption(document, QStringLiteral("QXTBVersion"))) < kFormatVersion) accepted = false;
  } catch (const std::exception&) {
    accepted = false;
  }
  try {
    if (versionCaption(document, QStringLiteral("QXTBLocale")) != locale) accepted = false;
  } catch (const std::exception&) {
    accepted = false;
  }
  return accepted;
}

bool QXToolbar::LoadUserFile(qx::xml::Document& document) {
  // The preparation of the document ignores errors: a file without docking layout, or one
  // whose macro tools cannot be renumbered, still gives the command bars.
  ignoringErrors([&] { m_lastDockState = takeDockState(document); });
  ignoringErrors([&] { m_toolIds.seed(document); });
  ignoringErrors([&] { RenumberMacroTools(document); });
  ignoringErrors([&] { StripRuntimeControls(document); });

  bool loaded = false;
  try {
    QString text;
    ignoringErrors([&] { text = document.xml(); });
    m_toolBar->LoadStateFromXMLString(text, kProfile,
                                      qx::com::toVariant(Ptr<qx::ui::PersistOptions>(GetPersistenceOptions())));
    loaded = true;
  } catch (const ComError&) {
  } catch (const qx::xml::Error&) {
  }

  if (!loaded) {
    ToolCalls& tools = toolCalls();
    if (commandLineOptions().gQAReporting) {
      ShowMessage(FormatLocalString(LocalString(kRefusedQAText), {QStringLiteral("\r\n"), tools.GetUserToolbarFile()}));
    } else {
      ShowMessage(LocalString(kRefusedText));
      tools.KillUserTBF();
    }
    shutdownCalls().EndProgram();
    return false;
  }

  bindCollections();
  for (Node bar : document.selectNodes(QStringLiteral("//CommandBar[QXTags/@IsQXBand='True']")))
    ignoringErrors([&] { RestoreBandFromTags(bar); });

  // The program's tags of each catalogue control, by the control's tool name (the first
  // control of a name counts).
  QHash<QString, Node> tagsByName;
  for (Node control : CatalogueControls(document)) {
    const QString name = control.getAttribute(QStringLiteral("Parameter"));
    if (!name.isEmpty() && !tagsByName.contains(name))
      tagsByName.insert(name, control.selectSingleNode(QStringLiteral("QXTags")));
  }
  const auto controls = m_toolBar->catalogue()->controls();
  for (const auto& control : controls) RestoreToolFromTags(tagsByName, control.get());
  return true;
}

void QXToolbar::RestoreBandFromTags(const Node& bar) {
  QString title;
  ignoringErrors([&] { title = bar.getAttribute(QStringLiteral("Title")); });
  const QString barClass = bar.getAttribute(QStringLiteral("Class"));
  const Node tags =
      FirstElementWhere(bar, QStringLiteral("QXTags"), QStringLiteral("IsQXBand"), QStringLiteral("True"));
  const QString name = requiredText(tags, QStringLiteral("Name"));
  const bool isPopup = barClass != u"CXTPToolBar" && barClass != u"CXTPMenuBar";
  Bands()->AddFromFile(name, title, isPopup);
}

void QXToolbar::RestoreToolFromTags(const QHash<QString, Node>& tagsByName, CommandBarControl* control) {
  if (!control) return;
  const QString name = control->Parameter();
  const Node tags = tagsByName.value(name);
  if (tags.isNull()) {
    if (commandLineOptions().gQAReporting)
      ShowMessage(QStringLiteral("A tool in the toolbar file is not one of ours = ") + control->Caption());
    return;
  }
  // From here on a failing step leaves the tool as far as it got.
  const Node element = tags.parentNode();
  const qint32 updateFlags = tagNumber(tags, QStringLiteral("UpdateFlags"));
  const QString subBandName = tags.getAttribute(QStringLiteral("SubBandName"));
  const QString macroArgs = tags.getAttribute(QStringLiteral("MacroArgs"));
  const qint32 helpContextId = tagNumber(tags, QStringLiteral("HelpContextID"));
  const QString execCommandId = tags.getAttribute(QStringLiteral("ExecCommandID"));
  const qint32 roState = tagNumber(tags, QStringLiteral("ROState"));
  const QString extensionGuid = tags.getAttribute(QStringLiteral("ExtensionGUID"));
  const qint32 extensionToolId = tagNumber(tags, QStringLiteral("ExtensionToolId"));
  const QString iconId = element.getAttribute(QStringLiteral("IconId"));
  const QString id = element.getAttribute(QStringLiteral("Id"));

  Ptr<QXToolbarTool> tool;
  ignoringErrors([&] { tool = Tools()->AddFromControl(control); });
  if (!tool) return;
  if (!extensionGuid.isEmpty() && extensionToolId >= 1) {
    ignoringErrors([&] {
      QXToolBarExtension* extension =
          ExtensionTools()->AddWithInternalToolID(tool->toolID(), extensionToolId, extensionGuid);
      tool->setIsExtensionTool(true);
      if (extension) extension->setTool(tool.get());
    });
  }
  ignoringErrors([&] { tool->setUpdateFlags(updateFlags); });
  ignoringErrors([&] { tool->setExecCommandID(execCommandId); });
  ignoringErrors([&] { tool->setMacroArgument(macroArgs); });
  ignoringErrors([&] { tool->setHelpContextID(helpContextId); });
  ignoringErrors([&] { tool->setROState(roState); });
  if (!iconId.isEmpty() && iconId != id) ignoringErrors([&] { tool->setIconID(qx::vb::CLng(iconId)); });
  if (!subBandName.isEmpty()) {
    ignoringErrors([&] {
      if (QXToolbarBand* band = Bands()->find(subBandName)) tool->setSubBand(band);
    });
  }
}

// ---- building from the definition files -----------------------------------------------------

void QXToolbar::LoadDefinitionFiles(qx::xml::Document& document, const QString& definitionFile) {
  m_userFileLoaded = false;
  const QStringList extensionFiles = menuExtensionFiles(definitionFile);
  const QString schema = QFileInfo(definitionFile).dir().filePath(kSchemaFile);

  // The definition file: an error in it ends the load; a file that is no XML gives nothing.
  const bool loaded = document.load(definitionFile);
  m_toolIds.seed(document);
  if (loaded) ReadDefinitions(document, false);

  // Each menu extension file on its own: an error is reported and the next file is read.
  for (const QString& file : extensionFiles) {
    try {
      qx::com::call(XMLHelperObject(), "QX_XML_ValidateSchema", {file, schema});
      if (!document.load(file))
        throw ComError(qx::com::E_FAIL, document.parseError().reason, QStringLiteral("QX_XML_ValidateSchema"));
      ReadDefinitions(document, true);
    } catch (const std::exception& e) {
      const ComError error = AsComError(e);
      // ShowMessage logs every message, and in the quiet mode only logs it.
      ShowMessage(FormatLocalString(LocalString(kExtensionFileText),
                                    {file, QStringLiteral("\r\n"), error.number(), error.description()}));
    }
  }
  const qx::ui::OptionsBatch batch(m_toolBar.get());
  m_toolBar->Options()->setAlwaysShowFullMenus(true);
  m_toolBar->Options()->setShowFullAfterDelay(true);
}

void QXToolbar::ReadDefinitions(const Node& document, bool extensionFile) {
  const qx::xml::NodeList tools = document.selectNodes(QStringLiteral("//QXTools/QXTool"));
  for (Node element : tools) ReadToolDefinition(element, extensionFile);
  for (Node element : document.selectNodes(QStringLiteral("//QXBands/QXBand")))
    ReadBandDefinition(element, extensionFile);
  Bands()->ConfigureDefaultBandLayout();

  qx::ui::KeyBindings* bindings = m_toolBar->KeyBindings();
  for (Node element : tools) {
    if (element.getAttribute(QStringLiteral("ShortcutKey")).isEmpty()) continue;
    qint32 flags = 0, key = 0, toolID = 0;
    if (!ParseShortcutKey(element, flags, key, toolID)) continue;
    if (extensionFile) {
      // An add-in's ToolID is its own number: the key runs the tool's internal id, not the
      // program command that happens to carry the add-in's number.
      const QString guid = element.parentNode().parentNode().getAttribute(QStringLiteral("ExtensionGUID"));
      QXToolBarExtension* extension = ExtensionTools()->ItemByExtensionID(guid, toolID);
      if (!extension) continue;
      toolID = extension->InternalToolID();
    }
    if (key == kF1)
      for (const ShortcutBinding& extra : F1CompanionBindings({flags, key}))
        bindings->Add(extra.flags, extra.key, toolID);
    bindings->Add(flags, key, toolID);
  }
}

void QXToolbar::ReadToolDefinition(const Node& element, bool extensionFile) {
  QString subBand;
  ignoringErrors([&] { subBand = element.getAttribute(QStringLiteral("SubBand")); });
  const qint32 kind =
      optionalLong(element, QStringLiteral("ControlType")).value_or(subBand.isEmpty() ? kPlainTool : kSubBandTool);

  Ptr<QXToolbarTool> tool;
  if (kind == kColorPickerTool) {
    if (extensionFile) return;
    const QString name = requiredText(element, QStringLiteral("Name"));
    const qint32 toolID = requiredLong(element, QStringLiteral("ToolID"));
    tool = AddColorPicker(toolID, name, toolCalls().GetToolCaption(name, false));
  } else if (!extensionFile) {
    tool = Tools()->AddWithCaption(requiredLong(element, QStringLiteral("ToolID")),
                                   requiredText(element, QStringLiteral("Name")),
                                   requiredText(element, QStringLiteral("Caption")), kind);
  } else {
    const QString guid = element.parentNode().parentNode().getAttribute(QStringLiteral("ExtensionGUID"));
    const qint32 extensionToolID = requiredLong(element, QStringLiteral("ToolID"));
    QXToolBarExtension* extension = ExtensionTools()->Add(Tools(), extensionToolID, guid);
    if (!extension)
      throw ComError(qx::com::ObjectVariableNotSet, QStringLiteral("No internal id is left for add-in tools."));
    tool = Tools()->AddWithCaption(extension->InternalToolID(), GetExtensionToolKey(guid, extensionToolID),
                                   requiredText(element, QStringLiteral("Caption")), kind);
    if (tool) {
      tool->setIsExtensionTool(true);
      extension->setTool(tool.get());
    }
  }
  if (!tool)
    throw ComError(qx::com::ObjectVariableNotSet,
                   QStringLiteral("The tool of %1 was not made.").arg(describe(element)));

  // A picture that cannot be had leaves the caption.
  ignoringErrors([&] {
    const QString iconId = element.getAttribute(QStringLiteral("IconID"));
    if (iconId.isEmpty()) return;
    tool->setIconID(qx::vb::CLng(iconId));
    tool->SetPicture();
  });
  if (kind == kComboTool) {
    ignoringErrors([&] {
      if (const auto width = optionalLong(element, QStringLiteral("Width")); width && *width > 0)
        tool->setCBWidth(*width);
      tool->setDropDownListStyle(element.getAttribute(QStringLiteral("ComboStyle")).toUpper() != u"LIST");
    });
  } else if (kind == kEditTool) {
    ignoringErrors([&] {
      if (const auto width = optionalLong(element, QStringLiteral("Width")); width && *width > 0)
        tool->setEditWidth(*width);
    });
  }
  tool->setCaption(requiredText(element, QStringLiteral("Caption")));

  // The optional properties: one that is absent or does not convert keeps the tool's value.
  const auto number = [&](const char* name, auto setter) {
    ignoringErrors([&] {
      if (const auto v = optionalLong(element, QString::fromLatin1(name))) (tool.get()->*setter)(*v);
    });
  };
  const auto flag = [&](const char* name, auto setter) {
    ignoringErrors([&] {
      if (const auto v = optionalBool(element, QString::fromLatin1(name))) (tool.get()->*setter)(*v);
    });
  };
  const auto text = [&](const char* name, auto setter) {
    ignoringErrors([&] {
      if (const auto v = optionalText(element, QString::fromLatin1(name))) (tool.get()->*setter)(*v);
    });
  };
  number("Alignment", &QXToolbarTool::setAlignment);
  text("Category", &QXToolbarTool::setCategory);
  flag("Checked", &QXToolbarTool::setChecked);
  text("Description", &QXToolbarTool::setDescription);
  flag("Enabled", &QXToolbarTool::setEnabled);
  number("HelpContextID", &QXToolbarTool::setHelpContextID);
  text("MacroArgs", &QXToolbarTool::setMacroArgument);
  number("ROState", &QXToolbarTool::setROState);
  number("Style", &QXToolbarTool::setStyle);
  text("Text", &QXToolbarTool::setText);
  text("ToolTipText", &QXToolbarTool::setToolTipText);
  flag("Visible", &QXToolbarTool::setVisible);

  if (element.hasChildNodes()) {
    ignoringErrors([&] {
      const Node image = element.selectSingleNode(QStringLiteral("ExtensionImage"));
      if (image.isNull()) return;
      const QVariant bytes = qx::com::call(QXUtilitiesObject(), "QX_Util_DecodeBase64", {image.text()});
      tool->SetPicture(qx::com::call(QXUtilitiesObject(), "QX_Util_PictureFromByteArray", {bytes}));
    });
  }
  ignoringErrors([&] {
    qint32 flags = tool->UpdateFlags();
    if (tool->Visible()) flags = kShownFlag;
    tool->setUpdateFlags(flags | kPlacedFlag);
  });
  ignoringErrors([&] {
    if (element.hasAttribute(QStringLiteral("Hidden")) && IsTrueValue(element.getAttribute(QStringLiteral("Hidden"))))
      m_toolBar->Options()->AddHiddenCommand(tool->toolID());
  });
}

Ptr<QXToolbarTool> QXToolbar::FindBandEntryTool(const QString& name, qint32 toolID, const Node& extension) {
  Ptr<QXToolbarTool> tool;
  ignoringErrors([&] {
    tool = Tools()->item(name);
    if (extension.isNull()) return;
    // In a menu extension file a tool of that name counts only with the add-in's id.
    if (tool && tool->toolID() != toolID) tool.reset();
    if (!tool)
      tool = Tools()->item(GetExtensionToolKey(extension.getAttribute(QStringLiteral("ExtensionGUID")), toolID));
  });
  return tool;
}

void QXToolbar::ReadBandDefinition(const Node& element, bool extensionFile) {
  const qint32 type = requiredLong(element, QStringLiteral("Type"));
  const QString name = requiredText(element, QStringLiteral("Name"));
  const Node extension = extensionFile ? element.parentNode().parentNode() : Node();
  const QString guid = extensionFile ? extension.getAttribute(QStringLiteral("ExtensionGUID")) : QString();

  qint32 bandToolID = 0;
  qint32 popupToolID = 0;
  if (type == kPopupBandType) {
    if (extensionFile)
      ignoringErrors([&] { popupToolID = qx::vb::CLng(element.getAttribute(QStringLiteral("ToolID"))); });
    const Ptr<QXToolbarTool> tool = FindBandEntryTool(name, popupToolID, extension);
    if (!tool) return;  // a pop-up band needs the tool that opens it
    bandToolID = tool->toolID();
  }

  QXToolbarBand* band = nullptr;
  if (!extensionFile) {
    band = Bands()->Add(name, type, bandToolID, kPopupKind);
  } else {
    // An extension file extends a band of that name when there is one.
    ignoringErrors([&] { band = Bands()->find(name); });
    if (!band)
      band = Bands()->Add(type == kPopupBandType ? GetExtensionToolKey(guid, popupToolID) : name, type, bandToolID,
                          kPopupKind);
  }
  if (!band)
    throw ComError(qx::com::ObjectVariableNotSet,
                   QStringLiteral("The band of %1 was not made.").arg(describe(element)));
  if (type != kPopupBandType) {
    band->setCustomizable(true);
    band->setVisible(qx::vb::CBool(requiredText(element, QStringLiteral("Visible"))));
    band->setWrappable(qx::vb::CBool(requiredText(element, QStringLiteral("Wrappable"))));
    band->setCaption(requiredText(element, QStringLiteral("Caption")));
  }

  QXToolbarTools* bandTools = band->Tools();
  bool placedAfter = false;
  qint32 previousPosition = -1;
  for (Node entry : element.selectNodes(QStringLiteral("QXTool"))) {
    QString subBand;
    Ptr<QXToolbarTool> main;
    ignoringErrors([&] {
      subBand = entry.getAttribute(QStringLiteral("SubBand"));
      if (!extensionFile)
        main = Tools()->item(entry.getAttribute(QStringLiteral("Name")));
      else
        main = Tools()->item(GetExtensionToolKey(guid, qx::vb::CLng(entry.getAttribute(QStringLiteral("ToolID")))));
    });
    if (!main) {
      // The definition file's band keeps the entries read so far; an extension file is wrong.
      if (!extensionFile) break;
      throw ComError(
          kUnknownExtensionToolError,
          FormatLocalString(LocalString(kMissingEntryText), {entry.getAttribute(QStringLiteral("Name")), name}),
          QStringLiteral("AddDefaultBand"));
    }

    const bool visible = main->Visible();
    qint32 position = -1;
    if (extensionFile) {
      qint32 previousId = 0;
      ignoringErrors([&] {
        const QString text = entry.getAttribute(QStringLiteral("ExtensionPreviousToolID"));
        if (!text.isEmpty()) previousId = qx::vb::CLng(text);
      });
      if (previousId > 0) {
        position = bandTools->IndexOfControlById(previousId);  // 1-based: the position right after it
        placedAfter = true;
      } else if (placedAfter && previousPosition >= 0) {
        position = previousPosition + 1;
      }
    }
    const Ptr<QXToolbarTool> added = bandTools->add(main->toolID(), main->name(), false, false, visible, position);
    main->setVisible(visible);
    previousPosition = position;
    if (!added) continue;
    added->setBeginGroup(optionalBool(entry, QStringLiteral("BeginGroup")).value_or(false));
    added->setCaption(entry.getAttribute(QStringLiteral("Caption")));

    if (!subBand.isEmpty()) {
      ignoringErrors([&] {
        QString popupName = main->name();
        if (main->IsExtensionTool())
          if (QXToolBarExtension* e = ExtensionTools()->ItemByQXToolbarID(main->toolID()))
            popupName = GetExtensionToolKey(guid, e->ExtensionToolID());
        QXToolbarBand* popup = Bands()->find(popupName);
        if (!popup) {
          if (commandLineOptions().gQAReporting)
            ShowMessage(FormatLocalString(LocalString(kMissingSubBandText), {subBand}));
          return;
        }
        added->setSubBand(popup);
      });
    }
  }
}

bool QXToolbar::ParseShortcutKey(const Node& element, qint32& flags, qint32& key, qint32& toolID) {
  QString text;
  try {
    text = element.getAttribute(QStringLiteral("ShortcutKey"));
    toolID = requiredLong(element, QStringLiteral("ToolID"));
  } catch (const ComError&) {
    return false;
  }
  const ShortcutBinding binding = ParseShortcutText(text);
  flags = binding.flags;
  key = binding.key;
  return key != 0 && toolID != 0;
}

// ---- after either road ----------------------------------------------------------------------

void QXToolbar::LoadFromRejectedFile(const QString& path) {
  // Only the layout and the key bindings are wanted from a rejected file; what cannot be had
  // is left out.
  qx::xml::Document rejected = qx::xml::Document::create();
  bool loaded = false;
  ignoringErrors([&] {
    rejected.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
    loaded = rejected.load(path);
  });
  if (!loaded) return;
  ignoringErrors([&] { m_lastDockState = takeDockState(rejected); });
  qx::ui::KeyBindings* bindings = m_toolBar->KeyBindings();
  for (Node accel : rejected.selectNodes(QStringLiteral("//Shortcuts/Accel"))) {
    ignoringErrors([&] {
      bindings->Add(qx::vb::CLng(accel.getAttribute(QStringLiteral("virt"))),
                    qx::vb::CLng(accel.getAttribute(QStringLiteral("key"))),
                    qx::vb::CLng(accel.getAttribute(QStringLiteral("Id"))));
    });
  }
}

void QXToolbar::AddVersionControls(const QString& version, const QString& locale) {
  const QString controls[][2] = {{QStringLiteral("QXVersion"), version},
                                 {QStringLiteral("QXTBVersion"), QString::number(kFormatVersion)},
                                 {QStringLiteral("QXTBLocale"), locale}};
  for (const auto& [name, value] : controls) {
    const Ptr<QXToolbarTool> tool = Tools()->add(GetNextInternalToolID(), name, false, false, true, -1);
    if (!tool) throw ComError(qx::com::ObjectVariableNotSet, QStringLiteral("The %1 control was not made.").arg(name));
    tool->setCaption(value);
    tool->setVisible(false);
    tool->setEnabled(false);
  }
}

void QXToolbar::ApplyLook() {
  // The theme, sizes and fonts reach the controls once, after the last of them is set.
  const qx::ui::OptionsBatch batch(m_toolBar.get());
  const qx::com::ObjectRef productFont = dockServices().CreateProductFont();
  ApplyToolbarTheme();
  qx::ui::TabWorkspace* workspace = m_toolBar->ShowTabWorkspace(true);
  setWorkspace(workspace);
  if (workspace) {
    workspace->setProperty("Appearance", kWorkspaceAppearance);
    workspace->setProperty("Color", kWorkspaceColor);
    workspace->SetIconSize(kTabIconSize, kTabIconSize);
    if (productFont) workspace->setFont(qx::com::toVariant(productFont));
  }

  qx::ui::CommandBarsOptions* options = m_toolBar->Options();
  const auto iconSize = [](qint32 keyId, qint32 byDefault) {
    const QString value = mainSetting(keyId, 10);
    return qx::vb::IsNumeric(value) ? qx::vb::CLng(value) : byDefault;
  };
  options->setToolBarIconSize(iconSize(kToolBarIconSizeKey, 16));
  options->setLargeIconSize(iconSize(kLargeIconSizeKey, 32));
  options->setPopupIconSize(iconSize(kPopupIconSizeKey, 16));
  if (const qx::com::ObjectRef menuFont = dockServices().CreateMenuFont())
    options->setFont(qx::com::toVariant(menuFont));
  options->setToolTipStyle(kToolTipStyle);
  options->setToolTipMaxWidth(kToolTipWidth);
}

}  // namespace qx::main
