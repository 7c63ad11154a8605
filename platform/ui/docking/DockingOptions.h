#pragma once
// Settings objects of the docking control. Callers set them by number (Item(n) = value, the
// default member); a setting without a meaning here is kept and read back as it was set.
// DockingOptions adds names for the options the view honours:
//   1 LunaColors   the view's coloured theme (kept; the view follows the application style)
//   3 HideClient   hides the main window's workspace (its central widget)
#include "platform/com/Object.h"

#include <QMap>
#include <QVariant>

#include <functional>

namespace qx::ui {

class NumberedSettings : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")

 public:
  explicit NumberedSettings(QObject* parent = nullptr);

  // The value set for the number; Empty when none was set.
  Q_INVOKABLE QVariant Item(int Index) const { return m_values.value(Index); }
  Q_INVOKABLE void put_Item(int Index, const QVariant& Value);

  // Called after every change (the control refreshes its views).
  void setOnChange(std::function<void(int index)> onChange) { m_onChange = std::move(onChange); }

 private:
  QMap<int, QVariant> m_values;
  std::function<void(int)> m_onChange;
};

class DockingOptions : public NumberedSettings {
  Q_OBJECT
  Q_PROPERTY(bool LunaColors READ LunaColors WRITE setLunaColors)
  Q_PROPERTY(bool HideClient READ HideClient WRITE setHideClient)

 public:
  enum Number { LunaColorsOption = 1, HideClientOption = 3 };
  explicit DockingOptions(QObject* parent = nullptr);

  bool LunaColors() const;
  void setLunaColors(bool on) { put_Item(LunaColorsOption, on); }
  bool HideClient() const;
  void setHideClient(bool on) { put_Item(HideClientOption, on); }
};

}  // namespace qx::ui
