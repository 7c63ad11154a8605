/*
 * Gives names to the numeric ids under which the file manager's texts are kept, so that callers
 * never write the numbers themselves. A caller passes a constant to fileManagerString for a fixed
 * text, or to fileManagerText when the text has places for values. The numbers are keys into the
 * resource, so a constant can be renamed freely, but its value has to change together with the
 * resource.
 */
#pragma once
// The string ids of the file manager and its texts through the library's Resource object.
#include <QString>
#include <QVariantList>

namespace qx::utils {

inline constexpr qint32 kTextProductName = 55025;
inline constexpr qint32 kTextErrorNumber = 34498;
inline constexpr qint32 kTextDeleted = 34944;
inline constexpr qint32 kTextNoDeleteSelection = 34945;
inline constexpr qint32 kTextNoRows = 34946;
inline constexpr qint32 kTextNoProgram = 34947;
inline constexpr qint32 kTextNoOpenSelection = 34948;
inline constexpr qint32 kTextHeaderName = 34952;
inline constexpr qint32 kTextHeaderType = 34953;
inline constexpr qint32 kTextHeaderDate = 34954;
inline constexpr qint32 kTextNamelessRow = 34955;
inline constexpr qint32 kTextFileCount = 34956;
// FileStore::filesViewName fills this text with the view name it refuses.
inline constexpr qint32 kTextBadViewName = 34957;
inline constexpr qint32 kTextWindowTitle = 34968;
inline constexpr qint32 kTextListDesc = 34969;
inline constexpr qint32 kTextPicturePreview = 34970;
inline constexpr qint32 kTextNotPicture = 34971;
inline constexpr qint32 kTextNoWorkspaceChoice = 35107;
// The ids rise by one as the result falls by one, from 35108 for -1 to 35111 for -4, so the order
// of these four matters to code that computes the id.
inline constexpr qint32 kTextDeleteNoWorkspace = 35108;  // result -1
inline constexpr qint32 kTextDeleteReadOnly = 35109;     // result -2
inline constexpr qint32 kTextDeleteBadList = 35110;      // result -3
inline constexpr qint32 kTextDeleteBadName = 35111;      // result -4
inline constexpr qint32 kTextBaselineCount = 35112;
inline constexpr qint32 kTextWorkspaceCount = 35113;
inline constexpr qint32 kTextNotShown = 35131;
inline constexpr qint32 kTextNoLocalName = 35132;
// Takes the file name as its value; FileStore raises it with error 3021 when a file is not in the
// open list or has no row in the table.
inline constexpr qint32 kTextNotListed = 35133;
// Takes the local path that could not be written.
inline constexpr qint32 kTextCannotWrite = 35134;
// Takes the command text of a procedure that describes fewer parameters than FileStore needs.
inline constexpr qint32 kTextBadProcedure = 35135;
inline constexpr qint32 kTextNotYet = 35136;
inline constexpr qint32 kTextOK = 41153;
inline constexpr qint32 kTextCancel = 41154;
inline constexpr qint32 kTextFileName = 41155;
// Storing, recent lists, export, encryption and the command bar.
inline constexpr qint32 kTextStored = 34651;
// The ids of this group fill gaps between those above, as 34949 to 34951 do between 34948 and
// 34952, so check both groups before adding a number.
inline constexpr qint32 kTextFolderGone = 34949;
inline constexpr qint32 kTextFileGone = 34950;
inline constexpr qint32 kTextExportFolderTitle = 34951;
inline constexpr qint32 kTextDone = 34958;
inline constexpr qint32 kTextNoExportSelection = 34959;
inline constexpr qint32 kTextImportMore = 34960;
inline constexpr qint32 kTextChooseFolder = 34961;
inline constexpr qint32 kTextViewTip = 34962;
inline constexpr qint32 kTextDeleteTip = 34963;
inline constexpr qint32 kTextImportTip = 34964;
inline constexpr qint32 kTextExportTip = 34965;
inline constexpr qint32 kTextImportTitle = 34966;
inline constexpr qint32 kTextImportFilter = 34967;
inline constexpr qint32 kTextPreviewTip = 35095;
// Numbered like the delete results, from 35115 for -1 to 35118 for -4.
inline constexpr qint32 kTextStoreNoWorkspace = 35115;  // result -1
inline constexpr qint32 kTextStoreReadOnly = 35116;     // result -2
inline constexpr qint32 kTextStoreBadList = 35117;      // result -3
inline constexpr qint32 kTextStoreBadName = 35118;      // result -4
inline constexpr qint32 kTextWorkspaceCommand = 35119;
inline constexpr qint32 kTextImportAs = 35128;
inline constexpr qint32 kTextRefreshTip = 35138;
inline constexpr qint32 kTextEncryptTip = 41157;
inline constexpr qint32 kTextEncryptAsk = 41158;
inline constexpr qint32 kTextNotTextFile = 41159;
inline constexpr qint32 kTextCannotEncrypt = 41160;
inline constexpr qint32 kTextNoEncryptSelection = 41161;
inline constexpr qint32 kTextEncrypted = 41162;
inline constexpr qint32 kTextDeleteAsk = 34972;
inline constexpr qint32 kTextReplaceAsk = 34973;
inline constexpr qint32 kTextNotExported = 34974;
// Product settings of the icon sizes (section: string 55028).
inline constexpr qint32 kTextSettingsSection = 55028;
// These too are ids of texts, which hold the names of the settings; the numbers are not icon
// sizes.
inline constexpr qint32 kTextSmallIconKey = 56502;
inline constexpr qint32 kTextLargeIconKey = 56503;
inline constexpr qint32 kTextPopupIconKey = 56504;

// Takes no values, so a text with {0} in it belongs to fileManagerText.
QString fileManagerString(qint32 id);
// The text of the id with {0}, {1}, ... replaced by the values.
QString fileManagerText(qint32 id, const QVariantList& values);

}  // namespace qx::utils
