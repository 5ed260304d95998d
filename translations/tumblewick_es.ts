<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>ActionType</name>
    <message>
        <source>Left Click</source>
        <translation>Clic izquierdo</translation>
    </message>
    <message>
        <source>Right Click</source>
        <translation>Clic derecho</translation>
    </message>
    <message>
        <source>Double Click</source>
        <translation>Doble clic</translation>
    </message>
    <message>
        <source>Shift Click</source>
        <translation>Mayús-clic</translation>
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
        <translation>Mayús-doble clic</translation>
    </message>
    <message>
        <source>Middle Click</source>
        <translation>Clic central</translation>
    </message>
    <message>
        <source>Back Click</source>
        <translation>Clic atrás</translation>
    </message>
    <message>
        <source>Forward Click</source>
        <translation>Clic adelante</translation>
    </message>
    <message>
        <source>Shift Middle Click</source>
        <translation>Mayús-clic central</translation>
    </message>
    <message>
        <source>Ctrl Middle Click</source>
        <translation>Ctrl-clic central</translation>
    </message>
    <message>
        <source>Alt Middle Click</source>
        <translation>Alt-clic central</translation>
    </message>
    <message>
        <source>Shift Back Click</source>
        <translation>Mayús-clic atrás</translation>
    </message>
    <message>
        <source>Ctrl Back Click</source>
        <translation>Ctrl-clic atrás</translation>
    </message>
    <message>
        <source>Alt Back Click</source>
        <translation>Alt-clic atrás</translation>
    </message>
    <message>
        <source>Shift Forward Click</source>
        <translation>Mayús-clic adelante</translation>
    </message>
    <message>
        <source>Ctrl Forward Click</source>
        <translation>Ctrl-clic adelante</translation>
    </message>
    <message>
        <source>Alt Forward Click</source>
        <translation>Alt-clic adelante</translation>
    </message>
    <message>
        <source>Right Double Click</source>
        <translation>Doble clic derecho</translation>
    </message>
    <message>
        <source>Middle Double Click</source>
        <translation>Doble clic central</translation>
    </message>
    <message>
        <source>Scroll Up</source>
        <translation>Desplazar arriba</translation>
    </message>
    <message>
        <source>Scroll Down</source>
        <translation>Desplazar abajo</translation>
    </message>
    <message>
        <source>Scroll Left</source>
        <translation>Desplazar a la izquierda</translation>
    </message>
    <message>
        <source>Scroll Right</source>
        <translation>Desplazar a la derecha</translation>
    </message>
    <message>
        <source>Drag</source>
        <translation>Arrastrar</translation>
    </message>
    <message>
        <source>Shift Drag</source>
        <translation>Mayús-arrastrar</translation>
    </message>
    <message>
        <source>Ctrl Drag</source>
        <translation>Ctrl-arrastrar</translation>
    </message>
    <message>
        <source>Alt Drag</source>
        <translation>Alt-arrastrar</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Tecla</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Escribir</translation>
    </message>
</context>
<context>
    <name>DisplayChoice</name>
    <message>
        <source>Qt&apos;s Wayland plugin is not installed (the package qt6-wayland), so the window runs through Xwayland: playback still reaches every window, but a picked point or area can land off where a monitor is scaled.</source>
        <translation>El complemento Wayland de Qt no está instalado (el paquete qt6-wayland), así que la ventana funciona a través de Xwayland: la reproducción sigue llegando a todas las ventanas, pero un punto o un área elegidos pueden quedar desplazados en un monitor escalado.</translation>
    </message>
</context>
<context>
    <name>Picking</name>
    <message>
        <source>Pick cancelled.</source>
        <translation>Selección cancelada.</translation>
    </message>
    <message>
        <source>Busy</source>
        <translation>Ocupado</translation>
    </message>
    <message>
        <source>Stop recording/playback first.</source>
        <translation>Detenga primero la grabación o la reproducción.</translation>
    </message>
    <message>
        <source>Added click at the pointer.</source>
        <translation>Clic en el puntero añadido.</translation>
    </message>
    <message>
        <source>Added click at (%1, %2).</source>
        <translation>Clic añadido en (%1, %2).</translation>
    </message>
    <message>
        <source>An area needs a drag.</source>
        <translation>Un área se marca arrastrando.</translation>
    </message>
    <message>
        <source>Added random-area click.</source>
        <translation>Clic en área aleatoria añadido.</translation>
    </message>
    <message>
        <source>Click anywhere on screen to add that spot...</source>
        <translation>Haga clic en cualquier lugar de la pantalla para añadir ese punto...</translation>
    </message>
    <message>
        <source>Click the point to add. Esc cancels.</source>
        <translation>Haga clic en el punto que desea añadir. Esc cancela.</translation>
    </message>
    <message>
        <source>Click and drag to select an area, then release...</source>
        <translation>Haga clic y arrastre para elegir un área, luego suelte...</translation>
    </message>
    <message>
        <source>Drag the area to click in. Esc cancels.</source>
        <translation>Arrastre el área en la que hacer clic. Esc cancela.</translation>
    </message>
