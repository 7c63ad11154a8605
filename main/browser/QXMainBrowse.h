#pragma once
// The main browser pane (user control QXMainBrowse): one tab page per browser-tab collection of
// the engine on a multi-row tab strip (SSTab1), each page holding a tree-browser control
// (Qxsl1, indexed by tab). A tree is loaded the first time its page is shown. The pane answers
// menu-state questions from the tree and the command bars, forwards member calls to the tree of
// the current page and raises the trees' notifications as its own events to the host (FBrowse).
// Per-tab state is sized by the number of collections the engine reports, without a cap.
#include "main/browser/MainBrowsePane.h"
#include "main/infrastructure/PaneInterfaces.h"

#include "platform/engine/controls/QXTreeBrowser.h"
#include "platform/ui/TabStrip.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace qx::main {

class QXMainBrowse : public QWidget, public MainBrowsePane, public BrowserControl, public ClassicBrowseControl {
  Q_OBJECT
  Q_PROPERTY(bool NoAutoLoad MEMBER NoAutoLoad)
  Q_PROPERTY(qint32 QXClass READ QXClass WRITE setQXClass)
  Q_PROPERTY(bool TabHasDiagrams READ TabHasDiagrams)
  Q_PROPERTY(bool TabHasBrowser READ TabHasBrowser)

 public:
  using Tree = qx::engine::QXTreeBrowser;
  // Makes the tree of a tab page (tests make it fail); raises ComError when it cannot.
  using TreeFactory = std::function<Tree*(QWidget* page, qint32 index)>;

  explicit QXMainBrowse(QWidget* parent = nullptr);
  ~QXMainBrowse() override;

  bool NoAutoLoad = false;

  void setNoAutoLoad(bool noAutoLoad) override { NoAutoLoad = noAutoLoad; }
  Q_INVOKABLE void Terminate() override;
  Q_INVOKABLE void Init() override;
  Q_INVOKABLE void NewRequested(qint32& request) override;
  // A command code is an Integer of the tree's: one out of its range raises 6.
  Q_INVOKABLE bool MenuVisible(qint32 command) override;
  Q_INVOKABLE bool MenuEnabled(qint32 command) override;
  Q_INVOKABLE bool MenuChecked(qint32 command) override;
  Q_INVOKABLE QString MenuText(qint32 command) override;
  Q_INVOKABLE void MenuActivated(qint16 command) override;
  Q_INVOKABLE void RefreshAllTabs() override;
  void LoadCurrentTab() override;
  Q_INVOKABLE void AdjustForDeletedObject(qint32& KeyOfDeletedObject) override;
  Q_INVOKABLE void AdjustForRekeyedObject(qint32& OldKeyOfObject, qint32& NewKeyOfObject) override;
  Q_INVOKABLE void AdjustForNewObject(qint32& KeyOfNewObject) override;
  Q_INVOKABLE void OpenCloseNode(qint32& ControlBlock, qint32& LineagePtr, qint32& OpenNode) override;
  Q_INVOKABLE void BrowserCloseUnlockEncy() override;
  qint32 QXClass() const;
  void setQXClass(qint32 tab) override;
  bool TabHasDiagrams() const override;
  bool TabHasBrowser() const override;
  Q_INVOKABLE void ExpandAll() override;
  Q_INVOKABLE void CheckMenu(qint16& command, bool& state) override;
  Q_INVOKABLE void SetFocusToBrowserTree() override;
  Q_INVOKABLE void Force_FocusChangeEvent() override;

  // Tabs per row for a pane `width` twips wide whose strip has `rows` rows, with `count` tabs
  // whose widest captions are shortWidth (short names) and longWidth (long names), both with
  // their margins; longCaptions receives whether the long names are shown.
  static qint32 TabsPerRowFor(double width, qint32 rows, qint32 count, double shortWidth, double longWidth,
                              bool& longCaptions);

  static TreeFactory setTreeFactory(TreeFactory factory);

  qx::ui::TabStrip* SSTab1() const { return strip_; }
  Tree* Qxsl1(qint32 index) const;
  qint32 browserTabCount() const { return tabCount_; }
  bool longCaptions() const { return longCaptions_; }
  // Whether a tab's tree has been loaded (its marker is "1").
  bool isTreeLoaded(qint32 index) const;

 signals:
  void OpenMenu();
  void OpenObject(qint32 major, qint32 minor, qint32 id, bool& opened, bool readOnly);
  void CopyObject(qint32 major, qint32 minor, qint32 id, bool& cancel);
  void DeleteObject(qint32 major, qint32 minor, qint32 id, const QString& name, bool& cancel);
  void GeneralNotice(const QString& text);
  void NewObject(qint32 major, qint32 minor, const QString& name);
  void FocusChange(qint32 value1, qint32 value2, qint32 value3);
  void Details(bool show, bool refresh);
  void QXClassChanged();
  void KeyDown(qint16& KeyCode, qint16& Shift);
  void KeyUp(qint16& KeyCode, qint16& Shift);
  void ShowNode(qint16 TabIndex, const QString& TabName, qint32 ddId, qint32 Major, qint32 Minor, const QString& Name,
                const QString& Memo, qint32 LockFlags, qint32& RetCode);
  void PublishAssets(QObject* items, bool& flag);
  void Exportxml(QObject* items, bool& flag, bool option);
  void GenerateUserProp(QObject* items, bool& flag);
  void ImportAssets();
  void MatrixViewer(QObject* items, bool& flag);
  void ConfigureTabs();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TabState {
    QString shortName, longName;
    qint32 focus[3] = {0, 0, 0};
    bool hasDiagrams = false;
    bool loaded = false;  // the tree's marker
  };

  Tree* makeTree(qint32 index);
  void connectTree(Tree* tree, qint32 index);
  void tabChanged();
  void loadTree(qint32 index);
  void resizeLayout();
  void measureCaptions();
  bool currentIsBrowserTab() const;
  Tree* currentTree() const;
  // Ctrl+Tab and Ctrl+Shift+Tab: true when the key switched the tab.
  bool switchTabByKey(qint16 keyCode, qint16 shift);
  bool stateWanted(qint16 command, qint32 bit, bool visibility);

  qx::ui::TabStrip* strip_ = nullptr;
  std::vector<QPointer<Tree>> trees_;
  std::vector<TabState> tabs_;
  bool initialising_ = false;
  bool initialised_ = false;
  double shortCaptionWidth_ = 0;
  double longCaptionWidth_ = 0;
  bool longCaptions_ = true;
  qint32 tabCount_ = 0;
};

}  // namespace qx::main
