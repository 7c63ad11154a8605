/*
 * Keeps the text-style tools in step with the symbols selected in the active diagram, and sends a
 * clicked tool's value back to them. UpdateSymbolStyleToolbar reads the symbols' style strings
 * from the engine, reduces them to what they share and shows that; ApplySymbolStyle and
 * ApplyTextAlignment turn a click into key and value pairs for SendStyleToSelection. The text part
 * picked in QXIDM_10049 decides which font keys are read and written. Clicks arrive through the
 * command table at the end. Many steps ignore their own COM errors, so that one missing tool does
 * not stop the rest.
 */
#include "main/commands/SymbolStyleToolbar.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commands/ColorCommands.h"
#include "main/commands/CommandHandlers.h"
#include "main/commands/MatrixCommands.h"
#include "main/commands/PenCommands.h"
#include "main/commands/SymbolStyleCombos.h"
#include "main/commands/SymbolStyleObjects.h"
#include "main/commands/TextStyleText.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/DiagramWindowSelection.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/StartupSettingsState.h"

#include "platform/ui/Beep.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/WindowHandles.h"
#include "platform/vb/Conversions.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace qx::main {
namespace {

using qx::com::Ptr;

const QString kBand = QStringLiteral("Symbol Style");
// The dialog component (XmlCommandDialog) that measures the font names.
const QString kMeasuringDialogClass = QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}");

bool bidirectional() { return qxdesign().bIsBiDirectionalLanguageVersion() != 0; }

// The named tool of the toolbar's main tools; 91 when there is none.
Ptr<QXToolbarTool> toolOf(QXToolbar* toolbar, const QString& name) {
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  Ptr<QXToolbarTool> tool = toolbar->Tools()->item(name);
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, name);
  return tool;
}

// The lookup and the change share one guard, so a missing tool or a null toolbar (both raise 91 in
// toolOf) is passed over and the caller goes on with its next tool.
void setText(QXToolbar* toolbar, const char* name, const QString& text) {
  qx::com::ignoreComError([&] { toolOf(toolbar, QLatin1String(name))->setText(text); });
}
void setChecked(QXToolbar* toolbar, const char* name, bool on) {
  qx::com::ignoreComError([&] { toolOf(toolbar, QLatin1String(name))->setChecked(on); });
}
// Marks the named tool of the main toolbar; a tool that is not there is passed over.
void enableNamed(QXToolbar* atb, const QString& name, bool enable) {
  qx::com::ignoreComError([&] { EnableTool(toolOf(atb, name).get(), enable); });
}

// The window hooks shared by the functions below. They are empty until setSymbolStyleWindows fills
// them, so each use tests the hook before calling it.
SymbolStyleWindows& windows() {
  static SymbolStyleWindows installed;
  return installed;
}

// The active diagram window (null when the active window is none) and its selection.
QWidget* activeDiagramForm() { return windows().activeDiagramForm ? windows().activeDiagramForm() : nullptr; }

QVariant selectedSymbols(QWidget* form) {
  return paneOf<DiagramWindowSelection>(form).selectedSymbols();
}
qint32 selectedCount(QWidget* form) { return qx::vb::CLng(qx::com::get(selectedSymbols(form), "Count")); }
// The index counts from 1: callers take 1 for the first symbol and run from 2 to the count for the
// others.
qint32 selectedSymbol(QWidget* form, qint32 index) {
  return qx::vb::CLng(qx::com::call(selectedSymbols(form), "Item", {index}));
}

// The current diagram's engine handle: Application.Encyclopedia.GetCurrentDiagram().Handle.
qint32 currentDiagramHandle() { return symbolStyleObjects().CurrentDiagramHandle(); }

// Returns the engine's result code, where callers take 0 as success. The style is overwritten
// whatever the code is, so test the code before using it. Both outputs go in as typed values by
// reference and are read back after the call.
qint32 getSymbolStyle(qint32 diagram, qint32 symbol, QString& style) {
  QVariant text = QString(), rc = 0;
  qx::com::call(state().gServicesEngine, "GetSymbolStyle", {diagram, symbol, qx::com::byRef(text), qx::com::byRef(rc)});
  style = text.toString();
  return qx::vb::CLng(rc);
}

// The parameter bag's reading of a style parameter string.
class StyleReader {
 public:
  // The value under the key, or nothing when the key is absent.
  std::optional<QString> value(const QString& style, const QString& key) {
    // An absent key (nothing) is kept apart from a key with an empty value (an empty string).
    // Comparing several symbols depends on this: an absent key leaves the gathered value alone,
    // while an empty one counts as a difference.
    QVariant v = QString();
    const bool present = qx::vb::CBool(qx::com::call(bag(), "GetValue", {style, key, qx::com::byRef(v)}));
    if (!present) return std::nullopt;
    return v.toString();
  }
  // As GetValue gives it, present or not.
  QString text(const QString& style, const QString& key) { return value(style, key).value_or(QString()); }
  bool toBoolean(const QString& text) {
    QVariant no = false;
    return qx::vb::CBool(qx::com::call(bag(), "ToBoolean", {text, qx::com::byRef(no)}));
  }

