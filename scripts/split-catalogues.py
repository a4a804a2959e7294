#!/usr/bin/env python3
"""Refreshes a language's catalogues from the sources and keeps one catalogue per area.

An area is a folder of src/ that holds translatable texts: core (with processing/), control,
gui (what src/gui itself holds, with the shared parts in loader/ and web/), app, and each
window or tool folder below src/gui. The catalogues are translations/<lang>/<area>.ts, and
every translation context lies in exactly one of them, the one of the area that declares it:

  1. the folder of the class of that name: a class with Q_OBJECT or a form (.ui);
  2. else the folder of a Q_DECLARE_TR_FUNCTIONS(<context>);
  3. else the folder whose sources use the context most (QCoreApplication::translate,
     QT_TRANSLATE_NOOP).

Should one step name several folders, the one using the context most wins (then the first by
name), and a note says so.

Reads every catalogue of the language (also a translations/veskcrateforge_<lang>.ts or any
other name of an older layout), runs lupdate over src/ into the merged messages (-locations
none -no-obsolete: vanished texts dropped, new ones unfinished, translations kept), writes each
area's messages to its catalogue and removes the catalogues of other names. With --no-refresh
it only sorts the messages as they are into the areas' catalogues.

Usage: split-catalogues.py [--no-refresh] <lupdate> <project folder> <lang, e.g. de>
"""
import collections
import glob
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Folders below src/gui that hold parts every window shares, not a window of their own.
SHARED_GUI_FOLDERS = ('loader', 'web')
SOURCE_SUFFIXES = ('.h', '.cpp', '.ui')
QOBJECT_CLASS = re.compile(
    r'\b(?:class|struct)\s+(?:[A-Z][A-Z0-9_]*\s+)?(\w+)\s*(?:final\s*)?(?::[^{;]*)?\{\s*Q_OBJECT\b')
TR_FUNCTIONS = re.compile(r'\bQ_DECLARE_TR_FUNCTIONS\s*\(\s*([\w:]+)\s*\)')


def area_of(path, src):
    """The area of a source file (None outside src/)."""
    rel = os.path.relpath(os.path.abspath(path), os.path.abspath(src))
    parts = rel.split(os.sep)
    if parts[0] == os.pardir:
        return None
    if parts[0] == 'gui' and len(parts) > 2 and parts[1] not in SHARED_GUI_FOLDERS:
        return parts[1]
    return parts[0] if len(parts) > 1 else None


def areas(src):
    """Every area the source tree has, with or without texts."""
    found = set()
    for root, _, files in os.walk(src):
        for name in files:
            if name.endswith(SOURCE_SUFFIXES):
                area = area_of(os.path.join(root, name), src)
                if area:
                    found.add(area)
    return found


def declarations(src):
    """{name: (classes' areas, Q_DECLARE_TR_FUNCTIONS' areas)}; class names without namespace."""
    decl = collections.defaultdict(lambda: (set(), set()))
    for root, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            path = os.path.join(root, name)
            area = area_of(path, src)
            if not area or not name.endswith(SOURCE_SUFFIXES):
                continue
            if name.endswith('.ui'):
                form = ET.parse(path).getroot().findtext('class')
                if form:
                    decl[form.split('::')[-1]][0].add(area)
                continue
            with open(path, encoding='utf-8') as f:
                text = f.read()
            for cls in QOBJECT_CLASS.findall(text):
                decl[cls][0].add(area)
            for context in TR_FUNCTIONS.findall(text):
                decl[context.split('::')[-1]][1].add(area)
    return decl


def uses(lupdate, src):
    """{context: Counter(area: number of texts)} of what lupdate finds in the sources."""
    found = collections.defaultdict(collections.Counter)
    with tempfile.TemporaryDirectory() as tmp:
        extract = os.path.join(tmp, 'uses.ts')
        subprocess.run([lupdate, '-silent', '-locations', 'absolute', src, '-ts', extract], check=True)
        for ctx in ET.parse(extract).getroot().findall('context'):
            for msg in ctx.findall('message'):
                for loc in msg.findall('location'):
                    area = area_of(os.path.join(tmp, loc.get('filename')), src)
                    if area:
                        found[ctx.findtext('name')][area] += 1
    return found


def placement(contexts, decl, used):
    """({context: area} by the rule above, notes where it had to choose)."""
    placed, notes = {}, []
    for context in contexts:
        classes, tr_functions = decl.get(context.split('::')[-1], (set(), set()))
        count = used.get(context, collections.Counter())
        for step in (classes, tr_functions, set(count)):
            if step:
                chosen = sorted(step, key=lambda a: (-count[a], a))
                if len(chosen) > 1:
                    notes.append('context %s: %s chosen of %s' % (context, chosen[0], ', '.join(chosen)))
                placed[context] = chosen[0]
                break
    return placed, notes


def catalogue_files(translations, lang):
    files = sorted(glob.glob(os.path.join(translations, lang, '*.ts')))
    legacy = os.path.join(translations, 'veskcrateforge_%s.ts' % lang)
    return ([legacy] if os.path.exists(legacy) else []) + files


