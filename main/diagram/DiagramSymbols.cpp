// Diagram: handing out and creating the Symbol wrappers of a diagram, and its selection.
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"
#include "main/metamodel/MetaRepresents.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/QXObjects.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"
#include "platform/vb/Conversions.h"

namespace qx::main {

namespace {

// Error numbers passed to RaiseError; the constants ending in Text are LocalString ids for the
// messages that go with them. kOpenSymbolFailedText and kCreateSymbolFailedText are prefixes, put
// before the description of the error that was caught.
constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_DIAGRAMNOTOPEN = 8198;
constexpr qint32 QXERR_OPENEDASREADONLY = 8206;
constexpr qint32 QXERR_INVALIDTYPE = 8207;
constexpr qint32 kInvalidObjectText = 56;
constexpr qint32 kNotOpenText = 58;
constexpr qint32 kOpenSymbolFailedText = 66;
constexpr qint32 kInvalidTypeText = 67;
constexpr qint32 kReadOnlyText = 68;
constexpr qint32 kCreateSymbolFailedText = 69;
constexpr qint32 kVoxNotSupportedText = 452;

constexpr qint32 kClassSymbol = 2;
constexpr qint32 RELDIAGRAMCON = 2;
// The diagram view's message: a symbol now represents a definition (wParam its type, lParam
// the symbol's name as NUL-terminated ANSI text).
constexpr quint32 kSymbolRepresentsMessage = 0x402;
constexpr qsizetype kNameBufferSize = 256;

// Tags for the kind of object given to CreateSymbolForExplorerDiagram, where kKindSymbol also
// serves as the type of the symbol it creates. Zero is kept free there to mean none of these.
constexpr qint32 kKindSymbol = 816;
constexpr qint32 kKindDiagram = 817;
constexpr qint32 kKindDefinition = 818;

// Builds the source name of a raised error: "CreateSymbol" becomes "Diagram.CreateSymbol".
QString procedure(const char* member) { return QStringLiteral("Diagram.") + QLatin1String(member); }

// The symbol-cache form of a handle: upper-case hex of the handle with its upper 16 bits set.
QString handleKey(qint32 handle) { return QString::number(quint32(handle) | 0xFFFF0000u, 16).toUpper(); }

QString text(const QVariant& v) { return qx::vb::CStr(v); }

}  // namespace

// Common entry check of the symbol lookups. The member name is passed down so that the error names
// the member the caller used, not this helper.
void Diagram::checkSymbolsAllowed(const char* member) {
  checkValid(member);
  if (isVoxType(0)) RaiseError(QXERR_INVALIDOBJECT, procedure(member), LocalString(kVoxNotSupportedText));
}

// Gives a wrapper its class, encyclopedia and diagram before anything is opened or created through
// it. The result is not cached yet: callers first open or create the symbol, then call
// cacheSymbol, and on failure cut the link again with SetDiagram({}).
qx::com::Ptr<Symbol> Diagram::newSymbol() {
  auto sym = qx::com::makePtr<Symbol>();
  sym->SetQXClass(kClassSymbol);
  sym->SetEncyclopedia(qx::com::ObjectRef(parent()));
  sym->SetDiagram(qx::com::ObjectRef(this));
  return sym;
}

// Enters a symbol in a two-step cache: m_symbols maps the key to a serial number, and m_symbolRefs
// maps the serial to a weak pointer. Neither keeps the wrapper alive, so a caller must hold its
// own reference. Keys on an open diagram end in handleKey, which turns handle 0x1A2B into
// "FFFF1A2B". A knownId of 0 means the caller does not vouch for the symbol's id.
void Diagram::cacheSymbol(const qx::com::Ptr<Symbol>& sym, const QString& key, qint32 knownId) {
  sym->SetCacheKey(key);
  if (!m_symbols) m_symbols = qx::com::makePtr<qx::com::Collection>();
  const qint64 serial = m_nextSerial++;
  // The key is read back from the symbol rather than taken from the parameter, so the cache is
  // filed under exactly what the wrapper reports.
  m_symbols->Add(serial, sym->GetCacheKey());
  m_symbolRefs.insert(serial, qx::com::WeakPtr<Symbol>(sym));
  noteCachedSymbol(serial, sym.get(), sym->GetCacheKey(), knownId);
}

// Looks in the cache first, so that a symbol that already has a live wrapper gets no second one.
// Otherwise it opens a new wrapper by id and caches it: under its handle if the diagram is open,
// or under "R" plus the id if it is closed, so id 57 gives "R57".
qx::com::ObjectRef Diagram::GetSymbolById(qint32 Id) {
  checkSymbolsAllowed("GetSymbolById");
  qx::com::ObjectRef cached = FindSymbolById(Id);
  if (!cached.isNothing()) return cached;
  qx::com::Ptr<Symbol> sym = newSymbol();
  sym->SetDdId(Id);
  try {
    sym->OpenSymbol();
  } catch (const qx::com::ComError& e) {
    // Detaches the failed wrapper from this diagram before the error leaves. The original error
    // number is kept; only the text gains a prefix.
    sym->SetDiagram({});
    RaiseError(e.number(), procedure("GetSymbolById"), LocalString(kOpenSymbolFailedText) + e.description());
  }
  // On an open diagram the engine opened the symbol by its stored identity: that is Id, and
  // the cache need not read it back from the symbol.
  if (isOpen()) cacheSymbol(sym, GetKeySuffix() + handleKey(sym->Handle()), Id);
  else cacheSymbol(sym, QStringLiteral("R") + QString::number(Id), 0);
  return qx::com::ObjectRef(sym);
}

// Tries the cache, then reads all symbols and tries once more. A handle that is still unknown
// raises no error here: the result of the second lookup is returned as it is.
qx::com::ObjectRef Diagram::GetSymbolByHandle(qint32 Hdl) {
  checkSymbolsAllowed("GetSymbolByHandle");
  qx::com::ObjectRef found = FindSymbolByHandle(Hdl);
  if (!found.isNothing()) return found;
  // Reading the whole list wraps and caches every symbol that has no wrapper yet.
  // The list holds the wrappers it made while the cache is searched.
  const qx::com::Ptr<QXObjects> all = readAllSymbols();
  return FindSymbolByHandle(Hdl);
}

qx::com::ObjectRef Diagram::CreateSymbol(const QString& name, qint32 QXType) {
  // The argument list is in and out: the call writes the highest symbol type into element 1. If
  // that were 900, type 900 would pass and 901 would raise QXERR_INVALIDTYPE.
  QVariantList maxArgs{kClassSymbol, 0};
  CheckImfResult(ImfCall("QXGetMetaDataMaxType", maxArgs));
  if (QXType > maxArgs[1].toInt())
    RaiseError(QXERR_INVALIDTYPE, procedure("CreateSymbol"), LocalString(kInvalidTypeText));
  // The type is tested before the diagram itself, so a caller with both a bad type and an invalid
  // diagram sees the type error.
  checkValid("CreateSymbol");
  // A read-only diagram refuses new symbols, except while gHMManagerLoaded is set.
  if (ReadOnly() && !macroState().gHMManagerLoaded)
    RaiseError(QXERR_OPENEDASREADONLY, procedure("CreateSymbol"), LocalString(kReadOnlyText));
  if (isVoxType(0)) RaiseError(QXERR_INVALIDOBJECT, procedure("CreateSymbol"), LocalString(kVoxNotSupportedText));
  if (!isOpen()) RaiseError(QXERR_DIAGRAMNOTOPEN, procedure("CreateSymbol"), LocalString(kNotOpenText));
  qx::com::Ptr<Symbol> sym = newSymbol();
  // Caching stands inside the try as well, since its key needs the handle that CreateSymbol has
  // just given; a failure in either step detaches the wrapper and is raised with the same prefix.
  try {
    sym->CreateSymbol(name, QXType);
    cacheSymbol(sym, GetKeySuffix() + handleKey(sym->Handle()), 0);
  } catch (const qx::com::ComError& e) {
    sym->SetDiagram({});
    RaiseError(e.number(), procedure("CreateSymbol"), LocalString(kCreateSymbolFailedText) + e.description());
  }
  return qx::com::ObjectRef(sym);
}

// Fills the list from GetAllSymbols and returns it still referenced. Callers must keep the result
// for as long as they need the wrappers, because the diagram's own cache holds them only weakly.
qx::com::Ptr<QXObjects> Diagram::readAllSymbols() {
  const qx::com::Ptr<QXObjects> all(&wrapperOf<QXObjects>(GetAllSymbols()));
  all->ReadAll();
  return all;
}

// An open diagram gives a list initialised on the live diagram; a closed one falls back to the
// objects related through RELDIAGRAMCON. GetFilteredSymbols uses the same Init call but passes the
// caller's type and wildcard in the last two places.
qx::com::ObjectRef Diagram::GetAllSymbols() {
  qx::com::Ptr<Encyclopedia> ency = checkValid("GetAllSymbols");
  if (isVoxType(0)) RaiseError(QXERR_INVALIDOBJECT, procedure("GetAllSymbols"), LocalString(kVoxNotSupportedText));
  if (!isOpen()) return GetRelatedObjects(RELDIAGRAMCON);
  auto list = qx::com::makePtr<QXObjects>();
  list->SetEncyclopedia(ency.get());
  list->Init(QXObjects::KindSymbols, 0, qx::com::Ptr<qx::com::Object>(this), 0, QString());
  return qx::com::ObjectRef(list);
}

qx::com::ObjectRef Diagram::GetFilteredSymbols(const QString& WildCardName, qint32 QXType) {
  qx::com::Ptr<Encyclopedia> ency = checkValid("GetFilteredSymbols");
  if (isVoxType(0))
    RaiseError(QXERR_INVALIDOBJECT, procedure("GetFilteredSymbols"), LocalString(kVoxNotSupportedText));
  // Unlike GetAllSymbols, there is no fallback for a closed diagram: it raises
  // QXERR_DIAGRAMNOTOPEN.
  if (!isOpen()) RaiseError(QXERR_DIAGRAMNOTOPEN, procedure("GetFilteredSymbols"), LocalString(kNotOpenText));
  auto list = qx::com::makePtr<QXObjects>();
  list->SetEncyclopedia(ency.get());
  list->Init(QXObjects::KindSymbols, 0, qx::com::Ptr<qx::com::Object>(this), QXType, WildCardName);
  return qx::com::ObjectRef(list);
}

// Creates a symbol named after the definition, then, for node and explicit relation symbols,
// records which definition it stands for, copies the key properties and notifies the diagram view.
// Symbols of other kinds are returned without that link.
qx::com::ObjectRef Diagram::CreateSymbolRepresenting(qint32 QXType, const qx::com::ObjectRef& r_def) {
  qx::com::ObjectRef result;
  try {
    Definition& def = wrapperOf<Definition>(r_def);
    const qx::com::ObjectRef created = CreateSymbol(def.name(), QXType);
    result = created;
    qx::com::Ptr<Symbol> sym = created.ptr<Symbol>();
    const qx::com::Ptr<MetaRepresents> represents = wrapperOf<qx::main::MetaItem>(sym->MetaItem()).Represents();
    // This error does not reach the caller: the catch below turns it into Nothing, although the
    // symbol has already been created.
    if (!represents) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    const qint32 kind = represents->RepresentationalType();
    if (kind == enuQXSYM_NODE || kind == enuQXSYM_EXPLREL) {
      sym->SetProperty(QStringLiteral("Object Identifier"), QString::number(def.ddId()));
      sym->SetProperty(QStringLiteral("Object Type Number"), QString::number(QXType));
      sym->SetProperty(QStringLiteral("Object Class Number"), QString::number(def.QXClass()));
      sym->SetProperty(QStringLiteral("Symbol Represents"), def.TypeName());
      for (const qx::com::Ptr<MetaProperty>& prop : wrapperOf<qx::main::MetaItem>(def.MetaItem()).propertyList()) {
        // Only key properties are copied; the definition's other properties are left out.
        if (!prop->Key()) continue;
        const QString propName = prop->name();
        sym->SetProperty(propName, def.GetProperty(propName));
      }
      // The name goes in a buffer of 256 bytes: a longer name is cut, never written past it.
      char buffer[kNameBufferSize] = {};
      StringToAnsiBytes(sym->name(), buffer, kNameBufferSize);
      // The message carries the address of a local buffer, valid only until this block ends. It
      // must therefore be sent and handled before the call returns; a queued message would read a
      // dead buffer.
      qx::ui::sendMessage(qx::ui::HWND(m_handle), kSymbolRepresentsMessage,
                          def.QXType(), reinterpret_cast<qintptr>(buffer));
    }
  } catch (const qx::com::ComError&) {
    // The member never raises; a symbol already created stays on the diagram.
    return {};
  }
  return result;
}

// Works in two ways. For a symbol it creates a new one and copies the source's identity into its
// properties. For a diagram or definition it lets AcceptDropOfObject do the work and then searches
// the symbols for the one carrying the object's id.
qx::com::ObjectRef Diagram::CreateSymbolForExplorerDiagram(const qx::com::ObjectRef& r_obj) {
  qx::com::ObjectRef result;
  try {
    qint32 kind = 0;
    if (r_obj.ptr<Diagram>()) kind = kKindDiagram;
    else if (r_obj.ptr<Symbol>()) kind = kKindSymbol;
    else if (r_obj.ptr<Definition>()) kind = kKindDefinition;
    // An object that is none of the three kinds gives Nothing, and the diagram is left untouched.
    if (kind == 0) return {};
    if (kind == kKindSymbol) {
      Symbol& source = wrapperOf<Symbol>(r_obj);
      const qx::com::ObjectRef created = CreateSymbol(source.name(), kKindSymbol);
      result = created;
      Symbol& symbol = wrapperOf<Symbol>(created);
      // Converts each value to text first, so that numbers and strings can go through the same
      // call.
      const auto set = [&](const char* prop, const QVariant& value) {
        symbol.SetProperty(QString::fromLatin1(prop), text(value));
      };
      set("Object Identifier", source.ddId());
      set("Object Type Number", source.QXType());
      set("Object Type", source.TypeName());
      set("Object Class Number", source.QXClass());
      set("Object Class", wrapperOf<qx::main::MetaItem>(source.MetaItem()).ClassName());
      return result;
    }
    // Returns the list together with its count, so that the wrappers stay alive while the second
    // list is searched.
    const auto countSymbols = [&] {
      const qx::com::Ptr<QXObjects> all = readAllSymbols();
      return std::pair{all, all->Count()};
    };
    // Must be taken before the drop: AcceptDropOfObject's outcome is judged only by growth in the
    // count. With 12 symbols before and 13 after, the search runs; with 12 after, the result stays
    // Nothing.
    const qint32 before = countSymbols().second;
    AcceptDropOfObject(r_obj);
    const auto [after, count] = countSymbols();
    if (count > before) {
      const qint32 id = kind == kKindDiagram ? wrapperOf<Diagram>(r_obj).ddId() : wrapperOf<Definition>(r_obj).ddId();
      for (const QVariant& sym : qx::com::enumerate(qx::com::toVariant(after))) {
        const QString idText = wrapperOf<Symbol>(sym).GetProperty(QStringLiteral("Object Identifier"));
        // The loop does not stop at a match, so if several symbols carry the same identifier, the
        // last one in the list is returned.
        if (qx::vb::Val(idText) == id) result = qx::com::toObjectRef(sym);
      }
    }
  } catch (const qx::com::ComError&) {
    // The member never raises: the symbol found so far, or Nothing.
  }
  return result;
}

// A closed diagram or a failure gives Nothing, while an open diagram with no selection gives an
// empty collection; callers have to handle both.
qx::com::ObjectRef Diagram::SelectedSymbols() {
  if (!isOpen()) return {};
  try {
    const qx::com::Ptr<QXObjects> all = readAllSymbols();
    auto selected = qx::com::makePtr<qx::com::Collection>();
    for (const QVariant& sym : qx::com::enumerate(qx::com::toVariant(all))) {
      if (wrapperOf<Symbol>(sym).Selected()) selected->Add(sym);
    }
    return qx::com::ObjectRef(selected);
  } catch (const qx::com::ComError&) {
    return {};
  }
}

void Diagram::SelectedSymbols(const qx::com::ObjectRef& symbols) {
  if (!isOpen()) return;
  try {
    // Clearing first makes the assignment replace the selection instead of adding to it. If a
    // later symbol fails, those already marked stay selected and the old selection is gone.
    qxdesign().EmptySelectHWND(m_handle);
    for (const QVariant& sym : qx::com::enumerate(QVariant::fromValue(symbols))) wrapperOf<Symbol>(sym).setSelected(true);
  } catch (const qx::com::ComError&) {
    // Failures end the member silently.
  }
}

// Does nothing on a closed diagram, as m_handle is needed to address the view.
void Diagram::ClearSelection() {
  if (!isOpen()) return;
  try {
    qxdesign().EmptySelectHWND(m_handle);
  } catch (const qx::com::ComError&) {
    // Ignored.
  }
}

}  // namespace qx::main
