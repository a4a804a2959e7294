<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>VeskProcessing</name>
    <message>
        <source>The sudo password was refused by the server. The rights were not set. See Log for details.</source>
        <translation>Der Server hat das sudo-Passwort abgelehnt. Die Rechte wurden nicht gesetzt. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>sudo on the server asks for a password. The rights were not set. See Log for details.</source>
        <translation>sudo verlangt auf dem Server ein Passwort. Die Rechte wurden nicht gesetzt. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The command was ended by a signal on the server. See Log for details.</source>
        <translation>Der Befehl wurde auf dem Server durch ein Signal beendet. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The server refused to shut down or restart. See Log for details.</source>
        <translation>Der Server hat das Herunterfahren oder den Neustart verweigert. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The file %1 could not be created on the server. Nothing was unlocked. See Log for details.</source>
        <translation>Die Datei %1 konnte auf dem Server nicht angelegt werden. Nichts wurde entsperrt. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The product objects could not be written to %1 on the server. Nothing was unlocked. See Log for details.</source>
        <translation>Die Produktobjekte konnten auf dem Server nicht nach %1 geschrieben werden. Nichts wurde entsperrt. Einzelheiten stehen im Protokoll.</translation>
    </message>
    <message>
        <source>The deploy script %1 could not be removed from the server; it holds the administrator password. Remove it by hand.</source>
        <translation>Das Verteilungsskript %1 konnte nicht vom Server entfernt werden; es enthält das Administratorpasswort. Bitte von Hand löschen.</translation>
    </message>
    <message>
        <source>The deploy log %1 could not be created on the server. See Log for details.</source>
        <translation>Das Verteilungsprotokoll %1 konnte auf dem Server nicht angelegt werden. Einzelheiten stehen im Protokoll.</translation>
    </message>
</context>
</TS>
