<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
    <message>
        <source>The server&apos;s time could not be read: date and time are taken from this computer&apos;s clock.</source>
        <translation>Die Uhrzeit des Servers konnte nicht gelesen werden: Datum und Uhrzeit stammen von der Uhr dieses Computers.</translation>
    </message>
    <message>
        <source>Server time: %1</source>
        <translation>Serverzeit: %1</translation>
    </message>
    <message>
        <source>D&amp;ate</source>
        <translation>Da&amp;tum</translation>
    </message>
    <message>
        <source>&amp;Time</source>
        <translation>Uh&amp;rzeit</translation>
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
    <message>
        <source>The job list could not be read from the server: the table shows the jobs as last read from it. See Log for details.</source>
        <translation>Die Auftragsliste konnte nicht vom Server gelesen werden: Die Tabelle zeigt die Aufträge, wie sie zuletzt gelesen wurden. Einzelheiten stehen im Protokoll.</translation>
    </message>
</context>
<context>
    <name>SchedulerComponent</name>
    <message>
        <source>The chosen moment %1 lies in the past: the server would run these jobs at once. Create the AT jobs anyway?</source>
        <translation>Der gewählte Zeitpunkt %1 liegt in der Vergangenheit: Der Server würde diese Aufträge sofort ausführen. AT-Aufträge trotzdem anlegen?</translation>
    </message>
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
    <name>infoMessages</name>
    <message>
        <source>infoAT</source>
        <translation>Der Zeitplaner legt seine Aufträge als at-Aufträge in der Warteschlange D auf dem gewählten vesk-Server an.@@Zum gewählten Zeitpunkt führt jeder Auftrag dort vesk-admin als SSH-Benutzer der Werkbank aus, daher gilt:@@TAB- der atd des Servers muss laufen,@@TAB- der Benutzer muss at verwenden dürfen (/etc/at.allow, /etc/at.deny),@@TAB- Datum und Uhrzeit sind die Ortszeit des Servers.@@Es werden nur die Aufträge dieses Benutzers aufgelistet. Ein Wake-on-LAN-Auftrag startet um die Vorlaufzeit aus den Einstellungen früher; ein On-Demand-Ereignis lässt die Clients die Aktion sofort ausführen.@@Dieser Hinweis kann in den Einstellungen abgeschaltet werden.</translation>
    </message>
</context>
</TS>
