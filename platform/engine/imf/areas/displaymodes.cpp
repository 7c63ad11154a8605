// IMF members: display modes. A diagram's modes are kept per pair of symbol type and diagram
// type under the diagram's id; the modes of a symbol type on any diagram of a type under
// scope 0 (the metamodel's defaults are there); a diagram's own mode for a pair hides the
// one of scope 0. Walks go in ascending (symbol type, diagram type) order. Flags come back
// as -1 / 0.
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/imf/generated/ImfEngine.h"

#include <QMap>

namespace qx::engine {

using namespace diagramarea;

namespace {

using Mode = Encyclopedia::DisplayMode;

// The modes in effect on a diagram, keyed by (symbol type, diagram type).
QMap<QPair<qint32, qint32>, Mode> modesOf(const OpenDiagram& d) {
  // Built afresh for each call and returned by value. Without an encyclopedia it is empty, and a
  // walk over it ends at once.
  QMap<QPair<qint32, qint32>, Mode> modes;
  Encyclopedia* e = state().encyclopedia();
  if (!e) return modes;
  const qint32 type = d.document.type();
  // Scope 0 holds modes for many diagram types, so only those for this diagram's type are taken.
  for (const Mode& m : e->displayModes(0))
    if (m.diagramType == type) modes.insert({m.symbolType, m.diagramType}, m);
  // This loop must come second: QMap::insert replaces an equal key, which is how the diagram's own
  // mode wins. If scope 0 has word 1 for (5, 2) and the diagram has word 3, the map ends with 3.
  // An own entry without a mode hides the scope 0 one too.
  for (const Mode& m : e->displayModes(d.document.ddId())) modes.insert({m.symbolType, m.diagramType}, m);
  return modes;
}

// The first mode after (symbol type, diagram type); onlyWithMode skips pairs without one.
const Mode* nextMode(const QMap<QPair<qint32, qint32>, Mode>& modes, qint32 sType, qint32 dType, bool onlyWithMode) {
  // upperBound finds the first key strictly greater, so the previous pair need not exist. With
  // keys (5, 2) and (7, 2), both (5, 2) and (6, 0) lead to (7, 2). The pointer returned points
  // into modes, so the caller must keep that map alive while using it.
  for (auto it = modes.upperBound({sType, dType}); it != modes.cend(); ++it)
    if (!onlyWithMode || it->hasMode) return &*it;
  return nullptr;
}

// Stores a mode for one pair under the diagram's id, for all the set forms. It is written through
// the encyclopedia, not into the open document, so the document is not marked dirty here.
qint32 setMode(qint32 h, qint32 sType, qint32 dType, bool has, qint32 w, qint32 dw, std::optional<qint32> dw2) {
  QX_DIAGRAM_OR_RETURN(d, h);
  Encyclopedia* e = state().encyclopedia();
  if (!e) return IME_ENCYOPENFAILED;
  // A diagram type of 0 stands for the diagram's own type. Mode lists the diagram type before the
  // symbol type, the reverse of the map key used by modesOf.
  Mode m{d->document.ddId(), dType ? dType : d->document.type(), sType, has, w, dw, 0};
  // Forms without the second double word keep the one in effect.
  const auto modes = modesOf(*d);
  // The value in effect may come from scope 0 and is then copied into the diagram's own entry. If
  // the pair has 9, a form 1 call keeps 9, while form 4 with 0 really stores 0, because the
  // optional then holds a value.
  m.dword2 = dw2 ? *dw2 : modes.value({m.symbolType, m.diagramType}).dword2;
  Error err;
  return e->setDisplayMode(m, &err) ? IME_OK : diagramResult(err);
}

// Form 1: the next symbol type after prevS with a mode; form 2 (dRet given): the next pair
// after (prevS, prevD) with a mode.
qint32 next12(qint32 h, qint32 prevS, qint32 prevD, qint32* sRet, qint32* dRet, qint32& w, qint32& dw) {
  // Serves forms 1 and 2, which differ only in whether dRet is given. The caller walks by passing
  // back what it got last.
  QX_DIAGRAM_OR_RETURN(d, h);
  const auto modes = modesOf(*d);
  // INT32_MAX as the diagram type jumps past every pair of prevS. With (5, 2), (5, 3) and (7, 2),
  // form 1 goes from 5 to (7, 2), but form 2 goes from (5, 2) to (5, 3).
  const Mode* m = nextMode(modes, prevS, dRet ? prevD : INT32_MAX, true);
  // The end of the walk and an empty map give this same code, and the outputs are left as they
  // were.
  if (!m) return IME_SYMFINDFAILED;
  *sRet = m->symbolType;
  // Form 1 has nowhere to put the diagram type, so the caller sees just the symbol type.
  if (dRet) *dRet = m->diagramType;
  w = m->word;
  dw = m->dword;
  return IME_OK;
}

// Forms 3 and 4: every pair, with the has-mode flag.
qint32 next34(qint32 h, qint32 currS, qint32 prevD, qint32& sRet, qint32& dRet, qint32& has, qint32& w, qint32& dw, qint32* dw2) {
  // The previous pair comes in by value, so a caller may use the same variables for it and for the
  // returned pair.
  QX_DIAGRAM_OR_RETURN(d, h);
  const auto modes = modesOf(*d);
  // Pairs without a mode are not skipped as in next12, so the caller has to look at has before
  // using w and dw.
  const Mode* m = nextMode(modes, currS, prevD, false);
  if (!m) return IME_SYMFINDFAILED;
  sRet = m->symbolType;
  dRet = m->diagramType;
  has = m->hasMode ? -1 : 0;
  w = m->word;
  dw = m->dword;
  // Form 3 passes null because it has no place for the second double word; form 4 passes its
  // output.
  if (dw2) *dw2 = m->dword2;
  return IME_OK;
}

// Reads the mode kept on the symbol itself and does not fall back to the modes of the diagram or
// of scope 0. w and dw are returned as stored even when has is 0.
qint32 symbolMode(qint32 h, qint32 symbol, qint32& has, qint32& w, qint32& dw) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  has = s->data.hasDisplayMode ? -1 : 0;
  w = s->data.wDisplayMode;
  dw = s->data.dwDisplayMode;
  return IME_OK;
}

// The symbol is looked up first only to give a bad handle its proper code; DiagramOps::change is
// then given the handles and not the pointer.
qint32 setSymbolMode(qint32 h, qint32 symbol, qint32 has, qint32 w, qint32 dw) {
  QX_DIAGRAM_OR_RETURN(d, h);
  QX_SYMBOL_OR_RETURN(s, d, symbol);
  Q_UNUSED(s);
  Error e;
  // The edit goes through DiagramOps::change, unlike setMode, because this mode is part of the
  // symbol in the open document.
  const bool ok = DiagramOps::change(
      h, symbol,
      [&](DiagramSymbol& x, Error*) {
        // Any nonzero value counts as set, so the -1 returned by symbolMode can be passed straight
        // back. The two values are stored even when the flag is 0.
        x.data.hasDisplayMode = has != 0;
        x.data.wDisplayMode = w;
        x.data.dwDisplayMode = dw;
        return true;
      },
      &e);
  return ok ? IME_OK : symbolResult(e);
}

}  // namespace

