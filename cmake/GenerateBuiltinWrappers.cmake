cmake_minimum_required(VERSION 3.25)
# Turns a list of built-in names into GameBuiltins.h / GameBuiltins.cpp.
# Usage: cmake -DLIST=<file> -DOUT_DIR=<dir> -P GenerateBuiltinWrappers.cmake
file(STRINGS "${LIST}" lines)
# Names that are C++ keywords get a trailing underscore in game code.
set(keywords bool int float double char short long signed unsigned void true false new delete
    class struct union enum template typename this return if else for while do switch case
    default break continue goto try catch throw const static extern auto register volatile
    sizeof and or not xor namespace using operator private protected public virtual friend
    inline explicit export mutable typeid typedef asm)
set(header "// Generated from GameBuiltins.list; do not edit.\n#pragma once\n\n#include \"engine/Files/Code/Facade/GameScript.h\"\n\nnamespace tsl {\n")
set(source "// Generated from GameBuiltins.list; do not edit.\n#include \"GameBuiltins.h\"\n\nnamespace tsl {\n")
foreach(line IN LISTS lines)
  string(STRIP "${line}" name)
  if(name STREQUAL "" OR name MATCHES "^#")
    continue()
  endif()
  set(ident "${name}")
  if(name IN_LIST keywords)
    set(ident "${name}_")
  endif()
  string(APPEND header "extern const Builtin ${ident};\n")
  string(APPEND source "const Builtin ${ident}{\"${name}\"};\n")
endforeach()
string(APPEND header "}  // namespace tsl\n")
string(APPEND source "}  // namespace tsl\n")
file(WRITE "${OUT_DIR}/GameBuiltins.h.tmp" "${header}")
file(WRITE "${OUT_DIR}/GameBuiltins.cpp.tmp" "${source}")
file(COPY_FILE "${OUT_DIR}/GameBuiltins.h.tmp" "${OUT_DIR}/GameBuiltins.h" ONLY_IF_DIFFERENT)
file(COPY_FILE "${OUT_DIR}/GameBuiltins.cpp.tmp" "${OUT_DIR}/GameBuiltins.cpp" ONLY_IF_DIFFERENT)
