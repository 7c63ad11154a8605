#pragma once
// The auto-load entries of the macro projects, section "Macros" of the settings: keys
// "PermanentAutoLoad<n>" and "TemporaryAutoLoad<n>" from n = 1 up to the first empty value.
//   permanent entry   the path of a project file; a bare file name lies in the program folder
//   temporary entry   path, then options each after "|": vxReadWrite 8, vxRead 2, vxShared 16,
//                     vxTransacted 1, vxExclusive 128 (storage flags, or-ed), bProjectActive,
//                     and COM followed by the two parts of an outside project's ProgID (a
//                     later part replaces the second); other options before COM are ignored
// How a project is opened follows from the entry and the pass:
//   permanent, run with -RWQXMacros          136 / 8 / active
//   permanent, hidden-procedures pass        19 / 8 / active
//   permanent, other pass                    19 / 9 / active
//   temporary without storage options        19 / 8 / active
//   temporary with storage options           the options / 8 / only with bProjectActive
// SaveAutoLoadProjects writes temporary entries back in the same form.
#include <QString>
#include <QStringList>

namespace qx::main {

inline constexpr const char* kMacrosSection = "Macros";
inline constexpr const char* kPermanentAutoLoad = "PermanentAutoLoad";
inline constexpr const char* kTemporaryAutoLoad = "TemporaryAutoLoad";

struct AutoLoadEntry {
  QString file;
  bool permanent = false;
  bool hasStorageOptions = false;
  qint16 storageFlags = 0;  // the options given
  bool activeOption = false;
  bool isCom = false;
  QString library;    // first ProgID part (COM entries)
  QString className;  // second ProgID part (COM entries; may be empty)

  // What the project is opened with, and the log line (before the file path) that says so.
  struct Opening {
    qint16 storageFlags = 0;
    qint16 projectFlags = 0;
    bool active = false;
    QString logText;
  };
  Opening opening(bool hiddenProceduresPass, bool readWriteMacros) const;
};

// The entry of a value read under a "PermanentAutoLoad" key (permanent) or a
// "TemporaryAutoLoad" key; programFolder completes a bare permanent file name.
AutoLoadEntry ParseAutoLoadEntry(const QString& value, bool permanent, const QString& programFolder);

// The project name of an entry's file: the name after its last separator, cut before its
// first point.
QString AutoLoadProjectName(const QString& file);

// The temporary entry written back for a VBA project: the file, "|vxReadWrite" or "|vxRead"
// (bit 8), "|vxShared" (bit 16), "|vxExclusive" (bit 128) or "|vxTransacted", and
// "|bProjectActive" when active.
QString TemporaryEntryFor(const QString& storageName, qint16 storageFlags, bool active);

// True when the storage name is one of the permanent entries (ignoring case); an entry that is
// not an absolute path (a drive root such as "C:\" or a leading separator) is first put in the
// program folder.
bool IsPermanentProjectFile(const QString& storageName, const QStringList& permanentEntries,
                            const QString& programFolder);

}  // namespace qx::main
