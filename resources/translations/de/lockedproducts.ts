<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LockedProductsController</name>
    <message>
        <source>product id</source>
        <translation>Produkt-ID</translation>
    </message>
    <message>
        <source>version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>depot</source>
        <translation>Depot</translation>
    </message>
    <message>
        <source>Do you really want to unlock selected product(s) now?</source>
        <translation>Wollen Sie die gewählten Produkte jetzt wirklich entsperren?</translation>
    </message>
</context>
<context>
    <name>LockedProductsDialog</name>
    <message>
        <source>Locked products</source>
        <translation>Gesperrte Produkte</translation>
    </message>
    <message>
        <source>Products left locked on the depot. Select the ones to unlock (Ctrl or Shift selects several):</source>
        <translation>Auf dem Depot gesperrt gebliebene Produkte. Wählen Sie die zu entsperrenden (Strg oder Umschalt wählt mehrere):</translation>
    </message>
    <message>
        <source>Choose the depot again and list its locked products</source>
        <translation>Depot erneut wählen und seine gesperrten Produkte auflisten</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>Unlock the selected products on their depots</source>
        <translation>Die gewählten Produkte auf ihren Depots entsperren</translation>
    </message>
    <message>
        <source>&amp;Unlock</source>
        <translation>&amp;Entsperren</translation>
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
        <source> - Selected depot: </source>
        <translation> - Gewähltes Depot: </translation>
    </message>
    <message>
        <source> - No depot selected</source>
        <translation> - Kein Depot gewählt</translation>
    </message>
</context>
</TS>
