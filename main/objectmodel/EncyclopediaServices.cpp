// The Encyclopedia's services for clients: the repository as XML through the XML component,
// workspaces and the workspace comparison, change-request references, the repository's
// location, properties and stored files, chapters of the editing dialog, and the two
// repository conversions.
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/CommandHandlers.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/ConversionDialogs.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"

#include "platform/ado/ConnectString.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdint>
#include <exception>

namespace qx::main {

namespace {

// The XML component (qxxmlx) and the workspace picker, by class id.
const QString kXmlComponent = QStringLiteral("{3E0506E4-4878-11D6-A190-005004618DB2}");
const QString kWorkspacePicker = QStringLiteral("{534DBECC-BAA2-497B-AB01-5AB9C50E8C8A}");
const QString kCompareBackEnd = QStringLiteral("PartVisBackEnd.clsPartVis");

// Source given to the errors that requireWorkspaces throws.
const QString kWorkspaceErrorSource = QStringLiteral("QXModeler.Encyclopedia");
constexpr qint32 kExportFailedText = 78;
constexpr qint32 kImportFailedText = 183;
constexpr qint32 kInvalidPropertyText = 181;
// The error number SetProperty raises; its wording comes from the separate text id 181.
constexpr qint32 QXERR_INVALIDPROPERTY = 8204;
// This id and the next two serve both as error number and as text id. The read-only check borrows
// the number of the name check but has a text of its own.
constexpr qint32 kNoWorkspaceId = 45619;
constexpr qint32 kNoWorkspaceTree = 45621;
constexpr qint32 kNoWorkspaceName = 45622;
constexpr qint32 kNoWorkspaceReadOnlyText = 45635;
constexpr qint32 kComparePromptText = 40614;

// Limits in characters handed to imfText, which makes its buffer one character longer.
constexpr qint32 kPathMax = 257;
constexpr qint32 kConnectMax = 1024;
constexpr qint32 kAuditIdMax = 32;

// CRRef reads the list tool or the text tool, depending on IsCRRefPlainText.
const QString kCRRefListTool = QStringLiteral("QXIDM_10053");
const QString kCRRefTextTool = QStringLiteral("QXIDM_10055");
const QString kCRRefWarningTool = QStringLiteral("QXIDM_10056");

using BaselineFn = int32_t (*)(int32_t, int16_t, const char*);
using CreateWorkspaceFn = int32_t (*)(int32_t, char*, const char*, const char*, int32_t*);

// The services engine's member by name; outputs land in args.
QVariant servicesCall(const char* member, QVariantList& args) {
  // The list is passed on by reference, so callers read their answers from its slots after the
  // call.
  return qx::com::call(state().gServicesEngine, member, args);
}

// An IMF text of at most max characters, cut at its first NUL; the engine's result in *rc.
QString imfText(const char* member, qint32 max, qint32* rc) {
  // The engine fills a buffer of fixed size, so the text is made full length beforehand: for a
  // limit of 32 it holds 33 spaces, and 32 is passed as the limit. Slot 0 is both the buffer and
  // the answer.
  QVariantList args{QString(max + 1, u' '), max};
  *rc = ImfCall(member, args);
  return TrimAtNull(args[0].toString());
}

// Workspaces are on for the program: the open encyclopedia has them and no -WSOff.
bool workspacesOn() { return commandHandlers().IsWorkspaceEnabled() && state().gWorkspacesOn; }

// Number and text id are separate because IsWorkspaceReadOnly combines one check's number with
// another text.
void requireWorkspaces(qint32 number, qint32 text) {
  if (workspacesOn()) return;
  // Plain numbers: these are not offset by the object-model base.
  throw qx::com::ComError(number, LocalString(text), kWorkspaceErrorSource);
}

// A tool of the main window's toolbar by name, or null.
QXToolbarTool* mainTool(const QString& name) {
  QXToolbar* toolbar = mainToolbarCalls().MainToolbar();
  // Both the toolbar and its tool collection may be absent, so callers must be ready for null.
  if (!toolbar || !toolbar->Tools()) return nullptr;
  // The raw pointer owns nothing; use it at once and do not store it.
  return toolbar->Tools()->Item(name).ptr<QXToolbarTool>().get();
}

// One row of the table that drives callXmlComponent. An error message is word, localised text and
// the component's description joined without separators, so any spacing has to come from the
// localised text.
struct XmlCall {
  const char* member;         // the component's operation
  const char* procedure;      // the name errors are raised under
  const char* word;           // put before the localised text of an error
  qint32 text;                // the localised text's id
};

// One component call: its result code (0 is success); errors raised as the table says. An
// import's refusal leaves the component's reason in *why (when given).
qint32 callXmlComponent(const XmlCall& c, QVariantList& args, qx::com::Ptr<qx::com::Object> component = {},
                        QString* why = nullptr) {
  // Emptied before anything can fail, so the reason of an earlier import never outlives the start
  // of a new one.
  if (why) why->clear();
  try {
    // A component passed in is used as it is; otherwise a fresh one is created for this call
    // alone.
    if (!component) component = qx::com::createObject(kXmlComponent);
    qx::com::call(component, c.member, args);
    // The result code is read from the last slot, so each argument list must end with a slot
    // reserved for it. The component is asked whether it has ImportError first, since reading an
    // absent member would turn a plain refusal into a raised error.
    if (why && args.last().toInt() != 0 && qx::com::hasMember(component.get(), "ImportError"))
      *why = qx::com::get(component, "ImportError").toString();
  } catch (const qx::com::ComError& e) {
    // Drops this function's reference before raising; a component the caller also holds stays
    // alive.
    component.reset();
    RaiseError(e.number(), QString::fromLatin1(c.procedure),
               QString::fromLatin1(c.word) + LocalString(c.text) + e.description());
  }
  return args.last().toInt();
}

const XmlCall kExport{"ExportXML", "Encyclopedia.GetXML", "GetXML", kExportFailedText};
const XmlCall kImport{"ImportXML", "Encyclopedia.SetXML", "SetXML", kImportFailedText};
// Calls the same operation as kImport and differs only in the names put on errors.
const XmlCall kImportEx{"ImportXML", "Encyclopedia.SetXMLEx", "SetXMLEx", kImportFailedText};
// Errors of this import are raised under the SetXMLEx name too, so the name alone does not tell
// the two apart.
const XmlCall kImportKestor{"ImportXMLForKestor", "Encyclopedia.SetXMLEx", "SetXMLEx", kImportFailedText};
const XmlCall kImportBPMN{"ImportXMLForBPMN", "Encyclopedia.SetXMLExForBPMN", "SetXMLExForBPMN", kImportFailedText};

// Shows a conversion dialog modelessly and serves events until it has a result.
bool runConversion(ConversionKind kind, QString& strMessage) {
  // The shared pointer keeps the dialog object alive through the event loop, so its message and
  // result can still be read after its window has closed. The loop sleeps until an event arrives
  // instead of spinning.
  const std::shared_ptr<ConversionDialog> dialog = makeConversionDialog(kind);
  dialog->ShowConversion();
  // Timers, window messages and automation calls (into this object too) are served while the
  // dialog runs its steps on its own timer. The wait ends with a result, or when the dialog's
  // window is closed or gone without one.
  while (dialog->ConversionResult() == 0 && dialog->ConversionShown())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  // Copied whatever the outcome. Only result 1 counts as success: a window closed early leaves 0
  // and so gives false, as does any other code.
  strMessage = dialog->ConversionMessage();
  return dialog->ConversionResult() == 1;
}

qx::com::Ptr<qx::com::Object>& kestorImportComponent() {
  // Created on first use and shared by the whole program. Keeping it inside a function avoids
  // depending on the order in which static objects are set up.
  static qx::com::Ptr<qx::com::Object> component;
  return component;
}

}  // namespace

// Null until one has been set, in which case callXmlComponent creates a component itself.
qx::com::Ptr<qx::com::Object> GetKestorImportComponent() { return kestorImportComponent(); }
// The component is held until another is set; pass an empty pointer to release it.
void SetKestorImportComponent(qx::com::Ptr<qx::com::Object> component) { kestorImportComponent() = std::move(component); }

// ---- XML ----------------------------------------------------------------------------------

bool Encyclopedia::GetXML(QString& strXML, bool& btoFile) {
  // Slot 0 carries the text both ways and slot 2 the result code.
  QVariantList args{strXML, btoFile, 0};
  const qint32 result = callXmlComponent(kExport, args);
  // Copied back even when the export reports failure, so callers must test the return value before
  // using the text.
  strXML = args[0].toString();
  return result == 0;
}

bool Encyclopedia::SetXML(QString& strXML, bool& bFromFile, bool& bValidate) {
  // The second slot is the collision flag that SetXMLEx leaves to its caller, fixed at 1 here.
  QVariantList args{strXML, 1, bFromFile, bValidate, 0};
  // m_importError is rewritten by each import and holds the reason for the latest refusal, or
  // nothing after a success. Exports leave it alone.
  return callXmlComponent(kImport, args, {}, &m_importError) == 0;
}

bool Encyclopedia::SetXMLEx(QString& strXML, qint32& lCollisionFlag, bool& bFromFile, bool& bValidate) {
  QVariantList args{strXML, lCollisionFlag, bFromFile, bValidate, 0};
  return callXmlComponent(kImportEx, args, {}, &m_importError) == 0;
}

bool Encyclopedia::SetXMLExWithKestor(QString& strXML, qint32& lCollisionFlag, bool& bFromFile, bool& bValidate,
                                      bool& bKestor, QVariant& colDDIDs) {
  // Seven slots: the DDID collection is at index 5 and the result code at index 6. Adding an
  // argument before them means changing the index read below.
  QVariantList args{strXML, lCollisionFlag, bFromFile, bValidate, bKestor, colDDIDs, 0};
  // The Kestor import's own component carries its import flags.
  const qint32 result = callXmlComponent(kImportKestor, args, GetKestorImportComponent(), &m_importError);
  // Handed back on refusal as well as on success; when the call raises, the caller's collection
  // stays as it was.
  colDDIDs = args[5];
  return result == 0;
}

bool Encyclopedia::SetXMLExForBPMN(QString& strXML, qint32& lCollisionFlag, bool& bFromFile, bool& bValidate,
                                   bool& bKestor, QVariant& colDDIDs) {
  QVariantList args{strXML, lCollisionFlag, bFromFile, bValidate, bKestor, colDDIDs, 0};
  // The empty component means a fresh one for each call: a component stored through
  // SetKestorImportComponent is not used here, whatever bKestor says.
  const qint32 result = callXmlComponent(kImportBPMN, args, {}, &m_importError);
  colDDIDs = args[5];
  return result == 0;
}

QString Encyclopedia::xml() {
  QString text;
  bool toFile = false;
  // A reported failure turns into an empty text, so callers who need to tell failure from empty
  // output should use GetXML.
  return GetXML(text, toFile) ? text : QString();
}

void Encyclopedia::setXml(const QString& value) {
  QString text = value;
  bool fromFile = false, validate = true;
  // The result is dropped, as a property setter has nowhere to return it. A refusal shows only in
  // m_importError, while component errors are still raised.
  SetXML(text, fromFile, validate);
}

void Encyclopedia::put_xmlEx(const QString& value) {
  QString text = value;
  // The same value that SetXML fixes, so this setter sends the same arguments as setXml and
  // differs in the name errors carry.
  qint32 collision = 1;
  bool fromFile = false, validate = true;
  SetXMLEx(text, collision, fromFile, validate);
}

// ---- workspaces ---------------------------------------------------------------------------

bool Encyclopedia::IsEncyWorkspaceEnabled() {
  // Answers false without raising, so it can be asked at any time, unlike the getters below, which
  // throw when workspaces are off.
  if (!state().gWorkspacesOn) return false;
  QVariantList args{0};
  servicesCall("IsEncyWorkspaceEnabled", args);
  // Any non-zero answer is true, which covers both 1 and the VB True of -1.
  return args[0].toInt() != 0;
}

qint16 Encyclopedia::GetWorkspaceID() {
  requireWorkspaces(kNoWorkspaceId, kNoWorkspaceId);
  // The slot is made 16 bits wide to match the type of the id the engine fills in.
  QVariantList args{qint16(0)};
  servicesCall("GetWorkspaceID", args);
  return qint16(args[0].toInt());
}

qint16 Encyclopedia::SetWorkspaceID(qint16 newValue) {
  requireWorkspaces(kNoWorkspaceId, kNoWorkspaceId);
  // Slot 0 is the id asked for and slot 1 the engine's answer. The method returns the answer, not
  // an echo of newValue.
  QVariantList args{newValue, qint16(0)};
  servicesCall("SetWorkspaceID", args);
  return qint16(args[1].toInt());
}

QString Encyclopedia::GetWorkspaceTree() {
  requireWorkspaces(kNoWorkspaceTree, kNoWorkspaceTree);
  QVariantList args{QString()};
  servicesCall("GetWorkspaceTree", args);
  return args[0].toString();
}

QString Encyclopedia::GetWorkspaceName() {
  requireWorkspaces(kNoWorkspaceName, kNoWorkspaceName);
  QVariantList args{QString()};
  servicesCall("GetWorkspaceName", args);
  return args[0].toString();
}

bool Encyclopedia::IsWorkspaceReadOnly() {
  // Raises the same number as GetWorkspaceName, so a handler can tell the two apart only by the
  // text.
  requireWorkspaces(kNoWorkspaceName, kNoWorkspaceReadOnlyText);
  QVariantList args{0};
  servicesCall("IsWorkspaceReadOnly", args);
  return args[0].toInt() != 0;
}

qint32 Encyclopedia::BaselineWorkspace(qint32 lngWID, bool bBaseline, const QString& ModifiedBy) {
  // Code 1 is returned here without calling the library and without raising an error, so callers
  // must test the result.
  if (!IsEncyWorkspaceEnabled()) return 1;
  // Kept in a named variable because the library gets a bare pointer, which must stay valid for
  // the whole call.
  const QByteArray modifiedBy = ModifiedBy.toUtf8();
  // The flag is passed as a 16-bit VB Boolean: -1 for true, 0 for false.
  return engineLibraryFunction<BaselineFn>("BaselineWorkspace")(lngWID, bBaseline ? -1 : 0, modifiedBy.constData());
}

qint32 Encyclopedia::CreateWorkspace(qint32 parentWID, const QString& name, const QString& CreatedBy,
                                     const QString& Description, qint32& lngNewId) {
  if (!IsEncyWorkspaceEnabled()) return 1;
  // Any rewriting stays in this buffer; the caller's name does not change.
  QByteArray nameBuffer = name.toUtf8();  // the library may rewrite the name in place
  const QByteArray createdBy = CreatedBy.toUtf8();
  const QByteArray description = Description.toUtf8();
  // Starts from the caller's value, so lngNewId keeps it if the library writes nothing.
  int32_t newId = lngNewId;
  const int32_t rc = engineLibraryFunction<CreateWorkspaceFn>("CreateWorkspace")(
      parentWID, nameBuffer.data(), createdBy.constData(), description.constData(), &newId);
  // Copied back whatever the result code is; rely on it only when the code reports success.
  lngNewId = newId;
  return rc;
}

bool Encyclopedia::CompareWorkspace(qint32& lddId, QString& sDgmName) {
  // Both objects are declared outside the try block so that the handler can release them before it
  // throws, the back end first.
  qx::com::Ptr<qx::com::Object> picker;
  qx::com::Ptr<qx::com::Object> backEnd;
  try {
    qint32 rc = 0;
    const QString auditId = imfText("QXGetCurrentAuditId", kAuditIdMax, &rc);  // the code is not looked at
    if (!workspacesOn()) return false;
    const QString connectString = imfText("QXGetEncyConnectionString", kConnectMax, &rc);
    // A failed call or a connection text without a bar ends the comparison quietly, with no
    // message and no error.
    if (rc != 0 || !connectString.contains(QLatin1Char('|'))) return false;
    picker = qx::com::createObject(kWorkspacePicker);
    const QString prompt = FormatLocalString(LocalString(kComparePromptText), {sDgmName});
    // Slots 7 and 8 are outputs: the chosen workspaces and a set of flags.
    QVariantList args{auditId, qx::ado::connectPartAfterBar(connectString), 0, QVariant(lddId), 2, 5, prompt, QVariant(), 0};
    qx::com::call(picker, "SelectWorkspaces", args);
    // Only the lowest bit is tested, so flags of 1 or 3 stop here and 2 goes on.
    if (args[8].toInt() & 1) return false;  // nothing to compare
    backEnd = qx::com::createObject(kCompareBackEnd);
    // Each chosen item is added with the same object id and diagram name, so one diagram is
    // compared across the workspaces.
    for (const QVariant& item : qx::com::enumerate(args[7]))
      qx::com::call(backEnd, "AddQXObject", {lddId, sDgmName, item});
    // The flag, the workspace mode and the items must all be in place before Visualize starts the
    // comparison.
    qx::com::call(backEnd, "SetCmpFlag", {2});
    qx::com::put(backEnd, "WorkspaceCompare", true);
    qx::com::call(backEnd, "Visualize");
    // The back end reports server trouble as text rather than by raising, so it has to be asked
    // afterwards.
    const QString message = qx::com::get(backEnd, "sSrvrErrMsg").toString();
    if (!message.isEmpty()) ShowMessage(message, qx::win::vbExclamation);
  } catch (const qx::com::ComError& e) {
    backEnd.reset();
    picker.reset();
    // Number and description are kept; only the source is replaced, by a localised text.
    throw qx::com::ComError(e.number(), e.description(), LocalString(55024));
  }
  // The return value carries no outcome: false also comes back after a comparison has been shown.
  return false;
}

// ---- change-request references ------------------------------------------------------------

bool Encyclopedia::IsCRRefPlainText() {
  // The database is asked once for each object; later calls use the stored answer, even if the
  // property has changed since.
  if (m_blnCRRefPlainTextKnown) return m_blnCRRefPlainText;
  bool plainText = false;
  auto connection = qx::com::makePtr<qx::ado::Connection>();
  auto rs = qx::com::makePtr<qx::ado::Recordset>();
  // Errors while connecting are absorbed: the answer is then False. Nothing of the connection
  // string (it may hold credentials) is logged or shown.
  qx::com::ignoreAnyError([&] {
    // ConnectString can raise as well, which is why it is called inside the absorbing block.
    connection->setConnectionString(ConnectString());
    const QString reported = connection->ConnectionString();
    // The text is read back from the connection and, when it contains a bar, only the part after
    // the bar is used to open it.
    if (reported.contains(QLatin1Char('|'))) connection->setConnectionString(qx::ado::connectPartAfterBar(reported));
    connection->Open(QVariant(), QString(), QString(), -1);
    rs->Open(QStringLiteral("SELECT Value FROM QXProperties WHERE Name = 'CRRefIsPlainText'"),
             qx::com::toVariant(connection), qx::ado::adOpenForwardOnly, qx::ado::adLockReadOnly, -1);
  });
  // Each close is guarded on its own, so a recordset that fails to close does not leave the
  // connection open. The recordset goes first because it depends on the connection.
  auto closeAll = [&] {
    qx::com::ignoreAnyError([&] { if (rs->State() != 0) rs->Close(); });
    qx::com::ignoreAnyError([&] { if (connection->State() != 0) connection->Close(); });
  };
  // State 0 means closed, so a failed connection or query skips the read. The answer false is then
  // cached like any other.
  if (rs->State() != 0) {
    // Moving in an empty recordset raises an error; it is absorbed here and the check for BOF and
    // EOF below deals with the empty case.
    qx::com::ignoreAnyError([&] { rs->MoveFirst(); });
    try {
      if (!rs->isBOF() && !rs->isEOF()) {
        const QVariant fields = qx::com::get(qx::com::toVariant(rs), "Fields");
        const QVariant value = qx::com::get(qx::com::call(fields, "Item", {QStringLiteral("Value")}), "Value");
        // Only the exact text 1 means plain text; null, 0 or True all give false.
        plainText = !value.isNull() && value.toString() == u"1";
      }
    } catch (...) {
      // A failing read reaches the caller and nothing is cached.
      closeAll();
      throw;
    }
  }
  closeAll();
  m_blnCRRefPlainText = plainText;
  // Set only once a value has been settled, so a read that threw is tried again on the next call.
  m_blnCRRefPlainTextKnown = true;
  return plainText;
}

QString Encyclopedia::CRRef() {
  QString text;
  qx::com::ignoreAnyError([&] {
    // A missing toolbar or tool, or any error on the way, gives an empty text.
    if (QXToolbarTool* tool = mainTool(IsCRRefPlainText() ? kCRRefTextTool : kCRRefListTool)) text = tool->Text();
  });
  return text;
}

bool Encyclopedia::CRRefWarningOn() {
  bool on = false;
  qx::com::ignoreAnyError([&] {
    // The warning tool counts only in plain-text mode; otherwise the answer is false without
    // looking at the toolbar.
    if (!IsCRRefPlainText()) return;
    if (QXToolbarTool* tool = mainTool(kCRRefWarningTool)) on = tool->Checked();
  });
  return on;
}

// ---- location -----------------------------------------------------------------------------

QString Encyclopedia::FullName() {
  qint32 rc = 0;
  const QString path = imfText("QXGetEncyclopediaPath", kPathMax, &rc);
  // Raises on failure, so an unfilled buffer is never returned as a path.
  CheckImfResult(rc);
  return path;
}

namespace {
// A path without its final separator ("\" or "/").
QString withoutFinalSeparator(QString path) {
  // Removes one separator at most; a path ending in two keeps the first.
  if (path.endsWith(QLatin1Char('\\')) || path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}
qsizetype lastSeparator(const QString& path) {
  // Each search gives -1 when nothing is found, so the larger value is the last separator of
  // either kind, and -1 only when there is none.
  return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}
}  // namespace

QString Encyclopedia::name() {
  const QString path = withoutFinalSeparator(FullName());
  const qsizetype at = lastSeparator(path);
  return at < 0 ? path : path.mid(at + 1);
}

QString Encyclopedia::Path() {
  const QString path = withoutFinalSeparator(FullName());
  const qsizetype at = lastSeparator(path);
  // Keeps the separator: C:\Data\Ency gives C:\Data\. Without any separator, this and name() both
  // return the whole text.
  return at < 0 ? path : path.left(at + 1);
}

QString Encyclopedia::ConnectString() {
  qint32 rc = 0;
  // The text is returned whole, including any part before a bar, so callers that open a connection
  // must cut it themselves. It may hold credentials and must not be logged.
  const QString text = imfText("QXGetEncyConnectionString", kConnectMax, &rc);
  CheckImfResult(rc);
  return text;
}

QString Encyclopedia::AuditID() {
  // Asked once and then kept. An empty id is not treated as known, so the engine is asked again
  // next time.
  if (m_strAuditID.isEmpty()) {
    qint32 rc = 0;
    const QString id = imfText("QXGetCurrentAuditId", kAuditIdMax, &rc);
    CheckImfResult(rc);
    // Stored only after the check, so a failed call leaves nothing in the cache.
    m_strAuditID = id;
  }
  return m_strAuditID;
}

// ---- properties, stored files, chapters ---------------------------------------------------

QString Encyclopedia::GetProperty(const QString& PropertyName) {
  QVariantList args{PropertyName, QString(), 0};
  servicesCall("GetProperty", args);
  // A failed lookup gives an empty text and no error, so it looks the same as a property whose
  // value is empty.
  return args[2].toInt() == 0 ? args[1].toString() : QString();
}

void Encyclopedia::SetProperty(const QString& PropertyName, const QString& value) {
  QVariantList args{PropertyName, value, 0};
  servicesCall("SetProperty", args);
  // Unlike GetProperty, a refusal here is raised, always with the same number and text whatever
  // code the engine gave.
  if (args[2].toInt() != 0)
    RaiseError(QXERR_INVALIDPROPERTY, QStringLiteral("Encyclopedia.SetProperty"), LocalString(kInvalidPropertyText));
}

// Stored-file names are repository keys: the engine resolves them in its own store and no
// name reaches a disk path.
QString Encyclopedia::ReadTextFile(const QString& v_strFilename) {
  QVariantList args{v_strFilename, QString(), 0};
  servicesCall("ReadTextFile", args);
  // Checked before the text is returned, so a failed read raises instead of passing for an empty
  // file.
  CheckImfResult(args[2].toInt());
  return args[1].toString();
}

void Encyclopedia::WriteTextFile(const QString& v_strFilename, const QString& v_strData) {
  QVariantList args{v_strFilename, v_strData, 0};
  servicesCall("WriteTextFile", args);
  CheckImfResult(args[2].toInt());
}

bool Encyclopedia::FileExists(const QString& v_strFilename, const QString& v_strPath) {
  QVariantList args{v_strFilename, v_strPath, 0};
  // Two separate answers: the call's own code says whether the question could be asked and raises
  // if not, while slot 2 says whether the file exists.
  CheckImfResult(ImfCall("QXFilexExists", args));
  return args[2].toInt() != 0;
}

bool Encyclopedia::IsChapterVisible(qint32 ddId, const QString& chapterName) {
  QVariantList args{ddId, chapterName, 0};
  servicesCall("IsChapterVisible", args);
  // Slot 2 is the answer itself here, not a result code: non-zero means visible.
  return args[2].toInt() != 0;
}

bool Encyclopedia::IsObjChapterVisible(qint32 lpEditedObject, const QString& chapterName) {
  QVariantList args{lpEditedObject, chapterName, 0};
  servicesCall("IsObjChapterVisible", args);
  return args[2].toInt() != 0;
}

// ---- conversions --------------------------------------------------------------------------

bool Encyclopedia::ConvertToLibnet(qint32 lStatus, QString& strMessage) {
  // Any status other than 0 is refused before a dialog is made, and strMessage is left untouched.
  if (lStatus != 0) return false;
  return runConversion(ConversionKind::LibNet, strMessage);
}

bool Encyclopedia::ConvertToOracleEntityXml(qint32 lStatus, QString& strMessage) {
  if (lStatus != 0) return false;
  // Returns only when the dialog has finished, and other calls into this object may run in the
  // meantime.
  return runConversion(ConversionKind::OracleEntityXml, strMessage);
}

}  // namespace qx::main
