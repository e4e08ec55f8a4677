# Shared by scripts/setup and scripts/test: the Debian packages the suite
# needs, and how builds are configured.

KELLWYN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$KELLWYN_ROOT}

KELLWYN_PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source juce-tools fst-dev
    libfreetype-dev libfontconfig-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxext-dev libxcomposite-dev libxtst-dev libasound2-dev libjack-jackd2-dev
    libflac-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libbenchmark-dev
    lilv-utils liblilv-dev lv2-dev sordi xvfb xauth fonts-dejavu-core fonts-dejavu-extra
    dpkg-dev file binutils man-db desktop-file-utils
    clang libclang-rt-14-dev clang-format clang-tidy python3
)
# The real hosts the test command runs the plug-ins in (tests/daw).
KELLWYN_DAW_PACKAGES=(ardour jalv jackd2 lv2file ecasound audacity qtractor muse)
# Peer plug-ins that show, beside ours, the host limits in tests/daw/HostLimits.txt.
KELLWYN_DAW_PACKAGES+=(lsp-plugins-vst lsp-plugins-lv2 zam-plugins)

# Installs whatever of the list is missing (as root, or through sudo).
install_packages() {
    local missing=()
    for package in "${KELLWYN_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure BUILD_DIR [cmake options...]
configure() {
    local dir=$1
    shift
    cmake -S "$KELLWYN_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}
