// The help window over the user help pages the program ships (data/help), and the spelling
// check of the current diagram's names and its definitions' texts with Hunspell.
#include "platform/engine/imf/options/OptionsWork.h"

#include "platform/engine/EngineData.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/imf/ImfSupport.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/win/Folders.h"
#include "platform/win/MessageBox.h"

#include <hunspell/hunspell.hxx>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <memory>

namespace qx::engine::options {

using namespace imf;

// ---- help ---------------------------------------------------------------------------------------

namespace {

QString helpFolder() { return engineDataFolder() + QStringLiteral("/help"); }

// The index page: every heading of every page, in alphabetical order, each linked to its page.
QString indexPage() {
  // A heading's text without its tags, and the bare file name of the page it links to.
  struct Entry {
    QString text, page;
  };
  QList<Entry> entries;
  // Takes h1 and h2 only. The dot matches line breaks too, so a heading that runs over several
  // lines is found, and the shortest match stops at the first closing tag.
  static const QRegularExpression heading(QStringLiteral("<h[12][^>]*>(.*?)</h[12]>"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  for (const QFileInfo& f : QDir(helpFolder()).entryInfoList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
    QFile file(f.absoluteFilePath());
    // The contents page is left out, since its headings would only lead back to it.
    if (f.fileName() == u"index.html" || !file.open(QIODevice::ReadOnly)) continue;
    // At most 262144 bytes of a page are read; headings after that do not appear in the index.
    const QString text = QString::fromUtf8(file.read(256 * 1024));
    for (auto m = heading.globalMatch(text); m.hasNext();) {
      // Tags inside a heading are dropped, so <h2><b>Print</b></h2> is listed as Print; a heading
      // with nothing left is passed over.
      const QString plain = m.next().captured(1).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).trimmed();
      if (!plain.isEmpty()) entries.push_back({plain, f.fileName()});
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0; });
  QString html = QStringLiteral("<h1>Index</h1><ul>");
  for (const Entry& e : entries)
    html += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(e.page.toHtmlEscaped(), e.text.toHtmlEscaped());
  return html + QStringLiteral("</ul>");
}

// The one help window. It deletes itself when closed, and QPointer then turns null, so the next
// showHelp builds a new one instead of using a dead pointer.
QPointer<QWidget> gHelpWindow;

}  // namespace

// Shows a page of the help folder by its file name, the built index for "#index", and the contents
// page for an empty name. The window is built at the first call and reused while it is open.
void showHelp(const QString& page) {
  if (!gHelpWindow) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("frmHelp"));
    window->resize(760, 560);
    auto* browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("helpText"));
    // The index page links by bare file name and is set as text without a folder of its own; the
    // search path lets such names be found in the help folder.
    browser->setSearchPaths({helpFolder()});
    browser->setOpenExternalLinks(false);
    QFont font;
    if (font.fromString(readSetting(QStringLiteral("Help"), QStringLiteral("Font"), QStringLiteral("DejaVu Sans,10"))))
      browser->setFont(font);
    auto* contents = new QPushButton(QStringLiteral("&Contents"), window);
    contents->setObjectName(QStringLiteral("cmdContents"));
    auto* index = new QPushButton(QStringLiteral("&Index"), window);
    index->setObjectName(QStringLiteral("cmdIndex"));
    auto* back = new QPushButton(QStringLiteral("&Back"), window);
    back->setObjectName(QStringLiteral("cmdBack"));
    // The buttons come back through showHelp, so a click goes through the same checks and updates
    // the same title and status text as a command does.
    QObject::connect(contents, &QPushButton::clicked, window, [] { showHelp(); });
    QObject::connect(index, &QPushButton::clicked, window, [] { showHelp(QStringLiteral("#index")); });
    QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    // Keeps the title in step when the user follows a link or goes back. Pages set as text below
    // write their title themselves.
    QObject::connect(browser, &QTextBrowser::sourceChanged, window,
                     [window, browser] { window->setWindowTitle(QStringLiteral("Help - ") + browser->documentTitle()); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(contents);
    bar->addWidget(index);
    bar->addWidget(back);
    bar->addStretch();
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(bar);
    layout->addWidget(browser);
    gHelpWindow = window;
  }
  auto* browser = gHelpWindow->findChild<QTextBrowser*>(QStringLiteral("helpText"));
  if (page == u"#index") {
    browser->setHtml(indexPage());
    gHelpWindow->setWindowTitle(QStringLiteral("Help - Index"));
  } else {
    // Only a page of the help folder is shown (a plain file name).
    const QString name = page.isEmpty() || page.contains(u'/') || page.contains(u'\\') ? QStringLiteral("index.html") : page;
    // A name without a file, and also "..", which is a folder, ends at this notice.
    if (!QFileInfo(helpFolder() + u'/' + name).isFile()) {
      browser->setHtml(QStringLiteral("<h1>Help</h1><p>The help pages are not installed with the program.</p>"));
      gHelpWindow->setWindowTitle(QStringLiteral("Help"));
    } else {
      browser->setSource(QUrl::fromLocalFile(helpFolder() + u'/' + name));
    }
  }
  gHelpWindow->show();
  gHelpWindow->raise();
  gHelpWindow->activateWindow();
  // The page's title is what follows the first " - " in the window title: "Help - Index" gives
  // "Help: Index", and the plain "Help" of the notice gives nothing after the colon.
  state().callHost(QStringLiteral("SetStatusText"), {1, QStringLiteral("Help: ") + gHelpWindow->windowTitle().section(QStringLiteral(" - "), 1)});
}

qint32 helpCommand(qint32 command) {
  // Command 425 opens the index; other commands that lead here open the contents page.
  showHelp(command == 425 ? QStringLiteral("#index") : QString());
  return IME_OK;
}

// ---- spelling -----------------------------------------------------------------------------------

namespace {

// The dictionary's language as the user options name it: letters and an underscore only, so
// that it names a file of the dictionary folders and nothing else.
QString language() {
  const QString lang = readSetting(QStringLiteral("Spelling"), QStringLiteral("Language"), QStringLiteral("en_US")).trimmed();
  // Two or three letters, with an optional second group of two or three: "de" and "de_DE" pass,
  // while "de-DE" and "../de" fall back to en_US.
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z]{2,3}(_[A-Za-z]{2,3})?$"));
  return plain.match(lang).hasMatch() ? lang : QStringLiteral("en_US");
}

// The dictionary: the program's own folder first, then the system's Hunspell dictionaries.
QString dictionaryBase(const QString& lang) {
  for (const QString& folder : {engineDataFolder() + QStringLiteral("/dictionaries"), QStringLiteral("/usr/share/hunspell")}) {
    const QString base = folder + u'/' + lang;
    // Hunspell needs both files, so a folder with only one of them is passed over. The result is
    // the path without its suffix, or empty when no folder has the pair.
    if (QFileInfo(base + QStringLiteral(".aff")).isFile() && QFileInfo(base + QStringLiteral(".dic")).isFile()) return base;
  }
  return {};
}

QString dictionaryBase() { return dictionaryBase(language()); }

QString userDictionaryPath() {
  return qx::win::specialFolderPath(qx::win::CSIDL_LOCAL_APPDATA) + QStringLiteral("/qxmodeler/spelling/user.dic");
}

// The loaded dictionary and the path it came from, which tells speller() when the language setting
// has led to another one.
struct Speller {
  QString base;
  std::unique_ptr<Hunspell> hunspell;
};

// The shared dictionary, loaded at first use and again when the language leads to other files.
// Callers must test hunspell: it is null while no dictionary is installed, and each call then
// looks again.
Speller& speller() {
  static Speller s;
  const QString base = dictionaryBase();
  if (base != s.base || !s.hunspell) {
    s.base = base;
    // The old dictionary goes before the new path is looked at, so words are not checked in the
    // former language when the new one is not installed.
    s.hunspell.reset();
    if (base.isEmpty()) return s;
    s.hunspell = std::make_unique<Hunspell>(QFile::encodeName(base + QStringLiteral(".aff")).constData(),
                                            QFile::encodeName(base + QStringLiteral(".dic")).constData());
    // The user's own words.
    QFile words(userDictionaryPath());
    // A missing file just means no words of the user's own. Only the first 1048576 bytes are read,
    // and empty lines and lines of 100 bytes or more are passed over.
    if (words.open(QIODevice::ReadOnly))
      for (const QByteArray& w : words.read(1 << 20).split('\n'))
        if (!w.trimmed().isEmpty() && w.size() < 100) s.hunspell->add(w.trimmed().toStdString());
  }
  return s;
}

// Keeps the word for later runs, one to a line. *why is written only on failure and must not be
// null.
bool addToUserDictionary(const QString& word, QString* why) {
  const QString path = userDictionaryPath();
  // Opening a file for appending creates the file but not its folders, which are missing before
  // the first word is added.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::Append)) {
    *why = QStringLiteral("The user dictionary \"%1\" cannot be written: %2").arg(path, file.errorString());
    return false;
  }
  file.write(word.toUtf8() + '\n');
  // The file is read only when a dictionary is loaded, so the loaded one has to be given the word
  // as well.
  if (speller().hunspell) speller().hunspell->add(word.toStdString());
  return true;
}

