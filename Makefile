# The two commands of the README: `make run` and `make test`.
# Both install what is missing (Debian packages), configure and build first.

JOBS     ?= $(shell nproc)
BUILD    ?= build
ASAN     ?= build-asan
CMAKEOPT := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(if $(CI),-DQUILLET_WERROR=ON)

FUZZ         ?= build-fuzz
FUZZ_SECONDS ?= 60
LINTBUILD    ?= build-lint

# The checks that the tree is as make format and make docs leave it, run first by make test
# (TREE_CHECKS=off skips them while a change is still being shaped).
TREE_CHECKS  ?= on

.PHONY: all deps build run package test test-fast test-sanitize bench fuzz screenshot clean \
	format format-check docs docs-check lint

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKEOPT)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Builds, makes demo/Data.kvd when there is none, and starts the browse window.
run: build
	@bash scripts/run.sh $(BUILD)/bin

# Builds the Debian package quillet_VERSION_ARCH.deb into $(BUILD)/package/ (CPack).
package: build
	cmake --build $(BUILD) --target package

# Makes docs/screenshot.png, the README's picture, from the real program under Xvfb.
screenshot: build
	@bash scripts/screenshot.sh $(BUILD)/bin

# Every test, on the plain build and on the sanitizer build; with TREE_CHECKS=on first the
# layout of the sources (format-check) and the picture of the layers (docs-check).
test: $(if $(filter on,$(TREE_CHECKS)),format-check docs-check) test-fast test-sanitize

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

$(ASAN)/build.ninja: | deps
	cmake -S . -B $(ASAN) $(CMAKEOPT) -DCMAKE_BUILD_TYPE=Debug -DQUILLET_SANITIZE=ON

test-sanitize: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	@bash scripts/install-deps.sh --bench
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BENCH=ON -DQUILLET_TESTS=OFF
	cmake --build build-release -j $(JOBS)
	@bash scripts/bench.sh build-release/bin

# Fuzzes every fuzz target (tests/fuzz) for FUZZ_SECONDS seconds each, with clang's
# libFuzzer and the sanitizers; make test replays their seed corpora without clang.
fuzz: deps
	@bash scripts/install-deps.sh --fuzz
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DQUILLET_FUZZ=ON -DQUILLET_TESTS=OFF
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_expression fuzz_csv fuzz_position fuzz_declaration
	@bash scripts/fuzz.sh $(FUZZ)/bin $(FUZZ_SECONDS)

# Lays out every .cpp and .h of the tree as .clang-format says (clang-format 14).
format:
	@bash scripts/install-deps.sh --format
	@bash scripts/format.sh

# Names each file that make format would change, and fails when there is one.
format-check:
	@bash scripts/install-deps.sh --format
	@bash scripts/format.sh --check

# Remakes docs/architecture.dot and docs/architecture.png from the build's targets.
docs: deps
	@bash scripts/install-deps.sh --docs
	@bash scripts/docs.sh

# Fails when docs/architecture.dot is not what make docs would make of the build's targets.
docs-check: deps
	@bash scripts/install-deps.sh python3
	@bash scripts/docs.sh --check

# clang-tidy (.clang-tidy) over every source of the tree, the benchmarks included, through
# the compile database of a build folder of its own; only the sources Qt's moc makes are
# built first. LINT_ONLY=REGEX lints only the sources whose path matches.
lint: deps
	@bash scripts/install-deps.sh --lint
	cmake -S . -B $(LINTBUILD) $(CMAKEOPT) -DQUILLET_BENCH=ON
	cmake --build $(LINTBUILD) --target autogen
	@bash scripts/lint.sh $(LINTBUILD) $(JOBS) '$(LINT_ONLY)'

clean:
	rm -rf $(BUILD) $(ASAN) build-release $(FUZZ) $(LINTBUILD)
