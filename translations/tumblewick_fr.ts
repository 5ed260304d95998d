<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ActionType</name>
    <message>
        <source>Left Click</source>
        <translation>Clic gauche</translation>
    </message>
    <message>
        <source>Right Click</source>
        <translation>Clic droit</translation>
    </message>
    <message>
        <source>Double Click</source>
        <translation>Double-clic</translation>
    </message>
    <message>
        <source>Shift Click</source>
        <translation>Maj-clic</translation>
    </message>
    <message>
        <source>Ctrl Click</source>
        <translation>Ctrl-clic</translation>
    </message>
    <message>
        <source>Alt Click</source>
        <translation>Alt-clic</translation>
    </message>
    <message>
        <source>Shift Double Click</source>
        <translation>Maj-double-clic</translation>
    </message>
    <message>
        <source>Middle Click</source>
        <translation>Clic milieu</translation>
    </message>
    <message>
        <source>Back Click</source>
        <translation>Clic précédent</translation>
    </message>
    <message>
        <source>Forward Click</source>
        <translation>Clic suivant</translation>
    </message>
    <message>
        <source>Shift Middle Click</source>
        <translation>Maj-clic milieu</translation>
    </message>
    <message>
        <source>Ctrl Middle Click</source>
        <translation>Ctrl-clic milieu</translation>
    </message>
    <message>
        <source>Alt Middle Click</source>
        <translation>Alt-clic milieu</translation>
    </message>
    <message>
        <source>Shift Back Click</source>
        <translation>Maj-clic précédent</translation>
    </message>
    <message>
        <source>Ctrl Back Click</source>
        <translation>Ctrl-clic précédent</translation>
    </message>
    <message>
        <source>Alt Back Click</source>
        <translation>Alt-clic précédent</translation>
    </message>
    <message>
        <source>Shift Forward Click</source>
        <translation>Maj-clic suivant</translation>
    </message>
    <message>
        <source>Ctrl Forward Click</source>
        <translation>Ctrl-clic suivant</translation>
    </message>
    <message>
        <source>Alt Forward Click</source>
        <translation>Alt-clic suivant</translation>
    </message>
    <message>
        <source>Right Double Click</source>
        <translation>Double-clic droit</translation>
    </message>
    <message>
        <source>Middle Double Click</source>
        <translation>Double-clic milieu</translation>
    </message>
    <message>
        <source>Scroll Up</source>
        <translation>Défiler vers le haut</translation>
    </message>
    <message>
        <source>Scroll Down</source>
        <translation>Défiler vers le bas</translation>
    </message>
    <message>
        <source>Scroll Left</source>
        <translation>Défiler à gauche</translation>
    </message>
    <message>
        <source>Scroll Right</source>
        <translation>Défiler à droite</translation>
    </message>
    <message>
        <source>Drag</source>
        <translation>Glisser</translation>
    </message>
    <message>
        <source>Shift Drag</source>
        <translation>Maj-glisser</translation>
    </message>
    <message>
        <source>Ctrl Drag</source>
        <translation>Ctrl-glisser</translation>
    </message>
    <message>
        <source>Alt Drag</source>
        <translation>Alt-glisser</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Touche</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Saisir</translation>
    </message>
</context>
<context>
    <name>DisplayChoice</name>
    <message>
        <source>Qt&apos;s Wayland plugin is not installed (the package qt6-wayland), so the window runs through Xwayland: playback still reaches every window, but a picked point or area can land off where a monitor is scaled.</source>
        <translation>Le module Wayland de Qt n&apos;est pas installé (le paquet qt6-wayland), la fenêtre passe donc par Xwayland : la lecture atteint toujours chaque fenêtre, mais un point ou une zone choisis peuvent être décalés sur un écran mis à l&apos;échelle.</translation>
    </message>
</context>
<context>
    <name>Picking</name>
    <message>
        <source>Pick cancelled.</source>
        <translation>Sélection annulée.</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Occupé</translation>
    </message>
    <message>
        <source>Stop recording/playback first.</source>
        <translation>Arrêtez d&apos;abord la capture ou la lecture.</translation>
    </message>
    <message>
        <source>Added click at the pointer.</source>
        <translation>Clic au pointeur ajouté.</translation>
    </message>
    <message>
        <source>Added click at (%1, %2).</source>
        <translation>Clic ajouté en (%1, %2).</translation>
    </message>
    <message>
        <source>An area needs a drag.</source>
        <translation>Une zone se trace en faisant glisser.</translation>
    </message>
    <message>
        <source>Added random-area click.</source>
        <translation>Clic dans une zone aléatoire ajouté.</translation>
    </message>
    <message>
        <source>Click anywhere on screen to add that spot...</source>
        <translation>Cliquez n&apos;importe où à l&apos;écran pour ajouter cet endroit...</translation>
    </message>
    <message>
        <source>Click the point to add. Esc cancels.</source>
        <translation>Cliquez sur le point à ajouter. Échap annule.</translation>
    </message>
    <message>
        <source>Click and drag to select an area, then release...</source>
        <translation>Cliquez et faites glisser pour choisir une zone, puis relâchez...</translation>
    </message>
    <message>
        <source>Drag the area to click in. Esc cancels.</source>
        <translation>Tracez la zone où cliquer. Échap annule.</translation>
    </message>
