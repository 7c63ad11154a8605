/*
 * Names fixed 32-bit numbers for dialogs, folders, registry, settings and errors, and groups
 * values into records that code passes around whole. Q_ENUM puts each enumeration's names into the
 * meta-object of QXEnums, where clients can look them up by text. Some records follow the Windows
 * common-dialog structures; others, such as SelectedFont and QXErrInfo, carry results inside a
 * QVariant, which the declarations at the end allow. Some numbers match Windows constants or
 * values in the contracts headers, so renumbering a member breaks the code that exchanges it.
 */
#pragma once
// The public enumerations and records of the QXUtils library. The class QXEnums
// ("QXUtils.QXEnums", no members) carries the enumerations for clients that look their names
// up at run time; C++ code uses them as QXEnums::QX_VC_Equal. All enumerations are 32-bit
// signed; records are plain value types.
#include "contracts/DefaultLocations.h"
#include "contracts/SpecialFolders.h"
#include "platform/com/Object.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>

namespace qx::utils {

class QXEnums : public qx::com::Object {
  Q_OBJECT

 public:
  explicit QXEnums(QObject* parent = nullptr) : Object(parent) {}

  enum eHelpModes : qint32 {
    Help_Mode_TOC = 0,
    Help_Mode_Index = 1,
    Help_Mode_Search = 2,
    Help_Mode_Bookmarks = 3,
    Help_Mode_Context = 4,
    Help_Mode_Topic = 5,
  };
  Q_ENUM(eHelpModes)

  // Standard size of the product's dialog buttons in twips.
  enum QXConstant : qint32 { QX_CMD_BUTTON_WIDTH = 1095, QX_CMD_BUTTON_HEIGHT = 350 };
  // At 96 dpi a pixel is 15 twips, so the width 1095 is exactly 73 pixels, while the height 350 is
  // 23 and a third and has to be rounded.
  Q_ENUM(QXConstant)

  // The navigation keys' virtual-key codes, laid out like the numeric keypad.
  enum CursorDirection : qint32 {
    // The diagonals are the keys at the keypad corners: Home (36), Page Up (33), Page Down (34)
    // and End (35). The order follows the direction clockwise, not the number, so keep the
    // explicit values.
    CDLeft = 37,
    CDUpLeft = 36,
    CDUp = 38,
    CDUpRight = 33,
    CDRight = 39,
    CDDownRight = 34,
    CDDown = 40,
    CDDownLeft = 35,
  };
  Q_ENUM(CursorDirection)

  enum QXVerticalPosition : qint32 { QXVPCenter = 0, QXVPTop = 1, QXVPBottom = 2 };
  Q_ENUM(QXVerticalPosition)

  enum QXHorizontalPosition : qint32 { QXHPCenter = 0, QXHPLeft = 1, QXHPRight = 2 };
  Q_ENUM(QXHorizontalPosition)

