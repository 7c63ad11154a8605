#pragma once
// One tool of an add-in (an extension tool) as the add-in holds it: a public class of the
// program's automation interface, through which the add-in reads and changes its tool's text,
// tooltip, caption, check mark and combo list. The add-in identifies the tool by its GUID and
// its own tool id; the program gives the tool an internal id and a QXToolbarTool named
// "EXT_" + GUID + "_" + tool id. Public changes mark the menus as changed (gMenusDirty).
//
// Until the toolbar-file reader has set the Tool, the public members that reach it raise 91.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main {

class QXToolbarTool;

class QXToolBarExtension : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("InterfaceID", "{D24DC4F5-D0BB-4644-8DE0-4A427565B7C4}")
  Q_PROPERTY(QString Text READ Text WRITE setText)
  Q_PROPERTY(QString ToolTip READ ToolTip WRITE setToolTip)
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(bool Checked READ Checked WRITE setChecked)
  Q_PROPERTY(qint32 CBListIndex READ CBListIndex)

 public:
  static constexpr const char* kProgId = "QXModeler.QXToolBarExtension";
  static constexpr const char* kClassId = "{8612FABC-EB74-4083-9A60-0A85F0D07AB9}";

  QXToolBarExtension();
  ~QXToolBarExtension() override;

  // The tool's Text; setting it also keeps the value as the text value.
  QString Text() const;
  void setText(const QString& text);
  QString ToolTip() const;
  void setToolTip(const QString& text);
  QString Caption() const;
  void setCaption(const QString& caption);
  bool Checked() const;
  void setChecked(bool on);
  // The tool's selected combo item (1-based, 0 = none).
  qint32 CBListIndex() const;
  Q_INVOKABLE void CBListAdd(const QString& strText);
  // Empties the combo list and the text value.
  Q_INVOKABLE void CBListClear();
  // 1-based position of the item, 0 when absent.
  Q_INVOKABLE qint32 CBListFindItem(const QVariant& value);

  // ---- program only ---------------------------------------------------------------------
  void Init(const QVariant& internalToolID, qint32 extensionToolID, const QString& extensionGUID);
  qint32 InternalToolID() const { return m_internalToolID; }
  qint32 ExtensionToolID() const { return m_extensionToolID; }
  QString ExtensionGUID() const { return m_extensionGUID; }
  // The macro that handles clicks on the tool; "" until registered.
  QString MacroEventHandler() const { return m_macroEventHandler; }
  void setMacroEventHandler(const QString& name) { m_macroEventHandler = name; }
  // The tool (null until set).
  QXToolbarTool* Tool() const { return m_tool.get(); }
  void setTool(QXToolbarTool* tool);
  // The cached text of a combo or edit tool.
  QVariant TextValue() const { return m_textValue; }
  // Combo and edit tools: the text value into the tool's Text (WriteTextToTool), or the
  // tool's Text into the text value (ReadTextFromTool). Both mark the menus as changed.
  void WriteTextToTool();
  void ReadTextFromTool();

 private:
  QXToolbarTool* tool() const;  // raises 91 without a tool
  bool isTextTool() const;

  qint32 m_internalToolID = 0;
  qint32 m_extensionToolID = 0;
  QString m_extensionGUID;
  QString m_macroEventHandler;
  qx::com::Ptr<QXToolbarTool> m_tool;
  QVariant m_textValue = QString();
};

}  // namespace qx::main
