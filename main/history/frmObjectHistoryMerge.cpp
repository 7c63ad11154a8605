// The object-history pane's workspace merge: merge mode and what it switches in the pane, the
// set-up that baselines workspaces A and B and gives each a working copy, the undoing of a
// set-up, and the merge proper (the merge dialog again, the change files, MergeWS, the log).
#include "main/history/frmObjectHistory.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/ToolStates.h"
#include "main/display/QXDisplay.h"
#include "main/display/vsfGroup.h"
#include "main/history/frmObjectHistorySearchPane.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/infrastructure/WorkspaceXml.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBars.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QFile>
#include <QSet>

#include <cmath>
#include <exception>

namespace qx::main {
namespace {

constexpr auto kMergeDialogClass = "{6DBAC344-0B54-4585-95F4-30913ADD7351}";
constexpr qint32 kLocalAppDataTempFolder = 268;  // the product's per-user temporary folder
constexpr qint32 kMergeNow = 4;                  // action code of the merge dialog: merge now
constexpr qint32 kConnectMax = 1024;
constexpr qint32 kImeOk = 0;
constexpr int kAbandonStyle = qx::win::vbYesNo | qx::win::vbExclamation | qx::win::vbDefaultButton2;  // 308

// Texts of the merge.
constexpr qint32 kTextCaption = 645, kTextMergeCaption = 797;
constexpr qint32 kTextDescription = 755;
constexpr qint32 kTextDialogCaption = 766, kTextLogCaption = 767;
constexpr qint32 kTextBaselineFailed = 777, kTextBaselineRefused = 778, kTextCreateFailed = 779;
constexpr qint32 kTextAbandonNoChanges = 788, kTextAbandonTitle = 789, kTextAbandonChanges = 790;
constexpr qint32 kTextNoExclusiveAccess = 799;
constexpr qint32 kTextInformationTitle = 55023;
// Texts of our own (main ids; shipped as the id + 3).
constexpr qint32 kTextMergeFailed = 57163, kTextMergeStopped = 57164, kTextSetUpStopped = 57165;
constexpr qint32 kTextNoSuchWorkspace = 57166, kTextCloneFailed = 57167, kTextNoTempFile = 57168;
constexpr qint32 kTextReplaceFailed = 57169, kTextAlreadyReplaced = 57170;
constexpr qint32 kTextRefusedNoPermission = 57171, kTextRefusedInUse = 57172, kTextRefusedGone = 57173,
                 kTextRefusedCode = 57174;

// Why the engine refused a workspace call, in words where its code says more than a number.
QString workspaceRefusal(qint32 rc) {
  switch (rc) {
    case 107: return LocalString(kTextRefusedNoPermission);  // not permitted
    case 61: return LocalString(kTextRefusedInUse);          // items locked by someone
    case 190: return LocalString(kTextRefusedGone);          // no such workspace
    default: return FormatLocalString(LocalString(kTextRefusedCode), {rc});
  }
}

QString errorText(const std::exception& e) {
  if (const auto* com = dynamic_cast<const qx::com::ComError*>(&e)) return com->description();
  return QString::fromLocal8Bit(e.what());
}

// A plain OK box of the merge, shown directly (also in the quiet mode).
void mergeMessage(const QString& text) {
  qx::win::MsgBox(text, qx::win::vbOKOnly, LocalString(kTextInformationTitle));
}

Encyclopedia& encyclopedia() {
  Encyclopedia* ency = objectModelState().gEncyclopedia.get();
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *ency;
}

// The whole part of the leading number of a text; 0 for an empty or non-numeric text.
qint64 leadingWhole(const QString& text) {
  const QString t = text.trimmed();
  qsizetype end = 0;
  if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
  while (end < t.size() && (t[end].isDigit() || t[end] == u'.')) ++end;
  bool ok = false;
  const double value = t.left(end).toDouble(&ok);
  return ok ? qint64(std::floor(value)) : 0;
}

// The connection text passes the exclusive-access check: the engine answers it, it names its
// kind before a "|", and nobody else holds the repository open.
bool exclusiveAccess() {
  QVariantList args{QString(kConnectMax + 1, u' '), kConnectMax};
  if (ImfCall("QXGetEncyConnectionString", args) != kImeOk) return false;
  const QString connect = TrimAtNull(args[0].toString());
  const qsizetype bar = connect.indexOf(u'|');
  if (bar < 0) return false;
  QVariant part = connect.mid(bar + 1);
  return qx::com::call(ADOUtilitiesObject(), "QX_ADO_ExclusiveAccessCheckPlusConnStr", {qx::com::byRef(part), true, 1})
      .toBool();
}

// A field of a merge change file, quoted when it holds the separator, a double quote or a line
// break (quotes doubled inside), as the engine reads it.
QString mergeField(const QString& field, const QString& separator) {
  if (!field.contains(separator) && !field.contains(u'"') && !field.contains(u'\r') && !field.contains(u'\n'))
    return field;
  QString quoted = field;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// One list entry as a line of a merge change file. The entry is class, type, identity, name
// and flag joined by the separator; only the name can hold the separator itself, so the first
// three fields and the last are taken off the ends and what lies between is the name.
QString mergeFileLine(const QString& entry, const QString& separator) {
  QStringList fields = entry.split(separator);
  if (fields.size() > 5) {
    const QString flag = fields.takeLast();
    const QString name = fields.mid(3).join(separator);
    fields = fields.mid(0, 3) << name << flag;
  }
  for (QString& field : fields) field = mergeField(field, separator);
  return fields.join(separator);
}

// Writes a merge change file: the header, then one line per entry that is not empty, each
// line ending in CR LF. Errors raise.
void writeMergeFile(const QString& path, const QStringList& entries, const QString& separator) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    qx::com::raiseError(75, file.errorString(), QStringLiteral("frmObjectHistory"));  // path/file access error
  QByteArray text = QStringList{QStringLiteral("Class"), QStringLiteral("Type"), QStringLiteral("Identity"),
                                QStringLiteral("Name"), QStringLiteral("Flag")}
                        .join(separator)
                        .toUtf8() +
                    "\r\n";
  for (const QString& entry : entries)
    if (!entry.isEmpty()) text += mergeFileLine(entry, separator).toUtf8() + "\r\n";
  if (file.write(text) != text.size() || !file.flush())
    qx::com::raiseError(75, file.errorString(), QStringLiteral("frmObjectHistory"));
}

// The entries of a merge list in list order.
QStringList mergeEntries(const MergeList& list) {
  QStringList entries;
  for (auto it = list.cbegin(); it != list.cend(); ++it) entries << it.value();
  return entries;
}

// The entries whose items both working copies changed go before the user first, each with
// both sides' values (the merge component shows them); an entry whose item B is to keep as it
// is drops out. False when the user cancelled the merge there.
bool settleConflicts(const qx::com::Ptr<qx::com::Object>& component, qint32 copyA, qint32 copyB,
                     const QString& separator, QStringList& changes, QStringList& deletions) {
  if (!qx::com::hasMember(component.get(), "ResolveConflicts")) return true;
  const auto idOf = [&](const QString& entry) { return entry.section(separator, 2, 2).trimmed().toInt(); };
  QVariantList ids;
  for (const QStringList* list : {&changes, &deletions})
    for (const QString& entry : *list)
      if (!entry.isEmpty()) ids << idOf(entry);
  if (ids.isEmpty()) return true;
  QVariant items = ids, cancelled = false;
  qx::com::call(component, "ResolveConflicts", {copyA, copyB, qx::com::byRef(items), qx::com::byRef(cancelled)});
  if (cancelled.toBool()) return false;
  QSet<qint32> kept;
  for (const QVariant& v : items.toList()) kept.insert(v.toInt());
  for (QStringList* list : {&changes, &deletions})
    list->removeIf([&](const QString& entry) { return !entry.isEmpty() && !kept.contains(idOf(entry)); });
  return true;
}

void removeFiles(const QStringList& paths) {
  for (const QString& path : paths)
    if (!path.isEmpty()) QFile::remove(path);
}

}  // namespace

// ---- merge mode --------------------------------------------------------------------------

void frmObjectHistory::setMergeMode(bool value) {
  m_mergeMode = value;
  const QString caption = LocalString(value ? kTextMergeCaption : kTextCaption);
  // Docked, the docking pane shows the caption (the form then has none of its own).
  qx::ui::DockingPane* docked = nullptr;
  qx::com::ignoreComError([&] {
    if (QXDockSystem* dock = mainWindowCalls().MainDock()) {
      const qint32 paneId = dock->FindLastPaneByType(PaneTypeObjectHistory);
      if (paneId > 0 && dock->GetFormByPaneId(QString::number(paneId) + QStringLiteral("ID")) == this)
        docked = dock->GetPaneByID(paneId);
    }
  });
  if (docked) docked->setTitle(caption);
  else setWindowTitle(caption);
  ConfigureMergeControls();
  if (m_frmHistorySearch) m_frmHistorySearch->setMergeMode(value);
}

void frmObjectHistory::ConfigureMergeControls() {
  if (m_bars) {
    for (qint32 id : {qint32(CmdMergeRun), qint32(CmdMergeInclude), qint32(CmdMergeExclude)})
      if (qx::ui::CommandBarControl* c = m_bars->FindControl(QVariant(), id)) c->setEnabled(m_mergeMode);
    if (qx::ui::CommandBarControl* toggle = m_bars->FindControl(QVariant(), qint32(CmdMergeToggle))) {
      if (qx::ui::CommandBar* popup = toggle->popupBar())
        if (qx::ui::CommandBarControl* item = popup->FindControl(QVariant(), qint32(CmdMergeToggle)))
          item->setEnabled(m_mergeMode);
      toggle->setEnabled(m_mergeMode);
    }
  }
  if (!VSFlexGrid1) return;
  vsfGroup& g = *VSFlexGrid1;
  const struct {
    const QString& key;
    bool optionButtons;
  } columns[] = {{m_names.mergeChange0, false}, {m_names.mergeChange1, false}, {m_names.mergeOption, true}};
  for (const auto& c : columns) {
    const qint32 col = g.ColIndex(c.key);
    if (col < 0) continue;  // a layout without the column
    g.put_ColHidden(col, !m_mergeMode);
    if (c.optionButtons) SetOptionButtonColumn(col, m_mergeMode);
    else SetMergeChangeColumn(col, m_mergeMode);
    g.put_ColAlignment(col, 4);  // centred both ways
  }
}

void frmObjectHistory::DisableTool164() {
  QXToolbar* atb = mainToolbarCalls().MainToolbar();
  if (!atb) return;
  const qx::com::Ptr<QXToolbarTool> tool = atb->Tools()->item(QStringLiteral("QXIDM_164"));
  EnableTool(tool.get(), false);
}

// ---- set-up ------------------------------------------------------------------------------

void frmObjectHistory::MergeInit(qint32 workspaceA, qint32 workspaceB, const QString& mergeName, bool switchToB) {
  MergeInit2(workspaceA, workspaceB, mergeName, switchToB, 0);
}

void frmObjectHistory::MergeInit2(qint32 workspaceA, qint32 workspaceB, const QString& mergeName, bool switchToB,
                                  qint16 cloneMode) {
  m_mergeSetUp = true;
  bool touched = false;  // from here on a reset has something to put back
  try {
    m_mergeRunning = false;
    m_mergeChanged.clear();
    m_mergeDeleted.clear();
    Encyclopedia& ency = encyclopedia();
    m_mergeStartWorkspace = ency.GetWorkspaceID();
    m_mergeA = workspaceA;
    m_mergeB = workspaceB;
    m_mergeCopyA = m_mergeCopyB = 0;
    m_mergeName = mergeName;
    m_mergeSwitchToB = switchToB;
    m_mergeClone = cloneMode != 0;
    m_mergeBaselineA = m_mergeBaselineB = true;
    touched = true;
    LoadWorkspaceTree();

    if (!exclusiveAccess()) {
      mergeMessage(LocalString(kTextNoExclusiveAccess));
      m_mergeSetUp = false;
      return;
    }

    const QString auditId = ency.AuditID();
    // Baselines B, then A (outside clone mode, and only what is not a baseline yet).
    const auto baseline = [&](qint32 id, QString& name, bool& wasBaseline) {
      const qx::xml::Node element =
          m_wsTree.isNull() ? qx::xml::Node()
                            : m_wsTree.selectSingleNode(QStringLiteral("//Workspace[@ID='%1']").arg(id));
      if (element.isNull())
        qx::com::raiseError(qx::com::ObjectVariableNotSet, FormatLocalString(LocalString(kTextNoSuchWorkspace), {id}));
      name = element.getAttribute(QStringLiteral("Name"));
      if (m_mergeClone) {
        wasBaseline = false;
        return true;
      }
      if (leadingWhole(element.getAttribute(QStringLiteral("Baseline"))) != 0) {
        wasBaseline = true;
        return true;
      }
      wasBaseline = false;
      const qint32 rc = qxdesign().BaselineWorkspace(id, -1, auditId.toUtf8());
      if (rc == 0) return true;
      const QString workspaceName = GetWorkspaceNameById(m_wsTree, id);
      mergeMessage(FormatLocalString(LocalString(rc == -5 || rc == -6 ? kTextBaselineRefused : kTextBaselineFailed),
                                     {workspaceName}));
      return false;
    };
    // The working copies of B, then A.
    const auto workingCopy = [&](qint32 id, const QString& name, qint32& copy) {
      qint32 newId = 0, rc = 0;
      const QByteArray description = LocalString(kTextDescription).toUtf8();
      if (m_mergeClone) {
        rc = qxdesign().CloneWorkspace(id, MakeMergeWorkspaceName(name).toUtf8(), auditId.toUtf8(), description, newId);
      } else {
        QByteArray given = m_mergeName.toUtf8();
        rc = qxdesign().CreateWorkspace(id, given, auditId.toUtf8(), description, newId);
        m_mergeName = QString::fromUtf8(given);
      }
      if (rc == 0) {
        copy = newId;
        return true;
      }
      if (m_mergeClone)
        mergeMessage(FormatLocalString(LocalString(kTextCloneFailed), {name, workspaceRefusal(rc)}));
      else
        mergeMessage(LocalString(kTextCreateFailed));
      return false;
    };

    const bool made = baseline(m_mergeB, m_mergeNameB, m_mergeBaselineB) &&
                      baseline(m_mergeA, m_mergeNameA, m_mergeBaselineA) &&
                      workingCopy(m_mergeB, m_mergeNameB, m_mergeCopyB) &&
                      workingCopy(m_mergeA, m_mergeNameA, m_mergeCopyA);
    if (made) {
      ency.SetWorkspaceID(qint16(m_mergeCopyA));
      DisableTool164();
      HistoryFilter& filter = GetHistoryFilter();
      m_mergeSavedFilter = filter.xml();
      // Merge mode shows every change of the two copies: what the filter narrowed before (names,
      // classes, dates) would hide changes without a word. It comes back after merge mode.
      filter.Init();
      filter.WhereSet(HistoryFilter::enuWhereSpecificWorkspaces, QString::number(m_mergeCopyA),
                      QString::number(m_mergeCopyB));
      filter.setDataSet(HistoryFilter::enuDataSetCurrentOrWorkspaceOnly);
      if (m_frmHistorySearch) m_frmHistorySearch->UpdateControls();
      setMergeMode(true);
      LoadHistoryView();
    } else {
      setMergeMode(false);
      ResetWorkspaces();
    }
  } catch (const std::exception& e) {
    // Whatever set-up made so far is taken back before the user hears of the error.
    const QString why = errorText(e);
    if (touched) {
      try {
        ResetWorkspaces();
      } catch (const std::exception&) {
        // The first error is the one reported.
      }
    }
    mergeMessage(FormatLocalString(LocalString(kTextSetUpStopped), {why}));
  }
  m_mergeSetUp = false;
}

void frmObjectHistory::ResetWorkspaces() {
  setMergeMode(false);
  if (m_mergeCopyA != 0) qxdesign().DeleteWorkspace(m_mergeCopyA);
  if (m_mergeCopyB != 0) qxdesign().DeleteWorkspace(m_mergeCopyB);
  const QByteArray auditId = encyclopedia().AuditID().toUtf8();
  if (!m_mergeBaselineA) qxdesign().BaselineWorkspace(m_mergeA, 0, auditId);
  if (!m_mergeBaselineB) qxdesign().BaselineWorkspace(m_mergeB, 0, auditId);
  encyclopedia().SetWorkspaceID(qint16(m_mergeStartWorkspace));
}

bool frmObjectHistory::CheckForMergeWorkspaceChanges(qint32 workspaceId) {
  try {
    const qx::com::Ptr<HistoryFilter> filter = qx::com::makePtr<HistoryFilter>();
    filter->WhereSet(HistoryFilter::enuWhereSpecificWorkspaces, QString::number(workspaceId),
                     QString::number(workspaceId));
    QVariant history = QString(), rc = 0;
    qx::com::call(state().gServicesEngine, "GetHistoryAsXML",
                  {filter->xml(), qx::com::byRef(history), qx::com::byRef(rc)});
    if (qx::vb::CLng(rc) != 0) return false;
    qx::xml::Document document = qx::xml::Document::create();
    if (!document.loadXML(history.toString())) return false;
    return document.selectNodes(QStringLiteral("//") + m_names.record).length() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

// ---- the merge proper --------------------------------------------------------------------

void frmObjectHistory::ExecuteMerge() {
  const qint32 first = MergeSelectionCount(1), second = MergeSelectionCount(2), third = MergeSelectionCount(3);
  const QString caption = FormatLocalString(LocalString(kTextDialogCaption), {first, second, third});
  QVariant action = kMergeNow;
  QVariant switchFlag = qint16(m_mergeSwitchToB ? -1 : 0);
  bool cancel = true;
  qx::com::Ptr<qx::com::Object> dialog;
  // A failure of the dialog (or of a reset the user asked for) is told, not left to the
  // command bar that started the merge.
  try {
    while (m_mergeMode && cancel) {
      if (!dialog) dialog = qx::com::createObject(QLatin1String(kMergeDialogClass));
      qx::com::put(dialog, "CloneMode", m_mergeClone);
      QVariant vCancel = cancel, a = m_mergeA, b = m_mergeB, name = m_mergeName;
      qx::com::call(dialog, "ShowMergeDialog",
                    {qx::com::byRef(vCancel), qx::com::byRef(a), qx::com::byRef(b), qx::com::byRef(name), caption,
                     qx::com::byRef(switchFlag), qx::com::byRef(action)});
      cancel = vCancel.toBool();
      m_mergeA = a.toInt();
      m_mergeB = b.toInt();
      m_mergeName = name.toString();
      if (cancel) {
        const qint32 prompt = CheckForMergeWorkspaceChanges(m_mergeCopyA) ? kTextAbandonChanges : kTextAbandonNoChanges;
        if (ShowMessageForced(LocalString(prompt), kAbandonStyle, LocalString(kTextAbandonTitle)) == qx::win::vbYes) {
          setMergeMode(false);
          ResetWorkspaces();
        }
      }
    }
  } catch (const std::exception& e) {
    mergeMessage(FormatLocalString(LocalString(kTextMergeStopped), {errorText(e)}));
    return;
  }

  if (!cancel && qx::vb::CLng(action) == kMergeNow) {
    m_mergeRunning = true;
    QStringList files;
    try {
      QStringList changes = mergeEntries(m_mergeChanged);
      QStringList deletions = mergeEntries(m_mergeDeleted);
      if (!settleConflicts(dialog, m_mergeCopyA, m_mergeCopyB, m_listSeparator, changes, deletions)) {
        // Cancelled there: nothing is merged and merge mode goes on.
        m_mergeRunning = false;
        return;
      }
      const QString folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation",
                                           {qint32(qx::ui::handleOf(this)), kLocalAppDataTempFolder, false})
                                 .toString();
      const auto tempFile = [&](const char* prefix) {
        const QString path = qx::com::call(FileUtilsObject(), "QX_File_GetTempFile",
                                           {folder, QLatin1String(prefix), 0, false, false})
                                 .toString();
        if (folder.isEmpty() || path.isEmpty())
          qx::com::raiseError(75, LocalString(kTextNoTempFile), QStringLiteral("frmObjectHistory"));
        files << path;
        return path;
      };
      const QString changeFile = tempFile("QXC");
      const QString deletionFile = tempFile("QXD");
      const QString logFile = tempFile("QXL");
      if (!changes.isEmpty()) writeMergeFile(changeFile, changes, m_listSeparator);
      if (!deletions.isEmpty()) writeMergeFile(deletionFile, deletions, m_listSeparator);

      bool option = false;
      if (qx::ui::CommandBarControl* toggle = m_bars->FindControl(QVariant(), qint32(CmdMergeToggle)))
        if (qx::ui::CommandBar* popup = toggle->popupBar())
          if (qx::ui::CommandBarControl* item = popup->FindControl(QVariant(), qint32(CmdMergeToggle)))
            option = item->Checked();

      Encyclopedia& ency = encyclopedia();
      ency.SetWorkspaceID(qint16(m_mergeCopyA));
      const qint32 rc = qxdesign().MergeWS(m_mergeCopyB, changes.isEmpty() ? QByteArray() : changeFile.toUtf8(),
                                           deletions.isEmpty() ? QByteArray() : deletionFile.toUtf8(),
                                           logFile.toUtf8(), option ? -1 : 0);
      const auto showLog = [&] {
        const qx::com::Ptr<QXDisplay> display = qx::com::makePtr<QXDisplay>();
        display->StartLog(LocalString(kTextLogCaption), QString(), 0, 16, 0);
        display->LoadFile(logFile);
        display->StopLog(-1);
      };
      if (rc != 0) {
        // Nothing was merged: the working copies stay where they are and merge mode goes on,
        // so that the user can merge again or abandon the merge.
        showLog();
        removeFiles(files);
        files.clear();
        mergeMessage(LocalString(kTextMergeFailed));
      } else if (const QString failure = ReplaceMergedWorkspaces(dialog); !failure.isEmpty()) {
        // The merged working copies could not all take their places: they stay, and so does
        // merge mode, with the working copy of A current again.
        ency.SetWorkspaceID(qint16(m_mergeCopyA));
        removeFiles(files);
        files.clear();
        mergeMessage(failure);
      } else {
        GetHistoryFilter().Init();
        qint32 target = 0;
        if (qx::com::get(dialog, "CloneMode").toBool())
          target = qx::com::get(dialog, IsTrueValue(switchFlag) ? "WorkspaceBID" : "WorkspaceAID").toInt();
        else
          target = IsTrueValue(switchFlag) ? m_mergeCopyB : m_mergeStartWorkspace;
        ency.SetWorkspaceID(qint16(target));
        showLog();
        removeFiles(files);
        files.clear();
        m_mergeChanged.clear();
        m_mergeDeleted.clear();
        setMergeMode(false);
      }
    } catch (const std::exception& e) {
      removeFiles(files);
      mergeMessage(FormatLocalString(LocalString(kTextMergeStopped), {errorText(e)}));
    }
  }

  if (!m_mergeMode && m_frmHistorySearch) {
    if (const qx::com::Ptr<HistoryFilter> filter = m_frmHistorySearch->Filter()) filter->setXml(m_mergeSavedFilter);
    m_frmHistorySearch->UpdateControls();
  }
  m_mergeRunning = false;
}

QString frmObjectHistory::ReplaceMergedWorkspaces(const qx::com::Ptr<qx::com::Object>& dialog) {
  if (!qx::com::get(dialog, "CloneMode").toBool()) return {};
  const struct {
    qint32 copy, target;
  } places[] = {{m_mergeCopyA, qx::com::get(dialog, "WorkspaceAID").toInt()},
                {m_mergeCopyB, qx::com::get(dialog, "WorkspaceBID").toInt()}};
  QString replaced;
  for (const auto& place : places) {
    const qint32 rc = qxdesign().ReplaceWorkspace(place.copy, place.target);
    if (rc == 0) {
      replaced = GetWorkspaceNameById(m_wsTree, place.target);
      continue;
    }
    // Nothing is deleted: the copies hold the merge that did not arrive.
    QString text = FormatLocalString(LocalString(kTextReplaceFailed),
                                     {GetWorkspaceNameById(m_wsTree, place.target), workspaceRefusal(rc)});
    if (!replaced.isEmpty()) text += u' ' + FormatLocalString(LocalString(kTextAlreadyReplaced), {replaced});
    return text;
  }
  qxdesign().DeleteWorkspace(m_mergeCopyA);
  qxdesign().DeleteWorkspace(m_mergeCopyB);
  return {};
}

// ---- closing -----------------------------------------------------------------------------

bool frmObjectHistory::queryUnloadMerge() {
  if (m_mergeSetUp || m_mergeRunning || !m_mergeMode || m_mergeCopyA <= 0) return false;
  const qint32 prompt = CheckForMergeWorkspaceChanges(m_mergeCopyA) ? kTextAbandonChanges : kTextAbandonNoChanges;
  if (ShowMessageForced(LocalString(prompt), kAbandonStyle, LocalString(kTextAbandonTitle)) == qx::win::vbNo)
    return true;
  setMergeMode(false);
  ResetWorkspaces();
  return false;
}

void frmObjectHistory::unloadMerge() {
  if (!m_mergeMode) return;
  try {
    setMergeMode(false);
    ResetWorkspaces();
  } catch (const std::exception& e) {
    // The pane closes all the same.
    mergeMessage(FormatLocalString(LocalString(kTextMergeStopped), {errorText(e)}));
  }
}

}  // namespace qx::main
