/*
 * Gives symbols of the current diagram the colours, pen and font that a report-based analytic
 * describes, and takes that look away again. Applying parses the analytic's properties into a set
 * of optional changes, picks the symbols whose definition passes the filter, and changes them in
 * one DiagramOps call. Before a symbol changes, its old look is stored as text in a property of
 * that symbol, named after the analytic's id. Unapplying finds its symbols by that property and
 * restores from it, so both directions must agree on its name and format.
 */
#include "platform/engine/components/ReportAnalyticRunner.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/ModelTypes.h"
#include "platform/engine/diagram/DiagramOps.h"

#include <QStringList>

#include <optional>

namespace qx::engine {

QX_REGISTER_CLASS(ReportAnalyticRunner, "ReportAnalyticRunner")
QX_REGISTER_CLASS(AnalyticWizard, "QXAnalyticWizard.MainClass")

namespace {

constexpr qint32 kDefinitionClass = 3;
constexpr qint32 kAnalyticType = 798;

bool isTrue(const QString& value) { return value.startsWith(u'T', Qt::CaseInsensitive); }

// The key and value pairs of a font or pen content ("<<<KEY>>>" CR LF value, or "KEY,value").
QStringList contentParts(QString content) {
  // Both layouts end as one flat list: "<<<SIZE>>>" CR LF "12" becomes "SIZE", "12". The ">>>" CR
  // LF sequences must be replaced before the bare CR LF, or ">>>" would stay attached to the keys.
  content.remove(QStringLiteral("<<<"));
  content.replace(QStringLiteral(">>>\r\n"), QStringLiteral(","));
  content.replace(QStringLiteral("\r\n"), QStringLiteral(","));
  return content.split(u',');
}

QString valueOf(const QStringList& parts, const char* key) {
  for (qsizetype i = 0; i + 1 < parts.size(); ++i)
    if (parts[i].trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return parts[i + 1].trimmed();
  return QString();
}

// What the analytic gives its symbols.
struct Look {
  // An unset member leaves that part of the symbol as it is.
  std::optional<SymbolColour> fill, pen, font;
  std::optional<SymbolFont> allFont;
  std::optional<qint32> penStyle;
};

Look lookOf(const PropertyBag& p) {
  Look look;
  bool ok = false;
  const qint32 fill = p.value(QStringLiteral("Fill Color")).trimmed().toInt(&ok);
  if (ok) look.fill = SymbolColour{true, fill};
  if (isTrue(p.value(QStringLiteral("Font")))) {
    const QStringList parts = contentParts(p.value(QStringLiteral("Font Content")));
    SymbolFont font;
    font.face = valueOf(parts, "Selected Font");
    // SIZE 12 becomes height 120; a missing or unreadable size becomes 0, which applying treats as
    // no height given.
    font.height = valueOf(parts, "SIZE").toInt() * 10;
    const qint32 style = valueOf(parts, "STYLE").toInt();
    font.flags = style > 0 ? style : 0;
    // A style alone is not enough: without a face or a positive height the symbol's font flags
    // stay untouched too.
    if (!font.face.isEmpty() || font.height > 0) look.allFont = font;
    const qint32 colour = valueOf(parts, "COLOR").toInt(&ok);
    if (ok) look.font = SymbolColour{true, colour};
  }
  if (isTrue(p.value(QStringLiteral("Pen")))) {
    const QStringList parts = contentParts(p.value(QStringLiteral("Pen Content")));
    const qint32 colour = valueOf(parts, "COLOR").toInt(&ok);
    if (ok) look.pen = SymbolColour{true, colour};
    const qint32 style = valueOf(parts, "STYLE").toInt(&ok);
    if (ok && style > 0) look.penStyle = style;
  }
  return look;
}

// A symbol's look as one line of text, and back.
QString savedLook(const SymbolData& d) {
  // The seven fields stand in the order restoreLook reads them, for example "1 255|0 0|1
  // 0|2|Arial|120|1": fill, pen and font colour, pen style, face, height, flags. The bars keep the
  // text from ever being empty, so an empty property can mean that no look is saved.
  auto colour = [](const SymbolColour& c) { return QStringLiteral("%1 %2").arg(c.enabled ? 1 : 0).arg(c.value); };
  return QStringList{colour(d.fill), colour(d.pen), colour(d.font), QString::number(d.penStyle), d.allFont.face,
                     QString::number(d.allFont.height), QString::number(d.allFont.flags)}
      .join(u'|');
}

bool restoreLook(const QString& text, SymbolData& d) {
  const QStringList v = text.split(u'|');
  if (v.size() != 7) return false;
  auto colour = [](const QString& s, SymbolColour& c) {
    const QStringList p = s.split(u' ');
    if (p.size() != 2) return;
    c = SymbolColour{p[0] == u"1", p[1].toInt()};
  };
  colour(v[0], d.fill);
  colour(v[1], d.pen);
  colour(v[2], d.font);
  d.penStyle = v[3].toInt();
  d.allFont.face = v[4];
  d.allFont.height = v[5].toInt();
  d.allFont.flags = v[6].toInt();
  return true;
}

// The report-based analytic of the id, or false.
bool readAnalytic(qint32 id, ItemRecord* analytic) {
  Encyclopedia* e = state().encyclopedia();
  if (!e || id <= 0 || !e->store().read(id, analytic)) return false;
  return analytic->item.itemClass == kDefinitionClass && analytic->item.type == kAnalyticType &&
         analytic->properties.value(QStringLiteral("Analytic Type")) == u"Report-based";
}

}  // namespace

// The id in the name keeps the saved looks of different analytics on one symbol apart.
QString ReportAnalyticRunner::earlierLookProperty(qint32 analyticId) {
  return QStringLiteral("HeatMapEarlierLook %1").arg(analyticId);
}

// Returns the number of symbols handed to the change, 0 when none qualifies, or one of the codes
// NoReportAnalytic, NoCurrentDiagram and ChangeRefused.
qint32 ReportAnalyticRunner::ApplyReportAnalytic(qint32 analyticId) {
  ItemRecord analytic;
  if (!readAnalytic(analyticId, &analytic)) return NoReportAnalytic;
  const qint32 dgm = state().currentDiagram();
  OpenDiagram* d = dgm ? state().diagram(dgm) : nullptr;
  if (!d) return NoCurrentDiagram;
  // The encyclopedia needs no null test here, since readAnalytic has already returned false
  // without one.
  ModelStore& store = state().encyclopedia()->store();
  const QString filter = analytic.properties.value(QStringLiteral("Filter Property Name")).trimmed();
  // "High; Low" gives "High" and "Low". An empty property still gives one empty value, which
  // matches a definition whose value is blank but not null.
  QStringList values = analytic.properties.value(QStringLiteral("Filter Property Values")).split(u';');
  for (QString& v : values) v = v.trimmed();
  const Look look = lookOf(analytic.properties);

  QList<qint32> symbols;
  for (const DiagramSymbol& s : d->document.symbols()) {
    // Symbols without a definition are left out even when no filter is set.
    if (s.definitionId <= 0) continue;
    if (!filter.isEmpty()) {
      PropertyBag properties;
      if (!store.readProperties(s.definitionId, &properties)) continue;
      const QString value = properties.value(filter);
      if (value.isNull() || !values.contains(value.trimmed())) continue;
    }
    symbols << s.handle;
  }
  if (symbols.isEmpty()) return 0;
  const QString keep = earlierLookProperty(analyticId);
  Error err;
  const bool changed = DiagramOps::changeSymbols(
      dgm, symbols,
      [&](DiagramSymbol& s, Error*) {
        // A second apply keeps the look from before the first.
        if (s.record.properties.value(keep).isEmpty()) s.record.properties.set(keep, savedLook(s.data));
        if (look.fill) s.data.fill = *look.fill;
        if (look.pen) s.data.pen = *look.pen;
        if (look.penStyle) s.data.penStyle = *look.penStyle;
        if (look.font) s.data.font = *look.font;
        // Face and height change only where the analytic gives them, but the flags are always
        // overwritten, so a font without a STYLE resets them to 0.
        if (look.allFont) {
          if (!look.allFont->face.isEmpty()) s.data.allFont.face = look.allFont->face;
          if (look.allFont->height > 0) s.data.allFont.height = look.allFont->height;
          s.data.allFont.flags = look.allFont->flags;
        }
        return true;
      },
      QStringLiteral("Apply Analytic"), &err);
  return changed ? qint32(symbols.size()) : ChangeRefused;
}

qint32 ReportAnalyticRunner::UnapplyReportAnalytic(qint32 analyticId) {
  ItemRecord analytic;
  if (!readAnalytic(analyticId, &analytic)) return NoReportAnalytic;
  const qint32 dgm = state().currentDiagram();
  OpenDiagram* d = dgm ? state().diagram(dgm) : nullptr;
  if (!d) return NoCurrentDiagram;
  const QString keep = earlierLookProperty(analyticId);
  QList<qint32> symbols;
  // The filter is not evaluated again, so symbols are found even when the filter or their
  // definitions' values have changed since the apply.
  for (const DiagramSymbol& s : d->document.symbols())
    if (!s.record.properties.value(keep).isEmpty()) symbols << s.handle;
  if (symbols.isEmpty()) return 0;
  Error err;
  const bool changed = DiagramOps::changeSymbols(
      dgm, symbols,
      [&](DiagramSymbol& s, Error*) {
        restoreLook(s.record.properties.value(keep), s.data);
        // Clearing must follow the restore, which reads this property; it also lets the next apply
        // save a fresh look.
        s.record.properties.set(keep, QString());
        return true;
      },
      QStringLiteral("Unapply Analytic"), &err);
  return changed ? qint32(symbols.size()) : ChangeRefused;
}

}  // namespace qx::engine
