#pragma once
// QXUtils.QX_Registry: reads, writes, enumerates and deletes registry values and keys (over the
// file-backed registry of platform/win), and copies a settings branch to and from XML.
//
// Most members address the settings key path "Software\Vantorin[\app][\section]" (strings
// 55803 and 55804, then the application and section names when not empty); QXReg_ReadAllSubKeys
// and QX_Reg_ReadRegistry take a full path below the root instead. Roots are the predefined
// handles as signed 32-bit numbers (QX_HKEY_CURRENT_USER = -2147483647, ...).
//
// Registry failures are never reported: reads give "Not Found", enumerations end, writes and
// deletions do nothing. Texts are stored as UTF-8 with their terminator, sized in bytes, so any
// text reads back whole. Value texts: a 32-bit number in decimal with at least three digits
// ("005"), binary data as upper-case hexadecimal, other data as text without the terminator.
// Only types 1 (string) and 4 (32-bit number) are written; another type raises 5.
#include "utils/registry/QX_RegistryKey.h"
#include "utils/registry/QX_RegistryValue.h"

#include "platform/com/Collection.h"
#include "platform/com/Object.h"

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

class QX_Registry : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QX_Registry(QObject* parent = nullptr);
  ~QX_Registry() override;

  // The marker of a value or key that could not be read.
  static inline const QString NotFound = QStringLiteral("Not Found");

  // The subkeys (QX_RegistryKey) of the key v_strSection, a full path below the root.
  Q_INVOKABLE qx::com::ObjectRef QXReg_ReadAllSubKeys(qint32 v_lngHKey, const QString& v_strSection);
  Q_INVOKABLE void QX_Reg_WriteSetting(qint32 v_lngHKey, const QString& v_strKeyName, qint32 v_lngRegType,
                                       const QVariant& v_varValue, const QString& v_strAppName = QString(),
                                       const QString& v_strSectionName = QString());
  Q_INVOKABLE QString QX_Reg_ReadSetting(qint32 v_lngHKey, const QString& v_strKeyName,
                                         const QString& v_strAppName = QString(),
                                         const QString& v_strSectionName = QString());
  // The string and number values (QX_RegistryValue) of the settings key.
  Q_INVOKABLE qx::com::ObjectRef QX_Reg_ReadAllSettings(qint32 v_lngHKey, const QString& v_strAppName = QString(),
                                                        const QString& v_strSectionName = QString());
  Q_INVOKABLE qx::com::ObjectRef QX_Reg_ReadAllSubKeys(qint32 v_lngHKey, const QString& v_strAppName = QString(),
                                                       const QString& v_strSectionName = QString());
  // The settings key with all its subkeys and their string and number values as an XML
  // document (element and attribute names: strings 55515, 55809, 55808, 55806, 55805, 55378,
  // 55381, 55807); the empty text when building it fails. Characters that XML does not allow
  // in names and data are written with the XML layer's reversible escape and decoded again by
  // QX_Reg_WriteBranchFromXML.
  Q_INVOKABLE QString QX_Reg_ReadBranchAsXML(qint32 v_lngHKey, const QString& v_strAppName = QString(),
                                             const QString& v_strSectionName = QString());
  // Writes such a document into the settings key. Text that does not parse raises E_FAIL with
  // the parser's reason; a document without an element selected by string 55804 writes nothing. A value or key element without one of its
  // attributes raises 91, a value type other than 1 and 4 raises 5; what was written before
  // stays written. Key names are registry names only: they add levels below the settings key;
  // a key name longer than 255 characters or a key deeper than the registry's 256 levels
  // raises 5. A number value's data goes over as its 32 bits (the document's "4294967295" is
  // 0xFFFFFFFF again); data that does not start with a number raises 13, a number outside
  // 32 bits raises 6.
  Q_INVOKABLE void QX_Reg_WriteBranchFromXML(qint32 v_lngHKey, const QString& v_strXML,
                                             const QString& v_strAppName = QString(),
                                             const QString& v_strSectionName = QString());
  // Deletes the settings key itself; a key that has subkeys stays.
  Q_INVOKABLE void QX_Reg_DeleteKey(qint32 v_lngHKey, const QString& v_strAppName = QString(),
                                    const QString& v_strSectionName = QString());
  Q_INVOKABLE void QX_Reg_DeleteSetting(qint32 v_lngHKey, const QString& v_strKeyName,
                                        const QString& v_strAppName = QString(),
                                        const QString& v_strSectionName = QString());
  // The value Key of the key Section (a full path below the root); "" is the default value.
  Q_INVOKABLE QString QX_Reg_ReadRegistry(qint32 HKey, const QString& Section, const QString& Key);

  // Members for the library's own classes.
  QString ReadRegistryValue(qint32 root, const QString& keyPath, const QString& valueName);
  void WriteRegistryValue(qint32 root, const QString& keyPath, const QString& valueName, qint32 type,
                          const QVariant& value);
  qx::com::Ptr<QX_RegistryKey> EnumRegistrySubKey(qint32 root, const QString& keyPath, qint32 index);
  qx::com::Ptr<QX_RegistryValue> EnumRegistryValue(qint32 root, const QString& keyPath, qint32 index);
  // Collections keyed "root\section\name" (values: "root\section\key\name"), in enumeration
  // order, ending at the first "Not Found"; values only of types 1 and 4.
  qx::com::Ptr<qx::com::Collection> ReadAllKeys(qint32 root, const QString& keyPath);
  qx::com::Ptr<qx::com::Collection> ReadAllValues(qint32 root, const QString& keyPath);
  void DeleteRegistryKey(qint32 root, const QString& keyPath);
  void DeleteRegistryValue(qint32 root, const QString& keyPath, const QString& valueName);
  QString BuildKeyPath(const QString& appName, const QString& sectionName);

  // The branch below keyPath into the document (made when empty) under parent (the document
  // element when empty). Any error empties the document.
  void ReadBranchToXml(qint32 root, const QString& keyPath, qx::xml::Document& document,
                       const qx::xml::Node& parent);
  void WriteBranchFromXmlNode(qint32 root, const QString& keyPath, const qx::xml::Node& element);
};

}  // namespace qx::utils
