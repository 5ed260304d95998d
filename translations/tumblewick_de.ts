<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ActionType</name>
    <message>
        <source>Left Click</source>
        <translation>Linksklick</translation>
    </message>
    <message>
        <source>Right Click</source>
        <translation>Rechtsklick</translation>
    </message>
    <message>
        <source>Double Click</source>
        <translation>Doppelklick</translation>
    </message>
    <message>
        <source>Shift Click</source>
        <translation>Umschalt-Klick</translation>
    </message>
    <message>
        <source>Ctrl Click</source>
        <translation>Strg-Klick</translation>
    </message>
    <message>
        <source>Alt Click</source>
        <translation>Alt-Klick</translation>
    </message>
    <message>
        <source>Shift Double Click</source>
        <translation>Umschalt-Doppelklick</translation>
    </message>
    <message>
        <source>Middle Click</source>
        <translation>Mittelklick</translation>
    </message>
    <message>
        <source>Back Click</source>
        <translation>Zurück-Klick</translation>
    </message>
    <message>
        <source>Forward Click</source>
        <translation>Vorwärts-Klick</translation>
    </message>
    <message>
        <source>Shift Middle Click</source>
        <translation>Umschalt-Mittelklick</translation>
    </message>
    <message>
        <source>Ctrl Middle Click</source>
        <translation>Strg-Mittelklick</translation>
    </message>
    <message>
        <source>Alt Middle Click</source>
        <translation>Alt-Mittelklick</translation>
    </message>
    <message>
        <source>Shift Back Click</source>
        <translation>Umschalt-Zurück-Klick</translation>
    </message>
    <message>
        <source>Ctrl Back Click</source>
        <translation>Strg-Zurück-Klick</translation>
    </message>
    <message>
        <source>Alt Back Click</source>
        <translation>Alt-Zurück-Klick</translation>
    </message>
    <message>
        <source>Shift Forward Click</source>
        <translation>Umschalt-Vorwärts-Klick</translation>
    </message>
    <message>
        <source>Ctrl Forward Click</source>
        <translation>Strg-Vorwärts-Klick</translation>
    </message>
    <message>
        <source>Alt Forward Click</source>
        <translation>Alt-Vorwärts-Klick</translation>
    </message>
    <message>
        <source>Right Double Click</source>
        <translation>Rechts-Doppelklick</translation>
    </message>
    <message>
        <source>Middle Double Click</source>
        <translation>Mittel-Doppelklick</translation>
    </message>
    <message>
        <source>Scroll Up</source>
        <translation>Nach oben scrollen</translation>
    </message>
    <message>
        <source>Scroll Down</source>
        <translation>Nach unten scrollen</translation>
    </message>
    <message>
        <source>Scroll Left</source>
        <translation>Nach links scrollen</translation>
    </message>
    <message>
        <source>Scroll Right</source>
        <translation>Nach rechts scrollen</translation>
    </message>
    <message>
        <source>Drag</source>
        <translation>Ziehen</translation>
    </message>
    <message>
        <source>Shift Drag</source>
        <translation>Umschalt-Ziehen</translation>
    </message>
    <message>
        <source>Ctrl Drag</source>
        <translation>Strg-Ziehen</translation>
    </message>
    <message>
        <source>Alt Drag</source>
        <translation>Alt-Ziehen</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tippen</translation>
    </message>
</context>
<context>
    <name>DisplayChoice</name>
    <message>
        <source>Qt&apos;s Wayland plugin is not installed (the package qt6-wayland), so the window runs through Xwayland: playback still reaches every window, but a picked point or area can land off where a monitor is scaled.</source>
        <translation>Das Wayland-Plugin von Qt ist nicht installiert (das Paket qt6-wayland), daher läuft das Fenster über Xwayland: Die Wiedergabe erreicht weiterhin jedes Fenster, aber ein gewählter Punkt oder Bereich kann auf einem skalierten Monitor daneben liegen.</translation>
    </message>
