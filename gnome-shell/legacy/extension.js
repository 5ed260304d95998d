// The entry of GNOME Shell 43 and 44, which load extensions through imports.
/* exported init */
const {Gio, GLib, Meta, Shell, Clutter, St} = imports.gi;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;
const Me = imports.misc.extensionUtils.getCurrentExtension();
const {makeService} = Me.imports.service;

class TumblewickExtension {
    enable() {
        this._service = makeService({
            Gio, GLib, Meta, Shell, Clutter, St, Main, PanelMenu, global, metadata: Me.metadata,
        });
        this._service.start();
    }

    disable() {
        this._service?.stop();
        this._service = null;
    }
}

function init() {
    return new TumblewickExtension();
}
