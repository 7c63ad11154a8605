#include "main/commands/NamedStyleCommands.h"

#include "main/commands/ColorCommands.h"
#include "main/commands/SymbolStyleCombos.h"
#include "main/commands/SymbolStyleObjects.h"
#include "main/commands/SymbolStyleToolbar.h"
#include "main/commands/TextStyleText.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/EncyLogin.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/Statline.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QScopeGuard>
#include <QStringList>

#include <utility>

namespace qx::main {
namespace {

using qx::com::Ptr;

// The dialog component with the name and list dialogs.
const QString kXmlCommandDialogClass = QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}");
const QString kNamedCombo = QStringLiteral("QXIDM_10060");

// Texts of the commands.
constexpr qint32 kCaption = 55023;
constexpr qint32 kNamePrompt = 856;
constexpr qint32 kNameOk = 45613;
constexpr qint32 kNameCancel = 45614;
constexpr qint32 kEmptyName = 857;
constexpr qint32 kNameExists = 858;
constexpr qint32 kDefaultStyleA = 859;
constexpr qint32 kDeletePrompt = 860;
constexpr qint32 kDefaultStyleB = 861;
constexpr qint32 kRedefinePrompt = 862;
// Status text after the current style was stored again under its own name ({0}: the name).
constexpr qint32 kStyleStored = 45395;
constexpr qint32 kNameRefused = 865;
constexpr qint32 kCommaInStyle = 864;

// The fields of a style text. A field that is not there raises 9, as reading past the end of
// the split array does; the procedures end there.
class Fields {
 public:
  explicit Fields(const QString& text) : m_fields(text.split(QLatin1Char(','))) {}
  const QString& operator[](qsizetype i) const {
    if (i >= m_fields.size()) qx::com::raiseError(qx::com::SubscriptOutOfRange);
    return m_fields.at(i);
  }
  qsizetype size() const { return m_fields.size(); }

 private:
  QStringList m_fields;
};

// A colour field: hexadecimal digits; 0 when they cannot be read.
qint32 hexColour(const QString& field) {
  bool ok = false;
  const quint32 value = field.toUInt(&ok, 16);
  return ok ? qint32(value) : 0;
}

bool bidirectional() { return qxdesign().bIsBiDirectionalLanguageVersion() != 0; }

// The named tool of the main tools; 91 when there is none.
Ptr<QXToolbarTool> toolOf(QXToolbar* atb, const QString& name) {
  if (!atb) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const Ptr<QXToolbarTool> tool = atb->Tools()->item(name);
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, name);
  return tool;
}

NamedStyleHandlers& installedHandlers() {
  static NamedStyleHandlers handlers;
  return handlers;
}

// The installed handlers, the real ones where none is installed.
NamedStyleHandlers handlers() {
  NamedStyleHandlers h = installedHandlers();
  if (!h.applySymbolStyle) h.applySymbolStyle = [](QXToolbar* t, QXToolbarTool* x) { ApplySymbolStyle(t, x); };
  if (!h.applyTextAlignment) h.applyTextAlignment = [](QXToolbar* t, QXToolbarTool* x) { ApplyTextAlignment(t, x); };
  if (!h.setColorToolState)
    h.setColorToolState = [](QXToolbar* t, const QString& n, bool s, qint32 c, bool a) { SetColorToolState(t, n, s, c, a); };
  if (!h.applyColorToSelection)
    h.applyColorToSelection = [](QXToolbar* t, const QString& n) { ApplyColorToSelection(t, n); };
  if (!h.runColorCommand) h.runColorCommand = [](QXToolbar* t, QXToolbarTool* x) { RunColorCommand(t, x); };
  return h;
}

// Gives the diagram back the selection kept at the start, on every way out.
class SelectionGuard {
 public:
  SelectionGuard(qx::com::ObjectRef diagram, qx::com::ObjectRef kept)
      : m_diagram(std::move(diagram)), m_kept(std::move(kept)) {}
  ~SelectionGuard() {
    try {
      symbolStyleObjects().SetSelectedSymbols(m_diagram, m_kept);
    } catch (const qx::com::ComError&) {
      // Nothing more can be done for the selection; the error that ended the caller is
      // the one that counts.
    }
  }
  SelectionGuard(const SelectionGuard&) = delete;
  SelectionGuard& operator=(const SelectionGuard&) = delete;

 private:
  qx::com::ObjectRef m_diagram, m_kept;
};

QString text(qint32 id) { return LocalString(id); }

int ask(const QString& message, int buttons) { return qx::win::MsgBox(message, buttons, text(kCaption)); }

