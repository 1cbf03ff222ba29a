# The two commands of the README, and a few conveniences around them.
#   make run    installs what is missing, builds (optimised) into build/ and starts the demo
#   make test   installs what is missing, builds with AddressSanitizer and UBSan into build-test/
#               and runs every test through CTest
#   make bench  builds optimised and runs the benchmarks in bench/

JOBS ?= $(shell nproc)

.PHONY: run test build build-test bench bootstrap clean

bootstrap:
	scripts/bootstrap

build: bootstrap
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_SANITIZE=OFF
	cmake --build build -j $(JOBS)

build-test: bootstrap
	cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON
	cmake --build build-test -j $(JOBS)

run: build
	scripts/demo build/bin

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	scripts/run-benchmarks build/bin

clean:
	rm -rf build build-test
