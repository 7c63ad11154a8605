#pragma once
// One member of an engine object as its member list declares it: name, area, whether it is
// built, and its parameters in the list's notation (see ImfMembers.list).
namespace qx::engine {

enum class MemberState { built, later, absent };

struct MemberInfo {
  const char* name;
  const char* area;
  MemberState state;
  const char* parameters;
  const char* result;  // "" for a result code, else "Long", "Integer" or "Boolean"
};

}  // namespace qx::engine
