// Drawing 500 symbols that each carry a picture (256 by 256 pixels, kept as a PNG in the
// symbol's fields, its background made transparent) against drawing the same picture 500
// times with QPainter, already decoded. Goal: the symbols' pictures cost at most twice the
// plain drawing (processor time; the ratio is printed at the end): a picture is decoded and
// prepared once, not at each paint.
#include "bench/BenchRatio.h"
#include "platform/engine/diagram/DiagramDrawing.h"
#include "platform/engine/diagram/DiagramPictures.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace qx::engine;

namespace {

const int kSymbols = qx::bench::scaled(500, 50);

QImage picture() {
  QImage image(256, 256, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setBrush(QColor(30, 120, 200));
  p.drawEllipse(QRect(20, 20, 216, 216));
  return image;
}

QRect box(int i) { return QRect((i % 25) * 80, (i / 25) * 80, 72, 72); }

void SymbolPictures(benchmark::State& state) {
  QString stored, why;
  if (!drawing::encodePicture(picture(), &stored, &why)) state.SkipWithError(why.toStdString().c_str());
  std::vector<DiagramSymbol> symbols(kSymbols);
  for (int i = 0; i < kSymbols; ++i) {
    setSymbolRect(symbols[i].data, box(i));
    symbols[i].fields.insert(drawing::kPictureField, stored);
    symbols[i].fields.insert(drawing::kPictureFlagsField,
                             QString::number(drawing::kPictureTransparent | drawing::kPictureStretch));
  }
  QImage target(2000, 1600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&target);
    for (const DiagramSymbol& s : symbols) drawing::paintPicture(p, s);
  }
}
BENCHMARK(SymbolPictures)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(20));

void PlainPictures(benchmark::State& state) {
  const QImage image = picture();
  QImage target(2000, 1600, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&target);
    for (int i = 0; i < kSymbols; ++i) {
      p.save();
      p.setClipRect(box(i), Qt::IntersectClip);
      p.drawImage(QRectF(box(i)), image);
      p.restore();
    }
  }
}
BENCHMARK(PlainPictures)->Unit(benchmark::kMillisecond)->Iterations(qx::bench::iterations(20));

}  // namespace

int main(int argc, char** argv) {
  return qx::bench::runRatioBenchmark(argc, argv, qx::bench::caseName("SymbolPictures", 20),
                                      qx::bench::caseName("PlainPictures", 20), "symbol pictures / plain pictures", 2.0);
}