  // The special folders (contracts/SpecialFolders.h), for clients that look them up by name.
  enum enuQXSpecialFolders : qint32 {
    // Each value is taken from the contracts header, so a renumbering there carries over here. A
    // new folder still needs its own line, or it can't be found by name.
    QXSF_Desktop = qx::contracts::QXSF_Desktop,
    QXSF_Internet = qx::contracts::QXSF_Internet,
    QXSF_PROGRAMS = qx::contracts::QXSF_PROGRAMS,
    QXSF_CONTROLS = qx::contracts::QXSF_CONTROLS,
    QXSF_PRINTERS = qx::contracts::QXSF_PRINTERS,
    QXSF_MyDocuments = qx::contracts::QXSF_MyDocuments,
    QXSF_FAVORITES = qx::contracts::QXSF_FAVORITES,
    QXSF_STARTUP = qx::contracts::QXSF_STARTUP,
    QXSF_RECENT = qx::contracts::QXSF_RECENT,
    QXSF_SENDTO = qx::contracts::QXSF_SENDTO,
    QXSF_BITBUCKET = qx::contracts::QXSF_BITBUCKET,
    QXSF_STARTMENU = qx::contracts::QXSF_STARTMENU,
    QXSF_DESKTOPDIRECTORY = qx::contracts::QXSF_DESKTOPDIRECTORY,
    QXSF_DRIVES = qx::contracts::QXSF_DRIVES,
    QXSF_NETWORK = qx::contracts::QXSF_NETWORK,
    QXSF_NETHOOD = qx::contracts::QXSF_NETHOOD,
    QXSF_FONTS = qx::contracts::QXSF_FONTS,
    QXSF_TEMPLATES = qx::contracts::QXSF_TEMPLATES,
    QXSF_COMMON_STARTMENU = qx::contracts::QXSF_COMMON_STARTMENU,
    QXSF_COMMON_PROGRAMS = qx::contracts::QXSF_COMMON_PROGRAMS,
    QXSF_COMMON_STARTUP = qx::contracts::QXSF_COMMON_STARTUP,
    QXSF_COMMON_DESKTOPDIRECTORY = qx::contracts::QXSF_COMMON_DESKTOPDIRECTORY,
    QXSF_AppData = qx::contracts::QXSF_AppData,
    QXSF_PRINTHOOD = qx::contracts::QXSF_PRINTHOOD,
    QXSF_LOCAL_APPDATA = qx::contracts::QXSF_LOCAL_APPDATA,
    QXSF_ALTSTARTUP = qx::contracts::QXSF_ALTSTARTUP,
    QXSF_COMMON_ALTSTARTUP = qx::contracts::QXSF_COMMON_ALTSTARTUP,
    QXSF_COMMON_FAVOURITES = qx::contracts::QXSF_COMMON_FAVOURITES,
    QXSF_INTERNET_CACHE = qx::contracts::QXSF_INTERNET_CACHE,
    QXSF_COOKIES = qx::contracts::QXSF_COOKIES,
    QXSF_HISTORY = qx::contracts::QXSF_HISTORY,
    QXSF_COMMON_APPDATA = qx::contracts::QXSF_COMMON_APPDATA,
    QXSF_Windows = qx::contracts::QXSF_Windows,
    QXSF_SYSTEM = qx::contracts::QXSF_SYSTEM,
    QXSF_PROGRAM_FILES = qx::contracts::QXSF_PROGRAM_FILES,
    QXSF_MYPICTURES = qx::contracts::QXSF_MYPICTURES,
    QXSF_PROFILE = qx::contracts::QXSF_PROFILE,
    QXSF_SYSTEMX86 = qx::contracts::QXSF_SYSTEMX86,
    QXSF_ProgramFilesX86 = qx::contracts::QXSF_ProgramFilesX86,
    QXSF_ProgramFiles_Common = qx::contracts::QXSF_ProgramFiles_Common,
    QXSF_ProgramFiles_CommonX86 = qx::contracts::QXSF_ProgramFiles_CommonX86,
    QXSF_COMMON_TEMPLATES = qx::contracts::QXSF_COMMON_TEMPLATES,
    QXSF_COMMON_DOCUMENTS = qx::contracts::QXSF_COMMON_DOCUMENTS,
    QXSF_COMMON_ADMINTOOLS = qx::contracts::QXSF_COMMON_ADMINTOOLS,
    QXSF_ADMINTOOLS = qx::contracts::QXSF_ADMINTOOLS,
    QXSF_WindowsFolder = qx::contracts::QXSF_WindowsFolder,
    QXSF_SystemFolder = qx::contracts::QXSF_SystemFolder,
    QXSF_TemporaryFolder = qx::contracts::QXSF_TemporaryFolder,
    QXSF_QXModelerInstallPath = qx::contracts::QXSF_QXModelerInstallPath,
    QXSF_QXAppData = qx::contracts::QXSF_QXAppData,
    QXSF_QXAppDataTemp = qx::contracts::QXSF_QXAppDataTemp,
    QXSF_QXAppDataConnections = qx::contracts::QXSF_QXAppDataConnections,
    QXSF_QXCommonAppData = qx::contracts::QXSF_QXCommonAppData,
    QXSF_QXCommonAppDataTemp = qx::contracts::QXSF_QXCommonAppDataTemp,
    QXSF_QXCommonAppDataConnections = qx::contracts::QXSF_QXCommonAppDataConnections,
    QXSF_QXLocalAppData = qx::contracts::QXSF_QXLocalAppData,
    QXSF_QXLocalAppDataTemp = qx::contracts::QXSF_QXLocalAppDataTemp,
    QXSF_QXLocalAppDataConnections = qx::contracts::QXSF_QXLocalAppDataConnections,
  };
  Q_ENUM(enuQXSpecialFolders)