</context>
<context>
    <name>Playback</name>
    <message>
        <source>Stopped: the mouse was moved by hand.</source>
        <translation>Detenido: el ratón se movió a mano.</translation>
    </message>
    <message>
        <source>Pause must be a number of seconds from 0 to 1.</source>
        <translation>La pausa debe ser un número de segundos entre 0 y 1.</translation>
    </message>
    <message>
        <source>Playback stopped due to an error: %1</source>
        <translation>Reproducción detenida por un error: %1</translation>
    </message>
    <message>
        <source>Playing run %1 (infinite - press Stop to end)</source>
        <translation>Pasada %1 (infinita - pulse Detener para terminar)</translation>
    </message>
    <message>
        <source>Playing run %1 of %2</source>
        <translation>Pasada %1 de %2</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Stopped</source>
        <extracomment>A word that the translations of &quot;Stopped. %1 clicks recorded.&quot; and &quot;Stopped: the mouse was moved by hand.&quot; hold.</extracomment>
        <translation>Detenido</translation>
    </message>
    <message>
        <source>error</source>
        <extracomment>A word that the translation of &quot;Playback stopped due to an error: %1&quot; holds.</extracomment>
        <translation>error</translation>
    </message>
    <message>
        <source>Playback finished!</source>
        <translation>¡Reproducción terminada!</translation>
    </message>
    <message>
        <source>Starting in 3 seconds...</source>
        <translation>Empieza en 3 segundos...</translation>
    </message>
    <message>
        <source>Taking a short random break...</source>
        <translation>Breve pausa aleatoria...</translation>
    </message>
    <message>
        <source>Nothing to play</source>
        <translation>Nada que reproducir</translation>
    </message>
    <message>
        <source>Record some clicks first!</source>
        <translation>¡Grabe primero algunos clics!</translation>
    </message>
    <message>
        <source>Invalid number</source>
        <translation>Número no válido</translation>
    </message>
    <message>
        <source>Repeat count must be a number.</source>
        <translation>El número de repeticiones debe ser un número.</translation>
    </message>
    <message>
        <source>Invalid pause</source>
        <translation>Pausa no válida</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Speed must be a number from 0.1 to 10.</source>
        <translation>La velocidad debe ser un número de 0,1 a 10.</translation>
    </message>
    <message>
        <source>%1 at %2×</source>
        <extracomment>The run status of a playback at another speed than 1: &quot;Playing run 1 of 3 at 2×&quot;.</extracomment>
        <translation>%1 a %2×</translation>
    </message>
    <message>
        <source>Invalid speed</source>
        <translation>Velocidad no válida</translation>
    </message>
</context>
<context>
    <name>PreviewPlan</name>
    <message>
        <source>Step %1 %2</source>
        <extracomment>%1 is a step&apos;s number, %2 what is said of it (&quot;is off-screen&quot;).</extracomment>
        <translation>El paso %1 %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 y %2</translation>
    </message>
    <message>
        <source>%1, and %2 more</source>
        <extracomment>%1 lists the first step numbers, %2 counts the others.</extracomment>
        <translation>%1 y %2 más</translation>
    </message>
    <message>
        <source>Steps %1 %2</source>
        <extracomment>%1 lists step numbers, %2 what is said of them (&quot;are off-screen&quot;).</extracomment>
        <translation>Los pasos %1 %2</translation>
    </message>
    <message>
        <source>is off-screen</source>
        <translation>está fuera de la pantalla</translation>
    </message>
    <message>
        <source>are off-screen</source>
        <translation>están fuera de la pantalla</translation>
    </message>
    <message>
        <source>turns the wheel</source>
        <translation>gira la rueda</translation>
    </message>
    <message>
        <source>turn the wheel</source>
        <translation>giran la rueda</translation>
    </message>
    <message>
        <source>presses keys, wherever the focus is</source>
        <translation>pulsa teclas, donde esté el foco</translation>
    </message>
    <message>
        <source>press keys, wherever the focus is</source>
        <translation>pulsan teclas, donde esté el foco</translation>
    </message>
    <message>
        <source>types text, wherever the focus is</source>
        <translation>escribe texto, donde esté el foco</translation>
    </message>
    <message>
        <source>type text, wherever the focus is</source>
        <translation>escriben texto, donde esté el foco</translation>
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
        <translation>Scripts recientes</translation>
    </message>
    <message>
        <source>No recent scripts</source>
        <translation>No hay scripts recientes</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Borrar</translation>
    </message>
