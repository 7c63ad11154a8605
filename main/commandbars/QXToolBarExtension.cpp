/*
 * Passes an add-in's reads and writes on to its QXToolbarTool and keeps a cached text value beside
 * it. Init gives the object its ids and setTool attaches the tool; until then whatever goes
 * through tool() raises an error. WriteTextToTool and ReadTextFromTool move the text between cache
 * and tool for combo and edit tools, and gMenusDirty tells the rest of the program that a tool has
 * changed.
 */
#include "main/commandbars/QXToolBarExtension.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace qx::main {

QX_REGISTER_CLASS(QXToolBarExtension, QXToolBarExtension::kProgId, QXToolBarExtension::kClassId)

namespace {

constexpr qint32 kComboTool = 2;
constexpr qint32 kEditTool = 3;

void markMenusChanged() { commandBarsState().gMenusDirty = true; }

}  // namespace

QXToolBarExtension::QXToolBarExtension() = default;
QXToolBarExtension::~QXToolBarExtension() = default;

QXToolbarTool* QXToolBarExtension::tool() const {
  if (!m_tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return m_tool.get();
}

bool QXToolBarExtension::isTextTool() const {
  const qint32 type = tool()->ControlType();
  return type == kComboTool || type == kEditTool;
}

QString QXToolBarExtension::Text() const { return tool()->Text(); }
void QXToolBarExtension::setText(const QString& text) {
  // The tool comes first: if it is missing or refuses the text, the error leaves the cached value
  // and the dirty flag as they were.
  tool()->setText(text);
  m_textValue = text;
  markMenusChanged();
}

QString QXToolBarExtension::ToolTip() const { return tool()->ToolTipText(); }
void QXToolBarExtension::setToolTip(const QString& text) {
  tool()->setToolTipText(text);
  markMenusChanged();
}

QString QXToolBarExtension::Caption() const { return tool()->Caption(); }
void QXToolBarExtension::setCaption(const QString& caption) {
  tool()->setCaption(caption);
  markMenusChanged();
}

bool QXToolBarExtension::Checked() const { return tool()->Checked(); }
void QXToolBarExtension::setChecked(bool on) {
  tool()->setChecked(on);
  markMenusChanged();
}

qint32 QXToolBarExtension::CBListIndex() const { return tool()->CBListIndex(); }

void QXToolBarExtension::CBListAdd(const QString& strText) { tool()->CBListAddItem(strText); }

void QXToolBarExtension::CBListClear() {
  // Here the cache goes first, so it is empty even when tool() then raises.
  m_textValue = QString();
  tool()->CBListClear();
}

qint32 QXToolBarExtension::CBListFindItem(const QVariant& value) {
  return tool()->CBListFindItem(qx::vb::CStr(value));
}

void QXToolBarExtension::Init(const QVariant& internalToolID, qint32 extensionToolID, const QString& extensionGUID) {
  m_internalToolID = qx::vb::CLng(internalToolID);
  m_extensionToolID = extensionToolID;
  m_extensionGUID = extensionGUID;
  // The cached text starts empty again; the tool and the macro handler are not touched.
  m_textValue = QString();
}

void QXToolBarExtension::setTool(QXToolbarTool* tool) { m_tool = tool; }

void QXToolBarExtension::WriteTextToTool() {
  // Other tool types skip the copy but still mark the menus; without a tool, isTextTool raises
  // before either happens.
  if (isTextTool()) tool()->setText(qx::vb::CStr(m_textValue));
  markMenusChanged();
}

void QXToolBarExtension::ReadTextFromTool() {
  if (isTextTool()) m_textValue = tool()->Text();
  markMenusChanged();
}

}  // namespace qx::main
