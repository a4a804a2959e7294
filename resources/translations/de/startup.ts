<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
    <message>
        <source>Offline mode: start a new project or open an existing one.</source>
        <translation>Offline-Modus: Beginnen Sie ein neues Projekt oder öffnen Sie ein vorhandenes.</translation>
    </message>
    <message>
        <source>Open the manual (F1)</source>
        <translation>Das Handbuch öffnen (F1)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>Hil&amp;fe</translation>
    </message>
</context>
</TS>
