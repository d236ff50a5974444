#!/usr/bin/env python3
"""Fails when a text that a scene or a controller shows has no finished English entry.

Usage: check_catalogue.py <catalogue.ts> <folder>...

Scenes (.qml) name their texts with qsTr("KEY") (context: the file's name), qsTranslate("CONTEXT",
"KEY") or qsTrId("ID"); controllers (.cpp, .h) with KTLocalized::string("KEY") or
QT_TRANSLATE_NOOP("CONTEXT", "KEY") (context "Savorlane" for the first). Each must have an entry
in the catalogue whose translation is finished and not empty. A scene may not write a text of
its own either: a quoted text with a letter in it, given to text, title, label, message,
placeholderText or an accessible name or description, is reported too, as is a qsTr whose
argument is not a quoted key.
"""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

CPP_CONTEXT = 'Savorlane'
STRING = r'"((?:[^"\\]|\\.)*)"'
QML_CALLS = [
    (re.compile(r'\bqsTr\(\s*' + STRING), lambda path, m: (scene_context(path), m.group(1), False)),
    (re.compile(r'\bqsTranslate\(\s*' + STRING + r'\s*,\s*' + STRING), lambda path, m: (m.group(1), m.group(2), False)),
    (re.compile(r'\bqsTrId\(\s*' + STRING), lambda path, m: (None, m.group(1), True)),
]
QML_NOT_A_KEY = re.compile(r'\b(qsTr|qsTranslate|qsTrId)\(\s*(?!")')
QML_WRITTEN = re.compile(r'(?:^|[\s{;,])(text|title|label|message|placeholderText|Accessible\.name|Accessible\.description)'
                         r'\s*:\s*' + STRING)
CPP_CALLS = [
    (re.compile(r'\bQT_TRANSLATE_NOOP\(\s*' + STRING + r'\s*,\s*' + STRING), lambda m: (m.group(1), m.group(2))),
    (re.compile(r'\bKTLocalized::string\(\s*' + STRING), lambda m: (CPP_CONTEXT, m.group(1))),
]


def scene_context(path):
    return os.path.splitext(os.path.basename(path))[0]


def read_catalogue(path):
    """(context, source) and id -> 'finished', 'unfinished' or 'empty'."""
    by_source, by_id = {}, {}
    for context in ElementTree.parse(path).getroot().iter('context'):
        name = context.findtext('name', '')
        for message in context.iter('message'):
            translation = message.find('translation')
            kind = translation.get('type') if translation is not None else 'unfinished'
            if kind in ('obsolete', 'vanished'):
                continue
            text = ''.join(translation.itertext()) if translation is not None else ''
            state = 'unfinished' if kind == 'unfinished' else 'empty' if not text.strip() else 'finished'
            by_source[(name, message.findtext('source', ''))] = state
            if message.get('id'):
                by_id[message.get('id')] = state
    return by_source, by_id


def uses_in(path):
    """(line, context, key, is_id) of each text the file names, and (line, problem) of texts it writes."""
    uses, written = [], []
    scene = path.endswith('.qml')
    with open(path, encoding='utf-8') as source:
        for number, line in enumerate(source, 1):
            code = line.split('//')[0] if scene else line
            if scene:
                for pattern, read in QML_CALLS:
                    for match in pattern.finditer(code):
                        uses.append((number, *read(path, match)))
                if QML_NOT_A_KEY.search(code):
                    written.append((number, 'a translation call whose argument is not a quoted key'))
                for match in QML_WRITTEN.finditer(code):
                    if re.search('[A-Za-z]', match.group(2)):
                        written.append((number, f'the text "{match.group(2)}" is written in the scene; give it a key'))
            else:
                for pattern, read in CPP_CALLS:
                    for match in pattern.finditer(code):
                        uses.append((number, *read(match), False))
    return uses, written


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    by_source, by_id = read_catalogue(argv[1])
    problems, checked = [], 0
    for folder in argv[2:]:
        for directory, _, files in sorted(os.walk(folder)):
            for name in sorted(files):
                if not name.endswith(('.qml', '.cpp', '.h')):
                    continue
                path = os.path.join(directory, name)
                uses, written = uses_in(path)
                found = list(written)
                for number, context, key, is_id in uses:
                    checked += 1
                    state = by_id.get(key) if is_id else by_source.get((context, key))
                    where = f'id "{key}"' if is_id else f'"{key}" (context {context})'
                    if state is None:
                        found.append((number, f'{where} has no entry in the catalogue'))
                    elif state != 'finished':
                        found.append((number, f'{where} is {state} in the catalogue'))
                problems += [f'{path}:{number}: {problem}' for number, problem in sorted(found)]
    for problem in problems:
        print(problem)
    if problems:
        print(f'FAILED: {len(problems)} text(s) without a finished entry in {argv[1]}')
        return 1
    print(f'every one of the {checked} texts has a finished entry in {argv[1]}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