</context>
<context>
    <name>Recording</name>
    <message>
        <source>Recording... click around, then press Stop Recording</source>
        <translation>Grabando... haga clic donde quiera y luego pulse Detener grabación</translation>
    </message>
    <message>
        <source>Stop Recording</source>
        <translation>Detener grabación</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Grabar</translation>
    </message>
    <message>
        <source>Stopped. %1 clicks recorded.</source>
        <extracomment>The status keeps the word for &quot;Stopped&quot; that the playback&apos;s end looks for.</extracomment>
        <translation>Detenido. %1 clics grabados.</translation>
    </message>
    <message>
        <source>Recording other applications needs an X11 session. On Wayland, add steps with Pick Location or Pick Area.</source>
        <translation>Grabar otras aplicaciones requiere una sesión X11. En Wayland, añada pasos eligiendo un punto o un área.</translation>
    </message>
    <message>
        <source>Recording clicks (Wayland)... press Stop Recording or F6</source>
        <translation>Grabando clics (Wayland)... pulse Detener grabación o F6</translation>
    </message>
    <message>
        <source>On this Wayland desktop Tumblewick records through a transparent layer over the screen that takes each click and passes it on when the button comes up. Clicks and double clicks are recorded; drags, long presses and clicks into open menus are not: a drag arrives as a click at its start, a long press as a short click, and a click on an open menu only closes it. Hover and tooltips do not reach the applications while recording.</source>
        <translation>En este escritorio Wayland, Tumblewick graba a través de una capa transparente sobre la pantalla que recoge cada clic y lo pasa cuando se suelta el botón. Se graban los clics y los dobles clics; los arrastres, las pulsaciones largas y los clics en menús abiertos no: un arrastre llega como un clic en su inicio, una pulsación larga como un clic corto y un clic en un menú abierto solo lo cierra. Mientras se graba, el paso del ratón y las descripciones emergentes no llegan a las aplicaciones.</translation>
    </message>
    <message>
        <source>Recording clicks and keys... click around, then press Stop Recording. What you type, passwords included, is saved in a file only you can read.</source>
        <translation>Grabando clics y teclas... haga clic donde quiera y luego pulse Detener grabación. Lo que escriba, contraseñas incluidas, se guarda en un archivo que solo usted puede leer.</translation>
    </message>
</context>
<context>
    <name>ScriptFile</name>
    <message>
        <source>Tumblewick script</source>
        <translation>Script de Tumblewick</translation>
    </message>
    <message>
        <source>Save script as</source>
        <translation>Guardar script como</translation>
    </message>
    <message>
        <source>Load script</source>
        <translation>Cargar script</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>No se pudo guardar %1: %2</translation>
    </message>
    <message>
        <source>Cannot save script</source>
        <translation>No se puede guardar el script</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Guardado en %1</translation>
    </message>
    <message>
        <source>Loading %1 clicks from %2...</source>
        <translation>Cargando %1 clics de %2...</translation>
    </message>
    <message>
        <source>Cannot load script</source>
        <translation>No se puede cargar el script</translation>
    </message>
    <message>
        <source>Loaded %1 clicks from %2</source>
        <translation>%1 clics cargados de %2</translation>
    </message>
    <message>
        <source>not valid JSON: %1</source>
        <translation>JSON no válido: %1</translation>
    </message>
    <message>
        <source>not a script: a script is a JSON array of step objects</source>
        <translation>no es un script: un script es un array JSON de objetos de paso</translation>
    </message>
