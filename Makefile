# Thin wrapper: dependencies, build, run, test.
BUILD      ?= build
TESTBUILD  ?= build-test
JOBS       ?= $(shell bash scripts/cores)
# Most tests wait on the programs and servers they start, on boxes, timers and files, far more than
# they compute, so several run on each core: twice the cores, and at least eight. More only crowd
# the machine: on eight cores 32 jobs ended the round no sooner than 16, with every test two to three
# times slower. ctest starts the longest first, from the costs of an earlier run
# (tests/ctest-costs.txt on a clean build; scripts/test-costs writes it anew).
TEST_JOBS  ?= $(shell j=$$(( $(JOBS) * 2 )); [ $$j -lt 8 ] && j=8; echo $$j)
# The tests that drive the real programs at a desk with real input: timed as a person types, so they
# run apart from the busy rest, each on a screen of its own, two at a time (three from four cores).
DESK_TESTS := DeskFocusTest|DeskLeaveTest|DeskTest[.]|LeavingTest|AtTheDesk|AtADesk|ImeEngineTest
DESK_JOBS  ?= $(shell [ $(JOBS) -ge 4 ] && echo 3 || echo 2)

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
	@mkdir -p $(TESTBUILD)/Testing/Temporary
	@[ -f $(TESTBUILD)/Testing/Temporary/CTestCostData.txt ] || cp tests/ctest-costs.txt $(TESTBUILD)/Testing/Temporary/CTestCostData.txt
	@cd $(TESTBUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS) -E '$(DESK_TESTS)'
	@cd $(TESTBUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(DESK_JOBS) -R '$(DESK_TESTS)'

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOLTENA_TESTS=OFF -DSOLTENA_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)

clean:
	@rm -rf $(BUILD) $(TESTBUILD) build-bench
