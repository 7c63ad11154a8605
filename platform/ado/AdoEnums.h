/*
 * Unscoped enums with a fixed qint32 base, so their enumerators convert silently to the integers
 * that methods such as Command::setCommandType take. The way back needs a cast, as in
 * DataType(p->Type()). Some sets are single choices compared as whole values, others are bits
 * joined with |. The names share one namespace, so a new one must differ from those of all the
 * enums here.
 */
#pragma once
// The numbers of the ADO object model that callers pass and read: cursor and lock types,
// command types and execute options, states, data types, field attributes, parameter
// directions, stream types and options. Values are those of the ADO type library.
#include <QtGlobal>

namespace qx::ado {

enum CursorType : qint32 {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3,
};

enum LockType : qint32 {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4,
};

enum CursorLocation : qint32 {
  adUseServer = 2,
  adUseClient = 3,
};

// The types are separate bits, so Command can pick one out of an options value with a mask. The
// unspecified value -1 has all bits set and must be ruled out by equality before any bit test.
enum CommandType : qint32 {
  adOptionUnspecified = -1,
  adCmdText = 1,
  adCmdTable = 2,
  adCmdStoredProc = 4,
  adCmdUnknown = 8,
  adCmdFile = 256,
  adCmdTableDirect = 512,
};

// These bits lie between adCmdUnknown (8) and adCmdFile (256), so one integer can carry both a
// type and options: 4 | 0x80 = 132 is a stored procedure run without records.
enum ExecuteOption : qint32 {
  adAsyncExecute = 0x10,
  adAsyncFetch = 0x20,
  adAsyncFetchNonBlocking = 0x40,
  adExecuteNoRecords = 0x80,
};

enum ObjectState : qint32 {
  adStateClosed = 0,
  adStateOpen = 1,
  adStateConnecting = 2,
  adStateExecuting = 4,
  adStateFetching = 8,
};

enum EditMode : qint32 {
  adEditNone = 0,
  adEditInProgress = 1,
  adEditAdd = 2,
  adEditDelete = 4,
};

enum AffectRecords : qint32 {
  adAffectCurrent = 1,
  adAffectGroup = 2,
  adAffectAll = 3,
};

enum Position : qint32 {
  adPosUnknown = -1,
  adPosBOF = -2,
  adPosEOF = -3,
};

enum DataType : qint32 {
  adEmpty = 0,
  adTinyInt = 16,
  adSmallInt = 2,
  adInteger = 3,
  adBigInt = 20,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adUnsignedBigInt = 21,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDecimal = 14,
  adNumeric = 131,
  adBoolean = 11,
  adError = 10,
  adUserDefined = 132,
  adVariant = 12,
  adIDispatch = 9,
  adIUnknown = 13,
  adGUID = 72,
  adDate = 7,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adBSTR = 8,
  adChar = 129,
  adVarChar = 200,
  adLongVarChar = 201,
  adWChar = 130,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adBinary = 128,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

enum FieldAttribute : qint32 {
  adFldMayDefer = 0x2,
  adFldUpdatable = 0x4,
  adFldUnknownUpdatable = 0x8,
  adFldFixed = 0x10,
  adFldIsNullable = 0x20,
  adFldMayBeNull = 0x40,
  adFldLong = 0x80,
  adFldRowID = 0x100,
  adFldKeyColumn = 0x8000,
};

enum ParameterDirection : qint32 {
  adParamUnknown = 0,
  adParamInput = 1,
  adParamOutput = 2,
  adParamInputOutput = 3,
  adParamReturnValue = 4,
};

enum StreamType : qint32 {
  adTypeBinary = 1,
  adTypeText = 2,
};

enum StreamRead : qint32 {
  adReadAll = -1,
  adReadLine = -2,
};

enum StreamWrite : qint32 {
  adWriteChar = 0,
  adWriteLine = 1,
};

enum SaveOption : qint32 {
  adSaveCreateNotExist = 1,
  adSaveCreateOverWrite = 2,
};

// 10 and 13 are the character codes themselves; the pair has no single code, hence -1.
enum LineSeparator : qint32 {
  adCRLF = -1,
  adLF = 10,
  adCR = 13,
};

enum ConnectMode : qint32 {
  adModeUnknown = 0,
  adModeRead = 1,
  adModeWrite = 2,
  adModeReadWrite = 3,
};

}  // namespace qx::ado
