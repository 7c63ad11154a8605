// The glossary: terms with their definitions, kept in the encyclopedia (its property
// "Glossary", a JSON list), made and brought up to date from the definitions the current
// diagram shows, edited, exported as CSV or HTML and printed.
#include "platform/engine/imf/options/OptionsWork.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/imf/EngineCommandTable.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/ImfSupport.h"

#include "platform/com/ComError.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/ui/grid/GridFiles.h"
#include "platform/win/MessageBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::engine::options {

using namespace imf;

namespace {

// readGlossary, writeGlossary and noGlossary share this key; with another value, glossaries
// already kept in encyclopedias would no longer be found.
const QString kGlossaryProperty = QStringLiteral("Glossary");
// The settings section the glossary's options are read from. It is spelt like the property above
// but is independent of it.
const QString kSection = QStringLiteral("Glossary");
// The longest term and definition a glossary entry keeps.
constexpr qsizetype kMaxTerm = 80;
// Both limits count UTF-16 units and are applied to entries from the diagram, the editor and the
// kept JSON alike. That keeps updateGlossary steady: a text of 5000 units is compared as its first
// 4000 on both sides and is not taken for a change.
constexpr qsizetype kMaxDefinition = 4000;

// Only the first letter counts, in either case: "True", "t" and "yes" are on, while "1", "on" and
// an empty value are off.
bool on(const QString& key, const QString& defaultValue) {
  const QString first = readSetting(kSection, key, defaultValue).left(1).toUpper();
  return first == u"T" || first == u"Y";
}

// The order ignores case, and the stable sort leaves terms that differ only in case in the order
// they had.
void sortIfAsked(QList<GlossaryEntry>* entries) {
  if (!on(QStringLiteral("SortTerms"), QStringLiteral("T"))) return;
  std::stable_sort(entries->begin(), entries->end(), [](const GlossaryEntry& a, const GlossaryEntry& b) {
    return QString::compare(a.term, b.term, Qt::CaseInsensitive) < 0;
  });
}

// The definitions the current diagram's symbols depict, once each, as entries: the term is the
// definition's name, its text the property the glossary options name.
QList<GlossaryEntry> entriesOfCurrentDiagram() {
  QList<GlossaryEntry> found;
  // With no current diagram or no encyclopedia the list is empty; createGlossary then opens its
  // editor without rows.
  const OpenDiagram* d = state().diagram(state().currentDiagram());
  if (!d || !ency()) return found;
  const QString property = readSetting(kSection, QStringLiteral("DefinitionProperty"), QStringLiteral("Description"));
  const bool includeEmpty = on(QStringLiteral("IncludeEmpty"), QStringLiteral("F"));
  QSet<qint32> seen;
  for (const DiagramSymbol& s : d->document.symbols()) {
    if (!s.definitionId || seen.contains(s.definitionId)) continue;
    // Marked before the read, so a definition that cannot be read is not tried again for each
    // further symbol that shows it.
    seen.insert(s.definitionId);
    ItemRecord r;
    if (!ency()->store().read(s.definitionId, &r)) continue;
    QString text;
    Error e;
    // A property that cannot be read counts as an empty text: the definition is left out unless
    // IncludeEmpty is on.
    if (!ency()->store().propertyValue(r, property, &text, &e)) text.clear();
    if (text.trimmed().isEmpty() && !includeEmpty) continue;
    // The definition's id goes with the entry, so that updateGlossary finds it again after the
    // definition is renamed.
    found.push_back({r.item.name.left(kMaxTerm), text.left(kMaxDefinition), r.item.ddId});
  }
  return found;
}

// The glossary editor over entries: OK with *entries as the user left them.
bool editGlossary(const QString& title, QList<GlossaryEntry>* entries) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmGlossary"));
  dialog.setWindowTitle(title);
  dialog.resize(640, 420);
  // The grid and the buttons are made without a parent; the layout and the button box, put on the
  // dialog below, take them over, and they are deleted with it.
  auto* grid = new QTableWidget(int(entries->size()), 2);
  grid->setObjectName(QStringLiteral("grdGlossary"));
  grid->setHorizontalHeaderLabels({QStringLiteral("Term"), QStringLiteral("Definition")});
  grid->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < entries->size(); ++row) {
    auto* term = new QTableWidgetItem((*entries)[row].term);
    // The id travels unseen with the term's cell, so the link to the definition survives whatever
    // the user types there. A row read back without it would become a term of the user's own.
    term->setData(Qt::UserRole, (*entries)[row].ddId);
    grid->setItem(row, 0, term);
    grid->setItem(row, 1, new QTableWidgetItem((*entries)[row].definition));
  }
  auto* add = new QPushButton(QStringLiteral("&Add Term"));
  add->setObjectName(QStringLiteral("cmdAdd"));
  auto* remove = new QPushButton(QStringLiteral("&Remove Term"));
  remove->setObjectName(QStringLiteral("cmdRemove"));
  // A new row gets an item in both cells, because editItem needs one to open. Its term cell
  // carries no id, which reads back as 0, the mark of a term the user wrote.
  QObject::connect(add, &QPushButton::clicked, grid, [grid] {
    grid->insertRow(grid->rowCount());
    grid->setItem(grid->rowCount() - 1, 0, new QTableWidgetItem);
    grid->setItem(grid->rowCount() - 1, 1, new QTableWidgetItem);
    grid->editItem(grid->item(grid->rowCount() - 1, 0));
  });
  QObject::connect(remove, &QPushButton::clicked, grid, [grid] {
    // With no current cell the row is -1 and nothing is removed.
    if (grid->currentRow() >= 0) grid->removeRow(grid->currentRow());
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addButton(add, QDialogButtonBox::ActionRole);
  buttons->addButton(remove, QDialogButtonBox::ActionRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(grid);
  layout->addWidget(buttons);
  // Cancel returns before *entries is touched, so the caller's list is still the one it passed in.
  if (qx::ui::showModal(&dialog) != QDialog::Accepted) return false;
  QList<GlossaryEntry> edited;
  for (int row = 0; row < grid->rowCount(); ++row) {
    const QTableWidgetItem* term = grid->item(row, 0);
    const QTableWidgetItem* text = grid->item(row, 1);
    const QString name = term ? term->text().trimmed() : QString();
    if (name.isEmpty()) continue;  // a row without a term is no entry
    // The term's item can be used without a check here: a missing item gives an empty name, and
    // such a row was passed over above.
    edited.push_back({name.left(kMaxTerm), text ? text->text().left(kMaxDefinition) : QString(),
                      term->data(Qt::UserRole).toInt()});
  }
  *entries = edited;
  return true;
}

// The last step of creating, updating and editing: sorts its own copy of the entries and stores
// it. A failed write is shown to the user here, and the command still ends with IME_OK.
qint32 keep(const QString& caption, QList<GlossaryEntry> entries) {
  sortIfAsked(&entries);
  QString why;
  if (!writeGlossary(entries, &why)) qx::win::MsgBox(why, qx::win::vbExclamation, caption);
  return IME_OK;
}

void tell(const QString& text) { state().callHost(QStringLiteral("SetStatusText"), {1, text}); }

}  // namespace

QList<GlossaryEntry> readGlossary() {
  QList<GlossaryEntry> entries;
  if (!ency()) return entries;
  // A property that is empty or not valid JSON gives a document without an array, and so an empty
  // glossary rather than an error.
  const QJsonDocument doc = QJsonDocument::fromJson(ency()->property(kGlossaryProperty).toUtf8());
  // Each element is taken leniently: one that is no object, or has no term, is passed over, and a
  // missing id becomes 0, as for a term the user wrote.
  for (const QJsonValue& v : doc.array()) {
    const QJsonObject o = v.toObject();
    const QString term = o.value(QStringLiteral("term")).toString().trimmed();
    if (term.isEmpty()) continue;
    entries.push_back({term.left(kMaxTerm), o.value(QStringLiteral("definition")).toString().left(kMaxDefinition),
                       o.value(QStringLiteral("id")).toInt()});
  }
  return entries;
}

// Replaces the whole kept list. The reason for a failure goes to *why, which may be null.
bool writeGlossary(const QList<GlossaryEntry>& entries, QString* why) {
  if (!ency()) {
    if (why) *why = QStringLiteral("No encyclopedia is open.");
    return false;
  }
  QJsonArray list;
  // The keys must stay those readGlossary looks up; a renamed key would read back as a missing
  // value.
  for (const GlossaryEntry& e : entries)
    list.append(QJsonObject{{QStringLiteral("term"), e.term}, {QStringLiteral("definition"), e.definition},
                            {QStringLiteral("id"), e.ddId}});
  Error err;
  // Compact form matters for an empty list: it is kept as exactly "[]", which noGlossary compares
  // with.
  if (!ency()->setProperty(kGlossaryProperty, QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)), &err)) {
    if (why) *why = QStringLiteral("The glossary could not be kept: ") + err.message;
    return false;
  }
  return true;
}

