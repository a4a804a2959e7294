<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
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