</context>
<context>
    <name>ScriptReader</name>
    <message>
        <source>the file begins with a byte-order mark</source>
        <translation>el archivo empieza con una marca de orden de bytes</translation>
    </message>
    <message>
        <source>text after the value</source>
        <translation>texto después del valor</translation>
    </message>
    <message>
        <source>unexpected end of file</source>
        <translation>fin de archivo inesperado</translation>
    </message>
    <message>
        <source>unexpected character</source>
        <translation>carácter inesperado</translation>
    </message>
    <message>
        <source>invalid number</source>
        <translation>número no válido</translation>
    </message>
    <message>
        <source>invalid \u escape</source>
        <translation>escape \u no válido</translation>
    </message>
    <message>
        <source>unterminated string</source>
        <translation>cadena sin terminar</translation>
    </message>
    <message>
        <source>control character in a string</source>
        <translation>carácter de control en una cadena</translation>
    </message>
    <message>
        <source>invalid UTF-8</source>
        <translation>UTF-8 no válido</translation>
    </message>
    <message>
        <source>invalid escape</source>
        <translation>escape no válido</translation>
    </message>
    <message>
        <source>nested too deeply</source>
        <translation>anidado demasiado profundo</translation>
    </message>
    <message>
        <source>expected &apos;,&apos; or &apos;]&apos;</source>
        <translation>se esperaba &apos;,&apos; o &apos;]&apos;</translation>
    </message>
    <message>
        <source>expected a member name</source>
        <translation>se esperaba un nombre de miembro</translation>
    </message>
    <message>
        <source>expected &apos;:&apos;</source>
        <translation>se esperaba &apos;:&apos;</translation>
    </message>
    <message>
        <source>expected &apos;,&apos; or &apos;}&apos;</source>
        <translation>se esperaba &apos;,&apos; o &apos;}&apos;</translation>
    </message>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>línea %1, columna %2: %3</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>it is neither true nor false</source>
        <translation>no es ni true ni false</translation>
    </message>
    <message>
        <source>it is not a number of seconds from 0 to 1</source>
        <translation>no es un número de segundos entre 0 y 1</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>No se puede leer %1: %2.</translation>
    </message>
    <message>
        <source>Parts of %1 are not settings and were skipped.</source>
        <translation>Partes de %1 no son ajustes y se han omitido.</translation>
    </message>
    <message>
        <source>%1=%2 in [%3] is not used: %4</source>
        <translation>%1=%2 en [%3] no se usa: %4</translation>
    </message>
    <message>
        <source>The record and play hotkeys are both %1; F6 and F9 are used.</source>
        <translation>Los atajos de grabación y reproducción son ambos %1; se usan F6 y F9.</translation>
    </message>
    <message>
        <source>Settings: %1
The defaults are used instead; the file is left as it is until you change a setting.</source>
        <translation>Ajustes: %1
Se usan los valores por defecto; el archivo se queda como está hasta que cambie un ajuste.</translation>
    </message>
    <message>
        <source>Could not save %1: %2</source>
        <translation>No se pudo guardar %1: %2</translation>
    </message>
    <message>
        <source>Could not save %1: cannot make the folder %2</source>
        <translation>No se pudo guardar %1: no se puede crear la carpeta %2</translation>
    </message>
    <message>
        <source>it is not a number from 0.1 to 10</source>
        <translation>no es un número de 0,1 a 10</translation>
    </message>
    <message>
        <source>it is not a whole number from %1 to %2</source>
        <translation>no es un número entero de %1 a %2</translation>
    </message>
    <message>
        <source>it is none of %1</source>
        <translation>no es ninguno de %1</translation>
    </message>
    <message>
        <source>it is not a point X,Y</source>
        <translation>no es un punto X,Y</translation>
    </message>
    <message>
        <source>it is not an area X0,Y0,X1,Y1</source>
        <translation>no es un área X0,Y0,X1,Y1</translation>
    </message>
</context>
<context>
    <name>StepEditing</name>
    <message>
        <source>Nothing selected</source>
        <translation>Nada seleccionado</translation>
    </message>
    <message>
        <source>Click a step in the list first.</source>
        <translation>Haga clic primero en un paso de la lista.</translation>
    </message>
    <message>
        <source>Random area:
(%1, %2) to (%3, %4)
(delete and re-pick to change the area)</source>
        <translation>Área aleatoria:
de (%1, %2) a (%3, %4)
(bórrela y vuelva a elegirla para cambiarla)</translation>
    </message>
    <message>
        <source>Deleted step %1. %2 steps remain.</source>
        <translation>Paso %1 borrado. Quedan %2 pasos.</translation>
    </message>
    <message>
        <source>Invalid number</source>
        <translation>Número no válido</translation>
    </message>
    <message>
        <source>X must be a whole number.</source>
        <translation>X debe ser un número entero.</translation>
    </message>
    <message>
        <source>Y must be a whole number.</source>
        <translation>Y debe ser un número entero.</translation>
    </message>
    <message>
        <source>Delay must be a number.</source>
        <translation>El retardo debe ser un número.</translation>
    </message>
    <message>
        <source>Amount must be a whole number from 1 to 100.</source>
        <translation>La cantidad debe ser un número entero de 1 a 100.</translation>
    </message>
    <message>
        <source>Hold must be a number of seconds from 0 to 60.</source>
        <translation>La pulsación debe ser un número de segundos de 0 a 60.</translation>
    </message>
    <message>
        <source>To X must be a whole number.</source>
        <translation>X de destino debe ser un número entero.</translation>
    </message>
    <message>
        <source>To Y must be a whole number.</source>
        <translation>Y de destino debe ser un número entero.</translation>
    </message>
    <message>
        <source>Invalid keys</source>
        <translation>Teclas no válidas</translation>
    </message>
    <message>
        <source>Keys must be a key with any of Ctrl, Alt, Shift and Super, such as Ctrl+S, Enter or Alt+F4.</source>
        <translation>Las teclas deben ser una tecla con cualquiera de Ctrl, Alt, Mayús y Super, como Ctrl+S, Enter o Alt+F4.</translation>
    </message>
    <message>
        <source>Nothing to type</source>
        <translation>Nada que escribir</translation>
    </message>
    <message>
        <source>Type needs a text to type.</source>
        <translation>Escribir necesita un texto.</translation>
    </message>
</context>
<context>
    <name>StepRows</name>
    <message>
        <source>%1 at the pointer (delay %2s)</source>
        <translation>%1 en el puntero (retardo %2 s)</translation>
    </message>
    <message>
        <source>%1 in area (%2, %3)-(%4, %5) - delay %6s</source>
        <translation>%1 en el área (%2, %3)-(%4, %5) - retardo %6 s</translation>
    </message>
    <message>
        <source>%1 at (%2, %3) - delay %4s</source>
        <translation>%1 en (%2, %3) - retardo %4 s</translation>
    </message>
    <message>
        <source>%1 held %2s</source>
        <extracomment>%1 is an action such as &quot;Left Click&quot;, %2 the seconds the button stays down.</extracomment>
        <translation>%1 mantenido %2 s</translation>
    </message>
    <message>
        <source>%1 ×%2</source>
        <extracomment>%1 is a scroll action such as &quot;Scroll Down&quot;, %2 its number of wheel notches.</extracomment>
        <translation>%1 ×%2</translation>
    </message>
    <message>
        <source>%1 from the pointer to (%2, %3) (delay %4s)</source>
        <translation>%1 desde el puntero a (%2, %3) (retardo %4 s)</translation>
    </message>
    <message>
        <source>%1 from area (%2, %3)-(%4, %5) to (%6, %7) - delay %8s</source>
        <translation>%1 desde el área (%2, %3)-(%4, %5) a (%6, %7) - retardo %8 s</translation>
    </message>
    <message>
        <source>%1 from (%2, %3) to (%4, %5) - delay %6s</source>
        <translation>%1 desde (%2, %3) a (%4, %5) - retardo %6 s</translation>
    </message>
    <message>
        <source>%1 %2 - delay %3s</source>
        <extracomment>%1 is &quot;Key&quot;, %2 a key combination such as Ctrl+S.</extracomment>
        <translation>%1 %2 - retardo %3 s</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; - delay %3s</source>
        <extracomment>%1 is &quot;Type&quot;, %2 the text it types.</extracomment>
        <translation>%1 «%2» - retardo %3 s</translation>
    </message>
</context>
<context>
    <name>TrayIcon</name>
    <message>
        <source>Tumblewick: recording and playing</source>
        <translation>Tumblewick: grabando y reproduciendo</translation>
    </message>
    <message>
        <source>Tumblewick: recording</source>
        <translation>Tumblewick: grabando</translation>
    </message>
    <message>
        <source>Tumblewick: playing</source>
        <translation>Tumblewick: reproduciendo</translation>
    </message>
    <message>
        <source>Tumblewick: idle</source>
        <translation>Tumblewick: inactivo</translation>
    </message>
    <message>
        <source>Keep Playing Here When the Window Closes</source>
        <translation>Seguir reproduciendo aquí al cerrar la ventana</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Mostrar</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>The playback goes on. Stop it, show the window or quit from this icon&apos;s menu.</source>
        <translation>La reproducción continúa. Deténgala, muestre la ventana o salga desde el menú de este icono.</translation>
    </message>
    <message>
        <source>Stop Clicking</source>
        <translation>Detener los clics</translation>
    </message>
    <message>
        <source>Start Clicking</source>
        <translation>Iniciar los clics</translation>
    </message>
