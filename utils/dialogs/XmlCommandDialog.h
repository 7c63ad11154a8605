#pragma once
// Our stand-in for the maker's dialog command component (class {3809ACAF-...}): the operations
// that QXUtils calls on it. The help is started from its command line without a shell; the SVG
// operations are those of SvgCommands.h; RunDialogXml shows the colour picker (a Qt colour
// dialog) for the command <c hWnd='N' center='T|F' [hrgb='RRGGBB']></c> and replies
// <c hrgb='RRGGBB'/> (red, green, blue), or an empty reply and the cancelled flag 1.
#include "Object.h"

#include <QString>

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
};

}  // namespace qx::utils