// False, with a message, when the band's current style cannot be written as a style text: a
// font name (or size) holding "," would shift every later field.
bool styleTextFits(QXToolbar* atb) {
  if (GetCurrentTextStyle(atb).split(QLatin1Char(',')).size() == 9) return true;
  ask(text(kCommaInStyle), qx::win::vbOKOnly);
  return false;
}

Ptr<qx::com::Object> newDialog() { return qx::com::createObject(kXmlCommandDialogClass); }

// QXIDM_10063: asks for a name until one is stored or the user stops; the combo is refilled
// afterwards in every case.
void newNamedStyle(QXToolbar* atb, QXToolbarTool* combo) {
  if (!styleTextFits(atb)) return;
  for (;;) {
    const Ptr<qx::com::Object> dialog = newDialog();
    QVariant entered = QString();
    const qint32 rc = qx::vb::CLng(qx::com::call(
        dialog, "ShowInputDialog",
        {text(kCaption), text(kNamePrompt), QString(), text(kNameOk), text(kNameCancel), qx::com::byRef(entered)}));
    if (rc != 0) break;
    const QString name = entered.toString().trimmed();
    if (name.isEmpty()) {
      if (ask(text(kEmptyName), qx::win::vbOKCancel) == qx::win::vbCancel) break;
      continue;
    }
    // The settings could not keep such a key: the style would be listed but never stored.
    if (!IsStorableStyleName(name)) {
      ask(text(kNameRefused), qx::win::vbOKOnly);
      continue;
    }
    // Keys of the settings match ignoring case: "note" would replace "Note" without a word.
    QString existing;
    for (qint32 i = 0; i < combo->CBListCount() && existing.isEmpty(); ++i) {
      const QString entry = combo->CBListItem(i);
      if (entry.compare(name, Qt::CaseInsensitive) == 0) existing = entry;
    }
    if (!existing.isEmpty()) {
      const int answer = ask(FormatLocalString(text(kNameExists), {existing}), qx::win::vbYesNoCancel);
      if (answer == qx::win::vbYes) {
        AddNamedStyleToCombo(atb, combo, existing);
        break;
      }
      if (answer == qx::win::vbNo) continue;
      break;
    }
    AddNamedStyleToCombo(atb, combo, name);
    if (combo->CBListCount() == 1) combo->setCBListIndex(combo->CBListFindItem(name));
    break;
  }
  FillNamedStyleCombo(atb);
}

// The list dialog over the entries; true when the user confirmed an entry with a number.
bool chooseFromList(Ptr<qx::com::Object>& dialog, qint32 prompt, const QString& initial, QString& chosen,
                    qint32& number) {
  QVariant chosenText = QString(), chosenNumber = 0;
  const qint32 rc = qx::vb::CLng(qx::com::call(dialog, "ShowListDialog",
                                               {text(kCaption), text(prompt), initial, -1, QStringLiteral("OK"),
                                                QStringLiteral("Cancel"), qx::com::byRef(chosenText),
                                                qx::com::byRef(chosenNumber)}));
  chosen = chosenText.toString();
  number = qx::vb::CLng(chosenNumber);
  return !chosen.isEmpty() && rc == 0 && number > 0;
}

// QXIDM_10065: a style chosen from the list (the two built-in ones left out) is deleted.
void deleteNamedStyle(QXToolbar* atb, QXToolbarTool* combo) {
  const QString remembered = combo->Text();
  Ptr<qx::com::Object> dialog = newDialog();
  qx::com::call(dialog, "ClearListItems");
  const QString builtInA = text(kDefaultStyleA), builtInB = text(kDefaultStyleB);
  for (qint32 i = 0; i < combo->CBListCount(); ++i) {
    const QString entry = combo->CBListItem(i);
    if (entry != builtInA && entry != builtInB) qx::com::call(dialog, "AddListItem", {entry, i + 1});
  }
  QString chosen;
  qint32 number = 0;
  if (!chooseFromList(dialog, kDeletePrompt, remembered, chosen, number)) return;
  qx::com::call(QXUtilitiesObject(), "QXSetSetting", {chosen, QString(), QLatin1String(kNamedFontStylesSection)});
  combo->CBListRemoveItem(number);
  combo->setText(ReadNamedStyle(atb, GetCurrentTextStyle(atb)));
  FillNamedStyleCombo(atb);
}