</context>
<context>
    <name>Picking</name>
    <message>
        <source>Pick cancelled.</source>
        <translation>Auswahl abgebrochen.</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Beschäftigt</translation>
    </message>
    <message>
        <source>Stop recording/playback first.</source>
        <translation>Beenden Sie zuerst die Aufnahme/Wiedergabe.</translation>
    </message>
    <message>
        <source>Added click at the pointer.</source>
        <translation>Klick am Mauszeiger hinzugefügt.</translation>
    </message>
    <message>
        <source>Added click at (%1, %2).</source>
        <translation>Klick bei (%1, %2) hinzugefügt.</translation>
    </message>
    <message>
        <source>An area needs a drag.</source>
        <translation>Für einen Bereich ziehen Sie mit der Maus.</translation>
    </message>
    <message>
        <source>Added random-area click.</source>
        <translation>Klick in Zufallsbereich hinzugefügt.</translation>
    </message>
    <message>
        <source>Click anywhere on screen to add that spot...</source>
        <translation>Klicken Sie irgendwo auf den Bildschirm, um diese Stelle hinzuzufügen...</translation>
    </message>
    <message>
        <source>Click the point to add. Esc cancels.</source>
        <translation>Klicken Sie auf die gewünschte Stelle. Esc bricht ab.</translation>
    </message>
    <message>
        <source>Click and drag to select an area, then release...</source>
        <translation>Klicken und ziehen Sie, um einen Bereich zu wählen, dann loslassen...</translation>
    </message>
    <message>
        <source>Drag the area to click in. Esc cancels.</source>
        <translation>Ziehen Sie den Bereich auf, in den geklickt wird. Esc bricht ab.</translation>
    </message>
</context>
<context>
    <name>Playback</name>
    <message>
        <source>Stopped: the mouse was moved by hand.</source>
        <translation>Gestoppt: Die Maus wurde von Hand bewegt.</translation>
    </message>
    <message>
        <source>Pause must be a number of seconds from 0 to 1.</source>
        <translation>Die Pause muss eine Zahl von Sekunden zwischen 0 und 1 sein.</translation>
    </message>
    <message>
        <source>Playback stopped due to an error: %1</source>
        <translation>Wiedergabe wegen eines Fehlers gestoppt: %1</translation>
    </message>
    <message>
        <source>Playing run %1 (infinite - press Stop to end)</source>
        <translation>Durchlauf %1 (endlos - Stopp beendet)</translation>
    </message>
    <message>
        <source>Playing run %1 of %2</source>
        <translation>Durchlauf %1 von %2</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Stopped</source>
        <extracomment>A word that the translations of &quot;Stopped. %1 clicks recorded.&quot; and &quot;Stopped: the mouse was moved by hand.&quot; hold.</extracomment>
        <translation>Gestoppt</translation>
    </message>
    <message>
        <source>error</source>
        <extracomment>A word that the translation of &quot;Playback stopped due to an error: %1&quot; holds.</extracomment>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Playback finished!</source>
        <translation>Wiedergabe beendet!</translation>
    </message>
    <message>
        <source>Starting in 3 seconds...</source>
        <translation>Start in 3 Sekunden...</translation>
    </message>
    <message>
        <source>Taking a short random break...</source>
        <translation>Kurze zufällige Pause...</translation>
    </message>
    <message>
        <source>Nothing to play</source>
        <translation>Nichts abzuspielen</translation>
    </message>
    <message>
        <source>Record some clicks first!</source>
        <translation>Nehmen Sie zuerst Klicks auf!</translation>
    </message>
    <message>
        <source>Invalid number</source>
        <translation>Ungültige Zahl</translation>
    </message>
    <message>
        <source>Repeat count must be a number.</source>
        <translation>Die Anzahl der Wiederholungen muss eine Zahl sein.</translation>
    </message>
    <message>
        <source>Invalid pause</source>
        <translation>Ungültige Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Speed must be a number from 0.1 to 10.</source>
        <translation>Die Geschwindigkeit muss eine Zahl von 0,1 bis 10 sein.</translation>
    </message>
    <message>
        <source>%1 at %2×</source>
        <extracomment>The run status of a playback at another speed than 1: &quot;Playing run 1 of 3 at 2×&quot;.</extracomment>
        <translation>%1 mit %2×</translation>
    </message>
    <message>
        <source>Invalid speed</source>
        <translation>Ungültige Geschwindigkeit</translation>
    </message>
</context>
<context>
    <name>PreviewPlan</name>
    <message>
        <source>Step %1 %2</source>
        <extracomment>%1 is a step&apos;s number, %2 what is said of it (&quot;is off-screen&quot;).</extracomment>
        <translation>Schritt %1 %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1, and %2 more</source>
        <extracomment>%1 lists the first step numbers, %2 counts the others.</extracomment>
        <translation>%1 und %2 weitere</translation>
    </message>
    <message>
        <source>Steps %1 %2</source>
        <extracomment>%1 lists step numbers, %2 what is said of them (&quot;are off-screen&quot;).</extracomment>
        <translation>Schritte %1 %2</translation>
    </message>
    <message>
        <source>is off-screen</source>
        <translation>liegt außerhalb der Bildschirme</translation>
    </message>
    <message>
        <source>are off-screen</source>
        <translation>liegen außerhalb der Bildschirme</translation>
    </message>
    <message>
        <source>turns the wheel</source>
        <translation>dreht das Mausrad</translation>
    </message>
    <message>
        <source>turn the wheel</source>
        <translation>drehen das Mausrad</translation>
    </message>
    <message>
        <source>presses keys, wherever the focus is</source>
        <translation>drückt Tasten, wo immer der Fokus ist</translation>
    </message>
    <message>
        <source>press keys, wherever the focus is</source>
        <translation>drücken Tasten, wo immer der Fokus ist</translation>
    </message>
    <message>
        <source>types text, wherever the focus is</source>
        <translation>tippt Text, wo immer der Fokus ist</translation>
    </message>
    <message>
        <source>type text, wherever the focus is</source>
        <translation>tippen Text, wo immer der Fokus ist</translation>
    </message>