qint32 ImfEngine::impl_QXGetNextDisplayModeForDiagram(qint32& h, qint32 wPrevType, qint32& lpwTypeRet, qint32& lpwDspModeRet,
                                                      qint32& lpdwDspModeRet) {
  // The 0 for the previous diagram type is not used: without a place for the diagram type, next12
  // puts INT32_MAX in its stead.
  return next12(h, wPrevType, 0, &lpwTypeRet, nullptr, lpwDspModeRet, lpdwDspModeRet);
}
qint32 ImfEngine::impl_QXGetNextDisplayModeForDiagramDGX(qint32& h, qint32 wPrevType, qint32& lpwTypeRet, qint32& lpwDspModeRet,
                                                         qint32& lpdwDspModeRet) {
  // The DGX forms call the same helpers with the same arguments, since the helpers need only an
  // open diagram and not a window.
  return next12(h, wPrevType, 0, &lpwTypeRet, nullptr, lpwDspModeRet, lpdwDspModeRet);
}
qint32 ImfEngine::impl_QXSetDisplayModeForDiagram(qint32& h, qint32 wType, qint32 wDspMode, qint32 dwDspMode) {
  // Type 0 makes setMode use the diagram's own type. The flag is fixed to true, so forms 1 and 2
  // cannot record a pair as having no mode; forms 3 and 4 can.
  return setMode(h, wType, 0, true, wDspMode, dwDspMode, std::nullopt);
}
qint32 ImfEngine::impl_QXSetDisplayModeForDiagramDGX(qint32& h, qint32 wType, qint32 wDspMode, qint32 dwDspMode) {
  return setMode(h, wType, 0, true, wDspMode, dwDspMode, std::nullopt);
}
qint32 ImfEngine::impl_QXGetNextDisplayModeForDiagram2(qint32& h, qint32 wPrevSType, qint32 wPrevDType, qint32& lpwSTypeRet,
                                                       qint32& lpwDTypeRet, qint32& lpwDspModeRet, qint32& lpdwDspModeRet) {
  return next12(h, wPrevSType, wPrevDType, &lpwSTypeRet, &lpwDTypeRet, lpwDspModeRet, lpdwDspModeRet);
}
qint32 ImfEngine::impl_QXGetNextDisplayModeForDiagram2DGX(qint32& h, qint32 wPrevSType, qint32 wPrevDType, qint32& lpwSTypeRet,
                                                          qint32& lpwDTypeRet, qint32& lpwDspModeRet, qint32& lpdwDspModeRet) {
  return next12(h, wPrevSType, wPrevDType, &lpwSTypeRet, &lpwDTypeRet, lpwDspModeRet, lpdwDspModeRet);
}
qint32 ImfEngine::impl_QXSetDisplayModeForDiagram2(qint32& h, qint32 wSType, qint32 wDType, qint32 wDspMode, qint32 dwDspMode) {
  return setMode(h, wSType, wDType, true, wDspMode, dwDspMode, std::nullopt);
}
qint32 ImfEngine::impl_QXSetDisplayModeForDiagram2DGX(qint32& h, qint32 wSType, qint32 wDType, qint32 wDspMode, qint32 dwDspMode) {
  return setMode(h, wSType, wDType, true, wDspMode, dwDspMode, std::nullopt);
}
qint32 ImfEngine::impl_QXGetNextDisplayModeForDiagram3(qint32& h, qint32 lngCurrSType, qint32 lngPrevDType, qint32& lngSTypeRet,
                                                       qint32& lngDTypeRet, qint32& lngbHasDspModeRet, qint32& lngwDspModeRet,
                                                       qint32& lngdwDspModeRet) {
  return next34(h, lngCurrSType, lngPrevDType, lngSTypeRet, lngDTypeRet, lngbHasDspModeRet, lngwDspModeRet, lngdwDspModeRet, nullptr);
}
qint32 ImfEngine::impl_QXGetNextDisplayModeForDiagram3DGX(qint32& h, qint32 lngCurrSType, qint32 lngPrevDType, qint32& lngSTypeRet,
                                                          qint32& lngDTypeRet, qint32& lngbHasDspModeRet, qint32& lngwDspModeRet,
                                                          qint32& lngdwDspModeRet) {
  return next34(h, lngCurrSType, lngPrevDType, lngSTypeRet, lngDTypeRet, lngbHasDspModeRet, lngwDspModeRet, lngdwDspModeRet, nullptr);
}
qint32 ImfEngine::impl_QXSetDisplayModeForDiagram3(qint32& h, qint32 lngSType, qint32 lngDType, qint32 lngbHasDspMode,
                                                   qint32 lngwDspMode, qint32 lngdwDspMode) {
  // With the flag 0 this stores an entry without a mode, which hides the scope 0 mode of the pair:
  // next12 then skips it and next34 reports it with 0.
  return setMode(h, lngSType, lngDType, lngbHasDspMode != 0, lngwDspMode, lngdwDspMode, std::nullopt);
}
qint32 ImfEngine::impl_QXSetDisplayModeForDiagram3DGX(qint32& h, qint32 lngSType, qint32 lngDType, qint32 lngbHasDspMode,
                                                      qint32 lngwDspMode, qint32 lngdwDspMode) {
  return setMode(h, lngSType, lngDType, lngbHasDspMode != 0, lngwDspMode, lngdwDspMode, std::nullopt);
}
qint32 ImfEngine::impl_QXGetNextDisplayModeForDiagram4(qint32& h, qint32 lngCurrSType, qint32 lngPrevDType, qint32& lngSTypeRet,
                                                       qint32& lngDTypeRet, qint32& lngbHasDspModeRet, qint32& lngwDspModeRet,
                                                       qint32& lngdwDspModeRet, qint32& lngdwDspMode2Ret) {
  return next34(h, lngCurrSType, lngPrevDType, lngSTypeRet, lngDTypeRet, lngbHasDspModeRet, lngwDspModeRet, lngdwDspModeRet,
                &lngdwDspMode2Ret);
}
qint32 ImfEngine::impl_QXGetNextDisplayModeForDiagram4DGX(qint32& h, qint32 lngCurrSType, qint32 lngPrevDType, qint32& lngSTypeRet,
                                                          qint32& lngDTypeRet, qint32& lngbHasDspModeRet, qint32& lngwDspModeRet,
                                                          qint32& lngdwDspModeRet, qint32& lngdwDspMode2Ret) {
  return next34(h, lngCurrSType, lngPrevDType, lngSTypeRet, lngDTypeRet, lngbHasDspModeRet, lngwDspModeRet, lngdwDspModeRet,
                &lngdwDspMode2Ret);
}
qint32 ImfEngine::impl_QXSetDisplayModeForDiagram4(qint32& h, qint32 lngSType, qint32 lngDType, qint32 lngbHasDspMode,
                                                   qint32 lngwDspMode, qint32 lngdwDspMode, qint32 lngdwDspMode2) {
  // The plain integer becomes a filled optional, so the second double word is replaced even when
  // it is 0.
  return setMode(h, lngSType, lngDType, lngbHasDspMode != 0, lngwDspMode, lngdwDspMode, lngdwDspMode2);
}
qint32 ImfEngine::impl_QXSetDisplayModeForDiagram4DGX(qint32& h, qint32 lngSType, qint32 lngDType, qint32 lngbHasDspMode,
                                                      qint32 lngwDspMode, qint32 lngdwDspMode, qint32 lngdwDspMode2) {
  return setMode(h, lngSType, lngDType, lngbHasDspMode != 0, lngwDspMode, lngdwDspMode, lngdwDspMode2);
}

