/*
 * Forwards typed C++ calls to functions of the engine library that are looked up by name. Each
 * method names the library function, gives its exact signature as a function pointer type and
 * passes the arguments on, turning byte arrays into C strings and references into addresses.
 * Callers reach the methods through qxdesign(), which returns the object set with setQxdesignCalls
 * or else a built-in one. A few methods do more than forward: they copy or trim text buffers that
 * the library writes into. Since the lookup goes by string, the compiler cannot compare a
 * signature with the real function, so both must be changed together.
 */
#include "main/infrastructure/QxdesignCalls.h"

#include "main/infrastructure/EngineLibrary.h"

#include <utility>

namespace qx::main {

namespace {

// Holds the replacement object, null until one is set. It is returned by reference so that
// qxdesign() and setQxdesignCalls work on the same pointer, and it is made on first use, which
// keeps it independent of the start order of other statics.
std::shared_ptr<QxdesignCalls>& installed() {
  static std::shared_ptr<QxdesignCalls> calls;
  return calls;
}

}  // namespace

// The lookup is part of the call, so a function that is never called is never asked for.
qint32 QxdesignCalls::xpGetFirstSelect() {
  return engineLibraryFunction<qint32 (*)()>("xpGetFirstSelect")();
}

// This class keeps no position between the two selection calls; the caller has to carry the value
// from one to the next.
qint32 QxdesignCalls::xpGetNextSelect(qint32 following) {
  return engineLibraryFunction<qint32 (*)(qint32)>("xpGetNextSelect")(following);
}

qint32 QxdesignCalls::iGetSelectedType(qint32 entry) {
  return engineLibraryFunction<qint32 (*)(qint32)>("iGetSelectedType")(entry);
}

// Both arguments have the same type, so a swap would compile unnoticed; the order is symbol type,
// then index.
qint32 QxdesignCalls::iMapTypeSubtype2MenuId(qint32 symType, qint32 subIndex) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32)>("iMapTypeSubtype2MenuId")(symType, subIndex);
}

// No count goes with ids, so the array itself has to end in the way the library expects. The
// 16-bit result type matters too: declared as 32 bits, the call could read upper bits that a
// 16-bit function need not set.
qint16 QxdesignCalls::VerifyEncySelectedItems(qint16 mode, const qint32* ids) {
  return engineLibraryFunction<qint16 (*)(qint16, const qint32*)>("VerifyEncySelectedItems")(mode, ids);
}

qint16 QxdesignCalls::AssertRelsForSelectedItems(const qint32* ids) {
  return engineLibraryFunction<qint16 (*)(const qint32*)>("AssertRelsForSelectedItems")(ids);
}

// Takes an array of C strings, again without a count. The array and every string in it must stay
// alive until the call returns, as nothing is copied here.
qint16 QxdesignCalls::ExportCSVForSelectedItems(const char* const* lines) {
  return engineLibraryFunction<qint16 (*)(const char* const*)>("ExportCSVForSelectedItems")(lines);
}

// Has 2 inputs, 18 output pointers and 3 pairs of name buffer and buffer size. The output pointers
// all share one type, so the compiler would not notice two of them changing places; keep
// declaration, pointer type and call in the same order.
qint32 QxdesignCalls::GetMetaItemInformation3(
    qint32 diagramType, qint32 symbolType, qint32* isArrow, qint32* isHierarchyNode, qint32* width, qint32* height,
    qint32* fontFlagsName, qint32* fontHeightName, qint32* fontFlagsGC, qint32* fontHeightGC, qint32* fontFlagsOther,
    qint32* fontHeightOther, qint32* penStyle, qint32* textDrawFlags, qint32* styleFlags, qint32* penColor,
    qint32* fillColor, qint32* fontColorName, qint32* fontColorGC, qint32* fontColorOther, char* fontName,
    qint32 fontNameSize, char* fontNameGC, qint32 fontNameGCSize, char* fontNameOther, qint32 fontNameOtherSize) {
  using Fn = qint32 (*)(qint32, qint32, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*,
                        qint32*, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*, qint32*,
                        char*, qint32, char*, qint32, char*, qint32);
  return engineLibraryFunction<Fn>("GetMetaItemInformation3")(
      diagramType, symbolType, isArrow, isHierarchyNode, width, height, fontFlagsName, fontHeightName, fontFlagsGC,
      fontHeightGC, fontFlagsOther, fontHeightOther, penStyle, textDrawFlags, styleFlags, penColor, fillColor,
      fontColorName, fontColorGC, fontColorOther, fontName, fontNameSize, fontNameGC, fontNameGCSize, fontNameOther,
      fontNameOtherSize);
}

