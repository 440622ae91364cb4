// GNOME Shell 43 and 44 load an extension as a script with imports.
const {Gio, Meta} = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;
const Main = imports.ui.main;

@WATCH_BODY@

function init() {
    return new WindowWatch(ExtensionUtils.getCurrentExtension().metadata.version);
}
