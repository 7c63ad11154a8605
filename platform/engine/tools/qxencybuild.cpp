// Builds an encyclopedia from a sample source document: qxencybuild <source.xml> <target.qxe>.
// Run by the build to make the sample encyclopedia the program opens by default.
#include "platform/engine/SampleBuilder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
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
