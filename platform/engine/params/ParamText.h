#pragma once
// Parameter texts: the key/value texts that login, open, zoom and symbol-style exchanges
// carry between the shell and the engine. A text is an XML document written and read only
// here, <Params><Param Key="...">value</Param>...</Params>, so that no value can add or
// change a key. Keys are matched ignoring case; a key may occur more than once (the first
// counts when read); the empty text holds no keys.
#include <QString>

namespace qx::engine {

class ParamText {
 public:
  // The value of the first occurrence of key; false when the key is absent or the text is
  // not a parameter text.
  static bool get(const QString& text, const QString& key, QString* value);
  // Appends key = value to the text; false (text unchanged) for an empty key or a text that
  // is not a parameter text.
  static bool set(const QString& key, const QString& value, QString* text);
  // "TRUE", "T", "Y", "YES", "1", "-1", "ON" (any case) are true; "FALSE", "F", "N", "NO",
  // "0", "OFF" false; anything else gives defaultValue.
  static bool toBool(const QString& value, bool defaultValue);
};

}  // namespace qx::engine
