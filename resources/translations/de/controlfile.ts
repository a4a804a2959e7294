<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ControlFileData</name>
    <message>
        <source>The control file is not valid UTF-8.</source>
        <translation>Die Steuerdatei ist kein gültiges UTF-8.</translation>
    </message>
    <message>
        <source>The control file is empty.</source>
        <translation>Die Steuerdatei ist leer.</translation>
    </message>
    <message>
        <source>The control file has no [Product] section.</source>
        <translation>Die Steuerdatei hat keinen Abschnitt [Product].</translation>
    </message>
    <message>
        <source>A later line of the description cannot begin with &quot;[&quot; or with a key of the control file: </source>
        <translation>Eine weitere Zeile der Beschreibung darf nicht mit „[“ oder mit einem Schlüssel der Steuerdatei beginnen: </translation>
    </message>
    <message>
        <source>A later line of the advice cannot begin with &quot;[&quot; or with a key of the control file: </source>
        <translation>Eine weitere Zeile des Hinweises darf nicht mit „[“ oder mit einem Schlüssel der Steuerdatei beginnen: </translation>
    </message>
    <message>
        <source>A line of the changelog cannot be a section header: </source>
        <translation>Eine Zeile des Changelogs darf keine Abschnittsüberschrift sein: </translation>
    </message>
</context>
<context>
    <name>ProductProperty</name>
    <message>
        <source>The description of a property must be one line.</source>
        <translation>Die Beschreibung einer Eigenschaft muss einzeilig sein.</translation>
    </message>
</context>
<context>
    <name>ChangelogEntry</name>
    <message>
        <source>The details of an entry cannot contain the block marker: </source>
        <translation>Die Details eines Eintrags dürfen die Blockmarkierung nicht enthalten: </translation>
    </message>
</context>
<context>
    <name>baseController</name>
    <message>
        <source>The changelog entry could not be added: %1</source>
        <translation>Der Changelog-Eintrag konnte nicht hinzugefügt werden: %1</translation>
    </message>
</context>
</TS>
