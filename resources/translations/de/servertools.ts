<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>BundleDialog</name>
    <message>
        <source>Create product bundle</source>
        <translation>Produktbündel erstellen</translation>
    </message>
    <message>
        <source>Select the products the new bundle depends on (Ctrl or Shift selects several; the order of selection is the order of the dependencies):</source>
        <translation>Wählen Sie die Produkte, von denen das neue Bündel abhängt (Strg oder Umschalt wählt mehrere; die Reihenfolge der Auswahl ist die Reihenfolge der Abhängigkeiten):</translation>
    </message>
    <message>
        <source>Create a new package project that depends on the selected products</source>
        <translation>Ein neues Paketprojekt anlegen, das von den gewählten Produkten abhängt</translation>
    </message>
    <message>
        <source>C&amp;reate</source>
        <translation>&amp;Erstellen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>DeployAgentDialog</name>
    <message>
        <source>Deploy vesk client agent</source>
        <translation>vesk-Client-Agent verteilen</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Deploy to &amp;several clients (one host name or IP address per line)</source>
        <translation>An &amp;mehrere Clients verteilen (ein Hostname oder eine IP-Adresse pro Zeile)</translation>
    </message>
    <message>
        <source>client1.domain.local
192.168.0.20</source>
        <translation>client1.domain.local
192.168.0.20</translation>
    </message>
    <message>
        <source>Sin&amp;gle client:</source>
        <translation>Einzelner &amp;Client:</translation>
    </message>
    <message>
        <source>Host name or IP address</source>
        <translation>Hostname oder IP-Adresse</translation>
    </message>
    <message>
        <source>Windows administrator account</source>
        <translation>Windows-Administratorkonto</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Benutzer:</translation>
    </message>
    <message>
        <source>&amp;Password:</source>
        <translation>&amp;Passwort:</translation>
    </message>
    <message>
        <source>Pre-&amp;action:</source>
        <translation>Vorab-&amp;Aktion:</translation>
    </message>
    <message>
        <source>Windows command run on each client before the deployment (the last ten are remembered)</source>
        <translation>Windows-Befehl, der vor der Verteilung auf jedem Client ausgeführt wird (die letzten zehn werden gemerkt)</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Use the &amp;fully qualified domain name</source>
        <translation>Vollständigen &amp;Domänennamen verwenden</translation>
    </message>
    <message>
        <source>&amp;Ignore a failed ping</source>
        <translation>Fehlgeschlagenen Ping &amp;ignorieren</translation>
    </message>
    <message>
        <source>S&amp;kip clients that already have the agent</source>
        <translation>Clients mit vorhandenem Agenten &amp;überspringen</translation>
    </message>
    <message>
        <source>Start the deployment in the background on the server instead of waiting for it (log: /tmp/kyt-deploy.log on the server)</source>
        <translation>Die Verteilung auf dem Server im Hintergrund starten statt auf sie zu warten (Protokoll: /tmp/kyt-deploy.log auf dem Server)</translation>
    </message>
    <message>
        <source>Run in the &amp;background</source>
        <translation>Im Hinter&amp;grund ausführen</translation>
    </message>
    <message>
        <source>After the deployment</source>
        <translation>Nach der Verteilung</translation>
    </message>
    <message>
        <source>Do &amp;nothing</source>
        <translation>&amp;Nichts tun</translation>
    </message>
    <message>
        <source>S&amp;tart the client agent</source>
        <translation>Client-Agent s&amp;tarten</translation>
    </message>
    <message>
        <source>&amp;Reboot the client</source>
        <translation>Client n&amp;eu starten</translation>
    </message>
    <message>
        <source>Shut d&amp;own the client</source>
        <translation>Client he&amp;runterfahren</translation>
    </message>
    <message>
        <source>&amp;Deploy</source>
        <translation>&amp;Verteilen</translation>
    </message>
    <message>
        <source>Show &amp;log</source>
        <translation>Pr&amp;otokoll anzeigen</translation>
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
    <name>JobCreatorDialog</name>
    <message>
        <source>Create jobs</source>
        <translation>Aufträge anlegen</translation>
    </message>
    <message>
        <source>C&amp;lients (by host group):</source>
        <translation>&amp;Clients (nach Gruppen):</translation>
    </message>
    <message>
        <source>&amp;Products:</source>
        <translation>&amp;Produkte:</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>&amp;Install (setup)</source>
        <translation>&amp;Installieren (setup)</translation>
    </message>
    <message>
        <source>U&amp;ninstall</source>
        <translation>&amp;Deinstallieren</translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation>A&amp;ktualisieren (update)</translation>
    </message>
    <message>
        <source>Cu&amp;stom</source>
        <translation>Ben&amp;utzerdefiniert (custom)</translation>
    </message>
    <message>
        <source>Wake the clients up ahead of the action (lead time in the settings)</source>
        <translation>Die Clients vor der Aktion aufwecken (Vorlaufzeit in den Einstellungen)</translation>
    </message>
    <message>
        <source>&amp;Wake on LAN ahead</source>
        <translation>Vorher per &amp;Wake-on-LAN wecken</translation>
    </message>
    <message>
        <source>Fire the on-demand event at the same moment, so the clients run the action at once</source>
        <translation>Zum selben Zeitpunkt das On-Demand-Ereignis auslösen, damit die Clients die Aktion sofort ausführen</translation>
    </message>
    <message>
        <source>On &amp;demand event</source>
        <translation>On-Demand-&amp;Ereignis</translation>
    </message>
    <message>
        <source>Create the jobs for the selected clients and products</source>
        <translation>Die Aufträge für die gewählten Clients und Produkte anlegen</translation>
    </message>
    <message>
        <source>C&amp;reate jobs</source>
        <translation>Aufträge an&amp;legen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>JobListDialog</name>
    <message>
        <source>Job list</source>
        <translation>Auftragsliste</translation>
    </message>
    <message>
        <source>Choose the server again and list its jobs</source>
        <translation>Server erneut wählen und seine Aufträge auflisten</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>Plan product actions for clients</source>
        <translation>Produktaktionen für Clients planen</translation>
    </message>
    <message>
        <source>&amp;New jobs...</source>
        <translation>&amp;Neue Aufträge...</translation>
    </message>
    <message>
        <source>Remove the selected jobs from the server</source>
        <translation>Die gewählten Aufträge vom Server entfernen</translation>
    </message>
    <message>
        <source>Re&amp;move</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Remove every job of the list from the server</source>
        <translation>Alle Aufträge der Liste vom Server entfernen</translation>
    </message>
    <message>
        <source>Remove &amp;all</source>
        <translation>A&amp;lle entfernen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source> - Current server: </source>
        <translation> - Aktueller Server: </translation>
    </message>
