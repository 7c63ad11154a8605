#pragma once
// Serialisation of nodes and documents to UTF-8 text.
#include <QByteArray>

#include <libxml/tree.h>

namespace qx::xml::detail {

enum class DeclarationForm {
  WithoutEncoding,  // the xml property: the text is no longer in any encoding
  Utf8,             // files: the encoding, when named, says UTF-8
};

QByteArray serialize(xmlNodePtr node, DeclarationForm form);

}  // namespace qx::xml::detail
