<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DepotManagerComponent</name>
    <message>
        <source>product id</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <source>product version</source>
        <translation>Produktversion</translation>
    </message>
    <message>
        <source>package version</source>
        <translation>Paketversion</translation>
    </message>
    <message>
        <source>type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>server name</source>
        <translation>Servername</translation>
    </message>
    <message>
        <source>description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Selected depot:</source>
        <translation>Ausgewähltes Depot:</translation>
    </message>
    <message>
        <source>Selected packages:</source>
        <translation>Ausgewählte Pakete:</translation>
    </message>
    <message>
        <source>Nothing selected.</source>
        <translation>Nichts ausgewählt.</translation>
    </message>
    <message>
        <source>Uninstall selected packages from depot now?</source>
        <translation>Ausgewählte Pakete jetzt vom Depot deinstallieren?</translation>
    </message>
    <message>
        <source>Remove selected packages from repository now?</source>
        <translation>Ausgewählte Pakete jetzt aus dem Repository entfernen?</translation>
    </message>
    <message>
        <source>Generate MD5 checksums now?</source>
        <translation>MD5-Prüfsummen jetzt erzeugen?</translation>
    </message>
    <message>
        <source>Set rights on repository folder now?</source>
        <translation>Rechte auf dem Repository-Ordner jetzt setzen?</translation>
    </message>
    <message>
        <source>Start vesk package updating process now?</source>
        <translation>vesk-Paketaktualisierung jetzt starten?</translation>
    </message>
    <message>
        <source>Choose package file</source>
        <translation>Paketdatei auswählen</translation>
    </message>
    <message>
        <source>vesk Package (*.vesk)</source>
        <translation>vesk-Paket (*.vesk)</translation>
    </message>
    <message>
        <source>The selected depot is ONLINE.</source>
        <translation>Das ausgewählte Depot ist ONLINE.</translation>
    </message>
    <message>
        <source>The selected depot is OFFLINE.</source>
        <translation>Das ausgewählte Depot ist OFFLINE.</translation>
    </message>
    <message>
        <source>Do you really want to reboot the selected depot?</source>
        <translation>Soll das ausgewählte Depot wirklich neu gestartet werden?</translation>
    </message>
    <message>
        <source>Do you really want to power off the selected depot?</source>
        <translation>Soll das ausgewählte Depot wirklich ausgeschaltet werden?</translation>
    </message>
    <message>
        <source>Please enter username with sufficient priviledges:</source>
        <translation>Bitte einen Benutzernamen mit ausreichenden Rechten eingeben:</translation>
    </message>
    <message>
        <source>Please enter password:</source>
        <translation>Bitte das Passwort eingeben:</translation>
    </message>
    <message>
        <source>Config server:</source>
        <translation>Konfigserver:</translation>
    </message>
    <message>
        <source>Do you really want to unregister the depot from the config server? This CAN&apos;T be undone!</source>
        <translation>Soll das Depot wirklich vom Konfigserver abgemeldet werden? Das kann NICHT rückgängig gemacht werden!</translation>
    </message>
    <message>
        <source>Are you absolutely sure?</source>
        <translation>Sind Sie absolut sicher?</translation>
    </message>
    <message>
        <source>Depot functions are switched off in the settings. Switch them on to install or uninstall on the selected depot.</source>
        <translation>Die Depotfunktionen sind in den Einstellungen ausgeschaltet. Schalten Sie sie ein, um auf dem ausgewählten Depot zu installieren oder zu deinstallieren.</translation>
    </message>
    <message>
        <source>MD5 checksum</source>
        <translation>MD5-Prüfsumme</translation>
    </message>