// QXIDM_10068: the band's current style is stored under a style chosen from the list.
void redefineFromList(QXToolbar* atb, QXToolbarTool* combo) {
  if (!styleTextFits(atb)) return;
  const QString remembered = combo->Text();
  Ptr<qx::com::Object> dialog = newDialog();
  qx::com::call(dialog, "ClearListItems");
  for (qint32 i = 0; i < combo->CBListCount(); ++i) qx::com::call(dialog, "AddListItem", {combo->CBListItem(i), i + 1});
  QString chosen;
  qint32 number = 0;
  if (chooseFromList(dialog, kRedefinePrompt, remembered, chosen, number)) AddNamedStyleToCombo(atb, combo, chosen);
}

}  // namespace

NamedStyleHandlers setNamedStyleHandlers(NamedStyleHandlers h) { return std::exchange(installedHandlers(), std::move(h)); }

bool IsStorableStyleName(const QString& name) {
  const QString n = name.trimmed();
  return !n.contains(QLatin1Char('=')) && !n.contains(QLatin1Char('\r')) && !n.contains(QLatin1Char('\n')) &&
         !n.startsWith(QLatin1Char('[')) && !n.startsWith(QLatin1Char(';'));
}

void ApplyNamedStyle(QXToolbar* atb, const QString& styleText) {
  if (styleText.isEmpty()) return;
  const NamedStyleHandlers h = handlers();
  SymbolStyleFlags& flags = symbolStyleFlags();
  try {
    const Fields f(styleText);
    const Ptr<QXToolbarTool> font = toolOf(atb, QStringLiteral("QXIDM_10010"));
    const Ptr<QXToolbarTool> size = toolOf(atb, QStringLiteral("QXIDM_10011"));
    font->setText(f[0]);
    size->setText(f[1]);
    const QString emphasis[] = {QStringLiteral("QXIDM_10012"), QStringLiteral("QXIDM_10013"), QStringLiteral("QXIDM_10014")};
    for (int i = 0; i < 3; ++i) toolOf(atb, emphasis[i])->setChecked(!f[2 + i].isEmpty());

    const QString alignment = f[5];
    QString alignName;
    if (alignment == u"Left") alignName = QStringLiteral("QXIDM_10015");
    else if (alignment == u"Center") alignName = QStringLiteral("QXIDM_10016");
    else if (alignment == u"Right") alignName = QStringLiteral("QXIDM_10017");
    Ptr<QXToolbarTool> alignTool;
    if (!alignName.isEmpty()) {
      alignTool = toolOf(atb, alignName);
      for (const char* name : {"QXIDM_10015", "QXIDM_10016", "QXIDM_10017"}) {
        const Ptr<QXToolbarTool> other = toolOf(atb, QLatin1String(name));
        other->setChecked(other.get() == alignTool.get());
      }
    }

    const bool automatic = f[6] == u"True";
    const qint32 colour = hexColour(f[7]);
    const QString picker = QStringLiteral("COLOR_FONT");
    h.setColorToolState(atb, picker, true, colour, automatic);
    h.applyColorToSelection(atb, picker);

    Ptr<QXToolbarTool> directionTool;
    if (f.size() >= 9 && bidirectional()) {
      const QString direction = f[8];
      if (direction == u"LTR") directionTool = toolOf(atb, QStringLiteral("QXIDM_10044"));
      else if (direction == u"CONTEXTUAL") directionTool = toolOf(atb, QStringLiteral("QXIDM_10045"));
      else if (direction == u"RTL") directionTool = toolOf(atb, QStringLiteral("QXIDM_10046"));
    }

    {
      // The band's flags are True for their call only (also when it raises).
      flags.SkipRecentFonts = true;
      const auto reset = qScopeGuard([&] { flags.SkipRecentFonts = false; });
      h.applySymbolStyle(atb, font.get());
    }
    h.applySymbolStyle(atb, size.get());
    {
      flags.ApplyCheckedState = true;
      const auto reset = qScopeGuard([&] { flags.ApplyCheckedState = false; });
      for (const QString& name : emphasis) h.applySymbolStyle(atb, toolOf(atb, name).get());
    }
    if (alignTool) h.applyTextAlignment(atb, alignTool.get());
    h.runColorCommand(atb, toolOf(atb, picker).get());
    if (directionTool) h.applyTextAlignment(atb, directionTool.get());
  } catch (const qx::com::ComError&) {
    // Ends quietly; what was put on the band stays.
  }
}

