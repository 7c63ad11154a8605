/*
 * Holds a chain of errors as an XML document and moves it between error objects, text and a
 * dialog. Storing starts a new document, then either adopts a description that is itself a chain
 * or adds a single element through AddError; wrapping puts one more element in front. Reading one
 * error goes through selectedError and then attribute(), which raise 91 rather than hand back a
 * blank for something absent. The document and its root node are shared state and are replaced
 * together, since the root has to belong to the document that is serialised.
 */
#include "utils/windows/QX_ErrorHelper.h"

#include "utils/windows/UiResources.h"
#include "utils/windows/frmErrorDialog.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/ui/WindowHandles.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/xml/ForbiddenCharacters.h"
#include "platform/xml/NodeList.h"

#include <QGuiApplication>

#include <memory>

namespace qx::utils {
namespace {

using qx::xml::Node;

// String ids of the chain's names and labels.
constexpr qint32 kRoot = 55813;
constexpr qint32 kError = 55814;
constexpr qint32 kNumber = 55815;
constexpr qint32 kSource = 55816;
constexpr qint32 kDescription = 55817;
constexpr qint32 kHelpFile = 55818;
constexpr qint32 kHelpContext = 55819;
constexpr qint32 kHelpFileLabel = 55820;
constexpr qint32 kHelpContextLabel = 55821;

// GetErrorField takes an index into this array, so the order is fixed: 0 number, 1 source, 2
// description, 3 help file, 4 help context. ShowErrorDialog walks the same array to check that all
// five are present.
constexpr qint32 kFieldIds[] = {kNumber, kSource, kDescription, kHelpFile, kHelpContext};

// Separates the lines of one error; written twice, it leaves a blank line between two errors.
const QString kCrLf = QStringLiteral("\r\n");

[[noreturn]] void objectNotSet() { throw qx::com::ComError(qx::com::ObjectVariableNotSet); }

// The attribute of an element, as the DOM's named-item lookup reads it: a node that is no
// element, or an attribute that is absent, is Nothing (91).
QString attribute(const Node& node, qint32 nameId) {
  if (node.isNull() || node.nodeType() != qx::xml::NodeType::Element) objectNotSet();
  const QString name = localString(nameId);
  // Tells an absent attribute from an empty one: the first raises, the second is returned as an
  // empty text.
  if (!node.hasAttribute(name)) objectNotSet();
  return qx::xml::unescapeForbiddenCharacters(node.getAttribute(name));
}

// The fields are any text (a description may hold control characters), while the chain must
// load again from its XML: characters XML does not allow are written with the XML layer's
// reversible escape (xml/ForbiddenCharacters.h) and decoded by attribute() above.
void setField(Node& error, qint32 nameId, const QString& value) {
  error.setAttribute(localString(nameId), qx::xml::escapeForbiddenCharacters(value));
}

// The leading number of a text, rounded half to even into 32 bits (6 on overflow).
qint32 numericValue(const QString& text) { return qx::vb::CLng(qx::vb::Val(text)); }

// XML failures of the DOM (a name that is no XML name) as the COM errors callers catch.
template <class F>
auto domCall(F&& f) -> decltype(f()) {
  // The result of f is handed through as it is, also when it is void; only the XML layer's error
  // type is caught, and its message becomes the description.
  try {
    return f();
  } catch (const qx::xml::Error& e) {
    throw qx::com::ComError(qx::com::E_FAIL, e.message(), QStringLiteral("QX_ErrorHelper"));
  }
}

// Sets the screen's pointer to the arrow for the life of the object.
class ArrowPointer {
 public:
  ArrowPointer() {
    // An override cursor needs a GUI application. Without an instance, or with a plain
    // QCoreApplication, nothing is set and m_set stays false.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
      m_set = true;
    }
  }
  ~ArrowPointer() {
    // Qt keeps override cursors on a stack, so this may pop only what the constructor pushed;
    // otherwise it would remove a cursor set by someone else.
    if (m_set) QGuiApplication::restoreOverrideCursor();
  }

 private:
  bool m_set = false;
};

}  // namespace

QX_ErrorHelper::QX_ErrorHelper(QObject* parent) : Object(parent) { Initialize(); }

QX_ErrorHelper::~QX_ErrorHelper() = default;

