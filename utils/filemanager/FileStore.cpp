/*
 * Reads, writes and deletes the files kept as rows of the database table Files, on SQL Server or
 * Oracle, with or without workspaces. openConnection comes first, because it sets the connection
 * and the database kind that the SQL of the other methods depends on. The workspace mode and id
 * must be settled before openFileList, which then opens the one recordset that seek, content and
 * deleteRows share. Its current row is shared state: seek moves it, and its callers work on the
 * row it stops at. storeFile and the two stored procedures go straight to the connection, so the
 * open list does not show their changes by itself.
 */
#include "utils/filemanager/FileStore.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/Command.h"
#include "platform/ado/Parameter.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "utils/ado/AdoToolSupport.h"
#include "utils/ado/QX_ADO_Utilities.h"
#include "utils/files/FileGlobals.h"
#include "utils/files/QX_File_Utils.h"
#include "utils/filemanager/FileManagerTexts.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace qx::utils {

using qx::com::ComError;

// Ends only what this object opened; a connection that was handed in stays open for its owner.
FileStore::~FileStore() { close(); }

// DATE is a reserved word in Oracle, so the column has another name there.
QString FileStore::dateColumn() const { return oracle() ? QStringLiteral("QXDATE") : QStringLiteral("Date"); }

// A connection that is handed in wins and connectString is then ignored; otherwise a new one is
// opened from the string. Both ways set the database kind, the index of the first procedure input
// and the settings name.
void FileStore::openConnection(const QVariant& handedIn, const QString& connectString) {
  const QString oracleProvider = adoLocalString(adotools::kOracleProvider);
  const auto handed = qx::com::toPtr<qx::ado::Connection>(handedIn);
  auto ado = qx::com::makePtr<QX_ADO_Utilities>();
  if (!handed) {
    ownConnection = true;
    connectionString = connectString;
    databaseLabel =
        ado->QX_ADO_ReadItemFromConnectionString(adoLocalString(adotools::kInitialCatalogKey), connectionString);
    // For Oracle the catalog entry holds the schema. It is cut from this working copy only and
    // applied after opening, while connectionString keeps it.
    QString working = connectionString;
    if (ado->QX_ADO_ReadItemFromConnectionString(adoLocalString(adotools::kProviderKey), connectionString) ==
        oracleProvider) {
      databaseKind = kStoreOracle;
      ado->QX_ADO_RemoveItemFromConnectionString(adoLocalString(adotools::kInitialCatalogKey), working);
    } else {
      databaseKind = kStoreSqlServer;
      // An encyclopedia file names no catalog: its file name labels it.
      if (databaseLabel.isEmpty())
        databaseLabel = QFileInfo(ado->QX_ADO_ReadItemFromConnectionString(adoLocalString(adotools::kDataSourceKey),
                                                                           connectionString))
                            .fileName();
    }
    // The member is set only after Open has succeeded, so a failed attempt never leaves an
    // unopened connection in it.
    auto c = qx::com::makePtr<qx::ado::Connection>();
    c->Open(working, QString(), QString());
    connection = c;
    if (oracle()) {
      // Makes unqualified names such as Files resolve in the labelled schema instead of the
      // login's own.
      connection->execute(adotools::schemaSwitch(QStringLiteral("alter session set current_schema = "), databaseLabel),
                          {}, nullptr, qx::ado::adCmdText | qx::ado::adExecuteNoRecords);
      parameterBase = 0;
      settingsAppName = QStringLiteral("QXCXO");
    } else {
      parameterBase = 1;
      settingsAppName = QStringLiteral("QXCX");
    }
    return;
  }
  // Tells close() to let go of this connection without closing it.
  ownConnection = false;
  connection = handed;
  if (handed->Provider() == oracleProvider) {
    databaseKind = kStoreOracle;
    parameterBase = 0;
    settingsAppName = QStringLiteral("QXCXO");
    QVariant ref = qx::com::toVariant(handed);
    connectionString = ado->QX_ADO_GetOracleConnectionStringWithSchema(ref);
  } else {
    databaseKind = kStoreSqlServer;
    parameterBase = 1;
    settingsAppName = QStringLiteral("QXCX");
    connectionString.clear();
  }
}

// The probe answers twice, by its return value and through supported. Workspace mode needs a true
// flag and a result of 0; a flag set along with an error code does not count.
void FileStore::probeWorkspaces(const QString& connectString, QVariant& callerConnection) {
  QVariant supported = false;
  const auto probe = qx::com::createObject(QStringLiteral("QXWorkspaces.WorkspaceSupportProbe"));
  const qint32 result = qx::com::call(probe, "CheckWorkspaceSupport",
                                      {connectString, qx::com::byRef(supported), qx::com::byRef(callerConnection)})
                            .toInt();
  workspaceMode = supported.toBool() && result == 0;
}

