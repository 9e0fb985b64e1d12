#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest; then
# builds the logic tests with AddressSanitizer and UBSan and runs them too.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs=$(nproc)
# The tests wait on child processes, files and timers for about a fifth of
# their time: twice as many test processes as cores keep the cores busy.
test_jobs=$((2 * jobs))

# Benchmarks are built where speed is measured, not here.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOTRA_BENCH=OFF >/dev/null
cmake --build build --parallel "$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$test_jobs" --timeout 300)
# The main window under a real X server: Chinese captions must render with
# glyphs; the screenshot lands in build/screenshots/ for a look on failure.
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
  build/tests/test_core_ui --gtest_filter='Screenshot.*:ScreenFit.*' --gtest_brief=0
# The installer from end to end under the same X server (as root it reruns
# itself as the user nobody).
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
  build/tests/test_installer_ui --gtest_filter='SetupEndToEnd.*' --gtest_brief=0

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSOTRA_SANITIZE=ON \
      -DSOTRA_LOGIC_ONLY=ON -DSOTRA_BENCH=OFF >/dev/null
cmake --build build-asan --parallel "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$test_jobs" --timeout 600)