void QX_ErrorHelper::Initialize() {
  // Both members are reset before the new document is built, so a failure part way leaves an empty
  // chain and not the previous one.
  m_objRoot = Node();
  m_objDoc = qx::xml::Document();
  domCall([&] {
    m_objDoc = qx::xml::Document::create();
    m_objRoot = m_objDoc.createElement(localString(kRoot));
    m_objDoc.appendChild(m_objRoot);
  });
}

void QX_ErrorHelper::Clear() { Initialize(); }

// The root element alone counts as empty. The null test covers an Initialize that failed before it
// had made a root.
bool QX_ErrorHelper::IsNotEmpty() { return !m_objRoot.isNull() && m_objRoot.hasChildNodes(); }

bool QX_ErrorHelper::AddError(qint32 number, const QString& source, const QString& description,
                              const QString& helpFile, const QVariant& helpContext) {
  // Converted before the DOM is touched, so a help context that cannot become text raises its
  // error with the chain unchanged.
  const QString helpContextText = qx::vb::CStr(helpContext);
  domCall([&] {
    Node error = m_objDoc.createElement(localString(kError));
    setField(error, kNumber, QString::number(number));
    setField(error, kSource, source);
    setField(error, kDescription, description);
    setField(error, kHelpFile, helpFile);
    setField(error, kHelpContext, helpContextText);
    // The element joins the chain only after all its fields are set. Going in front of the first
    // child keeps the newest error first: storing A, then wrapping with B and C, gives the order
    // C, B, A.
    m_objRoot.insertBefore(error, m_objRoot.firstChild());
  });
  return true;
}

QString QX_ErrorHelper::FormatErrorNode(const Node& element, bool includeHelp) {
  QStringList lines{
      localString(kNumber) + QStringLiteral(": ") + attribute(element, kNumber),
      localString(kSource) + QStringLiteral(": ") + attribute(element, kSource),
      localString(kDescription) + QStringLiteral(": ") + attribute(element, kDescription),
  };
  if (includeHelp) {
    // The two help lines have label ids of their own, while the three lines above use the
    // attribute's name as the label.
    lines << localString(kHelpFileLabel) + QStringLiteral(": ") + attribute(element, kHelpFile);
    lines << localString(kHelpContextLabel) + QStringLiteral(": ") + attribute(element, kHelpContext);
  }
  return lines.join(kCrLf);
}

// With skipFirst, a chain C, B, A gives the texts of B and A, and a chain of one gives an empty
// text. A parent without children also gives an empty text, which IsStoredError relies on.
QString QX_ErrorHelper::FormatErrorNodes(const Node& parent, bool includeHelp, bool skipFirst) {
  if (parent.isNull()) objectNotSet();
  QStringList parts;
  const qx::xml::NodeList children = parent.childNodes();
  for (int i = skipFirst ? 1 : 0; i < children.length(); ++i) parts << FormatErrorNode(children.item(i), includeHelp);
  return parts.join(kCrLf + kCrLf);
}

bool QX_ErrorHelper::IsStoredError(const QString& v_strDescription) {
  // Parses into a document of its own, so testing a text never disturbs the chain held in
  // m_objDoc.
  qx::xml::Document doc = qx::xml::Document::create();
  if (!doc.loadXML(v_strDescription)) return false;
  if (!doc.hasChildNodes()) return false;
  // A root without errors formats to nothing and is not taken for a chain. Help fields are left
  // out of the test.
  return !FormatErrorNodes(doc.firstChild(), false, false).isEmpty();
}

bool QX_ErrorHelper::loadFromDescription(const QString& description) {
  // Nothing is replaced until the text has passed the test, so a plain description leaves the
  // present chain as it was.
  if (!IsStoredError(description)) return false;
  m_objDoc.loadXML(description);
  // The root has to be fetched again, as the old node belonged to the content that loadXML has
  // just replaced.
  m_objRoot = m_objDoc.firstChild();
  return true;
}

bool QX_ErrorHelper::LoadStoredError(QVariant& r_objErr) {
  return loadFromDescription(qx::vb::CStr(qx::com::get(r_objErr, "Description")));
}

bool QX_ErrorHelper::LoadStoredError(const qx::com::ErrObject& err) { return loadFromDescription(err.Description); }

