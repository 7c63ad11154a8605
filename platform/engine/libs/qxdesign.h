#pragma once
// The exports of the engine library qxdesign: process and trace, language direction,
// encyclopedia locks and identity, the engine's windows, the selection list, the views
// explorers' refresh and the metamodel queries. Texts go in and out as UTF-8 C strings;
// text buffers are the caller's, of the size it passes (a result never cuts a character and
// always ends in a NUL); a text rewritten in place is never made longer, and a text converted
// in place uses at most the 50 bytes of room the caller leaves after it. Booleans are
// 16-bit: -1 true, 0 false.
#include "platform/engine/components/WorkspaceOperations.h"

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
// no changes. 0 on success; kBaselineInUse when making a baseline of a workspace whose items
// another live session holds locked or someone has checked out (they would keep changing it);
// kBaselineNotChangeable when the encyclopedia is open read-only or the workspace is a
// working copy (which a merge replaces); else the engine's code (no encyclopedia, no such
// workspace). modifiedBy names who did it.
using qx::engine::kBaselineInUse;
using qx::engine::kBaselineNotChangeable;
int32_t BaselineWorkspace(int32_t wsId, int16_t flag, const char* modifiedBy);
// A new child workspace of parentId, a copy of its items and files; its id in *newId (0 on a
// failure). The name is trimmed, in place too; the session's user is recorded as its creator.
// 0 on success, else the engine's code.
int32_t CreateWorkspace(int32_t parentId, char* name, const char* createdBy, const char* description,
                        int32_t* newId);
// A copy of a workspace beside it, marked as its working copy; its id in *newId.
int32_t CloneWorkspace(int32_t wsId, const char* newName, const char* createdBy, const char* description, int32_t* newId);
// Deletes a workspace; the current one first gives way to its parent (the shell hears of the
// switch). The top workspace, one with children or with items in use stays.
int32_t DeleteWorkspace(int32_t wsId);
// The target takes the working copy's content (keeping its id, name, path and children, losing
// its baseline mark; history rows for what changed); current when the copy was.
int32_t ReplaceWorkspace(int32_t workingCopy, int32_t targetWs);
// Merges items of the current workspace into wcB: the change file lists items copied as new
// versions, the deletion file items deleted there (empty path: none; the file format is
// readMergeFile's in qxdesign_workspaces.cpp). Every entry or none; the log file receives a
// line per entry and the outcome. flag non-zero: items frozen or checked out in wcB are merged
// too; 0: they refuse the merge. 0 only when every entry was merged.
int32_t MergeWS(int32_t wcB, const char* changeFile, const char* deletionFile, const char* logFile, int32_t flag);
// Called before the merge dialog (a procedure without arguments or result): nothing to prepare here.
void MergeExtractPreparation();
// Puts a deleted item (class itemClass, 3 for definitions) back from the history store under its
// old id, with the name, the properties of data (a history memo, "[[[name]]]" CR LF value CR LF
// blocks) and the version given (ModelStore::restore). Both texts are UTF-8, NUL-terminated; they
// come back unchanged. 0 on success; else the engine's code: no encyclopedia, a read-only
// workspace, an unknown type, the id still present, an id without history, the name taken.
// hwndFrame and flags are not used.
int16_t iDBRestoreObject(int32_t hwndFrame, int32_t ddId, int32_t itemClass, int32_t type, char* name, char* data,
                         int32_t flags, int32_t version);

// ---- windows --------------------------------------------------------------------------------
int16_t bCloseAllWindowsInner(int16_t force);
// Releases diagram-type XML the engine handed over with a kept draw menu; each handle once
// (unknown and released handles are ignored).
void ReleaseDiagramTypeXML(int32_t xml);
// The rectangle of a symbol's name label as the diagram view lays it out inside the symbol
// (engine units: left, top, right, bottom). With singleLineHeight not 0 the rectangle is at
// most one text line of the name's font high, from its top. 1 when written; 0, with the four values untouched, for a
// diagram or symbol handle that is not open.
int32_t GetSymNameTextRectWhenInsideSymbol(int32_t hDgm, int32_t hSym, int32_t* left, int32_t* top, int32_t* right,
                                           int32_t* bottom, int16_t singleLineHeight);