  // Error numbers: the object-error base 0x80040000 plus 1 to 11 (no member uses base + 6;
  // enuUnableToOpenFile and enuUnableToOpenConnection share base + 5).
  enum enuErrorCodes : qint32 {
    // As a signed 32-bit number the base 0x80040000 is -2147221504, so adding 1 gives -2147221503.
    // A larger offset therefore means a number closer to zero.
    enuErrorUnknownLogFile = -2147221503,
    enuErrorUnableToExportFile = -2147221502,
    enuUnableToCreateFile = -2147221501,
    enuUnableToFindRecord = -2147221500,
    enuUnableToOpenFile = -2147221499,
    // Same number as the member above, so a handler can't tell the two apart by number, and a
    // switch that lists both does not compile.
    enuUnableToOpenConnection = -2147221499,
    enuErrorWindowsSocket = -2147221497,
    enuErrorInvalidIPAddress = -2147221496,
    enuErrorCallingGetHostByAddr = -2147221495,
    enuErrorAuditIDNotAllowed = -2147221494,
    enuErrorBlankAuditIDNotAllowed = -2147221493,
  };
  Q_ENUM(enuErrorCodes)

  enum enuQX_Registry_Types : qint32 { QX_Reg_String = 1, QX_Reg_DWord = 4 };
  // The numbers equal the Windows value types REG_SZ (1) and REG_DWORD (4).
  Q_ENUM(enuQX_Registry_Types)

  enum enuQX_Registry_HKeys : qint32 {
    // The root keys have the top bit set, so they are negative in qint32: 0x80000001 minus 2^32 is
    // -2147483647. Widening one to a 64-bit handle must keep the sign, as the Windows definitions
    // do.
    QX_HKEY_CURRENT_USER = -2147483647,   // 0x80000001
    QX_HKEY_LOCAL_MACHINE = -2147483646,  // 0x80000002
  };
  Q_ENUM(enuQX_Registry_HKeys)

  enum enuQX_NumericConstants : qint32 {
    QX_MAX_USERNAME = 32,
    // This name and the next differ in one letter but not in meaning the same size: one is 32, the
    // other 512. Swapping them changes a buffer sixteenfold.
    QX_MAX_SERVERNANE = 32,
    QX_MAX_SERVERNAME = 512,
    QX_MAX_ENCYNAME = 32,
    QX_MAX_MACHINENAME = 32,
    // Larger than the Windows MAX_PATH of 260, so a path that fits this limit can still be too
    // long for a call bound to MAX_PATH.
    QX_MAXPATH = 500,
    QX_MAX_USERNAME_EXTENDED = 512,
    QX_MAX_DOMAINNAME = 128,
    QX_MAX_MACHINENAME128 = 128,
    QX_OK = 0,
    QX_MAX_AUDITID = 7,
  };
  Q_ENUM(enuQX_NumericConstants)

  // Folder-browser flags.
  enum enuQX_ShDirTVFlags : qint32 {
    // Single bits, joined with OR: QX_BIF_EDITBOX with QX_BIF_NEWDIALOGSTYLE is 0x50.
    QX_BIF_RETURNONLYFSDIRS = 0x1,
    QX_BIF_DONTGOBELOWDOMAIN = 0x2,
    QX_BIF_STATUSTEXT = 0x4,
    QX_BIF_RETURNFSANCESTORS = 0x8,
    QX_BIF_EDITBOX = 0x10,
    // Windows ignores this bit unless QX_BIF_EDITBOX is set too, because only typed text needs
    // validating.
    QX_BIF_VALIDATE = 0x20,
    QX_BIF_NEWDIALOGSTYLE = 0x40,
    QX_BIF_BROWSEFORCOMPUTER = 0x1000,
    QX_BIF_BROWSEFORPRINTER = 0x2000,
    QX_BIF_BROWSEINCLUDEFILES = 0x4000,
  };
  Q_ENUM(enuQX_ShDirTVFlags)

