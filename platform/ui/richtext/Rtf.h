#pragma once
// RTF, the subset the rich-text view reads and writes, over a neutral list of formatted runs:
// groups, \rtf1, \ansi and \ansicpg (the code page of \'hh escapes, 1252 when none), the font
// table (names), the colour table, \b \i \ul \ulnone \cf \fs \f \plain, \par \line \tab,
// \uN with \ucN fallback characters, and a few named characters (\emdash, \lquote, ...).
// Ignorable destinations (\*), pictures, objects, headers, footers, the style sheet, the
// information group and field instructions are skipped.
//
// The reader takes outside input (dropped and opened files, automation clients): it never
// recurses, nests groups only to a fixed depth, checks \binN and \'hh against the data,
// clamps the numbers of control words and ignores unknown ones; malformed text gives what
// was read up to the fault. It needs no GUI.
#include <QByteArray>
#include <QList>
#include <QString>

namespace qx::ui::rtf {

struct Format {
  bool bold = false, italic = false, underline = false;
  QString font;         // empty: the view's default
  int halfPoints = 0;   // 0: the view's default size
  qint32 colour = -1;   // Windows RGB (red in the low byte); -1 automatic
  friend bool operator==(const Format&, const Format&) = default;
};

// A run of text in one format. '\n' ends a paragraph, '\t' is a tab, U+2028 a line break
// inside a paragraph.
struct Run {
  QString text;
  Format format;
  friend bool operator==(const Run&, const Run&) = default;
};
using Runs = QList<Run>;

struct ReadLimits {
  int maxDepth = 256;            // group nesting beyond this joins the deepest group
  int maxHalfPoints = 3276;      // \fs
  int maxTableEntries = 4096;    // fonts and colours
};

// True when the bytes start as RTF does ("{\rtf", after white space).
bool looksLikeRtf(const QByteArray& data);

// The runs of an RTF text (neighbouring runs of one format merged).
Runs read(const QByteArray& data, const ReadLimits& limits = {});

// RTF of the runs, ASCII only: other characters as \uN with a "?" fallback.
QByteArray write(const Runs& runs);

// The characters of the runs, as one text.
QString plainText(const Runs& runs);

// Appends a run, merging it into the last one when the formats agree.
void append(Runs& runs, const QString& text, const Format& format);

}  // namespace qx::ui::rtf
