# Thin wrapper: dependencies, build, run, test.
BUILD      ?= build
TESTBUILD  ?= build-test
JOBS       ?= $(shell nproc)
# The tests that drive the real programs at a desk with real input: timed as a person types, so they
# run apart from the busy rest, two at a time (one at a time on a machine of fewer than four cores).
DESK_TESTS := DeskFocusTest|DeskLeaveTest|DeskTest[.]|LeavingTest|AtTheDesk|AtADesk|ImeEngineTest
DESK_JOBS  ?= $(shell [ $(JOBS) -ge 4 ] && echo 2 || echo 1)

.PHONY: deps build run test bench clean

deps:
	@bash scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLTENA_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@cd $(BUILD)/bin && ./Relaydex

test: deps
	@cmake -S . -B $(TESTBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSOLTENA_SANITIZE=ON -DSOLTENA_BENCH=ON >/dev/null
	@cmake --build $(TESTBUILD) -j $(JOBS)
	@cd $(TESTBUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -E '$(DESK_TESTS)'
	@cd $(TESTBUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(DESK_JOBS) -R '$(DESK_TESTS)'

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOLTENA_TESTS=OFF -DSOLTENA_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)

clean:
	@rm -rf $(BUILD) $(TESTBUILD) build-bench
