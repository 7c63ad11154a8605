// Build tool: renders the drawing of a tool's picture (an SVG file) into the picture resource
// the program loads for the tool, a 16 by 16 icon file with transparency.
//   qxtoolicons <drawing.svg> <picture.ico>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QTextStream err(stderr);
  if (argc != 3) {
    err << "usage: qxtoolicons <drawing.svg> <picture.ico>\n";
    return 2;
  }
  QSvgRenderer drawing(QString::fromLocal8Bit(argv[1]));
  if (!drawing.isValid()) {
    err << "qxtoolicons: " << argv[1] << " is not a drawing\n";
    return 1;
  }
  constexpr int kSize = 16;
  QImage picture(kSize, kSize, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  drawing.render(&painter, QRectF(0, 0, kSize, kSize));
  painter.end();
  QImageWriter writer(QString::fromLocal8Bit(argv[2]), "ico");
  if (!writer.write(picture)) {
    err << "qxtoolicons: " << argv[2] << ": " << writer.errorString() << "\n";
    return 1;
  }
  return 0;
}
