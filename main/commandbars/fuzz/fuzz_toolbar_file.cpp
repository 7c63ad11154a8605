// libFuzzer target: the input as a user toolbar file. The loader's steps on the file's XML run
// as they do before the command bars get it: the version caption and the copy-aside name of a
// rejected file (never a path in another folder), the shortcut grammar, the macro tools
// renumbered and the run-time controls dropped; then the command bars load what is left.
#include "main/commandbars/ToolbarFileXml.h"

#include "platform/ui/commandbars/CommandBars.h"

#include "platform/com/ComError.h"

#include "platform/xml/NodeList.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace qx::main;

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The load problems each input logs would only slow the run down.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static int argc = 1;
  static char name[] = "fuzz_toolbar_file";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  qx::xml::Document document = qx::xml::Document::create();
  if (!document.loadXML(text)) return 0;
  try {
    const QString folder = QStringLiteral("/home/user/.config/qxmodeler");
    const QString file = folder + QStringLiteral("/qxmodeler.tbu");
    for (const qx::xml::Node& control : CatalogueControls(document)) {
      const QString caption = control.getAttribute(QStringLiteral("Caption"));
      (void)IsWellFormedVersionText(caption);
      const QString copy = RejectedCopyPath(file, caption);
      check(copy.startsWith(file + QLatin1Char('.')) && !copy.mid(file.size()).contains(QLatin1Char('/')) &&
                !copy.mid(file.size()).contains(QLatin1Char('\\')),
            "a rejected file's copy lies outside its folder");
    }
    for (const qx::xml::Node& element : document.selectNodes(QStringLiteral("//*[@ShortcutKey]"))) {
      const ShortcutBinding binding = ParseShortcutText(element.getAttribute(QStringLiteral("ShortcutKey")));
      check((binding.flags & ~28) == 0, "a shortcut has flags outside Alt, Control and Shift");
      (void)F1CompanionBindings(binding);
    }
  } catch (const std::exception&) {
    // Errors of the XML layer and COM errors are the answer to a damaged file.
  }
  try {
    RenumberMacroTools(document);
  } catch (const std::exception&) {
  }
  try {
    StripRuntimeControls(document);
  } catch (const std::exception&) {
  }
  auto bars = qx::com::makePtr<qx::ui::CommandBars>();
  try {
    bars->LoadStateFromXMLString(document.xml(), QStringLiteral("DesignerFile"));
  } catch (const std::exception&) {
  }
  return 0;
}
