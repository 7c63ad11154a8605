// The whole metamodel as XML: MetaModel.GetMetaDataXML, the metamodel cache file and the
// class of standard field types, built class by class from MetaClass.WriteMetaClassXML. Each
// class goes to a stream of its own (a temporary file for GetMetaDataXML) and is copied into
// the result in pieces, so no single string holds the whole cache file.
#include "main/metamodel/MetaClass.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/QXCollection.h"

#include "contracts/SpecialFolders.h"

#include "platform/ado/AdoEnums.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Stream.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/xml/Document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <exception>
#include <optional>
#include <utility>

namespace qx::main {

namespace {

using qx::ado::Stream;

const QString kCrLf = QStringLiteral("\r\n");
constexpr qint32 kWholeFile = 1, kClassFile = 3;
constexpr qint32 kCacheStatusText = 451;
constexpr qint32 kCacheFailedText = 845;
constexpr qint32 kCacheFailedWhat = 55022;
constexpr qint32 kRelationNameSize = 80;
constexpr qint32 kMemoLength = 65531;
constexpr qint32 kCopyPiece = 10000;
constexpr qint32 kPathFileAccessError = 75;

// Appended to a text in place: ` name="value"`.
void addTight(QString& out, const char* name, QStringView value) {
  out += QLatin1Char(' ');
  out += QLatin1StringView(name);
  out += QLatin1String("=\"");
  out += value;
  out += QLatin1Char('"');
}
void addTight(QString& out, const char* name, qint32 value) { addTight(out, name, QString::number(value)); }

QString tight(const char* name, const QString& value) {
  QString text;
  text.reserve(qsizetype(qstrlen(name)) + value.size() + 4);
  addTight(text, name, value);
  return text;
}
QString tight(const char* name, qint32 value) { return tight(name, QString::number(value)); }

// An empty UTF-8 text stream, open.
qx::com::Ptr<Stream> openTextStream() {
  auto stream = qx::com::makePtr<Stream>();
  stream->setCharset(QStringLiteral("UTF-8"));
  stream->Open(QVariant(), 0, -1, QString(), QString());
  return stream;
}

void closeQuietly(const qx::com::Ptr<Stream>& stream) {
  try {
    if (stream && stream->State() != qx::ado::adStateClosed) stream->Close();
  } catch (const std::exception&) {
    // Closing after a failure: the first error is the one that counts.
  }
}

// Copies the source's text from its position to its end onto the end of the destination.
void copyStreamText(Stream& source, Stream& destination) {
  while (!source.EOS()) destination.WriteText(source.ReadText(kCopyPiece));
}

// Appends the text of a class file to each destination stream.
void appendFile(const QString& path, std::initializer_list<Stream*> destinations) {
  const qx::com::Ptr<Stream> file = openTextStream();
  try {
    file->LoadFromFile(path);
    for (Stream* destination : destinations) {
      file->setPosition(0);
      copyStreamText(*file, *destination);
    }
  } catch (...) {
    closeQuietly(file);
    throw;
  }
  file->Close();
}

// Saves an open stream's bytes (what SaveToFile writes) to a file of the metamodel's private
// temporary folder. Only this session reads such a file, and the folder goes with the
// metamodel, so it is written in place without the sync to disk that SaveToFile makes for a
// saved document (under load the sync took longer than building the whole cache file).
// Raises 3004 as SaveToFile does; what a failed write left is the caller's to remove.
void saveTemporaryFile(const Stream& stream, const QString& path) {
  QFile file(path);
  const QByteArray& bytes = stream.bytes();
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
    qx::ado::raiseAdo(qx::ado::adErrWriteFile, "Stream", path);
  file.close();
  if (file.error() != QFileDevice::NoError) qx::ado::raiseAdo(qx::ado::adErrWriteFile, "Stream", path);
}

void processPendingMessages() { QCoreApplication::processEvents(); }

void writeStatusLine(const QString& text) {
  try {
    QString shown = text;
    requireMainApplication().WriteStatusLine(shown);
  } catch (const std::exception&) {
    // The status line is a courtesy: the files are written without it.
  }
}

// The files a run made, removed when the run ends, whichever way it ends.
struct RunFiles {
  QStringList paths;
  ~RunFiles() {
    for (const QString& path : paths)
      if (!path.isEmpty()) QFile::remove(path);
  }
};

// The progress texts a run shows on the status line (outside the quiet mode) go when it ends.
struct ProgressShown {
  ~ProgressShown() {
    if (!state().gQuietMode) writeStatusLine(QString());
  }
};

// The written collection of a class: its supported types or all of them.
qx::com::Ptr<QXCollection> writtenItems(MetaClass& cls, bool supportedOnly) {
  return supportedOnly ? cls.GetSupportedMetaItems() : cls.MetaItems();
}

// A class with one empty MetaItem, for a type the cache must always list.
QString placeholderClass(const QString& className, qint32 classNumber, const QString& typeName, qint32 typeNumber) {
  return QStringLiteral("<MetaClass") + tight("ClassName", className) + tight("ClassNumber", classNumber) +
         QStringLiteral(">") + kCrLf + QStringLiteral("<MetaItems>") + QStringLiteral("<MetaItem") +
         tight("TypeName", EscapeXml(typeName)) + tight("TypeNumber", typeNumber) + QStringLiteral(" />") +
         QStringLiteral("</MetaItems>") + QStringLiteral("</MetaClass>");
}

// The TypeName of item t of the MetaItems of the class at position c.
QString typeNameAt(MetaModel& model, qint32 c, qint32 t) {
  const qx::com::Ptr<MetaClass> cls = qx::com::toPtr<MetaClass>(model.MetaClasses()->Item(c));
  if (!cls) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const qx::com::Ptr<MetaItem> item = cls->itemAt(t);
  if (!item) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return item->TypeName();
}

// The first error of a cache run, shown once.
struct FirstError {
  bool recorded = false;

