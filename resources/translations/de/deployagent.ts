<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
</TS>
