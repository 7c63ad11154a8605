#pragma once
// The settings objects of the command bars: the options object (update period, hidden
// commands, fonts, icon sizes, tooltips and colours), the persistence options that choose
// what a saved state holds, and the process-wide global settings.
#include "platform/com/Object.h"

#include <QFont>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>

namespace qx::ui {

class CommandBars;
class StdFont;

class CommandBarsOptions : public qx::com::Object {
  Q_OBJECT
  Q_MOC_INCLUDE("platform/ui/StdFont.h")
  // Milliseconds between two update passes (the Update notifications); default 100.
  Q_PROPERTY(qint32 UpdatePeriod READ UpdatePeriod WRITE setUpdatePeriod)
  // Menus show hidden commands only when expanded, unless this is True.
  Q_PROPERTY(bool AlwaysShowFullMenus READ AlwaysShowFullMenus WRITE setAlwaysShowFullMenus)
  // A menu that holds hidden commands expands by itself after a short pause.
  Q_PROPERTY(bool ShowFullAfterDelay READ ShowFullAfterDelay WRITE setShowFullAfterDelay)
  // Two settings that are kept and saved but change nothing in the Qt views.
  Q_PROPERTY(qint32 AnimationType READ AnimationType WRITE setAnimationType)
  Q_PROPERTY(qint16 KeyboardCues READ KeyboardCues WRITE setKeyboardCues)
  // Font of the menus and the combo boxes; Nothing gives the application's font.
  Q_PROPERTY(QVariant Font READ Font WRITE setFont)
  // Tooltips: 0 none, 1 standard; their width in pixels before the text wraps.
  Q_PROPERTY(qint32 ToolTipStyle READ ToolTipStyle WRITE setToolTipStyle)
  Q_PROPERTY(qint32 ToolTipMaxWidth READ ToolTipMaxWidth WRITE setToolTipMaxWidth)
  Q_PROPERTY(bool LunaColors READ LunaColors WRITE setLunaColors)
  // Picture sizes in pixels (square): toolbar buttons, large buttons and menus.
  Q_PROPERTY(qint32 ToolBarIconSize READ ToolBarIconSize WRITE setToolBarIconSize)
  Q_PROPERTY(qint32 LargeIconSize READ LargeIconSize WRITE setLargeIconSize)
  Q_PROPERTY(qint32 PopupIconSize READ PopupIconSize WRITE setPopupIconSize)
  Q_PROPERTY(bool LargeIcons READ LargeIcons WRITE setLargeIcons)

 public:
  explicit CommandBarsOptions(CommandBars* root);

  qint32 UpdatePeriod() const { return m_updatePeriod; }
  void setUpdatePeriod(qint32 ms);
  bool AlwaysShowFullMenus() const { return m_fullMenus; }
  void setAlwaysShowFullMenus(bool on);
  bool ShowFullAfterDelay() const { return m_fullAfterDelay; }
  void setShowFullAfterDelay(bool on) { m_fullAfterDelay = on; }
  qint32 AnimationType() const { return m_animation; }
  void setAnimationType(qint32 v) { m_animation = v; }
  qint16 KeyboardCues() const { return m_keyboardCues; }
  void setKeyboardCues(qint16 v) { m_keyboardCues = v; }
  QVariant Font() const;
  // Takes a font object (any object with Name, Size, Bold, Italic...), a QFont, or Nothing.
  void setFont(const QVariant& font);
  qint32 ToolTipStyle() const { return m_toolTipStyle; }
  void setToolTipStyle(qint32 v) { m_toolTipStyle = v; }
  qint32 ToolTipMaxWidth() const { return m_toolTipWidth; }
  void setToolTipMaxWidth(qint32 v) { m_toolTipWidth = v; }
  bool LunaColors() const { return m_luna; }
  void setLunaColors(bool on);
  qint32 ToolBarIconSize() const { return m_toolBarIcon; }
  void setToolBarIconSize(qint32 v);
  qint32 LargeIconSize() const { return m_largeIcon; }
  void setLargeIconSize(qint32 v);
  qint32 PopupIconSize() const { return m_popupIcon; }
  void setPopupIconSize(qint32 v);
  bool LargeIcons() const { return m_largeIcons; }
  void setLargeIcons(bool on);