 private:
  // The bag is made at first use and kept as long as the reader lives, so reading many keys of
  // many symbols costs one object creation. If creation gives nothing, 91 is raised and the next
  // call tries again.
  const Ptr<qx::com::Object>& bag() {
    if (!bag_) bag_ = qx::com::createObject(QLatin1String(kParamBagClass));
    if (!bag_) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    return bag_;
  }
  Ptr<qx::com::Object> bag_;
};

// The style the band shows: what the selected symbols share.
struct ShownStyle {
  // An empty text means that the symbols differ or that there is no value; likewise a false flag
  // means off or mixed. Nothing here tells the two cases apart.
  QString fontName, fontHeight, textStyle, textDirection;
  bool bold = false, italic = false, underline = false;
};

// Restores the main window and the pointer that a run over several symbols changed.
class BusyWindow {
 public:
  // Each construction pushes one override cursor and the destructor pops one, so the two must stay
  // paired. That is why copying is deleted: a copy would pop a cursor it had not pushed.
  BusyWindow() {
    if (windows().mainWindow) window_ = windows().mainWindow();
    if (window_) window_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyWindow() {
    if (window_) window_->setEnabled(true);
    QApplication::restoreOverrideCursor();
  }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

 private:
  QWidget* window_ = nullptr;
};

// The recent fonts as stored, newest first, each followed by ",".
QString readRecentFonts() {
  QVariant value = QString();
  // The setting's text comes back through the second argument, which is why it is passed by
  // reference and read after the call.
  qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                {QLatin1String(kRecentFontsKey), qx::com::byRef(value), kRecentFontsMaxLength, MainSection()});
  return value.toString();
}

void writeRecentFonts(const QString& value) {
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {QLatin1String(kRecentFontsKey), value, MainSection()});
}

// The recent list with the font name put in front. A name holding "," would split the list:
// it is applied but not listed.
QString withRecentFont(const QString& stored, const QString& fontName) {
  // Moves a known name to the front instead of listing it twice. With "Arial,Tahoma," stored and
  // "Tahoma" chosen, the last comma goes, the names become Arial and Tahoma, Tahoma is taken out
  // and put first, and the result is "Tahoma,Arial,".
  if (fontName.contains(QLatin1Char(','))) return stored;
  QString list = stored;
  if (list.endsWith(QLatin1Char(','))) list.chop(1);
  // The empty case is handled apart because splitting an empty string gives one empty name, which
  // would then be stored as an entry of its own.
  QStringList names = list.isEmpty() ? QStringList() : list.split(QLatin1Char(','));
  names.removeAll(fontName);
  names.prepend(fontName);
  return names.join(QLatin1Char(',')) + QLatin1Char(',');
}

}  // namespace

// Hands back the hooks that were set before, so that a caller can put them back later.
SymbolStyleWindows setSymbolStyleWindows(SymbolStyleWindows installed) { return std::exchange(windows(), installed); }

// One set of flags for the whole program. ApplySymbolStyle reads them at the moment of a click, so
// a caller has to set them before it runs.
SymbolStyleFlags& symbolStyleFlags() {
  static SymbolStyleFlags flags;
  return flags;
}

// Works out the text part by comparing the selector's text with the localized entries, so both
// must come from the same strings. Any other text, such as string 855, gives -1, which stands for
// keys without a suffix. A missing selector raises 91; callers here ignore that and stay at -1.
qint16 StyleTextPart(QXToolbar* toolbar) {
  const QString part = toolOf(toolbar, QStringLiteral("QXIDM_10049"))->Text();
  if (part == LocalString(852)) return 1;
  if (part == LocalString(853)) return 2;
  if (part == LocalString(854)) return 0;
  return -1;
}

// Parts 0 and -1 both read the keys without a suffix.
QString ReadSuffix(qint16 textPart) {
  return textPart == 1 ? QStringLiteral("_ForName") : textPart == 2 ? QStringLiteral("_ForGC") : QString();
}

// Differs from ReadSuffix for part 0 alone. Bold for part 0 is read from "FontBold" but written to
// "FontBold_ForOther"; for part 2 both are "FontBold_ForGC", and for part -1 both are "FontBold".
QString WrittenSuffix(qint16 textPart) {
  return textPart == 0 ? QStringLiteral("_ForOther") : ReadSuffix(textPart);
}

