#pragma once
// Parsing of files and texts into trees, with the layer's safe options, white-space
// handling, the XML declaration node and validation on load.
#include "platform/xml/Error.h"
#include "platform/xml/detail/Core.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

class QFile;

namespace qx::xml::detail {

struct DocCore;
struct Message;

struct ParseSettings {
  bool preserveWhiteSpace = false;
  bool validateOnParse = true;
  bool resolveExternals = false;
  std::shared_ptr<SchemaSet> schemas;
};

// The text a parse reads, handed to libxml2 in chunks as it asks for them: bytes the caller
// holds, a string encoded to UTF-8 a piece at a time (as QString::toUtf8 encodes it), or a
// file read as the parse goes. No whole copy is made. What the layer needs besides the tree
// (the first bytes, the size, whether "xmlns" occurs) is noted on the way; the whole text is
// made again only for the source line of an error.
class ParseSource {
 public:
  explicit ParseSource(const QByteArray& bytes);
  explicit ParseSource(QStringView text);  // the string must outlive the source
  explicit ParseSource(QFile* file);       // open for reading, not sequential

  // libxml2's read callback; the context is the source.
  static int read(void* context, char* buffer, int length);

  bool tooLarge() const;          // more than libxml2 can take (INT_MAX bytes)
  bool readFailed() const;        // a read from the file failed (the file says why)
  const QByteArray& head();       // the first bytes: at least 1 KB of them, or all
  qint64 size();                  // all bytes, those the parse left unread too
  bool mentionsXmlns();           // whether the bytes contain "xmlns"
  QByteArray whole();             // the whole text, read again

 private:
  enum class Kind { Bytes, Text, File };
  qsizetype next(char* buffer, qsizetype length);  // the next bytes; 0 at the end, -1 on a failure
  qsizetype nextOfSource(char* buffer, qsizetype length);  // the same, without what next() held back
  qsizetype nextOfText(char* buffer, qsizetype length);
  void note(const char* bytes, qsizetype n);
  void readToEnd();

  Kind kind_;
  QByteArray bytes_;        // Bytes: the text; Text: an encoded piece being handed out
  qsizetype pos_ = 0;       // Bytes: bytes handed out; Text: characters encoded
  qsizetype piecePos_ = 0;  // Text: bytes of the piece handed out
  QByteArray held_;         // bytes read that the next read hands out first
  QStringView text_;
  QFile* file_ = nullptr;
  qint64 size_ = 0;         // bytes handed out
  bool atEnd_ = false;
  bool failed_ = false;
  QByteArray head_;
  char tail_[4] = {};       // the last bytes noted, for an "xmlns" across two chunks
  int tailSize_ = 0;
  bool xmlns_ = false;
};

// A new tree (not yet given to a core), or null with the error filled in. decodedText: the
// source is UTF-8 that came from a decoded string, so its declared encoding is ignored.
xmlDocPtr parseTree(ParseSource& source, const QString& url, bool decodedText, const ParseSettings& settings,
                    ParseError& error, bool* unusualNamespaces = nullptr);
// Parses into the core: its tree is replaced by the result, or by an empty tree on failure;
// its parseError is set either way.
bool loadInto(DocCore* core, ParseSource& source, const QString& url, bool decodedText);
bool loadInto(DocCore* core, const QByteArray& data, const QString& url, bool decodedText);

// What a parse does to a tree besides building it, for trees made otherwise: text nodes of
// only white space dropped (except under xml:space="preserve"), and the XML declaration
// node made from the first bytes of the text (its "<?xml ...?>").
void dropBlankText(xmlDocPtr doc);
void addXmlDeclaration(xmlDocPtr doc, const QByteArray& head);

// A parse error made from a collected message, with the failing line taken from the source.
ParseError makeParseError(const Message* m, const QString& fallback, int fallbackCode, const QByteArray& source,
                          const QString& url);

}  // namespace qx::xml::detail