// The size is 16 bits wide, so a buffer can be announced with at most 32767 bytes. A caller
// holding a larger number must limit it first, since the silent conversion could make it negative.
qint16 QxdesignCalls::GetMetaItemInformation4(qint32 itemClass, qint32 type, qint32 owningType, qint16 attribute,
                                              char* buffer, qint16 size) {
  using Fn = qint16 (*)(qint32, qint32, qint32, qint16, char*, qint16);
  return engineLibraryFunction<Fn>("GetMetaItemInformation4")(itemClass, type, owningType, attribute, buffer, size);
}

// Gives back pointers to the names instead of filling buffers. The strings are neither copied nor
// freed here, so a caller that needs them for longer should take its own copy at once.
qint32 QxdesignCalls::Slct5GetCollectionData(qint32 id, const char** longName, const char** shortName) {
  using Fn = qint32 (*)(qint32, const char**, const char**);
  return engineLibraryFunction<Fn>("Slct5GetCollectionData")(id, longName, shortName);
}

qint32 QxdesignCalls::Slct5CollectionHasDiagrams(qint32 id) {
  return engineLibraryFunction<qint32 (*)(qint32)>("Slct5CollectionHasDiagrams")(id);
}

// Takes a plain function pointer without a context argument. A lambda with captures does not fit,
// and the function has to find its own state, for example through a global accessor. It must also
// stay callable for as long as the library holds it.
void QxdesignCalls::SetRefreshTreeViewCallBack(void (*refresh)()) {
  engineLibraryFunction<void (*)(void (*)())>("SetRefreshTreeViewCallBack")(refresh);
}

qint32 QxdesignCalls::GetAutoRefresh() { return engineLibraryFunction<qint32 (*)()>("GetAutoRefresh")(); }

// Takes the same type that GetAutoRefresh returns, so a caller can keep the value it read and put
// it back unchanged.
void QxdesignCalls::SetAutoRefresh(qint32 on) { engineLibraryFunction<void (*)(qint32)>("SetAutoRefresh")(on); }

qint32 QxdesignCalls::StartSlct5Collection(qint32 id) {
  return engineLibraryFunction<qint32 (*)(qint32)>("StartSlct5Collection")(id);
}

// Nodes are plain numbers, and this class stores none of them. A caller walking a tree keeps the
// number of each level itself, going down with this call and sideways with Slct5GetNext.
qint32 QxdesignCalls::Slct5GetFirstChild(qint32 node) {
  return engineLibraryFunction<qint32 (*)(qint32)>("Slct5GetFirstChild")(node);
}

qint32 QxdesignCalls::Slct5GetNext(qint32 node) {
  return engineLibraryFunction<qint32 (*)(qint32)>("Slct5GetNext")(node);
}

// Reports through three number pointers and a text buffer besides the return value. nameSize has
// to be the real size of name in bytes, because it is the only bound the library is given.
qint32 QxdesignCalls::Slct5GetNodeData(qint32 node, qint32* kind, qint32* major, qint32* minor, char* name,
                                       qint32 nameSize) {
  using Fn = qint32 (*)(qint32, qint32*, qint32*, qint32*, char*, qint32);
  return engineLibraryFunction<Fn>("Slct5GetNodeData")(node, kind, major, minor, name, nameSize);
}

qint32 QxdesignCalls::Slct5DoesEncyBrowserTabsFileExist() {
  return engineLibraryFunction<qint32 (*)()>("Slct5DoesEncyBrowserTabsFileExist")();
}

// The result arrives in the caller's buffer, as the library function returns nothing. A null
// defaultFilePath reaches the library as an empty string and not as a null pointer, since
// constData() of a null QByteArray points to a terminator.
void QxdesignCalls::Slct5CreateEncyBrowserTabsTempFile(char* buffer, qint32 bufferSize,
                                                       const QByteArray& defaultFilePath) {
  using Fn = void (*)(char*, qint32, const char*);
  engineLibraryFunction<Fn>("Slct5CreateEncyBrowserTabsTempFile")(buffer, bufferSize, defaultFilePath.constData());
}

// The path is read up to its first NUL. When it comes from a fixed-size buffer, any padding behind
// the text therefore does no harm.
void QxdesignCalls::Slct5ImportFromBrowserTabsTempFile(const QByteArray& tempPath) {
  engineLibraryFunction<void (*)(const char*)>("Slct5ImportFromBrowserTabsTempFile")(tempPath.constData());
}

