# cmake -DINPUT=<file> -DOUTPUT=<file.gz> [-DFILTER=<program>] -P Gzip.cmake
# Writes OUTPUT as Debian wants compressed files: gzip -9n (no name, no time in
# the header, so the same input gives the same bytes). With FILTER, INPUT is
# first passed through the program's standard input and output, and the
# uncompressed result is kept beside OUTPUT (without .gz).
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
if(FILTER)
  execute_process(COMMAND ${FILTER} INPUT_FILE "${INPUT}" OUTPUT_FILE "${plain}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE "${plain}")
    message(FATAL_ERROR "${FILTER} failed on ${INPUT}: ${result}")
  endif()
  set(INPUT "${plain}")
endif()
execute_process(COMMAND gzip -9n -c INPUT_FILE "${INPUT}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip failed on ${INPUT}: ${result}")
endif()
