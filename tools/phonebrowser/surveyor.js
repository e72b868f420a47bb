// Plays a surveyor on the phone page in headless Chromium at a phone's size: finds articles by
// words, types their prices, loses the signal, types more, closes the tab, gets the signal back
// and opens the address again. Usage:
//   node surveyor.js <address> <plan.json> [screenshot.png]
// plan.json: {"enLinea": [{"buscar", "codigo", "precio"}], "sinSenal": [...]}
// Prints one JSON line with what the page's storage held at each step; exits non-zero on failure.
"use strict";
const fs = require("fs");
const puppeteer = require("puppeteer-core");

const [direccion, planFile, captura] = process.argv.slice(2);
const plan = JSON.parse(fs.readFileSync(planFile, "utf8"));
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const TELEFONO = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

async function abrir(browser) {
  const page = await browser.newPage();
  await page.setViewport(TELEFONO);
  page.on("dialog", (d) => d.accept());
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(direccion, { waitUntil: "domcontentloaded" });
  await page.waitForSelector(".art", { timeout: 20000 });
  return page;
}

async function guardadas(page) {
  return page.evaluate(() => JSON.parse(localStorage.getItem("compulsa.precios") || "[]"));
}

// Searched by words as a person does, the price typed in the article's box and kept with Enter.
// Keys reach the page on their own time: each step waits until the page shows it took it.
async function escribir(page, e) {
  const tarjeta = `.art[data-codigo="${e.codigo}"]`;
  const guardado = (c, p) => JSON.parse(localStorage.getItem("compulsa.precios") || "[]").some((x) => x.codigo === c && x.precio === p);
  for (let intento = 0; ; ++intento) {
    try {
      await page.click("#buscar", { clickCount: 3 });
      await page.keyboard.press("Backspace");
      await page.type("#buscar", e.buscar);
      await page.waitForFunction((q, sel) => document.getElementById("buscar").value === q && document.querySelector(sel),
                                 { timeout: 10000 }, e.buscar, tarjeta);
      await page.tap(`${tarjeta} input`);
      await page.type(`${tarjeta} input`, e.precio);
      await page.waitForFunction((sel, p) => document.querySelector(sel).value === p, { timeout: 5000 }, `${tarjeta} input`, e.precio);
      await page.keyboard.press("Enter");
      await page.waitForFunction(guardado, { timeout: 5000 }, e.codigo, e.precio);
      return;
    } catch (err) {
      if (await page.evaluate(guardado, e.codigo, e.precio)) return;
      if (intento >= 2) {
        const visto = await page.$eval(tarjeta, (t) => t.innerText).catch(() => "(no card)");
        throw new Error(`${e.codigo} ${e.precio} not kept (${err.message}); the card shows: ${visto}`);
      }
    }
  }
}

async function esperarMarcas(page, estado, codigos) {
  await page.waitForFunction(
    (estado, codigos) => {
      const l = JSON.parse(localStorage.getItem("compulsa.precios") || "[]");
      return codigos.every((c) => l.some((x) => x.codigo === c && x.estado === estado));
    },
    { timeout: 20000 }, estado, codigos);
}

(async () => {
  const args = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-dev-shm-usage"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, args });
  const salida = {};
  try {
    let page = await abrir(browser);
    for (const e of plan.enLinea) await escribir(page, e);
    await esperarMarcas(page, "enviado", plan.enLinea.map((e) => e.codigo));
    salida.enLinea = await guardadas(page);

    await page.setOfflineMode(true);  // the shop's back room: no signal
    for (const e of plan.sinSenal) await escribir(page, e);
    await esperarMarcas(page, "esperando", plan.sinSenal.map((e) => e.codigo));
    salida.sinSenal = await guardadas(page);
    if (captura) {
      await page.click("#buscar", { clickCount: 3 });
      await page.keyboard.press("Backspace");
      await page.type("#buscar", plan.sinSenal[0].buscar);
      await page.screenshot({ path: captura });
    }
    await page.close();  // the tab closed while prices still wait

    page = await abrir(browser);  // the signal is back: the address opened again
    await esperarMarcas(page, "enviado", plan.sinSenal.map((e) => e.codigo));
    salida.alVolver = await guardadas(page);
    salida.estado = await page.$eval("#estado", (e) => e.textContent);
    await page.close();
  } finally {
    await browser.close();
  }
  console.log(JSON.stringify(salida));
})().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});