QByteArray glossaryCsv(const QList<GlossaryEntry>& entries) {
  // A cell a spreadsheet would take for a formula (= + - @, or a tab or return in front) is
  // written after a quote, so that it stays text; a cell holding a separator, a quote or a line
  // break is quoted with its quotes doubled. Written in one pass (glossaries run to many terms).
  QString out;
  // A close guess to avoid growing the text again and again: 32 covers the heading line of 17
  // characters, and 8 an entry's comma, line end and a few quotes. Doubled quotes may exceed it;
  // the string then simply grows.
  qsizetype size = 32;
  for (const GlossaryEntry& e : entries) size += e.term.size() + e.definition.size() + 8;
  out.reserve(size);
  // Writes one cell. The text =A1,"x" is both a formula and in need of quoting, so it becomes
  // "'=A1,""x""": the outer quote first, then the apostrophe inside it, then the text with its
  // quotes doubled.
  const auto cell = [&out](const QString& text) {
    const bool formula = !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
    const bool quoted = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
    if (quoted) out += u'"';
    if (formula) out += u'\'';
    if (quoted)
      for (const QChar c : text) {
        if (c == u'"') out += u'"';
        out += c;
      }
    else
      out += text;
    if (quoted) out += u'"';
  };
  out += QStringLiteral("Term,Definition\r\n");
  for (const GlossaryEntry& e : entries) {
    cell(e.term);
    out += u',';
    cell(e.definition);
    out += QStringLiteral("\r\n");
  }
  return out.toUtf8();
}