// A font of the gfx layer: face, height in tenths of a point and the flags 2 bold, 4 italic,
// 8 underline, 16 strikethrough (other bits ignored); deleted with qx::gfx::deleteObject.
// out and reserved are not used. 0 when it cannot be made.
int32_t hCreateNewFontInner(const char* face, int32_t height, int32_t flags, int32_t* out, int32_t reserved);
// The width and height of the first `length` characters of the text in the font, measured on
// the device context (a window's context measures as that window shows text). 1 when
// written; 0, with both untouched, for a context or font that is not valid.
int32_t iGetTextExtentXY(int32_t dc, int32_t font, const char* text, int32_t length, int32_t* width, int32_t* height);
// Opens a stored diagram in a window (mode 0 for editing, 1 read-only); the window's diagram
// handle in *handle. The IMF engine's result codes (61 when another session holds it).
int32_t OpenDiagramExt(int32_t* ddId, int32_t* handle, int32_t mode);
// Drops the objects of a drop list (platform/engine/diagram/DiagramDrop.h) on the open
// diagram at the point (x, y; (-1, -1) or null: no point). 0 when dropped; a list that is not
// one, a bad handle or a read-only diagram give a non-zero code and change nothing.
int32_t QXS_DgmDrop(int32_t hDgm, const char* dropList, const int32_t* point);
// Representational consistency: symbols that depict a definition take its name again (7: the
// comma-separated ids of new definitions are checked too). 1 when refreshed, 0 for a bad
// handle or id list.
int32_t RefreshForRepresentationalConsistency3(int32_t hDgm, int32_t reserved1, int32_t reserved2, int32_t dgx);
int32_t RefreshForRepresentationalConsistency7(int32_t hDgm, int32_t reserved1, int32_t reserved2, int32_t dgx,
                                              const char* newDefinitionIds);
// The diagram's initialise event (its view draws it anew); 1 when fired, 0 for a bad handle.
int32_t DesignWndInit2(int32_t hDgm, int32_t reserved1, int32_t reserved2, int32_t dgx);
// The symbols whose definition is gone or named otherwise: with show -1 and no file they go
// to the engine's trace; with a file they are written there as XML
// (<RepConInconsistencies ddId=".."><Symbol ddId=".." Definition=".." Problem="missing|name"/>).
// The number found, or -1 for a bad handle or a file that cannot be written.
int16_t ShowRepConInconsistencies2(int32_t* hDgm, int16_t show, const char* fileName);
// The attribute dialog of the current diagram, over the given window (0: the engine's frame).
// Nothing happens without a current diagram.
void EditDiagramAttributes(int32_t hwnd);
// The edit dialog of the symbol with that id on the current diagram: the definition dialog of
// the definition it depicts, else the symbol's attribute dialog. Nothing happens when the
// current diagram has no such symbol.
void StartQXEditDialog(int32_t itemId);
// The menu command that draws a line of that symbol type and sub-type (its id in the Draw
// Line popup); 0 when the open encyclopedia has no such line type.
int32_t iMapTypeSubtype2MenuId(int32_t symType, int32_t subIndex);

// ---- selected items --------------------------------------------------------------------------
int32_t xpGetFirstSelect();
int32_t xpGetNextSelect(int32_t following);
int32_t iGetSelectedType(int32_t entry);
// The items of the list (ids ending in 0) checked: required properties filled, the items the
// relational properties name there, each stored relation leading to an item of the kind it
// may, the symbols of a diagram with their definitions. What fails is listed in an output
// window (the shell's ShowOutputWindow); -1 when nothing failed, 0 otherwise (mode: either).
int16_t VerifyEncySelectedItems(int16_t mode, const int32_t* ids);
// The relations the lines of the listed diagrams (or the listed lines) imply written into the
// definitions at their ends and into the lines' own definitions; how many, and which, is listed
// in an output window. -1 when every item was there and every write succeeded, 0 otherwise.
int16_t AssertRelsForSelectedItems(const int32_t* ids);
// Exports the listed items ("id,class,type" each; the list ends in an empty text or a null)
// to a CSV file the user names through the engine's save-file question: UTF-8, lines ended by
// CR LF, a header and one row per item (id, class, type, type name, name), every field quoted
// (RFC 4180). -1 when written; 0 when the user cancelled, no encyclopedia is open, a line is
// no "id,class,type", an item is missing or the file cannot be written (nothing is written).
int16_t ExportCSVForSelectedItems(const char* const* lines);