</context>
<context>
    <name>RecentScripts</name>
    <message>
        <source>%1  %2  (%3)</source>
        <extracomment>A recent script in the menu: %1 its number key, %2 its file name, %3 its folder.</extracomment>
        <translation>%1  %2  (%3)</translation>
    </message>
    <message>
        <source>Recent scripts</source>
        <translation>Zuletzt verwendete Skripte</translation>
    </message>
    <message>
        <source>No recent scripts</source>
        <translation>Keine zuletzt verwendeten Skripte</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
</context>
<context>
    <name>Recording</name>
    <message>
        <source>Recording... click around, then press Stop Recording</source>
        <translation>Aufnahme... klicken Sie nach Belieben, dann auf Aufnahme beenden</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Stopped. %1 clicks recorded.</source>
        <extracomment>The status keeps the word for &quot;Stopped&quot; that the playback&apos;s end looks for.</extracomment>
        <translation>Gestoppt. %1 Klicks aufgenommen.</translation>
    </message>
    <message>
        <source>Recording other applications needs an X11 session. On Wayland, add steps with Pick Location or Pick Area.</source>
        <translation>Das Aufnehmen anderer Anwendungen braucht eine X11-Sitzung. Unter Wayland fügen Sie Schritte mit Ort wählen oder Bereich wählen hinzu.</translation>
    </message>
    <message>
        <source>Recording clicks (Wayland)... press Stop Recording or F6</source>
        <translation>Klicks werden aufgenommen (Wayland)... Aufnahme beenden oder F6 drücken</translation>
    </message>
    <message>
        <source>On this Wayland desktop Tumblewick records through a transparent layer over the screen that takes each click and passes it on when the button comes up. Clicks and double clicks are recorded; drags, long presses and clicks into open menus are not: a drag arrives as a click at its start, a long press as a short click, and a click on an open menu only closes it. Hover and tooltips do not reach the applications while recording.</source>
        <translation>Auf diesem Wayland-Desktop nimmt Tumblewick über eine durchsichtige Ebene über dem Bildschirm auf, die jeden Klick annimmt und beim Loslassen der Taste weitergibt. Klicks und Doppelklicks werden aufgenommen, Ziehen, langes Drücken und Klicks in offene Menüs nicht: Ziehen kommt als Klick an seinem Anfang an, langes Drücken als kurzer Klick, und ein Klick in ein offenes Menü schließt es nur. Während der Aufnahme erreichen Überfahren und Tooltips die Anwendungen nicht.</translation>
    </message>
    <message>
        <source>Recording clicks and keys... click around, then press Stop Recording. What you type, passwords included, is saved in a file only you can read.</source>
        <translation>Aufnahme von Klicks und Tasten... klicken Sie nach Belieben, dann auf Aufnahme beenden. Was Sie tippen, auch Passwörter, wird in einer Datei gespeichert, die nur Sie lesen können.</translation>
    </message>
</context>
<context>
    <name>ScriptFile</name>
    <message>
        <source>Tumblewick script</source>
        <translation>Tumblewick-Skript</translation>
    </message>
    <message>
        <source>Save script as</source>
        <translation>Skript speichern unter</translation>
    </message>
    <message>
        <source>Load script</source>
        <translation>Skript laden</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>%1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Cannot save script</source>
        <translation>Skript kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
    <message>
        <source>Loading %1 clicks from %2...</source>
        <translation>Lade %1 Klicks aus %2...</translation>
    </message>
    <message>
        <source>Cannot load script</source>
        <translation>Skript kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Loaded %1 clicks from %2</source>
        <translation>%1 Klicks aus %2 geladen</translation>
    </message>
    <message>
        <source>not valid JSON: %1</source>
        <translation>kein gültiges JSON: %1</translation>
    </message>
    <message>
        <source>not a script: a script is a JSON array of step objects</source>
        <translation>kein Skript: Ein Skript ist ein JSON-Array von Schritt-Objekten</translation>
    </message>
