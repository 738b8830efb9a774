# Sourced by the other scripts: installs the Debian packages Tintara needs
# when any of them is missing. Uses sudo only when not already root.
TINTARA_PACKAGES=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libsdl2-dev
  xvfb xdotool imagemagick desktop-file-utils appstream lintian dpkg-dev xclip x11-xkb-utils x11-xserver-utils
  openbox weston x11-utils
)

tintara_install_deps() {
  local missing=()
  for p in "${TINTARA_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The libFuzzer targets: each builds as fuzz_NAME and has its seed inputs in
# fuzz/corpus/NAME.
TINTARA_FUZZ_TARGETS=(models colorcode script render text dialog driver)

tintara_have_clang() {
  command -v clang >/dev/null 2>&1 && command -v clang++ >/dev/null 2>&1
}

# Configures the fuzz build in DIR: clang, libFuzzer, ASan+UBSan.
tintara_configure_fuzz() { # DIR
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTINTARA_FUZZ=ON -DTINTARA_SANITIZE=address,undefined >/dev/null
}

# Exports the options every fuzzer runs with: stop at the first report, check
# leaks, and pass over the font library's process-lifetime allocations. Call
# it in the subshell that starts the fuzzer.
tintara_fuzz_sanitizers() { # REPO_ROOT
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
  export LSAN_OPTIONS=suppressions=$1/fuzz/lsan.supp
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
}
