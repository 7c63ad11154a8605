// libFuzzer target of the history XML the shell reads: the plain reader of history answers and
// record XML (PlainXmlScanner), and the history filter's document set from outside
// (HistoryFilter.xml). Promises: what the plain reader reads to its end, the XML library reads
// too, with the same elements, attributes and text in the same order (anything else it stops
// at, and the library takes over); the filter's members answer or raise an automation error,
// and a filter set from another's XML answers as that one does.
#include "main/history/HistoryFilter.h"
#include "main/history/PlainXmlScanner.h"
#include "main/infrastructure/AppObjects.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/ComServers.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace qx::main;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

// The events of a reading, one line each; adjacent texts joined.
struct Events {
  QStringList lines;
  void text(const QString& t) {
    if (t.isEmpty()) return;
    if (!lines.isEmpty() && lines.last().startsWith(u'T')) lines.last() += t;
    else lines << u'T' + t;
  }
};

bool plainEvents(const QString& xml, Events* out) {
  PlainXmlScanner scanner(xml);
  for (int steps = 0;; ++steps) {
    if (steps > xml.size() + 2) fail("the plain reader does not end");
    switch (scanner.next()) {
      case PlainXmlScanner::StartElement: {
        QString line = u'S' + scanner.name().toString();
        for (qsizetype i = 0; i < scanner.attributeCount(); ++i)
          line += u' ' + scanner.attribute(i).name.toString() + u'=' + scanner.attribute(i).value;
        out->lines << line;
        break;
      }
      case PlainXmlScanner::EndElement: out->lines << u'E' + scanner.name().toString(); break;
      case PlainXmlScanner::Characters: out->text(scanner.text()); break;
      case PlainXmlScanner::EndDocument: return true;
      case PlainXmlScanner::Stop: return false;
    }
  }
}

Events libraryEvents(const QString& xml) {
  Events out;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        QString line = u'S' + reader.name().toString();
        for (const QXmlStreamAttribute& a : reader.attributes())
          line += u' ' + a.name().toString() + u'=' + a.value().toString();
        out.lines << line;
        break;
      }
      case QXmlStreamReader::EndElement: out.lines << u'E' + reader.name().toString(); break;
      case QXmlStreamReader::Characters:
        if (!reader.isWhitespace() || !out.lines.isEmpty()) out.text(reader.text().toString());
        break;
      default: break;
    }
  }
  if (reader.hasError()) fail("the plain reader read what the XML library refuses:", reader.errorString());
  return out;
}

// The filter's members as text, an automation error as its number.
QStringList members(HistoryFilter& f) {
  const std::function<QVariant()> getters[] = {
      [&] { return f.name(); },     [&] { return f.Why(); },      [&] { return f.When(); },
      [&] { return f.WhenFrom(); }, [&] { return f.WhenTo(); },   [&] { return f.Where(); },
      [&] { return f.WhereFrom(); }, [&] { return f.WhereTo(); }, [&] { return f.WhereTo2(); },
      [&] { return f.CONTEXT(); },  [&] { return f.DataSet(); },
  };
  QStringList out;
  for (const auto& get : getters) {
    try {
      out << get().toString();
    } catch (const qx::com::ComError& e) {
      out << QStringLiteral("error %1").arg(e.number());
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  // The real string tables of this build, which name the filter's elements.
  const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
  qx::win::LSTATUS st = 0;
  qx::win::registerComServer(bin + QStringLiteral("/libQXXRes.so"), &st);
  if (st != 0) fail("the string library cannot be registered");
  qx::com::call(ResourceObject(), "SetStringtablePath", {bin});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  Events plain;
  if (plainEvents(text, &plain)) {
    const Events library = libraryEvents(text);
    // Text after the document element is white space only; the library reports none of it.
    while (!plain.lines.isEmpty() && plain.lines.last().startsWith(u'T') && plain.lines.last().mid(1).trimmed().isEmpty())
      plain.lines.removeLast();
    QStringList lib = library.lines;
    while (!lib.isEmpty() && lib.last().startsWith(u'T') && lib.last().mid(1).trimmed().isEmpty()) lib.removeLast();
    if (plain.lines != lib)
      fail("the plain reader reads otherwise than the XML library:", plain.lines.join(u'|') + QStringLiteral(" / ") + lib.join(u'|'));
  }

  auto filter = qx::com::makePtr<HistoryFilter>();
  filter->setXml(text);
  const QStringList first = members(*filter);
  const QString xml = filter->xml();
  if (!xml.isEmpty()) {
    auto again = qx::com::makePtr<HistoryFilter>();
    again->setXml(xml);
    if (const QStringList second = members(*again); second != first)
      fail("a filter set from another's XML answers otherwise:",
           xml + QStringLiteral("\n  first: ") + first.join(u'|') + QStringLiteral("\n  again: ") + second.join(u'|'));
  }
  return 0;
}