// One place a text to check comes from: a symbol's name on the current diagram, or a text
// property of a definition it depicts.
struct Place {
  // Just one of the two ids is set and the other stays 0; writeBack chooses its way by this one.
  qint32 symbolHandle = 0;  // a name of a symbol
  qint32 definitionId = 0;  // a property of a definition
  QString property;
  QString text;
  QString where;
};

// Collects copies of all texts before the check begins, so corrections written to the diagram or
// the store do not disturb the walk over its symbols.
QList<Place> placesToCheck() {
  QList<Place> places;
  const qint32 h = state().currentDiagram();
  const OpenDiagram* d = state().diagram(h);
  if (!d || !ency()) return places;
  QSet<qint32> seen;
  for (const DiagramSymbol& s : d->document.symbols()) {
    // Names are taken from every symbol that has one, even when several show the same definition;
    // a definition's own texts come once only.
    if (!s.record.item.name.isEmpty()) places.push_back({s.handle, 0, {}, s.record.item.name, QStringLiteral("name of a symbol")});
    if (!s.definitionId || seen.contains(s.definitionId)) continue;
    seen.insert(s.definitionId);
    ItemRecord r;
    if (!ency()->store().read(s.definitionId, &r)) continue;
    for (const PropertyBag::Entry& p : r.properties.entries()) {
      // A property the metamodel does not describe has no known edit type and is passed over.
      const MetaProperty* mp = metamodel() ? metamodel()->property(r.item.itemClass, r.item.type, p.name) : nullptr;
      // Texts only, not numbers, dates or value lists.
      if (!mp || p.value.trimmed().isEmpty() || !(mp->editType == kEditText || mp->editType == kEditMinispec)) continue;
      places.push_back({0, r.item.ddId, p.name, p.value, QStringLiteral("%1 of \"%2\"").arg(p.name, r.item.name)});
    }
  }
  return places;
}

