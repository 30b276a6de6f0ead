// Headless Chromium (Debian's) driven with puppeteer-core, for the page's
// CI stage and its benchmark: a home, temporary folder and profile of its
// own, in the caller's scratch folder and removed when it has ended; no
// network beyond what the page asks for; the page's terminal read through
// xterm.js's buffer.
"use strict";
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

// Runs body(browser) in a new browser, which ends with it.
async function withBrowser(scratch, body) {
    const own = fs.mkdtempSync(path.join(scratch, "chromium-"));
    const home = path.join(own, "home");
    const tmp = path.join(own, "tmp");
    const profile = path.join(own, "profile");
    for (const folder of [home, tmp, profile]) fs.mkdirSync(folder);
    const env = {...process.env, HOME: home, TMPDIR: tmp, XDG_CONFIG_HOME: path.join(home, ".config"),
                 XDG_CACHE_HOME: path.join(home, ".cache"), XDG_DATA_HOME: path.join(home, ".local/share"),
                 XDG_STATE_HOME: path.join(home, ".local/state")};
    delete env.XDG_RUNTIME_DIR;
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--disable-breakpad", `--user-data-dir=${profile}`];
    if (process.getuid() === 0) args.push("--no-sandbox");
    try {
        const browser = await puppeteer.launch({
            executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
            headless: true,
            args,
            ignoreDefaultArgs: true,
            env,
        });
        try {
            return await body(browser);
        } finally {
            await browser.close();
        }
    } finally {
        fs.rmSync(own, {recursive: true, force: true});
    }
}

// The terminal's rows, their trailing blanks left out; the last empty ones too.
async function rows(page) {
    return page.evaluate(() => {
        const buffer = almanacPage.terminal.buffer.active;
        const lines = [];
        // Blanks written are cells with content, which xterm.js does not trim.
        for (let i = 0; i < buffer.length; ++i) lines.push(buffer.getLine(i).translateToString(true).trimEnd());
        while (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
        return lines;
    });
}

// Waits until test(rows) holds, 30 s at most, polling the page.
async function waitForRows(page, what, test) {
    const deadline = Date.now() + 30000;
    for (;;) {
        const seen = await rows(page);
        if (test(seen)) return seen;
        if (Date.now() > deadline) {
            throw new Error(`the terminal never showed ${what}; it shows:\n${seen.join("\n")}`);
        }
        await new Promise(resolve => setImmediate(resolve));
    }
}

module.exports = {withBrowser, rows, waitForRows};
