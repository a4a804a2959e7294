<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>HostKeyDialog</name>
    <message>
        <source>Unknown server key</source>
        <translation>Unbekannter Serverschlüssel</translation>
    </message>
    <message>
        <source>The server&apos;s key is not known yet. Accept it only if the fingerprint matches the one your server administrator gave you.</source>
        <translation>Der Schlüssel des Servers ist noch nicht bekannt. Akzeptieren Sie ihn nur, wenn der Fingerabdruck mit dem übereinstimmt, den Ihnen die Serveradministration genannt hat.</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Key type:</source>
        <translation>Schlüsseltyp:</translation>
    </message>
    <message>
        <source>Fingerprint:</source>
        <translation>Fingerabdruck:</translation>
    </message>
    <message>
        <source>&amp;Accept</source>
        <translation>&amp;Akzeptieren</translation>
    </message>
    <message>
        <source>&amp;Reject</source>
        <translation>Ab&amp;lehnen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>Internal editor not available at the moment. Use external editor instead!</source>
        <translation>Der interne Editor ist derzeit nicht verfügbar. Bitte den externen Editor verwenden!</translation>
    </message>
    <message>
        <source>Editor not found: %1</source>
        <translation>Editor nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Editor did not exit as expected.

The following message(s) returned:

Standard Out:
%1
Standard Err:
%2

Return code: %3</source>
        <translation>Der Editor wurde nicht wie erwartet beendet.

Folgende Meldung(en) wurden zurückgegeben:

Standardausgabe:
%1
Standardfehler:
%2

Rückgabewert: %3</translation>
    </message>
    <message>
        <source>Function not available at the moment for system: %1</source>
        <translation>Funktion derzeit nicht verfügbar für das System: %1</translation>
    </message>
    <message>
        <source>Local vesk-trova installation not found or client-agent not installed!</source>
        <translation>Lokale vesk-trova-Installation nicht gefunden oder Client-Agent nicht installiert!</translation>
    </message>
    <message>
        <source>Choose package file</source>
        <translation>Paketdatei auswählen</translation>
    </message>
    <message>
        <source>Selected MSI: %1

Product Code:  %2</source>
        <translation>Ausgewähltes MSI: %1

