# Copies the authored data folder SRC to DST, leaving out the build's own files.
file(COPY ${SRC}/ DESTINATION ${DST}
     PATTERN CMakeLists.txt EXCLUDE
     PATTERN README.md EXCLUDE)
