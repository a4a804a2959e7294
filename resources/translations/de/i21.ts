<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>changelogController</name>
    <message>
        <source>Entry %1 (%2 %3): %4</source>
        <translation>Eintrag %1 (%2 %3): %4</translation>
    </message>
</context>
<context>
    <name>mainController</name>
    <message>
        <source>The destination folder is the current project or lies inside it. Please choose a folder outside of the project.</source>
        <translation>Der Zielordner ist das aktuelle Projekt oder liegt darin. Bitte einen Ordner außerhalb des Projekts wählen.</translation>
    </message>
</context>
</TS>
