# Sourced by ./dev: the machine's packages, the cached runtime, builds, and a Windows installation
# that lasts for one command.

cache=${XDG_CACHE_HOME:-$HOME/.cache}/qxmirel
runtime=$cache/runtime-$(sha256sum tools/make-runtime | cut -c1-12)
checked=build-checked

announce() { echo "== $*"; }

# Runs a command while no other checkout is installing anything.
exclusively() {
  mkdir -p "$cache"
  flock --close "$cache/lock" "$@"
}

install_packages() {
  local package missing=() sudo=()
  for package; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  ((EUID == 0)) || sudo=(sudo)
  announce "installing ${missing[*]}"
  exclusively "${sudo[@]}" apt-get update -qq
  exclusively "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -qq --no-install-recommends "${missing[@]}" >/dev/null
}

prepare_runtime() {
  install_packages g++-mingw-w64-i686-posix mingw-w64-tools libwine libwine-dev libgnutls30 \
    cmake ninja-build make perl dpkg-dev googletest cabextract bzip2 openssl python3 \
    libxml2-utils
  # The recipe takes Debian's mirror from the machine's package lists, which may not exist yet.
  if [[ ! -e $runtime/done/package_lists ]] && ((EUID == 0)); then exclusively apt-get update -qq; fi
  exclusively tools/make-runtime "$runtime"
}

# build_targets FOLDER [TARGET...]
build_targets() {
  local folder=$1 options=()
  shift
  # The checked build has a folder of its own.
  [[ $folder != "$checked" ]] || options=(-DQXMIREL_CHECKED=ON)
  prepare_runtime
  if [[ ! -e $folder/build.ninja ]] || ! grep -qsF "=$runtime" "$folder/CMakeCache.txt"; then
    announce "configuring $folder"
    cmake --fresh -S . -B "$folder" -G Ninja --toolchain cmake/mingw_i686.cmake \
      -DQXMIREL_RUNTIME="$runtime" "${options[@]}" >/dev/null
  fi
  announce "building ${*:-the DLL}"
  cmake --build "$folder" ${1+--target "$@"}
}

win() { "$runtime/win" "$@"; }

# The Windows name of a file or folder of the checkout, which Wine sees on drive Z:.
winpath() { echo "Z:$(realpath -m "$1" | tr / '\\')"; }

# Boots a private copy of the clean Windows installation, which goes when this shell exits.
start_windows() {
  announce "starting Wine"
  scratch=$(mktemp -d -t qxmirel.XXXXXX)
  export WINEPREFIX=$scratch/windows
  trap stop_windows EXIT
  cp -a --reflink=auto "$runtime/prefix" "$WINEPREFIX"
  # Wine's background processes keep the first program's output open, so that is a file.
  { win --server -p && win cmd /c exit; } >"$scratch/boot.log" 2>&1 </dev/null
}

stop_windows() {
  win --server -k || true
  win --server -w || true
  rm -rf "$scratch"
}

source_files() {
  local file
  git ls-files --cached --others --exclude-standard '*.h' '*.cpp' | while read -r file; do
    [[ ! -e $file ]] || echo "$file"
  done
}
