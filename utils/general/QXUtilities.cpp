/*
 * Offers scripting clients helpers for comparing values and versions, reading settings, quoting
 * names, trimming text, saving errors and walking tagged memo text. Settings travel through the
 * shared forwarder from g_objDUtilsVB; QXGetSetting is the reading path, and the quoting and
 * Office lookups build on it. The setting functions turn every failure into false, and the Office
 * lookup falls back to its argument, while the other functions let errors reach the caller. The
 * quoting mode is read on first use and then kept in the object.
 */
#include "utils/general/QXUtilities.h"

#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXDUtilsVB.h"
#include "utils/general/SortVariants.h"
#include "utils/general/VariantCompare.h"

#include "platform/ado/ConnectString.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Strings.h"
#include "platform/com/Variant.h"

namespace qx::utils {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The special characters of item names, current and earlier set.
const QString kQuoteCharacters = QStringLiteral(" ,+.;[{()}]/@'\\*|`\r\n\t\"");
// Lacks the asterisk, bar, backtick and double quote, so a*b is quoted under the current set and
// left bare under this one.
const QString kEarlierQuoteCharacters = QStringLiteral(" ,+.;[{()}]/@'\\\r\n\t");

// Narrower than QString::trimmed: a no-break space, for instance, is not trimmed.
bool IsWhiteSpaceCode(char16_t code) { return code == 32 || code == 13 || code == 10 || code == 9; }

}  // namespace

QXUtilities::QXUtilities(QObject* parent) : Object(parent) {}

QXUtilities::~QXUtilities() = default;

// On a tie the second argument is returned, which matters when equal values differ in type. QXMin
// does the same.
QVariant QXUtilities::QXMax(const QVariant& vValue1, const QVariant& vValue2) {
  return variantGreater(vValue1, vValue2, CompareMode::Binary) ? vValue1 : vValue2;
}

QVariant QXUtilities::QXMin(const QVariant& vValue1, const QVariant& vValue2) {
  return variantLess(vValue1, vValue2, CompareMode::Binary) ? vValue1 : vValue2;
}

// Value is overwritten in both outcomes: with at most lenValue characters when found, and with an
// empty string when not. A setting that exists but is empty counts as found.
bool QXUtilities::QXGetSetting(const QString& itemName, QString& Value, qint32 lenValue, const QString& SectionName) {
  // Any failure (no forwarder, no native library, no settings file) reads as "not found".
  try {
    const QString sentinel = QStringLiteral("*?&NOTFOUND&?*");
    // The sentinel has 14 characters, so the buffer is at least 15 even for lenValue 1. A shorter
    // one would cut the sentinel, and the cut text would pass for a real value. The sum is 64-bit
    // so that the largest lenValue does not overflow.
    const QVariant length = QXMax(qint32(sentinel.size() + 1), qint64(lenValue) + 1);
    QString buffer = qx::vb::Space(qx::vb::CLng(length));
    g_objDUtilsVB()->QXDUtilsVB_ReadSettingNTS(SectionName, itemName, sentinel, buffer, qint32(buffer.size()),
                                               QString());
    const QString text = QXCStringToVBString(buffer);
    if (text != sentinel) {
      // The buffer may be longer than the caller asked for, so the limit is applied here: "Yes"
      // with lenValue 1 gives "Y".
      Value = text.size() > lenValue ? qx::vb::Left(text, lenValue) : text;
      return true;
    }
  } catch (...) {
  }
  Value = QString();
  return false;
}

bool QXUtilities::QXSetSetting(const QString& settingName, const QString& Value, const QString& SectionName) {
  // The forwarder's own answer is not looked at; only a failure of the call counts.
  try {
    g_objDUtilsVB()->QXDUtilsVB_WriteSetting(SectionName, settingName, Value, QString());
    return true;
  } catch (...) {
    return false;
  }
}

// Text without a NUL comes back whole; a NUL in first place gives an empty string.
QString QXUtilities::QXCStringToVBString(const QString& cstring) {
  const qsizetype nul = cstring.indexOf(QChar(0));
  return nul < 0 ? cstring : cstring.left(nul);
}

