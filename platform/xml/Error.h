#pragma once
// Errors of the XML layer: the exception raised where the DOM raises (bad names, invalid
// XPath, wrong node kinds, failed transforms), and the parse error record of a load.
#include <QString>

#include <exception>
#include <string>

namespace qx::xml {

// Raised by the layer's calls that fail. The code is one of ErrorCode; the message is a
// readable sentence (from libxml2/libxslt where they give one).
class Error : public std::exception {
 public:
  enum Code {
    EmptyObject = 1,      // a null node, document, list or cache was used
    WrongNodeType,        // the call does not apply to this kind of node
    InvalidName,          // a name that is not an XML name
    InvalidArgument,      // another argument that cannot be used
    HierarchyRequest,     // the node cannot be put there (own ancestor, second root, ...)
    NotFound,             // a reference node that is not a child, a missing attribute
    InvalidXPath,         // the expression does not parse or does not select nodes
    TransformFailed,      // the style sheet does not compile or the transformation failed
    SchemaFailed,         // the schema does not load or compile
    IoFailed,             // a file could not be read or written
    UnknownProperty,      // setProperty/getProperty with a name the document does not have
  };

  Error(Code code, QString message);

  Code code() const { return code_; }
  const QString& message() const { return message_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Code code_;
  QString message_;
  std::string what_;
};

// What went wrong in the last load of a document or in a validation. errorCode 0 means no
// error; otherwise it is libxml2's error number (the parser's, the validator's or I/O).
struct ParseError {
  int errorCode = 0;
  QString reason;   // the message, without a trailing line break
  QString srcText;  // the text of the failing line, when known
  QString url;      // the file or URL that was loaded, empty for text
  int line = 0;     // from 1; 0 when unknown
  int linepos = 0;  // column from 1; 0 when unknown
};

}  // namespace qx::xml
