/*
 * Serves the main tool collection and the collections of single bands through one class, with
 * m_isMain choosing the branch in lookups, adding and removal. The main branch works on stored
 * tool objects in m_tools and their controls in m_catalogue; the band branch works directly on the
 * controls of m_bandBar. Adding runs through addTool to addToMain or addToBand, and the latter
 * reaches the main collection through m_toolbar, so the toolbar has to be set and the main tool
 * made first. Both branches find a tool's name in its control's Parameter. Until Init or initBand
 * is called, the object acts as a band without a bar and counts no tools.
 */
#include "main/commandbars/QXToolbarTools.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ShellVariant.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/ToolCheckHooks.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/ui/commandbars/CommandBar.h"
#include "platform/ui/commandbars/CommandBarControl.h"
#include "platform/ui/commandbars/CommandBarControls.h"
#include "platform/ui/commandbars/ImageManager.h"

namespace qx::main {

using qx::com::ComError;
using qx::com::Ptr;
using qx::ui::CommandBarControl;

bool IsPositionIndex(const QVariant& index) { return qx::vb::IsNumeric(index); }

// The header only forward-declares the types behind the smart pointer members, so construction and
// destruction are defined here, where the includes supply them.
QXToolbarTools::QXToolbarTools() = default;
QXToolbarTools::~QXToolbarTools() = default;

// The toolbar is held weakly, so this collection does not keep it alive. Tools receive the toolbar
// when they are made; a later call here does not update main tools already stored.
void QXToolbarTools::setToolbar(QXToolbar* toolbar) { m_toolbar = toolbar; }

void QXToolbarTools::Init(const QString& bandName, qx::ui::CommandBarControls* catalogue) {
  m_bandName = bandName;
  if (bandName.isEmpty()) {
    m_isMain = true;
    m_catalogue = catalogue;
    // A fresh collection drops the tools of an earlier binding, while the controls in the
    // catalogue are not touched here.
    m_tools = qx::com::makePtr<qx::com::Collection>();
    m_bandBar.reset();
  } else {
    initBand(bandName, catalogue ? catalogue->bar() : nullptr);
  }
}

void QXToolbarTools::Init(const QString& bandName, qx::ui::CommandBar* bandBar) {
  if (bandName.isEmpty()) {
    // The argument is a control collection, not a bar, so this calls the catalogue overload and
    // does not recurse.
    Init(bandName, bandBar ? bandBar->Controls() : nullptr);
    return;
  }
  initBand(bandName, bandBar);
}

// Clears the main collection's members, so nothing from an earlier binding survives. Later calls
// go by m_isMain and not by the name, so a band with an empty name still answers from its bar.
void QXToolbarTools::initBand(const QString& bandName, qx::ui::CommandBar* bandBar) {
  m_bandName = bandName;
  m_isMain = false;
  m_catalogue.reset();
  m_tools.reset();
  m_bandBar = bandBar;
}

QString QXToolbarTools::BandName() const { return m_bandName.isEmpty() ? QStringLiteral("MAINTOOLS") : m_bandName; }

qint32 QXToolbarTools::Count() const {
  if (m_isMain) return m_tools ? m_tools->Count() : 0;
  return m_bandBar ? qint32(m_bandBar->controls().size()) : 0;
}

// ---- lookups -------------------------------------------------------------------------------

Ptr<QXToolbarTool> QXToolbarTools::item(const QString& name) const {
  if (m_isMain) {
    const QVariant* tool = m_tools ? m_tools->find(name) : nullptr;
    return tool ? qx::com::toPtr<QXToolbarTool>(*tool) : Ptr<QXToolbarTool>();
  }
  // Each call wraps the control in a new object, so two lookups of one band tool give different
  // objects, whereas the main branch returns the stored one. A numeric name is read as a position
  // here, because bandControl tests for that first.
  return makeBandCopy(bandControl(name));
}

Ptr<QXToolbarTool> QXToolbarTools::itemAt(qint32 position) const {
  if (m_isMain) {
    if (!m_tools || position < 0 || position >= m_tools->Count()) return {};
    return qx::com::toPtr<QXToolbarTool>(m_tools->at(position));  // no index conversion: scans call this per tool
  }
  return makeBandCopy(bandControl(position));
}

quint64 QXToolbarTools::mainGeneration() const { return m_isMain && m_tools ? m_tools->generation() : 0; }

QXToolbarTool* QXToolbarTools::mainToolAt(qint32 position) const {
  if (!m_isMain || !m_tools || position < 0 || position >= m_tools->Count()) return nullptr;
  const QVariant& tool = m_tools->at(position);
  if (!qx::com::isObject(tool)) return nullptr;
  // The unchecked cast depends on addToMain and AddFromControl storing nothing but QXToolbarTool
  // objects in m_tools. The returned pointer holds no reference of its own.
  return static_cast<QXToolbarTool*>(static_cast<const qx::com::ObjectRef*>(tool.constData())->object());
}

QString QXToolbarTools::nameAt(qint32 position) const {
  if (m_isMain) {
    const Ptr<QXToolbarTool> tool = itemAt(position);
    return tool ? tool->name() : QString();
  }
  if (!m_bandBar) return {};
  const auto& controls = m_bandBar->controls();
  return position >= 0 && position < controls.size() ? controls[position]->Parameter() : QString();
}

Ptr<QXToolbarTool> QXToolbarTools::lookup(const QVariant& index) const {
  if (!IsPositionIndex(index)) return item(qx::vb::CStr(index));
  try {
    return itemAt(qx::vb::CLng(index));
  } catch (const ComError&) {
    return {};  // a position out of the Long range designates nothing
  }
}

qx::com::ObjectRef QXToolbarTools::Item(const QVariant& index) const { return lookup(index); }

CommandBarControl* QXToolbarTools::bandControl(const QVariant& index) const {
  if (!m_bandBar) return nullptr;
  const auto& controls = m_bandBar->controls();
  if (IsPositionIndex(index)) {
    const qint32 position = qx::vb::CLng(index);
    return position >= 0 && position < controls.size() ? controls[position].get() : nullptr;
  }
  const QString name = qx::vb::CStr(index);
  // The comparison is exact, case included, and the first control with the name wins.
  for (const auto& c : controls)
    if (c->Parameter() == name) return c.get();
  return nullptr;
}

// A null control gives a null tool, so lookups can pass the result of bandControl straight in.
// Init gets false here, and true for tools of the main collection.
Ptr<QXToolbarTool> QXToolbarTools::makeBandCopy(CommandBarControl* control) const {
  if (!control) return {};
  Ptr<QXToolbarTool> copy = qx::com::makePtr<QXToolbarTool>();
  copy->Init(control, false);
  copy->setToolbar(m_toolbar.get());
  return copy;
}

// The 1-based result doubles as the 0-based position just after the control found: a match at i =
// 2 returns 3, and adding at position 3 places the new tool behind it. The -1 for no match means
// "at the end" when used the same way.
qint32 QXToolbarTools::IndexOfControlById(qint32 id) const {
  const qx::ui::CommandBar* bar = m_isMain ? (m_catalogue ? m_catalogue->bar() : nullptr) : m_bandBar.get();
  if (!bar) return -1;
  const auto& controls = bar->controls();
  for (qsizetype i = 0; i < controls.size(); ++i)
    if (controls[i]->Id() == id) return qint32(i + 1);
  return -1;
}

QVariantList QXToolbarTools::enumerate() const {
  // A band's collection keeps no tools to enumerate.
  if (!m_isMain || !m_tools) throw ComError(qx::com::ObjectVariableNotSet);
  return m_tools->items();
}

// ---- adding --------------------------------------------------------------------------------

Ptr<QXToolbarTool> QXToolbarTools::add(qint32 toolID, const QString& name, bool popup, bool popupSecondKind,
                                       bool loadPicture, qint32 position) {
  // Without popup the kind is 0 whatever popupSecondKind says; popup alone gives 5, and both
  // together give 6.
  const qint32 kind = !popup ? 0 : (popupSecondKind ? 6 : 5);
  return addTool(toolID, name, QString(), kind, position, loadPicture);
}

qx::com::ObjectRef QXToolbarTools::Add(qint32 toolID, const QString& name, bool popup, bool popupSecondKind,
                                       bool loadPicture, qint32 position) {
  return add(toolID, name, popup, popupSecondKind, loadPicture, position);
}

Ptr<QXToolbarTool> QXToolbarTools::AddWithCaption(qint32 toolID, const QString& name, const QString& caption,
                                                  qint32 kind) {
  if (!m_isMain) return {};
  return addTool(toolID, name, caption, kind, -1, true);
}

// Only the id and name of the given tool are used: addToBand looks up the main tool of that name
// and copies its control. On the main collection the call does nothing, even for a null tool.
void QXToolbarTools::Insert(qint32 position, QXToolbarTool* tool) {
  if (m_isMain) return;
  if (!tool) throw ComError(qx::com::ObjectVariableNotSet);
  addTool(tool->toolID(), tool->name(), QString(), 0, position, true);
}

// The main branch ignores position, and the band branch ignores kind and loadPicture.
Ptr<QXToolbarTool> QXToolbarTools::addTool(qint32 toolID, const QString& name, const QString& caption, qint32 kind,
                                           qint32 position, bool loadPicture) {
  if (m_isMain) return addToMain(toolID, name, caption, kind, loadPicture);
  return addToBand(toolID, name, caption, position);
}

Ptr<QXToolbarTool> QXToolbarTools::addToBand(qint32 toolID, const QString& name, const QString& caption,
                                             qint32 position) {
  Ptr<QXToolbarTool> main;
  // The name alone selects the main tool; toolID serves the messages and the tool check below.
  // With no toolbar set, the tool counts as missing.
  if (QXToolbar* tb = m_toolbar.get()) main = tb->Tools()->item(name);
  if (!main) {
    if (reducedShell()) {
      // The reduced shell names id and caption, and keeps quiet about its three tools of the
      // add-in and window lists.
      if (commandLineOptions().gQAReporting && toolID != 9400 && toolID != 9401 && toolID != 9148)
        ShowMessage(QStringLiteral("Toolbar Error - Missing tool from main tools collection - '") + name +
                    QStringLiteral("' id=") + QString::number(toolID) + QStringLiteral(" caption='") + caption +
                    QStringLiteral("'"));
    } else if (commandLineOptions().gQAReporting) {
      ShowMessage(QStringLiteral("Toolbar Error - Missing tool from main tools collection - '") + name +
                  QStringLiteral("'"));
    }
    return {};
  }
  if (!m_bandBar) throw ComError(qx::com::ObjectVariableNotSet);
  const qint32 count = qint32(m_bandBar->controls().size());
  // Positions here count from 0 and those of Copy from 1. On a bar with 3 controls, position 1 is
  // passed as 2, while -1, 3 or more appends.
  CommandBarControl* copy = (position == -1 || position >= count)
                                ? main->Control()->Copy(m_bandBar.get())
                                : main->Control()->Copy(m_bandBar.get(), position + 1);
  Ptr<QXToolbarTool> tool = makeBandCopy(copy);
  tool->setStyle(main->Style());
  if (commandLineOptions().gToolCheck) {
    ToolCalls& calls = toolCalls();
    if (!calls.IsInternalToolID(toolID) && !calls.IsNonCommandToolID(toolID)) {
      // The caption at the insertion position after the insertion: the new tool's own.
      QString caption;
      // This caption hides the parameter of the same name. Count() already includes the new
      // control: on a bar that had 3, position 3 now passes the test and reads a caption, while -1
      // or 5 leaves it empty.
      if (position >= 0 && position < Count()) caption = itemAt(position)->Caption();
      toolCheckHooks().ToolCheckAddToolToBand(this, tool.get(), caption);
    }
  }
  return tool;
}

Ptr<QXToolbarTool> QXToolbarTools::addToMain(qint32 toolID, const QString& name, const QString& caption, qint32 kind,
                                             bool loadPicture) {
  if (!m_tools || !m_catalogue) throw ComError(qx::com::ObjectVariableNotSet);
  // An existing tool is returned unchanged, with the other arguments ignored, which also keeps a
  // second entry from being added under the same name.
  if (Ptr<QXToolbarTool> existing = item(name)) return existing;
  const qint32 controlType = ControlTypeForKind(kind);
  CommandBarControl* control = nullptr;
  if (controlType == qx::ui::ControlButtonPopup || controlType == qx::ui::ControlSplitButtonPopup) {
    // A pop-up tool takes over the pop-up control its band was made with (same id).
    for (const auto& c : m_catalogue->bar()->controls())
      if (c->Id() == toolID) {
        control = c.get();
        break;
      }
  }
  if (!control) control = m_catalogue->Add(controlType, toolID, caption);
  // The name must be on the control because bandControl, nameAt and AddFromControl read it back
  // from Parameter.
  control->setParameter(name);
  Ptr<QXToolbarTool> tool = qx::com::makePtr<QXToolbarTool>();
  tool->Init(control, true);
  tool->setToolbar(m_toolbar.get());
  if (loadPicture) tool->SetPicture();
  // Storing comes last, so an error in an earlier step leaves no half-prepared tool under this
  // name.
  m_tools->Add(qx::com::toVariant(tool), name);
  return tool;
}

// Takes the control as it stands: its Parameter must already hold the name, and no picture is
// loaded. Unlike addToMain, it does not look for an existing tool first.
Ptr<QXToolbarTool> QXToolbarTools::AddFromControl(CommandBarControl* control) {
  if (!m_isMain || !m_tools) throw ComError(qx::com::ObjectVariableNotSet);
  if (!control) throw ComError(qx::com::ObjectVariableNotSet);
  Ptr<QXToolbarTool> tool = qx::com::makePtr<QXToolbarTool>();
  tool->Init(control, true);
  tool->setToolbar(m_toolbar.get());
  m_tools->Add(qx::com::toVariant(tool), control->Parameter());
  return tool;
}

// ---- removing ------------------------------------------------------------------------------

void QXToolbarTools::Remove(const QVariant& index) {
  if (!m_isMain) {
    if (IsPositionIndex(index)) {
      if (!m_bandBar) throw ComError(qx::com::ObjectVariableNotSet);
      // Item counts from 1, so index 0 deletes the control at Item(1).
      m_bandBar->Controls()->Item(qx::vb::CLng(index) + 1)->Delete();
    } else if (CommandBarControl* c = bandControl(index)) {
      c->Delete();
    }
    return;
  }
  // A tool the collection does not hold is no error: there is nothing to remove.
  Ptr<QXToolbarTool> tool;
  QVariant key;
  try {
    if (IsPositionIndex(index)) {
      const qint32 position = qx::vb::CLng(index);
      tool = itemAt(position);
      // Removal from m_tools by number counts from 1, although itemAt counts from 0: position 2
      // becomes key 3. A name is used as the key unchanged.
      key = position + 1;
    } else {
      tool = item(qx::vb::CStr(index));
      key = qx::vb::CStr(index);
    }
  } catch (const ComError&) {
    return;
  }
  if (!tool) return;
  CommandBarControl* control = tool->Control();
  // The icon is removed first because its id is read from the control, which must not be used
  // after Delete. The local tool reference keeps the object alive until the entry is gone.
  if (QXToolbar* tb = m_toolbar.get(); tb && tb->iconCollection() && control)
    tb->iconCollection()->RemoveIcon(control->Id());
  if (control) control->Delete();
  m_tools->Remove(key);
}

// Each removal moves the remaining tools down one place, so position 0 is always the next to go:
// three tools take three passes.
void QXToolbarTools::RemoveAll() {
  while (Count() >= 1) Remove(0);
}

}  // namespace qx::main
