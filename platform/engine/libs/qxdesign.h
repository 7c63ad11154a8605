#pragma once
// The exports of the engine library qxdesign: process and trace, language direction,
// encyclopedia locks and identity, the engine's windows, the selection list, the views
// explorers' refresh and the metamodel queries. Texts go in and out as UTF-8 C strings;
// text buffers are the caller's, of the size it passes (a result never cuts a character and
// always ends in a NUL); a text rewritten in place is never made longer, and a text converted
// in place uses at most the 50 bytes of room the caller leaves after it. Booleans are
// 16-bit: -1 true, 0 false.
#include <stdint.h>

extern "C" {

// ---- process, trace, help, language direction ----------------------------------------------
void QXSetIsQuietMode();
void QXSetIsNoisyMode();
void WriteTraceLog(const char* message, int32_t level);
void QXWinHelp(int32_t hwnd, const char* helpFile, int32_t command, int32_t data);
int32_t GetDialogHelpID(int32_t topLevelHwnd);
int32_t GetActiveSubMenuHelpID();
void AttemptRecovery();
void ExecuteBatchFile(char* path);
// Runs an engine batch file: one engine command a line, by number, by tool name
// ("QXIDM_<number>") or by name ("about", "layout", "layout diagram", "show analytic
// depiction", "redraw"; without regard to case); blank lines and lines starting with ";" or "#"
// are skipped. Stops at the first line that is no engine command or whose command fails. 0
// when every command ran; otherwise the error number (53 no such file, 75 unreadable, the
// engine's code for a line) and its description, naming the line, in `message`. A file with no
// command fails too. ExecuteBatchFile runs it and keeps a failure in the trace only.
int32_t RunBatchFile(const char* path, char* message, int32_t messageSize);
int32_t StatusClick(int32_t pane);
void RegisterDiagramMaximized(int32_t maximised);
void SaveUndoStateInINIFile();
int16_t bIsBiDirectionalLanguageVersion();
int16_t bIsRightToLeftTextDir(char* text, int32_t direction);
void ConvertFromLtrToRtlForExplorerTree(char* text);
int32_t IsReadonlyVersion();

// ---- encyclopedia locks, permissions and identity -------------------------------------------
int32_t OpenLockEncyclopediaExt(int32_t mode, int32_t netId);
int32_t CloseUnlockEncyclopediaExt(int32_t mode, int32_t netId);
int32_t CloseUnlockCommitEncyclopediaExt(int32_t mode, int32_t netId, int32_t commit);
int32_t GetEncyLockCount();
void RBACL_BackupPermissions();
void RBACL_RestorePermissions();
void RBACL_ClearPermissionsBackup();
int32_t QXSetAuthUser(char* text);
int32_t QXSetAuditId(char* text);
int32_t OpenLockDefinitionInheritInner(int32_t lock, int32_t* ddId, int32_t* handle, int32_t inherit, int32_t quiet,
                                       char* message, int32_t messageSize);
int16_t IsThereADisplayModeIndex();
int16_t IsCompleteDisplayModeReIndexNeeded();

// ---- workspaces ----------------------------------------------------------------------------
// Marks a workspace as the next baseline (flag -1) or takes the mark back (0); a baseline takes
// no changes. 0 on success, else the engine's code (no encyclopedia, no such workspace, a read-only
// open). modifiedBy names who did it.
int32_t BaselineWorkspace(int32_t wsId, int16_t flag, const char* modifiedBy);
// A new child workspace of parentId, a copy of its items and files; its id in *newId (0 on a
// failure). The name is trimmed, in place too; the session's user is recorded as its creator.
// 0 on success, else the engine's code.
int32_t CreateWorkspace(int32_t parentId, char* name, const char* createdBy, const char* description,
                        int32_t* newId);

// ---- windows --------------------------------------------------------------------------------
int16_t bCloseAllWindowsInner(int16_t force);
// Releases diagram-type XML the engine handed over with a kept draw menu; each handle once
// (unknown and released handles are ignored).
void ReleaseDiagramTypeXML(int32_t xml);

// ---- selected items --------------------------------------------------------------------------
int32_t xpGetFirstSelect();
int32_t xpGetNextSelect(int32_t following);
int32_t iGetSelectedType(int32_t entry);
int16_t VerifyEncySelectedItems(int16_t mode, const int32_t* ids);
int16_t AssertRelsForSelectedItems(const int32_t* ids);

// ---- browsers --------------------------------------------------------------------------------
void SetRefreshTreeViewCallBack(void (*refresh)());

// ---- metamodel queries ------------------------------------------------------------------------
void bReportInitialFieldInfoInner(int32_t report);
int32_t GetXControlIndexToPropNum(int32_t itemClass, int32_t type, int32_t controlIndex, int32_t* propertyNumber,
                                  int32_t* groupNumber);
int32_t SymbolRepresentsRepConType(int32_t symbolType);
int32_t FirstSymbolRepresentsDefinition(int32_t symbolType);
int32_t NextSymbolRepresentsDefinition(int32_t symbolType, int32_t previousDefinitionType);
int32_t FirstSymbolRepresentsImplicitRelation(int32_t symbolType, int32_t* definitionType, int32_t* propertyIndex);
int32_t NextSymbolRepresentsImplicitRelation(int32_t symbolType, int32_t previousDefinitionType, int32_t previousIndex,
                                             int32_t* definitionType, int32_t* propertyIndex);
int32_t DefTypeIsInstantiable(int32_t definitionType);
int32_t DefTypeIsAddressable(int32_t definitionType);
int32_t bIsDefinitionExplicitRelation(int32_t definitionType);
int32_t DefSubTypeOf(int32_t definitionType, int32_t index);
int32_t GetDictSubType(int32_t itemClass, int32_t type, int32_t index);
void InitGetDictAllSubTypes(int32_t itemClass, int32_t type);
int32_t GetDictAllSubTypes(int32_t itemClass, int32_t type, int32_t index);
void DisposeGetDictAllSubTypes();
int16_t GetNextAssignedSymbolType(int32_t diagramType, int16_t pass, int16_t first);
int16_t bEntTypeIsLine(int32_t symbolType);
int16_t bTypeIsDepictedAs(int32_t type, int32_t otherType);
int32_t GetMetaDataPosRestrictType(int32_t symbolType, int32_t index, int16_t* restriction);
int32_t GetMetaDataSizeRestrictResizeAllowed(int32_t symbolType, int16_t* resizeAllowed);
void GetMetaDataPortHostRefProp(int32_t symbolType, char* buffer, int32_t size);
int32_t FirstSymbolRepresentsExplicitRelationConnTuple(int32_t symbolType, int32_t* iterator, int32_t* from, int32_t* to);
int32_t NextSymbolRepresentsExplicitRelationConnTuple(int32_t symbolType, int32_t iterator, int32_t* next, int32_t* from,
                                                      int32_t* to);
int32_t GetMetaDataSymbolRepresentsExplicitDetail(int32_t symbolType, int32_t index, int16_t* definitionType,
                                                  char* fromProperty, char* toProperty, char* fromTag, char* toTag);
int32_t GetMetaDataDefinitionRepresentsExplicitDetail(int32_t definitionType, int32_t index, char* fromProperty,
                                                      char* toProperty, char* fromTag, char* toTag);
int16_t DefinitionExplicitRelationHasConnects(int32_t definitionType);
int32_t GetMetaDataRefType(int32_t handle, int32_t* refType, int32_t* next);
int32_t GetMetaItemInformation3(int32_t diagramType, int32_t symbolType, int32_t* isArrow, int32_t* isHierarchyNode,
                                int32_t* width, int32_t* height, int32_t* fontFlagsName, int32_t* fontHeightName,
                                int32_t* fontFlagsGC, int32_t* fontHeightGC, int32_t* fontFlagsOther,
                                int32_t* fontHeightOther, int32_t* penStyle, int32_t* textDrawFlags,
                                int32_t* styleFlags, int32_t* penColor, int32_t* fillColor, int32_t* fontColorName,
                                int32_t* fontColorGC, int32_t* fontColorOther, char* fontName, int32_t fontNameSize,
                                char* fontNameGC, int32_t fontNameGCSize, char* fontNameOther,
                                int32_t fontNameOtherSize);
int16_t GetMetaItemInformation4(int32_t itemClass, int32_t type, int32_t owningType, int16_t attribute, char* buffer,
                                int16_t size);
}
