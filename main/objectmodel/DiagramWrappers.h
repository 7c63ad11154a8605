#pragma once
// What the object model does with the wrappers of diagrams and symbols (the Diagram and Symbol
// classes), which stand on a floor above it: the Encyclopedia's diagram cache and the result
// lists make them by ProgID ("QXModeler.Diagram", "QXModeler.Symbol") and bind, key, open and
// notify them through this seam. The diagram area fills it (main/diagram/ObjectModelDiagrams.cpp,
// part of the program with the classes' registration); tests install their own.
//
// Every member takes the wrapper as the object model holds it. Until an implementation is
// installed there are no such wrappers: every member raises 91, as a call on Nothing does.
#include "platform/com/Object.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class QObject;

namespace qx::main {

class Definition;
class Encyclopedia;

class DiagramWrappers {
 public:
  virtual ~DiagramWrappers() = default;

  // ---- a diagram's or a symbol's wrapper: identity, owner, engine handle, definition
  virtual void SetDdId(QObject& wrapper, qint32 id);
  virtual void SetQXClass(QObject& wrapper, qint32 qxClass);
  // Null detaches the wrapper from the encyclopedia.
  virtual void SetEncyclopedia(QObject& wrapper, Encyclopedia* ency);
  virtual void SetHandle(QObject& wrapper, qint32 handle);
  virtual void SetDefinitionObject(QObject& wrapper, Definition* def);
  virtual qint32 DdId(QObject& wrapper);
  // "R" (opened read-only) or "W".
  virtual QString GetKeySuffix(QObject& wrapper);

  // ---- a diagram's wrapper
  virtual void SetReadOnly(QObject& dgm, bool readOnly);
  virtual void SetCacheKey(QObject& dgm, const QString& key);
  virtual QString GetCacheKey(QObject& dgm);
  // Binds a wrapper made for a ddId (open in a window, or defined by its definition); binds it
  // to the engine's diagram handle h; creates the diagram in the repository (quietly: without
  // opening a window).
  virtual void OpenDiagram(QObject& dgm);
  virtual void OpenDiagramOnHandle(QObject& dgm, qint32 h);
  virtual void CreateDiagram(QObject& dgm, const QString& name, qint32 type, bool quiet);
  virtual qint32 Handle(QObject& dgm);
  virtual qint32 QXType(QObject& dgm);
  virtual bool DGXMode(QObject& dgm);
  virtual QString GetField(QObject& dgm, qint32 field);
  virtual void ReleaseSymbols(QObject& dgm);
  virtual void ReleaseDiagram(QObject& dgm);
  virtual void AfterDiagramOpened(QObject& dgm, qint32 h);
  virtual void AfterDiagramClosed(QObject& dgm);
  // The symbol's wrapper of the diagram by id: opened when not cached (GetSymbolById), or only
  // the cached one, else Nothing (FindSymbolById); a new wrapper put in the diagram's cache.
  virtual qx::com::ObjectRef GetSymbolById(QObject& dgm, qint32 id);
  virtual qx::com::ObjectRef FindSymbolById(QObject& dgm, qint32 id);
  virtual void AddSymbolToCollection(QObject& dgm, qx::com::Object& symbol);

  // ---- a symbol's wrapper
  virtual void SetDiagram(QObject& symbol, qx::com::Object& dgm);
};

// The installed implementation, or the stand-in described above.
DiagramWrappers& diagramWrappers();
// The id of a definition's wrapper, or of a diagram's or a symbol's (through the seam); 91 for
// Nothing.
qint32 itemDdId(const qx::com::ObjectRef& item);
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<DiagramWrappers> setDiagramWrappers(std::shared_ptr<DiagramWrappers> wrappers);

}  // namespace qx::main
