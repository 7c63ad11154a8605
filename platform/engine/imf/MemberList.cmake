# qx_read_member_line(<line> <list file>)
#
# Reads one line of a member list into the caller's m_* variables: m_area, m_state, m_name,
# m_ptext (the parameters as written), m_result ("" or Long, Integer, Boolean), m_rtype (the
# C++ result type), m_decl (the typed parameter list), m_pass (the argument names), m_journal
# (the arguments as a QVariant list), m_onfault (writes made when fault injection fails a
# call) and m_writeback (the recording fake's by-reference arguments taken back from
# qx_args). m_name is empty for a comment or an empty line; a line it cannot read stops the
# configuration.
function(qx_read_member_line line list)
  set(m_name "" PARENT_SCOPE)
  if(line MATCHES "^[ \t]*(#|$)")
    return()
  endif()
  if(NOT line MATCHES "^([a-z]+)[ \t]+(built|later|absent)[ \t]+([A-Za-z_][A-Za-z0-9_]*)\\(([^)]*)\\)[ \t]*(->[ \t]*(Long|Integer|Boolean))?[ \t]*$")
    message(FATAL_ERROR "${list}: cannot read the line: ${line}")
  endif()
  set(area ${CMAKE_MATCH_1})
  set(state ${CMAKE_MATCH_2})
  set(name ${CMAKE_MATCH_3})
  set(ptext "${CMAKE_MATCH_4}")
  set(result "${CMAKE_MATCH_6}")
  if(result STREQUAL "Long")
    set(rtype "qint32")
  elseif(result STREQUAL "Integer")
    set(rtype "qint16")
  elseif(result STREQUAL "Boolean")
    set(rtype "bool")
  else()
    set(rtype "qint32")
  endif()

  set(decl "")       # typed parameter list
  set(pass "")       # argument names
  set(journal "")    # QVariant list of the arguments
  set(onfault "")    # writes made when fault injection fails the call
  set(writeback "")  # fake: by-reference arguments taken back from the recorded list
  set(index 0)
  string(REPLACE "," ";" params "${ptext}")
  foreach(p IN LISTS params)
    string(STRIP "${p}" p)
    if(p STREQUAL "")
      continue()
    endif()
    if(NOT p MATCHES "^([A-Za-z_][A-Za-z0-9_]*)(\\$&|\\$|@&|%&|&|\\?|!|%|\\*)?(=(-?[0-9]+))?$")
      message(FATAL_ERROR "${list}: cannot read the parameter '${p}' of ${name}")
    endif()
    set(pn ${CMAKE_MATCH_1})
    set(pk "${CMAKE_MATCH_2}")
    set(pf "${CMAKE_MATCH_4}")
    if(pk STREQUAL "&")
      set(pt "qint32& ${pn}")
      string(APPEND writeback "  ${pn} = qx_args[${index}].toInt();\n")
    elseif(pk STREQUAL "$")
      set(pt "const QString& ${pn}")
    elseif(pk STREQUAL "$&")
      set(pt "QString& ${pn}")
      string(APPEND writeback "  ${pn} = qx_args[${index}].toString();\n")
    elseif(pk STREQUAL "?")
      set(pt "const QVariant& ${pn}")
    elseif(pk STREQUAL "@&")
      set(pt "QVariant& ${pn}")
      string(APPEND writeback "  ${pn} = qx_args[${index}];\n")
    elseif(pk STREQUAL "!")
      set(pt "bool ${pn}")
    elseif(pk STREQUAL "%")
      set(pt "qint16 ${pn}")
    elseif(pk STREQUAL "%&")
      set(pt "qint16& ${pn}")
      string(APPEND writeback "  ${pn} = qint16(qx_args[${index}].toInt());\n")
    elseif(pk STREQUAL "*")
      set(pt "qint64 ${pn}")
    else()
      set(pt "qint32 ${pn}")
    endif()
    if(NOT pf STREQUAL "")
      string(APPEND onfault "    ${pn} = ${pf};\n")
    endif()
    if(index GREATER 0)
      string(APPEND decl ", ")
      string(APPEND pass ", ")
      string(APPEND journal ", ")
    endif()
    string(APPEND decl "${pt}")
    string(APPEND pass "${pn}")
    string(APPEND journal "QVariant::fromValue(${pn})")
    math(EXPR index "${index} + 1")
  endforeach()

  foreach(v area state name ptext result rtype decl pass journal onfault writeback)
    set(m_${v} "${${v}}" PARENT_SCOPE)
  endforeach()
endfunction()

