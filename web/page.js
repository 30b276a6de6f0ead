// The page's terminal (xterm.js, 80 columns) and the program's side of it,
// Module.almanacTerminal, which the program's console (console/web) calls:
// the bytes typed, waited for on a promise; the break, raised in the
// program's memory when Ctrl-C is typed; the output, and a wait while the
// terminal is behind with it. When the program ends, the page shows its
// exit status; the next key starts it again, as a reload does.
"use strict";

const terminal = new Terminal({cols: 80, rows: 25, convertEol: true, scrollback: 100000});
terminal.open(document.getElementById("terminal"));
terminal.focus();

// What the page shows of the program, for a person and for the CI's browser.
const almanacPage = {terminal, state: "loading", status: null};
window.almanacPage = almanacPage;
const statusLine = document.getElementById("status");

const BREAK_KEY = 3;  // Ctrl-C
const BEHIND = 65536;  // bytes handed to the terminal and not yet shown, past which the program waits
const CAUGHT_UP = 8192;  // and from which on it goes on

let keys = [];  // the bytes typed that the program has not taken, from keys[next] on
let next = 0;
let keyWaiter = null;
let breakAddress = 0;
let unshown = 0;
let shownWaiter = null;

function wake(waiter) {
    if (waiter) waiter();
    return null;
}

const encoder = new TextEncoder();
terminal.onData(data => {
    if (almanacPage.state === "ended") {
        location.reload();
        return;
    }
    for (const byte of encoder.encode(data)) {
        if (byte === BREAK_KEY && breakAddress !== 0) {
            keys = [];
            next = 0;
            Module.HEAP32[breakAddress >> 2] = 1;
        } else {
            keys.push(byte);
        }
    }
    keyWaiter = wake(keyWaiter);
    shownWaiter = wake(shownWaiter);
});

var Module = {
    noInitialRun: true,
    almanacTerminal: {
        attachBreakFlag(address) {
            breakAddress = address;
        },
        // The text is the program's to reuse once this returns: a copy.
        write(bytes) {
            unshown += bytes.length;
            terminal.write(bytes, () => {
                unshown -= bytes.length;
                if (unshown <= CAUGHT_UP) shownWaiter = wake(shownWaiter);
            });
            return unshown > BEHIND;
        },
        caughtUp() {
            if (unshown <= CAUGHT_UP) return Promise.resolve();
            return new Promise(resolve => { shownWaiter = resolve; });
        },
        takeByte() {
            if (next === keys.length) return -1;
            const byte = keys[next++];
            if (next === keys.length) {
                keys = [];
                next = 0;
            }
            return byte;
        },
        keyOrTimeout(timeoutMs) {
            if (next < keys.length) return Promise.resolve();
            return new Promise(resolve => {
                const timer = timeoutMs < 0 ? null : setTimeout(() => { keyWaiter = wake(keyWaiter); }, timeoutMs);
                keyWaiter = () => {
                    if (timer !== null) clearTimeout(timer);
                    resolve();
                };
            });
        },
        discardKeys() {
            keys = [];
            next = 0;
        },
    },
    onRuntimeInitialized() {
        almanacPage.state = "running";
        Module.ccall("main", "number", [], [], {async: true}).then(ended);
    },
};

function ended(status) {
    almanacPage.status = status;
    const text = `almanac ended with exit status ${status}. Press a key to start it again.`;
    // Shown once the terminal has shown all the program wrote.
    terminal.write("", () => {
        terminal.write(`\n${text}\n`);
        statusLine.textContent = text;
        almanacPage.state = "ended";
    });
}
