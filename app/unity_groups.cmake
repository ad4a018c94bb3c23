# Groups a target's .cpp files for a unity build (several files compiled as one translation unit,
# so that the Qt, QCoro and JSON headers are parsed once per group instead of once per file).
#
# Files of one group share one scope, so no two of them may declare the same name at file scope
# (a helper, a constant, a class of an anonymous namespace): two such declarations would be a
# redefinition, or worse, two overloads where each file meant its own. The names each file
# declares at file scope are read from its lines that start in the first column (this tree's
# style: nothing inside a function or a class body starts there), and a file joins the first
# group that holds none of its names. A file that defines a macro, or includes a moc file, is
# compiled alone.
#
#   merchant_unity_groups(<target> <files per group>)

# The names `src` declares at file scope in NAMES_OUT; ALONE_OUT is TRUE when it must be
# compiled alone.
function(merchant_file_scope_names src names_out alone_out)
  file(STRINGS "${src}" lines ENCODING UTF-8 REGEX "^[A-Za-z_#]")
  set(names "")
  set(alone FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#[ \t]*define[ \t]" OR line MATCHES "^#[ \t]*include[ \t]*[\"<](moc_|[^\">]*\\.moc[\">])")
      set(alone TRUE)
    elseif(line MATCHES "^#" OR line MATCHES "^(namespace|using namespace|public|private|protected|signals|return|template|friend|extern \"C\")([^A-Za-z0-9_]|$)")
      continue()
    elseif(line MATCHES "^enum[ \t]+([A-Za-z_][A-Za-z0-9_]*)[^{]*{([^}]*)}")
      # An unscoped enum written on one line: its enumerators share the file's scope too.
      list(APPEND names "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "=[^,]*" "" enumerators "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "[ \t]" "" enumerators "${enumerators}")
      string(REPLACE "," ";" enumerators "${enumerators}")
      list(APPEND names ${enumerators})
    elseif(line MATCHES "^(class|struct|union|enum class|enum struct|enum)[ \t]+([A-Za-z_][A-Za-z0-9_]*)[^;]*$")
      list(APPEND names "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^using[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*=")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[A-Z][A-Z0-9_]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
      # A macro that declares its first argument (Q_LOGGING_CATEGORY and the like).
      list(APPEND names "${CMAKE_MATCH_1}")
    else()
      # A function or a variable: the last word before its parameters or its value.
      string(REGEX MATCH "^[^(=;{[]*" head "${line}")
      if(head MATCHES "::[ \t]*~?[A-Za-z_0-9]*[ \t]*$" OR head MATCHES "operator")
        continue() # a member defined out of its class, or an operator
      endif()
      if(head MATCHES "[A-Za-z0-9_>*&][ \t*&]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*$")
        list(APPEND names "${CMAKE_MATCH_1}") # (a type, then the name)
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(REMOVE_ITEM names "")
  set(${names_out} "${names}" PARENT_SCOPE)
  set(${alone_out} ${alone} PARENT_SCOPE)
endfunction()

function(merchant_unity_groups target group_size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(group_count 0)
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${source_dir}/${src}")
    endif()
    if(NOT EXISTS "${src}")
      continue() # generated at build time (resources): compiled alone
    endif()
    merchant_file_scope_names("${src}" names alone)
    if(alone)
      continue()
    endif()
    set(chosen "")
    foreach(group RANGE ${group_count})
      if(group EQUAL group_count OR NOT DEFINED group_${group}_size OR group_${group}_size EQUAL group_size)
        continue()
      endif()
      set(clash FALSE)
      foreach(name IN LISTS names)
        list(FIND group_${group}_names "${name}" found)
        if(NOT found EQUAL -1)
          set(clash TRUE)
          break()
        endif()
      endforeach()
      if(NOT clash)
        set(chosen ${group})
        break()
      endif()
    endforeach()
    if(chosen STREQUAL "")
      set(chosen ${group_count})
      math(EXPR group_count "${group_count} + 1")
      set(group_${chosen}_size 0)
      set(group_${chosen}_names "")
    endif()
    math(EXPR group_${chosen}_size "${group_${chosen}_size} + 1")
    list(APPEND group_${chosen}_names ${names})
    set_source_files_properties("${src}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${target}_${chosen}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
