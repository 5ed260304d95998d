// The entry of GNOME Shell 45 and later, which load extensions as ES modules.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import Shell from 'gi://Shell';
import Clutter from 'gi://Clutter';
import St from 'gi://St';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import * as PanelMenu from 'resource:///org/gnome/shell/ui/panelMenu.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {makeService} from './service.js';

export default class TumblewickExtension extends Extension {
    enable() {
        this._service = makeService({
            Gio, GLib, Meta, Shell, Clutter, St, Main, PanelMenu, global,
            metadata: this.metadata,
        });
        this._service.start();
    }

    disable() {
        this._service?.stop();
        this._service = null;
    }
}
