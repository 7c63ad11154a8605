// An automation client in a process of its own, for the program road's tests: it creates
// QXUtils.QXUtilities through the registry and has it write a diagram of the running program
// as a bitmap. Arguments: the diagram's identity and the bitmap's file. It prints the status,
// the width and height, the extent (left, top, right, bottom) and the scale on one line.
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/ComServers.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: %s <diagram id> <bitmap file>\n", argv[0]);
    return 2;
  }
  qx::win::installRegistryClassResolver();
  try {
    const qx::com::Ptr<qx::com::Object> utilities = qx::com::createObject(QStringLiteral("QXUtils.QXUtilities"));
    QVariant width, height, left, top, right, bottom, scale;
    const qint32 status =
        qx::com::call(utilities, "QX_DiagramToBitmap3",
                      {args[1].toInt(), args[2], qx::com::byRef(width), qx::com::byRef(height), 1024, true,
                       qx::com::byRef(left), qx::com::byRef(top), qx::com::byRef(right), qx::com::byRef(bottom),
                       qx::com::byRef(scale)})
            .toInt();
    std::printf("%d %d %d %d %d %d %d %.6f\n", status, width.toInt(), height.toInt(), left.toInt(), top.toInt(),
                right.toInt(), bottom.toInt(), scale.toDouble());
  } catch (const qx::com::ComError& e) {
    std::fprintf(stderr, "error %d: %s\n", e.number(), e.description().toUtf8().constData());
    return 1;
  }
  return 0;
}
