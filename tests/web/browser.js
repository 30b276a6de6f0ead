// Headless Chromium (Debian's) driven with puppeteer-core, for the page's
// CI stage and its benchmark: a profile, home and temporary folder of the
// caller's own, no network beyond what the page asks for, and the page's
// terminal read through xterm.js's buffer.
"use strict";
const fs = require("fs");
const path = require("path");
const puppeteer = require("puppeteer-core");

async function launch(scratch) {
    const profile = fs.mkdtempSync(path.join(scratch, "chromium-profile-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  `--user-data-dir=${profile}`];
    if (process.getuid() === 0) args.push("--no-sandbox");
    return puppeteer.launch({
        executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
        headless: true,
        args,
        ignoreDefaultArgs: true,
        env: process.env,
    });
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

module.exports = {launch, rows, waitForRows};