  // Commands that menus show only when expanded.
  Q_INVOKABLE void AddHiddenCommand(qint32 id);
  Q_INVOKABLE void RemoveHiddenCommand(qint32 id);
  Q_INVOKABLE bool IsHiddenCommand(qint32 id) const { return m_hidden.contains(id); }
  Q_INVOKABLE void RemoveAllHiddenCommands();
  const QSet<qint32>& hiddenCommands() const { return m_hidden; }

  // ---- C++ only -------------------------------------------------------------------------
  bool hasFont() const { return m_hasFont; }
  QFont qfont() const { return m_font; }
  void setQFont(const QFont& font);
  void clearFont();
  // The size that toolbar buttons use now (large or normal).
  int currentToolBarIconSize() const { return m_largeIcons ? m_largeIcon : m_toolBarIcon; }

 private:
  void changed();

  QPointer<CommandBars> m_root;
  qint32 m_updatePeriod = 100;
  bool m_fullMenus = true;
  bool m_fullAfterDelay = false;
  qint32 m_animation = 0;
  qint16 m_keyboardCues = 0;
  bool m_hasFont = false;
  QFont m_font;
  int m_fontCharset = 1;
  qint32 m_toolTipStyle = 1;
  qint32 m_toolTipWidth = 0;
  bool m_luna = true;
  qint32 m_toolBarIcon = 16;
  qint32 m_largeIcon = 32;
  qint32 m_popupIcon = 16;
  bool m_largeIcons = false;
  QSet<qint32> m_hidden;
};

// What a saved state holds; the same choices apply when a state is loaded. Every option but
// Compact is True at first.
class PersistOptions : public qx::com::Object {
  Q_OBJECT
  // 1: the bars with their controls (menu bar, toolbars, pop-up bars).
  Q_PROPERTY(bool SerializeControls MEMBER m_controls)
  // 2: the options object.
  Q_PROPERTY(bool SerializeOptions MEMBER m_options)
  // 3: the registered pictures.
  Q_PROPERTY(bool SerializeImages MEMBER m_images)
  // 4: write only what differs from the defaults (the loader fills in the defaults).
  Q_PROPERTY(bool Compact MEMBER m_compact)
  // 5: the catalogue of designed controls.
  Q_PROPERTY(bool SerializeDesignerControls MEMBER m_catalogue)
  // 6: the key bindings.
  Q_PROPERTY(bool SerializeShortcuts MEMBER m_shortcuts)
  // 7: where each bar is docked and whether it is shown.
  Q_PROPERTY(bool SerializeLayout MEMBER m_layout)
  // 8: the states of the controls (enabled, checked, visible, texts and lists).
  Q_PROPERTY(bool SerializeControlStates MEMBER m_states)

 public:
  PersistOptions() = default;
  // The options by their 1-based number, in the order above.
  Q_INVOKABLE bool Option(qint32 number) const;
  Q_INVOKABLE void put_Option(qint32 number, bool on);

  bool m_controls = true, m_options = true, m_images = true, m_compact = false, m_catalogue = true,
       m_shortcuts = true, m_layout = true, m_states = true;
};

// Settings of the command-bar kit for the whole process.
class CommandBarsGlobalSettings : public qx::com::Object {
  Q_OBJECT
  // The file the kit takes its own texts from; kept as given.
  Q_PROPERTY(QString ResourceFile MEMBER m_resourceFile)
  // The name of the band last bound to a bar; kept as given.
  Q_PROPERTY(QString BandName MEMBER m_bandName)

 public:
  static CommandBarsGlobalSettings* instance();

  QString m_resourceFile;
  QString m_bandName;
};

}  // namespace qx::ui