QString QXUtilities::QXQuoteIfNeeded(const QString& str, bool bQuoteBlank) {
  // 0 means not read yet, 1 the current character set, 2 the earlier one. Mode 1 is set before the
  // lookup, so a missing setting keeps the current set. A later change of the setting is not seen
  // by this object.
  if (m_intQuotingMode == 0) {
    m_intQuotingMode = 1;
    QString value;
    QXGetSetting(QStringLiteral("RevertQuotingChange"), value, 1, QStringLiteral("Modelhall"));
    if (value.toUpper() == u"Y") m_intQuotingMode = 2;
  }
  const QString& special = m_intQuotingMode == 2 ? kEarlierQuoteCharacters : kQuoteCharacters;
  if (str.isEmpty()) return bQuoteBlank ? QStringLiteral("\"\"") : QString();
  // An opening quote alone is enough to leave the text as it is; the closing one is not checked.
  if (str.startsWith(QLatin1Char('"'))) return str;
  // A leading digit forces quotes even without a special character: 2nd becomes "2nd". The empty
  // case has already returned, so front() is valid.
  bool needsQuotes = str.front() >= u'0' && str.front() <= u'9';
  for (qsizetype i = 0; !needsQuotes && i < special.size(); ++i) needsQuotes = str.contains(special[i]);
  return needsQuotes ? QLatin1Char('"') + str + QLatin1Char('"') : str;
}

QString QXUtilities::QXUnQuote(const QString& str) {
  if (str.startsWith(QLatin1Char('"')) && str.endsWith(QLatin1Char('"')))
    return qx::vb::Mid(str, 2, qx::vb::Len(str) - 2);  // a lone double quote: error 5
  return str;
}

qint32 QXUtilities::QXCompareVersionStrings(const QString& v_strVersionA, const QString& v_strVersionB,
                                            const QString& v_strSeperator) {
  const QStringList a = qx::vb::Split(v_strVersionA, v_strSeperator);
  const QStringList b = qx::vb::Split(v_strVersionB, v_strSeperator);
  const qsizetype na = a.size() - 1;
  const qsizetype nb = b.size() - 1;
  if (na < 0) return nb < 0 ? QXEnums::QX_VC_Equal : QXEnums::QX_VC_Version_B_Higher;
  if (nb < 0) return QXEnums::QX_VC_Version_A_Higher;
  // Parts compare as numbers, so 1.10 is higher than 1.9. When all shared parts are equal the
  // longer version wins, even if the rest is zero: 1.0 is higher than 1.
  for (qsizetype i = 0;; ++i) {
    const double va = qx::vb::Val(a.at(i));
    const double vb = qx::vb::Val(b.at(i));
    if (va > vb) return QXEnums::QX_VC_Version_A_Higher;
    if (vb > va) return QXEnums::QX_VC_Version_B_Higher;
    // Stopping at the last part of the shorter list keeps both at() calls in range.
    if (i == na || i == nb) {
      if (na == nb) return QXEnums::QX_VC_Equal;
      return na > nb ? QXEnums::QX_VC_Version_A_Higher : QXEnums::QX_VC_Version_B_Higher;
    }
  }
}

QString QXUtilities::QXTrimLeftWhiteSpace(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && IsWhiteSpaceCode(s[i].unicode())) ++i;
  return s.mid(i);
}

QString QXUtilities::QXTrimRightWhiteSpace(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && IsWhiteSpaceCode(s[n - 1].unicode())) --n;
  return s.left(n);
}

QString QXUtilities::QXTrimWhiteSpace(const QString& s) {
  if (s.isEmpty()) return QString();
  return QXTrimLeftWhiteSpace(QXTrimRightWhiteSpace(s));
}

QXErrInfo QXUtilities::saveErrInfo(qint32 number, const QString& source, const QString& description,
                                   const QString& helpFile, const QVariant& helpContextID) {
  return QXErrInfo{number, source, description, helpFile, helpContextID};
}

QXErrInfo QXUtilities::saveErrInfoFromErr(const qx::com::ErrObject& err) {
  return QXErrInfo{err.Number, err.Source, err.Description, err.HelpFile, QVariant(qint32(err.HelpContext))};
}

QVariant QXUtilities::QXSaveErrInfo(qint32 v_lngNumber, const QString& v_strSource, const QString& v_strDescription,
                                    const QString& v_strHelpFile, const QVariant& v_varHelpContextID) {
  return QVariant::fromValue(
      saveErrInfo(v_lngNumber, v_strSource, v_strDescription, v_strHelpFile, v_varHelpContextID));
}

