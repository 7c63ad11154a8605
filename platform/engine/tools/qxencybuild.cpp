// Builds an encyclopedia from a sample source document: qxencybuild <source.xml> <target.qxe>.
// Run by the build to make the sample encyclopedia the program opens by default. The
// diagrams' stored pictures are drawn as they are saved, on the offscreen platform.
#include "platform/engine/SampleBuilder.h"
#include "platform/engine/diagram/DiagramExport.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  qx::engine::installDiagramPictures();
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: qxencybuild <source.xml> <target.qxe>\n");
    return 2;
  }
  qx::engine::Error err;
  if (!qx::engine::buildSampleEncyclopedia(args[1], args[2], &err)) {
    std::fprintf(stderr, "qxencybuild: %s\n", qPrintable(err.message));
    return 1;
  }
  return 0;
}
