#!/usr/bin/env python3
"""Every translatable text of the sources and forms has a finished German translation.

Extracts the texts as the kyt-lupdate target does (lupdate over src/ with its forms) into a
temporary folder and looks each one up in the language's catalogues <lang>/*.ts. Lists what is
missing. The catalogues must be laid out as scripts/split-catalogues.py writes them: each named
for an area of the sources, each context in exactly one of them, the one of its area.
With a glossary (translations/glossary-<lang>.txt) it also lists every text that names a
glossary thing another way, and the manual's pages for the language (help/manual/<lang>)
that use a rejected word or quote an English program text the program shows translated.
Usage: check-catalogue.py <lupdate> <project folder> <lang>
"""
import glob
import html
import importlib.util
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(path):
    for ctx in ET.parse(path).getroot().findall('context'):
        name = ctx.findtext('name')
        for msg in ctx.findall('message'):
            tr = msg.find('translation')
            forms = [n.text or '' for n in tr.findall('numerusform')] or [tr.text or '']
            yield name, msg.findtext('source'), tr.get('type'), all(f.strip() for f in forms)


def catalogues(translations, lang):
    return sorted(glob.glob(os.path.join(translations, lang, '*.ts')))


def main():
    lupdate, project, lang = sys.argv[1:4]
    translations = os.path.join(project, 'resources', 'translations')
    done = set()
    for path in catalogues(translations, lang):
        for ctx, src, kind, filled in messages(path):
            if kind not in ('unfinished', 'obsolete', 'vanished') and filled:
                done.add((ctx, src))
    with tempfile.TemporaryDirectory() as tmp:
        extracted = os.path.join(tmp, 'extract.ts')
        subprocess.run([lupdate, '-silent', '-locations', 'none', os.path.join(project, 'src'),
                        '-ts', extracted], check=True)
        wanted = [(c, s) for c, s, _, _ in messages(extracted)]
    missing = [(c, s) for c, s in wanted if (c, s) not in done]
    for c, s in missing:
        print('untranslated: %s: %r' % (c, s))
    print('%d texts, %d without a %s translation' % (len(wanted), len(missing), lang))
    problems = (layout_problems(lupdate, project, translations, lang) +
                glossary_problems(project, translations, lang) + manual_problems(project, translations, lang))
    for p in problems:
        print(p)
    return 1 if missing or problems else 0


def layout_problems(lupdate, project, translations, lang):
    """Catalogues named for no area, a context in two catalogues or in another area's."""
    spec = importlib.util.spec_from_file_location(
        'split_catalogues', os.path.join(project, 'scripts', 'split-catalogues.py'))
    split = importlib.util.module_from_spec(spec)
    sys.dont_write_bytecode = True  # no cache files in the source tree
    spec.loader.exec_module(split)
    src = os.path.join(project, 'src')
    areas = split.areas(src)
    problems = []
    for path in sorted(glob.glob(os.path.join(translations, '**', '*.ts'), recursive=True)):
        rel = os.path.relpath(path, translations)
        folder, name = os.path.split(rel)
        if not folder or os.sep in folder or os.path.splitext(name)[0] not in areas:
            problems.append('layout: %s is named for no area of the sources (%s)' % (rel, ', '.join(sorted(areas))))
    where = {}
    for path in catalogues(translations, lang):
        for ctx in ET.parse(path).getroot().findall('context'):
            where.setdefault(ctx.findtext('name'), []).append(os.path.basename(path))
    placed, _ = split.placement(where, split.declarations(src), split.uses(lupdate, src))
    for ctx, files in sorted(where.items()):
        if len(files) > 1:
            problems.append('layout: context %s is in %s' % (ctx, ' and '.join(files)))
        elif ctx in placed and files[0] != placed[ctx] + '.ts':
            problems.append('layout: context %s is in %s, not in %s.ts of its area' % (ctx, files[0], placed[ctx]))
    if problems:
        problems.append('layout: scripts/split-catalogues.py (ninja kyt-lupdate) sorts the catalogues by area')
    return problems


def plain(text):
    """A text as shown: mnemonic ampersands gone, white space folded."""
    return ' '.join(re.sub(r'&(?!&)', '', text or '').split())


def translated(translations, lang):
    """(context, source, translation) of every finished message of the language's catalogues."""
    for path in catalogues(translations, lang):
        for ctx in ET.parse(path).getroot().findall('context'):
            for msg in ctx.findall('message'):
                tr = msg.find('translation')
                if tr.get('type') in ('unfinished', 'obsolete', 'vanished'):
                    continue
                forms = [n.text or '' for n in tr.findall('numerusform')] or [tr.text or '']
                for form in forms:
                    yield os.path.basename(path), ctx.findtext('name'), msg.findtext('source'), form


def glossary(translations, lang):
    path = os.path.join(translations, 'glossary-%s.txt' % lang)
    if not os.path.exists(path):
        return []
    entries = []
    for line in open(path, encoding='utf-8'):
        if line.strip() and not line.startswith('#'):
            english, term, rejected = (line.rstrip('\n').split('\t') + ['', ''])[:3]
            entries.append((re.compile(english, re.I), term, re.compile(r'(?<![\w-])(?:%s)(?![\w-])' % rejected)
                            if rejected else None))
    return entries


def glossary_problems(project, translations, lang):
    problems = []
    entries = glossary(translations, lang)
    for path, ctx, src, tr in translated(translations, lang):
        for english, term, _ in entries:
            if english.search(plain(src)) and term.lower() not in plain(tr).lower():
                problems.append('glossary: %s: %s: %r is %r, not with %r' % (path, ctx, src, tr, term))
    manual = os.path.join(project, 'help', 'manual', lang)
    for page in sorted(glob.glob(os.path.join(manual, '*.html'))):
        text = html.unescape(re.sub(r'<[^>]*>', ' ', open(page, encoding='utf-8').read()))
        for _, term, rejected in entries:
            for m in rejected.finditer(text) if rejected else []:
                problems.append('glossary: %s: %r instead of %r' % (os.path.relpath(page, project), m.group(0), term))
    return problems


def manual_problems(project, translations, lang):
    """Program texts the manual quotes („…“) or names as controls (class "ui") must be
    the texts the program shows; a quote of data (<code> inside the quote) is left alone."""
    def bare(text):  # a label's colon and an entry's dots are left out in running text
        return re.sub(r'(:|\.\.\.|…)$', '', text)

    shown, german = {}, set()
    for _, _, src, tr in translated(translations, lang):
        for piece_src, piece_tr in zip(plain(src).split('@'), plain(tr).split('@')):
            german.add(bare(plain(piece_tr)))
            if piece_src and plain(piece_tr) != piece_src:
                shown.setdefault(bare(piece_src), plain(piece_tr))
    problems = []
    for page in sorted(glob.glob(os.path.join(project, 'help', 'manual', lang, '*.html'))):
        text = html.unescape(open(page, encoding='utf-8').read())
        for m in re.finditer(r'„(.*?)“|<(\w+) class="ui">(.*?)</\2>', text, re.S):
            inner = m.group(1) if m.group(1) is not None else m.group(3)
            if '<code>' in inner:
                continue
            quote = bare(plain(re.sub(r'<[^>]*>', '', inner)))
            if quote in shown and quote not in german:
                problems.append('manual: %s quotes %r, the program shows %r' % (
                    os.path.relpath(page, project), quote, shown[quote]))
    return problems


if __name__ == '__main__':
    sys.exit(main())
