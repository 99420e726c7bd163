# The README's two commands: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
# Compiler cache hits across clones in other folders (CI builds a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: deps configure build run test bench bench-terminal-vs-xterm clean format fuzz lint

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/bin/quorvel

test: build
	scripts/run-tests $(BUILD)

# The embedded terminal beside xterm (not part of `make test`): installs xterm when missing.
bench-terminal-vs-xterm: build
	@command -v xterm >/dev/null || { sudo=; [ "$$(id -u)" -ne 0 ] && sudo=sudo; \
	  $$sudo apt-get update -qq && $$sudo apt-get install -y -qq --no-install-recommends xterm >/dev/null; }
	tests/bench/terminal-vs-xterm.sh $(BUILD)

# Fuzz targets under ASan and UBSan, built with clang in their own folder; time per target in seconds.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
fuzz: deps
	scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# clang-tidy and clazy over src/, in a clang build folder of their own (docs/engineering.md);
# fails on any finding. LINT_JOBS sets how many files are read at once.
LINT_BUILD ?= build-lint
lint: deps
	scripts/lint $(LINT_BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

clean:
	rm -rf $(BUILD)
