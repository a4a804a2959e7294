#!/usr/bin/env python3
"""Collects the texts that lupdate cannot see: calls of small file-local helpers such as

    QString baseTr(const char* text) { return QCoreApplication::translate("baseController", text); }
    ... baseTr("Build running...") ...

and merges them into a catalogue of their own (translations kept, vanished texts dropped,
new ones marked unfinished). Run by the kyt-lupdate target.

Usage: lupdate-wrapped.py <source folder> <translations/<lang>/wrapped.ts> <language, e.g. de_DE>
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

WRAPPER = re.compile(
    r'QString\s+(\w+)\s*\(\s*const\s+char\s*\*\s*\w+\s*\)\s*\{\s*return\s+'
    r'QCoreApplication::translate\(\s*"(\w+)"\s*,\s*\w+\s*\)\s*;\s*\}')
LITERALS = r'((?:"(?:[^"\\\n]|\\.)*"\s*)+)'
ESCAPES = {'n': '\n', 't': '\t', '"': '"', '\\': '\\', "'": "'", 'r': '\r'}


def decode(literals):
    text = ''
    for lit in re.findall(r'"((?:[^"\\\n]|\\.)*)"', literals):
        text += re.sub(r'\\(.)', lambda m: ESCAPES.get(m.group(1), m.group(1)), lit)
    return text


def collect(folder):
    found = []  # (context, text) in order of appearance
    for root, _, files in sorted(os.walk(folder)):
        for name in sorted(files):
            if not name.endswith('.cpp'):
                continue
            source = open(os.path.join(root, name), encoding='utf-8').read()
            for helper, context in WRAPPER.findall(source):
                for m in re.finditer(r'\b' + re.escape(helper) + r'\(\s*' + LITERALS + r'\)', source):
                    entry = (context, decode(m.group(1)))
                    if entry not in found:
                        found.append(entry)
    return found


def main():
    folder, catalogue, language = sys.argv[1:4]
    known = {}
    if os.path.exists(catalogue):
        for ctx in ET.parse(catalogue).getroot().findall('context'):
            cname = ctx.findtext('name')
            for msg in ctx.findall('message'):
                tr = msg.find('translation')
                known[(cname, msg.findtext('source'))] = (tr.text or '', tr.get('type'))
    # Texts that another catalogue of the language already translates stay out of this one.
    elsewhere = set()
    folder_of_catalogue = os.path.dirname(os.path.abspath(catalogue))
    lang = os.path.basename(folder_of_catalogue)
    others = glob.glob(os.path.join(folder_of_catalogue, '*.ts')) + glob.glob(
        os.path.join(os.path.dirname(folder_of_catalogue), 'veskcrateforge_%s.ts' % lang))
    for other in others:
        if os.path.abspath(other) == os.path.abspath(catalogue):
            continue
        for ctx in ET.parse(other).getroot().findall('context'):
            for msg in ctx.findall('message'):
                tr = msg.find('translation')
                if tr.get('type') not in ('unfinished', 'obsolete', 'vanished') and (tr.text or '').strip():
                    elsewhere.add((ctx.findtext('name'), msg.findtext('source')))
    contexts = {}
    for context, text in collect(folder):
        if (context, text) in elsewhere:
            continue
        contexts.setdefault(context, []).append(text)
    out = ['<?xml version="1.0" encoding="utf-8"?>', '<!DOCTYPE TS>',
           '<TS version="2.1" language="%s">' % language]
    new = 0
    for context in sorted(contexts):
        out += ['<context>', '    <name>%s</name>' % context]
        for text in contexts[context]:
            translation, kind = known.get((context, text), ('', 'unfinished'))
            if not translation:
                kind = 'unfinished'
                new += 1
            attr = ' type="%s"' % kind if kind else ''
            out += ['    <message>', '        <source>%s</source>' % escape(text),
                    '        <translation%s>%s</translation>' % (attr, escape(translation)), '    </message>']
        out.append('</context>')
    out.append('</TS>')
    with open(catalogue, 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')
    total = sum(len(v) for v in contexts.values())
    print('%s: %d texts of helper functions, %d untranslated' % (catalogue, total, new))


if __name__ == '__main__':
    main()
