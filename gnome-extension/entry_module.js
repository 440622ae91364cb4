// GNOME Shell 45 and later load an extension as a module.
import Gio from 'gi://Gio';
import Meta from 'gi://Meta';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

@WATCH_BODY@

export default class QuorvelWindowWatch extends Extension {
    enable() {
        this._watch = new WindowWatch(this.metadata.version);
        this._watch.enable();
    }

    disable() {
        this._watch.disable();
        this._watch = null;
    }
}