// data() first detaches the arrays, so other QByteArray copies of the same text are not changed by
// what the library writes. The sizes are left as they were: unlike in iDBRestoreObject, nothing is
// trimmed afterwards.
qint32 QxdesignCalls::AdditionalCollectionStart(QByteArray& name, QByteArray& shortName, qint16 modelBased,
                                                qint16 packageBased, qint32 id) {
  using Fn = qint32 (*)(char*, char*, qint16, qint16, qint32);
  return engineLibraryFunction<Fn>("AdditionalCollectionStart")(name.data(), shortName.data(), modelBased,
                                                                packageBased, id);
}

// The key is 16 bits wide while the type has 32. A larger key is cut silently on the way in: 65537
// arrives as 1.
qint32 QxdesignCalls::AdditionalCollectionDiagram(qint32 type, qint16 key) {
  return engineLibraryFunction<qint32 (*)(qint32, qint16)>("AdditionalCollectionDiagram")(type, key);
}

qint32 QxdesignCalls::AdditionalCollectionDefinition(qint32 type, qint16 key) {
  return engineLibraryFunction<qint32 (*)(qint32, qint16)>("AdditionalCollectionDefinition")(type, key);
}

// End, Destroy and FreeIndex are separate library calls on an id. None of these wrappers calls
// another, so the caller decides which ones run and in what order.
qint32 QxdesignCalls::AdditionalCollectionEnd(qint32 id) {
  return engineLibraryFunction<qint32 (*)(qint32)>("AdditionalCollectionEnd")(id);
}

qint32 QxdesignCalls::AdditionalCollectionDestroy(qint32 id) {
  return engineLibraryFunction<qint32 (*)(qint32)>("AdditionalCollectionDestroy")(id);
}

qint32 QxdesignCalls::AdditionalCollectionFreeIndex(qint32 id) {
  return engineLibraryFunction<qint32 (*)(qint32)>("AdditionalCollectionFreeIndex")(id);
}

// The five trailing numbers go through in the order given, with no check or default. Together with
// window and collection they make seven arguments of one type, so a misplaced one is not caught by
// the compiler.
qint32 QxdesignCalls::StartVBSLCT4FCollection(qint32 window, qint32 collection, const QByteArray& text, qint32 a,
                                              qint32 b, qint32 c, qint32 d, qint32 e) {
  using Fn = qint32 (*)(qint32, qint32, const char*, qint32, qint32, qint32, qint32, qint32);
  return engineLibraryFunction<Fn>("StartVBSLCT4FCollection")(window, collection, text.constData(), a, b, c, d, e);
}

// The answer stays the number the library returned and is not reduced to 0 or 1, so compare it
// with 0 instead of 1.
qint32 QxdesignCalls::DefTypeIsInstantiable(qint32 definitionType) {
  return engineLibraryFunction<qint32 (*)(qint32)>("DefTypeIsInstantiable")(definitionType);
}

qint32 QxdesignCalls::DefTypeIsAddressable(qint32 definitionType) {
  return engineLibraryFunction<qint32 (*)(qint32)>("DefTypeIsAddressable")(definitionType);
}

qint32 QxdesignCalls::bIsDefinitionExplicitRelation(qint32 definitionType) {
  return engineLibraryFunction<qint32 (*)(qint32)>("bIsDefinitionExplicitRelation")(definitionType);
}

// One call fetches the entry for one index; looping, and knowing when to stop, is left to the
// caller.
qint32 QxdesignCalls::DefSubTypeOf(qint32 definitionType, qint32 index) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32)>("DefSubTypeOf")(definitionType, index);
}

qint32 QxdesignCalls::GetDictSubType(qint32 itemClass, qint32 type, qint32 index) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32, qint32)>("GetDictSubType")(itemClass, type, index);
}

// Opens the group of three calls for the list of all subtypes. GetDictAllSubTypes does not call it
// on its own, so the caller has to run it first and finish with DisposeGetDictAllSubTypes.
void QxdesignCalls::InitGetDictAllSubTypes(qint32 itemClass, qint32 type) {
  engineLibraryFunction<void (*)(qint32, qint32)>("InitGetDictAllSubTypes")(itemClass, type);
}

