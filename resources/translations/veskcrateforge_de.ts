<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
    <name>ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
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
        <source>New project</source>
        <translation>Neues Projekt</translation>
    </message>
    <message>
        <source>Open an existing package folder</source>
        <translation>Einen vorhandenen Paketordner öffnen</translation>
    </message>
    <message>
        <source>Open project</source>
        <translation>Projekt öffnen</translation>
    </message>
    <message>
        <source>Open one of the recently used package folders</source>
        <translation>Einen der zuletzt verwendeten Paketordner öffnen</translation>
    </message>
    <message>
        <source>Recent projects</source>
        <translation>Letzte Projekte</translation>
    </message>
    <message>
        <source>Change the program settings</source>
        <translation>Die Programmeinstellungen ändern</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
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
        <source>Depot manager</source>
        <translation>Depotverwaltung</translation>
    </message>
    <message>
        <source>Plan product actions for clients</source>
        <translation>Produktaktionen für Clients planen</translation>
    </message>
    <message>
        <source>Scheduler</source>
        <translation>Aufgabenplaner</translation>
    </message>
    <message>
        <source>Create a package that depends on chosen products</source>
        <translation>Ein Paket erstellen, das von ausgewählten Produkten abhängt</translation>
    </message>
    <message>
        <source>Bundle creator</source>
        <translation>Bündel erstellen</translation>
    </message>
    <message>
        <source>Install a package file on the server</source>
        <translation>Eine Paketdatei auf dem Server installieren</translation>
    </message>
    <message>
        <source>Install package</source>
        <translation>Paket installieren</translation>
    </message>
    <message>
        <source>Upload a package file to the server</source>
        <translation>Eine Paketdatei auf den Server hochladen</translation>
    </message>
    <message>
        <source>Upload package</source>
        <translation>Paket hochladen</translation>
    </message>
    <message>
        <source>Uninstall several products at once</source>
        <translation>Mehrere Produkte auf einmal deinstallieren</translation>
    </message>
    <message>
        <source>Quick uninstall</source>
        <translation>Schnell deinstallieren</translation>
    </message>
    <message>
        <source>Import a package file into the workbench</source>
        <translation>Eine Paketdatei in die Werkbank importieren</translation>
    </message>
    <message>
        <source>Import package</source>
        <translation>Paket importieren</translation>
    </message>
    <message>
        <source>Install the client agent on computers</source>
        <translation>Den Client-Agenten auf Rechnern installieren</translation>
    </message>
    <message>
        <source>Deploy client agent</source>
        <translation>Client-Agent verteilen</translation>
    </message>
    <message>
        <source>Unlock products that are locked on a depot</source>
        <translation>Auf einem Depot gesperrte Produkte entsperren</translation>
    </message>
    <message>
        <source>Locked products</source>
        <translation>Gesperrte Produkte</translation>
    </message>
    <message>
        <source>Show the log window</source>
        <translation>Das Protokollfenster anzeigen</translation>
    </message>
    <message>
        <source>Show log</source>
        <translation>Protokoll anzeigen</translation>
    </message>
    <message>
        <source>Quit vesk Crateforge</source>
        <translation>vesk Crateforge beenden</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
</context>
</TS>
