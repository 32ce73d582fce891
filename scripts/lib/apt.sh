# Debian packages for the install scripts (sourced, bash): what is missing, installing it, and
# the source archive that the web toolchain's libraries are built from.
#
#   apt_missing PACKAGE...          prints the packages not installed, one a line
#   apt_install_missing PACKAGE...  installs those not installed yet (a second run only checks)
#   apt_candidate PACKAGE           prints the version apt would install, nothing if none
#   apt_add_deb_src                 adds deb-src entries for the Debian suites the machine uses
#   apt_get ARGS...                 apt-get as root, waiting for another build's apt lock
# Packages may carry an architecture (libsdl2-dev:arm64).

if [ "$(id -u)" -ne 0 ]; then apt_sudo=sudo; else apt_sudo=; fi

# Other builds on this machine may install at the same time: wait for apt's lock.
apt_get() {
  DEBIAN_FRONTEND=noninteractive $apt_sudo apt-get -o DPkg::Lock::Timeout=900 "$@"
}

apt_native_arch=$(dpkg --print-architecture)

# A package without an architecture is the machine's own (or an "all" one); beside a foreign
# architecture's copy (multiarch) dpkg lists both.
apt_missing() {
  local p arch status
  for p in "$@"; do
    arch=$apt_native_arch
    [[ $p == *:* ]] && arch=${p##*:}
    status=$(dpkg-query -W -f='${Architecture} ${Status}\n' "$p" 2>/dev/null || true)
    [[ $'\n'$status$'\n' =~ $'\n'($arch|all)" install ok installed"$'\n' ]] || echo "$p"
  done
}

apt_install_missing() {
  local missing
  mapfile -t missing < <(apt_missing "$@")
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing Debian packages: ${missing[*]}" >&2
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Read whole before it is matched: a reader that stops early (grep -q) would fail the pipe.
apt_candidate() {
  local policy
  policy=$(apt-cache policy "$1" 2>/dev/null) || return 0
  sed -n 's/^ *Candidate: \([0-9].*\)/\1/p' <<<"$policy"
}

apt_add_deb_src() {
  local list=/etc/apt/sources.list.d/kavaroo-deb-src.sources f
  echo "Adding the Debian source archive ($list)" >&2
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] && [ "$f" != "$list" ] || continue
      # Debian's own archive only: other repositories have no sources of our libraries.
      awk 'BEGIN { RS = ""; ORS = "\n\n" } /deb\.debian\.org|debian-security|snapshot\.debian/ && /Types: deb/ {
             sub(/Types: deb[^\n]*/, "Types: deb-src"); print }' "$f"
    done
    if [ -f /etc/apt/sources.list ]; then
      { grep -E '^deb +[^ ]*debian' /etc/apt/sources.list || true; } | sed 's/^deb /deb-src /' |
        awk '{ printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $2, $3
               for (i = 4; i <= NF; ++i) printf " %s", $i; printf "\n\n" }'
    fi
  } | $apt_sudo tee "$list" >/dev/null
  apt_get update -qq
}
