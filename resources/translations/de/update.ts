<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Downloading: {0} Bytes: {1}</source>
        <translation>Herunterladen: {0} Bytes: {1}</translation>
    </message>
    <message>
        <source>Downloading: {0} - Bytes: {1} of {2}</source>
        <translation>Herunterladen: {0} - Bytes: {1} von {2}</translation>
    </message>
    <message>
        <source>Error while opening HTTPS connection...</source>
        <translation>Fehler beim Öffnen der HTTPS-Verbindung...</translation>
    </message>
    <message>
        <source>Error while opening update URL...</source>
        <translation>Fehler beim Öffnen der Update-Adresse...</translation>
    </message>
    <message>
        <source>Download interrupted: {0}</source>
        <translation>Herunterladen unterbrochen: {0}</translation>
    </message>
    <message>
        <source>Update check in progress...</source>
        <translation>Suche nach Aktualisierungen läuft...</translation>
    </message>
    <message>
        <source>No new program version available!</source>
        <translation>Keine neue Programmversion verfügbar!</translation>
    </message>
    <message>
        <source>New program version available! Update possible!</source>
        <translation>Neue Programmversion verfügbar! Update möglich!</translation>
    </message>
    <message>
        <source>New program version available:</source>
        <translation>Neue Programmversion verfügbar:</translation>
    </message>
    <message>
        <source>Do you want to download and install the new version?</source>
        <translation>Möchten Sie die neue Version herunterladen und installieren?</translation>
    </message>
    <message>
        <source>Choose download directory</source>
        <translation>Download-Ordner wählen</translation>
    </message>
    <message>
        <source>File successfully saved to:</source>
        <translation>Datei erfolgreich gespeichert unter:</translation>
    </message>
    <message>
        <source>Install it with your package manager, for example:</source>
        <translation>Installieren Sie sie mit Ihrer Paketverwaltung, zum Beispiel:</translation>
    </message>
    <message>
        <source>Install the new version from this file with the tools of your system.</source>
        <translation>Installieren Sie die neue Version aus dieser Datei mit den Werkzeugen Ihres Systems.</translation>
    </message>
    <message>
        <source>Quit application to start the update process.</source>
        <translation>Beenden Sie das Programm, um das Update zu starten.</translation>
    </message>
    <message>
        <source>value 1, value 2</source>
        <translation>Wert 1, Wert 2</translation>
    </message>
</context>
</TS>