</context>
<context>
    <name>Playback</name>
    <message>
        <source>Stopped: the mouse was moved by hand.</source>
        <translation>Arrêté : la souris a été déplacée à la main.</translation>
    </message>
    <message>
        <source>Pause must be a number of seconds from 0 to 1.</source>
        <translation>La pause doit être un nombre de secondes entre 0 et 1.</translation>
    </message>
    <message>
        <source>Playback stopped due to an error: %1</source>
        <translation>Lecture arrêtée à cause d&apos;une erreur : %1</translation>
    </message>
    <message>
        <source>Playing run %1 (infinite - press Stop to end)</source>
        <translation>Passage %1 (sans fin - Arrêter pour finir)</translation>
    </message>
    <message>
        <source>Playing run %1 of %2</source>
        <translation>Passage %1 sur %2</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lire</translation>
    </message>
    <message>
        <source>Stopped</source>
        <extracomment>A word that the translations of &quot;Stopped. %1 clicks recorded.&quot; and &quot;Stopped: the mouse was moved by hand.&quot; hold.</extracomment>
        <translation>Arrêté</translation>
    </message>
    <message>
        <source>error</source>
        <extracomment>A word that the translation of &quot;Playback stopped due to an error: %1&quot; holds.</extracomment>
        <translation>erreur</translation>
    </message>
    <message>
        <source>Playback finished!</source>
        <translation>Lecture terminée !</translation>
    </message>
    <message>
        <source>Starting in 3 seconds...</source>
        <translation>Début dans 3 secondes...</translation>
    </message>
    <message>
        <source>Taking a short random break...</source>
        <translation>Courte pause aléatoire...</translation>
    </message>
    <message>
        <source>Nothing to play</source>
        <translation>Rien à lire</translation>
    </message>
    <message>
        <source>Record some clicks first!</source>
        <translation>Capturez d&apos;abord des clics !</translation>
    </message>
    <message>
        <source>Invalid number</source>
        <translation>Nombre non valide</translation>
    </message>
    <message>
        <source>Repeat count must be a number.</source>
        <translation>Le nombre de répétitions doit être un nombre.</translation>
    </message>
    <message>
        <source>Invalid pause</source>
        <translation>Pause non valide</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Speed must be a number from 0.1 to 10.</source>
        <translation>La vitesse doit être un nombre de 0,1 à 10.</translation>
    </message>
    <message>
        <source>%1 at %2×</source>
        <extracomment>The run status of a playback at another speed than 1: &quot;Playing run 1 of 3 at 2×&quot;.</extracomment>
        <translation>%1 à %2×</translation>
    </message>
    <message>
        <source>Invalid speed</source>
        <translation>Vitesse non valide</translation>
    </message>
</context>
<context>
    <name>PreviewPlan</name>
    <message>
        <source>Step %1 %2</source>
        <extracomment>%1 is a step&apos;s number, %2 what is said of it (&quot;is off-screen&quot;).</extracomment>
        <translation>L&apos;étape %1 %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 et %2</translation>
    </message>
    <message>
        <source>%1, and %2 more</source>
        <extracomment>%1 lists the first step numbers, %2 counts the others.</extracomment>
        <translation>%1 et %2 autres</translation>
    </message>
    <message>
        <source>Steps %1 %2</source>
        <extracomment>%1 lists step numbers, %2 what is said of them (&quot;are off-screen&quot;).</extracomment>
        <translation>Les étapes %1 %2</translation>
    </message>
    <message>
        <source>is off-screen</source>
        <translation>est hors de l&apos;écran</translation>
    </message>
    <message>
        <source>are off-screen</source>
        <translation>sont hors de l&apos;écran</translation>
    </message>
    <message>
        <source>turns the wheel</source>
        <translation>tourne la molette</translation>
    </message>
    <message>
        <source>turn the wheel</source>
        <translation>tournent la molette</translation>
    </message>
    <message>
        <source>presses keys, wherever the focus is</source>
        <translation>appuie sur des touches, là où est le focus</translation>
    </message>
    <message>
        <source>press keys, wherever the focus is</source>
        <translation>appuient sur des touches, là où est le focus</translation>
    </message>
    <message>
        <source>types text, wherever the focus is</source>
        <translation>saisit du texte, là où est le focus</translation>
    </message>
    <message>
        <source>type text, wherever the focus is</source>
        <translation>saisissent du texte, là où est le focus</translation>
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
        <translation>Scripts récents</translation>
    </message>
    <message>
        <source>No recent scripts</source>
        <translation>Aucun script récent</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
