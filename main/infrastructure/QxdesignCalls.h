#pragma once
// The engine library qxdesign as one installable binding. Each member has the library
// function's own name and arguments (buffers with their sizes beside them, as the library
// takes them); the default forwards to the library bound by name (EngineLibrary.h: 53 when the
// library is missing, 453 for a function it does not export). Tests install a recording or
// scripted binding with setQxdesignCalls; an implementation overrides only what it takes over.
// Areas that call qxdesign add the functions they need here, one virtual member each.
#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace qx::main {

class QxdesignCalls {
 public:
  virtual ~QxdesignCalls() = default;

  // The selection walk of the active diagram: 65535 after the last entry, type 0 for none.
  virtual qint32 xpGetFirstSelect();
  virtual qint32 xpGetNextSelect(qint32 following);
  virtual qint32 iGetSelectedType(qint32 entry);
  // The engine's menu command that draws a line of that type and sub-type.
  virtual qint32 iMapTypeSubtype2MenuId(qint32 symType, qint32 subIndex);
  // The browser selection commands: the item ids end in 0, the "id,major,minor" lines in an
  // empty text (or a null). Non-zero for success.
  virtual qint16 VerifyEncySelectedItems(qint16 mode, const qint32* ids);
  virtual qint16 AssertRelsForSelectedItems(const qint32* ids);
  virtual qint16 ExportCSVForSelectedItems(const char* const* lines);

  // A symbol type's drawing defaults; the three font names come back NUL-terminated in
  // buffers of the sizes passed beside them.
  virtual qint32 GetMetaItemInformation3(qint32 diagramType, qint32 symbolType, qint32* isArrow,
                                         qint32* isHierarchyNode, qint32* width, qint32* height,
                                         qint32* fontFlagsName, qint32* fontHeightName, qint32* fontFlagsGC,
                                         qint32* fontHeightGC, qint32* fontFlagsOther, qint32* fontHeightOther,
                                         qint32* penStyle, qint32* textDrawFlags, qint32* styleFlags,
                                         qint32* penColor, qint32* fillColor, qint32* fontColorName,
                                         qint32* fontColorGC, qint32* fontColorOther, char* fontName,
                                         qint32 fontNameSize, char* fontNameGC, qint32 fontNameGCSize,
                                         char* fontNameOther, qint32 fontNameOtherSize);
  // One attribute of a metamodel item as text, into a buffer of `size` bytes.
  virtual qint16 GetMetaItemInformation4(qint32 itemClass, qint32 type, qint32 owningType, qint16 attribute,
                                         char* buffer, qint16 size);

