// Reads LaTeX formulas, one a line, and renders each with KaTeX in display mode: prints "ok"
// or "error: " and KaTeX's message for every line, in order.
const katex = require("katex");
const lines = require("fs").readFileSync(0, "utf8").split("\n");
if (lines.length && lines[lines.length - 1] === "") lines.pop();
for (const line of lines) {
  try {
    katex.renderToString(line, { throwOnError: true, displayMode: true, strict: "ignore" });
    console.log("ok");
  } catch (e) {
    console.log("error: " + String(e.message).replace(/\n/g, " "));
  }
}
