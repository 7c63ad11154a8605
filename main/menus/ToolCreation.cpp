// Tool creation of the menu mirror (declared in MenuMirror.h).
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/Menusubs.h"
#include "main/commands/ToolIdClasses.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MacroHostCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/menus/MenuMirror.h"

#include "platform/com/ComError.h"
#include "platform/com/Err.h"

#include <functional>

namespace qx::main {
namespace {

using qx::com::ComError;
using qx::com::Ptr;

constexpr qint32 kStringInternalCategory = 422;
constexpr qint32 kStringCustomCategory = 431;
constexpr qint32 kPopupBand = 2;
// Requests rather than tool numbers: resolveToolId replaces them with an allocated id, and passes
// every other value through unchanged.
constexpr qint32 kInternalToolIdRequest = -1;
constexpr qint32 kMacroToolIdRequest = -2;

// The caption up to its first Tab (menu texts carry their shortcut behind one).
QString captionHead(const QString& caption) {
  // "Open\tCtrl+O" gives "Open"; a text without a Tab is returned whole, and one that starts with
  // a Tab gives an empty caption.
  const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
  return tab < 0 ? caption : caption.left(tab);
}

QString tipText(const QString& caption) { return captionHead(StripAccelerator(caption)); }

// Turns a null tool into a ComError, so that a step run under loggedStep or ignoreComError fails
// like any other COM call; outside those the error reaches the caller.
QXToolbarTool* require(QXToolbarTool* tool) {
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return tool;
}

QXToolbar* requireToolbar(QXToolbar* toolbar) {
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return toolbar;
}

qint32 resolveToolId(QXToolbar* toolbar, qint32 requested) {
  // The main toolbar hands out internal ids whenever there is one, even for a tool going to
  // another toolbar; the given toolbar is only the fallback, and with neither the call raises.
  if (requested == kInternalToolIdRequest) return requireToolbar(MainToolbar() ? MainToolbar() : toolbar)->GetNextInternalToolID();
  if (requested == kMacroToolIdRequest) return macroHost().AllocateMacroToolId();
  return requested;
}

// Runs one step; an error is logged with the line given and the next step goes on. True when
// the step ran through.
bool loggedStep(const QString& logLine, const std::function<void()>& step) {
  try {
    step();
    return true;
  } catch (const ComError&) {
    WriteLog(logLine);
    return false;
  }
}

}  // namespace

// Reuses the tool of that name if there is one, else makes a popup with its band or a plain tool.
// True means a tool was made, or the one found is not yet marked as placed in a band.
bool CreateMenuTool(QXToolbar* toolbar, bool popup, qint32 toolId, const QString& name, const QString& caption,
                    const QString& category, const QString& picture, qint32& resultId,
                    Ptr<QXToolbarTool>& resultTool, bool split) {
  requireToolbar(toolbar);
  Ptr<QXToolbarTool> tool;
  if (GetTool(name, &tool)) {
    // Popups keep their caption, and so does a macro tool that already has one; an empty caption
    // never overwrites an existing text.
    if (!caption.isEmpty() && !popup && (toolId != kMacroToolIdRequest || tool->Caption().isEmpty()) &&
        tool->Caption() != caption) {
      tool->setCaption(caption);
      SetToolCaptionInBands(toolbar, name, caption);
    }
    if (toolId != kMacroToolIdRequest || tool->Caption().isEmpty()) tool->setToolTipText(tipText(caption));
    EnableTool(tool.get(), true);
    const bool result = (tool->UpdateFlags() & kToolPlacedInBand) == 0;
    resultId = tool->toolID();
    resultTool = tool;
    return result;
  }

  QXToolbar* main = MainToolbar() ? MainToolbar() : toolbar;
  if (popup) {
    const qint32 id = resolveToolId(toolbar, toolId);
    // A band of that name without its tool ends the call here, with resultId and resultTool left
    // as the caller passed them.
    if (BandExists(main->Bands(), name)) return false;
    // The band is made before the tool because setSubBand needs it; both carry the same id.
    QXToolbarBand* band = main->Bands()->Add(name, kPopupBand, id, split ? 1 : 5);
    tool = toolbar->Tools()->add(id, name, true, false);
    require(tool.get());
    tool->setCaption(captionHead(caption));
    tool->setToolTipText(tipText(caption));
    tool->setStyle(1);
    tool->setCategory(category);
    tool->setSubBand(band);
    bool pictureSet = false;
    // Style 0 is chosen only when clearing worked, a picture was named, and setting it raised
    // nothing and left the style at 2.
    if (qx::com::ignoreComError([&] { tool->ClearPicture(); }) && !picture.isEmpty())
      pictureSet = qx::com::ignoreComError([&] { tool->SetPicture(picture); }) && tool->Style() == 2;
    if (pictureSet) tool->setStyle(0);
    resultId = id;
    resultTool = tool;
    return true;
  }

  const QString logLine = QStringLiteral("ToolbarError1 - sSubID = ") + name;
  // Starts as the request, so if the allocation fails the later steps go on with that value.
  qint32 id = toolId;
  loggedStep(logLine, [&] { id = resolveToolId(toolbar, toolId); });
  loggedStep(logLine, [&] {
    tool = toolbar->Tools()->add(id, name, false, false);
    require(tool.get());
  });
  // Each property is its own step, so one that fails is logged and does not keep the rest from
  // being set.
  loggedStep(logLine, [&] { require(tool.get())->setCaption(captionHead(caption)); });
  loggedStep(logLine, [&] { require(tool.get())->setToolTipText(tipText(caption)); });
  loggedStep(logLine, [&] { require(tool.get())->setCategory(category); });
  // Runs after the caller's category is set so that it wins for internal tools; it tests the
  // resolved id, not the request.
  loggedStep(logLine, [&] {
    if (IsInternalToolID(id)) require(tool.get())->setCategory(LocalString(kStringInternalCategory));
  });
  bool pictureOk = qx::com::ignoreComError([&] { require(tool.get())->ClearPicture(); });
  // SetPicture stands first, so it is tried even if clearing failed. With no tool it fails too,
  // and the && then keeps tool->Style() from being reached. Macro tools skip this.
  if (toolId != kMacroToolIdRequest)
    pictureOk = qx::com::ignoreComError([&] { require(tool.get())->SetPicture(QVariant(id)); }) && pictureOk &&
                tool->Style() == 2;
  // If the tool could not be added, this require is outside any logged step and raises to the
  // caller.
  if (!pictureOk) require(tool.get())->setStyle(1);
  resultId = id;
  resultTool = tool;
  return true;
}

// Gives the position of the first tool that is neither a "TB_" tool, an internal tool nor a draw
// popup; an empty slot also stops the search. With two "TB_" tools ahead of a regular one the
// result is 2; with no regular tool it is the count, one past the end. A null collection gives an
// invalid QVariant.
QVariant FindFirstRegularToolIndex(QXToolbarTools* tools) {
  if (!tools) return {};
  const qint32 count = tools->Count();
  qint32 index = 0;
  for (; index < count; ++index) {
    const Ptr<QXToolbarTool> tool = tools->itemAt(index);
    if (!tool) break;
    if (!tool->name().startsWith(QLatin1String("TB_")) && !IsInternalToolID(tool->toolID()) &&
        !tool->IsDrawMenuPopup())
      break;
  }
  return QVariant(index);
}

void CopyFirstSubToolPicture(QXToolbarTools* tools, qint32 toolId) {
  if (!tools) return;
  for (qint32 i = 0; i < tools->Count(); ++i) {
    const Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (!tool || tool->toolID() != toolId) continue;
    QXToolbarBand* sub = tool->SubBand();
    // A match without a filled sub-band does not end the search; a later tool with the same id may
    // still supply the picture.
    if (!sub || sub->Tools()->Count() == 0) continue;
    tool->CopyPicture(sub->Tools()->itemAt(0).get());
    return;
  }
}

// Replaces any tool already standing under uID's name. toolTip is also an output: when empty it
// comes back holding the full caption.
void CreateCustomTool1(qint32 uID, const QString& caption, QString& toolTip, const QVariant& picture,
                       const QString& cloneName) {
  QXToolbar* toolbar = requireToolbar(MainToolbar());
  const QString name = ToolNameFromID(uID);
  // An error here is ignored, but one raised by ShowTool also skips the removal.
  qx::com::ignoreComError([&] {
    ShowTool(toolbar, QVariant(name), false);
    toolbar->Tools()->Remove(QVariant(name));
  });
  const QString logLine = QStringLiteral("Error creating custom tool - CreateCustomTool1 - uID = ") + QString::number(uID);
  Ptr<QXToolbarTool> tool;
  loggedStep(logLine, [&] {
    tool = toolbar->Tools()->add(uID, name, false, false);
    require(tool.get());
  });
  loggedStep(logLine, [&] { require(tool.get())->setCaption(captionHead(caption)); });
  loggedStep(logLine, [&] { if (toolTip.isEmpty()) toolTip = caption; });
  loggedStep(logLine, [&] { require(tool.get())->setToolTipText(tipText(toolTip)); });
  loggedStep(logLine, [&] { require(tool.get())->setCategory(LocalString(kStringCustomCategory)); });
  if (!cloneName.isEmpty()) {
    Ptr<QXToolbarTool> clone;
    qx::com::ignoreComError([&] { clone = toolbar->Tools()->lookup(QVariant(cloneName)); });
    // A clone that cannot be found leaves the tool with style 1; otherwise its number selects the
    // picture. Errors in this branch reach the caller, unlike those of the explicit picture below.
    if (!clone)
      require(tool.get())->setStyle(1);
    else
      require(tool.get())->SetPicture(QVariant(clone->toolID()));
  } else {
    qx::com::ignoreComError([&] { require(tool.get())->SetPicture(picture); });
  }
}

}  // namespace qx::main
