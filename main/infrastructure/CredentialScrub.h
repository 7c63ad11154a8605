#pragma once
// The scrub of the process's argument vector: no credential of the command line stays readable
// to other processes (/proc/<pid>/cmdline). Free of Qt and of every library but the C library's
// system-call entry, so that the program's launcher (main/launch) runs it as the process's first
// act, before any library is even loaded; the program's library then adopts what it kept.
#include <cstddef>

namespace qx::main {

// When the argument vector holds a credential (the value of an option whose name ends in
// "password", after a blank or a "=" too, and the value of a connection string's "Password" or
// "PWD" item in any argument), the whole argument area is written over, so that
// /proc/<pid>/cmdline shows the line with each such value as "***", as one text with blanks
// between the arguments (the form the system takes for a rewritten command line), and nothing
// of the value or its length. argv then points at copies with the same masks; the arguments as
// given are kept (ReleaseScrubbedArguments). Allocates nothing but one mapping and calls no
// library but the system-call entry.
void ScrubCredentialArguments(int argc, char** argv) noexcept;

// The arguments as given, kept by the scrub: one text with each argument's NUL (null when the
// scrub found no credential). Handed from the launcher to the program's library.
struct ScrubbedArguments {
  char* given = nullptr;
  std::size_t size = 0;
  int count = 0;
};

// What the scrub kept, which it then forgets (the caller clears the memory when done).
ScrubbedArguments ReleaseScrubbedArguments() noexcept;

// Takes arguments kept by a scrub of another copy of this unit (the launcher's) as this copy's.
void AdoptScrubbedArguments(ScrubbedArguments kept) noexcept;

}  // namespace qx::main