</context>
<context>
    <name>Recording</name>
    <message>
        <source>Recording... click around, then press Stop Recording</source>
        <translation>Capture... cliquez où vous voulez, puis sur Arrêter</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Capturer</translation>
    </message>
    <message>
        <source>Stopped. %1 clicks recorded.</source>
        <extracomment>The status keeps the word for &quot;Stopped&quot; that the playback&apos;s end looks for.</extracomment>
        <translation>Arrêté. %1 clics capturés.</translation>
    </message>
    <message>
        <source>Recording other applications needs an X11 session. On Wayland, add steps with Pick Location or Pick Area.</source>
        <translation>Capturer d&apos;autres applications demande une session X11. Sous Wayland, ajoutez des étapes en choisissant un endroit ou une zone.</translation>
    </message>
    <message>
        <source>Recording clicks (Wayland)... press Stop Recording or F6</source>
        <translation>Capture des clics (Wayland)... cliquez sur Arrêter ou appuyez sur F6</translation>
    </message>
    <message>
        <source>On this Wayland desktop Tumblewick records through a transparent layer over the screen that takes each click and passes it on when the button comes up. Clicks and double clicks are recorded; drags, long presses and clicks into open menus are not: a drag arrives as a click at its start, a long press as a short click, and a click on an open menu only closes it. Hover and tooltips do not reach the applications while recording.</source>
        <translation>Sur ce bureau Wayland, Tumblewick capture à travers un calque transparent posé sur l&apos;écran, qui prend chaque clic et le transmet quand le bouton remonte. Les clics et doubles-clics sont capturés ; les glisser, les appuis longs et les clics dans des menus ouverts ne le sont pas : un glisser arrive comme un clic à son début, un appui long comme un clic bref, et un clic sur un menu ouvert ne fait que le fermer. Pendant la capture, le survol et les infobulles n&apos;atteignent pas les applications.</translation>
    </message>
    <message>
        <source>Recording clicks and keys... click around, then press Stop Recording. What you type, passwords included, is saved in a file only you can read.</source>
        <translation>Capture des clics et des touches... cliquez où vous voulez, puis sur Arrêter. Ce que vous tapez, mots de passe compris, est enregistré dans un fichier que vous seul pouvez lire.</translation>
    </message>
</context>
<context>
    <name>ScriptFile</name>
    <message>
        <source>Tumblewick script</source>
        <translation>Script Tumblewick</translation>
    </message>
    <message>
        <source>Save script as</source>
        <translation>Enregistrer le script sous</translation>
    </message>
    <message>
        <source>Load script</source>
        <translation>Charger un script</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>Impossible d&apos;enregistrer %1 : %2</translation>
    </message>
    <message>
        <source>Cannot save script</source>
        <translation>Impossible d&apos;enregistrer le script</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Enregistré dans %1</translation>
    </message>
    <message>
        <source>Loading %1 clicks from %2...</source>
        <translation>Chargement de %1 clics depuis %2...</translation>
    </message>
    <message>
        <source>Cannot load script</source>
        <translation>Impossible de charger le script</translation>
    </message>
    <message>
        <source>Loaded %1 clicks from %2</source>
        <translation>%1 clics chargés depuis %2</translation>
    </message>
    <message>
        <source>not valid JSON: %1</source>
        <translation>JSON non valide : %1</translation>
    </message>
    <message>
        <source>not a script: a script is a JSON array of step objects</source>
        <translation>pas un script : un script est un tableau JSON d&apos;objets étape</translation>
    </message>
