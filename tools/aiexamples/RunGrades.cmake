# Trains the AI drivers' network by answering grades' own dialogue on its
# standard input, then installs the weights file.
#   GRADES   the trainer
#   DIALOGUE the answers: train from aiexamples.txt, the epoch limit, no
#            query, save to nnweights.txt
#   WORKDIR  where aiexamples.txt lies and the weights are written
#   OUTPUT   where the weights file goes
set(weights nnweights.txt)
file(REMOVE ${WORKDIR}/${weights})
execute_process(COMMAND ${GRADES}
  WORKING_DIRECTORY ${WORKDIR}
  INPUT_FILE ${DIALOGUE}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR NOT EXISTS ${WORKDIR}/${weights})
  message(FATAL_ERROR "grades failed (status ${rc}):\n${out}\n${err}")
endif()
string(REGEX MATCH "Error: [^\n]*" error "${out}")
message(STATUS "AI weights trained, ${error}")
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(COPY_FILE ${WORKDIR}/${weights} ${OUTPUT})