  enum enuQX_Extended_Name_Format : qint32 {
    // The numbers are those of the Windows EXTENDED_NAME_FORMAT, which also skips 4 and 5. Keep
    // the gap, or the later formats shift.
    QX_NF_NameUnknown = 0,
    QX_NF_NameFullyQualifiedDN = 1,
    QX_NF_NameSamCompatible = 2,
    QX_NF_NameDisplay = 3,
    QX_NF_NameUniqueId = 6,
    QX_NF_NameCanonical = 7,
    QX_NF_NameUserPrincipal = 8,
    QX_NF_NameCanonicalEx = 9,
    QX_NF_NameServicePrincipal = 10,
  };
  Q_ENUM(enuQX_Extended_Name_Format)

  enum enuQX_VersionCompare : qint32 { QX_VC_Equal = 0, QX_VC_Version_A_Higher = 1, QX_VC_Version_B_Higher = 2 };
  // QXUtilities::QXCompareVersionStrings returns these, with A as its first argument. The result
  // is never negative, so it can't serve as a sign-based comparison: "1.9" against "1.10" gives 2.
  Q_ENUM(enuQX_VersionCompare)

  enum enuQX_Setting_Array_Indices : qint32 {
    QX_Setting_Array_Index_Type = 0,
    QX_Setting_Array_Index_Name = 1,
    QX_Setting_Array_Index_Value = 2,
  };
  Q_ENUM(enuQX_Setting_Array_Indices)

  enum enuDateStamp : qint32 { DS_Created = 0, DS_Accessed = 1, DS_Modified = 2 };
  Q_ENUM(enuDateStamp)

  enum enuDefaultLocation : qint32 {
    // QXDUtilsVB_ReadFileLocation takes this choice as a plain qint32 and defaults to the literal
    // 1, so a renumbering in the contracts header would not move that default.
    enuDL_None = qx::contracts::enuDL_None,
    enuDL_QXLocalApplicationData = qx::contracts::enuDL_QXLocalApplicationData,
    enuDL_UserData = qx::contracts::enuDL_UserData,
  };
  Q_ENUM(enuDefaultLocation)

  enum enuQXEncyclopediaTypes : qint32 {
    // Zero is a real type here, so a zero-initialised variable already reads as QXET_DBASE, and
    // testing for it needs ==, not &.
    QXET_DBASE = 0,
    QXET_NINEZERO = 1,
    QXET_PROFESSIONAL = 2,
    QXET_ENTERPRISE = 3,
    // From here on the values are single bits above the range 0 to 3, so they overlap neither
    // those numbers nor each other.
    QXET_ORACLE = 256,
    QXET_SQLSERVER = 512,
    QXET_INVALID = 0x1000000,
    QXET_UNABLETOOPEN = 0x2000000,
  };
  Q_ENUM(enuQXEncyclopediaTypes)

  enum enuSQLSecurityType : qint32 { QXST_SEC_WIN = 0, QXST_SEC_USR = 1 };
  Q_ENUM(enuSQLSecurityType)

  enum enuLogFiles : qint32 { QXLF_NetworkLog = 0, QXLF_ErrorLog = 1 };
  Q_ENUM(enuLogFiles)

  enum QX_Error_Switch : qint32 { QX_Error_Full = 0, QX_Error_Initial = 1, QX_Error_Final = 2 };
  Q_ENUM(QX_Error_Switch)

  // The common-dialog constants of the same names.
  enum QX_COMDLG_OPENFILENAME_FLAGS : qint32 {
    // Flags to be joined with OR: OFN_PATHMUSTEXIST with OFN_FILEMUSTEXIST is 0x1800.
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_NOCHANGEDIR = 0x8,
    OFN_SHOWHELP = 0x10,
    OFN_ENABLEHOOK = 0x20,
    OFN_ENABLETEMPLATE = 0x40,
    OFN_ENABLETEMPLATEHANDLE = 0x80,
    OFN_NOVALIDATE = 0x100,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_EXTENSIONDIFFERENT = 0x400,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_CREATEPROMPT = 0x2000,
    OFN_SHAREAWARE = 0x4000,
    OFN_NOREADONLYRETURN = 0x8000,
    OFN_NOTESTFILECREATE = 0x10000,
    OFN_NONETWORKBUTTON = 0x20000,
    OFN_NOLONGNAMES = 0x40000,
    OFN_EXPLORER = 0x80000,
    OFN_NODEREFERENCELINKS = 0x100000,
    OFN_LONGNAMES = 0x200000,
    // These three are answers a dialog hook returns after a sharing violation, not flags. As
    // flags, 2 would mean OFN_OVERWRITEPROMPT and 1 OFN_READONLY.
    OFN_SHAREFALLTHROUGH = 2,
    OFN_SHAREWARN = 0,
    OFN_SHARENOWARN = 1,
    // A length, not a flag; its value 256 is the same bit as OFN_NOVALIDATE (0x100), so it must
    // not be joined to the flags.
    OFS_MAXPATHNAME = 256,
  };
  Q_ENUM(QX_COMDLG_OPENFILENAME_FLAGS)

