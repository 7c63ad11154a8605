#pragma once
// QXXRes.Resource: localised texts by string id with the US-English fallback per string,
// "{index}" placeholder filling, and the icons of windows.
//
// Where the texts come from: the string-table folder (GetStringtablePath; at creation the
// folder of the QXXRes library file, i.e. the program's folder) holds data/strings/, with one
// table per locale, <locale>.txt (409.txt is US English; see StringTable.h). The locale is
// the setting "Locale" of qxmodeler.ini in the product section (string 55028 of the US
// table), read once through QXUtils.QXDUtilsVB; only 1 to 4 hexadecimal digits count as a
// locale, anything else gives "409".
//
// Lookups (GetLocalString and the wide forms) never raise and leave the caller's Err()
// untouched; a missing table, a failing settings forwarder or annotator give the text
// obtained so far. The optional log (setting RecordStringtableWarnings = "y", folder
// StringtableLogPath) records warnings, errors and the requests made before the folder was
// set; a log that cannot be written is skipped and never fails a lookup.
//
// The string annotator ({A776F8B5-B130-458E-BD5E-782E9EEA9B3E}) is created on first use and
// called by the member name "Annotate" with the string id by reference; a non-empty answer is
// put before the text with ": ". Creation is tried again at each request while it fails.
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <chrono>
#include <memory>

class QWidget;

namespace qx::res {

class StringTable;

class Resource : public qx::com::Object {
  Q_OBJECT

 public:
  explicit Resource(QObject* parent = nullptr);
  ~Resource() override;

  Q_INVOKABLE QString GetLocalString(qint32 id);
  Q_INVOKABLE void GetLocalStringExt(qint32 id, QString& str);
  // Any number of arguments (a ParamArray) fill {0}, {1}, ...; trailing Missing ones are
  // left out.
  Q_INVOKABLE QString FormatLocalString(const QString& SrcStr, const qx::com::ParamArray& args);
  Q_INVOKABLE void FormatLocalStringExt(const QString& SrcStr, QString& TrgStr, const QVariant& anArgArray);
  Q_INVOKABLE void GetLocale(QString& str);
  Q_INVOKABLE void SetStringtablePath(const QString& v_strPathname);
  Q_INVOKABLE void GetStringtablePath(QString& r_strPathname) const;
  // hWnd: a window handle (a 32-bit number from the window registry) or an object reference
  // holding a QWidget; anything else is ignored, as a stale window handle is. Groups: "QX" (the product icon), "QXCOMP", "QXINFO"; another name clears the
  // icons.
  Q_INVOKABLE void SetIcon(const QVariant& hWnd, const QString& sIconResName = QStringLiteral("QX"),
                           bool bSetAsAppIcon = true);
  Q_INVOKABLE QString GetLocalStringW(qint32 id);
  Q_INVOKABLE void GetLocalStringWExt(qint32 id, QString& str);
  Q_INVOKABLE void SetLocale(const QString& str);
  Q_INVOKABLE QString GetUSEnglishString(qint32 id);
  Q_INVOKABLE void GetUSEnglishStringExt(qint32 id, QString& str);
  Q_INVOKABLE QString GetLocalStringWForVB(qint32 v_id);
  Q_INVOKABLE void GetLocalStringWForVBExt(qint32 v_id, QString& r_Str);
  // A number that stays the same while GetLocalString gives the same text for every id, so
  // that a caller may keep texts it looked up (the command bars' localisation does); -1 when
  // it may not: no table is loaded, an annotator adds notes, or requests are being logged.
  // It changes when the tables are loaded again (locale, folder) and when classes are
  // registered (an annotator may come).
  Q_INVOKABLE qint64 TextsGeneration();

  // C++ forms: placeholder filling with any number of arguments (an empty list leaves the
  // source as it is), and the icon of a widget.
  static QString formatLocalString(const QString& source, const QVariantList& args);
  void setIcon(QWidget* window, const QString& iconName = QStringLiteral("QX"), bool setAsAppIcon = true);

 private:
  struct Stamp;
  enum class Form { Narrow, Wide };

  bool isLoaded() const;
  bool ensureStringTablesLoaded();
  void freeStringTables();
  QString readSetting(qx::com::Object* forwarder, const QString& section, const QString& item,
                      const QString& defaultValue, int bufferChars, int size);
  // Steps of a lookup up to the note: the table text (byte-per-character for Form::Wide) in
  // `text`, with the request's log lines. Raises on failure.
  void loadText(qint32 id, Form form, Stamp& stamp, QString& text);
  QString lookup(qint32 id, Form form, bool withNote);
  QString annotation(qint32 id);
  bool annotatorDue(qint64 nowMs) const;
  void remember(qint32 id, const QString& text);
  QString logFile() const;
  void writeLog(const QStringList& lines);

  std::shared_ptr<const StringTable> m_usTable;      // m_hUSStringTable
  std::shared_ptr<const StringTable> m_localeTable;  // m_hLocaleStringTable
  QString m_locale;
  QString m_stringtablePath;
  bool m_reloadNeeded = false;
  qint64 m_textsGeneration = 0;  // unique in the process: set at each load of the tables
  bool m_pathSet = false;
  bool m_localeRead = false;
  bool m_loading = false;  // the tables are being loaded (settings are being read)
  bool m_recordWarnings = false;
  QString m_logFolder;
  QString m_callingModule;
  QString m_logBaseName;
  QString m_logSuffix;
  QString m_initLine;
  qx::com::Ptr<qx::com::Object> m_annotator;
  // A failed creation is tried again at a later request once a class was registered since,
  // or a second has passed (the registration may have come from another process).
  bool m_annotatorSought = false;
  quint64 m_annotatorGeneration = 0;
  qint64 m_annotatorSoughtAtMs = 0;
  // Annotate called without variants (see directAnnotate): its class's static call and its
  // index there, or -1.
  QMetaObject::Data::StaticMetacallFunction m_annotateCall = nullptr;
  int m_annotateIndex = -1;
  // Narrow texts already looked up (after the US fallback), valid for the tables of
  // m_narrowTextsGeneration: a repeated lookup searches one hash, not two tables.
  QHash<qint32, QString> m_narrowTexts;
  qint64 m_narrowTextsGeneration = -1;
  bool m_libraryWarningWritten = false;
  bool m_earlyWarningNarrowWritten = false;
  bool m_earlyWarningWideWritten = false;
  bool m_noLibraryRequestWritten = false;
  bool m_logWarningShown = false;
};

}  // namespace qx::res
