#include "main/infrastructure/ClassesXml.h"
#include "main/infrastructure/ApplicationCalls.h"

#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MatrixWindowCalls.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Statline.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/ui/Pointer.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <utility>

namespace qx::main {
namespace {

constexpr char kXmlComponent[] = "{3E0506E4-4878-11D6-A190-005004618DB2}";
constexpr qint32 kStringExportStarts = 416;
constexpr qint32 kStringExportProgress = 417;
constexpr qint32 kProgressBack = 0xFF0000;
constexpr qint32 kProgressFore = 0xFFFF;
constexpr qint32 kDefaultChunk = 100000;
constexpr qint32 kLockMode = 1;
constexpr qint32 kDiagramClass = 1;
constexpr qint32 kMatrixClass = 3;
constexpr qint32 kMatrixType = 350;
constexpr int kPathFileAccessError = 75;
constexpr int kDeviceIOError = 57;
constexpr qint32 kStringFileNotImported = 146;

const QString kCrLf = QStringLiteral("\r\n");
const QString kUtf16 = QStringLiteral("UTF-16");

// ---- the file writer -------------------------------------------------------------------------

class FileClassesXmlWriter : public ClassesXmlWriter {
 public:
  FileClassesXmlWriter(const QString& path, const QString& encoding)
      : m_file(path), m_unicode(encoding == kUtf16), m_charset(encoding.toLatin1()) {
    // Made in place: a converter of the system's character-set library must not be moved, as
    // it keeps the address of its state for reporting characters it cannot encode.
    if (m_unicode)
      m_encoder.emplace(QStringConverter::Utf16LE);
    else
      m_encoder.emplace(m_charset.constData());
    if (!m_encoder->isValid() || !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      qx::com::raiseError(kPathFileAccessError);
    if (m_unicode) put(QByteArray("\xFF\xFE", 2));  // the byte-order mark
  }

  void Write(QStringView text) override {
    put(m_unicode ? QByteArray(m_encoder->encode(text)) : singleByte(text));
  }

  void Close() override {
    if (!m_file.isOpen()) return;
    // A half pair of surrogates held back at the very end has no character to finish it.
    if (!m_pendingHigh.isNull()) put(reference(m_pendingHigh.unicode()));
    m_pendingHigh = QChar();
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed) qx::com::raiseError(kDeviceIOError);
  }

 private:
  void put(const QByteArray& bytes) {
    if (m_file.write(bytes) != bytes.size()) qx::com::raiseError(kDeviceIOError);
  }

  static QByteArray reference(char32_t codePoint) { return "&#" + QByteArray::number(quint32(codePoint)) + ';'; }

  // The text in the single-byte set; a character the set lacks becomes a numeric character
  // reference, so that the file reads back to the same text. A high surrogate at the end of a
  // piece waits for the low one at the start of the next.
  QByteArray singleByte(QStringView piece) {
    QString joined;
    if (!m_pendingHigh.isNull()) {
      joined.append(m_pendingHigh);
      joined.append(piece);
      piece = joined;
      m_pendingHigh = QChar();
    }
    if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
      m_pendingHigh = piece.back();
      piece.chop(1);
    }
    QByteArray bytes = m_encoder->encode(piece);
    if (!m_encoder->hasError()) return bytes;
    // Character by character; an encoder that met a character it cannot encode keeps saying so,
    // so a fresh one takes over after each.
    bytes.clear();
    m_encoder.emplace(m_charset.constData());
    for (qsizetype i = 0; i < piece.size();) {
      const qsizetype n = piece[i].isHighSurrogate() && i + 1 < piece.size() && piece[i + 1].isLowSurrogate() ? 2 : 1;
      const QStringView one = piece.mid(i, n);
      const QByteArray encoded = m_encoder->encode(one);
      if (m_encoder->hasError()) {
        m_encoder.emplace(m_charset.constData());
        bytes += reference(n == 2 ? QChar::surrogateToUcs4(one[0], one[1]) : one[0].unicode());
      } else {
        bytes += encoded;
      }
      i += n;
    }
    return bytes;
  }