// ---- browsers --------------------------------------------------------------------------------
void SetRefreshTreeViewCallBack(void (*refresh)());
// The browsers' auto-refresh switch: GetAutoRefresh answers 1 while it is on, else 0;
// SetAutoRefresh switches it on for any non-zero value and off for 0. It lasts for the run.
int32_t GetAutoRefresh();
void SetAutoRefresh(int32_t on);

// ---- browser-tab collections (qxdesign_collections.cpp) ------------------------------------
// The browser-tab collections of the open encyclopedia, numbered 0, 1, 2, ... in order.
// Slct5GetCollectionData: non-zero while collection `id` exists; longName and shortName (either
// may be null) receive pointers to the collection's names as NUL-terminated UTF-8 texts, kept by
// the library until the next call of this function. 0 (names null) past the last collection and
// while no encyclopedia is open.
int32_t Slct5GetCollectionData(int32_t id, const char** longName, const char** shortName);
// Non-zero when the collection lists diagrams.
int32_t Slct5CollectionHasDiagrams(int32_t id);
// The node tree of a collection, walked with the three calls below; 0 for no such collection.
// Starting a collection again gives a new tree; the handles of its earlier tree go stale.
//   root (kind 0, the collection's long name)
//   ├─ kind 6, major 3, minor 265 "Model" / minor 426 "Package": present when the collection
//   │  lists that definition type (a model- or package-based collection); no children
//   ├─ kind 1, major 1 "Diagrams"      (when the collection lists diagram types)
//   │  └─ kind 6, major 1, minor <diagram type>, the type's name          (depth 2)
//   └─ kind 1, major 3 "Definitions"   (when it lists definition types)
//      └─ kind 6, major 3, minor <definition type>, the type's name       (depth 2)
// Type nodes keep the collection's order and have no children, so a walk four levels deep
// (as for the collections after 0) finds the same types as one two levels deep.
int32_t StartSlct5Collection(int32_t id);
// The first child of a tree handle or node; 0 when it has none (or the handle is stale).
int32_t Slct5GetFirstChild(int32_t node);
// The next sibling; 0 after the last.
int32_t Slct5GetNext(int32_t node);
// A node's kind, major and minor numbers and its name (into a buffer of nameSize bytes).
// 0 when done; -1 for an unknown node (nothing written).
int32_t Slct5GetNodeData(int32_t node, int32_t* kind, int32_t* major, int32_t* minor, char* name, int32_t nameSize);

// ---- the encyclopedia's own browser-tab file (qxdesign_collections.cpp) --------------------
// Non-zero when the open encyclopedia stores "EncyBrowserTabs.xml"; 0 without an encyclopedia.
int32_t Slct5DoesEncyBrowserTabsFileExist();
// Writes the stored tab file to a new file in the private temporary folder (without one: a copy
// of the file at defaultFilePath when it can be read, else an empty file) and puts its path into
// `buffer` (bufferSize bytes, NUL-terminated). A path that does not fit, or a file that cannot
// be written, leaves the buffer an empty text and no file behind.
void Slct5CreateEncyBrowserTabsTempFile(char* buffer, int32_t bufferSize, const char* defaultFilePath);

// Stores the file at tempPath as the open encyclopedia's "EncyBrowserTabs.xml" (nothing happens
// without an encyclopedia or a readable file).
void Slct5ImportFromBrowserTabsTempFile(const char* tempPath);