</context>
<context>
    <name>ScriptReader</name>
    <message>
        <source>the file begins with a byte-order mark</source>
        <translation>le fichier commence par une marque d&apos;ordre des octets</translation>
    </message>
    <message>
        <source>text after the value</source>
        <translation>texte après la valeur</translation>
    </message>
    <message>
        <source>unexpected end of file</source>
        <translation>fin de fichier inattendue</translation>
    </message>
    <message>
        <source>unexpected character</source>
        <translation>caractère inattendu</translation>
    </message>
    <message>
        <source>invalid number</source>
        <translation>nombre non valide</translation>
    </message>
    <message>
        <source>invalid \u escape</source>
        <translation>échappement \u non valide</translation>
    </message>
    <message>
        <source>unterminated string</source>
        <translation>chaîne non terminée</translation>
    </message>
    <message>
        <source>control character in a string</source>
        <translation>caractère de contrôle dans une chaîne</translation>
    </message>
    <message>
        <source>invalid UTF-8</source>
        <translation>UTF-8 non valide</translation>
    </message>
    <message>
        <source>invalid escape</source>
        <translation>échappement non valide</translation>
    </message>
    <message>
        <source>nested too deeply</source>
        <translation>imbrication trop profonde</translation>
    </message>
    <message>
        <source>expected &apos;,&apos; or &apos;]&apos;</source>
        <translation>&apos;,&apos; ou &apos;]&apos; attendu</translation>
    </message>
    <message>
        <source>expected a member name</source>
        <translation>nom de membre attendu</translation>
    </message>
    <message>
        <source>expected &apos;:&apos;</source>
        <translation>&apos;:&apos; attendu</translation>
    </message>
    <message>
        <source>expected &apos;,&apos; or &apos;}&apos;</source>
        <translation>&apos;,&apos; ou &apos;}&apos; attendu</translation>
    </message>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>ligne %1, colonne %2 : %3</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>it is neither true nor false</source>
        <translation>elle n&apos;est ni true ni false</translation>
    </message>
    <message>
        <source>it is not a number of seconds from 0 to 1</source>
        <translation>ce n&apos;est pas un nombre de secondes entre 0 et 1</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>Impossible de lire %1 : %2.</translation>
    </message>
    <message>
        <source>Parts of %1 are not settings and were skipped.</source>
        <translation>Des parties de %1 ne sont pas des réglages et ont été ignorées.</translation>
    </message>
    <message>
        <source>%1=%2 in [%3] is not used: %4</source>
        <translation>%1=%2 dans [%3] est ignoré : %4</translation>
    </message>
    <message>
        <source>The record and play hotkeys are both %1; F6 and F9 are used.</source>
        <translation>Les raccourcis de capture et de lecture sont tous deux %1 ; F6 et F9 sont utilisés.</translation>
    </message>
    <message>
        <source>Settings: %1
The defaults are used instead; the file is left as it is until you change a setting.</source>
        <translation>Réglages : %1
Les valeurs par défaut sont utilisées ; le fichier reste tel quel jusqu&apos;à ce que vous changiez un réglage.</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>Impossible d&apos;enregistrer %1 : %2</translation>
    </message>
    <message>
        <source>Could not save %1: cannot make the folder %2</source>
        <translation>Impossible d&apos;enregistrer %1 : impossible de créer le dossier %2</translation>
    </message>
    <message>
        <source>it is not a number from 0.1 to 10</source>
        <translation>ce n&apos;est pas un nombre de 0,1 à 10</translation>
    </message>
    <message>
        <source>it is not a whole number from %1 to %2</source>
        <translation>ce n&apos;est pas un nombre entier de %1 à %2</translation>
    </message>
    <message>
        <source>it is none of %1</source>
        <translation>ce n&apos;est aucun de %1</translation>
    </message>
    <message>
        <source>it is not a point X,Y</source>
        <translation>ce n&apos;est pas un point X,Y</translation>
    </message>
    <message>
        <source>it is not an area X0,Y0,X1,Y1</source>
        <translation>ce n&apos;est pas une zone X0,Y0,X1,Y1</translation>
    </message>
</context>
<context>
    <name>StepEditing</name>
    <message>
        <source>Nothing selected</source>
        <translation>Aucune sélection</translation>
    </message>
    <message>
        <source>Click a step in the list first.</source>
        <translation>Cliquez d&apos;abord sur une étape de la liste.</translation>
    </message>
    <message>
        <source>Random area:
(%1, %2) to (%3, %4)
(delete and re-pick to change the area)</source>
        <translation>Zone aléatoire :
