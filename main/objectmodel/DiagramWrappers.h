#pragma once
// What the object model does with the wrappers of diagrams and symbols (the Diagram and Symbol
// classes), which stand on a floor above it: the Encyclopedia's diagram cache and the result
// lists make them by ProgID ("QXModeler.Diagram", "QXModeler.Symbol") and bind, key, open and
// notify them through this seam; the relational lists and QXUI's line-type picker read them
// through it as items of the repository. The diagram area fills it (DiagramSymbolWrappers,
// main/diagram/DiagramSymbolWrappers.h, installed by the program's start-up); tests install their
// own.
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
  // What the object model reads and writes of a diagram or a symbol as an item of the
  // repository: its encyclopedia and metamodel item, names, class and type, fields and
  // properties (a property's XML of the item itself when inner, as a relational list reads it),
  // and its save.
  virtual qx::com::ObjectRef EncyclopediaOf(QObject& wrapper);
  virtual qx::com::ObjectRef MetaItem(QObject& wrapper);
  virtual QString Name(QObject& wrapper);
  virtual QString TypeName(QObject& wrapper);
  virtual qint32 QXClass(QObject& wrapper);
  virtual qint32 QXType(QObject& wrapper);
  virtual QString GetField(QObject& wrapper, qint32 field);
  virtual QString GetProperty(QObject& wrapper, const QString& name);
  virtual void SetProperty(QObject& wrapper, const QString& name, const QString& value);
  virtual QString GetPropertyAsXML(QObject& wrapper, const QString& name, bool inner);
  virtual void Save(QObject& wrapper);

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
  virtual bool DGXMode(QObject& dgm);
  virtual void ReleaseSymbols(QObject& dgm);
  virtual void ReleaseDiagram(QObject& dgm);
  virtual void AfterDiagramOpened(QObject& dgm, qint32 h);
  virtual void AfterDiagramClosed(QObject& dgm);
  // The symbol's wrapper of the diagram by id: opened when not cached (GetSymbolById), or only
  // the cached one, else Nothing (FindSymbolById); a new wrapper put in the diagram's cache.
  virtual qx::com::ObjectRef GetSymbolById(QObject& dgm, qint32 id);
  virtual qx::com::ObjectRef FindSymbolById(QObject& dgm, qint32 id);
  virtual void AddSymbolToCollection(QObject& dgm, qx::com::Object& symbol);
  // The diagram's symbols as a result list (QXObjects), not read yet.
  virtual qx::com::ObjectRef GetAllSymbols(QObject& dgm);

  // ---- a symbol's wrapper
  virtual void SetDiagram(QObject& symbol, qx::com::Object& dgm);
  // Whether it is selected in its diagram's window; the definition it represents (Nothing
  // when it has none).
  virtual bool Selected(QObject& symbol);
  virtual qx::com::ObjectRef DefinitionOf(QObject& symbol);
};

// The installed implementation, or the stand-in described above.
DiagramWrappers& diagramWrappers();
// An item of the repository as the object model holds it: a definition's wrapper (read here),
// or a diagram's or a symbol's (read through the seam). Nothing raises 91, another object 438.
qint32 itemDdId(const qx::com::ObjectRef& item);
qint32 itemQXClass(const qx::com::ObjectRef& item);
qint32 itemQXType(const qx::com::ObjectRef& item);
QString itemName(const qx::com::ObjectRef& item);
QString itemTypeName(const qx::com::ObjectRef& item);
QString itemGetField(const qx::com::ObjectRef& item, qint32 field);
QString itemGetProperty(const qx::com::ObjectRef& item, const QString& name);
void itemSetProperty(const qx::com::ObjectRef& item, const QString& name, const QString& value);
// A property's XML; a diagram's or a symbol's own (not its definition's) when inner.
QString itemPropertyAsXML(const qx::com::ObjectRef& item, const QString& name, bool inner = false);
qx::com::ObjectRef itemEncyclopedia(const qx::com::ObjectRef& item);
qx::com::ObjectRef itemMetaItem(const qx::com::ObjectRef& item);
void itemSave(const qx::com::ObjectRef& item);
// Installs an implementation (null: none); returns the one installed before.
std::shared_ptr<DiagramWrappers> setDiagramWrappers(std::shared_ptr<DiagramWrappers> wrappers);

}  // namespace qx::main
