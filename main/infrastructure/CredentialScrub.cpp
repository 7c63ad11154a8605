#include "main/infrastructure/CredentialScrub.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qx::main {

// It runs before the process's libraries have initialised, the sanitizers' run time among them
// in their builds: plain loops over bytes, nothing that needs initialisation, no library call
// but the system-call entry, and no instrumentation.

#define QX_BEFORE_LIBRARIES __attribute__((no_sanitize("address", "undefined")))

namespace {

// The arguments as given, kept by the scrub for TakeStartArguments: one text with each
// argument's NUL.
char* g_startArguments = nullptr;
std::size_t g_startArgumentsSize = 0;
int g_startArgumentCount = 0;

constexpr char kMask[] = "***";
constexpr std::size_t kMaskSize = sizeof kMask - 1;

QX_BEFORE_LIBRARIES char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

QX_BEFORE_LIBRARIES std::size_t textLength(const char* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Whether s[from, from + length of word) is the word (lower case), without regard to case.
QX_BEFORE_LIBRARIES bool wordAt(const char* s, std::size_t size, std::size_t from, const char* word) {
  for (std::size_t k = 0; word[k]; ++k)
    if (from + k >= size || lowerAscii(s[from + k]) != word[k]) return false;
  return true;
}

QX_BEFORE_LIBRARIES bool isBlankByte(char c) { return c == ' ' || c == '\t'; }

// Marks the bytes [from, to) of an argument as secret.
QX_BEFORE_LIBRARIES void markSecret(char* secret, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k) secret[k] = 1;
}

// Whether the word that ends at `end` (exclusive) of s is an option whose name ends in
// "password": the word starts with '-' and its last eight characters are "password".
QX_BEFORE_LIBRARIES bool passwordOptionEndsAt(const char* s, std::size_t end) {
  constexpr std::size_t kWord = 8;  // "password"
  if (end < kWord + 1 || !wordAt(s, end, end - kWord, "password")) return false;
  std::size_t start = end - kWord;
  while (start > 0 && !isBlankByte(s[start - 1])) --start;
  return s[start] == '-';
}

// Marks the secret bytes of one argument (its length n): the value of a password option given
// in the argument itself ("-lspassword=X", "-lspassword X"), and the values of a connection
// string's "Password" and "PWD" items. Returns whether it marked any.
QX_BEFORE_LIBRARIES bool markArgument(const char* s, std::size_t n, char* secret) {
  bool marked = false;
  for (std::size_t k = 0; k < n; ++k) {
    if ((s[k] == '=' || isBlankByte(s[k])) && passwordOptionEndsAt(s, k) && k + 1 < n) {
      markSecret(secret, k + 1, n);
      return true;
    }
  }
  // Connection-string items: a key up to "=", a value up to ";" (or "|", which separates the
  // parts of a location, for keys other than the password's), or in quotes, in which a doubled
  // quote stands for itself.
  std::size_t at = 0;
  while (at < n) {
    std::size_t key = at;
    while (key < n && isBlankByte(s[key])) ++key;
    std::size_t equals = key;
    while (equals < n && s[equals] != '=' && s[equals] != ';' && s[equals] != '|') ++equals;
    if (equals >= n) break;
    if (s[equals] != '=') {
      at = equals + 1;
      continue;
    }
    std::size_t keyEnd = equals;
    while (keyEnd > key && isBlankByte(s[keyEnd - 1])) --keyEnd;
    const bool isPassword = (keyEnd - key == 8 && wordAt(s, n, key, "password")) ||
                            (keyEnd - key == 3 && wordAt(s, n, key, "pwd"));
    std::size_t value = equals + 1;
    while (value < n && isBlankByte(s[value])) ++value;
    std::size_t end = value;
    if (value < n && (s[value] == '"' || s[value] == '\'')) {
      const char quote = s[value];
      end = value + 1;
      while (end < n) {
        if (s[end] == quote) {
          if (end + 1 < n && s[end + 1] == quote) {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
      while (end < n && s[end] != ';') ++end;  // what follows a closing quote belongs to it
    } else {
      while (end < n && s[end] != ';' && (isPassword || s[end] != '|')) ++end;
    }
    if (isPassword && end > value) {
      markSecret(secret, value, end);
      marked = true;
    }
    at = end + 1;
  }
  return marked;
}

// Copies an argument with each run of secret bytes as the mask; returns the length written.
QX_BEFORE_LIBRARIES std::size_t writeMasked(const char* s, const char* secret, std::size_t n, char* to) {
  std::size_t w = 0;
  for (std::size_t k = 0; k < n;) {
    if (secret[k]) {
      for (std::size_t m = 0; m < kMaskSize; ++m) to[w++] = kMask[m];
      while (k < n && secret[k]) ++k;
    } else {
      to[w++] = s[k++];
    }
  }
  return w;
}

// Marks the secret bytes of every argument after the program's name into secret (one byte per
// byte of the argument area, the NULs included); returns whether there was any.
QX_BEFORE_LIBRARIES bool markArguments(int argc, char** argv, char* secret) {
  bool any = false;
  std::size_t offset = 0;
  for (int i = 0; i < argc; ++i) {
    const std::size_t n = textLength(argv[i]);
    if (i > 0) {
      // The value of a password option given as the next argument ("-" reads standard input).
      if (passwordOptionEndsAt(argv[i - 1], textLength(argv[i - 1])) && n > 0 && !(n == 1 && argv[i][0] == '-')) {
        markSecret(secret + offset, 0, n);
        any = true;
      }
      if (markArgument(argv[i], n, secret + offset)) any = true;
    }
    offset += n + 1;
  }
  return any;
}

}  // namespace

QX_BEFORE_LIBRARIES void ScrubCredentialArguments(int argc, char** argv) noexcept {
  if (argc < 2 || !argv || !argv[0]) return;
  // The argument area: the arguments one after another, each with its NUL.
  char* const area = argv[0];
  std::size_t size = 0;
  bool contiguous = true;
  for (int i = 0; i < argc; ++i) {
    if (argv[i] != area + size) contiguous = false;
    size += textLength(argv[i]) + 1;
  }
  // One mapping: the arguments as given, the secret marks, the masked arguments (a mask is at
  // most three bytes longer than what it stands for).
  const std::size_t total = size + size + size * (kMaskSize + 1);
  // By the system call itself: the library's entry may be a sanitizer's, not initialised yet.
  void* const mapped = reinterpret_cast<void*>(::syscall(SYS_mmap, static_cast<void*>(nullptr), total,
                                                         long(PROT_READ | PROT_WRITE), long(MAP_PRIVATE | MAP_ANONYMOUS),
                                                         -1L, 0L));
  if (mapped == MAP_FAILED) return;
  char* const given = static_cast<char*>(mapped);
  char* const secret = given + size;
  char* const masked = secret + size;
  if (!markArguments(argc, argv, secret)) {
    ::syscall(SYS_munmap, mapped, total);
    return;
  }

  std::size_t offset = 0;
  std::size_t written = 0;
  for (int i = 0; i < argc; ++i) {
    const std::size_t n = textLength(argv[i]);
    for (std::size_t k = 0; k <= n; ++k) given[offset + k] = argv[i][k];
    written += writeMasked(argv[i], secret + offset, n, masked + written);
    masked[written++] = 0;
    if (!contiguous)
      for (std::size_t k = 0; k < n; ++k)
        if (secret[offset + k]) argv[i][k] = '*';  // each in its place: its length stays
    offset += n + 1;
  }
  if (contiguous) {
    // The area becomes one text: the masked arguments with blanks between them, its NUL, and
    // blanks to the area's last byte, which is not NUL. The system then shows the text up to
    // its NUL (the form of a rewritten command line), whose length says nothing of the values;
    // a text that would not fit is cut.
    std::size_t w = 0;
    for (std::size_t k = 0; k + 1 < written && w + 2 < size; ++k) area[w++] = masked[k] ? masked[k] : ' ';
    area[w++] = 0;
    while (w < size) area[w++] = ' ';
  }
  // argv points at the masked copies from now on.
  std::size_t at = 0;
  for (int i = 0; i < argc; ++i) {
    argv[i] = masked + at;
    at += textLength(masked + at) + 1;
  }
  for (std::size_t k = 0; k < size; ++k) secret[k] = 0;
  g_startArguments = given;
  g_startArgumentsSize = size;
  g_startArgumentCount = argc;
}

ScrubbedArguments ReleaseScrubbedArguments() noexcept {
  const ScrubbedArguments kept{g_startArguments, g_startArgumentsSize, g_startArgumentCount};
  g_startArguments = nullptr;
  g_startArgumentsSize = 0;
  g_startArgumentCount = 0;
  return kept;
}

void AdoptScrubbedArguments(ScrubbedArguments kept) noexcept {
  g_startArguments = kept.given;
  g_startArgumentsSize = kept.size;
  g_startArgumentCount = kept.count;
}

}  // namespace qx::main
