#pragma once
// The file and folder dialogs of the program list a folder without opening its files.
//
// Qt's own icon provider asks the MIME database for each listed file's icon and type name, and
// the database opens a file whose name it does not know to read its first bytes. Closing that
// descriptor drops every POSIX lock the process holds on the file, SQLite's among them: listing
// the folder of an open encyclopedia (its database and the -wal and -shm files beside it) took
// away the locks that tell other processes the database is in use, so another process's close
// checkpointed it and removed its WAL while this one still wrote to it. Here every file is
// typed by its name alone, and no file of a listed folder is opened.
//
// Every QFileDialog and QFileSystemModel of the program is set up through these, right after it
// is made (before the event loop runs, which is when the listing's results are typed).
class QFileDialog;
class QFileSystemModel;

namespace qx::ui {

// Qt's own dialog (not the desktop's), with file types and icons by name only.
void setUpFileDialog(QFileDialog* dialog);

// A folder tree's model: file types and icons by name only.
void setUpFileSystemModel(QFileSystemModel* model);

}  // namespace qx::ui
