// The page in headless Chromium: what a person sees and types there.
//   node page_test.js URL FILE_URL SCRATCH EXPECTED_DIR
// URL serves the page; FILE_URL is its index.html on the file system;
// EXPECTED_DIR holds what the Linux program writes: listing-2000.txt (the
// screen from the line after the entry to the question), pasted.txt (its
// bytes on a terminal for pasted.input, line ends as LF) and banner.txt.
"use strict";
const fs = require("fs");
const path = require("path");
const {withBrowser, rows, waitForRows} = require("./browser.js");

const [url, fileUrl, scratch, expectedDir] = process.argv.slice(2);
const expected = name => fs.readFileSync(path.join(expectedDir, name), "utf8");
const origin = new URL(url).origin;
const problems = [];

const PROMPT = "Enter year (Enter 1 before Christ as -1, etc)";
const QUESTION = "Do you want to enter another year (Y/N)?";

function check(condition, what) {
    if (!condition) throw new Error(what);
}

// A new page at `address`, every request and console message watched.
async function open(browser, address) {
    const page = await browser.newPage();
    page.on("request", request => {
        const seen = request.url();
        if (!seen.startsWith("data:") && new URL(seen).origin !== new URL(address).origin) {
            problems.push(`a request to another origin: ${seen}`);
        }
    });
    page.on("console", message => {
        if (message.type() === "error") problems.push(`the browser's console: ${message.text()}`);
    });
    page.on("pageerror", error => problems.push(`an error in the page: ${error.message}`));
    await page.goto(address);
    await waitForRows(page, "the prompt", seen => seen.includes(PROMPT));
    // The page keeps to its own files: what its policy refuses shows as an
    // error in the console.
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', meta => meta.content)
        .catch(() => "");
    check(policy.startsWith("default-src 'none'; "), `the page's content security policy is "${policy}"`);
    return page;
}

// The row after the last prompt: the entry as it stands.
function entryRow(seen) {
    return seen[seen.lastIndexOf(PROMPT) + 1] ?? "";
}
async function entryShows(page, text) {
    await waitForRows(page, `the entry "${text}"`, seen => entryRow(seen) === text);
}
async function cursorColumn(page) {
    return page.evaluate(() => almanacPage.terminal.buffer.active.cursorX);
}
async function ended(page, status) {
    await page.waitForFunction(() => almanacPage.state === "ended", {timeout: 30000, polling: 20});
    const seen = await page.evaluate(() => almanacPage.status);
    const shown = await page.$eval("#status", element => element.textContent);
    check(seen === status && shown.includes(`exit status ${status}.`),
          `the program ended with ${seen} ("${shown}"), not ${status}`);
}
async function chord(page, modifier, key) {
    await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    await page.keyboard.up(modifier);
}
// As a paste from the clipboard, which xterm.js hands on as typed text.
async function paste(page, text) {
    await page.evaluate(pasted => {
        const data = new DataTransfer();
        data.setData("text/plain", pasted);
        document.querySelector("#terminal textarea")
            .dispatchEvent(new ClipboardEvent("paste", {clipboardData: data, bubbles: true, cancelable: true}));
    }, text);
}
// The bytes the program hands the terminal from now on.
async function record(page) {
    await page.evaluate(() => {
        const terminal = almanacPage.terminal;
        const write = terminal.write.bind(terminal);
        const decoder = new TextDecoder();
        window.recorded = "";
        terminal.write = (data, callback) => {
            window.recorded += typeof data === "string" ? data : decoder.decode(data, {stream: true});
            write(data, callback);
        };
    });
}

