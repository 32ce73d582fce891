#!/usr/bin/env python3
"""Names the tests of a CTest run that were skipped, with the reason each gave.

Usage: skipped_tests.py [--fail] JUNIT_FILE   (the file of ctest --output-junit)

Prints one line per skipped test and a count. With --fail (CI's runs, where every test must run
and a missing tool or data folder is a failure) it exits 1 when a test was skipped.
"""

import re
import sys
import xml.etree.ElementTree as ET

# GoogleTest prints the file and line of GTEST_SKIP(), "Skipped", then the message.
GTEST_REASON = re.compile(r": Skipped\n(.*?)\n\[  SKIPPED \]", re.S)


def reason(output):
    found = GTEST_REASON.search(output)
    text = found.group(1) if found else output
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    return " ".join(lines)[:300] if lines else "(no reason given)"


def skipped(junit):
    for case in ET.parse(junit).getroot().iter("testcase"):
        if case.get("status") == "notrun" or case.find("skipped") is not None:
            name = re.sub(r"\s+#.*", "", case.get("name", "?"))
            yield name, reason(case.findtext("system-out") or "")


def main():
    args = sys.argv[1:]
    fail = args[:1] == ["--fail"]
    if fail:
        args = args[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    found = list(skipped(args[0]))
    for name, why in found:
        print(f"SKIPPED {name}: {why}")
    if not found:
        print("no test skipped")
        return 0
    print(f"{len(found)} test(s) skipped" + (": in CI every test must run, so this run fails" if fail else ""))
    return 1 if fail else 0


if __name__ == "__main__":
    sys.exit(main())
