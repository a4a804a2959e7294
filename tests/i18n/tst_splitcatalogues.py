#!/usr/bin/env python3
"""scripts/split-catalogues.py on a small source tree: catalogues by area, translations kept.

Usage: tst_splitcatalogues.py <lupdate> <project folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

LUPDATE, PROJECT = sys.argv[1:3]
SCRIPT = os.path.join(PROJECT, 'scripts', 'split-catalogues.py')

SOURCES = {
    # A context declared in core and used from a window folder too.
    'src/core/jobs.cpp': '''
#include <QCoreApplication>
struct JobTexts {
    Q_DECLARE_TR_FUNCTIONS(Jobs)
};
QString a() { return JobTexts::tr("Job failed"); }
''',
    'src/gui/depot/depotdialog.h': '''
#include <QDialog>
class DepotDialog : public QDialog {
    Q_OBJECT
public:
    QString b() { return tr("Depot"); }
};
''',
    'src/gui/depot/depotdialog.cpp': '''
#include <QCoreApplication>
QString c() { return QCoreApplication::translate("Jobs", "Job cancelled"); }
QString c2() { return QCoreApplication::translate("Jobs", "Job waiting"); }
QString d() { return QCoreApplication::translate("loose", "One"); }
QString e() { return QCoreApplication::translate("loose", "Two"); }
''',
    # A form's class names its context; the form lies in the shared GUI folder.
    'src/gui/log.ui': '''<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>LogDialog</class>
 <widget class="QDialog" name="LogDialog">
  <property name="windowTitle"><string>Log</string></property>
 </widget>
</ui>
''',
    # Borrows the window's context: the class's folder keeps it all the same.
    'src/control/base.cpp': '''
#include <QCoreApplication>
struct DepotTexts {
    Q_DECLARE_TR_FUNCTIONS(DepotDialog)
};
QString f() { return QCoreApplication::translate("loose", "Three"); }
QString g() { return DepotTexts::tr("Depot busy"); }
QString h() { return DepotTexts::tr("Depot gone"); }
''',
}

OLD_MAIN = '''<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Jobs</name>
    <message>
        <source>Job failed</source>
        <translation>Auftrag fehlgeschlagen</translation>
    </message>
    <message>
        <source>Gone from the sources</source>
        <translation>Nicht mehr da</translation>
    </message>
</context>
<context>
    <name>LogDialog</name>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
</context>
</TS>
'''

OLD_CHANGE = '''<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Jobs</name>
    <message>
        <source>Job cancelled</source>
        <translation>Auftrag &quot;abgebrochen&quot;</translation>
    </message>
    <message>
        <source>Job failed</source>
        <translation>Auftrag fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>DepotDialog</name>
    <message>
        <source>Depot</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>loose</name>
    <message>
        <source>One</source>
        <translation>Eins</translation>
    </message>
</context>
</TS>
'''


def catalogue(path):
    """{context: {source: (type, translation)}}"""
    out = {}
    for ctx in ET.parse(path).getroot().findall('context'):
        out[ctx.findtext('name')] = {m.findtext('source'): (m.find('translation').get('type'),
                                                            m.find('translation').text)
                                     for m in ctx.findall('message')}
    return out


class SplitCatalogues(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        for rel, text in SOURCES.items():
            path = os.path.join(self.root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
        self.translations = os.path.join(self.root, 'resources', 'translations')
        os.makedirs(os.path.join(self.translations, 'de'))
        self.write('veskcrateforge_de.ts', OLD_MAIN)
        self.write('de/i99.ts', OLD_CHANGE)

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, rel, text):
        with open(os.path.join(self.translations, rel), 'w', encoding='utf-8') as f:
            f.write(text)

    def split(self, *options):
        return subprocess.run([sys.executable, SCRIPT, *options, LUPDATE, self.root, 'de'],
                              capture_output=True, text=True)

    def files(self):
        return sorted(os.path.relpath(os.path.join(d, f), self.translations)
                      for d, _, fs in os.walk(self.translations) for f in fs)

    def test_catalogues_by_area_keep_translations(self):
        run = self.split()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.files(), ['de/core.ts', 'de/depot.ts', 'de/gui.ts'])
        de = lambda area: catalogue(os.path.join(self.translations, 'de', area + '.ts'))
        # The declaring folder's catalogue holds the context with the text used elsewhere.
        self.assertEqual(de('core'), {'Jobs': {'Job failed': (None, 'Auftrag fehlgeschlagen'),
                                               'Job cancelled': (None, 'Auftrag "abgebrochen"'),
                                               'Job waiting': ('unfinished', None)}})
        self.assertEqual(de('gui'), {'LogDialog': {'Log': (None, 'Protokoll')}})
        # A context nobody declares goes where it is used most; a new text waits for its translation.
        unfinished = ('unfinished', None)
        self.assertEqual(de('depot'), {'DepotDialog': {'Depot': unfinished, 'Depot busy': unfinished,
                                                       'Depot gone': unfinished},
                                       'loose': {'One': (None, 'Eins'), 'Two': unfinished, 'Three': unfinished}})

    def contents(self):
        out = {}
        for rel in self.files():
            with open(os.path.join(self.translations, rel), encoding='utf-8') as f:
                out[rel] = f.read()
        return out

    def test_second_run_changes_nothing(self):
        self.assertEqual(self.split().returncode, 0)
        before = self.contents()
        self.assertEqual(self.split().returncode, 0)
        self.assertEqual(self.contents(), before)

    def test_two_translations_of_one_text_stop_the_split(self):
        self.write('de/i99.ts', OLD_CHANGE.replace('Auftrag fehlgeschlagen', 'Fehler im Auftrag'))
        run = self.split()
        self.assertNotEqual(run.returncode, 0)
        self.assertIn('Job failed', run.stderr)
        self.assertEqual(self.files(), ['de/i99.ts', 'veskcrateforge_de.ts'])

    def test_without_refresh_every_message_is_kept(self):
        run = self.split('--no-refresh')
        self.assertEqual(run.returncode, 0, run.stderr)
        core = catalogue(os.path.join(self.translations, 'de', 'core.ts'))
        self.assertEqual(core['Jobs']['Gone from the sources'], (None, 'Nicht mehr da'))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
