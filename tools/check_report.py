"""The closing lines that every asset check prints: each problem, then one summary line."""


def report(problems):
    """Prints the problems and "OK: 0 problems" or "FAILED: N problems"; returns the exit code."""
    for p in problems:
        print(p)
    print(f"{'FAILED' if problems else 'OK'}: {len(problems)} problems")
    return 1 if problems else 0
