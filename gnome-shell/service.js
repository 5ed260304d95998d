// The extension's service on the session bus. Both entry files load this one
// logic: GNOME 45 and later import it as an ES module, earlier releases
// through the old imports, so it names no library itself and takes them as
// arguments (`lib`: Gio, GLib, Meta, Shell, Clutter, St, Main, PanelMenu,
// global, and the extension's metadata).
//
// It serves Tumblewick alone, as far as the bus can tell who asks: the
// session's own user, and of that user only the programs that the metadata
// names ("tumblewick-programs", the installed program's path), read from
// /proc/PID/exe of the caller's process. Presses are read and sent only
// while some client has asked for them and the top bar shows that they are,
// never while the screen is locked; each signal goes to the clients that
// asked (by unique name), and a client's requests end when it leaves the
// bus. Nothing about keys leaves here except the activation of a key that a
// client bound, and only keys that cannot be typing are bound. The pointer
// is placed only while a remote desktop session runs, which is where GNOME
// asks the user's consent for control of the pointer.

// Raised whenever the interface changes in a way an older program would
// misread; the program refuses a version it does not know.
var INTERFACE_VERSION = 2;

var BUS_NAME = 'io.github.tumblewick.Shell';
var OBJECT_PATH = '/io/github/tumblewick/Shell';

var INTERFACE_XML = `
<node>
  <interface name="io.github.tumblewick.Shell">
    <property name="Version" type="u" access="read"/>
    <property name="IndicatorShown" type="b" access="read"/>
    <method name="StartPresses"/>
    <method name="StopPresses"/>
    <signal name="Press">
      <arg name="x" type="i"/>
      <arg name="y" type="i"/>
      <arg name="button" type="u"/>
      <arg name="modifiers" type="u"/>
      <arg name="time" type="t"/>
      <arg name="pressed" type="b"/>
    </signal>
    <method name="GrabKeys">
      <arg name="accelerators" type="as" direction="in"/>
    </method>
    <method name="ReleaseKeys"/>
    <signal name="Activated">
      <arg name="name" type="s"/>
    </signal>
    <method name="PointerPosition">
      <arg name="x" type="i" direction="out"/>
      <arg name="y" type="i" direction="out"/>
    </method>
    <method name="MovePointer">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
  </interface>
</node>`;

// How long MovePointer waits for the Shell to see the pointer at each point
// it was sent to, so that a click that follows through another device lands
// there.
var LEG_US = 100000;

// The program's own rule for a hotkey, as keysyms: function, navigation
// and keypad keys may be bound alone, the typing keys only with Control,
// Alt or Super (Shift makes another character, which is still typing), and
// nothing else at all, so that no same-user program can take the letters
// or Return away from the focused application and read them here.
var ALONE_KEYS = new Set([
    ...Array.from({length: 24}, (_, i) => `F${i + 1}`),
    ...Array.from({length: 10}, (_, i) => `KP_${i}`),
    'Pause', 'Scroll_Lock', 'Insert', 'Home', 'End', 'Page_Up', 'Page_Down', 'KP_Decimal',
    'KP_Divide', 'KP_Multiply', 'KP_Subtract', 'KP_Add', 'KP_Enter',
]);
var TYPING_KEYS = new Set([
    ...'abcdefghijklmnopqrstuvwxyz0123456789',
    'space', 'Return', 'Tab', 'BackSpace', 'Delete', 'Up', 'Down', 'Left', 'Right', 'minus',
    'equal', 'bracketleft', 'bracketright', 'semicolon', 'apostrophe', 'grave', 'backslash',
    'comma', 'period', 'slash',
]);

// Why `accelerator` may not be bound, or null when it may. Only the form the
// program writes is read: modifiers <Control>, <Alt>, <Shift> and <Super>,
// then one keysym.
function hotkeyProblem(accelerator) {
    const form = /^((?:<(?:Control|Alt|Shift|Super)>)*)([A-Za-z0-9_]+)$/.exec(accelerator);
    if (!form)
        return `${accelerator} is not a key combination that Tumblewick binds`;
    const [, modifiers, key] = form;
    if (ALONE_KEYS.has(key))
        return null;
    if (!TYPING_KEYS.has(key))
        return `${key} cannot be a hotkey`;
    if (!/<(Control|Alt|Super)>/.test(modifiers))
        return `${accelerator} cannot be a hotkey: it needs Control, Alt or Super, ` +
            'or typing would fire it';
    return null;
}

