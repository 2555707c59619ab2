# The two set-up commands: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
# make fuzz: every fuzz target (or those in FUZZ_TARGETS) for FUZZ_TIME
# seconds, FUZZ_JOBS at a time, each in FUZZ_FORK worker processes; findings
# stay in $(BUILD)/fuzz/<target>/crashes.
FUZZ_TIME    ?= 600
FUZZ_JOBS    ?= 4
FUZZ_FORK    ?= 1
FUZZ_TARGETS ?=

.PHONY: run test deps build build-asan unit-asan bench fuzz

run: build
	$(BUILD)/bin/Tintrace

test: build build-asan
	./scripts/run-tests $(BUILD) all
	./scripts/run-tests $(ASAN_BUILD) unit

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTT_FUZZ_JOBS=$(JOBS)
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTINTRACE_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The benchmarks also compare grades with a reference network library, which
# only this target installs; the build finds it when it configures.
bench:
	./scripts/install-deps bench
	$(MAKE) build JOBS=$(JOBS)
	./scripts/run-benchmarks $(BUILD)

fuzz: build
	./scripts/run-fuzz $(BUILD) --long $(FUZZ_TIME) --jobs $(FUZZ_JOBS) --fork $(FUZZ_FORK) $(FUZZ_TARGETS)
