<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>PackageCheckDialog</name>
    <message>
        <source>Package check</source>
        <translation>Paketprüfung</translation>
    </message>
    <message>
        <source>&amp;Findings (double-click one to go to its field, row or script):</source>
        <translation>&amp;Befunde (ein Doppelklick springt zu Feld, Zeile oder Skript):</translation>
    </message>
    <message>
        <source>Double-click a finding (or press Enter) to go to its field, row or script</source>
        <translation>Doppelklick auf einen Befund (oder Enter) springt zu seinem Feld, seiner Zeile oder seinem Skript</translation>
    </message>
    <message>
        <source>Severity</source>
        <translation>Schweregrad</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Where</source>
        <translation>Stelle</translation>
    </message>
    <message>
        <source>Check the package again with the data of the main window (F7)</source>
        <translation>Das Paket mit den Daten des Hauptfensters erneut prüfen (F7)</translation>
    </message>
    <message>
        <source>Check &amp;again</source>
        <translation>&amp;Erneut prüfen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>kyt::PackageCheckDialog</name>
    <message>
        <source>The package has not been checked yet.</source>
        <translation>Das Paket wurde noch nicht geprüft.</translation>
    </message>
    <message>
        <source>Checked %1 at %2: no findings.</source>
        <translation>%1 geprüft um %2: keine Befunde.</translation>
    </message>
    <message>
        <source>Checked %1 at %2: errors: %3, warnings: %4, notes: %5.</source>
        <translation>%1 geprüft um %2: Fehler: %3, Warnungen: %4, Hinweise: %5.</translation>
    </message>
    <message>
        <source>%1 (overridden: %2)</source>
        <translation>%1 (übergangen: %2)</translation>
    </message>
</context>
</TS>