de (%1, %2) à (%3, %4)
(supprimez et choisissez à nouveau pour la changer)</translation>
    </message>
    <message>
        <source>Deleted step %1. %2 steps remain.</source>
        <translation>Étape %1 supprimée. Il reste %2 étapes.</translation>
    </message>
    <message>
        <source>Invalid number</source>
        <translation>Nombre non valide</translation>
    </message>
    <message>
        <source>X must be a whole number.</source>
        <translation>X doit être un nombre entier.</translation>
    </message>
    <message>
        <source>Y must be a whole number.</source>
        <translation>Y doit être un nombre entier.</translation>
    </message>
    <message>
        <source>Delay must be a number.</source>
        <translation>Le délai doit être un nombre.</translation>
    </message>
    <message>
        <source>Amount must be a whole number from 1 to 100.</source>
        <translation>Le nombre doit être un entier de 1 à 100.</translation>
    </message>
    <message>
        <source>Hold must be a number of seconds from 0 to 60.</source>
        <translation>Le maintien doit être un nombre de secondes de 0 à 60.</translation>
    </message>
    <message>
        <source>To X must be a whole number.</source>
        <translation>X d’arrivée doit être un nombre entier.</translation>
    </message>
    <message>
        <source>To Y must be a whole number.</source>
        <translation>Y d’arrivée doit être un nombre entier.</translation>
    </message>
    <message>
        <source>Invalid keys</source>
        <translation>Touches non valides</translation>
    </message>
    <message>
        <source>Keys must be a key with any of Ctrl, Alt, Shift and Super, such as Ctrl+S, Enter or Alt+F4.</source>
        <translation>Les touches doivent être une touche avec Ctrl, Alt, Maj ou Super au choix, comme Ctrl+S, Enter ou Alt+F4.</translation>
    </message>
    <message>
        <source>Nothing to type</source>
        <translation>Rien à saisir</translation>
    </message>
    <message>
        <source>Type needs a text to type.</source>
        <translation>Saisir demande un texte.</translation>
    </message>
</context>
<context>
    <name>StepRows</name>
    <message>
        <source>%1 at the pointer (delay %2s)</source>
        <translation>%1 au pointeur (délai %2 s)</translation>
    </message>
    <message>
        <source>%1 in area (%2, %3)-(%4, %5) - delay %6s</source>
        <translation>%1 dans la zone (%2, %3)-(%4, %5) - délai %6 s</translation>
    </message>
    <message>
        <source>%1 at (%2, %3) - delay %4s</source>
        <translation>%1 en (%2, %3) - délai %4 s</translation>
    </message>
    <message>
        <source>%1 held %2s</source>
        <extracomment>%1 is an action such as &quot;Left Click&quot;, %2 the seconds the button stays down.</extracomment>
        <translation>%1 maintenu %2 s</translation>
    </message>
    <message>
        <source>%1 ×%2</source>
        <extracomment>%1 is a scroll action such as &quot;Scroll Down&quot;, %2 its number of wheel notches.</extracomment>
        <translation>%1 ×%2</translation>
    </message>
    <message>
        <source>%1 from the pointer to (%2, %3) (delay %4s)</source>
        <translation>%1 du pointeur à (%2, %3) (délai %4 s)</translation>
    </message>
    <message>
        <source>%1 from area (%2, %3)-(%4, %5) to (%6, %7) - delay %8s</source>
        <translation>%1 de la zone (%2, %3)-(%4, %5) à (%6, %7) - délai %8 s</translation>
    </message>
    <message>
        <source>%1 from (%2, %3) to (%4, %5) - delay %6s</source>
        <translation>%1 de (%2, %3) à (%4, %5) - délai %6 s</translation>
    </message>
    <message>
        <source>%1 %2 - delay %3s</source>
        <extracomment>%1 is &quot;Key&quot;, %2 a key combination such as Ctrl+S.</extracomment>
        <translation>%1 %2 - délai %3 s</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; - delay %3s</source>
        <extracomment>%1 is &quot;Type&quot;, %2 the text it types.</extracomment>
        <translation>%1 « %2 » - délai %3 s</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Tumblewick: recording and playing</source>
        <translation>Tumblewick : capture et lit</translation>
    </message>
    <message>
        <source>Tumblewick: recording</source>
        <translation>Tumblewick : capture</translation>
    </message>
    <message>
        <source>Tumblewick: playing</source>
        <translation>Tumblewick : lit</translation>
    </message>
    <message>
        <source>Tumblewick: idle</source>
        <translation>Tumblewick : inactif</translation>
    </message>
    <message>
        <source>Keep Playing Here When the Window Closes</source>
        <translation>Continuer la lecture ici quand la fenêtre se ferme</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Afficher</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>The playback goes on. Stop it, show the window or quit from this icon&apos;s menu.</source>
        <translation>La lecture continue. Arrêtez-la, affichez la fenêtre ou quittez depuis le menu de cette icône.</translation>
    </message>
    <message>
        <source>Stop Clicking</source>
        <translation>Arrêter les clics</translation>
    </message>
    <message>
        <source>Start Clicking</source>
        <translation>Démarrer les clics</translation>
    </message>
