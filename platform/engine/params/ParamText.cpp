/*
 * Looks up and appends keys in a small XML text and reads words as Booleans. Nothing is kept
 * between calls: get and set each parse the whole text through load, and set writes the changed
 * document back into the caller's string.
 */
#include "platform/engine/params/ParamText.h"

#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

namespace qx::engine {
namespace {

const QString kRoot = QStringLiteral("Params");
const QString kParam = QStringLiteral("Param");
const QString kKey = QStringLiteral("Key");

// The document of a text; an empty text gives an empty parameter list.
bool load(const QString& text, qx::xml::Document* doc) {
  *doc = qx::xml::Document::create();
  if (text.trimmed().isEmpty()) {
    doc->appendChild(doc->createElement(kRoot));
    return true;
  }
  doc->setPreserveWhiteSpace(true);  // values keep their blanks
  return doc->loadXML(text) && doc->documentElement().nodeName() == kRoot;
}

}  // namespace

bool ParamText::get(const QString& text, const QString& key, QString* value) {
  qx::xml::Document doc;
  if (key.isEmpty() || !load(text, &doc)) return false;
  for (qx::xml::Node n = doc.documentElement().firstChild(); n; n = n.nextSibling()) {
    if (n.nodeName() != kParam || n.getAttribute(kKey).compare(key, Qt::CaseInsensitive) != 0) continue;
    if (value) *value = n.text();
    return true;
  }
  return false;
}

// Appends without looking for the key: after "A" = 1 and then "a" = 2, get still returns 1.
bool ParamText::set(const QString& key, const QString& value, QString* text) {
  qx::xml::Document doc;
  if (key.isEmpty() || !text || !load(*text, &doc)) return false;
  qx::xml::Node param = doc.createElement(kParam);
  param.setAttribute(kKey, key);
  // As a text node the value is escaped on output, so "<Param>" inside it stays text.
  param.appendChild(doc.createTextNode(value));
  doc.documentElement().appendChild(param);
  *text = doc.documentElement().xml();
  return true;
}

// Blanks around the word are ignored: " yes " is true, while "2" or an empty text gives
// defaultValue.
bool ParamText::toBool(const QString& value, bool defaultValue) {
  const QString v = value.trimmed().toUpper();
  for (const char* t : {"TRUE", "T", "Y", "YES", "1", "-1", "ON"})
    if (v == QLatin1String(t)) return true;
  for (const char* f : {"FALSE", "F", "N", "NO", "0", "OFF"})
    if (v == QLatin1String(f)) return false;
  return defaultValue;
}

}  // namespace qx::engine