const sessions = {
    async "the banner, 2000 listed as on Linux, y, 1582 and n"(browser) {
        const page = await open(browser, url);
        const seen = await rows(page);
        check(seen.slice(0, 4).join("\n") + "\n" === expected("banner.txt"), `the banner is not the Linux program's:\n${seen.join("\n")}`);
        await page.keyboard.type("2000");
        await entryShows(page, "2000");
        await page.keyboard.press("Enter");
        const listed = await waitForRows(page, "the question", shown => shown.includes(QUESTION));
        const screen = listed.slice(listed.indexOf(PROMPT) + 2, listed.indexOf(QUESTION) + 1);
        check(screen.join("\n") + "\n" === expected("listing-2000.txt"),
              `the listing of 2000 is not the Linux program's:\n${screen.join("\n")}`);
        await page.keyboard.type("y");
        await waitForRows(page, "a second prompt", shown => shown.filter(line => line === PROMPT).length === 2);
        await page.keyboard.type("1582");
        await page.keyboard.press("Enter");
        await waitForRows(page, "a second question", shown => shown.filter(line => line === QUESTION).length === 2);
        await page.keyboard.type("n");
        await ended(page, 0);
        // A key starts it again, afresh.
        await Promise.all([page.waitForNavigation({timeout: 30000}), page.keyboard.type("x")]);
        await waitForRows(page, "the prompt of a new run",
                          shown => shown.includes(PROMPT) && !shown.includes(QUESTION));
        await page.close();
    },
    async "Backspace, Ctrl-W, Ctrl-U, é and 中 echoed and erased, F1 as the answer"(browser) {
        const page = await open(browser, url);
        await page.keyboard.type("19x");
        await entryShows(page, "19x");
        await page.keyboard.press("Backspace");
        await page.keyboard.type("99 ");
        await page.keyboard.sendCharacter("é");
        await entryShows(page, "1999 é");
        check(await cursorColumn(page) === 6, "é does not take one column");
        await chord(page, "Control", "w");
        await entryShows(page, "1999");
        check(await cursorColumn(page) === 5, "Ctrl-W left the cursor elsewhere than after the blank");
        await chord(page, "Control", "u");
        await entryShows(page, "");
        check(await cursorColumn(page) === 0, "Ctrl-U left the cursor elsewhere than at the start");
        await page.keyboard.sendCharacter("中");
        await entryShows(page, "中");
        check(await cursorColumn(page) === 2, "中 does not take two columns");
        await page.keyboard.press("Backspace");
        await entryShows(page, "");
        check(await cursorColumn(page) === 0, "中 was not erased by its two columns");
        await page.keyboard.sendCharacter("é");
        await page.keyboard.press("Backspace");
        await page.keyboard.type("2000");
        await entryShows(page, "2000");
        await page.keyboard.press("Enter");
        await waitForRows(page, "the question", shown => shown.includes(QUESTION));
        await page.keyboard.press("F1");
        await ended(page, 0);
        await page.close();
    },
    async "an arrow as the answer"(browser) {
        const page = await open(browser, url);
        await page.keyboard.type("1990");
        await page.keyboard.press("Enter");
        await waitForRows(page, "the question", shown => shown.includes(QUESTION));
        await page.keyboard.press("ArrowLeft");
        await ended(page, 0);
        await page.close();
    },
    async "Ctrl-C at the prompt"(browser) {
        const page = await open(browser, url);
        await page.keyboard.type("12");
        await entryShows(page, "12");
        await chord(page, "Control", "c");
        await ended(page, 255);
        check(entryRow(await rows(page)) === "12^C", "Ctrl-C at the prompt did not show ^C after the entry");
        await page.close();
    },
    async "Ctrl-C during the listing of years typed ahead"(browser) {
        const page = await open(browser, url);
        let years = "";
        for (let year = 2000; year <= 2300; ++year) years += `${year}\ry`;
        await paste(page, years);
        await waitForRows(page, "a listing", shown => shown.some(line => line.startsWith("full moon")));
        await chord(page, "Control", "c");
        await ended(page, 255);
        const seen = await rows(page);
        const program = seen.slice(0, seen.findIndex(line => line.startsWith("almanac ended")));
        check(program.filter(line => line !== "").pop().endsWith("^C"), "the listing did not end with ^C");
        const listed = seen.filter(line => line === QUESTION).length;
        check(listed < 301, `the break did not cut the listing short: ${listed} years listed`);
        await page.close();
    },
    async "an invalid entry"(browser) {
        const page = await open(browser, url);
        await page.keyboard.type("12x");
        await page.keyboard.press("Enter");
        await ended(page, 106);
        check((await rows(page)).some(line => /^Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\.$/.test(line)),
              "no report of error 106");
        await page.close();
    },
    async "1,000 years pasted list the Linux program's bytes"(browser) {
        const page = await open(browser, url);
        await record(page);
        const input = fs.readFileSync(path.join(expectedDir, "pasted.input"), "utf8");
        await paste(page, input);
        await ended(page, 0);
        // Less what the page writes at the end.
        const written = await page.evaluate(() => window.recorded);
        const recorded = written.slice(0, written.lastIndexOf("\nalmanac ended with exit status"));
        const linux = expected("pasted.txt");
        const banner = expected("banner.txt");
        check(recorded === linux.slice(banner.length), (() => {
            let at = 0;
            const want = linux.slice(banner.length);
            while (at < recorded.length && recorded[at] === want[at]) ++at;
            return `the bytes differ from the Linux program's at byte ${at} of ${want.length}: ` +
                   `${JSON.stringify(recorded.slice(at, at + 60))} for ${JSON.stringify(want.slice(at, at + 60))}`;
        })());
        console.log(`  ${recorded.length} bytes, ${recorded.split("\n").length - 1} lines as the Linux program's`);
        await page.close();
    },
    async "from the file system"(browser) {
        const page = await open(browser, fileUrl);
        await page.keyboard.type("2000");
        await page.keyboard.press("Enter");
        await waitForRows(page, "the question", shown => shown.includes(QUESTION));
        await page.keyboard.type("n");
        await ended(page, 0);
        await page.close();
    },
};

(async () => {
    let failed = 0;
    await withBrowser(scratch, async browser => {
        for (const [name, session] of Object.entries(sessions)) {
            try {
                await session(browser);
                console.log(`ok: ${name}`);
            } catch (error) {
                ++failed;
                console.log(`FAILED: ${name}: ${error.message}`);
            }
        }
    });
    for (const problem of problems) console.log(`FAILED: ${problem}`);
    if (problems.length > 0) ++failed;
    console.log(`${Object.keys(sessions).length + 1 - failed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
})();
