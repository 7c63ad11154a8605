// The options dialogs over the program's settings, the user-defined properties of the item
// kinds and their import, and the reasons of the commands this build has no part for.
#include "platform/engine/imf/options/OptionsWork.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/imf/ImfSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace qx::engine::options {

using namespace imf;

// ---- the program's settings ------------------------------------------------------------------

namespace {

// Made anew for each read or write. A null pointer covers both ways to fail, a class that is not
// there and a creation that throws, so callers have one case to test.
com::Ptr<com::Object> settingsForwarder() {
  try {
    return com::tryCreateObject(QStringLiteral("QXUtils.QXDUtilsVB"));
  } catch (const com::ComError&) {
    return {};
  }
}

}  // namespace

// The section for settings whose own section is empty; sectionOf makes that choice.
QString mainSection() { return QStringLiteral("Modelhall"); }

// Never reports a failure: no settings object, a COM error and an empty value all give the
// default.
QString readSetting(const QString& section, const QString& key, const QString& defaultValue) {
  const com::Ptr<com::Object> settings = settingsForwarder();
  if (!settings) return defaultValue;
  try {
    const QString value =
        com::call(settings, "QXDUtilsVB_ReadSetting", {QString(), section, key, defaultValue}).toString();
    // An empty value counts as "not set". Clearing the help window's font in Font Options
    // therefore brings "DejaVu Sans,10" back at the next read.
    return value.isEmpty() ? defaultValue : value;
  } catch (const com::ComError&) {
    return defaultValue;
  }
}

// True only when the settings object confirms the write. Otherwise *why, which may be null, gets a
// text fit to show to the user.
bool writeSetting(const QString& section, const QString& key, const QString& value, QString* why) {
  // Called before the write is tried, so it also happens on the paths that fail.
  settingsMayHaveChanged();
  const com::Ptr<com::Object> settings = settingsForwarder();
  // Built up front because the three failures below begin with the same words.
  const QString failed = QStringLiteral("The setting \"%1\" cannot be kept").arg(key);
  if (!settings) {
    if (why) *why = failed + QStringLiteral(": the program's settings are not reachable.");
    return false;
  }
  try {
    if (com::call(settings, "QXDUtilsVB_WriteSetting", {section, key, value, QString()}).toBool()) return true;
    if (why) *why = failed + u'.';
  } catch (const com::ComError& e) {
    if (why) *why = failed + QStringLiteral(": ") + e.description();
  }
  return false;
}

// ---- the options dialogs -----------------------------------------------------------------------