qint32 QxdesignCalls::GetDictAllSubTypes(qint32 itemClass, qint32 type, qint32 index) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32, qint32)>("GetDictAllSubTypes")(itemClass, type, index);
}

// Has no argument that could tell one list from another, so two walks must not overlap: ending the
// inner one could take the list away from the outer one.
void QxdesignCalls::DisposeGetDictAllSubTypes() {
  engineLibraryFunction<void (*)()>("DisposeGetDictAllSubTypes")();
}

// pass and first are passed by value, so the result comes back through the return value alone.
qint16 QxdesignCalls::GetNextAssignedSymbolType(qint32 diagramType, qint16 pass, qint16 first) {
  return engineLibraryFunction<qint16 (*)(qint32, qint16, qint16)>("GetNextAssignedSymbolType")(diagramType, pass,
                                                                                               first);
}

// Two numbers come back through pointers, and the return value is a separate answer. Start both
// variables with a known value if they are read whatever the return value is.
qint32 QxdesignCalls::GetXControlIndexToPropNum(qint32 itemClass, qint32 type, qint32 controlIndex,
                                                qint32* propertyNumber, qint32* groupNumber) {
  using Fn = qint32 (*)(qint32, qint32, qint32, qint32*, qint32*);
  return engineLibraryFunction<Fn>("GetXControlIndexToPropNum")(itemClass, type, controlIndex, propertyNumber,
                                                                groupNumber);
}

// Performs a single step: the reference type and the value for going on are written through the
// pointers, and the loop belongs to the caller.
qint32 QxdesignCalls::GetMetaDataRefType(qint32 handle, qint32* refType, qint32* next) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32*, qint32*)>("GetMetaDataRefType")(handle, refType, next);
}

void QxdesignCalls::bReportInitialFieldInfoInner(qint32 report) {
  engineLibraryFunction<void (*)(qint32)>("bReportInitialFieldInfoInner")(report);
}

qint32 QxdesignCalls::SymbolRepresentsRepConType(qint32 symbolType) {
  return engineLibraryFunction<qint32 (*)(qint32)>("SymbolRepresentsRepConType")(symbolType);
}

// Starts a walk that NextSymbolRepresentsDefinition continues. No iterator is involved: the
// definition type returned last is itself the position.
qint32 QxdesignCalls::FirstSymbolRepresentsDefinition(qint32 symbolType) {
  return engineLibraryFunction<qint32 (*)(qint32)>("FirstSymbolRepresentsDefinition")(symbolType);
}

// Needs the result of the call before it, so the caller must not overwrite that value inside its
// loop.
qint32 QxdesignCalls::NextSymbolRepresentsDefinition(qint32 symbolType, qint32 previousDefinitionType) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32)>("NextSymbolRepresentsDefinition")(symbolType,
                                                                                            previousDefinitionType);
}

// Here a position consists of two values, definition type and property index. Both have to be kept
// for the following call.
qint32 QxdesignCalls::FirstSymbolRepresentsImplicitRelation(qint32 symbolType, qint32* definitionType,
                                                           qint32* propertyIndex) {
  using Fn = qint32 (*)(qint32, qint32*, qint32*);
  return engineLibraryFunction<Fn>("FirstSymbolRepresentsImplicitRelation")(symbolType, definitionType,
                                                                            propertyIndex);
}

// The previous pair is passed by value and the new pair is written through pointers. The same two
// variables can therefore serve as both: their old values are copied before the library writes the
// new ones.
qint32 QxdesignCalls::NextSymbolRepresentsImplicitRelation(qint32 symbolType, qint32 previousDefinitionType,
                                                          qint32 previousIndex, qint32* definitionType,
                                                          qint32* propertyIndex) {
  using Fn = qint32 (*)(qint32, qint32, qint32, qint32*, qint32*);
  return engineLibraryFunction<Fn>("NextSymbolRepresentsImplicitRelation")(symbolType, previousDefinitionType,
                                                                           previousIndex, definitionType,
                                                                           propertyIndex);
}

qint16 QxdesignCalls::bEntTypeIsLine(qint32 symbolType) {
  return engineLibraryFunction<qint16 (*)(qint32)>("bEntTypeIsLine")(symbolType);
}

// The two types play different parts but look alike to the compiler, so keep the order type,
// otherType.
qint16 QxdesignCalls::bTypeIsDepictedAs(qint32 type, qint32 otherType) {
  return engineLibraryFunction<qint16 (*)(qint32, qint32)>("bTypeIsDepictedAs")(type, otherType);
}