  // The metamodel's type hierarchy and definition-type flags (non-zero: yes).
  virtual qint32 DefTypeIsInstantiable(qint32 definitionType);
  virtual qint32 DefTypeIsAddressable(qint32 definitionType);
  virtual qint32 bIsDefinitionExplicitRelation(qint32 definitionType);
  // The index-th parent of a definition type, from 0; 0 or less when there is none.
  virtual qint32 DefSubTypeOf(qint32 definitionType, qint32 index);
  // The index-th direct sub-type, from 0; 0 at the end.
  virtual qint32 GetDictSubType(qint32 itemClass, qint32 type, qint32 index);
  // The walk of every descendant: Init, then GetDictAllSubTypes from index 0 until it answers
  // 0, then Dispose.
  virtual void InitGetDictAllSubTypes(qint32 itemClass, qint32 type);
  virtual qint32 GetDictAllSubTypes(qint32 itemClass, qint32 type, qint32 index);
  virtual void DisposeGetDictAllSubTypes();
  // The next symbol type assigned to a diagram type in one pass (1 or 0); first = 1 starts
  // the walk. 0 at the end.
  virtual qint16 GetNextAssignedSymbolType(qint32 diagramType, qint16 pass, qint16 first);
  // The property (and its group) a control of a type's property dialog edits; 0 on success.
  virtual qint32 GetXControlIndexToPropNum(qint32 itemClass, qint32 type, qint32 controlIndex,
                                           qint32* propertyNumber, qint32* groupNumber);
  // One record of a property's reference-type chain: the type and the next handle (0 after
  // the last); 0 on success.
  virtual qint32 GetMetaDataRefType(qint32 handle, qint32* refType, qint32* next);
  // Reports the standard field types, each through the shell's CallbackBuildStdTypes, before
  // it returns.
  virtual void bReportInitialFieldInfoInner(qint32 report);
  // What a symbol type represents: its kind, the definition types it draws (the walk ends at
  // -1 or below) and the implicit relations as definition type and 0-based property index.
  virtual qint32 SymbolRepresentsRepConType(qint32 symbolType);
  virtual qint32 FirstSymbolRepresentsDefinition(qint32 symbolType);
  virtual qint32 NextSymbolRepresentsDefinition(qint32 symbolType, qint32 previousDefinitionType);
  virtual qint32 FirstSymbolRepresentsImplicitRelation(qint32 symbolType, qint32* definitionType,
                                                       qint32* propertyIndex);
  virtual qint32 NextSymbolRepresentsImplicitRelation(qint32 symbolType, qint32 previousDefinitionType,
                                                      qint32 previousIndex, qint32* definitionType,
                                                      qint32* propertyIndex);
  // Line symbols, depiction, restrictions and the host reference property of a port.
  virtual qint16 bEntTypeIsLine(qint32 symbolType);
  virtual qint16 bTypeIsDepictedAs(qint32 type, qint32 otherType);
  virtual qint32 GetMetaDataPosRestrictType(qint32 symbolType, qint32 index, qint16* restriction);
  virtual qint32 GetMetaDataSizeRestrictResizeAllowed(qint32 symbolType, qint16* resizeAllowed);
  virtual void GetMetaDataPortHostRefProp(qint32 symbolType, char* buffer, qint32 size);
  // Explicit relations: the connection pairs of a line symbol type (the iterator ends at -1 or
  // below), the relation details of a symbol or definition type by index (0: a record was
  // written) and whether an explicit-relation definition type has connections.
  virtual qint32 FirstSymbolRepresentsExplicitRelationConnTuple(qint32 symbolType, qint32* iterator, qint32* from,
                                                                qint32* to);
  virtual qint32 NextSymbolRepresentsExplicitRelationConnTuple(qint32 symbolType, qint32 iterator, qint32* next,
                                                               qint32* from, qint32* to);
  virtual qint32 GetMetaDataSymbolRepresentsExplicitDetail(qint32 symbolType, qint32 index, qint16* definitionType,
                                                           char* fromProperty, char* toProperty, char* fromTag,
                                                           char* toTag);
  virtual qint32 GetMetaDataDefinitionRepresentsExplicitDetail(qint32 definitionType, qint32 index,
                                                               char* fromProperty, char* toProperty, char* fromTag,
                                                               char* toTag);
  virtual qint16 DefinitionExplicitRelationHasConnects(qint32 definitionType);