QByteArray glossaryHtml(const QList<GlossaryEntry>& entries) {
  // The setting is parsed as a colour and written back through name(), so the page gets a #rrggbb
  // value and not the setting's own text. A value that is no colour falls back to the default.
  QColor colour(readSetting(kSection, QStringLiteral("HeadingColour"), QStringLiteral("#1f3b73")));
  if (!colour.isValid()) colour = QColor(0x1f, 0x3b, 0x73);
  QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Glossary</title></head>\n<body>\n"
                                "<h1>Glossary</h1>\n<dl>\n");
  // Texts are escaped before line feeds become <br>, otherwise the tags would be escaped as well.
  // The three values go in with one arg call, so a "%1" inside a term is not taken for a place to
  // fill.
  for (const GlossaryEntry& e : entries)
    html += QStringLiteral("<dt style=\"color:%1\"><b>%2</b></dt><dd>%3</dd>\n")
                .arg(colour.name(), e.term.toHtmlEscaped(), e.definition.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
  html += QStringLiteral("</dl>\n</body></html>\n");
  return html.toUtf8();
}

// Gives the reason why the glossary commands cannot run, or an empty string when they can. Without
// an encyclopedia it gives no reason of its own.
QString noGlossary(qint32) {
  if (!ency()) return {};
  // Asked at every change of the selection: the kept text is looked at, not read as a list, and
  // once while the store is unchanged (three ask in each pass over the commands).
  static StoreKept<bool> none;
  return none.get(0, [] {
    const QString kept = ency()->property(kGlossaryProperty).trimmed();
    // "[]" is what writeGlossary leaves when the user has removed every term, so an emptied
    // glossary counts as none.
    return kept.isEmpty() || kept == u"[]";
  }) ? QStringLiteral("The encyclopedia has no glossary yet: create it from a diagram first.")
                                         : QString();
}

qint32 createGlossary(qint32) {
  const QString caption = QStringLiteral("Create Glossary");
  // Gathered from the diagram before the question is put; a No then leaves the kept glossary as it
  // was.
  QList<GlossaryEntry> entries = entriesOfCurrentDiagram();
  if (!readGlossary().isEmpty() &&
      qx::win::MsgBox(QStringLiteral("The encyclopedia has a glossary already. Replace it with the terms of this diagram?"),
                      qx::win::vbYesNo | qx::win::vbQuestion, caption) != qx::win::vbYes)
    return IME_OK;
  // Sorted for the editor, and once more in keep, since the user may add or rename terms in
  // between.
  sortIfAsked(&entries);
  if (!editGlossary(caption, &entries)) return IME_OK;
  return keep(caption, entries);
}

