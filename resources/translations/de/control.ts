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
    <name>baseController</name>
    <message>
        <source>Project could not be created!</source>
        <translation>Das Projekt konnte nicht angelegt werden!</translation>
    </message>
    <message>
        <source>Project could not be loaded!</source>
        <translation>Das Projekt konnte nicht geladen werden!</translation>
    </message>
    <message>
        <source>Project loaded successfully!</source>
        <translation>Projekt erfolgreich geladen!</translation>
    </message>
    <message>
        <source>Please enter a short comment:</source>
        <translation>Bitte geben Sie einen kurzen Kommentar ein:</translation>
    </message>
    <message>
        <source>Project could not be saved successfully!</source>
        <translation>Das Projekt konnte nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>Processing canceled!</source>
        <translation>Verarbeitung abgebrochen!</translation>
    </message>
    <message>
        <source>Action completed successfully!</source>
        <translation>Aktion erfolgreich abgeschlossen!</translation>
    </message>
    <message>
        <source>Could not delete old package!</source>
        <translation>Das alte Paket konnte nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>Please enter a short build comment:</source>
        <translation>Bitte geben Sie einen kurzen Kommentar zum Bauen ein:</translation>
    </message>
    <message>
        <source>Build running...</source>
        <translation>Paket wird gebaut...</translation>
    </message>
    <message>
        <source>Installation running...</source>
        <translation>Installation läuft...</translation>
    </message>
    <message>
        <source>Installation + setup running...</source>
        <translation>Installation + Setup läuft...</translation>
    </message>
    <message>
        <source>Deinstallation running...</source>
        <translation>Deinstallation läuft...</translation>
    </message>
    <message>
        <source>Upload in progress...</source>
        <translation>Hochladen läuft...</translation>
    </message>
    <message>
        <source>Package import in progress...</source>
        <translation>Paketimport läuft...</translation>
    </message>
    <message>
        <source>Setting package rights on:</source>
        <translation>Paketrechte werden gesetzt auf:</translation>
    </message>
    <message>
        <source>Getting vesk client list...</source>
        <translation>vesk-Clientliste wird abgerufen...</translation>
    </message>
    <message>
        <source>Getting client-to-group association...</source>
        <translation>Zuordnung der Clients zu Gruppen wird abgerufen...</translation>
    </message>
    <message>
        <source>Getting vesk host group list...</source>
        <translation>vesk-Rechnergruppen werden abgerufen...</translation>
    </message>
    <message>
        <source>Getting vesk product list...</source>
        <translation>vesk-Produktliste wird abgerufen...</translation>
    </message>
    <message>
        <source>Getting vesk products on depots list...</source>
        <translation>Liste der vesk-Produkte auf den Depots wird abgerufen...</translation>
    </message>
    <message>
        <source>Getting client to depot association...</source>
        <translation>Zuordnung der Clients zu Depots wird abgerufen...</translation>
    </message>
    <message>
        <source>Getting vesk depots...</source>
        <translation>vesk-Depots werden abgerufen...</translation>
    </message>
    <message>
        <source>Get locked products on depot...</source>
        <translation>Gesperrte Produkte auf dem Depot werden abgerufen...</translation>
    </message>
    <message>
        <source>Unlock products running...</source>
        <translation>Produkte werden entsperrt...</translation>
    </message>
    <message>
        <source>Getting AT job list...</source>
        <translation>AT-Auftragsliste wird abgerufen...</translation>
    </message>
    <message>
        <source>Create AT jobs...</source>
        <translation>AT-Aufträge werden angelegt...</translation>
    </message>
    <message>
        <source>Delete AT jobs...</source>
        <translation>AT-Aufträge werden gelöscht...</translation>
    </message>
    <message>
        <source>Delete every AT job...</source>
        <translation>Alle AT-Aufträge werden gelöscht...</translation>
    </message>
    <message>
        <source>Get repository contents...</source>
        <translation>Inhalt des Repositorys wird abgerufen...</translation>
    </message>
    <message>
        <source>Generate MD5 checksums: </source>
        <translation>MD5-Prüfsummen werden erzeugt: </translation>
    </message>
    <message>
        <source>Remove package from repository: </source>
        <translation>Paket wird aus dem Repository entfernt: </translation>
    </message>
    <message>
        <source>Run vesk package update process...</source>
        <translation>vesk-Paketaktualisierung wird gestartet...</translation>
    </message>
    <message>
        <source>Reboot depot...</source>
        <translation>Depot wird neu gestartet...</translation>
    </message>
    <message>
        <source>Poweroff depot...</source>
        <translation>Depot wird ausgeschaltet...</translation>
    </message>
    <message>
        <source>Remove depot registration from config server...</source>
        <translation>Depot-Registrierung wird vom Konfigurationsserver entfernt...</translation>
    </message>
    <message>
        <source>Deploy vesk-client agent from config server...</source>
        <translation>vesk-Client-Agent wird vom Konfigurationsserver verteilt...</translation>
    </message>
    <message>
        <source>vesk-package-manager commands only: -d ALL</source>
        <translation>nur Befehle von vesk-package-manager: -d ALL</translation>
    </message>
    <message>
        <source>only config server - no repository usage</source>
        <translation>nur Konfigurationsserver - ohne Repository</translation>
    </message>
    <message>
        <source>only config server</source>
        <translation>nur Konfigurationsserver</translation>
    </message>
    <message>
        <source>The changelog entry could not be added: %1</source>
        <translation>Der Changelog-Eintrag konnte nicht hinzugefügt werden: %1</translation>
    </message>
    <message>
        <source>Reading the server&apos;s time...</source>
        <translation>Uhrzeit des Servers wird gelesen...</translation>
    </message>
    <message>
        <source>Build</source>
        <translation>Paketbau</translation>
    </message>
    <message>
        <source>Installation</source>
        <translation>Installation</translation>
    </message>
    <message>
        <source>Installation + setup</source>
        <translation>Installation + Setup</translation>
    </message>
    <message>
        <source>Deinstallation</source>
        <translation>Deinstallation</translation>
    </message>
    <message>
        <source>Upload</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>Package import</source>
        <translation>Paketimport</translation>
    </message>
    <message>
        <source>Unlocking products</source>
        <translation>Entsperren der Produkte</translation>
    </message>
</context>
</TS>