void ClearSymbolStyleTools(QXToolbar* toolbar) {
  setText(toolbar, "QXIDM_10010", QString());
  setText(toolbar, "QXIDM_10011", QString());
  for (const char* name : {"QXIDM_10012", "QXIDM_10013", "QXIDM_10014", "QXIDM_10016", "QXIDM_10015", "QXIDM_10017"})
    setChecked(toolbar, name, false);
  // A failed language query counts as not bidirectional, so the direction tools are then left as
  // they are.
  bool bidi = false;
  qx::com::ignoreComError([&] { bidi = bidirectional(); });
  if (bidi)
    for (const char* name : {"QXIDM_10044", "QXIDM_10045", "QXIDM_10046"}) setChecked(toolbar, name, false);
}

// Rebuilds the font combo as a block of recent fonts between two caption lines, followed by all
// screen fonts, then widens it and restores its text. Does nothing until the screen fonts are
// loaded, which FillFontCombo does before it calls this. Missing tools or a missing band raise 91
// to the caller.
void LoadRecentFonts(QXToolbar* toolbar) {
  if (!ScreenFontsLoaded()) return;
  // Read before the list is cleared and rebuilt, because it is needed at the end to restore the
  // choice.
  const QString shown = toolOf(toolbar, QStringLiteral("QXIDM_10010"))->Text();
  QXToolbarBand* band = toolbar->Bands()->find(kBand);
  if (!band) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, kBand);
  const Ptr<QXToolbarTool> combo = band->Tools()->item(QStringLiteral("QXIDM_10010"));
  if (!combo) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("QXIDM_10010"));
  const qint32 window = combo->CBHwnd();
  if (combo->CBListCount() > 0) combo->CBListClear();

  QString recent = readRecentFonts();
  if (!recent.isEmpty()) {
    // The stored value ends with ","; only that is dropped, so a value that lost its last ","
    // keeps its last name whole.
    if (recent.endsWith(QLatin1Char(','))) recent.chop(1);
    // The heading is added with the first name that is not blank, and the closing line depends on
    // it. A stored value of just "," therefore adds neither line.
    bool heading = false;
    const QStringList parts = recent.split(QLatin1Char(','));
    // The limit counts stored parts, blank ones included: with a blank among the first five, four
    // names are listed.
    for (qsizetype i = 0; i < parts.size() && i < 5; ++i) {
      const QString name = parts[i].trimmed();
      if (name.isEmpty()) continue;
      if (!heading) combo->CBListAddItem(LocalString(847));
      heading = true;
      combo->CBListAddItem(name);
    }
    if (heading) combo->CBListAddItem(LocalString(848));
  }

  // One measuring component for the run; the control's font metrics where it answers 0.
  const Ptr<qx::com::Object> measurer = qx::com::createObject(kMeasuringDialogClass);
  QWidget* control = qx::ui::windowFromHandle(qx::ui::HWND(window));
  // Without a widget behind the window handle, the application font stands in for the fallback
  // measurement.
  const QFontMetrics metrics(control ? control->font() : QApplication::font());
  qint32 widest = 0;
  for (const QString& name : ScreenFonts()) {
    if (name.trimmed().isEmpty()) continue;
    combo->CBListAddItem(name);
    qint32 width = 0;
    if (measurer) {
      // The arguments are a named list because the call writes its results back into it: the width
      // is read from entry 3 afterwards. Passing a temporary list would lose it.
      QVariantList args{window, qint32(0), name, qint32(0), qint32(0)};
      qx::com::call(measurer, "GDIP_MeasureString", args);
      width = qx::vb::CLng(args.value(3));
    }
    if (width == 0) width = metrics.horizontalAdvance(name);
    widest = std::max(widest, width);
  }
  // With no font measured the combo keeps its width. Otherwise the scroll bar is added, so that it
  // does not cover the end of the longest name: 180 for the text and 17 for the bar give 197.
  if (widest > 0) combo->setCBWidth(widest + VerticalScrollBarWidth());

  // The text shown before is selected again; a text that is no longer listed stays shown.
  const Ptr<QXToolbarTool> main = toolOf(toolbar, QStringLiteral("QXIDM_10010"));
  const qint32 index = main->CBListFindItem(shown);
  if (index > 0) main->setCBListIndex(index);
  else main->setText(shown);
}