</context>
<context>
    <name>app::ClickerPage</name>
    <message>
        <source>Hours</source>
        <translation>Heures</translation>
    </message>
    <message>
        <source> h</source>
        <translation> h</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Secondes</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Milliseconds</source>
        <translation>Millisecondes</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Intervalle</translation>
    </message>
    <message>
        <source>Button</source>
        <translation>Bouton</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droit</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Milieu</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Click</source>
        <translation>Clic</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Simple</translation>
    </message>
    <message>
        <source>Double</source>
        <translation>Double</translation>
    </message>
    <message>
        <source>Hold for</source>
        <translation>Maintenir</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Répéter</translation>
    </message>
    <message>
        <source>Until stopped</source>
        <translation>Jusqu&apos;à l&apos;arrêt</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>Fois</translation>
    </message>
    <message>
        <source>For</source>
        <translation>Pendant</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Where the pointer is</source>
        <translation>Là où est le pointeur</translation>
    </message>
    <message>
        <source>A picked point</source>
        <translation>Un point choisi</translation>
    </message>
    <message>
        <source>A random point in an area</source>
        <translation>Un point au hasard dans une zone</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>Random interval</source>
        <translation>Intervalle aléatoire</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Clicking</source>
        <translation>Clics</translation>
    </message>
    <message>
        <source>No point picked yet.</source>
        <translation>Aucun point choisi.</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 à %2</translation>
    </message>
    <message>
        <source>No area picked yet.</source>
        <translation>Aucune zone choisie.</translation>
    </message>
    <message>
        <source>A playback is under way: stop it first.</source>
        <translation>Une lecture est en cours : arrêtez-la d&apos;abord.</translation>
    </message>
    <message>
        <source>Pick a point first.</source>
        <translation>Choisissez d&apos;abord un point.</translation>
    </message>
    <message>
        <source>Pick an area first.</source>
        <translation>Choisissez d&apos;abord une zone.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Clicking: %1 clicks, %2 per second</source>
        <translation>Clics : %1 clics, %2 par seconde</translation>
    </message>
    <message>
        <source>Clicking stopped due to an error: %1</source>
        <translation>Clics arrêtés à cause d&apos;une erreur : %1</translation>
    </message>
    <message>
        <source>Done: %1 clicks.</source>
        <translation>Terminé : %1 clics.</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Script</translation>
    </message>
    <message>
        <source>Clicker</source>
        <translation>Cliqueur</translation>
    </message>
</context>
<context>
    <name>app::EditDialog</name>
    <message>
        <source>Edit step</source>
        <translation>Modifier l&apos;étape</translation>
    </message>
    <message>
        <source>X:</source>
        <translation>X :</translation>
    </message>
    <message>
        <source>Y:</source>
        <translation>Y :</translation>
    </message>
    <message>
        <source>Delay before this click (seconds):</source>
        <translation>Délai avant ce clic (secondes) :</translation>
    </message>
    <message>
        <source>Action Type:</source>
        <translation>Type d&apos;action :</translation>
    </message>
    <message>
        <source>Click wherever the pointer is</source>
        <translation>Cliquer là où se trouve le pointeur</translation>
    </message>
    <message>
        <source>The step clicks where the pointer is when its turn comes, and never moves it; its X and Y are kept but not used.</source>
        <translation>L&apos;étape clique là où se trouve le pointeur quand vient son tour, sans jamais le déplacer ; ses X et Y sont gardés mais pas utilisés.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Notches (1 to 100):</source>
        <translation>Crans (1 à 100) :</translation>
    </message>
    <message>
        <source>Hold the button (seconds):</source>
        <translation>Maintenir le bouton (secondes) :</translation>
    </message>
    <message>
        <source>Drag to X:</source>
        <translation>Glisser jusqu’à X :</translation>
    </message>
    <message>
        <source>Drag to Y:</source>
        <translation>Glisser jusqu’à Y :</translation>
    </message>
    <message>
        <source>Keys:</source>
        <translation>Touches :</translation>
    </message>
    <message>
        <source>Text to type:</source>
        <translation>Texte à saisir :</translation>
    </message>