</context>
<context>
    <name>ScriptReader</name>
    <message>
        <source>the file begins with a byte-order mark</source>
        <translation>die Datei beginnt mit einer Byte-Order-Markierung</translation>
    </message>
    <message>
        <source>text after the value</source>
        <translation>Text nach dem Wert</translation>
    </message>
    <message>
        <source>unexpected end of file</source>
        <translation>unerwartetes Dateiende</translation>
    </message>
    <message>
        <source>unexpected character</source>
        <translation>unerwartetes Zeichen</translation>
    </message>
    <message>
        <source>invalid number</source>
        <translation>ungültige Zahl</translation>
    </message>
    <message>
        <source>invalid \u escape</source>
        <translation>ungültiges \u-Escape</translation>
    </message>
    <message>
        <source>unterminated string</source>
        <translation>nicht abgeschlossene Zeichenkette</translation>
    </message>
    <message>
        <source>control character in a string</source>
        <translation>Steuerzeichen in einer Zeichenkette</translation>
    </message>
    <message>
        <source>invalid UTF-8</source>
        <translation>ungültiges UTF-8</translation>
    </message>
    <message>
        <source>invalid escape</source>
        <translation>ungültiges Escape</translation>
    </message>
    <message>
        <source>nested too deeply</source>
        <translation>zu tief verschachtelt</translation>
    </message>
    <message>
        <source>expected &apos;,&apos; or &apos;]&apos;</source>
        <translation>&apos;,&apos; oder &apos;]&apos; erwartet</translation>
    </message>
    <message>
        <source>expected a member name</source>
        <translation>Elementname erwartet</translation>
    </message>
    <message>
        <source>expected &apos;:&apos;</source>
        <translation>&apos;:&apos; erwartet</translation>
    </message>
    <message>
        <source>expected &apos;,&apos; or &apos;}&apos;</source>
        <translation>&apos;,&apos; oder &apos;}&apos; erwartet</translation>
    </message>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>Zeile %1, Spalte %2: %3</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>it is neither true nor false</source>
        <translation>er ist weder true noch false</translation>
    </message>
    <message>
        <source>it is not a number of seconds from 0 to 1</source>
        <translation>er ist keine Zahl von Sekunden zwischen 0 und 1</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>%1 kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>Parts of %1 are not settings and were skipped.</source>
        <translation>Teile von %1 sind keine Einstellungen und wurden übersprungen.</translation>
    </message>
    <message>
        <source>%1=%2 in [%3] is not used: %4</source>
        <translation>%1=%2 in [%3] wird nicht verwendet: %4</translation>
    </message>
    <message>
        <source>The record and play hotkeys are both %1; F6 and F9 are used.</source>
        <translation>Aufnahme- und Wiedergabetaste sind beide %1; F6 und F9 werden verwendet.</translation>
    </message>
    <message>
        <source>Settings: %1
The defaults are used instead; the file is left as it is until you change a setting.</source>
        <translation>Einstellungen: %1
Stattdessen gelten die Standardwerte; die Datei bleibt unverändert, bis Sie eine Einstellung ändern.</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>%1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Could not save %1: cannot make the folder %2</source>
        <translation>%1 konnte nicht gespeichert werden: Der Ordner %2 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>it is not a number from 0.1 to 10</source>
        <translation>es ist keine Zahl von 0,1 bis 10</translation>
    </message>
    <message>
        <source>it is not a whole number from %1 to %2</source>
        <translation>es ist keine ganze Zahl von %1 bis %2</translation>
    </message>
    <message>
        <source>it is none of %1</source>
        <translation>es ist keins von %1</translation>
    </message>
    <message>
        <source>it is not a point X,Y</source>
        <translation>es ist kein Punkt X,Y</translation>
    </message>
    <message>
        <source>it is not an area X0,Y0,X1,Y1</source>
        <translation>es ist kein Bereich X0,Y0,X1,Y1</translation>
    </message>
</context>
<context>
    <name>StepEditing</name>
    <message>
        <source>Nothing selected</source>
        <translation>Nichts ausgewählt</translation>
    </message>
    <message>
        <source>Click a step in the list first.</source>
        <translation>Klicken Sie zuerst einen Schritt in der Liste an.</translation>
    </message>
    <message>
        <source>Random area:
(%1, %2) to (%3, %4)
(delete and re-pick to change the area)</source>
        <translation>Zufallsbereich:
(%1, %2) bis (%3, %4)
(zum Ändern löschen und neu wählen)</translation>
    </message>
    <message>
        <source>Deleted step %1. %2 steps remain.</source>
        <translation>Schritt %1 gelöscht. %2 Schritte bleiben.</translation>
    </message>
    <message>
        <source>Invalid number</source>
        <translation>Ungültige Zahl</translation>
    </message>
    <message>
        <source>X must be a whole number.</source>
        <translation>X muss eine ganze Zahl sein.</translation>
    </message>
    <message>
        <source>Y must be a whole number.</source>
        <translation>Y muss eine ganze Zahl sein.</translation>
    </message>
    <message>
        <source>Delay must be a number.</source>
        <translation>Die Verzögerung muss eine Zahl sein.</translation>
    </message>
    <message>
        <source>Amount must be a whole number from 1 to 100.</source>
        <translation>Die Anzahl muss eine ganze Zahl von 1 bis 100 sein.</translation>
    </message>
    <message>
        <source>Hold must be a number of seconds from 0 to 60.</source>
        <translation>Das Halten muss eine Zahl von Sekunden zwischen 0 und 60 sein.</translation>
    </message>
    <message>
        <source>To X must be a whole number.</source>
        <translation>Ziel-X muss eine ganze Zahl sein.</translation>
    </message>
    <message>
        <source>To Y must be a whole number.</source>
        <translation>Ziel-Y muss eine ganze Zahl sein.</translation>
    </message>
    <message>
        <source>Invalid keys</source>
        <translation>Ungültige Tasten</translation>
    </message>
    <message>
        <source>Keys must be a key with any of Ctrl, Alt, Shift and Super, such as Ctrl+S, Enter or Alt+F4.</source>
        <translation>Tasten müssen eine Taste mit beliebigen von Strg, Alt, Umschalt und Super sein, etwa Ctrl+S, Enter oder Alt+F4.</translation>
    </message>
    <message>
        <source>Nothing to type</source>
        <translation>Nichts zu tippen</translation>
    </message>
    <message>
        <source>Type needs a text to type.</source>
        <translation>Tippen braucht einen Text.</translation>
    </message>
</context>
<context>
    <name>StepRows</name>
    <message>
        <source>%1 at the pointer (delay %2s)</source>
        <translation>%1 am Mauszeiger (Verzögerung %2 s)</translation>
    </message>
    <message>
        <source>%1 in area (%2, %3)-(%4, %5) - delay %6s</source>
        <translation>%1 im Bereich (%2, %3)-(%4, %5) - Verzögerung %6 s</translation>
    </message>
    <message>
        <source>%1 at (%2, %3) - delay %4s</source>
        <translation>%1 bei (%2, %3) - Verzögerung %4 s</translation>
    </message>
    <message>
        <source>%1 held %2s</source>
        <extracomment>%1 is an action such as &quot;Left Click&quot;, %2 the seconds the button stays down.</extracomment>
        <translation>%1 %2 s gehalten</translation>
    </message>
    <message>
        <source>%1 ×%2</source>
        <extracomment>%1 is a scroll action such as &quot;Scroll Down&quot;, %2 its number of wheel notches.</extracomment>
        <translation>%1 ×%2</translation>
    </message>
    <message>
        <source>%1 from the pointer to (%2, %3) (delay %4s)</source>
        <translation>%1 vom Mauszeiger nach (%2, %3) (Verzögerung %4 s)</translation>
    </message>
    <message>
        <source>%1 from area (%2, %3)-(%4, %5) to (%6, %7) - delay %8s</source>
        <translation>%1 aus Bereich (%2, %3)-(%4, %5) nach (%6, %7) - Verzögerung %8 s</translation>
    </message>
    <message>
        <source>%1 from (%2, %3) to (%4, %5) - delay %6s</source>
        <translation>%1 von (%2, %3) nach (%4, %5) - Verzögerung %6 s</translation>
    </message>
    <message>
        <source>%1 %2 - delay %3s</source>
        <extracomment>%1 is &quot;Key&quot;, %2 a key combination such as Ctrl+S.</extracomment>
        <translation>%1 %2 - Verzögerung %3 s</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; - delay %3s</source>
        <extracomment>%1 is &quot;Type&quot;, %2 the text it types.</extracomment>
        <translation>%1 „%2“ - Verzögerung %3 s</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Tumblewick: recording and playing</source>
        <translation>Tumblewick: nimmt auf und spielt ab</translation>
    </message>
    <message>
        <source>Tumblewick: recording</source>
        <translation>Tumblewick: nimmt auf</translation>
    </message>
    <message>
        <source>Tumblewick: playing</source>
        <translation>Tumblewick: spielt ab</translation>
    </message>
    <message>
        <source>Tumblewick: idle</source>
        <translation>Tumblewick: bereit</translation>
    </message>
    <message>
        <source>Keep Playing Here When the Window Closes</source>
        <translation>Beim Schließen des Fensters hier weiterspielen</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>The playback goes on. Stop it, show the window or quit from this icon&apos;s menu.</source>
        <translation>Die Wiedergabe läuft weiter. Über das Menü dieses Symbols können Sie sie stoppen, das Fenster anzeigen oder das Programm beenden.</translation>
    </message>
    <message>
        <source>Stop Clicking</source>
        <translation>Klicken beenden</translation>
    </message>
    <message>
        <source>Start Clicking</source>
        <translation>Klicken starten</translation>
    </message>
