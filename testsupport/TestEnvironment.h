#pragma once
// The temporary tree a test case runs in: HOME, the XDG folders, TMPDIR and QX_MACHINE_ROOT all
// point below one fresh folder per case, made when the case starts and removed when the next
// starts or the process ends; the D-Bus session bus address points at a socket that does not
// exist there. The cases of one program share its process (cmake/qx.cmake); a case also gets
// back the working folder the process started in.
#include <QString>

namespace qx::test {

// Root of the running case's temporary tree (before the first case: the process's own).
QString testRoot();

// Makes the process's tree and points the environment at it; called once by the test main.
void isolateEnvironment();

// Gives the next case a fresh tree and points the environment at it, removing the last case's
// tree; called by the test main's listener as each case starts.
void beginCase();

// Writes a text file (creating folders), for fixtures made by the test itself.
void writeTextFile(const QString& path, const QByteArray& content);

}  // namespace qx::test