  template <class F>
  void run(F&& step) {
    try {
      step();
    } catch (const qx::com::ComError& e) {
      record(e.number(), e.description(), e.source());
    } catch (const std::exception& e) {
      record(qx::com::AutomationError, QString::fromLocal8Bit(e.what()), QString());
    }
  }

  void record(qint32 number, const QString& description, const QString& source) {
    if (recorded) return;
    recorded = true;
    ShowMessage(FormatLocalString(LocalString(kCacheFailedText), {LocalString(kCacheFailedWhat)}) + kCrLf +
                    QString::number(number) + QStringLiteral(", ") + description + QStringLiteral(", Src=") + source,
                0, QString());
  }
};

}  // namespace

// ---- temporary files and progress --------------------------------------------------------

QString MetaModel::metaTempFile(qint32 unique) {
  const qx::com::Ptr<qx::com::Object> parent = m_parent.lock();
  if (!parent) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  auto* ency = qobject_cast<Encyclopedia*>(parent.get());
  if (!ency) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  const QVariant files = qx::com::toVariant(ency->tempFilesObj());
  if (!m_tempFolder) {
    // The metamodel is no one else's to read: a folder of its own, made private (0700) as it
    // is made, inside the shared temporary folder.
    const QString shared = qx::com::call(files, "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_TemporaryFolder}).toString();
    auto folder = std::make_unique<QTemporaryDir>(QDir(shared).filePath(QStringLiteral("gmdXXXXXX")));
    if (!folder->isValid()) qx::com::raiseError(kPathFileAccessError, folder->errorString());
    m_tempFolder = std::move(folder);
  }
  // No deletion is registered with the temporary-files object: the runs remove their files,
  // and the folder goes with the metamodel.
  return qx::com::call(files, "QX_File_GetTempFile", {m_tempFolder->path(), QStringLiteral("gmdxl"), unique, false, false})
      .toString();
}

void MetaModel::showClassProgress(qint32 done) {
  if (state().gQuietMode) return;
  try {
    // While the cache file is written the classes take the first half of the way.
    const double part = m_lngCacheProgressTotal > 0
                            ? double(m_lngCacheProgressCount + done) / m_lngCacheProgressTotal * 100.0 / 2.0
                            : 0.0;
    writeStatusLine(m_strCacheStatusPrefix + QString::number(static_cast<qint64>(std::round(part))) +
                    QLatin1Char('%'));
  } catch (const std::exception&) {
    // Progress texts never stop the writing.
  }
  processPendingMessages();
}

// ---- one class ---------------------------------------------------------------------------

QString MetaClass::WriteMetaClassXML(bool v_blnLibNet, bool v_blnSupportedOnly) {
  const qx::com::Ptr<MetaModel> model = m_parent.lock();
  if (!model) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const QString path = model->metaTempFile(kClassFile);
  const qx::com::Ptr<Stream> stream = metaClassXmlStream(v_blnLibNet, v_blnSupportedOnly);
  try {
    stream->SaveToFile(path, qx::ado::adSaveCreateOverWrite);
  } catch (...) {
    closeQuietly(stream);
    throw;
  }
  stream->Close();
  return path;
}

qx::com::Ptr<Stream> MetaClass::metaClassXmlStream(bool v_blnLibNet, bool v_blnSupportedOnly) {
  const qx::com::Ptr<Stream> stream = openTextStream();
  try {
    writeMetaClassXml(*stream, v_blnLibNet, v_blnSupportedOnly);
  } catch (...) {
    closeQuietly(stream);
    throw;
  }
  return stream;
}

void MetaClass::writeMetaClassXml(Stream& out, bool v_blnLibNet, bool v_blnSupportedOnly) {
  const qx::com::Ptr<MetaModel> model = m_parent.lock();
  if (!model) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  out.WriteText(QStringLiteral("<MetaClass") + tight("ClassName", EscapeXml(ClassName())) + tight("ClassNumber", Class()) +
                QStringLiteral(">") + kCrLf);
  const qx::com::Ptr<QXCollection> items = v_blnSupportedOnly ? GetSupportedMetaItems() : MetaItems();
  if (items) {
    out.WriteText(QStringLiteral("<MetaItems>"));
    const qint32 n = items->Count();
    for (qint32 i = 1; i <= n; ++i) {
      model->showClassProgress(i - 1);
      const qx::com::Ptr<MetaItem> item = qx::com::toPtr<MetaItem>(items->Item(i));
      if (!item) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      const QVariant element = v_blnLibNet ? item->GetMetaDataXMLForLibNet() : item->GetMetaDataXML2();
      out.WriteText(element.toString());
      out.WriteText(kCrLf + QStringLiteral("<MetaPages") + item->GetMetaDataXMLCore(false, false, false, true) + kCrLf +
                    QStringLiteral("</MetaPages>") + kCrLf);
    }
    out.WriteText(QStringLiteral("</MetaItems>"));
  }
  out.WriteText(QStringLiteral("</MetaClass>"));
}

// ---- the whole metamodel -----------------------------------------------------------------

QString MetaModel::GetMetaDataXML(bool v_blnSupportedOnly) {
  const ProgressShown progress{};
  const QString path = metaTempFile(kWholeFile);
  // The caller gets the text: no file of the run stays.
  const RunFiles made{{path, metaTempFile(kClassFile)}};
  const qx::com::Ptr<Stream> stream = openTextStream();
  QString text;
  try {
    stream->WriteText(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>") + kCrLf +
                      QStringLiteral("<MetaModel>"));
    const qx::com::Ptr<QXCollection> classes = MetaClasses();
    for (qint32 c = 1; c <= classes->Count(); ++c) {
      const qx::com::Ptr<MetaClass> cls = qx::com::toPtr<MetaClass>(classes->Item(c));
      if (!cls) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      appendFile(cls->WriteMetaClassXML(false, v_blnSupportedOnly), {stream.get()});
    }
    stream->WriteText(QStringLiteral("</MetaModel>"));
    stream->SaveToFile(path, qx::ado::adSaveCreateOverWrite);
    // The caller gets the text itself; a read that gives nothing is an error, never the path.
    stream->setPosition(0);
    text = stream->ReadText(qx::ado::adReadAll);
    if (text.isEmpty()) qx::ado::raiseAdo(qx::ado::adErrReadFile, "Stream", path);
  } catch (...) {
    closeQuietly(stream);
    throw;
  }
  stream->Close();
  return text;
}

QString MetaModel::WriteMetaModelCacheFile(bool v_blnSupportedOnly) {
  const ProgressShown progress{};
  // The check copy and the classes' texts stay in memory; the cache file is the result.
  FirstError error;
  m_strCacheStatusPrefix = LocalString(kCacheStatusText) + QLatin1Char(' ');
  QString fileA;
  qx::com::Ptr<Stream> a;
  const QString header = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + kCrLf +
                         QStringLiteral("<MetaModel>");
  error.run([&] {
    fileA = metaTempFile(kWholeFile);
    // A file of an earlier run must never pass for this run's result.
    if (!fileA.isEmpty()) QFile::remove(fileA);
    a = openTextStream();
    a->WriteText(header);
  });

  const auto finish = [&]() -> QString {
    closeQuietly(a);
    return QString();
  };
  if (error.recorded) return finish();

  qx::com::Ptr<QXCollection> classes;
  error.run([&] {
    classes = MetaClasses();
    if (state().gQuietMode) return;
    writeStatusLine(m_strCacheStatusPrefix + QStringLiteral("0%"));
    processPendingMessages();
    qint32 total = 0;
    for (qint32 c = 1; c <= classes->Count(); ++c)
      if (const qx::com::Ptr<MetaClass> cls = qx::com::toPtr<MetaClass>(classes->Item(c)))
        total += writtenItems(*cls, v_blnSupportedOnly)->Count();
    m_lngCacheProgressTotal = total + 100;
    m_lngCacheProgressCount = 0;
  });
  if (error.recorded) return finish();

  // The class and type numbers of the items written, to see which fixed types the metamodel
  // lacks (each written item is one MetaItem element of its class's MetaItems).
  QSet<std::pair<qint32, qint32>> written;
  for (qint32 c = 1; c <= classes->Count(); ++c) {
    error.run([&] {
      const qx::com::Ptr<MetaClass> cls = qx::com::toPtr<MetaClass>(classes->Item(c));
      if (!cls) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      // Each class's text is written straight on to the file's stream: a class that fails ends
      // the run, and its part is never saved.
      cls->writeMetaClassXml(*a, true, v_blnSupportedOnly);
      const qx::com::Ptr<QXCollection> items = writtenItems(*cls, v_blnSupportedOnly);
      if (!state().gQuietMode) m_lngCacheProgressCount += items->Count();
      for (const QVariant& item : items->NewEnum()) written.insert({cls->Class(), metaItemOf(item).TypeNumber()});
    });
    if (error.recorded) return finish();
  }

  const auto found = [&](qint32 classNumber, qint32 typeNumber) { return written.contains({classNumber, typeNumber}); };

  error.run([&] {
    if (!found(2, 11)) a->WriteText(placeholderClass(QStringLiteral("Symbols"), 2, typeNameAt(*this, 2, 11), 11));
  });
  error.run([&] {
    const QString setting = GetIni(MainSection(), QStringLiteral("OverrideQUILLMetaModel"), QStringLiteral("N"));
    if (setting.toUpper() != QStringLiteral("N")) return;
    for (const qint32 t : {802, 803})
      if (!found(3, t)) a->WriteText(placeholderClass(QStringLiteral("Definitions"), 3, typeNameAt(*this, 3, t), t));
  });

  error.run([&] {
    QString relations = QStringLiteral("<MetaClass") + tight("ClassName", QStringLiteral("Relations")) +
                        tight("ClassNumber", 4) + QStringLiteral(">") + kCrLf + QStringLiteral("<MetaItems>") + kCrLf;
    for (qint32 r = 0;; ++r) {
      QVariantList args{r, QString(), kRelationNameSize};
      if (ImfCall("QXGetRelationTypeName2", args) != 0) break;
      relations += QLatin1String("<MetaItem");
      addTight(relations, "TypeName", EscapeXml(args[1].toString()));
      addTight(relations, "TypeNumber", r);
      relations += QLatin1String("/>");
      relations += kCrLf;
    }
    a->WriteText(relations);
  });

  if (!state().gQuietMode) {
    writeStatusLine(m_strCacheStatusPrefix + QStringLiteral("49%"));
    processPendingMessages();
  }

  error.run([&] {
    a->WriteText(QStringLiteral("</MetaItems>") + kCrLf + QStringLiteral("</MetaClass>") + kCrLf + BuildStdTypesXML() +
                 QStringLiteral("</MetaModel>"));
    saveTemporaryFile(*a, fileA);
    a->Close();
  });
  if (error.recorded) {
    finish();
    // Whatever a failed save left behind is not the cache.
    QFile::remove(fileA);
    return QString();
  }
  return fileA;
}

// ---- standard field types ----------------------------------------------------------------

QString MetaModel::BuildStdTypesXML() {
  m_strStdTypesXML = QStringLiteral("<MetaClass") + tight("ClassName", QStringLiteral("Internal")) +
                     tight("ClassNumber", 5) + QStringLiteral(">") + kCrLf + QStringLiteral("<MetaItems>") + kCrLf;
  m_lngStdTypeCount = 0;
  qxdesign().bReportInitialFieldInfoInner(1);
  m_strStdTypesXML += QStringLiteral("</MetaItems>") + kCrLf + QStringLiteral("</MetaClass>") + kCrLf;
  return m_strStdTypesXML;
}

void MetaModel::AppendStdTypeXML(QString& name, const QVariant& typeCode, qint32& length) {
  ++m_lngStdTypeCount;
  // The engine hands the type as a letter; a number is taken as its character code.
  qint32 code = 0;
  if (typeCode.metaType().id() == QMetaType::QString || typeCode.metaType().id() == QMetaType::QChar) {
    const QString letter = typeCode.toString();
    code = letter.isEmpty() ? 0 : letter.at(0).unicode();
  } else {
    code = typeCode.toInt();
  }
  QString dataType;
  switch (code) {
    case 'A': dataType = QStringLiteral("auto"); break;
    case 'C':
    case 'L': dataType = QStringLiteral("char"); break;
    case 'M':
      dataType = QStringLiteral("string");
      length = kMemoLength;
      break;
    case 'N': dataType = QStringLiteral("number"); break;
    case 'D': dataType = QStringLiteral("date"); break;
    case 'T': dataType = QStringLiteral("time"); break;
    default: dataType = QStringLiteral("string"); break;
  }
  m_strStdTypesXML += QLatin1String("<MetaItem");
  addTight(m_strStdTypesXML, "TypeName", EscapeXml(name.toLower()));
  addTight(m_strStdTypesXML, "TypeNumber", m_lngStdTypeCount);
  addTight(m_strStdTypesXML, "DataType", dataType);
  addTight(m_strStdTypesXML, "MaxLength", length);
  m_strStdTypesXML += QLatin1String(" />");
  m_strStdTypesXML += kCrLf;
}

}  // namespace qx::main