</context>
<context>
    <name>app::ClickerPage</name>
    <message>
        <source>Hours</source>
        <translation>Horas</translation>
    </message>
    <message>
        <source> h</source>
        <translation> h</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutos</translation>
    </message>
    <message>
        <source> min</source>
        <translation> min</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Segundos</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Milliseconds</source>
        <translation>Milisegundos</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Intervalo</translation>
    </message>
    <message>
        <source>Button</source>
        <translation>Botón</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierdo</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Derecho</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Central</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Adelante</translation>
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
        <translation>Doble</translation>
    </message>
    <message>
        <source>Hold for</source>
        <translation>Mantener</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Repetir</translation>
    </message>
    <message>
        <source>Until stopped</source>
        <translation>Hasta detener</translation>
    </message>
    <message>
        <source>Times</source>
        <translation>Veces</translation>
    </message>
    <message>
        <source>For</source>
        <translation>Durante</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Posición</translation>
    </message>
    <message>
        <source>Where the pointer is</source>
        <translation>Donde está el puntero</translation>
    </message>
    <message>
        <source>A picked point</source>
        <translation>Un punto elegido</translation>
    </message>
    <message>
        <source>A random point in an area</source>
        <translation>Un punto al azar en un área</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>Elegir</translation>
    </message>
    <message>
        <source>Random interval</source>
        <translation>Intervalo aleatorio</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Iniciar</translation>
    </message>
    <message>
        <source>Clicking</source>
        <translation>Clics</translation>
    </message>
    <message>
        <source>No point picked yet.</source>
        <translation>Ningún punto elegido aún.</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 a %2</translation>
    </message>
    <message>
        <source>No area picked yet.</source>
        <translation>Ningún área elegida aún.</translation>
    </message>
    <message>
        <source>A playback is under way: stop it first.</source>
        <translation>Hay una reproducción en curso: deténgala primero.</translation>
    </message>
    <message>
        <source>Pick a point first.</source>
        <translation>Elija primero un punto.</translation>
    </message>
    <message>
        <source>Pick an area first.</source>
        <translation>Elija primero un área.</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Clicking: %1 clicks, %2 per second</source>
        <translation>Clics: %1 clics, %2 por segundo</translation>
    </message>
    <message>
        <source>Clicking stopped due to an error: %1</source>
        <translation>Clics detenidos por un error: %1</translation>
    </message>
    <message>
        <source>Done: %1 clicks.</source>
        <translation>Hecho: %1 clics.</translation>
    </message>
    <message>
        <source>Script</source>
        <translation>Guion</translation>
    </message>
    <message>
        <source>Clicker</source>
        <translation>Clicker</translation>
    </message>
</context>
<context>
    <name>app::EditDialog</name>
    <message>
        <source>Edit step</source>
        <translation>Editar paso</translation>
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
        <translation>Retardo antes de este clic (segundos):</translation>
    </message>
    <message>
        <source>Action Type:</source>
        <translation>Tipo de acción:</translation>
    </message>
    <message>
        <source>Click wherever the pointer is</source>
        <translation>Hacer clic donde esté el puntero</translation>
    </message>
    <message>
        <source>The step clicks where the pointer is when its turn comes, and never moves it; its X and Y are kept but not used.</source>
        <translation>El paso hace clic donde esté el puntero cuando le llega el turno y nunca lo mueve; su X e Y se guardan pero no se usan.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Notches (1 to 100):</source>
        <translation>Muescas (1 a 100):</translation>
    </message>
    <message>
        <source>Hold the button (seconds):</source>
        <translation>Mantener el botón (segundos):</translation>
    </message>
    <message>
        <source>Drag to X:</source>
        <translation>Arrastrar hasta X:</translation>
    </message>
    <message>
        <source>Drag to Y:</source>
        <translation>Arrastrar hasta Y:</translation>
    </message>
    <message>
        <source>Keys:</source>
        <translation>Teclas:</translation>
    </message>
    <message>
        <source>Text to type:</source>
        <translation>Texto a escribir:</translation>
    </message>
