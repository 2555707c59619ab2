# One line per parser: tintrace_fuzz_target(<name> <source> [SEEDS <glob>...]
# [DICT <file>] [MAX_LEN <bytes>] [OPTIONS ...] [SOURCES ...] [LINK ...]);
# see CMakeLists.txt beside this file.
set(seeds ${CMAKE_CURRENT_LIST_DIR}/seeds)
set(grades_sources trainer/TrainingFiles.cpp trainer/Dialogue.cpp)
set(grades_libs tt_neural_trainer tt_platform_base)

# The entropic schedule's bookkeeping over this target's many features costs
# more than an input itself.
tintrace_fuzz_target(object_file ObjectFileFuzz.cpp SEEDS data/*.obt data/*/*.obt data/*/*/*.obt DICT object_file.dict
                     OPTIONS -entropic=0)
tintrace_fuzz_target(image_file ImageFileFuzz.cpp SEEDS data/textures/*.png data/textures/*/*.png data/console/*.png MAX_LEN 20000)
tintrace_fuzz_target(model ModelFuzz.cpp SEEDS data/models/*.md3 MAX_LEN 8192)
tintrace_fuzz_target(height_map HeightMapFuzz.cpp SEEDS data/textures/track/*height.png data/textures/track/track_colour.png data/textures/hud_*.png MAX_LEN 16384)
tintrace_fuzz_target(shader_sources ShaderSourcesFuzz.cpp SEEDS data/graphics/shaders/*.shader)
tintrace_fuzz_target(rigid_body_templates RigidBodyTemplatesFuzz.cpp SEEDS data/physicstemplates.obt)
tintrace_fuzz_target(graphics_settings GraphicsSettingsFuzz.cpp SEEDS data/graphics/graphicsinit.dat)
# One typed line runs at most 16384 commands and an input is at most 16 lines:
# under the sanitizers on a busy machine such an input may take ten seconds
# or so, so only one far beyond that bound is a hang.
tintrace_fuzz_target(console_executor ConsoleExecutorFuzz.cpp SEEDS ${seeds}/console/* OPTIONS -timeout=30)
tintrace_fuzz_target(console_keys ConsoleKeysFuzz.cpp SEEDS ${seeds}/console/*)
tintrace_fuzz_target(console_markup ConsoleMarkupFuzz.cpp SEEDS ${seeds}/console/*)
tintrace_fuzz_target(console_tokenizer ConsoleTokenizerFuzz.cpp SEEDS data/console/*.skin data/console/*.font)
tintrace_fuzz_target(console_config ConsoleConfigFuzz.cpp SEEDS ${seeds}/config/*)
tintrace_fuzz_target(console_font ConsoleFontFuzz.cpp SEEDS data/console/*.font)
tintrace_fuzz_target(console_skin ConsoleSkinFuzz.cpp SEEDS data/console/*.skin)
tintrace_fuzz_target(playlist PlaylistFuzz.cpp SEEDS ${seeds}/playlist/*)
tintrace_fuzz_target(grades_files GradesFilesFuzz.cpp SEEDS ${seeds}/grades/*
                     SOURCES ${grades_sources} LINK ${grades_libs})
tintrace_fuzz_target(grades_dialogue GradesDialogueFuzz.cpp SEEDS ${CMAKE_SOURCE_DIR}/tools/aiexamples/grades-dialogue.txt
                     SOURCES ${grades_sources} LINK ${grades_libs})
tintrace_fuzz_target(byte_reader ByteReaderFuzz.cpp MAX_LEN 1024)
tintrace_fuzz_target(packet_parse PacketParseFuzz.cpp MAX_LEN 2100)
tintrace_fuzz_target(world_blobs WorldBlobsFuzz.cpp SEEDS ${seeds}/world_blobs/* MAX_LEN 8192 LINK tt_net tt_platform_base)
tintrace_fuzz_target(ai_settings AISettingsFuzz.cpp SEEDS data/ai/aisettings.txt ${seeds}/ai_settings/*)
tintrace_fuzz_target(racing_line RacingLineFuzz.cpp SEEDS data/ai/trackline.txt ${seeds}/racing_line/* MAX_LEN 8192)
tintrace_fuzz_target(credits CreditsFuzz.cpp SEEDS data/credits.txt)
tintrace_fuzz_target(options_settings OptionsSettingsFuzz.cpp SEEDS ${seeds}/options/*)
tintrace_fuzz_target(join_snapshot JoinSnapshotFuzz.cpp SEEDS ${seeds}/join_snapshot/* DICT race.dict MAX_LEN 2048)
tintrace_fuzz_target(client_messages ClientMessagesFuzz.cpp SEEDS ${seeds}/game_messages/* DICT race.dict MAX_LEN 2048)
tintrace_fuzz_target(host_messages HostMessagesFuzz.cpp SEEDS ${seeds}/game_messages/* DICT race.dict MAX_LEN 2048)
# A whole race level is read, taken in and run for every input: a second or
# so under the sanitizers, longer on a busy machine.
tintrace_fuzz_target(level_files LevelFilesFuzz.cpp SEEDS ${level_seeds}/* ${seeds}/level_files/* DICT ${level_dict}
                     MAX_LEN 20000 OPTIONS -timeout=60 -entropic=0 NEEDS netns)
tintrace_fuzz_target(race_commands RaceCommandsFuzz.cpp SEEDS ${seeds}/race_commands/* DICT race_commands.dict
                     MAX_LEN 2048 OPTIONS -timeout=60 NEEDS display netns)