</context>
<context>
    <name>LockedProductsController</name>
    <message>
        <source>product id</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>depot</source>
        <translation>Depot</translation>
    </message>
    <message>
        <source>Do you really want to unlock selected product(s) now?</source>
        <translation>Wollen Sie die gewählten Produkte jetzt wirklich entsperren?</translation>
    </message>
</context>
<context>
    <name>LockedProductsDialog</name>
    <message>
        <source>Locked products</source>
        <translation>Gesperrte Produkte</translation>
    </message>
    <message>
        <source>Products left locked on the depot. Select the ones to unlock (Ctrl or Shift selects several):</source>
        <translation>Auf dem Depot gesperrt gebliebene Produkte. Wählen Sie die zu entsperrenden (Strg oder Umschalt wählt mehrere):</translation>
    </message>
    <message>
        <source>Choose the depot again and list its locked products</source>
        <translation>Depot erneut wählen und seine gesperrten Produkte auflisten</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>Unlock the selected products on their depots</source>
        <translation>Die gewählten Produkte auf ihren Depots entsperren</translation>
    </message>
    <message>
        <source>&amp;Unlock</source>
        <translation>&amp;Entsperren</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source> - Selected depot: </source>
        <translation> - Gewähltes Depot: </translation>
    </message>
    <message>
        <source> - No depot selected</source>
        <translation> - Kein Depot gewählt</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Please wait...</source>
        <translation>Bitte warten...</translation>
    </message>
