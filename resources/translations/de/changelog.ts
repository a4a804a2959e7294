<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>ChangelogEditorDialogExtended</name>
    <message>
        <source>Changelog editor</source>
        <translation>Changelog-Editor</translation>
    </message>
    <message>
        <source>Changelog entries, newest first</source>
        <translation>Changelog-Einträge, neueste zuerst</translation>
    </message>
    <message>
        <source>Selected entry</source>
        <translation>Ausgewählter Eintrag</translation>
    </message>
    <message>
        <source>&amp;Status:</source>
        <translation>&amp;Status:</translation>
    </message>
    <message>
        <source>Release status of the entry</source>
        <translation>Freigabestatus des Eintrags</translation>
    </message>
    <message>
        <source>&amp;Urgency:</source>
        <translation>&amp;Dringlichkeit:</translation>
    </message>
    <message>
        <source>Urgency of the entry</source>
        <translation>Dringlichkeit des Eintrags</translation>
    </message>
    <message>
        <source>De&amp;tails:</source>
        <translation>De&amp;tails:</translation>
    </message>
    <message>
        <source>Text of the entry: the changes and the maintainer line</source>
        <translation>Text des Eintrags: die Änderungen und die Zeile des Betreuers</translation>
    </message>
    <message>
        <source>Add a new entry for the current version at the top</source>
        <translation>Neuen Eintrag für die aktuelle Version oben einfügen</translation>
    </message>
    <message>
        <source>&amp;Add entry</source>
        <translation>Eintrag &amp;hinzufügen</translation>
    </message>
    <message>
        <source>Delete the selected entry</source>
        <translation>Ausgewählten Eintrag löschen</translation>
    </message>
    <message>
        <source>&amp;Delete entry</source>
        <translation>Eintrag &amp;löschen</translation>
    </message>
    <message>
        <source>Apply status, urgency and details to the selected entry</source>
        <translation>Status, Dringlichkeit und Details in den ausgewählten Eintrag übernehmen</translation>
    </message>
    <message>
        <source>A&amp;pply</source>
        <translation>Ü&amp;bernehmen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>H&amp;ilfe</translation>
    </message>
    <message>
        <source>Close the editor and take the changes into the project</source>
        <translation>Editor schließen und die Änderungen ins Projekt übernehmen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
</context>
<context>
    <name>ChangelogEditorDialogSmall</name>
    <message>
        <source>Changelog editor</source>
        <translation>Changelog-Editor</translation>
    </message>
    <message>
        <source>Ch&amp;angelog of the package:</source>
        <translation>Changelog des &amp;Pakets:</translation>
    </message>
    <message>
        <source>The whole changelog as free text</source>
        <translation>Das ganze Changelog als freier Text</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>H&amp;ilfe</translation>
    </message>
    <message>
        <source>Close the editor and take the changes into the project</source>
        <translation>Editor schließen und die Änderungen ins Projekt übernehmen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
</context>
<context>
    <name>changelogController</name>
    <message>
        <source>Please add a short description.</source>
        <translation>Bitte eine kurze Beschreibung hinzufügen.</translation>
    </message>
    <message>
        <source>Last entry can&apos;t be deleted!</source>
        <translation>Der letzte Eintrag kann nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>Error in changelog data, check for erroneous changelog entries or use simple editor mode.</source>
        <translation>Fehler in den Changelog-Daten. Bitte fehlerhafte Einträge prüfen oder den einfachen Editormodus verwenden.</translation>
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
        <source>status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>urgency</source>
        <translation>Dringlichkeit</translation>
    </message>
    <message>
        <source>Entry %1 (%2 %3): %4</source>
        <translation>Eintrag %1 (%2 %3): %4</translation>
    </message>
</context>
</TS>