</context>
<context>
    <name>app::HotkeyChooser</name>
    <message>
        <source>%1 is already the record hotkey.</source>
        <translation>%1 ya es el atajo de grabación.</translation>
    </message>
    <message>
        <source>%1 is already the play hotkey.</source>
        <translation>%1 ya es el atajo de reproducción.</translation>
    </message>
</context>
<context>
    <name>app::HotkeyLabel</name>
    <message>
        <source>Press a key...</source>
        <translation>Pulse una tecla...</translation>
    </message>
    <message>
        <source>Click or press Enter, then press the new key.</source>
        <translation>Haga clic o pulse Intro, luego pulse la nueva tecla.</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>Push %1 to record:</source>
        <translation>Pulse %1 para grabar:</translation>
    </message>
    <message>
        <source>Push %1 to start/stop the clicker:</source>
        <translation>Pulse %1 para iniciar/detener:</translation>
    </message>
    <message>
        <source>Play hotkey: %1</source>
        <translation>Atajo de reproducción: %1</translation>
    </message>
    <message>
        <source>Record hotkey: %1</source>
        <translation>Atajo de grabación: %1</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Pasos</translation>
    </message>
    <message>
        <source>Repeat:</source>
        <translation>Repetir:</translation>
    </message>
    <message>
        <source>Enter 0 to repeat forever, until you hit Stop or press F9 again.</source>
        <translation>Escriba 0 para repetir sin fin, hasta que pulse Detener o de nuevo F9.</translation>
    </message>
    <message>
        <source>Pause:</source>
        <translation>Pausa:</translation>
    </message>
    <message>
        <source>Seconds to wait after each click and key press, from 0 to 1 (0.1 by default). Some applications miss a click that follows a move too quickly: raise it for those, or set 0 for the fastest clicking.</source>
        <translation>Segundos de espera tras cada clic y cada tecla, de 0 a 1 (0,1 por defecto). Algunas aplicaciones pierden un clic que sigue demasiado pronto a un movimiento: súbalo para ellas, o ponga 0 para hacer clic lo más rápido posible.</translation>
    </message>
    <message>
        <source>Random Deviation</source>
        <translation>Desvío aleatorio</translation>
    </message>
    <message>
        <source>When ON, each click lands 1-5 pixels off from its exact recorded spot, in a random direction. Makes clicks look less perfectly robotic. Too small to miss normal buttons or icons.</source>
        <translation>Si está ACTIVADO, cada clic cae a 1-5 píxeles de su punto exacto grabado, en una dirección aleatoria. Los clics parecen menos robóticos. Demasiado poco para fallar botones o iconos normales.</translation>
    </message>
    <message>
        <source>Random Delay</source>
        <translation>Retardo aleatorio</translation>
    </message>
    <message>
        <source>When ON, each click waits an extra random 0-1 seconds on top of its normal delay, so the timing between clicks isn&apos;t perfectly identical every run.</source>
        <translation>Si está ACTIVADO, cada clic espera además de su retardo normal entre 0 y 1 segundos al azar, para que el ritmo entre clics no sea idéntico en cada pasada.</translation>
    </message>
    <message>
        <source>Random Breaks</source>
        <translation>Descansos aleatorios</translation>
    </message>
    <message>
        <source>When ON, there&apos;s a small random chance before each click that Tumblewick pauses for 10-30 seconds, mimicking a real person stepping away or getting distracted mid-task.</source>
        <translation>Si está ACTIVADO, antes de cada clic hay una pequeña probabilidad de que Tumblewick haga una pausa de 10-30 segundos, como una persona real que se aparta o se distrae.</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Ready.</source>
        <translation>Listo.</translation>
    </message>
    <message>
        <source>Global Hotkeys</source>
        <translation>Atajos globales</translation>
    </message>
    <message>
        <source>Click out of your game window before pressing an F key, or you may accidentally open an in-game F key interface that will block your clicks.
Ctrl+P in this window shows where every step will click.</source>
        <translation>Haga clic fuera de la ventana de su juego antes de pulsar una tecla F, o podría abrir sin querer una interfaz del juego que bloquee sus clics.