bool QX_ErrorHelper::storeFields(qint32 number, const QString& source, const QString& description,
                                 const QString& helpFile, const QVariant& helpContext) {
  bool result = false;
  // Any failure from here on ends the store with the result reached so far.
  try {
    // Starts from an empty chain, so the stored error does not end up on top of an earlier,
    // unrelated one.
    Initialize();
    if (IsStoredError(description)) {
      loadFromDescription(description);
    } else {
      result = AddError(number, source, description, helpFile, helpContext);
    }
  } catch (const qx::com::ComError&) {
  }
  return result;
}

bool QX_ErrorHelper::Store(QVariant& r_objErr) {
  // All five members are read before storeFields and outside its try block, so a failure while
  // reading reaches the caller and the present chain survives.
  const qint32 number = qx::vb::CLng(qx::com::get(r_objErr, "Number"));
  const QString source = qx::vb::CStr(qx::com::get(r_objErr, "Source"));
  const QString description = qx::vb::CStr(qx::com::get(r_objErr, "Description"));
  const QString helpFile = qx::vb::CStr(qx::com::get(r_objErr, "HelpFile"));
  const QVariant helpContext = qx::com::get(r_objErr, "HelpContext");
  return storeFields(number, source, description, helpFile, helpContext);
}

bool QX_ErrorHelper::Store(const qx::com::ErrObject& err) {
  return storeFields(err.Number, err.Source, err.Description, err.HelpFile, qint32(err.HelpContext));
}

bool QX_ErrorHelper::Store(const qx::com::ComError& error) {
  return storeFields(error.number(), error.source(), error.description(), error.helpFile(),
                     qint32(error.helpContext()));
}

bool QX_ErrorHelper::WrapStoredError(qint32 v_lngNewNumber, const QString& v_strNewSource,
                                     const QString& v_strNewDescription, const QString& v_strNewHelpFile,
                                     const QVariant& v_varNewHelpContextID) {
  // An optional argument left out by an automation client arrives as a marker, not a value; it is
  // stored as 0.
  const QVariant context = qx::com::isMissing(v_varNewHelpContextID) ? QVariant(0) : v_varNewHelpContextID;
  return AddError(v_lngNewNumber, v_strNewSource, v_strNewDescription, v_strNewHelpFile, context);
}

bool QX_ErrorHelper::WrapStoredErrorWithQXErrInfo(QVariant& r_objErrInfo) {
  // QVariant::value would give a default-built record for a wrong type, so the type is tested
  // first and a mismatch raises an error.
  if (!r_objErrInfo.canConvert<QXErrInfo>()) throw qx::com::ComError(qx::com::TypeMismatch);
  return WrapStoredErrorWithQXErrInfo(r_objErrInfo.value<QXErrInfo>());
}

bool QX_ErrorHelper::WrapStoredErrorWithQXErrInfo(const QXErrInfo& info) {
  return AddError(info.Number, info.Source, info.Description, info.HelpFile, info.HelpContextID);
}

Node QX_ErrorHelper::selectedError(qint32 enuSwitch) const {
  if (m_objRoot.isNull()) objectNotSet();
  // In a chain C, B, A, Initial gives A and any other switch value gives C.
  const Node error = enuSwitch == QXEnums::QX_Error_Initial ? m_objRoot.lastChild() : m_objRoot.firstChild();
  if (error.isNull()) objectNotSet();
  return error;
}

QString QX_ErrorHelper::GetErrorField(int field, qint32 enuSwitch) {
  // A shallow copy still carries the attributes, which are all that is read here.
  const Node copy = selectedError(enuSwitch).cloneNode(false);
  return attribute(copy, kFieldIds[field]);
}

// The text passes through Val and then CLng, so a stored "2.5" would read as 2 and "3.5" as 4.
qint32 QX_ErrorHelper::Number(qint32 v_enuSwitch) { return numericValue(GetErrorField(0, v_enuSwitch)); }
qint32 QX_ErrorHelper::Source(qint32 v_enuSwitch) { return numericValue(GetErrorField(1, v_enuSwitch)); }
qint32 QX_ErrorHelper::Description(qint32 v_enuSwitch) { return numericValue(GetErrorField(2, v_enuSwitch)); }
qint32 QX_ErrorHelper::HelpFile(qint32 v_enuSwitch) { return numericValue(GetErrorField(3, v_enuSwitch)); }
qint32 QX_ErrorHelper::HelpFileContextID(qint32 v_enuSwitch) { return numericValue(GetErrorField(4, v_enuSwitch)); }
QString QX_ErrorHelper::SourceAsString(qint32 v_enuSwitch) { return GetErrorField(1, v_enuSwitch); }
QString QX_ErrorHelper::DescriptionAsString(qint32 v_enuSwitch) { return GetErrorField(2, v_enuSwitch); }

