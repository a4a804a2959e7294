<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>SchedulerComponent</name>
    <message>
        <source>The chosen moment %1 lies in the past: the server would run these jobs at once. Create the AT jobs anyway?</source>
        <translation>Der gewählte Zeitpunkt %1 liegt in der Vergangenheit: Der Server würde diese Aufträge sofort ausführen. AT-Aufträge trotzdem anlegen?</translation>
    </message>
</context>
<context>
    <name>VeskProcessing</name>
    <message>
        <source>The server refused %1 of %2 AT jobs:</source>
        <translation>Der Server hat %1 von %2 AT-Aufträgen abgelehnt:</translation>
    </message>
    <message>
        <source>... and %1 more (see Log).</source>
        <translation>... und %1 weitere (siehe Protokoll).</translation>
    </message>
    <message>
        <source>No AT job was created.</source>
        <translation>Es wurde kein AT-Auftrag angelegt.</translation>
    </message>
    <message>
        <source>These %1 AT jobs were created and stay scheduled:</source>
        <translation>Diese %1 AT-Aufträge wurden angelegt und bleiben eingeplant:</translation>
    </message>
    <message>
        <source>job %1</source>
        <translation>Auftrag %1</translation>
    </message>
    <message>
        <source>The server could not work out the wake-up time for %1 (is it a time of that day in the server&apos;s time zone?): %2
No AT job was created.</source>
        <translation>Der Server konnte die Weckzeit für %1 nicht berechnen (gibt es diese Uhrzeit an dem Tag in der Zeitzone des Servers?): %2
Es wurde kein AT-Auftrag angelegt.</translation>
    </message>
    <message>
        <source>The server refused to list the AT jobs: %1</source>
        <translation>Der Server hat die Auflistung der AT-Aufträge abgelehnt: %1</translation>
    </message>
    <message>
        <source>The server did not remove every AT job: %1</source>
        <translation>Der Server hat nicht alle AT-Aufträge entfernt: %1</translation>
    </message>
    <message>
        <source>no answer from at</source>
        <translation>keine Antwort von at</translation>
    </message>
</context>
</TS>