# qx_generate_members(LIST <file> PREFIX <Prefix> KIND <text> OUT <folder>)
#
# Reads a member list (see imf/ImfMembers.list for the format) and writes, into OUT:
#   <Prefix>Interface.h        the abstract COM class: one Q_INVOKABLE pure virtual per member,
#                              so that every member is callable by name (any case) through
#                              the com layer's dispatch, and early-bound from C++
#   <Prefix>Engine.h           the engine class: every member, plus impl_<member> for built ones
#   <Prefix>EngineCalls.cpp    each member's body: the call journal and fault injection when a
#                              test switched them on, then impl_<member>, or the
#                              "not available in this build" answer
#   <Prefix>Members.h/.cpp     the member table (name, area, state, parameters) and its indices
#   Recording<Prefix>Engine.h/.cpp  the recording fake for tests of the engine's callers
# Files are rewritten only when their text changes. KIND names the object in comments.
function(qx_generate_members)
  cmake_parse_arguments(G "" "LIST;PREFIX;KIND;OUT" "" ${ARGN})
  set(P ${G_PREFIX})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${G_LIST} ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  file(STRINGS ${G_LIST} lines ENCODING UTF-8)

  set(header "// Generated from ${G_LIST} by MemberList.cmake: edit the list, not this file.\n")
  set(iface "${header}#pragma once\n// The ${G_KIND}: every member, callable early-bound and by name.\n#include \"platform/engine/ImfCodes.h\"\n#include \"platform/com/Object.h\"\n\n#include <QString>\n#include <QVariant>\n\nnamespace qx::engine {\n\nclass ${P}Interface : public qx::com::Object {\n  Q_OBJECT\n public:\n  using qx::com::Object::Object;\n\n")
  set(engine "${header}#pragma once\n// The ${G_KIND} over the engine state: the members of ${P}Interface; impl_<member> holds\n// the behaviour of a built member (in the area files), the generated member around it\n// journals the call and applies fault injection.\n#include \"platform/engine/imf/generated/${P}Interface.h\"\n\nnamespace qx::engine {\n\nclass ${P}Engine : public ${P}Interface {\n  Q_OBJECT\n public:\n  ${P}Engine();\n  ~${P}Engine() override;\n\n")
  set(impls "")
  set(calls "${header}#include \"platform/engine/imf/generated/${P}Engine.h\"\n\n#include \"platform/engine/imf/generated/${P}Members.h\"\n#include \"platform/engine/imf/MemberCalls.h\"\n\nnamespace qx::engine {\n\nnamespace {\nMemberLog g_log(k${P}MemberCount);\n}  // namespace\n\n")
  set(enum "")
  set(table "")
  set(fake "${header}#pragma once\n// A recording stand-in for the ${G_KIND}, for tests of its callers: every call is\n// recorded with its arguments as they came in, and answered with what the test scripted for\n// the member (result 0 and the outputs untouched by default). A scripted answer may change\n// the by-reference arguments, which then reach the caller.\n#include \"platform/engine/imf/generated/${P}Interface.h\"\n#include \"platform/engine/imf/RecordingMembers.h\"\n\nnamespace qx::engine {\n\nclass Recording${P}Engine : public ${P}Interface, public RecordingMembers {\n  Q_OBJECT\n public:\n  Recording${P}Engine();\n\n")
  set(fakecpp "${header}#include \"platform/engine/imf/generated/Recording${P}Engine.h\"\n\n#include \"platform/engine/imf/generated/${P}Members.h\"\n\nnamespace qx::engine {\n\nRecording${P}Engine::Recording${P}Engine() : RecordingMembers(k${P}Members, k${P}MemberCount) {}\n\n")

  set(count 0)
  foreach(line IN LISTS lines)
    qx_read_member_line("${line}" ${G_LIST})
    if(m_name STREQUAL "")
      continue()
    endif()
    set(area ${m_area})
    set(state ${m_state})
    set(name ${m_name})
    set(ptext "${m_ptext}")
    set(result "${m_result}")
    set(rtype ${m_rtype})
    set(decl "${m_decl}")
    set(pass "${m_pass}")
    set(journal "${m_journal}")
    set(onfault "${m_onfault}")
    set(writeback "${m_writeback}")

    string(APPEND iface "  Q_INVOKABLE virtual ${rtype} ${name}(${decl}) = 0;\n")
    string(APPEND engine "  ${rtype} ${name}(${decl}) override;\n")
    string(APPEND enum "  k${P}_${name},\n")
    string(APPEND table "    {\"${name}\", \"${area}\", MemberState::${state}, \"${ptext}\", \"${result}\"},\n")
    if(state STREQUAL "built")
      string(APPEND impls "  ${rtype} impl_${name}(${decl});\n")
      set(body "impl_${name}(${pass})")
    else()
      set(body "${rtype}(g_log.notAvailable(k${P}Members, k${P}_${name}))")
    endif()
    string(APPEND calls "${rtype} ${P}Engine::${name}(${decl}) {\n  if (Q_LIKELY(!engineCallsWatched())) return ${body};\n  EngineCall qx_call(\"${name}\", {${journal}});\n  if (const auto qx_injected = qx_call.injected()) {\n${onfault}    return ${rtype}(qx_call.done(*qx_injected));\n  }\n  return ${rtype}(qx_call.done(${body}));\n}\n\n")
    string(APPEND fake "  ${rtype} ${name}(${decl}) override;\n")
    string(APPEND fakecpp "${rtype} Recording${P}Engine::${name}(${decl}) {\n  QVariantList qx_args{${journal}};\n  const qint32 qx_result = record(k${P}_${name}, qx_args);\n${writeback}  return ${rtype}(qx_result);\n}\n\n")
    math(EXPR count "${count} + 1")
  endforeach()

  string(APPEND iface "};\n\n}  // namespace qx::engine\n")
  string(APPEND engine "\n private:\n${impls}};\n\n}  // namespace qx::engine\n")
  string(APPEND calls "}  // namespace qx::engine\n")
  string(APPEND fake "};\n\n}  // namespace qx::engine\n")
  string(APPEND fakecpp "}  // namespace qx::engine\n")
  set(members "${header}#pragma once\n// The members of the ${G_KIND}, in list order.\n#include \"platform/engine/imf/MemberInfo.h\"\n\nnamespace qx::engine {\n\nenum ${P}Member : int {\n${enum}};\ninline constexpr int k${P}MemberCount = ${count};\nextern const MemberInfo k${P}Members[k${P}MemberCount];\n\n}  // namespace qx::engine\n")
  set(memberscpp "${header}#include \"platform/engine/imf/generated/${P}Members.h\"\n\nnamespace qx::engine {\n\nconst MemberInfo k${P}Members[k${P}MemberCount] = {\n${table}};\n\n}  // namespace qx::engine\n")

  file(MAKE_DIRECTORY ${G_OUT})
  foreach(pair "iface;${P}Interface.h" "engine;${P}Engine.h" "calls;${P}EngineCalls.cpp" "members;${P}Members.h"
               "memberscpp;${P}Members.cpp" "fake;Recording${P}Engine.h" "fakecpp;Recording${P}Engine.cpp")
    list(GET pair 0 var)
    list(GET pair 1 file)
    file(WRITE ${G_OUT}/${file}.new "${${var}}")
    configure_file(${G_OUT}/${file}.new ${G_OUT}/${file} COPYONLY)
    file(REMOVE ${G_OUT}/${file}.new)
  endforeach()
