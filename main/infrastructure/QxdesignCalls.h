#pragma once
// The engine library qxdesign as one installable binding. Each member has the library
// function's own name and arguments (buffers with their sizes beside them, as the library
// takes them); the default forwards to the library bound by name (EngineLibrary.h: 53 when the
// library is missing, 453 for a function it does not export). Tests install a recording or
// scripted binding with setQxdesignCalls; an implementation overrides only what it takes over.
// Areas that call qxdesign add the functions they need here, one virtual member each.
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
};

// The installed binding, or the library itself when none is installed.
QxdesignCalls& qxdesign();

// Installs a binding (nullptr: the library again) and returns the one it replaces.
std::shared_ptr<QxdesignCalls> setQxdesignCalls(std::shared_ptr<QxdesignCalls> calls);

}  // namespace qx::main
