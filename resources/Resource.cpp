/*
 * Looks up localised texts by number in string tables, fills numbered placeholders in them and
 * puts product icons on windows. The tables are loaded by the first call that needs them:
 * ensureStringTablesLoaded reads the US table, then the settings, then the table of the chosen
 * locale, and the US table stands in where the locale has no table or no text. Narrow and wide
 * requests run through lookup, which adds an annotator's note in front of the text, keeps the
 * caller's Err object unchanged and turns failures into a log line and whatever text was already
 * found. A generation number, renewed whenever tables are freed or loaded, tells which remembered
 * texts still hold. Changing the folder only marks the tables for reloading, while changing the
 * locale reloads them at once.
 */
#include "resources/Resource.h"

#include "resources/LibraryFolder.h"
#include "resources/StringTable.h"

#include "platform/vb/Strings.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/WindowHandles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTime>
#include <QWidget>
#include <QtDebug>

#include <atomic>
#include <chrono>
#include <ctime>

namespace qx::res {
namespace {

using qx::com::ComError;

// The US text with this number names the section of the settings file; kDefaultSection serves when
// the US table did not load.
constexpr qint32 kProductSectionId = 55028;
constexpr int kBufferChars = 65535;
// Character counts of the original lookups are 16-bit signed numbers.
constexpr qsizetype kNarrowLimit = 32767;
// A wide text doubles in length when it is split into bytes: 16383 characters become 32766 and
// still fit a signed 16-bit count, 16384 would become 32768 and do not.
constexpr qsizetype kWideLimit = 16384;

const QString kUSLocale = QStringLiteral("409");
const QString kDefaultSection = QStringLiteral("Modelhall");
const QString kSettingsFile = QStringLiteral("qxmodeler.ini");
const QString kForwarderProgId = QStringLiteral("QXUtils.QXDUtilsVB");
const QString kAnnotatorClsid = QStringLiteral("{A776F8B5-B130-458E-BD5E-782E9EEA9B3E}");

// "9:5:3:20 ": hour, minute, second and milliseconds of a log line.
QString logStamp(const QTime& t) {
  return QStringLiteral("%1:%2:%3:%4 ").arg(t.hour()).arg(t.minute()).arg(t.second()).arg(t.msec());
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The text's UTF-16LE bytes, one byte per character, low byte first.
QString bytePerCharacter(const QString& text) {
  QString out;
  out.reserve(text.size() * 2);
  for (QChar c : text) {
    // U+20AC becomes the two characters 0xAC and 0x20, and "A" becomes 0x41 and 0x00.
    // GetLocalStringWForVB joins the pairs again in the same order, so the two must change
    // together.
    out += QChar(c.unicode() & 0xFF);
    out += QChar(c.unicode() >> 8);
  }
  return out;
}

QString executablePath() {
  // Qt knows the program's path only once an application object exists; without one the process's
  // own link under /proc is followed.
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

bool endsInSeparator(const QString& path) {
  return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

QString errorTail(const qx::com::ErrObject& e) {
  // Description and source go in by one two-argument call, so a "%3" inside the description is
  // left alone and not taken for a place marker.
  return QStringLiteral(" - Error num %1, desc=>%2<, src=>%3<").arg(e.Number).arg(e.Description, e.Source);
}

QIcon productIcon(const QString& group) {
  const QString name = group.toLower();
  // The name becomes part of a file path, so only these three reach it, in upper or lower case;
  // other names give an empty icon.
  if (name != u"qx" && name != u"qxcomp" && name != u"qxinfo") return QIcon();
  QSvgRenderer renderer(QDir(libraryFolder()).filePath(QStringLiteral("data/icons/") + name + QStringLiteral(".svg")));
  if (!renderer.isValid()) return QIcon();
  QIcon icon;
  // The drawing is rendered afresh at each size, which keeps small icons sharper than scaling one
  // picture down.
  for (int size : {16, 32, 48, 64}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting must be finished before the image is turned into a pixmap.
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

// A monotonic clock in milliseconds, cheap enough to read at every lookup (it only decides
// when a missing annotator is sought again).
qint64 coarseMilliseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  // 12 s and 345678901 ns give 12345. The coarse clock advances in steps of some milliseconds,
  // which is little against the one-second wait in annotatorDue.
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
#else
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
#endif
}

// When the annotator's Annotate is declared as the lookups call it, QString Annotate(qint32&),
// it can be called without variants: the static call of its declaring class (in `call`) and
// its index there; -1 otherwise.
int directAnnotate(QObject* annotator, QMetaObject::Data::StaticMetacallFunction& call) {
  const int index = qx::com::methodIndex(annotator, "Annotate", 1);
  if (index < 0) return -1;
  const QMetaMethod method = annotator->metaObject()->method(index);
  const QByteArray param = method.parameterTypes().value(0);
  // The direct call passes bare pointers with no conversion, so the return and parameter types
  // must match exactly. "int&" is accepted too because qint32 is an int.
  if (method.returnMetaType() != QMetaType::fromType<QString>() || (param != "qint32&" && param != "int&")) return -1;
  const QMetaObject* declaring = method.enclosingMetaObject();
  call = declaring->d.static_metacall;
  // The static call counts methods from the first one its own class declares, while index counts
  // inherited ones as well: with an offset of 5, index 7 becomes 2. A class without a static call
  // gives -1, and annotation then goes through variants.
  return call ? index - declaring->methodOffset() : -1;
}

}  // namespace

// The time stamp of one request, taken when its first log line needs it.
struct Resource::Stamp {
  QString text;
  QString take() {
    // Later calls return the first stamp, so all lines of one request carry the same time.
    if (text.isEmpty()) text = logStamp(QTime::currentTime());
    return text;
  }
};

// Nothing is loaded here; the path can still be changed before the first lookup without a table
// having been read.
Resource::Resource(QObject* parent) : Object(parent), m_stringtablePath(libraryFolder()) {}

Resource::~Resource() { freeStringTables(); }

// ---- loading ------------------------------------------------------------------------------

bool Resource::isLoaded() const { return m_localeTable && (m_locale == kUSLocale || m_usTable); }

namespace {
qint64 nextTextsGeneration() {
  static std::atomic<qint64> last{0};
  // The counter is shared by all instances. Masking to 31 bits keeps the number non-negative when
  // TextsGeneration shifts it up by 32, so it cannot be mistaken for the -1 returned there.
  return ++last & 0x7fffffff;
}
}  // namespace

// The new number makes the remembered texts stale without clearing them here; remember empties the
// hash when it next stores a text.
void Resource::freeStringTables() {
  m_textsGeneration = nextTextsGeneration();
  m_localeTable.reset();
  m_usTable.reset();
}

QString Resource::readSetting(qx::com::Object* forwarder, const QString& section, const QString& item,
                              const QString& defaultValue, int bufferChars, int size) {
  // The forwarder gets this blank buffer by reference and leaves the setting in it. Only the part
  // before the first NUL counts, since padding left behind would spoil comparisons such as the one
  // with "y".
  QVariant value = QString(bufferChars, QLatin1Char(' '));
  qx::com::call(forwarder, "QXDUtilsVB_ReadSettingNTS",
                {section, item, defaultValue, qx::com::byRef(value), size, kSettingsFile});
  return qx::vb::CutAtNul(value.toString());
}

bool Resource::ensureStringTablesLoaded() {
  if (isLoaded() && !m_reloadNeeded) return true;
  // Reading the settings can come back here (the settings road may name a folder, whose name
  // is a string of this table): such a nested lookup is answered from the US table alone.
  if (m_loading) {
    // With no US table yet there is nothing to answer from, and starting a second load here would
    // recurse.
    if (!m_usTable) return false;
    if (!m_localeTable) m_localeTable = m_usTable;
    return true;
  }
  m_loading = true;
  // Clears the flag on every way out, exceptions included; if it stayed set, later calls would
  // take themselves for nested ones and never load again.
  const struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{m_loading};
  // Cleared before the work starts, so that a path set while the settings are being read still
  // causes another load.
  m_reloadNeeded = false;
  if (m_localeTable || m_usTable) freeStringTables();
  m_textsGeneration = nextTextsGeneration();
  const qx::com::Ptr<qx::com::Object> forwarder = qx::com::createObject(kForwarderProgId);

  // The US table comes first because the section name, nested lookups and the fallback below all
  // draw on it.
  m_usTable = StringTable::load(m_stringtablePath, kUSLocale);
  const QString section = m_usTable ? qx::vb::CutAtNul(m_usTable->text(kProductSectionId)) : kDefaultSection;

  // Read once per object: a reload for a new folder keeps the locale, and one given to SetLocale
  // is not overwritten by the setting.
  if (!m_localeRead) {
    // The setting may come from a shared file: only a locale code may reach a file name.
    const QString locale = readSetting(forwarder.get(), section, QStringLiteral("Locale"), kUSLocale, kBufferChars,
                                       kBufferChars);
    m_locale = isValidLocale(locale) ? locale : kUSLocale;
    m_localeRead = true;
  }
  // For the US locale both pointers share one table instead of loading it twice.
  m_localeTable = m_locale == kUSLocale ? m_usTable : StringTable::load(m_stringtablePath, m_locale);

  m_recordWarnings =
      readSetting(forwarder.get(), section, QStringLiteral("RecordStringtableWarnings"), QStringLiteral("N"), 5, 4)
          .toLower() == u"y";
  m_logFolder = readSetting(forwarder.get(), section, QStringLiteral("StringtableLogPath"),
                            libraryFolder() + QLatin1Char('/'), 257, 256);
  // logFile joins folder and name without adding a separator, so the folder must end in one.
  if (!endsInSeparator(m_logFolder)) m_logFolder += QLatin1Char('/');

  // Done at the first load only, so the log name stays the same through later reloads.
  if (m_initLine.isEmpty()) {
    const QTime now = QTime::currentTime();
    if (m_recordWarnings) {
      m_callingModule = executablePath();
      const QString name = m_callingModule.mid(
          std::max(m_callingModule.lastIndexOf(QLatin1Char('/')), m_callingModule.lastIndexOf(QLatin1Char('\\'))) + 1);
      const qsizetype dot = name.indexOf(QLatin1Char('.'));
      m_logBaseName = dot < 0 ? name : name.left(dot);
      // A program modeler.bin started at 9:05:03.020 logs to "modeler-9h5m3s20ms.log". The base
      // name ends at the first dot, so "tool.v2.bin" gives "tool".
      m_logSuffix = QStringLiteral("-%1h%2m%3s%4ms").arg(now.hour()).arg(now.minute()).arg(now.second()).arg(now.msec());
    }
    m_initLine = logStamp(now) + QStringLiteral("Initialised. Calling module is: ") + m_callingModule +
                 QStringLiteral(", stringtable path is: ") + m_stringtablePath;
  }

  // The warning names the requested locale, so it has to be written before m_locale is
  // overwritten.
  if (m_locale != kUSLocale && !m_localeTable && m_usTable) {
    if (m_recordWarnings && !m_libraryWarningWritten) {
      m_libraryWarningWritten = true;
      writeLog({m_initLine, QStringLiteral("Warning: The stringtable dll for the requested ") + m_locale +
                                QStringLiteral(" locale could not be loaded.")});
    }
    // This fallback lasts: the setting is not read again, so later reloads stay with the US locale
    // until SetLocale is called.
    m_locale = kUSLocale;
    // The move leaves m_usTable empty. isLoaded accepts that for the US locale, and
    // GetUSEnglishString then reads m_localeTable.
    m_localeTable = std::move(m_usTable);
  }
  // This is the case of a missing US table, even if the locale's own table was found. As isLoaded
  // stays false, the next lookup tries the whole load again.
  if (!isLoaded()) {
    if (m_recordWarnings && !m_libraryWarningWritten) {
      m_libraryWarningWritten = true;
      writeLog({m_initLine, QStringLiteral("Warning: No stringtable dll could be loaded.")});
    }
    return false;
  }
  return true;
}

// ---- log ----------------------------------------------------------------------------------

QString Resource::logFile() const {
  QString path = m_logFolder + m_logBaseName + m_logSuffix + QStringLiteral(".log");
  // The folder may come from the settings with backslashes, which are not separators on every
  // platform.
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return path;
}

void Resource::writeLog(const QStringList& lines) {
  // Opened for appending and closed again at each call, so lines are in the file as soon as the
  // call returns.
  QFile file(logFile());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    // A log that cannot be written must not cost the caller its text: the lines are dropped.
    if (!m_logWarningShown) {
      // The console warning appears once per object, not for every dropped line.
      m_logWarningShown = true;
      qWarning("The string-table log %s cannot be written: %s", qPrintable(file.fileName()),
               qPrintable(file.errorString()));
    }
    return;
  }
  for (const QString& line : lines) file.write(line.toUtf8() + "\r\n");
}

// ---- lookups ------------------------------------------------------------------------------

void Resource::loadText(qint32 id, Form form, Stamp& stamp, QString& text) {
  if (ensureStringTablesLoaded()) {
    QString raw = m_localeTable->text(id);
    // The fallback works per text: a number that is empty in the locale's table is taken from the
    // US table.
    if (raw.isEmpty() && m_locale != kUSLocale && m_usTable) raw = m_usTable->text(id);
    // Thrown before text is assigned, so lookup logs the error and returns an empty string.
    if (raw.size() >= (form == Form::Narrow ? kNarrowLimit : kWideLimit)) throw ComError(qx::com::Overflow);
    text = form == Form::Narrow ? qx::vb::CutAtNul(raw) : bytePerCharacter(raw);
  } else if (form == Form::Narrow && m_recordWarnings && !m_noLibraryRequestWritten) {
    m_noLibraryRequestWritten = true;
    writeLog({stamp.take() + QStringLiteral("String requested when no language dll could be loaded. ID: ") +
              QString::number(id) + QStringLiteral(" String returned: \"\"")});
  }
  // Requests are logged one by one only until SetStringtablePath has been called. Narrow and wide
  // requests each have their own introductory warning, written once.
  if (m_recordWarnings && !m_pathSet) {
    bool& warned = form == Form::Narrow ? m_earlyWarningNarrowWritten : m_earlyWarningWideWritten;
    if (!warned) {
      warned = true;
      const QString warning = QStringLiteral(
          "Warning: The stringtable path was not initialised before a string request was made. \r\n"
          "The following logs detail which strings were requested before the stringtable path was set.");
      writeLog({m_initLine, form == Form::Narrow ? stamp.take() + warning : warning});
    }
    writeLog({stamp.take() +
              (form == Form::Narrow ? QStringLiteral("String requested. ID: ")
                                    : QStringLiteral("String requested with GetStringW. ID: ")) +
              QString::number(id) + QStringLiteral(" String returned: ") + quoted(text)});
  }
}

bool Resource::annotatorDue(qint64 nowMs) const {
  // Due at the first request, after any change in the class registrations, or a second after the
  // last attempt: one made at 5000 ms is repeated from 6000 ms on.
  return !m_annotatorSought || qx::com::registrationGeneration() != m_annotatorGeneration ||
         nowMs - m_annotatorSoughtAtMs >= 1000;
}

QString Resource::annotation(qint32 id) {
  if (!m_annotator) {
    // Seeking a class that is not there walks the registry: not again while nothing changed.
    const qint64 now = coarseMilliseconds();
    if (annotatorDue(now)) {
      m_annotatorSought = true;
      // Generation and time are noted before the attempt, so a failed one counts too and a
      // registration made meanwhile makes the search due again.
      m_annotatorGeneration = qx::com::registrationGeneration();
      m_annotatorSoughtAtMs = now;
      m_annotator = qx::com::tryCreateObject(kAnnotatorClsid);
      m_annotateIndex = m_annotator ? directAnnotate(m_annotator.get(), m_annotateCall) : -1;
    }
  }
  if (!m_annotator) {
    // Only the log would hear of it: without one, the bare text comes without an error.
    if (!m_recordWarnings) return QString();
    // Lookups catch this, log it and return the text without a note.
    throw ComError(qx::com::CantCreateObject, {}, kAnnotatorClsid);
  }
  if (m_annotateIndex >= 0) {
    // The same call as below without packing the id and the note into variants.
    qint32 idArg = id;
    QString note;
    // Qt's calling convention: the first slot points to the return value, the following ones to
    // the arguments. directAnnotate has checked that these types match.
    void* argv[] = {&note, &idArg};
    m_annotateCall(m_annotator.get(), QMetaObject::InvokeMetaMethod, m_annotateIndex, argv);
    return note;
  }
  // Annotate takes the number by reference, so it gets a copy; a change it makes there is dropped.
  QVariant idArg = id;
  return qx::vb::CStr(qx::com::call(m_annotator, "Annotate", {qx::com::byRef(idArg)}));
}

void Resource::remember(qint32 id, const QString& text) {
  // Texts of an earlier generation are thrown out before the first one of the new generation goes
  // in, so the hash never mixes tables.
  if (m_narrowTextsGeneration != m_textsGeneration) {
    m_narrowTexts.clear();
    m_narrowTextsGeneration = m_textsGeneration;
  }
  m_narrowTexts.insert(id, text);
}

QString Resource::lookup(qint32 id, Form form, bool withNote) {
  // The common road: a narrow text met before with these tables, no log to write and no
  // annotator to seek; the note, when an annotator is there, comes as below.
  const bool remembered = form == Form::Narrow && !m_recordWarnings && !m_reloadNeeded && !m_loading &&
                          m_narrowTextsGeneration == m_textsGeneration;
  if (remembered) {
    const auto it = m_narrowTexts.constFind(id);
    if (it != m_narrowTexts.cend()) {
      // Without a note to fetch, the remembered text is the full answer and the Err object need
      // not be saved.
      if (!withNote || (!m_annotator && !annotatorDue(coarseMilliseconds()))) return *it;
      // As below without a log to write: a failing annotator leaves the bare text.
      QString text = *it;  // the annotator may look up texts too, which may grow the hash
      qx::com::ErrObject& err = qx::com::Err();
      // Calling the annotator can alter the shared Err object; the caller must find it as it was
      // before the lookup.
      const qx::com::ErrObject saved = err;
      QString note;
      try {
        note = annotation(id);
      } catch (...) {
        note.clear();
      }
      err = saved;
      if (!note.isEmpty()) text = note + QStringLiteral(": ") + text;
      return text;  // one count of the shared text, not a copy of the copy
    }
  }
  const qx::com::ErrObject saved = qx::com::Err();
  Stamp stamp;
  QString text;
  QString result;
  try {
    loadText(id, form, stamp, text);
    // Stored before the annotator is asked, so the hash holds bare texts and a failing annotator
    // does not prevent it. Answers given during a load or without tables are kept out, as a
    // finished load could give others.
    if (form == Form::Narrow && !m_recordWarnings && !m_reloadNeeded && !m_loading && isLoaded()) remember(id, text);
    const QString note = withNote ? annotation(id) : QString();
    result = note.isEmpty() ? text : note + QStringLiteral(": ") + text;
  } catch (...) {
    // Err takes on the exception so that errorTail can write its number, description and source;
    // the saved state is put back afterwards.
    qx::com::Err().captureCurrentException();
    if (m_recordWarnings)
      writeLog({stamp.text +
                (form == Form::Narrow
                     ? QStringLiteral("Error on requesting string. ID of string requested: ")
                     : QStringLiteral("Error on requesting string with GetStringW. ID of string requested: ")) +
                QString::number(id) + QStringLiteral(" String returned: ") + quoted(text) +
                errorTail(qx::com::Err())});
    // If the annotator failed, this is the bare text; if loading the text failed, it is empty.
    result = text;
  }
  qx::com::Err() = saved;
  return result;
}

QString Resource::GetLocalString(qint32 id) { return lookup(id, Form::Narrow, true); }

void Resource::GetLocalStringExt(qint32 id, QString& str) { str = GetLocalString(id); }

QString Resource::GetLocalStringW(qint32 id) { return lookup(id, Form::Wide, true); }

void Resource::GetLocalStringWExt(qint32 id, QString& str) { str = GetLocalStringW(id); }

QString Resource::GetLocalStringWForVB(qint32 v_id) {
  // Fetched without the note, because the note is whole characters and may only be put in front
  // after the byte pairs have been joined.
  const QString packed = lookup(v_id, Form::Wide, false);
  const qx::com::ErrObject saved = qx::com::Err();
  QString text;
  QString result;
  try {
    if (packed.size() % 2 == 0) {
      for (qsizetype i = 0; i < packed.size(); i += 2) {
        for (qsizetype j : {i, i + 1}) {
          // A character above 255 cannot be half of a pair, so the whole text is given up and an
          // empty string returned. The logged position counts from 1.
          if (packed[j].unicode() > 255) {
            if (m_recordWarnings)
              writeLog({logStamp(QTime::currentTime()) +
                        QStringLiteral("Error on requesting string with GetLocalStringWForVB. Character value of "
                                       ">255 encountered at position ") +
                        QString::number(j + 1) + QStringLiteral(". ID of string requested: ") +
                        QString::number(v_id) + QStringLiteral(" String returned (unprocessed): ") + quoted(packed)});
            qx::com::Err() = saved;
            return QString();
          }
        }
        // The low byte comes first: 0xAC and 0x20 give 0x20 * 256 + 0xAC = 8364, which is U+20AC.
        text += QChar(packed[i + 1].unicode() * 256 + packed[i].unicode());
      }
    }
    const QString note = annotation(v_id);
    result = note.isEmpty() ? text : note + QStringLiteral(": ") + text;
  } catch (...) {
    qx::com::Err().captureCurrentException();
    if (m_recordWarnings)
      writeLog({logStamp(QTime::currentTime()) +
                QStringLiteral("Error on requesting string with GetLocalStringWForVB. ID of string requested: ") +
                QString::number(v_id) + QStringLiteral(" String returned (unprocessed): ") + quoted(packed) +
                errorTail(qx::com::Err())});
    result = text;
  }
  qx::com::Err() = saved;
  return result;
}

void Resource::GetLocalStringWForVBExt(qint32 v_id, QString& r_Str) { r_Str = GetLocalStringWForVB(v_id); }

QString Resource::GetUSEnglishString(qint32 id) {
  // This road bypasses lookup: no note, no request log, and an overflow error reaches the caller
  // instead of being swallowed.
  if (!ensureStringTablesLoaded()) return QString();
  // For the US locale m_usTable may have been moved away by the fallback, but m_localeTable then
  // holds the US texts.
  const std::shared_ptr<const StringTable>& table = m_locale != kUSLocale ? m_usTable : m_localeTable;
  const QString raw = table ? table->text(id) : QString();
  if (raw.size() >= kNarrowLimit) throw ComError(qx::com::Overflow);
  return qx::vb::CutAtNul(raw);
}

void Resource::GetUSEnglishStringExt(qint32 id, QString& str) { str = GetUSEnglishString(id); }

// Gives a number that changes when the tables or the class registrations do. It is -1 when no
// number can stand for the texts: without tables, with an annotator whose notes may vary, or while
// each request still has to be logged.
qint64 Resource::TextsGeneration() {
  if (!ensureStringTablesLoaded() || m_annotator || (m_recordWarnings && !m_pathSet)) return -1;
  // Texts generation 3 and registration generation 5 give 3 * 4294967296 + 5 = 12884901893.
  // Registrations count because a newly registered annotator can change the texts.
  return (m_textsGeneration << 32) | qint64(qx::com::registrationGeneration() & 0xffffffffu);
}

// ---- locale and folder --------------------------------------------------------------------

void Resource::GetLocale(QString& str) {
  // The load reads the locale setting and may fall back to the US locale, so it has to run before
  // m_locale is handed out.
  ensureStringTablesLoaded();
  str = m_locale;
}

void Resource::SetLocale(const QString& str) {
  m_locale = isValidLocale(str) ? str : kUSLocale;
  freeStringTables();
  // Must be set before the load below, which would otherwise replace the given locale with the one
  // from the settings.
  m_localeRead = true;
  ensureStringTablesLoaded();
}

void Resource::SetStringtablePath(const QString& v_strPathname) {
  if (v_strPathname != m_stringtablePath) {
    m_stringtablePath = v_strPathname;
    // The tables in use stay until the next call that needs them, which then reloads from the new
    // folder.
    m_reloadNeeded = true;
  }
  // Set even when the path is unchanged: from here on requests no longer count as early ones and
  // are not logged individually.
  m_pathSet = true;
}

void Resource::GetStringtablePath(QString& r_strPathname) const { r_strPathname = m_stringtablePath; }

// ---- placeholders -------------------------------------------------------------------------

QString Resource::formatLocalString(const QString& source, const QVariantList& args) {
  QString text = source;
  // Placeholders count from zero and are filled in turn: "{0} of {1}" with 3 and 7 gives "3 of 7".
  // A "{1}" brought in by the first value is filled in the next round; placeholders without a
  // value stay as they are.
  for (qsizetype i = 0; i < args.size(); ++i)
    text.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), qx::vb::CStr(args[i]));
  return text;
}

QString Resource::FormatLocalString(const QString& SrcStr, const qx::com::ParamArray& given) {
  // Trailing arguments that were left out are dropped, so their placeholders stay in the text; one
  // left out in the middle keeps its place, so the later numbers do not shift.
  QVariantList args = given.items;
  while (!args.isEmpty() && qx::com::isMissing(args.last())) args.removeLast();
  return formatLocalString(SrcStr, args);
}

void Resource::FormatLocalStringExt(const QString& SrcStr, QString& TrgStr, const QVariant& anArgArray) {
  QVariantList args;
  if (qx::com::isArray(anArgArray)) {
    const auto array = anArgArray.value<qx::com::SafeArray>();
    if (array.dimensions() < 1) throw ComError(qx::com::SubscriptOutOfRange);
    // Index 0 belongs to {0}, and the upper bound is included. An upper bound of -1 gives no
    // values at all.
    for (int i = 0; i <= array.ubound(1); ++i) {
      const qsizetype pos = array.offset({i});
      if (pos < 0) throw ComError(qx::com::SubscriptOutOfRange);
      args << qx::vb::CutAtNul(qx::vb::CStr(array.values.at(pos)));
    }
  } else if (anArgArray.metaType().id() == QMetaType::QVariantList ||
             anArgArray.metaType().id() == QMetaType::QStringList) {
    for (const QVariant& v : anArgArray.toList()) args << qx::vb::CutAtNul(qx::vb::CStr(v));
  } else {
    throw ComError(qx::com::TypeMismatch);
  }
  // Assigned last, so the target keeps its old text when an argument raises an error.
  TrgStr = formatLocalString(qx::vb::CutAtNul(SrcStr), args);
}

// ---- icons --------------------------------------------------------------------------------

void Resource::setIcon(QWidget* window, const QString& iconName, bool setAsAppIcon) {
  if (!window) return;
  const QIcon icon = productIcon(iconName);
  if (setAsAppIcon) {
    // Climbs from the window through its owners to the outermost one: for a dialog opened by
    // another dialog of the main window, the main window gets the icon as well.
    QWidget* top = window->window();
    while (QWidget* owner = top->parentWidget()) top = owner->window();
    top->setWindowIcon(icon);
  }
  // An unknown icon name arrives here as an empty icon, which still replaces the one set on the
  // window before.
  window->setWindowIcon(icon);
}

void Resource::SetIcon(const QVariant& hWnd, const QString& sIconResName, bool bSetAsAppIcon) {
  setIcon(qx::ui::widgetFromVariant(hWnd), sIconResName, bSetAsAppIcon);
}

}  // namespace qx::res

QX_REGISTER_CLASS(qx::res::Resource, "QXXRes.Resource", "{44F8E628-FB00-11D2-A701-444553540001}",
                  qx::com::Instancing::GlobalMultiUse)
