#pragma once
// QXUtils.QXUtilities: the general-purpose service class. Here: product settings through the
// shared settings forwarder, quoting of item names, trimming, version comparison, error
// information records, the property-text parser, the null check and the sort by key.
// Settings reads and writes never raise (their result says whether they worked); the other
// members raise their run-time errors to the caller.
#include "utils/general/QXEnums.h"

#include "platform/com/Err.h"
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

#include <QString>
#include <QVariant>

namespace qx::utils {

class QXUtilitiesUi;

class QXUtilities : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QXUtilities(QObject* parent = nullptr);
  ~QXUtilities() override;

  // The larger / smaller of two values as VB compares variants; b on equal values.
  Q_INVOKABLE QVariant QXMax(const QVariant& vValue1, const QVariant& vValue2);
  Q_INVOKABLE QVariant QXMin(const QVariant& vValue1, const QVariant& vValue2);
  // Reads a product setting (qxmodeler.ini): true with at most lenValue characters in Value,
  // false with an empty Value when the key is absent or the read fails.
  Q_INVOKABLE bool QXGetSetting(const QString& itemName, QString& Value, qint32 lenValue,
                                const QString& SectionName = QStringLiteral("Wizard"));
  Q_INVOKABLE bool QXSetSetting(const QString& settingName, const QString& Value,
                                const QString& SectionName = QStringLiteral("Wizard"));
  // The text up to its first NUL.
  Q_INVOKABLE QString QXCStringToVBString(const QString& cstring);
  // The name in double quotes when it holds a special character or starts with a digit; a
  // text that starts with a double quote is returned as it is. The special characters are
  // " ,+.;[{()}]/@'\*|`", CR, LF, tab and the double quote, or, with the setting
  // Modelhall/RevertQuotingChange = "Y" (read once per object), the earlier set without
  // "*|`" and the double quote.
  Q_INVOKABLE QString QXQuoteIfNeeded(const QString& str, bool bQuoteBlank = false);
  // The text without its first and last character when both are double quotes. A lone double
  // quote raises 5.
  Q_INVOKABLE QString QXUnQuote(const QString& str);
  Q_INVOKABLE qint32 QXCompareVersionStrings(const QString& v_strVersionA, const QString& v_strVersionB,
                                             const QString& v_strSeperator = QStringLiteral("."));
  // White space is space, CR, LF and tab.
  Q_INVOKABLE QString QXTrimLeftWhiteSpace(const QString& s);
  Q_INVOKABLE QString QXTrimRightWhiteSpace(const QString& s);
  Q_INVOKABLE QString QXTrimWhiteSpace(const QString& s);
  // A QXErrInfo record (as a QVariant) of the five values.
  Q_INVOKABLE QVariant QXSaveErrInfo(qint32 v_lngNumber, const QString& v_strSource, const QString& v_strDescription,
                                     const QString& v_strHelpFile = QString(),
                                     const QVariant& v_varHelpContextID = QString());
  // From an error object with Number, Source, Description, HelpFile and HelpContext members.
  Q_INVOKABLE QVariant QXSaveErrInfoFromErr(const QVariant& v_objErr);
  // The setting MSOfficeValues/Value_<v> (string ids 55812 and 55811), or v when absent.
  Q_INVOKABLE QString QXGetLocalValueForMSOffice(const QString& v_strDefaultEnglishSettingValue);
  // The text after the first "|", or the whole text when it holds none.
  Q_INVOKABLE QString QX_GetConnectStringFromQX(const QString& strCon);
  // "" for Null, else the value.
  Q_INVOKABLE QVariant QXUtil_CheckForNull(const QVariant& oObj);
  // The next "[[[name]]]value" entry of a property text from position r_lngPos (1-based);
  // true while more entries follow, false with the last entry (r_lngPos then 0) or when none
  // is found (nothing changed).
  Q_INVOKABLE bool QXUtil_GetNextProperty(const QString& strMemo, qint32& r_lngPos, QString& r_strProperty,
                                          QString& r_strValue);
  Q_INVOKABLE void QuickSort(QVariant& pvarArray, qint32 plngLeft = 0, qint32 plngRight = 0);