function makeService(lib) {
    const {Gio, GLib, Meta, Shell, Clutter, St, Main, PanelMenu} = lib;
    const global = lib.global;
    const programs = lib.metadata['tumblewick-programs'] ?? [];
    const M = Clutter.ModifierType;
    const E = Clutter.EventType;
    // Only these modifiers leave the extension, with X's bit values.
    const MODIFIERS = [[M.SHIFT_MASK, 1], [M.CONTROL_MASK, 4], [M.MOD1_MASK, 8]];
    // Where the bound keys work: not on the lock or login screen, where the
    // keys are the password's.
    const BOUND_MODES = Shell.ActionMode.NORMAL | Shell.ActionMode.OVERVIEW |
        Shell.ActionMode.POPUP;
    const IGNORE_AUTOREPEAT = Meta.KeyBindingFlags.IGNORE_AUTOREPEAT ?? Meta.KeyBindingFlags.NONE;

    const bus = Gio.DBus.session;
    const pressClients = new Set();
    const keyClients = new Map(); // unique name -> [{action, accelerator}]
    const watches = new Map();    // unique name -> watch id
    let exported = null;
    let ownerId = 0;
    let acceleratorId = 0;
    let activeWatch = 0;
    let pointer = null;
    let indicator = null;

    function modifiersOf(mask) {
        let modifiers = 0;
        for (const [bit, value] of MODIFIERS) {
            if (mask & bit) modifiers |= value;
        }
        return modifiers;
    }

    function emitTo(client, name, signature, values) {
        try {
            bus.emit_signal(client, OBJECT_PATH, BUS_NAME, name,
                new GLib.Variant(signature, values));
        } catch (e) {
            logError(e, `Tumblewick: cannot send ${name} to ${client}`);
        }
    }

    // mutter's core idle monitor hears of every input event of every device
    // as the Shell handles it, whatever window it goes to, and runs its
    // user-active watches (each once) while that event is Clutter's current
    // one. A watch that sets itself again reads each event as it comes, and
    // costs nothing while the hand rests: no timer runs. Only button events
    // go further; a key event is looked at for its type and nothing else.
    const idleMonitor = global.backend?.get_core_idle_monitor?.() ??
        Meta.IdleMonitor?.get_core?.() ?? null;

    // The top bar's sign that presses flow, as the Shell's own one for a
    // screen being shared: shown from the first client that asks for presses
    // to the last one's end.
    function updateIndicator() {
        if (pressClients.size > 0 && !indicator) {
            indicator = new PanelMenu.Button(0.0, 'Tumblewick', true);
            indicator.accessible_name = 'Tumblewick is recording clicks';
            // The Shell's own colours for input or the screen being taken:
            // GNOME 43 styles the icon, later releases the whole button.
            indicator.add_child(new St.Icon({
                icon_name: 'media-record-symbolic',
                style_class: 'system-status-icon screencast-indicator',
            }));
            indicator.add_style_class_name('screen-sharing-indicator');
            Main.panel.addToStatusArea('tumblewick-recording', indicator, 0, 'right');
        } else if (pressClients.size === 0 && indicator) {
            indicator.destroy();
            indicator = null;
        }
    }

    // Whether the sign is in the top bar and not hidden. The bar itself
    // hides under a fullscreen window, as it does with the Shell's own sign
    // of a shared screen; the recording goes on there.
    function indicatorShown() {
        return indicator !== null && indicator.visible && indicator.container.visible &&
            indicator.container.get_parent() !== null;
    }

    function onInput() {
        activeWatch = 0;
        if (pressClients.size === 0) return;
        activeWatch = idleMonitor.add_user_active_watch(onInput);
        const event = Clutter.get_current_event();
        if (!event) return;
        const type = event.type();
        if (type !== E.BUTTON_PRESS && type !== E.BUTTON_RELEASE) return;
        // Clicks on the lock screen are nobody's to record.
        if (Main.sessionMode.isLocked || !indicatorShown()) return;
        // Clutter numbers the buttons as X does (1 left, 2 middle, 3 right,
        // 8 back, 9 forward); the event's time is the device's, in
        // milliseconds of the monotonic clock.
        const [x, y] = event.get_coords();
        const time = event.get_time() * 1000;
        const values = [Math.floor(x), Math.floor(y), event.get_button(),
            modifiersOf(event.get_state()), time, type === E.BUTTON_PRESS];
        for (const client of pressClients)
            emitTo(client, 'Press', '(iiuutb)', values);
    }

    function updateWatch() {
        updateIndicator();
        if (pressClients.size > 0) {
            if (!activeWatch) activeWatch = idleMonitor.add_user_active_watch(onInput);
        } else if (activeWatch) {
            idleMonitor.remove_watch(activeWatch);
            activeWatch = 0;
        }
    }

    function releaseKeysOf(client) {
        for (const {action} of keyClients.get(client) ?? []) {
            global.display.ungrab_accelerator(action);
            Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action),
                Shell.ActionMode.NONE);
        }
        keyClients.delete(client);
    }

    function forget(client) {
        pressClients.delete(client);
        releaseKeysOf(client);
        const watch = watches.get(client);
        if (watch) Gio.bus_unwatch_name(watch);
        watches.delete(client);
        updateWatch();
    }

    // A client's requests last as long as its connection to the bus.
    function watch(client) {
        if (watches.has(client)) return;
        watches.set(client, Gio.bus_watch_name_on_connection(bus, client,
            Gio.BusNameWatcherFlags.NONE, null, () => forget(client)));
    }

    function haveClient(client) {
        return pressClients.has(client) || keyClients.has(client);
    }

    function askBus(method, sender, done) {
        bus.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus',
            method, new GLib.Variant('(s)', [sender]), null, Gio.DBusCallFlags.NONE, -1, null,
            (connection, result) => {
                let value = null, error = null;
                try {
                    [value] = connection.call_finish(result).deepUnpack();
                } catch (e) {
                    error = e;
                }
                done(value, error);
            });
    }

    // Why `sender` may not be served, or null (through `done`). Only the
    // session's own user is served, and root, who can read every input
    // device anyway: a session bus may let other users in. Of this user's
    // programs only Tumblewick is, where the bus tells the caller's process
    // (a bus of another system, a container's, may not). Root's processes
    // are closed to the Shell's user, and are served without that look.
    function refusal(sender, done) {
        askBus('GetConnectionUnixUser', sender, (uid, error) => {
            if (error) {
                done(`Cannot tell who is asking: ${error.message}`);
                return;
            }
            const own = new Gio.Credentials().get_unix_user();
            if (uid !== own && uid !== 0) {
                done('Only the session\'s own user may use this service');
                return;
            }
            askBus('GetConnectionUnixProcessID', sender, (pid, noPid) => {
                if (noPid) {
                    done(null);
                    return;
                }
                let program;
                try {
                    // A program replaced by an upgrade while it runs is
                    // still the one installed at that path.
                    program = GLib.file_read_link(`/proc/${pid}/exe`)
                        .replace(/ \(deleted\)$/, '');
                } catch (e) {
                    done(uid === 0 ? null
                        : `Cannot tell which program is asking (process ${pid}): ${e.message}`);
                    return;
                }
                if (programs.includes(program)) {
                    done(null);
                    return;
                }
                done(`Only Tumblewick may use this service: ${program} is not the Tumblewick ` +
                    `that this extension was installed with (${programs.join(', ')})`);
            });
        });
    }

    function checked(invocation, work) {
        const sender = invocation.get_sender();
        refusal(sender, why => {
            if (why) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.AccessDenied', why);
                return;
            }
            try {
                work(sender);
            } catch (e) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', e.message);
            }
        });
    }

    // Calls `done` with whether mutter has a remote desktop session: each
    // one is an object of its service, made by a client that GNOME let
    // control the pointer (through the portal, with the user's consent).
    // Asked each time, so that a session made before the extension was
    // enabled counts as well.
    function remoteDesktopRuns(done) {
        bus.call('org.gnome.Mutter.RemoteDesktop', '/org/gnome/Mutter/RemoteDesktop/Session',
            'org.freedesktop.DBus.Introspectable', 'Introspect', null, new GLib.VariantType('(s)'),
            Gio.DBusCallFlags.NONE, 5000, null, (connection, result) => {
                let runs = false;
                try {
                    const [xml] = connection.call_finish(result).deepUnpack();
                    runs = Gio.DBusNodeInfo.new_for_xml(xml).nodes.length > 0;
                } catch (e) {
                    // No such object: mutter has made no session yet.
                }
                done(runs);
            });
    }

    function onAccelerator(display, action) {
        for (const [client, grabs] of keyClients) {
            for (const grab of grabs) {
                if (grab.action === action)
                    emitTo(client, 'Activated', '(s)', [grab.accelerator]);
            }
        }
    }

    // The monitor that holds (x, y), or the first one.
    function monitorAt(x, y) {
        const monitors = Main.layoutManager.monitors;
        return monitors.find(m => x >= m.x && x < m.x + m.width &&
            y >= m.y && y < m.y + m.height) ?? monitors[0];
    }

    // Sends the pointer to each point of `route` in turn, each once the one
    // before is reached (or its time is up); `done` gets where it ended.
    function follow(route, deadline, done) {
        const [x, y] = route[0];
        pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
        const check = () => {
            const [px, py] = global.get_pointer();
            const now = GLib.get_monotonic_time();
            if ((px === x && py === y) || now >= deadline) {
                if (route.length > 1)
                    follow(route.slice(1), deadline + LEG_US, done);
                else
                    done(px, py);
                return;
            }
            GLib.timeout_add(GLib.PRIORITY_HIGH, 1, () => {
                check();
                return GLib.SOURCE_REMOVE;
            });
        };
        check();
    }

    // A straight jump can end short on a pointer barrier: the Shell puts one
    // on the top bar's edge where the primary monitor meets the next, and
    // mutter stops a motion that crosses it. So a jump that did not land
    // goes again by a route that crosses monitor edges only at their
    // middle height: down the current monitor to its middle, over to the
    // middle height of the target's monitor, then straight up or down.
    function placePointer(x, y, done) {
        follow([[x, y]], GLib.get_monotonic_time() + LEG_US, (px, py) => {
            if (px === x && py === y) {
                done(px, py);
                return;
            }
            const from = monitorAt(px, py);
            const to = monitorAt(x, y);
            const fromMiddle = from.y + Math.floor(from.height / 2);
            const toMiddle = to.y + Math.floor(to.height / 2);
            follow([[px, fromMiddle], [x, toMiddle], [x, y]],
                GLib.get_monotonic_time() + LEG_US, done);
        });
    }

    const service = {
        get Version() {
            return INTERFACE_VERSION;
        },
        get IndicatorShown() {
            return indicatorShown();
        },
        StartPressesAsync(parameters, invocation) {
            checked(invocation, client => {
                if (!idleMonitor)
                    throw new Error('This GNOME Shell does not tell extensions of input events');
                watch(client);
                pressClients.add(client);
                updateWatch();
                invocation.return_value(null);
            });
        },
        StopPressesAsync(parameters, invocation) {
            checked(invocation, client => {
                pressClients.delete(client);
                if (!haveClient(client)) forget(client);
                updateWatch();
                invocation.return_value(null);
            });
        },
        GrabKeysAsync([accelerators], invocation) {
            checked(invocation, client => {
                releaseKeysOf(client);
                for (const accelerator of accelerators) {
                    const problem = hotkeyProblem(accelerator);
                    if (problem) {
                        invocation.return_dbus_error(
                            'io.github.tumblewick.Shell.Error.NotAHotkey', problem);
                        return;
                    }
                }
                const grabs = [];
                for (const accelerator of accelerators) {
                    const action = global.display.grab_accelerator(accelerator,
                        IGNORE_AUTOREPEAT);
                    if (action === Meta.KeyBindingAction.NONE) {
                        keyClients.set(client, grabs);
                        releaseKeysOf(client);
                        invocation.return_dbus_error('io.github.tumblewick.Shell.Error.KeyTaken',
                            `GNOME Shell cannot bind ${accelerator}: it is not a key or another binding has it`);
                        return;
                    }
                    Main.wm.allowKeybinding(Meta.external_binding_name_for_action(action),
                        BOUND_MODES);
                    grabs.push({action, accelerator});
                }
                keyClients.set(client, grabs);
                watch(client);
                invocation.return_value(null);
            });
        },
        ReleaseKeysAsync(parameters, invocation) {
            checked(invocation, client => {
                releaseKeysOf(client);
                if (!haveClient(client)) forget(client);
                invocation.return_value(null);
            });
        },
        PointerPositionAsync(parameters, invocation) {
            checked(invocation, () => {
                const [x, y] = global.get_pointer();
                invocation.return_value(new GLib.Variant('(ii)', [x, y]));
            });
        },
        MovePointerAsync([x, y], invocation) {
            checked(invocation, () => remoteDesktopRuns(runs => {
                if (!runs) {
                    invocation.return_dbus_error('io.github.tumblewick.Shell.Error.NoSession',
                        'The pointer is placed only while a remote desktop session runs, ' +
                        'which GNOME lets control the pointer');
                    return;
                }
                if (!pointer) {
                    pointer = Clutter.get_default_backend().get_default_seat()
                        .create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
                }
                placePointer(x, y, (px, py) => {
                    if (px === x && py === y)
                        invocation.return_value(null);
                    else
                        invocation.return_dbus_error('io.github.tumblewick.Shell.Error.NotPlaced',
                            `The pointer went to ${px},${py} instead of ${x},${y}`);
                });
            }));
        },
    };

    return {
        start() {
            exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, service);
            exported.export(bus, OBJECT_PATH);
            acceleratorId = global.display.connect('accelerator-activated', onAccelerator);
            ownerId = Gio.bus_own_name_on_connection(bus, BUS_NAME,
                Gio.BusNameOwnerFlags.NONE, null, null);
        },
        stop() {
            for (const client of [...watches.keys()]) forget(client);
            for (const client of [...keyClients.keys()]) releaseKeysOf(client);
            pressClients.clear();
            updateWatch();
            if (ownerId) Gio.bus_unown_name(ownerId);
            ownerId = 0;
            if (acceleratorId) global.display.disconnect(acceleratorId);
            acceleratorId = 0;
            exported?.unexport();
            exported = null;
            pointer = null;
        },
    };
}
