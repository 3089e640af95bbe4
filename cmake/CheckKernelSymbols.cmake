# cmake -DOBJECTS=a.o;b.o -DNM=nm [-DEXPORTED=regex] -P CheckKernelSymbols.cmake
#   Fails when an object of the per-processor kernels defines a symbol that another object could
#   share: a weak or unique symbol (an inline function or a template instantiated there), or a global
#   one other than its kernel table. The linker keeps one copy of a shared function for the whole
#   program, and the copy built for a wider instruction set would then run on processors without it.
#   EXPORTED: the tables' names (default: NeuQuant's, gr::neuquant::*_kernels()).
if(NOT DEFINED EXPORTED)
  set(EXPORTED "^gr::neuquant::[a-z0-9]+_kernels\\(\\)$")
endif()
set(bad "")
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} --defined-only -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]* ([A-Za-z]) (.*)$")
      set(kind ${CMAKE_MATCH_1})
      set(name ${CMAKE_MATCH_2})
      if(kind MATCHES "^[WVuwv]$" OR (kind MATCHES "^[A-Z]$" AND NOT name MATCHES "${EXPORTED}"))
        string(APPEND bad "\n  ${object}: ${kind} ${name}")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "The per-processor kernels define symbols another object could share (keep "
                      "them in the unnamed namespace and use no inline function of a header):${bad}")
endif()