  QFile m_file;
  bool m_unicode;
  QByteArray m_charset;
  std::optional<QStringEncoder> m_encoder;
  QChar m_pendingHigh;
};

ClassesXmlWriterFactory& writerFactory() {
  static ClassesXmlWriterFactory factory;
  return factory;
}

std::unique_ptr<ClassesXmlWriter> openWriter(const QString& path, const QString& encoding) {
  const ClassesXmlWriterFactory& factory = writerFactory();
  return factory ? factory(path, encoding) : CreateClassesXmlWriter(path, encoding);
}

// ---- the program's objects -------------------------------------------------------------------

void writeStatus(const QString& text, qint32 back, qint32 fore) {
  applicationCalls().WriteStatusLineEx(1, text, back, fore);
}

bool koreanBuild() {
  QVariantList args{0};
  qx::com::call(state().gImfEngine, "QXIsKoreanVersion", args);
  return qx::vb::CLng(args[0]) != 0;
}

struct SelectedItem {
  QString name;
  qint32 id = 0, itemClass = 0, type = 0;
};

// The selection's items in order (For Each over the collection).
QVariantList itemObjects(const qx::com::ObjectRef& selection) { return qx::com::enumerate(qx::com::toVariant(selection)); }

SelectedItem itemOf(const QVariant& item) {
  return {qx::vb::CStr(qx::com::get(item, "Name")), qx::vb::CLng(qx::com::get(item, "Id")),
          qx::vb::CLng(qx::com::get(item, "Class")), qx::vb::CLng(qx::com::get(item, "Type"))};
}

QList<SelectedItem> itemsOf(const qx::com::ObjectRef& selection) {
  QList<SelectedItem> items;
  for (const QVariant& item : itemObjects(selection)) items.append(itemOf(item));
  return items;
}

QString selectionKey(const SelectedItem& item) {
  return item.name + QString::number(item.id) + QString::number(item.itemClass) + QString::number(item.type) +
         QLatin1Char('~');
}

// Adds an item; a refused add (the key is there already) is no error.
void addIgnoringRefusal(const qx::com::ObjectRef& selection, const SelectedItem& item) {
  try {
    qx::com::call(selection, "Add", {item.name, item.id, item.itemClass, item.type, selectionKey(item)});
  } catch (const qx::com::ComError&) {
    // The item is selected already.
  }
}

// ---- one item's class XML ----------------------------------------------------------------------

// The class XML of an item as the XML component hands it over: the text itself, or the path
// of a temporary UTF-16 file holding it.
struct ClassText {
  QString text;
  bool inFile = false;
};

std::optional<ClassText> exportItem(const qx::com::Ptr<qx::com::Object>& component, const SelectedItem& item,
                                    bool itemOption) {
  QVariantList args{item.id, item.itemClass, QString(), QString(), itemOption};
  if (qx::vb::CLng(qx::com::call(component, "ExportItemXml", args)) != 0) return std::nullopt;
  return ClassText{qx::vb::CStr(args[2]), qx::vb::CStr(args[3]) == QLatin1String("Y")};
}

// Removes the component's temporary file however the copy ends.
struct TemporaryFile {
  QString path;
  ~TemporaryFile() { QFile::remove(path); }
};

// Copies the class XML into a <Class> element in pieces of `chunk` characters; `target` gives
// the output when the first piece is there (an item without text writes nothing).
void copyClass(const ClassText& cls, qsizetype chunk, const std::function<ClassesXmlWriter&()>& target) {
  ClassesXmlWriter* out = nullptr;
  const auto piece = [&](QStringView text) {
    if (!out) {
      out = &target();
      out->Write(QStringLiteral("<Class>\r\n"));
    }
    out->Write(text);
  };
  if (!cls.inFile) {
    const QStringView text(cls.text);
    for (qsizetype at = 0; at < text.size(); at += chunk) piece(text.mid(at, chunk));
  } else {
    const TemporaryFile temporary{cls.text};
    QFile file(cls.text);
    if (!file.open(QIODevice::ReadOnly)) qx::com::raiseError(kPathFileAccessError);
    // Read as Unicode text: the byte-order mark says the byte order and is not part of the
    // text; a pair of surrogates split between two reads is joined by the decoder.
    const QByteArray mark = file.peek(2);
    const bool bigEndian = mark == QByteArray("\xFE\xFF", 2);
    if (bigEndian || mark == QByteArray("\xFF\xFE", 2)) file.skip(2);
    QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    for (;;) {
      const QByteArray bytes = file.read(chunk * 2);
      if (bytes.isEmpty()) break;
      const QString text = decoder.decode(bytes);
      if (!text.isEmpty()) piece(text);
    }
    if (file.error() != QFileDevice::NoError) qx::com::raiseError(kDeviceIOError);
  }
  if (out) out->Write(QStringLiteral("\r\n</Class>\r\n"));
}

}  // namespace

