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
    <message>
        <source>Please enter package name (allowed characters: %1):</source>
        <translation>Bitte Paketnamen eingeben (erlaubte Zeichen: %1):</translation>
    </message>
</context>
</TS>