</context>
<context>
    <name>DepotManagerDialog</name>
    <message>
        <source>Depot manager</source>
        <translation>Depotverwaltung</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>Reload the depot list and the products on all depots</source>
        <translation>Depotliste und Produkte aller Depots neu laden</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Vergleichen</translation>
    </message>
    <message>
        <source>Show only what differs between the two sides</source>
        <translation>Nur die Unterschiede beider Seiten anzeigen</translation>
    </message>
    <message>
        <source>Re&amp;port...</source>
        <translation>&amp;Bericht...</translation>
    </message>
    <message>
        <source>Create an HTML report over several depots</source>
        <translation>HTML-Bericht über mehrere Depots erstellen</translation>
    </message>
    <message>
        <source>Show &amp;log</source>
        <translation>Pr&amp;otokoll anzeigen</translation>
    </message>
    <message>
        <source>Show the log window</source>
        <translation>Protokollfenster anzeigen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Show the help page of the depot manager</source>
        <translation>Hilfeseite der Depotverwaltung anzeigen</translation>
    </message>
    <message>
        <source>L&amp;eft depot:</source>
        <translation>&amp;Linkes Depot:</translation>
    </message>
    <message>
        <source>Fetch REPO content</source>
        <translation>REPO-Inhalt holen</translation>
    </message>
    <message>
        <source>Switch between the depot&apos;s installed products and its repository files</source>
        <translation>Zwischen den installierten Produkten des Depots und seinen Repository-Dateien wechseln</translation>
    </message>
    <message>
        <source>Ri&amp;ght depot:</source>
        <translation>&amp;Rechtes Depot:</translation>
    </message>
    <message>
        <source>Packages</source>
        <translation>Pakete</translation>
    </message>
    <message>
        <source>Install a package file on the depot</source>
        <translation>Eine Paketdatei auf dem Depot installieren</translation>
    </message>
    <message>
        <source>Uninstall or delete the selected packages</source>
        <translation>Ausgewählte Pakete deinstallieren oder löschen</translation>
    </message>
    <message>
        <source>Upload a package file into a depot&apos;s repository</source>
        <translation>Eine Paketdatei in das Repository eines Depots hochladen</translation>
    </message>
    <message>
        <source>Generate checksums of the selected repository files</source>
        <translation>Prüfsummen der ausgewählten Repository-Dateien erzeugen</translation>
    </message>
    <message>
        <source>Set rights on the repository folder</source>
        <translation>Rechte auf dem Repository-Ordner setzen</translation>
    </message>
    <message>
        <source>Start the package updating process on the depot</source>
        <translation>Den Paketaktualisierungsprozess auf dem Depot starten</translation>
    </message>
    <message>
        <source>Depot server</source>
        <translation>Depotserver</translation>
    </message>
    <message>
        <source>Check whether the depot&apos;s SSH port answers</source>
        <translation>Prüfen, ob der SSH-Port des Depots antwortet</translation>
    </message>
    <message>
        <source>Reboot the depot server</source>
        <translation>Den Depotserver neu starten</translation>
    </message>
    <message>
        <source>Power off the depot server</source>
        <translation>Den Depotserver ausschalten</translation>
    </message>
    <message>
        <source>Remove the depot&apos;s registration from the config server</source>
        <translation>Die Registrierung des Depots vom Konfigserver entfernen</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>Fetch DEPOT content</source>
        <translation>DEPOT-Inhalt holen</translation>
    </message>
    <message>
        <source>&amp;Online check</source>
        <translation>Online-&amp;Prüfung</translation>
    </message>
    <message>
        <source>Re&amp;boot</source>
        <translation>&amp;Neu starten</translation>
    </message>
    <message>
        <source>Po&amp;wer off</source>
        <translation>A&amp;usschalten</translation>
    </message>
    <message>
        <source>U&amp;nregister</source>
        <translation>Ab&amp;melden</translation>
    </message>
    <message>
        <source>&amp;Install</source>
        <translation>&amp;Installieren</translation>
    </message>
    <message>
        <source>&amp;Uninstall</source>
        <translation>&amp;Deinstallieren</translation>
    </message>
    <message>
        <source>Uplo&amp;ad</source>
        <translation>Ho&amp;chladen</translation>
    </message>
    <message>
        <source>Generate &amp;MD5</source>
        <translation>MD5 &amp;erzeugen</translation>
    </message>
    <message>
        <source>Se&amp;t rights</source>
        <translation>Rechte se&amp;tzen</translation>
    </message>
    <message>
        <source>Run pac&amp;kage updater</source>
        <translation>Pa&amp;ket-Updater starten</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Lö&amp;schen</translation>
    </message>
</context>
<context>
    <name>ReportSelectorDialog</name>
    <message>
        <source>Depot reports</source>
        <translation>Depotberichte</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Compare &amp;depot content</source>
        <translation>&amp;Depotinhalte vergleichen</translation>
    </message>
    <message>
        <source>Compare &amp;repository content</source>
        <translation>&amp;Repository-Inhalte vergleichen</translation>
    </message>
    <message>
        <source>Depot and repository content of the reference &amp;server</source>
        <translation>Depot- und Repository-Inhalt des Re&amp;ferenzservers</translation>
    </message>
    <message>
        <source>Reference server:</source>
        <translation>Referenzserver:</translation>
    </message>
    <message>
        <source>Compare with (in the order selected):</source>
        <translation>Vergleichen mit (in Auswahlreihenfolge):</translation>
    </message>
    <message>
        <source>Select &amp;all</source>
        <translation>&amp;Alle auswählen</translation>
    </message>
    <message>
        <source>Select every server on the right side</source>
        <translation>Alle Server auf der rechten Seite auswählen</translation>
    </message>
    <message>
        <source>Select &amp;none</source>
        <translation>&amp;Keine auswählen</translation>
    </message>
    <message>
        <source>Clear the selection on the right side</source>
        <translation>Die Auswahl auf der rechten Seite aufheben</translation>
    </message>
    <message>
        <source>&amp;Generate report</source>
        <translation>Bericht &amp;erzeugen</translation>
    </message>
    <message>
        <source>Create the HTML report</source>
        <translation>Den HTML-Bericht erzeugen</translation>
    </message>
    <message>
        <source>(no differences found)</source>
        <translation>(keine Unterschiede gefunden)</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>Compare depots:</source>
        <translation>Depotvergleich:</translation>
    </message>
    <message>
        <source>Depot content:</source>
        <translation>Depotinhalt:</translation>
    </message>
    <message>
        <source>Compare repositories:</source>
        <translation>Repository-Vergleich:</translation>
    </message>
    <message>
        <source>Depot:</source>
        <translation>Depot:</translation>
    </message>
    <message>
        <source>Repository: </source>
        <translation>Repository: </translation>
    </message>
    <message>
        <source>Reference:</source>
        <translation>Referenz:</translation>
    </message>
    <message>
        <source>Depot: </source>
        <translation>Depot: </translation>
    </message>
    <message>
        <source>No reference server selected!</source>
        <translation>Kein Referenzserver ausgewählt!</translation>
    </message>
    <message>
        <source>Please select one or more server names on the right side for comparison!</source>
        <translation>Bitte auf der rechten Seite einen oder mehrere Server zum Vergleich auswählen!</translation>
    </message>
</context>
</TS>
