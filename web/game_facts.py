"""What the page's script must know of the game's C++, read from the C++ itself when the page
is laid out, so that no copy of it goes stale: the key table's numbers (shell/controls.h), the
program's options and which of them are flags (shell/options.cpp), and the functions the page
calls with their signatures as cwrap takes them (web/page_exports.cpp). Each is written as an
ES module of the page's script; what cannot be read is an error naming the file."""
import json
import re
from pathlib import Path


class FactError(Exception):
    pass


def _read(path):
    return Path(path).read_text()


def keys(controls_h):
    """shell::Key's enumerators: name -> number."""
    text = _read(controls_h)
    m = re.search(r"enum\s+class\s+Key\b[^{]*\{([^}]*)\}", text)
    if not m:
        raise FactError(f"{controls_h}: no 'enum class Key'")
    table, nxt = {}, 0
    for item in m.group(1).split(","):
        item = re.sub(r"//.*", "", item).strip()
        if not item:
            continue
        e = re.fullmatch(r"(\w+)\s*(?:=\s*(\d+))?", item)
        if not e:
            raise FactError(f"{controls_h}: enum class Key holds '{item}', which is no plain enumerator")
        nxt = int(e.group(2)) if e.group(2) else nxt
        table[e.group(1)] = nxt
        nxt += 1
    return table


def options(options_cpp):
    """The program's options: name (no dashes) -> 'flag' or 'value' (one that reads the next
    word), from the branches of its parser."""
    text = _read(options_cpp)
    branches = list(re.finditer(r'a == "--([a-z0-9-]+)"', text))
    if not branches:
        raise FactError(f"{options_cpp}: no option branches (a == \"--name\")")
    table = {}
    for i, b in enumerate(branches):
        body = text[b.end():branches[i + 1].start() if i + 1 < len(branches) else len(text)]
        # The branch's own code runs up to the next `else`; `a == "--x" || a == "-x"` shares it.
        own = re.split(r"\belse\b", body, maxsplit=1)[0]
        table[b.group(1)] = "value" if "value()" in own else "flag"
    return table


_TYPES = {"void": None}


def exports(page_exports_cpp):
    """The exported functions: camelCase name -> [symbol, return type, argument types] for cwrap
    (strings for `const char*` arguments, numbers for the rest and every return but void)."""
    text = _read(page_exports_cpp)
    table = {}
    for m in re.finditer(r"EMSCRIPTEN_KEEPALIVE\s+([\w\s\*:]+?)\s*\b(kavaroo_\w+)\s*\(([^)]*)\)", text):
        returns, symbol, params = m.group(1).strip(), m.group(2), m.group(3).strip()
        args = []
        for p in [p.strip() for p in params.split(",")] if params and params != "void" else []:
            if re.fullmatch(r"const\s+char\s*\*\s*\w*", p):
                args.append("string")
            elif re.fullmatch(r"(unsigned\s+)?(int|long|short|float|double|bool)\s+\w*", p):
                args.append("number")
            else:
                raise FactError(f"{page_exports_cpp}: {symbol} takes '{p}', which the page cannot pass")
        name = re.sub(r"_(\w)", lambda c: c.group(1).upper(), symbol[len("kavaroo_"):])
        table[name] = [symbol, None if returns == "void" else "number", args]
    if not table:
        raise FactError(f"{page_exports_cpp}: no EMSCRIPTEN_KEEPALIVE functions")
    return table


def write_modules(root, out_dir):
    """Writes keys.js, options.js and exports.js into out_dir; returns their names."""
    root = Path(root)
    modules = {
        "keys.js": ("shell/controls.h", "the game's key numbers (shell::Key)", "Key", keys),
        "options.js": ("shell/options.cpp", "the program's options: 'flag' or 'value'", "kOptions", options),
        "exports.js": ("web/page_exports.cpp", "the game's functions: [symbol, return, arguments] for cwrap",
                       "kExports", exports),
    }
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    for name, (source, what, symbol, read) in modules.items():
        table = read(root / source)
        (out_dir / name).write_text(f"// Made by web/game_facts.py from {source}: {what}.\n"
                                    f"export const {symbol} = Object.freeze({json.dumps(table, indent=2)});\n")
    return list(modules)
