/*
 * Translates codes both ways through one table, searched from the front until a pair matches; the
 * way back also consults a short list of codes it must not return.
 */
#include "main/browser/QXTreenavConsts.h"

#include <array>
#include <utility>

namespace qx::main {
namespace {

// Browser command code -> menu id.
constexpr std::array<std::pair<qint32, qint32>, 47> kPairs{{
    {0, 775},   {1, 849},   {2, 747},   {3, 748},   {5, 749},   {7, 751},   {8, 10034}, {9, 753},
    {11, 10007}, {12, 754}, {14, 755},  {15, 756},  {16, 738},  {17, 757},  {18, 759},  {19, 760},
    {20, 761},  {22, 762},  {23, 763},  {24, 764},  {25, 765},  {26, 766},  {28, 744},  {29, 745},
    {31, 822},  {32, 840},  {34, 811},  {36, 742},  {37, 743},  {39, 767},  {41, 347},  {42, 407},
    {43, 405},  {45, 406},  {46, 234},  {47, 404},  {48, 235},  {49, 793},  {51, 30005}, {52, 829},
    {56, 832},  {57, 834},  {58, 837},  {59, 900},  {61, 842},  {62, 843},  {67, 847},
}};

// Codes whose menu ids are not translated back.
constexpr std::array<qint32, 5> kOneWay{52, 56, 57, 58, 59};

}  // namespace

qint32 BrowserCommandToMenuID(qint32 code) {
  for (const auto& [c, id] : kPairs)
    if (c == code) return id;
  return -1;
}

qint32 MenuIDToBrowserCommand(qint32 id) {
  for (const auto& [c, menuId] : kPairs) {
    if (menuId != id) continue;
    // Id 829 matches code 52, which is on the list, and so gives -1, while 775 gives 0, a valid
    // code.
    for (qint32 oneWay : kOneWay)
      if (oneWay == c) return -1;
    return c;
  }
  return -1;
}

// Code 44 is inside the range although the table has no pair for it.
bool IsQUILLMenuCommand(qint16& code) { return code >= 41 && code <= 49; }

}  // namespace qx::main