namespace {

// The kind picks the editor in editPage and also decides what OK does with the value: flags are
// compared by meaning, and colours and folders are checked before they are written.
enum class Kind { Flag, Number, Text, Choice, Font, Colour, Folder };

// One setting of a dialog: where the program keeps it (an empty section: the main one), how it
// is edited, its default, and (Choice) its values.
struct Setting {
  // These pointers refer to string literals, so they stay valid for the whole run. The texts are
  // read as Latin-1, so new ones must keep to that character set.
  const char* section;
  const char* key;
  const char* label;
  Kind kind;
  const char* defaultValue;
  // The values are separated by "|": "0|1|2" gives three entries.
  const char* choices = "";
};

struct OptionsPage {
  // The key by which optionsDialog finds the page. The first match wins, so a second page with the
  // same number would not be reached.
  qint32 command;
  const char* title;
  QList<Setting> settings;
};

// Each dialog holds settings that the program or the engine already reads; docs/options.md
// names the reader of each and when it takes effect.
const QList<OptionsPage>& pages() {
  // Built at the first call and never changed afterwards. editPage relies on that, as its editors
  // keep pointers to the settings in here.
  static const QList<OptionsPage> all = {
      {316, "General Options",
       {{"", "QTEnabled", "Show a tip when the program starts", Kind::Flag, "T"},
        {"", "CheckEncyLocks", "Check the encyclopedia's locks when it opens", Kind::Flag, "N"},
        {"Macros", "OpenReadOnly", "Open macro projects read-only", Kind::Flag, "T"}}},
      {179, "Diagram Options",
       {{"Toolbox", "MaxSymbolSelectStyle", "Most symbols the Symbol Style band restyles at once", Kind::Number, "50"},
        {"", "OSLCHoverEnabled", "Show lifecycle-link hovers on diagrams", Kind::Flag, "Y"}}},
      {189, "Font Options",
       {{"Glossary", "PrintFont", "Font of the printed glossary", Kind::Font, "DejaVu Sans,10"},
        {"Help", "Font", "Font of the help window", Kind::Font, "DejaVu Sans,10"}}},
      {4023, "Colour Options",
       {{"Glossary", "HeadingColour", "Colour of the glossary's terms (export and print)", Kind::Colour, "#1f3b73"},
        {"User Interface", "DockTheme", "Theme of the item history pane's docking", Kind::Choice, "2", "0|1|2"}}},
      {4026, "File Options",
       {{"QX BPMN", "BPMNTempFolder", "Work folder of BPMN imports", Kind::Folder, ""},
        {"QX Kestor", "AssetStoreFolder", "Folder of the asset store", Kind::Folder, ""},
        {"", "XML_Encoding", "Encoding of XML exports", Kind::Choice, "Unicode", "Unicode|ANSI"}}},
      {78, "Encyclopedia Options",
       {{"Encyclopedia Manager", "Folder", "Folder of the encyclopedia manager", Kind::Folder, ""},
        {"", "XMLExportMaxWrite", "Items written at a time by XML exports", Kind::Number, "100000"}}},
      {424, "Workspace Options",
       {{"User Interface", "ShowExplorer", "Show the explorer when an encyclopedia opens", Kind::Flag, "T"},
        {"User Interface", "ShowProperties", "Show the properties pane when an encyclopedia opens", Kind::Flag, "T"},
        {"User Interface", "ShowDgmPreview", "Show the diagram preview when an encyclopedia opens", Kind::Flag, "F"}}},
      {297, "User Options",
       {{"Spelling", "Language", "Dictionary of the spelling check", Kind::Text, "en_US"},
        {"Spelling", "IgnoreAllCaps", "Ignore words in capitals when checking spelling", Kind::Flag, "T"}}},
      {180, "Model Settings",
       {{"", "BrowserUserFilters", "Let the explorer filter by the user's own filters", Kind::Flag, "N"},
        {"", "EnableClassicExplorer", "Offer the classic explorer", Kind::Flag, "Y"}}},
      {353, "Glossary Options",
       {{"Glossary", "DefinitionProperty", "Property that gives a term its definition", Kind::Text, "Description"},
        {"Glossary", "SortTerms", "Sort the glossary by term", Kind::Flag, "T"},
        {"Glossary", "IncludeEmpty", "Take in definitions without a text", Kind::Flag, "F"}}},
  };
  return all;
}

QString sectionOf(const Setting& s) {
  return *s.section ? QString::fromLatin1(s.section) : mainSection();
}

bool isOn(const QString& value) {
  // Only the first letter counts, in either case: "T", "true" and "yes" are on, while "N", "F",
  // "1" and an empty text are off.
  const QString first = value.left(1).toUpper();
  return first == u"T" || first == u"Y";
}

// The dialog of one page: each setting shown as the program holds it now; OK keeps the changed
// ones. False when the user cancelled.
bool editPage(const OptionsPage& page) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmOptions"));
  dialog.setWindowTitle(QString::fromLatin1(page.title));
  auto* form = new QFormLayout;
  // Ties a widget to the setting it edits. before holds the value as it was read when the dialog
  // opened, and OK compares with it to find what changed.
  struct Editor {
    const Setting* setting;
    QWidget* widget;
    QString before;
  };
  QList<Editor> editors;
  for (const Setting& s : page.settings) {
    const QString value = readSetting(sectionOf(s), QString::fromLatin1(s.key), QString::fromLatin1(s.defaultValue));
    // In the rows with a picker, the text field gets this name and the button gets it with ":pick"
    // added.
    const QString name = QStringLiteral("opt:") + QString::fromLatin1(s.key);
    // Set only by the kinds whose editor is a single widget. Those with a picker add their own row
    // and skip the shared lines after the switch.
    QWidget* w = nullptr;
    switch (s.kind) {
      case Kind::Flag: {
        auto* box = new QCheckBox;
        box->setChecked(isOn(value));
        w = box;
        break;
      }
      case Kind::Number: {
        auto* spin = new QSpinBox;
        spin->setRange(0, 10000000);
        // A text that is not a number shows as 0, and the range set above limits what can be shown
        // or typed.
        spin->setValue(value.toInt());
        w = spin;
        break;
      }
      case Kind::Choice: {
        auto* combo = new QComboBox;
        combo->addItems(QString::fromLatin1(s.choices).split(u'|'));
        // The box is not editable, so a value outside the choices leaves the first entry selected.
        combo->setCurrentText(value);
        w = combo;
        break;
      }
      case Kind::Font:
      case Kind::Colour:
      case Kind::Folder:
      case Kind::Text: {
        auto* line = new QLineEdit(value);
        line->setMaxLength(254);
        // The four kinds share the text field; for Text it is the whole editor, the others go on
        // to get a button.
        if (s.kind == Kind::Text) {
          w = line;
          break;
        }
        // A picker beside the text: the font, colour or folder dialog fills it.
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        line->setObjectName(name);
        h->addWidget(line);
        auto* pick = new QPushButton(QStringLiteral("..."));
        pick->setObjectName(name + QStringLiteral(":pick"));
        h->addWidget(pick);
        // The click comes after this pass of the loop has ended, so the handler takes line and
        // kind by value. Only the dialog, which outlives the clicks, is taken by reference.
        const Kind kind = s.kind;
        QObject::connect(pick, &QPushButton::clicked, &dialog, [line, kind, &dialog] {
          if (kind == Kind::Font) {
            QFont font;
            // The field holds QFont's own text form. It is read here and written back by toString,
            // so the picker opens on the font now in the field.
            font.fromString(line->text());
            QFontDialog picker(font, &dialog);
            picker.setObjectName(QStringLiteral("frmFont"));
            if (qx::ui::showModal(&picker, &dialog) == QDialog::Accepted) line->setText(picker.selectedFont().toString());
          } else if (kind == Kind::Colour) {
            QColorDialog picker(QColor(line->text()), &dialog);
            picker.setObjectName(QStringLiteral("frmColour"));
            // name() gives the form "#rrggbb", which the colour check on OK accepts. A cancelled
            // picker leaves the field as it was.
            if (qx::ui::showModal(&picker, &dialog) == QDialog::Accepted) line->setText(picker.selectedColor().name());
          } else {
            QFileDialog picker(&dialog, QStringLiteral("Choose a Folder"), line->text());
            picker.setObjectName(QStringLiteral("frmChooseFolder"));
            picker.setFileMode(QFileDialog::Directory);
            picker.setOption(QFileDialog::ShowDirsOnly);
            picker.setOption(QFileDialog::DontUseNativeDialog);
            if (qx::ui::showModal(&picker, &dialog) == QDialog::Accepted && !picker.selectedFiles().isEmpty())
              line->setText(picker.selectedFiles().first());
          }
        });
        form->addRow(QString::fromLatin1(s.label), row);
        // The text field is recorded, not the row around it, because OK finds the value by casting
        // to the editor's class.
        editors.push_back({&s, line, value});
        // Goes on with the next setting: this continue belongs to the loop, not to the switch.
        continue;
      }
    }
    w->setObjectName(name);
    form->addRow(QString::fromLatin1(s.label), w);
    editors.push_back({&s, w, value});
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Nothing has been written up to here, so Cancel has nothing to undo.
  if (qx::ui::showModal(&dialog) != QDialog::Accepted) return false;

  // Failures are collected, so one bad value does not keep the others from being stored.
  QStringList failures;
  for (const Editor& e : editors) {
    QString now;
    // The four widget classes do not derive from one another, so at most one cast succeeds.
    if (auto* box = qobject_cast<QCheckBox*>(e.widget))
      now = box->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    else if (auto* spin = qobject_cast<QSpinBox*>(e.widget))
      now = QString::number(spin->value());
    else if (auto* combo = qobject_cast<QComboBox*>(e.widget))
      now = combo->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(e.widget))
      now = line->text().trimmed();
    // A flag kept as Y or N stays so when it did not change.
    if (e.setting->kind == Kind::Flag ? isOn(now) == isOn(e.before) : now == e.before) continue;
    // An empty colour or folder is let through; readSetting then answers with the default.
    if (e.setting->kind == Kind::Colour && !now.isEmpty() && !QColor::isValidColorName(now)) {
      failures << QStringLiteral("\"%1\" is not a colour.").arg(now);
      continue;
    }
    // The folder must exist when OK is pressed; it is not created here.
    if (e.setting->kind == Kind::Folder && !now.isEmpty() && !QFileInfo(now).isDir()) {
      failures << QStringLiteral("The folder \"%1\" does not exist.").arg(now);
      continue;
    }
    QString why;
    if (!writeSetting(sectionOf(*e.setting), QString::fromLatin1(e.setting->key), now, &why)) failures << why;
  }
  // Shown after the dialog has closed. The result is still true, since false stands only for
  // Cancel.
  if (!failures.isEmpty()) qx::win::MsgBox(failures.join(u'\n'), qx::win::vbExclamation, QString::fromLatin1(page.title));
  return true;
}

}  // namespace