def message_key(context, msg):
    return (context, msg.findtext('source'), msg.findtext('comment'))


def finished(msg):
    tr = msg.find('translation')
    forms = [n.text or '' for n in tr.findall('numerusform')] or [tr.text or '']
    return tr.get('type') not in ('unfinished', 'obsolete', 'vanished') and all(f.strip() for f in forms)


def translation_of(msg):
    tr = msg.find('translation')
    return tr.get('type'), tr.text, [n.text for n in tr.findall('numerusform')]


def read_catalogues(paths):
    """(language, {context: [message elements]}) merged; the same text twice must agree."""
    language, contexts, seen = None, collections.OrderedDict(), {}
    for path in paths:
        root = ET.parse(path).getroot()
        language = language or root.get('language')
        for ctx in root.findall('context'):
            name = ctx.findtext('name')
            for msg in ctx.findall('message'):
                key = message_key(name, msg)
                if key in seen:
                    kept_path, kept = seen[key]
                    if translation_of(kept) == translation_of(msg) or not finished(msg):
                        continue
                    if finished(kept):
                        sys.exit('%s and %s translate %s: %r differently; keep one of them' % (
                            kept_path, path, name, key[1]))
                    contexts[name].remove(kept)
                seen[key] = (path, msg)
                contexts.setdefault(name, []).append(msg)
    return language, contexts


def protect(text):
    """Text escaped as lupdate writes it."""
    out = []
    for ch in text or '':
        if ch in '"&><\'':
            out.append({'"': '&quot;', '&': '&amp;', '>': '&gt;', '<': '&lt;', "'": '&apos;'}[ch])
        elif ord(ch) < 0x20 and ch not in '\r\n\t':
            out.append('&#x%x;' % ord(ch))
        else:
            out.append(ch)
    return ''.join(out)


def element_lines(element, indent):
    attrs = ''.join(' %s="%s"' % (k, protect(v)) for k, v in element.attrib.items())
    children = [c for c in element if c.tag != 'location']
    if not children:
        return ['%s<%s%s>%s</%s>' % (indent, element.tag, attrs, protect(element.text), element.tag)]
    lines = ['%s<%s%s>' % (indent, element.tag, attrs)]
    for child in children:
        lines += element_lines(child, indent + '    ')
    return lines + ['%s</%s>' % (indent, element.tag)]


def write_catalogue(path, language, contexts):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<!DOCTYPE TS>',
             '<TS version="2.1" language="%s">' % language]
    for name in sorted(contexts):
        lines += ['<context>', '    <name>%s</name>' % protect(name)]
        for msg in contexts[name]:
            lines += element_lines(msg, '    ')
        lines.append('</context>')
    lines.append('</TS>')
    with open(path, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')


def main(argv):
    refresh = '--no-refresh' not in argv
    args = [a for a in argv if a != '--no-refresh']
    if len(args) != 3:
        sys.exit(__doc__)
    lupdate, project, lang = args
    src = os.path.join(project, 'src')
    translations = os.path.join(project, 'resources', 'translations')
    paths = catalogue_files(translations, lang)
    language, contexts = read_catalogues(paths)
    language = language or '%s_%s' % (lang, lang.upper())
    if refresh:
        with tempfile.TemporaryDirectory() as tmp:
            merged = os.path.join(tmp, 'merged.ts')
            write_catalogue(merged, language, contexts)
            subprocess.run([lupdate, '-silent', '-locations', 'none', '-no-obsolete', src, '-ts', merged],
                           check=True)
            language, contexts = read_catalogues([merged])
    placed, notes = placement(contexts, declarations(src), uses(lupdate, src))
    for note in notes:
        print('note: ' + note)
    by_area = collections.defaultdict(dict)
    for name, messages in contexts.items():
        area = placed.get(name)
        if area is None:
            # Nothing in the sources knows the context (only without a refresh): it stays where it is.
            area = next((os.path.splitext(os.path.basename(p))[0] for p in paths if any(
                c.findtext('name') == name for c in ET.parse(p).getroot().findall('context'))), None)
            if area not in areas(src):
                sys.exit('context %s: no source declares or uses it, and %s.ts is no area' % (name, area))
        by_area[area][name] = messages
    folder = os.path.join(translations, lang)
    os.makedirs(folder, exist_ok=True)
    written = set()
    for area, area_contexts in sorted(by_area.items()):
        path = os.path.join(folder, area + '.ts')
        write_catalogue(path, language, area_contexts)
        written.add(os.path.abspath(path))
    for path in paths:
        if os.path.abspath(path) not in written:
            os.remove(path)
    total = sum(len(m) for m in contexts.values())
    todo = sum(1 for m in contexts.values() for msg in m if not finished(msg))
    print('%s: %d texts in %d catalogues, %d untranslated' % (folder, total, len(by_area), todo))


if __name__ == '__main__':
    main(sys.argv[1:])
