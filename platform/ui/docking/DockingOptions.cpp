/*
 * Keeps settings in one map by number, so the named properties and Item(n) read and write the same
 * values.
 */
#include "platform/ui/docking/DockingOptions.h"

#include "platform/com/Dispatch.h"

namespace qx::ui {

NumberedSettings::NumberedSettings(QObject* parent) : Object(parent) {}

void NumberedSettings::put_Item(int Index, const QVariant& Value) {
  // Stored before the callback runs, so a listener reading the setting back gets the new value.
  m_values.insert(Index, Value);
  if (m_onChange) m_onChange(Index);
}

DockingOptions::DockingOptions(QObject* parent) : NumberedSettings(parent) {}

bool DockingOptions::LunaColors() const {
  const QVariant v = Item(LunaColorsOption);
  // A number never set gives an invalid variant and reads as false.
  return v.isValid() && qx::com::convertTo(v, QMetaType::fromType<bool>()).toBool();
}

bool DockingOptions::HideClient() const {
  const QVariant v = Item(HideClientOption);
  return v.isValid() && qx::com::convertTo(v, QMetaType::fromType<bool>()).toBool();
}

}  // namespace qx::ui