// restriction points to a 16-bit value, and the library writes two bytes there. A pointer cast
// from a 32-bit variable would leave its other half unset.
qint32 QxdesignCalls::GetMetaDataPosRestrictType(qint32 symbolType, qint32 index, qint16* restriction) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32, qint16*)>("GetMetaDataPosRestrictType")(symbolType, index,
                                                                                                 restriction);
}

qint32 QxdesignCalls::GetMetaDataSizeRestrictResizeAllowed(qint32 symbolType, qint16* resizeAllowed) {
  return engineLibraryFunction<qint32 (*)(qint32, qint16*)>("GetMetaDataSizeRestrictResizeAllowed")(symbolType,
                                                                                                    resizeAllowed);
}

// The library function returns nothing, so the buffer is the only sign of an answer. Put an empty
// string in it beforehand to recognise a call that wrote nothing.
void QxdesignCalls::GetMetaDataPortHostRefProp(qint32 symbolType, char* buffer, qint32 size) {
  engineLibraryFunction<void (*)(qint32, char*, qint32)>("GetMetaDataPortHostRefProp")(symbolType, buffer, size);
}

// Unlike the definition walk, this one has an explicit iterator. It is written through the pointer
// here and then handed to the Next call by value.
qint32 QxdesignCalls::FirstSymbolRepresentsExplicitRelationConnTuple(qint32 symbolType, qint32* iterator,
                                                                    qint32* from, qint32* to) {
  using Fn = qint32 (*)(qint32, qint32*, qint32*, qint32*);
  return engineLibraryFunction<Fn>("FirstSymbolRepresentsExplicitRelationConnTuple")(symbolType, iterator, from, to);
}

// iterator is the current position and next receives the following one. Passing the address of the
// same variable as next works, because its old value has already been copied.
qint32 QxdesignCalls::NextSymbolRepresentsExplicitRelationConnTuple(qint32 symbolType, qint32 iterator, qint32* next,
                                                                   qint32* from, qint32* to) {
  using Fn = qint32 (*)(qint32, qint32, qint32*, qint32*, qint32*);
  return engineLibraryFunction<Fn>("NextSymbolRepresentsExplicitRelationConnTuple")(symbolType, iterator, next, from,
                                                                                    to);
}

// The four text buffers go in without sizes, so nothing here limits what is written to them. The
// caller has to provide room for the longest property name and tag the library can return.
qint32 QxdesignCalls::GetMetaDataSymbolRepresentsExplicitDetail(qint32 symbolType, qint32 index,
                                                               qint16* definitionType, char* fromProperty,
                                                               char* toProperty, char* fromTag, char* toTag) {
  using Fn = qint32 (*)(qint32, qint32, qint16*, char*, char*, char*, char*);
  return engineLibraryFunction<Fn>("GetMetaDataSymbolRepresentsExplicitDetail")(symbolType, index, definitionType,
                                                                                fromProperty, toProperty, fromTag,
                                                                                toTag);
}

// The counterpart for a definition: its type is an input here and not an output, which leaves the
// four text buffers, again without sizes.
qint32 QxdesignCalls::GetMetaDataDefinitionRepresentsExplicitDetail(qint32 definitionType, qint32 index,
                                                                   char* fromProperty, char* toProperty,
                                                                   char* fromTag, char* toTag) {
  using Fn = qint32 (*)(qint32, qint32, char*, char*, char*, char*);
  return engineLibraryFunction<Fn>("GetMetaDataDefinitionRepresentsExplicitDetail")(definitionType, index,
                                                                                    fromProperty, toProperty,
                                                                                    fromTag, toTag);
}

qint16 QxdesignCalls::DefinitionExplicitRelationHasConnects(qint32 definitionType) {
  return engineLibraryFunction<qint16 (*)(qint32)>("DefinitionExplicitRelationHasConnects")(definitionType);
}

// The rectangle comes back as four separate numbers in the order left, top, right, bottom. The
// edges share one type, so mixing them up would only show on screen.
qint32 QxdesignCalls::GetSymNameTextRectWhenInsideSymbol(qint32 hDgm, qint32 hSym, qint32* left, qint32* top,
                                                         qint32* right, qint32* bottom, qint16 singleLineHeight) {
  using Fn = qint32 (*)(qint32, qint32, qint32*, qint32*, qint32*, qint32*, qint16);
  return engineLibraryFunction<Fn>("GetSymNameTextRectWhenInsideSymbol")(hDgm, hSym, left, top, right, bottom,
                                                                         singleLineHeight);
}

