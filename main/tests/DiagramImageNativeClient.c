/* A plain C program for the program road's tests: no Qt, no application object. It loads the
   native library with dlopen, as an outside native caller does, and has its diagram-image
   exports write a diagram of the running program. Arguments: the library's file, the diagram's
   identity and a file stem (each export adds its extension). It prints one line per export:
   its name, its result and, for the bitmap kinds, the width and height it gave back. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

typedef int32_t (*SizedExport)(int32_t diagramId, const char* fileName, int32_t* width, int32_t* height,
                               int32_t maxPixelWidth);
typedef int32_t (*SvgExport)(int32_t diagramId, const char* fileName);

/* dlsym gives an object pointer; POSIX guarantees it converts to a function pointer. */
static void* exported(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) fprintf(stderr, "%s is not exported: %s\n", name, dlerror());
  return symbol;
}

int main(int argc, char** argv) {
  static const struct {
    const char* name;
    const char* extension;
  } sized[] = {
      {"QXDUTILS_DiagramToPNG", ".png"},
      {"QXDUTILS_DiagramToJPEG", ".jpg"},
      {"QXDUTILS_DiagramToBitmap", ".bmp"},
  };
  char file[4096];
  if (argc != 4) {
    fprintf(stderr, "usage: %s <library> <diagram id> <file stem>\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  const int32_t id = (int32_t)strtol(argv[2], NULL, 10);
  for (size_t i = 0; i < sizeof sized / sizeof sized[0]; ++i) {
    void* symbol = exported(library, sized[i].name);
    if (!symbol) return 2;
    SizedExport write = (SizedExport)symbol;
    int32_t width = 0, height = 0;
    snprintf(file, sizeof file, "%s%s", argv[3], sized[i].extension);
    const int32_t status = write(id, file, &width, &height, 1024);
    printf("%s %d %d %d\n", sized[i].name, (int)status, (int)width, (int)height);
    fflush(stdout);
  }
  void* symbol = exported(library, "QXDUTILS_DiagramToSVG");
  if (!symbol) return 2;
  SvgExport svg = (SvgExport)symbol;
  snprintf(file, sizeof file, "%s.svg", argv[3]);
  printf("QXDUTILS_DiagramToSVG %d\n", (int)svg(id, file));
  return 0;
}
