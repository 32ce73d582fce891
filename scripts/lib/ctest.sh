# Runs a build's tests through CTest and then names every test that was skipped, with its reason
# (sourced, bash). A skip passes a developer's run, said so at the end; in CI (CI=true, as
# .ci/run sets) it fails the run, so a test cannot pass there by not running.
#   run_ctest BUILD_DIR [CTEST_OPTION...]
#   in_ci      true in CI's runs

in_ci() {
  case "${CI:-}" in 1 | true | yes) return 0 ;; *) return 1 ;; esac
}

run_ctest() {
  local dir=$1 status=0
  shift
  rm -f "$dir/junit.xml"
  ctest --test-dir "$dir" --output-on-failure --output-junit junit.xml "$@" || status=$?
  if [ -f "$dir/junit.xml" ]; then
    local fail=()
    in_ci && fail=(--fail)
    python3 "$(dirname "${BASH_SOURCE[0]}")/skipped_tests.py" "${fail[@]}" "$dir/junit.xml" || status=1
  fi
  return "$status"
}
