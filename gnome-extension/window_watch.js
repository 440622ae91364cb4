// What Quorvel sees of the desktop: the windows a person can see, put away on
// request, and a signal when they change. Nothing else of the shell is
// reachable through it, and only on the user's own session bus.
//
// Written once for both kinds of extension: the entry around it brings Gio,
// Meta and the shell's Main into scope and hands over the extension's version.

const WATCH_XML = `<node>
  <interface name="app.quorvel.WindowWatch">
    <method name="List"><arg type="s" direction="out" name="windows"/></method>
    <method name="Minimize"><arg type="u" direction="in" name="id"/></method>
    <method name="Activate"><arg type="u" direction="in" name="id"/></method>
    <property name="Version" type="u" access="read"/>
    <signal name="Changed"/>
  </interface>
</node>`;

const DESKTOP_PART_TYPES = [Meta.WindowType.DOCK, Meta.WindowType.DESKTOP];

class WindowWatch {
    constructor(version) {
        this._version = version;
    }

    enable() {
        // Changed is sent once after each List: a listener that has not read
        // the windows since the last change needs no second word, and with no
        // listener at all nothing goes out on the bus.
        this._listenerWaiting = false;
        this._followed = new Map();
        this._hidden = new Set();
        this._exported = Gio.DBusExportedObject.wrapJSObject(WATCH_XML, this);
        this._exported.export(Gio.DBus.session, '/app/quorvel/WindowWatch');
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, 'app.quorvel.WindowWatch',
            Gio.BusNameOwnerFlags.NONE, null, null);
        const display = global.display;
        this._shellSignals = [
            [display, display.connect('window-created', (_display, window) => {
                this._follow(window);
                this._changed();
            })],
            [display, display.connect('notify::focus-window', () => this._changed())],
            [global.workspace_manager,
                global.workspace_manager.connect('active-workspace-changed', () => this._changed())],
        ];
        for (const window of display.list_all_windows())
            this._follow(window);
    }

    disable() {
        for (const [source, id] of this._shellSignals)
            source.disconnect(id);
        for (const [window, ids] of this._followed)
            ids.forEach(id => window.disconnect(id));
        this._followed = null;
        for (const window of this._hidden)
            window.get_compositor_private()?.show();
        this._hidden = null;
        Gio.bus_unown_name(this._nameId);
        this._exported.unexport();
        this._exported = null;
    }

    get Version() {
        return this._version;
    }

    // Every window the shell has, with what the shell knows of it: which of
    // them the program watches is the program's own rule, the same on every
    // desktop.
    List() {
        this._listenerWaiting = true;
        const display = global.display;
        const workspace = global.workspace_manager.get_active_workspace();
        const focused = display.focus_window;
        return JSON.stringify(display.sort_windows_by_stacking(display.list_all_windows()).reverse().map(window => {
            const frame = window.get_frame_rect();
            return {
                id: window.get_stable_sequence(),
                title: window.get_title() ?? '',
                pid: window.get_pid(),
                minimized: window.minimized || this._hidden.has(window),
                focused: window === focused,
                width: frame.width,
                height: frame.height,
                desktopPart: DESKTOP_PART_TYPES.includes(window.get_window_type()),
                elsewhere: !window.located_on_workspace(workspace),
            };
        }));
    }

    // A window the shell will not minimise (one that bypasses the window
    // manager, and kinds the shell keeps up: dialogs, utility windows, ones
    // off the taskbar) is taken off the screen instead, until it is
    // activated again; it is reported as minimised meanwhile.
    Minimize(id) {
        const window = this._find(id);
        if (!window)
            return;
        if (!window.is_override_redirect())
            window.minimize();
        if (!window.minimized) {
            window.get_compositor_private()?.hide();
            this._hidden.add(window);
            this._changed();
        }
    }

    Activate(id) {
        const window = this._find(id);
        if (!window)
            return;
        // As the shell's own window list does it: out of the overview too.
        if (this._hidden.delete(window))
            window.get_compositor_private()?.show();
        window.unminimize();
        Main.activateWindow(window);
    }

    _find(id) {
        return global.display.list_all_windows().find(window => window.get_stable_sequence() === id);
    }

    _follow(window) {
        if (this._followed.has(window))
            return;
        this._followed.set(window, [
            window.connect('notify::title', () => this._changed()),
            window.connect('notify::minimized', () => this._changed()),
            window.connect('size-changed', () => this._changed()),
            window.connect('workspace-changed', () => this._changed()),
            window.connect('unmanaged', () => {
                this._followed.get(window)?.forEach(id => window.disconnect(id));
                this._followed.delete(window);
                this._hidden.delete(window);
                this._changed();
            }),
        ]);
    }

    _changed() {
        if (!this._listenerWaiting)
            return;
        this._listenerWaiting = false;
        this._exported.emit_signal('Changed', null);
    }
}
