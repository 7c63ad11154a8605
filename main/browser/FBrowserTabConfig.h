#pragma once
// The browser tab configuration dialog: one page per browser tab, and for the current page a
// tree of the diagram and definition types the tab lists. Its model is built when the dialog is
// first activated, from the configuration document gBrowserTabsDoc (read again from its file
// unless the same file is loaded and unedited) or, when the document holds no real tab, from
// the engine's browser collections. Tab 0 is always the engine's collection 0.
//
// The form is also used without being shown: the start-up save and the re-application of an
// override file run its loading operations directly.
#include "platform/xml/Document.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace qx::ui {
class TabStrip;
}

namespace qx::main {

// The title of the browser tab dialog and of its messages.
inline constexpr qint32 kBrowserTabsCaption = 233;

class FBrowserTabConfig : public QDialog {
  Q_OBJECT

 public:
  explicit FBrowserTabConfig(QWidget* parent = nullptr);
  ~FBrowserTabConfig() override;

  // The user opened a file of his own with Open. Public form state: it keeps its value from
  // one showing to the next, so callers clear it before showing the dialog.
  static bool gUserSelectedHisOwnOverrideFile;

  // Shows the dialog modally (over `owner`); returns when it has been unloaded.
  void ShowModal(QWidget* owner = nullptr);

  // True, with the path of the file to apply, when an override configuration is found; picks
  // the file by "BrowserTabsOverrideOption" and writes the choice back.
  bool BrowserTabOverridesExist(QString& OverrideFileNameRet);
  void FBrowserTabConfig_ConfigureForLocalisation();

  // Events.
  void Form_Load();
  void Form_Activate();
  void SSTab1_Click(qint32 previousTab);
  void cmdCancel_Click();

  // Saving and applying (the OK handler and its helpers), the start-up save, the re-application
  // of an override file and the resets.
  void BrowserTabsStartUpConfigSave(const QString& CurrentEncyPath);
  void RedoBrowserTabsUsingOverrides(const QString& OverrideFileName);
  void ForceSaveProcessing();
  void cmdOK_Click();
  void AddQUILLTabs(qx::xml::Document& doc);
  void ReadBrowserTabsFile();
  void ResetBrowserTabs(bool allTabs);
  bool ChooseSaveTarget();
  bool IsTabEmpty(const QString& key) const;

  // Editing commands.
  void tvTreeView_MouseUp();
  void tvTreeView_KeyUp();
  void cmdAddNewTab_Click();
  void cmdDeleteTab_Click();
  void cmdRenameTab_Click();
  void cmdResetTab_Click();
  void cmdResetAll_Click();
  void cmdOpen_Click();

  // The metamodel's types of one class (1 diagram, 3 definition types) by lower-case name, the
  // first of two equal names kept. By default the object model's MetaModel of the application's
  // encyclopedia; tests put another source in.
  using TypeMapSource = std::function<QHash<QString, qint32>(qint32 itemClass)>;
  static TypeMapSource typeMapSource;

  // Model operations.
  void ShowFileLocation();
  bool HasBrowserTabs() const;
  void LoadFromEngine();
  void LoadAvailableTypes();
  void LoadTabTypesFromEngine(qint32 tab);
  void LoadFromXml();
  bool LoadTabTypes(qint32 tab);
  void ArrangeTabs();
  void AddTabType(const QString& tabKey, qint32 major, const QString& typeName, qint32 nodeKind);
  void RemoveTabTypes(qint32 tab);

  // One type a tab can list, or one type a tab lists.
  struct AvailableType {
    qint32 major = 0;
    QString name;
    bool operator==(const AvailableType&) const = default;
  };
  struct TabType {
    qint32 tab = 0;
    qint32 major = 0;
    QString name;
    bool operator==(const TabType&) const = default;
  };

  // The model, for the commands of the dialog and for tests.
  qint32 m_lngTabCount = 0;
  QList<QString> m_astrTabName;
  QList<QString> m_astrTabShortName;
  QList<QString> m_astrModelBased;
  QList<QString> m_astrPackageBased;
  QList<bool> m_ablnAllDiagrams;
  QList<bool> m_ablnAllDefinitions;
  QList<AvailableType> m_astrAvailableTypes;
  QList<TabType> m_astrTabTypes;
  qint32 m_intCurrentTab = 0;
  qint32 m_lngCheckedCount = 0;
  QString m_strOpenedFile;
  QString m_strConfigFile;
  bool m_blnFileLoaded = false;
  bool m_blnActivated = false;
  bool m_blnStartUpSave = false;
  bool m_blnRedo = false;
  bool m_blnSaveFailed = false;
  bool m_fillingTree = false;    // the tree is being filled: its changes are no edits  // the last write of the configuration file failed

  // The tab types of one tab, in model order.
  QList<TabType> typesOf(qint32 tab) const;

  // Controls, for the commands of the dialog and for tests.
  qx::ui::TabStrip* SSTab1 = nullptr;
  QTreeWidget* tvTreeView = nullptr;
  QLabel* lblFileLocation = nullptr;
  QLabel* lblAvailableDgmsAndDefs = nullptr;
  QGroupBox* fraTabFileOptions = nullptr;
  QGroupBox* fraConfigureOneTab = nullptr;
  QPushButton* cmdOpen = nullptr;
  QPushButton* cmdResetAll = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdResetTab = nullptr;
  QPushButton* cmdRenameTab = nullptr;
  QPushButton* cmdDeleteTab = nullptr;
  QPushButton* cmdAddNewTab = nullptr;
  // The tree's place as ArrangeTabs fitted it (twips).
  double treeLeft = 0, treeTop = 0, treeWidth = 0, treeHeight = 0;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void setTabCount(qint32 count);
  void resizeTabArrays();
  void fillTreeClass(qint32 tab, qint32 major, const QString& key, const QString& text, QList<bool>& allChecked);
  void unload();
};

}  // namespace qx::main
