cmake_minimum_required(VERSION 3.25)
# Writes GameNames.h and GameNames.cpp for the sources given (see GameNames.cmake).
# Usage: cmake "-DSOURCES=a.cpp|b.cpp" -DOUT_DIR=<dir> -P GenerateGameNames.cmake
string(REPLACE "|" ";" sources "${SOURCES}")
set(variables)
set(scripts)
foreach(source IN LISTS sources)
  file(READ "${source}" text)
  string(REGEX MATCHALL "TSL_VAR\\([^)]*\\)" markers "${text}")
  foreach(marker IN LISTS markers)
    string(REGEX REPLACE "^TSL_VAR\\(([^)]*)\\)$" "\\1" names "${marker}")
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" names "${names}")
    list(APPEND variables ${names})
  endforeach()
  string(REGEX MATCHALL "TSL_SCRIPT\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*" definitions "${text}")
  foreach(definition IN LISTS definitions)
    string(REGEX REPLACE "^TSL_SCRIPT\\([ \t\r\n]*" "" name "${definition}")
    list(APPEND scripts ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES variables)
list(REMOVE_DUPLICATES scripts)
list(SORT variables)
list(SORT scripts)
# A name that is a script is not also a variable.
if(scripts)
  list(REMOVE_ITEM variables ${scripts})
endif()
# Names that are C++ keywords get a trailing underscore in game code.
set(keywords alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t
    char16_t char32_t class compl concept const consteval constexpr constinit const_cast continue
    co_await co_return co_yield decltype default delete do double dynamic_cast else enum explicit
    export extern false float for friend goto if inline int long mutable namespace new noexcept not
    not_eq nullptr operator or or_eq private protected public register reinterpret_cast requires
    return short signed sizeof static static_assert static_cast struct switch template this
    thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
    wchar_t while xor xor_eq)
set(header "// Generated from the TSL_VAR markers and TSL_SCRIPT definitions of the target's sources.\n#pragma once\n\n#include \"engine/Files/Code/Facade/GameScript.h\"\n\nnamespace tsl::game {\n")
set(source "// Generated with GameNames.h.\n#include \"GameNames.h\"\n\nnamespace tsl::game {\n")
foreach(name IN LISTS variables)
  set(ident "${name}")
  if(name IN_LIST keywords)
    set(ident "${name}_")
  endif()
  string(APPEND header "extern Var ${ident};\n")
  string(APPEND source "Var ${ident}{\"${name}\"};\n")
endforeach()
foreach(name IN LISTS scripts)
  string(APPEND header "extern Script ${name};\n")
endforeach()
string(APPEND header "}  // namespace tsl::game\n")
string(APPEND source "}  // namespace tsl::game\n")
file(WRITE "${OUT_DIR}/GameNames.h.tmp" "${header}")
file(WRITE "${OUT_DIR}/GameNames.cpp.tmp" "${source}")
file(COPY_FILE "${OUT_DIR}/GameNames.h.tmp" "${OUT_DIR}/GameNames.h" ONLY_IF_DIFFERENT)
file(COPY_FILE "${OUT_DIR}/GameNames.cpp.tmp" "${OUT_DIR}/GameNames.cpp" ONLY_IF_DIFFERENT)
