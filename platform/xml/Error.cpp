/*
 * Keeps a std::string copy of the message, so the pointer from what() stays valid as long as the
 * exception.
 */
#include "platform/xml/Error.h"

namespace qx::xml {

Error::Error(Code code, QString message)
    : code_(code), message_(std::move(message)), what_(message_.toStdString()) {}

}  // namespace qx::xml