// References make sure that the library gets two valid addresses. Both variables may hold new
// values after the call, so keep a copy of the old ones if they are still needed.
qint32 QxdesignCalls::OpenDiagramExt(qint32& ddId, qint32& handle, qint32 mode) {
  return engineLibraryFunction<qint32 (*)(qint32*, qint32*, qint32)>("OpenDiagramExt")(&ddId, &handle, mode);
}

// point is an ordinary pointer despite the [2]: the compiler accepts a shorter array, so it is up
// to the caller to supply both numbers.
qint32 QxdesignCalls::QXS_DgmDrop(qint32 hDgm, const QByteArray& dropList, const qint32 point[2]) {
  return engineLibraryFunction<qint32 (*)(qint32, const char*, const qint32*)>("QXS_DgmDrop")(
      hDgm, dropList.constData(), point);
}

// The new value comes back through out, separate from the return value, and reserved is forwarded
// as given, not forced to a fixed number.
qint32 QxdesignCalls::hCreateNewFontInner(const QByteArray& face, qint32 height, qint32 flags, qint32& out,
                                          qint32 reserved) {
  using Fn = qint32 (*)(const char*, qint32, qint32, qint32*, qint32);
  return engineLibraryFunction<Fn>("hCreateNewFontInner")(face.constData(), height, flags, &out, reserved);
}

// length is not derived from text. It must not exceed text.size(), which counts bytes, so a
// character count taken from a QString can differ for text outside ASCII.
qint32 QxdesignCalls::iGetTextExtentXY(qint32 dc, qint32 font, const QByteArray& text, qint32 length, qint32& width,
                                       qint32& height) {
  using Fn = qint32 (*)(qint32, qint32, const char*, qint32, qint32*, qint32*);
  return engineLibraryFunction<Fn>("iGetTextExtentXY")(dc, font, text.constData(), length, &width, &height);
}

void QxdesignCalls::EmptySelectHWND(qint32 hDgm) {
  engineLibraryFunction<void (*)(qint32)>("EmptySelectHWND")(hDgm);
}

// The reserved arguments are passed on unchanged, so what the library sees in them is decided at
// the place of the call.
qint32 QxdesignCalls::RefreshForRepresentationalConsistency3(qint32 hDgm, qint32 reserved1, qint32 reserved2,
                                                             qint32 dgx) {
  using Fn = qint32 (*)(qint32, qint32, qint32, qint32);
  return engineLibraryFunction<Fn>("RefreshForRepresentationalConsistency3")(hDgm, reserved1, reserved2, dgx);
}

// Adds the ids as text to the arguments of the variant above. The library receives no length, so
// the text counts up to its first NUL.
qint32 QxdesignCalls::RefreshForRepresentationalConsistency7(qint32 hDgm, qint32 reserved1, qint32 reserved2,
                                                             qint32 dgx, const QByteArray& newDefinitionIds) {
  using Fn = qint32 (*)(qint32, qint32, qint32, qint32, const char*);
  return engineLibraryFunction<Fn>("RefreshForRepresentationalConsistency7")(hDgm, reserved1, reserved2, dgx,
                                                                             newDefinitionIds.constData());
}

qint32 QxdesignCalls::DesignWndInit2(qint32 hDgm, qint32 reserved1, qint32 reserved2, qint32 dgx) {
  using Fn = qint32 (*)(qint32, qint32, qint32, qint32);
  return engineLibraryFunction<Fn>("DesignWndInit2")(hDgm, reserved1, reserved2, dgx);
}

// hDgm is passed by address and may therefore change during the call. fileName is a raw pointer,
// so in contrast to the QByteArray parameters it can reach the library as null.
qint16 QxdesignCalls::ShowRepConInconsistencies2(qint32& hDgm, qint16 show, const char* fileName) {
  using Fn = qint16 (*)(qint32*, qint16, const char*);
  return engineLibraryFunction<Fn>("ShowRepConInconsistencies2")(&hDgm, show, fileName);
}

qint16 QxdesignCalls::bIsBiDirectionalLanguageVersion() {
  return engineLibraryFunction<qint16 (*)()>("bIsBiDirectionalLanguageVersion")();
}

// The library function has only two parameters, text and direction. The text is handed over as a
// writable buffer and may come back altered, so pass a private copy and not a string that others
// still read.
qint16 QxdesignCalls::bIsRightToLeftTextDir(char* text, qint32 size, qint32 direction) {
  Q_UNUSED(size);  // the library only ever makes the text shorter
  return engineLibraryFunction<qint16 (*)(char*, qint32)>("bIsRightToLeftTextDir")(text, direction);
}