  // The name label's rectangle of a symbol of an open diagram, inside the symbol; one line
  // high when singleLineHeight is not 0. Non-zero when the four values were written.
  virtual qint32 GetSymNameTextRectWhenInsideSymbol(qint32 hDgm, qint32 hSym, qint32* left, qint32* top,
                                                    qint32* right, qint32* bottom, qint16 singleLineHeight);
  // A font of the gfx layer from face, height in tenths of a point and flags (2 bold, 4 italic,
  // 8 underline, 16 strikethrough); 0 when none was made. Deleted with qx::gfx::deleteObject.
  virtual qint32 hCreateNewFontInner(const QByteArray& face, qint32 height, qint32 flags, qint32& out, qint32 reserved);
  // The extent of the first `length` characters of the text in the font on the device
  // context; non-zero when width and height were written.
  virtual qint32 iGetTextExtentXY(qint32 dc, qint32 font, const QByteArray& text, qint32 length, qint32& width,
                                  qint32& height);
  // Diagram windows, drops and representational consistency: a stored diagram opened in a
  // window (mode 1 read-only), objects dropped by drop list at a point (x, y; (-1, -1) none),
  // the refresh of the symbols that depict definitions, the initialise event and the list of
  // inconsistencies (shown, or written to a file).
  virtual qint32 OpenDiagramExt(qint32& ddId, qint32& handle, qint32 mode);
  virtual qint32 QXS_DgmDrop(qint32 hDgm, const QByteArray& dropList, const qint32 point[2]);
  // Clears the selection of the open diagram.
  virtual void EmptySelectHWND(qint32 hDgm);
  virtual qint32 RefreshForRepresentationalConsistency3(qint32 hDgm, qint32 reserved1, qint32 reserved2, qint32 dgx);
  virtual qint32 RefreshForRepresentationalConsistency7(qint32 hDgm, qint32 reserved1, qint32 reserved2, qint32 dgx,
                                                        const QByteArray& newDefinitionIds);
  virtual qint32 DesignWndInit2(qint32 hDgm, qint32 reserved1, qint32 reserved2, qint32 dgx);
  // fileName null: no file.
  virtual qint16 ShowRepConInconsistencies2(qint32& hDgm, qint16 show, const char* fileName);
  // Language direction: a bidirectional language build (non-zero), and whether the text (which
  // the library may rewrite in place, in a buffer of `size` bytes) runs right to left under the
  // direction code 0-3.
  virtual qint16 bIsBiDirectionalLanguageVersion();
  virtual qint16 bIsRightToLeftTextDir(char* text, qint32 size, qint32 direction);
  // The engine's attribute dialog of the current diagram and edit dialog of a symbol.
  virtual void EditDiagramAttributes(qint32 hwnd);
  virtual void StartQXEditDialog(qint32 itemId);
  // The browser-tab collections: non-zero while collection `id` exists; the names come back
  // as pointers to NUL-terminated texts kept by the library (null when there is none).
  virtual qint32 Slct5GetCollectionData(qint32 id, const char** longName, const char** shortName);
  virtual qint32 Slct5CollectionHasDiagrams(qint32 id);
  // Makes the routine the engine's tree-refresh callback (the views explorers' refresh).
  virtual void SetRefreshTreeViewCallBack(void (*refresh)());
  // The browsers' auto-refresh switch: non-zero while on; 1 switches it on, 0 off.
  virtual qint32 GetAutoRefresh();
  virtual void SetAutoRefresh(qint32 on);
  // A collection's node tree (0: none), walked by first child and next sibling (0 at the
  // end); a node's kind (6: a type), major class, minor type and name (into a buffer of
  // nameSize bytes); 0 when done.
  virtual qint32 StartSlct5Collection(qint32 id);
  virtual qint32 Slct5GetFirstChild(qint32 node);
  virtual qint32 Slct5GetNext(qint32 node);
  virtual qint32 Slct5GetNodeData(qint32 node, qint32* kind, qint32* major, qint32* minor, char* name,
                                  qint32 nameSize);
  // The encyclopedia's own browser-tab file: whether it holds one (non-zero), and a temporary
  // copy of it (or of the default file) whose path comes back in the buffer.
  virtual qint32 Slct5DoesEncyBrowserTabsFileExist();
  virtual void Slct5CreateEncyBrowserTabsTempFile(char* buffer, qint32 bufferSize, const QByteArray& defaultFilePath);
  // Stores the temporary copy back into the encyclopedia.
  virtual void Slct5ImportFromBrowserTabsTempFile(const QByteArray& tempPath);
  // The additional collections the browser-tab configuration makes (ids from 1; flags -1/0);
  // Destroy answers 0 when there is no such collection.
  virtual qint32 AdditionalCollectionStart(QByteArray& name, QByteArray& shortName, qint16 modelBased,
                                           qint16 packageBased, qint32 id);
  virtual qint32 AdditionalCollectionDiagram(qint32 type, qint16 key);
  virtual qint32 AdditionalCollectionDefinition(qint32 type, qint16 key);
  virtual qint32 AdditionalCollectionEnd(qint32 id);
  virtual qint32 AdditionalCollectionDestroy(qint32 id);
  // A free additional-collection id from `id` on; the readiness test of a collection window
  // (non-zero: it may be shown); a main collection's existence (non-zero; the names unused).
  virtual qint32 AdditionalCollectionFreeIndex(qint32 id);
  virtual qint32 StartVBSLCT4FCollection(qint32 window, qint32 collection, const QByteArray& text, qint32 a, qint32 b,
                                         qint32 c, qint32 d, qint32 e);
  // The display-mode index the export and import warn about (non-zero: yes).
  virtual qint16 IsThereADisplayModeIndex();
  virtual qint16 IsCompleteDisplayModeReIndexNeeded();
  // The repository conversions: every definition (or those of the current workspace) saved
  // again, and an SVG picture of every diagram stored in the encyclopedia; non-zero on success.
  virtual qint32 bUpdateAllDefinition(qint32 reserved1, qint32 reserved2);
  virtual qint32 bUpdateAllDefinitionWorkSpace(qint32 reserved1, qint32 reserved2);
  virtual qint32 bZWReaderSaveSVG();
  // The lifecycle-link flags (1 yes, 0 no), the Recent External Links menu (emptied, one entry
  // added; the caption goes over as ANSI) and the redraw of link marks (symbolFlag 0 the
  // diagram, -1 its selected symbols).
  virtual void SetFlagForOSLCAMProvider(qint32 flag);
  virtual void SetFlagForOSLCCMProvider(qint32 flag);
  virtual void SetFlagForOSLCRMProvider(qint32 flag);
  virtual void SetFlagForOSLCGCProvider(qint32 flag);
  virtual void SetFlagForOSLCAnyProvider(qint32 flag);
  virtual void SetFlagForOSLCGCEnabled(qint32 flag);
  virtual void DeleteOSLCMenuEntry();
  virtual void AddOSLCMenuEntry(const QByteArray& caption);
  virtual void InvalidateOSLCSelectedEntity(qint32 hDgm, qint32 symbolFlag);
  virtual void RemoveOSLCLinkForDiagramSymbol(qint32 hDgm, qint32 symbolFlag);
  // A report dropped on the current diagram: "001;" + id (10 digits) + ",03," + type (4
  // digits), sent while the diagram's drop mode is on; the result is not used.
  virtual qint32 DropFromBroswer508(const QByteArray& dropString);
  // Puts a deleted item back from the history store under its old id (class 3: a definition)
  // with the name, the history memo text and the version given; name and data go over as
  // NUL-terminated UTF-8 and are read back, as the library may change them in place. 0 on
  // success, else the refusal's status.
  virtual qint16 iDBRestoreObject(qint32 hwndFrame, qint32 ddId, qint32 itemClass, qint32 type, QByteArray& name,
                                  QByteArray& data, qint32 flags, qint32 version);