Ctrl+P en esta ventana muestra dónde hará clic cada paso.</translation>
    </message>
    <message>
        <source>Record hotkey</source>
        <translation>Atajo de grabación</translation>
    </message>
    <message>
        <source>Play hotkey</source>
        <translation>Atajo de reproducción</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Grabar</translation>
    </message>
    <message>
        <source>Add Click (Pick Location)</source>
        <translation>Añadir clic (elegir punto)</translation>
    </message>
    <message>
        <source>Add Random Area</source>
        <translation>Añadir área aleatoria</translation>
    </message>
    <message>
        <source>Add Click at Pointer</source>
        <translation>Añadir clic en el puntero</translation>
    </message>
    <message>
        <source>Edit Selected</source>
        <translation>Editar selección</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>Borrar selección</translation>
    </message>
    <message>
        <source>Save Script As...</source>
        <translation>Guardar script como...</translation>
    </message>
    <message>
        <source>Load Script...</source>
        <translation>Cargar script...</translation>
    </message>
    <message>
        <source>Recording, picking, playback and the hotkeys cannot work in this session.</source>
        <translation>La grabación, la selección, la reproducción y los atajos no pueden funcionar en esta sesión.</translation>
    </message>
    <message>
        <source>You can still load, edit and save scripts.</source>
        <translation>Aún puede cargar, editar y guardar scripts.</translation>
    </message>
    <message>
        <source>Global input unavailable</source>
        <translation>Entrada global no disponible</translation>
    </message>
    <message>
        <source>Record Keys</source>
        <translation>Grabar teclas</translation>
    </message>
    <message>
        <source>When ON, a recording also records the keys you type: text as Type steps, other keys and combinations as Key steps. Anything typed meanwhile lands in the script file, passwords included. The record and play hotkeys are never recorded.</source>
        <translation>Si está ACTIVADO, una grabación también graba las teclas que escribe: el texto como pasos Type, las demás teclas y combinaciones como pasos Key. Todo lo que se escriba mientras tanto acaba en el archivo de script, contraseñas incluidas. Los atajos de grabar y reproducir nunca se graban.</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Velocidad:</translation>
    </message>
    <message>
        <source>How fast to play, from 0.1 to 10 (1 by default): 2 plays twice as fast, 0.5 half as fast. Delays, holds and drags follow it; the pause after each click, the countdown and random breaks do not.</source>
        <translation>La velocidad de reproducción, de 0,1 a 10 (1 por defecto): 2 reproduce el doble de rápido, 0,5 a la mitad. Los retardos, las pulsaciones mantenidas y los arrastres la siguen; la pausa tras cada clic, la cuenta atrás y las pausas aleatorias no.</translation>
    </message>
</context>
<context>
    <name>app::PreviewOverlay</name>
    <message>
        <source>No steps</source>
        <translation>Ningún paso</translation>
    </message>
    <message>
        <source>%1 step at %2 place</source>
        <translation>%1 paso en %2 lugar</translation>
    </message>
    <message>
        <source>%1 step at %2 places</source>
        <translation>%1 paso en %2 lugares</translation>
    </message>
    <message>
        <source>%1 steps at %2 place</source>
        <translation>%1 pasos en %2 lugar</translation>
    </message>
    <message>
        <source>%1 steps at %2 places</source>
        <translation>%1 pasos en %2 lugares</translation>
    </message>
    <message>
        <source>has no point that can be clicked</source>
        <translation>no tiene ningún punto en el que hacer clic</translation>
    </message>
    <message>
        <source>have no point that can be clicked</source>
        <translation>no tienen ningún punto en el que hacer clic</translation>
    </message>
    <message>
        <source>clicks at the pointer</source>
        <translation>hace clic en el puntero</translation>
    </message>
    <message>
        <source>click at the pointer</source>
        <translation>hacen clic en el puntero</translation>
    </message>
    <message>
        <source>Esc, any key or a click closes this preview.</source>
        <translation>Esc, cualquier tecla o un clic cierra esta vista previa.</translation>
    </message>
</context>
<context>
    <name>app::StepHistory</name>
    <message>
        <source>Busy</source>
        <translation>Ocupado</translation>
    </message>
    <message>
        <source>Stop recording/playback first.</source>
        <translation>Detenga primero la grabación o la reproducción.</translation>
    </message>
    <message>
        <source>Nothing to undo.</source>
        <translation>Nada que deshacer.</translation>
    </message>
    <message>
        <source>Undone: %1 steps.</source>
        <translation>Deshecho: %1 pasos.</translation>
    </message>
    <message>
        <source>Nothing to redo.</source>
        <translation>Nada que rehacer.</translation>
    </message>
    <message>
        <source>Redone: %1 steps.</source>
        <translation>Rehecho: %1 pasos.</translation>
    </message>
</context>
</TS>
