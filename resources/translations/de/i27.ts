<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;Check package</source>
        <translation>Pa&amp;ket prüfen</translation>
    </message>
    <message>
        <source>List what would break the package before it is built or rolled out</source>
        <translation>Listet, was das Paket beim Bauen oder Verteilen scheitern ließe</translation>
    </message>
</context>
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
    <name>SettingsDialog</name>
    <message>
        <source>Chec&amp;k the package before building</source>
        <translation>Paket vor dem Bauen p&amp;rüfen</translation>
    </message>
    <message>
        <source>Every build first runs the package check and asks before building a package with errors</source>
        <translation>Jeder Build prüft zuerst das Paket und fragt nach, bevor ein Paket mit Fehlern gebaut wird</translation>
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
</context>
<context>
    <name>mainController</name>
    <message>
        <source>The package check found %1 errors (see the findings list).@@Build the package anyway?</source>
        <translation>Die Paketprüfung hat %1 Fehler gefunden (siehe Befundliste).@@Das Paket trotzdem bauen?</translation>
    </message>
    <message>
        <source>Show the &amp;package check</source>
        <translation>Paket&amp;prüfung anzeigen</translation>
    </message>
</context>
<context>
    <name>PackageCheck</name>
    <message>
        <source>Offline: dependencies and versions were not checked against the server.</source>
        <translation>Offline: Abhängigkeiten und Versionen wurden nicht gegen den Server geprüft.</translation>
    </message>
    <message>
        <source>The server&apos;s product list could not be read (result code %1): dependencies and versions were not checked against it.</source>
        <translation>Die Produktliste des Servers war nicht lesbar (Ergebniscode %1): Abhängigkeiten und Versionen wurden nicht gegen sie geprüft.</translation>
    </message>
    <message>
        <source>The server&apos;s product list has not been read yet: dependencies and versions were not checked against it.</source>
        <translation>Die Produktliste des Servers wurde noch nicht gelesen: Abhängigkeiten und Versionen wurden nicht gegen sie geprüft.</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; holds blanks or characters outside A-Z, a-z, 0-9, &quot;.&quot;, &quot;_&quot; and &quot;-&quot;: the server&apos;s tools may mishandle it.</source>
        <translation>Der Name „%1“ enthält Leerzeichen oder Zeichen außer A-Z, a-z, 0-9, „.“, „_“ und „-“: die Werkzeuge des Servers behandeln ihn womöglich falsch.</translation>
    </message>
    <message>
        <source>The symbolic link points to &quot;%1&quot;, which does not exist.</source>
        <translation>Der symbolische Link zeigt auf „%1“, das es nicht gibt.</translation>
    </message>
    <message>
        <source>The build cannot read this folder.</source>
        <translation>Der Build kann diesen Ordner nicht lesen.</translation>
    </message>
    <message>
        <source>The build cannot read this file.</source>
        <translation>Der Build kann diese Datei nicht lesen.</translation>
    </message>
    <message>
        <source>The %1 script &quot;%2&quot; is not in CLIENT_DATA.</source>
        <translation>Das Skript „%2“ (%1) liegt nicht in CLIENT_DATA.</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source>Uninstall</source>
        <translation>Deinstallation</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Always</source>
        <translation>Immer</translation>
    </message>
    <message>
        <source>Once</source>
        <translation>Einmalig</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>User login</source>
        <translation>Anmeldung</translation>
    </message>
    <message>
        <source>The %1 statement names &quot;%2&quot;, which is not in CLIENT_DATA.</source>
        <translation>Die %1-Anweisung nennt „%2“, das nicht in CLIENT_DATA liegt.</translation>
    </message>
    <message>
        <source>No script field and no other script names this script.</source>
        <translation>Kein Skriptfeld und kein anderes Skript verwendet dieses Skript.</translation>
    </message>
    <message>
        <source>Property &quot;%1&quot; is defined more than once (first in row %2).</source>
        <translation>Die Eigenschaft „%1“ ist mehrfach definiert (zuerst in Zeile %2).</translation>
    </message>
    <message>
        <source>The default of the bool property &quot;%1&quot; is &quot;%2&quot;, not True or False.</source>
        <translation>Die Vorgabe der bool-Eigenschaft „%1“ ist „%2“, nicht True oder False.</translation>
    </message>
    <message>
        <source>Property &quot;%1&quot; takes a single value but has %2 defaults.</source>
        <translation>Die Eigenschaft „%1“ nimmt nur einen Wert, hat aber %2 Vorgaben.</translation>
    </message>
    <message>
        <source>The default &quot;%1&quot; of property &quot;%2&quot; is not among its values, and the property is not editable.</source>
        <translation>Die Vorgabe „%1“ der Eigenschaft „%2“ steht nicht unter ihren Werten, und die Eigenschaft ist nicht editierbar.</translation>
    </message>
    <message>
        <source>The %1 action depends on the product itself.</source>
        <translation>Die Aktion %1 hängt vom Produkt selbst ab.</translation>
    </message>
    <message>
        <source>The %1 action depends on &quot;%2&quot; twice (first in row %3).</source>
        <translation>Die Aktion %1 hängt zweimal von „%2“ ab (zuerst in Zeile %3).</translation>
    </message>
    <message>
        <source>The newest changelog entry is for version %1, the package is %2.</source>
        <translation>Der neueste Changelog-Eintrag gilt der Version %1, das Paket ist %2.</translation>
    </message>
    <message>
        <source>The package file of this version already exists and is older than the control file: a build has to rebuild it, add a version or stop.</source>
        <translation>Die Paketdatei dieser Version gibt es schon, und sie ist älter als die Steuerdatei: ein Build muss sie neu bauen, eine Version hinzufügen oder abbrechen.</translation>
    </message>
    <message>
        <source>The package file of this version already exists and is older than a script: a build has to rebuild it, add a version or stop.</source>
        <translation>Die Paketdatei dieser Version gibt es schon, und sie ist älter als ein Skript: ein Build muss sie neu bauen, eine Version hinzufügen oder abbrechen.</translation>
    </message>
    <message>
        <source>The config server has %1 in version %2, newer than %3: installing this package is a downgrade.</source>
        <translation>Der Config-Server hat %1 in Version %2, neuer als %3: dieses Paket zu installieren ist ein Downgrade.</translation>
    </message>
    <message>
        <source>The config server does not know the product &quot;%1&quot;.</source>
        <translation>Der Config-Server kennt das Produkt „%1“ nicht.</translation>
    </message>
    <message>
        <source>field %1</source>
        <translation>Feld %1</translation>
    </message>
    <message>
        <source>dependency %1 (%2)</source>
        <translation>Abhängigkeit %1 (%2)</translation>
    </message>
    <message>
        <source>property %1 (%2)</source>
        <translation>Eigenschaft %1 (%2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Hinweis</translation>
    </message>
</context>
</TS>