  // Text drawing and fonts (QXUtilitiesText.cpp). Device contexts are platform/gfx handles;
  // QXSetFont and QXRemoveFont come in pairs on one context, without nesting.
  Q_INVOKABLE void QXSetFont(qint32 lngDC, const QString& strFontName, qint16 intFontSize);
  Q_INVOKABLE void QXRemoveFont(qint32 lngDC);
  Q_INVOKABLE void QXDrawText(const QString& strText, qint16 intX, qint16 intY, qint32 lngDC, qint32 lngColour,
                              const QString& strFontName = QString(), qint16 intFontSize = -1,
                              qint32 lngBackColour = 0, bool blnOpaque = false);
  // The text, or its longest beginning followed by the suffix ("..." or none), that fits in
  // v_lngMaxLen logical units with the context's font.
  Q_INVOKABLE QString QXGetTextForSize(qint32 v_hdc, const QString& v_strText, qint32 v_lngMaxLen,
                                       bool v_blnEllipsisSuffix);
  // The product's dialog / menu font for the current language; true when there is one.
  Q_INVOKABLE bool GetQXFont(QString& QXFontName, qint32& QXFontSize, qint16& QXCharSet);
  Q_INVOKABLE bool GetQXMenuFont(QString& QXFontName, qint32& QXFontSize, qint16& QXCharSet);
  Q_INVOKABLE double GetQXVBFontSize(const QString& strFont, qint32 lSize);
  Q_INVOKABLE void QXFormLanguageSetUp(const QVariant& obj);

  // The list selector (QXUtilitiesLists.cpp): the one text the user confirmed, or "" when
  // cancelled or when none or several were selected. r_colList: a collection or list of texts.
  Q_INVOKABLE QString ShowListSelector(const QString& v_strCaption, const QVariant& r_colList,
                                       const QString& v_strInitialSelectedValue, bool v_blnMultipleRowSelect = false,
                                       bool v_blnPositionNextToMouse = false);
  Q_INVOKABLE QString ShowListSelector2(const QString& v_strCaption, const QVariant& r_colList,
                                        const QString& v_strInitialSelectedValue, bool v_blnMultipleRowSelect = false,
                                        bool v_blnPositionNextToMouse = false, bool v_blnSorted = false);

  // Windows, processes and help (QXUtilitiesWindows.cpp). Windows are handles of platform/ui;
  // windows of other processes are not reachable. The help's topic may be changed for the
  // caller (a retired topic becomes empty).
  Q_INVOKABLE QVariant QX_FindWindowByPrefixPostFix(qint32 v_lngParenthWnd = 0, qint32 v_lngChildHwnd = 0,
                                                    const QString& v_strClassNamePrefix = QString(),
                                                    const QString& v_strClassNamePostFix = QString(),
                                                    const QString& v_strWindowNamePrefix = QString(),
                                                    qint32 v_lngWindowUserData = -1);
  Q_INVOKABLE QString QX_ReadWindowText(qint32 window_hwnd);
  Q_INVOKABLE qint32 QX_WriteWindowText(qint32 v_lngHwnd, const QString& v_strText);
  Q_INVOKABLE void QX_SetWindowUserData(qint32 v_lngHwnd, qint32 v_lngValue);
  Q_INVOKABLE qint32 QX_GetWindowUserData(const QVariant& v_lngHwnd);
  // sError (optional, by reference) receives the failure's text; lTimeOut 0 or less waits for ever.
  Q_INVOKABLE bool QX_ShellAndWaitForTermination(const QString& sShell, qint32 eWindowStyle = 1);
  Q_INVOKABLE bool QX_ShellAndWaitForTermination(const QString& sShell, qint32 eWindowStyle, QVariant& sError,
                                                 qint32 lTimeOut = 2000000000);
  Q_INVOKABLE qint32 QX_MsgBox(const QString& Prompt, qint32 Buttons = 0, const QVariant& Title = qx::com::missing(),
                               const QVariant& hWnd = qx::com::missing());
  Q_INVOKABLE void QX_RemoveFormStyleButtons(qint32 v_lngHwnd, bool v_blnRemoveMinButton, bool v_blnRemoveMaxButton,
                                             bool v_blnRemoveSysMenu);
  Q_INVOKABLE void QX_RemoveFormSysMenus(qint32 v_lngHwnd, bool v_blnRemoveClose, bool v_blnRemoveRestore,
                                         bool v_blnRemoveMinimize, bool v_blnRemoveMaximize, bool v_blnRemoveMove,
                                         bool v_blnRemoveSize, bool v_blnRemoveSeperator);
  // The tooltip beside the pointer (after a rest of 800 ms), or closes it; "&" shows as itself.
  Q_INVOKABLE void QXShowToolTip(qint32 v_lngHwnd, const QString& v_strTipText, bool v_blnShow);
  Q_INVOKABLE bool QXUtil_IsQXActive();
  Q_INVOKABLE bool QX_Util_Help(qint32 eHelpMode = 0);
  Q_INVOKABLE bool QX_Util_Help(qint32 eHelpMode, QVariant& szHelpID, qint32 lParentWnd = 0);
  bool QX_Util_Help(qint32 eHelpMode, QString& szHelpID, qint32 lParentWnd = 0);
  Q_INVOKABLE QVariant QX_Util_CloseHelp();