</context>
<context>
    <name>app::ClickerPage</name>
    <message>
        <source>Hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source> h</source>
        <translation> h</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Milliseconds</source>
        <translation>Millisekunden</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Intervall</translation>
    </message>
    <message>
        <source>Button</source>
        <translation>Taste</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Mitte</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vor</translation>
    </message>
    <message>
        <source>Click</source>
        <translation>Klick</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Einfach</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>Doppelt</translation>
    </message>
    <message>
        <source>Hold for</source>
        <translation>Halten für</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Until stopped</source>
        <translation>Bis zum Stopp</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>Mal</translation>
    </message>
    <message>
        <source>For</source>
        <translation>Für</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Where the pointer is</source>
        <translation>Wo der Zeiger ist</translation>
    </message>
    <message>
        <source>A picked point</source>
        <translation>Ein gewählter Punkt</translation>
    </message>
    <message>
        <source>A random point in an area</source>
        <translation>Ein Zufallspunkt im Bereich</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>Wählen</translation>
    </message>
    <message>
        <source>Random interval</source>
        <translation>Zufälliges Intervall</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Clicking</source>
        <translation>Klicken</translation>
    </message>
    <message>
        <source>No point picked yet.</source>
        <translation>Noch kein Punkt gewählt.</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>No area picked yet.</source>
        <translation>Noch kein Bereich gewählt.</translation>
    </message>
    <message>
        <source>A playback is under way: stop it first.</source>
        <translation>Eine Wiedergabe läuft: erst beenden.</translation>
    </message>
    <message>
        <source>Pick a point first.</source>
        <translation>Erst einen Punkt wählen.</translation>
    </message>
    <message>
        <source>Pick an area first.</source>
        <translation>Erst einen Bereich wählen.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Clicking: %1 clicks, %2 per second</source>
        <translation>Klicken: %1 Klicks, %2 pro Sekunde</translation>
    </message>
    <message>
        <source>Clicking stopped due to an error: %1</source>
        <translation>Klicken wegen eines Fehlers beendet: %1</translation>
    </message>
    <message>
        <source>Done: %1 clicks.</source>
        <translation>Fertig: %1 Klicks.</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Skript</translation>
    </message>
    <message>
        <source>Clicker</source>
        <translation>Klicker</translation>
    </message>
</context>
<context>
    <name>app::EditDialog</name>
    <message>
        <source>Edit step</source>
        <translation>Schritt bearbeiten</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <source>Delay before this click (seconds):</source>
        <translation>Verzögerung vor diesem Klick (Sekunden):</translation>
    </message>
    <message>
        <source>Action Type:</source>
        <translation>Aktion:</translation>
    </message>
    <message>
        <source>Click wherever the pointer is</source>
        <translation>Dort klicken, wo der Mauszeiger ist</translation>
    </message>
    <message>
        <source>The step clicks where the pointer is when its turn comes, and never moves it; its X and Y are kept but not used.</source>
        <translation>Der Schritt klickt dort, wo der Mauszeiger gerade ist, wenn er an der Reihe ist, und bewegt ihn nie; X und Y bleiben erhalten, werden aber nicht genutzt.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Notches (1 to 100):</source>
        <translation>Rasten (1 bis 100):</translation>
    </message>
    <message>
        <source>Hold the button (seconds):</source>
        <translation>Maustaste halten (Sekunden):</translation>
    </message>
    <message>
        <source>Drag to X:</source>
        <translation>Ziehen nach X:</translation>
    </message>
    <message>
        <source>Drag to Y:</source>
        <translation>Ziehen nach Y:</translation>
    </message>
    <message>
        <source>Keys:</source>
        <translation>Tasten:</translation>
    </message>
    <message>
        <source>Text to type:</source>
        <translation>Zu tippender Text:</translation>
    </message>
</context>
<context>
    <name>app::HotkeyChooser</name>
    <message>
        <source>%1 is already the record hotkey.</source>
        <translation>%1 ist schon die Aufnahmetaste.</translation>
    </message>
    <message>
        <source>%1 is already the play hotkey.</source>
        <translation>%1 ist schon die Wiedergabetaste.</translation>
    </message>
