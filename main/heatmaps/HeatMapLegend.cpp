/*
 * Draws and maintains the heat-map legend on a diagram: a frame symbol, one row symbol per
 * analytic and, unless the depiction is just an icon, a small sample symbol showing its colour,
 * font or pen. CreateHeatMapLegend finds or builds the frame and hands it to FillHeatMapLegend,
 * which adds or refreshes the row, replaces the sample and widens the frame. XPos and YPos are
 * treated as right and bottom edges, so the left edge is XPos - XSize. The encyclopedia's
 * read-only switch is shared state that the lookup turns on and the outer routines turn off. Most
 * routines log failures instead of passing them on.
 */
#include "main/heatmaps/HeatMapLegend.h"

#include "main/commands/NamedStyleCommands.h"
#include "main/commands/TextStyleText.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXObjects.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/WindowHandles.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

#include <QFont>
#include <QScopeGuard>
#include <QWidget>

#include <exception>
#include <utility>

namespace qx::main::heatmaps {
namespace {

const QString kLegendName = QStringLiteral("Legend");
// Marks the legend's symbols: "Yes" on the frame and the rows, the row's name on a sample. Samples
// have the frame's symbol type, so this value is what tells them apart.
const QString kLegendProperty = QStringLiteral("LegendFromHeatMap");
const QString kYes = QStringLiteral("Yes");
constexpr qint32 kFrameStyleText = 859;
constexpr qint32 kRowStyleText = 861;
constexpr qint32 kFrameWidth = 400;
constexpr qint32 kFrameHeight = 40;
constexpr qint32 kFrameGap = 50;        // between the right-most symbol and the frame
constexpr qint32 kTitleMargin = 30;     // added to the measured height of "Legend"
constexpr qint32 kRowHeight = 40;       // at least
constexpr qint32 kRowBottomMargin = 15;
constexpr qint32 kSampleLeft = 49;      // the sample's XPos from the frame's left edge
constexpr qint32 kSampleToText = 45;
constexpr qint32 kRightMargin = 15;

// Symbol fields the legend writes.
constexpr qint32 kFieldFontFace = 14;
constexpr qint32 kFieldFontHeight = 15;
constexpr qint32 kFieldFontFlags = 16;
constexpr qint32 kFieldRowPlace = 20;
constexpr qint32 kFieldSampleSize = 21;
constexpr qint32 kFieldRowPlaceAgain = 22;
constexpr qint32 kFieldText = 23;
// Added to the font flags when the depiction brings its own font colour.
constexpr qint32 kFontColourSet = 64;

// The engine's mode word: the duplicate check, and the commands that switch it on and off.
constexpr qint32 kImfModeDuplicateCheck = 0x40;
constexpr qint32 kImfDuplicateCheckOn = 0x10000;
constexpr qint32 kImfDuplicateCheckOff = 0x20000;

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

void logFailure(const std::exception& e, const char* routine) {
  WriteHeatMapLog(errorText(e) + QStringLiteral(" -- in ") + QLatin1String(routine) + u' ');
}

// Halves go to the even neighbour: 162.5 gives 162 and 163.5 gives 164.
qint32 roundHalfEven(double value) { return qx::vb::CLng(value); }

// The open encyclopedia, as the Application object answers it.
Encyclopedia& encyclopedia() {
  const qx::com::Ptr<Encyclopedia>& ency = objectModelState().gEncyclopedia;
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *ency;
}

qx::com::Ptr<Diagram> currentDiagram() {
  return qx::com::Ptr<Diagram>(&wrapperOf<Diagram>(encyclopedia().GetCurrentDiagram()));
}

qx::com::Ptr<QXObjects> listOf(const qx::com::ObjectRef& ref) { return qx::com::Ptr<QXObjects>(&wrapperOf<QXObjects>(ref)); }

qx::com::Ptr<Symbol> symbolOf(const qx::com::ObjectRef& ref) { return qx::com::Ptr<Symbol>(&wrapperOf<Symbol>(ref)); }

// The first symbol of the name pattern and type, or null.
qx::com::Ptr<Symbol> firstFiltered(Diagram& diagram, const QString& pattern, qint32 type) {
  // The collection counts from 1, so Item(1) is the first match.
  const qx::com::Ptr<QXObjects> found = listOf(diagram.GetFilteredSymbols(pattern, type));
  if (!found->IsMoreThan(0)) return {};
  return symbolOf(found->Item(1));
}

// Every symbol of the diagram, read at once.
qx::com::Ptr<QXObjects> allSymbols(Diagram& diagram) {
  const qx::com::Ptr<QXObjects> all = listOf(diagram.GetAllSymbols());
  all->ReadAll();
  return all;
}

// The style is looked up by its localized name, so the text id has to match a named style in the
// program's language.
void applyNamedStyle(const qx::com::Ptr<Symbol>& symbol, qint32 styleNameId) {
  ApplyTextStyleToSymbols(qx::com::ObjectRef(symbol), NamedStylesSection(LocalString(styleNameId)), 0);
}

// Removes a symbol of the current diagram through the engine, on a read-only diagram too, and
// drops its wrapper from the diagram's cache.
void deleteFromCurrentDiagram(const qx::com::Ptr<Symbol>& symbol) {
  // The engine is given the current diagram's handle, so the symbol must belong to that diagram.
  // This binds FillHeatMapLegend too, which deletes a sample of the diagram it was passed.
  const qx::com::Ptr<Diagram> current = currentDiagram();
  QVariantList args{current->Handle(), symbol->Handle()};
  CheckImfResult(ImfCall("QXDeleteSymbol", args));
  // The engine call goes past the wrapper objects, so the modified mark and the symbol cache are
  // brought up to date by hand, after the result has been checked.
  if (const qx::com::Ptr<Diagram> owner = symbol->parentDiagram()) {
    owner->markModified();
    owner->RemoveSymbolFromCollection(qx::com::ObjectRef(symbol));
  }
}

// The height of "Legend" in the frame's font on the active diagram window's screen; 0 when it
// cannot be measured.
qint32 measuredTitleHeight(Symbol& frame, qint32 diagramHandle) {
  const QByteArray face = frame.GetFontFace(0).toLocal8Bit();
  const qint32 height = frame.GetFontHeight(0);
  const qint32 flags = frame.GetFontFlags(0);
  qint32 unused = 0;
  const qint32 font = qxdesign().hCreateNewFontInner(face, height, flags, unused, 0);
  // The guards run in reverse order on every way out: the device context goes first, then the
  // font.
  const auto deleteFont = qScopeGuard([font] {
    if (font) qx::gfx::deleteObject(qx::gfx::Handle(font));
  });
  // The active diagram window, else the diagram's own control (its handle is the diagram's).
  QWidget* window = qxuiServiceCalls().ActiveDiagramForm();
  if (!window && diagramHandle) window = qx::ui::windowFromHandle(qx::ui::HWND(diagramHandle));
  const qx::gfx::Handle dc = window ? qx::gfx::createWindowDC(window) : 0;
  const auto deleteDc = qScopeGuard([dc] {
    if (dc) qx::gfx::deleteDC(dc);
  });
  const QByteArray text = kLegendName.toLocal8Bit();
  qint32 width = 0, measured = 0;
  qxdesign().iGetTextExtentXY(qint32(dc), font, text, qint32(text.size()), width, measured);
  return measured;
}

}  // namespace

void CreateHeatMapLegend(Diagram& diagram, const QString& analyticName, const Depictions& depictions, qint32 mask) {
  if (mask == kDepictSelect) return;
  try {
    Encyclopedia& ency = encyclopedia();
    ency.setOpenObjectsAsReadOnly(true);
    // Declared inside the try block, so the switch is back off before the handler runs. It also
    // undoes the switching on done by FindLegendSample during the fill.
    const auto readWriteAgain = qScopeGuard([&ency] { ency.setOpenObjectsAsReadOnly(false); });
    // A frame still named "Legend" is filled as it is, without measuring its title again.
    qx::com::Ptr<Symbol> frame = firstFiltered(diagram, kLegendName, kLegendFrameType);
    if (frame) {
      FillHeatMapLegend(diagram, frame, depictions, analyticName, mask);
      return;
    }
    // The symbols read once: the frame is looked for among them, and when none is found the
    // new frame is placed after them.
    QList<qx::com::Ptr<Symbol>> symbols;
    {
      const qx::com::Ptr<QXObjects> all = listOf(diagram.GetAllSymbols());
      // Catches a frame that carries the marker under another name. The loop stops at the first
      // one, so symbols is complete only when no frame was found, which is the one case that uses
      // it.
      for (qint32 i = 0; !frame && all->IsMoreThan(i); ++i) {
        qx::com::Ptr<Symbol> symbol = symbolOf(all->Item(i + 1));
        if (symbol->QXType() == kLegendFrameType && symbol->GetProperty(kLegendProperty) == kYes) frame = symbol;
        symbols.append(std::move(symbol));
      }
    }
    const bool created = !frame;
    if (created) {
      frame = symbolOf(diagram.CreateSymbol(kLegendName, kLegendFrameType));
      frame->SetProperty(kLegendProperty, kYes);
      applyNamedStyle(frame, kFrameStyleText);
      frame->setXSize(kFrameWidth);
      frame->setYSize(kFrameHeight);
      // Right of the right-most symbol at a positive XPos, its top at that symbol's middle.
      const auto rightMostOf = [](const QList<qx::com::Ptr<Symbol>>& list) {
        qx::com::Ptr<Symbol> rightMost;
        qint32 greatest = 0;
        for (const qx::com::Ptr<Symbol>& symbol : list) {
          const qint32 x = symbol->XPos();
          // The strict comparison lets the first of several equal symbols win and skips positions
          // of 0 or less, so the result may be null.
          if (x > greatest) {
            greatest = x;
            rightMost = symbol;
          }
        }
        return std::pair(rightMost, greatest);
      };
      // The new frame is among the diagram's symbols now: right of all the others it is the
      // right-most; level with the right-most of them, their order decides, so the diagram's
      // symbols are read again in it.
      auto [rightMost, greatest] = rightMostOf(symbols);
      const qint32 frameX = frame->XPos();
      // If the new frame is itself the right-most symbol, it is moved relative to its own
      // position.
      if (frameX > greatest)
        rightMost = frame;
      else if (frameX == greatest && greatest > 0) {
        QList<qx::com::Ptr<Symbol>> again;
        for (const QVariant& item : allSymbols(diagram)->NewEnum()) again.append(symbolOf(qx::com::toObjectRef(item)));
        rightMost = rightMostOf(again).first;
      }
      // Without any symbol at a positive XPos the frame stays where CreateSymbol put it.
      if (rightMost) {
        frame->setYPos(roundHalfEven(rightMost->YPos() - rightMost->YSize() / 2.0));
        // XPos is the right edge, so the frame's own width is added: a neighbour at 900 and a
        // width of 400 give 1350, which puts the left edge at 950, 50 to the right of the
        // neighbour.
        frame->setXPos(rightMost->XPos() + frame->XSize() + kFrameGap);
      }
    }
    const qint32 titleHeight = measuredTitleHeight(*frame, diagram.Handle()) + kTitleMargin;
    // A new frame takes the measured height exactly, even below its first 40; a found one only
    // grows. A measured 18 gives 48, and a title that cannot be measured gives 30.
    if (frame->YSize() < titleHeight || created) frame->setYSize(titleHeight);
    FillHeatMapLegend(diagram, frame, depictions, analyticName, mask);
  } catch (const std::exception& e) {
    logFailure(e, "CreateHeatMapLegend");
  }
}

// Adds the analytic's row or refreshes the existing one. The frame may be moved and enlarged on
// the way. A failure is logged and leaves the changes made up to then in place.
void FillHeatMapLegend(Diagram& diagram, qx::com::Ptr<Symbol>& frame, const Depictions& depictions,
                       const QString& analyticName, qint32 mask) {
  if (mask == kDepictSelect || mask == 0) return;
  try {
    const QString style = NamedStylesSection(LocalString(kRowStyleText));
    QVariantList mode{0};
    ImfCall("QXGetIMFMode", mode);
    const bool duplicateCheck = (mode[0].toInt() & kImfModeDuplicateCheck) != 0;
    // The engine's duplicate check is off while the row and the sample are created. It is touched
    // only if it was on, so a caller that had switched it off finds it off afterwards.
    if (duplicateCheck) {
      QVariantList off{kImfDuplicateCheckOff};
      ImfCall("QXSetIMFMode", off);
    }
    const auto checkAgain = qScopeGuard([duplicateCheck] {
      if (!duplicateCheck) return;
      // The guard may run while another exception is unwinding, and an exception that left it
      // would end the program, so a failure here is logged on the spot.
      try {
        QVariantList on{kImfDuplicateCheckOn};
        ImfCall("QXSetIMFMode", on);
      } catch (const std::exception& e) {
        logFailure(e, "FillHeatMapLegend");
      }
    });

    // Symbol names are cut to the legend's length, and the full name goes into the Description.
    // DeleteLegendRow has to cut in the same way, or it would not find the row.
    const QString rowName = analyticName.left(kLegendNameLength);
    qx::com::Ptr<Symbol> row = firstFiltered(diagram, rowName, kLegendRowType);
    const bool newRow = !row;
    if (newRow) {
      row = symbolOf(diagram.CreateSymbol(rowName, kLegendRowType));
      ApplyTextStyleToSymbols(qx::com::ObjectRef(row), style, 0);
    }
    row->SetProperty(QStringLiteral("Description"), analyticName);
    row->SetProperty(kLegendProperty, kYes);
    // The sample's size, "width height"; fewer than two numbers end the fill here.
    const QStringList size = qx::vb::Split(row->GetField(kFieldSampleSize), QStringLiteral(" "));
    if (size.size() < 2) qx::com::raiseError(qx::com::SubscriptOutOfRange);
    const double w = qx::vb::CDbl(size.at(0));
    const double h = qx::vb::CDbl(size.at(1));
    // A tall sample size raises the row above the minimum: 30 gives 40, and 55 gives 55.
    const double rowHeight = h > kRowHeight ? h : kRowHeight;
    qint32 keptHeight = frame->YSize();

    qx::com::Ptr<Symbol> sample;
    // An icon is shown by the row itself and needs no sample. Any mask with a fill colour, font or
    // pen bit passes this test, which is why sample can be used without a null check below.
    const bool withSample = mask != kDepictIcon && mask != (kDepictIcon | kDepictSelect);
    qint32 x = 0, y = 0;
    if (newRow) {
      // Size and bottom edge grow by the same amount, so the top stays and the room appears below.
      // A frame at YPos 500, 48 high, with a row of 40 becomes 88 high at YPos 540, and the row's
      // y is 525.
      frame->setYSize(roundHalfEven(frame->YSize() + rowHeight));
      frame->setYPos(roundHalfEven(frame->YPos() + rowHeight));
      keptHeight = frame->YSize();
      y = frame->YPos() - kRowBottomMargin;
      // With the left edge at 950 the sample goes to 999; the row then goes to 999 + 45 + w, so
      // 1074 for a width of 30.
      x = frame->XPos() - frame->XSize() + kSampleLeft;
      if (withSample) sample = CreateLegendSample(diagram, rowName, x, y, w, h);
      x = roundHalfEven(x + kSampleToText + w);
    } else {
      y = row->YPos();
      x = row->XPos();
      qint32 sampleX = 0;
      // An existing row keeps its place. The old sample has to be deleted before the new one is
      // made, because CreateLegendSample would otherwise return it with its earlier formatting.
      // Its XPos is read first so that the new one takes the same column.
      if (const qx::com::Ptr<Symbol> old = FindLegendSample(diagram, rowName)) {
        sampleX = old->XPos();
        deleteFromCurrentDiagram(old);
      }
      // 0 stands for "no old sample" and gives the column used for new rows.
      if (sampleX == 0) sampleX = frame->XPos() - frame->XSize() + kSampleLeft;
      if (withSample) sample = CreateLegendSample(diagram, rowName, sampleX, y, w, h);
    }

    if (mask & kDepictFillColor) {
      const qint32 colour = qx::vb::CLng(GetDepictionValue(kDepictFillColor, depictions));
      // A colour of 0 or less leaves the sample's own fill colour.
      if (colour > 0) sample->setFillColor(colour);
    }
    if (mask & kDepictFont) ApplyFontDepiction(*sample, depictions);
    if (mask & kDepictPen) ApplyPenDepiction(*sample, depictions);
    if (mask & kDepictIcon) {
      const QString icon = GetDepictionValue(kDepictIcon, depictions);
      if (!icon.isEmpty()) {
        row->SetProperty(QStringLiteral("SymDepiction"), icon);
        row->SetProperty(QStringLiteral("SymDepictionEdge"), QStringLiteral("Left"));
        row->SetProperty(QStringLiteral("SymDepictionAlign"), QStringLiteral("Center"));
      }
    }

    row->setXPos(x);
    row->setYPos(y);
    // Both place fields get the same text, x and y with a space between, such as "1074 525".
    const QString place = QString::number(x) + u' ' + QString::number(y);
    row->SetField(kFieldRowPlaceAgain, place);
    row->SetField(kFieldRowPlace, place);

    // Wide enough for the row, the left edge kept.
    const qint32 left = frame->XPos() - frame->XSize();
    // Uses the row's position as read back after it was placed. With the left edge at 950 and the
    // row at 1400, need is 465, so a 400 wide frame gets XPos 1415 and width 465, and its left
    // edge stays at 950.
    const qint32 need = row->XPos() + kRightMargin - left;
    if (frame->XSize() < need) {
      frame->setXPos(left + need);
      frame->setXSize(need);
    }
    // Never lower than it was made for the rows, the bottom kept where the rows need it.
    if (frame->YSize() < keptHeight) {
      // The position comes first because the shift is worked out from the old height: 88 kept
      // against 60 now moves YPos by 28.
      frame->setYPos(frame->YPos() + keptHeight - frame->YSize());
      frame->setYSize(keptHeight);
    }
  } catch (const std::exception& e) {
    logFailure(e, "FillHeatMapLegend");
  }
}

// Returns the row's existing sample unchanged if there is one; x, y and height matter only for a
// new one. The new symbol has no name of its own and is tied to its row through the marker
// property, which is what FindLegendSample looks for.
qx::com::Ptr<Symbol> CreateLegendSample(Diagram& diagram, const QString& rowName, qint32 x, qint32 y, double width,
                                        double height) {
  Q_UNUSED(width);
  if (qx::com::Ptr<Symbol> found = FindLegendSample(diagram, rowName)) return found;
  const qx::com::Ptr<Symbol> sample = symbolOf(diagram.CreateSymbol(QString(), kLegendFrameType));
  sample->setYSize(kLegendSampleSize);
  sample->setXSize(kLegendSampleSize);
  sample->setXPos(x);
  // Centres the sample on the height given for the row: with y 525, height 30 and a sample 20
  // high, YPos is 520, so both have their middle at 510.
  sample->setYPos(roundHalfEven(y - height / 2 + sample->YSize() / 2.0));
  sample->SetProperty(kLegendProperty, rowName);
  return sample;
}

// Returns null when no sample carries the value. The read-only switch stays on at return;
// CreateHeatMapLegend and RemoveHeatMapLegend turn it off when they are done.
qx::com::Ptr<Symbol> FindLegendSample(Diagram& diagram, const QString& value) {
  encyclopedia().setOpenObjectsAsReadOnly(true);
  const qx::com::Ptr<QXObjects> samples = listOf(diagram.GetFilteredSymbols(QString(), kLegendFrameType));
  samples->ReadAll();
  const qint32 count = samples->Count();
  for (qint32 i = 1; i <= count; ++i) {
    const qx::com::Ptr<Symbol> symbol = symbolOf(samples->Item(i));
    if (symbol->GetProperty(kLegendProperty) == value) return symbol;
  }
  return {};
}

// Returns true in every case, also when the depiction holds no font that can be parsed; the symbol
// is then left as it was.
bool ApplyFontDepiction(Symbol& symbol, const Depictions& depictions) {
  qint32 colour = 0;
  // A new font starts with the platform's default face and size.
  const QFont platformFont;
  DepictionFont font;
  font.name = platformFont.family();
  // Qt gives -1 for a font sized in pixels; the size check below then leaves the symbol's height
  // alone.
  font.size = qRound(platformFont.pointSizeF());
  if (!ParseFontContent(GetDepictionValue(kDepictFont, depictions), colour, font)) return true;
  symbol.SetField(kFieldText, QStringLiteral("A"));
  qint32 flags = 0;
  if (font.bold) flags += SFTBOLD;
  if (font.italic) flags += SFTITALIC;
  if (font.strikethrough) flags += SFTSTRIKEOUT;
  if (font.underline) flags += SFTUNDERLINE;
  if (colour > 0) {
    flags += kFontColourSet;
    symbol.setFontColor(colour);
  }
  // Written even when the sum is 0, which clears flags the symbol had before.
  symbol.SetField(kFieldFontFlags, QString::number(flags));
  // The field counts in tenths of the size: 12 is written as "120".
  if (font.size > 0) symbol.SetField(kFieldFontHeight, QString::number(font.size * 10));
  if (!font.name.isEmpty()) symbol.SetField(kFieldFontFace, font.name);
  return true;
}

bool ApplyPenDepiction(Symbol& symbol, const Depictions& depictions) {
  qint32 colour = 0, style = 0;
  // Colour and style apply independently, and a value of 0 or less keeps what the symbol has. The
  // result is true even if nothing could be parsed.
  if (ParsePenContent(GetDepictionValue(kDepictPen, depictions), colour, style)) {
    if (colour > 0) symbol.setPenColor(colour);
    if (style > 0) symbol.setPenStyle(style);
  }
  return true;
}

// Takes out one analytic's row and sample and keeps the frame. Without a frame named "Legend" the
// rows are not looked for.
void RemoveHeatMapLegend(const QString& analyticName) {
  try {
    const qx::com::Ptr<Diagram> current = currentDiagram();
    if (const qx::com::Ptr<Symbol> frame = firstFiltered(*current, kLegendName, kLegendFrameType))
      DeleteLegendRow(frame, analyticName);
    // Undoes the switch that FindLegendSample turned on. DeleteLegendRow logs its own failures, so
    // a failed deletion there still gets here.
    encyclopedia().setOpenObjectsAsReadOnly(false);
  } catch (const std::exception& e) {
    logFailure(e, "RemoveHeatMapLegend");
  }
}

void DeleteLegendRow(const qx::com::Ptr<Symbol>& frame, const QString& analyticName) {
  Q_UNUSED(frame);
  try {
    const QString rowName = analyticName.left(kLegendNameLength);
    const qx::com::Ptr<Diagram> current = currentDiagram();
    const qx::com::Ptr<Symbol> row = firstFiltered(*current, rowName, kLegendRowType);
    // The sample is searched for only after its row was found and deleted, so a sample without a
    // row stays.
    if (!row) return;
    deleteFromCurrentDiagram(row);
    if (const qx::com::Ptr<Symbol> sample = FindLegendSample(*current, rowName)) deleteFromCurrentDiagram(sample);
  } catch (const std::exception& e) {
    logFailure(e, "DeleteLegendRow");
  }
}

// Deletes just the frame symbol; rows and samples on the diagram stay. LegendHasContents tells
// beforehand whether something still lies in the frame.
void DeleteHeatMapLegend() {
  try {
    const qx::com::Ptr<Diagram> current = currentDiagram();
    if (const qx::com::Ptr<Symbol> frame = firstFiltered(*current, kLegendName, kLegendFrameType))
      deleteFromCurrentDiagram(frame);
  } catch (const std::exception& e) {
    logFailure(e, "DeleteHeatMapLegend");
  }
}

// Unlike its neighbours this routine catches nothing, so a failure reaches the caller. False means
// either no frame or an empty one.
bool LegendHasContents() {
  const qx::com::Ptr<Diagram> current = currentDiagram();
  const qx::com::Ptr<QXObjects> all = allSymbols(*current);
  qx::com::Ptr<Symbol> frame;
  const QVariantList symbols = all->NewEnum();
  for (const QVariant& item : symbols) {
    const qx::com::Ptr<Symbol> symbol = symbolOf(qx::com::toObjectRef(item));
    if (symbol->QXType() == kLegendFrameType && symbol->name() == kLegendName) {
      frame = symbol;
      break;
    }
  }
  if (!frame) return false;
  for (const QVariant& item : symbols)
    if (IsSymbolWithin(*frame, *symbolOf(qx::com::toObjectRef(item)))) return true;
  return false;
}

// Compares the left, top, right and bottom edges in turn; touching edges count as inside. An outer
// symbol at XPos 1350, 400 wide, spans 950 to 1350 and so holds an inner one from 950 to 1074.
bool IsSymbolWithin(Symbol& outer, Symbol& inner) {
  if (outer.XPos() - outer.XSize() > inner.XPos() - inner.XSize()) return false;
  if (outer.YPos() - outer.YSize() > inner.YPos() - inner.YSize()) return false;
  if (outer.XPos() < inner.XPos() || outer.YPos() < inner.YPos()) return false;
  // Name and type must both differ. Legend samples share the frame's type, so a leftover sample
  // does not count as contents, while a row of another type and name does.
  return inner.name() != outer.name() && inner.QXType() != outer.QXType();
}

}  // namespace qx::main::heatmaps
