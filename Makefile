# The two commands of the README, plus the builds they stand on.
# `make demo` and `make check` install missing Debian packages, configure, build and run.
JOBS      ?= $(shell nproc)
BUILD     ?= build
ASANBUILD ?= build-asan
CMAKE_GEN  = -G Ninja

.PHONY: all deps configure stage build build-asan demo check check-main check-asan clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The suite's programs in the staged tree, nothing that only the tests run.
stage: configure
	cmake --build $(BUILD) -j $(JOBS)

# The staged tree and the programs of the tests (units, test tools, fuzz targets).
build: configure
	cmake --build $(BUILD) -j $(JOBS) --target all test-programs

build-asan: deps
	@test -f $(ASANBUILD)/build.ninja || cmake -S . -B $(ASANBUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKVC_SANITIZE=ON
	cmake --build $(ASANBUILD) -j $(JOBS) --target all test-programs

demo: stage
	@scripts/demo $(BUILD)

check-main: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-asan: build-asan
	cd $(ASANBUILD) && ctest --output-on-failure -j $(JOBS)

check: check-asan check-main

clean:
	rm -rf $(BUILD) $(ASANBUILD)