</context>
<context>
    <name>app::HotkeyLabel</name>
    <message>
        <source>Press a key...</source>
        <translation>Taste drücken...</translation>
    </message>
    <message>
        <source>Click or press Enter, then press the new key.</source>
        <translation>Klicken oder Eingabe drücken, dann die neue Taste drücken.</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>Push %1 to record:</source>
        <translation>%1 drücken zum Aufnehmen:</translation>
    </message>
    <message>
        <source>Push %1 to start/stop the clicker:</source>
        <translation>%1 drücken zum Starten/Stoppen:</translation>
    </message>
    <message>
        <source>Play hotkey: %1</source>
        <translation>Wiedergabetaste: %1</translation>
    </message>
    <message>
        <source>Record hotkey: %1</source>
        <translation>Aufnahmetaste: %1</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Schritte</translation>
    </message>
    <message>
        <source>Repeat:</source>
        <translation>Wiederholen:</translation>
    </message>
    <message>
        <source>Enter 0 to repeat forever, until you hit Stop or press F9 again.</source>
        <translation>Geben Sie 0 ein, um endlos zu wiederholen, bis Sie Stopp wählen oder erneut F9 drücken.</translation>
    </message>
    <message>
        <source>Pause:</source>
        <translation>Pause:</translation>
    </message>
    <message>
        <source>Seconds to wait after each click and key press, from 0 to 1 (0.1 by default). Some applications miss a click that follows a move too quickly: raise it for those, or set 0 for the fastest clicking.</source>
        <translation>Sekunden Wartezeit nach jedem Klick und Tastendruck, von 0 bis 1 (Standard 0,1). Manche Anwendungen verpassen einen Klick, der zu schnell auf eine Bewegung folgt: Erhöhen Sie den Wert für diese, oder setzen Sie 0 für das schnellste Klicken.</translation>
    </message>
    <message>
        <source>Random Deviation</source>
        <translation>Zufällige Abweichung</translation>
    </message>
    <message>
        <source>When ON, each click lands 1-5 pixels off from its exact recorded spot, in a random direction. Makes clicks look less perfectly robotic. Too small to miss normal buttons or icons.</source>
        <translation>Wenn AN, landet jeder Klick 1-5 Pixel neben seiner genau aufgenommenen Stelle, in zufälliger Richtung. So wirken Klicks weniger maschinell. Zu wenig, um normale Schaltflächen oder Symbole zu verfehlen.</translation>
    </message>
    <message>
        <source>Random Delay</source>
        <translation>Zufällige Verzögerung</translation>
    </message>
    <message>
        <source>When ON, each click waits an extra random 0-1 seconds on top of its normal delay, so the timing between clicks isn&apos;t perfectly identical every run.</source>
        <translation>Wenn AN, wartet jeder Klick zusätzlich zu seiner normalen Verzögerung zufällig 0-1 Sekunden, damit der Takt zwischen den Klicks nicht bei jedem Durchlauf genau gleich ist.</translation>
    </message>
    <message>
        <source>Random Breaks</source>
        <translation>Zufällige Pausen</translation>
    </message>
    <message>
        <source>When ON, there&apos;s a small random chance before each click that Tumblewick pauses for 10-30 seconds, mimicking a real person stepping away or getting distracted mid-task.</source>
        <translation>Wenn AN, pausiert Tumblewick vor jedem Klick mit einer kleinen zufälligen Wahrscheinlichkeit 10-30 Sekunden, wie ein Mensch, der kurz weggeht oder abgelenkt wird.</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Ready.</source>
        <translation>Bereit.</translation>
    </message>
    <message>
        <source>Global Hotkeys</source>
        <translation>Globale Tastenkürzel</translation>
    </message>
    <message>
        <source>Click out of your game window before pressing an F key, or you may accidentally open an in-game F key interface that will block your clicks.
Ctrl+P in this window shows where every step will click.</source>
        <translation>Klicken Sie aus Ihrem Spielfenster heraus, bevor Sie eine F-Taste drücken, sonst öffnen Sie womöglich ein Spielmenü dieser F-Taste, das Ihre Klicks blockiert.