// Scope 0: the mode of a symbol type on every diagram of a type.
qint32 ImfEngine::impl_QXGetNextDisplayModeForSymbolOnAnyDgm(qint32 lngSType, qint32 lngPrevDType, qint32& lngDTypeRet,
                                                             qint32& lngwDspModeRet, qint32& lngdwDspModeRet) {
  Encyclopedia* e = state().encyclopedia();
  if (!e) return IME_ENCYOPENFAILED;
  // Returns the first match in list order, so it needs displayModes(0) to come in ascending
  // diagram type order for a symbol type. With types 2, 4 and 9, a previous type of 4 gives 9, and
  // 9 ends the walk.
  for (const Mode& m : e->displayModes(0))
    if (m.symbolType == lngSType && m.diagramType > lngPrevDType && m.hasMode) {
      lngDTypeRet = m.diagramType;
      lngwDspModeRet = m.word;
      lngdwDspModeRet = m.dword;
      return IME_OK;
    }
  return IME_SYMFINDFAILED;
}

qint32 ImfEngine::impl_QXSetDisplayModeForSymbolOnAnyDgm(qint32 lngSType, qint32 lngDType, qint32 lngwDspMode, qint32 lngdwDspMode) {
  Encyclopedia* e = state().encyclopedia();
  const Metamodel* mm = metamodel();
  if (!e || !mm) return IME_ENCYOPENFAILED;
  // Both types must exist in the metamodel, as the entry is not tied to an open diagram that could
  // vouch for the diagram type.
  if (!mm->type(kSymbolClass, lngSType) || !mm->type(kDiagramClass, lngDType)) return IME_UNKNOWNOBJECT;
  Error err;
  // The leading 0 is the scope, and the last 0 is the second double word, which this member has no
  // parameter for.
  return e->setDisplayMode(Mode{0, lngDType, lngSType, true, lngwDspMode, lngdwDspMode, 0}, &err) ? IME_OK : diagramResult(err);
}

