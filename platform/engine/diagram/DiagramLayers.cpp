/*
 * Keeps a diagram's layer table as text in one diagram field, and each symbol's layer number and
 * position lock in symbol fields. Reading runs from the field through decode() to a sorted list
 * that includes layer 1; writing runs through setLayers() and encode() back to the field.
 * ShownSymbols combines the table, the symbols' hidden marks and the line ends once, at
 * construction, so it must be built anew after a change.
 */
#include "platform/engine/diagram/DiagramLayers.h"

#include <algorithm>

namespace qx::engine {

namespace {

// Only the exact text "1" is true; an unset field or "T" reads as false.
bool truth(const QString& text) { return text == QLatin1String("1"); }

DiagramLayer firstLayer() {
  DiagramLayer l;
  l.number = 1;
  l.name = QStringLiteral("Layer 1");
  return l;
}

}  // namespace

QString DiagramLayers::encode(const QList<DiagramLayer>& layers) {
  QStringList lines;
  // Layer 2, shown, unlocked and printed, gets the flags 101. The name goes in last because each
  // arg() also searches text inserted earlier, so a name holding %1 would catch a later value.
  for (const DiagramLayer& l : layers)
    lines << QStringLiteral("%1\t%2%3%4\t%5")
                 .arg(l.number)
                 .arg(l.shown ? 1 : 0)
                 .arg(l.locked ? 1 : 0)
                 .arg(l.printed ? 1 : 0)
                 .arg(l.name);
  return lines.join(QLatin1Char('\n'));
}

QList<DiagramLayer> DiagramLayers::decode(const QString& text) {
  QList<DiagramLayer> out;
  QSet<qint32> seen;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const qsizetype tab1 = line.indexOf(QLatin1Char('\t'));
    const qsizetype tab2 = tab1 < 0 ? -1 : line.indexOf(QLatin1Char('\t'), tab1 + 1);
    if (tab2 < 0) continue;
    bool ok = false;
    const qint32 number = line.left(tab1).toInt(&ok);
    const QString flags = line.mid(tab1 + 1, tab2 - tab1 - 1);
    // The first row for a number wins, and a row numbered above 33 is dropped.
    if (!ok || number < 1 || number > kMostLayers || flags.size() != 3 || seen.contains(number)) continue;
    DiagramLayer l;
    l.number = number;
    // Unexpected characters lean towards the defaults: "xxx" reads as shown, unlocked and printed.
    l.shown = flags[0] != QLatin1Char('0');
    l.locked = flags[1] == QLatin1Char('1');
    l.printed = flags[2] != QLatin1Char('0');
    l.name = line.mid(tab2 + 1).left(kLongestName);
    seen.insert(number);
    out << l;
  }
  return out;
}

QList<DiagramLayer> DiagramLayers::layers(const DiagramDocument& document) {
  // The states of the layer commands ask on every change: the last table read is kept.
  thread_local QString lastText;
  thread_local QList<DiagramLayer> lastLayers;
  const QString text = document.fields().value(kDiagramLayersField);
  // A finished list holds at least layer 1, so an empty one means nothing was read yet. Without
  // that test a diagram with no table would match the initial empty text and get no layers.
  if (!lastLayers.isEmpty() && text == lastText) return lastLayers;
  QList<DiagramLayer> out = decode(text);
  if (std::none_of(out.cbegin(), out.cend(), [](const DiagramLayer& l) { return l.number == 1; })) out.prepend(firstLayer());
  std::sort(out.begin(), out.end(), [](const DiagramLayer& a, const DiagramLayer& b) { return a.number < b.number; });
  lastText = text;
  lastLayers = out;
  return out;
}

DiagramLayer DiagramLayers::layer(const DiagramDocument& document, qint32 number) {
  for (const DiagramLayer& l : layers(document))
    if (l.number == number) return l;
  // An unknown number gets a fresh default layer, not the diagram's own layer 1, so a symbol on a
  // missing layer is not locked by it.
  return firstLayer();
}

bool DiagramLayers::hasLayer(const DiagramDocument& document, qint32 number) {
  if (number == 1) return true;
  const QList<DiagramLayer> all = layers(document);
  return std::any_of(all.cbegin(), all.cend(), [&](const DiagramLayer& l) { return l.number == number; });
}