  // C++ forms of the error-information members.
  static QXErrInfo saveErrInfo(qint32 number, const QString& source, const QString& description,
                               const QString& helpFile = QString(), const QVariant& helpContextID = QString());
  static QXErrInfo saveErrInfoFromErr(const qx::com::ErrObject& err);

 private:
  qint16 m_intQuotingMode = 0;
  // State of the window members (tooltip, selected font, help program), a child object made
  // on first use (QXUtilitiesUi.cpp).
  QXUtilitiesUi* m_ui = nullptr;
  QXUtilitiesUi& ui();

 public:
  // ---- identity, audit ids and item names (QXUtilitiesIdentity.cpp, Identity.h)
  // A new GUID in braces: 38 characters.
  Q_INVOKABLE QString QXGuidGen();
  // The user's login name; "" when it cannot be found or is longer than 31 characters.
  Q_INVOKABLE QString QXGetWindowsUserName();
  // Format 2 (domain\user) with the setting UserNameMode (string 56375) = 1: the domain name of
  // QX_NetworkParams, "\" and the login name. Otherwise the name in that format; "" when this
  // system cannot give it.
  Q_INVOKABLE QString QXGetWindowsUserNameEx(qint32 v_enuExtendedFormat = QXEnums::QX_NF_NameSamCompatible);
  // The audit id for a user name: "'" as "`", a double quote as "``", only the part after the
  // last "\", at most 7 characters. Raises 45489 for "" and 45490 for a reserved id.
  Q_INVOKABLE QString QX_Util_FixAuditID(const QString& v_strAuditID);
  Q_INVOKABLE QString QX_Util_AutidIDFromString(const QString& v_strString);
  Q_INVOKABLE bool QX_Util_IsPermittedAuditId(const QVariant& strAuditID);
  // The label that the dialog-manager library gives the property; 53 or 453 when the library
  // or its function is missing.
  Q_INVOKABLE QString QX_Util_GetLabelForPropertyInType(qint16 v_intMajor, qint16 v_intMinor,
                                                        const QString& v_strProperty);
  Q_INVOKABLE qint32 QX_Util_GetMaximumItemNameLength();
  // Not blank, at most 80 characters, none of: double quote, tab, CR, LF, NUL, backspace.
  Q_INVOKABLE bool QX_Util_IsValidItemName(const QString& v_strName);
  // Every character A-Z or a-z / also 0-9 / 0-9 only; false for "".
  Q_INVOKABLE bool QX_Util_IsAlphaBetical(const QString& v_strString);
  Q_INVOKABLE bool QX_Util_IsAlphaNumeric(const QString& v_strString);
  Q_INVOKABLE bool QX_Util_IsNumericOnly(const QString& v_strString);

  // ---- pictures, Base64 and explorer icons (QXUtilitiesPictures.cpp, PictureBytes.h, ExplorerIcons.h)
  // The picture in a file image (BMP, ICO, GIF, JPEG, metafile), Nothing when it holds none;
  // 9 for an empty array.
  Q_INVOKABLE qx::com::ObjectRef QX_Util_PictureFromByteArray(const QByteArray& b);
  // The picture's file image into bBitmap; its length (0 and bBitmap unchanged for Nothing).
  Q_INVOKABLE qint32 QX_Util_PictureToByteArray(QByteArray& bBitmap, const qx::com::ObjectRef& pic);
  Q_INVOKABLE QString QX_Util_EncodeBase64(const QByteArray& arrData);
  Q_INVOKABLE QByteArray QX_Util_DecodeBase64(const QString& strData);
  // The icon of a class and type from the open repository's icon archive, loaded at the first
  // lookup after creation or a reset; the flag tells whether the archive gave any icon.
  Q_INVOKABLE qx::com::ObjectRef QX_GetUserSuppliedIconForExplorer(qint32 lngMajorKey, qint32 lngMinorKey,
                                                                   bool& booUserSuppliedExplorerIconsExist);
  Q_INVOKABLE QVariant QX_ResetExplorerIconsForNewEncy();
  // The error of the last icon load; cleared by every later lookup.
  Q_INVOKABLE QVariant QX_GetLastIconForExplorerErrorMsg(QString& strLastIconForExplorerErrorMsg);

