# The two commands of the README, plus the builds they stand on.
# `make demo` and `make check` install missing Debian packages, configure, build and run.
JOBS      ?= $(shell nproc)
BUILD     ?= build
ASANBUILD ?= build-asan
CMAKE_GEN  = -G Ninja

.PHONY: all deps build build-asan demo check check-main check-asan clean

all: build

deps:
	@scripts/install-deps

build: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@test -f $(ASANBUILD)/build.ninja || cmake -S . -B $(ASANBUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKVC_SANITIZE=ON
	cmake --build $(ASANBUILD) -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)

check-main: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

check-asan: build-asan
	cd $(ASANBUILD) && ctest --output-on-failure -j $(JOBS)

check: check-asan check-main

clean:
	rm -rf $(BUILD) $(ASANBUILD)