qint32 optionsDialog(qint32 command) {
  for (const OptionsPage& page : pages())
    if (page.command == command) {
      // Whether the user pressed OK or Cancel makes no difference to the command: both count as
      // done. Only a number without a page gives IME_BADPARAMETER.
      editPage(page);
      return IME_OK;
    }
  return IME_BADPARAMETER;
}

qint32 glossaryOptions(qint32 command) { return optionsDialog(command); }

// ---- user-defined properties ----------------------------------------------------------------

namespace {

// Counted in QString's UTF-16 units. The name field of the dialog has the same limit, so only
// imported names can exceed it.
constexpr qsizetype kMaxUserPropertyName = 80;
// The limit for one kind of item, not for the three together.
constexpr qsizetype kMaxUserProperties = 200;
// 1 << 20 is 1,048,576 bytes.
constexpr qint64 kMaxImportFile = 1 << 20;

// These words are part of the key under which the names are stored, and of the import format.
// Changing one would cut an encyclopedia off from the list it already holds.
QString kindName(qint32 itemClass) {
  switch (itemClass) {
    case 1: return QStringLiteral("Diagram");
    case 2: return QStringLiteral("Symbol");
    default: return QStringLiteral("Definition");
  }
}

// Class 2, for example, gives "UserProperties.Symbol".
QString userPropertiesKey(qint32 itemClass) { return QStringLiteral("UserProperties.") + kindName(itemClass); }

// 248 stands for diagrams and 116 for symbols; any other number is taken as definitions.
qint32 classOfCommand(qint32 command) { return command == 248 ? 1 : command == 116 ? 2 : 3; }

// Why a name cannot be a user property ("" when it can): not empty, not too long, no control
// characters, not a property the metamodel already has for the kind.
QString badName(qint32 itemClass, const QString& name) {
  if (name.isEmpty()) return QStringLiteral("A user property needs a name.");
  if (name.size() > kMaxUserPropertyName)
    return QStringLiteral("\"%1...\" is longer than %2 characters.").arg(name.left(20)).arg(kMaxUserPropertyName);
  // This also keeps line feeds out of names. They separate the names in the stored text, so a name
  // holding one would come back as two.
  for (const QChar c : name)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
      return QStringLiteral("A property name cannot hold control characters.");
  // Without a metamodel this test is left out and the name passes.
  if (const Metamodel* mm = metamodel(); mm && mm->commonProperty(name))
    return QStringLiteral("\"%1\" is a property every %2 has already.").arg(name, kindName(itemClass).toLower());
  return {};
}

}  // namespace

