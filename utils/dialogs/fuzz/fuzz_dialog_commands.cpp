// libFuzzer target of the dialog commands that reach the dialog command component as XML: the
// colour picker's command (<c hWnd center hrgb/>) and the line-type picker's request
// (<picklinetype .../>). Any text either raises E_INVALIDARG or runs the dialog, here accepted
// at once: the colour reply is then <c hrgb='RRGGBB'/> with the colour the command started from
// when it gave one as six hex digits; the line-type answer is empty or a picklinetype element.
#include "utils/dialogs/XmlCommandDialog.h"

#include "platform/com/ComError.h"
#include "platform/ui/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

void acceptNextDialog() {
  qx::ui::clearModalHandlers();
  qx::ui::onNextModalDialog([](QDialog* d) { d->accept(); });
}

// The hrgb attribute of the command's root element when it is "c" ("" otherwise).
QString startColour(const QString& command) {
  QXmlStreamReader xml(command);
  while (!xml.atEnd())
    if (xml.readNext() == QXmlStreamReader::StartElement)
      return xml.name() == u"c" ? xml.attributes().value(QLatin1String("hrgb")).toString() : QString();
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto dialogs = qx::com::makePtr<qx::utils::XmlCommandDialog>();
  const QString command = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  static const QRegularExpression sixDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
  static const QRegularExpression colourReply(QStringLiteral("^<c hrgb='([0-9A-Fa-f]{6})'/>$"));

  acceptNextDialog();
  QString reply;
  qint32 cancelled = -1;
  try {
    dialogs->RunDialogXml(command, reply, cancelled);
    if (cancelled != 0) fail("an accepted colour dialog answers as cancelled");
    const auto m = colourReply.match(reply);
    if (!m.hasMatch()) fail("a colour reply of another form:", reply);
    const QString start = startColour(command);
    if (sixDigits.match(start).hasMatch() && m.captured(1).compare(start, Qt::CaseInsensitive) != 0)
      fail("the colour accepted unchanged is another than the one started from:", start + u' ' + reply);
  } catch (const qx::com::ComError& e) {
    if (e.description().isEmpty()) fail("a refused command without a description");
  }

  acceptNextDialog();
  try {
    const QString answer = dialogs->ExecuteXmlCommand(command);
    if (!answer.isEmpty() && !answer.startsWith(QStringLiteral("<picklinetype symTypeNum=\"")))
      fail("a line-type answer of another form:", answer);
  } catch (const qx::com::ComError& e) {
    if (e.description().isEmpty()) fail("a refused request without a description");
  }
  qx::ui::clearModalHandlers();
  return 0;
}