std::unique_ptr<ClassesXmlWriter> CreateClassesXmlWriter(const QString& path, const QString& encoding) {
  return std::make_unique<FileClassesXmlWriter>(path, encoding);
}

ClassesXmlWriterFactory SetClassesXmlWriterFactory(ClassesXmlWriterFactory factory) {
  return std::exchange(writerFactory(), std::move(factory));
}

qint32 ClassesXmlChunkSize(const QString& setting) {
  try {
    const qint32 size = qx::vb::CLng(setting);
    return size >= 1 ? size : kDefaultChunk;
  } catch (const qx::com::ComError&) {
    // Not a number (or too large for one).
    return kDefaultChunk;
  }
}

bool ExportClassesXml(const qx::com::ObjectRef& selection, QString& path, bool& singleFile, bool& itemOption,
                      bool unused) {
  Q_UNUSED(unused);
  bool exported = false;
  std::unique_ptr<ClassesXmlWriter> out;
  try {
    writeStatus(LocalString(kStringExportStarts), kProgressBack, kProgressFore);
    const QString progress = LocalString(kStringExportProgress).remove(QStringLiteral("{3}/{4}: "));
    AddPairedDiagrams(selection);

    QString encoding = kUtf16;
    if (GetIni(MainSection(), QStringLiteral("XML_Encoding"), QStringLiteral("Unicode")).startsWith(u'A'))
      encoding = koreanBuild() ? QStringLiteral("EUC-KR") : QStringLiteral("iso-8859-1");
    const QString header =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"") + encoding + QStringLiteral("\" ?>\r\n<Classes>\r\n");

    qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
    const qsizetype chunk =
        ClassesXmlChunkSize(GetIni(MainSection(), QStringLiteral("XMLExportMaxWrite"), QStringLiteral("100000")));
    const qx::com::Ptr<qx::com::Object> component = qx::com::createObject(QString::fromLatin1(kXmlComponent));
    const QList<SelectedItem> items = itemsOf(selection);

    if (singleFile) {
      if (!path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) path += QStringLiteral(".xml");
      out = openWriter(path, encoding);
      out->Write(header);
    }
    bool failed = false;
    for (qsizetype i = 0; i < items.size() && !failed; ++i) {
      const SelectedItem& item = items.at(i);
      writeStatus(FormatLocalString(progress, {qint32(i + 1), qint32(items.size()), item.name}), kProgressBack,
                  kProgressFore);
      const std::optional<ClassText> cls = exportItem(component, item, itemOption);
      if (!cls) {
        failed = true;
        break;
      }
      if (cls->text.isEmpty()) continue;
      if (singleFile) {
        copyClass(*cls, chunk, [&]() -> ClassesXmlWriter& { return *out; });
        continue;
      }
      QString name = item.name;
      const QString itemPath = path + SanitiseFileName(name, QStringLiteral("_")) + QString::number(item.id) +
                               QStringLiteral(".xml");
      std::unique_ptr<ClassesXmlWriter> itemOut;
      copyClass(*cls, chunk, [&]() -> ClassesXmlWriter& {
        itemOut = openWriter(itemPath, encoding);
        itemOut->Write(header + kCrLf);
        return *itemOut;
      });
      if (itemOut) {
        itemOut->Write(QStringLiteral("</Classes>"));
        itemOut->Close();
      }
    }
    if (singleFile) {
      if (!failed) out->Write(QStringLiteral("</Classes>"));
      out->Close();
    }
    exported = !failed;
  } catch (const qx::com::ComError&) {
    // The export is abandoned; what was written stays as it is.
    exported = false;
  }
  try {
    writeStatus(QString(), kStatusBackColour, kStatusBackColour);
  } catch (const qx::com::ComError&) {
    // The status line is gone with the main window: nothing to clear.
  }
  qx::ui::setScreenMousePointer(qx::ui::vbDefault);
  if (out) {
    try {
      out->Close();
    } catch (const qx::com::ComError&) {
      // Closed after a failure already reported by the result.
    }
  }
  return exported;
}