QString QX_ErrorHelper::ToString(qint32 v_enuSwitch, bool v_blnIncludeHelpInformation) {
  // The whole chain is formatted without selecting an error, so an empty root gives an empty text
  // here and not a 91.
  if (v_enuSwitch == QXEnums::QX_Error_Full) return FormatErrorNodes(m_objRoot, v_blnIncludeHelpInformation, false);
  return FormatErrorNode(selectedError(v_enuSwitch).cloneNode(false), v_blnIncludeHelpInformation);
}

QString QX_ErrorHelper::ToXML(qint32 v_enuSwitch) {
  if (v_enuSwitch == QXEnums::QX_Error_Full) return m_objDoc.xml();
  const Node error = selectedError(v_enuSwitch);
  return domCall([&] {
    qx::xml::Document doc = qx::xml::Document::create();
    // Copies the root without its children and puts the one error below it, so the result has the
    // shape of a chain of one. A node belongs to the document that made it, hence importNode for
    // both.
    Node root = doc.importNode(m_objRoot, false);
    doc.appendChild(root);
    root.appendChild(doc.importNode(error, false));
    return doc.xml();
  });
}

void QX_ErrorHelper::ReRaise(qint32 v_enuSwitch) {
  const Node error = selectedError(v_enuSwitch);
  // Full sends the whole chain as the description, which lets the next component store and wrap it
  // again; any other switch sends only the plain description. With Full, the remaining fields come
  // from the newest error.
  const QString description =
      v_enuSwitch == QXEnums::QX_Error_Full ? m_objDoc.xml() : attribute(error, kDescription);
  const qint32 number = numericValue(attribute(error, kNumber));
  const QString source = attribute(error, kSource);
  const QString helpFile = attribute(error, kHelpFile);
  // A help context that is no number (or out of range) is raised as 0.
  qint32 helpContext = 0;
  // Read outside the try block, so an absent attribute still raises 91 and only a failed
  // conversion falls back to 0.
  const QString helpContextText = attribute(error, kHelpContext);
  try {
    helpContext = numericValue(helpContextText);
  } catch (const qx::com::ComError&) {
  }
  qx::com::Err().Raise(number, source, description, helpFile, helpContext);
}

void QX_ErrorHelper::Display(const QVariant& v_frmOwner, qint32 v_enuSwitch) {
  ShowErrorDialog(v_frmOwner, v_enuSwitch, true);
}

void QX_ErrorHelper::DisplayWithoutIcon(const QVariant& v_frmOwner, qint32 v_enuSwitch) {
  ShowErrorDialog(v_frmOwner, v_enuSwitch, false);
}

void QX_ErrorHelper::ShowErrorDialog(const QVariant& owner, qint32 enuSwitch, bool showIcon) {
  // Lives until the function returns, so a wait cursor set by the caller does not cover the dialog
  // while it is open.
  const ArrowPointer arrow;
  const Node error = selectedError(enuSwitch);
  // The dialog itself shows the newest error, so the details skip it and list only the older ones.
  // They stay empty for a single error.
  const QString details = enuSwitch == QXEnums::QX_Error_Full ? FormatErrorNodes(m_objRoot, false, true) : QString();
  // If the selected error lacks one of the five attributes, no dialog is shown.
  for (qint32 id : kFieldIds)
    if (!error.hasAttribute(localString(id))) return;
  auto dialog = std::make_unique<frmErrorDialog>();
  dialog->Initialise(attribute(error, kSource), numericValue(attribute(error, kNumber)),
                     attribute(error, kDescription), details, attribute(error, kHelpFile),
                     attribute(error, kHelpContext), showIcon);
  qx::ui::showModal(dialog.get(), qx::ui::widgetFromVariant(owner));
}

}  // namespace qx::utils

// Clients find the class by this name and id, so both have to stay as they are.
QX_REGISTER_CLASS(qx::utils::QX_ErrorHelper, "QXUtils.QX_ErrorHelper", "{2D5FDB4D-6F60-4DFD-AE81-B3A6E627A552}")
