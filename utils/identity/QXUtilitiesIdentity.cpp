// QXUtilities: identity, audit ids and item names (Identity.h).
#include "utils/general/QXUtilities.h"

#include "utils/identity/Identity.h"
#include "utils/general/ProjectGlobals.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

namespace qx::utils {
namespace {

// Both numbers are string-table ids: the names of the settings section and key are looked up, not
// written here.
constexpr qint32 kProductSection = 55028;
constexpr qint32 kUserNameModeKey = 56375;

}  // namespace

QString QXUtilities::QXGuidGen() { return identity::newGuidText(); }

QString QXUtilities::QXGetWindowsUserName() { return identity::platformUserName(QXEnums::QX_MAX_USERNAME); }

// Only the account form depends on the user-name mode. Mode 1 joins the domain from the network
// parameters object to the login name; any other mode, like any other format, is answered by
// platformUserNameEx.
QString QXUtilities::QXGetWindowsUserNameEx(qint32 v_enuExtendedFormat) {
  if (v_enuExtendedFormat == QXEnums::QX_NF_NameSamCompatible) {
    int mode = 0;
    try {
      const qx::com::Ptr<qx::com::Object> resource = g_objResource();
      QString value;
      if (QXGetSetting(qx::vb::CStr(qx::com::call(resource, "GetLocalString", {kUserNameModeKey})), value, 64,
                       qx::vb::CStr(qx::com::call(resource, "GetLocalString", {kProductSection}))))
        mode = int(qx::vb::Val(value));
    } catch (const qx::com::ComError&) {
      mode = 0;  // an unreadable mode is the default mode
    }
    // Val gives 0 for a text without a leading number, so an absent, unreadable or non-numeric
    // setting ends here as mode 2.
    if (mode == 0) mode = 2;
    if (mode == 1) {
      // The object is created by its registered name at each call, and only in mode 1. Its errors
      // reach the caller, since the catch above covers just the reading of the mode.
      const QString domain = qx::vb::CStr(
          qx::com::call(qx::com::createObject(QStringLiteral("QXUtils.QX_NetworkParams")), "QX_NP_GetDomainName"));
      return domain + u'\\' + QXGetWindowsUserName();
    }
  }
  return identity::platformUserNameEx(v_enuExtendedFormat, QXEnums::QX_MAX_USERNAME_EXTENDED);
}

QString QXUtilities::QX_Util_FixAuditID(const QString& v_strAuditID) { return identity::fixAuditId(v_strAuditID); }

// Same correction as QX_Util_FixAuditID, so its errors also carry that member's name as their
// source.
QString QXUtilities::QX_Util_AutidIDFromString(const QString& v_strString) {
  return identity::fixAuditId(v_strString);
}

// Takes a variant, which CStr turns into text before the test; a value CStr cannot convert fails
// there and not as a refused id.
bool QXUtilities::QX_Util_IsPermittedAuditId(const QVariant& strAuditID) {
  return identity::isPermittedAuditId(qx::vb::CStr(strAuditID));
}

QString QXUtilities::QX_Util_GetLabelForPropertyInType(qint16 v_intMajor, qint16 v_intMinor,
                                                       const QString& v_strProperty) {
  return identity::labelForPropertyInType(v_intMajor, v_intMinor, v_strProperty);
}

qint32 QXUtilities::QX_Util_GetMaximumItemNameLength() { return identity::kMaxItemNameLength; }

bool QXUtilities::QX_Util_IsValidItemName(const QString& v_strName) { return identity::isValidItemName(v_strName); }
bool QXUtilities::QX_Util_IsAlphaBetical(const QString& v_strString) { return identity::isAlphabetical(v_strString); }
bool QXUtilities::QX_Util_IsAlphaNumeric(const QString& v_strString) { return identity::isAlphanumeric(v_strString); }
bool QXUtilities::QX_Util_IsNumericOnly(const QString& v_strString) { return identity::isNumericOnly(v_strString); }

}  // namespace qx::utils