// The names are kept as one text, one name to a line. Skipping empty parts makes a property never
// set an empty list, not a list with one empty name.
QStringList userPropertyNames(qint32 itemClass) {
  if (!ency()) return {};
  return ency()->property(userPropertiesKey(itemClass)).split(u'\n', Qt::SkipEmptyParts);
}

// Replaces the whole list of the kind, and writes only after every name has passed. Duplicates are
// not looked for here; the dialog and the import leave them out before they call. why may be null.
bool setUserPropertyNames(qint32 itemClass, const QStringList& names, QString* why) {
  if (!ency()) {
    if (why) *why = QStringLiteral("No encyclopedia is open.");
    return false;
  }
  if (names.size() > kMaxUserProperties) {
    if (why) *why = QStringLiteral("A kind of item takes at most %1 user properties.").arg(kMaxUserProperties);
    return false;
  }
  for (const QString& n : names)
    if (const QString bad = badName(itemClass, n); !bad.isEmpty()) {
      if (why) *why = bad;
      return false;
    }
  Error e;
  if (!ency()->setProperty(userPropertiesKey(itemClass), names.join(u'\n'), &e)) {
    if (why) *why = e.message;
    return false;
  }
  return true;
}

qint32 userProperties(qint32 command) {
  const qint32 itemClass = classOfCommand(command);
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("frmUserProperties"));
  dialog.setWindowTitle(QStringLiteral("User Properties for %1s").arg(kindName(itemClass)));
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("lstProperties"));
  // The list widget is a working copy: Add and Remove change only the widget, and the encyclopedia
  // is written after OK.
  list->addItems(userPropertyNames(itemClass));
  auto* name = new QLineEdit;
  name->setObjectName(QStringLiteral("txtName"));
  name->setMaxLength(int(kMaxUserPropertyName));
  auto* add = new QPushButton(QStringLiteral("&Add"));
  add->setObjectName(QStringLiteral("cmdAdd"));
  auto* remove = new QPushButton(QStringLiteral("&Remove"));
  remove->setObjectName(QStringLiteral("cmdRemove"));
  QObject::connect(add, &QPushButton::clicked, &dialog, [&] {
    const QString n = name->text().trimmed();
    if (const QString bad = badName(itemClass, n); !bad.isEmpty()) {
      qx::win::MsgBox(bad, qx::win::vbExclamation, dialog.windowTitle());
      return;
    }
    // MatchFixedString compares whole texts without regard to case, so "owner" is not added beside
    // "Owner". The typed text stays in the field.
    if (!list->findItems(n, Qt::MatchFixedString).isEmpty()) return;
    list->addItem(n);
    name->clear();
  });
  // Deleting an item also takes it out of its list, and with no current item the pointer is null,
  // which delete ignores.
  QObject::connect(remove, &QPushButton::clicked, &dialog, [list] { delete list->currentItem(); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addWidget(name);
  row->addWidget(add);
  row->addWidget(remove);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addLayout(row);
  layout->addWidget(buttons);
  if (qx::ui::showModal(&dialog) != QDialog::Accepted) return IME_OK;
  QStringList names;
  for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
  QString why;
  // The names are checked again there, together with two things Add does not test: the number of
  // names and whether an encyclopedia is open.
  if (!setUserPropertyNames(itemClass, names, &why)) qx::win::MsgBox(why, qx::win::vbExclamation, dialog.windowTitle());
  return IME_OK;
}

// All or nothing: *entries is assigned only after the last line has passed, so a failure leaves it
// untouched. entries must not be null; why may be.
bool parseUserProperties(const QByteArray& data, QList<QPair<qint32, QString>>* entries, QString* why) {
  const auto fail = [why](const QString& text) {
    if (why) *why = text;
    return false;
  };
  if (data.size() > kMaxImportFile) return fail(QStringLiteral("The file is larger than %1 bytes.").arg(kMaxImportFile));
  // Stateless makes a character cut off at the end of the data an error; otherwise the decoder
  // would hold it back for a next block.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding happens in this conversion to QString, so hasError() may be asked only after it.
  const QString text = utf8(data);
  if (utf8.hasError()) return fail(QStringLiteral("The file is not UTF-8 text."));
  QList<QPair<qint32, QString>> found;
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    // Splitting at the line feed leaves the carriage return of a Windows line ending behind.
    if (line.endsWith(u'\r')) line.chop(1);
    // Skipped lines still count in i, so the line numbers in the messages match the file. A "#"
    // marks a comment only in the first column.
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    const QStringList cells = line.split(u'\t');
    // Exactly one tab is allowed: "Symbol<tab>Owner" gives the entry (2, "Owner"), and a second
    // tab makes the line fail.
    if (cells.size() != 2) return fail(QStringLiteral("Line %1 is not \"kind<tab>name\".").arg(i + 1));
    const QString kind = cells[0].trimmed();
    qint32 itemClass = 0;
    // Compared with the words of kindName, without regard to case; 0 remains when none of the
    // three fits.
    for (qint32 c = 1; c <= 3; ++c)
      if (kind.compare(kindName(c), Qt::CaseInsensitive) == 0) itemClass = c;
    if (!itemClass)
      return fail(QStringLiteral("Line %1: \"%2\" is not Diagram, Symbol or Definition.").arg(i + 1).arg(kind.left(20)));
    const QString name = cells[1].trimmed();
    if (const QString bad = badName(itemClass, name); !bad.isEmpty()) return fail(QStringLiteral("Line %1: %2").arg(i + 1).arg(bad));
    found.push_back({itemClass, name});
    // Three kinds of 200 names make 600, so entry 601 ends the reading. Repeated names count here
    // as well; the limit of each single kind is tested by the import.
    if (found.size() > 3 * kMaxUserProperties) return fail(QStringLiteral("The file holds too many properties."));
  }
  if (found.isEmpty()) return fail(QStringLiteral("The file names no user property."));
  *entries = found;
  return true;
}

