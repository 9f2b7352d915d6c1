# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# The two set-up commands, and a few more for developers. Each installs what
# it needs with apt-get (scripts/install-deps.sh) before it configures.
#   make run    build, then start the dialog (headless: screenshot on a virtual display)
#   make test   build, then every test: normal build, ASan+UBSan build, ThreadSanitizer
#               build (engine and zendrel-scan), fuzz smoke runs, and the Windows
#               build's tests under Wine
#   make windows  cross-build build-win/bin/*.exe with mingw-w64, linked statically
#   make windows-package  build-win/zendrel-<version>-win64.zip and .msi (wixl)
#   make package  build/zendrel_<version>_<arch>.deb with CPack, checked by lintian
#   make fuzz   run each fuzz target longer (FUZZ_SECONDS, default 600)
#   make bench  build, then the benchmarks (see bench/README.md)
#   make bench-windows  zendrel-scan.exe under Wine against the Linux build
#   make bench-windows-dialog  the Win32 dialog under Wine against zendrel-scan.exe

SHELL := /bin/bash
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
WIN_BUILD ?= build-win
# The Windows dialog on the Win32 framework (OFF builds the engine and CLI alone).
WIN_GUI ?= ON
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
CMAKE ?= cmake

.PHONY: build run test test-normal test-asan test-tsan test-fuzz test-windows windows windows-package package fuzz bench bench-windows bench-windows-dialog install format clean

build:
	@scripts/install-deps.sh build test gui benchlib
	$(CMAKE) -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build $(BUILD) -j$(JOBS)

run: build
	@scripts/install-deps.sh run
	@scripts/run.sh $(BUILD)

test: test-normal test-asan test-tsan test-fuzz test-windows

# The package's own test builds it too, with the packaging tools.
test-normal: build
	@scripts/install-deps.sh package
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-asan:
	@scripts/install-deps.sh build test gui
	$(CMAKE) -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DZENDREL_SANITIZE=ON -DZENDREL_BENCH=OFF
	$(CMAKE) --build $(ASAN_BUILD) -j$(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	    ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# The engine's and zendrel-scan's tests (the GUI is left out) with
# ThreadSanitizer, which fails a test on any data race between the walk's
# threads.
test-tsan:
	@scripts/install-deps.sh build test
	$(CMAKE) -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DZENDREL_TSAN=ON -DZENDREL_GUI=OFF -DZENDREL_BENCH=OFF
	$(CMAKE) --build $(TSAN_BUILD) -j$(JOBS)
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ctest --test-dir $(TSAN_BUILD) --output-on-failure -j$(JOBS)

# The fuzz targets under ASan+UBSan for a few seconds each.
test-fuzz:
	@scripts/install-deps.sh build fuzz
	$(CMAKE) -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++-14 -DZENDREL_FUZZ=ON \
	    -DZENDREL_GUI=OFF -DZENDREL_TESTS=OFF -DZENDREL_BENCH=OFF
	$(CMAKE) --build $(FUZZ_BUILD) -j$(JOBS)
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j$(JOBS)

# The Windows programs, cross-built; their tests run under Wine on a virtual
# display when there is no real one.
windows:
	@scripts/install-deps.sh build windows
	$(CMAKE) -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	    -DZENDREL_GUI=$(WIN_GUI) -DZENDREL_BENCH=OFF
	$(CMAKE) --build $(WIN_BUILD) -j$(JOBS)

# The zip and the MSI of the Windows build (they need its dialog: WIN_GUI=ON).
windows-package: windows
	@scripts/install-deps.sh windows-package
	$(CMAKE) --build $(WIN_BUILD) --target windows_package -j$(JOBS)

# The Windows tests include installing and removing the MSI, and the zip;
# some compare with the Linux build.
test-windows: build windows-package
	@scripts/test-windows.sh $(WIN_BUILD) $(JOBS)

# The metainfo and desktop entry by their validators (offline), then Debian's
# package checker, which fails the target on any error it finds.
package: build
	@scripts/install-deps.sh package lint
	rm -f $(BUILD)/zendrel_*.deb
	$(CMAKE) --build $(BUILD) --target package
	appstreamcli validate --pedantic --no-net app/res/example.zendrel.zendrel.metainfo.xml
	desktop-file-validate app/res/example.zendrel.zendrel.desktop
	lintian --fail-on error $(BUILD)/zendrel_*.deb

fuzz: test-fuzz
	@scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: build
	@scripts/install-deps.sh bench
	@bench/run.sh $(BUILD)

# zendrel-scan.exe under Wine against the Linux build (reference figures).
bench-windows: build windows
	@scripts/install-deps.sh bench
	@bench/wine.sh $(BUILD) $(WIN_BUILD)

# The Win32 dialog under Wine against zendrel-scan.exe, a million rows.
bench-windows-dialog: build windows
	@scripts/install-deps.sh bench
	@bench/wine-dialog.sh $(BUILD) $(WIN_BUILD)

install: build
	$(CMAKE) --install $(BUILD)

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD)