// ---- additional collections (qxdesign_collections.cpp) ------------------------------------
// Collections made by the browser-tab configuration, numbered from 1. While any exist, the
// Slct5 collections above are exactly they, in id order (collection n has Slct5 id n - 1), and
// their trees carry the Model and Package markers by their flags; destroying them all brings
// back the encyclopedia's own. They belong to the encyclopedia open when they were made.
// Start begins collection `id` (the texts stay as they are; 0 without an encyclopedia or for an
// id below 1); Diagram and Definition add a type to it (a type added twice stands where it was
// added last; the key flag is accepted and not used); End finishes it (0 when `id` is not the
// one being built) and Destroy removes it (0 when there is no such collection).
int32_t AdditionalCollectionStart(char* name, char* shortName, int16_t modelBased, int16_t packageBased, int32_t id);
int32_t AdditionalCollectionDiagram(int32_t type, int16_t key);
int32_t AdditionalCollectionDefinition(int32_t type, int16_t key);
int32_t AdditionalCollectionEnd(int32_t id);
int32_t AdditionalCollectionDestroy(int32_t id);
// The first additional-collection id from `id` on (ids below 1 count as 1) that neither names a
// collection nor the one being built.
int32_t AdditionalCollectionFreeIndex(int32_t id);
// Readiness of a collection window: non-zero while an encyclopedia is open (the arguments are
// accepted as the caller's call passes them: 0, -99, "", 0, 0, 0, 0, 0).
int32_t StartVBSLCT4FCollection(int32_t window, int32_t collection, const char* text, int32_t a, int32_t b,
                                int32_t c, int32_t d, int32_t e);

// ---- diagram drops ------------------------------------------------------------------------
// Drops the listed repository objects on the open diagram hDgm (list form: "001;" + entry, or a
// three-digit count + "," + entries joined by ","; entry "%010d,%02d,%04d" ddId, class, type;
// ddId 0 = a new object of that class and type) at point[0..1] (-1, -1: none). 0 when dropped.
int32_t QXS_DgmDrop(int32_t hDgm, const char* dropList, const int32_t* point);
// Clears the selection of the open diagram hDgm (each symbol reports its deselection); a bad
// handle does nothing.
void EmptySelectHWND(int32_t hDgm);

// ---- repository conversions (qxdesign_conversions.cpp) ---------------------------------------
// Saves every definition again (the workspace form: those of the current workspace; with
// workspaces off the session's workspace holds them all) in one transaction, all or none, with
// a history row for each as any save writes. The two arguments are kept for the callers' shape
// and not read. Non-zero on success, 0 without an open, writable encyclopedia or on a failure.
int32_t bUpdateAllDefinition(int32_t reserved1, int32_t reserved2);
int32_t bUpdateAllDefinitionWorkSpace(int32_t reserved1, int32_t reserved2);
// Stores an SVG picture of every diagram among the encyclopedia's files ("ZWReader\<id>.svg",
// drawn as the diagram control exports SVG), all or none. Non-zero on success.
int32_t bZWReaderSaveSVG();

// ---- lifecycle links (qxdesign_oslc.cpp) ---------------------------------------------------
// The flags of the lifecycle-link providers the shell's consumer has (1 yes, 0 no; any other
// value counts as 1), kept in the session.
void SetFlagForOSLCAMProvider(int32_t flag);
void SetFlagForOSLCCMProvider(int32_t flag);
void SetFlagForOSLCRMProvider(int32_t flag);
void SetFlagForOSLCGCProvider(int32_t flag);
void SetFlagForOSLCAnyProvider(int32_t flag);
void SetFlagForOSLCGCEnabled(int32_t flag);
// Empties the Recent External Links popup; appends one entry with that caption (ANSI). Each
// change reaches the shell through its menu callbacks; choosing an entry calls the shell's
// CreateRecentOSLCMenuTitleAtIndex with the entry's position.
void DeleteOSLCMenuEntry();
void AddOSLCMenuEntry(const char* caption);
// The link marks of the diagram hDgm changed: symbolFlag 0 the diagram, -1 its selected
// symbols; they are drawn again. A bad handle does nothing.
void InvalidateOSLCSelectedEntity(int32_t hDgm, int32_t symbolFlag);
void RemoveOSLCLinkForDiagramSymbol(int32_t hDgm, int32_t symbolFlag);

// ---- report drops (qxdesign_reportdrop.cpp) ---------------------------------------------------
// A report dropped from the browser on the current diagram while its drop mode is on
// (services SetDiagramDropMode): "001;" + the report's id (10 digits) + ",03," + its type (4
// digits: 697 object, 696 relationship, 1323 complex Explorer report). The symbols that depict
// the definitions the report's "Query" answers become the diagram's selection. Any other text,
// a report the report subset cannot run, no current diagram or drop mode off select nothing.
// 0 when the selection was made, else the engine's code (the caller does not read it).
int32_t DropFromBroswer508(const char* dropString);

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