void DiagramLayers::setLayers(DiagramDocument& document, QList<DiagramLayer> layers) {
  if (std::none_of(layers.cbegin(), layers.cend(), [](const DiagramLayer& l) { return l.number == 1; }))
    layers.prepend(firstLayer());
  // Duplicates and numbers outside 1 to 33 are not filtered here, but decode() drops them on the
  // next read, so callers must pass distinct numbers in range.
  std::sort(layers.begin(), layers.end(), [](const DiagramLayer& a, const DiagramLayer& b) { return a.number < b.number; });
  const QString text = encode(layers);
  // An unchanged table does not mark the document dirty. The cache needs no reset, because
  // layers() compares the text.
  if (document.fields().value(kDiagramLayersField) == text) return;
  document.fields().insert(kDiagramLayersField, text);
  document.markDirty();
}

QString DiagramLayers::nameProblem(const QList<DiagramLayer>& layers, const QString& name, qint32 exceptNumber) {
  if (name.trimmed().isEmpty()) return QStringLiteral("A layer needs a name.");
  if (name.size() > kLongestName) return QStringLiteral("A layer name has at most %1 characters.").arg(kLongestName);
  // This covers the newline, which would cut the row in two when decode() splits the table.
  if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
    return QStringLiteral("A layer name cannot hold control characters.");
  // exceptNumber lets a layer keep its own name; 0 exempts none, since numbers start at 1.
  for (const DiagramLayer& l : layers)
    if (l.number != exceptNumber && l.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
      return QStringLiteral("Layer %1 is named \"%2\" already.").arg(l.number).arg(l.name);
  return QString();
}

qint32 DiagramLayers::freeNumber(const QList<DiagramLayer>& layers) {
  // Gaps are filled first: with 1, 2 and 4 in use the result is 3.
  for (qint32 n = 1; n <= kMostLayers; ++n)
    if (std::none_of(layers.cbegin(), layers.cend(), [n](const DiagramLayer& l) { return l.number == n; })) return n;
  return 0;
}

qint32 DiagramLayers::currentLayer(const DiagramDocument& document) {
  const qint32 n = document.fields().value(kDiagramCurrentLayerField).toInt();
  // Unreadable text gives 0 and so layer 1. The table is not consulted, so the layer may not exist
  // there.
  return n >= 1 && n <= kMostLayers ? n : 1;
}

qint32 DiagramLayers::layerOf(const DiagramSymbol& symbol) {
  const auto it = symbol.fields.constFind(kSymbolLayerField);
  if (it == symbol.fields.cend()) return 1;
  const qint32 n = it->toInt();
  return n >= 1 && n <= kMostLayers ? n : 1;
}

bool DiagramLayers::positionLocked(const DiagramSymbol& symbol) {
  return truth(symbol.fields.value(kSymbolPositionLockedField));
}

bool DiagramLayers::positionLocked(const DiagramDocument& document, const DiagramSymbol& symbol) {
  if (positionLocked(symbol)) return true;
  if (!document.fields().contains(kDiagramLayersField)) return false;
  return layer(document, layerOf(symbol)).locked;
}

bool DiagramLayers::diagramLocked(const DiagramDocument& document) {
  return truth(document.fields().value(kDiagramLockedField));
}

ShownSymbols::ShownSymbols(const DiagramDocument& document, Purpose purpose) {
  QSet<qint32> hiddenLayers;
  if (document.fields().contains(kDiagramLayersField))
    for (const DiagramLayer& l : DiagramLayers::layers(document))
      if (!l.shown || (purpose == Purpose::Print && !l.printed)) hiddenLayers.insert(l.number);
  // Nodes first: a line is not drawn when a node it connects is not.
  QSet<qint32> hiddenNodeIds;
  // Two passes are needed because a line may come before its nodes. Nodes are noted by ddId, which
  // line ends refer to, and by handle, which shows() looks up.
  for (const DiagramSymbol& s : document.symbols()) {
    if (s.isLine()) continue;
    if (s.data.hidden || (!hiddenLayers.isEmpty() && hiddenLayers.contains(DiagramLayers::layerOf(s)))) {
      hiddenNodeIds.insert(s.ddId());
      hiddenHandles_.insert(s.handle);
    }
  }
  for (const DiagramSymbol& s : document.symbols()) {
    if (!s.isLine()) continue;
    // An end of 0 is passed over, so an unattached end does not hide its line.
    if (s.data.hidden || (!hiddenLayers.isEmpty() && hiddenLayers.contains(DiagramLayers::layerOf(s))) ||
        (!hiddenNodeIds.isEmpty() && ((s.fromSymbol && hiddenNodeIds.contains(s.fromSymbol)) ||
                                      (s.toSymbol && hiddenNodeIds.contains(s.toSymbol)))))
      hiddenHandles_.insert(s.handle);
  }
  hidesAny_ = !hiddenHandles_.isEmpty();
}

bool ShownSymbols::shows(const DiagramSymbol& s) const {
  return !hidesAny_ || !hiddenHandles_.contains(s.handle);
}

}  // namespace qx::engine