// Resets all workspace fields first, so each early return leaves an empty, unloaded tree. The
// current workspaceId has to be set before the call, since its name and baseline flag are looked
// up at the end.
void FileStore::readWorkspaceTree() {
  tree.clear();
  treeLoaded = false;
  workspaceCount = 0;
  workspaceName.clear();
  baseline = false;
  const QString sql = oracle() ? QStringLiteral("select QXSF_WorkspacesRetrieveTree(0) as xml FROM DUAL")
                               : QStringLiteral("select dbo.QXSF_WorkspacesRetrieveTree(0) as xml");
  // A failing query ends Init; what follows only leaves the fields at their defaults.
  const auto rs = connection->execute(sql);
  // Stays empty when there is no row or the value cannot be read, and an empty text counts as
  // having no tree.
  QString text;
  try {
    if (adotools::givesRow(rs)) text = qx::vb::CStr(rs->value(u"xml"));
  } catch (const ComError&) {
    text.clear();
  }
  adotools::closeQuietly(rs);
  if (text.isEmpty()) return;
  // Parsed into a local list, so the member never holds half a tree.
  QList<StoreWorkspace> found;
  if (!parseWorkspaceTree(text, &found)) return;  // the tree is dropped
  tree = found;
  treeLoaded = true;
  workspaceCount = qint32(tree.size());
  lookUpWorkspace(workspaceId);
}

// Collects the Workspace elements of every depth into one flat list in document order. On failure
// it returns false and the list is empty.
bool FileStore::parseWorkspaceTree(const QString& text, QList<StoreWorkspace>* workspaces) {
  workspaces->clear();
  QXmlStreamReader reader(text);
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"Workspace") continue;
    const auto attributes = reader.attributes();
    StoreWorkspace w;
    w.idText = attributes.value(QLatin1String("ID")).toString();
    // Becomes 0 when the text is not a number; the original text is kept because lookUpWorkspace
    // compares that.
    w.id = w.idText.toInt();
    w.name = attributes.value(QLatin1String("Name")).toString();
    // A baseline flag too large for a number (VB's Val raises Overflow) makes the tree unreadable,
    // as malformed XML does.
    try {
      w.baseline = qx::vb::Val(attributes.value(QLatin1String("Baseline")).toString()) != 0;
    } catch (const qx::com::ComError&) {
      workspaces->clear();
      return false;
    }
    *workspaces << w;
  }
  // The reader also stops at malformed XML, so only now is it known whether the collected entries
  // are complete.
  if (!reader.hasError()) return true;
  workspaces->clear();
  return false;
}

// Compares as text: id 7 finds "7" but not "07". The name and the baseline flag are cleared first,
// so an unknown id leaves no values of the previous workspace.
bool FileStore::lookUpWorkspace(qint32 id) {
  workspaceName.clear();
  baseline = false;
  const QString key = QString::number(id);
  for (const StoreWorkspace& w : std::as_const(tree)) {
    if (w.idText != key) continue;
    workspaceName = w.name;
    baseline = w.baseline;
    return true;
  }
  return false;
}