</context>
<context>
    <name>app::HotkeyChooser</name>
    <message>
        <source>%1 is already the record hotkey.</source>
        <translation>%1 est déjà le raccourci de capture.</translation>
    </message>
    <message>
        <source>%1 is already the play hotkey.</source>
        <translation>%1 est déjà le raccourci de lecture.</translation>
    </message>
</context>
<context>
    <name>app::HotkeyLabel</name>
    <message>
        <source>Press a key...</source>
        <translation>Appuyez sur une touche...</translation>
    </message>
    <message>
        <source>Click or press Enter, then press the new key.</source>
        <translation>Cliquez ou appuyez sur Entrée, puis sur la nouvelle touche.</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>Push %1 to record:</source>
        <translation>Appuyez sur %1 pour capturer :</translation>
    </message>
    <message>
        <source>Push %1 to start/stop the clicker:</source>
        <translation>Appuyez sur %1 pour lancer/arrêter :</translation>
    </message>
    <message>
        <source>Play hotkey: %1</source>
        <translation>Raccourci de lecture : %1</translation>
    </message>
    <message>
        <source>Record hotkey: %1</source>
        <translation>Raccourci de capture : %1</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Étapes</translation>
    </message>
    <message>
        <source>Repeat:</source>
        <translation>Répéter :</translation>
    </message>
    <message>
        <source>Enter 0 to repeat forever, until you hit Stop or press F9 again.</source>
        <translation>Entrez 0 pour répéter sans fin, jusqu&apos;à ce que vous cliquiez sur Arrêter ou appuyiez à nouveau sur F9.</translation>
    </message>
    <message>
        <source>Pause:</source>
        <translation>Pause :</translation>
    </message>
    <message>
        <source>Seconds to wait after each click and key press, from 0 to 1 (0.1 by default). Some applications miss a click that follows a move too quickly: raise it for those, or set 0 for the fastest clicking.</source>
        <translation>Secondes d&apos;attente après chaque clic et chaque touche, de 0 à 1 (0,1 par défaut). Certaines applications manquent un clic qui suit trop vite un déplacement : augmentez la valeur pour elles, ou mettez 0 pour cliquer le plus vite.</translation>
    </message>
    <message>
        <source>Random Deviation</source>
        <translation>Écart aléatoire</translation>
    </message>
    <message>
        <source>When ON, each click lands 1-5 pixels off from its exact recorded spot, in a random direction. Makes clicks look less perfectly robotic. Too small to miss normal buttons or icons.</source>
        <translation>Si ACTIVÉ, chaque clic tombe à 1-5 pixels de son endroit exact capturé, dans une direction aléatoire. Les clics paraissent moins mécaniques. Trop peu pour manquer un bouton ou une icône ordinaires.</translation>
    </message>
    <message>
        <source>Random Delay</source>
        <translation>Délai aléatoire</translation>
    </message>
    <message>
        <source>When ON, each click waits an extra random 0-1 seconds on top of its normal delay, so the timing between clicks isn&apos;t perfectly identical every run.</source>
        <translation>Si ACTIVÉ, chaque clic attend en plus de son délai normal 0 à 1 seconde au hasard, pour que le rythme des clics ne soit pas identique à chaque passage.</translation>
    </message>
    <message>
        <source>Random Breaks</source>
        <translation>Pauses aléatoires</translation>
    </message>
    <message>
        <source>When ON, there&apos;s a small random chance before each click that Tumblewick pauses for 10-30 seconds, mimicking a real person stepping away or getting distracted mid-task.</source>
        <translation>Si ACTIVÉ, Tumblewick a avant chaque clic une petite chance de faire une pause de 10 à 30 secondes, comme une vraie personne qui s&apos;absente ou se laisse distraire.</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lire</translation>
    </message>
    <message>
        <source>Ready.</source>
        <translation>Prêt.</translation>
    </message>
    <message>
        <source>Global Hotkeys</source>
        <translation>Raccourcis globaux</translation>
    </message>
    <message>
        <source>Click out of your game window before pressing an F key, or you may accidentally open an in-game F key interface that will block your clicks.
Ctrl+P in this window shows where every step will click.</source>
        <translation>Cliquez hors de la fenêtre de votre jeu avant d&apos;appuyer sur une touche F, sinon vous risquez d&apos;ouvrir une interface du jeu qui bloquera vos clics.
