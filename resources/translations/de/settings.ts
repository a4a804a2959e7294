<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Config ser&amp;ver:</source>
        <translation>Config-&amp;Server:</translation>
    </message>
    <message>
        <source>Name or address of the vesk config server</source>
        <translation>Name oder Adresse des vesk-Config-Servers</translation>
    </message>
    <message>
        <source>SSH &amp;port:</source>
        <translation>SSH-P&amp;ort:</translation>
    </message>
    <message>
        <source>Port of the server&apos;s SSH service (22 by default)</source>
        <translation>Port des SSH-Dienstes auf dem Server (standardmäßig 22)</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Benutzer:</translation>
    </message>
    <message>
        <source>User name on the server</source>
        <translation>Benutzername auf dem Server</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>Pass&amp;wort:</translation>
    </message>
    <message>
        <source>Password of the user on the server</source>
        <translation>Passwort des Benutzers auf dem Server</translation>
    </message>
    <message>
        <source>Use SSH &amp;key file:</source>
        <translation>SSH-Schlüssel&amp;datei verwenden:</translation>
    </message>
    <message>
        <source>Log in with a private key file instead of the password</source>
        <translation>Mit einer privaten Schlüsseldatei statt mit dem Passwort anmelden</translation>
    </message>
    <message>
        <source>Private key file used for the SSH login</source>
        <translation>Private Schlüsseldatei für die SSH-Anmeldung</translation>
    </message>
    <message>
        <source>Choose the private key file</source>
        <translation>Private Schlüsseldatei auswählen</translation>
    </message>
    <message>
        <source>Server type:</source>
        <translation>Servertyp:</translation>
    </message>
    <message>
        <source>Current server (sudo)</source>
        <translation>Aktueller Server (sudo)</translation>
    </message>
    <message>
        <source>The user runs the server tools with sudo</source>
        <translation>Der Benutzer startet die Serverwerkzeuge mit sudo</translation>
    </message>
    <message>
        <source>Older server (root password)</source>
        <translation>Älterer Server (root-Passwort)</translation>
    </message>
    <message>
        <source>The server tools are run as root with the root password</source>
        <translation>Die Serverwerkzeuge laufen mit dem root-Passwort als root</translation>
    </message>
    <message>
        <source>sudo:</source>
        <translation>sudo:</translation>
    </message>
    <message>
        <source>With password</source>
        <translation>Mit Passwort</translation>
    </message>
    <message>
        <source>Without password</source>
        <translation>Ohne Passwort</translation>
    </message>
    <message>
        <source>&amp;Root password:</source>
        <translation>&amp;root-Passwort:</translation>
    </message>
    <message>
        <source>Password of root on an older server</source>
        <translation>Passwort von root auf einem älteren Server</translation>
    </message>
    <message>
        <source>Package format:</source>
        <translation>Paketformat:</translation>
    </message>
    <message>
        <source>vesk 4.1 and newer</source>
        <translation>vesk 4.1 und neuer</translation>
    </message>
    <message>
        <source>Workbench on the server:</source>
        <translation>Werkbank auf dem Server:</translation>
    </message>
    <message>
        <source>Workbench</source>
        <translation>Werkbank</translation>
    </message>
    <message>
        <source>Development folder</source>
        <translation>Entwicklungsordner</translation>
    </message>
    <message>
        <source>&amp;Development folder:</source>
        <translation>&amp;Entwicklungsordner:</translation>
    </message>
    <message>
        <source>Local path of the workbench folder with the package projects</source>
        <translation>Lokaler Pfad des Werkbank-Ordners mit den Paketprojekten</translation>
    </message>
    <message>
        <source>Choose the development folder</source>
        <translation>Entwicklungsordner auswählen</translation>
    </message>
    <message>
        <source>&amp;Local share base:</source>
        <translation>&amp;Lokale Freigabebasis:</translation>
    </message>
    <message>
        <source>Local folder under which the workbench share is mounted</source>
        <translation>Lokaler Ordner, unter dem die Werkbank-Freigabe eingehängt ist</translation>
    </message>
    <message>
        <source>Map the &amp;workbench share to a network drive</source>
        <translation>&amp;Werkbank-Freigabe als Netzlaufwerk verbinden</translation>
    </message>
    <message>
        <source>Windows: connect the server&apos;s workbench share as a network drive at start-up</source>
        <translation>Windows: die Werkbank-Freigabe des Servers beim Start als Netzlaufwerk verbinden</translation>
    </message>
    <message>
        <source>Package maintainer</source>
        <translation>Paketbetreuer</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>Name written into new changelog entries</source>
        <translation>Name, der in neue Changelog-Einträge geschrieben wird</translation>
    </message>
    <message>
        <source>&amp;Mail address:</source>
        <translation>&amp;Mailadresse:</translation>
    </message>
    <message>
        <source>Mail address written into new changelog entries</source>
        <translation>Mailadresse, die in neue Changelog-Einträge geschrieben wird</translation>
    </message>
    <message>
        <source>Changelog</source>
        <translation>Changelog</translation>
    </message>
    <message>
        <source>Use the &amp;extended changelog editor</source>
        <translation>Erweiterten &amp;Changelog-Editor verwenden</translation>
    </message>
    <message>
        <source>Edit the changelog as a table of entries instead of free text</source>
        <translation>Das Changelog als Tabelle von Einträgen statt als freien Text bearbeiten</translation>
    </message>
    <message>
        <source>Ask for a changelog entry when &amp;building</source>
        <translation>Beim &amp;Bauen nach einem Changelog-Eintrag fragen</translation>
    </message>
    <message>
        <source>Every build adds a changelog entry with a comment</source>
        <translation>Jeder Bau fügt einen Changelog-Eintrag mit Kommentar hinzu</translation>
    </message>
    <message>
        <source>Ask for a changelog entry when sa&amp;ving</source>
        <translation>Beim &amp;Speichern nach einem Changelog-Eintrag fragen</translation>
    </message>
    <message>
        <source>Every save adds a changelog entry with a comment</source>
        <translation>Jedes Speichern fügt einen Changelog-Eintrag mit Kommentar hinzu</translation>
    </message>
    <message>
        <source>Block recognition:</source>
        <translation>Blockerkennung:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Bauen</translation>
    </message>
    <message>
        <source>&amp;Build command:</source>
        <translation>&amp;Baubefehl:</translation>
    </message>
    <message>
        <source>Command that builds the package file in the project folder on the server</source>
        <translation>Befehl, der die Paketdatei im Projektordner auf dem Server baut</translation>
    </message>
    <message>
        <source>Installation</source>
        <translation>Installation</translation>
    </message>
    <message>
        <source>Use &amp;depot functions</source>
        <translation>&amp;Depotfunktionen verwenden</translation>
    </message>
    <message>
        <source>Install, uninstall and upload on chosen depots with the server&apos;s depot tools</source>
        <translation>Mit den Depotwerkzeugen des Servers auf ausgewählten Depots installieren, deinstallieren und hochladen</translation>
    </message>
    <message>
        <source>&amp;Refresh depot list</source>
        <translation>Depotliste aktualisie&amp;ren</translation>
    </message>
    <message>
        <source>Fetch the list of depots from the server again</source>
        <translation>Die Liste der Depots erneut vom Server holen</translation>
    </message>
    <message>
        <source>&amp;Install command:</source>
        <translation>&amp;Installationsbefehl:</translation>
    </message>
    <message>
        <source>Install + se&amp;tup command:</source>
        <translation>Installation + &amp;Setup-Befehl:</translation>
    </message>
    <message>
        <source>&amp;Uninstall command:</source>
        <translation>Deins&amp;tallationsbefehl:</translation>
    </message>
    <message>
        <source>Up&amp;load command:</source>
        <translation>Hoch&amp;ladebefehl:</translation>
    </message>
    <message>
        <source>Output and scheduler</source>
        <translation>Ausgabe und Zeitplaner</translation>
    </message>
    <message>
        <source>Show the &amp;output of server commands</source>
        <translation>Ausgabe der Serverbefehle an&amp;zeigen</translation>
    </message>
    <message>
        <source>Show what the server commands print while they run</source>
        <translation>Anzeigen, was die Serverbefehle während der Ausführung ausgeben</translation>
    </message>
    <message>
        <source>&amp;Always reload clients and products for the scheduler</source>
        <translation>Clients und Produkte für den Zeitplaner immer &amp;neu laden</translation>
    </message>
    <message>
        <source>Fetch clients and products from the server each time the scheduler opens</source>
        <translation>Clients und Produkte bei jedem Öffnen des Zeitplaners vom Server holen</translation>
    </message>
    <message>
        <source>&amp;Wake-on-LAN lead time (minutes):</source>
        <translation>&amp;Wake-on-LAN-Vorlaufzeit (Minuten):</translation>
    </message>
    <message>
        <source>Minutes between the wake-up and the scheduled action</source>
        <translation>Minuten zwischen dem Aufwecken und der geplanten Aktion</translation>
    </message>
    <message>
        <source>Script editor</source>
        <translation>Skripteditor</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>&amp;Internal editor</source>
        <translation>&amp;Interner Editor</translation>
    </message>
    <message>
        <source>E&amp;xternal editor</source>
        <translation>E&amp;xterner Editor</translation>
    </message>
    <message>
        <source>S&amp;yntax highlighting</source>
        <translation>S&amp;yntaxhervorhebung</translation>
    </message>
    <message>
        <source>Code &amp;folding</source>
        <translation>Code-&amp;Faltung</translation>
    </message>
    <message>
        <source>External editor</source>
        <translation>Externer Editor</translation>
    </message>
    <message>
        <source>&amp;Program:</source>
        <translation>Pro&amp;gramm:</translation>
    </message>
    <message>
        <source>Path of the external script editor</source>
        <translation>Pfad des externen Skripteditors</translation>
    </message>
    <message>
        <source>Choose the editor program</source>
        <translation>Editorprogramm auswählen</translation>
    </message>
    <message>
        <source>&amp;Options:</source>
        <translation>&amp;Optionen:</translation>
    </message>
    <message>
        <source>Words passed to the editor before the script path</source>
        <translation>Wörter, die dem Editor vor dem Skriptpfad übergeben werden</translation>
    </message>
    <message>
        <source>&amp;Attach the script path directly to the last option</source>
        <translation>Skriptpfad &amp;direkt an die letzte Option anhängen</translation>
    </message>
    <message>
        <source>Without a blank: --path= becomes --path=/folder/script</source>
        <translation>Ohne Leerzeichen: aus --path= wird --path=/ordner/skript</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Meldungen</translation>
    </message>
    <message>
        <source>Do not show &amp;error messages</source>
        <translation>&amp;Fehlermeldungen nicht anzeigen</translation>
    </message>
    <message>
        <source>Do not show &amp;warnings</source>
        <translation>&amp;Warnungen nicht anzeigen</translation>
    </message>
    <message>
        <source>Do not show &amp;information messages</source>
        <translation>&amp;Informationsmeldungen nicht anzeigen</translation>
    </message>
    <message>
        <source>Do not show the warning about scheduled &amp;jobs</source>
        <translation>Warnung zu &amp;geplanten Aufträgen nicht anzeigen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>&amp;Language:</source>
        <translation>&amp;Sprache:</translation>
    </message>
    <message>
        <source>Language of the program; it changes at once</source>
        <translation>Sprache des Programms; sie wechselt sofort</translation>
    </message>
    <message>
        <source>Log file</source>
        <translation>Protokolldatei</translation>
    </message>
    <message>
        <source>Always write a lo&amp;g file</source>
        <translation>I&amp;mmer eine Protokolldatei schreiben</translation>
    </message>
    <message>
        <source>Write a log file on every start</source>
        <translation>Bei jedem Start eine Protokolldatei schreiben</translation>
    </message>
    <message>
        <source>Log &amp;file:</source>
        <translation>Protokoll&amp;datei:</translation>
    </message>
    <message>
        <source>Path of the log file</source>
        <translation>Pfad der Protokolldatei</translation>
    </message>
    <message>
        <source>Choose the folder of the log file</source>
        <translation>Ordner der Protokolldatei auswählen</translation>
    </message>
    <message>
        <source>Log le&amp;vel:</source>
        <translation>Protokollst&amp;ufe:</translation>
    </message>
    <message>
        <source>Lowest level written to the log file; takes effect at the next start</source>
        <translation>Niedrigste Stufe, die in die Protokolldatei geschrieben wird; gilt ab dem nächsten Start</translation>
    </message>
    <message>
        <source>Internet</source>
        <translation>Internet</translation>
    </message>
    <message>
        <source>Updates</source>
        <translation>Aktualisierungen</translation>
    </message>
    <message>
        <source>Check for &amp;updates at start-up</source>
        <translation>Beim Start nach Ak&amp;tualisierungen suchen</translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>Use a &amp;proxy server</source>
        <translation>Pro&amp;xyserver verwenden</translation>
    </message>
    <message>
        <source>Se&amp;rver:</source>
        <translation>&amp;Server:</translation>
    </message>
    <message>
        <source>P&amp;ort:</source>
        <translation>P&amp;ort:</translation>
    </message>
    <message>
        <source>Us&amp;er:</source>
        <translation>B&amp;enutzer:</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Close without saving</source>
        <translation>Schließen, ohne zu speichern</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>S&amp;peichern</translation>
    </message>
    <message>
        <source>Save the settings and close</source>
        <translation>Einstellungen speichern und schließen</translation>
    </message>
    <message>
        <source>Select development folder</source>
        <translation>Entwicklungsordner auswählen</translation>
    </message>
    <message>
        <source>Choose keyfile</source>
        <translation>Schlüsseldatei auswählen</translation>
    </message>
    <message>
        <source>Choose Scripteditor</source>
        <translation>Skripteditor auswählen</translation>
    </message>
    <message>
        <source>Select logfile folder</source>
        <translation>Ordner für die Logdatei auswählen</translation>
    </message>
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
    <name>settingsController</name>
    <message>
        <source>There are unsaved changes! Do you really want to continue?</source>
        <translation>Es gibt ungespeicherte Änderungen! Wirklich fortfahren?</translation>
    </message>
</context>
</TS>
