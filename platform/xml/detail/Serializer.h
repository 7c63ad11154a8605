#pragma once
// Serialisation of nodes and documents to UTF-8 text.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <libxml/tree.h>

namespace qx::xml::detail {

enum class DeclarationForm {
  WithoutEncoding,  // the xml property: the text is no longer in any encoding
  Utf8,             // files: the encoding, when named, says UTF-8
};

QByteArray serialize(xmlNodePtr node, DeclarationForm form);
// The same text as a string, allocated once: the UTF-8 is kept in blocks as it is made, then
// decoded into a string of its size.
QString serializeText(xmlNodePtr node, DeclarationForm form);
// The same text written to `device` as it is made, without holding it whole; false when a
// write failed (the device tells why).
bool serializeTo(xmlNodePtr node, DeclarationForm form, QIODevice* device);

}  // namespace qx::xml::detail
