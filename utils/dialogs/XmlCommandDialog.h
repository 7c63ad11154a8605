#pragma once
// Our stand-in for the maker's dialog command component (class {3809ACAF-...}): the operations
// that QXUtils calls on it. The help is started from its command line without a shell; the SVG
// operations are those of SvgCommands.h; RunDialogXml shows the colour picker (a Qt colour
// dialog) for the command <c hWnd='N' center='T|F' [hrgb='RRGGBB']></c> and replies
// <c hrgb='RRGGBB'/> (red, green, blue), or an empty reply and the cancelled flag 1. The
// window placement helps the main window and the floating diagram windows stay on a screen.
// GDIP_MeasureString measures text for the command bars' combos; ExecuteXmlCommand shows the
// line-type picker for a <picklinetype .../> request. ShowInputDialog and the list members
// are the prompt dialogs of platform/ui/PromptDialogs.h (recorded and scripted without a
// presenter).
#include "platform/com/Object.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qx::utils {

class XmlCommandDialog : public qx::com::Object {
  Q_OBJECT

 public:
  explicit XmlCommandDialog(QObject* parent = nullptr) : Object(parent) {}

  // Splits the command line (the help command followed by the topic) by the Windows rules and
  // starts the program; false when it names no program or cannot be started.
  Q_INVOKABLE bool OpenHelp(const QString& commandLine);
  Q_INVOKABLE qint32 SvgToMetafile(const QString& sourceFile, const QString& targetFile, qint32 mode,
                                   qint32 reserved);
  Q_INVOKABLE qint32 SvgToBitmap(const QString& sourceFile, const QString& targetFile, qint32 mode, qint32 width,
                                 qint32 height, qint32 red, qint32 green, qint32 blue, qint32 reserved);
  Q_INVOKABLE qint32 SvgSize(const QString& sourceFile, qint32& width, qint32& height);
  // Called once at start-up so that the component is loaded before its first real use; the
  // dialogs themselves are built when they are shown, so there is nothing more to prepare.
  Q_INVOKABLE void WarmUp() {}
  // A command it does not know, or one that is not XML, raises E_INVALIDARG.
  Q_INVOKABLE void RunDialogXml(const QString& command, QString& reply, qint32& cancelled);
  // Window placement of a window by its handle: the bounds a maximised tool window may take
  // (the available area of the screen it is on: left, top, width, height); and a check that
  // moves a window lying wholly off every screen onto the screen nearest to it (True when it
  // was moved). A bad handle gives the primary screen's bounds and no move.
  Q_INVOKABLE void GetWindowPlacementBounds(qint32 hwnd, qint32& left, qint32& top, qint32& maxWidth,
                                            qint32& maxHeight);
  Q_INVOKABLE bool CheckWindowPlacement(qint32 hwnd, qint32 flags);

  // The width and height in device pixels of the text in the font of the control whose window
  // handle is given (it stands for that window's device context; the font handle is not
  // needed, as the window's font is known). 0 and 0 for a handle that is not a window: the
  // caller then measures by other means.
  Q_INVOKABLE void GDIP_MeasureString(qint32& hdc, qint32& hFont, QString& text, qint32& width, qint32& height);

  // The line-type picker: the request <picklinetype hwnd="N" mode="1" mode2="M" Sym1="type"
  // Sym2="type" Def1="type" ...><Connections/></picklinetype> names the selected symbols'
  // types; the dialog (dlgPickLineType: list lstLineTypes, buttons cmdOK and cmdCancel)
  // offers the line types of the open encyclopedia's metamodel whose connection rules allow
  // a line between Sym1 and Sym2 (with one symbol, a line at it; with none, every line type).
  // The answer is <picklinetype symTypeNum="T" explicitSubTypeIndex="0"/>, or "" when the user
  // cancelled or chose nothing. A request that is not such XML raises E_INVALIDARG.
  Q_INVOKABLE QString ExecuteXmlCommand(const QString& request);
  // The line types the picker offers for the request's symbol types: type number and name.
  static QList<QPair<qint32, QString>> PickableLineTypes(const QStringList& symbolTypeNames);

  // The input dialog: caption, prompt, the text the field starts with, the texts of its OK and
  // Cancel buttons. 0 when the user confirmed, and then entered holds the typed text; 1 when
  // cancelled (entered unchanged).
  Q_INVOKABLE qint32 ShowInputDialog(const QString& caption, const QString& prompt, const QString& initial,
                                     const QString& okText, const QString& cancelText, QString& entered);
  // The entries of the list dialog: each text with the number that comes back when it is chosen.
  Q_INVOKABLE void ClearListItems();
  Q_INVOKABLE void AddListItem(const QString& text, qint32 number);
  // The list dialog over the entries added: caption, prompt, the entry chosen at first, a style
  // (-1: the plain list), the texts of its OK and Cancel buttons. 0 when the user confirmed an
  // entry, and then chosenText and chosenNumber name it; 1 when cancelled (both unchanged).
  Q_INVOKABLE qint32 ShowListDialog(const QString& caption, const QString& prompt, const QString& initial,
                                    qint32 style, const QString& okText, const QString& cancelText,
                                    QString& chosenText, qint32& chosenNumber);

 private:
  QList<QPair<QString, qint32>> m_listItems;
};

}  // namespace qx::utils