// Changes whether the tools can be used and leaves their texts and checks alone; callers that also
// want them emptied call ClearSymbolStyleTools first.
void EnableSymbolStyleTools(QXToolbar* toolbar, bool enable) {
  for (const char* name : {"QXIDM_10060", "id_ManageNamedStyle", "QXIDM_10010", "QXIDM_10011", "QXIDM_10012",
                           "QXIDM_10013", "QXIDM_10014", "QXIDM_10016", "QXIDM_10015", "QXIDM_10017"})
    enableNamed(toolbar, QLatin1String(name), enable);
  bool bidi = false;
  qx::com::ignoreComError([&] { bidi = bidirectional(); });
  if (bidi)
    for (const char* name : {"QXIDM_10044", "QXIDM_10045", "QXIDM_10046"}) enableNamed(toolbar, QLatin1String(name), enable);
}

// Refreshes the combo lists, reads the selection, and then shows the shared style. The number of
// symbols picks one of three ways: below the limit they are read, from the limit up the tools are
// emptied but stay usable, and with none selected they are emptied and disabled. Without a diagram
// window the tools keep their values and states.
void UpdateSymbolStyleToolbar(QXToolbar* toolbar) {
  // Stays -1 when the selector cannot be read, so the keys without a suffix are used.
  qint16 part = -1;
  qx::com::ignoreComError([&] { part = StyleTextPart(toolbar); });
  const QString suffix = ReadSuffix(part);
  qx::com::ignoreComError([&] { LoadRecentFonts(toolbar); });
  qx::com::ignoreComError([&] { FillNamedStyleCombo(toolbar); });

  QWidget* form = nullptr;
  qint32 count = 0;
  qx::com::ignoreComError([&] {
    form = activeDiagramForm();
    if (form) count = selectedCount(form);
  });
  // Held in an optional so that the window is disabled only for several symbols, and so that it is
  // enabled again on whichever way the function ends.
  std::optional<BusyWindow> busy;
  if (count > 1) busy.emplace();

  QXToolbar* atb = nullptr;
  qx::com::ignoreComError([&] { atb = MainToolbar(); });
  // Enabling and clearing go to the main toolbar where there is one, while the style values
  // further down are written to the toolbar passed in.
  if (!atb) atb = toolbar;
  ShownStyle shown;
  bool first = false;
  if (form) {
    qint32 diagram = 0;
    qx::com::ignoreComError([&] { diagram = currentDiagramHandle(); });
    const qint32 limit = startupSettings().gMaxSymbolSelectStyle;
    // The limit itself is not inspected: with a limit of 50, 49 symbols are read one by one and 50
    // take the next branch.
    if (count > 0 && count < limit) {
      StyleReader reader;
      QString style;
      // The first symbol supplies the starting values for the comparison. If it cannot be read,
      // the flag stays false, the others are not read, and no style is shown, though the tools are
      // still enabled.
      qx::com::ignoreComError([&] {
        const qint32 symbol = selectedSymbol(form, 1);
        if (symbol != 0 && diagram != 0 && getSymbolStyle(diagram, symbol, style) == 0) first = true;
      });
      if (first) {
        // Each property has its own guard, so one that fails keeps its empty or false default and
        // the others are still read.
        qx::com::ignoreComError([&] { shown.fontName = reader.text(style, QStringLiteral("FontName") + suffix); });
        qx::com::ignoreComError([&] { shown.fontHeight = reader.text(style, QStringLiteral("FontHeight") + suffix); });
        qx::com::ignoreComError([&] { shown.bold = reader.toBoolean(reader.text(style, QStringLiteral("FontBold") + suffix)); });
        qx::com::ignoreComError([&] { shown.italic = reader.toBoolean(reader.text(style, QStringLiteral("FontItalic") + suffix)); });
        qx::com::ignoreComError([&] { shown.underline = reader.toBoolean(reader.text(style, QStringLiteral("FontUnderline") + suffix)); });
        qx::com::ignoreComError([&] { shown.textStyle = reader.text(style, QStringLiteral("TextStyle")); });
        qx::com::ignoreComError([&] {
          if (bidirectional()) shown.textDirection = reader.text(style, QStringLiteral("TextDirection"));
        });
      }
      if (first && count > 1) {
        // Symbols 2 to count can only take values away. Fonts Arial, Tahoma, Arial give Arial,
        // then empty, and stay empty, since the third name differs from the empty text too.
        for (qint32 i = 2; i <= count; ++i) {
          QString other;
          bool read = false;
          qx::com::ignoreComError([&] {
            const qint32 symbol = selectedSymbol(form, i);
            read = symbol != 0 && diagram != 0 && getSymbolStyle(diagram, symbol, other) == 0;
          });
          // A symbol whose style cannot be read is left out of the comparison and does not blank
          // the result.
          if (!read) continue;
          const auto text = [&](const QString& key, QString& gathered) {
            qx::com::ignoreComError([&] {
              const std::optional<QString> v = reader.value(other, key);
              if (v && *v != gathered) gathered.clear();
            });
          };
          // A mixed flag ends as false: true, false, true gives false at the second symbol, and
          // the third differs from that and sets false again.
          const auto flag = [&](const QString& key, bool& gathered) {
            qx::com::ignoreComError([&] {
              const std::optional<QString> v = reader.value(other, key);
              if (v && reader.toBoolean(*v) != gathered) gathered = false;
            });
          };
          text(QStringLiteral("FontName") + suffix, shown.fontName);
          text(QStringLiteral("FontHeight") + suffix, shown.fontHeight);
          flag(QStringLiteral("FontBold") + suffix, shown.bold);
          flag(QStringLiteral("FontItalic") + suffix, shown.italic);
          flag(QStringLiteral("FontUnderline") + suffix, shown.underline);
          text(QStringLiteral("TextStyle"), shown.textStyle);
          // Compared without a language test: where the direction was not read above, the gathered
          // text is empty and stays empty.
          text(QStringLiteral("TextDirection"), shown.textDirection);
        }
      }
      qx::com::ignoreComError([&] { EnableSymbolStyleTools(atb, true); });
      commandBarsState().gMenusDirty = true;
    } else if (count >= limit && count > 0) {
      // Too many symbols to compare, so the tools show no style, yet a click must still be able to
      // set one; hence cleared and then enabled.
      qx::com::ignoreComError([&] { ClearSymbolStyleTools(atb); });
      qx::com::ignoreComError([&] { EnableSymbolStyleTools(atb, true); });
      commandBarsState().gMenusDirty = true;
    } else {
      qx::com::ignoreComError([&] { ClearSymbolStyleTools(atb); });
      qx::com::ignoreComError([&] { EnableSymbolStyleTools(atb, false); });
      commandBarsState().gMenusDirty = true;
    }
    // This tool works on exactly one symbol, the same condition that RunSelectedSymbolCommand
    // tests again before it acts.
    enableNamed(atb, QStringLiteral("QXIDM_10032"), count == 1);
    commandBarsState().gMenusDirty = true;
  }

  if (first) {
    setText(toolbar, "QXIDM_10010", shown.fontName);
    setText(toolbar, "QXIDM_10011", shown.fontHeight);
    setChecked(toolbar, "QXIDM_10012", shown.bold);
    setChecked(toolbar, "QXIDM_10013", shown.italic);
    setChecked(toolbar, "QXIDM_10014", shown.underline);
    // All three are unchecked first, because at most one is checked after this. A mixed or unknown
    // alignment leaves all of them off.
    for (const char* name : {"QXIDM_10016", "QXIDM_10015", "QXIDM_10017"}) setChecked(toolbar, name, false);
    if (shown.textStyle == u"Center") setChecked(toolbar, "QXIDM_10016", true);
    else if (shown.textStyle == u"Left") setChecked(toolbar, "QXIDM_10015", true);
    else if (shown.textStyle == u"Right") setChecked(toolbar, "QXIDM_10017", true);
    bool bidi = false;
    qx::com::ignoreComError([&] { bidi = bidirectional(); });
    if (bidi) {
      for (const char* name : {"QXIDM_10044", "QXIDM_10045", "QXIDM_10046"}) setChecked(toolbar, name, false);
      if (shown.textDirection == u"LTR") setChecked(toolbar, "QXIDM_10044", true);
      else if (shown.textDirection == u"CONTEXTUAL") setChecked(toolbar, "QXIDM_10045", true);
      else if (shown.textDirection == u"RTL") setChecked(toolbar, "QXIDM_10046", true);
    }
    // If the lookup fails, the named-style combo keeps the text that FillNamedStyleCombo left in
    // it.
    qx::com::ignoreComError([&] {
      const QString name = ReadNamedStyle(toolbar, GetCurrentTextStyle(toolbar));
      toolOf(toolbar, QStringLiteral("QXIDM_10060"))->setText(name);
    });
  }
}

