# One line per parser: tintrace_fuzz_target(<name> <source> [SEEDS <glob>...]
# [DICT <file>] [MAX_LEN <bytes>]); see CMakeLists.txt beside this file.
set(seeds ${CMAKE_CURRENT_LIST_DIR}/seeds)
# The entropic schedule's bookkeeping over this target's many features costs
# more than an input itself.
tintrace_fuzz_target(object_file ObjectFileFuzz.cpp SEEDS data/*.obt data/*/*.obt data/*/*/*.obt DICT object_file.dict
                     OPTIONS -entropic=0)
tintrace_fuzz_target(image_file ImageFileFuzz.cpp SEEDS data/textures/*.png data/textures/*/*.png data/console/*.png MAX_LEN 20000)
tintrace_fuzz_target(model ModelFuzz.cpp SEEDS data/models/*.md3 MAX_LEN 8192)
tintrace_fuzz_target(console_executor ConsoleExecutorFuzz.cpp SEEDS ${seeds}/console/*)
tintrace_fuzz_target(packet_parse PacketParseFuzz.cpp MAX_LEN 2100)
