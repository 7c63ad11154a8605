/*
 * Runs the program's docking panes on top of a DockingControl. Init connects the control, and
 * SetState applies a saved layout, empties the maps and renumbers the panes, so it has to come
 * before forms are docked. Dock enters a form in two maps, by window key and by pane id, and
 * DestroyPaneByPane takes it out again. A pane's tag holds its type, plus the kPaneInUse bit while
 * a form occupies it; a pane without the bit is a placeholder that Dock can fill. The control's
 * events come back through onAction, which can refuse a close and cleans up after one.
 */
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/ObjectModelAccess.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/commandbars/DockServices.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/commandbars/PaneForm.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/ShellHelpers.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/docking/DockingView.h"
#include "platform/com/Events.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>

namespace qx::main {

using qx::com::ObjectRef;
using qx::com::Ptr;
using qx::ui::DockingControl;
using qx::ui::DockingPane;
using qx::ui::DockFrame;
using qx::ui::DockingLayout;
using qx::ui::DockNode;
using qx::ui::DockSide;

namespace {

constexpr qint32 kStringOutOfPaneIds = 366;  // "{0} has used up its pane ids ..."
constexpr qint32 kStringProductText = 55022;
constexpr qint32 kStringMatrixBrowserMacro = 55912;
// The time after a floating pane starts to close in which onAction refuses further closes.
constexpr qint64 kFloatCloseGuardMs = 500;

const QString kFrameworkGetTagMacro = QStringLiteral("MAC_QXAUTO.Framework.GetTag");
const QString kFrameworkOpenMacro = QStringLiteral("MAC_QXAUTO.FRAMEWORK.VIEWERMANUALOPENTAG");

// Lets pending window messages run (the control's events may re-enter).
void letMessagesRun() {
  // Handlers that run here may close panes or take the control away, so callers test their
  // pointers again afterwards.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The key of m_formById: pane 12 is filed under "12ID".
QString idKey(qint32 paneId) { return QString::number(paneId) + QStringLiteral("ID"); }

QString uiSection() { return QString::fromLatin1(kUserInterfaceSection); }

// The control's docking direction for a position.
DockSide directionOf(qint32 position) {
  switch (position) {
    case QXDOCKState_Top: return DockSide::Top;
    case QXDOCKState_Bottom: return DockSide::Bottom;
    case QXDOCKState_Left: return DockSide::Left;
    case QXDOCKState_Right: return DockSide::Right;
    // A floating position also ends here. Dock first creates such a pane at the left and then
    // floats it.
    default: return DockSide::Left;
  }
}

bool readsTrue(const QString& key, const QString& defaultValue) {
  // Just an exact "T" counts as true; "t", "Y" or an empty value reads as false.
  return GetIni(uiSection(), key, defaultValue) == u"T";
}

}  // namespace

QXDockSystem::QXDockSystem(QWidget* mainWindow, qx::ui::CommandBars* commandBars, qx::ui::ImageManager* imageManager)
    : m_mainWindow(mainWindow), m_commandBars(commandBars), m_imageManager(imageManager) {}

QXDockSystem::~QXDockSystem() {
  // The handlers capture this, so they are cut off before the members they use are destroyed.
  for (const QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
}

// ---- set-up ---------------------------------------------------------------------------------

QVariant QXDockSystem::Init(DockingControl* control) {
  // Init may be called again: the old control's events are disconnected first, so no handler runs
  // twice or for the wrong control. A null control just detaches.
  for (const QMetaObject::Connection& c : m_connections) QObject::disconnect(c);
  m_connections.clear();
  m_control = control;
  m_freeIds.clear();
  if (!control) return {};
  m_connections << qx::com::connectEvent(control, &DockingControl::Action, this,
                                         [this](int action, ObjectRef pane, QVariant& cancel) {
                                           onAction(action, pane, cancel);
                                         });
  m_connections << qx::com::connectEvent(control, &DockingControl::AttachRequest, this,
                                         [this](ObjectRef pane) { onAttachRequest(pane); });
  // Each group of settings has its own error guard. An error skips the rest of its group, and the
  // later groups still run.
  qx::com::ignoreComError([&] { control->setCommandBars(ObjectRef(m_commandBars.data())); });
  qx::com::ignoreComError([&] {
    qx::ui::DockingOptions* options = control->options();
    options->put_Item(9, true);
    options->put_Item(6, true);
    options->put_Item(10, true);
    options->put_Item(qx::ui::DockingOptions::HideClientOption, false);
    options->put_Item(15, true);
    options->put_Item(22, true);
  });
  qx::com::ignoreComError([&] {
    control->PanelSettings().as<qx::ui::NumberedSettings>()->put_Item(2, true);
    control->TipSettings().as<qx::ui::NumberedSettings>()->put_Item(1, 1);
  });
  qx::com::ignoreComError([&] {
    if (!m_imageManager) return;
    qx::ui::ImageManagerIcons* icons = m_imageManager->Icons();
    control->setIcons(ObjectRef(icons));
    // Pane icon ids are ids of the image manager's icons.
    if (qx::ui::DockingView* view = qx::ui::DockingView::of(control)) {
      // The view may ask for icons after the image manager's icons are gone. The guarded pointer
      // then gives an empty icon instead of a dangling access.
      QPointer<qx::ui::ImageManagerIcons> guarded(icons);
      view->setIconProvider([guarded](int iconId) { return guarded ? guarded->icon(iconId, 16) : QIcon(); });
    }
  });
  // Marks that no fresh id has been worked out yet. RenumberPanes sets the real value, and without
  // it GetNextAvailableDockID starts at 1.
  m_nextNewId = -1;
  qx::com::ignoreComError([&] { SetKitResourceFile(); });
  return {};
}

// Builds the resource path from the install folder, a fixed name and the first three characters of
// the Locale setting. An empty setting gives "SuitePro.Resource409.dll". An error in one of the
// lookups leaves before the assignment, so the earlier path stays; Init ignores that error.
void QXDockSystem::SetKitResourceFile() {
  const qint32 hWnd = qint32(m_mainWindow ? qx::ui::handleOf(m_mainWindow) : 0);
  const QString folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {hWnd, qx::contracts::QXSF_QXModelerInstallPath, false})
                             .toString();
  const QString withSlash = qx::com::call(FileUtilsObject(), "QX_File_AddSlashIfNeeded", {folder}).toString();
  QVariant locale = QString();
  // The setting comes back through the by-reference argument, not as the call's result.
  qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                {QStringLiteral("Locale"), qx::com::byRef(locale), 3, QStringLiteral("Modelhall")});
  QString localeText = locale.toString().left(3);
  if (localeText.isEmpty()) localeText = QStringLiteral("409");
  qx::ui::CommandBarsGlobalSettings::instance()->m_resourceFile =
      withSlash + QStringLiteral("SuitePro.Resource") + localeText + QStringLiteral(".dll");
}

void QXDockSystem::ApplyDockTheme() {
  if (!m_control) return;
  try {
    // Below 9 bits of colour the fixed theme 1 is used and the user's settings are not read.
    if (GetScreenColourDepth() < 9) {
      m_control->setTheme(1);
      return;
    }
    // -1, which is also the default, stands for no choice and becomes theme 2. Text without a
    // leading number becomes 0, as Val does.
    qint32 theme = qint32(qx::vb::Val(GetIni(uiSection(), QStringLiteral("DockTheme"), QStringLiteral("-1"))));
    if (theme == -1) theme = 2;
    m_control->setTheme(theme);
    m_control->options()->setLunaColors(GetIni(uiSection(), QStringLiteral("UseLuna"), QStringLiteral("T")) != u"F");
  } catch (const qx::com::ComError&) {
    // The member ends on an error; the theme stays as far as it got.
  }
}

// ---- layout ---------------------------------------------------------------------------------

void QXDockSystem::SetState(const QString& layout) {
  // An empty text is no saved layout (a first start): the panes stay as they are, unreported.
  if (m_control && !layout.trimmed().isEmpty()) qx::com::ignoreComError([&] { m_control->loadState(layout); });
  // Ids are given out anew below, so entries and free ids from before would point at the wrong
  // panes. This happens also for an empty layout text: forms docked earlier are no longer known
  // afterwards.
  m_paneByWindow.clear();
  m_formById.clear();
  m_freeIds.clear();
  ApplyDockTheme();
  // Renumbering, theme and font are guarded separately, so a failure in one does not keep the
  // others from running.
  qx::com::ignoreComError([&] { RenumberPanes(); });
  if (m_control) qx::com::ignoreComError([&] { dockServices().ApplyPaneFont(m_control.data()); });
}

void QXDockSystem::RenumberPanes() {
  if (!m_control) return;
  const QList<DockingPane*> panes = m_control->panes();
  // Ids become the 1-based places in the control's list, which closes gaps left by the loaded
  // layout. The counter for fresh ids has to follow, or a new pane could get an id in use.
  for (qsizetype i = 0; i < panes.size(); ++i) panes.at(i)->setId(qint32(i + 1));
  m_nextNewId = NextIdAfterRenumber();
}

// Five panes carry the ids 1 to 5 afterwards, and the next fresh id is 7.
qint32 QXDockSystem::NextIdAfterRenumber() { return m_control ? m_control->Count() + 2 : -1; }

QString QXDockSystem::GetState() {
  if (!m_control) return {};
  try {
    return m_control->saveState();
  } catch (const qx::com::ComError&) {
    return {};
  }
}

void QXDockSystem::Load(const QString& path) {
  QString text;
  QFile file(path);
  // A file that cannot be opened leaves the text empty, which SetState treats as no saved layout.
  if (file.open(QIODevice::ReadOnly)) {
    text = QString::fromUtf8(file.readAll());
    // Save ends the text with a line break.
    if (text.endsWith(u"\r\n"))
      text.chop(2);
    else if (text.endsWith(u'\n'))
      text.chop(1);
  }
  SetState(text);
}

void QXDockSystem::Save(const QString& path) {
  // The layout is taken before the file is opened, because opening truncates it.
  const QString text = GetState();
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qx::com::raiseError(75, QStringLiteral("Path/File access error: %1").arg(path), QStringLiteral("QXDockSystem"));
  // Load removes this line break again, so the layout text comes back as it was.
  const QByteArray bytes = text.toUtf8() + "\n";
  if (file.write(bytes) != bytes.size())
    qx::com::raiseError(75, QStringLiteral("Path/File access error: %1").arg(path), QStringLiteral("QXDockSystem"));
}

// ---- special panes --------------------------------------------------------------------------

QList<QXDockSystem::SpecialPane> QXDockSystem::specialPanes(qint32* viewsExplorers, qint32* frameworkViewers) {
  // Lists the panes whose state is kept between runs, each with its settings key. Where a type may
  // occur several times the key is numbered in the control's order: views explorers get
  // ShowExplorer, ShowExplorer2, ShowExplorer3, and framework viewers ShowFramework1,
  // ShowFramework2. Saving and loading both use this list, so the keys match as long as the order
  // does. Without an open encyclopedia the list is empty and both counts are 0.
  QList<SpecialPane> result;
  qint32 explorers = 0;
  qint32 frameworks = 0;
  if (m_control && openEncyclopediaObject()) {
    for (DockingPane* pane : m_control->panes()) {
      SpecialPane sp;
      sp.pane = pane;
      sp.type = GetTagID(pane->Tag());
      switch (sp.type) {
        case PaneTypeProperties: sp.key = QStringLiteral("ShowProperties"); break;
        case PaneTypeClassicExplorer: sp.key = QStringLiteral("ShowClassicExplorer"); break;
        case PaneTypeFrameworkViewer:
          ++frameworks;
          sp.key = QStringLiteral("ShowFramework") + QString::number(frameworks);
          sp.firstOfType = frameworks == 1;
          break;
        case PaneTypeMenuBrowser: sp.key = QStringLiteral("ShowMatrixBrowser"); break;
        case PaneTypePictureBrowser: sp.key = QStringLiteral("ShowPicBrowser"); break;
        case PaneTypeViewsExplorer:
          ++explorers;
          sp.key = explorers == 1 ? QStringLiteral("ShowExplorer") : QStringLiteral("ShowExplorer") + QString::number(explorers);
          sp.firstOfType = explorers == 1;
          break;
        case PaneTypePreview: sp.key = QStringLiteral("ShowDgmPreview"); break;
        case PaneTypeReferencedBy: sp.key = QStringLiteral("ShowReferenceBy"); break;
        // This continues the loop over the panes, so a pane of another type is not added to the
        // list.
        default: continue;
      }
      result << sp;
    }
  }
  if (viewsExplorers) *viewsExplorers = explorers;
  if (frameworkViewers) *frameworkViewers = frameworks;
  return result;
}

// Counts the same eight types that specialPanes lists, but does not need an open encyclopedia.
qint16 QXDockSystem::GetSpecialPanesCount() {
  if (!m_control) return 0;
  qint16 count = 0;
  for (DockingPane* pane : m_control->panes()) {
    switch (GetTagID(pane->Tag())) {
      case PaneTypeProperties:
      case PaneTypeClassicExplorer:
      case PaneTypeFrameworkViewer:
      case PaneTypeMenuBrowser:
      case PaneTypePictureBrowser:
      case PaneTypeViewsExplorer:
      case PaneTypePreview:
      case PaneTypeReferencedBy: ++count; break;
      default: break;
    }
  }
  return count;
}

void QXDockSystem::SaveSpecialPanesState(bool saveActive) {
  if (reducedShell()) return;  // the reduced shell has no special panes
  try {
    qint32 explorers = 0;
    qint32 frameworks = 0;
    const QList<SpecialPane> panes = specialPanes(&explorers, &frameworks);
    for (const SpecialPane& sp : panes) {
      if (sp.type == PaneTypeFrameworkViewer) WriteIni(uiSection(), sp.key + QStringLiteral("Title"), sp.pane->Title());
      WriteIni(uiSection(), sp.key, sp.pane->Closed() ? QStringLiteral("F") : QStringLiteral("T"));
      WriteIni(uiSection(), sp.key + QStringLiteral("Selected"), sp.pane->Selected() ? QStringLiteral("T") : QStringLiteral("F"));
      WriteIni(uiSection(), sp.key + QStringLiteral("Active"), QString());
    }
    // The active pane is kept as one id under its own key. The id comes from the last Activated
    // event seen by onAction.
    if (saveActive) WriteIni(uiSection(), QStringLiteral("ActivePane"), QString::number(m_activePaneId));

    // Keys of panes that were there in an earlier run: cleared up to the first empty one.
    auto clearStale = [](const QString& prefix, qint32 n, bool withTitle) {
      // With three views explorers saved earlier and one now, this starts at ShowExplorer2, clears
      // 2 and 3, finds 4 empty and stops. The value has to be read before the key is cleared,
      // since it decides whether to go on.
      for (;;) {
        ++n;
        const QString key = prefix + QString::number(n);
        const QString value = GetIni(uiSection(), key, QString());
        WriteIni(uiSection(), key, QString());
        WriteIni(uiSection(), key + QStringLiteral("Selected"), QString());
        WriteIni(uiSection(), key + QStringLiteral("Active"), QString());
        if (withTitle) WriteIni(uiSection(), key + QStringLiteral("Title"), QString());
        if (value.isEmpty()) break;
      }
    };
    clearStale(QStringLiteral("ShowExplorer"), explorers, false);
    clearStale(QStringLiteral("ShowFramework"), frameworks, true);
  } catch (const qx::com::ComError&) {
    // Ends at the first error; what was written stays.
  }
}

// The steps add up: 1 recalculates the layout, 2 also evens out the splitters, and 3 redraws the
// panes as well.
void QXDockSystem::refreshControl(int calls) {
  if (!m_control) return;
  if (calls >= 1) m_control->RecalcLayout();
  if (calls >= 2) m_control->NormalizeSplitters();
  if (calls >= 3) m_control->RedrawPanes();
}

// Does the same three steps as refreshControl(3), but lets messages run around each one. The
// control may go away meanwhile, so it is tested again before each step.
void QXDockSystem::refreshAfterRestore() {
  letMessagesRun();
  if (!m_control) return;
  m_control->RecalcLayout();
  letMessagesRun();
  if (m_control) m_control->NormalizeSplitters();
  letMessagesRun();
  if (m_control) m_control->RedrawPanes();
  letMessagesRun();
}

// Restores the special panes in passes chosen by mode. Mode 0 opens each pane type saved as shown,
// 3 just the picture browser and 4 just the views explorers. Mode 1 selects the visible panes that
// were saved as selected, and 2 the pane saved as active. Any other mode does nothing. Modes 1 and
// 2 depend on panes that are already there, so they belong after the opening passes.
void QXDockSystem::LoadSpecialPanesState(qint16 mode) {
  if (commandLineOptions().gMinimalStart || reducedShell()) return;
  try {
    const QString activeText = GetIni(uiSection(), QStringLiteral("ActivePane"), QStringLiteral("F"));
    const bool hasActive = activeText != u"F";
    const qint32 activeId = hasActive ? qint32(qx::vb::Val(activeText)) : 0;
    QVariant frameworkTag;  // the tag found for the previous framework viewer of this pass
    DockServices& services = dockServices();

    // The list is taken once, before any opener runs, so panes that the openers add are not
    // visited in this pass.
    const QList<SpecialPane> panes = specialPanes(nullptr, nullptr);
    for (const SpecialPane& sp : panes) {
      DockingPane* pane = sp.pane.get();
      if (!pane->control()) continue;  // went while an earlier pane was restored
      bool refresh = false;
      if (mode == 0 || mode == 3 || mode == 4) {
        if (!readsTrue(sp.key, QStringLiteral("F"))) continue;
        switch (sp.type) {
          case PaneTypePreview:
            if (mode == 0) services.OpenPreviewPane();
            break;
          case PaneTypeReferencedBy:
            if (mode == 0) services.OpenReferencedByPane();
            break;
          case PaneTypeProperties:
            if (mode == 0) services.OpenPropertiesPane();
            break;
          case PaneTypePictureBrowser:
            if (mode == 0 || mode == 3) services.OpenPictureBrowser();
            break;
          case PaneTypeViewsExplorer:
            if (mode != 0 && mode != 4) break;
            // The first views explorer is governed by the global show flags and opens without a
            // given pane. Further ones are sent to their own placeholder by id, so each comes back
            // in its saved place.
            if (sp.firstOfType) {
              CommandBarsState& s = commandBarsState();
              s.gShowExplorer = false;
              s.gShowExplorerSetting = readsTrue(QStringLiteral("ShowExplorer"), QStringLiteral("T"));
              s.gShowExplorer = s.gShowExplorerSetting;
              if (s.gShowExplorer) services.OpenViewsExplorer(0);
            } else {
              services.OpenViewsExplorer(pane->Id());
              refresh = true;
            }
            break;
          case PaneTypeClassicExplorer:
            if (mode == 0) {
              commandBarsState().gShowClassicExplorer = false;
              startupSettings().gEnableClassicExplorer =
                  GetIniBool(MainSection(), QStringLiteral("EnableClassicExplorer"), QStringLiteral("Y"));
              // The saved choice is read again just while the classic explorer is enabled;
              // otherwise the setting flag keeps its value. The flags are set before the opener is
              // called with force false.
              if (startupSettings().gEnableClassicExplorer)
                commandBarsState().gShowClassicExplorerSetting =
                    readsTrue(QStringLiteral("ShowClassicExplorer"), QStringLiteral("F"));
              commandBarsState().gShowClassicExplorer = commandBarsState().gShowClassicExplorerSetting;
              services.OpenClassicExplorer(false);
            }
            break;
          case PaneTypeMenuBrowser:
            if (mode == 0) services.ExecuteMacro(LocalString(kStringMatrixBrowserMacro), nullptr);
            break;
          case PaneTypeFrameworkViewer:
            if (mode == 0) {
              const QString title = GetIni(uiSection(), sp.key + QStringLiteral("Title"), QString());
              // A viewer is found again by its saved title, so one without a title is not opened.
              // The first macro leaves the tag it found in element 0 of its arguments, and the
              // second receives it as its second argument. The tag also goes into the lookup for
              // the next viewer.
              if (!title.isEmpty()) {
                QVariantList getTag{frameworkTag, QString(), title, QStringLiteral("T")};
                services.ExecuteMacro(kFrameworkGetTagMacro, &getTag);
                frameworkTag = getTag.value(0);
                QVariantList open{QVariant(), frameworkTag};
                services.ExecuteMacro(kFrameworkOpenMacro, &open);
              }
            }
            break;
          default: break;
        }
      } else if (mode == 1) {
        if (readsTrue(sp.key + QStringLiteral("Selected"), QStringLiteral("F")) && IsPaneVisible(pane->Id())) {
          pane->Select();
          refresh = true;
        }
      } else if (mode == 2) {
        // The saved id is compared with the present ids, so this finds the right pane just when
        // the numbering is the same as at saving.
        if (readsTrue(sp.key, QStringLiteral("F")) && hasActive && activeId == pane->Id()) {
          pane->Select();
          refresh = true;
        }
      } else {
        return;
      }
      if (refresh) refreshAfterRestore();
    }
  } catch (const qx::com::ComError&) {
    // Ends at the first error.
  }
}

// ---- maps -----------------------------------------------------------------------------------

QWidget* QXDockSystem::formById(qint32 paneId) const { return m_formById.value(idKey(paneId)).data(); }

// Dock adds an entry just after this lookup has found none, so a window has one entry at a time
// and the first match is enough.
DockingPane* QXDockSystem::paneForWindow(const QString& key) const {
  for (const auto& entry : m_paneByWindow)
    if (entry.first == key) return entry.second.get();
  return nullptr;
}

void QXDockSystem::removeWindowEntry(const QString& key) {
  for (qsizetype i = 0; i < m_paneByWindow.size(); ++i)
    if (m_paneByWindow.at(i).first == key) {
      m_paneByWindow.removeAt(i);
      return;
    }
}

QWidget* QXDockSystem::GetFormByPaneId(const QString& key) {
  const auto it = m_formById.constFind(key);
  // An unknown key raises an error here, whereas formById quietly gives null for it.
  if (it == m_formById.constEnd())
    qx::com::raiseError(qx::com::InvalidProcedureCall, {}, QStringLiteral("QXDockSystem"));
  return it.value().data();
}

QWidget* QXDockSystem::GetActiveForm() {
  if (!m_control || !m_control->activePane()) return nullptr;
  return formById(m_control->activePane()->Id());
}

// ---- queries --------------------------------------------------------------------------------

bool QXDockSystem::IsDocked(QWidget* form) { return form && paneForWindow(WindowKey(form)); }

bool QXDockSystem::IsPaneDocked(qint32 paneId) {
  DockingPane* pane = GetPaneByID(paneId);
  return pane && !pane->Floating();
}

qint32 QXDockSystem::DockingArea(QWidget* form) {
  DockingPane* pane = form ? paneForWindow(WindowKey(form)) : nullptr;
  // A form that is not in the map has no area. A closed pane that does not float still counts as
  // docked.
  if (!pane) return kDockingAreaNone;
  return pane->Floating() ? kDockingAreaFloating : kDockingAreaDocked;
}

DockingPane* QXDockSystem::GetPaneByID(qint32 paneId) {
  // Pane ids start at 1, and 0 stands for no pane throughout this class.
  if (paneId == 0 || !m_control) return nullptr;
  return m_control->paneById(paneId);
}

DockingPane* QXDockSystem::GetPaneByhWnd(qint32 hWnd) {
  if (DockingPane* pane = paneForWindow(WindowKey(hWnd))) return pane;
  if (!m_control) return nullptr;
  // The handles that the panes report themselves are the second source, which also finds a window
  // that Dock did not enter in the map.
  for (DockingPane* pane : m_control->panes())
    if (pane->Handle() == hWnd) return pane;
  return nullptr;
}

qint32 QXDockSystem::GetPaneIDByhWnd(qint32 hWnd) {
  DockingPane* pane = GetPaneByhWnd(hWnd);
  return pane ? pane->Id() : 0;
}

bool QXDockSystem::IsPaneVisible(qint32 paneId) {
  DockingPane* pane = GetPaneByID(paneId);
  // Not closed is all that is asked: an auto-hidden pane, or one behind another tab, counts as
  // visible too.
  return pane && !pane->Closed();
}

bool QXDockSystem::IsPaneDisplayingContent(qint32 paneId) {
  DockingPane* pane = GetPaneByID(paneId);
  return pane && pane->Handle() != 0;
}

bool QXDockSystem::IsActivePane() { return !reducedShell() && m_control && m_control->activePane(); }

qint32 QXDockSystem::CountPanesByType(qint32 paneType) {
  qint32 count = 0;
  if (m_control)
    for (DockingPane* pane : m_control->panes())
      if (GetTagID(pane->Tag()) == paneType) ++count;
  return count;
}

qint32 QXDockSystem::FindLastPaneByType(qint32 paneType) {
  if (!m_control) return 0;
  const QList<DockingPane*>& panes = m_control->panes();
  for (qsizetype i = panes.size() - 1; i >= 0; --i)
    if (GetTagID(panes.at(i)->Tag()) == paneType) return panes.at(i)->Id();
  return 0;
}

// The search runs from the end of the list, so of several matches the last one is returned. What
// counts is that the pane holds no window (handle 0), whatever its Closed state.
qint32 QXDockSystem::FindFirstClosedPaneByType(qint32 paneType) {
  if (!m_control) return 0;
  const QList<DockingPane*>& panes = m_control->panes();
  for (qsizetype i = panes.size() - 1; i >= 0; --i)
    if (GetTagID(panes.at(i)->Tag()) == paneType && panes.at(i)->Handle() == 0) return panes.at(i)->Id();
  return 0;
}

// ---- pane ids -------------------------------------------------------------------------------

QVariant QXDockSystem::FreeDockId(qint32 paneId) {
  // An id is entered once even when it is freed twice; otherwise two panes could get it.
  if (!m_freeIds.contains(paneId)) m_freeIds.append(paneId);
  return {};
}

qint32 QXDockSystem::GetNextAvailableDockID() {
  // Freed ids are used before fresh ones, the longest waiting first.
  if (!m_freeIds.isEmpty()) return m_freeIds.takeFirst();
  // Before a layout was applied the fresh ids start at 1 (never 0 or below).
  if (m_nextNewId < 1) m_nextNewId = 1;
  // kLastPaneId itself is still handed out. After that the counter stays one above it, and later
  // calls go on to the steps below whenever no freed id is waiting.
  if (m_nextNewId <= kLastPaneId) return m_nextNewId++;

  // No id left. A pane that hosts a form is never given up for a new one: an empty pane's
  // id is taken, else the new pane is refused.
  qx::com::ignoreComError([] {
    ShowMessage(FormatLocalString(LocalString(kStringOutOfPaneIds), {LocalString(kStringProductText)}), qx::win::vbCritical);
  });
  qx::com::ignoreComError([] { WriteLog(QStringLiteral("Dock system - Out of dock pane IDs")); });
  const qint32 id = takeIdOfEmptyPane();
  if (id == 0) return 0;
  qx::com::ignoreComError([id] { WriteLog(QStringLiteral("Dock system - Re-using dock pane ID : ") + QString::number(id)); });
  return id;
}

qint32 QXDockSystem::takeIdOfEmptyPane() {
  if (!m_control) return 0;
  // The tag, the window handle and both maps must agree that nothing is hosted, because the pane
  // found here is destroyed. The range test leaves out ids that this class would not hand out.
  auto isEmpty = [this](DockingPane* pane) {
    const qint32 id = pane->Id();
    if (id < 1 || id > kLastPaneId || (pane->Tag() & kPaneInUse) || pane->Handle() != 0) return false;
    if (m_formById.contains(idKey(id))) return false;
    for (const auto& entry : m_paneByWindow)
      if (entry.second.get() == pane) return false;
    return true;
  };
  // First a pane whose type keeps another placeholder, then any empty pane; the last first.
  DockingPane* chosen = nullptr;
  const QList<DockingPane*> panes = m_control->panes();
  // If two output panes and one preview pane are empty, an output pane goes first, since another
  // of that type remains. The second loop takes the last empty pane even if it is the single one
  // of its type.
  for (qsizetype i = panes.size() - 1; i >= 0 && !chosen; --i)
    if (isEmpty(panes.at(i)) && CountPanesByType(GetTagID(panes.at(i)->Tag())) > 1) chosen = panes.at(i);
  for (qsizetype i = panes.size() - 1; i >= 0 && !chosen; --i)
    if (isEmpty(panes.at(i))) chosen = panes.at(i);
  if (!chosen) return 0;
  const qint32 id = chosen->Id();
  try {
    // The pane has to be gone before its id is used again, or two panes would answer to one id. If
    // it cannot be destroyed, 0 is returned and the new pane is refused.
    m_control->destroyPane(chosen);
  } catch (const qx::com::ComError&) {
    return 0;
  }
  // The caller uses the id at once, so it must not wait in the free list as well.
  m_freeIds.removeAll(id);
  return id;
}

// ---- docking a form -------------------------------------------------------------------------

void QXDockSystem::SetPaneIcon(DockingPane* pane, qint32 paneType) {
  qint32 icon = 0;
  switch (paneType) {
    case PaneTypeProperties: icon = 10034; break;
    case PaneTypeClassicExplorer: icon = 30005; break;
    case PaneTypeOutput: icon = 155; break;
    case PaneTypeFrameworkViewer: icon = 31239; break;
    case PaneTypeFrameworkEditor: icon = 31240; break;
    case PaneTypeMenuBrowser: icon = 31002; break;
    case PaneTypePictureBrowser: icon = 9; break;
    case PaneTypeViewsExplorer: icon = 30005; break;
    case PaneTypePreview: icon = 145; break;
    case PaneTypeReferencedBy: icon = 761; break;
    default: return;  // other types keep their icon
  }
  pane->setIconId(qint32(qint16(icon)));
}

QSize QXDockSystem::startingSize(QSize formSize, qint32 position) const {
  // A pane docked at the left or right starts with at most a quarter of the main window's
  // width, one docked at the top or bottom with at most a quarter of its height, so that the
  // diagrams keep most of the room; the user may widen it.
  if (!m_mainWindow || position == QXDOCKState_Float) return formSize;
  // In a main window 1600 pixels wide, a form of 900 docked at the left starts at 400 and one of
  // 300 keeps its 300. kSmallestStartingPane is applied last, so it wins over the quarter in a
  // small window. The other dimension is left alone.
  if (position == QXDOCKState_Top || position == QXDOCKState_Bottom)
    formSize.setHeight(qMax(kSmallestStartingPane, qMin(formSize.height(), m_mainWindow->size().height() / 4)));
  else
    formSize.setWidth(qMax(kSmallestStartingPane, qMin(formSize.width(), m_mainWindow->size().width() / 4)));
  return formSize;
}

DockingPane* QXDockSystem::shownPaneAtSide(DockSide side) const {
  if (!m_control) return nullptr;
  const DockingLayout& layout = m_control->layout();
  const DockFrame* frame = layout.sideFrame(side);
  if (!frame || !frame->node) return nullptr;
  DockingPane* shown = nullptr;
  // The loops run through without stopping, so the last shown pane of the side is returned. Closed
  // and auto-hidden panes take up no room there and are passed over.
  for (DockNode* group : layout.groups())
    if (layout.frameOf(group) == frame)
      for (DockingPane* pane : group->panes)
        if (!pane->Closed() && !pane->AutoHidden()) shown = pane;
  return shown;
}

// Puts a form into a pane and returns the pane's id. A form that already has a pane keeps it and
// just gets its icon, selection and a refresh. Otherwise the pane asked for, or else the last of
// the type, takes the form if it is an empty placeholder; if not, a new pane is made. 0 is
// returned without a control or form, when no id is left, or when the pane cannot be created; the
// form has not been changed at that point.
qint32 QXDockSystem::Dock(QWidget* form, qint32 position, qint32 paneType, const QString& caption,
                          QWidget* neighbourForm, bool show, bool attachToPrevious, qint32 paneId) {
  if (!m_control || !form) return 0;
  const DockSide direction = directionOf(position);
  DockingPane* neighbour = neighbourForm ? paneForWindow(WindowKey(neighbourForm)) : nullptr;
  const QString windowKey = WindowKey(form);
  Ptr<DockingPane> pane(paneForWindow(windowKey));
  qint32 result = 0;

  // The pane takes over the form's caption; the form shows none of its own.
  auto takeCaption = [&](DockingPane* p) {
    // The title is read before the form's caption is cleared. A caption given by the caller takes
    // precedence.
    p->setTitle(caption.isEmpty() ? form->windowTitle() : caption);
    form->setWindowTitle(QString());
  };

  if (!pane) {
    const qint32 reuseId = paneId != 0 ? paneId : FindLastPaneByType(paneType);
    DockingPane* candidate = GetPaneByID(reuseId);
    DockingPane* target = nullptr;
    // A pane without the in-use bit is a placeholder. One that is in use is not taken over, but it
    // can still serve as the pane to tab with.
    if (candidate && !(candidate->Tag() & kPaneInUse)) {
      // The form moves into the empty placeholder.
      m_formById.remove(idKey(reuseId));
      removeWindowEntry(windowKey);
      form->hide();
      // Both maps are filled before the pane is shown, because onAttachRequest looks the form up
      // by pane id and would otherwise leave the pane empty.
      m_paneByWindow.append({windowKey, Ptr<DockingPane>(candidate)});
      m_formById.insert(idKey(reuseId), form);
      candidate->setTag(candidate->Tag() | kPaneInUse);
      takeCaption(candidate);
      if (show) {
        qx::com::ignoreComError([&] { m_control->showPane(reuseId); });
        letMessagesRun();
      } else {
        candidate->setClosed(true);
      }
      pane = candidate;
    } else {
      if (candidate && attachToPrevious) target = candidate;
      const qint32 newId = GetNextAvailableDockID();
      if (newId == 0) return 0;  // no id to be had: the form is left as it was
      // A floating pane, or one that will join the target's tabs, needs no neighbour to be placed
      // beside.
      if (position == QXDOCKState_Float || target) neighbour = nullptr;
      // A neighbour that no longer belongs to a control cannot be used to place the new pane.
      if (neighbour && !neighbour->control()) neighbour = nullptr;
      QSize size = startingSize(form->size(), position);
      DockSide placeAt = direction;
      if (!target && !neighbour && position != QXDOCKState_Float)
        if (DockingPane* beside = shownPaneAtSide(direction)) {
          // A side that already shows a pane keeps its room: the new pane shares it (one
          // above the other at the left or right, side by side at the top or bottom), so
          // the diagrams are not narrowed by another column.
          const QSize room = m_control->layout().sideFrame(direction)->node->extent();
          // If the left side is 300 wide and shows a pane, a form with a starting width of 350
          // gets 300 and goes below that pane. Placing it with DockSide::Left would open a second
          // column.
          const bool leftOrRight = direction == DockSide::Left || direction == DockSide::Right;
          if (leftOrRight)
            size.setWidth(room.width());
          else
            size.setHeight(room.height());
          placeAt = leftOrRight ? DockSide::Bottom : DockSide::Right;
          neighbour = beside;
        }
      DockingPane* made = nullptr;
      try {
        made = m_control->createPane(newId, size.width(), size.height(), placeAt, neighbour);
      } catch (const qx::com::ComError&) {
        // The id was already taken from the counter or the free list, so it is given back for the
        // next pane.
        FreeDockId(newId);
        return 0;
      }
      // The type is set at once, so that an event raised while the pane is floated already finds
      // it. The in-use bit follows when the form is entered in the maps.
      made->setTag(paneType);
      if (!target && position == QXDOCKState_Float) {
        qx::com::ignoreComError([&] {
          // 100 twips into the main window's work area (below its menu and command bars), so
          // that the new pane covers none of them.
          QPoint origin = m_mainWindow ? m_mainWindow->frameGeometry().topLeft() : QPoint();
          if (auto* window = qobject_cast<QMainWindow*>(m_mainWindow.data()))
            if (QWidget* work = window->centralWidget()) origin = work->mapToGlobal(QPoint(0, 0));
          const double left = qx::ui::twipsX(origin.x()) + 100;
          const double top = qx::ui::twipsY(origin.y()) + 100;
          // At 96 dpi a pixel is 15 twips, so the offset of 100 twips is roughly 7 pixels. The far
          // edges are converted on their own and subtracted afterwards, so rounding may change the
          // size by a pixel.
          const int l = qx::ui::pixelsX(left);
          const int t = qx::ui::pixelsY(top);
          const int r = qx::ui::pixelsX(left + qx::ui::twipsX(form->width()));
          const int b = qx::ui::pixelsY(top + qx::ui::twipsY(form->height()));
          m_control->floatPane(made, QRect(l, t, r - l, b - t));
        });
      }
      form->hide();
      m_paneByWindow.append({windowKey, Ptr<DockingPane>(made)});
      m_formById.insert(idKey(newId), form);
      made->setTag(made->Tag() | kPaneInUse);
      takeCaption(made);
      // The pane joins the target's tabs after the maps know its form, so an attach request during
      // this step finds it.
      if (target) qx::com::ignoreComError([&] { m_control->attachPane(made, target); });
      if (show)
        ShowPane(newId);
      else
        made->setClosed(true);
      pane = made;
    }
  }

  if (pane) {
    SetPaneIcon(pane.get(), paneType);
    result = pane->Id();
    // This also applies to a form that was docked before: docking it again brings its pane to the
    // front.
    if (show) pane->Select();
  }
  qx::com::ignoreComError([&] { refreshControl(3); });
  if (neighbourForm) neighbourForm->update();
  form->update();
  return result;
}

void QXDockSystem::onAttachRequest(ObjectRef paneRef) {
  auto* pane = paneRef.as<DockingPane>();
  if (!pane) return;
  QWidget* form = formById(pane->Id());
  if (!form) return;  // a pane restored from a layout stays empty until a form is docked
  // Handing over the window handle is what places the form in the pane.
  qx::com::ignoreComError([&] { pane->setHandle(qint32(qx::ui::handleOf(form))); });
}

// ---- pane operations ------------------------------------------------------------------------

void QXDockSystem::ShowPane(qint32 paneId) {
  if (paneId == 0 || !m_control) return;
  try {
    m_control->showPane(paneId);
    if (QWidget* form = formById(paneId)) form->update();
    m_control->RedrawPanes();
    // Selecting comes last, when the pane is shown and drawn. An error in an earlier step skips
    // it.
    SelectPane(paneId);
  } catch (const qx::com::ComError&) {
  }
}

void QXDockSystem::HidePane(qint32 paneId) {
  if (DockingPane* pane = GetPaneByID(paneId)) qx::com::ignoreComError([&] { m_control->hidePane(pane); });
}

void QXDockSystem::ClosePane(qint32 paneId) {
  if (DockingPane* pane = GetPaneByID(paneId)) pane->Close();
}

void QXDockSystem::SelectPane(qint32 paneId) {
  if (DockingPane* pane = GetPaneByID(paneId)) pane->Select();
}

void QXDockSystem::AttachPane(qint32 paneId, qint32 targetPaneId) {
  DockingPane* pane = GetPaneByID(paneId);
  DockingPane* target = GetPaneByID(targetPaneId);
  if (pane && target) qx::com::ignoreComError([&] { m_control->attachPane(pane, target); });
}

// The reduced shell leaves its panes to the user: the pane commands below do nothing there.
void QXDockSystem::AutoHideAllPanes(bool hide) {
  if (!m_control || reducedShell()) return;
  // A copy of the list is walked, so hiding a pane cannot disturb the loop, and panes that have
  // left the control are skipped.
  const QList<DockingPane*> panes = m_control->panes();
  for (DockingPane* pane : panes) {
    if (!pane->control()) continue;
    if (hide)
      pane->Hide();
    else
      pane->setAutoHidden(false);
  }
}

void QXDockSystem::CloseActivePane() {
  if (reducedShell()) return;
  // This goes straight to DestroyPaneByPane, which closes the form without asking
  // FormRefusesUnload first.
  if (m_control && m_control->activePane()) DestroyPaneByPane(m_control->activePane());
}

void QXDockSystem::HideActivePane() {
  if (reducedShell()) return;
  if (m_control && m_control->activePane()) m_control->activePane()->Hide();
}

void QXDockSystem::FloatActivePane() {
  if (!m_control || reducedShell()) return;
  DockingPane* pane = m_control->activePane();
  if (!pane || pane->Closed()) return;
  // Left 700, top 250, right 950, bottom 430.
  qx::com::ignoreComError([&] { m_control->floatPane(pane, QRect(700, 250, 950 - 700, 430 - 250)); });
}

void QXDockSystem::HideWorkspace() {
  if (!m_control || reducedShell()) return;
  try {
    qx::ui::DockingOptions* options = m_control->options();
    // Works as a switch: the new state is the opposite of the present one. The tool's check mark
    // is set after the option, so it stays unchanged if setting the option fails.
    const bool hidden = !options->HideClient();
    options->setHideClient(hidden);
    toolCalls().SetToolChecked(QStringLiteral("QXIDM_503"), hidden);
  } catch (const qx::com::ComError&) {
  }
}

// ---- destroying panes -----------------------------------------------------------------------

void QXDockSystem::DestroyPaneByPane(DockingPane* paneArg) {
  // Closes the pane's form, forgets both map entries and then either destroys the pane or keeps it
  // as an empty placeholder. The order matters: the form is looked up through the map, so it must
  // be closed before the entries go. Nothing happens for a null pane or in the reduced shell.
  if (!paneArg || !m_control || reducedShell()) return;
  // The reference keeps the pane object alive while messages run below, even if the control drops
  // it.
  Ptr<DockingPane> pane(paneArg);
  const qint32 id = pane->Id();
  if (QWidget* form = formById(id)) {
    qx::com::ignoreComError([&] { UnloadForm(form); });
    letMessagesRun();
  }
  // The entry is searched by pane, because the form may be gone by now and its window key can no
  // longer be made.
  for (qsizetype i = m_paneByWindow.size() - 1; i >= 0; --i)
    if (m_paneByWindow.at(i).second == pane) {
      m_paneByWindow.removeAt(i);
      break;
    }
  m_formById.remove(idKey(id));
  if (!pane->control()) return;  // the control let it go meanwhile

  const qint32 type = GetTagID(pane->Tag());
  const qint32 count = CountPanesByType(type);
  // The count includes this pane, so of two properties panes this one is destroyed, while a single
  // one stays as the placeholder. Views explorers and framework viewers must also be closed, with
  // no shutdown under way. When CloseDockSystem meets two views explorers, both therefore stay as
  // placeholders.
  bool destroy = count > 1;
  if (type == PaneTypeFrameworkViewer || type == PaneTypeViewsExplorer)
    destroy = count > 1 && pane->Closed() && !m_closingAll;

  if (destroy) {
    qx::com::ignoreComError([&] { m_control->destroyPane(pane.get()); });
    // The id becomes free just when the pane is really given up; a placeholder goes on using its
    // own.
    FreeDockId(id);
    return;
  }
  // The last pane of its type stays as the type's empty placeholder, keeping its id and place.
  qx::com::ignoreComError([&] {
    if (!pane->Closed()) pane->setClosed(true);
  });
  qx::com::ignoreComError([&] {
    pane->setTitle(QString());
    pane->Park(0);
    // Writing back the bare type drops the kPaneInUse bit, which lets Dock fill the pane again.
    pane->setTag(type);
  });
}

void QXDockSystem::DestroyPaneByID(qint32 paneId) {
  // While the flag is set, onAction does not act on panes that become active because this one
  // goes. The earlier value is put back, so a nested call does not end the outer one's protection.
  const bool was = m_destroying;
  m_destroying = true;
  DestroyPaneByPane(GetPaneByID(paneId));
  m_destroying = was;
}

void QXDockSystem::DestroyPaneByhWnd(qint32 hWnd) {
  if (reducedShell()) return;
  // Just the map is asked, so a window that Dock did not enter is left alone.
  if (DockingPane* pane = paneForWindow(WindowKey(hWnd))) DestroyPaneByPane(pane);
}

void QXDockSystem::CloseDockSystem() {
  if (!m_control) return;
  // Makes DestroyPaneByPane keep views explorers and framework viewers as placeholders, so their
  // number and places are still there afterwards.
  m_closingAll = true;
  for (qint32 i = m_control ? m_control->Count() : 0; i >= 1; --i) {
    if (!m_control) break;
    // Destroying a pane shortens the list, and the messages run meanwhile may shorten it further.
    // If i is 4 and just three panes are left, pane 3 is taken.
    if (DockingPane* pane = m_control->pane(qMin(i, m_control->Count()))) DestroyPaneByPane(pane);
  }
  m_closingAll = false;
}

// ---- events of the control ------------------------------------------------------------------

void QXDockSystem::updateBrowserTool() {
  // While the classic explorer is loaded the tool is left as it is.
  if (commandBarsState().gClassicExplorerLoaded) return;
  qx::com::ignoreComError([] { toolCalls().SetToolbarUpdating(true); });
  qx::com::ignoreComError([] { toolCalls().EnableTool(QStringLiteral("QXIDM_10007"), false); });
  // The three calls are guarded one by one, so the updating state is switched off even when
  // disabling the tool fails.
  qx::com::ignoreComError([] { toolCalls().SetToolbarUpdating(false); });
}

void QXDockSystem::paneClosed(DockingPane* pane) {
  // The id is read first and the signal is sent while the form is still in the maps, so a receiver
  // can still look it up. Destroying the pane comes last for the same reason: the cases below need
  // its tag and form.
  const qint32 id = pane->Id();
  emit PaneClose(id);
  CommandBarsState& s = commandBarsState();
  switch (GetTagID(pane->Tag())) {
    case PaneTypeProperties:
      s.gPropertiesPaneOpen = false;
      if (QWidget* browse = s.gClassicExplorerForm.data()) {
        qx::com::ignoreComError([&] {
          qint16 command = 8;
          bool state = false;
          paneOf<ClassicBrowseControl>(paneOf<ClassicExplorerPane>(browse).ctlBrowse()).CheckMenu(command, state);
        });
        qx::com::ignoreComError([] { dockServices().ForceFocusOnExplorer(); });
      }
      break;
    case PaneTypeClassicExplorer:
      s.gClassicExplorerLoaded = false;
      s.gShowClassicExplorer = false;
      // LoadSpecialPanesState reads this key, so "F" keeps the pane from being opened again.
      qx::com::ignoreComError([] { WriteIni(uiSection(), QStringLiteral("ShowClassicExplorer"), QStringLiteral("F")); });
      break;
    case PaneTypeViewsExplorer: {
      qx::com::ignoreComError([&] {
        // The collection is keyed by window, so the form must still be found through its pane id
        // here.
        if (QWidget* form = formById(id)) s.gViewsExplorers->Remove(WindowKey(form));
      });
      if (s.gViewsExplorers->Count() == 0) {
        s.gShowExplorer = false;
        qx::com::ignoreComError([] { WriteIni(uiSection(), QStringLiteral("ShowExplorer"), QStringLiteral("F")); });
      }
      // The count is taken after the removal: going from 20 to 19 enables the tool again, while
      // exactly 20 disables it.
      const bool atLimit = s.gViewsExplorers->Count() == 20;
      qx::com::ignoreComError([atLimit] { toolCalls().EnableTool(QStringLiteral("QXIDM_30005"), !atLimit); });
      break;
    }
    case PaneTypeObjectHistory: s.gObjectHistoryPaneOpen = false; break;
    case PaneTypeHeatMapHost: s.bDVMOpen = false; break;
    case PaneTypeReferencedBy: s.gReferencedByPaneOpen = false; break;
    default: break;
  }
  DestroyPaneByID(id);
}

void QXDockSystem::onAction(int action, ObjectRef paneRef, QVariant& cancel) {
  Ptr<DockingPane> pane(paneRef.as<DockingPane>());
  // The guard has no timer. It is dropped by the first event that comes more than 500 ms after it
  // was set, whatever that event is.
  if (m_floatCloseGuard && qx::ui::tickCount() - m_floatCloseTick > kFloatCloseGuardMs) m_floatCloseGuard = false;
  if (!pane) return;
  switch (action) {
    case qx::ui::DockingActionClosing:
      // A floating frame closes only its selected pane, and only once in the guard's time.
      if (m_floatCloseGuard) {
        cancel = true;
        return;
      }
      // Take a floating frame with three tabbed panes that is being closed. Panes that are not
      // selected are refused here, the selected one goes on and sets the guard, and further closes
      // are refused while the guard holds. That applies to docked panes too.
      if (pane->Floating() && !pane->Selected()) {
        cancel = true;
        return;
      }
      if (pane->Floating()) {
        m_floatCloseGuard = true;
        m_floatCloseTick = qx::ui::tickCount();
      }
      // The form is asked last, once the frame rules allow the close. A pane without a form has
      // nobody to refuse.
      if (FormRefusesUnload(formById(pane->Id()), 0)) cancel = true;
      return;
    case qx::ui::DockingActionClosed:
      paneClosed(pane.get());
      return;
    case qx::ui::DockingActionDocked:
    case qx::ui::DockingActionPinning:
      // Pinning the heat-map pane sets the hide flag and docking it clears the flag; other pane
      // types are not followed.
      if (GetTagID(pane->Tag()) == PaneTypeHeatMapHost)
        commandBarsState().g_bHMPaneHide = action == qx::ui::DockingActionPinning;
      return;
    case qx::ui::DockingActionActivated: {
      // Recorded before the test below, so SaveSpecialPanesState also sees an activation that
      // happens during a destroy.
      m_activePaneId = pane->Id();
      if (m_destroying) return;
      // While a pane is being destroyed this is skipped, so a pane that moves up by itself neither
      // becomes the last activated form nor takes the focus.
      commandBarsState().gLastActivatedForm = GetActiveForm();
      if (GetTagID(pane->Tag()) == PaneTypeViewsExplorer) {
        if (QWidget* form = formById(pane->Id()))
          qx::com::ignoreComError([&] { paneOf<ViewsExplorerPane>(form).SetFocusToBrowserTree(); });
      } else {
        updateBrowserTool();
      }
      return;
    }
    case qx::ui::DockingActionDeactivated:
      updateBrowserTool();
      return;
    default: return;
  }
}

// ---- sizes and focus ------------------------------------------------------------------------

void QXDockSystem::Resize() {
  if (!m_control || !m_mainWindow) return;
  const QRect frame = m_mainWindow->frameGeometry();
  const int fullWidth = frame.width();
  const int fullHeight = frame.height();
  const QList<DockingPane*> panes = m_control->panes();
  for (DockingPane* pane : panes) {
    qx::com::ignoreComError([&] {
      int width = fullWidth;
      int height = fullHeight;
      // In a main window of 1600 by 900 a pane may grow to 1600 by 900, and an auto-hidden one to
      // 800 by 450.
      if (pane->AutoHidden()) {
        width = qRound(fullWidth / 2.0);
        height = qRound(fullHeight / 2.0);
      }
      // The test comes after the halving: an auto-hidden pane in a window 180 wide gets 90, which
      // is under 100, and so takes the window's inner width instead.
      if (width < 100) width = m_mainWindow->width();
      if (height < 100) height = m_mainWindow->height();
      pane->MaxTrackSize().as<qx::ui::DockingPaneSize>()->SetSize(width, height);
    });
  }
  qx::com::ignoreComError([&] { refreshControl(2); });
  // The heat-map host follows last, when the panes around it have their new layout.
  if (commandBarsState().bDVMOpen && !reducedShell())
    qx::com::ignoreComError([] {
      if (QWidget* host = commandBarsState().g_frmHMHost.data()) paneOf<ChildFramesHost>(host).ResizeChildFrames();
    });
}

// Searches from start to the end and then from 1 up to start again. With five panes and start 4
// the order is 4, 5, 1, 2, 3, 4. Indexes are 1-based, so 0 means that no pane is open; a start
// beyond the count goes straight to the second loop.
qint32 QXDockSystem::FindNextOpenPaneIndex(qint32 start) {
  if (!m_control) return 0;
  const qint32 count = m_control->Count();
  auto open = [this](qint32 i) {
    DockingPane* pane = m_control->pane(i);
    return pane && !pane->AutoHidden() && !pane->Closed();
  };
  for (qint32 i = start; i <= count; ++i)
    if (open(i)) return i;
  for (qint32 i = 1; i <= start && i <= count; ++i)
    if (open(i)) return i;
  return 0;
}

bool QXDockSystem::HasOpenPane() { return m_control && FindNextOpenPaneIndex(1) != 0; }

void QXDockSystem::SetFocusToNextPane() {
  if (!m_control) return;
  qint32 start = 1;
  if (DockingPane* active = m_control->activePane()) {
    const qint32 count = m_control->Count();
    qint32 index = 0;
    for (qint32 i = 1; i <= count; ++i)
      if (m_control->pane(i)->Id() == active->Id()) {
        index = i;
        break;
      }
    // After the last pane the search starts again at 1. An active pane that is not in the list
    // leaves the index at 0, which also gives 1.
    start = index == count ? 1 : index + 1;
  }
  // If the active pane is the single open one, the search comes round to it and it is selected
  // again.
  const qint32 next = FindNextOpenPaneIndex(start);
  if (next == 0) return;
  m_control->pane(next)->Select();
}

}  // namespace qx::main
