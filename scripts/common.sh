# Shared by ./scripts/run and ./scripts/test: the Debian packages the project
# needs, and the out-of-tree build in build/. Sourced, not run.

# Everything a fresh Debian 12 needs to build the editor, the command-line
# tool, the tests and the benchmarks, to show Qt widgets offscreen or under a
# virtual X display, to check the installed desktop entry and manual pages,
# and to make and check the Debian package (cpack's dpkg-shlibdeps in
# dpkg-dev, which needs file; lintian; appstreamcli in appstream).
ROOKVALE_PACKAGES=(
  cmake ninja-build g++ clang-format
  qt6-base-dev libgl-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev
  xvfb xauth
  desktop-file-utils groff-base
  dpkg-dev file lintian appstream
)

ROOKVALE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ROOKVALE_BUILD="$ROOKVALE_ROOT/build"

# Installs the missing packages when running as root; otherwise prints the
# one command to run and stops.
ensure_packages() {
  local missing=() pkg
  for pkg in "${ROOKVALE_PACKAGES[@]}"; do
    if [ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)" != "installed" ]; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages; install them with:" >&2
    echo "sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# Fails (with clang-format's report of each place) when a C++ source of the
# project is not formatted as .clang-format says; fix with:
#   clang-format -i $(git ls-files '*.cpp' '*.h')
check_format() {
  local sources
  if git -C "$ROOKVALE_ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git -C "$ROOKVALE_ROOT" ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' |
                           sed "s|^|$ROOKVALE_ROOT/|")
  else
    mapfile -t sources < <(find "$ROOKVALE_ROOT" -path "$ROOKVALE_BUILD" -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
  fi
  if ! clang-format --dry-run -Werror "${sources[@]}"; then
    echo "Unformatted sources (see above); run: clang-format -i \$(git ls-files '*.cpp' '*.h')" >&2
    return 1
  fi
}

# Configures build/ once; later calls only refresh it.
configure_build() {
  if [ -f "$ROOKVALE_BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOKVALE_ROOT" -B "$ROOKVALE_BUILD" >/dev/null
  else
    echo "Configuring the build in build/ ..."
    cmake -S "$ROOKVALE_ROOT" -B "$ROOKVALE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
}

# Configures (once) and builds everything in build/.
build_all() {
  configure_build
  echo "Building everything (programs, tests, benchmarks) in build/ ..."
  cmake --build "$ROOKVALE_BUILD"
}

# The programs ./scripts/run starts: the editor, the command-line tool and,
# where the source tree has it, the Workshop service.
program_targets() {
  local targets=(rookvale-editor rookvale-mods)
  local known
  known="$(cmake --build "$ROOKVALE_BUILD" -- -t targets all 2>/dev/null || true)"
  if grep -q '^rookvale-workshop:' <<<"$known"; then
    targets+=(rookvale-workshop)
  fi
  echo "${targets[@]}"
}

# Configures (once) and builds only the programs, not the tests and
# benchmarks, saying what it builds.
build_programs() {
  configure_build
  local targets
  read -r -a targets <<<"$(program_targets)"
  echo "Building ${targets[*]} in build/ (tests and benchmarks are left to ./scripts/test) ..."
  cmake --build "$ROOKVALE_BUILD" --target "${targets[@]}"
  echo "Built ${targets[*]}."
}

# Starts the local Workshop service (build/rookvale-workshop) in the
# background unless one already answers on its socket. Sets
# ROOKVALE_STARTED_SERVICE to the PID of the one it started, else leaves it
# empty.
ROOKVALE_STARTED_SERVICE=""
start_workshop_service() {
  local service="$ROOKVALE_BUILD/rookvale-workshop" out
  out="$(mktemp)"
  "$service" >"$out" 2>&1 &
  local pid=$!
  # It says "listening on PATH" once it accepts connections, or exits 1 when
  # another service already listens there.
  for _ in $(seq 1 100); do
    if grep -q '^listening on ' "$out"; then
      ROOKVALE_STARTED_SERVICE=$pid
      break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      grep -q 'already listening' "$out" || cat "$out" >&2
      break
    fi
    sleep 0.1
  done
  rm -f "$out"
}

# Stops the service if start_workshop_service started it.
stop_workshop_service() {
  if [ -n "$ROOKVALE_STARTED_SERVICE" ]; then
    kill -TERM "$ROOKVALE_STARTED_SERVICE" 2>/dev/null || true
    wait "$ROOKVALE_STARTED_SERVICE" 2>/dev/null || true
    ROOKVALE_STARTED_SERVICE=""
  fi
}