qint32 ImfEngine::impl_QXGetDisplayModeForSymbol(qint32& h, qint32& s, qint32& lngbHasDspModeRet, qint32& lngwDspModeRet,
                                                 qint32& lngdwDspModeRet) {
  return symbolMode(h, s, lngbHasDspModeRet, lngwDspModeRet, lngdwDspModeRet);
}
qint32 ImfEngine::impl_QXGetDisplayModeForSymbolDGX(qint32& h, qint32& s, qint32& lngbHasDspModeRet, qint32& lngwDspModeRet,
                                                    qint32& lngdwDspModeRet) {
  return symbolMode(h, s, lngbHasDspModeRet, lngwDspModeRet, lngdwDspModeRet);
}
qint32 ImfEngine::impl_QXSetDisplayModeForSymbol(qint32& h, qint32& s, qint32 bHasDspMode, qint32 lngwDspMode, qint32 lngdwDspMode) {
  return setSymbolMode(h, s, bHasDspMode, lngwDspMode, lngdwDspMode);
}
qint32 ImfEngine::impl_QXSetDisplayModeForSymbolDGX(qint32& h, qint32& s, qint32 bHasDspMode, qint32 lngwDspMode,
                                                    qint32 lngdwDspMode) {
  // Takes the same path as the windowed form, so the symbol is changed in the open document and
  // not in a separate copy.
  return setSymbolMode(h, s, bHasDspMode, lngwDspMode, lngdwDspMode);
}

}  // namespace qx::engine