  // Workspaces of a merge (0 = success, else the engine's code). Names and users go over as
  // single-byte text; CreateWorkspace may rewrite the name it was given (it comes back in
  // name). BaselineWorkspace flag -1 makes a baseline, 0 takes it back. MergeWS merges the
  // current workspace into workingCopyB by the change and deletion files (empty: none),
  // writing its report into the log file; flag -1 merges frozen or checked-out items too.
  virtual qint32 BaselineWorkspace(qint32 workspaceId, qint16 flag, const QByteArray& modifiedBy);
  virtual qint32 CreateWorkspace(qint32 parentId, QByteArray& name, const QByteArray& createdBy,
                                 const QByteArray& description, qint32& newId);
  virtual qint32 CloneWorkspace(qint32 workspaceId, const QByteArray& newName, const QByteArray& createdBy,
                                const QByteArray& description, qint32& newId);
  virtual qint32 DeleteWorkspace(qint32 workspaceId);
  virtual qint32 MergeWS(qint32 workingCopyB, const QByteArray& changeFile, const QByteArray& deletionFile,
                         const QByteArray& logFile, qint32 flag);
  virtual qint32 ReplaceWorkspace(qint32 workingCopy, qint32 targetWorkspace);
};

// The installed binding, or the library itself when none is installed.
QxdesignCalls& qxdesign();

// Installs a binding (nullptr: the library again) and returns the one it replaces.
std::shared_ptr<QxdesignCalls> setQxdesignCalls(std::shared_ptr<QxdesignCalls> calls);

}  // namespace qx::main