bool AddPairedDiagrams(const qx::com::ObjectRef& selection) {
  try {
    const qx::com::Ptr<qx::com::Object> working =
        qx::com::createObject(QString::fromLatin1(qx::engine::kBrowserSelectionClsid));
    const qx::com::ObjectRef workingRef(working);
    for (const QVariant& object : itemObjects(selection)) {
      const qint32 type = qx::vb::CLng(qx::com::get(object, "Type"));
      if (type != 70 && type != 71) continue;
      const SelectedItem item = itemOf(object);
      const qint32 paired = type == 70 ? 71 : 70;
      QVariantList args{0, item.name, paired, 0};
      const qint32 rc = qx::vb::CLng(qx::com::call(state().gImfEngine, "QXFindDiagram", args));
      const qint32 id = qx::vb::CLng(args[3]);
      if (rc == 0 && id >= 1) addIgnoringRefusal(workingRef, {item.name, id, kDiagramClass, paired});
    }
    for (const SelectedItem& item : itemsOf(workingRef)) addIgnoringRefusal(selection, item);
    EmptyCollection(workingRef);
    return true;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

void EmptyCollection(const qx::com::ObjectRef& collection) {
  const qint32 count = qx::vb::CLng(qx::com::get(collection, "Count"));
  for (qint32 i = 0; i < count; ++i) qx::com::call(collection, "Remove", {1});
}

bool ImportDroppedXmlFiles(const QStringList& paths, qint32 collision, bool fromFile, bool validate) {
  // The user has just dropped the files: a file that is not imported is named in a message.
  const auto notImported = [](const QString& path, const QString& reason) {
    QString text = FormatLocalString(LocalString(kStringFileNotImported), {path});
    if (!reason.isEmpty()) text += QStringLiteral("\r\n") + reason;
    ShowMessage(text, qx::win::vbExclamation);
  };
  QString current = paths.value(0);
  try {
    const std::unique_ptr<HeldEncyclopedia> ency = applicationCalls().Encyclopedia();
    for (const QString& path : paths) {
      current = path;
      if (!ency->SetXMLEx(path, collision, fromFile, validate)) {
        notImported(path, ency->LastImportError());
        return false;
      }
    }
    current.clear();
    applicationCalls().BrowserRefresh();
    return true;
  } catch (const qx::com::ComError& e) {
    // The import stops; the browsers are not refreshed.
    if (current.isEmpty()) ShowMessage(e.description(), qx::win::vbExclamation);
    else notImported(current, e.description());
    return false;
  }
}

void OpenSelectedMatrices(const qx::com::ObjectRef& selection, bool& handled, bool blankLoad) {
  std::unique_ptr<HeldEncyclopedia> ency;
  bool locked = false;
  try {
    QList<qint32> matrices;
    QStringList others;
    for (const SelectedItem& item : itemsOf(selection)) {
      if (item.itemClass == kMatrixClass && item.type == kMatrixType) matrices.append(item.id);
      else others.append(QLatin1Char('"') + item.name + QLatin1Char('"'));
    }
    if (matrices.isEmpty()) {
      // Nothing to open: the user is told why rather than left with no answer.
      const QString why = others.isEmpty()
                              ? QStringLiteral("Matrix Viewer opens the selected matrices, and no item is selected.")
                              : QStringLiteral("Matrix Viewer opens the selected matrices; %1 is not a matrix.")
                                    .arg(others.join(QStringLiteral(", ")));
      WriteLog(QStringLiteral("Matrix Viewer: ") + why);
      ShowMessage(why, qx::win::vbInformation);
      handled = false;
      return;
    }
    ency = applicationCalls().Encyclopedia();
    if (!ency->OpenLock(kLockMode)) {
      const QString why = QStringLiteral("Matrix Viewer could not open the matrices: the encyclopedia is locked.");
      WriteLog(QStringLiteral("Matrix Viewer: ") + why);
      ShowMessage(why, qx::win::vbExclamation);
      handled = false;
      return;
    }
    locked = true;
    const MatrixWindowOpener showMatrix = newMatrixWindowOpener();
    for (qint32 id : matrices) {
      QString element;
      if (!BuildMatrixLoadXml(id, element, blankLoad)) showMatrix(element);
    }
  } catch (const qx::com::ComError& e) {
    // The matrices after the failing one stay closed; the lock is released below.
    WriteLog(QStringLiteral("Matrix Viewer: ") + e.description());
    ShowMessage(QStringLiteral("Matrix Viewer could not open the matrix: ") + e.description(), qx::win::vbExclamation);
  }
  if (locked) {
    try {
      ency->CloseUnLock(kLockMode);
    } catch (const qx::com::ComError&) {
      // A refused release leaves nothing more to do here.
    }
  }
  handled = true;
}

bool BuildMatrixLoadXml(qint32& matrixId, QString& element, bool blankLoad) {
  element = QStringLiteral("<QXFile QXMatrixDDID = '") + QString::number(matrixId) +
            (blankLoad ? QStringLiteral("' QXMatrixLoadBlank='1' />") : QStringLiteral("' />"));
  return false;
}

}  // namespace qx::main
