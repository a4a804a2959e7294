<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BaseController</name>
    <message>
        <source>This package version already exists! You have three possibilities:@@Rebuild@TAB@TAB= rebuild (overwrite) the existing one@Add version@TAB= auto-correct package version and build new one@Cancel@TAB= cancel build process</source>
        <translation>Diese Paketversion existiert bereits! Sie haben drei Möglichkeiten:@@Neu bauen@TAB@TAB= das vorhandene Paket neu bauen (überschreiben)@Version erhöhen@TAB= Paketversion automatisch erhöhen und neues Paket bauen@Abbrechen@TAB= Bauvorgang abbrechen</translation>
    </message>
</context>
<context>
    <name>ChangelogEntry</name>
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
        <translation>changelog_style muss 'simple' oder 'extended' sein</translation>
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
    <name>HelpViewer</name>
    <message>
        <source>&lt;html&gt;&lt;head&gt;&lt;title&gt;Error 404...&lt;/title&gt;&lt;/head&gt;&lt;body&gt;&lt;div align=&quot;center&quot;&gt;&lt;br&gt;&lt;br&gt;&lt;h1&gt;The page could not be found&lt;/h1&gt;&lt;br&gt;&lt;h3&gt;&apos;{0}&apos;&lt;/h3&gt;&lt;/div&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head&gt;&lt;title&gt;Fehler 404...&lt;/title&gt;&lt;/head&gt;&lt;body&gt;&lt;div align=&quot;center&quot;&gt;&lt;br&gt;&lt;br&gt;&lt;h1&gt;Die Seite wurde nicht gefunden&lt;/h1&gt;&lt;br&gt;&lt;h3&gt;'{0}'&lt;/h3&gt;&lt;/div&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>HelpViewer</source>
        <translation>Hilfeanzeige</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Leeren</translation>
    </message>
</context>
<context>
    <name>LogDialog</name>
    <message>
        <source>vesk Crateforge - Log</source>
        <translation>vesk Crateforge - Protokoll</translation>
    </message>
    <message>
        <source>Log level:</source>
        <translation>Protokollstufe:</translation>
    </message>
    <message>
        <source>Lowest level shown in the log pane, written to the error stream and to the log file</source>
        <translation>Niedrigste Stufe, die im Protokoll angezeigt, auf die Fehlerausgabe und in die Protokolldatei geschrieben wird</translation>
    </message>
    <message>
        <source>Add source file, function, line and process id to every line of the log pane</source>
        <translation>Jeder Zeile des Protokolls Quelldatei, Funktion, Zeile und Prozessnummer anfügen</translation>
    </message>
    <message>
        <source>Extended format</source>
        <translation>Erweitertes Format</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Server output</source>
        <translation>Serverausgabe</translation>
    </message>
    <message>
        <source>Program output</source>
        <translation>Programmausgabe</translation>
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
    <name>ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>ScriptTree</name>
    <message>
        <source>Script structure</source>
        <translation>Skriptstruktur</translation>
    </message>
</context>
<context>
    <name>StartupDialog</name>
    <message>
        <source>vesk Crateforge</source>
        <translation>vesk Crateforge</translation>
    </message>
    <message>
        <source>Start a project or open one of the server tools.</source>
        <translation>Beginnen Sie ein Projekt oder öffnen Sie eines der Serverwerkzeuge.</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Create a new package folder</source>
        <translation>Einen neuen Paketordner anlegen</translation>
    </message>
    <message>
        <source>&amp;New project</source>
        <translation>&amp;Neues Projekt</translation>
    </message>
    <message>
        <source>Open an existing package folder</source>
        <translation>Einen vorhandenen Paketordner öffnen</translation>
    </message>
    <message>
        <source>&amp;Open project</source>
        <translation>Projekt &amp;öffnen</translation>
    </message>
    <message>
        <source>Open one of the recently used package folders</source>
        <translation>Einen der zuletzt verwendeten Paketordner öffnen</translation>
    </message>
    <message>
        <source>&amp;Recent projects</source>
        <translation>&amp;Letzte Projekte</translation>
    </message>
    <message>
        <source>Change the program settings</source>
        <translation>Die Programmeinstellungen ändern</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>Server tools</source>
        <translation>Serverwerkzeuge</translation>
    </message>
    <message>
        <source>Compare and maintain the depots</source>
        <translation>Depots vergleichen und pflegen</translation>
    </message>
    <message>
        <source>&amp;Depot manager</source>
        <translation>&amp;Depotverwaltung</translation>
    </message>
    <message>
        <source>Plan product actions for clients</source>
        <translation>Produktaktionen für Clients planen</translation>
    </message>
    <message>
        <source>S&amp;cheduler</source>
        <translation>&amp;Zeitplaner</translation>
    </message>
    <message>
        <source>Create a package that depends on chosen products</source>
        <translation>Ein Paket erstellen, das von ausgewählten Produkten abhängt</translation>
    </message>
    <message>
        <source>&amp;Bundle creator</source>
        <translation>Bündel ers&amp;tellen</translation>
    </message>
    <message>
        <source>Install a package file on the server</source>
        <translation>Eine Paketdatei auf dem Server installieren</translation>
    </message>
    <message>
        <source>&amp;Install package</source>
        <translation>Paket &amp;installieren</translation>
    </message>
    <message>
        <source>Upload a package file to the server</source>
        <translation>Eine Paketdatei auf den Server hochladen</translation>
    </message>
    <message>
        <source>&amp;Upload package</source>
        <translation>Paket &amp;hochladen</translation>
    </message>
    <message>
        <source>Uninstall several products at once</source>
        <translation>Mehrere Produkte auf einmal deinstallieren</translation>
    </message>
    <message>
        <source>&amp;Quick uninstall</source>
        <translation>&amp;Schnelldeinstallation</translation>
    </message>
    <message>
        <source>Import a package file into the workbench</source>
        <translation>Eine Paketdatei in die Werkbank importieren</translation>
    </message>
    <message>
        <source>I&amp;mport package</source>
        <translation>Paket i&amp;mportieren</translation>
    </message>
    <message>
        <source>Install the client agent on computers</source>
        <translation>Den Client-Agenten auf Rechnern installieren</translation>
    </message>
    <message>
        <source>Deploy client &amp;agent</source>
        <translation>&amp;Client-Agent verteilen</translation>
    </message>
    <message>
        <source>Unlock products that are locked on a depot</source>
        <translation>Auf einem Depot gesperrte Produkte entsperren</translation>
    </message>
    <message>
        <source>&amp;Locked products</source>
        <translation>&amp;Gesperrte Produkte</translation>
    </message>
    <message>
        <source>Show the log window</source>
        <translation>Das Protokollfenster anzeigen</translation>
    </message>
    <message>
        <source>Show lo&amp;g</source>
        <translation>&amp;Protokoll anzeigen</translation>
    </message>
    <message>
        <source>Quit vesk Crateforge</source>
        <translation>vesk Crateforge beenden</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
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
        <translation>Der Befehl 'install' konnte nicht ausgeführt werden.</translation>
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
</context>
<context>
    <name>mainController</name>
    <message>
        <source>Project saved successfully!</source>
        <translation>Projekt erfolgreich gespeichert!</translation>
    </message>
</context>
</TS>