// Turns the clicked tool into one key and value and sends it to the whole selection, after reading
// the first symbol's style. When that style cannot be read nothing is sent. The value comes from
// the combo text, or for bold, italic and underline from the tool's check or the first symbol's
// current value.
void ApplySymbolStyle(QXToolbar* toolbar, QXToolbarTool* tool) {
  qint16 part = -1;
  qx::com::ignoreComError([&] { part = StyleTextPart(toolbar); });
  QString fontText;
  qx::com::ignoreComError([&] { fontText = toolOf(toolbar, QStringLiteral("QXIDM_10010"))->Text(); });
  // A heading or closing line of the font list is no font: show the selection's font again.
  if (fontText == LocalString(848) || fontText == LocalString(847)) {
    UpdateSymbolStyleToolbar(toolbar);
    return;
  }
  QWidget* form = nullptr;
  qint32 count = 0;
  qx::com::ignoreComError([&] {
    form = activeDiagramForm();
    count = selectedCount(form);
  });
  if (count > 0) {
    // A lambda called on the spot, so that its returns leave just this part and the limit check
    // after it still runs.
    [&] {
      qint32 diagram = 0, symbol = 0;
      qx::com::ignoreComError([&] { diagram = currentDiagramHandle(); });
      qx::com::ignoreComError([&] { symbol = selectedSymbol(form, 1); });
      QString style;
      // Starts as a failure code, so that a call that raises an error is treated like one that
      // reports it.
      qint32 rc = -1;
      qx::com::ignoreComError([&] { rc = getSymbolStyle(diagram, symbol, style); });
      if (rc != 0) return;
      const QString name = tool ? tool->name() : QString();
      const QString written = WrittenSuffix(part);
      QList<QPair<QString, QString>> values;
      if (name == u"QXIDM_10010") {
        values << qMakePair(QStringLiteral("FontName") + written, fontText);
        if (!symbolStyleFlags().SkipRecentFonts) {
          qx::com::ignoreComError([&] {
            const QString stored = readRecentFonts();
            const QString updated = withRecentFont(stored, fontText);
            // Written only when the list changed: choosing the font already in front, or one with
            // a comma in its name, leaves the setting untouched.
            if (updated != stored) writeRecentFonts(updated);
          });
          qx::com::ignoreComError([&] { LoadRecentFonts(toolbar); });
        }
      } else if (name == u"QXIDM_10011") {
        QString sizeText;
        qx::com::ignoreComError([&] { sizeText = toolOf(toolbar, QStringLiteral("QXIDM_10011"))->Text(); });
        std::optional<qint32> size;
        try {
          // Text that is no number raises an error and leaves the size unset, which leads to
          // message 392. A number outside 1 to 1638, such as 0 or 1639, gives message 393. Both
          // then show the selection's real size again and add no value.
          size = qx::vb::CLng(sizeText);
        } catch (const qx::com::ComError&) {
        }
        if (!size) {
          ShowMessage(LocalString(392), 48);
          UpdateSymbolStyleToolbar(toolbar);
        } else if (*size < 1 || *size > 1638) {
          ShowMessage(LocalString(393), 48);
          UpdateSymbolStyleToolbar(toolbar);
        } else {
          values << qMakePair(QStringLiteral("FontHeight") + written, QString::number(*size));
        }
      } else if (name == u"QXIDM_10012" || name == u"QXIDM_10013" || name == u"QXIDM_10014") {
        const QString property = name == u"QXIDM_10012"   ? QStringLiteral("FontBold")
                                 : name == u"QXIDM_10013" ? QStringLiteral("FontItalic")
                                                          : QStringLiteral("FontUnderline");
        bool on = false;
        // With the flag set, the tool's check is taken as it stands. Otherwise the first symbol's
        // value is reversed and the tool is set to match: if the first symbol is bold and the
        // second is not, a click sends FALSE to both.
        if (symbolStyleFlags().ApplyCheckedState) {
          on = tool->Checked();
        } else {
          bool current = false;
          qx::com::ignoreComError([&] {
            StyleReader reader;
            // The current value is read under the read suffix although the new one is stored under
            // the written suffix; for part 0 the two keys differ.
            current = reader.toBoolean(reader.text(style, property + ReadSuffix(part)));
          });
          on = !current;
          tool->setChecked(on);
        }
        values << qMakePair(property + written, on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
      } else {
        return;
      }
      // A value the bag cannot write leaves nothing sent (logged there).
      qx::com::ignoreComError([&] { SendStyleToSelection(values); });
    }();
  }
  // Such a selection is not inspected, so the tools are emptied again to keep the clicked value
  // from looking like the style of all the symbols.
  if (count >= startupSettings().gMaxSymbolSelectStyle && count > 0) {
    QXToolbar* atb = nullptr;
    qx::com::ignoreComError([&] { atb = MainToolbar(); });
    qx::com::ignoreComError([&] { ClearSymbolStyleTools(atb ? atb : toolbar); });
    commandBarsState().gMenusDirty = true;
  }
}

void ApplyTextAlignment(QXToolbar*, QXToolbarTool* tool) {
  // Alignment and direction keys carry no text-part suffix, here as in UpdateSymbolStyleToolbar,
  // so the part chosen in the selector does not matter. For example, QXIDM_10015 yields the pair
  // TextStyle and Left.
  static const struct {
    const char* tool;
    const char* key;
    const char* value;
  } rows[] = {{"QXIDM_10016", "TextStyle", "Center"},  {"QXIDM_10015", "TextStyle", "Left"},
              {"QXIDM_10017", "TextStyle", "Right"},   {"QXIDM_10044", "TextDirection", "LTR"},
              {"QXIDM_10045", "TextDirection", "CONTEXTUAL"}, {"QXIDM_10046", "TextDirection", "RTL"}};
  QList<QPair<QString, QString>> values;
  const QString name = tool ? tool->name() : QString();
  for (const auto& r : rows)
    if (name == QLatin1String(r.tool)) values << qMakePair(QLatin1String(r.key), QLatin1String(r.value));
  qx::com::ignoreComError([&] { SendStyleToSelection(values); });
  qint32 count = 0;
  qx::com::ignoreComError([&] { count = selectedCount(activeDiagramForm()); });
  if (count >= startupSettings().gMaxSymbolSelectStyle && count > 0) {
    // A missing main toolbar does no harm here: the helpers raise 91 for it and ignore that error
    // themselves.
    qx::com::ignoreComError([&] { ClearSymbolStyleTools(MainToolbar()); });
    commandBarsState().gMenusDirty = true;
  }
}

// Enables or disables the tools that belong to one band, always on the main toolbar. A band that
// is not there ends the call with nothing changed. A band name without a branch of its own affects
// just the tool of the same name.
void UpdateSymbolStyleToolStates(bool enable, const QString& bandName) {
  QXToolbar* atb = MainToolbar();
  if (!atb) return;
  QXToolbarBand* band = nullptr;
  qx::com::ignoreComError([&] { band = atb->Bands()->find(bandName); });
  if (!band) return;
  const auto mark = [&](const char* name) { enableNamed(atb, QLatin1String(name), enable); };
  if (bandName == u"COLOR_FILL" || bandName == u"COLOR_FONT" || bandName == u"COLOR_PEN" || bandName == u"id_Pens" ||
      bandName == u"id_ManageNamedStyle") {
    // Goes through the band's tools from index 0 but marks them by name among the toolbar's main
    // tools; a tool that fails does not end the loop.
    for (qint32 i = 0; i < band->Tools()->Count(); ++i)
      qx::com::ignoreComError([&] { enableNamed(atb, band->Tools()->itemAt(i)->name(), enable); });
  } else if (bandName == u"id_OSLCCMMangament") {
    qx::com::ignoreComError([&] { commandHandlers().RunRoutine(QStringLiteral("UpdateChangeManagementMenu"), {true, true}); });
  } else if (bandName == u"id_SearchContext") {
    for (const char* name : {"id_SearchContext", "QXIDM_10038", "QXIDM_10039", "QXIDM_10057", "QXIDM_10058",
                             "QXIDM_10059", "QXIDM_10064", "QXIDM_10040", "QXIDM_10036", "QXIDM_10037", "QXIDM_10042"})
      mark(name);
  } else if (bandName == kBand) {
    mark("QXIDM_10049");
    qx::com::ignoreComError([&] {
      const Ptr<QXToolbarTool> selector = toolOf(atb, QStringLiteral("QXIDM_10049"));
      // An empty selector gets string 855, for which StyleTextPart gives -1; a part already chosen
      // is kept.
      if (selector->Text().isEmpty()) selector->setText(LocalString(855));
    });
    for (const char* name : {"QXIDM_10010", "QXIDM_10011", "QXIDM_10012", "QXIDM_10013", "QXIDM_10014", "QXIDM_10015",
                             "QXIDM_10016", "QXIDM_10017", "QXIDM_10018", "QXIDM_10019", "QXIDM_10044", "QXIDM_10045",
                             "QXIDM_10046", "id_Pens", "QXIDM_10021"})
      mark(name);
    // Handled on disabling alone: enabling the band does not enable this tool.
    if (!enable) mark("QXIDM_35");
    for (const char* name : {"QXIDM_10032", "QXIDM_10060", "id_ManageNamedStyle"}) mark(name);
    for (const char* other : {"COLOR_FILL", "COLOR_FONT", "COLOR_PEN", "id_Pens", "id_ManageNamedStyle"})
      UpdateSymbolStyleToolStates(enable, QLatin1String(other));
  }
  enableNamed(atb, bandName, enable);
  commandBarsState().gMenusDirty = true;
}

// Gives the colour pickers and the pen their starting choice: white fill (0xFFFFFF), black line
// and black text (0), and the pen tool QXIDM_10023. Each has its own guard, so a missing picker
// does not keep the others from being set.
void InitColorTools(QXToolbar* toolbar) {
  qx::com::ignoreComError([&] { SetColorToolState(toolbar, QStringLiteral("COLOR_FILL"), true, 0xFFFFFF, false); });
  qx::com::ignoreComError([&] { SetColorToolState(toolbar, QStringLiteral("COLOR_PEN"), true, 0, false); });
  qx::com::ignoreComError([&] { SetColorToolState(toolbar, QStringLiteral("COLOR_FONT"), true, 0, false); });
  qx::com::ignoreComError([&] { SelectPen(toolbar, toolOf(toolbar, QStringLiteral("QXIDM_10023")).get()); });
  // The tools of the bands are not all marked disabled here: the later state updates enable
  // only what the engine reports on, so the commands the program carries out itself (File >
  // Open Encyclopedia among them) would stay disabled for the whole run.
  commandBarsState().gMenusDirty = true;
}

// Unlike the enabling helpers, this does not ignore a missing tool: toolOf raises 91, the tools
// after it are not shown, and the error reaches the caller.
void ShowTextDirectionTools(QXToolbar* toolbar) {
  for (const char* name : {"QXIDM_10044", "QXIDM_10045", "QXIDM_10046"})
    ShowTool(MainToolbar(), toolOf(toolbar, QLatin1String(name)).get(), true);
}

// Puts the band in its starting state, with its tools disabled until a selection is shown. The
// direction tools are made visible for a bidirectional language version; an error from that query
// reaches the caller.
void InitSymbolStyleBand(QXToolbar* toolbar) {
  UpdateSymbolStyleToolStates(false, kBand);
  EnableMatrixTools(toolbar, false);
  EnableMatrixViewTools(toolbar);
  if (bidirectional()) ShowTextDirectionTools(toolbar);
}

// Passes the style of the single selected symbol on to that symbol's type. Anything that keeps the
// type from being found, such as no window, two symbols or an unreadable style, leaves it at 0 and
// ends in a beep; a negative type does nothing at all.
void RunSelectedSymbolCommand(QXToolbar*) {
  qint32 diagram = 0, symbol = 0;
  qx::com::ignoreComError([&] {
    QWidget* form = activeDiagramForm();
    if (!form || selectedCount(form) != 1) return;
    // Both values must be set to go on. If the diagram handle fails after the symbol was read, the
    // diagram stays 0 and the engine is not asked.
    symbol = selectedSymbol(form, 1);
    diagram = currentDiagramHandle();
  });
  qint32 type = 0;
  QString style;
  if (diagram != 0 && symbol != 0) {
    qx::com::ignoreComError([&] {
      if (getSymbolStyle(diagram, symbol, style) != 0) return;
      // Kept as a named list because the field's text is returned in entry 3, which is read after
      // the call.
      QVariantList args{diagram, symbol, 0, QString(), 20};
      if (qx::vb::CLng(qx::com::call(state().gImfEngine, "QXGetSymbolField", args)) != 0) return;
      try {
        type = qx::vb::CLng(args.value(3));
      } catch (const qx::com::ComError&) {
        type = 0;  // a type that is no number counts as none
      }
    });
  }
  if (type > 0) {
    QVariant rc = 0;
    // Runs outside the guards above, so an error raised by the engine here reaches the command's
    // caller.
    qx::com::call(state().gServicesEngine, "SetSymbolTypeStyle", {type, style, qx::com::byRef(rc)});
  } else if (type == 0) {
    qx::ui::beep();
  }
}

namespace {

void alignSymbolText(CommandClick& c) {
  // Checking must come first: for a selection at the limit ApplyTextAlignment unchecks these
  // tools, and checking afterwards would turn the clicked one on again.
  CheckOneOf(c.toolbar, {"QXIDM_10016", "QXIDM_10015", "QXIDM_10017"}, c.tool);
  ApplyTextAlignment(c.toolbar, c.tool);
}
void applySymbolStyleTool(CommandClick& c) { ApplySymbolStyle(c.toolbar, c.tool); }

// Links tool names to their handlers. The text-part selector changes no symbol: picking a part
// just shows the style again under that part's keys.
constexpr CommandRow kSymbolStyleCommands[] = {
    {"QXIDM_10049", [](CommandClick& c) { UpdateSymbolStyleToolbar(c.toolbar); }},
    {"QXIDM_10010", applySymbolStyleTool},
    {"QXIDM_10011", applySymbolStyleTool},
    {"QXIDM_10012", applySymbolStyleTool},
    {"QXIDM_10013", applySymbolStyleTool},
    {"QXIDM_10014", applySymbolStyleTool},
    {"QXIDM_10015", alignSymbolText},
    {"QXIDM_10016", alignSymbolText},
    {"QXIDM_10017", alignSymbolText},
    {"QXIDM_10032", [](CommandClick& c) { RunSelectedSymbolCommand(c.toolbar); }},
};

}  // namespace

// The rows have static storage, so they stay in place for the whole run.
CommandTable symbolStyleCommands() { return kSymbolStyleCommands; }

}  // namespace qx::main
