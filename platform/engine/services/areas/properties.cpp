// The services engine: a property of an open definition, diagram or symbol as XML.
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/PropertyText.h"
#include "platform/engine/params/ParamText.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/engine/services/ServicesSupport.h"

namespace qx::engine {

using namespace services;

namespace {

qint32 xmlOf(const ItemRecord* record, qint32 missing, const QString& name, QString& xml, qint32& rc) {
  xml.clear();
  Error err;
  if (!ency()) rc = kNoEncyclopedia;
  else if (!record) rc = missing;
  else rc = propertyXml(*ency(), *record, name, &xml, &err) ? IME_OK : code(err);
  return rc;
}

// A symbol's text style as a parameter text: font face, height (points) and the bold, italic
// and underline flags for the whole symbol and for its name and GC parts, the alignment and
// the text direction.
QString symbolStyleText(const SymbolData& data) {
  QString text;
  const auto truth = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
  const auto font = [&](const SymbolFont& f, const QString& suffix) {
    ParamText::set(QStringLiteral("FontName") + suffix, f.face, &text);
    ParamText::set(QStringLiteral("FontHeight") + suffix, QString::number(f.height / 10), &text);
    ParamText::set(QStringLiteral("FontBold") + suffix, truth(f.flags & 2), &text);
    ParamText::set(QStringLiteral("FontItalic") + suffix, truth(f.flags & 4), &text);
    ParamText::set(QStringLiteral("FontUnderline") + suffix, truth(f.flags & 8), &text);
  };
  font(data.allFont, QString());
  font(data.nameFont, QStringLiteral("_ForName"));
  font(data.gcFont, QStringLiteral("_ForGC"));
  static const QStringList styles{QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")};
  ParamText::set(QStringLiteral("TextStyle"), styles.value(data.textStyle, styles.first()), &text);
  // Stored direction: 0 left to right, 1 right to left, 2 by context.
  static const QStringList directions{QStringLiteral("LTR"), QStringLiteral("RTL"), QStringLiteral("CONTEXTUAL")};
  ParamText::set(QStringLiteral("TextDirection"), directions.value(data.textDirection, directions.first()), &text);
  return text;
}

}  // namespace

qint32 ServicesEngine::impl_GetSymbolStyle(qint32 hDgm, qint32 hSym, QString& param, qint32& rc) {
  param.clear();
  OpenDiagram* d = state().diagram(hDgm);
  const DiagramSymbol* s = d ? d->document.symbol(hSym) : nullptr;
  if (!d) rc = IME_DIAGBADHANDLE;
  else if (!s) rc = IME_SYMBADHANDLE;
  else {
    param = symbolStyleText(s->data);
    rc = IME_OK;
  }
  return rc;
}

qint32 ServicesEngine::impl_GetPropertyAsXML(qint32 hItem, const QString& propName, QString& xml, qint32& rc) {
  const OpenDefinition* d = definitionOf(hItem);
  return xmlOf(d ? &d->record : nullptr, IME_DEFBADHANDLE, propName, xml, rc);
}

qint32 ServicesEngine::impl_GetDiagramPropertyAsXML(qint32 dgxFlag, qint32 hDgm, const QString& propName, QString& xml,
                                                    qint32& rc) {
  Q_UNUSED(dgxFlag);  // windowed and windowless diagrams share the engine's handle lookup
  OpenDiagram* d = state().diagram(hDgm);
  return xmlOf(d ? &d->document.record() : nullptr, IME_DIAGBADHANDLE, propName, xml, rc);
}

qint32 ServicesEngine::impl_GetSymbolPropertyAsXML(qint32 dgxFlag, qint32 hDgm, qint32 hSym, const QString& propName,
                                                   QString& xml, qint32& rc) {
  Q_UNUSED(dgxFlag);
  OpenDiagram* d = state().diagram(hDgm);
  const DiagramSymbol* s = d ? d->document.symbol(hSym) : nullptr;
  return xmlOf(s ? &s->record : nullptr, d ? IME_SYMBADHANDLE : IME_DIAGBADHANDLE, propName, xml, rc);
}

qint32 ServicesEngine::impl_ShowPenPicker(qint32 bShowColor, qint32 startStyle, qint32 startColor, qint32& cancel,
                                          qint32& retStyle, qint32& retColor) {
  qint32 colourEnabled = 1;
  return showPenPicker(bShowColor != 0, false, startStyle, startColor, true, cancel, retStyle, retColor, colourEnabled);
}

qint32 ServicesEngine::impl_ShowPenPicker2(qint32 bShowColor, qint32 startStyle, qint32 startColor,
                                           bool bStartColorEnabled, qint32& cancel, qint32& retStyle, qint32& retColor,
                                           qint32& colorEnabled) {
  return showPenPicker(bShowColor != 0, true, startStyle, startColor, bStartColorEnabled, cancel, retStyle, retColor,
                       colorEnabled);
}

qint32 ServicesEngine::impl_FreeIOAllocatedBSTR(QString& text) {
  text.clear();
  return 0;
}

}  // namespace qx::engine