void QxdesignCalls::EditDiagramAttributes(qint32 hwnd) {
  engineLibraryFunction<void (*)(qint32)>("EditDiagramAttributes")(hwnd);
}

void QxdesignCalls::StartQXEditDialog(qint32 itemId) {
  engineLibraryFunction<void (*)(qint32)>("StartQXEditDialog")(itemId);
}

// Asks for the installed object on each call, so a replacement takes effect at once for callers
// that do not keep the reference. The built-in object is made on first use and lives until the
// program ends.
QxdesignCalls& qxdesign() {
  static QxdesignCalls library;
  return installed() ? *installed() : library;
}

qint16 QxdesignCalls::IsThereADisplayModeIndex() {
  return engineLibraryFunction<qint16 (*)()>("IsThereADisplayModeIndex")();
}

qint16 QxdesignCalls::IsCompleteDisplayModeReIndexNeeded() {
  return engineLibraryFunction<qint16 (*)()>("IsCompleteDisplayModeReIndexNeeded")();
}

qint32 QxdesignCalls::bUpdateAllDefinition(qint32 reserved1, qint32 reserved2) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32)>("bUpdateAllDefinition")(reserved1, reserved2);
}

qint32 QxdesignCalls::bUpdateAllDefinitionWorkSpace(qint32 reserved1, qint32 reserved2) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32)>("bUpdateAllDefinitionWorkSpace")(reserved1, reserved2);
}

qint32 QxdesignCalls::bZWReaderSaveSVG() { return engineLibraryFunction<qint32 (*)()>("bZWReaderSaveSVG")(); }

namespace {
// Shared by the six setters below, whose library functions all take one number and return nothing.
// Each setter passes its own name as the string, so a renamed or added setter needs the matching
// library name in both places.
void flagCall(const char* name, qint32 flag) { engineLibraryFunction<void (*)(qint32)>(name)(flag); }
}  // namespace

void QxdesignCalls::SetFlagForOSLCAMProvider(qint32 flag) { flagCall("SetFlagForOSLCAMProvider", flag); }
void QxdesignCalls::SetFlagForOSLCCMProvider(qint32 flag) { flagCall("SetFlagForOSLCCMProvider", flag); }
void QxdesignCalls::SetFlagForOSLCRMProvider(qint32 flag) { flagCall("SetFlagForOSLCRMProvider", flag); }
void QxdesignCalls::SetFlagForOSLCGCProvider(qint32 flag) { flagCall("SetFlagForOSLCGCProvider", flag); }
void QxdesignCalls::SetFlagForOSLCAnyProvider(qint32 flag) { flagCall("SetFlagForOSLCAnyProvider", flag); }
void QxdesignCalls::SetFlagForOSLCGCEnabled(qint32 flag) { flagCall("SetFlagForOSLCGCEnabled", flag); }

void QxdesignCalls::DeleteOSLCMenuEntry() { engineLibraryFunction<void (*)()>("DeleteOSLCMenuEntry")(); }

// The caption has to be encoded in the bytes the library expects before it gets here, as no
// conversion takes place.
void QxdesignCalls::AddOSLCMenuEntry(const QByteArray& caption) {
  engineLibraryFunction<void (*)(const char*)>("AddOSLCMenuEntry")(caption.constData());
}

void QxdesignCalls::InvalidateOSLCSelectedEntity(qint32 hDgm, qint32 symbolFlag) {
  engineLibraryFunction<void (*)(qint32, qint32)>("InvalidateOSLCSelectedEntity")(hDgm, symbolFlag);
}

void QxdesignCalls::RemoveOSLCLinkForDiagramSymbol(qint32 hDgm, qint32 symbolFlag) {
  engineLibraryFunction<void (*)(qint32, qint32)>("RemoveOSLCLinkForDiagramSymbol")(hDgm, symbolFlag);
}