</context>
<context>
    <name>SchedulerComponent</name>
    <message>
        <source>client</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>packet</source>
        <translation>Paket</translation>
    </message>
    <message>
        <source>action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>AT jobid</source>
        <translation>AT-Job-ID</translation>
    </message>
    <message>
        <source>user</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>desc</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>product id</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Do you really want to remove the selected job id(s)? This can&apos;t be undone!</source>
        <translation>Wollen Sie die gewählten Aufträge wirklich entfernen? Das kann nicht rückgängig gemacht werden!</translation>
    </message>
    <message>
        <source>Do you really want to remove all job(s)? This can&apos;t be undone!</source>
        <translation>Wollen Sie wirklich alle Aufträge entfernen? Das kann nicht rückgängig gemacht werden!</translation>
    </message>
    <message>
        <source>No vesk client selected.</source>
        <translation>Kein vesk-Client gewählt.</translation>
    </message>
    <message>
        <source>No vesk product selected.</source>
        <translation>Kein vesk-Produkt gewählt.</translation>
    </message>
    <message>
        <source>Create AT jobs now?</source>
        <translation>AT-Aufträge jetzt anlegen?</translation>
    </message>
</context>
<context>
    <name>UninstallDialog</name>
    <message>
        <source>Quick uninstall</source>
        <translation>Schnelldeinstallation</translation>
    </message>
    <message>
        <source>Select the products to remove from the vesk server (Ctrl or Shift selects several):</source>
        <translation>Wählen Sie die Produkte, die vom vesk-Server entfernt werden sollen (Strg oder Umschalt wählt mehrere):</translation>
    </message>
    <message>
        <source>Fetch the product list from the server again</source>
        <translation>Produktliste erneut vom Server holen</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>Remove the selected products from the server or a depot</source>
        <translation>Die gewählten Produkte vom Server oder einem Depot entfernen</translation>
    </message>
    <message>
        <source>&amp;Uninstall</source>
        <translation>&amp;Deinstallieren</translation>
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
    <name>bundleController</name>
    <message>
        <source>product id</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Create product bundle now?</source>
        <translation>Produktbündel jetzt erstellen?</translation>
    </message>
    <message>
        <source>Chosen products:</source>
        <translation>Gewählte Produkte:</translation>
    </message>
    <message>
        <source>Please enter package name (allowed characters: a-z, A-Z, 0-9, ._-):</source>
        <translation>Bitte Paketnamen eingeben (erlaubte Zeichen: a-z, A-Z, 0-9, ._-):</translation>
    </message>
    <message>
        <source>Package name is no valid product id!</source>
        <translation>Der Paketname ist keine gültige Produkt-ID!</translation>
    </message>
    <message>
        <source>Package creation canceled!</source>
        <translation>Paketerstellung abgebrochen!</translation>
    </message>
    <message>
        <source>Package name already exists. Please choose another package name!</source>
        <translation>Der Paketname existiert bereits. Bitte wählen Sie einen anderen Paketnamen!</translation>
    </message>
</context>
<context>
    <name>infoMessages</name>
    <message>
        <source>infoAT</source>
        <translation>Der Zeitplaner legt seine Aufträge als at-Aufträge in der Warteschlange D auf dem gewählten vesk-Server an.@@Zum gewählten Zeitpunkt führt jeder Auftrag dort vesk-admin als SSH-Benutzer der Werkbank aus, daher gilt:@@TAB- der atd des Servers muss laufen,@@TAB- der Benutzer muss at verwenden dürfen (/etc/at.allow, /etc/at.deny),@@TAB- Datum und Uhrzeit sind die Ortszeit des Servers.@@Es werden nur die Aufträge dieses Benutzers aufgelistet. Ein Wake-on-LAN-Auftrag startet um die Vorlaufzeit aus den Einstellungen früher; ein On-Demand-Ereignis lässt die Clients die Aktion sofort ausführen.@@Dieser Hinweis kann in den Einstellungen abgeschaltet werden.</translation>
    </message>
</context>
<context>
    <name>quickuninstallController</name>
    <message>
        <source>product id</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Do you really want to remove the selected product(s)? This can&apos;t be undone!</source>
        <translation>Wollen Sie die gewählten Produkte wirklich entfernen? Das kann nicht rückgängig gemacht werden!</translation>
    </message>
    <message>
        <source>Chosen products:</source>
        <translation>Gewählte Produkte:</translation>
    </message>
</context>
</TS>
