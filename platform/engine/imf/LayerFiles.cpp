/*
 * Turns a diagram's layers into a small XML document and back. Writing builds the whole text in
 * memory and puts it in place through a save file. Reading checks the size, loads the bytes and
 * passes them to the parser, which walks the tokens once and stops at the first broken rule with a
 * reason and a line number. The parser collects into a local result, so the caller's LayerFile
 * changes only when the whole document has passed.
 */
#include "platform/engine/imf/LayerFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qx::engine {

namespace {

const QString kRoot = QStringLiteral("QXLayers");
const QString kLayer = QStringLiteral("Layer");

QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A missing attribute takes the fallback and counts as success, so flags may be left out of a
// file. A value other than 1 or 0 fails, quoting at most 20 characters of it.
bool readFlag(const QXmlStreamAttributes& a, const QString& name, bool fallback, bool* value, QString* why) {
  if (!a.hasAttribute(name)) {
    *value = fallback;
    return true;
  }
  const QStringView v = a.value(name);
  if (v == u"1") *value = true;
  else if (v == u"0") *value = false;
  else {
    *why = QStringLiteral("the attribute %1 is \"%2\", not 0 or 1").arg(name, v.toString().left(20));
    return false;
  }
  return true;
}

}  // namespace

QByteArray layerFileText(const QList<DiagramLayer>& layers, qint32 current) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(kRoot);
  w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
  // The parser refuses a current layer below 1, so for none the attribute is left out and reads
  // back as 0.
  if (current > 0) w.writeAttribute(QStringLiteral("current"), QString::number(current));
  for (const DiagramLayer& l : layers) {
    w.writeStartElement(kLayer);
    w.writeAttribute(QStringLiteral("number"), QString::number(l.number));
    w.writeAttribute(QStringLiteral("name"), l.name);
    w.writeAttribute(QStringLiteral("shown"), flagText(l.shown));
    w.writeAttribute(QStringLiteral("locked"), flagText(l.locked));
    w.writeAttribute(QStringLiteral("printed"), flagText(l.printed));
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

bool writeLayerFile(const QString& path, const QList<DiagramLayer>& layers, qint32 current, QString* why) {
  QSaveFile file(path);
  // The steps run in order and stop at the first failure. Without a successful commit the save
  // file leaves an existing file at the path as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(layerFileText(layers, current)) < 0 || !file.commit()) {
    *why = QStringLiteral("The layers could not be written to \"%1\": %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

bool readLayerFile(const QString& path, LayerFile* file, QString* why) {
  const QFileInfo info(path);
  if (!info.isFile()) {
    *why = QStringLiteral("there is no such file");
    return false;
  }
  if (info.size() > kLargestLayerFile) {
    *why = QStringLiteral("the file has %1 bytes; a layer file has at most %2").arg(info.size()).arg(kLargestLayerFile);
    return false;
  }
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) {
    *why = in.errorString();
    return false;
  }
  // Read one byte past the cap: a file that grew since it was looked at is refused too.
  const QByteArray text = in.read(kLargestLayerFile + 1);
  if (text.size() > kLargestLayerFile) {
    *why = QStringLiteral("the file has more than %1 bytes").arg(kLargestLayerFile);
    return false;
  }
  return parseLayerFile(text, file, why);
}

bool parseLayerFile(const QByteArray& text, LayerFile* file, QString* why) {
  LayerFile read;
  QXmlStreamReader xml(text);
  // Returns false so that each check can report and leave in one statement; the line is where the
  // reader stands at that moment.
  auto fail = [&](const QString& reason) {
    *why = QStringLiteral("%1 (line %2)").arg(reason).arg(xml.lineNumber());
    return false;
  };
  bool root = false, done = false;
  // Layer numbers seen so far, for refusing duplicates here and for checking the current layer
  // after the loop.
  QSet<qint32> numbers;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    switch (token) {
      case QXmlStreamReader::DTD: return fail(QStringLiteral("a layer file has no document type declaration"));
      case QXmlStreamReader::EntityReference: return fail(QStringLiteral("a layer file has no entities"));
      case QXmlStreamReader::ProcessingInstruction: return fail(QStringLiteral("a layer file has no processing instructions"));
      case QXmlStreamReader::StartElement: {
        const QXmlStreamAttributes a = xml.attributes();
        // The first element must be the root with version 1; the elements after it are taken as
        // layers.
        if (!root) {
          if (xml.name() != kRoot) return fail(QStringLiteral("the document is not a layer file (no %1 element)").arg(kRoot));
          if (a.value(QStringLiteral("version")) != u"1") return fail(QStringLiteral("the layer file's version is not 1"));
          if (a.hasAttribute(QStringLiteral("current"))) {
            bool ok = false;
            read.current = a.value(QStringLiteral("current")).toInt(&ok);
            if (!ok || read.current < 1 || read.current > DiagramLayers::kMostLayers)
              return fail(QStringLiteral("the current layer is not a number from 1 to %1").arg(DiagramLayers::kMostLayers));
          }
          root = true;
          break;
        }
        if (done || xml.name() != kLayer) return fail(QStringLiteral("unknown element %1").arg(xml.name().toString().left(40)));
        if (read.layers.size() >= DiagramLayers::kMostLayers)
          return fail(QStringLiteral("a diagram has at most %1 layers").arg(DiagramLayers::kMostLayers));
        DiagramLayer l;
        bool ok = false;
        l.number = a.value(QStringLiteral("number")).toInt(&ok);
        if (!ok || l.number < 1 || l.number > DiagramLayers::kMostLayers)
          return fail(QStringLiteral("a layer number is not a number from 1 to %1").arg(DiagramLayers::kMostLayers));
        if (numbers.contains(l.number)) return fail(QStringLiteral("layer %1 is there twice").arg(l.number));
        l.name = a.value(QStringLiteral("name")).toString();
        // The name is compared with the layers read so far, so of two clashing layers the later
        // one is reported.
        if (const QString problem = DiagramLayers::nameProblem(read.layers, l.name); !problem.isEmpty())
          return fail(QStringLiteral("layer %1: %2").arg(l.number).arg(problem));
        l.name = l.name.trimmed();
        QString flagWhy;
        if (!readFlag(a, QStringLiteral("shown"), true, &l.shown, &flagWhy) ||
            !readFlag(a, QStringLiteral("locked"), false, &l.locked, &flagWhy) ||
            !readFlag(a, QStringLiteral("printed"), true, &l.printed, &flagWhy))
          return fail(QStringLiteral("layer %1: %2").arg(l.number).arg(flagWhy));
        numbers.insert(l.number);
        read.layers << l;
        // This reads up to the layer's own end tag, so the EndElement case does not see that tag,
        // and a nested element becomes a reader error. With an error pending the text check gives
        // way to the next line, which reports the reader's own message.
        if (!xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed().isEmpty() && !xml.hasError())
          return fail(QStringLiteral("a Layer element holds no text"));
        if (xml.hasError()) return fail(xml.errorString());
        break;
      }
      case QXmlStreamReader::EndElement:
        if (xml.name() == kRoot) done = true;
        break;
      case QXmlStreamReader::Characters:
        // The line breaks and indentation that the writer's auto-formatting puts between elements
        // arrive here as whitespace and must pass.
        if (!xml.isWhitespace()) return fail(QStringLiteral("text outside the layers"));
        break;
      default: break;
    }
  }
  // A reader error also ends the loop, so a malformed or cut-off document is caught here.
  if (xml.hasError()) return fail(xml.errorString());
  if (!root) return fail(QStringLiteral("the document is not a layer file"));
  if (read.layers.isEmpty()) return fail(QStringLiteral("the file names no layer"));
  // The current layer stands on the root, before the layers, so it can be matched only now. With
  // layers 1 and 3, a current of 2 is in range but is refused here.
  if (read.current && !numbers.contains(read.current))
    return fail(QStringLiteral("the current layer %1 is not among the file's layers").arg(read.current));
  *file = std::move(read);
  return true;
}

}  // namespace qx::engine