// Reads the properties by name from any error-like object; a property that can't be read or
// converted raises to the caller.
QVariant QXUtilities::QXSaveErrInfoFromErr(const QVariant& v_objErr) {
  QXErrInfo info;
  info.Number = qx::vb::CLng(qx::com::get(v_objErr, "Number"));
  info.Source = qx::vb::CStr(qx::com::get(v_objErr, "Source"));
  info.Description = qx::vb::CStr(qx::com::get(v_objErr, "Description"));
  info.HelpFile = qx::vb::CStr(qx::com::get(v_objErr, "HelpFile"));
  info.HelpContextID = qx::vb::CLng(qx::com::get(v_objErr, "HelpContext"));
  return QVariant::fromValue(info);
}

QString QXUtilities::QXGetLocalValueForMSOffice(const QString& v_strDefaultEnglishSettingValue) {
  QString result = v_strDefaultEnglishSettingValue;
  try {
    const qx::com::Ptr<qx::com::Object> resource = g_objResource();
    const QString key = qx::vb::CStr(qx::com::call(resource, "GetLocalString", {55811})) +
                        v_strDefaultEnglishSettingValue;
    const QString section = qx::vb::CStr(qx::com::call(resource, "GetLocalString", {55812}));
    QString value = qx::vb::Space(64);
    // The result changes only on success, because QXGetSetting empties value when it finds
    // nothing.
    if (QXGetSetting(key, value, 64, section)) result = value;
  } catch (...) {
    // No resource object: the English value stands.
  }
  return result;
}

QString QXUtilities::QX_GetConnectStringFromQX(const QString& strCon) { return qx::ado::connectPartAfterBar(strCon); }

QVariant QXUtilities::QXUtil_CheckForNull(const QVariant& oObj) {
  return qx::com::isNull(oObj) ? QVariant(QString()) : oObj;
}

// Reads one [[[name]]]value entry from the 1-based r_lngPos. True means another entry follows. The
// last entry also returns false, but fills both outputs and sets r_lngPos to 0; with no entry at
// all, nothing is changed. A loop must therefore use the outputs before it stops. In
// "[[[A]]]1\r\n[[[B]]]2" the first call gives A, 1 and position 11, the second B, 2 and position
// 0.
bool QXUtilities::QXUtil_GetNextProperty(const QString& strMemo, qint32& r_lngPos, QString& r_strProperty,
                                         QString& r_strValue) {
  using qx::vb::InStr;
  using qx::vb::Mid;
  const int open = InStr(r_lngPos, strMemo, QStringLiteral("[[["));
  int close = InStr(r_lngPos, strMemo, QStringLiteral("]]]"));
  // Skips a stray closing mark before the entry: in "x]]][[[A]]]" open is 5 and close first 2,
  // then 9.
  if (close < open) close = InStr(open, strMemo, QStringLiteral("]]]"));
  if (open == 0 || close == 0) return false;

  r_strProperty = Mid(strMemo, open + 3, close - open - 3);
  int start = close + 3;
  // One line break after the name belongs to the layout, not to the value.
  if (Mid(strMemo, start, 2) == kCrLf) start += 2;
  const int next = InStr(start, strMemo, QStringLiteral("[[["));
  if (next == 0) {
    r_strValue = Mid(strMemo, start);
    if (strMemo.endsWith(kCrLf) && r_strValue.endsWith(kCrLf)) r_strValue.chop(2);
    r_lngPos = 0;
    return false;
  }
  int end = next;
  // The line break before the next entry is left out of the value. In "[[[A]]]\r\n[[[B]]]" start
  // and next are both 10 and end becomes 8, hence the clamp to 0 below.
  if (next >= 3 && Mid(strMemo, next - 2, 2) == kCrLf) end = next - 2;
  // An empty value whose line break serves both entries ("[[[A]]]\r\n[[[B]]]").
  r_strValue = Mid(strMemo, start, std::max(end - start, 0));
  r_lngPos = next;
  return true;
}

void QXUtilities::QuickSort(QVariant& pvarArray, qint32 plngLeft, qint32 plngRight) {
  QuickSortVariants(pvarArray, plngLeft, plngRight);
}

}  // namespace qx::utils

QX_REGISTER_CLASS(qx::utils::QXUtilities, "QXUtils.QXUtilities", "{72FD17F3-5B74-4EDA-B97C-C777D234B264}",
                  qx::com::Instancing::GlobalMultiUse)
