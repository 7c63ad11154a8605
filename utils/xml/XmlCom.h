#pragma once
// XML documents and nodes of platform/xml as automation values, so that late-bound callers can
// hand them to the library's XML members (by value and by reference), and the layer's errors
// as COM errors.
#include "platform/com/ComError.h"

#include "platform/xml/Document.h"
#include "platform/xml/Error.h"
#include "platform/xml/Node.h"

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(qx::xml::Document)
Q_DECLARE_METATYPE(qx::xml::Node)

namespace qx::utils {

// Registers both types by name, and the conversion of a document to a node (a document is
// the parent of its top-level nodes). Called by the classes that publish XML members; cheap
// after the first call.
void registerXmlMetaTypes();

// The COM error for an error of the XML layer: an empty document or node gives 91 (object
// variable not set, as calling on Nothing does); every other error E_FAIL with the layer's
// message as the description.
qx::com::ComError comErrorFromXml(const qx::xml::Error& error, const QString& source);

// Runs f and raises an error of the XML layer as the COM error above.
template <class F>
decltype(auto) withComErrors(const QString& source, F&& f) {
  try {
    return f();
  } catch (const qx::xml::Error& e) {
    throw comErrorFromXml(e, source);
  }
}

}  // namespace qx::utils