  enum QX_COMDLG_CHOOSECOLORS_FLAGS : qint32 {
    // Makes the dialog start on the colour in rgbResult; without it that field only carries the
    // answer back.
    CC_RGBINIT = 0x1,
    CC_FULLOPEN = 0x2,
    CC_PREVENTFULLOPEN = 0x4,
    CC_SHOWHELP = 0x8,
    CC_ENABLEHOOK = 0x10,
    CC_ENABLETEMPLATE = 0x20,
    CC_ENABLETEMPLATEHANDLE = 0x40,
    CC_SOLIDCOLOR = 0x80,
    CC_ANYCOLOR = 0x100,
  };
  Q_ENUM(QX_COMDLG_CHOOSECOLORS_FLAGS)

  enum QX_COMDLG_CHOOSEFONTS_FLAGS : qint32 {
    CF_SCREENFONTS = 0x1,
    CF_PRINTERFONTS = 0x2,
    // The union of the two bits above, 0x1 and 0x2. A test with & succeeds when either is set, so
    // checking for both needs a comparison with CF_BOTH.
    CF_BOTH = 0x3,
    CF_SHOWHELP = 0x4,
    CF_ENABLEHOOK = 0x8,
    CF_ENABLETEMPLATE = 0x10,
    CF_ENABLETEMPLATEHANDLE = 0x20,
    CF_INITTOLOGFONTSTRUCT = 0x40,
    CF_USESTYLE = 0x80,
    CF_EFFECTS = 0x100,
    CF_APPLY = 0x200,
    // This pair and the next are two names for one bit each, so setting one name sets the other.
    CF_ANSIONLY = 0x400,
    CF_SCRIPTSONLY = 0x400,
    CF_NOVECTORFONTS = 0x800,
    CF_NOOEMFONTS = 0x800,
    CF_NOSIMULATIONS = 0x1000,
    // Puts nSizeMin and nSizeMax of CHOOSEFONTS into effect; without it the dialog ignores them.
    CF_LIMITSIZE = 0x2000,
    CF_FIXEDPITCHONLY = 0x4000,
    CF_WYSIWYG = 0x8000,
    CF_FORCEFONTEXIST = 0x10000,
    CF_SCALABLEONLY = 0x20000,
    CF_TTONLY = 0x40000,
    CF_NOFACESEL = 0x80000,
    CF_NOSTYLESEL = 0x100000,
    CF_NOSIZESEL = 0x200000,
    CF_SELECTSCRIPT = 0x400000,
    CF_NOSCRIPTSEL = 0x800000,
    CF_NOVERTFONTS = 0x1000000,
  };
  Q_ENUM(QX_COMDLG_CHOOSEFONTS_FLAGS)

  enum QX_COMDLG_CHOOSEFONTS_FONTTYPE : qint32 {
    // In 32 bits this is 0xFFFF8000, so test it with & rather than ==. A field value of 0x8400
    // still yields a non-zero result for this bit, while 0x4000 yields 0.
    SIMULATED_FONTTYPE = -32768,  // bit 0x8000 as read from the 16-bit font-type field
    PRINTER_FONTTYPE = 0x4000,
    SCREEN_FONTTYPE = 0x2000,
    BOLD_FONTTYPE = 0x100,
    ITALIC_FONTTYPE = 0x200,
    REGULAR_FONTTYPE = 0x400,
  };
  Q_ENUM(QX_COMDLG_CHOOSEFONTS_FONTTYPE)

