# The two set-up commands: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: run test deps build build-asan unit-asan bench

run: build
	$(BUILD)/bin/Tintrace

test: build build-asan
	./scripts/run-tests $(BUILD) all
	./scripts/run-tests $(ASAN_BUILD) unit

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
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
