// The entry of GNOME Shell 43 and 44, which load extensions through imports.
/* exported init */
const {Gio, GLib, Meta, Shell, Clutter} = imports.gi;
const Main = imports.ui.main;
const Me = imports.misc.extensionUtils.getCurrentExtension();
const {makeService} = Me.imports.service;

class TumblewickExtension {
    enable() {
        this._service = makeService({Gio, GLib, Meta, Shell, Clutter, Main, global});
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