Ctrl+P dans cette fenêtre montre où chaque étape cliquera.</translation>
    </message>
    <message>
        <source>Record hotkey</source>
        <translation>Raccourci de capture</translation>
    </message>
    <message>
        <source>Play hotkey</source>
        <translation>Raccourci de lecture</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Capturer</translation>
    </message>
    <message>
        <source>Add Click (Pick Location)</source>
        <translation>Ajouter un clic (choisir)</translation>
    </message>
    <message>
        <source>Add Random Area</source>
        <translation>Ajouter une zone</translation>
    </message>
    <message>
        <source>Add Click at Pointer</source>
        <translation>Ajouter un clic au pointeur</translation>
    </message>
    <message>
        <source>Edit Selected</source>
        <translation>Modifier la sélection</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>Supprimer la sélection</translation>
    </message>
    <message>
        <source>Save Script As...</source>
        <translation>Enregistrer le script...</translation>
    </message>
    <message>
        <source>Load Script...</source>
        <translation>Charger un script...</translation>
    </message>
    <message>
        <source>Recording, picking, playback and the hotkeys cannot work in this session.</source>
        <translation>La capture, la sélection, la lecture et les raccourcis ne peuvent pas fonctionner dans cette session.</translation>
    </message>
    <message>
        <source>You can still load, edit and save scripts.</source>
        <translation>Vous pouvez toujours charger, modifier et enregistrer des scripts.</translation>
    </message>
    <message>
        <source>Global input unavailable</source>
        <translation>Saisie globale indisponible</translation>
    </message>
    <message>
        <source>Record Keys</source>
        <translation>Capturer les touches</translation>
    </message>
    <message>
        <source>When ON, a recording also records the keys you type: text as Type steps, other keys and combinations as Key steps. Anything typed meanwhile lands in the script file, passwords included. The record and play hotkeys are never recorded.</source>
        <translation>Si ACTIVÉ, une capture note aussi les touches tapées : le texte en étapes Type, les autres touches et combinaisons en étapes Key. Tout ce qui est tapé pendant ce temps finit dans le fichier de script, mots de passe compris. Les raccourcis de capture et de lecture ne sont jamais capturés.</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Vitesse :</translation>
    </message>
    <message>
        <source>How fast to play, from 0.1 to 10 (1 by default): 2 plays twice as fast, 0.5 half as fast. Delays, holds and drags follow it; the pause after each click, the countdown and random breaks do not.</source>
        <translation>La vitesse de lecture, de 0,1 à 10 (1 par défaut) : 2 joue deux fois plus vite, 0,5 deux fois moins vite. Les délais, les maintiens et les glissers la suivent ; la pause après chaque clic, le compte à rebours et les pauses aléatoires non.</translation>
    </message>
</context>
<context>
    <name>app::PreviewOverlay</name>
    <message>
        <source>No steps</source>
        <translation>Aucune étape</translation>
    </message>
    <message>
        <source>%1 step at %2 place</source>
        <translation>%1 étape à %2 endroit</translation>
    </message>
    <message>
        <source>%1 step at %2 places</source>
        <translation>%1 étape à %2 endroits</translation>
    </message>
    <message>
        <source>%1 steps at %2 place</source>
        <translation>%1 étapes à %2 endroit</translation>
    </message>
    <message>
        <source>%1 steps at %2 places</source>
        <translation>%1 étapes à %2 endroits</translation>
    </message>
    <message>
        <source>has no point that can be clicked</source>
        <translation>n&apos;a aucun point où cliquer</translation>
    </message>
    <message>
        <source>have no point that can be clicked</source>
        <translation>n&apos;ont aucun point où cliquer</translation>
    </message>
    <message>
        <source>clicks at the pointer</source>
        <translation>clique au pointeur</translation>
    </message>
    <message>
        <source>click at the pointer</source>
        <translation>cliquent au pointeur</translation>
    </message>
    <message>
        <source>Esc, any key or a click closes this preview.</source>
        <translation>Échap, n&apos;importe quelle touche ou un clic ferme cet aperçu.</translation>
    </message>
</context>
<context>
    <name>app::StepHistory</name>
    <message>
        <source>Busy</source>
        <translation>Occupé</translation>
    </message>
    <message>
        <source>Stop recording/playback first.</source>
        <translation>Arrêtez d&apos;abord la capture ou la lecture.</translation>
    </message>
    <message>
        <source>Nothing to undo.</source>
        <translation>Rien à annuler.</translation>
    </message>
    <message>
        <source>Undone: %1 steps.</source>
        <translation>Défait : %1 étapes.</translation>
    </message>
    <message>
        <source>Nothing to redo.</source>
        <translation>Rien à rétablir.</translation>
    </message>
    <message>
        <source>Redone: %1 steps.</source>
        <translation>Rétabli : %1 étapes.</translation>
    </message>
</context>
</TS>