// Letters of any script and apostrophes make a word: "don't" is one, "order-entry" gives two, and
// of "order2" only "order" is checked.
const QRegularExpression& wordPattern() {
  static const QRegularExpression words(QStringLiteral("[\\p{L}']+"));
  return words;
}

bool skipWord(const QString& word, bool ignoreCaps) {
  if (word.size() < 2) return true;
  // With the option on, "XML" is passed over. So is a word in a script without capitals, since
  // toUpper leaves it as it is.
  if (ignoreCaps && word == word.toUpper()) return true;
  return false;
}

// Writes a changed text back: a symbol's name through the diagram (one undo step), a
// definition's property through the store.
bool writeBack(const Place& place, const QString& text, Error* e) {
  if (place.symbolHandle) {
    const qint32 h = state().currentDiagram();
    return DiagramOps::recorded(h, QStringLiteral("Spelling"), [&](Error* err) { return DiagramOps::rename(h, place.symbolHandle, text, err); }, e);
  }
  // The record is read afresh, not kept from placesToCheck: save writes the whole record, and an
  // older copy would undo a correction just made to another property of the same definition.
  ItemRecord r;
  if (!ency()->store().read(place.definitionId, &r, e)) return false;
  r.properties.set(place.property, text);
  return ency()->store().save(r, e);
}

}  // namespace

