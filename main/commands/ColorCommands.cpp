/*
 * Handles clicks on the colour tools and remembers the colour chosen for each kind of style. A
 * tool name is split into kind and suffix, and the suffix selects the action: apply again,
 * automatic, dialog or palette entry. A new choice is first recorded in a table shared by the
 * functions here, while the picker's marks and icon are brought up to date, and is then sent to
 * the selected symbols through the services engine. That order matters, because the sending step
 * reads the colour back from the table instead of taking it as an argument.
 */
#include "main/commands/ColorCommands.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellHelpers.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

#include <QBuffer>
#include <QHash>
#include <QPainter>

#include <cmath>
#include <functional>

namespace qx::main {
namespace {

using qx::com::Ptr;

// The state recorded for a kind: a colour, or automatic (the kind's default is shown). An
// explicit flag: no colour number can be mistaken for it.
struct ColorState {
  bool automatic = true;
  qint32 colour = 0;
};

// Keyed by kind, such as FILL or FONT. A kind without an entry counts as automatic, so clearing
// the table puts every kind back to its default.
QHash<QString, ColorState>& colorStates() {
  static QHash<QString, ColorState> states;
  return states;
}

// White for fills, black for the other kinds.
qint32 defaultColourOf(const QString& kind) { return kind == u"FILL" ? 0xFFFFFF : 0; }

// The colour value of the main window's palette entry, -1 outside 0 to 14.
qint32 paletteColour(qint64 index) {
  const auto& table = commandBarsState().gColorTable;
  return index >= 0 && index < qint64(table.size()) ? table[size_t(index)] : -1;
}

QString truth(bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

}  // namespace

void ResetColorStates() { colorStates().clear(); }

// Builds one parameter text and hands it to the engine in a single call. True means that the call
// was made, not that the engine accepted the values. A ComError from the bag or the engine reaches
// the caller.
bool SendStyleToSelection(const QList<QPair<QString, QString>>& values) {
  const Ptr<qx::com::Object> bag = qx::com::createObject(QLatin1String(kParamBagClass));
  if (!bag) {
    WriteLogLine(QStringLiteral("SetSymbolStyle: no parameter bag; nothing sent"));
    return false;
  }
  QVariant text = QString();
  QList<QPair<QString, QString>> all{{QStringLiteral("bSelectedSymbols"), QStringLiteral("True")}};
  all += values;
  // The text goes by reference through each SetValue, and what it holds after the last pair is
  // what the engine gets. One refused value ends the function before the engine is called, so a
  // partial style is not sent.
  for (const auto& [key, value] : all) {
    if (!qx::vb::CBool(qx::com::call(bag, "SetValue", {key, value, qx::com::byRef(text)}))) {
      WriteLogLine(QStringLiteral("SetSymbolStyle: the value of %1 could not be written; nothing sent").arg(key));
      return false;
    }
  }
  QVariant rc = 0;
  // The engine's result code is not looked at: it applies what it can.
  qx::com::call(state().gServicesEngine, "SetSymbolStyle", {text, qx::com::byRef(rc)});
  return true;
}

// Splits COLOR_FILL_3 into kind FILL and suffix 3; a missing part comes back empty. The colour
// returned is the one recorded for the kind, not the palette colour that the suffix names.
void ParseColorToolName(const QString& name, qint32& colour, bool& automatic, qint32& defaultColour, QString& kind,
                        QString& suffix) {
  const QStringList parts = name.split(QLatin1Char('_'));
  kind = parts.value(1);
  suffix = parts.value(2);
  // For any other prefix the colour, the flag and the default keep the values the caller gave
  // them, so callers must initialise them.
  if (parts.value(0) + QLatin1Char('_') != u"COLOR_") return;
  defaultColour = defaultColourOf(kind);
  const auto found = colorStates().constFind(kind);
  if (found == colorStates().cend() || found->automatic) {
    automatic = true;
    colour = defaultColour;
  } else {
    automatic = false;
    colour = found->colour;
  }
}

// Sends the recorded state of the kind, whatever suffix the name has. The colour goes as a decimal
// number, so white is 16777215, and it is sent along with the automatic flag even when that flag
// is TRUE.
void ApplyColorToSelection(QXToolbar* atb, const QString& name) {
  qint32 colour = 0, defaultColour = 0;
  bool automatic = false;
  QString kind, suffix;
  qx::com::ignoreComError([&] { ParseColorToolName(name, colour, automatic, defaultColour, kind, suffix); });
  QList<QPair<QString, QString>> values;
  const QString number = QString::number(colour);
  if (kind == u"FONT") {
    // The text part the selector names: the name texts, the GC texts, the other texts, else all.
    QString property = QStringLiteral("FontColor");
    // When the selector is missing or fails, the property stays FontColor.
    qx::com::ignoreComError([&] {
      const Ptr<QXToolbarTool> selector = atb->Tools()->item(QStringLiteral("QXIDM_10049"));
      if (!selector) return;
      const QString part = selector->Text();
      if (part == LocalString(852)) property = QStringLiteral("FontColor_ForName");
      else if (part == LocalString(853)) property = QStringLiteral("FontColor_ForGC");
      else if (part == LocalString(854)) property = QStringLiteral("FontColor_ForOther");
    });
    values = {{property, number}, {QStringLiteral("bFontAutomatic"), truth(automatic)}};
  } else if (kind == u"FILL") {
    values = {{QStringLiteral("FillColor"), number}, {QStringLiteral("bFillAutomatic"), truth(automatic)}};
  } else {
    // Every kind other than FONT and FILL is treated as a pen colour.
    values = {{QStringLiteral("PenColor"), number}, {QStringLiteral("bPenAutomatic"), truth(automatic)}};
  }
  qx::com::ignoreComError([&] { SendStyleToSelection(values); });
}

// Returns true only when a new colour or automatic was chosen. A click on the picker itself, whose
// name has no suffix, applies the recorded colour again and returns false.
bool RunColorCommand(QXToolbar* atb, QXToolbarTool* tool) {
  if (!tool) return false;
  qint32 colour = 0, defaultColour = 0;
  bool automatic = false;
  QString kind, suffix;
  const QString name = tool->name();
  qx::com::ignoreComError([&] { ParseColorToolName(name, colour, automatic, defaultColour, kind, suffix); });
  bool chosen = false;
  if (suffix.isEmpty()) {
    ApplyColorToSelection(atb, name);
  } else if (suffix == u"AUTOMATIC") {
    automatic = true;
    colour = defaultColour;
    chosen = true;
  } else if (suffix == u"MORECOLOR") {
    // A failing dialog counts as cancelled.
    qx::com::ignoreComError([&] {
      qint32 owner = 0;
      // Without a main window handle the dialog still opens, with owner 0.
      qx::com::ignoreComError([&] { owner = windowCalls().MainWindowHandle(); });
      const Ptr<qx::com::Object> dialog = qx::com::createObject(QStringLiteral("QXUtils.QXCommonDlg"));
      if (!dialog) return;
      // The dialog starts from the colour in force for the kind, which is the default when the
      // kind is automatic.
      QVariant start = colour;
      const QVariantMap picked =
          qx::com::call(dialog, "ShowColor2", {owner, true, qx::com::byRef(start)}).toMap();
      if (picked.isEmpty()) return;
      const bool cancelled = picked.value(QStringLiteral("bCanceled")).toInt() != 0;
      if (cancelled) return;
      colour = picked.value(QStringLiteral("oSelectedColor")).toInt();
      automatic = false;
      chosen = true;
    });
  } else {
    // A palette entry: the suffix read as a leading number, rounded.
    const double n = qx::vb::Val(suffix);
    const qint64 index = std::llround(n);
    const qint32 c = paletteColour(index);
    // An index outside the palette gives -1 and chooses nothing. A suffix of 2.5 rounds to index
    // 3.
    if (c >= 0 && std::isfinite(n)) {
      colour = c;
      automatic = false;
      chosen = true;
    }
  }
  if (chosen) {
    // Must come before the call below, which reads the new colour from the recorded states.
    SetColorToolState(atb, name, true, colour, automatic);
    ApplyColorToSelection(atb, name);
  }
  return chosen;
}

// Draws the base scaled to 16 by 16 and covers its bottom four rows with the colour. A null base
// leaves just the bar on a transparent ground.
QImage DrawColorBar(const QImage& base, qint32 colour) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  if (!base.isNull()) p.drawImage(QRect(0, 0, 16, 16), base);
  // The lowest byte is red and the third is blue: 0xFF8000 gives red 0, green 128, blue 255.
  const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(QRect(0, 12, 16, 4));
  return image;
}

// With store set, records the given colour or automatic flag for the kind. Without it, both
// arguments are ignored and the recorded state is used, which only refreshes the tools. The tool
// updates run in separate guarded steps, so a ComError in one does not stop those after it.
void SetColorToolState(QXToolbar* atb, const QString& name, bool store, qint32 colour, bool automatic) {
  qint32 recorded = 0, defaultColour = 0;
  bool recordedAutomatic = true;
  QString kind, suffix;
  qx::com::ignoreComError([&] { ParseColorToolName(name, recorded, recordedAutomatic, defaultColour, kind, suffix); });
  if (store) {
    // Both branches below insert the kind again when store is set.
    colorStates().remove(kind);
  } else {
    colour = recorded;
    automatic = recordedAutomatic;
  }
  QString marked;
  if (automatic) {
    if (store) colorStates().insert(kind, ColorState{true, 0});
    // The icon's bar then shows the kind's default, whatever colour was passed in.
    colour = defaultColour;
    marked = QStringLiteral("COLOR_") + kind + QStringLiteral("_AUTOMATIC");
  } else {
    const auto& table = commandBarsState().gColorTable;
    // The first palette match wins. A colour from the dialog that is not in the palette leaves the
    // name empty, so no entry is checked.
    for (size_t i = 0; i < table.size(); ++i)
      if (table[i] == colour) {
        marked = QStringLiteral("COLOR_") + kind + QLatin1Char('_') + QString::number(i);
        break;
      }
    if (store) colorStates().insert(kind, ColorState{false, colour});
  }
  const QString pickerName = QStringLiteral("COLOR_") + kind;
  qx::com::ignoreComError([&] {
    QXToolbarBand* band = atb->Bands()->find(pickerName);
    if (!band) return;
    // The band supplies only the names; the tools changed are those of the toolbar's own
    // collection. Each entry has its own guard, so one that fails does not keep the others
    // checked.
    for (qint32 i = 0; i < band->Tools()->Count(); ++i) {
      qx::com::ignoreComError([&] {
        const Ptr<QXToolbarTool> entry = atb->Tools()->item(band->Tools()->itemAt(i)->name());
        if (!entry) return;
        entry->setChecked(false);
        entry->setROState(1);
      });
    }
  });
  // Follows the loop that unchecks the whole band, which would otherwise clear this mark too.
  if (!marked.isEmpty()) {
    qx::com::ignoreComError([&] {
      if (const Ptr<QXToolbarTool> entry = atb->Tools()->item(marked)) entry->setChecked(true);
    });
  }
  qx::com::ignoreComError([&] {
    const Ptr<QXToolbarTool> picker = atb->Tools()->item(pickerName);
    if (!picker) return;
    // The base picture is the picker's own picture (its id + 1000), with its transparency: a
    // bitmap of that number, else the icon the program ships for its tools.
    QImage base;
    // If the picture cannot be loaded, the base stays null and the icon is drawn without it.
    qx::com::ignoreComError([&] {
      qx::com::ObjectRef picture = LoadIconSetPicture(picker->toolID() + 1000, 0);
      if (picture.isNothing()) picture = LoadIconSetPicture(picker->toolID() + 1000, 1);
      if (!picture.isNothing()) base = qx::com::get(picture, "Image").value<QImage>();
    });
    const QImage icon = DrawColorBar(base, colour);
    // An icon keeps the transparency that a bitmap would lose.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "ICO");
    picker->SetPicture(qx::com::call(QXUtilitiesObject(), "QX_Util_PictureFromByteArray", {bytes}));
    picker->setROState(1);
  });
  qx::com::ignoreComError([&] { atb->setUpdate(true); });
}

}  // namespace qx::main
