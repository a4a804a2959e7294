<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ChangelogEntry</name>
    <message>
        <source>The details of an entry cannot contain the block marker: </source>
        <translation>Die Details eines Eintrags dürfen die Blockmarkierung nicht enthalten: </translation>
    </message>
    <message>
        <source>Status must be testing or stable: </source>
        <translation>Der Status muss testing oder stable sein: </translation>
    </message>
    <message>
        <source>Urgency doesn&apos;t contain block marker for extended mode: </source>
        <translation>Die Dringlichkeit enthält nicht die Blockmarkierung für den erweiterten Modus: </translation>
    </message>
</context>
<context>
    <name>ControlFileData</name>
    <message>
        <source>The control file is not valid UTF-8.</source>
        <translation>Die Steuerdatei ist kein gültiges UTF-8.</translation>
    </message>
    <message>
        <source>The control file is empty.</source>
        <translation>Die Steuerdatei ist leer.</translation>
    </message>
    <message>
        <source>The control file has no [Product] section.</source>
        <translation>Die Steuerdatei hat keinen Abschnitt [Product].</translation>
    </message>
    <message>
        <source>A later line of the description cannot begin with &quot;[&quot; or with a key of the control file: </source>
        <translation>Eine weitere Zeile der Beschreibung darf nicht mit „[“ oder mit einem Schlüssel der Steuerdatei beginnen: </translation>
    </message>
    <message>
        <source>A later line of the advice cannot begin with &quot;[&quot; or with a key of the control file: </source>
        <translation>Eine weitere Zeile des Hinweises darf nicht mit „[“ oder mit einem Schlüssel der Steuerdatei beginnen: </translation>
    </message>
    <message>
        <source>A line of the changelog cannot be a section header: </source>
        <translation>Eine Zeile des Changelogs darf keine Abschnittsüberschrift sein: </translation>
    </message>
    <message>
        <source>Converted freetext changelog entries:</source>
        <translation>Umgewandelte Freitext-Einträge des Changelogs:</translation>
    </message>
    <message>
        <source> * Initial entry</source>
        <translation> * Erster Eintrag</translation>
    </message>
    <message>
        <source>Converted</source>
        <translation>Umgewandelt</translation>
    </message>
    <message>
        <source>Changelog header has too few words: </source>
        <translation>Die Kopfzeile des Changelogs hat zu wenige Wörter: </translation>
    </message>
    <message>
        <source>id cannot be empty</source>
        <translation>Die ID darf nicht leer sein</translation>
    </message>
    <message>
        <source>name cannot be empty</source>
        <translation>Der Name darf nicht leer sein</translation>
    </message>
    <message>
        <source>type must be netboot or localboot</source>
        <translation>Der Typ muss netboot oder localboot sein</translation>
    </message>
    <message>
        <source>product version cannot be empty</source>
        <translation>Die Produktversion darf nicht leer sein</translation>
    </message>
    <message>
        <source>package version cannot be empty</source>
        <translation>Die Paketversion darf nicht leer sein</translation>
    </message>
    <message>
        <source>priority must be integer between -100 and 100</source>
        <translation>Die Priorität muss eine ganze Zahl zwischen -100 und 100 sein</translation>
    </message>
    <message>
        <source>licenseRequired must be True or False</source>
        <translation>licenseRequired muss True oder False sein</translation>
    </message>
    <message>
        <source>setup script has invalid file extension</source>
        <translation>Das Setup-Skript hat eine ungültige Dateiendung</translation>
    </message>
    <message>
        <source>uninstall script has invalid file extension</source>
        <translation>Das Deinstallationsskript hat eine ungültige Dateiendung</translation>
    </message>
    <message>
        <source>update script has invalid file extension</source>
        <translation>Das Update-Skript hat eine ungültige Dateiendung</translation>
    </message>
    <message>
        <source>always script has invalid file extension</source>
        <translation>Das Always-Skript hat eine ungültige Dateiendung</translation>
    </message>
    <message>
        <source>once script has invalid file extension</source>
        <translation>Das Once-Skript hat eine ungültige Dateiendung</translation>
    </message>
    <message>
        <source>custom script has invalid file extension</source>
        <translation>Das Custom-Skript hat eine ungültige Dateiendung</translation>
    </message>
    <message>
        <source>userLogin script has invalid file extension</source>
        <translation>Das UserLogin-Skript hat eine ungültige Dateiendung</translation>
    </message>
    <message>
        <source>changelog_style must be &apos;simple&apos; or &apos;extended&apos;</source>
        <translation>changelog_style muss &apos;simple&apos; oder &apos;extended&apos; sein</translation>
    </message>
    <message>
        <source>changelog_gettable cannot be used for simple changelog format</source>
        <translation>changelog_gettable kann mit dem einfachen Changelog-Format nicht verwendet werden</translation>
    </message>
    <message>
        <source>changelog_getlist cannot be used for simple changelog format</source>
        <translation>changelog_getlist kann mit dem einfachen Changelog-Format nicht verwendet werden</translation>
    </message>
</context>
<context>
    <name>PackageCheck</name>
    <message>
        <source>Offline: dependencies and versions were not checked against the server.</source>
        <translation>Offline: Abhängigkeiten und Versionen wurden nicht gegen den Server geprüft.</translation>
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
    <message>
        <source>result code %1</source>
        <translation>Ergebniscode %1</translation>
    </message>
    <message>
        <source>the query ended with exit status %1: %2</source>
        <translation>die Abfrage endete mit dem Exit-Status %1: %2</translation>
    </message>
    <message>
        <source>the answer is no product list: %1</source>
        <translation>die Antwort ist keine Produktliste: %1</translation>
    </message>
    <message>
        <source>The server&apos;s product list could not be read (%1): dependencies and versions were not checked against it.</source>
        <translation>Die Produktliste des Servers konnte nicht gelesen werden (%1): Abhängigkeiten und Versionen wurden nicht gegen sie geprüft.</translation>
    </message>
    <message>
        <source>the server accepts 1 to %1 lower-case letters, digits, &quot;-&quot;, &quot;_&quot; and &quot;.&quot;</source>
        <translation>der Server akzeptiert 1 bis %1 Kleinbuchstaben, Ziffern, „-“, „_“ und „.“</translation>
    </message>
    <message>
        <source>The product id &quot;%1&quot; is refused by the server: %2.</source>
        <translation>Der Server lehnt die Produkt-ID „%1“ ab: %2.</translation>
    </message>
    <message>
        <source>The product version &quot;%1&quot; is refused by the server: it accepts 1 to 32 lower-case letters, digits and &quot;.&quot;.</source>
        <translation>Der Server lehnt die Produktversion „%1“ ab: er akzeptiert 1 bis 32 Kleinbuchstaben, Ziffern und „.“.</translation>
    </message>
    <message>
        <source>The package version &quot;%1&quot; is refused by the server: it accepts 1 to 16 lower-case letters, digits and &quot;.&quot;.</source>
        <translation>Der Server lehnt die Paketversion „%1“ ab: er akzeptiert 1 bis 16 Kleinbuchstaben, Ziffern und „.“.</translation>
    </message>
    <message>
        <source>The required product &quot;%1&quot; is no product id the server accepts: %2.</source>
        <translation>Das benötigte Produkt „%1“ ist keine Produkt-ID, die der Server akzeptiert: %2.</translation>
    </message>
    <message>
        <source>The property name &quot;%1&quot; is refused by the server: it accepts 1 to %2 letters, digits, &quot;-&quot; and &quot;_&quot;.</source>
        <translation>Der Server lehnt den Eigenschaftsnamen „%1“ ab: er akzeptiert 1 bis %2 Buchstaben, Ziffern, „-“ und „_“.</translation>
    </message>
    <message>
        <source>The %1 statement names &quot;%2&quot;, which holds a variable set at run time: the reference was not checked.</source>
        <translation>Die Anweisung %1 nennt „%2“, das eine erst zur Laufzeit gesetzte Variable enthält: der Verweis wurde nicht geprüft.</translation>
    </message>
    <message>
        <source>The dependency section in line %1 repeats the one in line %2 byte for byte; the control file reader keeps only the first.</source>
        <translation>Der Abhängigkeitsabschnitt in Zeile %1 wiederholt den in Zeile %2 Byte für Byte; die Steuerdatei wird nur mit dem ersten gelesen.</translation>
    </message>
    <message>
        <source>The property section in line %1 repeats the one in line %2 byte for byte; the control file reader keeps only the first.</source>
        <translation>Der Eigenschaftsabschnitt in Zeile %1 wiederholt den in Zeile %2 Byte für Byte; die Steuerdatei wird nur mit dem ersten gelesen.</translation>
    </message>
    <message>
        <source>The package file of this version already exists and is older than &quot;%1&quot;: a build has to rebuild it, add a version or stop.</source>
        <translation>Die Paketdatei dieser Version gibt es schon, und sie ist älter als „%1“: ein Build muss sie neu bauen, eine Version hinzufügen oder abbrechen.</translation>
    </message>
    <message>
        <source>Overridden</source>
        <translation>Übergangen</translation>
    </message>
    <message>
        <source>The control file is not UTF-8: line %1 holds the byte 0x%2 at byte %3 of the line (saved as Latin-1 or Windows-1252?).</source>
        <translation>Die Steuerdatei ist kein UTF-8: Zeile %1 enthält das Byte 0x%2 an Byte %3 der Zeile (als Latin-1 oder Windows-1252 gespeichert?).</translation>
    </message>
    <message>
        <source>The control file reader refuses the file: %1</source>
        <translation>Die Steuerdatei wird abgelehnt: %1</translation>
    </message>
    <message>
        <source>The control file reader refuses line %1, &quot;%2&quot;: %3</source>
        <translation>Zeile %1 der Steuerdatei, „%2“, wird abgelehnt: %3</translation>
    </message>
    <message>
        <source>The default of the bool property &quot;%1&quot; is &quot;%2&quot;, not True or False (line %3).</source>
        <translation>Die Vorgabe der bool-Eigenschaft „%1“ ist „%2“, nicht True oder False (Zeile %3).</translation>
    </message>
    <message>
        <source>The package folder has no control file VESK/control.</source>
        <translation>Der Paketordner hat keine Steuerdatei VESK/control.</translation>
    </message>
    <message>
        <source>The control file VESK/control cannot be read.</source>
        <translation>Die Steuerdatei VESK/control kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no code of the package check.</source>
        <translation>„%1“ ist kein Code der Paketprüfung.</translation>
    </message>
    <message>
        <source>The override of %1 gives no reason (&quot;# reason&quot; at the end of the line): it does not apply.</source>
        <translation>Die Ausnahme für %1 nennt keinen Grund („# Grund“ am Zeilenende): sie gilt nicht.</translation>
    </message>
    <message>
        <source>The override of %1 matches no finding.</source>
        <translation>Die Ausnahme für %1 passt auf keinen Befund.</translation>
    </message>
    <message>
        <source>The control file could not be read.</source>
        <translation>Die Steuerdatei konnte nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>ProductDependency</name>
    <message>
        <source>Incorrect value for dependencyForAction: </source>
        <translation>Ungültiger Wert für dependencyForAction: </translation>
    </message>
    <message>
        <source>requiredProductId cannot be empty</source>
        <translation>requiredProductId darf nicht leer sein</translation>
    </message>
    <message>
        <source>Incorrect value for requiredAction: </source>
        <translation>Ungültiger Wert für requiredAction: </translation>
    </message>
    <message>
        <source>Incorrect value for requiredInstallationStatus: </source>
        <translation>Ungültiger Wert für requiredInstallationStatus: </translation>
    </message>
    <message>
        <source>Incorrect value for requirementType: </source>
        <translation>Ungültiger Wert für requirementType: </translation>
    </message>
</context>
<context>
    <name>ProductProperty</name>
    <message>
        <source>The description of a property must be one line.</source>
        <translation>Die Beschreibung einer Eigenschaft muss einzeilig sein.</translation>
    </message>
    <message>
        <source>Name cannot be an empty string.</source>
        <translation>Der Name darf nicht leer sein.</translation>
    </message>
    <message>
        <source>Type must be unicode or bool: </source>
        <translation>Der Typ muss unicode oder bool sein: </translation>
    </message>
    <message>
        <source>Multivalue must be True or False: </source>
        <translation>Multivalue muss True oder False sein: </translation>
    </message>
    <message>
        <source>Editable must be True or False: </source>
        <translation>Editable muss True oder False sein: </translation>
    </message>
    <message>
        <source>Default must be True or False, if type=bool: </source>
        <translation>Der Standardwert muss bei type=bool True oder False sein: </translation>
    </message>
    <message>
        <source>Values must be a JSON list of texts: </source>
        <translation>Die Werte müssen eine JSON-Liste von Texten sein: </translation>
    </message>
    <message>
        <source>Default must be a JSON list of texts: </source>
        <translation>Der Standardwert muss eine JSON-Liste von Texten sein: </translation>
    </message>
</context>
<context>
    <name>ProgressHook</name>
    <message>
        <source>In progress:</source>
        <translation>In Arbeit:</translation>
    </message>
</context>
<context>
    <name>VeskProcessing</name>
    <message>
        <source>There are umlauts in some fields which can&apos;t be processed: build failed.</source>
        <translation>Einige Felder enthalten Umlaute, die nicht verarbeitet werden können: Bauen fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Backend error: installation failed.</source>
        <translation>Backend-Fehler: Installation fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Could not process &apos;install&apos; command.</source>
        <translation>Der Befehl &apos;install&apos; konnte nicht ausgeführt werden.</translation>
    </message>
    <message>
        <source>Package file error. Check log.</source>
        <translation>Fehler in der Paketdatei. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>Error during package extraction. Check log.</source>
        <translation>Fehler beim Entpacken des Pakets. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>Permission denied during vesk-makeproductfile. Check log or raise log level for vesk-makeproductfile.</source>
        <translation>Zugriff verweigert bei vesk-makeproductfile. Bitte das Protokoll prüfen oder die Protokollstufe für vesk-makeproductfile erhöhen.</translation>
    </message>
    <message>
        <source>Permission denied. Check log.</source>
        <translation>Zugriff verweigert. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>Network logon failed. Check log.</source>
        <translation>Netzwerkanmeldung fehlgeschlagen. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>Possible error: command or file not found. Check log.</source>
        <translation>Möglicher Fehler: Befehl oder Datei nicht gefunden. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>Failed to get ip address for host. Check log.</source>
        <translation>Die IP-Adresse des Rechners konnte nicht ermittelt werden. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>Failed to execute vesk command. Check log.</source>
        <translation>Der vesk-Befehl konnte nicht ausgeführt werden. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>The requested product action is not possible, because it is currently locked on the server. Check log.</source>
        <translation>Die gewünschte Produktaktion ist nicht möglich, weil das Produkt auf dem Server gerade gesperrt ist. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>The sudo password was refused by the server. The rights were not set. See Log for details.</source>
        <translation>Der Server hat das sudo-Passwort abgelehnt. Die Rechte wurden nicht gesetzt. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>sudo on the server asks for a password. The rights were not set. See Log for details.</source>
        <translation>sudo verlangt auf dem Server ein Passwort. Die Rechte wurden nicht gesetzt. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The command was ended by a signal on the server. See Log for details.</source>
        <translation>Der Befehl wurde auf dem Server durch ein Signal beendet. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The server refused to shut down or restart. See Log for details.</source>
        <translation>Der Server hat das Herunterfahren oder den Neustart verweigert. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The file %1 could not be created on the server. Nothing was unlocked. See Log for details.</source>
        <translation>Die Datei %1 konnte auf dem Server nicht angelegt werden. Nichts wurde entsperrt. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The product objects could not be written to %1 on the server. Nothing was unlocked. See Log for details.</source>
        <translation>Die Produktobjekte konnten auf dem Server nicht nach %1 geschrieben werden. Nichts wurde entsperrt. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The deploy script %1 could not be removed from the server; it holds the administrator password. Remove it by hand.</source>
        <translation>Das Verteilungsskript %1 konnte nicht vom Server entfernt werden; es enthält das Administratorpasswort. Bitte von Hand löschen.</translation>
    </message>
    <message>
        <source>The deploy log %1 could not be created on the server. See Log for details.</source>
        <translation>Das Verteilungsprotokoll %1 konnte auf dem Server nicht angelegt werden. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The server refused %1 of %2 AT jobs:</source>
        <translation>Der Server hat %1 von %2 AT-Aufträgen abgelehnt:</translation>
    </message>
    <message>
        <source>... and %1 more (see Log).</source>
        <translation>... und %1 weitere (siehe Protokoll).</translation>
    </message>
    <message>
        <source>No AT job was created.</source>
        <translation>Es wurde kein AT-Auftrag angelegt.</translation>
    </message>
    <message>
        <source>These %1 AT jobs were created and stay scheduled:</source>
        <translation>Diese %1 AT-Aufträge wurden angelegt und bleiben eingeplant:</translation>
    </message>
    <message>
        <source>job %1</source>
        <translation>Auftrag %1</translation>
    </message>
    <message>
        <source>The server refused to list the AT jobs: %1</source>
        <translation>Der Server hat die Auflistung der AT-Aufträge abgelehnt: %1</translation>
    </message>
    <message>
        <source>The server did not remove every AT job: %1</source>
        <translation>Der Server hat nicht alle AT-Aufträge entfernt: %1</translation>
    </message>
    <message>
        <source>no answer from at</source>
        <translation>keine Antwort von at</translation>
    </message>
    <message>
        <source>The job script could not be written to the server. See Log for details.</source>
        <translation>Das Auftragsskript konnte nicht auf den Server geschrieben werden. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>Invalid date or time for the jobs. See Log for details.</source>
        <translation>Ungültiges Datum oder ungültige Uhrzeit für die Aufträge. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The deploy script could not be written to the server. See Log for details.</source>
        <translation>Das Verteilungsskript konnte nicht auf den Server geschrieben werden. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>Error during command execution. Check Log for details.</source>
        <translation>Fehler bei der Ausführung des Befehls. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>Invalid package name. See Log for details.</source>
        <translation>Ungültiger Paketname. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>vesk package update process already running.</source>
        <translation>Der vesk-Paketaktualisierungsprozess läuft bereits.</translation>
    </message>
    <message>
        <source>Package has been build before. It will not be overwritten!</source>
        <translation>Das Paket wurde bereits gebaut. Es wird nicht überschrieben!</translation>
    </message>
    <message>
        <source>Package file could not be found!</source>
        <translation>Die Paketdatei wurde nicht gefunden!</translation>
    </message>
    <message>
        <source>Copying file to:</source>
        <translation>Datei wird kopiert nach:</translation>
    </message>
    <message>
        <source>Extracting...</source>
        <translation>Wird entpackt...</translation>
    </message>
    <message>
        <source>Command executed.</source>
        <translation>Befehl ausgeführt.</translation>
    </message>
    <message>
        <source>Error establishing SSH connection. See Log for details.</source>
        <translation>Fehler beim Aufbau der SSH-Verbindung. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The working directory could not be entered on the server. See Log for details.</source>
        <translation>Das Arbeitsverzeichnis auf dem Server konnte nicht betreten werden. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>Unexpected error during job processing. See Log for details.</source>
        <translation>Unerwarteter Fehler bei der Auftragsverarbeitung. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>Command not found. See Log for details.</source>
        <translation>Befehl nicht gefunden. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>Undefined error occurred. Check log.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>The AT job list of the server could not be read. See Log for details.</source>
        <translation>Die AT-Auftragsliste des Servers konnte nicht gelesen werden. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>The host groups of the server could not be read. No AT job was created. See Log for details.</source>
        <translation>Die Rechnergruppen des Servers konnten nicht gelesen werden. Es wurde kein AT-Auftrag angelegt. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>These are host groups of the server, not clients: %1
Choose the clients of a group. No AT job was created.</source>
        <translation>Dies sind Rechnergruppen des Servers, keine Clients: %1
Bitte die Clients einer Gruppe wählen. Es wurde kein AT-Auftrag angelegt.</translation>
    </message>
    <message>
        <source>The server could not work out the time %1 (is it a time of that day in the server&apos;s time zone?): %2
No AT job was created.</source>
        <translation>Der Server konnte die Zeit %1 nicht bestimmen (gibt es diese Uhrzeit an dem Tag in der Zeitzone des Servers?): %2
Es wurde kein AT-Auftrag angelegt.</translation>
    </message>
    <message>
        <source>The server&apos;s time could not be read. See Log for details.</source>
        <translation>Die Uhrzeit des Servers konnte nicht gelesen werden. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>These lines were skipped (no valid client name or IPv4 address):</source>
        <translation>Diese Zeilen wurden übersprungen (kein gültiger Clientname und keine gültige IPv4-Adresse):</translation>
    </message>
    <message>
        <source>Nothing was deployed.</source>
        <translation>Es wurde nichts verteilt.</translation>
    </message>
    <message>
        <source>The objects of product %1 could not be read on the server (exit status %2). Nothing more was unlocked. See Log for details.</source>
        <translation>Die Objekte des Produkts %1 konnten auf dem Server nicht gelesen werden (Exit-Status %2). Es wurde nichts weiter entsperrt. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>Product %1 was not uninstalled.</source>
        <translation>Produkt %1 wurde nicht deinstalliert.</translation>
    </message>
    <message>
        <source>Not attempted: %1</source>
        <translation>Nicht versucht: %1</translation>
    </message>
    <message>
        <source>Uninstalled before: %1</source>
        <translation>Zuvor deinstalliert: %1</translation>
    </message>
    <message>
        <source>The depots of the server could not be read. See Log for details.</source>
        <translation>Die Depots des Servers konnten nicht gelesen werden. Bitte das Protokoll prüfen.</translation>
    </message>
    <message>
        <source>No depot of the server matches &quot;%1&quot;: no locked products listed.</source>
        <translation>Kein Depot des Servers passt zu „%1“: es werden keine gesperrten Produkte aufgelistet.</translation>
    </message>
    <message>
        <source>The server said: %1</source>
        <translation>Der Server meldete: %1</translation>
    </message>
    <message>
        <source>The command failed on the server (exit status %1).</source>
        <translation>Der Befehl ist auf dem Server gescheitert (Exit-Status %1).</translation>
    </message>
    <message>
        <source>It said nothing. See Log for details.</source>
        <translation>Er meldete nichts. Bitte das Protokoll prüfen.</translation>
    </message>
</context>
</TS>