  enum QX_COMDLG_PRINTDLGS : qint32 {
    // Zero means that neither PD_SELECTION nor PD_PAGENUMS is set, so it can't be detected with &.
    PD_ALLPAGES = 0x0,
    PD_SELECTION = 0x1,
    PD_PAGENUMS = 0x2,
    PD_NOSELECTION = 0x4,
    PD_NOPAGENUMS = 0x8,
    PD_COLLATE = 0x10,
    PD_PRINTTOFILE = 0x20,
    PD_PRINTSETUP = 0x40,
    PD_NOWARNING = 0x80,
    PD_RETURNDC = 0x100,
    PD_RETURNIC = 0x200,
    // Windows returns the default printer without showing a dialog, and expects hDevMode and
    // hDevNames to be zero on entry.
    PD_RETURNDEFAULT = 0x400,
    PD_SHOWHELP = 0x800,
    PD_ENABLEPRINTHOOK = 0x1000,
    PD_ENABLESETUPHOOK = 0x2000,
    PD_ENABLEPRINTTEMPLATE = 0x4000,
    PD_ENABLESETUPTEMPLATE = 0x8000,
    PD_ENABLEPRINTTEMPLATEHANDLE = 0x10000,
    PD_ENABLESETUPTEMPLATEHANDLE = 0x20000,
    PD_USEDEVMODECOPIES = 0x40000,
    PD_USEDEVMODECOPIESANDCOLLATE = 0x40000,
    PD_DISABLEPRINTTOFILE = 0x80000,
    PD_HIDEPRINTTOFILE = 0x100000,
    PD_NONETWORKBUTTON = 0x200000,
  };
  Q_ENUM(QX_COMDLG_PRINTDLGS)
};

// ---- records ------------------------------------------------------------------------------
// Booleans are COM booleans (true = -1) held in qint16; colours are 32-bit OLE colours.

struct QXErrInfo {
  qint32 Number = 0;
  QString Source;
  QString Description;
  QString HelpFile;
  // A variant because QXSaveErrInfo stores whatever its caller passes; the two functions that copy
  // from an error object store a qint32.
  QVariant HelpContextID;
};

// Nothing ties nFilesSelected to the length of sFiles, so the code that fills the record has to
// set both. The 16-bit count ends at 32767.
struct SelectedFile {
  qint16 nFilesSelected = 0;
  QStringList sFiles;
  QString sLastDirectory;
  qint16 bCanceled = 0;
};

struct SelectedColor {
  // Red is the low byte: pure red is 255 and pure blue 16711680 (0xFF0000). System colours have
  // the top bit set and so are negative.
  qint32 oSelectedColor = 0;
  qint16 bCanceled = 0;
};

// QXEnums.cpp converts this record to and from a map keyed by these field names, so a new or
// renamed field must be changed in both converters. A key absent from the map becomes 0 or an
// empty string. A plain bool in the map arrives as 1, not -1, so test the flags for non-zero.
struct SelectedFont {
  QString sSelectedFont;
  qint16 bCanceled = 0;
  qint16 bBold = 0;
  qint16 bItalic = 0;
  qint16 nSize = 0;
  qint16 bUnderline = 0;
  qint16 bStrikeOut = 0;
  qint32 lColor = 0;
  QString sFaceName;
  qint16 bShowColor = 0;
};

// Follows the field order of the Windows structure, but QString members are Qt objects and not
// character pointers. It must be copied field by field into a native structure, and nStructSize
// has to be the native size, not sizeof this record.
struct OPENFILENAME {
  qint32 nStructSize = 0;
  qint32 hwndOwner = 0;
  qint32 hInstance = 0;
  QString sFilter;
  QString sCustomFilter;
  qint32 nCustFilterSize = 0;
  // Counts from 1 for the pairs in sFilter; 0 selects the custom filter.
  qint32 nFilterIndex = 0;
  QString sFile;
  qint32 nFileSize = 0;
  QString sFileTitle;
  qint32 nTitleSize = 0;
  QString sInitDir;
  QString sDlgTitle;
  qint32 flags = 0;
  // Zero-based offsets into the chosen path: in C:\dir\file.txt the name starts at 7 and the
  // extension, in the next field, at 12.
  qint16 nFileOffset = 0;
  qint16 nFileExt = 0;
  QString sDefFileExt;
  qint32 nCustDataSize = 0;
  qint32 fnHook = 0;
  QString sTemplateName;
};

struct NMHDR {
  qint32 hwndFrom = 0;
  qint32 idfrom = 0;
  qint32 code = 0;
};

// lpOFN holds a whole record, where Windows has a pointer, so a change made here does not reach
// the dialog's own structure.
struct OFNOTIFY {
  NMHDR hdr;
  OPENFILENAME lpOFN;
  QString pszFile;
};

struct CHOOSECOLORS {
  qint32 lStructSize = 0;
  qint32 hwndOwner = 0;
  qint32 hInstance = 0;
  qint32 rgbResult = 0;
  QString lpCustColors;
  qint32 flags = 0;
  qint32 lCustData = 0;
  qint32 lpfnHook = 0;
  QString lpTemplateName;
};

struct LOGFONT {
  // Negative asks for a character height, positive for a cell height: 10 points at 96 dpi is 13.3
  // pixels, stored as -13.
  qint32 lfHeight = 0;
  qint32 lfWidth = 0;
  // In tenths of a degree, so 900 is a quarter turn.
  qint32 lfEscapement = 0;
  qint32 lfOrientation = 0;
  // Bold has no flag of its own; it is weight 700, against 400 for normal.
  qint32 lfWeight = 0;
  quint8 lfItalic = 0;
  quint8 lfUnderline = 0;
  quint8 lfStrikeOut = 0;
  quint8 lfCharSet = 0;
  quint8 lfOutPrecision = 0;
  quint8 lfClipPrecision = 0;
  quint8 lfQuality = 0;
  quint8 lfPitchAndFamily = 0;
  // One byte more than the 32 Windows reserves, its closing NUL included. The fields add up to 61
  // bytes and pad to 64, against 60 for the native 8-bit form, so copy by field and not by sizeof.
  std::array<quint8, 33> lfFaceName{};
};

struct CHOOSEFONTS {
  qint32 lStructSize = 0;
  qint32 hwndOwner = 0;
  qint32 hdc = 0;
  qint32 lpLogFont = 0;
  // In tenths of a point: 120 is 12 points.
  qint32 iPointSize = 0;
  qint32 flags = 0;
  qint32 rgbColors = 0;
  qint32 lCustData = 0;
  qint32 lpfnHook = 0;
  QString lpTemplateName;
  qint32 hInstance = 0;
  QString lpszStyle;
  qint16 nFontType = 0;
  // Fills the two bytes after the 16-bit nFontType, so that nSizeMin starts on a 4-byte boundary
  // as in the Windows structure.
  qint16 MISSING_ALIGNMENT = 0;
  qint32 nSizeMin = 0;
  qint32 nSizeMax = 0;
};

struct PRINTDLGS {
  qint32 lStructSize = 0;
  qint32 hwndOwner = 0;
  qint32 hDevMode = 0;
  qint32 hDevNames = 0;
  // Filled when PD_RETURNDC or PD_RETURNIC is set; the caller then owns the context and must
  // delete it.
  qint32 hdc = 0;
  qint32 flags = 0;
  // The page range counts only with PD_PAGENUMS set.
  qint16 nFromPage = 0;
  qint16 nToPage = 0;
  qint16 nMinPage = 0;
  qint16 nMaxPage = 0;
  qint16 nCopies = 0;
  // The five 16-bit fields before it take 10 bytes, so the compiler adds 2 bytes of padding here.
  // The 32-bit Windows structure is packed without them.
  qint32 hInstance = 0;
  qint32 lCustData = 0;
  qint32 lpfnPrintHook = 0;
  qint32 lpfnSetupHook = 0;
  QString lpPrintTemplateName;
  QString lpSetupTemplateName;
  qint32 hPrintTemplate = 0;
  qint32 hSetupTemplate = 0;
};

struct Import_File {
  QString Name;
  QString Rename;
};

}  // namespace qx::utils

// The macro needs complete types at global scope, hence its place after the namespace.
// QXSaveErrInfo relies on it to return a QXErrInfo in a QVariant.
Q_DECLARE_METATYPE(qx::utils::QXErrInfo)
Q_DECLARE_METATYPE(qx::utils::SelectedFile)
Q_DECLARE_METATYPE(qx::utils::SelectedColor)
Q_DECLARE_METATYPE(qx::utils::SelectedFont)
Q_DECLARE_METATYPE(qx::utils::Import_File)