endfunction()

# qx_generate_forwarder(LIST <member list> SIDE <side list> CLASS <namespace::Class>
#                       INTERFACE <namespace::Interface> INTERFACE_HEADER <include path>
#                       KIND <text> OUT <folder below the build folder>)
#
# Writes a COM class that stands in front of an engine object made from the same member list:
# one Q_INVOKABLE per member, with the member's parameters and result, whose body runs the
# class's running check (CheckRunning) and then calls the same member of the object's own
# engine object (engine_, an <Interface>*) early-bound, with every argument passed straight
# through (by-reference arguments are the caller's own variables), returning its result.
# The side list names the members that differ from that, one a line, with one or more marks:
#   <member>  hand      the body is hand-written in the class's own source; only the
#                       declaration is generated
#   <member>  ungated   the generated body leaves out the running check
# The configuration stops when the side list names a member the member list lacks, names one
# twice or gives an unknown mark. Files written into OUT (rewritten only when their text
# changes):
#   <Class>Class.h        the class: constructor, destructor, every member, CheckRunning and
#                         the engine object it holds
#   <Class>Forwards.cpp   the generated bodies
# The class's own source defines the constructor (which sets engine_), the destructor,
# CheckRunning and the hand-written members. KIND names the class in comments.
function(qx_generate_forwarder)
  cmake_parse_arguments(G "" "LIST;SIDE;CLASS;INTERFACE;INTERFACE_HEADER;KIND;OUT" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${G_LIST} ${G_SIDE}
                                                                 ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  foreach(what CLASS INTERFACE)
    if(NOT G_${what} MATCHES "^(.+)::([A-Za-z_][A-Za-z0-9_]*)$")
      message(FATAL_ERROR "qx_generate_forwarder: ${what} must be namespace::Name, not '${G_${what}}'")
    endif()
    set(${what}_ns ${CMAKE_MATCH_1})
    set(${what}_name ${CMAKE_MATCH_2})
  endforeach()
  set(C ${CLASS_name})
  set(I ${INTERFACE_name})
  # Includes name files by their path from the build folder (generated) or the repository root.
  file(RELATIVE_PATH class_header ${PROJECT_BINARY_DIR} ${G_OUT}/${C}Class.h)

  # The side list: marks per member.
  set(side_names "")
  file(STRINGS ${G_SIDE} side_lines ENCODING UTF-8)
  foreach(line IN LISTS side_lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(NOT line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]+([a-z][a-z \t]*)$")
      message(FATAL_ERROR "${G_SIDE}: cannot read the line: ${line}")
    endif()
    set(name ${CMAKE_MATCH_1})
    string(STRIP "${CMAKE_MATCH_2}" marks)
    string(REGEX REPLACE "[ \t]+" ";" marks "${marks}")
    if(name IN_LIST side_names)
      message(FATAL_ERROR "${G_SIDE}: ${name} is named twice")
    endif()
    foreach(mark IN LISTS marks)
      if(NOT mark MATCHES "^(hand|ungated)$")
        message(FATAL_ERROR "${G_SIDE}: unknown mark '${mark}' of ${name} (hand or ungated)")
      endif()
    endforeach()
    list(APPEND side_names ${name})
    set(side_${name} ${marks})
  endforeach()

  set(header "// Generated from ${G_LIST} and ${G_SIDE} by MemberList.cmake: edit the lists, not this file.\n")
  set(decls "")
  set(bodies "")
  set(seen "")
  file(STRINGS ${G_LIST} lines ENCODING UTF-8)
  foreach(line IN LISTS lines)
    qx_read_member_line("${line}" ${G_LIST})
    if(m_name STREQUAL "")
      continue()
    endif()
    set(marks "")
    if(m_name IN_LIST side_names)
      set(marks ${side_${m_name}})
      list(APPEND seen ${m_name})
    endif()
    set(note "")
    if("hand" IN_LIST marks)
      set(note "  // hand-written")
    elseif("ungated" IN_LIST marks)
      set(note "  // no running check")
    endif()
    string(APPEND decls "  Q_INVOKABLE ${m_rtype} ${m_name}(${m_decl});${note}\n")
    if(NOT "hand" IN_LIST marks)
      set(check "  CheckRunning();\n")
      if("ungated" IN_LIST marks)
        set(check "")
      endif()
      string(APPEND bodies "${m_rtype} ${C}::${m_name}(${m_decl}) {\n${check}  return engine_->${m_name}(${m_pass});\n}\n\n")
    endif()
  endforeach()
  foreach(name IN LISTS side_names)
    if(NOT name IN_LIST seen)
      message(FATAL_ERROR "${G_SIDE} names ${name}, which ${G_LIST} lacks")
    endif()
  endforeach()

  set(classh "${header}#pragma once\n// ${G_KIND}.\n// Every member of the engine object's member list, callable early-bound and by name (any\n// case); each runs the running check and calls the same member of the object's own engine\n// object. Members marked in the side list are hand-written or have no running check.\n#include \"platform/com/Object.h\"\n\n#include <QString>\n#include <QVariant>\n\nnamespace ${INTERFACE_ns} {\nclass ${I};\n}  // namespace ${INTERFACE_ns}\n\nnamespace ${CLASS_ns} {\n\nclass ${C} : public qx::com::Object {\n  Q_OBJECT\n public:\n  ${C}();\n  ~${C}() override;\n\n${decls}\n private:\n  // True while the program runs; otherwise raises the running error and does not return.\n  bool CheckRunning() const;\n\n  qx::com::Ptr<qx::com::Object> engineObject_;  // the object's own engine object\n  ${INTERFACE_ns}::${I}* engine_ = nullptr;  // the same object, early-bound\n};\n\n}  // namespace ${CLASS_ns}\n")
  set(forwards "${header}#include \"${class_header}\"\n\n#include \"${G_INTERFACE_HEADER}\"\n\nnamespace ${CLASS_ns} {\n\n${bodies}}  // namespace ${CLASS_ns}\n")

  file(MAKE_DIRECTORY ${G_OUT})
  foreach(pair "classh;${C}Class.h" "forwards;${C}Forwards.cpp")
    list(GET pair 0 var)
    list(GET pair 1 file)
    file(WRITE ${G_OUT}/${file}.new "${${var}}")
    configure_file(${G_OUT}/${file}.new ${G_OUT}/${file} COPYONLY)
    file(REMOVE ${G_OUT}/${file}.new)
  endforeach()
endfunction()
