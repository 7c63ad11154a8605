#include "utils/registry/QX_Registry.h"

#include "utils/general/ProjectGlobals.h"
#include "utils/xml/QX_XMLHelper.h"
#include "utils/registry/RegistryGlobals.h"
#include "utils/xml/XmlCom.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Registry.h"

#include "platform/xml/ForbiddenCharacters.h"
#include "platform/xml/NodeList.h"

#include <QRegularExpression>

#include <cmath>

namespace qx::utils {
namespace {

namespace win = qx::win;

const QString kSource = QStringLiteral("QX_Registry");

// The buffer sizes of the reads: longer data read as "Not Found".
constexpr win::DWORD kDataBufferBytes = 2048;

// String ids of the settings key path and of the branch document.
constexpr qint32 kIdPathFirst = 55803;   // "Software"
constexpr qint32 kIdPathSecond = 55804;  // "Vantorin", also the XPath of the branch's start
constexpr qint32 kIdDocument = 55515;
constexpr qint32 kIdKey = 55809;
constexpr qint32 kIdValue = 55808;
constexpr qint32 kIdRoot = 55806;
constexpr qint32 kIdSection = 55805;
constexpr qint32 kIdName = 55378;
constexpr qint32 kIdType = 55381;
constexpr qint32 kIdData = 55807;

win::HKEY rootHandle(qint32 root) { return static_cast<win::HKEY>(root); }

QString localString(qint32 id) { return qx::vb::CStr(qx::com::call(g_objResource(), "GetLocalString", {id})); }

// String data without its terminator. Data that has none lose their last character, as a
// terminator is always assumed.
QString textWithoutTerminator(const QByteArray& data) {
  if (data.isEmpty()) return QString();
  if (data.endsWith('\0')) return QString::fromUtf8(data.chopped(1));
  QString text = QString::fromUtf8(data);
  text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
  return text;
}

QString dwordText(const QByteArray& data) {
  return QStringLiteral("%1").arg(win::regDwordFromData(data), 3, 10, QLatin1Char('0'));
}

// A query or enumeration into the fixed data buffer.
QByteArray bufferData(const quint8* buffer, win::DWORD size) {
  return QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
}

// Names and data of the branch document may hold characters that XML does not allow (a value's
// data is any text): they are written with the XML layer's reversible escape
// (xml/ForbiddenCharacters.h) and decoded when the document is written back.
void addTextAttribute(QX_XMLHelper& xml, qx::xml::Document& document, qx::xml::Node& element, const QString& name,
                      const QString& value) {
  xml.QX_XML_AddAttribute(document, element, name, qx::xml::escapeForbiddenCharacters(value));
}

// The text of an element's attribute, decoded; 91 when the element has none of that name.
QString attributeText(const qx::xml::Node& element, const QString& name) {
  return withComErrors(kSource, [&] {
    const qx::xml::Node attribute = element.getAttributeNode(name);
    if (attribute.isNull()) throw qx::com::ComError(qx::com::ObjectVariableNotSet, {}, kSource);
    return qx::xml::unescapeForbiddenCharacters(attribute.text());
  });
}

// The 32-bit number a branch document's value data stands for: the number at the start of the
// text, rounded to a whole number, taken as signed (-1) or unsigned (4294967295, as the
// document writes it) 32 bits. Text without a number raises 13 and a number outside 32 bits
// raises 6: a value is never stored as another.
quint32 dwordFromDocument(const QString& name, const QString& text) {
  static const QRegularExpression leadingNumber(
      QStringLiteral("^\\s*([+-]\\s*)?(\\d|\\.\\d|&[Hh][0-9A-Fa-f]|&[Oo]?[0-7])"));
  if (!leadingNumber.match(text).hasMatch())
    throw qx::com::ComError(qx::com::TypeMismatch,
                            QStringLiteral("The data of the registry value \"%1\" is not a 32-bit number.").arg(name),
                            kSource);
  const double number = std::nearbyint(qx::vb::Val(text));
  if (!(number >= -2147483648.0 && number <= 4294967295.0))
    throw qx::com::ComError(qx::com::Overflow,
                            QStringLiteral("The data of the registry value \"%1\" does not fit 32 bits.").arg(name),
                            kSource);
  return number < 0 ? quint32(qint32(number)) : quint32(number);
}

// Refuses a key of a branch document that the registry cannot hold (error 5), rather than
// leaving it and what lies below it out unseen.
void checkBranchKey(qint32 root, const QString& keyPath, const QString& name) {
  if (win::RegCheckKeyPath(rootHandle(root), keyPath) != win::ERROR_SUCCESS)
    throw qx::com::ComError(qx::com::InvalidProcedureCall,
                            QStringLiteral("The registry key \"%1\" has a name longer than %2 characters or lies "
                                           "deeper than %3 levels.")
                                .arg(name.size() > 40 ? name.left(40) + QStringLiteral("...") : name)
                                .arg(win::kMaxKeyNameLength)
                                .arg(win::kMaxKeyDepth),
                            kSource);
}

// The child elements of that name, in document order.
QList<qx::xml::Node> childElements(const qx::xml::Node& element, const QString& name) {
  QList<qx::xml::Node> found;
  withComErrors(kSource, [&] {
    for (const qx::xml::Node& child : element.childNodes())
      if (child.nodeType() == qx::xml::NodeType::Element && child.nodeName() == name) found.append(child);
  });
  return found;
}

}  // namespace

QX_Registry::QX_Registry(QObject* parent) : Object(parent) {}

QX_Registry::~QX_Registry() = default;

// ---- public members -----------------------------------------------------------------------

qx::com::ObjectRef QX_Registry::QXReg_ReadAllSubKeys(qint32 v_lngHKey, const QString& v_strSection) {
  return qx::com::ObjectRef(ReadAllKeys(v_lngHKey, v_strSection));
}

void QX_Registry::QX_Reg_WriteSetting(qint32 v_lngHKey, const QString& v_strKeyName, qint32 v_lngRegType,
                                      const QVariant& v_varValue, const QString& v_strAppName,
                                      const QString& v_strSectionName) {
  WriteRegistryValue(v_lngHKey, BuildKeyPath(v_strAppName, v_strSectionName), v_strKeyName, v_lngRegType,
                     v_varValue);
}

QString QX_Registry::QX_Reg_ReadSetting(qint32 v_lngHKey, const QString& v_strKeyName, const QString& v_strAppName,
                                        const QString& v_strSectionName) {
  return ReadRegistryValue(v_lngHKey, BuildKeyPath(v_strAppName, v_strSectionName), v_strKeyName);
}

qx::com::ObjectRef QX_Registry::QX_Reg_ReadAllSettings(qint32 v_lngHKey, const QString& v_strAppName,
                                                       const QString& v_strSectionName) {
  return qx::com::ObjectRef(ReadAllValues(v_lngHKey, BuildKeyPath(v_strAppName, v_strSectionName)));
}

qx::com::ObjectRef QX_Registry::QX_Reg_ReadAllSubKeys(qint32 v_lngHKey, const QString& v_strAppName,
                                                      const QString& v_strSectionName) {
  return qx::com::ObjectRef(ReadAllKeys(v_lngHKey, BuildKeyPath(v_strAppName, v_strSectionName)));
}

QString QX_Registry::QX_Reg_ReadBranchAsXML(qint32 v_lngHKey, const QString& v_strAppName,
                                            const QString& v_strSectionName) {
  const QString keyPath = BuildKeyPath(v_strAppName, v_strSectionName);
  qx::xml::Document document;
  ReadBranchToXml(v_lngHKey, keyPath, document, qx::xml::Node());
  return document.isNull() ? QString() : document.xml();
}

void QX_Registry::QX_Reg_WriteBranchFromXML(qint32 v_lngHKey, const QString& v_strXML, const QString& v_strAppName,
                                            const QString& v_strSectionName) {
  qx::xml::Document document = qx::xml::Document::create();
  if (!document.loadXML(v_strXML)) {
    const qx::xml::ParseError error = document.parseError();
    throw qx::com::ComError(qx::com::E_FAIL,
                            QStringLiteral("The registry branch document does not parse (line %1): %2")
                                .arg(error.line)
                                .arg(error.reason),
                            kSource);
  }
  const QString startPath = localString(kIdPathSecond);
  const qx::xml::Node start = withComErrors(kSource, [&] { return document.selectSingleNode(startPath); });
  if (start.isNull()) return;
  WriteBranchFromXmlNode(v_lngHKey, BuildKeyPath(v_strAppName, v_strSectionName), start);
}

void QX_Registry::QX_Reg_DeleteKey(qint32 v_lngHKey, const QString& v_strAppName, const QString& v_strSectionName) {
  DeleteRegistryKey(v_lngHKey, BuildKeyPath(v_strAppName, v_strSectionName));
}

void QX_Registry::QX_Reg_DeleteSetting(qint32 v_lngHKey, const QString& v_strKeyName, const QString& v_strAppName,
                                       const QString& v_strSectionName) {
  DeleteRegistryValue(v_lngHKey, BuildKeyPath(v_strAppName, v_strSectionName), v_strKeyName);
}

QString QX_Registry::QX_Reg_ReadRegistry(qint32 HKey, const QString& Section, const QString& Key) {
  return ReadRegistryValue(HKey, Section, Key);
}

// ---- registry access ----------------------------------------------------------------------

QString QX_Registry::ReadRegistryValue(qint32 root, const QString& keyPath, const QString& valueName) {
  win::HKEY key = 0;
  if (win::RegOpenKeyEx(rootHandle(root), keyPath, 0, win::KEY_QUERY_VALUE, &key) != win::ERROR_SUCCESS)
    return NotFound;
  quint8 buffer[kDataBufferBytes];
  win::DWORD size = kDataBufferBytes;
  win::DWORD type = 0;
  const win::LSTATUS status = win::RegQueryValueEx(key, valueName, nullptr, &type, buffer, &size);
  win::RegCloseKey(key);
  if (status != win::ERROR_SUCCESS) return NotFound;

  const QByteArray data = bufferData(buffer, size);
  switch (type) {
    case win::REG_DWORD: return dwordText(data);
    case win::REG_BINARY: return QString::fromLatin1(data.toHex().toUpper());
    default: return textWithoutTerminator(data);
  }
}

void QX_Registry::WriteRegistryValue(qint32 root, const QString& keyPath, const QString& valueName, qint32 type,
                                     const QVariant& value) {
  // Only strings and 32-bit numbers are stored; data of any other type would be stored under
  // a type that does not describe them.
  if (type != win::REG_SZ && type != win::REG_DWORD)
    throw qx::com::ComError(qx::com::InvalidProcedureCall, {}, kSource);

  QByteArray data;
  if (type == win::REG_DWORD) {
    qint32 number = 0;
    try {
      number = qx::vb::CLng(value);
    } catch (const qx::com::ComError&) {
      // A value that is no number or does not fit 32 bits is written as 0.
    }
    data = win::regDwordData(static_cast<quint32>(number));
  } else {
    QString text;
    try {
      text = qx::vb::CStr(value);
    } catch (const qx::com::ComError&) {
      // A value without a text form (Null, an object) is written as the empty text.
    }
    data = win::regStringData(text);  // UTF-8 with the terminator, sized in bytes
  }

  win::HKEY key = 0;
  if (win::RegCreateKey(rootHandle(root), keyPath, &key) != win::ERROR_SUCCESS) return;
  // A failed write is not reported.
  win::RegSetValueEx(key, valueName, static_cast<win::DWORD>(type), data);
  win::RegFlushKey(key);
  win::RegCloseKey(key);
}

qx::com::Ptr<QX_RegistryKey> QX_Registry::EnumRegistrySubKey(qint32 root, const QString& keyPath, qint32 index) {
  QString name = NotFound;
  win::HKEY key = 0;
  if (index >= 0 &&
      win::RegOpenKeyEx(rootHandle(root), keyPath, 0, win::KEY_ENUMERATE_SUB_KEYS, &key) == win::ERROR_SUCCESS) {
    QString found;
    if (win::RegEnumKeyEx(key, static_cast<win::DWORD>(index), &found) == win::ERROR_SUCCESS) {
      const qsizetype nul = found.indexOf(QChar(0));
      name = nul < 0 ? found : found.left(nul);
    }
    win::RegCloseKey(key);
  }
  auto result = qx::com::makePtr<QX_RegistryKey>();
  result->init(root, keyPath, name);
  return result;
}

qx::com::Ptr<QX_RegistryValue> QX_Registry::EnumRegistryValue(qint32 root, const QString& keyPath, qint32 index) {
  QString name;
  QString text = NotFound;
  win::DWORD type = 0;
  win::HKEY key = 0;
  if (index >= 0 && win::RegOpenKeyEx(rootHandle(root), keyPath, 0, win::KEY_QUERY_VALUE, &key) == win::ERROR_SUCCESS) {
    quint8 buffer[kDataBufferBytes];
    win::DWORD size = kDataBufferBytes;
    QString found;
    if (win::RegEnumValue(key, static_cast<win::DWORD>(index), &found, nullptr, &type, buffer, &size) ==
        win::ERROR_SUCCESS) {
      name = found;
      const QByteArray data = bufferData(buffer, size);
      text = type == win::REG_DWORD ? dwordText(data) : textWithoutTerminator(data);
    } else {
      type = 0;
    }
    win::RegCloseKey(key);
  }

  // The holding key: its own name is the path's last component, its section the path before
  // that when the separating backslash stands at the third position or later.
  const qsizetype cut = keyPath.lastIndexOf(QLatin1Char('\\'));
  auto holder = qx::com::makePtr<QX_RegistryKey>();
  holder->init(root, cut >= 2 ? keyPath.left(cut) : QString(), cut < 0 ? keyPath : keyPath.mid(cut + 1));

  auto result = qx::com::makePtr<QX_RegistryValue>();
  result->init(holder, name, static_cast<qint32>(type), text);
  return result;
}

qx::com::Ptr<qx::com::Collection> QX_Registry::ReadAllKeys(qint32 root, const QString& keyPath) {
  auto keys = qx::com::makePtr<qx::com::Collection>();
  for (qint32 index = 0;; ++index) {
    const qx::com::Ptr<QX_RegistryKey> key = EnumRegistrySubKey(root, keyPath, index);
    if (key->Name() == NotFound) break;
    keys->Add(qx::com::toVariant(key), QString::number(root) + QLatin1Char('\\') + key->Section() +
                                           QLatin1Char('\\') + key->Name());
  }
  return keys;
}

qx::com::Ptr<qx::com::Collection> QX_Registry::ReadAllValues(qint32 root, const QString& keyPath) {
  auto values = qx::com::makePtr<qx::com::Collection>();
  for (qint32 index = 0;; ++index) {
    const qx::com::Ptr<QX_RegistryValue> value = EnumRegistryValue(root, keyPath, index);
    if (value->Value() == NotFound) break;
    if (value->KeyType() != qint32(win::REG_SZ) && value->KeyType() != qint32(win::REG_DWORD)) continue;
    const qx::com::Ptr<QX_RegistryKey>& key = value->key();
    values->Add(qx::com::toVariant(value), QString::number(root) + QLatin1Char('\\') + key->Section() +
                                               QLatin1Char('\\') + key->Name() + QLatin1Char('\\') + value->Name());
  }
  return values;
}

void QX_Registry::DeleteRegistryKey(qint32 root, const QString& keyPath) {
  win::HKEY key = 0;
  if (win::RegOpenKeyEx(rootHandle(root), QString(), 0, win::KEY_ALL_ACCESS, &key) != win::ERROR_SUCCESS) return;
  // A key that has subkeys is refused by the registry; that is not reported.
  win::RegDeleteKey(key, keyPath);
  win::RegCloseKey(key);
}

void QX_Registry::DeleteRegistryValue(qint32 root, const QString& keyPath, const QString& valueName) {
  win::HKEY key = 0;
  if (win::RegOpenKeyEx(rootHandle(root), keyPath, 0, win::KEY_SET_VALUE, &key) != win::ERROR_SUCCESS) return;
  win::RegDeleteValue(key, valueName);
  win::RegCloseKey(key);
}

QString QX_Registry::BuildKeyPath(const QString& appName, const QString& sectionName) {
  QString path = localString(kIdPathFirst) + QLatin1Char('\\') + localString(kIdPathSecond);
  if (!appName.isEmpty()) path += QLatin1Char('\\') + appName;
  if (!sectionName.isEmpty()) path += QLatin1Char('\\') + sectionName;
  return path;
}

// ---- branch XML ---------------------------------------------------------------------------

void QX_Registry::ReadBranchToXml(qint32 root, const QString& keyPath, qx::xml::Document& document,
                                  const qx::xml::Node& parent) {
  try {
    const qx::com::Ptr<QX_XMLHelper> xml = g_objXMLHelper();
    if (document.isNull()) document = qx::xml::Document::create();
    const qx::xml::Node top = xml->QX_XML_AddOrSetRoot(document, localString(kIdDocument));
    qx::xml::Node current = parent.isNull() ? top : parent;

    const QString keyName = localString(kIdKey);
    for (const QVariant& item : ReadAllKeys(root, keyPath)->items()) {
      const qx::com::Ptr<QX_RegistryKey> key = qx::com::toPtr<QX_RegistryKey>(item);
      qx::xml::Node element = xml->QX_XML_AddNode(document, current, keyName);
      if (element.isNull()) continue;
      xml->QX_XML_AddAttribute(document, element, localString(kIdRoot), QString::number(key->HKey()));
      addTextAttribute(*xml, document, element, localString(kIdSection), key->Section());
      addTextAttribute(*xml, document, element, localString(kIdName), key->Name());
      ReadBranchToXml(root, keyPath + QLatin1Char('\\') + key->Name(), document, element);
    }

    const QString valueName = localString(kIdValue);
    for (const QVariant& item : ReadAllValues(root, keyPath)->items()) {
      const qx::com::Ptr<QX_RegistryValue> value = qx::com::toPtr<QX_RegistryValue>(item);
      qx::xml::Node element = xml->QX_XML_AddNode(document, current, valueName);
      if (element.isNull()) continue;
      xml->QX_XML_AddAttribute(document, element, localString(kIdType), QString::number(value->KeyType()));
      addTextAttribute(*xml, document, element, localString(kIdName), value->Name());
      addTextAttribute(*xml, document, element, localString(kIdData), value->Value());
    }
  } catch (...) {
    // Whatever fails, the caller gets no document rather than a partial one.
    document = qx::xml::Document();
  }
}

void QX_Registry::WriteBranchFromXmlNode(qint32 root, const QString& keyPath, const qx::xml::Node& element) {
  const QString nameAttribute = localString(kIdName);

  const QString typeAttribute = localString(kIdType);
  const QString dataAttribute = localString(kIdData);
  for (const qx::xml::Node& value : childElements(element, localString(kIdValue))) {
    const QString name = attributeText(value, nameAttribute);
    const qint32 type = qx::vb::CLng(qx::vb::Val(attributeText(value, typeAttribute)));
    const QString dataText = attributeText(value, dataAttribute);
    // A number goes over as its 32 bits, whatever their sign: the document holds them unsigned.
    const QVariant data = type == qint32(win::REG_DWORD) ? QVariant(qint32(dwordFromDocument(name, dataText)))
                                                         : QVariant(dataText);
    WriteRegistryValue(root, keyPath, name, type, data);
  }

  // Key names only add levels below keyPath: the registry keeps every name as data.
  for (const qx::xml::Node& key : childElements(element, localString(kIdKey))) {
    const QString name = attributeText(key, nameAttribute);
    const QString path = keyPath + QLatin1Char('\\') + name;
    checkBranchKey(root, path, name);
    WriteBranchFromXmlNode(root, path, key);
  }
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QX_Registry, "QXUtils.QX_Registry", "{C258CB22-86BE-4A6F-BBAC-A25E62FAA3F0}",
                  qx::com::Instancing::GlobalMultiUse)
