#pragma once
// Process-wide set-up of libxml2 and libxslt for the XML layer, and the per-call error
// collection: nothing is ever printed to stderr; each entry point collects the messages of
// its own call on its own thread.
#include <QByteArray>
#include <QString>

#include <libxml/parser.h>

#include <vector>

namespace qx::xml::detail {

// One message raised by libxml2 or libxslt during the current call.
struct Message {
  int code = 0;
  int level = 0;   // xmlErrorLevel: 1 warning, 2 error, 3 fatal
  int domain = 0;  // xmlErrorDomain
  int line = 0;
  int column = 0;
  QString text;    // without trailing line breaks
  QString file;
};

// Initialises the libraries once (thread-safe) and installs this thread's handlers.
void ensureInitialised();

// Collects the messages raised on this thread while it lives; scopes nest (the innermost
// one collects). Creating one also makes sure the libraries are initialised. Every call of the
// layer into the libraries runs inside one: the layer's restrictions on loading external
// resources apply there and only there.
class ErrorScope {
 public:
  ErrorScope();
  ~ErrorScope();
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;

  const std::vector<Message>& messages() const { return messages_; }
  // The first message of at least the given level, or null.
  const Message* first(int minLevel) const;
  // Text of the first error (fatal first, then error), else the fallback.
  QString firstErrorText(const QString& fallback) const;

  void add(Message m);
  void addGenericText(const QString& text);

 private:
  std::vector<Message> messages_;
  QString pendingGeneric_;
  ErrorScope* outer_;
};

// Allows the external-entity loader to read the document type definition (external subset
// and parameter entities, never general entities) of the parse run by this context, while
// the object lives. Without it every external resource is refused.
class DtdLoadPermit {
 public:
  explicit DtdLoadPermit(xmlParserCtxtPtr ctxt);
  ~DtdLoadPermit();
  DtdLoadPermit(const DtdLoadPermit&) = delete;
  DtdLoadPermit& operator=(const DtdLoadPermit&) = delete;

 private:
  xmlParserCtxtPtr outer_;
};

// Allows the loader to read local files (never network resources) while the object lives:
// used while a schema compiles, because its imports and includes are files beside it.
class LocalFilePermit {
 public:
  LocalFilePermit();
  ~LocalFilePermit();
  LocalFilePermit(const LocalFilePermit&) = delete;
  LocalFilePermit& operator=(const LocalFilePermit&) = delete;

 private:
  bool outer_;
};

// Local path named by a file name or a file: URL; empty for anything else (network URLs).
// Backslashes are taken as folder separators when the name does not exist as given.
QString localPath(const QString& fileOrUrl);

// UTF-8 bytes of a libxml2 string as a QString; a null pointer gives a null QString and an
// empty text a non-null empty QString.
QString toQString(const xmlChar* s);
QString toQString(const xmlChar* s, int len);
// The UTF-8 of a text that goes into a document (character data, attribute values, comments,
// processing-instruction data). A text holding a character that XML 1.0 does not allow (see
// xml/ForbiddenCharacters.h) raises Error::InvalidArgument: the document would not load again.
QByteArray documentText(const QString& text);

inline const xmlChar* xc(const QByteArray& b) { return reinterpret_cast<const xmlChar*>(b.constData()); }

}  // namespace qx::xml::detail