Produktcode:  %2</translation>
    </message>
    <message>
        <source>&amp;Check package</source>
        <translation>Pa&amp;ket prüfen</translation>
    </message>
    <message>
        <source>List what would break the package before it is built or rolled out</source>
        <translation>Listet, was das Paket beim Bauen oder Verteilen scheitern ließe</translation>
    </message>
    <message>
        <source>Pac&amp;kage</source>
        <translation>Pa&amp;ket</translation>
    </message>
    <message>
        <source>Package folder:</source>
        <translation>Paketordner:</translation>
    </message>
    <message>
        <source>Open the package folder in the file manager</source>
        <translation>Paketordner im Dateimanager öffnen</translation>
    </message>
    <message>
        <source>Product ID:</source>
        <translation>Pr&amp;odukt-ID:</translation>
    </message>
    <message>
        <source>Product &amp;name:</source>
        <translation>Produktname:</translation>
    </message>
    <message>
        <source>Product version:</source>
        <translation>Produkt&amp;version:</translation>
    </message>
    <message>
        <source>Package version:</source>
        <translation>Paketversion:</translation>
    </message>
    <message>
        <source>T&amp;ype:</source>
        <translation>T&amp;yp:</translation>
    </message>
    <message>
        <source>License re&amp;quired:</source>
        <translation>Li&amp;zenz erforderlich:</translation>
    </message>
    <message>
        <source>Priority:</source>
        <translation>Priorit&amp;ät:</translation>
    </message>
    <message>
        <source>Order of installation: higher values are installed first (-100 to 100)</source>
        <translation>Installationsreihenfolge: höhere Werte werden zuerst installiert (-100 bis 100)</translation>
    </message>
    <message>
        <source>NO IMAGE (F6)</source>
        <translation>KEIN BILD (F6)</translation>
    </message>
    <message>
        <source>Project logo: a picture in CLIENT_DATA whose name starts with the product id (F6 searches again)</source>
        <translation>Projektlogo: ein Bild in CLIENT_DATA, dessen Name mit der Produkt-ID beginnt (F6 sucht erneut)</translation>
    </message>
    <message>
        <source>Description:</source>
        <translation>Beschreibun&amp;g:</translation>
    </message>
    <message>
        <source>&amp;Advice:</source>
        <translation>Hi&amp;nweis:</translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation>Skripte</translation>
    </message>
    <message>
        <source>Setup:</source>
        <translation>Se&amp;tup:</translation>
    </message>
    <message>
        <source>Choose the script file</source>
        <translation>Skriptdatei wählen</translation>
    </message>
    <message>
        <source>Clear the field</source>
        <translation>Feld leeren</translation>
    </message>
    <message>
        <source>Edit the script</source>
        <translation>Skript bearbeiten</translation>
    </message>
    <message>
        <source>Uninstall:</source>
        <translation>Deinstallation:</translation>
    </message>
    <message>
        <source>Update:</source>
        <translation>Update:</translation>
    </message>
    <message>
        <source>Al&amp;ways:</source>
        <translation>Immer:</translation>
    </message>
    <message>
        <source>&amp;Once:</source>
        <translation>Einmalig:</translation>
    </message>
    <message>
        <source>Custo&amp;m:</source>
        <translation>Benutzerde&amp;f.:</translation>
    </message>
    <message>
        <source>User lo&amp;gin:</source>
        <translation>Anmeldung:</translation>
    </message>
    <message>
        <source>&amp;Changelog...</source>
        <translation>&amp;Changelog...</translation>
    </message>
    <message>
        <source>Edit the changelog</source>
        <translation>Changelog bearbeiten</translation>
    </message>
    <message>
        <source>Script tr&amp;ee...</source>
        <translation>Skriptbau&amp;m...</translation>
    </message>
    <message>
        <source>Show the scripts and what they include</source>
        <translation>Die Skripte und was sie einbinden anzeigen</translation>
    </message>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Help on this tab</source>
        <translation>Hilfe zu dieser Seite</translation>
    </message>
    <message>
        <source>&amp;Build</source>
        <translation>&amp;Bauen</translation>
    </message>
    <message>
        <source>Build the package file on the server</source>
        <translation>Paketdatei auf dem Server bauen</translation>
    </message>
    <message>
        <source>&amp;Install</source>
        <translation>&amp;Installieren</translation>
    </message>
    <message>
        <source>Install the package on the server</source>
        <translation>Paket auf dem Server installieren</translation>
    </message>
    <message>
        <source>Install + set&amp;up</source>
        <translation>Inst. + Set&amp;up</translation>
    </message>
    <message>
        <source>Install the package and set it to setup on its clients</source>
        <translation>Paket installieren und auf seinen Clients auf Setup setzen</translation>
    </message>
    <message>
        <source>Uninsta&amp;ll</source>
        <translation>Deinsta&amp;llieren</translation>
    </message>
    <message>
        <source>Remove the package from the server</source>
        <translation>Paket vom Server entfernen</translation>
    </message>
    <message>
        <source>&amp;Dependencies</source>
        <translation>&amp;Abhängigkeiten</translation>
    </message>
    <message>
        <source>Dependency</source>
        <translation>Abhängigkeit</translation>
    </message>
    <message>
        <source>For a&amp;ction:</source>
        <translation>Für Akt&amp;ion:</translation>
    </message>
    <message>
        <source>Required pr&amp;oduct:</source>
        <translation>Benötigtes Pr&amp;odukt:</translation>
    </message>
    <message>
        <source>Required act&amp;ion:</source>
        <translation>Benötigte Ak&amp;tion:</translation>
    </message>
    <message>
        <source>I&amp;nstallation status:</source>
        <translation>Installationsstat&amp;us:</translation>
    </message>
    <message>
        <source>Requirement t&amp;ype:</source>
        <translation>Abhängigkeitst&amp;yp:</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>Add a dependency</source>
        <translation>Abhängigkeit hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Edit the selected dependency (F2)</source>
        <translation>Gewählte Abhängigkeit bearbeiten (F2)</translation>
    </message>
    <message>
        <source>&amp;Modify</source>
        <translation>&amp;Übernehmen</translation>
    </message>
    <message>
        <source>Take over the edited values</source>
        <translation>Die bearbeiteten Werte übernehmen</translation>
    </message>
    <message>
        <source>De&amp;lete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Delete the selected dependency</source>
        <translation>Gewählte Abhängigkeit löschen</translation>
    </message>
    <message>
        <source>P&amp;roperties</source>
        <translation>&amp;Eigenschaften</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>Eigenschaft</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>Na&amp;me:</translation>
    </message>
    <message>
        <source>Multiple values:</source>
        <translation>Mehr&amp;fachwerte:</translation>
    </message>
    <message>
        <source>Edita&amp;ble:</source>
        <translation>Editierbar:</translation>
    </message>
    <message>
        <source>Descripti&amp;on:</source>
        <translation>Beschreibun&amp;g:</translation>
    </message>
    <message>
        <source>Val&amp;ues:</source>
        <translation>Wer&amp;te:</translation>
    </message>
    <message>
        <source>Default:</source>
        <translation>Standard:</translation>
    </message>
    <message>
        <source>Add a property</source>
        <translation>Eigenschaft hinzufügen</translation>
    </message>
    <message>
        <source>Edit the selected property (F2)</source>
        <translation>Gewählte Eigenschaft bearbeiten (F2)</translation>
    </message>
    <message>
        <source>Delete the selected property</source>
        <translation>Gewählte Eigenschaft löschen</translation>
    </message>
    <message>
        <source>Read from scr&amp;ipts</source>
        <translation>Aus Skr&amp;ipten</translation>
    </message>
    <message>
        <source>Add the properties that the scripts ask for</source>
        <translation>Die Eigenschaften hinzufügen, die die Skripte abfragen</translation>
    </message>
    <message>
        <source>&amp;Copy as code</source>
        <translation>Als &amp;Code</translation>
    </message>
    <message>
        <source>Copy the selected property as script code</source>
        <translation>Gewählte Eigenschaft als Skriptcode kopieren</translation>
    </message>
    <message>
        <source>Development folder:</source>
        <translation>Entwicklungsordner:</translation>
    </message>
    <message>
        <source>Sa&amp;ve</source>
        <translation>Speiche&amp;rn</translation>
    </message>
    <message>
        <source>Save the project (Ctrl+S)</source>
        <translation>Projekt speichern (Strg+S)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Recent &amp;projects</source>
        <translation>&amp;Letzte Projekte</translation>
    </message>
    <message>
        <source>&amp;Package</source>
        <translation>&amp;Paket</translation>
    </message>
    <message>
        <source>&amp;Server tools</source>
        <translation>&amp;Serverwerkzeuge</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Werkzeuge</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;New project...</source>
        <translation>&amp;Neues Projekt...</translation>
    </message>
    <message>
        <source>&amp;Open project...</source>
        <translation>Projekt ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Close project</source>
        <translation>Projekt s&amp;chließen</translation>
    </message>
    <message>
        <source>Save &amp;as...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Set &amp;rights on the package folder</source>
        <translation>&amp;Rechte auf dem Paketordner setzen</translation>
    </message>
    <message>
        <source>&amp;Install a package file...</source>
        <translation>Paketdatei &amp;installieren...</translation>
    </message>
    <message>
        <source>&amp;Upload a package file...</source>
        <translation>Paketdatei &amp;hochladen...</translation>
    </message>
    <message>
        <source>Im&amp;port a package file...</source>
        <translation>Paketdatei im&amp;portieren...</translation>
    </message>
    <message>
        <source>&amp;Depot manager...</source>
        <translation>&amp;Depotverwaltung...</translation>
    </message>
    <message>
        <source>&amp;Scheduler...</source>
        <translation>&amp;Zeitplaner...</translation>
    </message>
    <message>
        <source>Deploy &amp;client agent...</source>
        <translation>&amp;Client-Agent verteilen...</translation>
    </message>
    <message>
        <source>&amp;Quick uninstall...</source>
        <translation>&amp;Schnelldeinstallation...</translation>
    </message>
    <message>
        <source>&amp;Locked products...</source>
        <translation>&amp;Gesperrte Produkte...</translation>
    </message>
    <message>
        <source>&amp;Bundle creator...</source>
        <translation>&amp;Bündel erstellen...</translation>
    </message>
    <message>
        <source>&amp;Settings...</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>Show &amp;log</source>
        <translation>Protokoll &amp;anzeigen</translation>
    </message>
    <message>
        <source>Script &amp;editor...</source>
        <translation>&amp;Skripteditor...</translation>
    </message>
    <message>
        <source>&amp;Run script locally...</source>
        <translation>Skript &amp;lokal ausführen...</translation>
    </message>
    <message>
        <source>Read &amp;MSI product code...</source>
        <translation>&amp;MSI-Produktcode lesen...</translation>
    </message>
    <message>
        <source>Refresh project l&amp;ogo</source>
        <translation>&amp;Projektlogo neu suchen</translation>
    </message>
    <message>
        <source>&amp;Manual</source>
        <translation>&amp;Handbuch</translation>
    </message>
    <message>
        <source>&amp;Changes of this version</source>
        <translation>Ä&amp;nderungen dieser Version</translation>
    </message>
    <message>
        <source>Search for &amp;updates...</source>
        <translation>Nach &amp;Aktualisierungen suchen...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Über...</translation>
    </message>
    <message>
        <source>About &amp;Qt...</source>
        <translation>Über &amp;Qt...</translation>
    </message>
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
<context>
    <name>kyt::MainWindow</name>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>NO IMAGE (F6)</source>
        <translation>KEIN BILD (F6)</translation>
    </message>
    <message>
        <source>The script has to be inside the CLIENT_DATA folder of the package!</source>
        <translation>Das Skript muss im CLIENT_DATA-Ordner des Pakets liegen!</translation>
    </message>
    <message>
        <source>Open project</source>
        <translation>Projekt öffnen</translation>
    </message>
    <message>
        <source>Create new project</source>
        <translation>Neues Projekt anlegen</translation>
    </message>
    <message>
        <source>Save current project as...</source>
        <translation>Aktuelles Projekt speichern unter...</translation>
    </message>
    <message>
        <source>Choose package file</source>
        <translation>Paketdatei wählen</translation>
    </message>
    <message>
        <source>vesk Package (*.vesk)</source>
        <translation>vesk-Paket (*.vesk)</translation>
    </message>
    <message>
        <source>Scripts (%1)</source>
        <translation>Skripte (%1)</translation>
    </message>
    <message>
        <source>Choose script</source>
        <translation>Skript wählen</translation>
    </message>
    <message>
        <source>Sorry, this function doesn&apos;t work at the moment!</source>
        <translation>Diese Funktion ist leider im Moment nicht verfügbar!</translation>
    </message>
    <message>
        <source>You are working in offline mode. Functionality not available!</source>
        <translation>Sie arbeiten im Offline-Modus. Funktion nicht verfügbar!</translation>
    </message>
    <message>
        <source>vesk Crateforge v</source>
        <translation>vesk Crateforge v</translation>
    </message>
    <message>
        <source>About vesk Crateforge</source>
        <translation>Über vesk Crateforge</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>kyt::MainWindowController</name>
    <message>
        <source>Workbench for vesk packages</source>
        <translation>Werkbank für vesk-Pakete</translation>
    </message>
    <message>
        <source>Licence: GNU General Public License, version 3 or later (GPL-3+)</source>
        <translation>Lizenz: GNU General Public License, Version 3 oder später (GPL-3+)</translation>
    </message>
    <message>
        <source>Qt version: %1 (built with %2)</source>
        <translation>Qt-Version: %1 (gebaut mit %2)</translation>
    </message>
    <message>
        <source>libssh version: %1</source>
        <translation>libssh-Version: %1</translation>
    </message>
    <message>
        <source>libssh version: not loaded yet</source>
        <translation>libssh-Version: noch nicht geladen</translation>
    </message>
    <message>
        <source>Forum: %1</source>
        <translation>Forum: %1</translation>
    </message>
    <message>
        <source>Updates: %1</source>
        <translation>Aktualisierungen: %1</translation>
    </message>