  // ---- diagram image export (QXUtilitiesDiagrams.cpp, HotspotMap.h)
  // One repository diagram (by identity) of the running program ("QXModeler.Application",
  // its IQXImf object) as a BMP with its hotspot map, a JPEG or PNG (through the conversion
  // library pixconv), or an SVG file. Each returns the stage it stopped at (0: written) and
  // never raises. Optional by-reference parameters are VARIANTs: left out, they are not set;
  // a left-out maximum width is 1024 pixels and a left-out hotspot switch is on.
  Q_INVOKABLE qint32 QX_DiagramToBitmap(qint32 v_lngDDID, const QString& v_strFileName);
  Q_INVOKABLE qint32 QX_DiagramToBitmap(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth);
  Q_INVOKABLE qint32 QX_DiagramToBitmap(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight);
  Q_INVOKABLE qint32 QX_DiagramToBitmap(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                        QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth);
  Q_INVOKABLE qint32 QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName);
  Q_INVOKABLE qint32 QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth);
  Q_INVOKABLE qint32 QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight);
  Q_INVOKABLE qint32 QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth);
  Q_INVOKABLE qint32 QX_DiagramToBitmap2(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                         const QVariant& v_blnGenHotspotmap);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                         const QVariant& v_blnGenHotspotmap);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                         const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                         const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft, QVariant& r_lngTop);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                         const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft, QVariant& r_lngTop,
                                         QVariant& r_lngRight);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                         const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft, QVariant& r_lngTop,
                                         QVariant& r_lngRight, QVariant& r_lngBottom);
  Q_INVOKABLE qint32 QX_DiagramToBitmap3(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                         QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                         const QVariant& v_blnGenHotspotmap, QVariant& r_lngLeft, QVariant& r_lngTop,
                                         QVariant& r_lngRight, QVariant& r_lngBottom, QVariant& r_dblScale);
  Q_INVOKABLE qint32 QX_DiagramToJPEGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                              QVariant& r_lngHeight);
  Q_INVOKABLE qint32 QX_DiagramToJPEGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                              QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth);
  Q_INVOKABLE qint32 QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName);
  Q_INVOKABLE qint32 QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth);
  Q_INVOKABLE qint32 QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                      QVariant& r_lngHeight);
  Q_INVOKABLE qint32 QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                      QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth);
  Q_INVOKABLE qint32 QX_DiagramToJPEG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                      QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                      QVariant& r_strErrorMsg);
  Q_INVOKABLE qint32 QX_DiagramToPNGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                             QVariant& r_lngHeight);
  Q_INVOKABLE qint32 QX_DiagramToPNGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                             QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth);
  Q_INVOKABLE qint32 QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName);
  Q_INVOKABLE qint32 QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth);
  Q_INVOKABLE qint32 QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                     QVariant& r_lngHeight);
  Q_INVOKABLE qint32 QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                     QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth);
  Q_INVOKABLE qint32 QX_DiagramToPNG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_lngWidth,
                                     QVariant& r_lngHeight, const QVariant& v_lngMaxPixelWidth,
                                     QVariant& r_strErrorMsg);
  Q_INVOKABLE qint32 QX_DiagramToSVGNoErrStr(qint32 v_lngDDID, const QString& v_strFileName);
  Q_INVOKABLE qint32 QX_DiagramToSVG(qint32 v_lngDDID, const QString& v_strFileName);
  Q_INVOKABLE qint32 QX_DiagramToSVG(qint32 v_lngDDID, const QString& v_strFileName, QVariant& r_strErrorMsg);

 private:
  class ExplorerIconState;
  std::shared_ptr<ExplorerIconState> m_explorerIcons;
};

}  // namespace qx::utils