// An empty list has three causes: no dictionary, a word that is right, or a wrong word without
// suggestions. *ok and *misspelt tell them apart; either pointer may be null.
QStringList spellingSuggestions(const QString& word, bool* misspelt, bool* ok) {
  Speller& s = speller();
  if (ok) *ok = s.hunspell != nullptr;
  if (misspelt) *misspelt = false;
  if (!s.hunspell) return {};
  // Words reach the dictionary in its own encoding (UTF-8 for most, a legacy one for a few).
  const QByteArray encoding = QByteArray::fromStdString(s.hunspell->get_dict_encoding());
  QStringEncoder encoder(encoding.constData());
  QStringDecoder decoder(encoding.constData());
  // The converters are used only when Qt knows the encoding in both directions; otherwise the word
  // goes over as UTF-8.
  const bool legacy = encoder.isValid() && decoder.isValid() && encoding.toUpper() != "UTF-8";
  const std::string w = legacy ? QByteArray(encoder(word)).toStdString() : word.toStdString();
  if (s.hunspell->spell(w)) return {};
  if (misspelt) *misspelt = true;
  QStringList out;
  // Suggestions come back in the dictionary's encoding and take the opposite way.
  for (const std::string& suggestion : s.hunspell->suggest(w))
    out << (legacy ? QString(decoder(QByteArray::fromStdString(suggestion))) : QString::fromStdString(suggestion));
  return out;
}

namespace {

// The dictionary as the spelling command's state shows it: the language setting and whether its
// dictionary is installed, read when first asked and again after the settings may have changed
// (every state pass asked the settings component and looked for the files).
struct DictionaryState {
  bool known = false;
  QString lang;
  bool installed = false;
};

// Held in a function so that dictionaryState and settingsMayHaveChanged work on the same object.
DictionaryState& dictionaryKept() {
  static DictionaryState s;
  return s;
}

// Reads the setting and looks for the files only while known is false. A dictionary installed
// later is noticed after the next settingsMayHaveChanged.
const DictionaryState& dictionaryState() {
  DictionaryState& s = dictionaryKept();
  if (!s.known) {
    s.lang = language();
    s.installed = !dictionaryBase(s.lang).isEmpty();
    s.known = true;
  }
  return s;
}

}  // namespace

void settingsMayHaveChanged() {
  // Only the mark is dropped; the setting and the files are looked at when the state is next asked
  // for.
  dictionaryKept().known = false;
}

// An empty string means the check can run. The dictionary is tested before the diagram, so its
// absence is told even when no diagram is open.
QString spellingOffReason(qint32) {
  const DictionaryState& dictionary = dictionaryState();
  // One arg call fills all three places: for en_US the text names en_US, en_US.aff and en_US.dic.
  if (!dictionary.installed)
    return QStringLiteral("The spelling dictionary \"%1\" is not installed (Hunspell's %1.aff and %1.dic).").arg(dictionary.lang);
  if (!state().diagram(state().currentDiagram())) return QStringLiteral("Open a diagram: its names and texts are checked.");
  return {};
}