qint32 importUserProperties(qint32) {
  const QString caption = QStringLiteral("Import User Properties");
  QFileDialog picker(nullptr, caption, QString(), QStringLiteral("User properties (*.txt *.tsv);;All files (*)"));
  picker.setObjectName(QStringLiteral("frmImportUserProperties"));
  picker.setFileMode(QFileDialog::ExistingFile);
  picker.setOption(QFileDialog::DontUseNativeDialog);
  if (qx::ui::showModal(&picker) != QDialog::Accepted || picker.selectedFiles().isEmpty()) return IME_OK;
  const QString path = picker.selectedFiles().first();
  QFile file(path);
  // isFile() turns away folders and devices before anything is read.
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    qx::win::MsgBox(QStringLiteral("\"%1\" cannot be read.").arg(path), qx::win::vbExclamation, caption);
    return IME_OK;
  }
  QList<QPair<qint32, QString>> entries;
  QString why;
  // Reads one byte beyond the limit: a larger file arrives as 1,048,577 bytes and the parser
  // refuses it, without the whole file being loaded.
  if (!parseUserProperties(file.read(kMaxImportFile + 1), &entries, &why)) {
    qx::win::MsgBox(QStringLiteral("Nothing was imported from \"%1\": %2").arg(path, why), qx::win::vbExclamation, caption);
    return IME_OK;
  }
  // All kinds are checked before any is written; a kind that cannot take its names stops the
  // import before anything is kept.
  QHash<qint32, QStringList> names;
  // Starts from the names already stored, so an import adds to them and takes none away.
  for (qint32 c = 1; c <= 3; ++c) names[c] = userPropertyNames(c);
  qint32 added = 0;
  for (const auto& [itemClass, name] : entries)
    if (!names[itemClass].contains(name, Qt::CaseInsensitive)) {
      // Added at once, so the test above also catches repeats within the file: "Owner" followed by
      // "owner" counts as one. Names that were there already are not counted in added.
      names[itemClass] << name;
      ++added;
    }
  for (qint32 c = 1; c <= 3; ++c)
    if (names[c].size() > kMaxUserProperties) {
      qx::win::MsgBox(QStringLiteral("Nothing was imported: a kind of item takes at most %1 user properties.").arg(kMaxUserProperties),
                      qx::win::vbExclamation, caption);
      return IME_OK;
    }
  for (qint32 c = 1; c <= 3; ++c)
    if (!setUserPropertyNames(c, names[c], &why)) {
      qx::win::MsgBox(why, qx::win::vbExclamation, caption);
      return IME_OK;
    }
  // The number can be 0, when each name in the file was known already.
  qx::win::MsgBox(QStringLiteral("%1 user properties were added.").arg(added), qx::win::vbInformation, caption);
  return IME_OK;
}

// ---- the commands this build has no part for ------------------------------------------------

QString missingPart(qint32 command) {
  // Commands that lack the same part share one text. The default answers for any other number, so
  // the result is never empty.
  switch (command) {
    case 241: return QStringLiteral("Code generation needs a code generator for a programming language; this build has none.");
    case 200: return QStringLiteral("Reverse engineering needs a reader of program sources; this build has none.");
    case 346:
    case 196:
    case 225: return QStringLiteral("Database schema generation needs the data-modelling method and its DDL writers, which this build does not have.");
    case 227:
    case 223: return QStringLiteral("Comparing and synchronising with a database needs the data-modelling method and a connection to the target database's catalogue, which this build does not have.");
    case 126:
    case 127: return QStringLiteral("The data dictionary needs the data-modelling method's dictionary store, which this build does not have.");
    case 401: return QStringLiteral("Business rules need a rules engine and its rule language, which this build does not have.");
    case 39:
    case 280: return QStringLiteral("Models in other tools' formats need converters for those formats, which this build does not have; the XML export and import move models in this program's own format.");
    default: return QStringLiteral("This part is not in this build.");
  }
}

}  // namespace qx::engine::options
