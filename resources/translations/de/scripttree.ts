<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ScriptTree</name>
    <message>
        <source>Script structure</source>
        <translation>Skriptstruktur</translation>
    </message>
</context>
<context>
    <name>ScriptTreeDialog</name>
    <message>
        <source>Script structure</source>
        <translation>Skriptstruktur</translation>
    </message>
    <message>
        <source>Scripts of the package and the files they include. Double-click a script to open it in the script editor.</source>
        <translation>Skripte des Pakets und die Dateien, die sie einbinden. Ein Doppelklick öffnet ein Skript im Skripteditor.</translation>
    </message>
    <message>
        <source>Double-click a script to open it in the script editor</source>
        <translation>Doppelklick öffnet das Skript im Skripteditor</translation>
    </message>
    <message>
        <source>Sorry! You cannot edit a script outside the project folder!</source>
        <translation>Ein Skript außerhalb des Projektordners kann leider nicht bearbeitet werden!</translation>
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
        <source>Editor startup did not cleanup correctly.

The following message(s) returned:

Standard Out:
%1

Standard Err:
%2</source>
        <translation>Der Editor wurde nicht sauber beendet.

Folgende Meldung(en) wurden zurückgegeben:

Standardausgabe:
%1

Standardfehler:
%2</translation>
    </message>
</context>
</TS>
