#pragma once
// The temporary tree a test process runs in: HOME, the XDG folders, TMPDIR and
// QX_MACHINE_ROOT all point below one fresh folder that is removed at exit; the D-Bus session
// bus address points at a socket that does not exist there.
#include <QString>

namespace qx::test {

// Root of this process's temporary tree (set before any test runs).
QString testRoot();

// Makes the tree and points the environment at it; called once by the test main.
void isolateEnvironment();

// Writes a text file (creating folders), for fixtures made by the test itself.
void writeTextFile(const QString& path, const QByteArray& content);

}  // namespace qx::test
