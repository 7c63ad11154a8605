/*
 * Turns the bytes of a JSON hive file into a tree of key nodes and gives those nodes their lookups
 * and edits. parseHive checks the format mark, then keyFromJson descends from the "root" object;
 * one malformed key or value fails the whole parse. Subkey lookups are binary searches, so each
 * `subkeys` vector must stay sorted ignoring case, which subkey() ensures by inserting in place.
 * Values are searched one by one and keep their insertion order.
 */
#include "platform/win/RegistryHive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace qx::win::detail {
namespace {

const QString kFormatKey = QStringLiteral("qxmodelerRegistry");
constexpr int kFormatVersion = 1;

bool lessIgnoringCase(const RegKeyNode& k, const QString& name) {
  return k.name.compare(name, Qt::CaseInsensitive) < 0;
}

bool valueFromJson(const QJsonValue& j, RegValueNode* v) {
  if (!j.isObject()) return false;
  const QJsonObject o = j.toObject();
  if (!o.value(QStringLiteral("name")).isString() || !o.value(QStringLiteral("type")).isDouble())
    return false;
  v->name = o.value(QStringLiteral("name")).toString();
  const double type = o.value(QStringLiteral("type")).toDouble();
  // Checked before the cast, because converting an out-of-range double to an unsigned integer is
  // undefined.
  if (type < 0 || type > 0xFFFFFFFFu) return false;
  v->type = DWORD(type);
  if (o.contains(QStringLiteral("text"))) {
    if (!o.value(QStringLiteral("text")).isString()) return false;
    v->data = o.value(QStringLiteral("text")).toString().toUtf8();
    // The JSON text has no terminator of its own: "ab" becomes the bytes 61 62 00.
    v->data.append('\0');
  } else if (o.contains(QStringLiteral("dword"))) {
    // The default of -1 makes a non-number fail the range check below.
    const double d = o.value(QStringLiteral("dword")).toDouble(-1);
    if (d < 0 || d > 0xFFFFFFFFu) return false;
    const quint32 n = quint32(d);
    v->data = QByteArray(4, '\0');
    // Lowest byte first: 258 (0x102) is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i) v->data[i] = char((n >> (8 * i)) & 0xFF);
  } else if (o.value(QStringLiteral("hex")).isString()) {
    const QByteArray hex = o.value(QStringLiteral("hex")).toString().toLatin1();
    v->data = QByteArray::fromHex(hex);
    // fromHex skips bad characters and pads odd lengths, so only the round trip exposes them:
    // "abc" decodes to 0a bc, which reads back as "0abc".
    if (v->data.toHex() != hex.toLower()) return false;
  } else {
    return false;
  }
  return true;
}

bool keyFromJson(const QJsonValue& j, RegKeyNode* k, int depth) {
  // Bounds the recursion: the root is depth 0, and a key at depth 513 is refused.
  if (!j.isObject() || depth > 512) return false;
  const QJsonObject o = j.toObject();
  if (!o.value(QStringLiteral("name")).isString()) return false;
  k->name = o.value(QStringLiteral("name")).toString();
  for (const QJsonValue& jv : o.value(QStringLiteral("values")).toArray()) {
    RegValueNode v;
    if (!valueFromJson(jv, &v)) return false;
    // The first of several values with one name wins, though later ones must still be well formed.
    if (!k->findValue(v.name)) k->values.push_back(std::move(v));
  }
  for (const QJsonValue& jk : o.value(QStringLiteral("keys")).toArray()) {
    RegKeyNode s;
    if (!keyFromJson(jk, &s, depth + 1)) return false;
    bool created = false;
    RegKeyNode* slot = k->subkey(s.name, &created);
    // A repeated key name, even in another case, is dropped with its whole subtree, not merged.
    if (created) *slot = std::move(s);
  }
  return true;
}

}  // namespace

RegKeyNode* RegKeyNode::findSubkey(const QString& n) {
  auto it = std::lower_bound(subkeys.begin(), subkeys.end(), n, lessIgnoringCase);
  return (it != subkeys.end() && it->name.compare(n, Qt::CaseInsensitive) == 0) ? &*it : nullptr;
}

const RegKeyNode* RegKeyNode::findSubkey(const QString& n) const {
  return const_cast<RegKeyNode*>(this)->findSubkey(n);
}

// The pointer leads into the vector, so adding or removing a sibling can invalidate it.
RegKeyNode* RegKeyNode::subkey(const QString& n, bool* created) {
  auto it = std::lower_bound(subkeys.begin(), subkeys.end(), n, lessIgnoringCase);
  if (it != subkeys.end() && it->name.compare(n, Qt::CaseInsensitive) == 0) {
    if (created) *created = false;
    return &*it;
  }
  RegKeyNode k;
  k.name = n;
  it = subkeys.insert(it, std::move(k));
  if (created) *created = true;
  return &*it;
}

bool RegKeyNode::removeSubkey(const QString& n) {
  auto it = std::lower_bound(subkeys.begin(), subkeys.end(), n, lessIgnoringCase);
  if (it == subkeys.end() || it->name.compare(n, Qt::CaseInsensitive) != 0) return false;
  subkeys.erase(it);
  return true;
}

RegValueNode* RegKeyNode::findValue(const QString& n) {
  for (auto& v : values)
    if (v.name.compare(n, Qt::CaseInsensitive) == 0) return &v;
  return nullptr;
}

const RegValueNode* RegKeyNode::findValue(const QString& n) const {
  return const_cast<RegKeyNode*>(this)->findValue(n);
}

void RegKeyNode::setValue(const QString& n, DWORD type, const QByteArray& data) {
  // An existing value keeps its place and the spelling of its name.
  if (RegValueNode* v = findValue(n)) {
    v->type = type;
    v->data = data;
    return;
  }
  values.push_back(RegValueNode{n, type, data});
}

bool RegKeyNode::removeValue(const QString& n) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (it->name.compare(n, Qt::CaseInsensitive) == 0) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

std::shared_ptr<RegKeyNode> parseHive(const QByteArray& bytes) {
  auto root = std::make_shared<RegKeyNode>();
  if (bytes.trimmed().isEmpty()) return root;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return nullptr;
  const QJsonObject o = doc.object();
  // A missing or non-integer version reads as -1 and is refused.
  if (o.value(kFormatKey).toInt(-1) != kFormatVersion) return nullptr;
  if (!keyFromJson(o.value(QStringLiteral("root")), root.get(), 0)) return nullptr;
  return root;
}

}  // namespace qx::win::detail
