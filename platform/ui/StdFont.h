#pragma once
// The standard font object of the forms and controls: Name, Size (points), Bold, Italic,
// Underline, Strikethrough, Weight and Charset, over a QFont. fromVariant reads any object
// that publishes those members, so fonts made elsewhere can be handed in.
#include "platform/com/Object.h"

#include <QFont>
#include <QString>
#include <QVariant>

namespace qx::ui {

class StdFont : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Name")
  Q_PROPERTY(QString Name READ Name WRITE setName)
  Q_PROPERTY(double Size READ Size WRITE setSize)
  Q_PROPERTY(bool Bold READ Bold WRITE setBold)
  Q_PROPERTY(bool Italic READ Italic WRITE setItalic)
  Q_PROPERTY(bool Underline READ Underline WRITE setUnderline)
  Q_PROPERTY(bool Strikethrough READ Strikethrough WRITE setStrikethrough)
  Q_PROPERTY(qint16 Weight READ Weight WRITE setWeight)
  Q_PROPERTY(qint16 Charset READ Charset WRITE setCharset)

 public:
  StdFont() = default;
  explicit StdFont(const QFont& font, int charset = 1);

  QString Name() const { return m_font.family(); }
  void setName(const QString& name) { m_font.setFamily(name); }
  // Points, as a standard font reports them (see standardFontSize).
  double Size() const;
  void setSize(double points);
  bool Bold() const { return m_font.weight() >= QFont::DemiBold; }
  void setBold(bool on) { m_font.setWeight(on ? QFont::Bold : QFont::Normal); }
  bool Italic() const { return m_font.italic(); }
  void setItalic(bool on) { m_font.setItalic(on); }
  bool Underline() const { return m_font.underline(); }
  void setUnderline(bool on) { m_font.setUnderline(on); }
  bool Strikethrough() const { return m_font.strikeOut(); }
  void setStrikethrough(bool on) { m_font.setStrikeOut(on); }
  // 100 to 900 (400 normal, 700 bold).
  qint16 Weight() const;
  void setWeight(qint16 weight);
  qint16 Charset() const { return m_charset; }
  void setCharset(qint16 charset) { m_charset = charset; }

  const QFont& font() const { return m_font; }
  void setFont(const QFont& font) { m_font = font; }

  // The font a variant names: a QFont, or an object with the members above (any class);
  // nullopt-like false when the variant holds neither. Missing members keep QFont defaults.
  static bool fromVariant(const QVariant& value, QFont& font, int* charset = nullptr);

 private:
  QFont m_font;
  qint16 m_charset = 1;
};

}  // namespace qx::ui