</context>
<context>
    <name>mainController</name>
    <message>
        <source>Project saved successfully!</source>
        <translation>Projekt erfolgreich gespeichert!</translation>
    </message>
    <message>
        <source>The destination folder is the current project or lies inside it. Please choose a folder outside of the project.</source>
        <translation>Der Zielordner ist das aktuelle Projekt oder liegt darin. Bitte einen Ordner außerhalb des Projekts wählen.</translation>
    </message>
    <message>
        <source>The package check found %1 errors (see the findings list).@@Build the package anyway?</source>
        <translation>Die Paketprüfung hat %1 Fehler gefunden (siehe Befundliste).@@Das Paket trotzdem bauen?</translation>
    </message>
    <message>
        <source>Show the &amp;package check</source>
        <translation>Paket&amp;prüfung anzeigen</translation>
    </message>
    <message>
        <source>There are possibly unsaved changes! Are you sure you want to continue?</source>
        <translation>Es gibt möglicherweise ungespeicherte Änderungen! Wirklich fortfahren?</translation>
    </message>
    <message>
        <source>Start packeting process?</source>
        <translation>Paketbau starten?</translation>
    </message>
    <message>
        <source>CLIENT_DATA subdirectory in destination folder detected. This is not allowed for security reason!</source>
        <translation>Im Zielordner gibt es bereits einen CLIENT_DATA-Unterordner. Das ist aus Sicherheitsgründen nicht erlaubt!</translation>
    </message>
    <message>
        <source>Copy files now? This can&apos;t be canceled.</source>
        <translation>Dateien jetzt kopieren? Das kann nicht abgebrochen werden.</translation>
    </message>
    <message>
        <source>Total: </source>
        <translation>Gesamt: </translation>
    </message>
    <message>
        <source>There is an active download. Please wait until the download is complete.</source>
        <translation>Ein Download läuft. Bitte warten Sie, bis er abgeschlossen ist.</translation>
    </message>
    <message>
        <source>Are you sure?</source>
        <translation>Wirklich beenden?</translation>
    </message>
    <message>
        <source>Are you sure (update pending)?</source>
        <translation>Wirklich beenden (Aktualisierung ausstehend)?</translation>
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
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Rebuild</source>
        <translation>Neu bauen</translation>
    </message>
    <message>
        <source>Add version</source>
        <translation>Version erhöhen</translation>
    </message>
    <message>
        <source>Additional information</source>
        <translation>Zusätzliche Angaben</translation>
    </message>
    <message>
        <source>Select which depot to use:</source>
        <translation>Welches Depot soll verwendet werden:</translation>
    </message>
    <message>
        <source>About Qt</source>
        <translation>Über Qt</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>product id</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <source>required action</source>
        <translation>Benötigte Aktion</translation>
    </message>
    <message>
        <source>installation status</source>
        <translation>Installationsstatus</translation>
    </message>
    <message>
        <source>type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>multivalue</source>
        <translation>Mehrfachwerte</translation>
    </message>
    <message>
        <source>editable</source>
        <translation>Editierbar</translation>
    </message>
    <message>
        <source>description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>values</source>
        <translation>Werte</translation>
    </message>
    <message>
        <source>default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>The development folder itself cannot hold a package. Please choose a folder inside it or elsewhere.</source>
        <translation>Der Entwicklungsordner selbst kann kein Paket aufnehmen. Bitte einen Ordner darin oder anderswo wählen.</translation>
    </message>
    <message>
        <source>The folder holds a package already. Please open it or choose another folder.</source>
        <translation>Der Ordner enthält bereits ein Paket. Bitte das Paket öffnen oder einen anderen Ordner wählen.</translation>
    </message>
    <message>
        <source>The control file was changed by another program since it was opened.@@Overwrite it with what this window shows?</source>
        <translation>Die Steuerdatei wurde seit dem Öffnen von einem anderen Programm geändert.@@Mit dem Inhalt dieses Fensters überschreiben?</translation>
    </message>
    <message>
        <source>Reload the changed file? The edits in this window are dropped.</source>
        <translation>Die geänderte Datei neu laden? Die Änderungen in diesem Fenster gehen dabei verloren.</translation>
    </message>
</context>
</TS>
