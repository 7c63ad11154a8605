// libFuzzer target of the history texts read back from stored items and settings: the property
// text of a stored version ("[[[name]]]" CR LF value CR LF blocks, walked entry by entry) and an
// advanced search's query (its one-line form for the search combo). Any property text is walked
// to its end in fewer steps than it has characters, each entry's name and value taken from the
// text; a property text written from entries whose names hold no brackets or line breaks and
// whose values hold no "[[[" reads back as those entries. Any query gives its one-line form.
#include "main/commands/SearchWhereText.h"
#include "main/infrastructure/AppObjects.h"

#include "platform/com/Dispatch.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

const QString kCrLf = QStringLiteral("\r\n");

// Walks the property text as the property comparison does; the entries read.
QList<QPair<QString, QString>> walk(const QString& memo) {
  static const qx::com::Ptr<qx::com::Object> utilities = qx::main::QXUtilitiesObject();
  QList<QPair<QString, QString>> entries;
  qint32 position = 1;
  bool more = true;
  for (qsizetype steps = 0; more; ++steps) {
    if (steps > memo.size()) fail("a property text's walk does not end");
    const qint32 before = position;
    QVariantList args{memo, position, QString(), QString()};
    more = qx::com::call(utilities, "QXUtil_GetNextProperty", args).toBool();
    position = args[1].toInt();
    const QString name = args[2].toString(), value = args[3].toString();
    if (more && position <= before) fail("a property text's walk stands still");
    if (!name.isEmpty() && !memo.contains(QStringLiteral("[[[") + name + QStringLiteral("]]]")))
      fail("an entry's name is not in the text:", name);
    if (!memo.contains(value)) fail("an entry's value is not in the text:", value);
    if (!name.isEmpty()) entries << qMakePair(name, value);
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)qx::main::BuildWhereText(text);
  (void)walk(text);

  // The text's NUL-separated parts as names and values, written as a stored version writes them.
  const QStringList parts = text.split(QChar(0));
  QList<QPair<QString, QString>> written;
  QString memo;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    name.remove(u'[').remove(u']').remove(u'\r').remove(u'\n');
    if (name.isEmpty()) continue;
    QString value = parts[i + 1];
    while (value.contains(QStringLiteral("[[["))) value.replace(QStringLiteral("[[["), QStringLiteral("[ ["));
    written << qMakePair(name, value);
    memo += QStringLiteral("[[[") + name + QStringLiteral("]]]") + kCrLf + value + kCrLf;
  }
  const QList<QPair<QString, QString>> read = walk(memo);
  if (read != written) fail("a written property text reads back otherwise:", memo);
  return 0;
}