// Needed because the name is put into a statement as text, where no parameter can stand.
// dbo.Files_V, [my view] and f(-3) pass; a.b.c, with its two dots, and a name followed by a
// semicolon do not.
bool FileStore::isViewName(const QString& name) {
  // A name, optionally with its schema, each part plain or in brackets or double quotes; or
  // a table function of the workspace id (what repositories without views answer).
  static const QRegularExpression shape(QStringLiteral(
      R"(^(?:(?:[A-Za-z_][A-Za-z0-9_$#]*|\[[^\[\]]+\]|"[^"]+")\.)?(?:[A-Za-z_][A-Za-z0-9_$#]*|\[[^\[\]]+\]|"[^"]+")(?:\(-?[0-9]+\))?$)"));
  return shape.match(name).hasMatch();
}

QString FileStore::filesViewName() {
  const QString id = QString::number(workspaceId);
  const QString sql = oracle() ? QStringLiteral("SELECT ViewName From TABLE(QXSF_WSRetrieveViewNames(") + id +
                                     QStringLiteral(")) WHERE TableName='Files'")
                               : QStringLiteral("SELECT ViewName From dbo.QXSF_WorkspacesRetrieveViewNames(") + id +
                                     QStringLiteral(") WHERE TableName='Files'");
  const auto rs = connection->execute(sql);
  const QString name = qx::vb::CStr(rs->value(u"ViewName"));
  adotools::closeQuietly(rs);
  // When openFileList is the caller, this error is caught there and ends in a missing list, not in
  // a message.
  if (!isViewName(name))
    throw ComError(qx::com::vbObjectError + 1, fileManagerText(kTextBadViewName, {name}),
                   QStringLiteral("QXFileManager"));
  return name;
}

// Replaces the shared recordset. A failure is not reported: list stays null, hasRows() answers
// false and seek() finds nothing, just as with an empty table.
void FileStore::openFileList() {
  if (list) adotools::closeQuietly(list);
  list.reset();
  try {
    // WID is selected in workspace mode only, and content() relies on it being there in that mode.
    const QString d = dateColumn();
    const QString sql = workspaceMode ? QStringLiteral("SELECT Name, ") + d + QStringLiteral(", Type, WID FROM ") +
                                            filesViewName() + QStringLiteral(" ORDER BY Name")
                                      : QStringLiteral("SELECT Name, ") + d + QStringLiteral(", Type FROM Files ORDER BY Name");
    auto rs = qx::com::makePtr<qx::ado::Recordset>();
    rs->setCursorLocation(qx::ado::adUseClient);
    // The optimistic lock makes the rows changeable, which deleteRows needs for Delete and Update.
    rs->Open(sql, qx::com::toVariant(connection), qx::ado::adOpenKeyset, qx::ado::adLockOptimistic);
    list = rs;
  } catch (const ComError&) {
    list.reset();
  }
}

// Both ends are true at once only for an empty recordset; a filled one can stand at either end
// after moving.
bool FileStore::hasRows() const { return list && list->isOpen() && !(list->isBOF() && list->isEOF()); }

// Walks from the first row and compares exactly, including case. On a match the cursor stays on
// that row, which content() and deleteRows() depend on; without one it ends past the last row.
bool FileStore::seek(const QString& name) {
  if (!hasRows()) return false;
  list->MoveFirst();
  for (; !list->isEOF(); list->MoveNext())
    if (qx::vb::CStr(list->value(u"Name")) == name) return true;
  return false;
}

// The name must be in the open list, but the bytes are read from the table at each call, because
// the list does not select Data.
QByteArray FileStore::content(const QString& name) {
  if (!seek(name)) throw ComError(3021, fileManagerText(kTextNotListed, {name}), QStringLiteral("QXFileManager"));
  QVariantList values{name};
  QString sql = QStringLiteral("SELECT Data FROM Files WHERE Name = ?");
  if (workspaceMode) {
    sql += QStringLiteral(" AND WID = ?");
    // Uses the WID of the row that seek() has just found, not the current workspaceId.
    values << list->value(u"WID").toInt();
  }
  const auto rs = connection->execute(sql, values);
  if (!adotools::givesRow(rs)) {
    adotools::closeQuietly(rs);
    throw ComError(3021, fileManagerText(kTextNotListed, {name}), QStringLiteral("QXFileManager"));
  }
  const QVariant data = rs->value(u"Data");
  adotools::closeQuietly(rs);
  return data.toByteArray();
}

// The content is read before the target is touched, so an unknown name leaves an existing local
// file as it was.
void FileStore::fetch(const QString& name, const QString& localPath) { writeLocal(content(name), localPath); }

void FileStore::writeLocal(const QByteArray& bytes, const QString& localPath) {
  // Written beside and renamed over the target, so that a link in its place is replaced, not
  // followed; readable and writable by the user only, never executable.
  QSaveFile file(localPath);
  // The permissions are set before any byte is written. Nothing reaches the target until commit,
  // so a failure in any part of this condition leaves the old file in place.
  if (!file.open(QIODevice::WriteOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                           QFileDevice::WriteUser) ||
      file.write(bytes) != bytes.size() || !file.commit())
    throw ComError(3004, fileManagerText(kTextCannotWrite, {localPath}), QStringLiteral("QXFileManager"));
}

// Names that are not listed are skipped without an error, yet step is still called with their
// index, so a progress display reaches the end.
void FileStore::deleteRows(const QStringList& names, const std::function<void(int)>& step) {
  for (int i = 0; i < names.size(); ++i) {
    if (seek(names[i])) {
      list->Delete();
      list->Update();
    }
    // True for index 0, 100, 200 and so on. The cursor position lost by Requery does not matter,
    // since seek() starts from the first row.
    if (!oracle() && i % 100 == 0) {
      list->Requery();
      if (pumpEvents) pumpEvents();
      else adotools::doEvents();
    }
    if (step) step(i);
  }
}

// The names stand in single-quoted attributes, so the ampersand, the less-than sign and the
// apostrophe become the character references 38, 60 and 39; double quotes can stay. No names give
// a Root without children.
QString FileStore::deleteRequestXml(const QStringList& names) {
  QString xml = QStringLiteral("<Root>");
  for (const QString& n : names) {
    QString v;
    v.reserve(n.size());
    for (const QChar c : n) {
      if (c == u'&') v += QLatin1String("&#38;");
      else if (c == u'<') v += QLatin1String("&#60;");
      else if (c == u'\'') v += QLatin1String("&#39;");
      else v += c;
    }
    xml += QStringLiteral("<File Name='") + v + QStringLiteral("'/>");
  }
  return xml + QStringLiteral("</Root>");
}

// Returns the procedure's own result; -1 to -4 have their texts in FileManagerTexts.h.
qint32 FileStore::deleteThroughProcedure(const QStringList& names) {
  return runFileProcedure(QStringLiteral("QXSP_WorkspacesDeleteFile"), names);
}

// Narrowing to 16 bits leaves small results such as -1 unchanged, while 70000 would come back as
// 4464.
qint32 FileStore::registerThroughProcedure(const QStringList& names) {
  // The import reads its result as a 16-bit integer.
  return qint16(runFileProcedure(QStringLiteral("QXSP_WorkspacesInsertFileInto"), names));
}

// Adds the file or replaces its data, counting its version up. In workspace mode the row must
// exist already, because only the update branch knows about WID; a missing one raises an error.
void FileStore::storeFile(const QString& name, const QByteArray& data) {
  QString where = QStringLiteral(" WHERE Name = ?");
  QVariantList key{name};
  if (workspaceMode) {
    where += QStringLiteral(" AND WID = ?");
    key << workspaceId;
  }
  const auto rs = connection->execute(QStringLiteral("SELECT Version FROM Files") + where, key);
  const bool found = adotools::givesRow(rs);
  const QVariant stored = found ? rs->value(0) : QVariant();
  adotools::closeQuietly(rs);
  if (!found && workspaceMode)
    throw ComError(3021, fileManagerText(kTextNotListed, {name}), QStringLiteral("QXFileManager"));
  // A missing row and a null version both count as 0: a stored 4 gives 5, a null gives 1.
  const qint32 version = (found && !qx::com::isNull(stored) && stored.isValid() && !stored.isNull() ? stored.toInt() : 0) + 1;
  const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!found) {
    connection->execute(QStringLiteral("INSERT INTO Files (Name, Version, Activity, ") + dateColumn() +
                            QStringLiteral(", Data) VALUES (?, ?, ?, ?, ?)"),
                        {name, version, QStringLiteral("A"), now, data});
    return;
  }
  QString set = QStringLiteral("UPDATE Files SET Version = ?");
  QVariantList values{version};
  // Version 1 in an update means that the row had no version or 0, and its Activity is then left
  // as it is.
  if (version > 1) {
    set += QStringLiteral(", Activity = ?");
    values << QStringLiteral("C");
  }
  // In workspace mode the date column is not written here.
  if (!workspaceMode) {
    set += QStringLiteral(", ") + dateColumn() + QStringLiteral(" = ?");
    values << now;
  }
  set += QStringLiteral(", Data = ?");
  values << data;
  // Placeholders are matched by position, so the values of SET must come before those of WHERE, in
  // the order the clauses were added.
  connection->execute(set + where, values + key);
}

// Fills the parameters by position, not by name: the file names as XML, the workspace id, the
// reserved files, then the result. With base 1 these are 1 to 4 and five parameters are needed;
// with base 0 they are 0 to 3 and four are enough.
qint32 FileStore::runFileProcedure(const QString& procedure, const QStringList& names) {
  auto cmd = qx::com::makePtr<qx::ado::Command>();
  cmd->setConnection(connection);
  cmd->setCommandText(oracle() ? procedure.toUpper() : QStringLiteral("dbo.") + procedure);
  cmd->setCommandType(qx::ado::adCmdStoredProc);
  const auto params = cmd->Parameters().ptr<qx::ado::Parameters>();
  // Asks the database for the procedure's parameters; the count and directions checked below come
  // from this answer.
  params->Refresh();
  const auto& p = params->list();
  // The inputs start after the return value where the procedure's description has one (SQL
  // Server through its OLE DB providers); a native PostgreSQL connection describes none.
  qint32 base = parameterBase;
  if (base == 1 && (p.isEmpty() || p[0]->Direction() != qx::ado::adParamReturnValue)) base = 0;
  if (p.size() < base + 4)
    throw ComError(3265, fileManagerText(kTextBadProcedure, {cmd->CommandText()}), QStringLiteral("QXFileManager"));
  p[base]->setValue(deleteRequestXml(names));
  p[base + 1]->setValue(workspaceId);
  p[base + 2]->setValue(g_objFileUtils()->QX_File_ReservedFilesAsXML());
  cmd->execute({}, nullptr, qx::ado::adExecuteNoRecords);
  // An output value, so it can be read only after the execution.
  return p[base + 3]->Value().toInt();
}

// Closes the list before the connection it reads through. Both pointers are reset, so a second
// call, such as the one from the destructor, finds nothing to do.
void FileStore::close() {
  if (list) adotools::closeQuietly(list);
  list.reset();
  if (ownConnection && connection) adotools::closeQuietly(connection);
  connection.reset();
}

}  // namespace qx::utils