// Works on the kept list without opening the editor. Entries whose definitions are not on the
// current diagram stay, so a glossary can be gathered from several diagrams one after another.
qint32 updateGlossary(qint32) {
  // The terms taken from definitions follow them; new definitions come in; terms the user
  // wrote stay as they are.
  QList<GlossaryEntry> entries = readGlossary();
  qint32 added = 0, changed = 0;
  for (const GlossaryEntry& fresh : entriesOfCurrentDiagram()) {
    // The id is tried first, so a rename is followed: with Order kept under id 12 and definition
    // 12 now named Invoice, that entry becomes Invoice and no second one is added.
    auto it = std::find_if(entries.begin(), entries.end(), [&](const GlossaryEntry& e) {
      return fresh.ddId && e.ddId == fresh.ddId;
    });
    // Only without a match by id is the term compared, ignoring case. This keeps a definition from
    // being added beside an entry that has its name already.
    if (it == entries.end())
      it = std::find_if(entries.begin(), entries.end(),
                        [&](const GlossaryEntry& e) { return e.term.compare(fresh.term, Qt::CaseInsensitive) == 0; });
    // An entry found by its term alone has another id, or 0, and fails the test of the second
    // branch: it is neither overwritten nor counted. A user's "order" with id 0 thus stays when
    // definition 15, "Order", is on the diagram.
    if (it == entries.end()) {
      entries.push_back(fresh);
      ++added;
    } else if (it->ddId == fresh.ddId && (it->term != fresh.term || it->definition != fresh.definition)) {
      *it = fresh;
      ++changed;
    }
  }
  keep(QStringLiteral("Update Glossary"), entries);
  tell(QStringLiteral("The glossary was brought up to date: %1 terms added, %2 changed.").arg(added).arg(changed));
  return IME_OK;
}

// An edited text of an entry that came from a definition is kept as typed, but the entry keeps its
// id, so a later update from a diagram showing that definition can replace it.
qint32 showGlossary(qint32) {
  QList<GlossaryEntry> entries = readGlossary();
  if (!editGlossary(QStringLiteral("Glossary"), &entries)) return IME_OK;
  return keep(QStringLiteral("Glossary"), entries);
}

qint32 exportGlossary(qint32) {
  const QString caption = QStringLiteral("Export Glossary");
  QString path;
  if (engineDialogs().saveFile(caption, QStringLiteral("CSV files (*.csv);;HTML files (*.html *.htm)"), QStringLiteral("csv"),
                               &path) != EngineDialogs::Answer::Ok ||
      path.isEmpty())
    return IME_OK;
  // The name's suffix decides the format, not the filter picked in the dialog: html and htm in
  // either case give a page, and any other suffix, or none, gives CSV.
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QList<GlossaryEntry> entries = readGlossary();
  const QByteArray data = suffix == u"html" || suffix == u"htm" ? glossaryHtml(entries) : glossaryCsv(entries);
  // QSaveFile writes beside the target and puts the file in place only at commit, so a failure
  // leaves an earlier export whole.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    qx::win::MsgBox(QStringLiteral("The glossary could not be written to \"%1\": %2").arg(path, file.errorString()),
                    qx::win::vbExclamation, caption);
    return IME_OK;
  }
  tell(QStringLiteral("The glossary (%1 terms) was written to %2.").arg(entries.size()).arg(path));
  return IME_OK;
}

qint32 printGlossary(qint32) {
  const QString caption = QStringLiteral("Print Glossary");
  // The first row holds the headings; the entries follow in the order they are kept.
  qx::ui::GridTable table{{QStringLiteral("Term"), QStringLiteral("Definition")}};
  for (const GlossaryEntry& e : readGlossary()) table.push_back({e.term, e.definition});
  QFont font;
  font.fromString(readSetting(kSection, QStringLiteral("PrintFont"), QStringLiteral("DejaVu Sans,10")));
  qx::ui::PrintSettings settings;
  settings.docName = QStringLiteral("Glossary");
  // Without a printer the glossary is printed to a PDF file the user names.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    if (engineDialogs().saveFile(caption, QStringLiteral("PDF files (*.pdf)"), QStringLiteral("pdf"), &settings.pdfFile) !=
            EngineDialogs::Answer::Ok ||
        settings.pdfFile.isEmpty())
      return IME_OK;
  } else {
    settings.showDialog = true;
  }
  try {
    // Only a print to a PDF file is told in the status text; in the printer branch pdfFile is not
    // set here.
    if (qx::ui::printTable(table, {200, 500}, 1, font, settings) && !settings.pdfFile.isEmpty())
      tell(QStringLiteral("The glossary was printed to %1.").arg(settings.pdfFile));
  } catch (const com::ComError& e) {
    qx::win::MsgBox(QStringLiteral("The glossary could not be printed: ") + e.description(), qx::win::vbExclamation, caption);
  }
  return IME_OK;
}

}  // namespace qx::engine::options
