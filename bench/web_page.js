// The page's weight and start: the bytes it loads in all, and the time from
// navigation to the prompt, against a page with the same terminal and no
// program that writes the same start-up lines itself; in alternating rounds,
// each in a new browser context (nothing cached), medians reported.
//   node web_page.js PAGE_URL EMPTY_URL SCRATCH [ROUNDS] [--check]
// --check fails when a goal is missed: at most 1 MB in all, and at most 1.5
// times the empty page's time.
"use strict";
const path = require("path");
const {withBrowser} = require("../tests/web/browser.js");

const [pageUrl, emptyUrl, scratch, roundsArg, checkArg] = process.argv.slice(2);
const rounds = Number(roundsArg || 15);
const PROMPT = "Enter year (Enter 1 before Christ as -1, etc)";

// Milliseconds from navigation to the prompt in the terminal, and the bytes loaded.
async function measure(browser, url) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    let bytes = 0;
    const loads = [];
    page.on("response", response => {
        if (!response.url().startsWith("data:")) loads.push(response.buffer().then(body => { bytes += body.length; }));
    });
    // Looked for from the document's start, every millisecond or so.
    await page.evaluateOnNewDocument(prompt => {
        const look = setInterval(() => {
            const terminal = window.almanacPage && window.almanacPage.terminal;
            if (!terminal) return;
            const buffer = terminal.buffer.active;
            for (let i = 0; i < buffer.length; ++i) {
                if (buffer.getLine(i).translateToString(true) === prompt) {
                    window.promptShownAt = performance.now();
                    clearInterval(look);
                    return;
                }
            }
        }, 1);
    }, PROMPT);
    await page.goto(url, {waitUntil: "domcontentloaded"});
    const shown = await page.waitForFunction(() => window.promptShownAt, {polling: 10, timeout: 30000});
    const ms = await shown.jsonValue();
    await Promise.all(loads);
    await context.close();
    return {ms, bytes};
}

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

(async () => {
    const page = [];
    const empty = [];
    await withBrowser(scratch, async browser => {
        for (let round = 0; round < rounds; ++round) {
            page.push(await measure(browser, pageUrl));
            empty.push(await measure(browser, emptyUrl));
        }
    });
    const pageMs = median(page.map(run => run.ms));
    const emptyMs = median(empty.map(run => run.ms));
    const bytes = page[0].bytes;
    console.log(`the page: ${bytes} bytes in all; the empty terminal page: ${empty[0].bytes}`);
    console.log(`navigation to the prompt, median of ${rounds}: ${pageMs.toFixed(1)} ms; ` +
                `the empty terminal page ${emptyMs.toFixed(1)} ms; ${(pageMs / emptyMs).toFixed(2)} times`);
    if (checkArg === "--check") {
        const missed = [];
        if (bytes > 1000000) missed.push(`${bytes} bytes, more than 1 MB`);
        if (pageMs > 1.5 * emptyMs) missed.push(`${(pageMs / emptyMs).toFixed(2)} times the empty page's time`);
        if (missed.length > 0) {
            console.log(`goals missed: ${missed.join("; ")}`);
            process.exit(1);
        }
    }
})();
