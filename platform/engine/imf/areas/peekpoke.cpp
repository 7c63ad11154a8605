// The IMF engine object: values kept under an object handle and a value id (peek and poke).
// The engine stores what is poked and answers it when peeked; object 0, id 100 is the draw
// toolbox's shown state, which the shell hears of (ShowToolbox).
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/ImfSupport.h"

namespace qx::engine {

using namespace imf;

namespace {

constexpr qint32 kToolboxObject = 0;
constexpr qint32 kToolboxShown = 100;

}  // namespace

qint32 ImfEngine::impl_QXPeekWord(qint32 hObject, qint32 wId, qint32& lpWRet) {
  const auto it = session().pokedWords.constFind(pokeKey(hObject, wId));
  lpWRet = it == session().pokedWords.cend() ? 0 : *it;
  return it == session().pokedWords.cend() ? IME_INVALIDVALUE : IME_OK;
}

qint32 ImfEngine::impl_QXPokeWord(qint32 hObject, qint32 wId, qint32 wVal) {
  session().pokedWords.insert(pokeKey(hObject, wId), qint32(qint16(wVal)));
  return IME_OK;
}

qint32 ImfEngine::impl_QXPeekDWord(qint32 hObject, qint32 wId, qint32& lpDWRet) {
  const auto it = session().pokedLongs.constFind(pokeKey(hObject, wId));
  if (it == session().pokedLongs.cend() && hObject == kToolboxObject && wId == kToolboxShown) {
    lpDWRet = 1;  // the toolbox is shown until told otherwise
    return IME_OK;
  }
  lpDWRet = it == session().pokedLongs.cend() ? 0 : *it;
  return it == session().pokedLongs.cend() ? IME_INVALIDVALUE : IME_OK;
}

qint32 ImfEngine::impl_QXPokeDWord(qint32 hObject, qint32 wId, qint32 dwVal) {
  session().pokedLongs.insert(pokeKey(hObject, wId), dwVal);
  if (hObject == kToolboxObject && wId == kToolboxShown) state().callHost(QStringLiteral("ShowToolbox"), {dwVal != 0});
  return IME_OK;
}

qint32 ImfEngine::impl_QXPeekString(qint32 hObject, qint32 wId, QString& pbsRet, qint32 cbRet) {
  const auto it = session().pokedTexts.constFind(pokeKey(hObject, wId));
  setText(pbsRet, it == session().pokedTexts.cend() ? QString() : *it, cbRet);
  return it == session().pokedTexts.cend() ? IME_INVALIDVALUE : IME_OK;
}

qint32 ImfEngine::impl_QXPokeString(qint32 hObject, qint32 wId, const QString& bsStrValue) {
  session().pokedTexts.insert(pokeKey(hObject, wId), bsStrValue);
  return IME_OK;
}

}  // namespace qx::engine