// Both arrays serve as input and output. The library gets no sizes, so the caller has to make them
// large enough beforehand; their size() is the room available.
qint16 QxdesignCalls::iDBRestoreObject(qint32 hwndFrame, qint32 ddId, qint32 itemClass, qint32 type, QByteArray& name,
                                       QByteArray& data, qint32 flags, qint32 version) {
  using Fn = qint16 (*)(qint32, qint32, qint32, qint32, char*, char*, qint32, qint32);
  // data() keeps the terminating NUL; what the library leaves in the buffers is read back.
  const qint16 rc = engineLibraryFunction<Fn>("iDBRestoreObject")(hwndFrame, ddId, itemClass, type, name.data(),
                                                                  data.data(), flags, version);
  // Cuts each array at its first NUL, looking no further than its size. A 256-byte name holding
  // "Order" and then zeros becomes 5 bytes long; one without a NUL keeps its full length. This
  // happens whatever the return code is.
  name.truncate(qstrnlen(name.constData(), name.size()));
  data.truncate(qstrnlen(data.constData(), data.size()));
  return rc;
}

// The three arguments are passed straight through, with modifiedBy ending at its first NUL.
qint32 QxdesignCalls::BaselineWorkspace(qint32 workspaceId, qint16 flag, const QByteArray& modifiedBy) {
  using Fn = qint32 (*)(qint32, qint16, const char*);
  return engineLibraryFunction<Fn>("BaselineWorkspace")(workspaceId, flag, modifiedBy.constData());
}

// name is input and output, while the new workspace's number arrives in newId. The library works
// on a copy of the name, so the caller's array is replaced only after the call has returned.
qint32 QxdesignCalls::CreateWorkspace(qint32 parentId, QByteArray& name, const QByteArray& createdBy,
                                      const QByteArray& description, qint32& newId) {
  using Fn = qint32 (*)(qint32, char*, const char*, const char*, qint32*);
  QByteArray buffer = name;  // the library may rewrite the name in place, never longer
  buffer.append('\0');
  const qint32 rc = engineLibraryFunction<Fn>("CreateWorkspace")(parentId, buffer.data(), createdBy.constData(),
                                                                 description.constData(), &newId);
  // Reads the copy up to its first NUL, which drops the extra terminator and anything left over
  // from a longer name: "Plan A" shortened in place to "Plan" comes back with 4 bytes. The
  // assignment does not depend on rc.
  name = QByteArray(buffer.constData());
  return rc;
}

// Here the new name is input only: a change made by the library would not be reported back, unlike
// in CreateWorkspace.
qint32 QxdesignCalls::CloneWorkspace(qint32 workspaceId, const QByteArray& newName, const QByteArray& createdBy,
                                     const QByteArray& description, qint32& newId) {
  using Fn = qint32 (*)(qint32, const char*, const char*, const char*, qint32*);
  return engineLibraryFunction<Fn>("CloneWorkspace")(workspaceId, newName.constData(), createdBy.constData(),
                                                     description.constData(), &newId);
}

qint32 QxdesignCalls::DeleteWorkspace(qint32 workspaceId) {
  return engineLibraryFunction<qint32 (*)(qint32)>("DeleteWorkspace")(workspaceId);
}

// Three file names of the same type follow one another: changes, deletions, log. A wrong order
// would compile and hand the library the wrong files.
qint32 QxdesignCalls::MergeWS(qint32 workingCopyB, const QByteArray& changeFile, const QByteArray& deletionFile,
                              const QByteArray& logFile, qint32 flag) {
  using Fn = qint32 (*)(qint32, const char*, const char*, const char*, qint32);
  return engineLibraryFunction<Fn>("MergeWS")(workingCopyB, changeFile.constData(), deletionFile.constData(),
                                              logFile.constData(), flag);
}

// The order is the working copy first and the target workspace second; both are plain numbers, so
// only the position tells them apart.
qint32 QxdesignCalls::ReplaceWorkspace(qint32 workingCopy, qint32 targetWorkspace) {
  return engineLibraryFunction<qint32 (*)(qint32, qint32)>("ReplaceWorkspace")(workingCopy, targetWorkspace);
}

// Returns the previous object so that a caller can put it back later; null brings the built-in one
// back. A reference obtained earlier from qxdesign() is valid only while someone still owns that
// object, so do not keep it across this call.
std::shared_ptr<QxdesignCalls> setQxdesignCalls(std::shared_ptr<QxdesignCalls> calls) {
  return std::exchange(installed(), std::move(calls));
}

// The string is the key for the lookup, so its spelling has to stay exactly as the library exports
// it; renaming the method alone would not affect the lookup.
qint32 QxdesignCalls::DropFromBroswer508(const QByteArray& dropString) {
  return engineLibraryFunction<qint32 (*)(const char*)>("DropFromBroswer508")(dropString.constData());
}

}  // namespace qx::main
