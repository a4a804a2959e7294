<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>HtmlView</name>
    <message>
        <source>The page&apos;s display process ended unexpectedly (exit code %1).</source>
        <translation>Der Anzeigeprozess der Seite wurde unerwartet beendet (Exit-Code %1).</translation>
    </message>
    <message>
        <source>The page could not be loaded.</source>
        <translation>Die Seite konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>The report could not be shown</source>
        <translation>Der Bericht konnte nicht angezeigt werden</translation>
    </message>
    <message>
        <source>Print and Save as HTML still write the whole report.</source>
        <translation>Drucken und Als HTML speichern schreiben trotzdem den ganzen Bericht.</translation>
    </message>
    <message>
        <source>Save report</source>
        <translation>Bericht speichern</translation>
    </message>
    <message>
        <source>HTML page (*.html *.htm)</source>
        <translation>HTML-Seite (*.html *.htm)</translation>
    </message>
    <message>
        <source>The report could not be saved to %1:
%2</source>
        <translation>Der Bericht konnte nicht unter %1 gespeichert werden:
%2</translation>
    </message>
</context>
<context>
    <name>LogDialog</name>
    <message>
        <source>vesk Crateforge - Log</source>
        <translation>vesk Crateforge - Protokoll</translation>
    </message>
    <message>
        <source>Lowest level shown in the log pane, written to the error stream and to the log file</source>
        <translation>Niedrigste Stufe, die im Protokoll angezeigt, auf die Fehlerausgabe und in die Protokolldatei geschrieben wird</translation>
    </message>
    <message>
        <source>Add source file, function, line and process id to every line of the log pane</source>
        <translation>Jeder Zeile des Protokolls Quelldatei, Funktion, Zeile und Prozessnummer anfügen</translation>
    </message>
    <message>
        <source>Log &amp;level:</source>
        <translation>Protokoll&amp;stufe:</translation>
    </message>
    <message>
        <source>E&amp;xtended format</source>
        <translation>&amp;Erweitertes Format</translation>
    </message>
    <message>
        <source>Lo&amp;g</source>
        <translation>&amp;Protokoll</translation>
    </message>
    <message>
        <source>&amp;Server output</source>
        <translation>Ser&amp;verausgabe</translation>
    </message>
    <message>
        <source>&amp;Program output</source>
        <translation>Pro&amp;grammausgabe</translation>
    </message>
</context>
<context>
    <name>ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Save the report as an HTML page with its own styles</source>
        <translation>Den Bericht als HTML-Seite mit ihren eigenen Stilen speichern</translation>
    </message>
    <message>
        <source>Save as &amp;HTML...</source>
        <translation>Als &amp;HTML speichern...</translation>
    </message>
</context>
<context>
    <name>kyt::LogDialog</name>
    <message>
        <source>[Older lines were removed from this pane; it keeps the newest %1 lines. The log file keeps everything.]</source>
        <translation>[Ältere Zeilen wurden aus diesem Bereich entfernt; er behält die neuesten %1 Zeilen. Die Protokolldatei enthält alles.]</translation>
    </message>
</context>
</TS>
