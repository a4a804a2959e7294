#!/usr/bin/env python3
"""Every translatable text of the sources and forms has a finished German translation.

Extracts the texts as the kyt-lupdate target does (lupdate over src/ and ui/, plus the
texts of translate() helpers) into a temporary folder and looks each one up in the
catalogues veskcrateforge_<lang>.ts and <lang>/*.ts. Lists what is missing.
Usage: check-catalogue.py <lupdate> <project folder> <lang>
"""
import glob
import os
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


def main():
    lupdate, project, lang = sys.argv[1:4]
    translations = os.path.join(project, 'resources', 'translations')
    done = set()
    for path in [os.path.join(translations, 'veskcrateforge_%s.ts' % lang)] + sorted(
            glob.glob(os.path.join(translations, lang, '*.ts'))):
        for ctx, src, kind, filled in messages(path):
            if kind not in ('unfinished', 'obsolete', 'vanished') and filled:
                done.add((ctx, src))
    with tempfile.TemporaryDirectory() as tmp:
        extracted = os.path.join(tmp, 'extract.ts')
        subprocess.run([lupdate, '-silent', '-locations', 'none', os.path.join(project, 'src'),
                        os.path.join(project, 'ui'), '-ts', extracted], check=True)
        wrapped = os.path.join(tmp, 'wrapped.ts')
        subprocess.run([sys.executable, os.path.join(project, 'scripts', 'lupdate-wrapped.py'),
                        os.path.join(project, 'src'), wrapped, lang], check=True, stdout=subprocess.DEVNULL)
        wanted = [(c, s) for path in (extracted, wrapped) for c, s, _, _ in messages(path)]
    missing = [(c, s) for c, s in wanted if (c, s) not in done]
    for c, s in missing:
        print('untranslated: %s: %r' % (c, s))
    print('%d texts, %d without a %s translation' % (len(wanted), len(missing), lang))
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