void ApplyTextStyleToSymbols(const qx::com::ObjectRef& symbol, const QString& styleText, qint32 textFor) {
  if (styleText.isEmpty() || symbol.isNothing()) return;
  try {
    SymbolStyleObjects& objects = symbolStyleObjects();
    const qx::com::ObjectRef diagram = objects.CurrentDiagram();
    if (diagram.isNothing()) return;
    const Fields f(styleText);
    objects.SetSymbolFontFace(symbol, f[0], textFor);
    const qint32 height = qint32(qx::vb::Round(qx::vb::Val(f[1]) * 10));
    objects.SetSymbolFontHeight(symbol, height, textFor);
    const qint32 fontFlags = (f[2].isEmpty() ? 0 : 2) | (f[3].isEmpty() ? 0 : 4) | (f[4].isEmpty() ? 0 : 8);
    objects.SetSymbolFontFlags(symbol, fontFlags, textFor);

    QVariant params = QString();
    const Ptr<qx::com::Object> bag = qx::com::createObject(QLatin1String(kParamBagClass));
    const auto setValue = [&](const QString& key, const QString& value) {
      try {
        qx::com::call(bag, "SetValue", {key, value, qx::com::byRef(params)});
      } catch (const qx::com::ComError&) {
        // Passed over: the engine applies what the text holds.
      }
    };
    setValue(QStringLiteral("bSelectedSymbols"), QStringLiteral("True"));
    if (f.size() > 5 && (f[5] == u"Left" || f[5] == u"Center" || f[5] == u"Right")) setValue(QStringLiteral("TextStyle"), f[5]);
    if (f.size() > 8 && (f[8] == u"LTR" || f[8] == u"CONTEXTUAL" || f[8] == u"RTL") && bidirectional())
      setValue(QStringLiteral("TextDirection"), f[8]);

    {
      // The engine applies a style to the selection: the symbol is selected alone for it, and
      // the user's selection comes back also when a call raises.
      SelectionGuard guard(diagram, objects.SelectedSymbols(diagram));
      objects.ClearSelection(diagram);
      objects.SelectSymbol(symbol);
      QVariant rc = 0;
      qx::com::call(state().gServicesEngine, "SetSymbolStyle", {params, qx::com::byRef(rc)});
    }
    objects.SetSymbolFontColor(symbol, hexColour(f[7]));
  } catch (const qx::com::ComError&) {
    // Ends quietly; what was done stays done.
  }
}

void ManageNamedStyles(QXToolbar* atb, QXToolbarTool*& tool) {
  if (!tool) return;
  const QString name = tool->name();
  if (name != u"QXIDM_10060" && name != u"QXIDM_10063" && name != u"QXIDM_10065" && name != u"QXIDM_10066" &&
      name != u"QXIDM_10068")
    return;
  // What was done stays done; a failure reaches the dispatcher, which says why.
  const Ptr<QXToolbarTool> combo = toolOf(atb, kNamedCombo);
  tool = combo.get();
  if (name == u"QXIDM_10060") {
    const QString chosen = combo->Text();
    if (!chosen.isEmpty()) ApplyNamedStyle(atb, NamedStylesSection(chosen));
  } else if (name == u"QXIDM_10066") {
    // No current entry is no name (the list raises for the entry before the first).
    const qint32 index = combo->CBListIndex();
    const QString current = index < 1 ? QString() : combo->CBListItem(index - 1);
    if (current.isEmpty()) {
      newNamedStyle(atb, combo.get());
    } else if (styleTextFits(atb)) {
      AddNamedStyleToCombo(atb, combo.get(), current);
      // Stored without a question: the status line says where it went.
      SetStatusPanelText(1, FormatLocalString(LocalString(kStyleStored), {current}));
    }
  } else if (name == u"QXIDM_10063") {
    newNamedStyle(atb, combo.get());
  } else if (name == u"QXIDM_10065") {
    deleteNamedStyle(atb, combo.get());
  } else {
    redefineFromList(atb, combo.get());
  }
}

namespace {

void manageNamedStyleTool(CommandClick& c) {
  QXToolbarTool* tool = c.tool;
  ManageNamedStyles(c.toolbar, tool);
}

constexpr CommandRow kNamedStyleCommands[] = {
    {"QXIDM_10060", manageNamedStyleTool},  // apply the chosen style
    {"QXIDM_10063", manageNamedStyleTool},  // new
    {"QXIDM_10065", manageNamedStyleTool},  // delete
    {"QXIDM_10066", manageNamedStyleTool},  // store the current one
    {"QXIDM_10068", manageNamedStyleTool},  // redefine
};

}  // namespace

CommandTable namedStyleCommands() { return kNamedStyleCommands; }

}  // namespace qx::main