Strg+P in diesem Fenster zeigt, wo jeder Schritt klicken wird.</translation>
    </message>
    <message>
        <source>Record hotkey</source>
        <translation>Aufnahmetaste</translation>
    </message>
    <message>
        <source>Play hotkey</source>
        <translation>Wiedergabetaste</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>Add Click (Pick Location)</source>
        <translation>Klick hinzufügen (Ort wählen)</translation>
    </message>
    <message>
        <source>Add Random Area</source>
        <translation>Zufallsbereich hinzufügen</translation>
    </message>
    <message>
        <source>Add Click at Pointer</source>
        <translation>Klick am Mauszeiger hinzufügen</translation>
    </message>
    <message>
        <source>Edit Selected</source>
        <translation>Auswahl bearbeiten</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>Auswahl löschen</translation>
    </message>
    <message>
        <source>Save Script As...</source>
        <translation>Skript speichern unter...</translation>
    </message>
    <message>
        <source>Load Script...</source>
        <translation>Skript laden...</translation>
    </message>
    <message>
        <source>Recording, picking, playback and the hotkeys cannot work in this session.</source>
        <translation>Aufnahme, Auswahl, Wiedergabe und die Tastenkürzel funktionieren in dieser Sitzung nicht.</translation>
    </message>
    <message>
        <source>You can still load, edit and save scripts.</source>
        <translation>Sie können Skripte weiterhin laden, bearbeiten und speichern.</translation>
    </message>
    <message>
        <source>Global input unavailable</source>
        <translation>Globale Eingabe nicht verfügbar</translation>
    </message>
    <message>
        <source>Record Keys</source>
        <translation>Tasten aufnehmen</translation>
    </message>
    <message>
        <source>When ON, a recording also records the keys you type: text as Type steps, other keys and combinations as Key steps. Anything typed meanwhile lands in the script file, passwords included. The record and play hotkeys are never recorded.</source>
        <translation>Wenn EIN, nimmt eine Aufnahme auch die getippten Tasten auf: Text als Type-Schritte, andere Tasten und Kombinationen als Key-Schritte. Alles, was währenddessen getippt wird, landet in der Skriptdatei, auch Passwörter. Die Tastenkürzel für Aufnahme und Wiedergabe werden nie aufgenommen.</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Tempo:</translation>
    </message>
    <message>
        <source>How fast to play, from 0.1 to 10 (1 by default): 2 plays twice as fast, 0.5 half as fast. Delays, holds and drags follow it; the pause after each click, the countdown and random breaks do not.</source>
        <translation>Wie schnell abgespielt wird, von 0,1 bis 10 (1 als Vorgabe): 2 spielt doppelt so schnell, 0,5 halb so schnell. Verzögerungen, Halten und Ziehen folgen ihr; die Pause nach jedem Klick, der Countdown und zufällige Pausen nicht.</translation>
    </message>
</context>
<context>
    <name>app::PreviewOverlay</name>
    <message>
        <source>No steps</source>
        <translation>Keine Schritte</translation>
    </message>
    <message>
        <source>%1 step at %2 place</source>
        <translation>%1 Schritt an %2 Stelle</translation>
    </message>
    <message>
        <source>%1 step at %2 places</source>
        <translation>%1 Schritt an %2 Stellen</translation>
    </message>
    <message>
        <source>%1 steps at %2 place</source>
        <translation>%1 Schritte an %2 Stelle</translation>
    </message>
    <message>
        <source>%1 steps at %2 places</source>
        <translation>%1 Schritte an %2 Stellen</translation>
    </message>
    <message>
        <source>has no point that can be clicked</source>
        <translation>hat keinen Punkt, der sich klicken lässt</translation>
    </message>
    <message>
        <source>have no point that can be clicked</source>
        <translation>haben keinen Punkt, der sich klicken lässt</translation>
    </message>
    <message>
        <source>clicks at the pointer</source>
        <translation>klickt am Mauszeiger</translation>
    </message>
    <message>
        <source>click at the pointer</source>
        <translation>klicken am Mauszeiger</translation>
    </message>
    <message>
        <source>Esc, any key or a click closes this preview.</source>
        <translation>Esc, eine beliebige Taste oder ein Klick schließt diese Vorschau.</translation>
    </message>
</context>
<context>
    <name>app::StepHistory</name>
    <message>
        <source>Busy</source>
        <translation>Beschäftigt</translation>
    </message>
    <message>
        <source>Stop recording/playback first.</source>
        <translation>Beenden Sie zuerst die Aufnahme/Wiedergabe.</translation>
    </message>
    <message>
        <source>Nothing to undo.</source>
        <translation>Nichts rückgängig zu machen.</translation>
    </message>
    <message>
        <source>Undone: %1 steps.</source>
        <translation>Rückgängig gemacht: %1 Schritte.</translation>
    </message>
    <message>
        <source>Nothing to redo.</source>
        <translation>Nichts wiederherzustellen.</translation>
    </message>
    <message>
        <source>Redone: %1 steps.</source>
        <translation>Wiederhergestellt: %1 Schritte.</translation>
    </message>
</context>
</TS>
