#!/usr/bin/env python3
"""Fails when a source file of one layer includes a header of a higher layer.

Usage: check_layers.py <src folder> <layer>...   (the layers lowest first)

Every folder of <src folder> must be a layer. A quoted include names its layer by its first
path component ("model/KTRecipe.h"); a bare one ("KTRecipe.h") is a file of the includer's own
folder. Files directly in <src folder> (the executable's main) stand above every layer.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src, layers = argv[1], argv[2:]
    rank = {layer: position for position, layer in enumerate(layers)}
    problems = []
    for folder in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, folder)) and folder not in rank:
            problems.append(f"{src}/{folder}: a folder that is not in the layer order {' '.join(layers)}")
    for folder, _, files in sorted(os.walk(src)):
        relative = os.path.relpath(folder, src)
        own = relative.split(os.sep)[0]
        own_rank = len(layers) if relative == '.' else rank.get(own)
        if own_rank is None:
            continue
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding='utf-8') as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    target = included.split('/')[0] if '/' in included else own
                    if target in rank and rank[target] > own_rank:
                        problems.append(f"{path}:{number}: includes \"{included}\", but {own or 'src'} may only "
                                        f"include its own layer and those below it; {target} is above it")
    for problem in problems:
        print(problem)
    if problems:
        print(f"FAILED: {len(problems)} include(s) against the layer order {' < '.join(layers)}")
        return 1
    print(f"layers in order: {' < '.join(layers)}")
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
