/*
 * Setters of the command bars' options, the saved-state choices by number, and the settings object
 * shared by the process. Setters here that affect the display store the value first and then
 * report through changed(), so the views read the new state when they react. The update period
 * takes its own route to the root and spares the bars a redraw. Values are checked before they are
 * stored, so a call that throws leaves the old setting in force and reports nothing.
 */
#include "platform/ui/commandbars/CommandBarsOptions.h"

#include "platform/ui/commandbars/CommandBars.h"

#include "platform/ui/StdFont.h"

#include "platform/com/ComError.h"

namespace qx::ui {

using qx::com::ComError;

CommandBarsOptions::CommandBarsOptions(CommandBars* root) : m_root(root) {}

// The root is held by a QPointer, which turns null once the command bars are gone; later setters
// then still store their value but notify nobody.
void CommandBarsOptions::changed() {
  if (m_root) m_root->optionsChanged();
}

void CommandBarsOptions::setUpdatePeriod(qint32 ms) {
  if (ms <= 0)
    throw ComError(qx::com::InvalidProcedureCall, QStringLiteral("The update period must be above 0 ms"),
                   QStringLiteral("CommandBarsOptions"));
  // Only the update timer depends on the period: the bars are not drawn again for it.
  m_updatePeriod = ms;
  if (m_root) m_root->updatePeriodChanged();
}

void CommandBarsOptions::setAlwaysShowFullMenus(bool on) {
  m_fullMenus = on;
  changed();
}

// Nothing stands for the application's font. Otherwise each call wraps the stored font and charset
// in a new StdFont.
QVariant CommandBarsOptions::Font() const {
  if (!m_hasFont) return qx::com::nothing();
  return qx::com::toVariant(qx::com::Ptr<StdFont>(new StdFont(m_font, m_fontCharset)));
}

void CommandBarsOptions::setFont(const QVariant& font) {
  if (qx::com::isNothing(font) || !font.isValid()) {
    clearFont();
    return;
  }
  // Converted into locals first, so a value that is not a font throws with the current font and
  // charset untouched.
  QFont f;
  int charset = 1;
  if (!StdFont::fromVariant(font, f, &charset)) throw ComError(qx::com::TypeMismatch);
  // Stored before setQFont, because that call already notifies the root and a reader of Font must
  // find the matching charset.
  m_fontCharset = charset;
  setQFont(f);
}

void CommandBarsOptions::setQFont(const QFont& font) {
  m_font = font;
  m_hasFont = true;
  changed();
}

void CommandBarsOptions::clearFont() {
  m_hasFont = false;
  m_font = QFont();
  changed();
}

void CommandBarsOptions::setLunaColors(bool on) {
  m_luna = on;
  changed();
}

namespace {
// Both limits are allowed: 8 and 256 pass, 7 and 257 throw. The throw comes before the caller's
// assignment.
qint32 checkedSize(qint32 v) {
  if (v < 8 || v > 256)
    throw ComError(qx::com::InvalidProcedureCall, QStringLiteral("A picture size must lie between 8 and 256 pixels"),
                   QStringLiteral("CommandBarsOptions"));
  return v;
}
}  // namespace

void CommandBarsOptions::setToolBarIconSize(qint32 v) {
  m_toolBarIcon = checkedSize(v);
  changed();
}

void CommandBarsOptions::setLargeIconSize(qint32 v) {
  m_largeIcon = checkedSize(v);
  changed();
}

void CommandBarsOptions::setPopupIconSize(qint32 v) {
  m_popupIcon = checkedSize(v);
  changed();
}

void CommandBarsOptions::setLargeIcons(bool on) {
  m_largeIcons = on;
  changed();
}

// The ids form a set, so adding one twice keeps a single entry, and one removal is enough to show
// the command again.
void CommandBarsOptions::AddHiddenCommand(qint32 id) {
  m_hidden.insert(id);
  changed();
}

void CommandBarsOptions::RemoveHiddenCommand(qint32 id) {
  m_hidden.remove(id);
  changed();
}

void CommandBarsOptions::RemoveAllHiddenCommands() {
  m_hidden.clear();
  changed();
}

// ---- persistence options ------------------------------------------------------------------

bool PersistOptions::Option(qint32 number) const {
  // The numbers are 1-based and must stay in step with put_Option and the list in the header; 0 or
  // 9 throws.
  switch (number) {
    case 1: return m_controls;
    case 2: return m_options;
    case 3: return m_images;
    case 4: return m_compact;
    case 5: return m_catalogue;
    case 6: return m_shortcuts;
    case 7: return m_layout;
    case 8: return m_states;
    default: throw ComError(qx::com::SubscriptOutOfRange);
  }
}

void PersistOptions::put_Option(qint32 number, bool on) {
  switch (number) {
    case 1: m_controls = on; break;
    case 2: m_options = on; break;
    case 3: m_images = on; break;
    case 4: m_compact = on; break;
    case 5: m_catalogue = on; break;
    case 6: m_shortcuts = on; break;
    case 7: m_layout = on; break;
    case 8: m_states = on; break;
    default: throw ComError(qx::com::SubscriptOutOfRange);
  }
}

CommandBarsGlobalSettings* CommandBarsGlobalSettings::instance() {
  // One for the process, alive until exit (a QObject parent would own it; none is needed).
  static qx::com::Ptr<CommandBarsGlobalSettings> settings(new CommandBarsGlobalSettings);
  // The static Ptr keeps its own reference, so callers get a plain pointer that they do not own.
  return settings.get();
}

}  // namespace qx::ui