qint32 spelling(qint32) {
  const QString caption = QStringLiteral("Spelling");
  // Must come before spellingOffReason, which would otherwise answer from the kept state.
  settingsMayHaveChanged();  // the check reads the settings as they are now
  if (!spellingOffReason(0).isEmpty()) return IME_NOPERMISSION;
  const bool ignoreCaps = [] {
    const QString v = readSetting(QStringLiteral("Spelling"), QStringLiteral("IgnoreAllCaps"), QStringLiteral("T")).left(1).toUpper();
    return v == u"T" || v == u"Y";
  }();
  // Ignored words last for this run only and are matched with their case: ignoring "Ordr" still
  // asks about "ordr".
  QSet<QString> ignored;
  qint32 changed = 0, found = 0;
  bool stop = false;
  // Each place is a copy, because its text is changed below as corrections are made and the next
  // search runs on the changed text.
  for (Place place : placesToCheck()) {
    qsizetype from = 0;
    while (!stop) {
      const QRegularExpressionMatch m = wordPattern().match(place.text, from);
      if (!m.hasMatch()) break;
      // Moved past the word before any continue, so each turn goes forward and the loop ends
      // whatever becomes of the word.
      from = m.capturedEnd();
      const QString word = m.captured();
      if (skipWord(word, ignoreCaps) || ignored.contains(word)) continue;
      bool misspelt = false;
      const QStringList suggestions = spellingSuggestions(word, &misspelt);
      if (!misspelt) continue;
      ++found;
      // The word in its place, with the suggestions; the user changes, ignores or adds it.
      QDialog dialog;
      dialog.setObjectName(QStringLiteral("frmSpelling"));
      dialog.setWindowTitle(caption);
      auto* where = new QLabel(QStringLiteral("Not in the dictionary, in the %1:").arg(place.where));
      auto* text = new QLineEdit(word);
      text->setObjectName(QStringLiteral("txtWord"));
      auto* list = new QListWidget;
      list->setObjectName(QStringLiteral("lstSuggestions"));
      list->addItems(suggestions);
      if (!suggestions.isEmpty()) list->setCurrentRow(0);
      QObject::connect(list, &QListWidget::currentTextChanged, text, &QLineEdit::setText);
      // Close is 0, the value of a rejected QDialog, so Escape ends the whole check just like the
      // Close button.
      enum Choice { Close = 0, Change = 1, Ignore = 2, Add = 3 };
      auto* buttons = new QHBoxLayout;
      for (const auto& [name, label, choice] : {std::tuple{"cmdChange", "&Change", Change}, std::tuple{"cmdIgnore", "&Ignore", Ignore},
                                                std::tuple{"cmdAdd", "&Add to Dictionary", Add}, std::tuple{"cmdClose", "Cl&ose", Close}}) {
        auto* b = new QPushButton(QString::fromLatin1(label));
        b->setObjectName(QString::fromLatin1(name));
        // A lambda cannot capture a structured binding before C++20, hence the plain copy.
        const int result = choice;
        QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, result] { dialog.done(result); });
        buttons->addWidget(b);
      }
      auto* layout = new QVBoxLayout(&dialog);
      layout->addWidget(where);
      layout->addWidget(text);
      layout->addWidget(list);
      layout->addLayout(buttons);
      const int choice = qx::ui::showModal(&dialog);
      // An empty or unaltered word is not written; the check just goes on with the next one.
      if (choice == Change && !text->text().isEmpty() && text->text() != word) {
        const QString replaced = place.text.left(m.capturedStart()) + text->text() + place.text.mid(m.capturedEnd());
        Error e;
        if (!writeBack(place, replaced, &e)) {
          qx::win::MsgBox(QStringLiteral("The text could not be changed: ") + e.message, qx::win::vbExclamation, caption);
          // Neither place.text nor from has changed yet, so after a failed write the check goes on
          // behind the word in the old text.
          continue;
        }
        // Moves from by the difference in length, so it stays right behind the replacement, which
        // is not checked again. In "an ordr list" the word ends at 7; with "order" put in, from
        // becomes 7 + 5 - 4 = 8, the blank after it.
        from += text->text().size() - word.size();
        place.text = replaced;
        ++changed;
      } else if (choice == Ignore) {
        ignored.insert(word);
      } else if (choice == Add) {
        QString why;
        if (!addToUserDictionary(word, &why)) qx::win::MsgBox(why, qx::win::vbExclamation, caption);
      } else if (choice == Close) {
        stop = true;
      }
    }
    // Close ends only the inner loop by itself; this leaves the remaining places unchecked too.
    // Corrections already written stay.
    if (stop) break;
  }
  state().callHost(QStringLiteral("SetStatusText"),
                   {1, found ? QStringLiteral("Spelling: %1 words not in the dictionary, %2 changed.").arg(found).arg(changed)
                             : QStringLiteral("Spelling: every word of the diagram is in the dictionary.")});
  return IME_OK;
}

}  // namespace qx::engine::options
