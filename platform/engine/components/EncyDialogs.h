#pragma once
// The dialog component EncyDialogs, created by class id: the login dialog and the
// open-encyclopedia dialog, shown through the installed ConnectionDialogs; the export, publish
// and import dialogs, shown through the installed KestorDialogs.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::engine {

class EncyDialogs : public qx::com::Object {
  Q_OBJECT
 public:
  // True when the user confirmed; the texts then hold what was entered.
  Q_INVOKABLE bool LoginDialog(bool bAuditIDRequired, bool bPasswordRequired, QString& AuditID, QString& Password,
                               QString& NewPassword);
  // 1 open, 2 create (with the location and the encyclopedia's kind in version), any
  // other value: cancelled. The first argument is not used.
  Q_INVOKABLE qint32 OpenEncyDialog(qint32 reserved, const QString& InitialSpec, QString& Spec,
                                    qint32& UpdateSettings, qint32& NewPublicEnterprise, qint32& Version, qint32 Flags);
  // Picks an existing encyclopedia for a tool that works on one without opening it: 1 with its
  // connect text in Connect, any other value: cancelled. The purpose, the initial text and the
  // three further references are not used; Flags as the open dialog's.
  Q_INVOKABLE qint32 SelectRepository(qint32 Purpose, const QString& Initial, QString& Connect, QVariant& Reserved1,
                                      QVariant& Reserved2, QVariant& Reserved3, qint32 Flags);
  // Where a browser-tab configuration is saved: the default file (option "1"), the
  // repository's own file through its temporary copy (option "2", EncyTempFile) or an override
  // file of the user's (option "3", its path typed in the dialog). The choice that Option names
  // is selected first. True when the user confirmed: NewOption then holds "1", "2" or "3" and
  // ChosenFile the file to write. Without a widget application (a run without user interface)
  // the current choice is confirmed without asking; an override choice without a path is refused.
  // The encyclopedia manager: the encyclopedia files of a folder, to create, copy, delete and
  // compact (Encyclopedia is the program's open one, or nothing; the engine knows it already).
  Q_INVOKABLE void ShowEncyclopediaDialog(const QVariant& Encyclopedia);
  Q_INVOKABLE bool ShowBrowserTabsFileDialog(const QString& Option, const QString& DefaultFile,
                                             const QString& EncyFile, const QString& OverrideFile,
                                             QString& EncyTempFile, const QString& EncyFileName, QString& NewOption,
                                             QString& ChosenFile);
  // Publishes the regular files of Folder to the asset store (Publish true) or copies the files
  // of the asset that AssetRecord names into Folder (false). AssetRecord is a KestorAsset (read
  // by property name); one naming another store, or a GUID that is no GUID, is refused. True when
  // done: TransferredAsset then holds a new KestorAsset describing the asset as stored. A refusal
  // or failure says why in a message box and returns False (EncyDialogsKestor.cpp).
  Q_INVOKABLE bool TransferKestorAsset(bool Publish, QString& Folder, QVariant& AssetRecord,
                                       QVariant& TransferredAsset);
  // The export dialog (EncyDialogsKestor.cpp): the items of Selection (a BrowserSelection) are
  // offered; True when the user confirmed: ChosenItems then holds a new BrowserSelection of the
  // items chosen, and AssetRecord, when publishing, a KestorAsset with the fields entered (the
  // record passed in, a republished asset, fills the fields first). The BPMN form always
  // answers one file.
  Q_INVOKABLE bool PublishDialog(const QVariant& Selection, bool& SingleFile, QString& TargetPath, bool& ItemOption,
                                 QVariant& ChosenItems, bool& ToKestor, QVariant& AssetRecord);
  Q_INVOKABLE bool PublishBPMNDialog(const QVariant& Selection, bool& SingleFile, QString& TargetPath,
                                     bool& ItemOption, QVariant& ChosenItems, bool& ToKestor, QVariant& AssetRecord);
  // The import dialog: True when the user confirmed. FileList (a list of texts) holds the XML
  // files, or the archive in the BPMN form; with FromKestor its one entry is the folder to
  // retrieve the asset into and AssetRecord a KestorAsset naming the asset (the record passed
  // in, an asset to update, is offered first). Collision: 1 overwrites existing items.
  Q_INVOKABLE bool ImportDialog(QVariant& FileList, qint32& Collision, bool& FromKestor, QVariant& AssetRecord);
  Q_INVOKABLE bool ImportBPMNDialog(QVariant& FileList, qint32& Collision, bool& FromKestor, QVariant& AssetRecord,
                                    QString& WorkFolder);
  // Whether an action may go on with the item: 0 when the open encyclopedia has no item of
  // that id (or none is open) or another working session holds its lock, else 1.
  Q_INVOKABLE qint32 EncyDialogsItemQuery(qint32 Id);
};

}  // namespace qx::engine
