# Sourced by the other scripts: installs the Debian packages Tintara needs
# when any of them is missing. Uses sudo only when not already root.
TINTARA_PACKAGES=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libsdl2-dev
  xvfb xdotool imagemagick desktop-file-utils appstream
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
